/*
 * Builds the byte images a boot loader is given and cuts the main one into blocks. Main and
 * accessory images are made alike: the file is brought to a fixed length with zeros, then sealed
 * with a CRC over all but its last four bytes. They differ in what becomes of a file that is too
 * long, which is refused, cut, or cut only if nothing but zeros is lost.
 */
#include "FirmwareImage.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace marlet2::firmware {

namespace {

// Overwrites the last four bytes instead of appending, so the length stays fixed; the image must
// hold at least four bytes.
void sealWithCrc(QByteArray& image)
{
    const int body = image.size() - 4;
    qToLittleEndian<quint32>(crc32(image.constData(), body), image.data() + body);
}

} // namespace

quint32 crc32(const char* data, qsizetype size)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as a uInt, so larger data goes in pieces of at most 1 GiB.
        const uInt chunk = uInt(std::min<qsizetype>(size, 1 << 30));
        crc = ::crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

quint32 crc32(const QByteArray& data)
{
    return crc32(data.constData(), data.size());
}

std::optional<QByteArray> mainImage(const QByteArray& file)
{
    if (file.size() > kMainImageSize)
        return std::nullopt;
    QByteArray image = file;
    image.append(QByteArray(kMainImageSize - file.size(), '\0'));
    sealWithCrc(image);
    return image;
}

QByteArray accessoryImage(const QByteArray& file, int length)
{
    QByteArray image = file.left(length);
    image.append(QByteArray(length - image.size(), '\0'));
    sealWithCrc(image);
    return image;
}

std::optional<QByteArray> operatorAccessoryImage(const QByteArray& file, int length)
{
    // The size test comes first because begin + length would lie past the end of a shorter file.
    if (file.size() > length
        && std::any_of(file.constBegin() + length, file.constEnd(), [](char c) { return c != 0; }))
        return std::nullopt;
    return accessoryImage(file, length);
}

QByteArray block(const QByteArray& image, int index)
{
    return image.mid(index * kFlashBlockSize, kFlashBlockSize);
}

} // namespace marlet2::firmware
