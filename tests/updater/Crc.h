#pragma once

#include <QByteArray>
#include <QtGlobal>

// A bit-by-bit CRC-32 written from its definition (reflected 0xEDB88320, initial 0xFFFFFFFF,
// final complement), to check the product's table-driven one.
inline quint32 referenceCrc32(const char* data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline quint32 referenceCrc32(const QByteArray& d)
{
    return referenceCrc32(d.constData(), d.size());
}

inline quint32 le32(const QByteArray& d, int at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 | quint32(quint8(d[at + 2])) << 16
         | quint32(quint8(d[at + 3])) << 24;
}
