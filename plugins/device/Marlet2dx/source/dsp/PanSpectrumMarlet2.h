#pragma once

#include "CubicInterpolator.h"
#include "DspComplex.h"
#include "DspMemory.h"
#include "NoiseBlanker.h"
#include "Spectrum.h"
#include "SpectrumAverager.h"
#include "SpectrumRingBuffer.h"
#include "ThreadPoolItemAbstract.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <vector>

// The spectrum of one IQ stream (a receiver, the transmitter, the band scope or the transmit
// analyser) as two lines of fftSize values in dB, index 0 at -fs/2 and index fftSize/2 at 0 Hz:
// line 1 averaged by the selected averager, line 2 the instantaneous power or, with the
// waterfall filter on, its exponential average.
//
// The owner pushes blocks with pushSamples(); when it returns true, the owner posts a SpectrumJob
// whose process() computes one update and emits spectrum(id). The owner normally guards every
// call with the object's Guarded lock; the object also serialises its own state (the FFT, the
// averagers, the lines) so that a setter can never meet a running update half-way. Pushes take
// only the ring's spin lock.
class PanSpectrumMarlet2 : public ThreadPoolItemAbstract
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 16384;
    static constexpr int kMinUpdateTime = 10;
    static constexpr int kMaxUpdateTime = 40;
    // Usable bandwidth over sample rate of the radio's base rate: 36000 / 39062.5.
    static constexpr double kSlopeRatio = 36000.0 / 39062.5;

    PanSpectrumMarlet2(int id, WorkerPool* pool, QObject* parent = nullptr);
    ~PanSpectrumMarlet2() override;

    // A power of two from 2 to 16384; anything else gives false and changes nothing. The FFT
    // itself takes 16 .. 16384 (smaller sizes leave the lines untransformed).
    bool setFftSize(int size, int window);
    int fftSize() const { return m_fftSize.load(std::memory_order_relaxed); }

    // Empties the ring and the averagers and waits for a new full FFT length; returns whether
    // the object had been primed.
    bool reset();

    // Appends n samples; true when the update time has passed since the last true, so the
    // owner posts an update now.
    bool pushSamples(const COMPLEX* data, int n);

    void setAveragingType(int type);    // limited to 0 linear .. 2 exponential
    int averagingType() const;
    void setAveragingCount(int count);  // to all three averagers, limited to 1..30
    void setUpdateTime(int ms);         // limited to 10..40
    int updateTime() const { return m_updateTime.load(std::memory_order_relaxed); }

    void setEnabled(bool on) { m_enabled.store(on); }
    bool isEnabled() const { return m_enabled.load(); }
    // Line 2 exponentially averaged (the waterfall filter).
    void setWaterfallAveraging(bool on) { m_averaging2.store(on); }
    bool waterfallAveraging() const { return m_averaging2.load(); }
    void setHideSlopes(bool on);
    bool hideSlopes() const;

    bool isReady() const { return m_ready.load(); }
    bool isPrimed() const { return m_primed.load(); }
    bool isBlockReady() const { return m_blockReady.load(); }
    int id() const { return m_id; }

    // Resizes both vectors to fftSize and copies line 1 into a, line 2 into b.
    void copySpectrum(std::vector<float>& a, std::vector<float>& b);

    // One update, when the size is valid, a block is waiting and the owner enabled the object.
    void process() override;

    // Stretches the band inside the radio's filter slopes over the whole line of fftSize values.
    void cropSlopes(float* line);

signals:
    void spectrum(uint id);

private:
    bool computeLines();
    void cropSlopes(const float* src, float* dst);

    const int m_id;
    std::atomic<bool> m_blockReady{false};
    std::atomic<bool> m_averaging2{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_primed{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_filled{0};
    std::atomic<int> m_fftSize{0};
    std::atomic<int> m_updateTime{16};
    std::atomic<qint64> m_lastUpdateMs{0};
    bool m_hideSlopes = false;

    // Guards everything below against a concurrent setter; pushes never take it.
    mutable std::mutex m_lock;
    CubicInterpolator m_interpolator;
    SpectrumRingBuffer m_ring;
    std::vector<float> m_power;
    std::vector<float> m_line1;
    std::vector<float> m_line2;
    std::vector<COMPLEX> m_block;
    vtr::dsp::AlignedPtr<Korvane::complex<float>> m_block32; // the last block read, kept for a re-read
    vtr::dsp::AlignedPtr<Korvane::complex<float>> m_bins;    // its transform
    Spectrum32f m_fft;
    NoiseBlanker m_blanker;
    marlet2::SpectrumAveragerSet m_averagers;
    marlet2::SpectrumExpAverager m_expLine2;
};
