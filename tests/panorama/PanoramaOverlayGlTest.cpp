// The VFO overlays, the S-meter bar and the cross-hair in frames of a shown panorama (real X server
// with Mesa): pixels at the columns the geometry gives.
#include "PanoramaDrawPeer.h"
#include "GlSurface.h"
#include "PanoramaSelectionOracle.h"

#include "KeepGlDriverLoaded.h"
#include "Pictures.h"
#include "TestEnv.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>

#include <functional>
#include <set>

using vtr::test::picturesDir;

namespace {

// 960 px for a 48 kHz span: 50 Hz per pixel, the centre at x = 480.
constexpr int kWidth = 960;
constexpr int kHeight = 600;

bool green(QRgb c)
{
    return qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90;
}
bool red(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}
int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}
// The brightest of the two columns or rows a one-pixel line on a pixel border may land on.
int lineBrightness(const QImage& img, int x, int y, bool vertical)
{
    return std::max(brightness(img.pixel(x, y)), brightness(vertical ? img.pixel(x - 1, y) : img.pixel(x, y - 1)));
}
// How many rows of a column in [y0, y1) pass a test.
template <typename F>
int rowsWhere(const QImage& img, int x, int y0, int y1, F f)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += f(img.pixel(x, y)) ? 1 : 0;
    return n;
}

class PanoramaOverlayGl : public PanoramaGl
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        PanoramaGl::SetUp();
        ui()->chbRenderBands->setChecked(false);
        ui()->chbShowSpots->setChecked(false);
        ui()->chbShowStationsfromMem->setChecked(false);
    }
    void TearDown() override
    {
        PanoramaGl::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    void show(int w = kWidth, int h = kHeight, int rule = 320)
    {
        PanoramaPeer p(*pan);
        p.stopTimers();
        pan->resize(w, h);
        pan->show();
        ASSERT_TRUE(vtr::test::waitFor([&] { return pan->isValid() && p.framePainted(); }, 10000));
        vtr::test::keepGlDriverLoaded();
        p.backgroundType() = 0;
        p.backgroundFillColor() = Qt::black;
        p.gridColor() = QColor(0, 0, 0, 0);
        pan->setSampleRate(48000.0);
        pan->setCenterFreq(7050000.0, false);
        pan->setFilterAFreq(0.0, false);
        pan->setVisibleFilterA(true);
        p.rulePos() = p.rulePosBase() = rule;
        p.rulePosDelta() = 0;
        p.smeterVisible() = false;
        pan->vfoA.filterLow = 500;
        pan->vfoA.filterHigh = 30000;
        pan->vfoA.lineAlpha = 0.0f;
        pan->vfoA.carriesTx = false; // the receive colour on the line
        pan->vfoA.edgeAlpha = 0.0f;
        pan->vfoB.lineAlpha = 0.0f;
        pan->vfoB.edgeAlpha = 0.0f;
    }
    QImage frame() { return pan->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST_F(PanoramaOverlayGl, VfoALineRitAndXit)
{
    ASSERT_NO_FATAL_FAILURE(show());
    // The line at x = 480: a black border 4 px wide around a green core 2 px wide.
    QImage img = frame();
    EXPECT_TRUE(green(img.pixel(479, 100)));
    EXPECT_TRUE(green(img.pixel(480, 100)));
    EXPECT_LT(brightness(img.pixel(478, 100)), 40);
    EXPECT_LT(brightness(img.pixel(481, 100)), 40);
    EXPECT_FALSE(green(img.pixel(477, 100)));
    EXPECT_FALSE(green(img.pixel(482, 100)));
    // Not drawn on the waterfall unless asked.
    EXPECT_FALSE(green(img.pixel(480, 450)));
    pan->vfoA.filterOnWaterfall = true;
    EXPECT_TRUE(green(frame().pixel(480, 450)));
    pan->vfoA.filterOnWaterfall = false;

    // RIT +500 Hz: the solid line 10 px up; the dashed line stays at the VFO A setting.
    pan->vfoA.ritEnabled = true;
    pan->vfoA.rit = 5000;
    img = frame();
    const int top = 100; // below the text block
    const int bottom = 280;
    EXPECT_EQ(rowsWhere(img, 490, top, bottom, green), bottom - top) << "solid";
    int dashed = 0;
    for (int y = top; y < bottom; ++y)
        dashed += std::max(qGreen(img.pixel(479, y)), qGreen(img.pixel(480, y))) > 180 ? 1 : 0;
    EXPECT_GT(dashed, (bottom - top) / 4) << "dashed";
    EXPECT_LT(dashed, (bottom - top) * 3 / 4) << "dashed";
    pan->vfoA.ritEnabled = false;

    // XIT -1 kHz on the transmitting VFO A: the transmit band (x 461 .. 520) and a red mark at 460.
    pan->vfoA.carriesTx = true;
    pan->vfoA.xitEnabled = true;
    pan->vfoA.xit = -10000;
    pan->vfoA.txFilterAlpha = 0.5f;
    const auto tint = [](QRgb c) { return qRed(c) - qGreen(c); };
    img = frame();
    EXPECT_TRUE(red(img.pixel(460, 100)));
    EXPECT_GT(tint(img.pixel(470, 150)), tint(img.pixel(440, 150)) + 40) << "red band";
    PanoramaPeer(*pan).txAvailable() = false;
    img = frame();
    EXPECT_TRUE(red(img.pixel(460, 100))) << "the mark stays";
    EXPECT_LT(std::abs(tint(img.pixel(470, 150)) - tint(img.pixel(440, 150))), 8) << "no band";
}

TEST_F(PanoramaOverlayGl, DigitalShiftDividerAndHiddenVfoB)
{
    ASSERT_NO_FATAL_FAILURE(show());
    // DIGU: the receive band moves by -digOffsetHigh (2 kHz = 40 px), the line does not.
    pan->vfoA.bandFilterColor = QColor(0, 0, 255);
    pan->vfoA.filterAlpha = 255.0f;
    PanoramaPeer(*pan).mode() = Modulation::DIGU;
    pan->vfoA.digOffsetHigh = 20000;
    QImage img = frame();
    EXPECT_GT(qBlue(img.pixel(460, 150)), 200) << "shifted band";
    EXPECT_LT(qBlue(img.pixel(530, 150)), 60);
    EXPECT_TRUE(green(img.pixel(480, 150)));
    PanoramaPeer(*pan).mode() = Modulation::USB;

    // VFO B at +10 kHz (x = 680) in blue, then hidden: nothing of it is left.
    pan->vfoB.pos = 70600000;
    pan->vfoB.filterColor = Qt::blue;
    pan->vfoB.visible = true;
    EXPECT_GT(qBlue(frame().pixel(680, 150)), 200);
    pan->vfoB.visible = false;
    img = frame();
    EXPECT_EQ(img.pixel(680, 150), img.pixel(700, 150));
    EXPECT_LT(qBlue(img.pixel(680, 150)), 40);

    // The divider at 40 px: the band and the line are drawn on the waterfall instead.
    PanoramaPeer p(*pan);
    p.rulePos() = p.rulePosBase() = 40;
    img = frame();
    EXPECT_TRUE(green(img.pixel(480, 300)));
    EXPECT_TRUE(green(img.pixel(480, kHeight - 3)));
}

TEST_F(PanoramaOverlayGl, SmeterBarRedRun)
{
    ASSERT_NO_FATAL_FAILURE(show());
    PanoramaPeer p(*pan);
    p.smeterVisible() = true;
    struct Row
    {
        double dbm;
        int px;
    };
    for (const Row& r : {Row{-23, 115}, Row{-24, 114}, Row{-73, 59}, Row{-127, 0}}) {
        p.smeterDbm() = {r.dbm, r.dbm};
        const QImage img = frame();
        const auto l = p.vfoALayout();
        ASSERT_TRUE(l.bar);
        // The level line runs 4 px high around y - 5; count its red pixels from the left end.
        int run = 0;
        for (int x = l.barX; x < l.barX + 130; ++x)
            run += red(img.pixel(x, l.barY - 5)) ? 1 : 0;
        EXPECT_NEAR(run, r.px, 1) << r.dbm << " dBm";
    }
}

TEST_F(PanoramaOverlayGl, CrossHairAndLongLines)
{
    ASSERT_NO_FATAL_FAILURE(show());
    PanoramaDrawPeer d(*pan);
    PanoramaPeer p(*pan);
    d.mouseInside() = true;
    d.cursorVisible() = true;
    d.mousePos() = QPoint(300, 150);
    ui()->chbShowCursorInfo->setChecked(false);
    p.cursorMode() = 0;
    const QImage none = frame();
    EXPECT_EQ(p.hoverObject(), 3);
    EXPECT_GT(lineBrightness(none, 310, 150, false), 600) << "the small cross";
    EXPECT_GT(lineBrightness(none, 300, 160, true), 600);
    EXPECT_LT(lineBrightness(none, 300, 250, true), 100) << "no long lines";
    EXPECT_LT(lineBrightness(none, 360, 150, false), 100);
    p.cursorMode() = 3;
    const QImage vertical = frame();
    EXPECT_GT(lineBrightness(vertical, 300, 250, true), 150) << "long vertical";
    EXPECT_LT(lineBrightness(vertical, 360, 150, false), 100) << "no horizontal";
    p.cursorMode() = 2;
    const QImage horizontal = frame();
    EXPECT_GT(lineBrightness(horizontal, 360, 150, false), 150);
    EXPECT_LT(lineBrightness(horizontal, 300, 250, true), 100);

    // With VFO B shown and a click tuning B, the cross takes B's colour.
    pan->vfoB.pos = 70600000;
    pan->vfoB.visible = true;
    pan->vfoB.filterColor = Qt::blue;
    p.clickTunesA() = false;
    const QImage blue = frame();
    const QRgb c =
        qBlue(blue.pixel(310, 150)) > qBlue(blue.pixel(310, 149)) ? blue.pixel(310, 150) : blue.pixel(310, 149);
    EXPECT_GT(qBlue(c), 200);
    EXPECT_LT(qRed(c), 60);

    // The readout text beside the cursor: something bright right of it, above the cross line.
    ui()->chbShowCursorInfo->setChecked(true);
    const QImage text = frame();
    int lit = 0;
    for (int x = 305; x < 400; ++x)
        for (int y = 120; y < 146; ++y)
            lit += brightness(text.pixel(x, y)) > 500 ? 1 : 0;
    EXPECT_GT(lit, 20);
}

TEST_F(PanoramaOverlayGl, AsAUserSeesIt)
{
    ASSERT_NO_FATAL_FAILURE(show(1200, 700, 350));
    PanoramaDrawPeer d(*pan);
    PanoramaPeer p(*pan);
    p.smeterVisible() = true;
    p.smeterDbm() = {-85.0, -97.0};
    p.smeterText() = {QStringLiteral("S 7"), QStringLiteral("S 5")};
    // Split: receive on VFO A with RIT +300 Hz, transmit on VFO B 5 kHz up.
    pan->vfoA.ritEnabled = true;
    pan->vfoA.rit = 3000;
    pan->vfoB.pos = 70550000;
    pan->vfoB.visible = true;
    pan->vfoB.carriesTx = true;
    pan->vfoB.filterColor = QColor(255, 200, 0);
    pan->vfoA.carriesTx = false;
    ui()->chbShowCursorInfo->setChecked(true);
    d.mouseInside() = true;
    d.cursorVisible() = true;
    const QPoint pointer(300, 150);
    d.mousePos() = pointer;
    QCursor::setPos(pan->mapToGlobal(pointer));
    pan->update();
    QTest::qWait(200);
    pan->grabFramebuffer();
    const QImage shot = pan->screen()->grabWindow(pan->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(picturesDir() + "/panorama-overlays.png");
    ASSERT_EQ(shot.width(), 1200);
    // 40 Hz per pixel: VFO A's receive line at 600 + 7.5, VFO B's at 600 + 125 in the transmit colour.
    EXPECT_TRUE(green(shot.pixel(607, 100)));
    EXPECT_TRUE(red(shot.pixel(724, 100)) || red(shot.pixel(725, 100)));
    // The cross lies on the pointer's long lines, which lighten it.
    const auto crossGreen = [](QRgb c) { return qGreen(c) > 180 && qGreen(c) - std::max(qRed(c), qBlue(c)) > 120; };
    EXPECT_TRUE(crossGreen(shot.pixel(310, 150)) || crossGreen(shot.pixel(310, 149))) << "the cross in VFO A's colour";
}

TEST_F(PanoramaOverlayGl, DrawnColumnsPickTheirObjects)
{
    ASSERT_NO_FATAL_FAILURE(show());
    PanoramaPeer p(*pan);
    pan->vfoA.filterEdgeColor = QColor(255, 0, 255);
    pan->vfoA.edgeAlpha = 1.0f;
    pan->vfoA.bandFilterColor = Qt::black;
    pan->vfoB.pos = 70600000; // +10 kHz: x = 680
    pan->vfoB.visible = true;
    pan->vfoB.filterColor = Qt::blue;
    pan->setEnableNotchFilters(true);
    p.notchFilters()[0].enabled = true;
    p.notchFilters()[0].frequency = 70400000; // -10 kHz: x = 280
    p.notchFilters()[0].width = 4000;
    p.notchFilters()[0].color = QColor(255, 255, 0);
    const QImage img = frame();

    // Every column of row 150 showing an object's colour picks that object.
    const int y = 150;
    const auto columns = [&](auto test) {
        std::vector<int> xs;
        for (int x = 0; x < kWidth; ++x)
            if (test(img.pixel(x, y)))
                xs.push_back(x);
        return xs;
    };
    const auto magenta = [](QRgb c) { return qRed(c) > 180 && qBlue(c) > 180 && qGreen(c) < 90; };
    const auto yellow = [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 90; };
    const auto blue = [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90; };
    struct Row
    {
        const char* what;
        std::vector<int> xs;
        std::vector<int> names;
    };
    const Row rows[] = {
        {"VFO A line", columns(green), {4}},
        {"filter A edges", columns(magenta), {6, 7}},
        {"notch line", columns(yellow), {20}},
        {"VFO B line", columns(blue), {8}},
    };
    for (const Row& r : rows) {
        ASSERT_FALSE(r.xs.empty()) << r.what;
        for (int x : r.xs) {
            const int name = p.pickObjectAt(QPoint(x, y));
            EXPECT_NE(std::find(r.names.begin(), r.names.end(), name), r.names.end())
                << r.what << " at x " << x << " picks " << name;
        }
    }
    // The RX tag of filter A: drawn (grey letters) inside the box that picks it.
    const QRect tag = p.rxTxTagBox(false);
    ASSERT_FALSE(tag.isEmpty());
    int lit = 0;
    for (int x = tag.left(); x <= tag.right(); ++x)
        for (int ty = tag.top(); ty <= tag.bottom(); ++ty)
            lit += brightness(img.pixel(x, ty)) > 300 ? 1 : 0;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(p.pickObjectAt(tag.center()), 15);
}

TEST_F(PanoramaOverlayGl, HitTestAgreesWithTheSelectionPass)
{
    ASSERT_NO_FATAL_FAILURE(show(kWidth, kHeight, 325));
    PanoramaPeer p(*pan);
    // Every line on a column of the 10 px grid, so the grid meets it and line widths (which
    // selection ignores) play no part; tags and bands have whole-pixel edges.
    p.scaleBarHeight() = 20;
    p.levelLabelWidth() = 45;
    pan->zoomPos = 2500; // zoom handle 476 .. 494
    pan->vfoA.pos = 0; // x 480
    pan->vfoA.filterLow = 5000; // 490
    pan->vfoA.filterHigh = 30000; // 540
    pan->vfoA.txFilterLow = 5000;
    pan->vfoA.txFilterHigh = 30000;
    pan->vfoB.pos = 100000 - pan->ddsPos; // 680
    pan->vfoB.filterLow = 5000;
    pan->vfoB.filterHigh = 30000;
    pan->vfoB.txFilterLow = 5000;
    pan->vfoB.txFilterHigh = 30000;
    pan->setEnableNotchFilters(true);
    p.notchFilters()[1].enabled = true; // index 0 left disabled: a gap in the names
    p.notchFilters()[1].frequency = -100000 - pan->ddsPos; // 280
    p.notchFilters()[1].width = 10000; // edges 270, 290

    struct State
    {
        const char* what;
        std::function<void()> set;
    };
    const State states[] = {
        {"VFO A alone", [] {}},
        {"B first, XIT on A",
         [&] {
             pan->vfoB.visible = true;
             p.clickTunesA() = false;
             pan->vfoA.carriesTx = true;
             pan->vfoA.xitEnabled = true;
             pan->vfoA.xit = -50000; // line 380, band 390 .. 440
         }},
        {"B hidden and transmitting, A on the waterfall",
         [&] {
             pan->vfoB.visible = false;
             pan->vfoB.carriesTx = true;
             pan->vfoA.carriesTx = false;
             pan->vfoA.filterOnWaterfall = true;
         }},
        {"filter A dragged, RIT on, short spectrum",
         [&] {
             pan->vfoB.carriesTx = false;
             pan->vfoA.carriesTx = true;
             pan->vfoA.xitEnabled = false;
             pan->vfoA.filterOnWaterfall = false;
             pan->vfoA.ritEnabled = true;
             pan->vfoA.rit = 10000; // line 500
             p.activeObject() = 5;
             p.rulePos() = p.rulePosBase() = 45;
         }},
    };
    pan->makeCurrent();
    auto* f = pan->context()->versionFunctions<QOpenGLFunctions_1_5>();
    ASSERT_NE(f, nullptr);
    SelectionOracle<PanoramaPeer> oracle(*pan, f);
    for (const State& s : states) {
        s.set();
        int disagreements = 0;
        std::set<int> names;
        for (int y = 0; y < kHeight; y += 10)
            for (int x = 0; x < kWidth; x += 10) {
                const int cpu = p.pickObjectAt(QPoint(x, y));
                const int gl = oracle.pick(QPoint(x, y));
                names.insert(gl);
                if (cpu != gl && ++disagreements <= 5)
                    ADD_FAILURE() << s.what << ": at " << x << "," << y << " hit test " << cpu << ", selection " << gl;
            }
        EXPECT_EQ(disagreements, 0) << s.what;
        EXPECT_GE(names.size(), 6u) << s.what; // the grid meets many objects
    }
    pan->doneCurrent();
}
