#pragma once

#include "ScriptedHid.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace velkor2test {

constexpr quint16 panelVendor = 0x1FC9;
constexpr quint16 panelProduct = 0x0004;

// Little-endian bytes of plain values, as the panel reads them.
inline QByteArray u8(unsigned v) { return QByteArray(1, char(v & 0xFF)); }
inline QByteArray u16(unsigned v) { return u8(v) + u8(v >> 8); }
inline QByteArray u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
inline QByteArray i16(int v) { return u16(unsigned(std::uint16_t(std::int16_t(v)))); }
inline QByteArray f32(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
inline QByteArray zeros(int n) { return QByteArray(n, '\0'); }

// A 64-byte input report: id, length byte (the payload's size unless given), payload, zeros.
inline QByteArray inReport(std::uint8_t id, const QByteArray& payload, int lengthByte = -1)
{
    QByteArray r(64, '\0');
    r[0] = char(id);
    r[1] = char(lengthByte < 0 ? payload.size() : lengthByte);
    std::memcpy(r.data() + 2, payload.constData(), std::size_t(std::min(62, int(payload.size()))));
    return r;
}

// The 65-byte buffer the program writes: report-ID byte 0, then the 64-byte report.
inline QByteArray outReport(std::uint8_t id, const QByteArray& payload)
{
    return QByteArray(1, '\0') + inReport(id, payload);
}

// Ids of the recorded writes, in order.
inline QVector<int> idsOf(const QVector<QByteArray>& writes)
{
    QVector<int> ids;
    for (const QByteArray& w : writes)
        ids.append(w.size() > 1 ? int(quint8(w[1])) : -1);
    return ids;
}

// Waits until the reader has taken every queued report and is reading again, so the handlers of
// those reports have returned.
inline bool readerPassed(HidScript& script, int timeoutMs = 3000)
{
    return script.waitUntil([&] { return script.reports.empty() && script.readers > 0; }, timeoutMs);
}

} // namespace velkor2test
