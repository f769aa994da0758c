/*
 * Drives the command server through two real client connections and checks what each command
 * changes and which client hears of it. The tests share process-wide objects, among them the
 * server with its state, the CW sender and the spot list, so SetUp brings these to a known
 * condition before the clients connect. A frame travels from client a through the server, and the
 * outcome is read from the texts at a and b, the state, the sender, the recorded key changes or
 * the device manager. Several tests walk a table whose rows build on the values left by the rows
 * before, so rows cannot be reordered freely.
 */
#include "RpxBurst.h"
#include "RpxTestPeer.h"

#include "CwKeyControl.h"
#include "CwStateMachine.h"
#include "HighResTimer.h"
#include "Manager.h"
#include "RpxPanelTable.h"
#include "RpxTrxState.h"
#include "SpotServer.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <mutex>
#include <thread>

using rpxtest::Peer;
using rpxtest::word;

namespace {

// Every key change the hub passes on.
class KeyRecorder : public CwKeyListener
{
public:
    struct Key
    {
        uint transmitter;
        uint src;
        bool down;
    };
    // The lock lets key changes arrive on another thread while the test reads the list.
    void keyChanged(uint transmitter, uint src, bool key) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.push_back({transmitter, src, key});
    }
    void paddlesChanged(uint, uint, bool, bool) override {}
    // Returns a copy, so callers can walk the keys without holding the lock while more arrive.
    std::vector<Key> keys() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys;
    }
    // Takes no lock of its own: keys() locks, and a std::mutex must not be locked twice by the
    // same thread. Key-downs of all transmitters count here; downsOf() separates them.
    int downs() const
    {
        int n = 0;
        for (const Key& k : keys())
            n += k.down ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Key> m_keys;
};

// Registers one recorder with the hub on the first call and hands out the same one afterwards. It
// outlives the single test, so its list still holds the keys of earlier tests until clear() is
// called.
std::shared_ptr<KeyRecorder> keyRecorder()
{
    static const auto recorder = [] {
        auto r = std::make_shared<KeyRecorder>();
        CwKeyControl::instance()->addListener(r);
        return r;
    }();
    return recorder;
}

// Streams, CW, spots, control panels and passed-on PTT through two real clients, with the real
// CW sender and key hub, the spot list and a device manager wired to the state as the main window
// wires it.
class RpxClientCommandsTest : public ::testing::Test
{
protected:
    // The members are initialised in the order they are declared, and state and sender are each
    // taken from the one before, so this order has to stay.
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    // A bare pointer without ownership: it is valid only as long as the state keeps its sender.
    Korvane::CwStateMachine* sender = state->cwSender().get();
    SpotServer& spots = SpotServer::instance();
    std::shared_ptr<KeyRecorder> keys = keyRecorder();
    std::unique_ptr<Manager> manager;
    // Connections made by wireManager(), kept so that TearDown can cut them.
    QList<QMetaObject::Connection> wiring;
    std::unique_ptr<Peer> a;
    std::unique_ptr<Peer> b;

    void SetUp() override
    {
        // The state is prepared before any client is connected, so these values belong to what the
        // clients find on arrival and not to the changes a test observes.
        state->setTrxCount(2);
        state->setReceiveOnly(false);
        state->setCwMakrosSpeed(40);
        state->setCwMakrosDelay(10);
        for (uint t = 0; t < 2; ++t) {
            state->setTrx(t, false);
            state->setModulation(t, QStringLiteral("cw"));
            state->setTxEnable(t, true);
            state->setVelkorSwitchRx(t, 0);
            state->setVelkorSwitchChannel(t, 0);
        }
        state->setRxEnable(1, true);
        state->start();
        HighResTimer::instance()->startTicks(); // the sender's clock, as the program starts it
        spots.clear();
        manager = std::make_unique<Manager>();
        wireManager();
        // The clients can be opened only after this, because open() asks the running server for
        // its port.
        server->onEnable(true, 0);
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs,
        // with a and b empty.
        ASSERT_TRUE(server->isServerRunning());
        a = open();
        b = open();
        // Comes last, so that a test starts with an empty key list even though the recorder is
        // shared.
        keys->clear();
    }

    void TearDown() override
    {
        // Keying is stopped and waited for while the clock still ticks and the clients are still
        // there. The wait lasts at most 5 seconds, and its result is not checked.
        state->setCwMakrosStop();
        vtr::test::waitFor([this] { return sender->currentTrx() < 0; }, 5000);
        a.reset();
        b.reset();
        server->onEnable(false, 0);
        // The state and the spot list live on after the test. Destroying the manager would cut its
        // own connections, but the one from the state to the spot list would stay and pile up with
        // each test.
        for (const auto& connection : qAsConst(wiring))
            QObject::disconnect(connection);
        manager.reset();
        state->stop();
        for (uint t = 0; t < 2; ++t) {
            state->setTrx(t, false);
            state->setTxEnable(t, false);
            state->setModulation(t, QStringLiteral("usb"));
            // Takes out any text still queued for this transceiver, so that the next test does not
            // find it in pendingCwTexts().
            state->takePendingCwText(t);
        }
        state->setVelkorSwitchRx(0, 0);
        state->setVelkorSwitchChannel(0, 0);
        state->setCwMakrosSpeed(30);
        state->setCwMakrosDelay(50);
        state->setTrxCount(1);
        spots.clear();
        HighResTimer::instance()->stopTicks();
    }

    // The panel table both ways, passed-on PTT and the spot list, as the main window wires them.
    void wireManager()
    {
        using S = Korvane::RpxTrxState;
        using D = DeviceManagerAbstract;
        Manager* m = manager.get();
        wiring << Korvane::connectPanelTable(state, static_cast<D*>(m))
               << QObject::connect(m, &D::txTransfer, state, &S::setTxTransfer)
               << QObject::connect(state, &S::clearAllSpots, &spots, &SpotServer::clear);
    }

    // Passes the present transceiver count to openPeer, so a test that changes the count has to do
    // so before it opens a client.
    std::unique_ptr<Peer> open() { return rpxtest::openPeer(server->serverPort(), int(state->trxCount())); }

    static void twoPeriods() { rpxtest::twoThrottlePeriods(); }

    // Sends the frame as client a and returns the resulting texts, those at a first and those at b
    // second. awaitAtB is the number of texts expected at b; 0 is for commands that b should not
    // hear of.
    std::pair<QStringList, QStringList> exchange(const QString& frame, int awaitAtB = 0)
    {
        return rpxtest::exchange(*a, *b, frame, awaitAtB);
    }

    // Waits until the sender has finished and the state has ended the transmission.
    bool keyingDone(uint trx = 0)
    {
        // Both conditions are needed, since the sender can be idle before the state has left
        // transmission. Before keying has begun both already hold and this returns at once, so a
        // test first waits for a sign of the start, such as currentTrx() being 0 or a first
        // key-down.
        return vtr::test::waitFor([&] { return sender->currentTrx() < 0 && !state->trx(trx); }, 10000);
    }
};

// Each key-down of the sender reaches the hub as source 1 of its transceiver.
int downsOf(const std::vector<KeyRecorder::Key>& keys, uint transmitter)
{
    // The source is checked for all keys in the list, also for key-ups and for other transmitters;
    // only key-downs of the given transmitter are counted.
    int n = 0;
    for (const auto& k : keys) {
        EXPECT_EQ(k.src, 1u);
        n += k.down && k.transmitter == transmitter ? 1 : 0;
    }
    return n;
}

TEST_F(RpxClientCommandsTest, StreamSettingsAnswerTheirOwnClientOnly)
{
    // The rows share one client and build on each other. 44100 is refused, so the query behind it
    // still gives 48000; 96000 is taken and answered once, and sending it again brings no text. A
    // bare iq_start or iq_stop lists the transceivers in that condition: with only 1 started,
    // iq_start; gives 1 and iq_stop; gives 0. Numbers 2 and 5 lie beyond the two transceivers and
    // are ignored.
    const struct
    {
        const char* frame;
        QStringList texts;
    } rows[] = {
        {"iq_samplerate:44100;iq_samplerate;", {"iq_samplerate:48000;"}},
        {"IQ_SAMPLERATE:96000;", {"iq_samplerate:96000;"}},
        {"iq_samplerate:96000;", {}},
        {"iq_samplerate;", {"iq_samplerate:96000;"}},
        {"audio_samplerate:48000,1;audio_samplerate:12000;", {"audio_samplerate:12000;"}},
        {"audio_samplerate;", {"audio_samplerate:12000;"}},
        {"iq_start:5;iq_start:2;", {}},
        {"iq_start;", {}},
        {"iq_stop;", {"iq_stop:0;", "iq_stop:1;"}},
        {"iq_start:1;iq_start:1;", {"iq_start:1;"}},
        {"iq_start;iq_stop;", {"iq_start:1;", "iq_stop:0;"}},
        {"iq_stop:1;", {"iq_stop:1;"}},
        {"audio_start:0;audio_stop:0;", {"audio_start:0;", "audio_stop:0;"}},
        {"audio_stop;audio_start;", {"audio_stop:0;", "audio_stop:1;"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto [atA, atB] = exchange(QLatin1String(row.frame));
        EXPECT_EQ(atA, row.texts);
        EXPECT_TRUE(atB.isEmpty()) << atB.join(' ').toStdString();
    }
    // A newcomer starts from the defaults, whatever another client chose.
    auto c = open();
    // Client a has chosen 96000 and 12000 by now, yet the newcomer gets 48000 for both. The order
    // is that of the burst, not that of the names passed to only().
    EXPECT_EQ(c->only({"iq_samplerate", "audio_samplerate", "iq_start", "iq_stop", "audio_start", "audio_stop"}),
              (QStringList{"iq_samplerate:48000;", "iq_stop:0;", "iq_stop:1;", "audio_samplerate:48000;",
                           "audio_stop:0;", "audio_stop:1;"}));
}

TEST_F(RpxClientCommandsTest, StartedStreamsBringFramesOfTheirTypeAndRate)
{
    state->setSampleRate(192000.0);
    IqServer::instance()->setReceiverCount(1);
    AudioServer::instance()->setSampleRate(48000.0);
    // Atomic because the test thread clears it while the feeder thread reads it.
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        // 480 frames at 192000 per second and 120 frames at 48000 per second both last 2.5 ms, so
        // one round feeds the two servers the same length of signal.
        const std::vector<Korvane::RpxControlItem::Frame> block(480, {0.25, -0.25});
        for (int i = 0; i < 20000 && feeding.load(); ++i) {
            IqServer::instance()->writeIq(0, block.data(), 480);
            AudioServer::instance()->writeRxAudio(0, block.data(), 120);
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // about real time at 192 kHz
        }
    });
    // Picks the frames whose word 6 holds the wanted type: 0 for the iq stream, 1 for the audio
    // stream.
    const auto framesOf = [](const Peer& p, quint32 type) {
        QList<QByteArray> out;
        for (const QByteArray& f : p.frames)
            if (word(f, 6) == type)
                out << f;
        return out;
    };
    const struct
    {
        const char* frames;
        quint32 type;
        quint32 rate;
    } rows[] = {{"iq_samplerate:96000;iq_start:0;", 0, 96000}, {"audio_samplerate:24000;audio_start:0;", 1, 24000}};
    // The iq stream of the first row keeps running during the second, so client a then receives
    // both types and the frames have to be sorted by type before their rate is checked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        a->frames.clear();
        b->frames.clear();
        a->socket.sendTextMessage(QLatin1String(row.frames));
        ASSERT_TRUE(vtr::test::waitFor([&] { return framesOf(*a, row.type).size() >= 3; }));
        for (const QByteArray& f : framesOf(*a, row.type)) {
            EXPECT_EQ(word(f, 0), 0u);
            // Word 1 carries the rate the client asked for, not the 192000 or 48000 at which the
            // servers are fed.
            EXPECT_EQ(word(f, 1), row.rate);
        }
        // Two clients stay apart: b started nothing.
        EXPECT_TRUE(b->frames.isEmpty());
    }
    a->socket.sendTextMessage(QStringLiteral("iq_stop:0;audio_stop:0;"));
    ASSERT_TRUE(a->waitText(QStringLiteral("audio_stop:0;"), 0));
    ASSERT_TRUE(a->sync());
    // The feeder is still writing here, so a count that stands still over two throttle periods
    // comes from the stop commands and not from a lack of input.
    const int left = a->frames.size();
    twoPeriods();
    ASSERT_TRUE(a->sync());
    EXPECT_EQ(a->frames.size(), left);
    // Has to precede join(), which would otherwise wait until the feeder has run through all its
    // 20000 rounds.
    feeding = false;
    feeder.join();
}

TEST_F(RpxClientCommandsTest, AMacroTransmitsKeysAndEndsTheTransmission)
{
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,e;"));
    for (Peer* p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitText(QStringLiteral("trx:0,true;"), 0));
        // The search starts at the position of trx:0,true; because the opening burst already
        // contains trx:0,false; and a search from 0 would find that one.
        ASSERT_TRUE(p->waitText(QStringLiteral("trx:0,false;"), p->texts.indexOf(QStringLiteral("trx:0,true;"))));
    }
    ASSERT_TRUE(keyingDone());
    const auto k = keys->keys();
    // "e" is a single dot, so exactly one key-down and one key-up are recorded.
    ASSERT_EQ(k.size(), 2u);
    EXPECT_TRUE(k[0].down);
    EXPECT_FALSE(k[1].down);
    EXPECT_EQ(downsOf(k, 0), 1);

    // "^", "~", "*" are ":", ",", ";": each of those is six elements, "e" one.
    keys->clear();
    // The three signs stand in for characters that the protocol itself uses to separate command,
    // arguments and entries.
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,e~e^e*e;"));
    // Without this wait keyingDone() could return before the macro has begun and the count below
    // would come too early.
    ASSERT_TRUE(vtr::test::waitFor([this] { return sender->currentTrx() == 0; }, 10000));
    ASSERT_TRUE(keyingDone());
    // Four times "e" and three signs of six elements make 22 key-downs.
    EXPECT_EQ(downsOf(keys->keys(), 0), 4 + 3 * 6);
}

TEST_F(RpxClientCommandsTest, NotReadyTransceiversKeyNothing)
{
    // Each row breaks one condition for keying. The last one breaks none in the state: with two
    // transceivers the valid numbers are 0 and 1, so 2 is out of range.
    const struct
    {
        const char* why;
        std::function<void()> arrange;
        const char* frame;
    } rows[] = {
        {"usb", [this] { state->setModulation(0, QStringLiteral("usb")); }, "cw_macros:0,e;"},
        {"receiver off", [this] { state->setRxEnable(1, false); }, "cw_macros:1,e;"},
        {"transmitter off", [this] { state->setTxEnable(0, false); }, "cw_macros:0,e;"},
        {"radio stopped", [this] { state->stop(); }, "cw_macros:0,e;"},
        {"radio stopped, message", [this] { state->stop(); }, "cw_msg:0,tu,q1abc,k;"},
        {"beyond the count", [] {}, "cw_macros:2,e;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        row.arrange();
        const auto [atA, atB] = exchange(QLatin1String(row.frame));
        EXPECT_TRUE(atA.isEmpty()) << atA.join(' ').toStdString();
        EXPECT_TRUE(atB.isEmpty()) << atB.join(' ').toStdString();
        // -1 means that the sender is working for no transceiver.
        EXPECT_EQ(sender->currentTrx(), -1);
        EXPECT_FALSE(state->trx(0));
        EXPECT_FALSE(state->trx(1));
        EXPECT_TRUE(keys->keys().empty());
        // Puts back all that any row may have changed, after the checks, so that each row starts
        // from a transceiver that is ready to key.
        state->setModulation(0, QStringLiteral("cw"));
        state->setRxEnable(1, true);
        state->setTxEnable(0, true);
        state->start();
    }
}

TEST_F(RpxClientCommandsTest, TextsForTheBusyTransceiverQueueOthersAreDropped)
{
    // t: one dash; e: one dot. One frame each, so the sender is busy for 0 when the rest arrive.
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,ee;"));
    // The sender must be seen working for 0 before the next frames go out; if it were idle, the
    // text for 1 would have no busy sender to be turned away by.
    ASSERT_TRUE(vtr::test::waitFor([this] { return sender->currentTrx() == 0; }, 10000));
    a->socket.sendTextMessage(QStringLiteral("cw_macros:1,eeeee;"));
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,t;"));
    // Makes sure that the server has handled both frames before the end of keying is awaited.
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(keyingDone());
    const auto k = keys->keys();
    // Two dots from "ee" and one dash from the queued "t" make 3. The five dots for transceiver 1
    // were dropped, not postponed, so that count stays 0.
    EXPECT_EQ(downsOf(k, 0), 3);
    EXPECT_EQ(downsOf(k, 1), 0);
    EXPECT_FALSE(state->trx(1));
    for (const auto& pending : state->pendingCwTexts())
        EXPECT_TRUE(pending.text.isEmpty()) << pending.trx;
    // One transmission for the whole queue.
    EXPECT_EQ(a->count("trx:0,true;"), 1);
}

TEST_F(RpxClientCommandsTest, MessagesTellEveryClientTheirCallsignAndTakeCorrections)
{
    a->socket.sendTextMessage(QStringLiteral("cw_msg:0,tu,q1abc,5nn tu;"));
    for (Peer* p : {a.get(), b.get()})
        ASSERT_TRUE(p->waitText(QStringLiteral("callsign_send:q1abc;"), 0, 10000));
    // The first message has to be over before the second begins, so that the correction below can
    // only meet the second one.
    ASSERT_TRUE(keyingDone());

    // The leading text buys time for the correction. By the usual timing a dot lasts 30 ms at 40
    // words per minute, and "tu tu tu" is 53 dots long, about 1.6 seconds, before the callsign is
    // due.
    a->socket.sendTextMessage(QStringLiteral("cw_msg:0,tu tu tu,q1abc,k;"));
    ASSERT_TRUE(vtr::test::waitFor([this] { return sender->currentTrx() == 0; }, 10000));
    // With a single argument the command replaces the callsign of the message being sent instead
    // of starting a new one.
    a->socket.sendTextMessage(QStringLiteral("cw_msg:q1abd;"));
    for (Peer* p : {a.get(), b.get()})
        ASSERT_TRUE(p->waitText(QStringLiteral("callsign_send:q1abd;"), 0, 10000));
    ASSERT_TRUE(keyingDone());
    // One announcement for q1abc from the first message and one for q1abd from the second; the
    // callsign that was replaced is not announced.
    EXPECT_EQ(a->count("callsign_send:"), 2);
}

TEST_F(RpxClientCommandsTest, StopEndsKeyingOnlyWhenBare)
{
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,eeeee;"));
    ASSERT_TRUE(vtr::test::waitFor([this] { return keys->downs() >= 1; }, 10000));
    // The argument makes this entry invalid, so it is ignored and all five dots go out.
    a->socket.sendTextMessage(QStringLiteral("cw_macros_stop:1;"));
    ASSERT_TRUE(keyingDone());
    EXPECT_EQ(downsOf(keys->keys(), 0), 5);

    keys->clear();
    a->socket.sendTextMessage(QStringLiteral("cw_macros:0,eeeeeeeeeeeeeeeeeeee;"));
    // Stopping only after a first key-down ensures that the text is cut in the middle and that the
    // list read below is not empty.
    ASSERT_TRUE(vtr::test::waitFor([this] { return keys->downs() >= 1; }, 10000));
    a->socket.sendTextMessage(QStringLiteral("cw_macros_stop;"));
    ASSERT_TRUE(keyingDone());
    // Fewer than 20 dots show that the rest of the text was discarded.
    EXPECT_LT(downsOf(keys->keys(), 0), 20);
    // The last recorded change must be a key-up, or the stop would have left the transmitter
    // keyed.
    EXPECT_FALSE(keys->keys().back().down);
}

TEST_F(RpxClientCommandsTest, SpeedStepAndDelayReachTheSenderAndEveryClient)
{
    // The first step row counts from 30, so the speed of 40 from SetUp is replaced before the
    // table starts.
    state->setCwMakrosSpeed(30);
    // Speeds are held within 1 to 60 and delays within 10 to 1000, and a value that stays the same
    // brings no text. Of two steps in one frame the last one counts, taken from the speed before
    // the frame: 30 with 5 and 5 gives 35, not 40, and 35 with 5 and 3 gives 38, not 43. Each row
    // expects a single text for such a pair.
    const struct
    {
        const char* frame;
        QStringList texts;
        int wpm;
        uint delay;
    } rows[] = {
        {"cw_macros_speed:70;", {"cw_macros_speed:60;"}, 60, 50},
        {"cw_macros_speed:60;", {}, 60, 50},
        {"cw_macros_speed:0;", {"cw_macros_speed:1;"}, 1, 50},
        {"cw_macros_speed:30;", {"cw_macros_speed:30;"}, 30, 50},
        {"cw_macros_speed_up:5;cw_macros_speed_up:5;", {"cw_macros_speed:35;"}, 35, 50},
        {"cw_macros_speed_up:5;cw_macros_speed_up:3;", {"cw_macros_speed:38;"}, 38, 50},
        {"cw_macros_speed_up:100;", {"cw_macros_speed:60;"}, 60, 50},
        {"cw_macros_speed_down:0;", {}, 60, 50},
        {"cw_macros_speed_down:25;", {"cw_macros_speed:35;"}, 35, 50},
        {"cw_macros_speed_down:100;", {"cw_macros_speed:1;"}, 1, 50},
        {"cw_macros_delay:5;", {"cw_macros_delay:10;"}, 1, 10},
        {"cw_macros_delay:2000;", {"cw_macros_delay:1000;"}, 1, 1000},
        {"cw_macros_delay:250;", {"cw_macros_delay:250;"}, 1, 250},
    };
    state->setCwMakrosDelay(50);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto [atA, atB] = exchange(QLatin1String(row.frame), row.texts.size());
        EXPECT_EQ(atA, row.texts);
        EXPECT_EQ(atB, row.texts);
        EXPECT_EQ(state->cwMakrosSpeed(), uint(row.wpm));
        EXPECT_EQ(sender->wpm(), row.wpm);
        EXPECT_EQ(state->cwMakrosDelay(), row.delay);
        // The sender's lead-in is 40 above the delay in the state: 10 gives 50, and 250 gives 290.
        EXPECT_EQ(sender->leadIn(), row.delay + 40);
    }
    // Bare speed and delay are queries, answered to client a alone. A step without a number is
    // ignored, so two texts come back for three entries.
    const auto [atA, atB] = exchange(QStringLiteral("cw_macros_speed;cw_macros_delay;cw_macros_speed_up;"));
    EXPECT_EQ(atA, (QStringList{"cw_macros_speed:1;", "cw_macros_delay:250;"}));
    EXPECT_TRUE(atB.isEmpty());
}

TEST_F(RpxClientCommandsTest, SpotsPanelsAndPassedOnPtt)
{
    // Writes each spot as one line, so that the whole list, its order included, can be compared at
    // once.
    const auto spotList = [this] {
        QStringList out;
        for (const Spot& s : spots.spots())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(s.callsign, s.mode)
                       .arg(s.frequency)
                       .arg(s.color.name(QColor::HexArgb), s.comment);
        return out;
    };
    // Callsigns are stored in capitals with two blanks on either side, and a second spot for the
    // same callsign replaces the first. Colours always end up opaque: 16711680 is ff0000 in hex
    // and becomes #ffff0000, while 16777216 has only its alpha part set and becomes opaque black.
    // spot_delete ignores case, and an unknown callsign leaves the list alone. Spot commands bring
    // no text to either client.
    const struct
    {
        const char* frame;
        QStringList texts; // at both clients
        QStringList list;  // the spot list after
        uint rx0;          // the manager's receiver and channel of panel 0
        uint channel0;
    } rows[] = {
        {"spot:q1abc,cw,14000000,16711680,cq;", {}, {"  Q1ABC  |cw|14000000|#ffff0000|cq"}, 0, 0},
        {"spot:Q1ABC,cw,14001000,4278190335,cq;", {}, {"  Q1ABC  |cw|14001000|#ff0000ff|cq"}, 0, 0},
        {"spot:q2xy,usb,4294967295,16777216,qrz;", {},
         {"  Q1ABC  |cw|14001000|#ff0000ff|cq", "  Q2XY  |usb|4294967295|#ff000000|qrz"}, 0, 0},
        {"spot_delete:Q1abc;", {}, {"  Q2XY  |usb|4294967295|#ff000000|qrz"}, 0, 0},
        {"spot_delete:q9zz;", {}, {"  Q2XY  |usb|4294967295|#ff000000|qrz"}, 0, 0},
        {"spot:q3ab,cw,7000000,65280,tu:;", {},
         {"  Q2XY  |usb|4294967295|#ff000000|qrz", "  Q3AB  |cw|7000000|#ff00ff00|tu"}, 0, 0},
        {"spot_clear;", {}, {}, 0, 0},
        {"velkor_switch_rx:0,1;", {"velkor_switch_rx:0,1;"}, {}, 1, 0},
        {"velkor_switch_rx:0,1;", {}, {}, 1, 0},
        {"velkor_switch_channel:0,1;", {"velkor_switch_channel:0,1;"}, {}, 1, 1},
        // Two quick sets: one text each, and the manager's echo does not flip the table back.
        {"velkor_switch_rx:0,0;velkor_switch_rx:0,1;", {"velkor_switch_rx:0,0;", "velkor_switch_rx:0,1;"}, {}, 1, 1},
        {"velkor_switch_channel:0,0;velkor_switch_channel:0,1;velkor_switch_channel:0,0;",
         {"velkor_switch_channel:0,0;", "velkor_switch_channel:0,1;", "velkor_switch_channel:0,0;"}, {}, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const auto [atA, atB] = exchange(QLatin1String(row.frame), row.texts.size());
        EXPECT_EQ(atA, row.texts);
        EXPECT_EQ(atB, row.texts);
        EXPECT_EQ(spotList(), row.list);
        // The state passes a client's choice on through the panel table, so the manager has to
        // show the same value.
        EXPECT_EQ(manager->velkorSwitchRx(0), row.rx0);
        EXPECT_EQ(manager->velkorSwitchChannel(0), row.channel0);
    }
    // Queries answer the asker; panels the table does not hold answer 0.
    const auto [atA, atB] = exchange(QStringLiteral(
        "velkor_switch_rx:0;velkor_switch_rx:25;velkor_switch_rx:25,1;velkor_switch_channel:3;velkor_switch_channel:-1;"));
    // Five entries bring four texts: velkor_switch_rx:25,1; is a set for a panel the table does
    // not hold, and is dropped without an answer.
    EXPECT_EQ(atA, (QStringList{"velkor_switch_rx:0,1;", "velkor_switch_rx:25,0;", "velkor_switch_channel:3,0;",
                                "velkor_switch_channel:-1,0;"}));
    EXPECT_TRUE(atB.isEmpty());

    // The panel side reaches every client once.
    const int fromA = a->texts.size();
    // These calls start on the program's side and reach the clients through the connections of
    // wireManager().
    manager->setVelkorSwitchRx(2, 1);
    manager->setTxTransfer(1, true);
    manager->setTxTransfer(1, false);
    // The last change sent, so its text serves below as the mark that the earlier ones have
    // arrived. The frequency is larger than 32 bits can hold.
    state->clickedOnSpot(QStringLiteral("  Q1ABC  "), 14000000000ull);
    for (Peer* p : {a.get(), b.get()})
        ASSERT_TRUE(p->waitText(QStringLiteral("clicked_on_spot:  Q1ABC  ,14000000000;"), 0));
    ASSERT_TRUE(a->sync());
    EXPECT_EQ(a->textsSince(fromA), (QStringList{"velkor_switch_rx:2,1;", "tx_footswitch:1,true;", "tx_footswitch:1,false;",
                                                 "clicked_on_spot:  Q1ABC  ,14000000000;"}));
    EXPECT_EQ(state->velkorSwitchRx(2), 1u);
}

TEST_F(RpxClientCommandsTest, MalformedEntriesChangeNothingAndAreAnsweredByNothing)
{
    using S = Korvane::RpxTrxState;
    // Added before the spies exist, so that it is not counted as a change. It gives the invalid
    // delete and clear commands something they could wrongly remove.
    spots.add(Spot(QStringLiteral("Q1ABC"), QStringLiteral("cw"), 14000000, Qt::red, QStringLiteral("cq")));
    QList<std::shared_ptr<QSignalSpy>> spies;
    // A spy counts emissions, so it also notices a change that is undone again before the values
    // are compared. The number printed on failure is the position in this list: 0 is the speed, 8
    // the manager's receiver switch.
    for (auto* spy : {new QSignalSpy(state, &S::cwMakrosSpeedChanged), new QSignalSpy(state, &S::cwMakrosDelayChanged),
                      new QSignalSpy(state, &S::cwMakrosStop), new QSignalSpy(state, &S::trxChanged),
                      new QSignalSpy(state, &S::velkorSwitchRxChanged), new QSignalSpy(state, &S::velkorSwitchChannelChanged),
                      new QSignalSpy(state, &S::clearAllSpots), new QSignalSpy(&spots, &SpotServer::changed),
                      new QSignalSpy(manager.get(), &DeviceManagerAbstract::velkorSwitchRxChanged)})
        spies << std::shared_ptr<QSignalSpy>(spy);
    // The entries fail by wrong argument count, a second colon, text or exponent notation where a
    // whole number is due, or values out of range. Limits differ between commands: 96000 is
    // refused for audio though iq_samplerate accepts it, and 4294967296 is one more than the
    // highest spot frequency accepted. Panel -1 can be asked for, but not set.
    const char* frames[] = {
        // streams
        "iq_samplerate:44100;", "iq_samplerate:abc;", "iq_samplerate:-5;", "iq_samplerate:1e3;",
        "iq_samplerate:96000:1;", "iq_samplerate:96000,1;", "audio_samplerate:nan;", "audio_samplerate:96000;",
        "iq_start:2;", "iq_start:abc;", "iq_start:-5;", "iq_start:0:1;", "audio_start:0,1;", "audio_stop:1e3;",
        // CW
        "cw_macros:0;", "cw_macros;", "cw_macros:0,e,e;", "cw_macros:abc,e;", "cw_macros:-5,e;", "cw_macros:2,e;",
        "cw_macros:0,e:1;", "cw_macros:,e;", "cw_msg;", "cw_msg:0,,q1abc,k;", "cw_msg:nan,a,b,c;", "cw_msg:2,a,b,c;",
        "cw_msg:0,a,b,c,d;", "cw_macros_speed:abc;", "cw_macros_speed:-5;", "cw_macros_speed:1e3;",
        "cw_macros_speed:30:1;", "cw_macros_speed_up;", "cw_macros_speed_up:0;", "cw_macros_speed_up:-5;",
        "cw_macros_speed_up:nan;", "cw_macros_speed_down:abc;", "cw_macros_speed_down:1,2;", "cw_macros_delay:nan;",
        "cw_macros_delay:-5;",
        // spots
        "spot:q1abc,cw,14000000,16711680,;", "spot:q1abc,cw,14.000,255,cq;", "spot:q1abc,cw,14000000,255,cq:5nn;",
        "spot:q1abc,cw,14000000,255,5nn,tu;", "spot:q1abc,cw,4294967296,255,cq;", "spot:q1abc,cw,-5,255,cq;",
        "spot:q1abc,cw,14000000,abc,cq;", "spot:q1abc,cw,14000000,255;", "spot;", "spot:;", "spot_delete;",
        "spot_delete:a:b;", "spot_clear:1;",
        // panels
        "velkor_switch_rx:0,-1;", "velkor_switch_rx:0,2;", "velkor_switch_rx:20,1;", "velkor_switch_rx:abc,1;",
        "velkor_switch_rx:0,1,2;", "velkor_switch_rx;", "velkor_switch_rx:0,1:1;", "velkor_switch_rx:-1,1;",
        "velkor_switch_channel:0,2;", "velkor_switch_channel:0,nan;", "velkor_switch_channel:0,1e3;",
        // the program's own texts
        "clicked_on_spot:q1abc,1;", "callsign_send:q1abc;", "tx_footswitch:0,true;", "callsign_send;",
    };
    // Frames go out one at a time with a sync after each, so a stray answer is tied to the frame
    // that caused it.
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        const int fromA = a->texts.size();
        a->socket.sendTextMessage(QLatin1String(frame));
        ASSERT_TRUE(a->sync());
        EXPECT_TRUE(a->textsSince(fromA).isEmpty()) << a->textsSince(fromA).join(' ').toStdString();
    }
    // Leaves time for anything that is passed on with a delay before the spies are read.
    twoPeriods();
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    for (int i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->count(), 0) << "spy " << i;
    EXPECT_EQ(spots.spots().size(), 1u);
    EXPECT_TRUE(keys->keys().empty());
    EXPECT_EQ(sender->currentTrx(), -1);
    // Still the 40 and 10 that SetUp wrote.
    EXPECT_EQ(state->cwMakrosSpeed(), 40u);
    EXPECT_EQ(state->cwMakrosDelay(), 10u);
    for (const auto& pending : state->pendingCwTexts())
        EXPECT_TRUE(pending.text.isEmpty());
    // Stream choices are kept per client in the item's own state, where the spies above do not
    // look, so they are read there directly.
    EXPECT_TRUE(rpxtest::withItem(*a, [](Korvane::RpxControlItem& item) {
        EXPECT_EQ(item.ownState()->iqOutSampleRate(), 48000u);
        EXPECT_EQ(item.ownState()->audioSampleRate(), 48000u);
        for (uint t = 0; t < 2; ++t) {
            EXPECT_FALSE(item.ownState()->iqStart(t));
            EXPECT_FALSE(item.ownState()->audioStart(t));
        }
    }));
}

} // namespace
namespace {

TEST_F(RpxClientCommandsTest, TheFullBurstFollowsTheAnnounceRulesInRegistrationOrder)
{
    using rpxtest::BurstValues;
    // Differs from the defaults in each field. The second transceiver is needed for modulation1 to
    // appear in the burst at all.
    BurstValues changed;
    changed.trxCount = 2;
    changed.started = true;
    changed.modulation1 = QStringLiteral("usb");
    changed.txEnable = false;
    changed.cwSpeed = 25;
    changed.cwDelay = 200;
    changed.ritOffset0 = -150;
    changed.volume = -35;
    changed.sqlLevel = -90;
    changed.velkorRx = 1;
    changed.velkorChannel = 1;
    changed.ctcssLevel = 55;
    BurstValues oneStopped;
    BurstValues twoStopped;
    twoStopped.trxCount = 2;
    BurstValues oneStarted;
    oneStarted.started = true;
    for (const BurstValues& v : {oneStopped, twoStopped, oneStarted, changed}) {
        SCOPED_TRACE(QStringLiteral("%1 transceivers, %2").arg(v.trxCount).arg(v.started ? "started" : "stopped").toStdString());
        // The state has to be complete before the client connects, because the burst reports what
        // it holds at that moment and open() uses its transceiver count.
        rpxtest::setBurstState(*state, v);
        auto c = open();
        ASSERT_TRUE(c->sync());
        // Compares from the very first text, so a missing, additional or misplaced entry fails the
        // case. The switch-off texts are included because c is a new client.
        EXPECT_EQ(c->textsSince(0), rpxtest::expectedBurst(*state, v, true));
    }
}

} // namespace
