// The spectrum and time plots' data and scales (drawing is checked under Xvfb).
#include "AudioSpectrumWidget.h"
#include "TimeSeriesWidget.h"

#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drops the positions, so a whole row of labels can be compared with one list; positions are
// checked separately by the callers.
QStringList texts(const std::vector<AudioSpectrumWidget::Tick>& ticks)
{
    QStringList out;
    for (const auto& t : ticks)
        out << t.text;
    return out;
}

} // namespace

TEST(AudioSpectrumWidget, PointsDrawnFollowRateAndMaximumFrequency)
{
    AudioSpectrumWidget plot;
    EXPECT_FLOAT_EQ(plot.sampleRate, 48000.0f);
    EXPECT_EQ(plot.pointsDrawn(), 427); // 5000 / (48000 / 4096) = 426.67
    EXPECT_NEAR(plot.current[426].x, 426 * 48000.0 / 4096, 1e-2);
    plot.setSampleRate(39062.5f);
    // The quotient is rounded to the nearest whole number, not up: 426.67 gave 427 points above,
    // while 524.29 gives 524 here.
    EXPECT_EQ(plot.pointsDrawn(), 524); // 5000 / 9.5367 = 524.29
    EXPECT_NEAR(plot.current[523].x, 523 * 39062.5 / 4096, 0.1); // added up in float
    // Rates below the audio range draw at most the 2048 points that carry frequencies.
    plot.maxFrequency = 10000.0f;
    // The points now lie 8000 / 4096 = 1.95 Hz apart, so 10000 Hz would ask for 5120 of them and
    // the limit of 2048 decides instead.
    plot.setSampleRate(8000.0f);
    EXPECT_EQ(plot.pointsDrawn(), 2048);
}

TEST(AudioSpectrumWidget, ANewRateResetsTheCurrentLevelsAndKeepsTheHeldOnes)
{
    AudioSpectrumWidget plot;
    for (int i = 0; i < AudioSpectrumWidget::LinePoints; ++i)
        plot.current[i].y = plot.held[i].y = -7.0f;
    // The factor rounds to the float just above 1, which makes the rate about 48000.004 Hz. The
    // plot has to treat that as unchanged, or a rounding difference in the rate would wipe the
    // line.
    plot.setSampleRate(48000.0f * (1.0f + 1e-7f));
    EXPECT_FLOAT_EQ(plot.current[100].y, -7.0f) << "the same rate again reset the line";

    plot.setSampleRate(39062.5f);
    // The indices include both ends of the 2048 points. Held points move to the new frequencies
    // but keep their levels, so held and current still match by index.
    for (int i : {0, 1, 1000, 2047}) {
        EXPECT_FLOAT_EQ(plot.current[i].y, -100.0f) << i;
        EXPECT_FLOAT_EQ(plot.held[i].y, -7.0f) << i;
        EXPECT_FLOAT_EQ(plot.held[i].x, plot.current[i].x) << i;
        EXPECT_FLOAT_EQ(plot.logFrequency[i], std::log(std::max(plot.current[i].x, 0.0001f))) << i;
    }
    // Point 0 is at 0 Hz, whose logarithm is minus infinity; the floor of 0.0001 gives about -9.21
    // instead.
    EXPECT_FLOAT_EQ(plot.logFrequency[0], std::log(0.0001f));
}

TEST(AudioSpectrumWidget, PinkTableAndAccumulate)
{
    AudioSpectrumWidget plot;
    EXPECT_FLOAT_EQ(plot.pink[0].x, 10.0f);
    EXPECT_FLOAT_EQ(plot.pink[999].x, 19990.0f);
    // 990 Hz and 1010 Hz straddle 1 kHz, where the line lies at 12 log10(1/1000) + 11.5 = -24.5.
    EXPECT_NEAR((plot.pink[49].y + plot.pink[50].y) / 2, -24.5f, 0.01f);
    EXPECT_TRUE(plot.pinkNoise);

    plot.current[3].y = -12.0f;
    // Index 3000 is past the 2048 points that carry frequencies, so switching on has to copy that
    // part of the line too.
    plot.current[3000].y = -13.0f;
    plot.setAccumulate(true);
    EXPECT_FLOAT_EQ(plot.held[3].y, -12.0f);
    EXPECT_FLOAT_EQ(plot.held[3000].y, -13.0f);
}

TEST(AudioSpectrumWidget, LevelLabelsFollowTheDynamicRange)
{
    struct Case
    {
        float range;
        QStringList labels;
    };
    // The label step is 2 dB at 15, 5 dB at 30 and 10 dB at 31 and 60. A level equal to the range
    // gets no label: 30 stops at -25, while 31 still shows -30.
    const Case cases[] = {
        {15, {"0", "-2", "-4", "-6", "-8", "-10", "-12", "-14"}},
        {30, {"0", "-5", "-10", "-15", "-20", "-25"}},
        {31, {"0", "-10", "-20", "-30"}},
        {60, {"0", "-10", "-20", "-30", "-40", "-50"}},
    };
    for (const Case& c : cases) {
        const auto ticks = AudioSpectrumWidget::levelTicks(c.range, 300.0, 14.0);
        EXPECT_EQ(texts(ticks), c.labels) << c.range;
        // The level is read back from the label, which ties text to position: with range 60, "-10"
        // lies at 10 / 60 * 300 + 14 = 64.
        for (const auto& t : ticks)
            EXPECT_EQ(t.pos, int(std::abs(t.text.toDouble()) / c.range * 300.0 + 14.0)) << c.range;
    }
}

TEST(AudioSpectrumWidget, FrequencyTicksOnBothAxes)
{
    const double width = 500.0, left = 30.0;
    EXPECT_EQ(texts(AudioSpectrumWidget::frequencyTicks(true, 1500, width, left)),
              QStringList({"20", "30", "40", "50", "100", "200", "500", "1k"}));
    EXPECT_EQ(texts(AudioSpectrumWidget::frequencyTicks(false, 1500, width, left)), QStringList({"1k"}));
    const auto log = AudioSpectrumWidget::frequencyTicks(true, 10000, width, left);
    EXPECT_EQ(texts(log), QStringList({"20", "30", "40", "50", "100", "200", "500", "1k", "2k", "5k", "10k"}));
    // 1 kHz lies two thirds along a logarithmic axis from 10 Hz to 10 kHz.
    EXPECT_EQ(log[7].pos, int(std::log(100.0) * width / std::log(1000.0) + left));
    // Unlike the level scale, this one labels its end: the tick at the maximum sits on the right
    // edge, 500 + 30 = 530.
    EXPECT_EQ(log.back().pos, int(width + left));
    const auto lin = AudioSpectrumWidget::frequencyTicks(false, 10000, width, left);
    EXPECT_EQ(texts(lin), QStringList({"1k", "2k", "3k", "4k", "5k", "6k", "7k", "8k", "9k", "10k"}));
    // The linear axis starts at 0 Hz, not 10 Hz, so 2000 Hz lies at 0.2 * 500 + 30 = 130.
    EXPECT_EQ(lin[1].pos, int(2000.0 / 10000.0 * width + left));
    EXPECT_TRUE(AudioSpectrumWidget::frequencyTicks(true, 15, width, left).empty());
}

TEST(TimeSeriesWidget, FiveLabelsAtTheirLevels)
{
    TimeSeriesWidget plot;
    plot.resize(400, 200);
    const QFontMetricsF m(plot.font());
    const double margin = m.horizontalAdvance(QStringLiteral("00"));
    const double left = m.horizontalAdvance(QStringLiteral("-0000"));
    const int q = int((200 - 2 * margin) * 0.25), h2 = int(m.height()) / 2;
    const auto labels = plot.labels();
    ASSERT_EQ(labels.size(), 5u);
    const char* text[] = {"1.0", "0.5", "0", "-0.5", "-1.0"};
    // The inner labels count the truncated quarter from their nearer edge, which keeps them
    // symmetrical. The last label sits one pixel higher than the common offset would put it.
    const double y[] = {margin + h2 - 2, margin + h2 - 2 + q, 100.0 + h2 - 2, 200 - margin + h2 - 2 - q,
                        200 - margin + h2 - 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(labels[i].text, QLatin1String(text[i]));
        EXPECT_DOUBLE_EQ(labels[i].pos.y(), y[i]) << text[i];
        EXPECT_DOUBLE_EQ(labels[i].pos.x() + m.horizontalAdvance(labels[i].text) + 4, left) << text[i];
    }
}
