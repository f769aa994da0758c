/*
 * Turns the 32-byte device-information block into plain fields, and those fields into the text the
 * information box shows. Data flows one way: fromBlock() decodes the raw bytes, serialNumber()
 * joins the two serial parts, and text() combines that serial with the version, the clock flags
 * and the amplifier values given by the caller.
 */
#include "DeviceInformation.h"

#include <QtEndian>

#include <algorithm>

// Offsets are fixed and no length is passed, so the caller must supply 32 readable bytes; bytes 0
// to 3 and 12 to 19 are not used.
DeviceInformation DeviceInformation::fromBlock(const char* block)
{
    DeviceInformation info;
    info.major = qFromLittleEndian<quint16>(block + 4);
    info.minor = qFromLittleEndian<quint16>(block + 6);
    info.serialFirst = qFromBigEndian<quint32>(block + 8);
    info.serialSecond = qFromLittleEndian<quint32>(block + 20);
    info.clockFlags = qFromLittleEndian<quint32>(block + 24);
    info.pcbRevision = qFromLittleEndian<quint32>(block + 28);
    return info;
}

QString DeviceInformation::serialNumber() const
{
    const QString second = QString::number(serialSecond);
    if ((serialFirst >> 16) == 0)
        return second;
    // Both parts are written over a 14-character template, so unused places stay 0. With
    // serialFirst 0x12345 and serialSecond 678 the first replace gives KVD06123450000 and the
    // second KVD06123450678. The second part is laid from the right and wins where the two
    // overlap.
    QString serial = QStringLiteral("KVD06000000000");
    const QString first = QString::number(serialFirst, 16);
    serial.replace(5, first.size(), first);
    const int tail = std::min(second.size(), serial.size());
    serial.replace(serial.size() - tail, tail, second.right(tail));
    return serial;
}

QString DeviceInformation::text(int paFirmware, int paPcb) const
{
    QString t = QStringLiteral("Transceiver Marlet2DX \nSN: ") + serialNumber()
              + QStringLiteral("\nVersion: ") + QString::number(major) + QLatin1Char('.')
              + QString::number(minor) + QStringLiteral("\nPCB revision: ")
              + QString::number(pcbRevision) + QStringLiteral("\nPA firmware version: ")
              + QString::number(paFirmware) + QStringLiteral("\nPA PCB revision: ")
              + QString::number(paPcb);
    if (!(clockFlags & PllPresent))
        return t + QStringLiteral("\nPLL: NO");
    const auto okNo = [this](quint32 bit) {
        return (clockFlags & bit) ? QStringLiteral("OK\n") : QStringLiteral("NO\n");
    };
    t += QStringLiteral("\nPLL: OK\n");
    t += QStringLiteral("\tReference mode: ")
       + ((clockFlags & ReferenceInternal) ? QStringLiteral("Internal\n")
                                           : QStringLiteral("External\n"));
    t += QStringLiteral("\tInternal reference: ") + okNo(InternalReference);
    t += QStringLiteral("\tExternal reference: ") + okNo(ExternalReference);
    t += QStringLiteral("\tPLL1 Lock: ") + okNo(Pll1Locked);
    t += QStringLiteral("\tPLL2 Lock: ") + okNo(Pll2Locked);
    t += QStringLiteral("\tPLL2 REF clock: ") + okNo(Pll2ReferenceClock);
    t += QStringLiteral("\tPLL2 FB  clock: ") + okNo(Pll2FeedbackClock);
    t += QStringLiteral("\tVCXO status: ") + okNo(VcxoGood);
    return t;
}
