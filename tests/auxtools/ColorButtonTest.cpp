/*
 * Tests a colour button that paints its colour inside a black frame, opens a colour dialog on a
 * click and signals the choice. Dialog answers are scripted before each click, and the prompts
 * asked are inspected afterwards. Painting is judged by sampling pixels, either from the button's
 * own rendering or from a grab of the screen.
 */
#include "vtrColor.h"

#include "ScriptedPrompts.h"
#include "TestEnv.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using vtr::test::scriptedPrompts;

// The frame is one black pixel on every edge, the colour fills the inside. 'img' is what the
// button painted: its own rendering, or the window's content on the screen.
void expectSwatch(vtrColor& button, const QColor& inside, QImage img = QImage())
{
    if (img.isNull())
        img = button.grab().toImage();
    const int w = img.width();
    const int h = img.height();
    // The sample points are in widget coordinates, so image and widget must match pixel for pixel;
    // a scaled display would fail here.
    ASSERT_EQ(QSize(w, h), button.size());
    const QRgb black = qRgb(0, 0, 0);
    // Corners and middles of all four edges; the mask drops the alpha byte.
    for (const QPoint& p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, 0), QPoint(0, h / 2),
                            QPoint(w - 1, h / 2), QPoint(0, h - 1), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(img.pixel(p) & 0xffffffu, black & 0xffffffu) << "edge " << p.x() << "," << p.y();
    // (1, 1) and (w - 2, h - 2) lie right next to the frame, so a frame two pixels thick would
    // fail.
    for (const QPoint& p : {QPoint(1, 1), QPoint(w / 2, h / 2), QPoint(w - 2, h - 2)})
        EXPECT_EQ(QColor(img.pixel(p)), inside) << "inside " << p.x() << "," << p.y();
}

} // namespace

TEST(ColorButton, SetColorAnnouncesOnlyAChange)
{
    vtrColor button;
    QSignalSpy changes(&button, SIGNAL(ColorChanged(QColor)));
    button.setColor(Qt::red);
    button.setColor(Qt::red);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QColor>(), QColor(Qt::red));
    button.setColor(Qt::blue);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<QColor>(), QColor(Qt::blue));
}

TEST(ColorButton, ClickOpensTheColourDialogAndCancelKeepsTheColour)
{
    vtrColor button;
    button.resize(30, 16);
    button.setColor(QColor(10, 200, 30));
    QSignalSpy changes(&button, SIGNAL(ColorChanged(QColor)));

    // The colour shown, chosen again, is still announced.
    scriptedPrompts().answerColor(QColor(10, 200, 30));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QColor>(), QColor(10, 200, 30));

    // An invalid colour stands for a cancelled dialog. The right button opens the dialog too, as
    // the three recorded prompts show.
    scriptedPrompts().answerColor(QColor());
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(changes.count(), 1);
    expectSwatch(button, QColor(10, 200, 30));

    scriptedPrompts().answerColor(QColor(250, 100, 0));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(changes.count(), 2);
    expectSwatch(button, QColor(250, 100, 0));

    const auto asked = scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& a : asked) {
        EXPECT_EQ(a.dialog, vtr::test::ScriptedPrompts::Dialog::Color);
        EXPECT_EQ(a.parent, nullptr);
        EXPECT_TRUE(a.title.isEmpty());
    }
    EXPECT_EQ(asked[0].initial, QColor(10, 200, 30));
    // The third dialog still starts from the old colour, so the cancelled one in between left it
    // untouched.
    EXPECT_EQ(asked[2].initial, QColor(10, 200, 30));
}

TEST(ColorButton, FrameFollowsTheEdgesAfterAResize)
{
    vtrColor button;
    button.setColor(QColor(40, 80, 160));
    button.resize(24, 12);
    expectSwatch(button, QColor(40, 80, 160));

    // On screen: the window's content after the resize has been painted.
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.resize(57, 31);
    // Resize and repaint reach the screen some time after the call. The wait ends once the grab
    // has the new size and its right edge, x = 56, is black; the size is compared first so that
    // the pixel lies inside the image.
    ASSERT_TRUE(vtr::test::waitFor([&] {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(button.winId()).toImage();
        return shown.size() == QSize(57, 31) && QColor(shown.pixel(56, 15)) == QColor(Qt::black);
    }));
    expectSwatch(button, QColor(40, 80, 160),
                 QGuiApplication::primaryScreen()->grabWindow(button.winId()).toImage());
}
