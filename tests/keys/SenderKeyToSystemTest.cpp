/*
 * Checks which Qt keys SenderKeyToSystem turns into X11 keysyms and what becomes of them when
 * there is no X display. The first test swaps in a RecordingInjector and reads back the keys it
 * was given; the second leaves the program's own injector in place and counts log lines.
 */
#include "LogCapture.h"
#include "RecordingInjector.h"
#include "SenderKeyToSystem.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

using vtr::test::RecordingInjector;
using Key = RecordingInjector::Key;

TEST(SenderKeyToSystem, KeyTable)
{
    struct Row
    {
        int key;
        quint32 keysym;
        bool media;
    };
    const Row rows[] = {
        {Qt::Key_Comma, XK_comma, false},
        {Qt::Key_0, XK_KP_0, false},
        {Qt::Key_5, XK_KP_5, false},
        {Qt::Key_9, XK_KP_9, false},
        {Qt::Key_Escape, XK_Escape, false},
        {Qt::Key_Backspace, XK_BackSpace, false},
        {Qt::Key_Return, XK_Return, false},
        {Qt::Key_Enter, XK_Return, false},
        {Qt::Key_Delete, XK_Delete, false},
        {Qt::Key_VolumeDown, XF86XK_AudioLowerVolume, true},
        {Qt::Key_VolumeMute, XF86XK_AudioMute, true},
        {Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume, true},
        {Qt::Key_MediaPrevious, XF86XK_AudioPrev, true},
        {Qt::Key_MediaNext, XF86XK_AudioNext, true},
        {Qt::Key_MediaTogglePlayPause, XF86XK_AudioPlay, true},
    };
    RecordingInjector injector;
    SenderKeyToSystem* sender = SenderKeyToSystem::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        sender->pressKey(row.key);
        sender->releaseKey(row.key);
        // sendMediaKey() is called for each row: a media key adds its own down and up, four
        // entries in all, while for other keys, digits included, it must add nothing.
        sender->sendMediaKey(row.key);
        std::vector<Key> expected = {{row.keysym, true}, {row.keysym, false}};
        if (row.media)
            expected.insert(expected.end(), {{row.keysym, true}, {row.keysym, false}});
        EXPECT_EQ(injector.take(), expected);
    }
    // Keys outside the table are dropped by all three calls, Period among them although Comma is
    // mapped.
    for (int key : {int(Qt::Key_A), int(Qt::Key_Space), int(Qt::Key_Period), 0, -1}) {
        sender->pressKey(key);
        sender->releaseKey(key);
        sender->sendMediaKey(key);
    }
    EXPECT_TRUE(injector.take().empty());
}

// The test processes run on the offscreen platform: the real injector sends nothing and says
// once why key injection is off.
TEST(SenderKeyToSystem, WithoutAnXDisplayKeysAreDroppedAndThatIsLoggedOnce)
{
    // On a real X display the calls below would type into the running desktop.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vtr::test::LogCapture log;
    // Nine calls in all, yet one line in the log.
    for (int i = 0; i < 3; ++i) {
        SenderKeyToSystem::instance()->pressKey(Qt::Key_5);
        SenderKeyToSystem::instance()->releaseKey(Qt::Key_5);
        SenderKeyToSystem::instance()->sendMediaKey(Qt::Key_VolumeUp);
    }
    EXPECT_EQ(log.lines(), 1) << log.out.str();
    EXPECT_EQ(log.count("Key injection off: the window system is not X11"), 1) << log.out.str();
}
