#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <dlfcn.h>

#include <atomic>
#include <cmath>

// What the recording plug-ins keep of every call: one line "name(arg,arg)" (or "name") per call, in order,
// from any thread; numbers in decimal, switches as 0/1, doubles with up to 15 digits.
namespace vtr::test::plugins {

inline QString text(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
inline QString text(int v) { return QString::number(v); }
inline QString text(uint v) { return QString::number(v); }
inline QString text(qulonglong v) { return QString::number(v); }
inline QString text(double v) { return std::isnan(v) ? QStringLiteral("nan") : QString::number(v, 'g', 15); }
inline QString text(const QList<int>& v)
{
    QStringList parts;
    for (int i : v)
        parts << QString::number(i);
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}
inline QString text(const QVariant& v)
{
    if (v.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant& item : v.toList())
            parts << text(item);
        return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    if (v.type() == QVariant::Bool)
        return text(v.toBool());
    if (v.type() == QVariant::Double)
        return text(v.toDouble());
    return v.toString();
}

class CallRecorder
{
public:
    template <typename... Args>
    void add(const char* name, const Args&... args)
    {
        QString line = QLatin1String(name);
        if constexpr (sizeof...(Args) > 0) {
            QStringList parts;
            ((parts << text(args)), ...);
            line += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++m_offGuiThread;
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    QStringList peek() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        out.swap(m_lines);
        return out;
    }
    int offGuiThread() const { return m_offGuiThread; }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    std::atomic<int> m_offGuiThread{0};
};

// The base name of the library holding 'anchor': copies of one plug-in under other file names
// give other names.
inline QString libraryName(const void* anchor)
{
    Dl_info info{};
    if (!dladdr(anchor, &info) || !info.dli_fname)
        return QStringLiteral("unknown");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName();
}

} // namespace vtr::test::plugins
