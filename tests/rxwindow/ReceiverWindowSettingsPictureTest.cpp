// Window 0 of a small radio on a real X server: a window with its equalizer dock moved and shown,
// on another band, mode and filter, is written and closed; a fresh window of the same transceiver
// reads it and must look the same. Then the MOX caption is redrawn in another language.
// PNGs kept.
#include "KeepGlDriverLoaded.h"
#include "Modulation.h"
#include "Pictures.h"
#include "ReceiverWindowHost.h"
#include "SmallRadio.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates the directories it returns, so callers can write at once. With VTR_PICTURES_COPY unset
// or empty there is one directory, otherwise two. The result of mkpath() is not looked at; a
// directory that could not be made shows up as a failed save in keep().
QStringList pictureDirs()
{
    QStringList dirs{vtr::test::picturesDir()};
    const QString extra = qEnvironmentVariable("VTR_PICTURES_COPY");
    if (!extra.isEmpty())
        dirs << extra;
    for (const QString& dir : dirs)
        QDir().mkpath(dir);
    return dirs;
}

// A failed save marks the test as failed but does not stop it, so the comparisons after it still
// run.
void keep(const QImage& image, const QString& name)
{
    for (const QString& dir : pictureDirs())
        EXPECT_TRUE(image.save(QString("%1/%2.png").arg(dir, name)));
}

// What two windows are compared by. An image stays null when its button was not found, and two
// null images compare equal, so the test checks for null before comparing.
struct Shown
{
    QRect dock;
    bool dockVisible = false;
    QImage band;
    QImage filter;
};

// The wait runs the event loop, so deferred steps and repaints are done before the pictures are
// taken. The window must have a dock named DockEq. The band button is picked by state and text: if
// the change to 20M did not take effect, the band image stays null.
Shown look(vtrReceiverWindow& w, const QString& name)
{
    QTest::qWait(100);
    keep(w.grab().toImage(), name);
    Shown s;
    auto* dock = w.findChild<QDockWidget*>("DockEq");
    s.dock = dock->geometry();
    s.dockVisible = dock->isVisible();
    for (auto* b : w.findChildren<QAbstractButton*>())
        if (b->isChecked() && b->isVisible() && b->text() == "20M")
            s.band = b->grab().toImage();
    if (auto* f = w.findChild<QAbstractButton*>("ReceiverWindowButtonFilter3"))
        s.filter = f->grab().toImage();
    return s;
}

} // namespace

TEST(ReceiverWindowSettingsX11, WrittenWindowReadsBackAsShown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    vtr::test::useProgramLook();
    // These delays are static, so they hold for both windows. Even added up they come to 66, less
    // than the 100 ms look() waits.
    vtrReceiverWindow::settingsDelays = {5, 10, 11, 20, 10, 10};

    SmallRadio radio;
    vtr::test::ReceiverWindowHost host(2, true);
    QTemporaryDir dir;
    const QString file = dir.filePath("options.ini");

    Shown before;
    {
        vtrReceiverWindow a(nullptr, &host.command, &host.options, &host.loader, 0, nullptr);
        a.reinitGui(&radio);
        a.resize(1200, 600);
        a.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
        vtr::test::keepGlDriverLoaded();
        auto* panoramaWindow = a.findChild<QMainWindow*>("ReceiverWindowPanorama");
        auto* dock = a.findChild<QDockWidget*>("DockEq");
        ASSERT_TRUE(panoramaWindow && dock);
        panoramaWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->show();
        // The slots are called by name, and invokeMethod() returns false when name or argument
        // types do not match. Index 2 is the band whose button reads 20M.
        ASSERT_TRUE(QMetaObject::invokeMethod(&a, "changedBand", Q_ARG(int, 2), Q_ARG(bool, false)));
        ASSERT_TRUE(QMetaObject::invokeMethod(&a, "changedMode", Q_ARG(int, int(CW))));
        ASSERT_TRUE(QMetaObject::invokeMethod(&a, "changedFilter2", Q_ARG(int, 3), Q_ARG(bool, true)));
        // Taken before close(), since a closed window would report its dock as not visible.
        before = look(a, "settings-written");
        QSettings settings(file, QSettings::IniFormat);
        a.writeSettings(&settings);
        a.close();
    }

    vtrReceiverWindow b(nullptr, &host.command, &host.options, &host.loader, 0, nullptr);
    b.reinitGui(&radio);
    {
        QSettings settings(file, QSettings::IniFormat);
        b.readSettings(&settings);
    }
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTest::qWait(50);
    const Shown after = look(b, "settings-read");
    EXPECT_EQ(after.dock, before.dock);
    // Without this, two hidden docks would pass the next comparison.
    EXPECT_TRUE(before.dockVisible);
    EXPECT_EQ(after.dockVisible, before.dockVisible);
    ASSERT_FALSE(before.band.isNull());
    EXPECT_EQ(after.band, before.band) << "checked band button";
    ASSERT_FALSE(before.filter.isNull());
    EXPECT_EQ(after.filter, before.filter) << "checked filter button";

    auto* mox = b.findChild<QAbstractButton*>("ButtonMox");
    ASSERT_NE(mox, nullptr);
    const QImage english = mox->grab().toImage();
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(RXWINDOW_QM)));
    // Translators are consulted when a text is looked up, so this one is needed only during
    // retranslate(). The caption set then stays after its removal.
    QCoreApplication::installTranslator(&german);
    b.retranslate();
    QCoreApplication::removeTranslator(&german);
    QTest::qWait(50);
    const QImage translated = mox->grab().toImage();
    keep(english, "mox-caption-before");
    keep(translated, "mox-caption-after");
    // The text shows that the caption was set, the differing pictures that it was also redrawn.
    EXPECT_EQ(mox->text(), "SENDEN");
    EXPECT_NE(translated, english);
}
