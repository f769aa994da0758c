#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Firmware images as the radio's boot loaders take them: the main processor's image, written in
// 1024-byte blocks, and the tuner's and amplifier's images, written 8 bytes at a time. Each ends
// in the CRC-32 of the bytes before it.
namespace marlet2::firmware {

inline constexpr int kMainImageSize = 0x70000;
inline constexpr int kFlashBlockSize = 1024;
inline constexpr int kMainBlockCount = kMainImageSize / kFlashBlockSize;
inline constexpr int kAtuImageSize = 0x6000;
inline constexpr int kPaImageSize = 0x5000;

inline constexpr const char* kMainImagePath = ":/Merlet2DX/mcu.mcu";
inline constexpr const char* kAtuImagePath = ":/Merlet2DX/atu.mcu";
inline constexpr const char* kPaImagePath = ":/Merlet2DX/pa.mcu";

// The common CRC-32 (reflected 0xEDB88320, initial 0xFFFFFFFF, final complement).
quint32 crc32(const char* data, qsizetype size);
quint32 crc32(const QByteArray& data);

// The main image: the file, zero-padded to 0x70000 bytes, its last four bytes replaced by the
// little-endian CRC of the bytes before them. nullopt for a file longer than 0x70000 bytes.
std::optional<QByteArray> mainImage(const QByteArray& file);

// A tuner or amplifier image of 'length' bytes: the file cut or zero-padded to it, its last four
// bytes replaced by the CRC of the bytes before them.
QByteArray accessoryImage(const QByteArray& file, int length);

// The same for a file the operator chose: refused (nullopt) when the file holds a non-zero byte
// at or beyond 'length', which would not reach the device.
std::optional<QByteArray> operatorAccessoryImage(const QByteArray& file, int length);

// Block 'index' of a main image (1024 bytes from index * 1024).
QByteArray block(const QByteArray& image, int index);

} // namespace marlet2::firmware
