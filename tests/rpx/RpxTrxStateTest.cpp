#include "RpxTrxState.h"

#include "ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using Korvane::RpxTrxState;

namespace {

// A state whose construction hold-off has passed, on a clock the test steps.
class RpxState : public ::testing::Test
{
protected:
    RpxState()
        : scoped(&clock)
    {
        clock.advance(RpxTrxState::vfoHoldOffMs);
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped;
    RpxTrxState state{false};
};

} // namespace

TEST(RpxTrxStateHoldOff, ArmedAtConstruction)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    RpxTrxState state(false);
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);

    clock.advance(99);
    state.setVfo(0, 0, 1810000);
    EXPECT_EQ(vfo.count(), 0);
    clock.advance(1);
    state.setVfo(0, 0, 1810000);
    EXPECT_EQ(vfo.count(), 1);
}

struct VfoCase
{
    const char* name;
    double dds;
    qlonglong request;
    qlonglong ddsAfter;
    qlonglong ifAfter;
};

// The channel-0 rule with S = 48000 (window 19200) and its worked numbers.
TEST_F(RpxState, Channel0VfoMovesIfOrDds)
{
    const VfoCase cases[] = {
        {"inside the window", 7000000, 7010000, 7000000, 10000},
        {"above, near", 7000000, 7100000, 7080800, 19200},
        {"below, near", 7000000, 6950000, 6969200, -19200},
        {"far away", 1800000, 7100000, 7100000, 0},
        {"clamped to the upper limit", 29990000, 45000000, 29990000, 10000},
    };
    for (const auto& c : cases) {
        RpxTrxState s(false);
        clock.advance(RpxTrxState::vfoHoldOffMs);
        s.setDdsFreq(0, c.dds);
        std::vector<QString> order;
        QObject::connect(&s, &RpxTrxState::ddsFreqChanged, [&] { order.push_back("dds"); });
        QObject::connect(&s, &RpxTrxState::ifFreqChanged, [&] { order.push_back("if"); });
        QObject::connect(&s, &RpxTrxState::vfoChanged, [&](uint, uint, qlonglong hz) {
            order.push_back("vfo");
            EXPECT_EQ(hz, c.ddsAfter + c.ifAfter) << c.name;
        });
        s.setVfo(0, 0, c.request);
        EXPECT_EQ(qlonglong(s.ddsFreq(0)), c.ddsAfter) << c.name;
        EXPECT_EQ(qlonglong(s.ifFreq(0, 0)), c.ifAfter) << c.name;
        EXPECT_EQ(qlonglong(s.vfo(0, 0)), c.ddsAfter + c.ifAfter) << c.name;
        ASSERT_FALSE(order.empty()) << c.name;
        EXPECT_EQ(order.back(), "vfo") << c.name;
    }
}

TEST_F(RpxState, Channel1MovesOnlyItsIf)
{
    state.setVfo(0, 1, 25000000);
    EXPECT_EQ(state.ddsFreq(0), 1800000.0);
    EXPECT_EQ(state.ifFreq(0, 1), 23200000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 0.0);
    EXPECT_EQ(state.vfo(0, 1), 25000000.0);
}

TEST_F(RpxState, PublishedVfoHoldsOffItsOwnChannel)
{
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    state.setIfFreq(0, 0, 5000);
    state.emitVfo(0, 0);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toLongLong(), 1805000);

    state.setVfo(0, 0, 1806000); // within 100 ms of the publication: ignored
    state.setVfo(0, 1, 1807000); // another channel: accepted
    EXPECT_EQ(vfo.count(), 2);
    EXPECT_EQ(state.vfo(0, 0), 1805000.0);

    clock.advance(RpxTrxState::vfoHoldOffMs);
    state.setVfo(0, 0, 1806000);
    EXPECT_EQ(state.vfo(0, 0), 1806000.0);

    state.setVfo(1, 0, 1806000); // beyond the transceiver count
    state.setVfo(0, 2, 1806000); // no channel 2
    EXPECT_EQ(vfo.count(), 3);
}

TEST_F(RpxState, TransmitFlags)
{
    QSignalSpy trx(&state, &RpxTrxState::trxChanged);
    EXPECT_FALSE(state.setTrx(0, false));
    EXPECT_FALSE(state.setTrx(1, true));
    EXPECT_EQ(state.transmittingTrx(), -1);

    state.setModulation(0, "DRM");
    EXPECT_EQ(state.modulation(0), "drm");
    EXPECT_FALSE(state.setTrx(0, true));
    state.setModulation(0, "fm"); // not a known name: ignored
    EXPECT_EQ(state.modulation(0), "drm");
    state.setModulation(0, "usb");
    EXPECT_TRUE(state.setTrx(0, true));
    EXPECT_TRUE(state.trx(0));
    EXPECT_EQ(trx.count(), 1);

    state.setTrxCount(2);
    EXPECT_TRUE(state.setTrx(1, true));
    EXPECT_TRUE(state.setTrx(0, false));
    EXPECT_EQ(state.transmittingTrx(), 1);
}

TEST_F(RpxState, CountsPreampAndLimits)
{
    QSignalSpy count(&state, &RpxTrxState::trxCountChanged);
    state.setTrxCount(0);
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(state.trxCount(), 1u);
    state.setTrxCount(RpxTrxState::maxTrxCount + 1);
    EXPECT_EQ(state.trxCount(), 1u);
    state.setTrxCount(2);
    EXPECT_EQ(count.count(), 1);

    QSignalSpy preamp(&state, &RpxTrxState::preampChanged);
    state.setPreamp(0);
    state.setPreamp(4);
    state.setPreamp(4);
    EXPECT_EQ(preamp.count(), 1);

    state.setVfoLimits(100000, 60000000);
    state.setVfo(0, 0, 50);
    EXPECT_EQ(state.vfo(0, 0), 100000.0);

    QSignalSpy rate(&state, &RpxTrxState::sampleRateChanged);
    state.setSampleRate(48000.0);
    state.setSampleRate(96000.0);
    EXPECT_EQ(rate.count(), 1);
}

// Frequencies from panels and RPX clients are not trusted to be numbers or to fit 64 bits.
TEST_F(RpxState, FrequenciesThatAreNotNumbersOrTooLargeAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QSignalSpy dds(&state, &RpxTrxState::ddsFreqChanged);
    QSignalSpy ifs(&state, &RpxTrxState::ifFreqChanged);
    for (double bad : {nan, inf, 1e30, 9007199254740992.0}) {
        state.setDdsFreq(0, bad);
        state.setIfFreq(0, 0, bad);
        state.setIfFreq(0, 1, -bad);
    }
    EXPECT_EQ(dds.count(), 0);
    EXPECT_EQ(ifs.count(), 0);
    EXPECT_EQ(state.ddsFreq(0), 1800000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 0.0);
    EXPECT_EQ(state.ifFreq(0, 1), 0.0);

    state.setDdsFreq(0, 9007199254740991.0); // the largest accepted
    state.setIfFreq(0, 1, -9007199254740991.0);
    EXPECT_EQ(dds.count(), 1);
    EXPECT_EQ(ifs.count(), 1);

    // A sample rate that is not a positive number is refused: the window stays.
    state.setDdsFreq(0, 7000000.0);
    for (double bad : {nan, inf, 0.0, -48000.0})
        state.setSampleRate(bad);
    EXPECT_EQ(state.sampleRate(), 48000.0);
    state.setVfo(0, 0, 7000100);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 100.0);
}

// Limits the VFO arithmetic cannot keep: min above max, or a limit at or beyond 2^53 Hz.
TEST_F(RpxState, VfoLimitsRefuseWhatTheArithmeticCannotHold)
{
    constexpr qint64 two53 = qint64(1) << 53;
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    struct Case
    {
        qint64 min;
        qint64 max;
        bool taken;
    };
    const Case cases[] = {
        {100000, 60000000, true},  {5000000, 5000000, true},   {60000000, 100000, false},
        {0, two53 - 1, true},      {0, two53, false},          {0, big, false},
        {-two53 + 1, 0, true},     {-two53, 0, false},         {std::numeric_limits<qint64>::min(), big, false},
        {two53, two53, false},
    };
    QSignalSpy limits(&state, &RpxTrxState::vfoLimitsChanged);
    for (const Case& c : cases) {
        const qint64 min = state.vfoMin();
        const qint64 max = state.vfoMax();
        const int before = limits.count();
        state.setVfoLimits(c.min, c.max);
        EXPECT_EQ(state.vfoMin(), c.taken ? c.min : min) << c.min << ".." << c.max;
        EXPECT_EQ(state.vfoMax(), c.taken ? c.max : max) << c.min << ".." << c.max;
        EXPECT_EQ(limits.count() - before, c.taken && (c.min != min || c.max != max) ? 1 : 0)
            << c.min << ".." << c.max;
    }

    // A request far beyond the widest accepted limit stays within it, and so does the VFO.
    state.setVfoLimits(0, two53 - 1);
    state.setVfo(0, 0, big);
    EXPECT_EQ(qint64(state.vfo(0, 0)), two53 - 1);
    EXPECT_EQ(qint64(state.ddsFreq(0)), two53 - 1);
}

// setVfo2 moves the DDS under a fixed channel-0 offset (channel 1: its own offset) and leaves
// the published VFO to emitVfo.
TEST_F(RpxState, Vfo2MovesDdsOrChannel1OffsetAndPublishesNothing)
{
    state.setIfFreq(0, 0, 5000);
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    QSignalSpy dds(&state, &RpxTrxState::ddsFreqChanged);
    QSignalSpy ifs(&state, &RpxTrxState::ifFreqChanged);

    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 5000.0);
    EXPECT_EQ(dds.count(), 1);
    EXPECT_EQ(ifs.count(), 0);

    state.setVfo2(0, 1, 7150000);
    EXPECT_EQ(state.ifFreq(0, 1), 150000.0);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(ifs.count(), 1);
    EXPECT_EQ(vfo.count(), 0);
    EXPECT_EQ(state.vfo(0, 0), 0.0); // nothing stored until published

    // Clamped to the upper limit like setVfo.
    state.setVfo2(0, 0, 45000000);
    EXPECT_EQ(state.ddsFreq(0), 30000000.0 - 5000.0);

    // The panorama publishes; then the hold-off of that channel covers setVfo2 too.
    state.emitVfo(0, 0);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toLongLong(), 30000000);
    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 30000000.0 - 5000.0);
    state.setVfo2(0, 1, 7200000); // the other channel is free
    EXPECT_EQ(state.ifFreq(0, 1), 7200000.0 - (30000000.0 - 5000.0));
    clock.advance(RpxTrxState::vfoHoldOffMs);
    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);

    // Out of range indices change nothing.
    state.setVfo2(1, 0, 7005000);
    state.setVfo2(0, 2, 7005000);
    EXPECT_EQ(dds.count(), 3);
}

// Only a publication arms the hold-off: setVfo's own changes may follow each other at once.
TEST_F(RpxState, SetVfoDoesNotArmTheHoldOff)
{
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    const qlonglong steps[] = {1801000, 1802000, 1790000, 7000000};
    for (qlonglong hz : steps) {
        state.setVfo(0, 0, hz);
        EXPECT_EQ(qlonglong(state.vfo(0, 0)), hz);
    }
    state.setVfo(0, 1, 1850000);
    state.setVfo(0, 1, 1860000);
    EXPECT_EQ(state.vfo(0, 1), 1860000.0);
    EXPECT_EQ(vfo.count(), 6);
}
