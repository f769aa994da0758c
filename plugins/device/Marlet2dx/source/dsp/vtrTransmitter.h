#pragma once

#include "Agc.h"
#include "BiQuadFilter.h"
#include "DcBlocker.h"
#include "DspComplex.h"
#include "FastFir.h"
#include "IirFilter.h"
#include "NfmModulator.h"
#include "ParametricEqualizer.h"
#include "PeakLimiter.h"
#include "ToneMixer.h"
#include "TxStages.h"

#include <QObject>

#include <array>
#include <vector>

// One block of transmit audio in, one block of transmit IQ out, at 39062.5 Hz. The owner holds
// the transmitter's lock around every call; the transmitter takes none. Stage parameters are set
// through the stage objects (voice chain in processing order below).
class vtrTransmitter : public QObject {
    Q_OBJECT
public:
    // Source kinds of process().
    enum Source { RadioMic = 0, SoundCardMic = 1, VoiceMessage = 2, AudioCable = 3, AudioServer = 4 };
    static constexpr int kBandTaps = 1537;
    static constexpr int kTxFilters = 5;

    // A band filter and its edges as fractions of the rate.
    struct BandFilter {
        int taps = kBandTaps;
        FastFir filter;
        double low = 10.0 / 39062.5;
        double high = 3000.0 / 39062.5;
    };

    explicit vtrTransmitter(QObject* parent = nullptr);

    // Re-designs everything that depends on the rate (the constructor's call; the rate stays fixed).
    void setSampleRate(double rate);
    // The modulation (Modulation numbering); modeIir re-built for it.
    void setMode(int mode);
    // Starts a transmission: output ramp from 0, AGC, filter and modulator histories cleared.
    void reset();
    void setAmBand(double hz);
    void setSsbBand(double low, double high);
    void setDiglBand(double low, double high);
    void setDiguBand(double low, double high);
    // Edge of modeIir in NFM: re-built in NFM, otherwise disabled.
    void setNfmBand(double hz);
    void setNfmDeviation(double hz);
    // Filter lengths of the LSB and USB, AM and DSB, DIGL and DIGU filters, each pair re-designed.
    void setSsbTaps(int taps);
    void setAmTaps(int taps);
    void setDigTaps(int taps);
    // Mixing frequencies of the DIGL and DIGU oscillators (audio from a virtual cable).
    void setDiglOffset(double hz);
    void setDiguOffset(double hz);
    double diglOffset() const { return m_diglOffset; }
    double diguOffset() const { return m_diguOffset; }
    void setDcBlockTau(double ms);
    void setCwActive(bool on) { m_cwActive = on; }
    void setLowLatencyMonitor(bool on) { m_lowLatencyMonitor = on; }
    void setOutputTarget(double gain) { m_outputTarget = gain; }
    void setOutputGain(double gain) { m_outputGain = gain; }

    // One block in place on 'in' (which ends as the monitor audio), IQ into 'out' (n samples).
    void process(COMPLEX* in, COMPLEX* out, unsigned n, int kind);
    // Emits micMeter with the level of the block.
    void reportLevel(const COMPLEX* in, unsigned n);

    // Peak of |re| and of |im| in dB, each limited to -100..10 dB; the larger one.
    static double blockLevel(const COMPLEX* data, unsigned n);

    // Stages (voice chain order).
    GainRamp& inputRamp() { return m_inputRamp; }
    DcBlockFilter& dcBlock() { return m_dcBlock; }
    PhaseRotator& rotator() { return m_rotator; }
    PreProcessor& preProcessor() { return m_preProcessor; }
    BiQuadSection& txFilter(int i) { return m_txFilters[std::size_t(i)]; }
    TxNoiseGate& noiseGate() { return m_noiseGate; }
    TxCompressor& compressor() { return m_compressor; }
    PeakLimiter& limiter() { return m_limiter; }
    TxEqualizer& equalizer() { return m_equalizer; }
    Agc& txAgc() { return m_txAgc; }
    TxClipper& clipper() { return m_clipper; }
    Agc& dataAgc() { return m_dataAgc; }
    Agc& voiceAgc() { return m_voiceAgc; }
    Agc& outputAgc() { return m_outputAgc; }
    NfmModulator& nfm() { return m_nfm; }
    IirFilter& modeIir() { return m_modeIir; }

    const std::vector<COMPLEX>& audioCopy() const { return m_audioCopy; }
    const std::vector<COMPLEX>& monitorCopy() const { return m_monitorCopy; }
    double level() const { return m_level; }
    int mode() const { return m_mode; }
    double sampleRate() const { return m_sampleRate; }
    double amBand() const { return m_amBand; }
    double nfmBand() const { return m_nfmBand; }
    double nfmDeviation() const { return m_nfmDeviation; }
    double outputGain() const { return m_outputGain; }
    double outputTarget() const { return m_outputTarget; }
    bool lowLatencyMonitor() const { return m_lowLatencyMonitor; }
    bool cwActive() const { return m_cwActive; }
    double modulationGain() const { return m_modulationGain; }
    const BandFilter& usbFilter() const { return m_usb; }
    const BandFilter& lsbFilter() const { return m_lsb; }
    const BandFilter& diglFilter() const { return m_digl; }
    const BandFilter& diguFilter() const { return m_digu; }
    const BandFilter& amFilter() const { return m_am; }
    const BandFilter& dsbFilter() const { return m_dsb; }

signals:
    void micMeter(double value);

private:
    void design(BandFilter& f, double lowHz, double highHz);
    void redesign(BandFilter& f) { f.filter.init(f.low, f.high, f.taps); }
    // modeIir for the current mode at 'cutoffHz'; enabled.
    void buildModeIir(double cutoffHz);
    void voiceChain(COMPLEX* in, unsigned n);
    void sideband(COMPLEX* in, COMPLEX* out, unsigned n, bool lower);
    void modulate(COMPLEX* out, unsigned n, int kind);
    void emitLevel(const COMPLEX* in, unsigned n);

    double m_sampleRate = 39062.5;
    int m_mode = 3;
    double m_amBand = 3000.0;
    double m_nfmBand = 8000.0;
    double m_nfmDeviation = 12500.0;
    // Signed band edges in Hz.
    double m_usbLow = 60.0, m_usbHigh = 3000.0;
    double m_lsbLow = -3000.0, m_lsbHigh = -60.0;
    double m_diglLow = -3000.0, m_diglHigh = -60.0;
    double m_diguLow = 60.0, m_diguHigh = 3000.0;
    bool m_cwActive = false;
    double m_diglOffset = -2200.0;
    double m_diguOffset = 1500.0;
    // +700 Hz, DIGL, DIGU, +700 Hz, -700 Hz.
    std::array<ToneMixer, 5> m_oscillators;
    double m_outputTarget = 1.0;
    double m_outputGain = 0.0;
    bool m_lowLatencyMonitor = true;
    std::vector<COMPLEX> m_audioCopy;
    std::vector<COMPLEX> m_monitorCopy;
    double m_level = -80.0;

    double m_modulationGain = 0.9;
    BandFilter m_am, m_dsb, m_usb, m_lsb, m_digl, m_digu;
    IirFilter m_modeIir;

    GainRamp m_inputRamp;
    double m_dcTau = 5.0;
    DcBlockFilter m_dcBlock;
    PhaseRotator m_rotator;
    PreProcessor m_preProcessor;
    std::array<BiQuadSection, kTxFilters> m_txFilters;
    TxNoiseGate m_noiseGate;
    TxCompressor m_compressor;
    PeakLimiter m_limiter;
    TxEqualizer m_equalizer;
    Agc m_txAgc;
    TxClipper m_clipper;
    Agc m_dataAgc;
    Agc m_voiceAgc;
    Agc m_outputAgc;
    NfmModulator m_nfm;
};
