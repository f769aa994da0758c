#pragma once

#include <QString>

namespace vtr {

// Shows or hides the desktop's on-screen keyboard (onboard's ToggleVisible on the session bus).
// False, with the reason in *why, when there is no bus, no keyboard service or the call fails.
bool toggleTouchKeyboard(QString* why = nullptr);

// Presses and releases a system volume key given by its virtual-key code: 173 mute, 175 up.
// False for any other code.
bool sendVolumeKey(int virtualKey);

} // namespace vtr
