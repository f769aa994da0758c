// The sync client against the test sync server on loopback.
#include "Client.h"
#include "SyncRelay.h"

#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

using vtr::test::bytesOf;
using vtr::test::stateRecord;
using vtr::test::SyncRelay;

namespace {

// A whole datagram of 41 bytes: header 0xE2, kind 2, then 39 zero bytes.
const QByteArray stateRequest = QByteArray::fromHex("e202") + QByteArray(39, '\0');

// Each test starts with its own relay and a client already connected to it. The client is declared
// after the relay, so it is destroyed first, while the server still exists.
class SyncClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(relay.start());
        client.connectToServer(QStringLiteral("127.0.0.1"), relay.port());
        ASSERT_TRUE(relay.waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
        // The relay knows its connections by id. The client's local port, fixed once it is
        // connected, tells which id is this client's.
        id = relay.waitForClient(socket()->localPort());
        ASSERT_NE(id, 0);
    }

    QTcpSocket* socket() { return client.findChild<QTcpSocket*>(); }

    // The VFO A of every state emitted so far.
    QVector<double> vfos(const QSignalSpy& spy)
    {
        QVector<double> out;
        // The cast copies the VFO out of the record, whose fields are packed without padding.
        for (const QList<QVariant>& args : spy)
            out.append(double(args[0].value<eSyncDatagram>().vfoA));
        return out;
    }

    SyncRelay relay;
    Client client;
    int id = 0;
};

} // namespace

TEST_F(SyncClient, AnnouncesItselfWithAStateRequest)
{
    // Nothing was sent by the test: the client wrote this first record itself on connecting.
    ASSERT_TRUE(relay.waitForRecords(id, 1));
    EXPECT_EQ(relay.records(id).first(), stateRequest);

    // A state goes out with header and kind set on the caller's record.
    auto record = std::make_shared<eSyncDatagram>(stateRecord(0, 7000000.0));
    // Values that sendState has to overwrite, through the shared pointer, with 0xE2 and 0.
    record->header = 1;
    record->kind = 9;
    client.sendState(record);
    EXPECT_EQ(record->header, 0xE2);
    EXPECT_EQ(record->kind, 0);
    ASSERT_TRUE(relay.waitForRecords(id, 2));
    EXPECT_EQ(relay.records(id).at(1), bytesOf(*record));
}

TEST_F(SyncClient, CutsTheStreamIntoDatagramsWhateverTheSegments)
{
    QSignalSpy states(&client, SIGNAL(stateChanged(eSyncDatagram)));
    QSignalSpy resends(&client, SIGNAL(resendState(eSyncDatagram)));
    QSignalSpy reads(socket(), SIGNAL(readyRead()));

    // Three states and a resend request in one segment, kinds 2 to 255 between them skipped.
    eSyncDatagram resend = stateRecord(0, 0.0);
    resend.kind = 1;
    QByteArray coalesced = bytesOf(stateRecord(0, 1.0e6)) + bytesOf(stateRecord(1, 2.0e6));
    // Their VFO of 9.9e6 must not turn up in the list below. Kind 2 is the request the client
    // itself sends; receiving it has no effect on either signal.
    for (int kind : {2, 3, 255}) {
        eSyncDatagram other = stateRecord(0, 9.9e6);
        other.kind = std::uint8_t(kind);
        coalesced += bytesOf(other);
    }
    coalesced += bytesOf(resend) + bytesOf(stateRecord(0, 3.0e6));
    // Seven datagrams, 287 bytes: two states, three skipped kinds, the resend request and the last
    // state.
    ASSERT_TRUE(relay.inject(id, coalesced));
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 3; }));
    EXPECT_EQ(vfos(states), (QVector<double>{1.0e6, 2.0e6, 3.0e6}));
    EXPECT_EQ(resends.size(), 1);

    // 60 bytes, then the 22 that complete the second datagram.
    const QByteArray two = bytesOf(stateRecord(0, 4.0e6)) + bytesOf(stateRecord(1, 5.0e6));
    reads.clear();
    // 60 bytes are one whole datagram of 41 and the first 19 of the next.
    ASSERT_TRUE(relay.inject(id, two.left(60)));
    // Waits until the client has emptied the socket, so the 19 bytes are held by the client
    // itself. Without this the two parts could arrive in one read and the test would not show the
    // split.
    ASSERT_TRUE(relay.waitFor([&] { return reads.size() >= 1 && socket()->bytesAvailable() == 0; }));
    // The complete datagram is reported at once, without waiting for the rest of the second.
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 4; }));
    ASSERT_TRUE(relay.inject(id, two.mid(60)));
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 5; }));

    // One byte at a time, each its own read.
    const QByteArray slow = bytesOf(stateRecord(1, 6.0e6)) + bytesOf(stateRecord(0, 7.0e6));
    for (int i = 0; i < slow.size(); ++i) {
        // Cleared before each byte, so the wait below sees this byte's read and not an earlier
        // one. The 82 bytes make two states.
        reads.clear();
        ASSERT_TRUE(relay.inject(id, slow.mid(i, 1)));
        ASSERT_TRUE(relay.waitFor([&] { return reads.size() >= 1 && socket()->bytesAvailable() == 0; }));
    }
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 7; }));
    EXPECT_EQ(vfos(states), (QVector<double>{1.0e6, 2.0e6, 3.0e6, 4.0e6, 5.0e6, 6.0e6, 7.0e6}));
    EXPECT_EQ(resends.size(), 1);
}

TEST_F(SyncClient, FindsItsStepAgainInAMisalignedStream)
{
    QSignalSpy states(&client, SIGNAL(stateChanged(eSyncDatagram)));
    // Stray bytes before a datagram, a datagram whose first byte is wrong, stray bytes after.
    QByteArray bad = bytesOf(stateRecord(0, 9.0e6));
    bad[0] = '\x00';
    // The client has to pass over 5 stray bytes, then the whole 41 bytes of the spoiled datagram,
    // then one more stray byte. Only 1.0e6, 2.0e6 and 3.0e6 come out; 9.0e6 does not.
    const QByteArray stream = QByteArray::fromHex("0102030405") + bytesOf(stateRecord(0, 1.0e6)) + bad +
                              bytesOf(stateRecord(1, 2.0e6)) + QByteArray::fromHex("7f") +
                              bytesOf(stateRecord(0, 3.0e6));
    ASSERT_TRUE(relay.inject(id, stream));
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 3; }));
    EXPECT_EQ(vfos(states), (QVector<double>{1.0e6, 2.0e6, 3.0e6}));
}

TEST_F(SyncClient, ReconnectsEverySecondUntilTheServerListensAgain)
{
    // Created after the connection is up, so its first entries belong to the drop.
    QSignalSpy states(&client, SIGNAL(clientState(int)));
    ASSERT_TRUE(relay.command(QStringLiteral("stop")));
    ASSERT_TRUE(relay.waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    // The drop: 0 from the socket's signal, 0 again from the reconnect object.
    ASSERT_GE(states.size(), 2);
    EXPECT_EQ(states.at(0).at(0).toInt(), 0);
    EXPECT_EQ(states.at(1).at(0).toInt(), 0);

    // Refused attempts: 0 then 2 at each check, about a second apart.
    states.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    // Four signals are two checks: 0, 2, 0, 2. The first may come at any point of the running
    // second, but the second follows a full period later, hence at least 900 ms with some room for
    // the timer.
    ASSERT_TRUE(relay.waitFor([&] { return states.size() >= 4; }, 5000));
    EXPECT_GE(elapsed.elapsed(), 900);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(states.at(i).at(0).toInt(), i % 2 == 0 ? 0 : 2) << i;

    ASSERT_TRUE(relay.command(QStringLiteral("resume")));
    ASSERT_TRUE(relay.waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
    EXPECT_EQ(states.last().at(0).toInt(), 1);
    // The server sees a new connection with a new local port, so the id is looked up again; the
    // client must repeat its state request there.
    const int again = relay.waitForClient(socket()->localPort());
    ASSERT_NE(again, 0);
    ASSERT_TRUE(relay.waitForRecords(again, 1));
    EXPECT_EQ(relay.records(again).first(), stateRequest);
}

TEST_F(SyncClient, ConnectingWhileConnectedStartsAFreshStream)
{
    QSignalSpy clientStates(&client, SIGNAL(clientState(int)));
    QSignalSpy states(&client, SIGNAL(stateChanged(eSyncDatagram)));
    QSignalSpy reads(socket(), SIGNAL(readyRead()));
    // Half a datagram is left over from the first connection.
    ASSERT_TRUE(relay.inject(id, bytesOf(stateRecord(0, 1.0e6)).left(20)));
    // The 20 bytes must have left the socket and be in the client's own keeping, or dropping the
    // old connection would discard them anyway.
    ASSERT_TRUE(relay.waitFor([&] { return reads.size() >= 1 && socket()->bytesAvailable() == 0; }));

    client.connectToServer(QStringLiteral("127.0.0.1"), relay.port());
    // Checked without waiting: connectToServer reports the drop (0) and the new attempt (2) before
    // it returns.
    ASSERT_GE(clientStates.size(), 2);
    EXPECT_EQ(clientStates.at(0).at(0).toInt(), 0);
    EXPECT_EQ(clientStates.last().at(0).toInt(), 2);
    ASSERT_TRUE(relay.waitForDisconnect(id));
    ASSERT_TRUE(relay.waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(clientStates.last().at(0).toInt(), 1);
    const int again = relay.waitForClient(socket()->localPort());
    ASSERT_NE(again, 0);
    EXPECT_EQ(client.address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client.port(), relay.port());

    // The new stream starts clean: its first datagram is read whole.
    ASSERT_TRUE(relay.inject(again, bytesOf(stateRecord(1, 2.0e6))));
    ASSERT_TRUE(relay.waitFor([&] { return states.size() == 1; }));
    // Had the 20 old bytes been kept, 21 new ones would complete them to 41, and the VFO at bytes
    // 3 to 10 would be the old 1.0e6 instead of 2.0e6.
    EXPECT_EQ(double(states.at(0).at(0).value<eSyncDatagram>().vfoA), 2.0e6);
}
