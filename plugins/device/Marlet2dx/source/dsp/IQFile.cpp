/*
 * Records 24-bit IQ bytes to disk through a ring that separates the producer from the writer
 * thread. open() writes a header placeholder and starts the thread, append() fills the ring, run()
 * drains, scales and writes, and finish() seeks back to put the real header over the placeholder.
 * The atomic m_recording flag steers both sides: append() takes data only while it is set, and
 * run() ends once it is clear and the ring is nearly drained. Format, times and file belong to one
 * recording at a time, so open() waits for the previous thread before touching them.
 */
#include "IQFile.h"

#include <QDateTime>
#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kv::file {

namespace {

// The largest 32-bit value whose low byte is zero: (2^23 - 1) * 256.
constexpr double kFull32 = 2147483392.0;

void putTag(char* at, const char* tag)
{
    std::memcpy(at, tag, 4);
}

void put32(char* at, quint32 v)
{
    qToLittleEndian<quint32>(v, at);
}

void putTime(char* at, const IQFile::Time& t)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        qToLittleEndian<quint16>(t[i], at + 2 * i);
}

void putDouble(char* at, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, at);
}

double factorOf(IQFile::Format format)
{
    // Amplitude factors, 10^(dB/20): 40 dB is 100 and 30 dB is about 31.62. The remaining layout
    // stores the samples unscaled.
    switch (format) {
    case IQFile::Format::Wave:
        return 100.0;
    case IQFile::Format::Hdsdr:
        return std::pow(10.0, 1.5);
    case IQFile::Format::Vantrel2:
        break;
    }
    return 1.0;
}

} // namespace

IQFile::IQFile()
{
    // As large as the ring, so one drain can take everything that is readable.
    m_work.resize(kRingSize);
}

IQFile::~IQFile()
{
    stop();
}

IQFile::Time IQFile::now()
{
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime c = t.time();
    // Qt counts Monday as 1 to Sunday as 7; the modulo turns Sunday into 0 and leaves the other
    // days alone.
    return {quint16(d.year()), quint16(d.month()), quint16(d.dayOfWeek() % 7), quint16(d.day()),
        quint16(c.hour()), quint16(c.minute()), quint16(c.second()), quint16(c.msec())};
}

bool IQFile::open(const QString& path)
{
    if (m_recording.load()) {
        qWarning() << "bool kv::file::IQFile::open(const QString&)" << "already opened!";
        return false;
    }
    wait(); // a finishing recording ends first
    m_openError = 0;
    m_file.setFileName(path);
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_openError = errno;
        qWarning() << "bool kv::file::IQFile::open(const QString&)"
                   << "Failed to open file for writing!\n";
        return false;
    }
    // Fixed for the whole recording: a later setFormat() must not change the scaling or the header
    // length, or the final header would no longer match the space reserved for it.
    m_activeFormat = format();
    m_start = now();
    // Placeholder of the final header's length; finish() rewrites it.
    const QByteArray placeholder = header(m_activeFormat, 0, m_start, m_start, 0.0, 0.0, 0.0);
    if (m_file.write(placeholder) != placeholder.size()) {
        m_openError = errno;
        qWarning() << "bool kv::file::IQFile::open(const QString&)" << m_file.errorString();
        m_file.close();
        return false;
    }
    m_ring.clear();
    // Set before start(), since run() leaves its loop when it finds the ring empty and the flag
    // clear.
    m_recording.store(true);
    start();
    return true;
}

void IQFile::stop()
{
    m_recording.store(false);
    wait();
}

bool IQFile::append(const char* data, int size)
{
    // All or nothing: a payload that does not fit is refused whole rather than cut.
    if (!m_recording.load(std::memory_order_relaxed) || size <= 0 || m_ring.free() < size)
        return false;
    m_ring.write(data, size);
    return true;
}

void IQFile::scaleFrames(char* data, int size, double factor)
{
    for (int i = 0; i + 3 <= size; i += 3) {
        auto* p = reinterpret_cast<unsigned char*>(data + i);
        // The 24-bit value as the top three bytes of a 32-bit integer.
        const qint32 v = qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24);
        // With factor 100, the bytes 00 10 00 (4096) give v = 1048576, scaled to 104857600 =
        // 0x06400000, stored as 00 40 06, which is 409600. A value of 100000 would exceed the
        // range and is held at 8388607.
        double x = std::trunc(double(v) * factor);
        // An overload keeps its sign at the largest magnitude.
        x = std::clamp(x, -kFull32, kFull32);
        const quint32 out = quint32(qint32(x));
        p[0] = (unsigned char)(out >> 8);
        p[1] = (unsigned char)(out >> 16);
        p[2] = (unsigned char)(out >> 24);
    }
}

void IQFile::run()
{
    const double factor = factorOf(m_activeFormat);
    quint64 total = 0;
    bool failed = false;
    int error = 0;
    for (;;) {
        const int readable = m_ring.readable();
        if (readable <= kMinDrain) {
            // The flag is looked at only when little is left to read, so a backlog is still
            // written after stop().
            if (!m_recording.load())
                break;
            QThread::msleep(1);
            continue;
        }
        m_ring.read(m_work.data(), readable);
        const int bytes = readable - readable % kFrameSize;
        if (m_activeFormat != Format::Vantrel2)
            scaleFrames(m_work.data(), bytes, factor);
        // Cleared so that a failure which sets no system error reports 0 and not a stale number.
        errno = 0;
        const qint64 written = m_file.write(m_work.data(), readable);
        // A partial write counts too, so the size in the header covers the bytes that reached the
        // file.
        if (written > 0)
            total += quint64(written);
        if (written != readable) {
            error = errno;
            qWarning() << "void kv::file::IQFile::run()" << "Failed to write IQ data:"
                       << m_file.errorString();
            // Makes append() refuse further data, as nothing drains the ring any more.
            m_recording.store(false);
            failed = true;
            break;
        }
    }
    // The header is completed and the file closed before the failure handler runs.
    finish(total);
    if (failed && m_onFailure)
        m_onFailure(error);
}

void IQFile::finish(quint64 total)
{
    m_stop = now();
    // Leaves room for the largest header, 216 bytes, so the RIFF size cannot overflow 32 bits: at
    // the limit it is 4294967079 + 208 = 4294967287.
    const quint32 size = quint32(std::min<quint64>(total, 0xFFFFFFFFull - 216));
    const QByteArray head = header(m_activeFormat, size, m_start, m_stop, centerFrequency(),
        sampleRate(), gain());
    if (!m_file.seek(0) || m_file.write(head) != head.size() || !m_file.flush())
        qWarning() << "void kv::file::IQFile::run()" << "Failed to write the IQ file header:"
                   << m_file.errorString();
    m_file.close();
    m_ring.clear();
}

QByteArray IQFile::header(Format format, quint32 dataSize, const Time& start, const Time& stop,
    double centerFrequency, double sampleRate, double gain)
{
    // The extra chunk sits between "fmt " and "data" and adds its body plus 8 bytes of tag and
    // size: 44 bytes in all without one, 116 with the own chunk, 216 with "auxi". The buffer
    // starts zeroed, so body bytes not written below stay 0.
    const int bodySize = format == Format::Vantrel2 ? kOwnBodySize
        : format == Format::Hdsdr                   ? kAuxiBodySize
                                                    : 0;
    const int total = kHeaderSize + (bodySize ? bodySize + 8 : 0);
    std::array<char, kHeaderSize + kAuxiBodySize + 8> buffer{};
    char* p = buffer.data();
    // The format chunk holds whole hertz, so 39062.5 becomes 39062 and the byte rate 234372; the
    // "vtr " chunk keeps the exact double.
    const quint32 rate = quint32(sampleRate);
    putTag(p, "RIFF");
    put32(p + 4, quint32(total - 8) + dataSize);
    putTag(p + 8, "WAVE");
    putTag(p + 12, "fmt ");
    put32(p + 16, 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(2, p + 22);
    put32(p + 24, rate);
    put32(p + 28, quint32(kFrameSize) * rate);
    qToLittleEndian<quint16>(kFrameSize, p + 32);
    qToLittleEndian<quint16>(24, p + 34);
    switch (format) {
    case Format::Wave:
        putTag(p + 36, "data");
        put32(p + 40, dataSize);
        break;
    case Format::Vantrel2:
        putTag(p + 36, "vtr ");
        put32(p + 40, kOwnBodySize);
        put32(p + 44, 1);
        putTime(p + 48, start);
        putTime(p + 64, stop);
        put32(p + 80, 0);
        putDouble(p + 84, centerFrequency);
        putDouble(p + 92, sampleRate);
        putDouble(p + 100, gain);
        putTag(p + 108, "data");
        put32(p + 112, dataSize);
        break;
    case Format::Hdsdr:
        putTag(p + 36, "auxi");
        put32(p + 40, kAuxiBodySize);
        putTime(p + 44, start);
        putTime(p + 60, stop);
        // Limited first, because converting a double outside the range of quint32 is undefined
        // behaviour.
        put32(p + 76, quint32(std::clamp(std::trunc(centerFrequency), 0.0, 4294967295.0)));
        putTag(p + 208, "data");
        put32(p + 212, dataSize);
        break;
    }
    return QByteArray(buffer.data(), total);
}

} // namespace kv::file
