#pragma once

#include "ScriptedHid.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Lists a test stand (the stand's identifiers) in the scripted HID library.
inline std::shared_ptr<HidScript> addStand(ScriptedHidApi& api, const QString& product,
                                           const QString& serial)
{
    return api.addDevice(0xC251, 0x2501, product, serial);
}

// A 19-byte input report as the stand sends it (the first byte is dropped on reading).
inline QByteArray inputReport(quint16 voltage, quint16 current, quint16 forward,
                              quint16 reflected, quint16 lines)
{
    QByteArray r(19, '\0');
    auto put = [&r](int offset, quint16 v) {
        r[1 + offset] = char(v & 0xFF);
        r[1 + offset + 1] = char(v >> 8);
    };
    r[0] = char(0x7E);
    put(4, voltage);
    put(6, current);
    put(10, forward);
    put(12, reflected);
    put(16, lines);
    return r;
}
