// The band scope's frames and gestures on an X server: pixels of a grabbed frame at positions
// computed from the display's mappings, and mouse events sent with their buttons.
#include "BandScopeTestSupport.h"
#include "DbmToRgb.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "ManualClock.h"
#include "OutlineGlyphText.h"
#include "PanBandScope.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "Pictures.h"
#include "vtrBandScope.h"
#include "vtrBandScopeForm.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1000;
constexpr int H = 600;
constexpr int R = 250;
// A software GL context on a busy machine can take seconds to appear.
constexpr int kGlWaitMs = 20000;

class BandScopeDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vtr::test::useProgramFormat();
        options = std::make_unique<vtrOptions>(&optionsCommand, false);
        fake.bands = {{3500000, 3800000, QStringLiteral("80M")}, {7000000, 7200000, QStringLiteral("40M")}};
        window = std::make_unique<vtrBandScope>(&command, options.get(), nullptr, nullptr);
        d = window->bandScope;
        window->resize(W + 4, H);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->context() && d->context()->isValid(); }, kGlWaitMs));
        vtr::test::keepGlDriverLoaded();
        window->resize(W + 5, H);
        window->resize(W + 4, H);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->width() == W && d->widgetWidth == W; }, kGlWaitMs));
        d->setDevice(&fake);
        d->rulerPos.set(R);
        std::fill_n(d->spectrum.get(), 4096, -130.0f);
        d->binCount = 4096;
    }
    void TearDown() override
    {
        window.reset();
        options.reset();
    }

    QImage frame() { return d->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    double a() const { return R - d->rulerHeight; }
    double x(qint64 f) const
    {
        return W / 2.0 + W * (d->zoomPos.value + d->residualZoom * (f - d->centerFreq() - d->zoomPos.value))
            / static_cast<double>(d->span);
    }
    double y(double v) const { return a() - (v + 140) * a() / 80; }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, d->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(d, &e);
    }
    void move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { send(QEvent::MouseMove, p, Qt::NoButton, held); }
    void press(QPoint p, Qt::MouseButton b) { send(QEvent::MouseButtonPress, p, b, b); }
    void release(QPoint p, Qt::MouseButton b) { send(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    // Points at p and paints, so that the selection pass finds the area there.
    void hover(QPoint p)
    {
        move(p);
        frame();
    }

    vtrCommand command;
    vtrCommand optionsCommand;
    FakeFunctions fake;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<vtrBandScope> window;
    PanBandScope* d = nullptr;
};

bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }

// A waterfall row is 1.27 pixels tall and filtered: look one row either side.
bool redRow(const QImage& img, int x, int y)
{
    return reddish(img.pixel(x, y - 1)) || reddish(img.pixel(x, y)) || reddish(img.pixel(x, y + 1));
}

TEST_F(BandScopeDraw, TraceFillMarkerRulerAndLabels)
{
    d->spectrum[2100] = -90.0f;
    std::fill(d->spectrum.get() + 2990, d->spectrum.get() + 3011, -200.0f);
    const qint64 c = d->centerFreq();
    auto binFreq = [&](int j) { return c - d->span / 2 + j * d->span / 4096; };
    d->setReceiverFreq(0, 0, 30000000.0);
    d->setReceiverFilter(0, -500000.0, -100000.0);
    d->setSmeter(0, 0, -73.0);
    const QImage img = frame();
    const QRgb bg = qRgb(20, 20, 20);

    // Peak: the highest trace pixel near the bin's column sits on its level row.
    const int px = static_cast<int>(x(binFreq(2100)));
    int top = -1;
    for (int row = 12; row < a() && top < 0; ++row) {
        for (int col = px - 3; col <= px + 3; ++col) {
            const QRgb p = img.pixel(col, row);
            if (qGreen(p) > 150 && qRed(p) < 120)
                top = row;
        }
    }
    EXPECT_NEAR(top, y(-90), 2.0);
    EXPECT_EQ(img.pixel(px, static_cast<int>(y(-90)) - 15), bg);
    // Fill under the trace; a level under the scale lies on the ruler's top edge, no fill above it.
    const QRgb fill = img.pixel(px + 40, static_cast<int>(a()) - 4);
    EXPECT_GT(qGreen(fill), qGreen(bg) + 15);
    const int under = static_cast<int>(x(binFreq(3000)));
    EXPECT_LT(qGreen(img.pixel(under, static_cast<int>(a()) - 4)), qGreen(bg) + 8);

    // Marker: channel-0 line, passband left of it.
    const int mx = static_cast<int>(x(300000000));
    EXPECT_TRUE(reddish(img.pixel(mx, static_cast<int>(a()) - 40)) || reddish(img.pixel(mx - 1, static_cast<int>(a()) - 40)));
    const QRgb band = img.pixel(static_cast<int>(x(300000000 - 3000000)), static_cast<int>(a()) - 40);
    EXPECT_GT(qRed(band), 60);
    EXPECT_LT(qRed(band), 110);

    // S-meter bar: (-73 + 127) * 1.1111 = 59 pixels right of X0 = column + 5.
    const int lh = d->markers[0]->text[0].current->lineHeight();
    const int x0 = static_cast<int>(x(300000000)) + 5;
    const int sy = static_cast<int>(2.5 * lh + lh + 7) - 5;
    EXPECT_TRUE(reddish(img.pixel(x0 + 30, sy)));
    EXPECT_TRUE(reddish(img.pixel(x0 + 57, sy)));
    EXPECT_FALSE(reddish(img.pixel(x0 + 64, sy)));
    d->setSmeter(0, 0, 7.0); // 134 * 1.1111 = 148, held at 115
    const QImage full = frame();
    EXPECT_TRUE(reddish(full.pixel(x0 + 112, sy)));
    EXPECT_FALSE(reddish(full.pixel(x0 + 119, sy)));

    // Ruler strip between its two greys, the dark band on top.
    for (int row : {static_cast<int>(a()) + 1, R - 1}) {
        const QRgb p = img.pixel(60, row);
        EXPECT_GE(qRed(p), 63);
        EXPECT_LE(qRed(p), 70);
    }
    EXPECT_LT(qRed(img.pixel(300, 4)), 8);

    // "Bandwidth: 80.0 MHz" ends at the right edge, in the top rows.
    const int rh = d->markers[0]->text[0].current->lineHeight();
    bool bright = false;
    for (int col = W - 6; col < W; ++col)
        for (int row = 0; row < rh; ++row)
            bright = bright || qGray(img.pixel(col, row)) > 150;
    EXPECT_TRUE(bright);
}

// S-meter readings, one before every tick, are new data: shown with the paced frames, one every
// PacedFrameTicks ticks, not one a tick; a reading that leaves the bar as it is asks for none.
TEST_F(BandScopeDraw, SmeterReadingsArePaintedWithThePacedFrames)
{
    d->setRxEnabled(1, true);
    const auto settle = [this] {
        for (int i = 0; i < 2 * PanBandScope::PacedFrameTicks + 2; ++i)
            d->onTimeout();
        return !d->dirty && !d->spectrumDue;
    };
    ASSERT_TRUE(settle());
    constexpr int ticks = 40;
    quint64 before = d->framesAsked();
    for (int i = 0; i < ticks; ++i) {
        d->setSmeter(uint(i % 2), 0, -120.0 + 2 * i);
        EXPECT_FALSE(d->dirty) << i;
        d->onTimeout();
    }
    const quint64 frames = d->framesAsked() - before;
    EXPECT_LE(frames, quint64(ticks / PanBandScope::PacedFrameTicks + 1));
    EXPECT_GE(frames, quint64(ticks / PanBandScope::PacedFrameTicks - 1));

    d->setSmeter(0, 0, -100.0);
    ASSERT_TRUE(settle());
    before = d->framesAsked();
    for (const double level : {-100.2, -100.4, -100.1, -100.3}) { // the same 29 pixels of bar
        d->setSmeter(0, 0, level);
        d->onTimeout();
        d->onTimeout();
    }
    EXPECT_EQ(d->framesAsked() - before, 0u);
}

TEST_F(BandScopeDraw, BroadcastBandsOnlyOnceTicked)
{
    d->setSpan(20000000.0);
    d->displayOffset.set(-100000000);
    d->markers[0]->mainEnabled = false;
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    QCheckBox* box = d->optionsPage()->ui->chbRenderBroadcastBands;
    box->setChecked(false);
    const QPoint in(static_cast<int>(x(94500000)), static_cast<int>(a()) - 20);
    const QRgb off = frame().pixel(in);
    box->setChecked(true);
    const QRgb on = frame().pixel(in);
    EXPECT_LT(qGreen(off), 40);
    EXPECT_GT(qGreen(on) - qRed(on), 20);
}

TEST_F(BandScopeDraw, OverlappingChannelTextsMoveTheSubMeterDown)
{
    d->setSubRxEnabled(0, true);
    d->setReceiverFreq(0, 0, 30000000.0);
    d->setReceiverFreq(0, 1, 30100000.0);
    d->setSmeter(0, 1, -73.0);
    const int lh = d->markers[0]->text[0].current->lineHeight();
    const int oh = d->markers[0]->text[2].current->lineHeight();
    const int y = static_cast<int>(2.5 * lh + lh + 7);
    const int y0 = static_cast<int>(lh / 3 + 2.5 * lh + lh + 10 + oh);
    const int xb = static_cast<int>(x(301000000)) + 5;
    const QImage img = frame();
    EXPECT_TRUE(reddish(img.pixel(xb + 30, y0 + y - lh - 7 - 5)));
}

// At the whole range narrow bands lie closer than their names are wide: a name that would run into
// one drawn before it is left out. Each name's pixels, drawn alone, tell where it lies; of the names
// found whole in the frame with all of them, no two reach into each other's columns.
TEST_F(BandScopeDraw, BandNamesNeverRunIntoEachOther)
{
    d->markers[0]->mainEnabled = false;
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    const QStringList names = {"15M", "12M", "10M", "6M", "4M", "2M"};
    QList<DeviceFunctionsAbstract::AmatureBand> bands;
    for (int i = 0; i < names.size(); ++i) { // 1.5 MHz apart: under 19 pixels of the 1000
        const qint64 lo = 30000000 + i * 1500000;
        bands.append({quint64(lo), quint64(lo + 200000), names.at(i)});
    }
    const QRect row(static_cast<int>(x(290000000)), 10, static_cast<int>(x(110000000)), 30);
    const auto ink = [&] {
        const QImage img = frame();
        std::vector<QPoint> pixels;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int col = row.left(); col <= row.right(); ++col) {
                const QRgb p = img.pixel(col, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) > 120)
                    pixels.push_back({col, y});
            }
        return pixels;
    };
    std::vector<std::vector<QPoint>> alone;
    for (const auto& band : bands) {
        d->amateurBands = {band};
        alone.push_back(ink());
        ASSERT_GT(alone.back().size(), 10u) << band.name.toStdString();
    }
    d->amateurBands = bands;
    const std::vector<QPoint> all = ink();
    const auto found = [&](const std::vector<QPoint>& name) {
        std::size_t in = 0;
        for (const QPoint& p : name)
            in += std::find(all.begin(), all.end(), p) != all.end();
        return in * 20 >= name.size() * 19;
    };
    const auto columns = [](const std::vector<QPoint>& name) {
        const auto [lo, hi] = std::minmax_element(name.begin(), name.end(),
                                                  [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
        return std::make_pair(lo->x(), hi->x());
    };
    int shown = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
        if (!found(alone[i]))
            continue;
        ++shown;
        for (std::size_t j = i + 1; j < alone.size(); ++j) {
            if (found(alone[j])) {
                EXPECT_LT(columns(alone[i]).second, columns(alone[j]).first) << names.at(int(i)).toStdString()
                                                                             << " and " << names.at(int(j)).toStdString();
            }
        }
    }
    EXPECT_GE(shown, 2);
}

// Two receivers close in frequency: the second's read-out (here its S-meter bar) goes beside the
// first's, mirrored left of its line, a row lower where the spectrum has room, or past the first's
// read-out where neither fits; it never lies over the first's.
TEST_F(BandScopeDraw, ReadoutsOfTwoReceiversNeverMeet)
{
    d->setRxEnabled(1, true);
    d->setSmeter(0, 0, -73.0); // bars 59 pixels long
    d->setSmeter(1, 0, -73.0);
    OutlineGlyphText* text = d->markers[0]->text[0].current;
    ASSERT_NE(text, nullptr);
    const int lh = text->lineHeight();
    const int oh = d->markers[0]->text[2].current->lineHeight();
    const int bar = static_cast<int>(2.5 * lh + lh + 7) - 5; // the bars' row
    const int pitch = lh / 3 + 2 * lh + 10 + oh;
    const auto barAt = [&](const QImage& img, int left, int row) {
        return reddish(img.pixel(left + 20, row)) && reddish(img.pixel(left + 50, row));
    };

    // One frequency in the middle: the second mirrored to the left of the line.
    d->setReceiverFreq(0, 0, 40000000.0);
    d->setReceiverFreq(1, 0, 40000000.0);
    QImage img = frame();
    const int middle = static_cast<int>(x(400000000));
    EXPECT_TRUE(barAt(img, middle + 5, bar)) << "the first's, right of its line";
    EXPECT_TRUE(barAt(img, middle - 5 - 116, bar)) << "the second's, left of it";

    // At the left edge there is no room on the left: a row lower in this tall spectrum...
    d->setReceiverFreq(0, 0, 1900000.0);
    d->setReceiverFreq(1, 0, 1900000.0);
    img = frame();
    const int edge = static_cast<int>(x(19000000));
    EXPECT_TRUE(barAt(img, edge + 5, bar));
    EXPECT_TRUE(barAt(img, edge + 5, bar + pitch));
    EXPECT_FALSE(reddish(img.pixel(edge + 5 + 150, bar)));

    // ... and past the first read-out where the spectrum is too low for a second row.
    d->rulerPos.set(bar + pitch / 2 + d->rulerHeight);
    img = frame();
    const int width = std::max({text->textWidth(QStringLiteral("RX 1")),
                                text->textWidth(QStringLiteral("A: %L1 Hz").arg(qint64(1900000))), 116});
    EXPECT_TRUE(barAt(img, edge + 5, bar));
    EXPECT_TRUE(barAt(img, edge + 5 + width + 4, bar)) << width;
}

// The broadcast names' row runs through the read-outs' first: a name that would be drawn over a
// receiver's read-out is left out, so the read-out shows the same bright pixels with the broadcast
// bands on as without them.
TEST_F(BandScopeDraw, BroadcastNamesKeepOffTheReadouts)
{
    d->setSpan(20000000.0);
    d->displayOffset.set(-100000000); // 0 to 20 MHz
    d->setReceiverFreq(0, 0, 7100000.0); // its read-out right of 7.1 MHz, over the 41 m band's name
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    QCheckBox* box = d->optionsPage()->ui->chbRenderBroadcastBands;
    const QRect readout(static_cast<int>(x(71000000)) + 5, 10, 150, 60);
    const auto bright = [&](bool broadcast) {
        box->setChecked(broadcast);
        const QImage img = frame();
        std::vector<bool> lit;
        for (int y = readout.top(); y <= readout.bottom(); ++y)
            for (int col = readout.left(); col <= readout.right(); ++col) {
                const QRgb p = img.pixel(col, y);
                lit.push_back(std::max({qRed(p), qGreen(p), qBlue(p)}) > 180);
            }
        return lit;
    };
    const std::vector<bool> alone = bright(false);
    const std::vector<bool> with = bright(true);
    int added = 0, kept = 0, total = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
        added += with[i] && !alone[i];
        kept += with[i] && alone[i];
        total += alone[i];
    }
    EXPECT_GT(total, 50) << "the read-out drawn";
    EXPECT_EQ(kept, total);
    EXPECT_LE(added, 2) << "a name drawn over it";
    box->setChecked(false);
}

TEST_F(BandScopeDraw, WaterfallRowsFollowTheRing)
{
    std::vector<float> row(4096, -60.0f); // top of the 140/80 scale: red
    d->converter->setSize(4096);
    ASSERT_TRUE(d->converter->push(row.data(), 4096));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        d->converter->lock();
        const QRgb c = d->converter->takeColor(0);
        d->converter->unlock();
        return qRed(c) == 255;
    }, kGlWaitMs));
    ASSERT_TRUE(d->converter->push(row.data(), 4096));
    QTest::qWait(50);
    d->markers[0]->mainEnabled = false;
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    auto local = [&](double r) { return static_cast<int>(R + 1.27 * r); };
    auto writeRow = [&](int q) {
        d->rowAccumulator = static_cast<float>(q);
        d->waterfallRow = q;
        frame(); // takes the colours
        EXPECT_TRUE(d->converter->push(row.data(), 4096));
        QTest::qWait(30);
        return frame(); // uploads them into ring row q, drawn lowest
    };
    QImage img = writeRow(0);
    EXPECT_TRUE(redRow(img, 500, local(255.5)));
    EXPECT_FALSE(redRow(img, 500, local(100.5)));
    img = writeRow(64);
    EXPECT_TRUE(redRow(img, 500, local(255.5)));
    EXPECT_TRUE(redRow(img, 500, local(63.5))); // ring row 0
    EXPECT_FALSE(redRow(img, 500, local(30.5)));
    img = writeRow(128);
    EXPECT_TRUE(redRow(img, 500, local(255.5)));
    EXPECT_TRUE(redRow(img, 500, local(63.5)));  // ring row 64
    EXPECT_TRUE(redRow(img, 500, local(127.5))); // ring row 0
    EXPECT_FALSE(redRow(img, 500, local(30.5)));

    // 1000 bins: 7 columns of 128, about 896 pixels at one pixel per bin.
    d->binCount = 1000;
    img = frame();
    EXPECT_TRUE(redRow(img, 880, local(255.5)));
    EXPECT_EQ(img.pixel(905, local(255.5)), qRgb(0, 0, 0));

    // Transmitting: the waterfall keeps the receive scale.
    d->setTxEnable(true);
    d->txOffset.set(100.0f);
    d->txRange.set(50.0f);
    d->takeWaterfallRow();
    EXPECT_EQ(d->converter->bottom(), -140.0f);
    EXPECT_EQ(d->converter->top(), -60.0f);
}

// Rows that the ticks complete between two frames keep their own colours: the next frame shows
// each of them, newest on top.
TEST_F(BandScopeDraw, RowsCompletedBetweenFramesAreAllShown)
{
    d->markers[0]->mainEnabled = false;
    d->converter->setSize(4096);
    d->rowAccumulator = 10.0f;
    d->waterfallRow = 10;
    frame();
    const auto colourOfBin = [&](int i) {
        d->converter->lock();
        const QRgb c = d->converter->takeColors(i + 1)[i];
        d->converter->unlock();
        return c;
    };
    std::vector<QRgb> colours;
    for (float level : {-70.0f, -100.0f, -130.0f}) {
        const std::vector<float> row(4096, level);
        const QRgb before = colourOfBin(500);
        ASSERT_TRUE(d->converter->push(row.data(), 4096));
        // Awaited without the event loop, which would paint the frame the tick asks for.
        QElapsedTimer waited;
        waited.start();
        while (colourOfBin(500) == before && waited.elapsed() < kGlWaitMs)
            QThread::msleep(1);
        ASSERT_NE(colourOfBin(500), before) << level;
        colours.push_back(colourOfBin(500));
        d->rowAccumulator = static_cast<float>(d->waterfallRow) + 0.8f;
        d->refreshCountdown = 1;
        d->onTimeout(); // completes the row, no frame painted
    }
    ASSERT_EQ(d->waterfallRow, 13);
    const QImage img = frame();
    // Rows of 1.27 pixels, filtered: each shown pixel is nearest to its own row's colour.
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    for (int k = 0; k < 3; ++k) {
        const QRgb shown = img.pixel(500, static_cast<int>(R + 1.27 * (k + 0.5)));
        int nearest = 0;
        for (int j = 1; j < 3; ++j)
            if (distance(shown, colours[std::size_t(j)]) < distance(shown, colours[std::size_t(nearest)]))
                nearest = j;
        EXPECT_EQ(nearest, 2 - k) << "row " << k << " from the top";
    }
}

// The waterfall kept as pixel lines and copied into each frame shows what the tiles drawn over the
// whole area show: the same columns, the rows newest first under the ruler, also once the ring of
// lines has wrapped, after rows completed two at a time, and after a zoom, a resize or a ruler
// move fills it anew (the last with an area shorter than the history).
TEST_F(BandScopeDraw, WaterfallLinesShowWhatTheTilesShow)
{
    ASSERT_NE(d->glx, nullptr) << "framebuffer blits on this context";
    d->markers[0]->mainEnabled = false;
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    // Red: bars 37 bins wide, the columns; blue: a slow zigzag over the rows, their order (rows
    // counted on past the ring's 256).
    std::vector<std::uint8_t> rgb(3 * 4096);
    const auto blueOf = [](int row) { return 40 + 2 * std::abs(row % 200 - 100); };
    int row = 356;
    // Rows from .. to - 1 into their ring rows.
    const auto fillRows = [&](int from, int to) {
        d->makeCurrent();
        for (int r = from; r < to; ++r) {
            for (std::size_t i = 0; i < 4096; ++i) {
                rgb[3 * i] = std::uint8_t((i / 37) % 2 ? 220 : 30);
                rgb[3 * i + 1] = 60;
                rgb[3 * i + 2] = std::uint8_t(blueOf(r));
            }
            d->uploadWaterfallRow(r & 255, rgb.data(), 32);
        }
        d->doneCurrent();
    };
    // The ring's completed rows (the row being built is the frame's own).
    const auto fillRing = [&] { fillRows(row - 255, row); };

    // The two pictures' waterfall areas, line by line below the top one and above the history's
    // lowest two (where the tiles blend in the row being built).
    const auto expectSamePicture = [&](const char* when) {
        fillRing();
        const QImage lines = frame();
        QOpenGLExtraFunctions* blits = d->glx;
        d->glx = nullptr;
        fillRing();
        const QImage tiles = frame();
        d->glx = blits;
        ASSERT_EQ(lines.size(), tiles.size());
        const int top = static_cast<int>(d->rulerPos.value);
        const int end = std::min(lines.height(), top + 325 - 2);
        int worstRed = 0;
        int worstBlue = 0;
        for (int y = top + 1; y < end; ++y) {
            for (int x = 0; x < lines.width(); ++x) {
                const QRgb p = lines.pixel(x, y);
                const QRgb q = tiles.pixel(x, y);
                worstRed = std::max(worstRed, std::abs(qRed(p) - qRed(q)));
                worstBlue = std::max(worstBlue, std::abs(qBlue(p) - qBlue(q)));
            }
        }
        EXPECT_LE(worstRed, 3) << when << ": the columns";
        // Rows of whole lines against rows of 1.27 lines blended: within a row and a half.
        EXPECT_LE(worstBlue, 4) << when << ": the rows";
        EXPECT_NEAR(qBlue(lines.pixel(W / 2, top + 3)), blueOf(row - 3), 4)
            << when << ": the newest rows under the ruler";
    };

    d->waterfallRow = row & 255;
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("filled"));
    // 325 lines of history: every 256 rows or so the ring of lines wraps.
    const auto advance = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            const int next = row + (step % 3 == 0 ? 2 : 1);
            fillRows(row, next);
            row = next;
            d->waterfallRow = row & 255;
            frame();
        }
    };
    advance(400);
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("wrapped"));
    d->residualZoom = 2.0f;
    d->zoomPos.set(d->span * 3 / 20); // the span's middle 0.15 of its width to the right
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("zoomed"));
    window->resize(W + 4, H + 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->widgetHeight == H + 40; }, kGlWaitMs));
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("resized"));
    d->rulerPos.set(H - 150);
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("ruler moved down"));
    // A ring of 190 lines, wrapped four times over.
    advance(450);
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("short area wrapped"));
}

// The fill stands on its lowest top, with one quad from there to the ruler: no seam where the two
// meet, under a high stretch of the trace as under a low one.
TEST_F(BandScopeDraw, TraceFillIsOneAreaDownToTheRuler)
{
    d->markers[0]->mainEnabled = false;
    for (int i = 0; i < 4096; ++i)
        d->spectrum[i] = (i / 256) % 2 ? -115.0f : -123.0f;
    const QImage img = frame();
    EXPECT_NEAR(d->traceFloor, y(-123), 0.01);
    const qint64 c = d->centerFreq();
    const auto column = [&](int bin) { return static_cast<int>(x(c - d->span / 2 + bin * d->span / 4096)); };
    // Bins 256 .. 511 (high) and 512 .. 767 (low), each at the middle of its stretch: the high one
    // filled evenly across the floor's line, the low one under its own line.
    const int high = column(384);
    const int low = column(640);
    const int floorY = static_cast<int>(y(-123));
    const int inside = qGreen(img.pixel(high, floorY + 4));
    EXPECT_GT(inside, qGreen(img.pixel(high, static_cast<int>(y(-110)))) + 10) << "filled";
    const auto offGrid = [&](int row) { return std::abs(row - y(-120)) > 1.5 && std::abs(row - y(-130)) > 1.5; };
    for (int row = static_cast<int>(y(-115)) + 2; row < static_cast<int>(a()) - 1; ++row) {
        if (offGrid(row)) {
            EXPECT_NEAR(qGreen(img.pixel(high, row)), inside, 3) << row;
        }
    }
    for (int row = floorY + 2; row < static_cast<int>(a()) - 1; ++row) {
        if (offGrid(row)) {
            EXPECT_NEAR(qGreen(img.pixel(low, row)), inside, 3) << row;
        }
    }
}

TEST_F(BandScopeDraw, LevelToRgbBlackBlueRed)
{
    auto color = [&](float v) {
        QColor c;
        EXPECT_TRUE(QMetaObject::invokeMethod(d, "levelToRgb", Qt::DirectConnection, Q_RETURN_ARG(QColor, c),
                                              Q_ARG(float, v)));
        return c;
    };
    EXPECT_EQ(color(-140.0f).value(), 0);
    const QColor blue = color(-124.9f); // p = 15.1 * 370 / 80 = 69.8: value 254
    EXPECT_EQ(blue.hue(), 240);
    EXPECT_EQ(blue.value(), 254);
    EXPECT_EQ(color(-73.0f).hue(), 0);
    EXPECT_EQ(color(-73.0f).value(), 255);
}

TEST_F(BandScopeDraw, CursorShapeFollowsTheArea)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(d, &enter);
    const int ruler = R - 5;
    const struct
    {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{300, 100}, Qt::BlankCursor},      {{300, R + 60}, Qt::BlankCursor},
                 {{100, ruler}, Qt::OpenHandCursor}, {{20, 100}, Qt::OpenHandCursor},
                 {{500, ruler}, Qt::PointingHandCursor}, {{300, 4}, Qt::ArrowCursor}};
    for (const auto& c : cases) {
        hover(c.at);
        frame(); // the shape is set by the overlay of the frame after the pick
        EXPECT_EQ(d->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    // Zoom drag: the picture pointer.
    hover({100, ruler});
    press({100, ruler}, Qt::RightButton);
    move({100, ruler}, Qt::RightButton);
    frame();
    EXPECT_EQ(d->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(d->cursor().hotSpot(), QPoint(12, 10));
    release({100, ruler}, Qt::RightButton);
}

// The area under a still pointer is found again when the regions move under it (the ruler
// dragged elsewhere, the widget resized) and when the pointer comes back in where it left.
TEST_F(BandScopeDraw, AreaUnderAStillPointerFollowsTheRegions)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(d, &enter);
    const QPoint at(300, R - 5);
    hover(at);
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaRuler);
    frame();
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaRuler);
    d->rulerPos.set(R + 100);
    frame();
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaSpectrum);
    d->rulerPos.set(R);
    frame();
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaRuler);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d, &leave);
    frame();
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaNone);
    QApplication::sendEvent(d, &enter);
    frame();
    EXPECT_EQ(d->hoverArea, PanBandScope::AreaRuler);
}

TEST_F(BandScopeDraw, ClickToTuneChannelSwitchAndCrosshairCycle)
{
    QSignalSpy vfo(d, &PanBandScope::changedVfo);
    hover({500, 100});
    press({500, 100}, Qt::LeftButton);
    release({500, 100}, Qt::LeftButton);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo[0][0].toUInt(), 0u);
    EXPECT_EQ(vfo[0][1].toUInt(), 0u);
    EXPECT_DOUBLE_EQ(vfo[0][2].toDouble(), 40000000.0);

    // One channel: middle clicks cycle the crosshair 1 -> 2 -> 3 -> 0 -> 1.
    for (int want : {2, 3, 0, 1}) {
        press({500, 100}, Qt::MiddleButton);
        release({500, 100}, Qt::MiddleButton);
        EXPECT_EQ(d->crosshairStyle, want);
    }
    // Sub channel on: a middle click switches to channel 1, which a click then tunes.
    d->setSubRxEnabled(0, true);
    press({500, 100}, Qt::MiddleButton);
    release({500, 100}, Qt::MiddleButton);
    EXPECT_EQ(d->currentChannel, 1);
    press({500, 100}, Qt::LeftButton);
    release({500, 100}, Qt::LeftButton);
    ASSERT_EQ(vfo.count(), 2);
    EXPECT_EQ(vfo[1][1].toUInt(), 1u);
}

TEST_F(BandScopeDraw, PanFlickAndLockDds)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    d->setSpan(10000000.0); // 10 MHz: room to pan
    d->displayOffset.set(-400000000);
    hover({500, 100});

    // Lock DDS: a right press starts nothing and asks no repaint.
    d->setLockDDS(true);
    d->dirty = false;
    press({500, 100}, Qt::RightButton);
    EXPECT_EQ(d->dragMode, 0);
    EXPECT_FALSE(d->dirty);
    release({500, 100}, Qt::RightButton);
    d->setLockDDS(false);

    // A pan released after 300 ms stays where it was dragged.
    press({500, 100}, Qt::RightButton);
    move({400, 100}, Qt::RightButton);
    clock.advance(301);
    release({400, 100}, Qt::RightButton);
    EXPECT_EQ(d->kineticVelocity, 0);
    const qint64 dragged = -400000000 - 100 * d->span / W;
    EXPECT_EQ(d->displayOffset.value, dragged);

    // Slower than 10 (no travel), or released in the same millisecond (0 / 0): no flick.
    press({400, 100}, Qt::RightButton);
    clock.advance(50);
    release({400, 100}, Qt::RightButton);
    EXPECT_EQ(d->kineticVelocity, 0);
    press({400, 100}, Qt::RightButton);
    release({400, 100}, Qt::RightButton);
    EXPECT_EQ(d->kineticVelocity, 0);
    EXPECT_EQ(d->displayOffset.value, dragged);

    // A quick one flicks on to the limit and stays there.
    press({500, 100}, Qt::RightButton);
    move({400, 100}, Qt::RightButton);
    clock.advance(50);
    release({400, 100}, Qt::RightButton);
    EXPECT_LT(d->kineticVelocity, 0);
    const qint64 limit = d->span / 2 - d->upperLimit;
    for (int i = 0; i < 2000 && d->displayOffset.value != limit; ++i)
        d->onTimeout();
    EXPECT_EQ(d->displayOffset.value, limit);
    for (int i = 0; i < 5; ++i)
        d->onTimeout();
    EXPECT_EQ(d->displayOffset.value, limit);
}

TEST_F(BandScopeDraw, ZoomDragRulerLevelAndHandleStayInRange)
{
    const int ruler = R - 5;
    QSignalSpy decimate(d, &PanBandScope::changedDecimateFactor);
    hover({300, ruler});
    const qint64 handleFreq = d->centerFreq() + d->zoomPos.value;
    press({300, ruler}, Qt::RightButton);
    move({300, ruler}, Qt::RightButton);
    EXPECT_FLOAT_EQ(d->zoomScale + d->zoomDelta, 2.1f);
    ASSERT_GE(decimate.count(), 1);
    EXPECT_EQ(decimate.last()[0].toInt(), 1);
    EXPECT_EQ(d->span, 400000000);
    EXPECT_EQ(d->centerFreq() + d->zoomPos.value, handleFreq);
    // A press during the gesture is ignored.
    press({300, 100}, Qt::LeftButton);
    EXPECT_EQ(d->dragMode, 16);
    release({300, ruler}, Qt::RightButton);
    EXPECT_FLOAT_EQ(d->zoomScale, 2.1f);

    // Ruler: not above its height + 10, not below the bottom edge.
    hover({100, ruler});
    press({100, ruler}, Qt::LeftButton);
    move({100, -2000}, Qt::LeftButton);
    EXPECT_EQ(d->rulerPos.value, d->rulerHeight + 10);
    move({100, 5000}, Qt::LeftButton);
    EXPECT_EQ(d->rulerPos.value, H);
    release({100, 5000}, Qt::LeftButton);
    d->rulerPos.set(R);

    // Levels: offset within 0 .. 220, range within 30 .. 200.
    hover({20, 100});
    press({20, 100}, Qt::LeftButton);
    move({20, -5000}, Qt::LeftButton);
    EXPECT_GE(d->rxOffset.value, 0.0f);
    EXPECT_LE(d->rxOffset.value, 220.0f);
    move({20, 5000}, Qt::LeftButton);
    EXPECT_GE(d->rxOffset.value, 0.0f);
    EXPECT_LE(d->rxOffset.value, 220.0f);
    release({20, 5000}, Qt::LeftButton);
    hover({20, 100});
    press({20, 100}, Qt::RightButton);
    move({20, 5000}, Qt::RightButton);
    EXPECT_EQ(d->rxRange.value, 200.0f);
    move({20, -5000}, Qt::RightButton);
    EXPECT_EQ(d->rxRange.value, 30.0f);
    release({20, -5000}, Qt::RightButton);

    // Handle: within half a span of the centre.
    const int hx = static_cast<int>(W / 2.0 + W * static_cast<double>(d->zoomPos.value) / d->span);
    hover({hx, ruler});
    ASSERT_EQ(d->hoverArea, PanBandScope::AreaZoomHandle);
    press({hx, ruler}, Qt::LeftButton);
    move({hx + 5000, ruler}, Qt::LeftButton);
    EXPECT_EQ(d->zoomPos.value, d->span / 2);
    release({hx + 5000, ruler}, Qt::LeftButton);
}

TEST_F(BandScopeDraw, PanPastAnEdgeWarpsThePointer)
{
    d->setSpan(10000000.0);
    d->displayOffset.set(-400000000);
    hover({500, 100});
    QCursor::setPos(d->mapToGlobal(QPoint(500, 100)));
    press({500, 100}, Qt::RightButton);
    const QPoint right = d->mapToGlobal(QPoint(W - 1, 100));
    move({W - 1, 100}, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == QPoint(right.x() - W, right.y()); }, kGlWaitMs));
    EXPECT_EQ(d->pressPos.x(), 2);
    const QPoint left = d->mapToGlobal(QPoint(0, 100));
    move({0, 100}, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == QPoint(left.x() + W, left.y()); }, kGlWaitMs));
    EXPECT_EQ(d->pressPos.x(), W);
    release({0, 100}, Qt::RightButton);
}

TEST_F(BandScopeDraw, NoGridAfterWideningFromTheDeepestZoom)
{
    FakeFunctions plain;
    d->markers[0]->mainEnabled = false;
    std::fill_n(d->spectrum.get(), 4096, -200.0f);
    for (int i = 0; i < 60 && d->zoomScale < PanBandScope::MaxZoomScale; ++i)
        d->setZoomValueStep(3);
    frame();
    const qint64 deepStep = d->freqGridStep;
    d->setDevice(&plain); // full span again, the step kept
    EXPECT_EQ(d->freqGridStep, deepStep);
    QElapsedTimer timer;
    timer.start();
    const QImage img = frame();
    // The frame ends: a grid of lines closer than a pixel would number in the millions.
    EXPECT_LT(timer.elapsed(), 10000);
    const int row = static_cast<int>(a()) - 3;
    int marks = 0;
    for (int col = 60; col < W; ++col)
        marks += img.pixel(col, row) != img.pixel(60, row);
    EXPECT_EQ(marks, 0);

    d->updateFreqStep(); // a step is chosen again: lines come back
    const QImage again = frame();
    marks = 0;
    for (int col = 60; col < W; ++col)
        marks += again.pixel(col, row) != again.pixel(60, row);
    EXPECT_GT(marks, 0);
}

TEST_F(BandScopeDraw, NewContextDrawsAgainWithABlackWaterfall)
{
    std::vector<float> row(4096, -60.0f);
    d->converter->setSize(4096);
    ASSERT_TRUE(d->converter->push(row.data(), 4096));
    QTest::qWait(50);
    d->waterfallRow = 0;
    d->rowAccumulator = 0;
    frame();
    ASSERT_TRUE(d->converter->push(row.data(), 4096));
    QTest::qWait(50);
    frame();
    d->waterfallRow = 64;
    d->rowAccumulator = 64;
    const int ringRow0 = static_cast<int>(R + 1.27 * 63.5);
    ASSERT_TRUE(reddish(frame().pixel(500, ringRow0)));
    QOpenGLContext* first = d->context();

    QWidget other;
    other.resize(W, H);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    d->setParent(&other);
    d->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->context() && d->context() != first && d->context()->isValid(); }, kGlWaitMs));
    d->resize(W, H);
    d->rulerPos.set(R);
    const QImage img = frame();
    EXPECT_EQ(img.pixel(500, ringRow0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(500, 100), qRgb(20, 20, 20));

    d->setParent(window.get());
    window->ui.vlMain->insertWidget(0, d);
    d->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->context() && d->context()->isValid(); }, kGlWaitMs));
    EXPECT_EQ(frame().pixel(500, 100), qRgb(20, 20, 20));
}

TEST(BandScopeSizeMode, RecordedBeforeTheContextAppliedAfter)
{
    vtr::test::useProgramFormat();
    vtrCommand command;
    QWidget parent;
    parent.resize(700, 500);
    auto* display = new PanBandScope(&command, nullptr, nullptr);
    display->setParent(&parent);
    display->resize(300, 200);
    display->setBigMode();
    EXPECT_TRUE(display->bigMode);
    EXPECT_EQ(display->levelLabelWidth, 45);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->context() && display->context()->isValid(); }, kGlWaitMs));
    EXPECT_EQ(display->levelLabelWidth, 68);
    EXPECT_EQ(display->size(), QSize(700, 500));
    display->setLittleMode();
    EXPECT_EQ(display->levelLabelWidth, 45);
    display->setBigMode();
    EXPECT_EQ(display->levelLabelWidth, 68);
    EXPECT_EQ(display->rulerHeight, [&] {
        QFont f = display->font();
        f.setFamily(QStringLiteral("Tahoma"));
        f.setPixelSize(22);
        return QFontMetrics(f).height() + 9;
    }());
}

} // namespace

namespace {

// One full frame for a look: peak, two receivers with S-meters, bands, waterfall and crosshair.
TEST_F(BandScopeDraw, FullFramePicture)
{
    d->setSpan(20000000.0);
    d->displayOffset.set(-100000000);
    d->optionsPage()->ui->chbRenderBroadcastBands->setChecked(true);
    d->optionsPage()->ui->chbShowCursorInfo->setChecked(true);
    fake.bands = {{7000000, 7200000, QStringLiteral("40M")}, {10100000, 10150000, QStringLiteral("30M")},
                  {14000000, 14350000, QStringLiteral("20M")}};
    d->amateurBands = fake.bands;
    d->setReceiverFreq(0, 0, 7100000.0);
    d->setReceiverFilter(0, -3000.0, -100.0);
    d->setSubRxEnabled(0, true);
    d->setReceiverFreq(0, 1, 7150000.0);
    d->setSmeter(0, 0, -73.0);
    d->setSmeter(0, 1, -100.0);
    d->setRxEnabled(1, true);
    d->setReceiverFreq(1, 0, 14200000.0);
    d->setSmeter(1, 0, -50.0);
    std::vector<float> row(4096);
    for (int k = 0; k < 120; ++k) {
        for (int i = 0; i < 4096; ++i) {
            const double drift = 300 * std::sin(k / 15.0);
            row[static_cast<std::size_t>(i)] = static_cast<float>(
                -128 + 3 * std::sin(i * 12.9898 + k * 78.233) + 55 * std::exp(-std::pow((i - 1500 - drift) / 6.0, 2))
                + 30 * std::exp(-std::pow((i - 2900) / 20.0, 2)) + ((i / 7 + k) % 40 == 0 ? 25 : 0));
        }
        d->converter->push(row.data(), 4096);
        QTest::qWait(2);
        d->rowAccumulator = static_cast<float>(k);
        d->waterfallRow = k;
        frame();
    }
    std::copy(row.begin(), row.end(), d->spectrum.get());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(d, &enter);
    hover({600, 120});
    const QImage img = frame();
    EXPECT_EQ(img.size(), QSize(W, H));
    img.save(vtr::test::picturesDir() + "/bandscope-frame.png");
}

} // namespace
