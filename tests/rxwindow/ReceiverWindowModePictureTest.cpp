// Window 0 of a small radio shown on a real X server with the program's fonts and dark style
// sheet, in NFM, USB and WFM: each grabbed at 1200 x 600 (PNGs kept) and its tool strip checked.
#include "KeepGlDriverLoaded.h"
#include "Pictures.h"
#include "ReceiverWindowHost.h"
#include "SmallRadio.h"
#include "vtrReceiverWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The widget's area in window coordinates, which are used below as pixel positions in the grabbed
// image.
QRect inWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QStringList pictureDirs()
{
    QStringList dirs{vtr::test::picturesDir()};
    // An optional second folder: when the variable is unset or empty, pictures go to the standard
    // one alone.
    const QString extra = qEnvironmentVariable("VTR_PICTURES_COPY");
    if (!extra.isEmpty())
        dirs << extra;
    for (const QString& dir : dirs)
        QDir().mkpath(dir);
    return dirs;
}

} // namespace

TEST(ReceiverWindowX11, ToolStripByModeAsShown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    vtr::test::useProgramLook();

    SmallRadio radio;
    vtr::test::ReceiverWindowHost host(2, true);

    vtrReceiverWindow window(nullptr, &host.command, &host.options, &host.loader, 0, nullptr);
    window.reinitGui(&radio);
    window.resize(1200, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    vtr::test::keepGlDriverLoaded();

    struct Case
    {
        Modulation mode;
        const char* name;
        bool fm;
        int height;
    };
    // Only NFM shows the three repeater and tone buttons; WFM expects them hidden, and a strip of
    // 26 instead of 48.
    for (const Case& c : {Case{NFM, "nfm", true, 48}, Case{USB, "usb", false, 48}, Case{WFM, "wfm", false, 26}}) {
        SCOPED_TRACE(c.name);
        // The slot is called by name with an int, so the mode is cast first; invokeMethod returns
        // false if no such signature exists.
        ASSERT_TRUE(QMetaObject::invokeMethod(&window, "changedMode", Q_ARG(int, int(c.mode))));
        // Gives layout and painting time to settle before the window is grabbed.
        QTest::qWait(50);
        const QImage image = window.grab().toImage();
        QWidget* strip = window.findChild<QWidget*>("WidgetManageTools");
        EXPECT_EQ(strip->height(), c.height);
        const QRect stripArea = inWindow(strip, &window);
        for (const char* name : {"ButtonCTCSSEnable", "ButtonBurstToneEnable", "ButtonRPTREnable"}) {
            QWidget* button = window.findChild<QWidget*>(name);
            ASSERT_TRUE(button) << name;
            EXPECT_EQ(button->isVisible(), c.fm) << name;
            if (!c.fm)
                continue;
            // Drawn: the button's centre differs from the strip just left of the pair.
            const QRect r = inWindow(button, &window);
            EXPECT_TRUE(stripArea.contains(r.center())) << name;
            // The reference pixel lies one left of the button and one below the strip's top edge.
            // A button that counts as visible but was not painted would show the same colour in
            // both places.
            const QPoint beside(r.left() - 1, stripArea.top() + 1);
            EXPECT_NE(image.pixel(r.center()), image.pixel(beside)) << name;
        }
        // Of the three modes, USB alone shows the RF slider.
        EXPECT_EQ(window.findChild<QWidget*>("SliderRf")->isVisible(), c.mode == USB);
        for (const QString& dir : pictureDirs())
            EXPECT_TRUE(image.save(QString("%1/receiver-window-0-%2.png").arg(dir, c.name)));
    }
}
