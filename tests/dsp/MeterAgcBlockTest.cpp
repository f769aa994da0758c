// Meters, level squelch and AGC against their smoothing laws and the hang and attack numbers.
#include "Agc.h"
#include "BlockTestUtil.h"
#include "vtrRxMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace blocktest;

TEST(vtrRxMeter, SignalLevelRisesFastAndFallsSlowly)
{
    vtrRxMeter m;
    EXPECT_EQ(m.fastLevel(), -140.0);
    EXPECT_EQ(m.slowLevel(), -140.0);
    // Zeros: 10 log10(10^-22.5) - 1.3 = -226.3 is out of range and counts as -100.
    std::vector<COMPLEX> zeros(200, COMPLEX{0.0, 0.0});
    m.process(zeros.data(), 200);
    EXPECT_NEAR(m.fastLevel(), 0.95 * -140.0 + 0.05 * -100.0, 1e-12);
    EXPECT_NEAR(m.slowLevel(), 0.91 * -140.0 + 0.09 * -100.0, 1e-12);

    // Full scale: 3.01 dB, 5 % of the difference per block.
    std::vector<COMPLEX> full(200, COMPLEX{1.0, -1.0});
    const double f = 10.0 * std::log10(2.0);
    double fast = m.fastLevel();
    m.process(full.data(), 200);
    EXPECT_NEAR(m.fastLevel(), fast + 0.05 * (f - fast), 1e-12);
    for (int i = 0; i < 400; ++i)
        m.process(full.data(), 200);
    EXPECT_NEAR(m.fastLevel(), f, 1e-6);
    // Back to zeros: 1 % per block towards -100.
    fast = m.fastLevel();
    m.process(zeros.data(), 200);
    EXPECT_NEAR(m.fastLevel(), 0.99 * fast + 0.01 * -100.0, 1e-12);

    // Quiet blocks below -110 dB read 1.3 dB lower.
    vtrRxMeter q;
    std::vector<COMPLEX> quiet(100, COMPLEX{1e-6, 0.0}); // -120 dB
    q.process(quiet.data(), 100);
    EXPECT_NEAR(q.slowLevel(), 0.91 * -140.0 + 0.09 * (-120.0 - 1.3), 1e-9);
    q.process(nullptr, 10);
    q.process(quiet.data(), 0);
}

TEST(vtrRxMeter, AdcLevelTracksThePeakOfEachPart)
{
    vtrRxMeter m;
    std::vector<COMPLEX> x(100, COMPLEX{0.1, 0.0});
    x[40] = {-0.5, 0.0}; // real parts peak at 0.5 (by magnitude); imaginary parts are all zero
    m.processADC(x.data(), 100);
    EXPECT_NEAR(m.adcLevelI(), 0.995 * -120.0 + 0.005 * 20.0 * std::log10(0.5), 1e-12);
    EXPECT_NEAR(m.adcLevelQ(), 0.995 * -120.0 + 0.005 * -150.0, 1e-12); // floored at 10^-7.5
}

TEST(vtrSql, SilencesOnlyMoreThanThreeDecibelsBelowTheThreshold)
{
    vtrSql sql;
    std::vector<COMPLEX> x(50, COMPLEX{0.5, 0.5});
    EXPECT_TRUE(sql.process(x.data(), 50, -200.0)); // off
    EXPECT_EQ(x[0].re, 0.5);
    sql.setOn(true);
    sql.setThreshold(-110.0);
    EXPECT_TRUE(sql.process(x.data(), 50, -112.5));
    EXPECT_EQ(x[49].im, 0.5);
    EXPECT_TRUE(sql.process(x.data(), 50, -114.0));
    EXPECT_EQ(x[49].im, 0.0);
    EXPECT_EQ(x[0].re, 0.0);
}

TEST(BlockPeakLevel, LargerPartLimitedToItsRange)
{
    double level = 42.0;
    EXPECT_FALSE(blockPeakLevel(nullptr, 5, level));
    EXPECT_EQ(level, 42.0);
    COMPLEX a[3] = {{0.1, -0.5}, {-0.25, 0.2}, {0.0, 0.0}};
    ASSERT_TRUE(blockPeakLevel(a, 3, level));
    EXPECT_NEAR(level, 20.0 * std::log10(0.5), 1e-12);
    COMPLEX loud{10.0, 0.0};
    ASSERT_TRUE(blockPeakLevel(&loud, 1, level));
    EXPECT_EQ(level, 10.0);
    COMPLEX silent{0.0, 0.0};
    ASSERT_TRUE(blockPeakLevel(&silent, 1, level));
    EXPECT_EQ(level, -100.0);
}

TEST(Agc, GainLimitsAndTimeConstants)
{
    Agc agc;
    EXPECT_EQ(agc.lookAhead(), 1440); // 48000 Hz, 1 ms
    agc.setMinGain(-80);
    EXPECT_EQ(agc.minGain(), -60.0);
    agc.setMaxGain(150);
    EXPECT_EQ(agc.maxGain(), 120.0);
    agc.setMaxGain(0);
    agc.setMinGain(-20);
    agc.setMaxGain(-30);
    EXPECT_EQ(agc.maxGain(), -19.0);
    agc.setMinGain(10);
    EXPECT_EQ(agc.minGain(), -20.0);

    agc.attack = 2.2;
    agc.hang = 700;
    agc.setRate(39062.5);
    EXPECT_EQ(agc.lookAhead(), 2578);
    EXPECT_EQ(agc.writePosition(), 2577);
    EXPECT_EQ(agc.hangLimit(), 29921);
}

TEST(Agc, HoldsForTheHangTimeThenRises)
{
    Agc agc;
    agc.attack = 2.2;
    agc.hang = 700;
    agc.setMaxGain(40);
    agc.setRate(39062.5);
    // Amplitude 0.5 wants a gain of 2; the gain stays 1 until the hang counter has passed 29921.
    const int hold = 29922;
    std::vector<COMPLEX> x(hold, COMPLEX{0.5, -0.25});
    agc.process(x.data(), hold);
    EXPECT_EQ(agc.currentGain(), 1.0);
    // Delayed through the line (read one place after the write: length - 1 samples).
    EXPECT_EQ(x[2576].re, 0.0);
    EXPECT_EQ(x[2577].re, 0.5);
    COMPLEX next{0.5, -0.25};
    agc.process(&next, 1);
    const double f = std::exp(-1000.0 / (39062.5 * 400.0));
    EXPECT_NEAR(agc.currentGain(), 2.0 * (1.0 - f) + f, 1e-15);
    EXPECT_NEAR(next.re, 0.5 * agc.currentGain(), 1e-15);
}

TEST(Agc, AttacksAheadOfTheLoudSample)
{
    Agc agc;
    agc.attack = 2.2;
    agc.setRate(39062.5);
    const int L = agc.lookAhead();
    std::vector<COMPLEX> x(4 * L, COMPLEX{0.01, 0.0});
    x[2 * L] = {4.0, 0.0};
    for (int k = 0; k < 4 * L; k += 200)
        agc.process(x.data() + k, unsigned(std::min(200, 4 * L - k)));
    // From the block after it enters the line, the loud sample sets every step's peak: about 2500
    // attack steps towards 1/4 (time constant 86 samples) before it leaves the line.
    EXPECT_NEAR(x[3 * L - 1].re, 4.0 * 0.25, 1e-9);
    EXPECT_LT(x[3 * L - 2].re, 0.01 * 0.26);
    EXPECT_NEAR(x[2 * L - 1].re, 0.01, 1e-15); // before it entered, nothing had changed
}

TEST(Agc, OffAppliesTheSmoothedManualGain)
{
    Agc agc;
    agc.on = false;
    agc.manualGain = -6.0;
    agc.setRate(39062.5);
    std::vector<COMPLEX> x(100, COMPLEX{1.0, 1.0});
    agc.process(x.data(), 100);
    const double b = std::exp(-1000.0 / (39062.5 * 50.0));
    const double lin = std::pow(10.0, -6.0 * 0.05);
    double g = 1.0;
    for (int k = 0; k < 100; ++k) {
        g = b * g + (1.0 - b) * lin;
        ASSERT_NEAR(x[k].re, g, 1e-15);
    }
}
