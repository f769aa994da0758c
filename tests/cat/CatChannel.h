#pragma once

#include "Control.h"
#include "ManualClock.h"
#include "vtrCommand.h"

#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cmath>
#include <memory>

namespace cattest {

// A duplex byte device: the test feeds what the client sends and reads what the channel wrote.
// Writes can be made to fail, as on a port that went away.
class ScriptedPort : public QIODevice
{
public:
    ScriptedPort() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

    void feed(const QByteArray& bytes) { m_input += bytes; }
    QByteArray takeWritten() { return std::exchange(m_written, QByteArray()); }
    bool failWrites = false;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_input.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_input.size());
        std::copy_n(m_input.constData(), n, data);
        m_input.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (failWrites)
            return -1;
        m_written.append(data, int(size));
        return size;
    }

private:
    QByteArray m_input;
    QByteArray m_written;
};

// Program calls in the order they arrive, as "name(arg,arg)"; thread-safe.
class CallLog
{
public:
    void add(const QString& call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
    }
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_calls, QStringList());
    }
    QStringList peek() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

inline QString text(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'f', 3);
}
inline QString text(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
inline QString text(int v) { return QString::number(v); }
inline QString text(uint v) { return QString::number(v); }

// A key control that records the transmit requests it is handed.
class RecordingKey : public CwKeyControlAbstract
{
public:
    explicit RecordingKey(CallLog& log) : m_log(log) {}
    void setKey(uint transmitter, uint src, bool key) override
    {
        m_log.add(QStringLiteral("setKey(%1,%2,%3)").arg(transmitter).arg(src).arg(text(key)));
    }
    void setPaddles(uint, uint, bool, bool) override {}
    void setTrx(uint tranceiver, uint ptt, bool state) override
    {
        m_log.add(QStringLiteral("setTrx(%1,%2,%3)").arg(tranceiver).arg(ptt).arg(text(state)));
    }

private:
    CallLog& m_log;
};

// The program's side of the pairing: its typed signals record the channel's requests, its typed
// slots feed the channel's mirror.
class ProgramSide
{
public:
    ProgramSide(vtrCommand& plugin, CallLog& log) : m_log(log)
    {
        QObject::connect(&plugin, &vtrCommand::sCommand, &command, &vtrCommand::setCommand);
        QObject::connect(&command, &vtrCommand::sCommand, &plugin, &vtrCommand::setCommand);
        record(&vtrCommand::sRxVfo, "rxVfo");
        record(&vtrCommand::sRxMode, "rxMode");
        record(&vtrCommand::sRxFilter, "rxFilter");
        record(&vtrCommand::sRxVolume, "rxVolume");
        record(&vtrCommand::sRxMute, "rxMute");
        record(&vtrCommand::sRxAntSwitch, "rxAntSwitch");
        record(&vtrCommand::sTxAntSwitch, "txAntSwitch");
        record(&vtrCommand::sCtcssTone, "ctcssTone");
        record(&vtrCommand::sCtcssEnable, "ctcssEnable");
        record(&vtrCommand::sCatSubRX, "catSubRX");
        record(&vtrCommand::sCatSplit, "catSplit");
        record(&vtrCommand::sRxAgcMode, "rxAgcMode");
        record(&vtrCommand::sRxAgcGain, "rxAgcGain");
        record(&vtrCommand::sCwSpeed, "cwSpeed");
        record(&vtrCommand::sCwBreakInValue, "cwBreakInValue");
        record(&vtrCommand::sTxMicGain, "txMicValue");
        record(&vtrCommand::sTxMonValue, "txMon");
        record(&vtrCommand::sRxNB1, "rxNB1");
        record(&vtrCommand::sRxNB1Level, "rxNB1Level");
        record(&vtrCommand::sRxNR, "rxNR");
        record(&vtrCommand::sCatAttPreAmp, "setCatAttPreAmp");
        record(&vtrCommand::sTxDrive, "txDrive");
        record(&vtrCommand::sTxComp, "txComp");
        record(&vtrCommand::sVtrStart, "vtrStart");
        record(&vtrCommand::sRxRit, "rxRit");
        record(&vtrCommand::sRxRitEnable, "rxRitEnable");
        record(&vtrCommand::sRxSqlLevel, "rxSqlValue");
    }

    vtrCommand command;

private:
    template <typename... Args>
    void record(void (vtrCommand::*signal)(Args...), const char* name)
    {
        CallLog* log = &m_log;
        QObject::connect(&command, signal, &command, [log, name](Args... args) {
            QStringList parts;
            (parts << ... << text(args));
            log->add(QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(QLatin1Char(','))));
        });
    }

    CallLog& m_log;
};

// Installs a clock for the life of the object; null keeps the system clock.
class ClockInstall
{
public:
    explicit ClockInstall(vtr::Clock* clock) : m_installed(clock != nullptr)
    {
        if (clock)
            vtr::setClock(clock);
    }
    ~ClockInstall()
    {
        if (m_installed)
            vtr::setClock(nullptr);
    }
    ClockInstall(const ClockInstall&) = delete;
    ClockInstall& operator=(const ClockInstall&) = delete;

private:
    bool m_installed;
};

// One channel wired as the plug-in wires it, with the program's side, a recording key control
// and the manual clock (or the system clock, for tests against a real client).
class Channel
{
public:
    explicit Channel(unsigned channel = 0, bool withKey = true, bool manualClock = true)
        : clockInstall(manualClock ? &clock : nullptr)
        , control(channel, &plugin, nullptr)
    {
        if (withKey)
            program.command.setCWKeyObject(&key);
        QObject::connect(&control, &Control::logMessage, &control,
                         [this](const QString& text, bool trx) {
                             QMutexLocker lock(&logMutex);
                             log << (trx ? ">" : "<") + text;
                         },
                         Qt::DirectConnection);
    }

    // Hands bytes to the reader and returns what the channel answered.
    QByteArray send(const QByteArray& bytes)
    {
        port.feed(bytes);
        control.readCommands(&port);
        return port.takeWritten();
    }

    // Moves the clock and runs one step of the tick.
    void step(qint64 ms)
    {
        clock.advance(ms);
        control.tick();
    }

    vtr::test::ManualClock clock;
    ClockInstall clockInstall;
    CallLog calls;
    vtrCommand plugin;
    ProgramSide program{plugin, calls};
    RecordingKey key{calls};
    Control control;
    ScriptedPort port;
    QMutex logMutex;
    QStringList log; // "<" received, ">" sent

};

} // namespace cattest
