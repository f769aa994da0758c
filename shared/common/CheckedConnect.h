#pragma once

#include <QObject>
#include <QtGlobal>

// A string-form connection that must exist. A failed connect or disconnect is a programming error:
// the assertion names the calling function, its source file and line, and stops the program in
// every build type.
namespace vtr {

inline void checkConnection(bool ok, const char *what, const char *function, const char *file, int line)
{
    if (!ok)
        qt_assert_x(function, what, file, line);
}

} // namespace vtr

#define CHECKED_CONNECT(...)                                                                            \
    ::vtr::checkConnection(bool(QObject::connect(__VA_ARGS__)), "CHECKED_CONNECT failed", Q_FUNC_INFO, \
                           __FILE__, __LINE__)
#define CHECKED_DISCONNECT(...)                                                                            \
    ::vtr::checkConnection(bool(QObject::disconnect(__VA_ARGS__)), "CHECKED_DISCONNECT failed", Q_FUNC_INFO, \
                           __FILE__, __LINE__)
