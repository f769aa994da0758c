#pragma once

#include <QString>

// Second-order low-pass through which a meter needle follows its input, one step per call.
struct MeterSmoother
{
    float older = 0.0f;  // state two steps back
    float newer = 0.0f;  // state one step back

    float process(float x);
};

// The S-unit text of 'level' in dBm: S9 is -73 dBm on the HF scale, -93 dBm on the VHF scale.
QString sUnitsText(double level, bool vhf);
