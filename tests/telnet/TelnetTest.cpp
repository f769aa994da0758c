// The telnet engine against a scripted peer: negotiation, subnegotiations, text runs, controls
// and the limits on what a server can make it hold.
#include "MessageCapture.h"
#include "ScriptPeer.h"
#include "Telnet.h"
#include "TestEnv.h"

#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using vtr::test::ScriptPeer;

namespace {

// Four offers of three bytes each, in the order in which the engine writes them; a script that
// expects them fails on a changed order too.
const QByteArray offers("\xFF\xFB\x25\xFF\xFD\x03\xFF\xFB\x22\xFF\xFD\x05", 12);

// The size is passed because the data may hold NUL bytes: "abc\0def" has 7 bytes, but a conversion
// from a plain C string would stop after 3.
QByteArray bytes(const char* text, int size)
{
    return QByteArray(text, size);
}

// What the engine reported while a case ran.
struct Record
{
    QStringList messages;
    int loggedIn = 0;
    int loggedOut = 0;
    int connections = 0;
};

// One run of runCase(). The fields after script have defaults, so a case that only checks the
// bytes on the wire gives a name and a script.
struct EngineCase
{
    const char* name;
    QJsonArray script;
    // Connections the engine makes in all; it reconnects after each end until then.
    int connections = 1;
    // Called before the first connection and on each established one.
    std::function<void(Telnet&)> beforeConnect = {};
    // Runs inside the socket's connected signal, after the connection has been counted.
    std::function<void(Telnet&)> onConnected = {};
    std::function<void(const Record&, const ScriptPeer&)> check = {};
};

// Plays one case: starts a peer with the script, connects a new engine to it and records its
// signals. The order matters: the handlers and beforeConnect come before connectToHost(), so that
// no signal is missed. The peer drives the run from then on, and the case's own check comes last,
// when the final loggedOut has been seen. The ASSERT lines return from this function only, so a
// failed case does not stop the cases after it.
void runCase(const EngineCase& c)
{
    SCOPED_TRACE(c.name);
    ScriptPeer peer(c.script);
    // Port 0 means that the peer did not start, so there is nothing to connect to.
    ASSERT_NE(peer.port(), 0);

    SDR::Telnet_2 engine;
    Record record;
    QObject::connect(&engine, &Telnet::message, [&](const QString& text) { record.messages << text; });
    QObject::connect(&engine, &Telnet::loggedIn, [&] { ++record.loggedIn; });
    QObject::connect(&engine, &Telnet::loggedOut, [&] {
        ++record.loggedOut;
        // With connections = 3, the ends of the first and second connection reconnect (1 < 3, 2 <
        // 3) and the end of the third does not. The zero timer puts the new connection off until
        // control is back in the event loop, outside the engine's own loggedOut signal.
        if (record.connections < c.connections)
            QTimer::singleShot(0, &engine, [&] { engine.connectToHost(QStringLiteral("127.0.0.1"), peer.port()); });
    });
    QObject::connect(engine.tcpSocket(), &QTcpSocket::connected, [&] {
        ++record.connections;
        if (c.onConnected)
            c.onConnected(engine);
    });
    if (c.beforeConnect)
        c.beforeConnect(engine);
    engine.connectToHost(QStringLiteral("127.0.0.1"), peer.port());

    // The event loop turns during this wait; the engine does its reading and answering here.
    ASSERT_TRUE(peer.finish());
    // The peer's exit ends the last connection; what it sent before is read by then.
    EXPECT_TRUE(vtr::test::waitFor([&] { return record.loggedOut >= record.connections; }, 10000));
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // peer's own messages.
    EXPECT_EQ(peer.failures, QStringList());
    EXPECT_EQ(record.connections, c.connections);
    if (c.check)
        c.check(record, peer);
}

} // namespace

TEST(TelnetEngine, AnswersAndDeliversAsTheServerDrivesIt)
{
    // Sent twice in one case. The first answers the FF FD 03 among the engine's offers and gets no
    // reply; the second finds no open offer and is answered with FF FD 03.
    const QByteArray willSga = bytes("\xFF\xFB\x03", 3);
    // The values follow the field order of EngineCase, so "1, {}, {}" stands for one connection
    // and no hooks, to reach check. Steps run in sequence, and a reply is expected before the next
    // command is sent, which ties each answer to its cause. Offers already in the sent list are
    // not written again, so a script with several connections must expect them only where the list
    // has been settled.
    const EngineCase cases[] = {
        {"first connection offers four options and nothing else",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer& p) {
             // connections holds the bytes received on each connection, so equality also shows
             // that nothing followed the offers.
             EXPECT_EQ(p.connections.value(0), offers);
             // Offering alone is no login; the cases below reach one through the authentication
             // option.
             EXPECT_EQ(r.loggedIn, 0);
         }},
        {"WILL LINEMODE refused: not written at the second connection, written at the third",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFE\x22", 3)}),
          ScriptPeer::quiet(), ScriptPeer::close(),
          // Every offer of the first connection is still in the sent list: none is written.
          ScriptPeer::accept(), ScriptPeer::quiet(), ScriptPeer::close(),
          ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::quiet()},
         3},
        {"WILL SUPPRESS-GO-AHEAD: the first one settles the offer, the second one is answered",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({willSga}), ScriptPeer::quiet(),
          ScriptPeer::send({willSga}), ScriptPeer::expect(bytes("\xFF\xFD\x03", 3)), ScriptPeer::quiet()}},
        {"WILL ECHO and WONT of another option are refused",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFB\x01", 3)}),
          ScriptPeer::expect(bytes("\xFF\xFE\x01", 3)), ScriptPeer::send({bytes("\xFF\xFC\x07", 3)}),
          ScriptPeer::expect(bytes("\xFF\xFE\x07", 3)), ScriptPeer::quiet()}},
        {"DO NAWS is refused once; the second DO finds the entry set",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFD\x1F", 3)}),
          ScriptPeer::expect(bytes("\xFF\xFC\x1F", 3)), ScriptPeer::send({bytes("\xFF\xFD\x1F", 3)}),
          ScriptPeer::quiet()}},
        {"terminal type: accepted, then named UNKNOWN",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFD\x18", 3)}),
          ScriptPeer::expect(bytes("\xFF\xFB\x18", 3)),
          ScriptPeer::send({bytes("\xFF\xFA\x18\x01\xFF\xF0", 6)}),
          ScriptPeer::expect(bytes("\xFF\xFA\x18\x00", 4) + "UNKNOWN" + bytes("\xFF\xF0", 2)),
          ScriptPeer::quiet()}},
        {"DONT AUTHENTICATION logs in without an answer",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFE\x25", 3)}),
          ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) { EXPECT_EQ(r.loggedIn, 1); }},
        {"authentication: nothing before SEND, NULL answers to each SEND, later kinds log in again",
         {ScriptPeer::accept(), ScriptPeer::expect(offers),
          ScriptPeer::send({bytes("\xFF\xFA\x25\x02\x00\x00\xFF\xF0", 8)}), ScriptPeer::quiet(),
          ScriptPeer::send({bytes("\xFF\xFA\x25\x01\x05\x02\x00\x00\xFF\xF0", 10)}),
          ScriptPeer::expect(bytes("\xFF\xFA\x25\x00\x00\x00\xFF\xF0", 8)),
          ScriptPeer::send({bytes("\xFF\xFA\x25\x01\x00\x00\xFF\xF0", 8)}),
          ScriptPeer::expect(bytes("\xFF\xFA\x25\x00\x00\x00\xFF\xF0", 8)),
          ScriptPeer::send({bytes("\xFF\xFA\x25\x02\x00\x00\xFF\xF0", 8)}), ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) { EXPECT_EQ(r.loggedIn, 3); }},
        {"WONT LOGOUT closes the connection",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFC\x12", 3)}),
          ScriptPeer::waitClose()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) { EXPECT_GE(r.loggedOut, 1); }},
        {"NUL ends a text run; a NUL alone is no message",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("abc\0def", 7)}),
          ScriptPeer::quiet(), ScriptPeer::send({bytes("\0", 1)}), ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) {
             // The NUL ends "abc" and the end of the data ends "def". The single NUL sent
             // afterwards adds no empty message.
             EXPECT_EQ(r.messages, QStringList({"abc", "def"}));
         }},
        {"a command cut after IAC WILL waits for its option byte",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFB", 2)}),
          ScriptPeer::quiet(), ScriptPeer::send({bytes("\x01", 1)}),
          ScriptPeer::expect(bytes("\xFF\xFE\x01", 3)), ScriptPeer::quiet()}},
        {"sendData writes the text and LF, and nothing before the connection",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::expect("hello\n"), ScriptPeer::quiet()},
         1, [](Telnet& t) { t.sendData(QStringLiteral("early")); },
         [](Telnet& t) { t.sendData(QStringLiteral("hello")); }},
        {"AreYouThere is followed by the urgent DM, EraseLine is not",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::expect(bytes("\xFF\xF6", 2)),
          ScriptPeer::oob(bytes("\xF2", 1)), ScriptPeer::expect(bytes("\xFF\xF8", 2)), ScriptPeer::quiet()},
         1, {}, [](Telnet& t) {
             // The script expects these bytes after the offers, so the engine must have written
             // its offers before this handler runs.
             t.sendControl(Telnet::AreYouThere);
             t.sendControl(Telnet::EraseLine);
         }},
        {"a command right after text is answered, not delivered as text",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("login: \xFF\xFD\x18", 10)}),
          ScriptPeer::expect(bytes("\xFF\xFB\x18", 3)), ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) {
             // The 7 characters before FF are delivered as they stand, trailing blank included;
             // the three command bytes are not part of the message.
             EXPECT_EQ(r.messages, QStringList({"login: "}));
         }},
        {"IAC IAC is one data byte; NOP and an empty subnegotiation are skipped",
         {ScriptPeer::accept(), ScriptPeer::expect(offers),
          ScriptPeer::send({bytes("a\xFF\xFF" "b\0", 5)}), ScriptPeer::quiet(),
          ScriptPeer::send({bytes("cd\xFF\xF1" "ef\xFF\xFA\xFF\xF0gh", 12)}), ScriptPeer::quiet()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) {
             // FF FF becomes one FF inside the run and does not split it, while the NOP and the
             // empty subnegotiation each do, which gives "cd", "ef" and "gh". The literals are
             // written in two parts because \xFF directly followed by b or e would be read as a
             // longer hex escape.
             EXPECT_EQ(r.messages, QStringList({QString::fromLocal8Bit("a\xFF" "b"), "cd", "ef", "gh"}));
         }},
        {"a subnegotiation that never ends is cut at 64 KiB by closing",
         {ScriptPeer::accept(), ScriptPeer::expect(offers),
          ScriptPeer::send({bytes("\xFF\xFA\x01", 3) + QByteArray(70000, 'a')}), ScriptPeer::waitClose()},
         1, {}, {}, [](const Record& r, const ScriptPeer&) {
             // 64 KiB is 65536 bytes, so 70000 passes the limit although no end marker is ever
             // sent.
             EXPECT_GE(r.loggedOut, 1);
             // The bytes held for the unfinished subnegotiation must not come out as text when the
             // connection closes.
             EXPECT_TRUE(r.messages.isEmpty());
         }},
        {"half a command of the last connection does not swallow the next one's text",
         {ScriptPeer::accept(), ScriptPeer::expect(offers), ScriptPeer::send({bytes("\xFF\xFA\x18", 3)}),
          ScriptPeer::quiet(), ScriptPeer::close(),
          ScriptPeer::accept(), ScriptPeer::send({bytes("hi\0", 3)}), ScriptPeer::quiet()},
         2, {}, {}, [](const Record& r, const ScriptPeer&) {
             // The first connection ends inside FF FA 18. If that remainder were kept, "hi" would
             // be taken as subnegotiation data and no message would appear.
             EXPECT_EQ(r.messages, QStringList({"hi"}));
         }},
    };
    // Each case gets its own peer and engine, so no option state passes from one to the next.
    for (const EngineCase& c : cases)
        runCase(c);
}

TEST(TelnetEngine, UnknownSubnegotiationIsLoggedAndConsumed)
{
    // Has to exist before the engine runs, to catch the warning checked at the end.
    MessageCapture warnings(QtWarningMsg);
    runCase({"SB of option 1",
             {ScriptPeer::accept(), ScriptPeer::expect(offers),
              ScriptPeer::send({bytes("\xFF\xFA\x01\x05\xFF\xF0ok", 8)}), ScriptPeer::quiet()},
             1, {}, {}, [](const Record& r, const ScriptPeer&) {
                 // "ok" follows the end marker in the same send, so it shows that reading resumes
                 // right behind the skipped block.
                 EXPECT_EQ(r.messages, QStringList({"ok"}));
             }});
    // Exactly one warning: the block is consumed once and not parsed again with the text that
    // follows.
    EXPECT_EQ(warnings.count(QStringLiteral("QtTelnetPrivate::parseIAC: unknown suboption 1")), 1);
}

TEST(TelnetEngine, WritesNothingAndClosesNothingWhileUnconnected)
{
    Telnet engine;
    int loggedOut = 0;
    QObject::connect(&engine, &Telnet::loggedOut, [&] { ++loggedOut; });
    // There is no connection to end, so neither this nor logout() below may emit loggedOut.
    engine.close();
    engine.sendData(QStringLiteral("x"));
    engine.sendControl(Telnet::AreYouThere);
    engine.sendControl(Telnet::Control(12));
    engine.logout();
    EXPECT_EQ(loggedOut, 0);
    // Nothing may be queued either, or it would go out ahead of the offers on a later connection.
    EXPECT_EQ(engine.tcpSocket()->bytesToWrite(), 0);
}
