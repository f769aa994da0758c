#pragma once

#include "SyncDatagram.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vtr::test {

// The test sync server (sync_relay.py) in a child process, with what it reports.
class SyncRelay
{
public:
    struct Record
    {
        int client;
        QByteArray bytes;
    };

    SyncRelay();
    ~SyncRelay();

    // Starts the relay and waits for its port; false when it did not come up.
    bool start();
    quint16 port() const { return m_port; }

    // Sends a command and waits for its "ok".
    bool command(const QString& line);
    bool inject(int client, const QByteArray& bytes);

    // The relay's id of the client connected from 'localPort' (0 when it did not appear).
    int waitForClient(quint16 localPort, int timeoutMs = 5000);
    bool waitForDisconnect(int client, int timeoutMs = 5000);
    // How many connections the relay has taken, and how many of them ended.
    int connections();
    int disconnections();
    // Waits until 'count' records in all have come from 'client'.
    bool waitForRecords(int client, int count, int timeoutMs = 5000);
    // Every record received so far from 'client', in order.
    QVector<QByteArray> records(int client);
    // Every state (kind 0) received so far from 'client', decoded.
    QVector<eSyncDatagram> states(int client);

    // Spins the event loop until 'done' or the time-out, reading the relay's reports.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

private:
    void readLines();

    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
    QVector<Record> m_records;
    quint16 m_port = 0;
};

// The 41 bytes of a record, for writing to a socket.
QByteArray bytesOf(const eSyncDatagram& datagram);
eSyncDatagram datagramOf(const QByteArray& bytes);
// A state as another instance would send it.
eSyncDatagram stateRecord(int receiver, double vfoA, double vfoB = 1800000.0, int mode = 4);

} // namespace vtr::test
