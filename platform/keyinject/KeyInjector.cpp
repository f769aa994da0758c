#include "KeyInjector.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, KeyPress...) collide with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vtr {
namespace {

// XTest on the display of the xcb platform. A keysym that no key code yields without modifiers
// (a missing key, or a keypad digit, which gives its navigation keysym while Num Lock is off) is
// bound to a key code that has no symbols, one per keysym for the whole run, so that it arrives
// as that keysym whatever the modifier state. The borrowed key codes are emptied again at exit.
class XTestInjector : public KeyInjector
{
public:
    ~XTestInjector() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_display)
            return;
        for (const auto& [keysym, code] : m_borrowed) {
            Q_UNUSED(keysym);
            KeySym empty[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(m_display, code, 2, empty, 1);
        }
        XCloseDisplay(m_display);
    }

    void sendKey(quint32 keysym, bool down) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!open())
            return;
        const KeyCode code = keycodeFor(keysym);
        if (code == 0) {
            spdlog::warn("Key injection: no key code for keysym 0x{:x}", keysym);
            return;
        }
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

private:
    bool open()
    {
        if (m_display)
            return true;
        if (m_unavailable)
            return false;
        const char* reason = nullptr;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            reason = "no graphical application";
        else if (QGuiApplication::platformName() != QLatin1String("xcb"))
            reason = "the window system is not X11";
        else if (!(m_display = XOpenDisplay(nullptr)))
            reason = "the X display does not open";
        else {
            int event = 0, error = 0, major = 0, minor = 0;
            if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
                XCloseDisplay(m_display);
                m_display = nullptr;
                reason = "the X server lacks the XTest extension";
            }
        }
        if (reason) {
            m_unavailable = true;
            spdlog::info("Key injection off: {}", reason);
            return false;
        }
        findSpareKeycodes();
        return true;
    }

    void findSpareKeycodes()
    {
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(m_display, &first, &last);
        KeySym* map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perCode);
        if (!map)
            return;
        // Taken from the top, where keyboards leave codes unused.
        for (int code = last; code >= first; --code) {
            const KeySym* syms = map + (code - first) * perCode;
            bool empty = true;
            for (int i = 0; i < perCode && empty; ++i)
                empty = syms[i] == NoSymbol;
            if (empty)
                m_spare.push_back(KeyCode(code));
        }
        XFree(map);
    }

    // The key code whose unmodified keysym is 'keysym', borrowing a spare one when none is.
    KeyCode keycodeFor(KeySym keysym)
    {
        for (const auto& [sym, code] : m_borrowed)
            if (sym == keysym)
                return code;
        const KeyCode existing = XKeysymToKeycode(m_display, keysym);
        if (existing && firstKeysym(existing) == keysym)
            return existing;
        if (m_spare.empty())
            return existing;
        const KeyCode code = m_spare.back();
        m_spare.pop_back();
        KeySym syms[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_display, code, 2, syms, 1);
        XSync(m_display, False);
        m_borrowed.emplace_back(keysym, code);
        return code;
    }

    KeySym firstKeysym(KeyCode code)
    {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        if (!syms)
            return NoSymbol;
        const KeySym first = perCode > 0 ? syms[0] : NoSymbol;
        XFree(syms);
        return first;
    }

    std::mutex m_lock;
    Display* m_display = nullptr;
    bool m_unavailable = false;
    std::vector<KeyCode> m_spare;
    std::vector<std::pair<KeySym, KeyCode>> m_borrowed;
};

std::atomic<KeyInjector*> g_installed{nullptr};

} // namespace

KeyInjector& keyInjector()
{
    if (KeyInjector* installed = g_installed.load())
        return *installed;
    static XTestInjector xtest;
    return xtest;
}

void setKeyInjector(KeyInjector* injector) { g_installed.store(injector); }

} // namespace vtr
