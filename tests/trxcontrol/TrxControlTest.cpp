#include "TrxRig.h"

#include "vtrTransmitter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using trxtest::RecordingSink;
using trxtest::TrxRig;

namespace {

using Pairs = std::vector<std::pair<uint, bool>>;

// The (transceiver, state) arguments a spy recorded, in order.
Pairs pairs(const QSignalSpy& spy)
{
    Pairs out;
    for (const QList<QVariant>& args : spy)
        out.emplace_back(args.at(0).toUInt(), args.at(1).toBool());
    return out;
}

std::vector<bool> flags(const QSignalSpy& spy)
{
    std::vector<bool> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0).toBool());
    return out;
}

// Spies on the switching signals.
struct Spies
{
    explicit Spies(TrxControl* t)
        : mox(t, &TrxControl::mox), tone(t, &TrxControl::tone), moxChacked(t, &TrxControl::moxChacked),
          moxEnable(t, &TrxControl::moxEnable), trxLock(t, &TrxControl::trxLock),
          toneChacked(t, &TrxControl::toneChacked), startTimeout(t, &TrxControl::startTimeout),
          txFreq(t, &TrxControl::txFreq), cwState(t, &TrxControl::cwState),
          keyerProg(t, qOverload<uint, bool>(&TrxControl::keyerProg))
    {
    }
    void clear()
    {
        for (QSignalSpy* s : {&mox, &tone, &moxChacked, &moxEnable, &trxLock, &toneChacked, &startTimeout, &txFreq,
                              &cwState, &keyerProg})
            s->clear();
    }
    QSignalSpy mox, tone, moxChacked, moxEnable, trxLock, toneChacked, startTimeout, txFreq, cwState, keyerProg;
};

} // namespace

class TrxControlTest : public TrxRig
{
};

// AM: MOX, then the foot switch joins and leaves, then MOX is released.
TEST_F(TrxControlTest, FootSwitchJoiningMoxKeepsTheTransmissionUntilMoxIsReleased)
{
    mode(0, Modulation::AM);
    Spies s(trx.get());

    trx->setPtt_GUI(0, true);
    EXPECT_EQ(flags(s.mox), std::vector<bool>{true});
    EXPECT_TRUE(s.moxChacked.isEmpty()); // the GUI shows its own button
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{1, true}}));
    EXPECT_TRUE(dsp()->isTx());
    EXPECT_EQ(dsp()->txReceiver(), 0u);
    EXPECT_EQ(mon->mode(), int(Modulation::AM));

    trx->setPtt_FootSw(0, true);
    EXPECT_EQ(pairs(s.moxChacked), (Pairs{{0, true}}));
    EXPECT_EQ(pairs(s.moxEnable), (Pairs{{0, false}}));

    trx->setPtt_FootSw(0, false);
    EXPECT_EQ(pairs(s.moxEnable), (Pairs{{0, false}, {0, true}}));
    EXPECT_TRUE(trx->isMox());
    EXPECT_TRUE(dsp()->isTx());
    EXPECT_EQ(dsp()->txRampTarget(), 1.0); // MOX still holds it: the microphone stays at full gain
    EXPECT_EQ(s.mox.count(), 1);

    trx->setPtt_GUI(0, false);
    EXPECT_EQ(flags(s.mox), (std::vector<bool>{true, false}));
    EXPECT_EQ(pairs(s.moxChacked), (Pairs{{0, true}, {0, false}}));
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{1, true}, {0, false}, {1, false}}));
    EXPECT_FALSE(trx->isMox());
    EXPECT_FALSE(dsp()->isTx());
    EXPECT_EQ(sink.keyCalls.load(), 2); // the key is released at every return-to-receive check
    EXPECT_EQ(sink.paddleCalls.load(), 2);
}

TEST_F(TrxControlTest, ReturnToReceiveWaitsForTheDelayExceptInCw)
{
    mode(0, Modulation::USB);
    mode(1, Modulation::USB);
    trx->setTimeoutTxToRx(300);
    Spies s(trx.get());

    trx->setPtt_FootSw(1, true);
    EXPECT_EQ(pairs(s.moxChacked), (Pairs{{1, true}}));
    EXPECT_EQ(pairs(s.moxEnable), (Pairs{{1, false}}));
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{0, true}}));
    EXPECT_EQ(flags(s.mox), std::vector<bool>{true});
    EXPECT_EQ(dsp()->txReceiver(), 1u);
    // Requests for the other transceiver are ignored meanwhile.
    trx->setPtt_GUI(0, true);
    EXPECT_FALSE(trx->state(0).pttGui);

    QElapsedTimer clock;
    clock.start();
    trx->setPtt_FootSw(1, false);
    EXPECT_EQ(s.startTimeout.count(), 1);
    EXPECT_TRUE(trx->isMox());
    EXPECT_LT(dsp()->txRampTarget(), 1e-6); // the gain ramps down while the delay runs
    ASSERT_TRUE(s.mox.wait(10000));
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_EQ(flags(s.mox), (std::vector<bool>{true, false}));
    EXPECT_EQ(pairs(s.moxChacked), (Pairs{{1, true}, {1, false}}));
    EXPECT_EQ(pairs(s.moxEnable), (Pairs{{1, false}, {1, true}}));
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{0, true}, {0, false}, {1, false}}));
    EXPECT_FALSE(dsp()->isTx());

    // A second press during the delay: the pending timer fires, finds the request and goes on.
    s.clear();
    trx->setPtt_FootSw(1, true);
    trx->setPtt_FootSw(1, false);
    trx->setPtt_FootSw(1, true);
    const int keyCalls = sink.keyCalls.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.keyCalls.load() > keyCalls; }, 10000)); // the timer ran
    EXPECT_TRUE(trx->isMox());
    EXPECT_EQ(flags(s.mox), (std::vector<bool>{true, true})); // each lone press starts anew
    EXPECT_EQ(dsp()->txRampTarget(), 1.0); // the ramp-down of the release is taken back
    s.clear();

    // In CW (the host's mode) the release switches at once, delay or not.
    dsp()->setDspMode(1, Modulation::CW);
    trx->setPtt_FootSw(1, false);
    EXPECT_EQ(flags(s.mox), std::vector<bool>{false});
    EXPECT_TRUE(s.startTimeout.isEmpty());
}

TEST_F(TrxControlTest, VoxWithinTheHangTimeKeepsTransmitting)
{
    mode(0, Modulation::USB);
    trx->setVoxTimeout(150);
    trx->setVoxAvalible(true);
    EXPECT_EQ(trx->voxTranceiver(), 0);
    Spies s(trx.get());

    trx->setPtt_VOX(true);
    EXPECT_EQ(flags(s.mox), std::vector<bool>{true});
    trx->setPtt_VOX(false);
    trx->setPtt_VOX(true); // back within the hang time
    QTest::qWait(300);     // two hang times: nothing may end the transmission
    EXPECT_TRUE(trx->isMox());

    QElapsedTimer clock;
    clock.start();
    trx->setPtt_VOX(false);
    ASSERT_TRUE(s.mox.wait(10000));
    EXPECT_GE(clock.elapsed(), 130);
    EXPECT_EQ(flags(s.mox), (std::vector<bool>{true, false}));

    // VOX is refused in CW and when switched off.
    mode(0, Modulation::CW);
    mode(1, Modulation::CW);
    EXPECT_EQ(trx->voxTranceiver(), -1);
    trx->setPtt_VOX(true);
    EXPECT_FALSE(trx->isMox());
    QSignalSpy vox(trx.get(), &TrxControl::voxEnabled);
    trx->setVoxAvalible(false);
    EXPECT_EQ(pairs(vox), (Pairs{{0, false}, {1, false}}));
}

TEST_F(TrxControlTest, CwPttInUsbWithBreakInReportsThePitchAndSetsTheCwFlag)
{
    mode(0, Modulation::USB);
    SDR::CwParam cw;
    cw.breakIn = true;
    cw.pitch = 700;
    Spies s(trx.get());
    trx->setCw(cw);
    const double f = enable->txFreq(0);
    ASSERT_DOUBLE_EQ(f, 14.1e6);
    ASSERT_FALSE(s.txFreq.isEmpty()); // prepared in receive already
    EXPECT_DOUBLE_EQ(s.txFreq.last().at(0).toDouble(), f + 700.0);

    s.clear();
    trx->setPtt_CW(true);
    ASSERT_FALSE(s.txFreq.isEmpty()); // at once, not after the 40 ms
    EXPECT_DOUBLE_EQ(s.txFreq.last().at(0).toDouble(), f + 700.0);
    ASSERT_FALSE(s.cwState.isEmpty());
    const auto sent = s.cwState.last().at(0).value<SDR::CwParam>();
    EXPECT_TRUE(sent.state);
    EXPECT_TRUE(sent.breakIn);
    EXPECT_TRUE(dsp()->transmitter().lock()->cwActive());
    EXPECT_TRUE(dsp()->isTx());
    EXPECT_TRUE(trx->txFromCW());
    EXPECT_TRUE(s.mox.isEmpty()); // the radio keyed itself
    EXPECT_EQ(pairs(s.moxChacked), (Pairs{{0, true}}));

    trx->setPtt_CW(false);
    EXPECT_FALSE(trx->isMox());
    EXPECT_FALSE(dsp()->isTx());
    EXPECT_FALSE(dsp()->transmitter().lock()->cwActive());
    EXPECT_TRUE(trx->rxFromCW());

    // The same record again changes nothing.
    s.clear();
    trx->setCw(cw);
    EXPECT_TRUE(s.cwState.isEmpty());
    EXPECT_TRUE(s.txFreq.isEmpty());
}

// In receive with break-in the transmit frequency follows the tuning at once, each new value once:
// what a band change sets again without moving it (the other channel, an unchanged converter)
// sends nothing.
TEST_F(TrxControlTest, ReceiveSendsEachNewTransmitFrequencyOnce)
{
    mode(0, Modulation::USB);
    SDR::CwParam cw;
    cw.breakIn = true;
    cw.pitch = 700;
    trx->setCw(cw);
    Spies s(trx.get());
    enable->setFreq(0, 0, 7.1e6);
    enable->setFreq(0, 1, 7.1e6);
    enable->setDownConverter(0, 0, 0.0);
    enable->setDownConverter(0, 1, 0.0);
    enable->setFreq(0, 0, 7.1e6);
    ASSERT_EQ(s.txFreq.size(), 1);
    EXPECT_DOUBLE_EQ(s.txFreq.last().at(0).toDouble(), 7.1e6 + 700.0);
    QTest::qWait(3 * FreqTimeout::kIntervalMs); // nothing left pending for the tick either
    EXPECT_EQ(s.txFreq.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !trx->freqTimeout().timer().isActive(); }, 10000))
        << "a tick with nothing to send stops the tick";

    enable->setDownConverter(0, 0, 1000.0);
    ASSERT_EQ(s.txFreq.size(), 2);
    EXPECT_DOUBLE_EQ(s.txFreq.last().at(0).toDouble(), 7.1e6 + 1700.0);
}

TEST_F(TrxControlTest, ToneBlocksEveryRequestUntilItEnds)
{
    mode(0, Modulation::USB);
    Spies s(trx.get());
    trx->setTone_GUI(0, true);
    EXPECT_EQ(flags(s.tone), std::vector<bool>{true});
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{1, true}}));
    EXPECT_TRUE(dsp()->isTx());
    EXPECT_TRUE(dsp()->isToneMode());
    EXPECT_TRUE(mon->tone());
    EXPECT_EQ(trx->currentTranceiver(), 0);
    EXPECT_DOUBLE_EQ(trx->currentTxFreq(), 14.1e6); // receive frequency, no XIT

    trx->setPtt_GUI(0, true);
    trx->setPtt_FootSw(0, true);
    trx->setPtt_PB(true);
    trx->setKeyer_CAT(0, true);
    trx->setKeyer_SecondaryKey(0, true);
    trx->setDash(true);
    EXPECT_FALSE(trx->isMox());
    EXPECT_TRUE(s.mox.isEmpty());
    EXPECT_EQ(sink.keyCalls.load(), 0);
    EXPECT_TRUE(s.keyerProg.isEmpty());

    trx->setTone_GUI(0, false);
    EXPECT_EQ(pairs(s.toneChacked), (Pairs{{0, false}}));
    EXPECT_EQ(pairs(s.moxEnable), (Pairs{{0, true}}));
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{1, true}, {0, false}, {1, false}}));
    EXPECT_EQ(flags(s.tone), (std::vector<bool>{true, false}));
    EXPECT_FALSE(dsp()->isTx());
    EXPECT_FALSE(dsp()->isToneMode());
    EXPECT_FALSE(mon->tone());
}

TEST_F(TrxControlTest, RequestTableGuardsAndLimits)
{
    mode(0, Modulation::AM);
    Spies s(trx.get());

    // ANY alone starts nothing, and while it is set MOX starts nothing either.
    trx->setPtt_ANY(0, true);
    trx->setPtt_GUI(0, true);
    EXPECT_FALSE(trx->isMox());
    EXPECT_TRUE(s.mox.isEmpty());
    trx->setPtt_GUI(0, false);
    trx->setPtt_ANY(0, false);

    // Out-of-range transceivers, a transceiver outside the band, and the transceiver count.
    trx->setPtt_FootSw(2, true);
    enable->setFreq(1, 0, 5.0e6);
    trx->setPtt_COM(1, true);
    trx->setTone_GUI(1, true);
    trx->setReceivers(1);
    trx->setPtt_GUI(1, true);
    EXPECT_TRUE(s.mox.isEmpty());
    EXPECT_TRUE(s.tone.isEmpty());
    trx->setReceivers(3);
    EXPECT_EQ(trx->tranceiverCount(), 1u);

    trx->setTimeoutTxToRx(5000);
    EXPECT_EQ(trx->timeoutTxToRxMs(), 1000u);

    // Transmit frequency within the relative tolerance: nothing goes out.
    QSignalSpy freq(&trx->freqTimeout(), &FreqTimeout::frequencyChanged);
    trx->freqTimeout().setFrequency(14.1e6);
    trx->freqTimeout().setFrequency(14.1e6 * (1.0 + 5e-13));
    EXPECT_EQ(freq.count(), 1);
    trx->freqTimeout().setFrequency(14.1e6 + 1.0);
    EXPECT_EQ(freq.count(), 2);
}

TEST_F(TrxControlTest, VacFollowsTheSerialPortPttAndFeedsTheMonitor)
{
    mode(0, Modulation::USB);
    mon->setMonitorInSsbForVac(true);
    trx->setPtt_COM(0, true);
    EXPECT_TRUE(dsp()->vacState());
    EXPECT_TRUE(mon->vacActive());
    EXPECT_TRUE(dsp()->isMonitorEnabled()); // the VAC monitor option applies
    trx->setPtt_COM(0, false);
    EXPECT_FALSE(dsp()->vacState());
    EXPECT_FALSE(mon->vacActive());
    EXPECT_FALSE(dsp()->isMonitorEnabled());

    trx->setPtt_GUI(0, true);
    EXPECT_FALSE(dsp()->vacState()); // the microphone, not the VAC
    trx->setPtt_GUI(0, false);
}

// A keying or receive transition before the key sink is installed keys nothing and does not crash.
TEST_F(TrxControlTest, WithoutAKeySinkKeyingIsShownButNotSent)
{
    TrxControl bare(enable.get(), dsp(), mon.get());
    QSignalSpy prog(&bare, qOverload<uint, bool>(&TrxControl::keyerProg));
    bare.setKeyer_CAT(0, true);
    bare.setKeyer_SecondaryKey(0, true);
    bare.setKeyer_SecondaryKey2(0, false, true);
    bare.setKeyer_Velkor(0, true);
    mode(0, Modulation::AM);
    bare.setModulation(0, Modulation::AM);
    bare.setPtt_GUI(0, true);
    bare.setPtt_GUI(0, false);
    bare.forceToRx();
    EXPECT_EQ(prog.count(), 3);
    EXPECT_FALSE(bare.isMox());
    EXPECT_EQ(sink.keyCalls.load(), 0);
    EXPECT_EQ(bare.keySink(), nullptr);
}

TEST_F(TrxControlTest, KeyRoutingByTransceiver)
{
    mode(0, Modulation::CW);
    mode(1, Modulation::CW);
    QSignalSpy prog(trx.get(), qOverload<uint, bool>(&TrxControl::keyerProg));

    trx->setKeyer_CAT(1, true); // nobody transmits and t != 0: stored only
    EXPECT_TRUE(trx->state(1).keyDown.load());
    EXPECT_EQ(sink.keyCalls.load(), 0);
    EXPECT_TRUE(prog.isEmpty());

    trx->setKeyer_Velkor(1, true); // shown, not keyed
    EXPECT_EQ(sink.keyCalls.load(), 0);
    trx->setKeyer_Velkor(0, true);
    EXPECT_EQ(sink.keyCalls.load(), 1);

    trx->setPtt_GUI(1, true);
    trx->setKeyer_CAT(0, true); // transmitting on 1: shown only
    EXPECT_EQ(sink.keyCalls.load(), 1);
    trx->setKeyer_CAT(1, true);
    EXPECT_EQ(sink.keyCalls.load(), 2);
    trx->setKeyer_SecondaryKey(0, true); // the secondary key acts on 0 only
    EXPECT_EQ(sink.keyCalls.load(), 2);
    EXPECT_EQ(pairs(prog), (Pairs{{1, true}, {0, true}, {0, true}, {1, true}}));
    trx->setPtt_GUI(1, false);
}

// The serial keyer's key slots run on the timer thread.
TEST_F(TrxControlTest, SecondaryKeyFromAnotherThreadReachesTheSink)
{
    mode(0, Modulation::CW);
    std::thread keyer([this] {
        for (int i = 0; i < 200; ++i) {
            trx->setKeyer_SecondaryKey(0, i % 2 == 0);
            trx->setKeyer_SecondaryKey2(0, i % 2 == 0, false);
            trx->setKeyer_SecondaryKey(0, false, i % 2 == 0);
        }
    });
    for (int i = 0; i < 50; ++i) {
        trx->setPtt_GUI(0, true);
        trx->setPtt_GUI(0, false);
    }
    keyer.join();
    EXPECT_GE(sink.keyCalls.load(), 200);
    EXPECT_GE(sink.paddleCalls.load(), 200);
    EXPECT_FALSE(trx->isMox());
}

TEST_F(TrxControlTest, DriveStoreAndHeldObjects)
{
    trx->setDrive(0, 0.5f);
    trx->setDrive(1, 0.25f);
    trx->setToneDrive(1, 0.1f);
    trx->setDrive(2, 0.9f);
    EXPECT_FLOAT_EQ(trx->drive(0), 0.5f);
    EXPECT_FLOAT_EQ(trx->drive(1), 0.25f);
    EXPECT_FLOAT_EQ(trx->drive(2), 0.0f);
    EXPECT_FLOAT_EQ(trx->toneDrive(0), 0.0f);
    EXPECT_FLOAT_EQ(trx->toneDrive(1), 0.1f);
    EXPECT_FLOAT_EQ(trx->toneDrive(7), 0.0f);
    EXPECT_EQ(trx->trxEnableControl(), enable.get());
    EXPECT_EQ(trx->keySink(), &sink);
    EXPECT_GE(QMetaType::type("SDR::CwParam"), int(QMetaType::User));
    EXPECT_GE(QMetaType::type("CwParam"), int(QMetaType::User));
}

TEST_F(TrxControlTest, ForcedReceiveEndsMoxOrToneAndSwitchesTheHostBack)
{
    mode(0, Modulation::USB);
    Spies s(trx.get());
    trx->setPtt_FootSw(0, true);
    trx->setPtt_PB(true);
    trx->forceToRx();
    EXPECT_FALSE(trx->isMox());
    EXPECT_FALSE(dsp()->isTx());
    EXPECT_EQ(flags(s.mox), (std::vector<bool>{true, false}));
    EXPECT_EQ(pairs(s.trxLock), (Pairs{{1, true}, {0, false}, {1, false}}));

    trx->setPtt_PB(false); // global requests stay set through a forced receive
    s.clear();
    trx->setTone_GUI(0, true);
    trx->forceToRx();
    EXPECT_FALSE(trx->isTone());
    EXPECT_FALSE(dsp()->isTx());
    EXPECT_FALSE(dsp()->isToneMode());
    EXPECT_EQ(flags(s.tone), (std::vector<bool>{true, false}));

    // Start and stop clear every request.
    trx->setPtt_GUI(0, true);
    QSignalSpy prog(trx.get(), qOverload<uint, bool>(&TrxControl::keyerProg));
    trx->setStart(false);
    EXPECT_FALSE(trx->state(0).pttGui);
    EXPECT_EQ(pairs(prog), (Pairs{{0, false}}));
}
