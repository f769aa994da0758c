/*
 * Checks small main-window parts by driving their setters and reading back labels, icons, signals
 * and grabbed pixels: a traffic indicator, a volume menu, a picture view and a drive relay. The
 * volume menu and the picture view are built afresh in each test, whereas the traffic indicator
 * and the drive relay come from instance() and outlive a test unless they are deleted. Order
 * therefore matters for the traffic indicator: one test expects its untouched initial state, and
 * the next destroys its widget for the rest of the process.
 */
#include "DriveControl.h"
#include "TrafficManager.h"
#include "ViewImage.h"
#include "VolumeMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(TrafficManager, IconAndRateByDirection)
{
    struct Row
    {
        int received, sent;
        const char* icon;
        const char* text;
    };
    // The rate is not always the sum of both directions: 30 and 30 show 60, but 10 received with
    // 30 sent shows 30, and 25 with 5 shows 25 under the two-way icon. The unit goes by the figure
    // shown, so 999 stays in kBps while 1000 plus 1000 becomes 2.0 MBps.
    const Row rows[] = {
        {19, 19, "exchange_disable", "38 kBps"},
        {25, 5, "exchange_receive_send", "25 kBps"},
        {1500, 0, "exchange_receive", "1.5 MBps"},
        {999, 0, "exchange_receive", "999 kBps"},
        {0, 25, "exchange_send", "25 kBps"},
        {25, 0, "exchange_receive", "25 kBps"},
        {10, 30, "exchange_send", "30 kBps"},
        {30, 30, "exchange_receive_send", "60 kBps"},
        {0, 0, "exchange_disable", "0 kBps"},
        {1000, 1000, "exchange_receive_send", "2.0 MBps"},
    };
    TrafficManager* traffic = TrafficManager::instance();
    ASSERT_EQ(traffic, TrafficManager::instance());
    ASSERT_NE(traffic->widget(), nullptr);
    // These initial values hold only if nothing in this process has fed or shown the shared
    // instance before.
    EXPECT_TRUE(traffic->widget()->isHidden());
    EXPECT_EQ(traffic->textLabel()->text(), "0 kBps");
    EXPECT_EQ(traffic->iconPath(), "://resource/mainWindow/exchange_disable.png");
    for (const Row& row : rows) {
        traffic->setTraffic(row.received, row.sent);
        const QString path = QStringLiteral("://resource/mainWindow/%1.png").arg(row.icon);
        EXPECT_EQ(traffic->iconPath(), path) << row.received << "/" << row.sent;
        EXPECT_EQ(traffic->textLabel()->text(), row.text) << row.received << "/" << row.sent;
        const QImage picture(path);
        // Without this check a missing resource could pass unnoticed, since a null picture would
        // be compared with an equally empty label.
        ASSERT_FALSE(picture.isNull()) << row.icon;
        // QImage equality also compares the pixel format, so both sides are converted to one
        // format first.
        EXPECT_EQ(traffic->iconLabel()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32))
            << row.icon;
    }
}

TEST(TrafficManager, SizesVisibilityAndAdoption)
{
    TrafficManager* traffic = TrafficManager::instance();
    // Minimum and maximum width must both equal this sample's width, so the label keeps its size
    // whatever rate it shows.
    const int textWidth = traffic->textLabel()->fontMetrics().horizontalAdvance("000000 kBps");
    for (bool big : {true, false}) {
        traffic->set4k(big);
        const int side = big ? 28 : 16;
        EXPECT_EQ(traffic->iconLabel()->minimumSize(), QSize(side, side));
        EXPECT_EQ(traffic->iconLabel()->maximumSize(), QSize(side, side));
        EXPECT_EQ(traffic->textLabel()->maximumHeight(), side);
        EXPECT_EQ(traffic->textLabel()->minimumWidth(), textWidth);
        EXPECT_EQ(traffic->textLabel()->maximumWidth(), textWidth);
    }
    traffic->setVisible(true);
    EXPECT_FALSE(traffic->widget()->isHidden());
    traffic->setVisible(false);
    EXPECT_TRUE(traffic->widget()->isHidden());

    // The status bar owns the widget once it is placed there.
    auto window = std::make_unique<QMainWindow>();
    // Adding the widget reparents it to the status bar, so destroying the window deletes it while
    // the manager lives on.
    window->statusBar()->addPermanentWidget(traffic->widget());
    window.reset();
    EXPECT_EQ(traffic->widget(), nullptr);
    // With the widget gone the setters must still be callable, and the icon path must still follow
    // the traffic: 30 received and 0 sent selects the receive icon.
    traffic->setVisible(true);
    traffic->setTraffic(30, 0);
    traffic->set4k(true);
    EXPECT_EQ(traffic->iconPath(), "://resource/mainWindow/exchange_receive.png");
}

// Run in a child process that ends its application object.
TEST(TrafficManagerDeathTest, UnplacedWidgetGoesBeforeTheApplication)
{
    // This style runs the test binary again for the child, so the child has its own manager, whose
    // widget no other test has placed in a window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QPointer<QWidget> widget = TrafficManager::instance()->widget();
            static bool whileAppAlive = false;
            QObject::connect(widget.data(), &QObject::destroyed,
                             [] { whileAppAlive = QCoreApplication::instance() != nullptr; });
            static_cast<QApplication*>(QCoreApplication::instance())->~QApplication();
            std::_Exit(whileAppAlive && widget.isNull() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(VolumeMenu, ButtonShowsWhileThePanelHidesAControl)
{
    VolumeMenu menu;
    menu.init();
    QPushButton* button = menu.button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "ButtonVolumeMenu");
    EXPECT_TRUE(button->isHidden());
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_NE(button->menu()->findChild<QWidget*>("WidgetVolumeMenu", Qt::FindChildrenRecursively), nullptr);

    QSignalSpy volumeVisible(&menu, &VolumeMenu::volumeVisibleChanged);
    QSignalSpy monitorVisible(&menu, &VolumeMenu::monitorVisibleChanged);
    menu.setMonitorVisible(true);
    EXPECT_TRUE(button->isHidden()) << "both controls are on the panel";
    menu.setVolumeVisible(true); // unchanged
    menu.setVolumeVisible(false);
    EXPECT_FALSE(button->isHidden());
    // Receive-only hides the button even though the volume control is still off the panel. It also
    // withdraws the monitor control, which accounts for the second monitor signal; switching it
    // off again brings the third.
    menu.setReceiveOnly(true);
    EXPECT_TRUE(button->isHidden());
    menu.setReceiveOnly(false);
    EXPECT_FALSE(button->isHidden());
    menu.setReceiveOnly(false); // unchanged

    ASSERT_EQ(volumeVisible.count(), 1);
    EXPECT_FALSE(volumeVisible.at(0).at(0).toBool());
    ASSERT_EQ(monitorVisible.count(), 3);
    EXPECT_TRUE(monitorVisible.at(0).at(0).toBool());
    EXPECT_FALSE(monitorVisible.at(1).at(0).toBool());
    EXPECT_TRUE(monitorVisible.at(2).at(0).toBool());
}

TEST(VolumeMenu, SettersReachTheControlsAndTheirSignals)
{
    VolumeMenu menu;
    menu.init();
    EXPECT_EQ(menu.volumeSlider()->objectName(), "SliderVolumeMenu");
    EXPECT_EQ(menu.monitorSlider()->objectName(), "SliderMonitorMenu");
    EXPECT_EQ(menu.volumeLabel()->text(), "0 dB");
    EXPECT_EQ(menu.monitorLabel()->text(), "100 %");

    QSignalSpy volume(&menu, &VolumeMenu::volumeChanged);
    QSignalSpy monitor(&menu, &VolumeMenu::monitorChanged);
    // On a fresh menu -10 causes no signal and no label update, so the label keeps its initial
    // text until a value really changes.
    menu.setVolume(-10);
    EXPECT_EQ(volume.count(), 0);
    EXPECT_EQ(menu.volumeLabel()->text(), "0 dB");
    // Values below the range are clamped to -60, and the signal carries the clamped value, not the
    // requested -80.
    menu.setVolume(-80);
    EXPECT_EQ(menu.volumeSlider()->value(), -60);
    EXPECT_EQ(menu.volumeLabel()->text(), "-60 dB");
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(0).toInt(), -60);
    // 150 is clamped to 100, which the monitor already has, so only the step to 40 emits.
    menu.setMonitor(150);
    menu.setMonitor(40);
    EXPECT_EQ(menu.monitorLabel()->text(), "40 %");
    EXPECT_EQ(monitor.count(), 1);

    struct Box
    {
        const char* text;
        void (VolumeMenu::*set)(bool);
        void (VolumeMenu::*signal)(bool);
    };
    const Box boxes[] = {
        {"MUTE", &VolumeMenu::setMute, &VolumeMenu::muteChanged},
        {"MON", &VolumeMenu::setMonitorEnable, &VolumeMenu::monitorEnableChanged},
        {"Always enabled MON in SSB for VAC", &VolumeMenu::setMonInVac, &VolumeMenu::monInVacChanged},
        {"Always enabled MON for Voice Recorder", &VolumeMenu::setMonForRecorder, &VolumeMenu::monForRecorderChanged},
        {"Don't save drive by band and mode", &VolumeMenu::setDisableSaveDrive, &VolumeMenu::disableSaveDriveChanged},
    };
    const auto checkBoxes = menu.button()->menu()->findChildren<QCheckBox*>();
    for (const Box& box : boxes) {
        // One signal from three calls proves that the box starts unchecked and that repeating a
        // state is silent.
        QSignalSpy spy(&menu, box.signal);
        (menu.*box.set)(false);
        (menu.*box.set)(true);
        (menu.*box.set)(true);
        ASSERT_EQ(spy.count(), 1) << box.text;
        EXPECT_TRUE(spy.at(0).at(0).toBool());
        bool found = false;
        for (QCheckBox* c : checkBoxes)
            found = found || (c->text() == box.text && c->isChecked());
        EXPECT_TRUE(found) << box.text;
    }
}

TEST(ViewImage, WidePictureIsCentredInItsFrame)
{
    ViewImage view;
    // The 400 pixel wide picture is scaled by 250 / 400 = 0.625 to fit the width, and its height
    // of 100 becomes 62.5. The black background makes unpainted rows recognisable.
    view.setFixedSize(250, 150);
    view.setAutoFillBackground(true);
    view.setPalette(QPalette(Qt::black));
    QPixmap picture(400, 100);
    picture.fill(Qt::red);
    view.setImage(picture);
    ASSERT_FALSE(view.image().isNull());
    const QImage shown = view.grab().toImage();

    // The margins tolerate slight colour changes from smooth scaling.
    auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const QColor frame(200, 200, 200);
    // 62.5 pixels high, 43.75 pixels below the top: the frame's top line on row 43 or 44, the
    // bottom one on row 106 or 107, the picture between them.
    for (int y = 0; y < 43; ++y)
        EXPECT_EQ(shown.pixelColor(125, y), QColor(Qt::black)) << "row " << y;
    EXPECT_TRUE(shown.pixelColor(125, 43) == frame || shown.pixelColor(125, 44) == frame);
    EXPECT_TRUE(isRed(shown.pixelColor(125, 46)));
    EXPECT_TRUE(isRed(shown.pixelColor(125, 105)));
    EXPECT_TRUE(shown.pixelColor(125, 106) == frame || shown.pixelColor(125, 107) == frame);
    for (int y = 108; y < 150; ++y)
        EXPECT_EQ(shown.pixelColor(125, y), QColor(Qt::black)) << "row " << y;
    EXPECT_EQ(shown.pixelColor(0, 75), frame);

    view.setImage(QPixmap());
    EXPECT_TRUE(view.image().isNull());
    const QImage empty = view.grab().toImage();
    EXPECT_EQ(empty.pixelColor(125, 75), QColor(Qt::black));
}

TEST(DriveControl, RelaysAndAnnouncesSyncChanges)
{
    DriveControl* drive = DriveControl::instance();
    ASSERT_EQ(drive, DriveControl::instance());
    EXPECT_EQ(drive->parent(), nullptr);
    EXPECT_FALSE(drive->sync());
    QSignalSpy drives(drive, &DriveControl::driveChanged);
    QSignalSpy tones(drive, &DriveControl::toneChanged);
    QSignalSpy syncs(drive, &DriveControl::syncChanged);
    QObject window;
    // 0.75 and 0.25 are exact in binary, so the doubles can be compared for equality.
    drive->setDrive(&window, 5, 2, 0.75);
    drive->setTone(&window, 7, 0.25);
    ASSERT_EQ(drives.count(), 1);
    EXPECT_EQ(drives.at(0).at(0).value<QObject*>(), &window);
    EXPECT_EQ(drives.at(0).at(1).toUInt(), 5u);
    EXPECT_EQ(drives.at(0).at(2).toUInt(), 2u);
    EXPECT_EQ(drives.at(0).at(3).toDouble(), 0.75);
    ASSERT_EQ(tones.count(), 1);
    EXPECT_EQ(tones.at(0).at(1).toUInt(), 7u);
    EXPECT_EQ(tones.at(0).at(2).toDouble(), 0.25);

    drive->setSync(false);
    drive->setSync(true);
    drive->setSync(true);
    ASSERT_EQ(syncs.count(), 1);
    EXPECT_TRUE(syncs.at(0).at(0).toBool());

    // Deleting the relay must make instance() build a new one, with sync back at false although it
    // was true before.
    delete drive;
    DriveControl* fresh = DriveControl::instance();
    EXPECT_FALSE(fresh->sync());
    delete fresh;
}
