#pragma once

#include "ScriptedHid.h"
#include "Velkor.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>

#include <initializer_list>
#include <mutex>

namespace velkortest {

// A 17-byte input report: the 24 key bits and the four dial counts.
inline QByteArray report(int keys, std::initializer_list<int> dials = {})
{
    QByteArray r(Velkor::reportSize, '\0');
    r[1] = char(keys & 0xff);
    r[2] = char(keys >> 8 & 0xff);
    r[3] = char(keys >> 16 & 0xff);
    int i = 13;
    for (int d : dials)
        r[i++] = char(d);
    return r;
}

inline QByteArray led(int bits)
{
    QByteArray r(2, '\0');
    r[1] = char(bits);
    return r;
}

inline void registerTypes()
{
    qRegisterMetaType<Velkor::Buttons>("Velkor::Buttons");
    qRegisterMetaType<Velkor::Dials>("Velkor::Dials");
    qRegisterMetaType<Velkor::DialButtons>("Velkor::DialButtons");
}

// Lines written from any thread.
struct Log
{
    std::mutex mutex;
    QStringList lines;
    void add(const QString& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList out;
        out.swap(lines);
        return out;
    }
    int size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines.size();
    }
};

} // namespace velkortest
