// Window 0 of a small radio on a real X server with the program's fonts and dark style sheet:
// receiving, transmitting (MOX) and in split with the centre at 50 MHz and VFO B at 144 MHz, each
// grabbed at 1200 x 600 (PNGs kept) and checked as shown.
#include "KeepGlDriverLoaded.h"
#include "Panorama.h"
#include "Pictures.h"
#include "ReceiverWindowHost.h"
#include "Scale.h"
#include "SmallRadio.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The result is in the window's own coordinates, so it can index a grab of that window as long as
// one grabbed pixel stands for one widget unit. The widget must sit somewhere below the window, as
// mapTo requires.
QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QStringList pictureDirs()
{
    // The standard picture directory comes first; VTR_PICTURES_COPY, when set, adds a second one.
    // mkpath creates missing parents and accepts a directory that is already there.
    QStringList dirs{vtr::test::picturesDir()};
    const QString extra = qEnvironmentVariable("VTR_PICTURES_COPY");
    if (!extra.isEmpty())
        dirs << extra;
    for (const QString& dir : dirs)
        QDir().mkpath(dir);
    return dirs;
}

// A picture that can't be written fails the test but doesn't stop it, so the later checks still
// run.
void save(const QImage& image, const char* name)
{
    for (const QString& dir : pictureDirs())
        EXPECT_TRUE(image.save(QString("%1/receiver-window-0-%2.png").arg(dir, name)));
}

} // namespace

TEST(ReceiverWindowX11, OnAirAsShown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    // The look is set before the window is built, so its widgets are laid out with the final fonts
    // and styles.
    vtr::test::useProgramLook();

    SmallRadio radio;
    // Declared before the window and so destroyed after it: the window is given pointers to the
    // host's command, options and loader.
    vtr::test::ReceiverWindowHost host(2, true);

    vtrReceiverWindow window(nullptr, &host.command, &host.options, &host.loader, 0, nullptr);
    window.reinitGui(&radio);
    window.resize(1200, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vtr::test::keepGlDriverLoaded();
    // The slot is called by name. invokeMethod returns false when no slot has this name and these
    // argument types, hence the assertion.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "changedBand", Q_ARG(int, 2), Q_ARG(bool, false)));
    // Running the event loop lets pending layout and paint work finish before the grab.
    QTest::qWait(50);

    auto* mox = window.findChild<QPushButton*>("ButtonMox");
    auto* scaleA = window.findChild<Scale*>("ScaleVFOA");
    auto* lock = window.findChild<QPushButton*>("ButtonLockAll");
    ASSERT_TRUE(mox && scaleA && lock);

    // Receiving.
    const QImage receiving = window.grab().toImage();
    save(receiving, "receiving");
    EXPECT_TRUE(scaleA->isEnabled());

    // MOX: the button lit, the tuning controls drawn disabled.
    mox->setChecked(true);
    QTest::qWait(50);
    const QImage transmitting = window.grab().toImage();
    save(transmitting, "mox");
    EXPECT_FALSE(scaleA->isEnabled());
    EXPECT_FALSE(lock->isEnabled());
    const QRect moxArea = inWindow(mox, &window);
    // The same pixel is compared in both grabs, a third of the width right of the centre: in a
    // button 60 wide that is 20 to the right.
    EXPECT_NE(receiving.pixel(moxArea.center() + QPoint(moxArea.width() / 3, 0)),
              transmitting.pixel(moxArea.center() + QPoint(moxArea.width() / 3, 0)));
    const QRect lockArea = inWindow(lock, &window);
    int changed = 0;
    // The whole middle row is compared, since a single pixel could look alike in both states.
    // QRect::right() is the last column inside, so the loop includes it.
    for (int x = lockArea.left(); x <= lockArea.right(); ++x)
        changed += receiving.pixel(x, lockArea.center().y()) != transmitting.pixel(x, lockArea.center().y());
    EXPECT_GT(changed, 0) << "LOCK drawn the same enabled and disabled";
    mox->setChecked(false);

    // CTCSS detecting: its indicator under VFO B, where it moves nothing.
    const QRect vfoBBefore = inWindow(window.findChild<Scale*>("ScaleVFOB"), &window);
    const QRect bTxBefore = inWindow(window.findChildren<QPushButton*>("ButtonVfoTx").value(1), &window);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "setEnableCTCSS", Q_ARG(bool, true)));
    QTest::qWait(50);
    auto* ctcss = window.findChild<QLabel*>("LabelCtcssIndicator");
    ASSERT_NE(ctcss, nullptr);
    EXPECT_TRUE(ctcss->isVisible());
    EXPECT_TRUE(window.rect().contains(inWindow(ctcss, &window)));
    // The geometry was taken before the indicator appeared; equal rectangles show that it claims
    // no space from VFO B.
    EXPECT_EQ(inWindow(window.findChild<Scale*>("ScaleVFOB"), &window), vfoBBefore);
    EXPECT_EQ(inWindow(window.findChildren<QPushButton*>("ButtonVfoTx").value(1), &window), bTxBefore);
    save(window.grab().toImage(), "ctcss");
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "setEnableCTCSS", Q_ARG(bool, false)));
    EXPECT_FALSE(ctcss->isVisible());

    // Split: centre at 50 MHz, VFO B at 144 MHz.
    auto* panorama = window.findChild<Panorama*>();
    panorama->setCenterFreq(50000000.0, false);
    QTest::qWait(50);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "changedVfoB", Q_ARG(double, 144000000.0)));
    // Button 1 gives the transmission to VFO B, so receive and transmit now lie in different
    // antenna ranges.
    window.findChild<QButtonGroup*>("GroupVfoTx")->button(1)->setChecked(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onAntSwUpdate"));
    QTest::qWait(50);
    const QImage split = window.grab().toImage();
    save(split, "split-hf-vhf");
    EXPECT_EQ(window.findChild<Scale*>("ScaleVFOB")->frequency(), 144000000);
    EXPECT_EQ(window.findChild<QLabel*>("LbRxAntInd")->text(), "RX HF");
    EXPECT_EQ(window.findChild<QLabel*>("LbTxAntInd")->text(), "TX VHF");
    // Two boxes share this name. The first belongs to HF and the second to VHF, and just the one
    // for the transmit frequency may show.
    const QList<QComboBox*> tx = window.findChildren<QComboBox*>("CbTxAntWindow");
    ASSERT_EQ(tx.size(), 2);
    EXPECT_FALSE(tx[0]->isVisible());
    EXPECT_TRUE(tx[1]->isVisible());
}
