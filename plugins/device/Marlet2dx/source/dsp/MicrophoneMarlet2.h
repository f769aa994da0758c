#pragma once

#include "DspComplex.h"
#include "SpinRingBuffer.h"
#include "vtrResamplerThread.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The sound-card microphone path into the transmitter (48000 Hz resampled to 39062.5 Hz) and its
// voice-operated switch. While VOX is enabled the thread drains the resampler, runs the detector
// and queues the samples in micRing(); the VOX state goes out as a 22-byte button record.
class MicrophoneMarlet2 : public QThread {
    Q_OBJECT
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kButtonsSize = 22;
    static constexpr qint64 kHoldOffTicks = 5000000; // 0.5 s in 100 ns ticks

    // The plug-in's single microphone path, made on first use.
    static MicrophoneMarlet2* instance();

    explicit MicrophoneMarlet2(QObject* parent = nullptr);
    ~MicrophoneMarlet2() override;

    // The radio's start and stop: starts or stops the resampler.
    void setStart(bool start);
    // Runs or stops the microphone thread.
    void setVoxEnable(bool state);
    // Limited to 50..1000 ms.
    void setVoxTimeout(uint ms);
    // Limited to -70..-5 dB; the detector acts at no more than -10 dB.
    void setVoxThreshold(int db);
    // The selected input: the detector acts only for ids 2 and above.
    void setMicId(int id);
    // Drops the queued samples and the VOX state.
    void resetVox();
    // Emits buttons when the state changes.
    void setVoxActive(bool active);

    // One drained block: detection, report, then queued whole in micRing (when it fits).
    void processBlock(std::vector<COMPLEX>& work);

    // The record buttons() carries for a VOX state.
    static QByteArray buttonRecord(bool active);

    SpinRingBuffer<COMPLEX>& micRing() { return m_micRing; }
    vtrResamplerThread& resampler() { return *m_resampler; }
    bool running() const { return m_running.load(); }
    int micId() const { return m_micId.load(); }
    uint voxTimeout() const;
    int voxThreshold() const;
    bool voxActive() const;
    bool detectorActive() const;
    bool armed() const;
    double onLevel() const;
    double offLevel() const;
    double hangSeconds() const;

signals:
    void voxChanged(bool state);
    void voxTimeoutChanged(uint ms);
    void voxThresholdChanged(int db);
    void buttons(QByteArray data);

protected:
    void run() override;

private:
    static qint64 nowTicks();
    void releaseWhenSilent();
    // Active cleared with the hang long expired, so quiet samples keep it off.
    void quiet();
    void setLevels(double thresholdDb);

    std::atomic<bool> m_running{false};
    uint m_voxTimeout = 500;
    int m_voxThreshold = -30;
    bool m_voxActive = false;
    std::atomic<int> m_micId{0};
    bool m_started = false;
    qint64 m_startTicks = 0;
    qint64 m_lastInputMs = 0; // monotonic ms of the last block of sound input (or of VOX on)
    SpinRingBuffer<COMPLEX> m_micRing;

    // Detector.
    bool m_armed = false;
    double m_sampleRate = 39062.5;
    double m_threshold = -30.0;
    uint m_hang = 500;
    std::int64_t m_counter = 0;
    bool m_active = false;
    double m_hangSeconds = 0.5;
    double m_onLevel = 0.0;
    double m_offLevel = 0.0;

    std::unique_ptr<vtrResamplerThread> m_resampler;
    mutable std::mutex m_lock;
};
