#pragma once

#include "PanelScript.h"

#include "CwKeyControlAbstract.h"
#include "Manager.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>

namespace velkor2test {

// Reports of the panel's controls (id 11: button bits, steps of report slots 0-3, slot 3 being
// the main dial) and contacts (id 14: bit 0 dash, bit 1 dot, bit 2 PTT).
inline QByteArray controls(std::uint32_t buttons, int slot0 = 0, int slot1 = 0, int slot2 = 0, int mainDial = 0)
{
    return inReport(11, u32(buttons) + i16(slot0) + i16(slot1) + i16(slot2) + i16(mainDial));
}
inline QByteArray contacts(bool ptt, bool dash = false, bool dot = false)
{
    return inReport(14, u8((dash ? 1 : 0) | (dot ? 2 : 0) | (ptt ? 4 : 0)));
}

// Lines written from any thread, with the thread of the last one.
struct Log
{
    std::mutex mutex;
    QStringList lines;
    std::thread::id lastThread;

    void add(const QString& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
        lastThread = std::this_thread::get_id();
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
    std::thread::id thread()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lastThread;
    }
};

// The program's key control as the panel reaches it, recording every call.
class RecordingKeys : public CwKeyControlAbstract
{
public:
    Log log;

    void setKey(uint t, uint src, bool key) override
    {
        log.add(QString("setKey %1 %2 %3").arg(t).arg(src).arg(key));
    }
    void setPaddles(uint t, uint src, bool dash, bool dot) override
    {
        log.add(QString("setPaddles %1 %2 %3 %4").arg(t).arg(src).arg(dash).arg(dot));
    }
    void setTrx(uint t, uint ptt, bool state) override
    {
        log.add(QString("setTrx %1 %2 %3").arg(t).arg(ptt).arg(state));
    }
};

// The program's manager with two transceivers whose transmit state the test sets, its key
// control recording, and its transfer signal logged.
class TestManager : public Manager
{
public:
    RecordingKeys keys;
    Log transfers;
    bool transmitting[2] = {false, false};

    TestManager()
    {
        setTranceivers(2);
        cwKeyControl = &keys;
        QObject::connect(this, &DeviceManagerAbstract::txTransfer, [this](uint t, bool s) {
            transfers.add(QString("txTransfer %1 %2").arg(t).arg(s));
        });
    }
    bool mox(uint t) override { return t < 2 && transmitting[t]; }
    // Sets the state and announces it as the program does.
    void transmit(uint t, bool state)
    {
        transmitting[t] = state;
        emit moxChanged(t, state);
    }
};

} // namespace velkor2test
