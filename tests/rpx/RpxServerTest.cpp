/*
 * Runs a real RPX server on a local port, connects WebSocket clients to it and checks what they
 * receive: command texts, binary sample frames, pongs and close codes. The fixture switches the
 * server on before a test and off after it, while the manager, the radio state and the two stream
 * servers are shared singletons, so a value changed in one test stays until something sets it
 * back. Tests usually note how many texts a peer holds, act, then wait for a text or call sync()
 * so that earlier answers have arrived before they check that nothing else came. The last tests
 * leave the network aside and check frame conversion and the frame header byte by byte.
 */
#include "RpxTestPeer.h"

#include "RpxSettings.h"
#include "RpxTrxState.h"
#include "ScriptedPrompts.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTextBrowser>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

using rpxtest::Peer;

namespace {

// Gives each test a stopped radio with one transceiver at 48000 Hz and a server already listening.
// The manager and its state outlive the fixture, so SetUp writes the starting values instead of
// relying on defaults. Meter values, the settings page and the stream servers' own settings are
// not reset here; a test that changes them has to put them back itself.
class RpxServerTest : public ::testing::Test
{
protected:
    RpxManager* manager = RpxManager::instance();
    Korvane::RpxTrxState* state = manager->trxState();
    quint16 port = 0;

    // The state is filled in before the server goes on, so the first client is greeted with these
    // values. Port 0 leaves the choice of a free port to the system, which is why the real number
    // is read back afterwards.
    void SetUp() override
    {
        state->setTrxCount(1);
        state->setSampleRate(48000.0);
        state->stop();
        state->setAppFocus(false);
        state->setReceiveOnly(false);
        state->setDevice(QStringLiteral("Marlet2DX"));
        state->setTrx(0, false);
        manager->onEnable(true, 0);
        ASSERT_TRUE(manager->isServerRunning());
        port = manager->serverPort();
        ASSERT_NE(port, 0);
    }

    // The server goes off first, so no client is connected when the transceiver count returns to 1
    // after a test that raised it.
    void TearDown() override
    {
        manager->onEnable(false, 0);
        state->setTrxCount(1);
    }

    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result. A failed
    // open is therefore recorded, yet the caller still gets a peer and runs on. The port is read
    // at each call, so a test that restarts the server must refresh it first.
    std::unique_ptr<Peer> connectPeer()
    {
        auto peer = std::make_unique<Peer>();
        EXPECT_TRUE(peer->open(port));
        return peer;
    }
};

TEST_F(RpxServerTest, ANewClientGetsTheBurstInRegistrationOrder)
{
    auto peer = connectPeer();
    ASSERT_TRUE(peer->sync());
    // The whole sequence is compared, so both content and order count. The if_limits are half the
    // sample rate to either side: 48000 / 2 gives -24000 to 24000.
    const QStringList expected{
        "protocol:vtr,1.4;",
        "device:Marlet2DX;",
        "receive_only:false;",
        "trx_count:1;",
        "channels_count:2;",
        "vfo_limits:0,30000000;",
        "if_limits:-24000,24000;",
        "modulations_list:am,sam,dsb,lsb,usb,cw,nfm,digl,digu,wfm,drm;",
        "stop;",
        "ready;",
        "app_focus:false;",
    };
    EXPECT_EQ(peer->only(rpxtest::handshakeKeywords()), expected);

    // A client that joins while the radio runs hears "start;" in place of "stop;".
    state->start();
    auto late = connectPeer();
    ASSERT_TRUE(late->sync());
    // Index 8 is the place of "stop;" in the list above, counted from 0.
    EXPECT_EQ(late->only(rpxtest::handshakeKeywords()).at(8), QStringLiteral("start;"));
    EXPECT_FALSE(late->hasText(QStringLiteral("stop;")));
}

TEST_F(RpxServerTest, StartFromOneClientReachesBothOnce)
{
    auto a = connectPeer();
    auto b = connectPeer();
    // Marks where the texts received so far end. Waiting and comparing from these marks keeps the
    // handshake out of the result.
    const int fromA = a->texts.size();
    const int fromB = b->texts.size();
    a->socket.sendTextMessage(QStringLiteral("START;"));
    ASSERT_TRUE(a->waitText(QStringLiteral("start;"), fromA));
    ASSERT_TRUE(b->waitText(QStringLiteral("start;"), fromB));
    EXPECT_TRUE(state->isStart());

    // Again, and with an argument: nothing changes, nothing is said.
    a->socket.sendTextMessage(QStringLiteral("start;start:0;"));
    b->socket.sendTextMessage(QStringLiteral("stop:1;"));
    // Both peers are synced before the exact comparison. Without that, a wrong second "start;"
    // could still be on its way and the lists would match by luck.
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    EXPECT_EQ(a->textsSince(fromA), QStringList{"start;"});
    EXPECT_EQ(b->textsSince(fromB), QStringList{"start;"});

    b->socket.sendTextMessage(QStringLiteral("stop;"));
    ASSERT_TRUE(a->waitText(QStringLiteral("stop;"), fromA));
    EXPECT_FALSE(state->isStart());
}

TEST_F(RpxServerTest, RateChangesAndMeterUpdatesAreNotified)
{
    auto a = connectPeer();
    auto b = connectPeer();
    const int from = a->texts.size();
    // An odd rate shows how the limits are cut to whole hertz: 39062.5 / 2 is 19531.25, sent as
    // 19531.
    state->setSampleRate(39062.5);
    ASSERT_TRUE(a->waitText(QStringLiteral("if_limits:-19531,19531;"), from));
    ASSERT_TRUE(b->waitText(QStringLiteral("if_limits:-19531,19531;"), from));

    // Raising the count sends connected clients nothing. The exact list at the end proves it,
    // since it holds just the limits and the two meter texts.
    state->setTrxCount(2);
    state->setTxPower(12.5f);
    state->setTxSwr(1.0f);
    ASSERT_TRUE(a->waitText(QStringLiteral("tx_swr:1.0;"), from));
    ASSERT_TRUE(a->sync());
    EXPECT_EQ(a->textsSince(from), (QStringList{"if_limits:-19531,19531;", "tx_power:12.5;", "tx_swr:1.0;"}));
}

TEST_F(RpxServerTest, SmeterQueriesAnswerTheAskerWithinTheCounts)
{
    auto a = connectPeer();
    auto b = connectPeer();
    const int fromB = b->texts.size();
    const int from = a->texts.size();
    // Expects -130 from a meter that has not been set, so this test relies on no earlier one
    // leaving another value behind.
    a->socket.sendTextMessage(QStringLiteral("rx_smeter:0,1;"));
    ASSERT_TRUE(a->waitText(QStringLiteral("rx_smeter:0,1,-130;"), from));

    // The reading loses its fraction and is not rounded: -73.9 is sent as -73, where rounding
    // would give -74.
    state->setSmeter(0, 1, -73.9f);
    a->socket.sendTextMessage(QStringLiteral("rx_smeter:0,1;"));
    ASSERT_TRUE(a->waitText(QStringLiteral("rx_smeter:0,1,-73;"), from));

    const int afterGood = a->texts.size();
    // Covers too few and too many arguments, a letter for a number, a stray colon, and indexes
    // just outside the ranges. With one transceiver and two channels, 1,0 and 0,2 are the first
    // pairs out of range. None of them gets even an error text.
    a->socket.sendTextMessage(QStringLiteral("rx_smeter:0;rx_smeter;rx_smeter:0,0,0;rx_smeter:a,0;rx_smeter:1,0;"
                                             "rx_smeter:0,2;rx_smeter:0,-1;rx_smeter:-1,0;rx_smeter:0:1,1;"));
    ASSERT_TRUE(a->sync());
    EXPECT_TRUE(a->textsSince(afterGood).isEmpty()) << a->textsSince(afterGood).join(' ').toStdString();
    // The other client must have heard nothing through the whole test: a meter answer goes to the
    // asker and is not broadcast.
    ASSERT_TRUE(b->sync());
    EXPECT_TRUE(b->textsSince(fromB).isEmpty());
    // Puts the meter back, because the state lives on and the first query of this test expects
    // -130.
    state->setSmeter(0, 1, -130.0f);
}

TEST_F(RpxServerTest, SetInFocusActivatesTheMainWindow)
{
    QSignalSpy activate(state, &Korvane::RpxTrxState::activateMainWindow);
    auto a = connectPeer();
    const int from = a->texts.size();
    // The mixed case is deliberate: command words are matched without regard to case, as with
    // "START;" in other tests.
    a->socket.sendTextMessage(QStringLiteral("Set_In_Focus;"));
    ASSERT_TRUE(vtr::test::waitFor([&] { return activate.count() == 1; }));
    // The command has no reply. The sync gives an unwanted text time to arrive before the
    // emptiness check.
    ASSERT_TRUE(a->sync());
    EXPECT_TRUE(a->textsSince(from).isEmpty());

    state->setAppFocus(true);
    EXPECT_TRUE(a->waitText(QStringLiteral("app_focus:true;"), from));
    state->setAppFocus(false);
}

TEST_F(RpxServerTest, TheLogGetsEveryTextAsSentAfterItWasParsed)
{
    RpxSettings* page = manager->settingsPage();
    ASSERT_NE(page, nullptr);
    auto* log = page->findChild<QCheckBox*>(QStringLiteral("chbLog"));
    auto* view = page->findChild<QTextBrowser*>(QStringLiteral("tbLog"));
    log->setChecked(true);
    // Cleared after logging is switched on, so the comparison below sees only what this test's
    // client sends.
    view->clear();
    auto a = connectPeer();
    a->socket.sendTextMessage(QStringLiteral("START;<b>x</b>;"));
    ASSERT_TRUE(vtr::test::waitFor([&] { return !view->toPlainText().isEmpty(); }));
    // The plain text has to equal the sent text, tags included. Had the view taken the text as
    // HTML, the b tags would be missing here.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("START;<b>x</b>;"));
    // Checked without a wait on purpose. It holds only because the log line appears after the text
    // has been carried out, so a visible line means the start is already done.
    EXPECT_TRUE(state->isStart());
    // The settings page belongs to the manager and outlives the test, so logging is switched off
    // and the view emptied again.
    log->setChecked(false);
    view->clear();
}

} // namespace

namespace {

using rpxtest::header;
using rpxtest::value;
using rpxtest::word;
using Frame = Korvane::RpxControlItem::Frame;

// Builds a complex tone: sample i has the angle phase0 + step * i, with the cosine in re and the
// sine in im. The step is in radians per sample, so a frequency f at a given rate needs 2 * pi * f
// / rate.
std::vector<Frame> tone(int count, double step, double phase0 = 0.0, double amplitude = 0.5)
{
    std::vector<Frame> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[std::size_t(i)] = Frame{amplitude * std::cos(phase0 + step * i), amplitude * std::sin(phase0 + step * i)};
    return out;
}

TEST_F(RpxServerTest, IqFramesCarryTheFedToneAtTheClientsRate)
{
    // Set before the peer connects, and equal to the rate the client picks below. Input and output
    // rates then match, and the samples can be compared directly.
    state->setSampleRate(192000.0);
    IqServer::instance()->setReceiverCount(1);
    auto peer = connectPeer();
    ASSERT_TRUE(rpxtest::withItem(*peer, [](Korvane::RpxControlItem& item) {
        item.ownState()->setIqOutSampleRate(192000);
        item.ownState()->setIqStart(0, true);
    }));
    // Equal rates: the frames carry the fed samples themselves.
    const double step = 2 * M_PI * 1000.0 / 192000.0;
    // Exactly three frames' worth: a frame holds 2048 pairs, so four writes of 512 fill one and
    // twelve writes fill three.
    const auto samples = tone(3 * 2048, step);
    for (int i = 0; i < 3 * 2048; i += 512)
        IqServer::instance()->writeIq(0, samples.data() + i, 512);
    ASSERT_TRUE(vtr::test::waitFor([&] { return peer->frames.size() >= 3; }));

    for (int f = 0; f < 3; ++f) {
        const QByteArray& frame = peer->frames[f];
        // The header is 16 words of 4 bytes, 64 in all, followed by 4096 floats: 64 + 4 * 4096 =
        // 16448.
        ASSERT_EQ(frame.size(), 16448);
        // Word 0 is the receiver index, word 1 the rate, word 5 the number of float values and
        // word 6 the kind of frame. In these tests kind 0 is IQ, 1 receive audio, 2 audio sent by
        // the client and 3 a transmit request.
        EXPECT_EQ(word(frame, 0), 0u);
        EXPECT_EQ(word(frame, 1), 192000u);
        EXPECT_EQ(word(frame, 2), 3u);
        EXPECT_EQ(word(frame, 3), 0u);
        EXPECT_EQ(word(frame, 4), 0u);
        EXPECT_EQ(word(frame, 5), 4096u);
        EXPECT_EQ(word(frame, 6), 0u);
        for (int w = 7; w < 16; ++w)
            EXPECT_EQ(word(frame, w), 0u);
        // The phase of each pair follows the tone across frames.
        for (int i = 0; i < 2048; i += 97) {
            // f * 2048 + i is the sample's place in the whole tone, so a pair lost or repeated
            // between frames shows up as a phase jump. remainder() folds the angle into -pi to pi,
            // the range of atan2. For f = 1 and i = 0 the tone has made 2048 / 192 = 10.67 turns,
            // which folds to a third of a turn backwards.
            const double expected = std::remainder(step * (f * 2048 + i), 2 * M_PI);
            const double got = std::atan2(value(frame, 2 * i + 1), value(frame, 2 * i));
            // The difference is folded once more, since two nearly equal angles on either side of
            // pi would otherwise differ by almost a full turn.
            EXPECT_NEAR(std::remainder(got - expected, 2 * M_PI), 0.0, 1e-5);
        }
    }
    // Leaving the stream stops it: nothing more is sent.
    ASSERT_TRUE(rpxtest::withItem(*peer, [](Korvane::RpxControlItem& item) { item.ownState()->setIqStart(0, false); }));
    // A full frame's worth again: if the stream were still on, these 2048 pairs would produce a
    // fourth frame.
    IqServer::instance()->writeIq(0, samples.data(), 2048);
    ASSERT_TRUE(peer->sync());
    EXPECT_EQ(peer->frames.size(), 3);
}

TEST_F(RpxServerTest, AudioFramesAndTransmitRequestsFollowTheClientsAudioRate)
{
    // The server side stays at 48000 while the client's rate varies, so the rows cover both
    // lowered rates and an equal one.
    AudioServer::instance()->setSampleRate(48000.0);
    auto peer = connectPeer();
    const auto samples = tone(48000, 2 * M_PI * 440.0 / 48000.0);
    // length is the number of float values expected in a frame at that rate. It does not follow
    // the rate in proportion: 8000 is a third of 24000 but has half its length.
    const struct
    {
        uint rate;
        int length;
    } rows[] = {{24000, 4096}, {8000, 2048}, {48000, 8192}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        peer->frames.clear();
        ASSERT_TRUE(rpxtest::withItem(*peer, [&](Korvane::RpxControlItem& item) {
            // The stream is stopped, given its new rate and started again, so each row begins with
            // a fresh stream at its own rate.
            item.ownState()->setAudioStart(0, false);
            item.ownState()->setAudioSampleRate(row.rate);
            item.ownState()->setAudioStart(0, true);
        }));
        // Frames of the row before may still be on their way: the answer to a question asked now
        // comes after them.
        ASSERT_TRUE(peer->sync());
        peer->frames.clear();
        // One second of audio in 100 blocks of 480 pairs. Even at 8000 Hz that leaves about 8000
        // pairs, well over the 1024 that fill a frame of 2048 values.
        for (int i = 0; i + 480 <= 48000; i += 480)
            AudioServer::instance()->writeRxAudio(0, samples.data() + i, 480);
        ASSERT_TRUE(vtr::test::waitFor([&] { return !peer->frames.isEmpty(); }));
        const QByteArray frame = peer->frames.front();
        EXPECT_EQ(word(frame, 6), 1u);
        EXPECT_EQ(word(frame, 1), row.rate);
        EXPECT_EQ(word(frame, 5), quint32(row.length));
        EXPECT_EQ(frame.size(), 64 + 4 * row.length);

        // The transmit request: a bare header asking for as many values.
        peer->frames.clear();
        // Moving the transmit clock forward is what makes the server ask its client for audio.
        AudioServer::instance()->advanceTxClock(0, 1.0f);
        ASSERT_TRUE(vtr::test::waitFor([&] {
            // Receive audio may still arrive alongside the request, so the wait looks for a frame
            // of kind 3 and does not take the first one that comes.
            for (const QByteArray& f : peer->frames)
                if (word(f, 6) == 3u)
                    return true;
            return false;
        }));
        for (const QByteArray& f : peer->frames) {
            if (word(f, 6) != 3u)
                continue;
            // Compares the whole frame, so any payload after the header would fail. The length
            // word is half that of a receive frame: 2048 in the 24000 row, whose audio frames
            // carry 4096 values.
            EXPECT_EQ(f, header(0, row.rate, quint32(row.length / 2), 3));
        }
    }
}

TEST_F(RpxServerTest, TransmitAudioReachesTheDeviceAndBadFramesAreIgnored)
{
    AudioServer::instance()->setSampleRate(48000.0);
    auto peer = connectPeer();
    ASSERT_TRUE(rpxtest::withItem(*peer, [](Korvane::RpxControlItem& item) {
        item.ownState()->setAudioSampleRate(48000);
        item.ownState()->setAudioStart(0, true);
    }));
    // The promised length and the number of values really appended are separate arguments, so a
    // frame can be made to lie about its size. The values rise by 0.125 from first, which keeps
    // them exact in a float and lets the test compare them with ==.
    auto txFrame = [](quint32 receiver, quint32 length, quint32 type, int values, float first) {
        QByteArray frame = header(receiver, 48000, length, type);
        for (int i = 0; i < values; ++i) {
            char bytes[4];
            qToLittleEndian(first + float(i) * 0.125f, bytes);
            frame.append(bytes, 4);
        }
        return frame;
    };
    Frame out[4];
    // Sends, syncs, then reads. The sync matters because the frame must have been handled by the
    // server before the device side asks for it. The result tells whether the requested pairs were
    // there.
    auto sentAndRead = [&](const QByteArray& frame, int pairs) {
        peer->socket.sendBinaryMessage(frame);
        EXPECT_TRUE(peer->sync());
        return AudioServer::instance()->readTxAudio(0, out, pairs);
    };

    // Length 5: two pairs, the odd value ignored; the values arrive unchanged.
    ASSERT_TRUE(sentAndRead(txFrame(0, 5, 2, 5, 0.25f), 2));
    // The five values are 0.25, 0.375, 0.5, 0.625 and 0.75. The first four make two pairs and the
    // fifth has no partner.
    EXPECT_EQ(out[0].re, 0.25);
    EXPECT_EQ(out[0].im, 0.375);
    EXPECT_EQ(out[1].re, 0.5);
    EXPECT_EQ(out[1].im, 0.625);
    // Nothing may remain after the two pairs; the odd value is not kept to be joined with a later
    // frame.
    EXPECT_FALSE(AudioServer::instance()->readTxAudio(0, out, 1));

    // Ignored: 63 bytes, types 0, 1 and 3, a transceiver beyond the count, a lying length
    // (more values promised than sent, and fewer).
    EXPECT_FALSE(sentAndRead(txFrame(0, 8, 2, 8, 1.0f).left(63), 1));
    // These frames carry four pairs and only one is asked for, so a frame that was wrongly
    // accepted would make the read succeed.
    EXPECT_FALSE(sentAndRead(txFrame(0, 8, 0, 8, 1.0f), 1));
    EXPECT_FALSE(sentAndRead(txFrame(0, 8, 1, 8, 1.0f), 1));
    EXPECT_FALSE(sentAndRead(txFrame(0, 8, 3, 8, 1.0f), 1));
    EXPECT_FALSE(sentAndRead(txFrame(1, 8, 2, 8, 1.0f), 1));
    EXPECT_FALSE(sentAndRead(txFrame(0, 1000000, 2, 8, 1.0f), 1));
    EXPECT_FALSE(sentAndRead(txFrame(0, 4, 2, 8, 1.0f), 1));

    // A transmission start drops what was sent before it.
    peer->socket.sendBinaryMessage(txFrame(0, 8, 2, 8, 1.0f));
    ASSERT_TRUE(peer->sync());
    // Transmission has to be enabled before keying. The ASSERT on setTrx stops the test if the
    // state refuses, since the checks below would then mean nothing.
    state->setTxEnable(0, true);
    ASSERT_TRUE(state->setTrx(0, true));
    // Gives the server time to react to the keying before the queue is read.
    ASSERT_TRUE(peer->sync());
    EXPECT_FALSE(AudioServer::instance()->readTxAudio(0, out, 1));
    // Audio sent after the start does get through, and its first value 2.0 cannot be mistaken for
    // the dropped frame, which began at 1.0.
    ASSERT_TRUE(sentAndRead(txFrame(0, 4, 2, 4, 2.0f), 2));
    EXPECT_EQ(out[0].re, 2.0);
    state->setTrx(0, false);
    state->setTxEnable(0, false);
}

TEST_F(RpxServerTest, ANewTransceiverStreamsToo)
{
    state->setSampleRate(48000.0);
    IqServer::instance()->setReceiverCount(2);
    auto peer = connectPeer();
    // The count rises after the client has connected, so its server-side item must pick up
    // transceiver 1 while running. The sync lets that happen before the item is touched.
    state->setTrxCount(2);
    ASSERT_TRUE(peer->sync());
    ASSERT_TRUE(rpxtest::withItem(*peer, [](Korvane::RpxControlItem& item) {
        item.ownState()->setIqOutSampleRate(48000);
        item.ownState()->setIqStart(1, true);
    }));
    const auto samples = tone(2048, 0.1);
    IqServer::instance()->writeIq(1, samples.data(), 2048);
    ASSERT_TRUE(vtr::test::waitFor([&] { return !peer->frames.isEmpty(); }));
    EXPECT_EQ(word(peer->frames.front(), 0), 1u);
    // TearDown resets the state's transceiver count but not the IQ server's receiver count, so
    // that is done here.
    IqServer::instance()->setReceiverCount(1);
}

TEST_F(RpxServerTest, SwitchOffClosesEveryClientAndLeavesTheStreamServers)
{
    auto a = connectPeer();
    auto b = connectPeer();
    // Idle clients are not stream clients; one that streams is.
    EXPECT_FALSE(IqServer::instance()->hasClients());
    a->socket.sendTextMessage(QStringLiteral("iq_start:0;"));
    // The echoed command is the sign that the stream has started, so hasClients() can be checked
    // straight after it.
    ASSERT_TRUE(a->waitText(QStringLiteral("iq_start:0;")));
    EXPECT_TRUE(IqServer::instance()->hasClients());
    manager->onEnable(false, 0);
    EXPECT_FALSE(manager->isServerRunning());
    // No wait here: by the time onEnable(false) returns, the stream servers must have let go of
    // the clients. The peers see their close later, through the event loop, hence the wait that
    // follows.
    EXPECT_FALSE(IqServer::instance()->hasClients());
    ASSERT_TRUE(vtr::test::waitFor([&] { return a->closed && b->closed; }));
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(a->closeCode, 1000);
    EXPECT_EQ(b->closeCode, 1000);

    // A client that leaves is removed from the list and from the stream servers.
    manager->onEnable(true, 0);
    // A restart with port 0 may land on another port, so the number is read again before
    // connecting.
    port = manager->serverPort();
    auto c = connectPeer();
    manager->onEnable(true, 1); // already on: keeps its port
    const quint16 first = manager->serverPort();
    c->socket.sendTextMessage(QStringLiteral("audio_start:0;"));
    ASSERT_TRUE(c->waitText(QStringLiteral("audio_start:0;")));
    EXPECT_TRUE(rpxtest::withItem(*c, [](Korvane::RpxControlItem& item) { EXPECT_NE(item.audioClients(), nullptr); }));
    c->socket.close();
    const auto listed = [&] {
        // Starts at -1 so that a call that never ran cannot pass for an empty list.
        int n = -1;
        manager->runInServerThread([&](Korvane::RpxServer& server) { n = server.control().items().size(); });
        return n;
    };
    ASSERT_TRUE(vtr::test::waitFor([&] { return listed() == 0; }));
    EXPECT_EQ(manager->serverPort(), first);
}

TEST_F(RpxServerTest, APortInUseShowsOneBoxAndLeavesNoThread)
{
    // SetUp has already started a server; it must go off, or the next onEnable would keep the
    // running one and never try the busy port.
    manager->onEnable(false, 0);
    QTcpServer blocker;
    // Occupies a port on the loopback address, the one the server listens on by default, so the
    // two really collide.
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const quint16 busy = blocker.serverPort();
    auto& prompts = vtr::test::scriptedPrompts();
    // The scripted prompts are shared between tests. Clearing them makes the count of one below
    // mean this attempt alone.
    prompts.clear();
    manager->onEnable(true, busy);
    EXPECT_FALSE(manager->isServerRunning());
    // Checked besides isServerRunning(): a failed start must also end the manager's thread, not
    // just leave the server closed.
    EXPECT_FALSE(manager->isRunning());
    const auto asked = prompts.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked.front().text, QStringLiteral("Failed to start RPX server!"));

    // Off changes nothing; once the port is free, on starts the server there.
    manager->onEnable(false, 0);
    blocker.close();
    manager->onEnable(true, busy);
    EXPECT_TRUE(manager->isServerRunning());
    EXPECT_EQ(manager->serverPort(), busy);
    prompts.clear();
}

TEST_F(RpxServerTest, TenSwitchCyclesWithAClientEach)
{
    for (int i = 0; i < 10; ++i) {
        // The peer lives until the end of the loop body, so it is still connected when the server
        // goes off and is destroyed only after the next one is up.
        auto peer = connectPeer();
        manager->onEnable(false, 0);
        EXPECT_FALSE(IqServer::instance()->hasClients());
        manager->onEnable(true, 0);
        port = manager->serverPort();
        ASSERT_TRUE(manager->isServerRunning());
    }
}

TEST_F(RpxServerTest, ItListensOnLoopbackUnlessOtherComputersAreAllowed)
{
    EXPECT_EQ(manager->listenAddress(), QHostAddress(QHostAddress::LocalHost));
    auto* remote = manager->settingsPage()->findChild<QCheckBox*>(QStringLiteral("chbRemote"));
    manager->onEnable(false, 0);
    // The box is changed while the server is off, and the following start takes the new address.
    remote->setChecked(true);
    manager->onEnable(true, 0);
    EXPECT_EQ(manager->listenAddress(), QHostAddress(QHostAddress::Any));
    port = manager->serverPort();
    auto peer = connectPeer();
    EXPECT_TRUE(peer->hasText(QStringLiteral("protocol:vtr,1.4;")));
    manager->onEnable(false, 0);
    // The box belongs to the lasting settings page. Left checked, it would make later tests listen
    // on every address.
    remote->setChecked(false);
}

TEST_F(RpxServerTest, AHandshakeWithAnOriginIsRefusedUnlessListed)
{
    // No origin has been listed yet, so a handshake that names one fails. The other peers of these
    // tests connect without naming any.
    Peer browser;
    EXPECT_FALSE(browser.open(port, QStringLiteral("http://example.test")));
    EXPECT_TRUE(browser.texts.isEmpty());

    QSettings settings(vtr::test::freshDir(QStringLiteral("origins")) + "/o.ini", QSettings::IniFormat);
    settings.setValue(QStringLiteral("RPX/allowed_origins"), QStringList{QStringLiteral("http://panel.test")});
    // The list is read first and the server restarted after it, so the new server starts with the
    // allowed origin.
    manager->readSettings(settings);
    manager->onEnable(false, 0);
    manager->onEnable(true, 0);
    Peer listed;
    EXPECT_TRUE(listed.open(manager->serverPort(), QStringLiteral("http://panel.test")));
    // Having a list does not open the door to others: an origin that is not on it is still
    // refused.
    Peer other;
    EXPECT_FALSE(other.open(manager->serverPort(), QStringLiteral("http://example.test")));
    // Reading an empty list back takes the permission away again for the tests that follow.
    settings.setValue(QStringLiteral("RPX/allowed_origins"), QStringList{});
    manager->readSettings(settings);
}

} // namespace

namespace {

// A GUI follower of "start" stays inside the emit for 30 s, running a nested event loop as a
// question box does. Meanwhile a second client keeps asking: its answers and pongs keep coming,
// each within a few seconds.
TEST_F(RpxServerTest, AGuiFollowerThatBlocksHoldsNoClientBack)
{
    constexpr qint64 blockMs = 30000;
    auto starter = connectPeer();
    auto asker = connectPeer();
    int answered = 0;
    int pongs = 0;
    QObject::connect(&asker->socket, &QWebSocket::pong, [&pongs] { ++pongs; });

    bool blocked = false;
    QObject context;
    // The context object ties this handler to the test's thread and ends the connection when it
    // goes out of scope, which happens before the variables the handler refers to are gone.
    QObject::connect(state, &Korvane::RpxTrxState::started, &context, [&] {
        blocked = true;
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < blockMs) {
            // The count is taken before the ping, so only a pong that arrives afterwards ends the
            // wait.
            const int before = pongs;
            asker->socket.ping();
            EXPECT_TRUE(asker->sync()) << "no answer after " << held.elapsed() << " ms";
            EXPECT_TRUE(vtr::test::waitFor([&] { return pongs > before; }, 5000))
                << "no pong after " << held.elapsed() << " ms";
            ++answered;
            // The condition is never true, so this is simply a 200 ms pause that keeps the event
            // loop running.
            vtr::test::waitFor([] { return false; }, 200);
        }
    });

    starter->socket.sendTextMessage(QStringLiteral("start;"));
    // The handler runs nested inside this wait, so the wait comes back only after the 30 seconds
    // are over, although its own limit is 10.
    ASSERT_TRUE(vtr::test::waitFor([&] { return blocked; }, 10000));
    // Ten turns in 30 seconds allow about 3 seconds each, enough for a slow machine and still
    // proof that the answers kept flowing.
    EXPECT_GE(answered, 10);
    EXPECT_FALSE(asker->closed);
    // The blocked emit ends and the start reaches both clients.
    EXPECT_TRUE(starter->waitText(QStringLiteral("start;"), 0, 10000));
    EXPECT_TRUE(asker->waitText(QStringLiteral("start;"), 0, 10000));
}

} // namespace

namespace {

// Forty clients: the first 32 are served, the other eight are closed at once with a reason and a
// log line. A client's stream sets exist only while one of its streams runs.
TEST_F(RpxServerTest, ThirtyTwoClientsAreServedTheRestRefusedWithAReason)
{
    std::ostringstream log;
    // The default logger is replaced by one that writes into the local stream. The old one is kept
    // because it has to be back before that stream is destroyed.
    const auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));

    std::vector<std::unique_ptr<Peer>> served;
    for (int i = 0; i < Korvane::RpxServer::maxClients; ++i)
        served.push_back(connectPeer());
    std::vector<std::unique_ptr<Peer>> refused;
    for (int i = 0; i < 8; ++i) {
        refused.push_back(std::make_unique<Peer>());
        // Opened without waiting in between, so the eight surplus clients arrive together while
        // the 32 places are taken.
        refused.back()->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    }
    for (auto& peer : refused) {
        EXPECT_TRUE(vtr::test::waitFor([&] { return peer->closed; }, 10000));
        // 1008 is the WebSocket code for a policy violation. The client also gets the reason as
        // text, but not a single text of the handshake.
        EXPECT_EQ(peer->closeCode, 1008);
        EXPECT_EQ(peer->socket.closeReason(), QStringLiteral("too many clients"));
        EXPECT_TRUE(peer->texts.isEmpty());
    }
    spdlog::set_default_logger(previous);
    const std::string lines = log.str();
    // Counts how often the phrase occurs, searching on from one character past the last hit. One
    // line is expected per refused client, so eight.
    std::size_t logged = 0;
    for (std::size_t at = lines.find("refused: 32 clients"); at != std::string::npos;
         at = lines.find("refused: 32 clients", at + 1))
        ++logged;
    EXPECT_EQ(logged, 8u) << lines;

    // Every served client still answers.
    for (auto& peer : served) {
        EXPECT_FALSE(peer->closed);
        EXPECT_TRUE(peer->sync());
    }

    // Streams build the sets; stopping the last stream of a kind frees its set.
    Peer& streamer = *served.front();
    // Looks at the client's item on the server side and reports, as a pair, whether its IQ set and
    // its audio set exist.
    const auto sets = [&] {
        std::pair<bool, bool> exist{false, false};
        rpxtest::withItem(streamer, [&](Korvane::RpxControlItem& item) {
            exist = {item.iqClients() != nullptr, item.audioClients() != nullptr};
        });
        return exist;
    };
    EXPECT_EQ(sets(), std::make_pair(false, false));
    int from = streamer.texts.size();
    streamer.socket.sendTextMessage(QStringLiteral("iq_start:0;audio_start:0;"));
    // Commands in one message are handled in order, so the answer to the second shows that both
    // streams run.
    ASSERT_TRUE(streamer.waitText(QStringLiteral("audio_start:0;"), from));
    EXPECT_EQ(sets(), std::make_pair(true, true));
    EXPECT_TRUE(IqServer::instance()->hasClients());
    from = streamer.texts.size();
    streamer.socket.sendTextMessage(QStringLiteral("iq_stop:0;"));
    ASSERT_TRUE(streamer.waitText(QStringLiteral("iq_stop:0;"), from));
    // The two sets are independent: stopping IQ removes that one and takes the client off the IQ
    // server, while audio goes on.
    EXPECT_EQ(sets(), std::make_pair(false, true));
    EXPECT_FALSE(IqServer::instance()->hasClients());
    from = streamer.texts.size();
    streamer.socket.sendTextMessage(QStringLiteral("audio_stop:0;"));
    ASSERT_TRUE(streamer.waitText(QStringLiteral("audio_stop:0;"), from));
    EXPECT_EQ(sets(), std::make_pair(false, false));

    // A place that frees up is taken again.
    served.back()->socket.close();
    served.pop_back();
    // The server may notice the freed place a little later, so an attempt can still be refused.
    // The condition below then replaces the closed peer with a new one and tries again until the
    // handshake arrives.
    auto next = std::make_unique<Peer>();
    EXPECT_TRUE(vtr::test::waitFor(
        [&] {
            if (next->closed)
                next = std::make_unique<Peer>();
            if (next->socket.state() == QAbstractSocket::UnconnectedState)
                next->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
            return next->hasText(QStringLiteral("protocol:"), true);
        },
        10000));
}

TEST(RpxFrameBytes, ValuesConvertAndSaturateAsTheDoubleClampWouldAtEveryLength)
{
    // Beyond the float range (and infinities) gives the largest float of that sign; NaN stays
    // NaN; every length, so the vector body and the tail both run.
    const double big = double(FLT_MAX);
    // Mixes ordinary values with the hard ones: both infinities, numbers just above and far above
    // the largest float, tiny ones that become zero or a subnormal float, NaN and negative zero.
    const double values[] = {0.5, -0.25, 2 * big, -2 * big, INFINITY, -INFINITY, big * (1 + 1e-9),
                             -big * (1 + 1e-9), 1e-50, -1e-320, 3.0e38, 1.0 / 3.0, NAN, 7.0, -0.0, 1e-40};
    std::vector<Korvane::RpxControlItem::Frame> in(40);
    // re walks through the even entries and im through the odd ones, shifted by five; pair 0 is
    // 0.5 with minus infinity. The pattern repeats after 8 pairs, so the special values turn up at
    // many positions.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = {values[(2 * i) % 16], values[(2 * i + 5) % 16]};
    for (int pairs = 0; pairs <= 40; ++pairs) {
        // One pair longer than the longest run and filled with a marker, so there is always a byte
        // just behind the output to check, even when pairs is 40.
        std::vector<char> out(8 * 41, '\x5a');
        Korvane::RpxControlItem::toFloats(in.data(), pairs, out.data());
        const double* flat = reinterpret_cast<const double*>(in.data());
        for (int i = 0; i < 2 * pairs; ++i) {
            const double v = flat[i];
            // The clamp comes before the conversion, because converting a finite double beyond the
            // float range is undefined in C++. NaN bypasses the clamp.
            const float want = std::isnan(v) ? float(v) : float(std::clamp(v, -big, big));
            float got = 0;
            std::memcpy(&got, out.data() + 4 * i, 4);
            // NaN has many bit patterns, so only its being NaN is checked. The others are compared
            // bytewise, which also tells -0.0 from 0.0 where == would not.
            if (std::isnan(v))
                EXPECT_TRUE(std::isnan(got)) << pairs << " " << i;
            else
                EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << pairs << " " << i << " " << v << " " << got;
        }
        EXPECT_EQ(out[std::size_t(8 * pairs)], '\x5a') << "written beyond " << pairs << " pairs";
    }
}

// 0x82 marks a final binary frame. Lengths up to 125 fit in the second byte; 126 there announces
// two length bytes and 127 eight, highest byte first. So 16448, which is 0x4040, becomes 126,
// 0x40, 0x40. The rows sit on both sides of each switch, 125/126 and 65535/65536.
TEST(RpxFrameBytes, TheWebSocketHeaderTakesTheShortestLengthForm)
{
    struct Row
    {
        qint64 length;
        std::vector<unsigned char> header;
    };
    const Row rows[] = {
        {0, {0x82, 0}},
        {64, {0x82, 64}},
        {125, {0x82, 125}},
        {126, {0x82, 126, 0, 126}},
        {16448, {0x82, 126, 0x40, 0x40}},
        {65535, {0x82, 126, 0xff, 0xff}},
        {65536, {0x82, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
        {0x123456789a, {0x82, 127, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9a}},
    };
    for (const Row& row : rows) {
        char buffer[16];
        std::memset(buffer, 0x5a, sizeof buffer);
        // The pointer passed in is where the header ends, not where it begins: it is written in
        // front of that point and its size returned. A payload can thus stay in place whichever of
        // the 2, 4 or 10 byte forms is used.
        const int size = Korvane::RpxControlItem::writeWireHeader(buffer + 12, row.length);
        ASSERT_EQ(size, int(row.header.size())) << row.length;
        EXPECT_EQ(std::memcmp(buffer + 12 - size, row.header.data(), row.header.size()), 0) << row.length;
        // The byte just before the header must still hold the marker. With the longest form that
        // is index 1, still inside the buffer.
        EXPECT_EQ(buffer[12 - size - 1], '\x5a') << row.length;
    }
}

} // namespace

namespace {

// A message box that stays up, running its own event loop as a modal box does, while the test
// acts from inside it.
class BoxPrompts : public vtr::test::ScriptedPrompts
{
public:
    // Run once per box, from inside the box's event loop. It may wait for network answers itself,
    // and the box stays up until it returns.
    std::function<void()> whileOpen;
    int shown = 0;

    // The zero timer fires only once exec() is running, so whileOpen acts while the box is really
    // open. quit() comes after it and lets the box return Ok.
    QMessageBox::StandardButton messageBox(const Message&) override
    {
        ++shown;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (whileOpen)
                whileOpen();
            loop.quit();
        });
        loop.exec();
        return QMessageBox::Ok;
    }
};

// The receiver window and the panorama as seen by the state: the window echoes every VFO it is
// told back through setVfo; the panorama keeps VFO B where it is when the centre moves. The
// window stops after 'cap' signals so a queue that loops cannot hang the test.
struct WritingFollowers
{
    // The handlers are bound to the context member, so they are disconnected when this object is
    // destroyed.
    explicit WritingFollowers(Korvane::RpxTrxState* s, int cap = 2000)
        : state(s)
    {
        using S = Korvane::RpxTrxState;
        QObject::connect(s, &S::vfoChanged, &context, [this, cap](uint trx, uint channel, qlonglong hz) {
            // Only the two VFOs of transceiver 0 count. Past the cap a signal is still counted but
            // no longer written back, which breaks an endless echo.
            if (trx != 0 || channel > 1 || ++vfoHeard > cap)
                return;
            view[channel] = hz;
            state->setVfo(trx, channel, hz);
        });
        QObject::connect(s, &S::ddsFreqChanged, &context, [this](uint trx, double dds) {
            // Keeps VFO B at its absolute frequency by writing a new offset from the centre: with
            // B at 1905000 and a centre of 1900000 it writes 5000. Zero means B has not been heard
            // of yet, so there is nothing to hold.
            if (trx == 0 && view[1] != 0)
                state->setIfFreq(0, 1, double(view[1] - qlonglong(dds)));
        });
        // Latches: even a short keying that is over by the end of the test stays visible.
        QObject::connect(s, &S::trxChanged, &context, [this](uint, bool on) { keyed = keyed || on; });
    }

    Korvane::RpxTrxState* state;
    QObject context;
    qlonglong view[2] = {0, 0};
    int vfoHeard = 0;
    bool keyed = false;
};

// A box raised inside the delivered start (the radio's start asks a question) while a client
// sets a VFO and asks to transmit: both are answered with the box still up, nothing keys, and
// once the box closes the state settles after a few signals.
TEST_F(RpxServerTest, SetsMadeWhileAStartBoxIsUpAreAnsweredAndTheStateSettles)
{
    state->setTxEnable(0, true);
    auto starter = connectPeer();
    auto asker = connectPeer();
    WritingFollowers followers(state);

    BoxPrompts boxes;
    // The service is a local object, so the scripted prompts are installed again further down,
    // once the box is done.
    vtr::setPromptService(&boxes);
    QObject context;
    QObject::connect(state, &Korvane::RpxTrxState::started, &context, [] {
        vtr::prompts().warning(nullptr, QStringLiteral("Vantrel2"), QStringLiteral("question"));
    });
    bool answeredInBox = false;
    boxes.whileOpen = [&] {
        const int from = asker->texts.size();
        asker->socket.sendTextMessage(QStringLiteral("vfo:0,1,1905000;vfo:0,0,1901000;"));
        // Both VFOs are awaited from the same mark, so the order of the two answers does not
        // matter.
        bool vfo = asker->waitText(QStringLiteral("vfo:0,0,1901000;"), from, 10000)
            && asker->waitText(QStringLiteral("vfo:0,1,1905000;"), from, 10000);
        // A second value of the same VFO in a later period.
        asker->socket.sendTextMessage(QStringLiteral("vfo:0,0,1902000;"));
        vfo = vfo && asker->waitText(QStringLiteral("vfo:0,0,1902000;"), from, 10000);
        asker->socket.sendTextMessage(QStringLiteral("trx:0,true;"));
        // The request for true is answered with false: with the box up the radio refuses to
        // transmit and tells the client so.
        const bool trx = asker->waitText(QStringLiteral("trx:0,false;"), from, 10000);
        // A second client's queries are answered too.
        answeredInBox = vfo && trx && starter->sync();
    };

    starter->socket.sendTextMessage(QStringLiteral("start;"));
    ASSERT_TRUE(vtr::test::waitFor([&] { return boxes.shown == 1 && asker->hasText(QStringLiteral("start;")); }, 20000));
    vtr::setPromptService(&vtr::test::scriptedPrompts());
    EXPECT_TRUE(answeredInBox);

    // Settled: a quiet second brings no more VFO signals, and a handful came at all.
    int heard = followers.vfoHeard;
    // Waits up to a second for another signal and ends at the first second without one, after five
    // rounds at the latest.
    for (int quiet = 0; quiet < 5 && vtr::test::waitFor([&] { return followers.vfoHeard != heard; }, 1000); ++quiet)
        heard = followers.vfoHeard;
    EXPECT_LE(followers.vfoHeard, 10);
    EXPECT_FALSE(followers.keyed);
    EXPECT_FALSE(state->trx(0));
    // VFO A ends on the later of its two values, and B keeps the one it was given although A moved
    // after it.
    EXPECT_EQ(state->vfo(0, 0), 1902000.0);
    EXPECT_EQ(state->vfo(0, 1), 1905000.0);
    ASSERT_TRUE(asker->sync());
    EXPECT_EQ(asker->only({"vfo"}).last(), QStringLiteral("vfo:0,0,1902000;"));
    state->setTxEnable(0, false);
}

// Two clients set one VFO to different values 200 times each while the window and the panorama
// follow: a bounded number of texts, and the last value is the same everywhere.
TEST_F(RpxServerTest, TwoClientsFightingOverAVfoEndWithOneValueEverywhere)
{
    auto a = connectPeer();
    auto b = connectPeer();
    // The cap is far above the 800 signals allowed at the end, so a runaway loop would show in the
    // count and not be hidden by the cap.
    WritingFollowers followers(state, 100000);
    const int fromA = a->texts.size();
    const int fromB = b->texts.size();
    for (int i = 0; i < 200; ++i) {
        // The ranges do not overlap, 7000000 to 7001990 against 7100000 to 7101990, so the final
        // value also shows whose set came last.
        a->socket.sendTextMessage(QStringLiteral("vfo:0,0,%1;").arg(7000000 + 10 * i));
        b->socket.sendTextMessage(QStringLiteral("vfo:0,0,%1;").arg(7100000 + 10 * i));
        // A short run of the event loop every 20 rounds spreads the sets over several deliveries
        // instead of one large batch.
        if (i % 20 == 0)
            vtr::test::waitFor([] { return false; }, 30);
    }
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    int heard = followers.vfoHeard;
    for (int quiet = 0; quiet < 5 && vtr::test::waitFor([&] { return followers.vfoHeard != heard; }, 1000); ++quiet)
        heard = followers.vfoHeard;
    // Synced a second time: the signals have gone quiet by now, and this brings in the texts they
    // caused.
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());

    // Which client wins is left open, so the expected text is built from the state's final value.
    const QString last = QStringLiteral("vfo:0,0,%1;").arg(qlonglong(state->vfo(0, 0)));
    for (rpxtest::Peer* peer : {a.get(), b.get()}) {
        QStringList vfos;
        for (const QString& t : peer->textsSince(peer == a.get() ? fromA : fromB))
            if (t.startsWith(QLatin1String("vfo:0,0,")))
                vfos << t;
        ASSERT_FALSE(vfos.isEmpty());
        EXPECT_EQ(vfos.last(), last);
        // Each applied set is told at most once or twice (the state's answer and a follower's).
        EXPECT_LE(vfos.size(), 2 * 400);
    }
    EXPECT_EQ(followers.view[0], qlonglong(state->vfo(0, 0)));
    // The followers are held to the same limit as the texts: 400 sets, twice each, makes 800
    // signals at most.
    EXPECT_LE(followers.vfoHeard, 2 * 400);
}

} // namespace
