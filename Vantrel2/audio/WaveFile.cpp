/*
 * Records float samples as 24-bit PCM in a WAV file. The constructor fills the fixed header fields
 * once, open() writes the header, and write() packs and appends blocks. writeSizes() goes back
 * into the header to renew its two size fields, both while recording and from close(). One object
 * can record several files in turn, each between open() and close().
 */
#include "WaveFile.h"

#include <QtDebug>

#include <cerrno>
#include <cstring>

namespace Wave {

namespace {

void put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 48000, hex BB80, becomes 80 BB 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

void packSamples24(const float* samples, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Going unsigned keeps the two's complement bits of negative samples. 1.0 scales to hex
        // 59999998, loses its low byte and is stored as 99 99 59.
        const auto top = static_cast<std::uint32_t>(scaleSample(samples[i]) >> 8);
        out[3 * i] = static_cast<std::uint8_t>(top);
        out[3 * i + 1] = static_cast<std::uint8_t>(top >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(top >> 16);
    }
}

WaveFile::WaveFile()
{
    std::uint8_t* h = m_header.data();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 8);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, kChannels);
    put32(h + 24, kSampleRate);
    put32(h + 28, kBytesPerSecond);
    put16(h + 32, kChannels * kBytesPerSample);
    put16(h + 34, 8 * kBytesPerSample);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, 0);
}

WaveFile::~WaveFile()
{
    close();
}

bool WaveFile::open(const QString& path)
{
    if (m_isOpen) {
        qWarning() << Q_FUNC_INFO << "already opened";
        m_error = QStringLiteral("already opened");
        return false;
    }
    m_file.setFileName(path);
    // Cleared so that fail() does not report a number left by some earlier call.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail();
        return false;
    }
    put32(m_header.data() + 4, 8);
    put32(m_header.data() + 40, 0);
    if (m_file.write(reinterpret_cast<const char*>(m_header.data()), kHeaderBytes) != kHeaderBytes
        || !m_file.flush()) {
        // The reason is taken before the file is closed. The removal cannot hit an older file,
        // because NewOnly has just created this one.
        fail();
        m_file.close();
        QFile::remove(path);
        return false;
    }
    m_path = path;
    m_error.clear();
    m_errorCode = 0;
    m_dataBytes = 0;
    m_sizedBytes = 0;
    m_isOpen = true;
    return true;
}

bool WaveFile::write(const float* samples, std::size_t count)
{
    if (!m_isOpen)
        return false;
    const std::size_t bytes = count * kBytesPerSample;
    // The buffer only grows and may be larger than this block, so 'bytes' limits the write, not
    // its size.
    if (m_packed.size() < bytes)
        m_packed.resize(bytes);
    packSamples24(samples, count, m_packed.data());
    errno = 0;
    const qint64 written = m_file.write(reinterpret_cast<const char*>(m_packed.data()), static_cast<qint64>(bytes));
    // A partial write counts too, so the sizes cover what reached the file even when this call
    // returns false.
    if (written > 0)
        m_dataBytes += static_cast<std::uint32_t>(written);
    // One second is 48000 x 2 x 3 = 288000 bytes. Blocks of 1024 frames, 6144 bytes each, first
    // reach it with the 47th.
    if (m_dataBytes - m_sizedBytes >= kBytesPerSecond && !writeSizes())
        return false;
    if (written != static_cast<qint64>(bytes)) {
        fail();
        return false;
    }
    return true;
}

bool WaveFile::writeSizes()
{
    // Whole frames only, so a reader of a copy never sees half a frame counted.
    const std::uint32_t frameBytes = kChannels * kBytesPerSample;
    const std::uint32_t data = m_dataBytes - m_dataBytes % frameBytes;
    // The RIFF size covers what follows its own field, 44 - 8 = 36 header bytes plus the data: 100
    // bytes written count as 96, giving 132.
    put32(m_header.data() + 4, data + 36);
    put32(m_header.data() + 40, data);
    // Remembered so that the next write() appends after the samples instead of continuing inside
    // the header.
    const qint64 end = m_file.pos();
    errno = 0;
    const bool ok = m_file.seek(4) && m_file.write(reinterpret_cast<const char*>(m_header.data() + 4), 4) == 4
        && m_file.seek(40) && m_file.write(reinterpret_cast<const char*>(m_header.data() + 40), 4) == 4
        && m_file.seek(end) && m_file.flush();
    // Moved on even after a failure, so the next attempt waits for another second of audio.
    m_sizedBytes = m_dataBytes;
    if (!ok)
        fail();
    return ok;
}

void WaveFile::fail()
{
    m_errorCode = errno;
    m_error = m_file.errorString();
}

void WaveFile::close()
{
    if (!m_isOpen)
        return;
    // Cleared first, so a repeated close(), as from the destructor, does nothing. The byte count
    // stays until the next open(), so seconds() still describes the closed file.
    m_isOpen = false;
    writeSizes();
    m_file.close();
    m_path.clear();
}

} // namespace Wave
