#pragma once

#include "Modulation.h"

#include <array>

// The mode code that instance sync carries in its datagrams, and that the outside-rig link uses
// as its rig mode: AM 0, SAM 1, DSB 2, LSB 3, USB 4, CW 5, NFM 6, WFM 7, SPEC 8, DIGL 9, DIGU 10,
// DRM 11. Both lookups answer -1 for a value outside their table.
namespace vtr::modes {

constexpr int syncModeCount = 12;

namespace detail {
//                                                   AM SAM DSB LSB USB CW NFM DIGL DIGU WFM DRM
constexpr std::array<int, modulationCount> toSync{{0, 1, 2, 3, 4, 5, 6, 9, 10, 7, 11}};
//                                                  AM SAM DSB LSB USB CW NFM WFM SPEC DIGL DIGU DRM
constexpr std::array<int, syncModeCount> fromSync{{0, 1, 2, 3, 4, 5, 6, 9, 0, 7, 8, 10}};
} // namespace detail

constexpr int modulationToSyncMode(long long modulation)
{
    return modulation >= 0 && modulation < modulationCount ? detail::toSync[std::size_t(modulation)] : -1;
}

constexpr int syncModeToModulation(long long code)
{
    return code >= 0 && code < syncModeCount ? detail::fromSync[std::size_t(code)] : -1;
}

} // namespace vtr::modes
