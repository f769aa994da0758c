#pragma once

#include <vector>

// The eight manual notch filters of one band; index k is the filter number.
struct NotchBand
{
    static constexpr int kFilters = 8;

    std::vector<bool> enable = std::vector<bool>(kFilters, false);
    std::vector<double> frequency = std::vector<double>(kFilters, 1900000.0);  // Hz
    std::vector<double> width = std::vector<double>(kFilters, 200.0);          // Hz
};
