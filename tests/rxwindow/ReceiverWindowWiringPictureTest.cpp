// Both receiver windows on a real X server after an RPX client muted window 1, with window 0's
// equalizer dock open and its compact band and mode selectors on (PNGs kept).
#include "BandWidget.h"
#include "KeepGlDriverLoaded.h"
#include "ModulationWidget.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "Pictures.h"
#include "ReceiverWindowHost.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(ReceiverWindowWiringX11, MutedFromRpxAndCompactWithEqualizer)
{
    // The pixel check and the pictures need windows that are really exposed and painted, so
    // another platform plugin skips the test instead of failing it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    vtr::test::useProgramLook();
    Korvane::RpxTrxState* state = RpxManager::instance()->trxState();

    vtr::test::ReceiverWindowHost host(2);

    // Declared after the host, so the windows are destroyed before the command, options and loader
    // they point to.
    std::unique_ptr<vtrReceiverWindow> windows[2];
    for (uint trx : {0u, 1u}) {
        windows[trx] = std::make_unique<vtrReceiverWindow>(nullptr, &host.command, &host.options, &host.loader, trx);
        windows[trx]->resize(1200, 600);
        // With a height of 600, window 1 starts at 620, which leaves 20 pixels between them so
        // that neither covers the other.
        windows[trx]->move(0, int(trx) * 620);
        windows[trx]->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows[trx].get()));
    }
    vtr::test::keepGlDriverLoaded();
    vtrReceiverWindow& w0 = *windows[0];
    vtrReceiverWindow& w1 = *windows[1];

    state->setRxMute(1, true);
    w0.findChild<QAbstractButton*>("ButtonEq")->click();
    host.options.panoramaOptions->ui->chbCompactbandMode->setChecked(true);
    // Runs the event loop so that pending changes and the new layout are in place before
    // visibility and pixels are read.
    QTest::qWait(100);

    EXPECT_TRUE(w1.findChild<QAbstractButton*>("ButtonMuteRx")->isChecked());
    EXPECT_FALSE(w0.findChild<QAbstractButton*>("ButtonMuteRx")->isChecked());
    EXPECT_TRUE(w0.findChild<QWidget*>("DockEq")->isVisible());
    EXPECT_FALSE(w0.findChild<QWidget*>("WidgetBandModeTools")->isVisible());
    EXPECT_TRUE(w0.findChild<BandWidget*>()->comboBox()->isVisible());
    EXPECT_TRUE(w0.findChild<ModulationWidget*>()->comboWidget()->isVisible());

    const QImage first = w0.grab().toImage();
    const QImage second = w1.grab().toImage();
    auto muteAt = [](vtrReceiverWindow& w) {
        QWidget* mute = w.findChild<QWidget*>("ButtonMuteRx");
        // Half way across and three quarters down the button, in window coordinates. They index
        // the grabbed image directly, which fits as long as one widget unit is one image pixel.
        return mute->mapTo(&w, QPoint(mute->width() / 2, mute->height() * 3 / 4));
    };
    EXPECT_NE(first.pixel(muteAt(w0)), second.pixel(muteAt(w1)));

    const QString dir = vtr::test::picturesDir();
    EXPECT_TRUE(first.save(dir + "/wired-window-0.png"));
    EXPECT_TRUE(second.save(dir + "/wired-window-1.png"));

    host.options.panoramaOptions->ui->chbCompactbandMode->setChecked(false);
    // The RPX state belongs to a singleton and outlives this test, so the mute is taken back.
    state->setRxMute(1, false);
}
