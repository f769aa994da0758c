#pragma once

#include "DspComplex.h"
#include "SensorsAbstract.h"
#include "StreamServerAbstract.h"
#include "vtrReceiverMarlet2.h"

#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace rxtest {

constexpr double kPi = 3.141592653589793238462643383279;
constexpr double kProcessing = 39062.5;
constexpr double kAudio = 48000.0;

// n IQ samples at 'rate' from a baseband function of time: s(t) * exp(j 2 pi offset t).
inline std::vector<COMPLEX> iq(int n, double rate, double offset, const std::function<std::complex<double>(double)>& s,
                               long start = 0)
{
    std::vector<COMPLEX> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = double(start + k) / rate;
        const std::complex<double> x = s(t) * std::polar(1.0, 2.0 * kPi * offset * t);
        v[static_cast<std::size_t>(k)] = {x.real(), x.imag()};
    }
    return v;
}

// Hann window over frames from .. end, normalised so a tone of amplitude a reads a.
inline double hann(std::size_t k, std::size_t from, std::size_t frames)
{
    return 1.0 - std::cos(2.0 * kPi * double(k - from) / double(frames - from));
}

// Complex amplitude of exp(j 2 pi f t) in re + j im of interleaved stereo samples at 'rate'
// (Hann-windowed, so a neighbouring tone does not leak in).
inline std::complex<double> complexTone(const std::vector<float>& lr, double rate, double f, std::size_t from)
{
    std::complex<double> sum = 0.0;
    const std::size_t frames = lr.size() / 2;
    for (std::size_t k = from; k < frames; ++k) {
        const std::complex<double> x(lr[2 * k], lr[2 * k + 1]);
        sum += hann(k, from, frames) * x * std::polar(1.0, -2.0 * kPi * f * double(k) / rate);
    }
    return sum / double(frames - from);
}

// Amplitude of a real sinusoid of frequency f in one part (0 left, 1 right) of interleaved stereo.
inline double realTone(const std::vector<float>& lr, double rate, double f, std::size_t from, int part)
{
    std::complex<double> sum = 0.0;
    const std::size_t frames = lr.size() / 2;
    for (std::size_t k = from; k < frames; ++k)
        sum += hann(k, from, frames) * double(lr[2 * k + static_cast<std::size_t>(part)])
            * std::polar(1.0, -2.0 * kPi * f * double(k) / rate);
    return 2.0 * std::abs(sum) / double(frames - from);
}

// Mean power of one part (or, with part -1, of both parts summed).
inline double power(const std::vector<float>& lr, std::size_t from, int part)
{
    double p = 0.0;
    const std::size_t frames = lr.size() / 2;
    for (std::size_t k = from; k < frames; ++k) {
        const double l = lr[2 * k], r = lr[2 * k + 1];
        p += part == 0 ? l * l : part == 1 ? r * r : l * l + r * r;
    }
    return p / double(frames - from);
}

// Waits (bounded) until 'done' holds, calling 'poke' between tries.
template <typename Done, typename Poke>
bool awaitCondition(Done done, Poke poke, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        poke();
        QThread::yieldCurrentThread();
    }
    return true;
}

// Feeds IQ block by block to a running receiver and collects its line-out at 48 kHz.
class LineOutRun {
public:
    // 'handle' is the receiver's handle mutex: taking it after the input ring emptied waits for
    // the end of the block.
    LineOutRun(vtrReceiverMarlet2& rx, std::shared_ptr<std::recursive_mutex> handle)
        : m_rx(rx), m_handle(std::move(handle))
    {
    }

    // Returns false when the receiver or the line-out resampler did not keep up in time.
    bool feed(const std::vector<COMPLEX>& samples, int block)
    {
        for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(block)) {
            const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, samples.size() - at));
            if (!m_rx.inputRing().write(samples.data() + at, n))
                return false;
            if (!awaitCondition([&] { return m_rx.inputRing().readAvailable() == 0; }, [&] { m_rx.wake(); }))
                return false;
            { std::lock_guard<std::recursive_mutex> blockDone(*m_handle); }
            vtrResamplerThread& line = m_rx.lineOutResampler();
            if (!awaitCondition([&] { return line.inputRing().readable() < vtrResamplerThread::kMinChunk; },
                                [&] { line.wake(); }))
                return false;
            drain();
            if (m_rx.isVacOpen()) {
                vtrResamplerThread& vac = m_rx.vacOutResampler();
                if (!awaitCondition([&] { return vac.inputRing().readable() < vtrResamplerThread::kMinChunk; },
                                    [&] { vac.wake(); }))
                    return false;
                drainVac();
            }
        }
        return true;
    }

    void drainVac()
    {
        std::vector<float> in(2 * 240, 0.0f), out(2 * 240);
        while (m_rx.vacOutResampler().outputRing()->readable() >= 240) {
            m_rx.vacCallback(in, out, out.size(), 2);
            vac.insert(vac.end(), out.begin(), out.end());
        }
    }

    void drain()
    {
        std::vector<float> in, out(2 * 240);
        while (m_rx.lineOutCallback(in, out, out.size(), 2))
            audio.insert(audio.end(), out.begin(), out.end());
    }

    std::vector<float> audio; // line-out: interleaved left, right at 48 kHz
    std::vector<float> vac;   // VAC out, likewise

private:
    vtrReceiverMarlet2& m_rx;
    std::shared_ptr<std::recursive_mutex> m_handle;
};

// Sensor read-outs that keep the newest values (written on the receiver thread).
class RecordingSensors : public SensorsAbstract {
public:
    std::atomic<int> writes{0};
    std::atomic<float> adcI{0}, adcQ{0}, dbm0{0}, dbm1{0};
    std::atomic<bool> stereo{false};
    std::atomic<uint> receiver{99};

    void setRxAdc(uint r, float re, float im) override
    {
        receiver = r;
        adcI = re;
        adcQ = im;
        ++writes;
    }
    void rxAdc(uint, float& re, float& im) const override
    {
        re = adcI;
        im = adcQ;
    }
    void setRxDbm(uint, uint channel, float value) override { (channel == 0 ? dbm0 : dbm1) = value; }
    float rxDbm(uint, uint channel) const override { return channel == 0 ? dbm0 : dbm1; }
    void setPowerRms(float) override {}
    float powerRms() const override { return 0; }
    void setPowerPeak(float) override {}
    float powerPeak() const override { return 0; }
    void setSwr(float) override {}
    float swr() const override { return 0; }
    void setU(float) override {}
    float u() const override { return 0; }
    void setI(float) override {}
    float i() const override { return 0; }
    void setTemperature(float) override {}
    float temperature() const override { return 0; }
    void setWfmStereo(uint, bool state) override { stereo = state; }
    bool wfmStereo(uint) const override { return stereo; }
    void setEnableU(bool) override {}
    bool enableU() const override { return false; }
    void setEnableI(bool) override {}
    bool enableI() const override { return false; }
    void setEnableTemperature(bool) override {}
    bool enableTemperature() const override { return false; }
    void setSwrCoeff(float) override {}
};

// A stream server that knows 'clients' receiver numbers and raises as the real one does for any
// other number, or for a full worker queue when 'queueFull' is set.
class ScriptedAudioServer : public AudioServerAbstract {
public:
    quint32 clients = 1;
    bool queueFull = false;
    std::atomic<int> asked{-1};
    std::atomic<int> written{0};
    std::atomic<int> lastCount{0};

    void setSampleRate(double) override {}
    bool isRxAudioActive(quint32 trx) override
    {
        asked = static_cast<int>(trx);
        if (trx >= clients)
            throw std::out_of_range("invalid vector subscript");
        return true;
    }
    void writeRxAudio(quint32 trx, const Frame*, int count) override
    {
        if (trx >= clients)
            throw std::out_of_range("invalid vector subscript");
        if (queueFull)
            throw std::runtime_error("thread pool queue is full");
        lastCount = count;
        ++written;
    }
    bool readTxAudio(quint32, Frame*, int) override { return false; }
    void requestTxAudio() override {}
    void advanceTxClock(quint32, float) override {}
};

} // namespace rxtest
