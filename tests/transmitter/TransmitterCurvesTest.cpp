// The transmitter window's curves, read back from the plots' graphs: each model against its
// formula, the equalizer and filter sums, and when the equalizer is redrawn.
#include "Transmitter.h"

#include "Manager.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <tuple>
#include <memory>
#include <vector>

namespace {

// One sample of a curve in axis units, apart from the plotting library's own type.
struct Point
{
    double x;
    double y;
};

// Copies the samples in the order of their keys, which is how the graph's container keeps them.
// The copy stays as it was when the plot is redrawn, so a curve must be read again after each
// change.
std::vector<Point> points(const QCPGraph* graph)
{
    std::vector<Point> out;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        out.push_back({it->key, it->value});
    return out;
}

// The value at the first point with key x.
double valueAt(const QCPGraph* graph, double x)
{
    // The comparison is exact, so callers may ask only for an x that the plot really samples.
    for (const Point& p : points(graph))
        if (p.x == x)
            return p.y;
    // NAN makes the caller's own comparison fail as well, so a missing point cannot pass as a
    // value.
    ADD_FAILURE() << "no point at " << x;
    return NAN;
}

// Gives each test its own Manager and Transmitter. Tests set the form's controls through ui(),
// which redraws the plots, and read the graphs back by the plot's object name. The equalizer is
// the exception: its drawing waits for a tick or a direct call to replotEqualizer.
class Curves : public ::testing::Test
{
protected:
    Curves() : window(std::make_unique<Transmitter>(&manager, 0u)) {}
    Ui_Transmitter& ui() { return window->ui; }
    QCustomPlot* plot(const char* name) { return window->findChild<QCustomPlot*>(QLatin1String(name)); }
    QCPGraph* graph(const char* name, int i = 0) { return plot(name)->graph(i); }

    // Declared before the window so that it is built first and destroyed last, as the window is
    // given its address.
    Manager manager;
    std::unique_ptr<Transmitter> window;
};

// Reference magnitude of a design, computed directly from the coefficients.
double magnitude(const BiQuadFilter& f, double hz)
{
    // Radians per sample at 48000 samples a second, so 1000 Hz is about 0.131.
    const double w = 2 * M_PI * hz / 48000;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    // The transfer function with z replaced by a point on the unit circle. The leading denominator
    // coefficient is 1 and is not stored.
    const std::complex<double> h = (f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2);
    // std::norm is the squared magnitude, hence 10 and not 20 times the logarithm. The floor of
    // 1e-11 keeps the logarithm finite and equals -110 dB.
    return 10 * std::log10(std::max(1e-11, std::norm(h)));
}

} // namespace

// Each row holds the ratio, the threshold set and the threshold the curve is drawn with. They
// differ only for -6, which is drawn as -10.
TEST_F(Curves, NoiseGateExpandsBelowTheThresholdLimitedToMinusTen)
{
    for (const auto& [ratio, threshold, drawn] : {std::tuple{2.0, -40, -40.0}, {3.0, -6, -10.0}, {15.0, -80, -80.0}}) {
        ui().sbNoiseGateRatio->setValue(ratio);
        ui().sbNoiseGateThreshold->setValue(threshold);
        const auto pts = points(graph("noiseGatePlot"));
        // One point for each whole dB from -80 to 4.
        ASSERT_EQ(pts.size(), 85u);
        for (int i = 0; i < 85; ++i) {
            const double x = i - 80;
            EXPECT_EQ(pts[size_t(i)].x, x);
            // Below the threshold the distance from it is multiplied by the ratio: with 2 and -40,
            // an input of -45 gives -50. At a threshold of -80 no point lies below, so the curve
            // is a straight line.
            EXPECT_DOUBLE_EQ(pts[size_t(i)].y, x >= drawn ? x : drawn + (x - drawn) * ratio) << threshold << " " << x;
        }
    }
    ui().sbNoiseGateThreshold->setValue(-6);
    // The limit of -10 belongs to the drawing alone; the manager still receives the -6 that was
    // set.
    EXPECT_EQ(manager.txNoiseGateThreshold(), -6);
}

// Checks the hard corner first, then the same ratio and threshold with a soft knee, and last a
// knee wider than the drawing allows.
TEST_F(Curves, CompressorHardAndSoftKnee)
{
    ui().sbCompressorRatio->setValue(4.0);
    ui().sbCompressorThreshold->setValue(-30);
    ui().sbCompressorKnee->setValue(10);
    ui().cbCompressorType->setCurrentIndex(0);
    // isHidden is used because the window is never shown here: isVisible would be false for both
    // types and prove nothing.
    EXPECT_TRUE(ui().sbCompressorKnee->isHidden());
    EXPECT_TRUE(ui().label_19->isHidden());
    auto pts = points(graph("compressorPlot"));
    ASSERT_EQ(pts.size(), 85u);
    // Above the threshold the curve rises by 1 dB for every 4 dB of input, so -10 gives -30 + 20 /
    // 4 = -25.
    for (const Point& p : pts)
        EXPECT_DOUBLE_EQ(p.y, p.x > -30 ? -30 + (p.x + 30) / 4 : p.x) << p.x;

    ui().cbCompressorType->setCurrentIndex(1);
    EXPECT_FALSE(ui().sbCompressorKnee->isHidden());
    EXPECT_FALSE(ui().label_19->isHidden());
    pts = points(graph("compressorPlot"));
    // Quadratic Bezier through (-40, -40), (-30, -30), (-20, -27.5) between the knee ends.
    for (const Point& p : pts) {
        double want = p.x;
        if (p.x > -20)
            want = -30 + (p.x + 30) / 4;
        else if (p.x >= -40) {
            // The three control points are equally spaced in x, so t runs linearly across the
            // knee. At x = -30, t is 0.5 and the value is -10 - 15 - 6.875 = -31.875, below the
            // hard corner at -30.
            const double t = (p.x + 40) / 20, u = 1 - t;
            want = u * u * -40 + 2 * u * t * -30 + t * t * -27.5;
        }
        EXPECT_NEAR(p.y, want, 1e-12) << p.x;
    }
    EXPECT_LT(valueAt(graph("compressorPlot"), -30), -30.0); // bent below the hard corner

    // A knee of 40 or more is drawn as 40: the bend starts at -70.
    ui().sbCompressorKnee->setValue(60);
    // With a half width of 40 the knee runs from -70 to 10, and its upper end lies at -30 + 40 / 4
    // = -20. At x = -50, t is 0.25 and the curve is at -51.875.
    const double t = (-50.0 + 70) / 80, u = 1 - t;
    EXPECT_NEAR(valueAt(graph("compressorPlot"), -50), u * u * -70 + 2 * u * t * -30 + t * t * -20, 1e-12);
    // Just left of the bend the output still equals the input. Using the full 60 would start the
    // bend at -90 and move this point.
    EXPECT_EQ(valueAt(graph("compressorPlot"), -71), -71.0);
}

// With the clipper off, both plots show the signal unchanged: one sine period of 100 samples and a
// level line where output equals input. Switching it on must redraw both.
TEST_F(Curves, ClipperSineAndLevelCurve)
{
    ui().sbClipperThreshold->setValue(-10);
    ui().chbClipperEnable->setChecked(false);
    auto sine = points(graph("clipperSignalPlot"));
    ASSERT_EQ(sine.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(sine[size_t(i)].y, std::sin(2 * M_PI * i / 100), 1e-12);
    auto level = points(graph("clipperCurvePlot"));
    ASSERT_EQ(level.size(), 25u);
    for (const Point& p : level)
        EXPECT_EQ(p.y, p.x);

    ui().chbClipperEnable->setChecked(true);
    sine = points(graph("clipperSignalPlot"));
    // A threshold of -10 dB is drawn as 10 dB of gain ahead of a limit at full scale, and 10 dB is
    // a factor of 10^(10/20), about 3.162.
    const double gain = std::pow(10.0, 0.5);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(sine[size_t(i)].y, std::clamp(gain * std::sin(2 * M_PI * i / 100), -1.0, 1.0), 1e-12);
    // Samples 25 and 75 are the crests of the sine. They would reach 3.162 and -3.162 and are cut
    // to 1 and -1.
    EXPECT_EQ(sine[25].y, 1.0);
    EXPECT_EQ(sine[75].y, -1.0);
    // The same gain and limit in dB: -18 comes out as -8, and from -10 upwards the output stays at
    // 0.
    for (const Point& p : points(graph("clipperCurvePlot")))
        EXPECT_EQ(p.y, p.x <= -10 ? p.x + 10 : 0.0) << p.x;
}

TEST_F(Curves, PreProcessorCurvesOfEveryMode)
{
    // The form offers three modes; the other three are reached by adding items.
    ui().cbPreProcType->addItems({"4", "5", "6"});
    // Each index selects one formula of the table below. The texts of the added items play no part
    // in the check; they only make indexes 3 to 5 selectable.
    for (int mode = 5; mode >= 0; --mode) {
        ui().cbPreProcType->setCurrentIndex(mode);
        const auto pts = points(graph("preProcPlot"));
        // 121 points from -1.2 to 1.2 are 0.02 apart. The last one has to fall just short of 1.2,
        // by less than 1e-4.
        ASSERT_EQ(pts.size(), 121u) << mode;
        EXPECT_NEAR(pts.front().x, -1.2, 1e-6);
        EXPECT_NEAR(pts.back().x, 1.2, 1e-4);
        EXPECT_LT(pts.back().x, 1.2);
        for (const Point& p : pts) {
            const double x = p.x;
            // All six formulas are worked out for every point and the mode picks one. For x = 1,
            // index 2 gives 3 / 3 = 1.
            const double want[] = {(1 / (1 + std::exp(-4 * x)) - 0.5) * 2, 1.4 * x / std::sqrt(x * x + 1),
                                   3 * x / (std::fabs(x) + 2), (1 / (1 + std::exp(-2 * x)) - 0.5) * 2.3,
                                   (1 - std::exp(-4 * x * x)) * (x < 0 ? -1 : 1), 0.9 * std::atan(2 * x)};
            EXPECT_NEAR(p.y, want[mode], 1e-12) << mode << " " << x;
        }
    }
}

// Graphs 0 to 4 are the single filters and graph 5 is their sum. The test goes from no filter to
// two and back to one, to see that the sum follows the enable boxes.
TEST_F(Curves, FiltersAndTheirSum)
{
    // valueAt compares keys exactly, so these are frequencies the plot samples without rounding.
    const double grid[] = {50, 100, 1000, 5000};
    for (int f = 0; f < 5; ++f)
        (f == 0 ? ui().chbEnableFilter_1 : f == 1 ? ui().chbEnableFilter_2 : f == 2 ? ui().chbEnableFilter_3
                                                    : f == 3 ? ui().chbEnableFilter_4 : ui().chbEnableFilter_5)
            ->setChecked(false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(graph("filtersPlot", i)->visible());
    // With no filter enabled the sum is still drawn, flat at 0 dB.
    for (double hz : grid)
        EXPECT_EQ(valueAt(graph("filtersPlot", 5), hz), 0.0);

    ui().cbFilterType_1->setCurrentIndex(0);
    ui().sbFilterFreq_1->setValue(100);
    ui().sbFilterQuality_1->setValue(0.7);
    ui().chbEnableFilter_1->setChecked(true);
    ui().cbFilterType_2->setCurrentIndex(4);
    ui().sbFilterFreq_2->setValue(1000);
    ui().sbFilterQuality_2->setValue(2.0);
    ui().sbFilterGain_2->setValue(6.0);
    ui().chbEnableFilter_2->setChecked(true);
    EXPECT_TRUE(graph("filtersPlot", 0)->visible());
    EXPECT_TRUE(graph("filtersPlot", 1)->visible());
    EXPECT_EQ(points(graph("filtersPlot", 0)).size(), 576u);

    BiQuadFilter low, peak;
    // The frequency is given as a fraction of the sample rate. The gain of 3.0 is the form's
    // starting value, which the test does not change for this filter.
    low.design(0, 100.0 / 48000, 0.7, 3.0);
    peak.design(4, 1000.0 / 48000, 2.0, 6.0);
    for (double hz : grid) {
        EXPECT_NEAR(valueAt(graph("filtersPlot", 0), hz), magnitude(low, hz), 1e-6) << hz;
        // Filters in series multiply their magnitudes, so their values in dB add.
        EXPECT_NEAR(valueAt(graph("filtersPlot", 5), hz), magnitude(low, hz) + magnitude(peak, hz), 1e-6) << hz;
    }
    // A lowpass at 100 Hz falls above it.
    EXPECT_LT(valueAt(graph("filtersPlot", 0), 1000), -35.0);
    EXPECT_NEAR(valueAt(graph("filtersPlot", 1), 1000), 6.0, 1e-9);

    ui().chbEnableFilter_1->setChecked(false);
    EXPECT_FALSE(graph("filtersPlot", 0)->visible());
    // Only the peak is left, so a curve hidden by its enable box must also drop out of the sum.
    for (double hz : grid)
        EXPECT_NEAR(valueAt(graph("filtersPlot", 5), hz), magnitude(peak, hz), 1e-6) << hz;
}

// Graphs 0 to 9 are the bands and graph 10 is the total, to which the overall gain is added.
// replotEqualizer is called directly after each group of changes, so the test does not depend on
// the timer.
TEST_F(Curves, EqualizerBandsTotalAndRange)
{
    // All gains 0: nothing but the flat total at the overall gain.
    ui().slParametricEqGain->setValue(-3);
    for (QSlider* s : {ui().slParametricEqBand_1, ui().slParametricEqBand_2, ui().slParametricEqBand_3,
                       ui().slParametricEqBand_4, ui().slParametricEqBand_5, ui().slParametricEqBand_6,
                       ui().slParametricEqBand_7, ui().slParametricEqBand_8, ui().slParametricEqBand_9,
                       ui().slParametricEqBand_10})
        s->setValue(0);
    window->replotEqualizer();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(graph("equalizerPlot", i)->visible()) << i;
    for (const Point& p : points(graph("equalizerPlot", 10)))
        EXPECT_NEAR(p.y, -3.0, 1e-9) << p.x;
    // The axis keeps this range as long as the total stays within 20 dB of 0.
    EXPECT_EQ(plot("equalizerPlot")->yAxis->range(), QCPRange(-20, 20));

    // Band 5 at +10 dB peaks at its frequency; a quality dial at 1 is designed with Q 0.1.
    ui().slParametricEqGain->setValue(0);
    ui().slParametricEqBand_5->setValue(10);
    ui().slParametricEqFreq_5->setValue(3000);
    ui().slParametricEqQuality_5->setValue(1);
    window->replotEqualizer();
    EXPECT_TRUE(graph("equalizerPlot", 4)->visible());
    EXPECT_FALSE(graph("equalizerPlot", 3)->visible());
    BiQuadFilter band5;
    // The frequency dial at 3000 stands for 1000 Hz, the frequency used for this reference design.
    band5.design(4, 1000.0 / 48000, 0.1, 10);
    EXPECT_NEAR(valueAt(graph("equalizerPlot", 4), 1000), 10.0, 1e-9);
    for (double hz : {50.0, 200.0, 5000.0}) {
        EXPECT_NEAR(valueAt(graph("equalizerPlot", 4), hz), magnitude(band5, hz), 1e-9) << hz;
        EXPECT_NEAR(valueAt(graph("equalizerPlot", 10), hz), magnitude(band5, hz), 1e-9) << hz;
    }
    // Hidden zero-gain bands still carry their (flat) response into the total.
    EXPECT_EQ(points(graph("equalizerPlot", 3)).size(), 576u);
    EXPECT_NEAR(valueAt(graph("equalizerPlot", 3), 1000), 0.0, 1e-9);

    // Overall 15 dB with every band at 15 dB: beyond 20, the range is m + 2.
    ui().slParametricEqGain->setValue(15);
    for (QSlider* s : {ui().slParametricEqBand_1, ui().slParametricEqBand_2, ui().slParametricEqBand_3,
                       ui().slParametricEqBand_4, ui().slParametricEqBand_5, ui().slParametricEqBand_6,
                       ui().slParametricEqBand_7, ui().slParametricEqBand_8, ui().slParametricEqBand_9,
                       ui().slParametricEqBand_10})
        s->setValue(15);
    window->replotEqualizer();
    // The largest distance from 0 is read from the drawn total, so the expected axis follows from
    // the curve itself. Overlapping bands add up, which takes it beyond 20.
    double m = 0;
    for (const Point& p : points(graph("equalizerPlot", 10)))
        m = std::max(m, std::fabs(p.y));
    EXPECT_GT(m, 20.0);
    EXPECT_EQ(plot("equalizerPlot")->yAxis->range(), QCPRange(-m - 2, m + 2));
}

// Changes only mark the equalizer as dirty, and a timer tick then draws it once. The test follows
// this through the first drawing, the timer's stop, its restart and a burst of changes.
TEST_F(Curves, EqualizerRedrawsOncePerTick)
{
    // The first tick after start draws.
    EXPECT_TRUE(window->equalizerDirty);
    EXPECT_EQ(points(graph("equalizerPlot", 10)).size(), 0u);
    ASSERT_TRUE(vtr::test::waitFor([&] { return !window->equalizerDirty; }, 10000));
    EXPECT_EQ(points(graph("equalizerPlot", 10)).size(), 576u);
    // With nothing to replot the tick stops; a change starts it again.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !window->equalizerReplotTimer().isActive(); }, 10000));
    ui().slParametricEqFreq_3->setValue(2200);
    // Starting the timer is part of handling the change, so it is active before any event loop
    // runs.
    EXPECT_TRUE(window->equalizerReplotTimer().isActive());

    QSignalSpy spy(plot("equalizerPlot"), &QCustomPlot::afterReplot);
    // No events are processed inside this loop, so the timer cannot fire in between and all fifty
    // changes wait together.
    for (int i = 0; i < 50; ++i)
        ui().slParametricEqFreq_3->setValue(2300 + i);
    EXPECT_TRUE(window->equalizerDirty);
    // The first call draws and clears the flag. The second finds nothing to do, so the spy counts
    // one replot.
    window->replotEqualizer();
    window->replotEqualizer();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(window->equalizerDirty);
}

TEST(TxBiQuad, MagnitudeFloorIsMinus110)
{
    BiQuadFilter f;
    EXPECT_NEAR(f.magnitudeDb(0.02), 0.0, 1e-12); // a new record is flat
    // With a zero numerator the squared magnitude is 0, which the floor turns into -110 dB and not
    // minus infinity.
    f.b0 = f.b1 = f.b2 = 0;
    EXPECT_EQ(f.magnitudeDb(0.1), -110.0);
    // A denominator of exactly 0 (a1 = -2, a2 = 1 at w = 0) gives the floor, not infinity.
    f.b0 = 1;
    f.a1 = -2;
    f.a2 = 1;
    EXPECT_EQ(f.magnitudeDb(0.0), -110.0);
    // Unknown types keep the coefficients.
    BiQuadFilter g;
    g.design(4, 0.01, 1, 6);
    // The copy holds the coefficients of a valid design. The call below differs in type,
    // frequency, quality and gain, so a design that ran after all would show up in them.
    const BiQuadFilter kept = g;
    g.design(7, 0.2, 3, -6);
    EXPECT_EQ(g.b0, kept.b0);
    EXPECT_EQ(g.a2, kept.a2);
}
