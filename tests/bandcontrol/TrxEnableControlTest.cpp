/*
 * Checks how TrxEnableControl works out each transceiver's transmit frequency and whether
 * transmitting there is allowed. The frequency is that of channel 0 plus XIT, or that of channel 1
 * without XIT when split is on, with the channel's down-converter offset added. The result goes
 * through the band test, which generator mode overrides. The trxEnable signal also takes the
 * radio's permission into account, whereas isTxAllowed leaves it out.
 */
#include "BandPlanFixture.h"
#include "TrxEnableControl.h"

#include <QSignalSpy>

namespace {

using TrxEnableTest = BandPlanFixture;

// The last trxEnable state reported for transceiver t.
bool lastState(const QSignalSpy& spy, uint t)
{
    // Searches from the newest report back, because both transceivers report through the same
    // signal: argument 0 is the transceiver, argument 1 the state.
    for (int i = spy.size() - 1; i >= 0; --i) {
        if (spy.at(i).at(0).toUInt() == t)
            return spy.at(i).at(1).toBool();
    }
    // Fails the test explicitly, since the false returned below would satisfy a caller that
    // expects false.
    ADD_FAILURE() << "no report for transceiver " << t;
    return false;
}

} // namespace

TEST_F(TrxEnableTest, BandEdgesAreInsideAndEveryEvaluationIsReported)
{
    TrxEnableControl control(functions.get());
    QSignalSpy enable(&control, &TrxEnableControl::trxEnable);
    QSignalSpy changed(&control, &TrxEnableControl::changedTxFreq);
    const auto b40 = band("40M");

    struct Case
    {
        double hz;
        bool inside;
    };
    // Both edges belong to the band, and 1 Hz beyond either is outside. The edges come from the
    // band plan, so the cases follow it.
    const Case cases[] = {{double(b40.lower), true}, {double(b40.upper), true},
        {double(b40.lower) - 1.0, false}, {double(b40.upper) + 1.0, false}, {7.1e6, true},
        {5.0e6, false}, {435e6, false}};
    for (const Case& c : cases) {
        control.setFreq(0, 0, c.hz);
        EXPECT_EQ(lastState(enable, 0), c.inside) << c.hz;
        EXPECT_EQ(control.isTxAllowed(0), c.inside) << c.hz;
        EXPECT_EQ(control.txFreq(0), c.hz);
    }
    // One report of each kind per setFreq, also where the state stays the same, as with the two
    // outside cases in a row.
    EXPECT_EQ(enable.size(), int(std::size(cases)));
    EXPECT_EQ(changed.size(), int(std::size(cases)));

    // The same value again is evaluated and reported again.
    control.setFreq(0, 0, 7.1e6);
    control.setFreq(0, 0, 7.1e6);
    EXPECT_EQ(enable.size(), int(std::size(cases)) + 2);
}

TEST_F(TrxEnableTest, SplitTakesChannelOneAndXitOnlyWithoutSplit)
{
    TrxEnableControl control(functions.get());
    QSignalSpy enable(&control, &TrxEnableControl::trxEnable);
    control.setFreq(1, 0, 14.2e6);
    control.setFreq(1, 1, 5.0e6);
    control.setXit(1, 500.0);
    EXPECT_TRUE(lastState(enable, 1));
    // 14.2 MHz + 500 Hz = 14,200,500 Hz; channel 1 at 5.0 MHz plays no part while split is off.
    EXPECT_EQ(control.txFreq(1), 14.2e6 + 500.0);

    control.setSplit(1, true);
    EXPECT_FALSE(lastState(enable, 1)) << "channel 1 is outside every band";
    EXPECT_EQ(control.txFreq(1), 5.0e6) << "no XIT on channel 1";
    control.setDownConverter(1, 1, 2.1e6);
    EXPECT_TRUE(lastState(enable, 1)) << "5.0 + 2.1 MHz is in 40 m";
    EXPECT_EQ(control.txFreq(1), 7.1e6);

    // The band test takes the frequency that is transmitted: an XIT that moves it past a band
    // edge forbids transmitting, one that brings it back inside permits it again.
    control.setSplit(1, false);
    const double upper = double(band("20M").upper);
    control.setFreq(1, 0, upper - 1000.0);
    // upper - 1000 + 10000 lies 9 kHz above the band, although the tuned frequency is inside it.
    control.setXit(1, 10000.0);
    EXPECT_FALSE(lastState(enable, 1));
    EXPECT_FALSE(control.isTxAllowed(1));
    // upper - 1000 - 1000 lies 2 kHz inside again.
    control.setXit(1, -1000.0);
    EXPECT_TRUE(lastState(enable, 1));
    // The XIT of -1000 Hz is still set: lower + 500 - 1000 is 500 Hz below the band.
    control.setFreq(1, 0, double(band("20M").lower) + 500.0);
    EXPECT_FALSE(lastState(enable, 1)) << "500 Hz inside the edge, 1 kHz XIT below it";
}

TEST_F(TrxEnableTest, PermissionAndGeneratorMode)
{
    TrxEnableControl control(functions.get());
    control.setFreq(0, 0, 7.1e6);
    control.setFreq(1, 0, 5.0e6);
    // Attached after tuning, so the counts below start at zero.
    QSignalSpy enable(&control, &TrxEnableControl::trxEnable);

    control.setTxPermitted(false);
    ASSERT_EQ(enable.size(), 2) << "both transceivers re-evaluated";
    EXPECT_FALSE(lastState(enable, 0)) << "in a band, but the radio forbids it";
    EXPECT_TRUE(control.isTxAllowed(0)) << "the transmit switch still sees the band test";
    EXPECT_FALSE(control.isTxAllowed(1));

    control.setTxPermitted(true);
    control.setGenTx(true);
    // Each of the three switches so far re-evaluated both transceivers: 3 * 2 = 6 reports.
    ASSERT_EQ(enable.size(), 6);
    EXPECT_TRUE(lastState(enable, 0));
    EXPECT_TRUE(lastState(enable, 1)) << "generator mode allows any frequency";
    EXPECT_TRUE(control.isTxAllowed(1));

    // Transceiver 1 is still at 5.0 MHz, so the band test forbids it again.
    control.setGenTx(false);
    EXPECT_FALSE(lastState(enable, 1));
}

// Indices beyond the two transceivers and two channels change nothing and read as nothing.
TEST_F(TrxEnableTest, IndicesOutOfRangeAreIgnored)
{
    TrxEnableControl control(functions.get());
    // A valid frequency set before the spies, to show below that the ignored calls leave it alone.
    control.setFreq(0, 0, 7.1e6);
    QSignalSpy enable(&control, &TrxEnableControl::trxEnable);
    QSignalSpy changed(&control, &TrxEnableControl::changedTxFreq);
    control.setFreq(2, 0, 14.2e6);
    control.setFreq(0, 2, 14.2e6);
    control.setFreq(0, -1, 14.2e6);
    control.setDownConverter(0, 2, 1e6);
    control.setDownConverter(5, 0, 1e6);
    control.setXit(2, 100.0);
    control.setSplit(7, true);
    // Even a direct update sends no report for an index out of range.
    control.update(2);
    control.update(-1);
    EXPECT_EQ(enable.size(), 0);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(control.txFreq(0), 7.1e6);
    EXPECT_EQ(control.txFreq(2), 0.0);
    EXPECT_FALSE(control.isTxAllowed(2));
    EXPECT_FALSE(control.isTxAllowed(uint(-1)));
}

TEST(TrxEnable, EmptyBandListAllowsOnlyGeneratorMode)
{
    // Built by the constructor instead of create(), which leaves the band list empty; it must
    // outlive the control that points to it.
    FunctionsMarlet2DX none(1, 2, 39062.5, 39062.5, 36000, 36000);
    ASSERT_TRUE(none.amateurBands().isEmpty());
    TrxEnableControl control(&none);
    QSignalSpy enable(&control, &TrxEnableControl::trxEnable);
    control.setFreq(0, 0, 7.1e6);
    EXPECT_FALSE(lastState(enable, 0));
    EXPECT_FALSE(control.isTxAllowed(0));
    control.setGenTx(true);
    EXPECT_TRUE(lastState(enable, 0));
    EXPECT_TRUE(control.isTxAllowed(0));
}
