/*
 * Translates Qt key codes to X keysyms through one fixed table and hands them to the key injector.
 * pressKey() sends no key-up, so its caller must follow it with releaseKey(); sendMediaKey() sends
 * the pair itself. Each call looks the code up first, and a code that is not in the table injects
 * nothing.
 */
#include "SenderKeyToSystem.h"

#include "KeyInjector.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

struct KeyEntry
{
    int key;
    quint32 keysym;
    // Marks the entries that sendMediaKey() accepts; pressKey() and releaseKey() ignore it.
    bool media;
};

// Each Qt code may appear once, since find() stops at the first match. Keysyms may repeat: Return
// and Enter both give XK_Return.
constexpr KeyEntry keyTable[] = {
    {Qt::Key_Comma, XK_comma, false},
    {Qt::Key_0, XK_KP_0, false},
    {Qt::Key_1, XK_KP_1, false},
    {Qt::Key_2, XK_KP_2, false},
    {Qt::Key_3, XK_KP_3, false},
    {Qt::Key_4, XK_KP_4, false},
    {Qt::Key_5, XK_KP_5, false},
    {Qt::Key_6, XK_KP_6, false},
    {Qt::Key_7, XK_KP_7, false},
    {Qt::Key_8, XK_KP_8, false},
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

const KeyEntry* find(int key)
{
    for (const KeyEntry& entry : keyTable)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

} // namespace

SenderKeyToSystem* SenderKeyToSystem::instance()
{
    static SenderKeyToSystem sender;
    return &sender;
}

void SenderKeyToSystem::pressKey(int key)
{
    if (const KeyEntry* entry = find(key))
        vtr::keyInjector().sendKey(entry->keysym, true);
}

void SenderKeyToSystem::releaseKey(int key)
{
    if (const KeyEntry* entry = find(key))
        vtr::keyInjector().sendKey(entry->keysym, false);
}

void SenderKeyToSystem::sendMediaKey(int key)
{
    const KeyEntry* entry = find(key);
    if (!entry || !entry->media)
        return;
    vtr::keyInjector().sendKey(entry->keysym, true);
    vtr::keyInjector().sendKey(entry->keysym, false);
}

quint32 SenderKeyToSystem::keysymFor(int key)
{
    const KeyEntry* entry = find(key);
    // 0 is X's NoSymbol, so it cannot be mistaken for the keysym of an entry.
    return entry ? entry->keysym : 0;
}
