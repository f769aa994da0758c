#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Layout of the radio's data-stream datagrams (little-endian, 10-byte header).
namespace marlet2::stream {

constexpr int kHeaderSize = 10;
constexpr int kIqSamples = 200;
constexpr int kIqPayload = kIqSamples * 6;
constexpr int kIqDatagram = kHeaderSize + kIqPayload; // the longest datagram the stream accepts
constexpr int kBandScopeSamples = 256;
constexpr int kBandScopePackets = 16;
constexpr int kBandScopeDatagram = kHeaderSize + kBandScopeSamples * 4;
constexpr int kSensorsDatagram = 34;
constexpr int kButtonsDatagram = 34;

constexpr quint16 kTypeRx = 0xFFFE;
constexpr quint16 kTypeTx = 0xFFFD;
constexpr quint16 kTypeBandScope = 0xFFFC;
constexpr quint16 kTypeSensors = 0x1F00;
constexpr quint16 kTypeButtons = 0x1F01;

inline quint16 typeOf(const char* d)
{
    return qFromLittleEndian<quint16>(d + 2);
}
inline quint16 lengthOf(const char* d)
{
    return qFromLittleEndian<quint16>(d + 4);
}
inline void setLength(char* d, quint16 length)
{
    qToLittleEndian<quint16>(length, d + 4);
}
inline quint16 sequenceOf(const char* d)
{
    return qFromLittleEndian<quint16>(d + 6);
}

// The shortest datagram of each type that carries its whole layout; 0 for a type that is not known.
inline int minimumSize(quint16 type)
{
    switch (type) {
    case kTypeRx:
    case kTypeTx:
        return kIqDatagram;
    case kTypeBandScope:
        return kBandScopeDatagram;
    case kTypeSensors:
        return kSensorsDatagram;
    case kTypeButtons:
        return kButtonsDatagram;
    default:
        return 0;
    }
}

// A 24-bit sample as the top three bytes of a 32-bit integer, scaled by 1 / ((2^23 - 1) * 256).
inline double unpack24(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const qint32 v = qint32(quint32(b[0]) << 8 | quint32(b[1]) << 16 | quint32(b[2]) << 24);
    return double(v) * (1.0 / 2147483392.0);
}

// x * (2^31 - 1) truncated and saturated to 32 bits, of which the top three bytes are stored.
inline void pack24(double x, char* p)
{
    double y = x * 2147483647.0;
    if (!(y == y))
        y = 0.0;
    y = std::clamp(y, -2147483648.0, 2147483647.0);
    const quint32 v = quint32(qint32(y));
    p[0] = char(v >> 8);
    p[1] = char(v >> 16);
    p[2] = char(v >> 24);
}

} // namespace marlet2::stream
