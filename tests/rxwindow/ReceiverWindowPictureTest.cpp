// The receiver windows shown on a real X server with the program's fonts and dark style sheet:
// each grabbed at 1200 x 600 (PNGs kept) and its rows measured.
#include "AppearanceResources.h"
#include "FontManager.h"
#include "GlobalConstants.h"
#include "KeepGlDriverLoaded.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "StyleSheetControl.h"
#include "TestEnv.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QString picturesDir()
{
    const QString dir = qEnvironmentVariable("VTR_PICTURES_DIR", vtr::test::testRoot() + "/pictures");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(ReceiverWindowX11, BothWindowsAsShown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(1, 5);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    initAppearanceResources();
    loadApplicationFonts();
    qApp->setStyleSheet(StyleSheetControl::readStyleSheet(darkStyleSheet));
    RpxManager::instance()->trxState()->setTrxCount(2);

    vtrCommand command(true, false);
    vtrCommand pageCommand(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    vtrOptions options(&pageCommand, false);

    for (uint trx : {0u, 1u}) {
        SCOPED_TRACE(trx);
        vtrReceiverWindow window(nullptr, &command, &options, &loader, trx, nullptr);
        window.resize(1200, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        vtr::test::keepGlDriverLoaded();
        QTest::qWait(50);

        const auto find = [&](const char* name) {
            auto* w = window.findChild<QWidget*>(name);
            EXPECT_TRUE(w) << name;
            return w;
        };
        // Rows top to bottom, the panorama taking the rest.
        const char* rows[] = {"WidgetManageTools", "WidgetBandModeTools", "ScaleTable", "WidgetSecondaryTools",
                              "ReceiverWindowPanorama"};
        int previousBottom = -1;
        for (const char* name : rows) {
            const QRect r = inWindow(find(name), &window);
            EXPECT_GE(r.top(), previousBottom) << name;
            previousBottom = r.bottom();
        }
        const QRect panoramaArea = inWindow(find("ReceiverWindowPanorama"), &window);
        EXPECT_EQ(panoramaArea.bottom(), window.height() - 1);
        EXPECT_GT(panoramaArea.height(), window.height() / 3);

        // Row 1 left to right.
        int previousRight = -1;
        for (const char* name : {"ButtonMox", "ButtonTone", "ButtonVac", "ButtonSql", "ButtonMuteRx", "ButtonVox",
                                 "ButtonRNF", "ButtonBreakInEnable", "ButtonTransmitter", "ButtonEiBi",
                                 "ButtonBurstToneEnable", "ButtonCTCSSEnable", "ButtonRPTREnable"}) {
            const QRect r = inWindow(find(name), &window);
            EXPECT_GT(r.left(), previousRight) << name;
            previousRight = r.right();
        }
        EXPECT_EQ(find("ScaleVFOA")->width(), 216);

        // The DSP group centred in its row; the overlay's groups at the two ends.
        QWidget* row = find("WidgetSecondaryTools");
        QRect dsp;
        int shown = 0;
        for (QWidget* b : row->findChildren<QWidget*>()) {
            if (!b->isVisible() || !(b->objectName().startsWith("ButtonDsp") || b->objectName().endsWith("EqEnable")))
                continue;
            const QRect r = inWindow(b, &window);
            dsp |= r;
            ++shown;
            // Above the overlay, so it takes the clicks.
            EXPECT_EQ(window.childAt(r.center()), b) << b->objectName().toStdString();
        }
        EXPECT_GE(shown, 2);
        const QRect rowRect = inWindow(row, &window);
        EXPECT_NEAR(dsp.center().x(), rowRect.center().x(), 2);
        EXPECT_LE(inWindow(find("LeftWidget"), &window).left(), rowRect.left() + 2);
        EXPECT_GE(inWindow(find("RightWidget"), &window).right(), rowRect.right() - 2);

        QAbstractButton* mox = window.findChild<QAbstractButton*>("ButtonMox");
        const QPoint moxPoint = inWindow(mox, &window).center() + QPoint(0, mox->height() / 4);
        const QRgb moxBefore = window.grab().toImage().pixel(moxPoint);
        mox->setChecked(true);
        QTest::qWait(20);
        const QImage image = window.grab().toImage();
        EXPECT_NE(image.pixel(moxPoint), moxBefore);

        // The panorama's middle is drawn, not window background.
        const QRgb background = window.palette().color(QPalette::Window).rgb();
        EXPECT_NE(image.pixel(panoramaArea.center()), background);

        const QString path = QString("%1/receiver-window-%2.png").arg(picturesDir()).arg(trx);
        EXPECT_TRUE(image.save(path));
        mox->setChecked(false);
    }
}
