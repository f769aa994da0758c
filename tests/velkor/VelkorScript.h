/*
 * Helpers that build raw Velkor input and LED reports, register its types with Qt's meta-type
 * system, and turn key-control calls into text lines. RecordingKeys formats the arguments of each
 * override and passes the line to its Log, whose mutex also guards the id of the last calling
 * thread. A test then reads the lines back with take() or size().
 */
#pragma once

#include "CwKeyControlAbstract.h"
#include "ScriptedHid.h"
#include "Velkor.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>

#include <initializer_list>
#include <mutex>
#include <thread>

namespace velkortest {

// Key bits of the PTT and paddle contacts.
constexpr int pttBit = 1 << 19;
constexpr int dashBit = 1 << 20;
constexpr int dotBit = 1 << 21;

// A 17-byte input report: the 24 key bits and the four dial counts.
inline QByteArray report(int keys, std::initializer_list<int> dials = {})
{
    // Keys go low byte first into bytes 1 to 3, so pttBit (1 << 19) shows up as 0x08 in byte 3.
    // Dials start at byte 13, which leaves room for four.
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
        // The swap empties the log, so a second take() returns only lines added since the first.
        out.swap(lines);
        return out;
    }
    int size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines.size();
    }
};

// Records every call with the thread it came on.
class RecordingKeys : public CwKeyControlAbstract
{
public:
    Log log;

    std::thread::id lastThread()
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        return m_lastThread;
    }

    void setKey(uint t, uint src, bool key) override
    {
        note(QString("setKey %1 %2 %3").arg(t).arg(src).arg(key));
    }
    void setPaddles(uint t, uint src, bool dash, bool dot) override
    {
        note(QString("setPaddles %1 %2 %3 %4").arg(t).arg(src).arg(dash).arg(dot));
    }
    void setTrx(uint t, uint ptt, bool state) override
    {
        note(QString("setTrx %1 %2 %3").arg(t).arg(ptt).arg(state));
    }

private:
    std::thread::id m_lastThread;

    void note(const QString& line)
    {
        {
            // This lock must end before log.add(), which takes the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(log.mutex);
            m_lastThread = std::this_thread::get_id();
        }
        log.add(line);
    }
};

} // namespace velkortest
