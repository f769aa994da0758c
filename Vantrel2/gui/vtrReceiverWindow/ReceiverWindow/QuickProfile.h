#pragma once

#include <QString>

// A named snapshot of the receiver window's tuning, panorama display and DSP switches, kept in
// memory only.
struct QuickProfile
{
    QString name;
    double centerFreq = 0.0;  // Hz
    double vfoAOffset = 0.0;  // Hz from the centre; 0 while the panorama holds VFO A at the centre
    double vfoBFreq = 0.0;    // Hz
    int modulation = 0;
    int filterIndex = 0;
    int agcIndex = 0;
    int stepIndex = 0;
    float levelOffset = 0.0f;
    float levelRange = 0.0f;
    float dividerPos = 0.0f;  // pixels
    float zoomPos = 0.0f;     // a fraction of the span
    float zoomScale = 1.0f;
    bool bin = false;
    bool nr = false;
    bool nb1 = false;
    bool nb2 = false;
    bool anf = false;
    bool apf = false;
    bool subRx = false;
    int txVfo = 0;            // checked id of the transmit-VFO group, -1 when none is checked
};
