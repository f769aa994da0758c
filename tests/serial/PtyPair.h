#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vtr::test {

// Two pseudo-terminals joined by socat: bytes written to one come out of the other. The names
// are the terminals' own paths, as socat reports them.
class PtyPair
{
public:
    PtyPair()
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            ADD_FAILURE() << "socat not found (scripts/setup.sh installs it)";
            return;
        }
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                                QStringLiteral("pty,raw,echo=0")});
        if (!m_process.waitForStarted(5000)) {
            ADD_FAILURE() << "socat did not start";
            return;
        }
        // socat names both terminals on standard error before it starts moving bytes.
        static const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
        QString log;
        while (m_names.size() < 2 && m_process.waitForReadyRead(5000)) {
            log += QString::fromLocal8Bit(m_process.readAllStandardError());
            m_names.clear();
            auto matches = ptyLine.globalMatch(log);
            while (matches.hasNext())
                m_names << matches.next().captured(1);
        }
        // "starting data transfer loop" follows the two names.
        while (!log.contains(QLatin1String("starting data transfer loop")) && m_process.waitForReadyRead(5000))
            log += QString::fromLocal8Bit(m_process.readAllStandardError());
        if (m_names.size() != 2)
            ADD_FAILURE() << "socat named no terminal pair: " << log.toStdString();
    }

    ~PtyPair()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_names.size() == 2; }
    QString first() const { return m_names.value(0); }
    QString second() const { return m_names.value(1); }

private:
    QProcess m_process;
    QStringList m_names;
};

} // namespace vtr::test
