#pragma once

#include <QMetaType>

// Modulation modes as numbered between the program, its windows and the device plug-in. The
// numbers travel in commands, settings and profiles, so they never change. Write the enumerators
// qualified (Modulation::USB); the enumeration converts to int wherever a number is expected.
enum Modulation : int {
    AM = 0,
    SAM = 1,
    DSB = 2,
    LSB = 3,
    USB = 4,
    CW = 5,
    NFM = 6,
    DIGL = 7,
    DIGU = 8,
    WFM = 9,
    DRM = 10,
};

// Number of modes: valid values are 0 to modulationCount - 1.
constexpr int modulationCount = 11;

Q_DECLARE_METATYPE(Modulation)
