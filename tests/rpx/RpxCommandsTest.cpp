/*
 * Drives the remote-control text protocol through real client connections and checks what reaches
 * the shared state, the device manager and the clients. The fixture resets the shared singletons,
 * starts the radio and the server, and opens two clients: a sends, b shows what others hear. Most
 * tests push a frame through exchange() and compare the texts at both ends, then read the state,
 * the transmit source and request, or signal counts. An accepted set passes a throttle before it
 * is stored and told to both clients, while a query or a refusal is answered to a alone. Order
 * matters in SetUp and TearDown because the singletons outlive each test.
 */
#include "RpxTestPeer.h"

#include "Manager.h"
#include "ManualClock.h"
#include "RpxTrxState.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using rpxtest::Peer;

namespace {

// Holds the server and state as plain pointers to process-wide objects, so a value left by one
// test is seen by the next unless SetUp overwrites it. Only the clock, the manager and the two
// peers belong to the fixture.
class RpxCommandsTest : public ::testing::Test
{
protected:
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    vtr::test::ManualClock clock;
    // Must stay declared after clock: members are destroyed in reverse order, so the scoped use
    // ends while the clock it points to still exists.
    vtr::test::ScopedClock useClock{&clock};
    std::unique_ptr<Manager> manager;
    std::unique_ptr<Peer> a;
    std::unique_ptr<Peer> b;

    // Gives both transceivers the same known values before the server runs and the clients
    // connect, so these writes cause no texts that a test could mistake for its own.
    void SetUp() override
    {
        state->setTrxCount(2);
        state->setReceiveOnly(false);
        // Later expectations are worked out from these numbers: with the centre and both VFOs at
        // 7000000, both offsets are 0, and a VFO set to 7001500 must give an offset of 1500.
        for (uint t = 0; t < 2; ++t) {
            state->setTrx(t, false);
            state->setTune(t, false);
            state->setModulation(t, QStringLiteral("usb"));
            state->setRitOffset(t, 0);
            state->setXitOffset(t, 0);
            state->setRitEnable(t, false);
            state->setXitEnable(t, false);
            state->setSplitEnable(t, false);
            state->setTxEnable(t, false);
            state->setRxFilter(t, 100, 2800);
            state->setDdsFreq(t, 7000000.0);
            clock.advance(1000);
            state->setVfo(t, 0, 7000000);
            state->setIfFreq(t, 1, 1.0); // so that the channel's VFO is stored even when it stays
            state->setVfo(t, 1, 7000000);
            state->setIfFreq(t, 0, 0.0);
            state->setIfFreq(t, 1, 0.0);
        }
        // Both start as false so that the later sets to true are real changes; a set to the value
        // already held sends nothing.
        state->setRxEnable(1, false);
        state->setChannelEnable(0, 1, false);
        state->start(); // the radio runs: clients may key it
        // Source 0 with no request is the idle picture that the refusal tests compare against. It
        // is written here because IqServer is shared between tests too.
        IqServer::instance()->setTxSource(0);
        IqServer::instance()->setTxRequest(false);
        manager = std::make_unique<Manager>();
        server->onEnable(true, 0);
        // A failed assertion here ends SetUp before a and b are opened, and the test body is then
        // skipped. TearDown still runs, which is fine since resetting an empty pointer does
        // nothing.
        ASSERT_TRUE(server->isServerRunning());
        a = open();
        b = open();
    }

    // Undoes SetUp from the outside in: the clients leave first, then the server stops, then the
    // transceivers are unkeyed and the radio is stopped. The transceiver count goes back to 1 for
    // whatever test uses the shared state next.
    void TearDown() override
    {
        a.reset();
        b.reset();
        server->onEnable(false, 0);
        state->setTrx(0, false);
        state->setTrx(1, false);
        state->stop();
        state->setReceiveOnly(false);
        state->setTrxCount(1);
        manager.reset();
    }

    // Reads the port and the transceiver count at the moment of the call, so the server must
    // already be running and the count already set.
    std::unique_ptr<Peer> open() { return rpxtest::openPeer(server->serverPort(), int(state->trxCount())); }

    static void twoPeriods() { rpxtest::twoThrottlePeriods(); }

    // The first list holds the texts a received for its frame, the second those b received.
    // awaitAtB is the number of texts expected at b; leave it at 0 when b should hear nothing.
    std::pair<QStringList, QStringList> exchange(const QString& frame, int awaitAtB = 0)
    {
        return rpxtest::exchange(*a, *b, frame, awaitAtB);
    }
};

// The rows build on each other and must keep their order. The trx row needs the tx_enable row
// before it, since a transceiver that is not enabled refuses to transmit, and each "false" row for
// tune and trx undoes the "true" row above it.
TEST_F(RpxCommandsTest, SetsReachTheStateAndEveryClient)
{
    QSignalSpy vfo(manager.get(), &DeviceManagerAbstract::vfoChanged);
    QSignalSpy mox(manager.get(), &DeviceManagerAbstract::moxChanged);
    const struct
    {
        const char* set;
        // Expected texts, the same and in the same order for both clients. They show the stored
        // form, not the sent one: CW comes back as cw, the filter limits 300,-2700 come back as
        // -2700,300, and the mic argument of trx is left out.
        QStringList texts;
        // Checked after the texts have arrived, so it reads the state once the set has passed the
        // throttle.
        std::function<bool()> stored;
    } rows[] = {
        {"vfo:0,1,7001500;", {"if:0,1,1500;", "vfo:0,1,7001500;"}, [&] { return state->vfo(0, 1) == 7001500.0; }},
        {"dds:1,14074000;", {"dds:1,14074000;"}, [&] { return state->ddsFreq(1) == 14074000.0; }},
        {"if:0,1,-1200;", {"if:0,1,-1200;"}, [&] { return state->ifFreq(0, 1) == -1200.0; }},
        {"rit_offset:0,-150;", {"rit_offset:0,-150;"}, [&] { return state->ritOffset(0) == -150; }},
        {"xit_offset:1,250;", {"xit_offset:1,250;"}, [&] { return state->xitOffset(1) == 250; }},
        {"modulation:0,CW;", {"modulation:0,cw;"}, [&] { return state->modulation(0) == "cw"; }},
        {"rx_filter_band:0,300,-2700;", {"rx_filter_band:0,-2700,300;"},
         [&] {
             // rxFilter() hands back both limits through its reference arguments, hence the two
             // locals.
             int lo = 0, hi = 0;
             state->rxFilter(0, lo, hi);
             return lo == -2700 && hi == 300;
         }},
        {"rx_enable:1,true;", {"rx_enable:1,true;"}, [&] { return state->rxEnable(1); }},
        {"rx_channel_enable:0,1,true;", {"rx_channel_enable:0,1,true;"}, [&] { return state->channelEnable(0, 1); }},
        {"tx_enable:0,true;", {"tx_enable:0,true;"}, [&] { return state->txEnable(0); }},
        {"tune:1,true;", {"tune:1,true;"}, [&] { return state->tune(1); }},
        {"tune:1,false;", {"tune:1,false;"}, [&] { return !state->tune(1); }},
        {"rit_enable:0,true;", {"rit_enable:0,true;"}, [&] { return state->ritEnable(0); }},
        {"xit_enable:1,true;", {"xit_enable:1,true;"}, [&] { return state->xitEnable(1); }},
        {"split_enable:0,true;", {"split_enable:0,true;"}, [&] { return state->splitEnable(0); }},
        {"trx:0,true,mic;", {"trx:0,true;"}, [&] { return state->trx(0) && IqServer::instance()->txSource() == 1
                                                          && IqServer::instance()->txRequest(); }},
        {"trx:0,false;", {"trx:0,false;"}, [&] { return !state->trx(0) && IqServer::instance()->txSource() == 0
                                                       && !IqServer::instance()->txRequest(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        clock.advance(1000);
        const auto [atA, atB] = exchange(QLatin1String(row.set), row.texts.size());
        EXPECT_EQ(atA, row.texts);
        EXPECT_EQ(atB, row.texts);
        EXPECT_TRUE(row.stored());
        // The same set again changes nothing and says nothing.
        if (QLatin1String(row.set).startsWith(QLatin1String("tune")) || QLatin1String(row.set).startsWith(QLatin1String("trx")))
            continue;
        // Tune and trx never get this far because they are answered even when nothing changes: a
        // client asking for trx:0,true on a transceiver already transmitting still gets
        // trx:0,true.
        clock.advance(1000);
        const auto again = exchange(QLatin1String(row.set));
        EXPECT_TRUE(again.first.isEmpty()) << again.first.join(' ').toStdString();
    }
    // Only the first row moves a VFO by name. The dds and if rows raise no vfoChanged at the
    // manager, so the count stays at 1.
    EXPECT_EQ(vfo.count(), 1);
    // This has to be fatal, as the next two lines index the recorded signals. The second argument
    // of moxChanged carries on or off: first the start, then the end of the one transmission.
    ASSERT_EQ(mox.count(), 2);
    EXPECT_EQ(mox.at(0).at(1).toBool(), true);
    EXPECT_EQ(mox.at(1).at(1).toBool(), false);
}

// Minus one stands for all only where the command takes a signed index: vfo, dds, if and
// modulation. In rit_offset and trx the number is unsigned, so -1 gets no answer. Several queries
// in one frame are answered in the order they were asked.
TEST_F(RpxCommandsTest, QueriesAnswerTheAskerOnlyAndMinusOneMeansAll)
{
    const struct
    {
        const char* query;
        // Expected at the asker alone. With both indices at -1 the transceiver is the outer loop
        // and the channel the inner one: 0,0 then 0,1 then 1,0 then 1,1. A lone index in
        // rx_channel_enable lists both channels of that transceiver.
        QStringList texts;
    } rows[] = {
        {"vfo:0,1;", {"vfo:0,1,7000000;"}},
        {"vfo:-1,-1;", {"vfo:0,0,7000000;", "vfo:0,1,7000000;", "vfo:1,0,7000000;", "vfo:1,1,7000000;"}},
        {"vfo:1,-1;", {"vfo:1,0,7000000;", "vfo:1,1,7000000;"}},
        {"dds:-1;", {"dds:0,7000000;", "dds:1,7000000;"}},
        {"if:0,-1;", {"if:0,0,0;", "if:0,1,0;"}},
        {"modulation:-1;", {"modulation:0,usb;", "modulation:1,usb;"}},
        {"rit_offset:1;", {"rit_offset:1,0;"}},
        {"xit_offset:0;", {"xit_offset:0,0;"}},
        {"trx:1;", {"trx:1,false;"}},
        {"tune:0;", {"tune:0,false;"}},
        {"rx_enable:0;", {"rx_enable:0,true;"}},
        {"tx_enable:1;", {"tx_enable:1,false;"}},
        {"rit_enable:0;xit_enable:0;split_enable:1;", {"rit_enable:0,false;", "xit_enable:0,false;", "split_enable:1,false;"}},
        {"rx_channel_enable:0;", {"rx_channel_enable:0,0,true;", "rx_channel_enable:0,1,false;"}},
        {"rx_channel_enable:0,1;", {"rx_channel_enable:0,1,false;"}},
        {"rx_filter_band:1;", {"rx_filter_band:1,100,2800;"}},
        // Beyond the counts, or -1 where the number is unsigned: nothing.
        {"vfo:2,0;vfo:0,2;vfo:-2,0;dds:5;rit_offset:-1;trx:-1;tune:2;rx_channel_enable:0,2;rx_filter_band:9;", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        const auto [atA, atB] = exchange(QLatin1String(row.query));
        EXPECT_EQ(atA, row.texts);
        EXPECT_TRUE(atB.isEmpty()) << atB.join(' ').toStdString();
    }
}

// Each command and index has its own throttle, which keeps just the newest value. Of six sets two
// survive, giving three texts at b: one for the centre of transceiver 1, and an offset and a VFO
// text for transceiver 0.
TEST_F(RpxCommandsTest, ThreeSetsInOnePeriodApplyTheLastOnce)
{
    QSignalSpy vfo(manager.get(), &DeviceManagerAbstract::vfoChanged);
    QSignalSpy dds(state, &Korvane::RpxTrxState::ddsFreqChanged);
    const auto [atA, atB] = exchange(QStringLiteral("vfo:0,1,7001000;vfo:0,1,7002000;vfo:0,1,7003000;"
                                                    "dds:1,7100000;dds:1,7200000;dds:1,7300000;"), 3);
    // Sorted because the two throttles are independent and this test does not fix which of them
    // fires first.
    QStringList got = atB;
    got.sort();
    EXPECT_EQ(got, (QStringList{"dds:1,7300000;", "if:0,1,3000;", "vfo:0,1,7003000;"}));
    // The state's own order for one VFO change.
    EXPECT_LT(atB.indexOf("if:0,1,3000;"), atB.indexOf("vfo:0,1,7003000;"));
    // The texts alone would not show an intermediate value that was stored and quickly replaced;
    // one signal each shows that 7001000, 7002000, 7100000 and 7200000 were never applied.
    EXPECT_EQ(vfo.count(), 1);
    EXPECT_EQ(dds.count(), 1);
}

TEST_F(RpxCommandsTest, AVfoSetThatMovesTheDdsSendsDdsIfThenVfo)
{
    // 30 kHz above the centre is beyond 80 % of half the 48 kHz band: the centre moves.
    const auto [atA, atB] = exchange(QStringLiteral("vfo:0,0,7030000;"), 3);
    // Half of 48 kHz is 24000 and 80 % of that is 19200, the largest offset allowed. The centre
    // therefore lands at 7030000 - 19200 = 7010800. Clients get the centre first, so the offset
    // that follows already refers to the new one.
    EXPECT_EQ(atB, (QStringList{"dds:0,7010800;", "if:0,0,19200;", "vfo:0,0,7030000;"}));
}

// A follower of the centre that re-sets the offset from its own view (the panorama is connected
// before any client): its set comes after the centre's text, and being equal to what the VFO step
// stored, it sends no second offset.
TEST_F(RpxCommandsTest, AnOffsetSetInsideTheCentreSignalIsToldAfterIt)
{
    using S = Korvane::RpxTrxState;
    // Serves as the context object of the connection below: when it goes out of scope at the end
    // of the test the connection goes too, so the lambda cannot fire on the shared state after the
    // fixture is gone.
    QObject follower;
    // Runs inside the centre's own signal, as sender and context live in the same thread. It
    // computes 7030000 - 7010800 = 19200, the value the VFO step arrives at itself.
    QObject::connect(state, &S::ddsFreqChanged, &follower, [this](uint trx, double dds) {
        state->setIfFreq(trx, 0, state->vfo(trx, 0) - dds);
    });
    // Clients a and b were opened before the follower was connected, c comes after it. Having both
    // kinds checks that the order of texts does not depend on who connected first.
    auto c = open();
    ASSERT_TRUE(c->sync());
    // Taken after the sync, so the texts c receives on connecting are not counted.
    const int from = c->texts.size();
    const auto [atA, atB] = exchange(QStringLiteral("vfo:0,0,7030000;"), 3);
    // exchange() looks only at a and b, so c needs its own sync before its texts are read.
    ASSERT_TRUE(c->sync());
    const QStringList expected{"dds:0,7010800;", "if:0,0,19200;", "vfo:0,0,7030000;"};
    EXPECT_EQ(c->textsSince(from), expected);
    EXPECT_EQ(atB, expected);
}

// Frequency keys and modes follow different rules. A frequency key with an earlier accepted set
// stays usable while transmitting, but a mode set is refused even though lsb was accepted just
// before.
TEST_F(RpxCommandsTest, TransmittingRefusesFirstFrequencySetsAndLaterModeSets)
{
    // One accepted set before the transmission: that key keeps working.
    EXPECT_EQ(exchange(QStringLiteral("vfo:0,1,7001000;"), 2).second, (QStringList{"if:0,1,1000;", "vfo:0,1,7001000;"}));
    EXPECT_EQ(exchange(QStringLiteral("modulation:0,lsb;"), 1).second, QStringList{"modulation:0,lsb;"});
    state->setTxEnable(0, true);
    state->setTrx(0, true);
    // Both clients must have received the start of the transmission before the rows run, otherwise
    // its text would be counted in the first row.
    ASSERT_TRUE(a->waitText(QStringLiteral("trx:0,true;")));
    ASSERT_TRUE(b->waitText(QStringLiteral("trx:0,true;")));

    const struct
    {
        const char* set;
        // What a gets back. For a refused set this is the value still held, so the client can
        // correct its display: vfo:0,0,7005000 is answered with 7000000.
        QStringList asker;
        // What b hears: nothing for a refusal, nor for a trx request that changes nothing. Its
        // size is also the number of texts awaited at b.
        QStringList other;
    } rows[] = {
        {"vfo:0,0,7005000;", {"vfo:0,0,7000000;"}, {}},
        {"dds:0,7100000;", {"dds:0,7000000;"}, {}},
        {"if:0,0,500;", {"if:0,0,0;"}, {}},
        {"modulation:0,usb;", {"modulation:0,lsb;"}, {}},
        {"vfo:0,1,7002000;", {"if:0,1,2000;", "vfo:0,1,7002000;"}, {"if:0,1,2000;", "vfo:0,1,7002000;"}},
        {"trx:0,true;", {"trx:0,true;"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        clock.advance(1000);
        const auto [atA, atB] = exchange(QLatin1String(row.set), row.other.size());
        EXPECT_EQ(atA, row.asker);
        EXPECT_EQ(atB, row.other);
    }
    EXPECT_EQ(state->ddsFreq(0), 7000000.0);
    EXPECT_EQ(state->modulation(0), QStringLiteral("lsb"));
    EXPECT_TRUE(state->trx(0));
}

// Three causes of refusal are tried one at a time: transmit not enabled, a mode that cannot
// transmit, and a receive-only radio. The first two answer the asker with false, the last stays
// silent.
TEST_F(RpxCommandsTest, RefusedTransmissionsLeaveTheDevicesRequestAsItWas)
{
    // Transmit not enabled (the window's MOX is off limits, as with XIT past the band edge).
    {
        const auto [atA, atB] = exchange(QStringLiteral("trx:0,true;"));
        EXPECT_EQ(atA, QStringList{"trx:0,false;"});
        EXPECT_TRUE(atB.isEmpty());
        EXPECT_FALSE(state->trx(0));
    }
    // With both transceivers enabled, the mode is the one remaining reason for the refusals that
    // follow.
    state->setTxEnable(0, true);
    state->setTxEnable(1, true);
    for (const char* mode : {"wfm", "drm"}) {
        SCOPED_TRACE(mode);
        state->setModulation(0, QLatin1String(mode));
        const auto [atA, atB] = exchange(QStringLiteral("trx:0,true,vac;"));
        EXPECT_EQ(atA, QStringList{"trx:0,false;"});
        EXPECT_TRUE(atB.isEmpty());
        EXPECT_FALSE(state->trx(0));
        // The request named vac, so a source or request written before the refusal was decided
        // would show up here.
        EXPECT_EQ(IqServer::instance()->txSource(), 0);
        EXPECT_FALSE(IqServer::instance()->txRequest());
    }
    // Transceiver 1 transmits: a refused request of transceiver 0 leaves its source and request.
    state->setModulation(0, QStringLiteral("usb"));
    EXPECT_EQ(exchange(QStringLiteral("trx:1,true,mic;"), 1).second, QStringList{"trx:1,true;"});
    EXPECT_EQ(IqServer::instance()->txSource(), 1);
    state->setModulation(0, QStringLiteral("wfm"));
    EXPECT_EQ(exchange(QStringLiteral("trx:0,true,vac;")).first, QStringList{"trx:0,false;"});
    // Still the mic source of transceiver 1. Taking over the vac source of the refused request
    // would change the audio of a transmission in progress.
    EXPECT_EQ(IqServer::instance()->txSource(), 1);
    EXPECT_TRUE(IqServer::instance()->txRequest());

    // A receive-only radio takes no transmit or tune request and says nothing.
    state->setReceiveOnly(true);
    // Back to a mode that may transmit, so the silence below comes from the receive-only setting
    // and not from wfm.
    state->setModulation(0, QStringLiteral("usb"));
    const auto quiet = exchange(QStringLiteral("trx:0,true;tune:0,true;"));
    EXPECT_TRUE(quiet.first.isEmpty()) << quiet.first.join(' ').toStdString();
    EXPECT_FALSE(state->trx(0));
    EXPECT_FALSE(state->tune(0));
}

// With the radio off no client keys or tunes it, whatever tx_enable says: the asker is answered
// with the state, nobody else hears anything, the device's transmit source stays as it was.
TEST_F(RpxCommandsTest, AStoppedRadioIsNeitherKeyedNorTuned)
{
    QSignalSpy mox(manager.get(), &DeviceManagerAbstract::moxChanged);
    QSignalSpy tune(state, &Korvane::RpxTrxState::tuneChanged);
    state->stop();
    // The enable flag itself is accepted while the radio is stopped. It has to be on here, or the
    // refusals below could be blamed on a disabled transmitter.
    EXPECT_EQ(exchange(QStringLiteral("tx_enable:0,true;"), 1).second, QStringList{"tx_enable:0,true;"});
    const struct
    {
        const char* set;
        // The answer is false whatever was asked, including for requests to switch off what is
        // already off.
        QStringList asker;
    } rows[] = {
        {"trx:0,true;", {"trx:0,false;"}},
        {"trx:0,true,mic;", {"trx:0,false;"}},
        {"tune:0,true;", {"tune:0,false;"}},
        {"trx:0,false;", {"trx:0,false;"}},
        {"tune:0,false;", {"tune:0,false;"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        clock.advance(1000);
        const auto [atA, atB] = exchange(QLatin1String(row.set));
        EXPECT_EQ(atA, row.asker);
        EXPECT_TRUE(atB.isEmpty()) << atB.join(' ').toStdString();
        EXPECT_FALSE(state->trx(0));
        EXPECT_FALSE(state->tune(0));
        EXPECT_EQ(IqServer::instance()->txSource(), 0);
        EXPECT_FALSE(IqServer::instance()->txRequest());
    }
    // Counting signals also rules out a brief keying that was taken back before the state was
    // read.
    EXPECT_EQ(mox.count(), 0);
    EXPECT_EQ(tune.count(), 0);

    // Started again, the same request keys it.
    state->start();
    EXPECT_EQ(exchange(QStringLiteral("trx:0,true;"), 1).second, QStringList{"trx:0,true;"});
    EXPECT_TRUE(state->trx(0));
}

// 60000 is cut to 50000, and clients are told the cut value. Sending 60000 again is cut to the
// same number, which equals the stored one, so nothing more is sent.
TEST_F(RpxCommandsTest, XitIsClampedAndFirstZeroOrFalseSetsAreApplied)
{
    EXPECT_EQ(exchange(QStringLiteral("xit_offset:0,60000;"), 1).second, QStringList{"xit_offset:0,50000;"});
    EXPECT_TRUE(exchange(QStringLiteral("xit_offset:0,60000;")).second.isEmpty());

    // A new throttle holds nothing, so a first 0 or false is passed on like any value.
    state->setRitOffset(1, 40);
    state->setRitEnable(1, true);
    state->setChannelEnable(1, 1, true);
    // The last of the three direct changes has to arrive at b first; the exchange below would
    // otherwise count their texts as its own.
    ASSERT_TRUE(b->waitText(QStringLiteral("rx_channel_enable:1,1,true;")));
    QStringList got = exchange(QStringLiteral("rit_offset:1,0;rit_enable:1,false;rx_channel_enable:1,1,false;"), 3).second;
    got.sort();
    EXPECT_EQ(got, (QStringList{"rit_enable:1,false;", "rit_offset:1,0;", "rx_channel_enable:1,1,false;"}));
}

// Connecting alone ends a transmission, whoever started it. The idle half shows that the others
// are not bothered when there was nothing to switch off.
TEST_F(RpxCommandsTest, ANewClientSwitchesTransmissionOff)
{
    // Idle: only the newcomer hears its own switch-off, after its burst.
    const int fromA = a->texts.size();
    auto c = open();
    ASSERT_TRUE(c->sync());
    const QStringList burstAndAfter = c->texts;
    // This text marks the end of the opening burst. The burst reports trx and tune as well, so
    // only a match from here on proves the switch-off.
    const int ready = burstAndAfter.indexOf(QStringLiteral("app_focus:false;"));
    // Fatal because a result of -1 would make the cut below start nowhere useful and the checks
    // after it meaningless.
    ASSERT_GE(ready, 0);
    EXPECT_TRUE(burstAndAfter.mid(ready).contains(QStringLiteral("trx:0,false;")));
    EXPECT_TRUE(burstAndAfter.mid(ready).contains(QStringLiteral("tune:0,false;")));
    ASSERT_TRUE(a->sync());
    EXPECT_TRUE(a->textsSince(fromA).isEmpty());
    EXPECT_FALSE(IqServer::instance()->txRequest());

    // Transmitting: the newcomer stops it and every client hears it.
    state->setTxEnable(0, true);
    state->setTrx(0, true);
    ASSERT_TRUE(a->waitText(QStringLiteral("trx:0,true;"), fromA));
    // Counted again after the transmission began, so the wait below can only match a false that
    // came later.
    const int from = a->texts.size();
    auto d = open();
    ASSERT_TRUE(a->waitText(QStringLiteral("trx:0,false;"), from));
    EXPECT_FALSE(state->trx(0));
    EXPECT_FALSE(IqServer::instance()->txRequest());
    EXPECT_EQ(IqServer::instance()->txSource(), 0);
}

TEST_F(RpxCommandsTest, MalformedEntriesChangeNothingAndAreAnsweredByNothing)
{
    QSignalSpy vfo(manager.get(), &DeviceManagerAbstract::vfoChanged);
    QSignalSpy mox(manager.get(), &DeviceManagerAbstract::moxChanged);
    // Counts changes of the centre frequency only, in spite of its name; the other values are read
    // back one by one at the end.
    QSignalSpy anyChange(state, &Korvane::RpxTrxState::ddsFreqChanged);
    QSignalSpy offsets(state, &Korvane::RpxTrxState::ritOffsetChanged);
    // An entry that fails its check is dropped without an answer, unlike a refusal, which returns
    // the held value. Numbers must be plain integers in decimal digits, so 14.0 and 1e6 fail.
    // 9007199254740992 is 2 to the power of 53, from where a double can no longer tell
    // neighbouring integers apart.
    const char* frames[] = {
        // missing and extra arguments
        "vfo:0;", "vfo:0,0,1,2;", "dds:;", "dds:0,1,2;", "if:0,0,1,2;", "rit_offset:0,1,2;", "modulation:0,usb,x;",
        "trx:0,true,mic,x;", "tune:0,true,x;", "rx_enable:0,true,x;", "rx_channel_enable:0,1,true,x;",
        "rx_filter_band:0,1;", "rx_filter_band:0,1,2,3;",
        // not numbers, or not the kind asked for
        "vfo:0,0,abc;", "vfo:0,0,nan;", "vfo:0,0,14.0;", "vfo:0,0,1e6;", "dds:0,14.0;", "if:0,abc,5;",
        "rit_offset:-5,10;", "xit_offset:0,1.5;", "rx_filter_band:0,-1e3,5;", "rit_enable:-5,true;",
        // indices beyond the counts, and -1 in sets
        "vfo:2,0,7100000;", "vfo:9,0,7100000;", "vfo:10,0,7100000;", "vfo:-1,0,7100000;", "vfo:0,2,7100000;",
        "dds:2,7100000;", "dds:-1,7100000;", "if:0,2,100;", "rit_offset:2,50;", "xit_offset:10,50;",
        "modulation:2,usb;", "modulation:-1,usb;", "trx:2,true;", "trx:10,true;", "tune:9,true;",
        "rx_enable:2,true;", "tx_enable:10,true;", "rit_enable:2,true;", "split_enable:9,true;",
        "rx_channel_enable:0,2,true;", "rx_channel_enable:2,1,true;", "rx_filter_band:2,1,5;",
        // frequencies that do not survive a double, and beyond 64 bits
        "vfo:0,0,9223372036854775807;", "vfo:0,0,9223372036854775808;", "vfo:0,0,9007199254740992;",
        "vfo:0,0,-9007199254740992;",
        // words
        "trx:0,on;", "tune:0,1;", "rit_enable:0,yes;", "rx_channel_enable:0,1,on;", "modulation:0,fm;",
        // colon parts
        "vfo:0:0,0,1;", "xit_offset:0:1,50;", "dds:0:0,7100000;",
        // blanks
        " vfo:0,0,7100000;", "vfo: 0,0,7100000;", "dds:0, 7100000;", "rit_offset:0,5 ;",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        const int fromA = a->texts.size();
        a->socket.sendTextMessage(QLatin1String(frame));
        ASSERT_TRUE(a->sync());
        EXPECT_TRUE(a->textsSince(fromA).isEmpty()) << a->textsSince(fromA).join(' ').toStdString();
    }
    // Waited once after the loop: a set wrongly accepted could still sit in a throttle, and the
    // counts below would miss it if read at once.
    twoPeriods();
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    EXPECT_EQ(vfo.count(), 0);
    EXPECT_EQ(mox.count(), 0);
    EXPECT_EQ(anyChange.count(), 0);
    EXPECT_EQ(offsets.count(), 0);
    EXPECT_EQ(state->vfo(0, 0), 7000000.0);
    EXPECT_EQ(state->modulation(0), QStringLiteral("usb"));
    EXPECT_FALSE(state->trx(0));
    EXPECT_FALSE(state->tune(0));
    EXPECT_FALSE(state->ritEnable(0));
    EXPECT_FALSE(state->channelEnable(0, 1));
    // Transceiver 1 is read because xit_offset:0:1,50 would have changed that one had its
    // arguments been taken from the last colon part, as rit_offset does below.
    EXPECT_EQ(state->xitOffset(1), 0);

    // With three colon parts rit_offset takes its arguments from the last: a set of transceiver 1.
    EXPECT_EQ(exchange(QStringLiteral("rit_offset:0:1,50;"), 1).second, QStringList{"rit_offset:1,50;"});
}

} // namespace
