#pragma once

// Qt reads the system locale once, while the application object starts (in the common main), so
// an executable whose tests show what one system locale does fixes it before that, whatever the
// environment it was started from:
//     VTR_TEST_SYSTEM_LOCALE("de_DE.UTF-8");
// at namespace scope in one of its sources. The setting holds for the whole process.

#include <cstdlib>

namespace vtr::test {

inline bool setSystemLocale(const char* name)
{
    setenv("LC_ALL", name, 1);
    setenv("LANG", name, 1);
    unsetenv("LANGUAGE"); // its first entry would win over LC_ALL when the two disagree
    return true;
}

} // namespace vtr::test

#define VTR_TEST_SYSTEM_LOCALE(name) \
    [[maybe_unused]] static const bool vtrTestSystemLocaleSet = vtr::test::setSystemLocale(name)
