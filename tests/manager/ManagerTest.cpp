/*
 * Checks Manager through its setters, getters and signals: which value is kept, which value is
 * announced and how often. A table of cases covers the plain setters, and separate tests cover
 * index limits, table sizes, resets, meters and the exchange with other objects. The RPX state and
 * the mixer control are process-wide and outlive each Manager, so the VFO and mixer tests first
 * make sure that they ask for a value other than the current one. Spies are attached after the
 * set-up calls wherever only the call under test may count.
 */
#include "Manager.h"
#include "MixerControl.h"
#include "RpxManager.h"
#include "RpxTrxState.h"

#include "ManualClock.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Values set through this state stay there after a Manager is deleted and are seen by the tests
// that follow.
Korvane::RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }

// One row of the setter table: act runs on a new Manager while a spy listens to signal, then the
// count, the last arguments and the stored value are compared.
struct SetterCase
{
    const char* name;
    // Text made by SIGNAL(), so that signals with different parameters fit one column. A wrong
    // signature still compiles and shows only at run time.
    const char* signal;
    std::function<void(Manager&)> act;
    QVariantList lastArgs; // arguments of the last emission; empty when nothing is emitted
    // Exact number of emissions over the whole of act, including its preparing calls, not per
    // call.
    int emits;
    // Reads the value back through a getter; a null function skips this check.
    std::function<bool(Manager&)> stored;
};

} // namespace

// Limits, change-only notification and the value each signal carries.
TEST(Manager, SettersLimitCompareAndAnnounce)
{
    const std::vector<SetterCase> cases = {
        {"rf limited", SIGNAL(rfChanged(uint, double)),
            [](Manager& m) {
                // 500 is limited to 120 and announced. The second 500 becomes 120 again and equals
                // the stored value, so it is silent: the comparison comes after the limiting.
                m.setRf(0, 500.0);
                m.setRf(0, 500.0);
            },
            {0u, 120.0}, 1, [](Manager& m) { return m.rf(0) == 120.0; }},
        {"nb1 compares the request", SIGNAL(nb1ThresholdChanged(double)),
            [](Manager& m) {
                // 50 is stored as 20, but the unlimited request is what gets compared: 50 differs
                // from 20 on the second call too, so 20 is announced twice.
                m.setNb1Threshold(50.0);
                m.setNb1Threshold(50.0);
            },
            {20.0}, 2, [](Manager& m) { return m.nb1Threshold() == 20.0; }},
        {"balance every call", SIGNAL(balanceChanged(uint, uint, double)),
            [](Manager& m) {
                // No comparison at all: both calls announce 40. The value is set under second
                // index 1 and read under 0, so the two share one stored balance.
                m.setBalance(0, 1, 100.0);
                m.setBalance(0, 1, 100.0);
            },
            {0u, 1u, 40.0}, 2, [](Manager& m) { return m.balance(0, 0) == 40.0; }},
        {"volume channel 2 ignored", SIGNAL(volumeChanged(uint, uint, double)),
            [](Manager& m) { m.setVolume(0, 2, -10.0); }, {}, 0, nullptr},
        {"volume limited", SIGNAL(volumeChanged(uint, uint, double)),
            [](Manager& m) { m.setVolume(0, 1, -100.0); }, {0u, 1u, -60.0}, 1,
            [](Manager& m) { return m.volume(0, 1) == -60.0 && m.volume(0, 0) == 0.0; }},
        {"monitor volume", SIGNAL(monVolumeChanged(double)),
            [](Manager& m) { m.setMonVolume(3.0); }, {}, 0,
            [](Manager& m) { return m.monVolume() == 1.0; }},
        {"mic gain", SIGNAL(micGainChanged(uint, double)),
            [](Manager& m) { m.setMicGain(0, 90.0); }, {0u, 70.0}, 1, nullptr},
        {"band twice", SIGNAL(bandChanged(uint, uint)),
            [](Manager& m) {
                // Five bands make 0 to 4 valid. Band 3 is announced on both calls although it did
                // not change.
                m.setBands(5);
                m.setBand(0, 3);
                m.setBand(0, 3);
                // 5 is the count, one past the last index, and is ignored; band 3 stays.
                m.setBand(0, 5);
            },
            {0u, 3u}, 2, [](Manager& m) { return m.band(0) == 3; }},
        {"mode beyond transceivers", SIGNAL(modeChanged(uint, uint)),
            [](Manager& m) { m.setMode(5, 2); }, {}, 0, nullptr},
        {"mode 12 ignored", SIGNAL(modeChanged(uint, uint)), [](Manager& m) { m.setMode(0, 12); },
            {}, 0, [](Manager& m) { return m.mode(0) == 0; }},
        {"agc limit", SIGNAL(agcChanged(uint, uint)),
            [](Manager& m) {
                // The two calls together give one emission, and it carries 5; 6 is never
                // announced.
                m.setAgc(0, 6);
                m.setAgc(0, 5);
            },
            {0u, 5u}, 1, nullptr},
        {"filter either edge", SIGNAL(bandFilterChanged(uint, double, double)),
            [](Manager& m) {
                // This call is expected to be silent. Moving only the low edge in the next call is
                // enough to announce both edges.
                m.setFilter(0, 0.0, 3000.0);
                m.setFilter(0, 100.0, 3000.0);
            },
            {0u, 100.0, 3000.0}, 1, nullptr},
        {"rx IF every call", SIGNAL(ifChanged(uint, double)),
            [](Manager& m) {
                // The same 0.0 is announced twice, so receivers must accept repeats.
                m.setRxIF(0, 0.0);
                m.setRxIF(0, 0.0);
            },
            {0u, 0.0}, 2, nullptr},
        {"squelch level", SIGNAL(sqlLevelChanged(uint, double)),
            [](Manager& m) { m.setSqlLevel(0, -120.0); }, {}, 0, nullptr},
        {"rx eq level limited", SIGNAL(rxEqLevelsChanged(uint, uint, double)),
            [](Manager& m) {
                // 20 is limited to 15. Index 17 is the last one; 18 in the next call is ignored.
                m.setRxEqLevel(0, 17, 20.0);
                m.setRxEqLevel(0, 18, 1.0);
            },
            {0u, 17u, 15.0}, 1, nullptr},
        {"mon VAC every call", SIGNAL(monVacChanged(bool)), [](Manager& m) { m.setMonVac(true); },
            {true}, 1, nullptr},
        {"vox every call", SIGNAL(voxChanged(uint, bool)), [](Manager& m) { m.setVox(0, false); },
            {0u, false}, 1, nullptr},
        {"apf not stored", SIGNAL(apfChanged(uint, bool)), [](Manager& m) { m.setApf(0, true); },
            {0u, true}, 1, [](Manager& m) { return !m.apf(0); }},
        {"active transceivers", SIGNAL(activeTranceiverChanged(uint)),
            [](Manager& m) {
                // With two transceivers the accepted counts are 1 and 2, so 0 and 3 are ignored
                // and only the last call announces.
                m.setTranceivers(2);
                m.setActiveTranceivers(0);
                m.setActiveTranceivers(3);
                m.setActiveTranceivers(2);
            },
            {2u}, 1, nullptr},
        {"ext ctrl outside table", SIGNAL(extCtrlStateChangedTX(uint, uint, bool)),
            [](Manager& m) {
                // Each call breaks one bound: first the row index 1, then the column index 7.
                m.setExtCtrlTX(1, 0, true);
                m.setExtCtrlTX(0, 7, true);
            },
            {}, 0, nullptr},
        {"root OF 4 ignored", SIGNAL(rootOfChanged(uint, double)),
            [](Manager& m) { m.setRootOF(4, 1.0); }, {}, 0,
            [](Manager& m) { return m.rootOF(4) == 0.0; }},
        {"root OF unchanged", SIGNAL(rootOfChanged(uint, double)),
            [](Manager& m) { m.setRootOF(3, 2.5); }, {}, 0, nullptr},
        {"root OF changed", SIGNAL(rootOfChanged(uint, double)),
            [](Manager& m) { m.setRootOF(3, 3.0); }, {3u, 3.0}, 1, nullptr},
        {"root preamp shared by bands", SIGNAL(rootPreampCorrectionChanged(uint, uint, double)),
            [](Manager& m) {
                // Set under first index 2 and read back under 7: the correction is kept only per
                // second index. Second index 12 lies outside the table and is ignored.
                m.setRootPreampCorrection(2, 5, 1.0);
                m.setRootPreampCorrection(2, 12, 1.0);
            },
            {2u, 5u, 1.0}, 1, [](Manager& m) { return m.rootPreampCorrection(7, 5) == 1.0; }},
    };
    for (const auto& c : cases) {
        // A new Manager for each row keeps the rows independent of their order.
        Manager m;
        QSignalSpy spy(&m, c.signal);
        // A spy on an unknown signature records nothing, so without this check the rows that
        // expect no emission would pass wrongly.
        ASSERT_TRUE(spy.isValid()) << c.name;
        c.act(m);
        EXPECT_EQ(spy.count(), c.emits) << c.name;
        // A wrong count above does not stop the test, so last() must be kept from an empty spy.
        if (!c.lastArgs.isEmpty() && !spy.isEmpty()) {
            const QVariantList last = spy.last();
            ASSERT_EQ(last.size(), c.lastArgs.size()) << c.name;
            // Comparing as double lets one check serve uint, bool and double arguments; true
            // becomes 1.0.
            for (int i = 0; i < last.size(); ++i)
                EXPECT_EQ(last.at(i).toDouble(), c.lastArgs.at(i).toDouble())
                    << c.name << " arg " << i;
        }
        if (c.stored) {
            EXPECT_TRUE(c.stored(m)) << c.name;
        }
    }
}

// Index setters store at most the last entry (0 for an empty list); the antenna signals still
// carry the requested index.
TEST(Manager, IndexSettersStoreAValidIndex)
{
    Manager m;
    m.setRxAntCount(2);
    QSignalSpy ant(&m, &DeviceManagerAbstract::rxAntSwChanged);
    // With two antennas 5 is stored as 1. The repeat is silent because the limited index is
    // compared with the stored one.
    m.setRxAntSw(5);
    m.setRxAntSw(5);
    ASSERT_EQ(ant.count(), 1);
    EXPECT_EQ(ant.at(0).at(0).toUInt(), 5u);
    EXPECT_EQ(m.rxAntSw(), 1u);

    QSignalSpy vhf(&m, &DeviceManagerAbstract::txVhfAntSwChanged);
    m.setTxVhfAntSw(3); // no VHF antenna: stays 0
    EXPECT_EQ(vhf.count(), 0);
    EXPECT_EQ(m.txVhfAntSw(), 0u);

    m.setSampleRateCount(4);
    QSignalSpy rate(&m, &DeviceManagerAbstract::sampleRateIndexChanged);
    // Four rates make 3 the last index. Unlike the antenna signals, this one carries the limited
    // index, not the requested 9.
    m.setSampleRateIndex(9);
    ASSERT_EQ(rate.count(), 1);
    EXPECT_EQ(rate.at(0).at(0).toUInt(), 3u);
    EXPECT_EQ(m.sampleRateIndex(), 3u);

    m.setSampleRateList({48000.0, 96000.0});
    EXPECT_EQ(m.sampleRateValue(1), 96000.0);
    // An index past the two listed rates gives 0.0.
    EXPECT_EQ(m.sampleRateValue(2), 0.0);
}

// A new Manager has one transceiver and one band, so index 1 is the first one outside. The neutral
// value depends on the getter: -1 for band, mode and AGC, -120 for the squelch level, zero or
// false for the others tried here.
TEST(Manager, NeutralGettersBeyondTheTables)
{
    Manager m;
    EXPECT_EQ(m.band(1), -1);
    EXPECT_EQ(m.mode(1), -1);
    EXPECT_EQ(m.agc(1), -1);
    EXPECT_EQ(m.sqlLevel(1), -120.0);
    EXPECT_EQ(m.rf(1), 0.0);
    EXPECT_EQ(m.balance(1, 0), 0.0);
    EXPECT_FALSE(m.split(1));
    EXPECT_EQ(m.micId(1), 0u);
    EXPECT_EQ(m.sensorSMeter(1, 0), 0.0);
    EXPECT_EQ(m.rxEqLevel(0, 18), 0.0);
    EXPECT_FALSE(m.extCtrlRX(0, 7));
    EXPECT_EQ(m.rootPowerCorrection(1), 0.0);
    EXPECT_EQ(m.rootPowerCorrection(0), 0.4);
    // Twelve modes make 11 the last valid one, which is why the setter table expects mode 12 to be
    // ignored.
    EXPECT_EQ(m.modes(), 12u);
}

// A fresh manager has one VOX-threshold entry; setTranceivers makes ten.
TEST(Manager, VoxThresholdTableIsBoundedByItsSize)
{
    Manager m;
    QSignalSpy spy(&m, &DeviceManagerAbstract::voxThresholdChanged);
    m.setVoxThreshold(5, -10);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(m.voxThreshold(5), 0);
    m.setVoxThreshold(0, -10);
    EXPECT_EQ(spy.count(), 1);

    m.setTranceivers(1);
    // One transceiver, yet index 9 is valid: this table has ten entries whatever the transceiver
    // count. Index 10 reads as 0.
    m.setVoxThreshold(9, -20);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).toUInt(), 9u);
    EXPECT_EQ(m.voxThreshold(9), -20);
    EXPECT_EQ(m.voxThreshold(10), 0);
}

// Each value is first moved away from its default, since a reset could not be seen otherwise.
TEST(Manager, SetTranceiversResetsSilently)
{
    Manager m;
    // Needed for band index 2 in setExtCtrlRX below; that write has to land for the later check to
    // mean anything.
    m.setBands(3);
    m.setRf(0, 50.0);
    m.setSqlLevel(0, -50.0);
    m.setComp(true);
    m.setRit(0, true);
    m.setExtCtrlRX(2, 1, true);
    m.setRootOF(0, 1.0);
    m.setSMeter(0, 1, -73.0);
    QVector<float> x{7.0e6f};
    QVector<float> y{-3.0f};
    m.setSpectrumMaxVector(x, y);
    m.setTxAgcEnable(false);

    // Attached only now, so the changes made above are not counted.
    QSignalSpy any(&m, &DeviceManagerAbstract::rfChanged);
    QSignalSpy comp(&m, &DeviceManagerAbstract::compChanged);
    m.setTranceivers(2);
    EXPECT_EQ(any.count() + comp.count(), 0);
    EXPECT_EQ(m.tranceivers(), 2u);
    // Transceiver 1 is new and transceiver 0 was changed; both must show the same defaults.
    for (uint t = 0; t < 2; ++t) {
        EXPECT_EQ(m.rf(t), 100.0);
        EXPECT_EQ(m.agc(t), 1);
        EXPECT_EQ(m.highFilter(t), 3000.0);
        EXPECT_EQ(m.osc(t), 1800000.0);
        EXPECT_EQ(m.sqlLevel(t), -120.0);
        EXPECT_FALSE(m.rit(t));
        EXPECT_EQ(m.sensorSMeter(t, 1), 0.0);
    }
    for (uint i = 0; i < 10; ++i)
        EXPECT_EQ(m.voxThreshold(i), -40);
    EXPECT_FALSE(m.comp());
    EXPECT_FALSE(m.extCtrlRX(2, 1));
    EXPECT_EQ(m.rootOF(0), 2.5);
    EXPECT_TRUE(m.getFreqVector().isEmpty());
    EXPECT_TRUE(m.getAmplitudeVector().isEmpty());
    EXPECT_FALSE(m.txAgcEnable()); // interface values are never reset
}

// Lowering the microphone count must not leave a transceiver on a microphone that is gone:
// transceiver 1 uses microphone 2, falls back to 0 and is announced, while transceiver 0 gives no
// signal.
TEST(Manager, MicCountResetsOutOfRangeMicrophones)
{
    Manager m;
    m.setTranceivers(2);
    m.setMicId(1, 2);
    QSignalSpy spy(&m, &DeviceManagerAbstract::micIdChanged);
    m.setMicCount(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(spy.at(0).at(1).toUInt(), 0u);
    EXPECT_EQ(m.micId(1), 0u);
}

// The power corrections have one entry per band, new ones starting at 0.4; the control table is
// sized by bands and bits.
TEST(Manager, BandsResizeCalibrationAndControlTables)
{
    Manager m;
    m.setBands(5);
    EXPECT_EQ(m.rootPowerCorrection(4), 0.4);
    EXPECT_EQ(m.rootPowerCorrection(5), 0.0);

    QSignalSpy spy(&m, &DeviceManagerAbstract::rootPowerCorrectionChanged);
    // Only the second of these calls announces: 0.4 is already stored, and index 5 is past the
    // last band.
    m.setRootPowerCorrection(4, 0.4);
    m.setRootPowerCorrection(4, 0.5);
    m.setRootPowerCorrection(5, 0.5);
    EXPECT_EQ(spy.count(), 1);

    m.setExtCtrlBitCount(2);
    m.setExtCtrlRX(4, 1, true);
    EXPECT_TRUE(m.extCtrlRX(4, 1));
    // A new bit count clears the control table: the bit at (4, 1) is lost although its position is
    // still valid.
    m.setExtCtrlBitCount(3);
    EXPECT_FALSE(m.extCtrlRX(4, 1));
}

TEST(Manager, MetersStandAndSpectrumMaximum)
{
    Manager m;
    // Sensor 2 is not stored and reads as 0, while sensor 1 keeps its value.
    m.setSMeter(0, 2, -73.0);
    EXPECT_EQ(m.sensorSMeter(0, 2), 0.0);
    m.setSMeter(0, 1, -73.0);
    EXPECT_EQ(m.sensorSMeter(0, 1), -73.0);

    EXPECT_NE(m.stand(), nullptr);
    EXPECT_TRUE(m.hidDeviceList().isEmpty());
    // The device list is empty, so index 0 names no device: the call succeeds with false as first
    // argument and fails with true.
    EXPECT_TRUE(m.openHidDevice(false, 0));
    EXPECT_FALSE(m.openHidDevice(true, 0));

    // The panorama answers findMaximum by handing over the points near its peak.
    QObject::connect(&m, &DeviceManagerAbstract::signalfindMaximum, [&m](int) {
        // Left empty on purpose while y has three points: the two vectors are stored without
        // needing equal lengths.
        QVector<float> x;
        QVector<float> y{-10.0f, -3.5f, -12.0f};
        m.setSpectrumMaxVector(x, y);
    });
    // The lambda is called directly, so both vectors are filled when this returns. The chosen
    // amplitudes are exact as float, so they compare equal after widening to double.
    m.findMaximum(0);
    EXPECT_TRUE(m.getFreqVector().isEmpty());
    EXPECT_EQ(m.getAmplitudeVector(), (QVector<double>{-10.0, -3.5, -12.0}));
}

TEST(Manager, MixerModeGoesToTheMixerControl)
{
    // The mixer control is process-wide: start from a mode other than the one asked for.
    MixerControl::instance()->setMode(MixerControl::MixerMode(1));
    Manager m;
    // 2 differs from the starting mode 1, so a request passed on by mistake would show in the next
    // check.
    m.setMixerMode(2); // no mixer control set: nothing happens
    EXPECT_EQ(MixerControl::instance()->mode(), MixerControl::MixerMode(1));
    m.mixerControl = MixerControl::instance();
    QSignalSpy spy(MixerControl::instance(), &MixerControl::modeChanged);
    m.setMixerMode(3);
    // The repeated mode must not make the mixer control announce again.
    m.setMixerMode(3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(MixerControl::instance()->mode(), MixerControl::MixerMode(3));
}

// The preamplifier is mirrored through the RPX state; each exchange ends after one pass.
TEST(Manager, PreampMirroring)
{
    Manager m;
    QSignalSpy steps(&m, &DeviceManagerAbstract::preampChanged);
    // The step goes on to the RPX state, and its echo must not be announced a second time.
    m.setPreamp(2);
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(rpx()->preamp(), 2);

    // The other direction: a change made in the RPX state reaches the Manager and is announced
    // once.
    rpx()->setPreamp(3);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.last().at(0).toUInt(), 3u);
    EXPECT_EQ(m.preamp(), 3);
    rpx()->setPreamp(-1); // negative steps are ignored
    EXPECT_EQ(m.preamp(), 3);

    m.variablePreamp = true;
    QSignalSpy values(&m, &DeviceManagerAbstract::preampValueChanged);
    // The RPX state keeps whole steps: 4.7 becomes 4 there and comes back as 4.0, which gives two
    // announcements for one call.
    m.setVariablePreampValue(4.7f);
    // The truncated echo is nested inside the first announcement, so it reaches later
    // receivers first.
    ASSERT_EQ(values.count(), 2);
    EXPECT_FLOAT_EQ(values.at(0).at(0).toFloat(), 4.0f);
    EXPECT_FLOAT_EQ(values.at(1).at(0).toFloat(), 4.7f);
    EXPECT_EQ(rpx()->preamp(), 4);
}

// The RPX state outlives the Manager, so the connection between them must end with it.
// QObject::disconnect returns false when it finds nothing to disconnect, which is how the last
// check proves this.
TEST(Manager, PreampMirrorEndsWithTheManager)
{
    auto* m = new Manager;
    QPointer<Manager> guard(m);
    delete m;
    // Adding 7 guarantees a real change, so a setter that skips equal values would still emit.
    rpx()->setPreamp(rpx()->preamp() + 7); // must not reach the deleted manager
    EXPECT_TRUE(guard.isNull());

    // No Manager is left, so nothing may still listen to the RPX state's preamplifier.
    EXPECT_FALSE(
        QObject::disconnect(rpx(), &Korvane::RpxTrxState::preampChanged, nullptr, nullptr));
}

TEST(Manager, VfoAndMoxLiveInTheRpxState)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    Manager m;
    // Moves the manual time past the RPX state's hold-off before the first VFO request, without a
    // real wait.
    clock.advance(Korvane::RpxTrxState::vfoHoldOffMs);

    // The RPX state is process-wide and keeps the VFO of an earlier test: ask for another one.
    const double target = m.vfo(0, 0) == 7100000.0 ? 7200000.0 : 7100000.0;
    QSignalSpy vfo(&m, &DeviceManagerAbstract::vfoChanged);
    // The fraction is cut off, not rounded: 7100000.9 is kept and announced as 7100000.
    m.setVfo(0, 0, target + 0.9);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toDouble(), target);
    EXPECT_EQ(m.vfo(0, 0), target);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not a number, infinite, or finite but beyond any 64-bit integer: each must leave the VFO
    // unchanged and unannounced.
    for (double bad : {nan, std::numeric_limits<double>::infinity(), 1e30, -1e30})
        m.setVfo(0, 0, bad);
    EXPECT_EQ(vfo.count(), 1);
    EXPECT_EQ(m.vfo(0, 0), target);

    QSignalSpy mox(&m, &DeviceManagerAbstract::moxChanged);
    m.setMox(1, true); // beyond the transceiver count
    EXPECT_EQ(mox.count(), 0);
    RpxManager::instance()->trxState()->setTxEnable(0, true);
    m.setMox(0, true);
    ASSERT_EQ(mox.count(), 1);
    EXPECT_TRUE(m.mox(0));
    EXPECT_FALSE(m.mox(1));
    // Switching off is announced too, which brings the count to 2, and the RPX state must agree.
    m.setMox(0, false);
    EXPECT_EQ(mox.count(), 2);
    EXPECT_FALSE(rpx()->trx(0));
}
