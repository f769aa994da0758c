/*
 * Builds the exact bytes that tests expect among the scripted panel's recorded writes. The record
 * helpers pack their fields in order with the little-endian functions of PanelScript.h and pass
 * them to outReport, so a 65-byte write can be compared whole. Settings the tests leave alone are
 * constants here.
 */
#pragma once

#include "PanelScript.h"

// The reports the program writes to the panel, built field by field.
namespace velkor2test {

inline QByteArray streamingRecord(bool on) { return outReport(10, u8(on)); }
inline QByteArray ledRecord(unsigned bits) { return outReport(12, u8(bits)); }
inline QByteArray codecRecord() { return outReport(13, u32(64000) + u16(160) + u16(0)); }
inline QByteArray monitorRecord(bool on) { return outReport(20, u8(on)); }
inline QByteArray volumeRecord(unsigned v) { return outReport(21, u8(v)); }

struct CwRecord
{
    // These defaults are what the panel object sends while opening, before the page has sent its
    // own keyer values.
    unsigned speed = 30, volume = 80, dot = 100, dash = 300, ratio = 100, ramp = 7, pitch = 700,
             mode = 20, reverse = 0;
};
// Values wider than their slot lose the high bits: a speed of 0x119 goes out as 0x19. The monitor
// volume is payload byte 1.
inline QByteArray cwRecord(const CwRecord& c)
{
    return outReport(18, u8(c.speed) + u8(c.volume) + u16(c.dot) + u16(c.dash) + u16(c.ratio)
                             + u16(c.ramp) + u16(c.pitch) + u16(c.mode) + u8(c.reverse) + u8(0));
}
// What the page makes of the program's default CW parameters with full monitor volume.
inline CwRecord pageCw()
{
    CwRecord c;
    c.volume = 127;
    c.ratio = 300;
    c.mode = 30;
    return c;
}

inline QByteArray lowpassRecord(float hz, bool on)
{
    return outReport(23, f32(hz) + f32(0.8f) + u32(0) + u8(on) + zeros(3));
}
inline QByteArray gateRecord(float threshold, bool on)
{
    return outReport(22, f32(30.0f) + f32(5.0f) + f32(3.0f) + f32(threshold) + u8(on) + zeros(3));
}
inline QByteArray compressorRecord(float ratio, float threshold, bool on)
{
    return outReport(24, f32(0.1f) + f32(38.0f) + f32(ratio) + f32(threshold) + u8(on) + zeros(3));
}
inline QByteArray agcRecord(float gain, bool on)
{
    return outReport(25, f32(0.3f) + f32(50.0f) + f32(1.0f) + f32(-3.0f) + f32(-20.0f) + f32(gain)
                             + u8(on) + zeros(3));
}

} // namespace velkor2test
