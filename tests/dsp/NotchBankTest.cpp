// IQ notch bank: depth at the notch against the one-pole DC blocker's response, tones elsewhere
// untouched, notches beyond the band skipped, and the setters' limits.
#include "BlockTestUtil.h"
#include "IQNotchFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

using namespace blocktest;

namespace {

// |1 - e^{-jw}| / |1 - R e^{-jw}| of the blocker for a tone 'distance' Hz from the notch.
double blockerGain(double distance, double halfWidth)
{
    const float c = float(1000.0 / (halfWidth * 2.0 * kPi));
    const double R = std::exp(-1000.0 / (double(c) * kRate));
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * distance / kRate);
    return std::abs(1.0 - z) / std::abs(1.0 - R * z);
}

// Amplitude of a unit tone at 'hz' after the bank, in blocks of 200.
double through(IQNotchFilter& bank, double hz)
{
    auto t = tone(80000, hz / kRate);
    for (int b = 0; b < 80000; b += 200)
        bank.process(t.data() + b, 200);
    return std::abs(project(t, hz / kRate, 40000, 80000));
}

IQNotchFilter bankAt(double centre, double notch)
{
    IQNotchFilter bank(8);
    bank.setCentre(centre);
    bank.setNotchFrequency(2, notch);
    bank.setNotchEnabled(2, true);
    bank.setEnabled(true);
    return bank;
}

} // namespace

TEST(IQNotchFilter, DeepAtItsFrequencyAndFlatElsewhere)
{
    // Notch at +1000 Hz from the centre; tones at and around it.
    for (double offset : {1000.0, 1050.0, 1100.0, 1300.0, 3000.0, -1000.0, 12000.0}) {
        IQNotchFilter bank = bankAt(7000000.0, 7001000.0);
        const double got = through(bank, offset);
        const double want = blockerGain(offset - 1000.0, 100.0);
        SCOPED_TRACE(offset);
        if (offset == 1000.0)
            EXPECT_LT(dB(got), -60.0);
        else
            EXPECT_NEAR(dB(got), dB(want), 0.05);
    }
    IQNotchFilter bank = bankAt(7000000.0, 7001000.0);
    EXPECT_NEAR(bank.notch(2).offset, 1000.0, 1e-9);
    EXPECT_TRUE(bank.notch(2).inBand);
    EXPECT_GT(dB(through(bank, 3000.0)), -0.1);
}

TEST(IQNotchFilter, NotchesBeyondTheBandAndDisabledBanksLeaveTheBlock)
{
    // Offset -29000 Hz is beyond -19531.25 Hz: skipped, the block stays bit for bit.
    IQNotchFilter bank = bankAt(7030000.0, 7001000.0);
    EXPECT_FALSE(bank.notch(2).inBand);
    auto t = tone(400, 0.01);
    const auto before = t;
    bank.process(t.data(), 400);
    for (std::size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t[i].re, before[i].re);

    IQNotchFilter off = bankAt(7000000.0, 7000000.0);
    off.setEnabled(false);
    off.process(t.data(), 400);
    for (std::size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t[i].re, before[i].re);

    // Every notch starts out of band (frequency 0, centre 1.9 MHz).
    IQNotchFilter fresh(8);
    for (std::size_t i = 0; i < fresh.count(); ++i) {
        EXPECT_DOUBLE_EQ(fresh.notch(i).offset, -1900000.0);
        EXPECT_FALSE(fresh.notch(i).inBand);
    }
}

TEST(IQNotchFilter, WidthLimitsRepeatedFrequencyAndIndexErrors)
{
    IQNotchFilter bank(8);
    bank.setNotchWidth(0, 5.0);
    EXPECT_DOUBLE_EQ(bank.notch(0).halfWidth, 10.0);
    bank.setNotchWidth(0, 50000.0);
    EXPECT_DOUBLE_EQ(bank.notch(0).halfWidth, 10000.0);
    bank.setNotchWidth(0, 300.0);
    EXPECT_DOUBLE_EQ(bank.notch(0).halfWidth, 150.0);

    // The same frequency again keeps the blocker's state: output equals an undisturbed twin's.
    IQNotchFilter a = bankAt(7000000.0, 7001000.0);
    IQNotchFilter b = bankAt(7000000.0, 7001000.0);
    auto ta = tone(4000, 1000.0 / kRate);
    auto tb = ta;
    a.process(ta.data(), 2000);
    b.process(tb.data(), 2000);
    b.setNotchFrequency(2, 7001000.0);
    a.process(ta.data() + 2000, 2000);
    b.process(tb.data() + 2000, 2000);
    for (std::size_t i = 0; i < ta.size(); ++i)
        ASSERT_EQ(ta[i].re, tb[i].re) << i;

    // A new rate moves every band test, a new centre every offset.
    bank.setRate(312500.0);
    EXPECT_DOUBLE_EQ(bank.notch(7).rate, 312500.0);
    bank.setNotchFrequency(1, 1800000.0);
    EXPECT_TRUE(bank.notch(1).inBand); // -100 kHz is inside +-156.25 kHz
    bank.setCentre(2100000.0);
    EXPECT_FALSE(bank.notch(1).inBand); // -300 kHz is not
    EXPECT_THROW(bank.setNotchFrequency(8, 1.0), std::out_of_range);
    EXPECT_THROW(bank.setNotchWidth(8, 1.0), std::out_of_range);
}
