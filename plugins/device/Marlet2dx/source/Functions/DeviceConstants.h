#pragma once

#include <QtGlobal>

#include <array>

// The radio's constant tables, indexed by the sample-rate index of the device options.
namespace DeviceConstants {

constexpr int rateCount = 4;

constexpr std::array<const char*, rateCount> rateNames{"39062.5", "78125", "156250", "312500"};
constexpr std::array<const char*, rateCount> rateCodes{"0", "0", "0", "0"};
constexpr std::array<const char*, rateCount> rateIndexTexts{"0", "1", "2", "3"};
constexpr std::array<double, rateCount> rateValues{39062.5, 78125.0, 156250.0, 312500.0}; // Hz
constexpr std::array<double, rateCount> bandwidths{36000.0, 72000.0, 144000.0, 288000.0}; // Hz
constexpr std::array<quint64, rateCount> rateZeros{0, 0, 0, 0};
constexpr std::array<quint64, rateCount> rateIndices{0, 1, 2, 3};

constexpr int preampCount = 4;
constexpr std::array<const char*, preampCount> preampLabels{"-20dB", "-10dB", "0dB", "+10dB"};

// The eight start parameters that the radio's start command carries for each rate.
constexpr std::array<std::array<int, 8>, rateCount> startParameters{{
    {4, 4, 4, 3, 3, 3, 3, 3},
    {4, 4, 3, 3, 3, 3, 3, 3},
    {8, 6, 6, 6, 3, 3, 3, 3},
    {9, 9, 9, 9, 9, 9, 9, 9},
}};

} // namespace DeviceConstants
