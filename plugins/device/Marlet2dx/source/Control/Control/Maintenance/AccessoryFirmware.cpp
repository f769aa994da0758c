/*
 * Builds the requests that update the tuner and the amplifier, and judges the replies. The two
 * procedures differ only in their table of command codes, image length and result words, so the
 * same functions serve both. A request is a zeroed datagram with an 18-byte header, and a write
 * adds the offset, the chunk size and the image bytes.
 */
#include "AccessoryFirmware.h"

#include "FirmwareImage.h"

#include <QtEndian>

#include <algorithm>

namespace marlet2::firmware {

namespace {

QByteArray header(quint16 code, quint16 length, quint32 result, int size)
{
    QByteArray d(size, '\0');
    d[0] = char(0x32);
    d[1] = char(0xFF);
    qToLittleEndian<quint16>(code, d.data() + 2);
    qToLittleEndian<quint16>(length, d.data() + 4);
    qToLittleEndian<quint32>(result, d.data() + 10);
    return d;
}

} // namespace

const AccessoryProcedure& atuProcedure()
{
    static const AccessoryProcedure p{kAtuImageSize, 0x5A, 0x5E, 0x5B, 0x5C, 0x5D, 0, 0};
    return p;
}

const AccessoryProcedure& paProcedure()
{
    static const AccessoryProcedure p{kPaImageSize, 0x54, 0x53, 0x50, 0x51, 0x52, 1, 0};
    return p;
}

QByteArray accessoryRequest(const AccessoryProcedure& procedure, quint16 code)
{
    // For the amplifier the erase request carries 0 where its other requests carry 1; for the
    // tuner both are 0.
    const quint32 result = code == procedure.erase ? procedure.eraseResultWord : procedure.resultWord;
    return header(code, 0, result, 18);
}

QByteArray accessoryWriteRequest(const AccessoryProcedure& procedure, const QByteArray& image,
                                 int offset)
{
    QByteArray d = header(procedure.write, 12, procedure.resultWord, 30);
    qToLittleEndian<quint16>(quint16(offset), d.data() + 18);
    qToLittleEndian<quint16>(kAccessoryChunk, d.data() + 20);
    // mid() returns fewer bytes at the image's end; the rest of the chunk then stays zero.
    const QByteArray chunk = image.mid(offset, kAccessoryChunk);
    std::copy(chunk.constBegin(), chunk.constEnd(), d.begin() + 22);
    return d;
}

bool accessoryAccepted(const QByteArray& reply)
{
    return reply.size() >= 14 && qFromLittleEndian<quint32>(reply.constData() + 10) == 1;
}

int accessoryProgress(const AccessoryProcedure& procedure, int offset)
{
    // Offset 400 of an 800-byte image gives 1 + 50 = 51. The product is 64-bit so that it cannot
    // overflow.
    return std::clamp(1 + int(qint64(offset) * 100 / procedure.imageLength), 0, 100);
}

} // namespace marlet2::firmware
