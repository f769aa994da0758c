#include "RadioProcess.h"

#include "TestEnv.h"

RadioProcess::~RadioProcess()
{
    stop();
}

bool RadioProcess::start(double carrierHz, double dbfs, double noiseDbfs)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(SIMRADIO),
                    {QStringLiteral("--address"), QStringLiteral("127.0.0.2"), QStringLiteral("--carrier"),
                     QStringLiteral("%1,%2").arg(carrierHz, 0, 'f', 1).arg(dbfs), QStringLiteral("--noise"),
                     QString::number(noiseDbfs), QStringLiteral("--log")});
    if (!m_process.waitForStarted(10000))
        return false;
    return vtr::test::waitFor([this] { return output().contains("listening on"); }, 10000);
}

void RadioProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void RadioProcess::collect()
{
    m_out += m_process.readAllStandardOutput();
    for (;;) {
        const int end = m_out.indexOf('\n', m_parsed);
        if (end < 0)
            return;
        const QList<QByteArray> words = m_out.mid(m_parsed, end - m_parsed).split(' ');
        m_parsed = end + 1;
        if (words.value(0) == "command" && words.size() >= 4) {
            m_commands.append({words[1].toUInt(nullptr, 16), words[2].toUInt(nullptr, 16), words[3].toULongLong()});
        } else if (words.value(0) == "stream" && words.size() >= 7) {
            m_sent = words[2].toULongLong();
            m_answered = words[4].toULongLong();
            m_audio = words[6].toULongLong();
        }
    }
}

QList<RadioProcess::Command> RadioProcess::commands()
{
    collect();
    return m_commands;
}

int RadioProcess::count(unsigned code)
{
    int n = 0;
    for (const Command& c : commands())
        n += c.code == code ? 1 : 0;
    return n;
}

quint64 RadioProcess::sent()
{
    collect();
    return m_sent;
}

quint64 RadioProcess::answered()
{
    collect();
    return m_answered;
}

quint64 RadioProcess::audioAnswers()
{
    collect();
    return m_audio;
}

QByteArray RadioProcess::output()
{
    collect();
    return m_out;
}
