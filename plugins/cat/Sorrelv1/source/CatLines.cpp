/*
 * Reads a port's CTS and DSR inputs with ioctl, or through an installed replacement source; a null
 * pointer selects the built-in reader.
 */
#include "CatLines.h"

#include <sys/ioctl.h>

#include <atomic>

namespace {

class TerminalLines : public CatLineSource
{
public:
    CatModemLines read(unsigned, int descriptor) override
    {
        int bits = 0;
        if (descriptor < 0 || ::ioctl(descriptor, TIOCMGET, &bits) != 0)
            return {};
        return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
    }
};

TerminalLines s_terminalLines;
std::atomic<CatLineSource*> s_source{nullptr};

} // namespace

CatLineSource& catLineSource()
{
    // Acquire pairs with the release store below, so the reading thread sees the source fully
    // built.
    CatLineSource* source = s_source.load(std::memory_order_acquire);
    return source ? *source : s_terminalLines;
}

void setCatLineSource(CatLineSource* source) { s_source.store(source, std::memory_order_release); }
