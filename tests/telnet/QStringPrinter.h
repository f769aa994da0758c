#pragma once

#include <QString>

#include <ostream>

// Readable texts in test failures. Every test file of an executable that compares texts includes
// this, so all of them print texts the same way.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
