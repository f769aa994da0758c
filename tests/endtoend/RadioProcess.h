#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QStringList>

// The simulated radio's executable on a loopback address and port pair of its own, with a carrier on
// the air, logging the commands it answers and the stream answers it gets (its --log lines). The
// program is told where it is through the device options.
class RadioProcess
{
public:
    // One command the radio answered: its code, address field and the payload's first word.
    struct Command
    {
        unsigned code = 0;
        unsigned address = 0;
        unsigned long long value = 0;
    };

    ~RadioProcess();

    // Starts it with a carrier at 'carrierHz' and 'dbfs' over noise at 'noiseDbfs' on an address of
    // 127.0.0.0/8 and a command port whose port and the one above it nobody holds on any address;
    // true once it listens. 'more' are further options of the radio's.
    bool start(double carrierHz, double dbfs, double noiseDbfs, const QStringList& more = {});
    void stop();
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }

    // What it printed so far, read without blocking (the caller's event loop runs meanwhile).
    QList<Command> commands();
    // How many commands with this code it answered.
    int count(unsigned code);
    // The receive datagrams it sent and the answers it got, from its latest count line.
    quint64 sent();
    quint64 answered();
    quint64 audioAnswers();
    QByteArray output();

private:
    void collect();

    QProcess m_process;
    QHostAddress m_address;
    quint16 m_port = 0;
    QByteArray m_out;
    QList<Command> m_commands;
    quint64 m_sent = 0;
    quint64 m_answered = 0;
    quint64 m_audio = 0;
    int m_parsed = 0; // bytes of m_out already parsed into lines
};
