#pragma once

#include "DspTypes.h"
#include "SignalAnalyzerAbstract.h"
#include "SpinLockGuard.h"

#include <atomic>
#include <mutex>
#include <vector>

// The program's one signal-analyser store. The device plug-in writes the transmit spectrum and a
// decimated stream of transmit samples; the analyser window reads both back.
class SignalAnalyzerManager : public SignalAnalyzerAbstract
{
    Q_OBJECT

public:
    static SignalAnalyzerManager* instance();

    SignalAnalyzerManager();

    void setSource(SpectrumSource source) override;
    SpectrumSource source() override;
    void setTxSampleRate(double hz) override;
    double txSampleRate() override;
    void setTxFftSize(int size) override;
    int txFftSize() override;
    void setTxSpectrum(const std::vector<float>& spectrum) override;
    void txSpectrum(std::vector<float>& spectrum) override;
    void writeTxSignal(const std::vector<Sample>& samples) override;
    void readTxSignal(std::vector<Sample>& samples) override;

    // The ring's write position (tests).
    unsigned historyWritePosition();

private:
    // The most recent transmit samples, oldest overwritten first.
    class History
    {
    public:
        void resize(unsigned requested);
        void write(const Sample* samples, size_t n);
        void read(std::vector<Sample>& out);
        unsigned capacity() const { return m_capacity; }
        unsigned writePosition() const { return m_write; }

    private:
        unsigned m_capacity = 0;
        unsigned m_write = 0;
        unsigned m_mask = 0;
        unsigned m_count = 0;
        std::atomic<bool> m_newData{false};
        std::vector<Sample> m_data;
        SpinLockFlag m_lock{0};
    };

    double m_txSampleRate = 48000.0;
    int m_fftSize = 4096;
    SpectrumSource m_source = BeforeModulator;
    std::vector<float> m_spectrum;
    History m_history;
    std::mutex m_mutex;
};
