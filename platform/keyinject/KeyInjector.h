#pragma once

#include <QtGlobal>

namespace vtr {

// Injects keystrokes into the desktop session, as if typed on the keyboard, so that they reach
// whichever window has the keyboard focus. Keys are X keysyms. Any thread may call.
class KeyInjector
{
public:
    virtual ~KeyInjector() = default;
    // One key-down (down true) or key-up of the key that produces 'keysym'.
    virtual void sendKey(quint32 keysym, bool down) = 0;
};

// The process-wide injector (XTest unless one was installed). The X display opens at the first
// key, never earlier; without an X display (another Qt platform, no server, no XTest) the first
// key logs why and every key is dropped.
KeyInjector& keyInjector();
// Installs 'injector' (not owned); nullptr restores XTest.
void setKeyInjector(KeyInjector* injector);

} // namespace vtr
