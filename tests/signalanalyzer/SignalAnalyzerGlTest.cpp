// The analyser's OpenGL plots drawn for real under Xvfb (xcb, Mesa's compatibility context): paint
// counts, the size limit, and the window as a user sees it, checked at a few pixels.
#include "AudioSpectrumWidget.h"
#include "DspTypes.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "ManualClock.h"
#include "Pictures.h"
#include "SignalAnalyzerGui.h"
#include "SignalAnalyzerManager.h"
#include "TestEnv.h"
#include "TimeSeriesWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Sample = SignalAnalyzerAbstract::Sample;

namespace {

constexpr double Pi = 3.14159265358979323846;

template <typename Widget>
bool shownAndPainted(Widget& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    vtr::test::keepGlDriverLoaded();
    return vtr::test::waitFor([&] { return w.framesDrawn() > 0; });
}

// Lets pending posted events (and the paints they cause) run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Rgb
{
    int r, g, b;
};
Rgb rgb(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return {qRed(c), qGreen(c), qBlue(c)};
}

// Whether any pixel within 'radius' of (x, y) satisfies 'match'.
template <typename Match>
bool near(const QImage& image, int x, int y, int radius, Match match)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.rect().contains(x + dx, y + dy) && match(rgb(image, x + dx, y + dy)))
                return true;
    return false;
}

bool green(Rgb c) { return c.g > 150 && c.r < 110 && c.b < 110; }
bool yellow(Rgb c) { return c.r > 150 && c.g > 150 && c.b < 110; }
bool pink(Rgb c) { return c.r > 150 && c.g < 110 && c.b > 70; }
bool background(Rgb c) { return std::abs(c.r - 80) <= 2 && std::abs(c.g - 80) <= 2 && std::abs(c.b - 80) <= 2; }
bool whiteish(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

int countIn(const QImage& image, const QRect& area, bool (*match)(Rgb))
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(rgb(image, x, y)) ? 1 : 0;
    return n;
}

void savePicture(const QImage& image, const QString& name)
{
    image.save(vtr::test::picturesDir() + QLatin1Char('/') + name);
}

class GlPlots : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vtr::test::useProgramFormat(); }
};

} // namespace

TEST_F(GlPlots, SpectrumPlotRepaintsOnlyForANewRate)
{
    AudioSpectrumWidget plot;
    plot.resize(600, 300);
    ASSERT_TRUE(shownAndPainted(plot));
    settle();
    const int before = plot.framesDrawn();
    plot.setSampleRate(48000.0f);
    settle();
    EXPECT_EQ(plot.framesDrawn(), before);
    plot.setSampleRate(39062.5f);
    EXPECT_TRUE(vtr::test::waitFor([&] { return plot.framesDrawn() > before; }));

    // The logarithmic view floors what it draws at -D; the stored levels stay.
    for (auto& p : plot.current)
        p.y = -200.0f;
    plot.dynamicRange = 45.0f;
    plot.grabFramebuffer();
    const int n = plot.pointsDrawn();
    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ(plot.currentLog[i].y, -45.0f) << i;
    EXPECT_FLOAT_EQ(plot.current[0].y, -200.0f);

    // An 8000 Hz spectrum up to 10000 Hz draws its 2048 points and no more, in both views.
    plot.maxFrequency = 10000.0f;
    plot.setSampleRate(8000.0f);
    const int drawn = plot.framesDrawn();
    plot.grabFramebuffer();
    plot.logarithmic = false;
    plot.grabFramebuffer();
    EXPECT_EQ(plot.framesDrawn(), drawn + 2);
}

TEST_F(GlPlots, BelowTenPixelsNothingIsPainted)
{
    AudioSpectrumWidget spectrum;
    TimeSeriesWidget time;
    spectrum.resize(300, 200);
    time.resize(300, 200);
    ASSERT_TRUE(shownAndPainted(spectrum));
    ASSERT_TRUE(shownAndPainted(time));
    for (QSize size : {QSize(9, 200), QSize(300, 9)}) {
        spectrum.resize(size);
        time.resize(size);
        settle();
        const int s = spectrum.framesDrawn(), t = time.framesDrawn();
        spectrum.grabFramebuffer();
        time.grabFramebuffer();
        EXPECT_EQ(spectrum.framesDrawn(), s) << size.width() << "x" << size.height();
        EXPECT_EQ(time.framesDrawn(), t) << size.width() << "x" << size.height();
    }
    spectrum.resize(10, 10);
    const int s = spectrum.framesDrawn();
    spectrum.grabFramebuffer();
    EXPECT_EQ(spectrum.framesDrawn(), s + 1);
}

// Far more samples than pixel columns: a one-sample spike and a one-sample dip still show, at their
// own columns, and a flat stretch beside them stays flat.
TEST_F(GlPlots, DenseTimeSeriesKeepsEverySpike)
{
    TimeSeriesWidget time;
    time.resize(300, 200);
    ASSERT_TRUE(shownAndPainted(time));
    time.points.resize(4096);
    for (int k = 0; k < 4096; ++k)
        time.points[size_t(k)] = {-1.0f + 2.0f * float(k) / 4096, 0.0f};
    time.points[1000].second = 0.9f;
    time.points[3001].second = -0.9f;
    const QImage image = time.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const double tw = time.width() - time.leftMargin - time.rightMargin;
    const double th = time.height() - time.topMargin - time.bottomMargin;
    auto at = [&](int k, float y) {
        return QPoint(int(time.leftMargin + (time.points[size_t(k)].first + 1.0) / 2.0 * tw),
                      int(time.height() / 2.0 - y * th / 2));
    };
    const QPoint spike = at(1000, 0.9f), dip = at(3001, -0.9f), flat = at(2000, 0.5f);
    EXPECT_TRUE(near(image, spike.x(), spike.y(), 2, green)) << "no spike at " << spike.x() << "," << spike.y();
    EXPECT_TRUE(near(image, dip.x(), dip.y(), 2, green)) << "no dip at " << dip.x() << "," << dip.y();
    EXPECT_FALSE(near(image, flat.x(), flat.y(), 3, green));
}

TEST_F(GlPlots, TheWindowAsAUserSeesIt)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    SignalAnalyzerManager manager;
    SignalAnalyzerGui window(&manager);
    window.resize(879, 546);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vtr::test::keepGlDriverLoaded();
    AudioSpectrumWidget& plot = *window.spectrumPlot();
    TimeSeriesWidget& time = *window.timePlot();
    ASSERT_TRUE(vtr::test::waitFor([&] { return plot.framesDrawn() > 0 && time.framesDrawn() > 0; }));
    settle();

    // Two periods of a sine of amplitude 0.8 as the envelope; a tone of -10 dB at bin 85 (996 Hz) over
    // a floor of -55 dB (levels are raised by 1.5 dB).
    std::vector<Sample> envelope(4096);
    for (size_t k = 0; k < envelope.size(); ++k)
        envelope[k] = Sample{0.8 * std::sin(2 * Pi * 2 * double(k) / 4096), 0.0};
    auto offer = [&](int bin, float floor) {
        std::vector<float> line(4096, floor);
        line[2048 + bin] = -11.5f;
        const int s = plot.framesDrawn(), t = time.framesDrawn();
        clock.advance(30);
        manager.writeTxSignal(envelope);
        std::thread worker([&] { manager.setTxSpectrum(line); });
        worker.join();
        return vtr::test::waitFor([&] { return plot.framesDrawn() > s && time.framesDrawn() > t; });
    };
    auto grab = [&] {
        settle();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(offer(85, -56.5f));
    const QImage first = grab();
    savePicture(first, QStringLiteral("signal-analyzer-tone.png"));
    ASSERT_EQ(first.size(), QSize(879, 546));

    // The plot's pixel frame in the window.
    const QPoint origin = plot.mapTo(&window, QPoint(0, 0));
    const double left = plot.leftMargin, top = plot.topMargin;
    const double w = plot.width() - plot.leftMargin - plot.rightMargin;
    const double h = plot.height() - plot.topMargin - plot.bottomMargin;
    auto xOf = [&](double hz) {
        return origin.x() + int(left + (std::log(hz) - std::log(10.0)) * w / (std::log(5000.0) - std::log(10.0)));
    };
    auto yOf = [&](double db) { return origin.y() + int(top - db / 60.0 * h); };
    const double tone = 85 * 48000.0 / 4096;

    EXPECT_TRUE(near(first, xOf(tone), yOf(-30), 2, green)) << "no green at the tone";
    // The pink line passes 1 kHz at 12 log10(1/1000) + 11.5 - 20 = -44.5 dB (a few pixels right
    // of the tone's spike).
    EXPECT_TRUE(near(first, xOf(1000) + 4, yOf(-44.5), 2, pink)) << "no pink line at -44.5 dB";
    EXPECT_FALSE(near(first, xOf(1000) + 4, yOf(-30), 3, pink));
    // Mask colour in the margins, away from labels and lines.
    EXPECT_TRUE(background(rgb(first, origin.x() + int(left) - 3, yOf(-5)))) << "left of the plot";
    EXPECT_TRUE(background(rgb(first, xOf(3200), origin.y() + int(top + h) + 2))) << "below the plot";
    // Label text in the axis margins.
    EXPECT_GT(countIn(first, QRect(origin.x(), yOf(0) - 8, int(left) - 4, int(h)), whiteish), 20);
    EXPECT_GT(countIn(first, QRect(origin.x() + int(left) + 1, origin.y() + int(top + h) + 3, int(w),
                                   int(plot.bottomMargin) - 3),
                      whiteish),
              20);

    // The time plot: the sine's first crest at k = 512, x = -0.75, y = 0.8.
    const QPoint torigin = time.mapTo(&window, QPoint(0, 0));
    const double tw = time.width() - time.leftMargin - time.rightMargin;
    const double th = time.height() - time.topMargin - time.bottomMargin;
    const int crestX = torigin.x() + int(time.leftMargin + 0.125 * tw);
    const int crestY = torigin.y() + int(time.height() / 2.0 - 0.8 * th / 2);
    EXPECT_TRUE(near(first, crestX, crestY, 2, green)) << "no crest at " << crestX << "," << crestY;
    EXPECT_FALSE(near(first, crestX, crestY - 8, 2, green));

    // Accumulate, then the tone moves to bin 171 (2004 Hz) over a floor of -57 dB: the held line
    // stays at 1 kHz and at -55 dB, above the current line.
    window.findChild<QCheckBox*>(QStringLiteral("chbAccum"))->setChecked(true);
    ASSERT_TRUE(offer(171, -58.5f));
    const QImage moved = grab();
    savePicture(moved, QStringLiteral("signal-analyzer-held.png"));
    EXPECT_TRUE(near(moved, xOf(tone), yOf(-30), 2, yellow)) << "no held line at the old tone";
    EXPECT_FALSE(near(moved, xOf(tone), yOf(-30), 2, green));
    EXPECT_TRUE(near(moved, xOf(300), yOf(-57), 1, green)) << "no current line below the held one";
    EXPECT_TRUE(near(moved, xOf(300), yOf(-55), 1, yellow));
    EXPECT_FALSE(near(moved, xOf(300), yOf(-55), 1, green));
    EXPECT_TRUE(near(moved, xOf(171 * 48000.0 / 4096), yOf(-30), 2, yellow));
}
