#pragma once

#include <QString>
#include <QtGlobal>

// The radio's device-information block (the 32 bytes after the header of the 0x1A answer).
struct DeviceInformation
{
    enum ClockFlag : quint32 {
        PllPresent = 1u << 0,
        Pll1Locked = 1u << 1,
        Pll2Locked = 1u << 2,
        ExternalReference = 1u << 3,
        InternalReference = 1u << 4,
        VcxoGood = 1u << 6,
        Pll2FeedbackClock = 1u << 7,
        Pll2ReferenceClock = 1u << 8,
        ReferenceInternal = 1u << 11,
    };

    static constexpr int kSize = 32;

    quint16 major = 0;
    quint16 minor = 0;
    quint32 serialFirst = 0;  // block bytes 8 to 11 read big-endian
    quint32 serialSecond = 0;
    quint32 clockFlags = 0;
    quint32 pcbRevision = 0;

    static DeviceInformation fromBlock(const char* block);

    // "KVD06..." with the first part in hexadecimal and the second in decimal, or the second
    // part alone when the first part's leading word is 0.
    QString serialNumber() const;
    // The text the information box shows, with the amplifier's firmware version and PCB revision
    // (0 when the amplifier did not answer).
    QString text(int paFirmware, int paPcb) const;
};
