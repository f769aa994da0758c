// The page as a user sees it on an X server with the program's dark style: each tab grabbed to
// a PNG, the swatches at their starting colours and the background preview.
#include "PanoramaOptions.h"

#include "Pictures.h"
#include "StyleSheetControl.h"
#include "PanoramaOptionsForm.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ViewImage.h"
#include "vtrCommand.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage grab(QWidget& page)
{
    QCoreApplication::processEvents();
    QTest::qWait(50);
    return page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QColor centreOf(const QImage& shot, QWidget& page, QWidget* w)
{
    return shot.pixelColor(w->mapTo(&page, w->rect().center()));
}

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(PageLook, TabsSwatchesAndPreview)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on an X server only (ctest: PageLook.UnderXvfb)";
    const QString out = vtr::test::picturesDir();

    vtrCommand command;
    PanoramaOptions page(&command);
    // The dark style, applied afresh (the controller skips a style it already has).
    StyleSheetControl::instance()->setStyle(1);
    StyleSheetControl::instance()->setStyle(0);
    page.resize(1426, 668);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Ui_PanoramaOptions* ui = page.ui;

    for (int tab = 0; tab < ui->tbWgtMainTab->count(); ++tab) {
        ui->tbWgtMainTab->setCurrentIndex(tab);
        const QImage shot = grab(page);
        ASSERT_TRUE(shot.save(out + QStringLiteral("/tab%1.png").arg(tab)));
        for (ColorWgt* swatch : page.findChildren<ColorWgt*>()) {
            if (!swatch->isVisibleTo(&page) || !swatch->isVisible())
                continue;
            const QColor want = swatch->color();
            if (want.alpha() != 255)
                continue;
            EXPECT_EQ(centreOf(shot, page, swatch), want)
                << swatch->parentWidget()->objectName().toStdString();
            // The outline is light grey whatever the fill.
            EXPECT_EQ(shot.pixelColor(swatch->mapTo(&page, QPoint(0, 12))), QColor(200, 200, 200));
        }
    }

    // The custom waterfall palette: its ramp runs from dark on the left to light on the right.
    ui->tbWgtMainTab->setCurrentIndex(2);
    ui->cbWfRDrawMode->setCurrentIndex(2);
    ui->cbWfCustomColor->setCurrentIndex(0);
    {
        const QImage rampShot = grab(page);
        ASSERT_TRUE(rampShot.save(out + QStringLiteral("/tab2-custom.png")));
        ColorRampEdit* ramp = page.rampEditor;
        ASSERT_TRUE(ramp->isVisible());
        ASSERT_GT(ramp->height(), 30);
        const int y = 2 + (ramp->height() - 25) / 2;
        const QColor left = rampShot.pixelColor(ramp->mapTo(&page, QPoint(13, y)));
        const QColor right = rampShot.pixelColor(ramp->mapTo(&page, QPoint(ramp->width() - 14, y)));
        EXPECT_LT(left.lightness(), 60) << left.name().toStdString();
        EXPECT_GT(right.lightness(), 200) << right.name().toStdString();
    }

    ui->tbWgtMainTab->setCurrentIndex(5);
    ui->cbBackgroundType->setCurrentIndex(2);
    ui->cbBackgroundImage->setCurrentIndex(2);
    QImage shot = grab(page);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/tab5-image.png")));
    ASSERT_TRUE(page.preview->isVisible());
    // The picture keeps its aspect: full width or full height of the 250x150 preview, centred.
    const QImage source(":resource/Panorama/BackgroundImgSpase.png");
    ASSERT_FALSE(source.isNull());
    const double aspect = double(source.height()) / source.width();
    const QSize fitted = aspect <= 150.0 / 250.0 ? QSize(250, int(250 * aspect))
                                                 : QSize(int(150 / aspect), 150);
    const QImage picture = source.scaled(fitted).convertToFormat(QImage::Format_RGB32);
    const QPoint origin = page.preview->mapTo(&page, QPoint((250 - fitted.width()) / 2 + 1,
                                                             (150 - fitted.height()) / 2 + 1));
    int close = 0;
    int probes = 0;
    for (int y = 10; y < fitted.height() - 10; y += 20)
        for (int x = 10; x < fitted.width() - 10; x += 20) {
            ++probes;
            close += distance(shot.pixelColor(origin + QPoint(x, y)), picture.pixelColor(x, y)) < 40;
        }
    ASSERT_GT(probes, 20);
    EXPECT_GT(close, probes * 9 / 10); // the picture is shown in its frame

    ui->cbBackgroundType->setCurrentIndex(0);
    shot = grab(page);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/tab5-solid.png")));
    EXPECT_FALSE(page.preview->isVisible());
    close = 0;
    for (int y = 10; y < fitted.height() - 10; y += 20)
        for (int x = 10; x < fitted.width() - 10; x += 20)
            close += distance(shot.pixelColor(origin + QPoint(x, y)), picture.pixelColor(x, y)) < 40;
    EXPECT_LT(close, probes / 2);
}

} // namespace
