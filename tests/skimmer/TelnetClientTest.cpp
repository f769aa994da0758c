// The telnet link of one receiver: login against a scripted skimmer, spot and tuning lines as the
// skimmer sends them, the stop lines, and the rules applied to texts handed in directly.
#include "ScriptPeer.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "TelnetClient.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using vtr::test::ScriptPeer;

namespace {

// Expected at the opening of a script's first connection, before any prompt; the scripts go
// straight to the prompt on a second one. The length is passed explicitly and must change with the
// bytes.
const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);

struct Expected
{
    const char* call;
    quint64 hz;
};

// Compares the server's whole list in order, so an extra, missing or misplaced spot fails too. The
// size is asserted first, which keeps the iterator from running past the end.
void expectSpots(std::initializer_list<Expected> expected)
{
    const std::list<Spot> spots = SpotServer::instance().spots();
    ASSERT_EQ(spots.size(), expected.size());
    auto it = spots.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.call);
        // A stored callsign carries two spaces on either side, so a search for the bare call by
        // equality would not match.
        EXPECT_EQ(it->callsign, QStringLiteral("  %1  ").arg(QLatin1String(e.call)));
        EXPECT_EQ(it->frequency, e.hz);
        EXPECT_EQ(it->mode, QStringLiteral("LSB"));
        EXPECT_EQ(it->color, SpotServer::instance().settings()->defaultColor());
        EXPECT_EQ(it->comment, QStringLiteral("Telnet"));
        ++it;
    }
}

} // namespace

// The spot lines are cut across segments on purpose: "DX de SKIM" and "MER-#:" arrive apart and
// must be joined into one line. LAST closes the list, and its arrival is what makes the test stop
// the client.
TEST(SkimmerLink, LogsInOnceTakesSpotLinesAndSendsTheStopLines)
{
    ScriptPeer peer({
        // A skimmer asking for a password: the callsign once, then the password and no start.
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Please enter your call: "}), ScriptPeer::expect("N0CALL\n"), ScriptPeer::quiet(0.4),
        ScriptPeer::send({"Password:"}), ScriptPeer::expect("s3cret\n"), ScriptPeer::quiet(0.4),
        ScriptPeer::close(),
        // The next connection: a greeting of three lines in one segment gives one start.
        ScriptPeer::accept(),
        ScriptPeer::send({"login: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Hello operator\r\nThis is the skimmer\r\nSpots follow\r\n"}),
        ScriptPeer::expect("SKIMMER/START\n"), ScriptPeer::quiet(0.3),
        ScriptPeer::send({"DX de N0CALL-#:  14025.3  UA3ABC  CW 24 dB  1234Z\r\n"
                          "DX de SKIMMER-#:  7010.5  DL1XYZ  CW 12 dB  1235Z\r\nDX de SKIM",
                          "MER-#:  3525.0  G4AAA  CW 8 dB  1236Z\r\n"
                          "DX de X1:  nan  CC6CC  CW 1239Z\r\nDX de X1:  -5  CC7CC  CW 1239Z\r\n"
                          "DX de X1  14000.0  DD1DD  CW 1239Z\r\n",
                          "DX de SKIMMER-#:  21025.0  LAST  CW 5 dB  1240Z\r\n"}),
        ScriptPeer::expect("SKIMMER/STOP\nSKIMMER/SETT\nBYE\n\xFF\xFD\x12"), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);
    // The server is one object for the whole process, so spots left by another test would upset
    // the count. The limit of 50 leaves ample room for the four expected here.
    SpotServer::instance().clear();
    SpotServer::instance().setMaximumSpots(50);

    TelnetClient client;
    client.setRetryDelay(200);
    // The blanks around host, callsign and password are deliberate: the peer expects the bare
    // words, so the client has to trim them.
    client.setHost(QStringLiteral(" 127.0.0.1 "));
    client.setPort(peer.port());
    client.setCallsign(QStringLiteral(" N0CALL "));
    client.setPassword(QStringLiteral("  s3cret "));
    QSignalSpy authorized(&client, &TelnetClient::authorized);
    QStringList log;
    // With the client as context the handler runs in the thread the client object lives in, the
    // test's own, so the list needs no lock.
    QObject::connect(&client, &TelnetClient::message, &client, [&](const QString& text) { log << text; });
    QObject::connect(&SpotServer::instance(), &SpotServer::changed, &client, [&] {
        const std::list<Spot> now = SpotServer::instance().spots();
        if (!now.empty() && now.back().callsign.contains(QLatin1String("LAST")))
            QTimer::singleShot(0, &client, [&] { client.stop(); });
    });
    client.setLoginState(0);
    client.setRunning(true);
    client.start();
    ASSERT_TRUE(peer.finish(60000));
    EXPECT_EQ(peer.failures, QStringList());
    EXPECT_TRUE(client.wait(10000));
    EXPECT_FALSE(client.running());

    // One login per connection: the first completed by the password, the second by the greeting
    // that is answered with the start line.
    EXPECT_EQ(authorized.count(), 2);
    // Seven spot lines are sent and four become spots. "nan" and -5 are not usable frequencies,
    // and the DD1DD line lacks the colon after the spotter. Frequencies arrive in kHz and are kept
    // in Hz: 14025.3 becomes 14025300.
    expectSpots({{"UA3ABC", 14025300}, {"DL1XYZ", 7010500}, {"G4AAA", 3525000}, {"LAST", 21025000}});
    // The greeting's second line moves the login on; malformed spot lines are not logged.
    EXPECT_EQ(log, QStringList({"This is the skimmer", "Spots follow",
                                "DX de N0CALL-#:  14025.3  UA3ABC  CW 24 dB  1234Z",
                                "DX de SKIMMER-#:  7010.5  DL1XYZ  CW 12 dB  1235Z",
                                "DX de SKIMMER-#:  3525.0  G4AAA  CW 8 dB  1236Z",
                                "DX de X1:  nan  CC6CC  CW 1239Z", "DX de X1:  -5  CC7CC  CW 1239Z",
                                "DX de SKIMMER-#:  21025.0  LAST  CW 5 dB  1240Z"}));
}

// A skimmer that sends its prompts in pieces: the callsign once per connection, then the password,
// and no start before it.
TEST(SkimmerLink, PromptsSentInPiecesAreAnsweredOncePerConnection)
{
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"Please enter your call", ": \r\n"}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::quiet(0.4),
        ScriptPeer::send({"Pass", "word: "}), ScriptPeer::expect("s3cret\n"), ScriptPeer::quiet(0.4),
        ScriptPeer::close(),
        // The next connection is a new login.
        ScriptPeer::accept(),
        ScriptPeer::send({"Please enter ", "your call: \r\n", "login: \r\n"}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::quiet(0.4),
        ScriptPeer::send({"Password: "}), ScriptPeer::expect("s3cret\n"),
        ScriptPeer::expect("SKIMMER/STOP\nSKIMMER/SETT\nBYE\n\xFF\xFD\x12"), ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);

    TelnetClient client;
    client.setRetryDelay(200);
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(peer.port());
    client.setCallsign(QStringLiteral("N0CALL"));
    client.setPassword(QStringLiteral("s3cret"));
    int logins = 0;
    QObject::connect(&client, &TelnetClient::authorized, &client, [&] {
        // The first login ends when the peer closes; stopping at the second lets the script see
        // the stop lines that it expects last.
        if (++logins == 2)
            QTimer::singleShot(0, &client, [&] { client.stop(); });
    });
    client.setLoginState(0);
    client.setRunning(true);
    client.start();
    ASSERT_TRUE(peer.finish(60000));
    EXPECT_EQ(peer.failures, QStringList());
    EXPECT_TRUE(client.wait(10000));
    ASSERT_EQ(peer.connections.size(), 2);
    for (const QByteArray& received : peer.connections) {
        // The tail ": \r\n" and the extra "login: " arrive after the callsign has gone out, and
        // neither may draw it a second time. The count is per connection because a new connection
        // starts a new login.
        EXPECT_EQ(received.count("N0CALL\n"), 1);
        EXPECT_FALSE(received.contains("SKIMMER/START"));
    }
}

// Texts go straight into onMessage() with no thread started and no connection, and the signals
// show what the client would send or tune to. Each text stands for one read, so a case with
// several texts tests how lines are joined.
TEST(SkimmerLink, AppliesTheLoginAndTuningRulesPerLine)
{
    struct Case
    {
        const char* name;
        // As the cases show, 0 is before the callsign is sent, 1 after it, and 2 once the password
        // or the start line has gone. The tuning cases begin at 3 and stay there.
        int state;
        QStringList texts;
        QStringList sent;
        // The last word of a line in kHz, given in Hz: 7010.5 becomes 7010500. A line needs at
        // least nine words, so the case with eight tunes nothing, and neither does a last word
        // that is no number.
        QList<double> tuned;
        int endState;
    };
    const Case cases[] = {
        {"a password prompt after the callsign", 1, {"Please enter your password\r\n"}, {"s3cret"}, {}, 2},
        {"a login prompt after the callsign is not answered", 1, {"login: \r\n"}, {}, {}, 1},
        {"the rest of an answered prompt is no greeting", 0, {"Please enter your call", ": \r\n"}, {"N0CALL"}, {}, 1},
        {"a prompt cut inside its word: the rest of its line is dropped", 0,
         {"Please enter your call", "sign: ", "\r\n"}, {"N0CALL"}, {}, 1},
        {"and the password after it", 0, {"Please enter your call", "sign: \r\nPlease enter your password: "},
         {"N0CALL", "s3cret"}, {}, 2},
        {"a greeting after the callsign starts", 1, {"Welcome\r\n"}, {"SKIMMER/START"}, {}, 2},
        {"a prompt cut between reads is answered once", 0, {"Please en", "ter your call: "}, {"N0CALL"}, {}, 1},
        {"a spot line holding call is no prompt", 0, {"DX de N0CALL-#:  14025.3  UA3ABC  CW 1234Z\r\n"}, {}, {}, 0},
        {"ten words", 3, {"To ALL de SKIMMER 1 2 3 4 5 14025.3\r\n"}, {}, {14025300.0}, 3},
        {"nine words, two per read", 3, {"a b c d e f g h ", "7010.5\n"}, {}, {7010500.0}, 3},
        {"eight words", 3, {"a b c d e f g 14025.3\r\n"}, {}, {}, 3},
        {"nan as the last word", 3, {"a b c d e f g h nan\r\n"}, {}, {}, 3},
        {"several lines in one text", 3, {"a b c d e f g h 1.5\r\na b c d e f g h 2.5\r\n"}, {}, {1500.0, 2500.0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so neither the login state nor an unfinished line is carried
        // over into the next one.
        TelnetClient client;
        client.setCallsign(QStringLiteral(" N0CALL "));
        client.setPassword(QStringLiteral(" s3cret "));
        client.setLoginState(c.state);
        QStringList sent;
        QList<double> tuned;
        // Without a context object the handler runs directly within the emitting call, so both
        // lists are complete once the last onMessage() returns.
        QObject::connect(&client, &TelnetClient::sending, [&](const QString& line) { sent << line; });
        QObject::connect(&client, &TelnetClient::freq, [&](double hz) { tuned << hz; });
        for (const QString& text : c.texts)
            client.onMessage(text);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(tuned, c.tuned);
        EXPECT_EQ(client.loginState(), c.endState);
    }
}

TEST(SkimmerLink, StopEndsALinkThatNeverConnected)
{
    TelnetClient client;
    // Short against the 300 ms before the stop, so the client is already in its cycle of failing
    // and waiting when it is told to end.
    client.setRetryDelay(50);
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(1); // nothing listens there
    client.setRunning(true);
    client.start();
    QTimer::singleShot(300, [&] { client.stop(); });
    // The wait has to let events through, because the timer that calls stop() fires in this
    // thread. QThread::wait() would block it, and the stop would never come.
    EXPECT_TRUE(vtr::test::waitFor([&] { return client.isFinished(); }, 10000));
}

TEST(SkimmerLink, ASkimmerGoneForAWhileIsTriedAgainAtItsDelayAndLoggedInAgain)
{
    // Lies midway between the second attempt at 2 s and the third at 3 s, so half a second of
    // jitter either way does not change which attempt gets through.
    const double refuseS = 2.5;
    ScriptPeer peer({
        ScriptPeer::accept(), ScriptPeer::expect(offers),
        ScriptPeer::send({"login: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Welcome\r\n"}), ScriptPeer::expect("SKIMMER/START\n"),
        ScriptPeer::close(), ScriptPeer::refuse(refuseS),
        ScriptPeer::accept(),
        ScriptPeer::send({"login: "}), ScriptPeer::expect("N0CALL\n"),
        ScriptPeer::send({"Welcome\r\n"}), ScriptPeer::expect("SKIMMER/START\n"),
        ScriptPeer::waitClose(),
    });
    ASSERT_NE(peer.port(), 0);

    TelnetClient client; // the reconnection delay stays at its 1000 ms
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(peer.port());
    client.setCallsign(QStringLiteral("N0CALL"));
    QElapsedTimer clock;
    QList<qint64> logins;
    QObject::connect(&client, &TelnetClient::authorized, &client, [&] {
        logins << clock.elapsed();
        if (logins.size() == 2)
            QTimer::singleShot(0, &client, [&] { client.stop(); });
    });
    // Started before the client, as the login handler reads it.
    clock.start();
    client.setRunning(true);
    client.start();
    ASSERT_TRUE(peer.finish(60000));
    EXPECT_EQ(peer.failures, QStringList());
    ASSERT_EQ(logins.size(), 2);
    // Lost right after the first login; attempts 1 s, 2 s and 3 s after the loss, the first two
    // refused: the third finds the port listening again. Retrying at once would be back just
    // after the 2.5 s. A busy machine may only stretch the delays.
    const qint64 gap = logins.at(1) - logins.at(0);
    // 200 ms under the nominal 3000 allows for timer tolerance, yet stays above the 2500 at which
    // an immediate retry would succeed.
    EXPECT_GE(gap, 2800);
    EXPECT_LT(gap, 30000);
}
