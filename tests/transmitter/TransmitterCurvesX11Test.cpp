// The curve pages on a real X server with the program's fonts and dark style sheet: grabbed as
// PNGs beside the test output, then checked at pixels found through the plots' own axes.
#include "Transmitter.h"

#include "AppearanceResources.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "Manager.h"
#include "StyleSheetControl.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QSpinBox>
#include <QTest>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// True when a pixel within 'radius' of the plot coordinate (x, y) matches.
bool colourNear(const QImage& picture, QWidget* window, QCustomPlot* plot, double x, double y,
                const std::function<bool(QColor)>& match, int radius = 2)
{
    // The picture covers the whole window, whereas coordToPixel counts from the plot's own corner.
    // The plot's position in the window is therefore added.
    const QPoint origin = plot->mapTo(window, QPoint(0, 0));
    const int px = origin.x() + int(std::lround(plot->xAxis->coordToPixel(x)));
    const int py = origin.y() + int(std::lround(plot->yAxis->coordToPixel(y)));
    // Searches a square around the point, 5 by 5 pixels for the default radius of 2, which allows
    // for rounding and for the softened edges of a thin line. Pixels outside the picture are
    // passed over.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (picture.valid(px + dx, py + dy) && match(picture.pixelColor(px + dx, py + dy)))
                return true;
    return false;
}

// Accepts a range and not one exact colour, since antialiasing blends a line with its background.
// The low blue part is what tells yellow from white.
bool yellow(QColor c)
{
    return c.red() > 180 && c.green() > 180 && c.blue() < 100;
}

bool white(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

} // namespace

// Sets every control first, waits for the equalizer, and then visits the pages one by one. Each
// page is grabbed once and its points are looked up in that picture.
TEST(TransmitterCurvesX11, CurvesAsTheOperatorSeesThem)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    initAppearanceResources();
    loadApplicationFonts();
    // The style sheet belongs to the application and not to this window, so the old one is kept
    // and put back at the end.
    const QString previousSheet = qApp->styleSheet();
    qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));

    Manager manager;
    Transmitter window(&manager, 0);
    Ui_Transmitter& ui = window.ui;
    ui.sbNoiseGateThreshold->setValue(-40);
    ui.cbCompressorType->setCurrentIndex(ui.cbCompressorType->findText("Soft"));
    ui.chbClipperEnable->setChecked(true);
    ui.sbClipperThreshold->setValue(-10);
    // Filter 1 is left as the only active one, so its own response is what the filter page should
    // show.
    for (QCheckBox* box : {ui.chbEnableFilter_2, ui.chbEnableFilter_3, ui.chbEnableFilter_4, ui.chbEnableFilter_5})
        box->setChecked(false);
    ui.cbFilterType_1->setCurrentIndex(0);
    ui.sbFilterFreq_1->setValue(1000);
    ui.chbEnableFilter_1->setChecked(true);
    // Band 5 is missing from this list on purpose: with the others and the overall gain at 0, it
    // alone shapes the curve.
    for (QSlider* s : {ui.slParametricEqBand_1, ui.slParametricEqBand_2, ui.slParametricEqBand_3, ui.slParametricEqBand_4,
                       ui.slParametricEqBand_6, ui.slParametricEqBand_7, ui.slParametricEqBand_8, ui.slParametricEqBand_9,
                       ui.slParametricEqBand_10, ui.slParametricEqGain})
        s->setValue(0);
    ui.slParametricEqFreq_5->setValue(3000); // 1 kHz
    ui.slParametricEqBand_5->setValue(10);

    window.resize(1442, 522);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The equalizer is drawn on a timer tick and not when a slider moves. Without this wait its
    // page could be grabbed before the curve exists.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !window.equalizerDirty; }));

    const QString dir = QStringLiteral(FORM_PICTURES_DIR "/../curve-pages");
    QDir().mkpath(dir);
    // Brings the page with this title to the front, lets pending events lay it out and paint it,
    // and then grabs the window. The picture is returned for the checks and also saved, with
    // spaces in the title turned into dashes: "Noise gate" becomes Noise-gate.png.
    auto grabPage = [&](const char* title) {
        for (int i = 0; i < ui.tabWidget->count(); ++i)
            if (ui.tabWidget->tabText(i) == QLatin1String(title))
                ui.tabWidget->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage picture = window.grab().toImage();
        EXPECT_TRUE(picture.save(dir + QLatin1Char('/') + QString(QLatin1String(title)).replace(' ', '-') + ".png"));
        return picture;
    };
    auto plot = [&](const char* name) { return window.findChild<QCustomPlot*>(QLatin1String(name)); };

    {
        SCOPED_TRACE("noise gate");
        const QImage picture = grabPage("Noise gate");
        QCustomPlot* p = plot("noiseGatePlot");
        const double ratio = ui.sbNoiseGateRatio->value();
        // Points below, at and above the threshold of -40. With a ratio of 2, an input of -45 is
        // drawn at -40 - 5 * 2 = -50.
        for (double x : {-45.0, -40.0, -20.0, 0.0})
            EXPECT_TRUE(colourNear(picture, &window, p, x, x >= -40 ? x : -40 + (x + 40) * ratio, yellow)) << x;
    }
    {
        SCOPED_TRACE("compressor");
        const QImage picture = grabPage("Compressor");
        QCustomPlot* p = plot("compressorPlot");
        const double t = ui.sbCompressorThreshold->value(), r = ui.sbCompressorRatio->value();
        // The drawing caps the knee at 40, so the points to look at are worked out with the same
        // cap.
        const double knee = std::min(40, ui.sbCompressorKnee->value());
        EXPECT_TRUE(ui.sbCompressorKnee->isVisible());
        // The points are chosen to stay off the bend, where neither straight line applies. A
        // threshold of -50 with a knee of 10 puts the middle one at -62.
        for (double x : {-79.0, t - knee - 2, 4.0}) {
            // A wide knee can push the middle point off the axis: -50 - 40 - 2 is -92, which is
            // not drawn and is left out.
            if (x < -80 || x > 4)
                continue;
            EXPECT_TRUE(colourNear(picture, &window, p, x, x < t - knee ? x : t + (x - t) / r, yellow)) << x;
        }
    }
    {
        SCOPED_TRACE("clipper");
        const QImage picture = grabPage("Clipper");
        QCustomPlot* sine = plot("clipperSignalPlot");
        QCustomPlot* level = plot("clipperCurvePlot");
        EXPECT_TRUE(colourNear(picture, &window, sine, 25, 1.0, yellow));  // flattened at +1
        EXPECT_TRUE(colourNear(picture, &window, sine, 75, -1.0, yellow)); // and -1
        // Sample 2 is still on the slope, at about 3.162 * 0.125 = 0.40, so it shows the gain
        // without the clipping.
        EXPECT_TRUE(colourNear(picture, &window, sine, 2, std::sqrt(10.0) * std::sin(2 * M_PI * 2 / 100), yellow));
        EXPECT_TRUE(colourNear(picture, &window, level, -18, -8, yellow)); // x + 10
        EXPECT_TRUE(colourNear(picture, &window, level, 2, 0, yellow));
    }
    {
        SCOPED_TRACE("filters");
        const QImage picture = grabPage("Filters");
        QCustomPlot* p = plot("filtersPlot");
        EXPECT_TRUE(colourNear(picture, &window, p, 100, 0.0, white));
        // Falling above the corner, inside the plot's -20 dB.
        BiQuadFilter low;
        low.design(0, 1000.0 / 48000, ui.sbFilterQuality_1->value(), 0);
        const double at2k = low.magnitudeDb(2000.0 / 48000);
        // Shows that the point is well away from the flat part at 0 dB, so the pixel check below
        // cannot be met by a curve that fails to fall.
        EXPECT_LT(at2k, -8.0);
        EXPECT_TRUE(colourNear(picture, &window, p, 2000, at2k, white));
    }
    {
        SCOPED_TRACE("equalizer");
        const QImage picture = grabPage("Equalizer");
        QCustomPlot* p = plot("equalizerPlot");
        // The peak of band 5 at its centre, and below it a point at 40 Hz that the band hardly
        // reaches.
        EXPECT_TRUE(colourNear(picture, &window, p, 1000, 10.0, white));
        EXPECT_TRUE(colourNear(picture, &window, p, 40, 0.0, white));
    }
    qApp->setStyleSheet(previousSheet);
}
