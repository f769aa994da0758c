// The panorama's frame on a real X server with Mesa: the picture a user sees, the waterfall row
// upload, the text sizes, a 1 x 1 widget, and moving the shown panorama to another window and back.
#include "PanoramaDrawPeer.h"

#include "DbmToRgb.h"
#include "GlSurface.h"
#include "KeepGlDriverLoaded.h"
#include "OGLText2.h"
#include "Pictures.h"
#include "StyleSheetControl.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_1_5>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using vtr::test::picturesDir;

namespace {

class PanoramaDrawGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vtr::test::useProgramFormat();
        RpxManager::instance()->trxState()->setTrxCount(2);
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&command, false);
        ui()->chbAnimation->setChecked(false);
        ui()->chbZoomCenterVFOA->setChecked(false);
        pan = std::make_unique<Panorama>(&command, options.get(), 0, &loader);
    }
    void TearDown() override
    {
        pan.reset();
        options.reset();
    }
    Ui_PanoramaOptions* ui() { return options->panoramaOptions->ui; }

    // Shows the panorama as a top-level window and waits for its first frame.
    void show(int w, int h)
    {
        pan->resize(w, h);
        pan->show();
        ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && PanoramaDrawPeer(*pan).framePainted(); },
                                       10000));
        vtr::test::keepGlDriverLoaded();
    }
    // One tick's frame: asks for it and waits until it is painted.
    void frame()
    {
        PanoramaDrawPeer d(*pan);
        d.framePainted() = false;
        pan->needsRepaint = true;
        pan->onTimeout();
        pan->update();
        ASSERT_TRUE(vtr::test::waitFor([&] { return d.framePainted(); }, 5000));
    }
    std::vector<std::uint8_t> textureLine(GLuint id, int line)
    {
        auto* f = pan->context()->versionFunctions<QOpenGLFunctions_1_5>();
        std::vector<std::uint8_t> all(512 * 512 * 3);
        f->glBindTexture(GL_TEXTURE_2D, id);
        f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, all.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return std::vector<std::uint8_t>(all.begin() + line * 512 * 3, all.begin() + (line + 1) * 512 * 3);
    }

    vtrCommand command{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<Panorama> pan;
};

int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

} // namespace

TEST_F(PanoramaDrawGl, AsAUserSeesIt)
{
    PanoramaDrawPeer d(*pan);
    ui()->chbRenderBands->setChecked(true);
    ui()->chbRenderBroadcastBands->setChecked(false);
    ui()->chbShowStationsfromMem->setChecked(true);
    ui()->chbHideDisabledNF->setChecked(true);
    show(1200, 700);
    d.rulePosBase() = 350;
    pan->resize(1200, 701);
    pan->resize(1200, 700);
    ASSERT_TRUE(vtr::test::waitFor([&] { return d.rulePos() == 350; }, 5000));

    pan->setSampleRate(48000.0);
    pan->setCenterFreq(14074000.0, false);
    pan->setFilterAFreq(-8000.0, false); // VFO A's overlay away from the carrier's column
    pan->setBandList({DeviceFunctionsAbstract::AmatureBand{14000000, 14350000, "20M"}});
    pan->setEiBiEnabled(true);
    pan->eibiStations = {{14080000.0, "Schedule"}};
    pan->memoryStations = {{14070000.0, "Memory"}};
    pan->setEnableNotchFilters(true);
    d.notchFilters()[0].enabled = true;
    d.notchFilters()[0].frequency = 140770000; // 14.077 MHz
    d.notchFilters()[0].width = 8000; // 20 px
    d.notchFilters()[0].color = QColor(255, 0, 255);

    // A carrier at the centre over -120 dBm noise, through the intake, for 40 frames.
    const int n = 4096;
    std::vector<float> trace(n, -120.0f);
    std::vector<float> wf(n, -120.0f);
    for (int i = 2030; i <= 2066; ++i)
        trace[std::size_t(i)] = wf[std::size_t(i)] = -70.0f;
    for (int i = 0; i < 40; ++i) {
        pan->setRxSpectrum(SpectrumView{quint64(n), wf.data(), trace.data()});
        ASSERT_NO_FATAL_FAILURE(frame());
    }
    ASSERT_GT(d.wfRow(), 0);
    const QImage shot = pan->grabFramebuffer();
    shot.save(picturesDir() + "/panorama-20m.png");

    const int b = int(d.rulePos() - d.scaleBarHeight());
    // The carrier's column: bin 2048 of 4096 lies on the centre.
    const int cx = 600;
    const double levelY = b - (-70.0 + 140.0) * b / 80.0;
    const QColor fill = QColor(shot.pixel(cx, int(levelY) + 20));
    const QColor above = QColor(shot.pixel(cx, int(levelY) - 20));
    EXPECT_GT(fill.green(), above.green() + 20) << "fill below the trace top";
    int lineGreen = 0;
    for (int y = int(levelY) - 1; y <= int(levelY) + 1; ++y)
        lineGreen = std::max(lineGreen, QColor(shot.pixel(cx, y)).green());
    EXPECT_GT(lineGreen, 200) << "the line at the top";
    // Noise at -120 dBm: the trace top 20/80 of the area above the bottom edge.
    const double noiseY = b - 20.0 * b / 80.0;
    EXPECT_GT(QColor(shot.pixel(300, int(noiseY) + 8)).green(), QColor(shot.pixel(300, int(noiseY) - 8)).green());

    // The strip between the spectrum and the waterfall in the theme's colours.
    const QColor top = StyleSheetControl::instance()->firstColor();
    const QColor strip = QColor(shot.pixel(100, b + 1));
    EXPECT_NEAR(strip.red(), top.red(), 4);
    // The black band along the top edge, where nothing else is drawn.
    const QColor band = QColor(shot.pixel(1150, 2));
    EXPECT_LT(band.red(), 10);
    // The 20 m band covers the span: its top line on row 11, its name at levelLabelWidth + 3.
    const QColor bandLine = QColor(shot.pixel(700, 11));
    EXPECT_GT(bandLine.blue(), 150);
    EXPECT_GT(bandLine.green(), 120);
    bool nameDrawn = false;
    for (int x = d.levelLabelWidth() + 3; x < d.levelLabelWidth() + 30 && !nameDrawn; ++x)
        for (int y = 12; y < 12 + d.lineHeight() + 4; ++y)
            nameDrawn = nameDrawn || QColor(shot.pixel(x, y)).blue() > 200;
    EXPECT_TRUE(nameDrawn);
    // The notch: a translucent magenta band and a centre line with a black border.
    const int nx = int(600 + 1200.0 / 480000.0 * 30000);
    const QColor centre = QColor(shot.pixel(nx, 200));
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(centre.blue(), 200);
    int darkest = 765;
    for (int x = nx - 3; x <= nx + 3; ++x)
        darkest = std::min(darkest, brightness(shot.pixel(x, 200)));
    EXPECT_LT(darkest, 30) << "black border";
    const QColor notchBand = QColor(shot.pixel(nx + 6, 200));
    EXPECT_GT(notchBand.red(), notchBand.green() + 20) << "translucent band";
    // The newest waterfall row under the divider: brighter at the carrier.
    const int wy = int(d.rulePos()) + 2;
    EXPECT_GT(brightness(shot.pixel(cx, wy)), brightness(shot.pixel(300, wy)) + 60);
}

TEST_F(PanoramaDrawGl, RowUploadIntoTheRing)
{
    PanoramaDrawPeer d(*pan);
    show(400, 300);
    pan->makeCurrent();
    for (auto& set : d.wfTextureIds())
        for (GLuint id : set)
            EXPECT_NE(id, 0u);
    // Black from the start.
    const std::vector<std::uint8_t> black(512 * 3, 0);
    EXPECT_EQ(textureLine(d.wfTextureIds()[1][15], 511), black);

    // Two levels on alternating pixels.
    auto pattern = [&] {
        for (std::size_t i = 0; i < d.wfRowRgb().size(); ++i)
            d.wfRowRgb()[i] = std::uint8_t((i / 3) % 2 ? 200 : 40);
    };
    d.binCount() = 4096;
    d.wfRow() = 700;
    pattern();
    const auto staged = d.wfRowRgb();
    d.updateSubWaterfall();
    for (int j = 0; j < 16; ++j) {
        const auto line = textureLine(d.wfTextureIds()[1][std::size_t(j)], 188);
        if (j < 8)
            EXPECT_TRUE(std::equal(line.begin(), line.end(), staged.begin() + j * 512 * 3)) << "texture " << j;
        else
            EXPECT_EQ(line, black) << "texture " << j;
    }
    EXPECT_EQ(textureLine(d.wfTextureIds()[0][0], 188), black);

    // Suspended, or fewer than 512 bins: nothing written.
    d.wfRow() = 701;
    pattern();
    d.wfSuspended() = true;
    d.updateSubWaterfall();
    d.wfSuspended() = false;
    d.binCount() = 256;
    d.updateSubWaterfall();
    EXPECT_EQ(textureLine(d.wfTextureIds()[1][0], 189), black);
    pan->doneCurrent();
}

// Rows that the ticks complete between two frames keep their own colours until the next frame
// uploads them all; with no frame painted at all the waterfall stands once the waiting rows are
// all taken (a hidden or stalled panorama does not write rows it never shows).
TEST_F(PanoramaDrawGl, RowsCompletedBetweenFramesAllReachTheirLines)
{
    PanoramaDrawPeer d(*pan);
    show(400, 300);
    PanoramaPeer(*pan).stopTimers();
    d.wfLevelMode() = 0; // the spectrum's range: -140 .. -60 dBm
    d.wfLevelHoldFrames() = 0;
    ASSERT_NO_FATAL_FAILURE(frame());
    pan->wfStep = 1.0f; // a row a tick
    d.wfRowPos() = 0.0f;
    d.wfRow() = 0;
    const auto colourOfBin0 = [&] {
        d.dbmToRgb()->lock();
        const QRgb c = d.dbmToRgb()->takeColors(1)[0];
        d.dbmToRgb()->unlock();
        return c;
    };
    const int n = 1024;
    const float levels[] = {-130.0f, -110.0f, -90.0f, -70.0f};
    std::vector<QRgb> colours;
    for (float level : levels) {
        std::vector<float> values(n, level);
        const QRgb before = colourOfBin0();
        pan->setRxSpectrum(SpectrumView{quint64(n), values.data(), values.data()});
        // Awaited without the event loop, which would paint the frame the last tick asked for.
        QElapsedTimer waited;
        waited.start();
        while (colourOfBin0() == before && waited.elapsed() < 5000)
            QThread::msleep(1);
        ASSERT_NE(colourOfBin0(), before) << level;
        colours.push_back(colourOfBin0());
        pan->onTimeout(); // completes the row, no frame painted
    }
    EXPECT_EQ(d.wfPendingCount(), 4);
    EXPECT_EQ(d.wfRow(), 4);
    ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_EQ(d.wfPendingCount(), 0);
    pan->makeCurrent();
    for (int row = 0; row < 4; ++row) {
        const auto line = textureLine(d.wfTextureIds()[0][0], row);
        const QRgb c = colours[std::size_t(row)];
        const std::uint8_t rgb[] = {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
        bool uniform = true;
        for (std::size_t i = 0; i < line.size(); ++i)
            uniform = uniform && line[i] == rgb[i % 3];
        EXPECT_TRUE(uniform) << "row " << row << " holds the colours of its own spectrum";
    }
    pan->doneCurrent();
    for (std::size_t i = 1; i < colours.size(); ++i)
        EXPECT_NE(colours[i], colours[i - 1]);

    // No frames: eight rows wait, then the waterfall stands.
    const float from = d.wfRowPos();
    std::vector<float> values(n, -100.0f);
    for (int i = 0; i < 12; ++i) {
        pan->setRxSpectrum(SpectrumView{quint64(n), values.data(), values.data()});
        pan->onTimeout();
    }
    EXPECT_EQ(d.wfPendingCount(), 8);
    EXPECT_FLOAT_EQ(d.wfRowPos(), from + 8.0f);
    ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_EQ(d.wfPendingCount(), 0);
}

// The waterfall kept as pixel lines and copied into each frame shows what the row textures drawn
// over the whole area show: the same columns, the rows newest first, also once the ring of lines
// has wrapped, after rows completed two at a time, and after a new zoom or size fills it anew.
TEST_F(PanoramaDrawGl, WaterfallLinesShowWhatTheRowTexturesShow)
{
    PanoramaDrawPeer d(*pan);
    show(300, 240);
    PanoramaPeer(*pan).stopTimers();
    ASSERT_NE(d.glx(), nullptr) << "framebuffer blits on this context";
    pan->setSampleRate(48000.0);
    ASSERT_GT(d.sampleRate(), 0);
    d.binCount() = 4096;
    // Red: bars 37 bins wide, the columns; blue: a slow zigzag over the rows, their order.
    const auto fillRow = [&](int row) {
        auto& rgb = d.wfRowRgb();
        const int blue = 40 + 2 * std::abs(row % 200 - 100);
        for (std::size_t i = 0; i < 4096; ++i) {
            rgb[3 * i] = std::uint8_t((i / 37) % 2 ? 220 : 30);
            rgb[3 * i + 1] = 60;
            rgb[3 * i + 2] = std::uint8_t(blue);
        }
    };
    pan->makeCurrent();
    for (int row = 0; row < 1024; ++row) {
        d.wfRow() = row;
        fillRow(row);
        d.updateSubWaterfall();
    }
    pan->doneCurrent();

    // The two pictures' waterfall areas, line by line below the top three (where the row being
    // built is blended in by the textures alone).
    const auto expectSamePicture = [&](const char* when) {
        fillRow(d.wfRow());
        const QImage lines = pan->grabFramebuffer();
        QOpenGLExtraFunctions* blits = d.glx();
        d.glx() = nullptr;
        fillRow(d.wfRow());
        const QImage textures = pan->grabFramebuffer();
        d.glx() = blits;
        ASSERT_EQ(lines.size(), textures.size());
        int worstRed = 0;
        int worstBlue = 0;
        for (int y = int(d.rulePos()) + 3; y < lines.height(); ++y) {
            for (int x = 0; x < lines.width(); ++x) {
                const QRgb a = lines.pixel(x, y);
                const QRgb b = textures.pixel(x, y);
                worstRed = std::max(worstRed, std::abs(qRed(a) - qRed(b)));
                worstBlue = std::max(worstBlue, std::abs(qBlue(a) - qBlue(b)));
            }
        }
        EXPECT_LE(worstRed, 3) << when << ": the columns";
        // Rows of whole lines against rows of 1.1 lines blended: within a row and a half.
        EXPECT_LE(worstBlue, 4) << when << ": the rows";
        EXPECT_NEAR(qBlue(lines.pixel(150, int(d.rulePos()) + 3)), 40 + 2 * std::abs((d.wfRow() - 3) % 200 - 100),
                    4) << when << ": the newest rows under the divider";
    };

    d.wfRow() = 500;
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("filled"));
    // 120 lines of waterfall: past 110 rows the ring has wrapped.
    for (int step = 0; step < 80; ++step) {
        d.wfRow() += step % 3 == 0 ? 2 : 1;
        fillRow(d.wfRow());
        pan->grabFramebuffer();
    }
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("wrapped"));
    d.wfRow() = (d.wfRow() + 700) % 1024; // past the ring of rows
    d.zoomScale() = 2.0f;
    d.zoomPos() = d.sampleRate() * 3 / 20; // the span's middle 0.15 of its width to the right
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("zoomed"));
    pan->resize(300, 300);
    ASSERT_TRUE(vtr::test::waitFor([&] { return d.heightPx() == 300; }, 5000));
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("resized"));
}

// The fill stands on its lowest top, with one quad from there to the edge: no seam where the two
// meet, under a high stretch of the trace as under a low one.
TEST_F(PanoramaDrawGl, TraceFillIsOneAreaDownToTheEdge)
{
    PanoramaDrawPeer d(*pan);
    show(600, 400);
    pan->setSampleRate(48000.0);
    const int n = 4096;
    std::vector<float> trace(n);
    for (int i = 0; i < n; ++i)
        trace[std::size_t(i)] = (i / 256) % 2 ? -115.0f : -123.0f;
    for (int i = 0; i < 30; ++i) {
        pan->setRxSpectrum(SpectrumView{quint64(n), trace.data(), trace.data()});
        ASSERT_NO_FATAL_FAILURE(frame());
    }
    EXPECT_FLOAT_EQ(d.traceFloor(), -123.0f);
    const QImage shot = pan->grabFramebuffer();
    const double b = d.rulePos() - d.scaleBarHeight();
    const auto levelY = [&](double level) { return b - (level + d.dbmOffset()) * b / d.scaleOffset(); };
    const int floorY = int(levelY(-123.0));
    // Bins 256 .. 511 (high) and 512 .. 767 (low), each at the middle of its stretch: the high one
    // filled evenly across the floor's line, the low one under its own line.
    const int high = int(600.0 * 384 / n);
    const int low = int(600.0 * 640 / n);
    const int inside = QColor(shot.pixel(high, floorY + 4)).green();
    EXPECT_GT(inside, QColor(shot.pixel(high, int(levelY(-110.0)))).green() + 10) << "filled";
    for (int y = int(levelY(-115.0)) + 2; y <= floorY + 4; ++y) {
        if (std::abs(y - levelY(-120.0)) > 1.5) { // the level line
            EXPECT_NEAR(QColor(shot.pixel(high, y)).green(), inside, 4) << y;
        }
    }
    for (int y = floorY + 2; y <= floorY + 4; ++y)
        EXPECT_NEAR(QColor(shot.pixel(low, y)).green(), inside, 4) << y;
}

// Over a plain background the fill is drawn opaque in the colour blending would give, over a
// gradient it is blended: both show the same picture. The line lies over the fill in both.
TEST_F(PanoramaDrawGl, TraceFillAndLineLookTheSameOverEveryBackground)
{
    PanoramaDrawPeer d(*pan);
    show(600, 400);
    pan->setSampleRate(48000.0);
    const QColor under(40, 40, 120);
    d.backgroundFillColor() = under;
    d.backgroundGradientTop() = under;
    d.backgroundGradientBottom() = under;
    d.spectrFillColor() = QColor(200, 0, 0, 128);
    d.spectrLineColor() = QColor(0, 255, 0);
    d.gridColor() = QColor(0, 0, 0, 0);
    const int n = 4096;
    // A steep ramp, so the fill's edge and the line share pixels.
    std::vector<float> trace(n);
    for (int i = 0; i < n; ++i)
        trace[std::size_t(i)] = -125.0f + 20.0f * float(i % 256) / 256.0f;
    const int x = 150; // away from VFO A
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        d.backgroundType() = type;
        for (int i = 0; i < 3; ++i) {
            pan->setRxSpectrum(SpectrumView{quint64(n), trace.data(), trace.data()});
            ASSERT_NO_FATAL_FAILURE(frame());
        }
        const QImage shot = pan->grabFramebuffer();
        const int bottom = int(d.rulePos() - d.scaleBarHeight());
        const QColor fill(shot.pixel(x, bottom - 3));
        EXPECT_NEAR(fill.red(), 120, 2);
        EXPECT_NEAR(fill.green(), 20, 2);
        EXPECT_NEAR(fill.blue(), 60, 2);
        // Every pixel is the background, the fill or the line: none is the line seen through the fill.
        int lines = 0;
        for (int column = x; column < x + 40; ++column) {
            for (int y = 20; y < bottom - 1; ++y) {
                const QColor c(shot.pixel(column, y));
                const bool isLine = c == QColor(0, 255, 0);
                lines += isLine ? 1 : 0;
                EXPECT_TRUE(c == under || c == fill || isLine) << column << "," << y << " " << qPrintable(c.name());
            }
        }
        EXPECT_GT(lines, 40);
    }
}

TEST_F(PanoramaDrawGl, LevelRangeReachesTheConverterAfterThirtyFrames)
{
    PanoramaDrawPeer d(*pan);
    show(400, 300);
    d.wfLevelMode() = 1;
    d.noiseFloor() = -120.0f;
    d.wfOffsetBottom() = -6;
    d.wfOffsetTop() = 0;
    d.wfTopLevel() = -60.0f;
    d.wfBottomLevel() = -120.0f;
    pan->makeCurrent();
    const float bottom = d.dbmToRgb()->bottom();
    const float top = d.dbmToRgb()->top();
    d.wfLevelHoldFrames() = 30;
    for (int i = 0; i < 30; ++i) {
        d.noiseFloor() = -120.0f;
        d.updateSubWaterfall();
    }
    EXPECT_FLOAT_EQ(d.dbmToRgb()->bottom(), bottom);
    EXPECT_FLOAT_EQ(d.dbmToRgb()->top(), top);
    d.updateSubWaterfall();
    EXPECT_FLOAT_EQ(d.dbmToRgb()->bottom(), -122.0f);
    EXPECT_FLOAT_EQ(d.dbmToRgb()->top(), -53.0f);
    pan->doneCurrent();
}

TEST_F(PanoramaDrawGl, TextSizes)
{
    PanoramaDrawPeer d(*pan);
    show(600, 400);
    ASSERT_TRUE(d.glReady());
    ASSERT_NE(d.gridText().active, nullptr);
    EXPECT_EQ(d.gridText().active, d.gridText().normal.get());
    std::cout << "Tahoma resolves to " << QFontInfo(d.labelFont()).family().toStdString() << std::endl;

    auto expectFont = [&](const QString& family, int px, bool large) {
        QFont f(family);
        f.setPixelSize(px);
        const QFontMetrics m(f);
        EXPECT_EQ(d.labelFont().family(), family);
        EXPECT_EQ(d.labelFont().pixelSize(), px);
        EXPECT_EQ(d.scaleBarHeight(), m.height() + 7);
        EXPECT_EQ(d.levelLabelWidth(), m.horizontalAdvance("-200__-"));
        EXPECT_EQ(d.gridText().active, large ? d.gridText().large.get() : d.gridText().normal.get());
        EXPECT_EQ(d.stationText().active, large ? d.stationText().large.get() : d.stationText().normal.get());
        EXPECT_EQ(d.bandText().active, large ? d.bandText().large.get() : d.bandText().normal.get());
    };
    expectFont("Tahoma", 12, false);
    const int normalLine = d.lineHeight();
    pan->setBigMode();
    expectFont("Roboto", 22, true);
    EXPECT_GT(d.lineHeight(), normalLine);
    pan->setLittleMode();
    expectFont("Tahoma", 12, false);
    pan->on4K(true);
    pan->setLittleMode();
    expectFont("Roboto", 22, true);
    pan->on4K(false);
    expectFont("Tahoma", 12, false);
    ASSERT_NO_FATAL_FAILURE(frame());
}

TEST_F(PanoramaDrawGl, OnePixelWidgetAndTooFewBinsDraw)
{
    PanoramaDrawPeer d(*pan);
    show(1, 1);
    EXPECT_EQ(d.widthPx(), 1);
    d.binCount() = 256;
    ASSERT_NO_FATAL_FAILURE(frame());
    d.backgroundType() = 2;
    d.backgroundImage() = QImage(1920, 1080, QImage::Format_RGB32);
    pan->setBackgroundImage(QImage(64, 32, QImage::Format_RGB32));
    ASSERT_NO_FATAL_FAILURE(frame());
    d.rulePosBase() = 100;
    pan->resize(300, 200);
    ASSERT_NO_FATAL_FAILURE(frame());
    d.backgroundType() = 0;
    ASSERT_NO_FATAL_FAILURE(frame());
    // Under 512 bins the waterfall stays empty: black below the divider.
    const QImage shot = pan->grabFramebuffer();
    ASSERT_EQ(d.rulePos(), 100);
    EXPECT_LT(brightness(shot.pixel(150, 150)), 30);
}

TEST_F(PanoramaDrawGl, MovedToAnotherWindowAndBack)
{
    PanoramaDrawPeer d(*pan);
    ui()->chbRenderBands->setChecked(true);
    show(600, 400);
    pan->setSampleRate(48000.0);
    pan->setCenterFreq(14074000.0, false);
    pan->setBandList({DeviceFunctionsAbstract::AmatureBand{14000000, 14350000, "20M"}});
    ASSERT_NO_FATAL_FAILURE(frame());
    QOpenGLContext* first = pan->context();

    auto* window = new QWidget;
    window->resize(620, 420);
    auto* layout = new QVBoxLayout(window);
    QSignalSpy gone(first, &QOpenGLContext::aboutToBeDestroyed);
    layout->addWidget(pan.get());
    window->show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && d.glReady(); }, 10000));
    EXPECT_EQ(gone.count(), 1);
    ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_NE(d.gridText().active, nullptr);
    ASSERT_NE(d.backgroundTexture(), nullptr);

    // Back to its own window.
    layout->removeWidget(pan.get());
    pan->setParent(nullptr);
    pan->resize(600, 400);
    pan->show();
    ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && d.glReady(); }, 10000));
    delete window;
    ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_NO_FATAL_FAILURE(frame());
    const QImage shot = pan->grabFramebuffer();
    shot.save(picturesDir() + "/panorama-moved-back.png");
    // Labels still draw: the frequency labels in the strip are light.
    const int b = int(d.rulePos() - d.scaleBarHeight());
    int light = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = b; y < d.rulePos(); ++y)
            light += brightness(shot.pixel(x, y)) > 600;
    EXPECT_GT(light, 20);
    // The band name too.
    int cyan = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 11; y < 11 + d.lineHeight() + 4; ++y)
            cyan += QColor(shot.pixel(x, y)).blue() > 200 && QColor(shot.pixel(x, y)).red() < 100;
    EXPECT_GT(cyan, 5);
}
