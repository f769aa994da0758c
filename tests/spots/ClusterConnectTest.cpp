// One DX-cluster connection against a scripted node: login, spot lines as nodes send them, lines
// that must give no spot, a lost node and its return.
#include "ClusterConnect.h"
#include "ConnectStatusWidget.h"
#include "ScriptPeer.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using vtr::test::ScriptPeer;
using vtr::test::waitFor;

namespace {

// What the scripted node must receive on the first connection before it sends its first text.
const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);

// The text of the page row named 'name', empty when there is none.
QString rowText(const QString& name)
{
    // The table is found by its object name; if it is missing, the loop condition stops at once
    // and the text stays empty.
    auto* table = SpotServer::instance().settings()->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    for (int r = 0; table && r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == name)
            if (auto* w = qobject_cast<ConnectStatusWidget*>(table->cellWidget(r, 0)))
                return w->statusText();
    return {};
}

void addRow(const QString& name, const QColor& color)
{
    // The method is called by name, so renaming it or changing its parameters shows up at run time
    // and not when compiling.
    QMetaObject::invokeMethod(SpotServer::instance().settings(), "addConnectToList",
                              Q_ARG(QString, name), Q_ARG(QColor, color));
}

// Spot lines carry kilohertz and the stored spots hertz: 7010.3 in a line becomes 7010300 here.
struct Expected
{
    const char* call;
    quint64 hz;
};

// The base retry delay is a static setting shared by all connections. This shortens it for one
// scope and puts the old value back, even when an ASSERT leaves the test early.
class BaseDelay
{
public:
    explicit BaseDelay(int ms) : m_saved(ClusterConnect::baseRetryDelay()) { ClusterConnect::setBaseRetryDelay(ms); }
    ~BaseDelay() { ClusterConnect::setBaseRetryDelay(m_saved); }

private:
    int m_saved;
};

} // namespace

TEST(ClusterConnection, LogsInTakesEveryGoodSpotLineAndComesBackAfterALoss)
{
    // This begins like a good spot but runs on for 5000 bytes without a line end, which comes only
    // in the next piece. DD3DD must not appear among the spots, and EE1EE after it must.
    const QByteArray longLine = "DX de X1:  14001.0  DD3DD  " + QByteArray(5000, 'x');
    const double refuseS = 1.5;
    // The script cuts its data at awkward places: the ZZ3ZZ line in the middle of its comment, and
    // a three-byte control sequence after its first byte. The client has to join the pieces, keep
    // the control bytes out of the text and still answer them. The lines with calls CC6CC to DD2DD
    // have a bad frequency, no colon or one colon too many, and must give no spot. The explicit
    // length of 22 keeps the zero byte inside the broken line.
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Welcome to the test node\r\nHave a nice time\r\n\r\nlogin: "}),
        ScriptPeer::expect("N0CALL\n"), ScriptPeer::quiet(0.5),
        ScriptPeer::send({"DX de N0CALL-#:  14025.0  XX1XX  CW 24 dB 22 WPM CQ  1234Z\a\a\r\n"
                          "DX de K1AB:  7010.3  YY2YY  CW  1235Z\a\r\n"
                          "DX de K2CD:  475.5  GG1GG  CW  1235Z\r\n"}),
        ScriptPeer::send({"DX de W1AW:  3525.5  ZZ3ZZ  CW 12", " dB  1236Z\r\n"}),
        ScriptPeer::send({"DX de W2XX:  21025.0  AA4AA  CW 1237Z\r\n\xFF",
                          "\xFB\x01" "DX de W3XX:  28025.0  BB5BB  CW 1238Z\r\n"}),
        ScriptPeer::expect(QByteArray("\xFF\xFE\x01", 3)),
        ScriptPeer::send({"DX de X1:  nan  CC6CC  CW 1239Z\r\n"
                          "DX de X1:  -5  CC7CC  CW 1239Z\r\n"
                          "DX de X1:  1e30  CC8CC  CW 1239Z\r\n"
                          "DX de X1:  abc  CC9CC  CW 1239Z\r\n"
                          "DX de X1  14000.0  DD1DD  CW 1239Z\r\n"
                          "DX de X1: 14000.0 : DD2DD : CW 1239Z\r\n",
                          longLine, "\r\n" + QByteArray("DX de X1:  14003.0\xFF\x00\r\n", 22)
                              + "DX de X2:  14002.0  EE1EE  CW 1240Z\r\n"}),
        ScriptPeer::quiet(0.5), ScriptPeer::close(), ScriptPeer::refuse(refuseS),
        // The offers of the first connection are still in the engine's sent list: none goes out.
        ScriptPeer::accept(),
        ScriptPeer::send({"DX de X3:  14005.0  FF1FF  CW 1241Z\r\n"}), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    // The spot server is a single shared instance, so spots left by another test would be counted
    // here.
    SpotServer::instance().clear();
    SpotServer::instance().setMaximumSpots(50);

    const int base = 100;
    BaseDelay delay(base);
    ClusterConnect connection;
    const QString name = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    const QColor color(200, 100, 50);
    // The row must exist before the connection starts, and under the same name the status signal
    // carries, or rowText() would find nothing.
    addRow(name, color);

    QStringList rows;
    QList<int> codes;
    // The row is read during the signal, so each entry is the text shown at that very status
    // change.
    QObject::connect(&connection, &ClusterConnect::connectStatusChanged, [&](const QString& key, int code) {
        EXPECT_EQ(key, name);
        codes << code;
        rows << rowText(name);
    });
    QElapsedTimer clock;
    clock.start();
    qint64 lostAt = -1;
    QList<qint64> attempts;
    QObject::connect(&connection, &ClusterConnect::connectStatusChanged, [&](const QString&, int code) {
        // Only the first loss is kept, because the final stop reports code 3 as well.
        if (code == 3 && lostAt < 0)
            lostAt = clock.elapsed();
    });
    QObject::connect(connection.engine()->tcpSocket(), &QTcpSocket::stateChanged,
                     [&](QAbstractSocket::SocketState state) {
                         // Attempts are counted at the socket, since the status goes to connecting
                         // once and stays there over several refused attempts. The first
                         // connection is left out because lostAt is still -1.
                         if (state == QAbstractSocket::ConnectingState && lostAt >= 0)
                             attempts << clock.elapsed();
                     });

    // The last spot ends the test's part: the connection is stopped, which the node waits for.
    QObject::connect(&SpotServer::instance(), &SpotServer::changed, &connection, [&] {
        const std::list<Spot> now = SpotServer::instance().spots();
        // The stop is put off to the event loop, so the connection is not shut down in the middle
        // of handling the line that gave the spot.
        if (!now.empty() && now.back().callsign.contains(QLatin1String("FF1FF")))
            QTimer::singleShot(0, &connection, [&] { connection.stop(); });
    });
    // The request is host, port, callsign and colour, separated by colons. The callsign is given
    // in lower case, while the node expects it in capitals.
    ASSERT_TRUE(connection.start(QStringLiteral("127.0.0.1:%1:n0call:%2").arg(peer.port()).arg(color.rgb())));
    EXPECT_EQ(connection.name(), name);
    ASSERT_TRUE(peer.finish(90000));
    EXPECT_EQ(peer.failures, QStringList());

    // The second connection goes from connecting (0) straight to working (2), because its first
    // line is a spot and no login is asked for. The last 3 comes from stop().
    EXPECT_EQ(codes, QList<int>({1, 2, 3, 0, 2, 3}));
    EXPECT_EQ(rows, QStringList({"authorization", "working", "disconnect", "connecting", "working", "disconnect"}));

    const Expected expected[] = {{"XX1XX", 14025000}, {"YY2YY", 7010300}, {"GG1GG", 475500}, {"ZZ3ZZ", 3525500},
                                 {"AA4AA", 21025000}, {"BB5BB", 28025000}, {"EE1EE", 14002000},
                                 {"FF1FF", 14005000}};
    const std::list<Spot> spots = SpotServer::instance().spots();
    // The loop below moves through the spots without checking for the end, so a wrong count has to
    // end the test here.
    ASSERT_EQ(spots.size(), std::size(expected));
    auto it = spots.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.call);
        EXPECT_EQ(it->callsign, QStringLiteral("  %1  ").arg(QLatin1String(e.call)));
        EXPECT_EQ(it->frequency, e.hz);
        EXPECT_EQ(it->color, color);
        EXPECT_EQ(it->mode, QStringLiteral("LSB"));
        EXPECT_EQ(it->comment, QStringLiteral("Telnet"));
        ++it;
    }

    // Reconnection attempts while the node refused: spaced by the doubling delay, so a handful,
    // not a tight loop.
    ASSERT_GE(attempts.size(), 2);
    // The tenth taken off allows for timers that fire a little early: a 100 ms delay passes from
    // 90 ms.
    EXPECT_GE(attempts[0] - lostAt, base * 9 / 10);
    // The wait doubles with each attempt: at least 180 ms before the second and 360 ms before the
    // third.
    for (int k = 1; k < attempts.size(); ++k)
        EXPECT_GE(attempts[k] - attempts[k - 1], (base << k) * 9 / 10) << k;
    // With delays of 100, 200, 400 and 800 ms, attempts fall about 100, 300, 700 and 1500 ms after
    // the loss. The node refuses for 1.5 seconds, so four or five are normal.
    EXPECT_LE(attempts.size(), 6);
    SpotServer::instance().clear();
}

// A node that asks in two pieces and then keeps printing lines with the prompt's words: the
// callsign goes out once per connection, the prompt's rest does not swallow the first spot, and a
// spotted callsign too long for a label gives no spot.
TEST(ClusterConnection, AnswersTheLoginOncePerConnection)
{
    // The pause inside "callsign: " leaves the client with half a prompt for a while. Later lines
    // repeat the prompt words, and the quiet step demands that nothing is sent in reply. The
    // repeated characters mark the length limit of a spotted call: 33 are refused and 32 accepted.
    // The second connection asks again and must get its own answer, so the memory of having
    // answered may not outlive a connection.
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Welcome\r\nPlease enter your call", "sign: "}, 0.3),
        ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"DX de K1AB:  7010.3  YY2YY  CW  1235Z\r\n"}),
        ScriptPeer::send({"Hello N0CALL, your call is logged in\r\n",
                          "Sorry, unknown command. Please enter a command or type bye to logout\r\nlogin: ",
                          "\r\ncall: "}),
        ScriptPeer::quiet(0.5),
        ScriptPeer::send({"DX de K2CD:  14010.0  ZZ1ZZ  CW  1236Z\r\n"
                          "DX de K3EF:  14011.0  " + QByteArray(33, 'Q') + "  CW  1237Z\r\n"
                          "DX de K3EF:  14011.5  " + QByteArray(32, 'R') + "  CW  1237Z\r\n"}),
        ScriptPeer::close(),
        ScriptPeer::accept(), ScriptPeer::send({"login: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"DX de K4GH:  14012.0  WW1WW  CW  1238Z\r\n"}), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    SpotServer::instance().clear();
    SpotServer::instance().setMaximumSpots(50);
    BaseDelay delay(100);
    ClusterConnect connection;
    QObject::connect(&SpotServer::instance(), &SpotServer::changed, &connection, [&] {
        const std::list<Spot> now = SpotServer::instance().spots();
        if (!now.empty() && now.back().callsign.contains(QLatin1String("WW1WW")))
            QTimer::singleShot(0, &connection, [&] { connection.stop(); });
    });
    ASSERT_TRUE(connection.start(QStringLiteral("127.0.0.1:%1:n0call:0").arg(peer.port())));
    ASSERT_TRUE(peer.finish(60000));
    EXPECT_EQ(peer.failures, QStringList());
    // Both entries are indexed below, so any other number of connections has to stop the test.
    ASSERT_EQ(peer.connections.size(), 2);
    EXPECT_EQ(peer.connections[0].count("N0CALL"), 1);
    EXPECT_EQ(peer.connections[1].count("N0CALL"), 1);

    QStringList calls;
    for (const Spot& spot : SpotServer::instance().spots())
        calls << spot.callsign.trimmed();
    // The order is that of arrival, across both connections; trimming removes the spaces put
    // around each call for its label.
    EXPECT_EQ(calls, QStringList({"YY2YY", "ZZ1ZZ", QString(32, QLatin1Char('R')), "WW1WW"}));
    SpotServer::instance().clear();
}

TEST(ClusterConnection, StopCancelsAWaitingRetryAndAnAttemptUnderWay)
{
    BaseDelay delay(50);
    QTcpServer closed;
    // Listening and closing again yields a local port where nobody answers, so each attempt is
    // refused quickly.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    ClusterConnect connection;
    int attempts = 0;
    QObject::connect(connection.engine()->tcpSocket(), &QTcpSocket::stateChanged,
                     [&](QAbstractSocket::SocketState state) {
                         if (state == QAbstractSocket::ConnectingState)
                             ++attempts;
                     });
    ASSERT_TRUE(connection.start(QStringLiteral("127.0.0.1:%1:n0call:0").arg(port)));
    ASSERT_TRUE(waitFor([&] { return attempts >= 3; }, 20000));
    // The status stays at connecting between refused attempts; it does not fall back to
    // disconnected while a retry is pending.
    EXPECT_EQ(connection.status(), ClusterStatus::Connecting);
    connection.stop();
    EXPECT_EQ(connection.status(), ClusterStatus::Disconnect);
    const int stoppedAt = attempts;
    // The condition is never true, so this just lets events run for 500 ms. After three attempts
    // the next delay would be 200 ms, so a retry that survived the stop would be seen.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(attempts, stoppedAt);

    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    bool connected = false;
    QObject::connect(connection.engine()->tcpSocket(), &QTcpSocket::connected, [&] { connected = true; });
    ASSERT_TRUE(connection.start(QStringLiteral("127.0.0.1:%1:n0call:0").arg(listening.serverPort())));
    // The stop follows without a return to the event loop, so the attempt is still open. The
    // server does listen this time, so an attempt left running would connect within the wait
    // below.
    connection.stop();
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(connected);
    EXPECT_EQ(connection.engine()->tcpSocket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(connection.status(), ClusterStatus::Disconnect);
}

TEST(ClusterConnection, ANodeThatAcceptsAndClosesIsRetriedAtGrowingDelaysUntilALineArrives)
{
    // Long enough that the sixth delay, had it grown, is seconds: a busy machine stretches the
    // base delay far less.
    const int base = 100;
    BaseDelay delay(base);
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> accepted;
    bool sendLine = false;
    QObject::connect(&node, &QTcpServer::newConnection, [&] {
        // One newConnection signal may stand for several waiting sockets, so the queue is emptied
        // each time.
        while (QTcpSocket* s = node.nextPendingConnection()) {
            accepted << clock.elapsed();
            if (sendLine)
                s->write("Welcome\r\n");
            // Qt sends data already written before it closes, so the welcome line still reaches
            // the client.
            s->disconnectFromHost();
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });

    ClusterConnect connection;
    ASSERT_TRUE(connection.start(QStringLiteral("127.0.0.1:%1:n0call:0").arg(node.serverPort())));
    // Five accepted connections give the four gaps checked below.
    ASSERT_TRUE(waitFor([&] { return accepted.size() >= 5; }, 20000));
    // Four reconnections after silent ends: each waits twice as long as the one before.
    for (int k = 1; k < 5; ++k)
        EXPECT_GE(accepted[k] - accepted[k - 1], (base << (k - 1)) * 9 / 10) << k;
    // Set after the fifth connection, so the sixth is the first to bring a line. Its own wait was
    // already fixed by the silent ends before it and is the full 1600 ms.
    sendLine = true;
    ASSERT_TRUE(waitFor([&] { return accepted.size() >= 7; }, 20000));
    connection.stop();
    // The sixth connection brought a line: the next attempt is back at the base delay.
    EXPECT_GE(accepted[5] - accepted[4], (base << 4) * 9 / 10);
    // Had the delay gone on growing, this gap would be about 3200 ms; after a reset it is near 100
    // ms. The limit of 2880 ms tells the two apart even on a slow machine.
    EXPECT_LT(accepted[6] - accepted[5], (base << 5) * 9 / 10);
}

TEST(ClusterConnection, RejectsRequestsItCannotUse)
{
    // Exactly four fields are needed, with host and callsign not empty and a port in range. Port
    // 65559 is chosen because it would become 23 if cut to 16 bits, and so pass for a valid one.
    for (const char* entry : {"host:23:call", "host:23:call:1:2", "host:port:call:1", ":23:call:1", "host:23::1",
                              "host:65559:call:1", "host:-1:call:1"}) {
        ClusterConnect connection;
        EXPECT_FALSE(connection.start(QString::fromLatin1(entry))) << entry;
        // A refused request must leave nothing running, neither an attempt nor a waiting retry.
        EXPECT_FALSE(connection.isActive());
    }
}
