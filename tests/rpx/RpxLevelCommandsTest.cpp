/*
 * Checks the level commands (volumes, balance, mutes, drives, squelch and CTCSS) from client to
 * shared state and back to two connected clients. CTCSS values are also mirrored between the state
 * and NfmSync, so a change on either side must reach the other and be told to clients once. The
 * fixture sets both sides to equal values, wires them together, then starts the server and
 * connects the clients. Tests send frames from a through exchange(), or change NfmSync directly,
 * and compare the texts, the stored values and the signal counts.
 */
#include "RpxTestPeer.h"

#include "NfmSync.h"
#include "RpxTrxState.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using rpxtest::Peer;

namespace {

// Volumes, mutes, drives, squelch and CTCSS through two real clients, with NfmSync wired to the
// shared state in both directions as the receiver windows wire it.
class RpxLevelCommandsTest : public ::testing::Test
{
protected:
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    NfmSync* nfm = NfmSync::instance();
    // Keeps a handle on each connection made in wireNfmSync(). Both ends are singletons that
    // outlive the test, so connections left in place would add up from one test to the next.
    QList<QMetaObject::Connection> wiring;
    std::unique_ptr<Peer> a;
    std::unique_ptr<Peer> b;

    // The order is values, wiring, server, clients. Setting state and NfmSync to matching values
    // before they are connected means that no signal crosses over during the reset, and starting
    // the server last keeps these writes away from the clients.
    void SetUp() override
    {
        state->setTrxCount(2);
        state->setReceiveOnly(false);
        state->setVolume(-20);
        state->setDrive(50);
        state->setTuneDrive(30);
        state->setMute(false);
        for (uint t = 0; t < 2; ++t) {
            state->setTrx(t, false);
            state->setModulation(t, QStringLiteral("usb"));
            state->setRxMute(t, false);
            state->setSqlEnable(t, false);
            state->setSqlLevel(t, -100);
            state->setCtcssEnable(t, false);
            state->setCtcssMode(t, 0);
            // The receive and transmit tones differ on purpose, 5 and 7, so that a mix-up of the
            // two shows in the texts.
            state->setCtcssRxTone(t, 5);
            state->setCtcssTxTone(t, 7);
            state->setCtcssLevel(t, 20);
            for (uint c = 0; c < 2; ++c) {
                state->setRxVolume(t, c, -10);
                state->setRxBalance(t, c, 0);
            }
            // NfmSync counts receivers with int, the state counts transceivers with unsigned
            // numbers. Mode 0 of the state corresponds to CtcssRxTx here.
            const int r = int(t);
            nfm->setCtcss(r, false);
            nfm->setCtcssMode(r, NfmSync::CtcssRxTx);
            nfm->setCtcssRxId(r, 5);
            nfm->setCtcssTxId(r, 7);
            nfm->setCtcssLevel(r, 20);
        }
        wireNfmSync();
        server->onEnable(true, 0);
        ASSERT_TRUE(server->isServerRunning());
        a = open();
        b = open();
    }

    // Clients and server go first, then the wiring, so the final resets of the state reach
    // neither. The levels are not restored, since SetUp writes them anew for each test in this
    // fixture.
    void TearDown() override
    {
        a.reset();
        b.reset();
        server->onEnable(false, 0);
        for (const auto& connection : qAsConst(wiring))
            QObject::disconnect(connection);
        state->setTrx(0, false);
        state->setTrx(1, false);
        state->setTxEnable(0, false);
        state->setTrxCount(1);
    }

    // Wires a loop that ends only because setting a value already held emits nothing. A level of
    // 55 set in NfmSync goes to the state, whose signal sets 55 in NfmSync again, and there it has
    // to stop.
    void wireNfmSync()
    {
        using S = Korvane::RpxTrxState;
        // Local copies let the lambdas capture the two singletons by value and not the fixture,
        // which is destroyed after each test.
        NfmSync* n = nfm;
        S* s = state;
        // The first five connections carry state to NfmSync, the other five carry NfmSync to
        // state. Each has its receiver as context object, and the casts bridge the signed and
        // unsigned indices and the enum of the mode.
        wiring << QObject::connect(s, &S::ctcssEnableChanged, n, [n](uint t, bool on) { n->setCtcss(int(t), on); })
               << QObject::connect(s, &S::ctcssModeChanged, n,
                                   [n](uint t, int m) { n->setCtcssMode(int(t), NfmSync::CtcssTone(m)); })
               << QObject::connect(s, &S::ctcssRxToneChanged, n, [n](uint t, int i) { n->setCtcssRxId(int(t), i); })
               << QObject::connect(s, &S::ctcssTxToneChanged, n, [n](uint t, int i) { n->setCtcssTxId(int(t), i); })
               << QObject::connect(s, &S::ctcssLevelChanged, n, [n](uint t, int p) { n->setCtcssLevel(int(t), p); })
               << QObject::connect(n, &NfmSync::ctcssChanged, s, [s](int r, bool on) { s->setCtcssEnable(uint(r), on); })
               << QObject::connect(n, &NfmSync::ctcssModeChanged, s,
                                   [s](int r, NfmSync::CtcssTone m) { s->setCtcssMode(uint(r), int(m)); })
               << QObject::connect(n, &NfmSync::ctcssRxIdChanged, s, [s](int r, int i) { s->setCtcssRxTone(uint(r), i); })
               << QObject::connect(n, &NfmSync::ctcssTxIdChanged, s, [s](int r, int i) { s->setCtcssTxTone(uint(r), i); })
               << QObject::connect(n, &NfmSync::ctcssLevelChanged, s, [s](int r, int p) { s->setCtcssLevel(uint(r), p); });
    }

    std::unique_ptr<Peer> open() { return rpxtest::openPeer(server->serverPort(), int(state->trxCount())); }

    static void twoPeriods() { rpxtest::twoThrottlePeriods(); }

    // Returns what a received first and what b received second. awaitAtB tells how many texts b
    // should get, 0 when it should hear nothing.
    std::pair<QStringList, QStringList> exchange(const QString& frame, int awaitAtB = 0)
    {
        return rpxtest::exchange(*a, *b, frame, awaitAtB);
    }
};

// Values out of range are pulled to the nearest limit and accepted, not refused. The rows show the
// limits: volume -60, drives 100, receiver volume 0, balance 40, squelch -140, CTCSS level 10 to
// 100.
TEST_F(RpxLevelCommandsTest, SetsReachTheStateNfmSyncAndEveryClient)
{
    const struct
    {
        const char* set;
        // What both clients must hear, after clamping: volume:-100 is told as -60 and
        // rx_balance:0,0,55 as 40. For the global mute any word other than true counts as false,
        // so mute:yes switches it off; it comes after mute:TRUE because it would otherwise change
        // nothing.
        QStringList texts;
        // The CTCSS rows read NfmSync as well as the state, which proves that the wiring carried
        // the value. The tx tone row also checks that the receive tone kept its 5.
        std::function<bool()> stored;
    } rows[] = {
        {"volume:-30;", {"volume:-30;"}, [&] { return state->volume() == -30; }},
        {"volume:-100;", {"volume:-60;"}, [&] { return state->volume() == -60; }},
        {"drive:75;", {"drive:75;"}, [&] { return state->drive() == 75; }},
        {"tune_drive:150;", {"tune_drive:100;"}, [&] { return state->tuneDrive() == 100; }},
        {"mute:TRUE;", {"mute:true;"}, [&] { return state->mute(); }},
        {"mute:yes;", {"mute:false;"}, [&] { return !state->mute(); }},
        {"rx_mute:1,true;", {"rx_mute:1,true;"}, [&] { return state->rxMute(1); }},
        {"rx_volume:0,1,-25;", {"rx_volume:0,1,-25;"}, [&] { return state->rxVolume(0, 1) == -25; }},
        {"rx_volume:1,0,5;", {"rx_volume:1,0,0;"}, [&] { return state->rxVolume(1, 0) == 0; }},
        {"rx_balance:0,0,55;", {"rx_balance:0,0,40;"}, [&] { return state->rxBalance(0, 0) == 40; }},
        {"rx_balance:1,1,-12;", {"rx_balance:1,1,-12;"}, [&] { return state->rxBalance(1, 1) == -12; }},
        // Three colon parts: sql_enable takes its arguments from the last.
        {"sql_enable:x:0,true;", {"sql_enable:0,true;"}, [&] { return state->sqlEnable(0); }},
        {"sql_level:0,-200;", {"sql_level:0,-140;"}, [&] { return state->sqlLevel(0) == -140; }},
        {"sql_level:1,-55;", {"sql_level:1,-55;"}, [&] { return state->sqlLevel(1) == -55; }},
        {"ctcss_enable:1,true;", {"ctcss_enable:1,true;"}, [&] { return state->ctcssEnable(1) && nfm->ctcss(1); }},
        {"ctcss_mode:0,1;", {"ctcss_mode:0,1;"},
         [&] { return state->ctcssMode(0) == 1 && nfm->ctcssMode(0) == NfmSync::CtcssRx; }},
        {"ctcss_rx_tone:0,41;", {"ctcss_rx_tone:0,41;"},
         [&] { return state->ctcssRxTone(0) == 41 && nfm->ctcssRxId(0) == 41; }},
        {"ctcss_tx_tone:1,12;", {"ctcss_tx_tone:1,12;"},
         [&] { return state->ctcssTxTone(1) == 12 && nfm->ctcssTxId(1) == 12 && state->ctcssRxTone(1) == 5; }},
        {"ctcss_level:0,5;", {"ctcss_level:0,10;"}, [&] { return state->ctcssLevel(0) == 10 && nfm->ctcssTxLevel(0) == 10; }},
        {"ctcss_level:0,150;", {"ctcss_level:0,100;"},
         [&] { return state->ctcssLevel(0) == 100 && nfm->ctcssTxLevel(0) == 100; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        // NfmSync's echo of a client's value into the state sends no second text.
        const auto [atA, atB] = exchange(QLatin1String(row.set), row.texts.size());
        EXPECT_EQ(atA, row.texts);
        EXPECT_EQ(atB, row.texts);
        EXPECT_TRUE(row.stored());
        // Repeating works for the clamped rows too: -100 becomes -60 again, equals the stored
        // value and stays silent. An echo that came late from NfmSync would also show up here.
        const auto again = exchange(QLatin1String(row.set));
        EXPECT_TRUE(again.first.isEmpty()) << again.first.join(' ').toStdString();
        EXPECT_TRUE(again.second.isEmpty()) << again.second.join(' ').toStdString();
    }
}

// A client that has just connected is told the whole state, command by command. Within a command
// the order is transceiver first, then channel, so clients may rely on a fixed sequence.
TEST_F(RpxLevelCommandsTest, TheBurstCarriesEveryValueInRegistrationOrder)
{
    // Used as a filter on the received texts, because the burst carries other commands too. The
    // order in this list does not matter; the order in expected does.
    const QStringList keywords{"volume", "rx_volume", "rx_balance", "sql_enable", "sql_level", "drive", "tune_drive",
                               "mute", "rx_mute", "ctcss_enable", "ctcss_mode", "ctcss_rx_tone", "ctcss_tx_tone",
                               "ctcss_level"};
    QStringList expected{"volume:-20;"};
    // The fourth letter tells the two names apart: v in rx_volume selects -10, b in rx_balance
    // selects 0, as written by SetUp. This yields four texts for each name.
    for (const char* k : {"rx_volume", "rx_balance"})
        for (int t = 0; t < 2; ++t)
            for (int c = 0; c < 2; ++c)
                expected << QStringLiteral("%1:%2,%3,%4;").arg(QLatin1String(k)).arg(t).arg(c).arg(k[3] == 'v' ? -10 : 0);
    expected << "sql_enable:0,false;" << "sql_enable:1,false;" << "sql_level:0,-100;" << "sql_level:1,-100;"
             << "drive:50;" << "tune_drive:30;" << "mute:false;" << "rx_mute:0,false;" << "rx_mute:1,false;"
             << "ctcss_enable:0,false;" << "ctcss_enable:1,false;" << "ctcss_mode:0,0;" << "ctcss_mode:1,0;"
             << "ctcss_rx_tone:0,5;" << "ctcss_rx_tone:1,5;" << "ctcss_tx_tone:0,7;" << "ctcss_tx_tone:1,7;"
             << "ctcss_level:0,20;" << "ctcss_level:1,20;";
    // A third client is needed, as a and b received their bursts during SetUp.
    auto c = open();
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(c->only(keywords), expected);
}

// The global values can be asked for with or without a colon. Pairs of receiver and channel take a
// negative index as all, and here even -5 works like -1, whereas a vfo query with -2 gets no
// answer.
TEST_F(RpxLevelCommandsTest, QueriesAnswerTheAskerOnly)
{
    const struct
    {
        const char* query;
        // Answers come in the order of the queries in the frame. Note rx_mute:0,true,x and
        // sql_enable:0,true,x: with one argument too many they are read as queries, so the held
        // false is returned and nothing is set.
        QStringList texts;
    } rows[] = {
        {"volume;volume:;", {"volume:-20;", "volume:-20;"}},
        {"drive;tune_drive:;mute;", {"drive:50;", "tune_drive:30;", "mute:false;"}},
        {"rx_mute:1;", {"rx_mute:1,false;"}},
        {"rx_mute:0,true,x;", {"rx_mute:0,false;"}},
        {"rx_volume:0,1;", {"rx_volume:0,1,-10;"}},
        {"rx_volume:-1,-1;", {"rx_volume:0,0,-10;", "rx_volume:0,1,-10;", "rx_volume:1,0,-10;", "rx_volume:1,1,-10;"}},
        {"rx_balance:1,-1;", {"rx_balance:1,0,0;", "rx_balance:1,1,0;"}},
        {"rx_balance:-5,0;", {"rx_balance:0,0,0;", "rx_balance:1,0,0;"}},
        {"sql_enable:0;sql_level:1;", {"sql_enable:0,false;", "sql_level:1,-100;"}},
        {"sql_enable:0,true,x;", {"sql_enable:0,false;"}},
        {"ctcss_enable:1;ctcss_mode:0;ctcss_level:1;", {"ctcss_enable:1,false;", "ctcss_mode:0,0;", "ctcss_level:1,20;"}},
        // The transmit tone is its own value.
        {"ctcss_rx_tone:0;ctcss_tx_tone:0;", {"ctcss_rx_tone:0,5;", "ctcss_tx_tone:0,7;"}},
        // Beyond the counts, one index where two are asked, and no unsigned number: nothing.
        {"rx_mute:2;sql_level:10;ctcss_mode:-1;rx_volume:2,0;rx_volume:0,2;rx_volume:0;rx_balance:0,0,1,2;", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        const auto [atA, atB] = exchange(QLatin1String(row.query));
        EXPECT_EQ(atA, row.texts);
        EXPECT_TRUE(atB.isEmpty()) << atB.join(' ').toStdString();
    }
}

// The throttle keeps the newest value only. One signal carrying -14 shows that -10 and -12 never
// reached the state.
TEST_F(RpxLevelCommandsTest, ThreeVolumesInOneFrameMakeOneChangeToTheLast)
{
    QSignalSpy volume(state, &Korvane::RpxTrxState::volumeChanged);
    const auto [atA, atB] = exchange(QStringLiteral("volume:-10;volume:-12;volume:-14;"), 1);
    EXPECT_EQ(atB, QStringList{"volume:-14;"});
    // Fatal, since the next line reads the first recorded signal.
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(0).toInt(), -14);
}

// Guards against a throttle that starts out with 0 or false as its last value: it would take a
// first set to 0 for a repeat and swallow it.
TEST_F(RpxLevelCommandsTest, FirstZeroOrFalseSetsAreApplied)
{
    // The operator moved every value away from 0 / false first.
    state->setVolume(-5);
    state->setDrive(40);
    state->setTuneDrive(20);
    state->setMute(true);
    state->setRxMute(0, true);
    state->setSqlEnable(0, true);
    // This is the last of the six direct changes. Once b has its text the earlier ones are in as
    // well, and none of them is counted in the exchange below.
    ASSERT_TRUE(b->waitText(QStringLiteral("sql_enable:0,true;")));
    QStringList got =
        exchange(QStringLiteral("volume:0;drive:0;tune_drive:0;mute:false;rx_mute:0,false;sql_enable:0,false;"), 6)
            .second;
    // Six commands mean six separate throttles, whose order of firing is not checked here.
    got.sort();
    EXPECT_EQ(got, (QStringList{"drive:0;", "mute:false;", "rx_mute:0,false;", "sql_enable:0,false;", "tune_drive:0;",
                                "volume:0;"}));
}

// While a transceiver transmits, a receiver set passes only if the same command was already used
// for the same pair of receiver and channel. Otherwise the asker gets the held value back and
// nothing is stored.
TEST_F(RpxLevelCommandsTest, AFirstReceiverSetWhileTransmittingIsRefused)
{
    // Pair (0, 1) has a throttle before the transmission; pair (0, 0) has none.
    EXPECT_EQ(exchange(QStringLiteral("rx_volume:0,1,-5;"), 1).second, QStringList{"rx_volume:0,1,-5;"});
    state->setTxEnable(0, true);
    state->setTrx(0, true);
    // Both clients have to see the transmission start before the refusals are measured, or its
    // text would end up in the lists below.
    ASSERT_TRUE(a->waitText(QStringLiteral("trx:0,true;")));
    ASSERT_TRUE(b->waitText(QStringLiteral("trx:0,true;")));

    // The balance of pair (0, 1) is refused although the volume of that pair was set before,
    // because each command keeps its own throttles.
    auto refused = exchange(QStringLiteral("rx_volume:0,0,-30;rx_balance:0,1,10;"));
    EXPECT_EQ(refused.first, (QStringList{"rx_volume:0,0,-10;", "rx_balance:0,1,0;"}));
    EXPECT_TRUE(refused.second.isEmpty());
    EXPECT_EQ(state->rxVolume(0, 0), -10);
    EXPECT_EQ(state->rxBalance(0, 1), 0);

    // Accepted in the middle of the transmission: the set to -5 at the start created the throttle
    // for this command and pair.
    EXPECT_EQ(exchange(QStringLiteral("rx_volume:0,1,-7;"), 1).second, QStringList{"rx_volume:0,1,-7;"});
    // Another transceiver, not transmitting, takes a first set.
    EXPECT_EQ(exchange(QStringLiteral("rx_balance:1,0,-3;"), 1).second, QStringList{"rx_balance:1,0,-3;"});
}

// Changes from the operator's side take the path NfmSync, state, clients. Each value differs from
// the one in SetUp, so all five calls are real changes, and the texts must follow the order of the
// calls.
TEST_F(RpxLevelCommandsTest, ChangesMadeInNfmSyncReachEveryClientOnce)
{
    EXPECT_TRUE(a->sync());
    EXPECT_TRUE(b->sync());
    // Counted after both syncs, so nothing still on its way from the connection phase falls into
    // the compared range.
    const int fromA = a->texts.size();
    const int fromB = b->texts.size();
    nfm->setCtcssMode(1, NfmSync::CtcssTx);
    nfm->setCtcssLevel(0, 55);
    nfm->setCtcss(0, true);
    nfm->setCtcssRxId(1, 30);
    nfm->setCtcssTxId(1, 31);
    const QStringList expected{"ctcss_mode:1,2;", "ctcss_level:0,55;", "ctcss_enable:0,true;", "ctcss_rx_tone:1,30;",
                               "ctcss_tx_tone:1,31;"};
    ASSERT_TRUE(b->waitText(QStringLiteral("ctcss_tx_tone:1,31;"), fromB));
    // Leaves time for a second text caused by the echo between state and NfmSync. Comparing the
    // full lists afterwards would reveal such a duplicate.
    twoPeriods();
    EXPECT_TRUE(a->sync());
    EXPECT_TRUE(b->sync());
    EXPECT_EQ(a->textsSince(fromA), expected);
    EXPECT_EQ(b->textsSince(fromB), expected);
    // CtcssTx is stored as 2, the same number that clients get in ctcss_mode.
    EXPECT_EQ(state->ctcssMode(1), 2);
    EXPECT_EQ(state->ctcssLevel(0), 55);
}

TEST_F(RpxLevelCommandsTest, MalformedEntriesChangeNothingAndAreAnsweredByNothing)
{
    using S = Korvane::RpxTrxState;
    // QSignalSpy records signal arguments as QVariant, which needs the enum type registered before
    // a spy is attached to ctcssModeChanged.
    qRegisterMetaType<NfmSync::CtcssTone>();
    // Owns the spies created with new below. They are held by shared pointer because a QSignalSpy
    // is a QObject and cannot be copied into a list.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (auto* spy :
         {new QSignalSpy(state, &S::volumeChanged), new QSignalSpy(state, &S::driveChanged),
          new QSignalSpy(state, &S::tuneDriveChanged), new QSignalSpy(state, &S::muteChanged),
          new QSignalSpy(state, &S::rxMuteChanged), new QSignalSpy(state, &S::rxVolumeChanged),
          new QSignalSpy(state, &S::rxBalanceChanged), new QSignalSpy(state, &S::sqlEnableChanged),
          new QSignalSpy(state, &S::sqlLevelChanged), new QSignalSpy(state, &S::ctcssEnableChanged),
          new QSignalSpy(state, &S::ctcssModeChanged), new QSignalSpy(state, &S::ctcssRxToneChanged),
          new QSignalSpy(state, &S::ctcssTxToneChanged), new QSignalSpy(state, &S::ctcssLevelChanged),
          new QSignalSpy(nfm, &NfmSync::ctcssChanged), new QSignalSpy(nfm, &NfmSync::ctcssModeChanged),
          new QSignalSpy(nfm, &NfmSync::ctcssRxIdChanged), new QSignalSpy(nfm, &NfmSync::ctcssTxIdChanged),
          new QSignalSpy(nfm, &NfmSync::ctcssLevelChanged)})
        spies << std::shared_ptr<QSignalSpy>(spy);
    // These are dropped without an answer, with nothing clamped. Clamping applies to levels only:
    // a CTCSS mode must be 0 to 2 and a tone 0 to 41, so 3 and 42 are ignored. The receiver mute,
    // squelch and CTCSS switches insist on true or false, unlike the global mute. sql_level also
    // rejects the extra colon part that sql_enable accepts.
    const char* frames[] = {
        // not decimal integers
        "volume:abc;", "volume:-20.5;", "volume:1e2;", "volume:nan;", "volume: -5;", "drive:abc;", "drive:-20.5;",
        "tune_drive:1e2;", "tune_drive:nan;", "volume:1,2;", "rx_volume:0,0,abc;", "rx_volume:0,0,-20.5;",
        "rx_balance:0,0,nan;", "rx_balance:0,x,5;", "sql_level:0,abc;", "sql_level:0,1e2;", "ctcss_level:0,abc;",
        "ctcss_mode:0,1.0;",
        // missing and extra arguments, one field too many
        "rx_volume:0;", "rx_volume:0,0,-5,1;", "rx_balance:;", "sql_enable;", "sql_enable:;", "ctcss_level:;",
        "volume:-30:1;", "rx_mute:0:0:0,true;", "rx_balance:0:0:0:0,0,5;", "sql_level:x:0,-50;",
        "ctcss_tx_tone:0:0:0,5;",
        // indices beyond the counts, and -1 in sets
        "rx_mute:2,true;", "rx_mute:10,true;", "rx_mute:-1,true;", "rx_volume:2,0,-5;", "rx_volume:10,0,-5;",
        "rx_volume:0,2,-5;", "rx_volume:-1,0,-5;", "rx_balance:0,-1,5;", "sql_enable:2,true;", "sql_level:10,-50;",
        "ctcss_enable:-1,true;", "ctcss_level:2,50;", "ctcss_rx_tone:9,3;",
        // values the rules refuse
        "rx_mute:0,on;", "sql_enable:0,1;", "ctcss_enable:0,yes;", "ctcss_mode:0,3;", "ctcss_mode:0,-1;",
        "ctcss_rx_tone:0,42;", "ctcss_rx_tone:0,-1;", "ctcss_tx_tone:0,42;",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        const int fromA = a->texts.size();
        // Sent straight through the socket and followed by a sync, which is enough to catch an
        // answer to a. What may sit in a throttle is waited for once after the loop.
        a->socket.sendTextMessage(QLatin1String(frame));
        ASSERT_TRUE(a->sync());
        EXPECT_TRUE(a->textsSince(fromA).isEmpty()) << a->textsSince(fromA).join(' ').toStdString();
    }
    twoPeriods();
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    // The number printed on failure is the position in the list above: 0 to 13 are signals of the
    // state, 14 to 18 those of NfmSync.
    for (int i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->count(), 0) << "spy " << i;
    // A few values are read back as well, each the target of several of the frames above, and must
    // still be the ones from SetUp.
    EXPECT_EQ(state->volume(), -20);
    EXPECT_EQ(state->rxVolume(0, 0), -10);
    EXPECT_EQ(state->sqlLevel(0), -100);
    EXPECT_EQ(state->ctcssMode(0), 0);
    EXPECT_EQ(nfm->ctcssRxId(0), 5);
}

} // namespace
