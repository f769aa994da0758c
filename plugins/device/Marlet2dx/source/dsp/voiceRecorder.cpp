/*
 * Records transmit blocks to one WAV file per transceiver and plays that file back in place of the
 * live blocks. startRecord() or startPlay() opens the file, process() then writes or replaces one
 * block per call, and a stop request, the end of the file or a failed write closes it. Recording
 * and playing exclude each other. One mutex guards the file, the flags and the counters, as
 * process() may run on another thread. Signals and notices go out after it is released, since a
 * directly connected slot that calls back here would otherwise deadlock.
 */
#include "voiceRecorder.h"

#include "ConfigDirectory.h"
#include "PromptService.h"
#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;

// T fixes the width of the field: put<quint16> with a literal 2 writes two bytes, where the
// deduced int would write four. Offsets are not checked, so the array must already be large
// enough.
template <typename T>
void put(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

template <typename T>
T get(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// A file's sample as it may enter the transmit chain: silence for what is not a number, the rest
// limited to full scale.
double playable(double v)
{
    // The finite test comes first because clamp() would pass a NaN through. An infinity also
    // becomes 0, while 1.7 becomes 1.
    return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
}

} // namespace

// The zeroed header already has its full size, so the first recording can write it as a
// placeholder.
voiceRecorder::voiceRecorder(int transceiver, QObject* parent)
    : QObject(parent), m_transceiver(transceiver), m_header(kHeaderSize, '\0')
{
}

// Recording and playback share this path, so a new recording replaces the message that is played.
// It takes no lock and may be called with or without it.
QString voiceRecorder::fileName() const
{
    return configDirectory() + QStringLiteral("/voice/tranceiver") + QString::number(m_transceiver)
           + QStringLiteral(".wav");
}

QByteArray voiceRecorder::waveHeader(unsigned rate, quint32 dataBytes)
{
    // IEEE float, two channels of 64 bits: what the frames really hold.
    QByteArray h(kHeaderSize, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1600 bytes of data give 1636.
    put<quint32>(h, 4, 36u + dataBytes);
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    put<quint32>(h, 16, 16u);
    put<quint16>(h, 20, kFormatFloat);
    put<quint16>(h, 22, 2);
    put<quint32>(h, 24, rate);
    put<quint32>(h, 28, rate * kFrameSize);
    put<quint16>(h, 32, kFrameSize);
    put<quint16>(h, 34, 64);
    std::memcpy(h.data() + 36, "data", 4);
    put<quint32>(h, 40, dataBytes);
    return h;
}

void voiceRecorder::tellFailure(int error)
{
    const QString folder = QFileInfo(fileName()).absolutePath();
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.title = QCoreApplication::applicationName();
    notice.text = recordingFailureText(tr("voice recording"), folder, writeFailureReason(folder, error));
    vtr::prompts().notice(notice);
}

// Checks that the voice file can be opened, creating it if absent and keeping its content. On
// success m_active is true with neither playing nor recording set by this call, so after a fresh
// start process() leaves the blocks alone.
bool voiceRecorder::init()
{
    bool ok;
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const QString name = fileName();
        QDir().mkpath(QFileInfo(name).absolutePath());
        if (m_file.isOpen())
            m_file.close();
        m_file.setFileName(name);
        errno = 0;
        ok = m_file.open(QIODevice::ReadWrite);
        // Taken before close(), which may change errno.
        error = errno;
        m_active = ok;
        m_file.close();
    }
    if (!ok) {
        qWarning().noquote() << QStringLiteral("RX ") + QString::number(m_transceiver) + QStringLiteral(": ")
                                    + tr("Can't open voice wave file.");
        tellFailure(error);
    }
    return ok;
}

// A start is refused during playback and does nothing when already recording. Only a failed start
// emits stateRec; a stop through here emits no signal, unlike stop().
bool voiceRecorder::startRecord(bool start)
{
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!start) {
            if (m_recording) {
                finishRecording();
                m_recording = false;
                m_active = false;
            }
            return true;
        }
        if (m_active && m_recording)
            return true;
        if (m_playing)
            return false;
        QDir().mkpath(QFileInfo(fileName()).absolutePath());
        m_file.setFileName(fileName());
        errno = 0;
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Reserves the header's room, since the data size is not known yet; finishRecording()
            // writes the real one over it.
            m_file.write(m_header);
            m_block.clear();
            m_dataBytes = 0;
            m_active = true;
            m_recording = true;
            return true;
        }
        error = errno;
        m_active = false;
    }
    emit stateRec(uint(m_transceiver), false);
    qWarning() << "VoiceRecorder : can't open a file for writing!";
    tellFailure(error);
    return false;
}

// The caller holds the lock, has the file open and clears the flags afterwards.
void voiceRecorder::finishRecording()
{
    // Sizes beyond 4 GiB cannot be described: the fields stop at their largest value.
    const quint64 limit = 0xFFFFFFFFull - 36u;
    m_header = waveHeader(m_sampleRate, quint32(std::min<quint64>(m_dataBytes, limit)));
    m_file.seek(0);
    m_file.write(m_header);
    m_file.close();
}

void voiceRecorder::closePlayback()
{
    m_file.seek(0);
    m_file.close();
}

// While recording, both start and stop requests are refused. A stop with nothing playing returns
// true without a signal. Each other path only notes its outcome under the lock; the switch below
// emits the signal once the lock is gone.
bool voiceRecorder::startPlay(bool start)
{
    const uint n = uint(m_transceiver);
    enum class Outcome { Played, Stopped, OpenFailed, Short, BadHeader } outcome;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_recording || (start && m_active && m_playing))
            return false;
        if (start == m_playing)
            return true;
        // Each playback starts from gain 0, and process() fades it in.
        m_playGain = 0.0;
        m_playGainTarget = 1.0;
        if (!start) {
            m_playing = false;
            closePlayback();
            outcome = Outcome::Stopped;
        } else {
            m_file.setFileName(fileName());
            if (!m_file.open(QIODevice::ReadOnly)) {
                outcome = Outcome::OpenFailed;
            } else {
                const QByteArray h = m_file.read(kHeaderSize);
                if (h.size() != kHeaderSize) {
                    m_file.close();
                    outcome = Outcome::Short;
                } else {
                    const quint16 format = get<quint16>(h, 20);
                    // The rate has to match exactly because playback does not resample. Format
                    // tags 1 and 3 both pass, and the frames are read as pairs of doubles in
                    // either case.
                    const bool good = h.startsWith("RIFF") && h.mid(8, 4) == "WAVE"
                                      && h.mid(12, 4) == "fmt "
                                      && (format == kFormatPcm || format == kFormatFloat)
                                      && get<quint32>(h, 24) == m_sampleRate && h.mid(36, 4) == "data";
                    if (!good) {
                        m_file.close();
                        outcome = Outcome::BadHeader;
                    } else {
                        m_header = h;
                        double peak = 0.0;
                        double frame[2];
                        // Finds the peak over the whole file with the same limiting as playback,
                        // so it is at most 1. An incomplete last frame ends the loop and is not
                        // counted.
                        while (m_file.read(reinterpret_cast<char*>(frame), kFrameSize) == kFrameSize)
                            peak = std::max({peak, std::fabs(playable(frame[0])), std::fabs(playable(frame[1]))});
                        m_peak = peak;
                        // The scan has moved to the end of the file; without this seek the first
                        // process() call would find no data.
                        m_file.seek(kHeaderSize);
                        m_active = true;
                        m_playing = true;
                        outcome = Outcome::Played;
                    }
                }
            }
        }
    }
    switch (outcome) {
    case Outcome::Played:
        emit statePlay(n, true);
        return true;
    case Outcome::Stopped:
        emit statePlay(n, false);
        return true;
    case Outcome::OpenFailed:
        emit statePlay(n, false);
        qWarning().noquote() << QStringLiteral("VoiceRecorder") + QString::number(n)
                                    + QStringLiteral(" : Can't open file for read!");
        return false;
    case Outcome::Short:
        emit statePlay(n, false);
        qWarning() << "VoiceRecorder : file for read is empty!";
        return false;
    case Outcome::BadHeader:
        emit statePlay(n, false);
        qWarning() << "VoiceRecorder : file for read -> bad wave header!";
        return false;
    }
    return false;
}

// Ends whichever of the two is running and emits the matching signal, or does nothing when idle.
void voiceRecorder::stop()
{
    bool played = false, recorded = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_playing && !m_recording) {
            m_playGain = 0.0;
            m_playGainTarget = 1.0;
            m_playing = false;
            closePlayback();
            played = true;
        } else if (m_recording) {
            finishRecording();
            m_recording = false;
            m_active = false;
            recorded = true;
        }
    }
    if (played)
        emit statePlay(uint(m_transceiver), false);
    if (recorded)
        emit stateRec(uint(m_transceiver), false);
}

// Playing overwrites the block with file data, recording stores it, and otherwise it passes
// unchanged. The signals are emitted on the thread that calls this.
void voiceRecorder::process(COMPLEX* block, unsigned count)
{
    if (!block || count == 0)
        return;
    bool ended = false;
    bool writeFailed = false;
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_active)
            return;
        const qint64 bytes = qint64(count) * kFrameSize;
        if (m_playing) {
            m_block.resize(int(bytes));
            const qint64 got = std::max<qint64>(m_file.read(m_block.data(), bytes), 0);
            // A message that fills its last block exactly ends one call later with got = 0, and
            // that block keeps its live audio. After a partial read the block is zeroed before the
            // copy: 40 frames for a block of 64 leave 24 silent.
            if (got < bytes) {
                // End of the message: the rest of the block is silence.
                ended = true;
                m_active = false;
                m_playing = false;
                m_file.close();
                if (got > 0)
                    std::memset(static_cast<void*>(block), 0, std::size_t(bytes));
            }
            if (got > 0) {
                std::memcpy(static_cast<void*>(block), m_block.constData(), std::size_t(got));
                double g = m_playGain;
                const double target = m_playGainTarget;
                for (unsigned i = 0; i < count; ++i) {
                    // Moves 1 % of the remaining distance per sample: from 0 the gain is 0.01
                    // after one sample and about 0.63 after 100, which avoids a click at the
                    // start.
                    if (g != target)
                        g = 0.01 * target + 0.99 * g;
                    block[i] = {playable(block[i].re) * g, playable(block[i].im) * g};
                }
                m_playGain = g;
            }
        } else if (m_recording) {
            // Changes the live block too, so the stages after this one also get the in-phase part
            // in both components.
            for (unsigned i = 0; i < count; ++i)
                block[i].im = block[i].re;
            m_block.resize(int(bytes));
            std::memcpy(m_block.data(), static_cast<const void*>(block), std::size_t(bytes));
            errno = 0;
            const qint64 written = m_file.write(m_block);
            error = errno;
            if (written > 0)
                m_dataBytes += quint64(written);
            if (written != bytes) {
                // A full disk ends the recording with the whole frames that reached the file;
                // the header is rewritten in place, which needs no room.
                writeFailed = true;
                qWarning() << "VoiceRecorder : can't write the voice file:" << m_file.errorString();
                // Closing first lets the size on disk show what was really stored. With frames of
                // 16 bytes, 1000 data bytes count as 992, or 62 whole frames. ReadWrite reopens
                // the file without truncating it.
                m_file.close();
                const qint64 stored = std::max<qint64>(QFileInfo(m_file.fileName()).size() - kHeaderSize, 0);
                m_dataBytes = quint64(stored - stored % kFrameSize);
                if (m_file.open(QIODevice::ReadWrite))
                    finishRecording();
                m_recording = false;
                m_active = false;
            }
        }
    }
    if (ended)
        emit statePlay(uint(m_transceiver), false);
    if (writeFailed) {
        emit stateRec(uint(m_transceiver), false);
        // Told on the thread the recorder belongs to, not the processing one.
        QMetaObject::invokeMethod(this, [this, error] { tellFailure(error); }, Qt::QueuedConnection);
    }
}

// True only says that process() may act; playing() and recording() tell which way. Each getter
// locks by itself, so two calls in a row may see different moments, and code that already holds
// the mutex must not call them.
bool voiceRecorder::active() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_active;
}

bool voiceRecorder::playing() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_playing;
}

bool voiceRecorder::recording() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_recording;
}

// Set by the last startPlay() that succeeded and kept after playback ends.
double voiceRecorder::peak() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_peak;
}

double voiceRecorder::playGain() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_playGain;
}
