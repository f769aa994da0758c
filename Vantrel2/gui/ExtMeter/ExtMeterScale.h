#pragma once

// The external meter's arithmetic: the needle angles of a level and of a power, and the overlay
// pictures of an SWR and of a microphone level. Angles are needle deflections in degrees, from the
// scale's left end to its right end. (The level filter is the meters' MeterSmoother.)
namespace extmeter {

constexpr double leftEnd = -43.7;
constexpr double rightEnd = 44.0;
constexpr int overlayCount = 9;

// Needle angle of a level in dBm; the VHF offset reads the level 20 dB higher.
double receiveAngle(double dbm, bool vhfOffset = false);

// Needle angle of a power in watts (0 W at the left end, 200 W at the right end).
double powerAngle(double watts);

// Index of the SWR and microphone overlay pictures, -1 for none.
int swrOverlayIndex(double swr);
int micOverlayIndex(double db);

} // namespace extmeter
