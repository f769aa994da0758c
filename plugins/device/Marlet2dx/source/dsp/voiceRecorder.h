#pragma once

#include "DspComplex.h"

#include <QByteArray>
#include <QFile>
#include <QObject>

#include <mutex>

// Records and plays back one voice message of a transceiver as a WAV file of 64-bit float stereo
// frames in <configuration directory>/voice/tranceiver<n>.wav. The device object drives it from
// the GUI thread; the DSP host calls process() for every block.
class voiceRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeaderSize = 44;
    static constexpr int kFrameSize = 16;

    explicit voiceRecorder(int transceiver, QObject* parent = nullptr);

    void setSampleRate(unsigned rate) { m_sampleRate = rate; }
    // Creates the voice folder and checks that the file opens; a failure is told in a notice.
    bool init();
    bool startRecord(bool start);
    bool startPlay(bool start);
    // Ends a playback or finishes a recording.
    void stop();
    // Fills the block from the file while playing, stores it while recording.
    void process(COMPLEX* block, unsigned count);

    // The 44-byte header for 'dataBytes' bytes of frames at 'rate'.
    static QByteArray waveHeader(unsigned rate, quint32 dataBytes);

    QString fileName() const;
    int transceiver() const { return m_transceiver; }
    unsigned sampleRate() const { return m_sampleRate; }
    bool active() const;
    bool playing() const;
    bool recording() const;
    bool trxMode() const { return m_trxMode; }
    double peak() const;
    double playGain() const;

public slots:
    void setTrxMode(bool on) { m_trxMode = on; }

signals:
    void statePlay(uint transceiver, bool playing);
    void stateRec(uint transceiver, bool recording);

private:
    // One notice naming the voice folder and why nothing can be written there.
    void tellFailure(int error);
    // Header over the placeholder, file closed. Caller holds the mutex.
    void finishRecording();
    void closePlayback();

    int m_transceiver;
    bool m_active = false;
    bool m_playing = false;
    bool m_recording = false;
    unsigned m_sampleRate = 39062;
    bool m_trxMode = false;
    QFile m_file;
    QByteArray m_header;
    QByteArray m_block;
    quint64 m_dataBytes = 0;
    double m_peak = 0.0;
    double m_playGain = 0.0;
    double m_playGainTarget = 1.0;
    mutable std::mutex m_mutex;
};
