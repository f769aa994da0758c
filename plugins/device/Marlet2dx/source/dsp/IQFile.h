#pragma once

#include "CircularBuffer.h"
#include "IQFileFormat.h"

#include <QFile>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace kv::file {

// Records the raw 24-bit IQ stream of one receiver into a WAVE file on a thread of its own. The
// stream receiver appends each datagram's payload to the byte ring; the thread drains the ring into
// the file, scales the samples by 40 dB (Wave) or 30 dB (Hdsdr), and on stop rewrites the header
// with the final sizes and times.
class IQFile : public QThread
{
public:
    using Format = IQFileFormat;

    // Local time as eight 16-bit values: year, month, day of week (0 Sunday), day, hour, minute,
    // second, millisecond.
    using Time = std::array<quint16, 8>;

    static constexpr int kRingSize = 65536;
    static constexpr int kHeaderSize = 44;
    static constexpr int kOwnBodySize = 64;
    static constexpr int kAuxiBodySize = 164;
    static constexpr int kFrameSize = 6;
    // A drain waits until more than this many bytes are readable.
    static constexpr int kMinDrain = 100;

    IQFile();
    ~IQFile() override;

    // Opens (truncating) the file, writes the header placeholder and starts recording. False
    // while recording or when the file cannot be opened.
    bool open(const QString& path);
    // Ends the recording and waits until the file is finished.
    void stop();
    bool isRecording() const { return m_recording.load(); }

    // One whole datagram payload, only while recording and when it fits the ring; true when
    // it was taken. Called from the stream's receive-IQ queue thread.
    bool append(const char* data, int size);

    void setFormat(Format format) { m_format.store(int(format)); }
    Format format() const { return Format(m_format.load()); }
    void setCenterFrequency(double hz) { m_centerFrequency.store(hz); }
    double centerFrequency() const { return m_centerFrequency.load(); }
    void setSampleRate(double hz) { m_sampleRate.store(hz); }
    double sampleRate() const { return m_sampleRate.load(); }
    // Called on the writer's thread, with the system's error number (0 when none is known), when a
    // write fails and the recording ends by itself. Set it while no recording runs.
    void setFailureHandler(std::function<void(int error)> handler) { m_onFailure = std::move(handler); }
    // The system's error number of the last open() that failed; 0 when none is known.
    int openError() const { return m_openError; }
    void setGain(double dB) { m_gain.store(dB); }
    double gain() const { return m_gain.load(); }
    QString fileName() const { return m_file.fileName(); }

    // Rewrites the 24-bit frames in place, each value scaled by 'factor' and held within
    // +/-(2^23 - 1). 'size' is a whole number of frames.
    static void scaleFrames(char* data, int size, double factor);
    // The header bytes of this layout for 'dataSize' bytes of frames.
    static QByteArray header(Format format, quint32 dataSize, const Time& start, const Time& stop,
        double centerFrequency, double sampleRate, double gain);
    static Time now();

protected:
    void run() override;

private:
    void finish(quint64 total);

    std::atomic<bool> m_recording{false};
    std::atomic<int> m_format{int(Format::Hdsdr)};
    std::atomic<double> m_centerFrequency{0.0};
    std::atomic<double> m_sampleRate{39062.5};
    std::atomic<double> m_gain{0.0};
    Format m_activeFormat = Format::Hdsdr; // the layout of the file being written
    Time m_start{};
    Time m_stop{};
    CircularBuffer<char> m_ring{kRingSize};
    std::vector<char> m_work;
    QFile m_file;
    std::function<void(int)> m_onFailure;
    int m_openError = 0;
};

} // namespace kv::file
