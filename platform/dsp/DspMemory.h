#pragma once

#include <cstddef>
#include <memory>

namespace vtr::dsp {

// Alignment of every buffer from dspMalloc: a cache line, enough for any vector unit here.
constexpr std::size_t kAlignment = 64;

// Aligned allocation; returns null on failure or for 0 bytes. Release with dspFree.
void* dspMalloc(std::size_t bytes);
void dspFree(void* p);

template <typename T>
T* dspAlloc(std::size_t count)
{
    return static_cast<T*>(dspMalloc(count * sizeof(T)));
}

struct DspDeleter {
    void operator()(void* p) const { dspFree(p); }
};

// Owning aligned array (contents uninitialised).
template <typename T>
using AlignedPtr = std::unique_ptr<T[], DspDeleter>;

template <typename T>
AlignedPtr<T> makeAligned(std::size_t count)
{
    return AlignedPtr<T>(dspAlloc<T>(count));
}

} // namespace vtr::dsp
