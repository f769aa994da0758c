#pragma once

#include <fstream>
#include <string>

namespace vtr::test {

// How often the kernel has switched a thread of this process in, from /proc: the switches it
// asked for by waiting, and with `all` also those it was preempted for. -1 when the thread's status
// cannot be read (it has ended).
inline long threadSwitches(const std::string& thread, bool all)
{
    std::ifstream status("/proc/self/task/" + thread + "/status");
    if (!status)
        return -1;
    long total = 0;
    std::string line;
    while (std::getline(status, line)) {
        const bool voluntary = line.rfind("voluntary_ctxt_switches:", 0) == 0;
        if (voluntary || (all && line.rfind("nonvoluntary_ctxt_switches:", 0) == 0))
            total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace vtr::test
