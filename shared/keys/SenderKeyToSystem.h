#pragma once

#include <QObject>

// Injects keystrokes into the operating system's input, so that they reach whichever window has
// the keyboard focus: digits (as keypad digits), comma, Escape, Backspace, Enter, Delete and six
// media keys, given as Qt key codes. Other codes are dropped. Any thread may call.
class SenderKeyToSystem : public QObject
{
    Q_OBJECT
public:
    static SenderKeyToSystem* instance();

    // One key-down / key-up of a key of the table.
    void pressKey(int key);
    void releaseKey(int key);
    // A key-down then a key-up, for the six media and volume keys only.
    void sendMediaKey(int key);

    // The X keysym injected for a Qt key code; 0 for a code outside the table.
    static quint32 keysymFor(int key);

private:
    SenderKeyToSystem() = default;
};
