#pragma once

#include <cstddef>
#include <cstring>

namespace vtr::test {

// The vtable slot of a virtual member function (Itanium C++ ABI: a pointer to a virtual member
// holds 1 + the byte offset of its slot), or -1 for a non-virtual one.
template <typename Member>
long virtualSlot(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "Itanium member pointer");
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    if ((raw[0] & 1) == 0)
        return -1;
    return long((raw[0] - 1) / std::ptrdiff_t(sizeof(void*)));
}

} // namespace vtr::test
