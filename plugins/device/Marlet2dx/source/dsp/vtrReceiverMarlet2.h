#pragma once

#include "Agc.h"
#include "AutoNotch.h"
#include "BiQuadEqualizer.h"
#include "BiQuadFilter.h"
#include "CtcssDetector.h"
#include "DemodNFM.h"
#include "DemodSAM.h"
#include "DemodWFM.h"
#include "DspComplex.h"
#include "DspMemory.h"
#include "FftDecimator.h"
#include "FftFilter.h"
#include "FrequencyShifter.h"
#include "NoiseReduction.h"
#include "SpinRingBuffer.h"
#include "SurrounfCW.h"
#include "ToneMixer.h"
#include "vtrDemodAM.h"
#include "vtrResamplerThread.h"
#include "vtrRxMeter.h"

#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AudioServerAbstract;
class SensorsAbstract;

// One receiver of the radio on a thread of its own: each wake-up takes at most 2048 IQ samples
// from the input ring and runs them through the chain of both channels (down-conversion,
// decimation, band filter, demodulator, equaliser, notch, noise reduction, AGC, squelch), then
// hands the audio at 39062.5 Hz to the stream server, the VAC and line-out resamplers, the output
// ring and the sensor read-outs. Every setter runs under the receiver's handle mutex, which the
// thread also holds while it processes a block.
class vtrReceiverMarlet2 : public QThread {
    Q_OBJECT

public:
    static constexpr int kBufferSize = 16384; // samples per channel buffer and per ring
    static constexpr int kMaxBlock = 2048;    // input samples per wake-up
    static constexpr double kProcessingRate = 39062.5;

    struct AgcRequest {
        double attack = 0.0; // ms
        double decay = 0.0;  // ms
        unsigned hang = 0;   // ms
        std::uint8_t on = 0;
    };

    // Fades the output out, lets the chain reset and switch modulation at the quiet point, and
    // fades it in again. Its stages run on channel 0 after the output gains.
    class ModulationSwitcher {
    public:
        ModulationSwitcher();
        ModulationSwitcher(const ModulationSwitcher&) = delete;
        ModulationSwitcher& operator=(const ModulationSwitcher&) = delete;

        // Starts (or restarts from the gain reached) the fade-out.
        void fadeOut();
        void apply(COMPLEX* samples, int n) { stages[static_cast<std::size_t>(stage)](samples, n); }

        bool resetPending = false;
        int stage = 0;
        int pendingModulation = 0;
        int currentModulation = 0;
        GainRamp ramp;
        std::array<std::function<void(COMPLEX*, int)>, 4> stages;

    private:
        bool targetReached() const;
    };

    explicit vtrReceiverMarlet2(int receiver, QObject* parent = nullptr);
    ~vtrReceiverMarlet2() override;

    int receiverIndex() const { return m_receiver; }

    // ---- thread ----
    // The recursive mutex of the receiver's handle; the thread takes it for every block.
    void setHandleMutex(std::shared_ptr<std::recursive_mutex> mutex) { m_handleMutex = std::move(mutex); }
    // Sets running and starts the thread (after setSampleRate and reset).
    void startProcessing();
    // Clears running and wakes the thread under its own mutex, then joins it. The caller must not
    // hold the handle mutex.
    void stopProcessing();
    // Wakes the thread for one block.
    void wake();
    bool isProcessing() const { return m_running.load(); }
    // One block of at most 2048 input samples (the thread's work after each wake-up).
    void processBlock();

    SpinRingBuffer<COMPLEX>& inputRing() { return m_input; }
    SpinRingBuffer<COMPLEX>& outputRing() { return m_output; }
    int decimation() const { return m_decimation; }
    double inputRate() const { return m_inputRate; }

    // ---- settings (under the handle mutex) ----
    void reset();
    void setSampleRate(double inputRate);
    void setFilterTaps(int taps);
    void setBandFilter(double low, double high);
    void setAgc(double attack, double decay, unsigned hang, int on);
    void setBinaural(bool on);
    void setNr(bool on);
    void setAnf(bool on);
    void setNrTaps(int taps);
    void setAnfTaps(int taps);
    void setNrDelay(int delay);
    void setAnfDelay(int delay);
    void setNrGain(double gain);
    void setNrLeak(double leak);
    void setAnfGain(double gain);
    void setAnfLeak(double leak);
    void setSqlEnable(bool on);
    void setSqlLevel(int db);

    // Fades to the new modulation when it differs from the pending one.
    void setModulation(int modulation);
    int modulation() const { return m_switcher.pendingModulation; }
    int currentModulation() const { return m_switcher.currentModulation; }
    const ModulationSwitcher& switcher() const { return m_switcher; }

    void setMute(unsigned channel, bool mute);
    void setVolume(unsigned channel, float volume);
    void setBalance(unsigned channel, float left, float right);
    void setSecondChannel(bool on) { m_secondChannel = on; }
    bool secondChannel() const { return m_secondChannel; }
    void setSeveralTransceivers(bool on) { m_severalTransceivers = on; }
    // Channel offset from the receiver's centre and its incremental tuning, in Hz.
    void setDownConverter(unsigned channel, double offset);
    double downConverterOffset(unsigned channel) const { return m_channels[channel & 1u].offset; }
    void setRit(unsigned channel, double hz);
    void setDigLOffset(int hz);
    void setDigUOffset(int hz);
    void setCwPitch(double hz);
    void setApfEnabled(bool on);
    void setCwApfGain(double db);
    void setCwApfQuality(double factor);
    void setSsbApf(double frequency, double q, double gainDb);
    void setDse(bool on);
    void setDseTaps(int taps);
    void setDseSwap(bool swap);
    void setWfmStereo(bool on);
    // 75 us de-emphasis when true, 50 us otherwise; rebuilds the wide-FM demodulator.
    void setWfmDeemphasis75(bool on);
    BiQuadEqualizer& equalizer(unsigned channel) { return m_channels[channel & 1u].equalizer; }
    CtcssDetector& ctcss(unsigned channel) { return m_channels[channel & 1u].ctcss; }
    Agc& agc(unsigned channel) { return m_channels[channel & 1u].agc; }

    void setSensors(SensorsAbstract* sensors) { m_sensors = sensors; }
    void setAudioServer(AudioServerAbstract* server) { m_audioServer = server; }
    // Stream-server calls that raised (caught, counted, logged at a limited rate).
    std::uint64_t audioServerFailures() const { return m_serverFailures.load(); }
    bool stereoIndicator() const { return m_stereoIndicator; }
    const vtrRxMeter& meter(unsigned channel) const { return m_channels[channel & 1u].meter; }
    const FftFilter& decimationFilter(unsigned channel) const { return m_channels[channel & 1u].decimation.filter(); }

    // ---- outputs ----
    std::shared_ptr<vtrResamplerThread> monitorResampler() const { return m_monitor; }
    vtrResamplerThread& vacOutResampler() { return m_vacOut; }
    vtrResamplerThread& vacInResampler() { return m_vacIn; }
    vtrResamplerThread& lineOutResampler() { return m_lineOut; }
    bool setVacSampleRate(double rate);
    double vacSampleRate() const { return m_vacRate; }

    // Device callbacks: interleaved stereo floats, 'channels' values per frame.
    bool vacCallback(std::vector<float>& input, std::vector<float>& output, std::size_t size, std::size_t channels);
    bool lineOutCallback(std::vector<float>& input, std::vector<float>& output, std::size_t size,
                         std::size_t channels);

public slots:
    void vacOpen();
    void vacClose();
    bool isVacOpen() const { return m_vacIsOpen; }
    void lineoutOpen();
    void lineoutClose();
    bool isLineoutOpen() const { return m_lineOutIsOpen; }

signals:
    void dBmMeter(uint channel, double level);
    void adcMeter(uint channel, double i, double q);
    void wfmStereo(bool state);

protected:
    void run() override;

private:
    struct Channel {
        FftDecimator decimation;
        FftFilter band{FftFilter::Precision::Float};
        vtrRxMeter meter;
        AutoNotch notch;
        NoiseReduction nr;
        vtrDemodAM am;
        DemodNFM nfm;
        DemodSAM sam;
        FrequencyShifter cwShift;
        ToneMixer downConverter;
        ToneMixer digl;
        ToneMixer digu;
        ToneMixer drm;
        BiQuadEqualizer equalizer;
        vtrSql sql;
        CtcssDetector ctcss;
        BiQuadFilter cwPeak;
        BiQuadFilter ssbPeak;
        SurrounfCW surround;
        BinauralDelay binaural;
        Agc agc;
        vtr::dsp::AlignedPtr<COMPLEX> buffer;
        double offset = 0.0;
        double rit = 0.0;
        bool mute = false;
        std::atomic<float> volumeTarget{1.0f};
        std::atomic<float> leftTarget{1.0f};
        std::atomic<float> rightTarget{1.0f};
        float volume = 1.0f;
        float left = 1.0f;
        float right = 1.0f;
    };

    void applyAgcRequest(const AgcRequest& request);
    void designCwPeaks();
    void buildWfm();
    void resetAfterFade();
    void demodulate(Channel& c, COMPLEX* x, int n, int m);
    int wideFm(int n);
    void outputFormat(Channel& c, COMPLEX* x, int n, int m);
    void applyOutputGains(int n);
    void writeAudioServer(const COMPLEX* x, int n);
    static void feed(vtrResamplerThread& resampler, const COMPLEX* x, int n);

    const int m_receiver;
    std::atomic<bool> m_running{false};
    bool m_secondChannel = false;
    bool m_severalTransceivers = false;
    bool m_wfmStereo = false;
    bool m_binaural = false;
    bool m_deemphasis75 = false;
    bool m_stereoIndicator = false;
    double m_inputRate = 39062.5;
    double m_decimationLow = -0.48;
    double m_decimationHigh = 0.48;
    double m_bandLow = -5000.0;
    double m_bandHigh = 5000.0;
    double m_cwPitch = 700.0;
    double m_cwPeakQ = 0.35;
    double m_cwQFactor = 5.0;
    double m_cwPeakGain = 30.0;
    double m_ssbPeakQ = 1.0;
    double m_ssbPeakGain = 20.0;
    double m_ssbPeakFrequency = 700.0;
    int m_bandTaps = 1500;
    int m_diglOffset = 0;
    int m_diguOffset = 0;
    int m_decimation = 1;

    std::array<Channel, 2> m_channels;
    FftFilter m_wideBand{FftFilter::Precision::Float}; // its output goes on in float
    std::unique_ptr<DemodWFM> m_wfm;
    std::vector<DemodWFM::Iq> m_wfmIn;
    std::vector<double> m_wfmOut;
    vtr::dsp::AlignedPtr<COMPLEX> m_scratch;

    SpinRingBuffer<COMPLEX> m_input;
    SpinRingBuffer<COMPLEX> m_output;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<std::recursive_mutex> m_handleMutex;

    bool m_agcQueued = false;
    AgcRequest m_agcRequest; // the most recent queued request; older ones are dropped
    ModulationSwitcher m_switcher;

    SensorsAbstract* m_sensors = nullptr;
    AudioServerAbstract* m_audioServer = nullptr;
    std::atomic<std::uint64_t> m_serverFailures{0};

    vtrResamplerThread m_vacOut;
    vtrResamplerThread m_vacIn;
    vtrResamplerThread m_lineOut;
    std::shared_ptr<vtrResamplerThread> m_monitor;
    double m_vacRate = 48000.0;
    double m_lineOutRate = 48000.0;
    bool m_vacIsOpen = false;
    bool m_lineOutIsOpen = false;
    std::vector<COMPLEX> m_vacWork;
    std::vector<COMPLEX> m_lineOutWork;
    std::vector<COMPLEX> m_monitorWork;
};
