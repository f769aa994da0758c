#pragma once

// Registers the style sheets, the splash picture, the small button pictures and the embedded
// fonts with Qt's resource system. They live in a static library, so a user must call this before
// opening them; calling it again does nothing.
void initAppearanceResources();
