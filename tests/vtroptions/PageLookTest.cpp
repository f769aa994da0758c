// The page as a user sees it on an X server with the program's dark style: each tab grabbed to
// a PNG, the swatches at their starting colours and the background preview.
#include "PanoramaOptions.h"

#include "StyleSheetControl.h"
#include "PanoramaOptionsForm.h"
#include "vtrColor.h"
#include "vtrCommand.h"

#include <QDir>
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
    const QString out = QStringLiteral(PAGE_PICTURES_DIR);
    QDir().mkpath(out);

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
        for (vtrColor* swatch : page.findChildren<vtrColor*>()) {
            if (!swatch->isVisibleTo(&page) || !swatch->isVisible())
                continue;
            const QColor want = swatch->getColor();
            if (want.alpha() != 255)
                continue;
            EXPECT_EQ(centreOf(shot, page, swatch), want)
                << swatch->parentWidget()->objectName().toStdString();
            // The outline is drawn in another colour than the fill.
            EXPECT_NE(shot.pixelColor(swatch->mapTo(&page, QPoint(0, 12))), want);
        }
    }

    ui->tbWgtMainTab->setCurrentIndex(5);
    ui->cbBackgroundType->setCurrentIndex(2);
    ui->cbBackgroundImage->setCurrentIndex(2);
    QImage shot = grab(page);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/tab5-image.png")));
    ASSERT_TRUE(page.preview->isVisible());
    const QImage picture = QImage(":resource/Panorama/BackgroundImgSpase.png")
                               .scaled(250, 150)
                               .convertToFormat(QImage::Format_RGB32);
    const QPoint origin = page.preview->mapTo(&page, QPoint(0, 0));
    int close = 0;
    for (int y = 10; y < 150; y += 20)
        for (int x = 10; x < 250; x += 20)
            close += distance(shot.pixelColor(origin + QPoint(x, y)), picture.pixelColor(x, y)) < 40;
    EXPECT_GT(close, 80); // of 7 x 12 probes: the picture is shown in its frame

    ui->cbBackgroundType->setCurrentIndex(0);
    shot = grab(page);
    ASSERT_TRUE(shot.save(out + QStringLiteral("/tab5-solid.png")));
    EXPECT_FALSE(page.preview->isVisible());
    close = 0;
    for (int y = 10; y < 150; y += 20)
        for (int x = 10; x < 250; x += 20)
            close += distance(shot.pixelColor(origin + QPoint(x, y)), picture.pixelColor(x, y)) < 40;
    EXPECT_LT(close, 40);
}

} // namespace
