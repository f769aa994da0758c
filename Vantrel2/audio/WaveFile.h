#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wave {

// One line-out sample as the file stores it: value x 0.7 x 2147483647, truncated toward zero to
// 32 bits and saturated there (NaN gives 0), of which the top three bytes are kept.
inline std::int32_t scaleSample(float value)
{
    constexpr double kScale = 0.7 * 2147483647.0;
    constexpr double kHigh = 2147483647.0;
    constexpr double kLow = -2147483648.0;
    double scaled = static_cast<double>(value) * kScale;
    scaled = scaled > kHigh ? kHigh : scaled;
    scaled = scaled < kLow ? kLow : scaled;
    return scaled == scaled ? static_cast<std::int32_t>(scaled) : 0;
}

// Packs 'count' samples as 24-bit little-endian into 'out' (3 x count bytes).
void packSamples24(const float* samples, std::size_t count, std::uint8_t* out);

// Writer of the line-out WAV format: 44-byte header, 24-bit integer PCM, 2 channels, 48000 Hz.
// The RIFF and data sizes are brought up to date every second of audio and at close, so a file
// cut off by a crash still reads up to its last second.
class WaveFile
{
public:
    static constexpr int kHeaderBytes = 44;
    static constexpr std::uint16_t kChannels = 2;
    static constexpr std::uint32_t kSampleRate = 48000;
    static constexpr std::uint16_t kBytesPerSample = 3;
    static constexpr std::uint32_t kBytesPerSecond = kSampleRate * kChannels * kBytesPerSample;

    WaveFile();
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Creates 'path' (never replacing a file that is there) and writes the header. False, with
    // the reason in errorString(), when a file is open already or the file cannot be created.
    bool open(const QString& path);
    // Stores the sizes and closes; nothing when no file is open.
    void close();
    bool isOpen() const { return m_isOpen.load(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // The system's error number of the last failure; 0 when none is known.
    int errorCode() const { return m_errorCode; }

    // Appends interleaved stereo samples; false when the file did not take them all.
    bool write(const float* samples, std::size_t count);

    // Bytes of sample data in the current file.
    std::uint32_t dataBytes() const { return m_dataBytes; }
    // Whole seconds of audio in the current file.
    std::uint32_t seconds() const { return m_dataBytes / kChannels / kBytesPerSample / kSampleRate; }

    const std::array<std::uint8_t, kHeaderBytes>& header() const { return m_header; }

private:
    bool writeSizes();
    // Keeps the reason of the failure just met.
    void fail();

    QString m_path;
    QString m_error;
    int m_errorCode = 0;
    std::atomic<bool> m_isOpen{false};
    std::array<std::uint8_t, kHeaderBytes> m_header{};
    std::uint32_t m_dataBytes = 0;
    std::uint32_t m_sizedBytes = 0; // dataBytes when the sizes were last written
    std::vector<std::uint8_t> m_packed;
    QFile m_file;
};

} // namespace Wave
