#pragma once

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QString>

#include <gtest/gtest.h>

namespace cattest {

// Two linked pseudo-terminals made by socat: 'client' for the other program, 'channel' for the
// end a CAT channel opens. The link names are unique (a serial port's lock file is named after it).
class PtyPair
{
public:
    // 'startNow' false names the pair and leaves it to start(): its paths are not there till then.
    explicit PtyPair(const QString& dir, bool startNow = true)
    {
        static int serial = 0;
        const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        client = dir + QStringLiteral("/client-") + tag;
        channel = dir + QStringLiteral("/channel-") + tag;
        if (startNow)
            start();
    }
    void start()
    {
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + client,
                                                QStringLiteral("pty,raw,echo=0,link=") + channel});
        m_started = m_socat.waitForStarted(5000)
            && vtr::test::waitFor([&] { return QFileInfo::exists(client) && QFileInfo::exists(channel); }, 5000);
    }
    ~PtyPair()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            m_socat.waitForFinished(5000);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_started; }
    // Ends socat: both pseudo-terminals hang up.
    void hangUp()
    {
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }

    QString client;
    QString channel;

private:
    QProcess m_socat;
    bool m_started = false;
};

// The other program's end: sends one command and collects the answer up to ';' (empty when none
// comes within the time).
class Client
{
public:
    explicit Client(const QString& name)
    {
        m_port.setPortName(name);
        m_port.setBaudRate(9600);
        m_open = m_port.open(QIODevice::ReadWrite);
    }
    bool isOpen() const { return m_open; }

    QByteArray ask(const QByteArray& command, int timeoutMs = 10000)
    {
        m_port.readAll();
        m_port.write(command);
        m_port.flush();
        QByteArray answer;
        vtr::test::waitFor(
            [&] {
                m_port.waitForReadyRead(1);
                answer += m_port.readAll();
                return answer.endsWith(';');
            },
            timeoutMs);
        return answer;
    }

private:
    QSerialPort m_port;
    bool m_open = false;
};

} // namespace cattest
