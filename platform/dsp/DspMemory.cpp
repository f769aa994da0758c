/*
 * Allocates and frees heap blocks aligned to kAlignment.
 */
#include "DspMemory.h"

#include <cstdlib>

void* vtr::dsp::dspMalloc(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment: 65 bytes become 128.
    const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    return std::aligned_alloc(kAlignment, rounded);
}

void vtr::dsp::dspFree(void* p)
{
    std::free(p);
}
