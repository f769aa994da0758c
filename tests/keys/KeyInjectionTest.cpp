// Runs under xvfb-run on the xcb platform: injected keys reach a focused window of this process.
#include "SenderKeyToSystem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// One key event as the widget received it. The equality operator lets whole vectors of them be
// compared.
struct Seen
{
    int key;
    bool keypad;
    bool press;
    bool operator==(const Seen& o) const
    {
        return key == o.key && keypad == o.keypad && press == o.press;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints readable keys on a failure; hex
// matches how Qt writes its key constants.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "{key 0x" << std::hex << s.key << std::dec << (s.keypad ? " keypad" : "")
        << (s.press ? " press}" : " release}");
}

class KeyLog : public QWidget
{
public:
    std::vector<Seen> seen;

protected:
    void keyPressEvent(QKeyEvent* e) override { record(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { record(e, false); }

private:
    void record(QKeyEvent* e, bool press)
    {
        // A key held down for a moment may repeat; those extra pairs would spoil the comparison
        // with exactly one press and one release.
        if (!e->isAutoRepeat())
            seen.push_back({e->key(), e->modifiers().testFlag(Qt::KeypadModifier), press});
    }
};

// Num Lock off, as the test's premise: X then reads the keypad's key codes as navigation keys.
void numLockOff()
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Which modifier bit Num Lock occupies depends on the keyboard map, so it is looked up.
    const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    // The mask names just the Num Lock bit and the value 0 clears it; other locks keep their
    // state.
    XkbLockModifiers(display, XkbUseCoreKbd, numLock, 0);
    // Waits until the server has handled the request, before the state is read back.
    XSync(display, False);
    XkbStateRec state;
    XkbGetState(display, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & numLock, 0u);
    XCloseDisplay(display);
}

// Key events go to the focused window, so nothing may be injected until this one is active. The
// fatal assertion requires a function returning void.
void activate(QWidget& w)
{
    w.resize(200, 60);
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(KeyInjection, EveryKeyArrivesAsItsQtKey)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    numLockOff();
    KeyLog window;
    window.setFocusPolicy(Qt::StrongFocus);
    activate(window);
    window.setFocus();

    struct Row
    {
        int key;
        int arrives;
        bool keypad;
        bool media;
    };
    std::vector<Row> rows;
    // Digits are requested as plain Qt keys but arrive with the keypad modifier, and still as
    // digits although Num Lock is off.
    for (int d = 0; d < 10; ++d)
        rows.push_back({Qt::Key_0 + d, Qt::Key_0 + d, true, false});
    // Two keys arrive as another one: Enter comes back as Return, and the play/pause toggle as
    // MediaPlay.
    const Row others[] = {
        {Qt::Key_Comma, Qt::Key_Comma, false, false},
        {Qt::Key_Escape, Qt::Key_Escape, false, false},
        {Qt::Key_Backspace, Qt::Key_Backspace, false, false},
        {Qt::Key_Return, Qt::Key_Return, false, false},
        {Qt::Key_Enter, Qt::Key_Return, false, false},
        {Qt::Key_Delete, Qt::Key_Delete, false, false},
        {Qt::Key_VolumeDown, Qt::Key_VolumeDown, false, true},
        {Qt::Key_VolumeMute, Qt::Key_VolumeMute, false, true},
        {Qt::Key_VolumeUp, Qt::Key_VolumeUp, false, true},
        {Qt::Key_MediaPrevious, Qt::Key_MediaPrevious, false, true},
        {Qt::Key_MediaNext, Qt::Key_MediaNext, false, true},
        {Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay, false, true},
    };
    rows.insert(rows.end(), std::begin(others), std::end(others));

    SenderKeyToSystem* sender = SenderKeyToSystem::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        window.seen.clear();
        if (row.media) {
            // One call produces both press and release, so media keys are held to the same two
            // entries as the others.
            sender->sendMediaKey(row.key);
        } else {
            sender->pressKey(row.key);
            sender->releaseKey(row.key);
        }
        // The events travel through the X server and come back later, so the event loop has to run
        // until both are in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.seen.size() >= 2; }, 10000));
        const std::vector<Seen> expected
            = {{row.arrives, row.keypad, true}, {row.arrives, row.keypad, false}};
        EXPECT_EQ(window.seen, expected);
    }
}

TEST(KeyInjection, DigitsTypeIntoALineEdit)
{
    numLockOff();
    QLineEdit edit;
    activate(edit);
    edit.setFocus();
    SenderKeyToSystem* sender = SenderKeyToSystem::instance();
    // The line reads "120,59" after the 9, and Backspace takes that off again, which leaves
    // "120,5".
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_0, Qt::Key_Comma, Qt::Key_5, Qt::Key_9,
                    Qt::Key_Backspace}) {
        sender->pressKey(key);
        sender->releaseKey(key);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == QStringLiteral("120,5"); }, 10000))
        << qPrintable(edit.text());
}
