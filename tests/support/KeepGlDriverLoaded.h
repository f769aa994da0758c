#pragma once

// Address build: the leak check runs after Mesa has unloaded its driver, whose blocks it could then
// not name. Keeping the driver and its compiler loaded lets the suppressions of
// tests/gltext/mesa-lsan.supp match them by function. Call once a GL context exists.
#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vtr::test {

inline void keepGlDriverLoaded()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM")
                         || std::strstr(name, "libgallium") || std::strstr(name, "libGLX_mesa")))
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace vtr::test
#else
namespace vtr::test {
inline void keepGlDriverLoaded() {}
} // namespace vtr::test
#endif
