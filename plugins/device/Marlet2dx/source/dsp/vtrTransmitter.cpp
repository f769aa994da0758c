/*
 * Turns blocks of input audio into the transmit signal of the selected mode. process() conditions
 * the input in place, through the full voice chain or a gain control alone depending on mode and
 * source kind, copies it to the output buffer, and there has sideband() or modulate() filter and
 * shape it. A per-sample ramp then fades the output, and outside mode 6 a last gain control
 * follows. Mode 5 and active CW bypass all of this. The input buffer is working space: it is
 * overwritten, and the meter level is taken from what it holds at the end.
 */
#include "vtrTransmitter.h"

#include "DspVector.h"

#include <algorithm>
#include <cmath>

namespace {

// The limits come as minimum, then maximum: -20.0, 0.0, 0.0 at the end of a call means a minimum
// gain of -20 dB, a maximum of 0 dB and a target of 0.
void configure(Agc& agc, double rate, double attack, double decay, int hang, double minDb,
               double maxDb, double target)
{
    agc.attack = attack;
    agc.decay = decay;
    agc.hang = hang;
    agc.target = target;
    agc.manualGain = 0.0;
    agc.setMaxGain(maxDb);
    agc.setMinGain(minDb);
    agc.setRate(rate);
}

// Does not grow the destination, which must already hold n samples; process() resizes both copies
// before anything calls this.
void copyTo(const COMPLEX* from, std::vector<COMPLEX>& to, unsigned n)
{
    std::copy(from, from + n, to.begin());
}

// Amplitude factors for 3 dB (about 1.413), 2.5 dB (about 1.334) and 0.8 dB (about 1.096).
const double kSidebandGain = std::pow(10.0, 0.15);
const double kCableGain = std::pow(10.0, 0.125);
const double kMonitorGain = std::pow(10.0, 0.04);

} // namespace

vtrTransmitter::vtrTransmitter(QObject* parent)
    : QObject(parent)
{
    m_inputRamp.setTimeConstant(50, m_sampleRate);
    m_inputRamp.setTarget(0.0);
    m_inputRamp.setCurrent(1e-7);

    for (auto& section : m_txFilters) {
        BiQuadSection::design(section, BiQuadFilter::LOWPASS, 5000.0 / m_sampleRate, 0.7, 3.0);
        section.setEnabled(false);
    }

    m_limiter.setSampleRate(m_sampleRate);
    m_limiter.setAttack(10.0);
    m_limiter.setRelease(10.0);
    m_limiter.setHang(100.0);
    m_limiter.setBoost(0.0);
    m_limiter.setCeiling(1.0);
    m_limiter.setEnabled(false);

    configure(m_txAgc, m_sampleRate, 0.5, 400.0, 400, -20.0, 0.0, 0.0);
    configure(m_dataAgc, m_sampleRate, 1.0, 400.0, 400, -60.0, 0.0, 0.0);
    configure(m_voiceAgc, m_sampleRate, 1.0, 400.0, 400, -60.0, 0.0, 3.0);
    configure(m_outputAgc, m_sampleRate, 0.2, 20.0, 20, -20.0, 0.0, 0.0);

    for (BandFilter* f : {&m_am, &m_dsb, &m_usb, &m_lsb, &m_digl, &m_digu})
        redesign(*f);

    setSampleRate(m_sampleRate);
    m_oscillators[0].setFrequency(-700.0 / m_sampleRate);
    setDiglOffset(m_diglOffset);
    setDiguOffset(m_diguOffset);
    m_oscillators[3].setFrequency(-700.0 / m_sampleRate);
    m_oscillators[4].setFrequency(700.0 / m_sampleRate);
}

void vtrTransmitter::setSampleRate(double rate)
{
    // Stored first because the DC block pole, the band edges and the mode filter below are all
    // computed from m_sampleRate.
    m_sampleRate = rate;
    setDcBlockTau(m_dcTau);
    m_rotator.setup(m_rotator.sections(), m_rotator.frequency(), rate);
    m_preProcessor.setSampleRate(rate);
    m_noiseGate.setSampleRate(rate);
    m_compressor.setSampleRate(rate);
    m_clipper.setSampleRate(rate);
    design(m_am, -m_amBand, m_amBand);
    design(m_dsb, -3000.0, 3000.0);
    design(m_usb, m_usbLow, m_usbHigh);
    design(m_lsb, m_lsbLow, m_lsbHigh);
    design(m_digl, m_diglLow, m_diglHigh);
    design(m_digu, m_diguLow, m_diguHigh);
    m_nfm.setSampleRate(rate);
    m_nfm.setDeviation(m_nfmDeviation);
    for (auto& section : m_txFilters)
        section.reset();
    setMode(m_mode);
}

// Edges are kept as fractions of the sample rate and may be negative: 3000 Hz at 39062.5 becomes
// 0.0768. A range symmetric about zero passes both sidebands, a one-sided range only one.
void vtrTransmitter::design(BandFilter& f, double lowHz, double highHz)
{
    f.low = lowHz / m_sampleRate;
    f.high = highHz / m_sampleRate;
    redesign(f);
}

// Leaves the filter switched on, so setMode() calls it only for modes that use the filter.
void vtrTransmitter::buildModeIir(double cutoffHz)
{
    m_modeIir.init(1, 0, cutoffHz, m_sampleRate, 8, 1.0);
    m_modeIir.setEnabled(true);
}

void vtrTransmitter::setMode(int mode)
{
    m_mode = mode;
    // Switched off first, so modes without a case below, such as 5, 7 and 8, run with the filter
    // disabled.
    m_modeIir.setEnabled(false);
    if (mode >= 0 && mode <= 2)
        buildModeIir(m_amBand);
    else if (mode == 3 || mode == 4)
        buildModeIir(m_usbHigh);
    else if (mode == 6)
        buildModeIir(m_nfmBand);
}

void vtrTransmitter::reset()
{
    // Starting from zero makes the next block fade in through the output ramp in process().
    m_outputGain = 0.0;
    m_txAgc.reset();
    m_outputAgc.reset();
    m_voiceAgc.reset();
    m_dcBlock.clear();
    m_equalizer.reset();
    for (auto& section : m_txFilters)
        section.reset();
    for (BandFilter* f : {&m_am, &m_usb, &m_lsb, &m_digl, &m_digu, &m_dsb})
        f->filter.clear();
    m_nfm.reset();
    m_inputRamp.setCurrent(1e-6);
    m_rotator.clear();
    m_modeIir.clear();
    m_clipper.clear();
}

void vtrTransmitter::setAmBand(double hz)
{
    m_amBand = hz;
    design(m_am, -hz, hz);
    design(m_dsb, -hz, hz);
    if (m_mode >= 0 && m_mode <= 2)
        buildModeIir(hz);
    else
        m_modeIir.setEnabled(false);
}

void vtrTransmitter::setSsbBand(double low, double high)
{
    m_usbLow = low;
    m_usbHigh = high;
    // The lower sideband mirrors the upper: 300 to 2700 Hz becomes -2700 to -300 Hz.
    m_lsbLow = -high;
    m_lsbHigh = -low;
    design(m_usb, m_usbLow, m_usbHigh);
    design(m_lsb, m_lsbLow, m_lsbHigh);
    if (m_mode == 3 || m_mode == 4)
        buildModeIir(high);
    else
        m_modeIir.setEnabled(false);
}

void vtrTransmitter::setDiglBand(double low, double high)
{
    // The caller passes positive edges; negating and exchanging them keeps low below high on the
    // negative side.
    m_diglLow = -high;
    m_diglHigh = -low;
    design(m_digl, m_diglLow, m_diglHigh);
}

void vtrTransmitter::setDiguBand(double low, double high)
{
    m_diguLow = low;
    m_diguHigh = high;
    design(m_digu, m_diguLow, m_diguHigh);
}

void vtrTransmitter::setNfmBand(double hz)
{
    m_nfmBand = hz;
    if (m_mode == 6)
        buildModeIir(hz);
    else
        m_modeIir.setEnabled(false);
}

void vtrTransmitter::setNfmDeviation(double hz)
{
    m_nfmDeviation = hz;
    m_nfm.setDeviation(hz);
}

void vtrTransmitter::setSsbTaps(int taps)
{
    // Only the length changes; the stored edge fractions stay valid, so redesign() is enough.
    m_usb.taps = m_lsb.taps = taps;
    redesign(m_usb);
    redesign(m_lsb);
}

void vtrTransmitter::setAmTaps(int taps)
{
    m_am.taps = m_dsb.taps = taps;
    redesign(m_am);
    redesign(m_dsb);
}

void vtrTransmitter::setDigTaps(int taps)
{
    m_digl.taps = m_digu.taps = taps;
    redesign(m_digl);
    redesign(m_digu);
}

void vtrTransmitter::setDiglOffset(double hz)
{
    m_diglOffset = hz;
    // The negative sign shifts the signal down: an offset of 1500 Hz at 39062.5 gives -0.0384 of
    // the sample rate.
    m_oscillators[1].setFrequency(-hz / m_sampleRate);
}

void vtrTransmitter::setDiguOffset(double hz)
{
    m_diguOffset = hz;
    m_oscillators[2].setFrequency(-hz / m_sampleRate);
}

void vtrTransmitter::setDcBlockTau(double ms)
{
    m_dcTau = ms;
    // One-pole decay for a time constant in milliseconds: 10 ms at 39062.5 samples per second
    // gives exp(-0.00256), about 0.9974. A longer time puts the pole closer to 1.
    m_dcBlock.setPole(std::exp(-1000.0 / (ms * m_sampleRate)));
}

double vtrTransmitter::blockLevel(const COMPLEX* data, unsigned n)
{
    double re = 0.0, im = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        re = std::max(re, std::fabs(data[i].re));
        im = std::max(im, std::fabs(data[i].im));
    }
    // 1e-5 is -100 dB: silence stays finite.
    const auto db = [](double peak) { return std::min(10.0, 20.0 * std::log10(std::max(peak, 1e-5))); };
    return std::max(db(re), db(im));
}

void vtrTransmitter::emitLevel(const COMPLEX* in, unsigned n)
{
    // Remembered so that a call without samples can repeat the last reading instead of reporting a
    // false silence.
    m_level = blockLevel(in, n);
    emit micMeter(m_level);
}

void vtrTransmitter::reportLevel(const COMPLEX* in, unsigned n)
{
    if (in && n > 0)
        emitLevel(in, n);
    else
        emit micMeter(m_level);
}

// Every stage works in place on the result of the one before, so the order matters. The noise gate
// sees levels the compressor has not yet changed, and the gain control and clipper come after the
// equaliser, so they also act on peaks it raises.
void vtrTransmitter::voiceChain(COMPLEX* in, unsigned n)
{
    m_inputRamp.apply(in, n);
    m_dcBlock.process(in, n);
    m_rotator.process(in, n);
    m_preProcessor.process(in, n);
    for (auto& section : m_txFilters)
        section.process(in, n);
    m_noiseGate.process(in, n);
    m_compressor.process(in, n);
    m_limiter.process(in, n);
    m_equalizer.process(in, n);
    m_txAgc.process(in, n);
    m_clipper.process(in, n);
}

void vtrTransmitter::sideband(COMPLEX* in, COMPLEX* out, unsigned n, bool lower)
{
    (lower ? m_lsb : m_usb).filter.process(out, static_cast<int>(n));
    vtr::dsp::mulC(kSidebandGain, out, static_cast<int>(n));
    if (!m_lowLatencyMonitor) {
        // Both parts take the imaginary part of the filtered signal, which replaces the input
        // audio; the meter reading at the end of process() then comes from this signal too.
        for (unsigned i = 0; i < n; ++i)
            in[i] = {out[i].im, out[i].im};
        copyTo(in, m_monitorCopy, n);
    }
}

void vtrTransmitter::modulate(COMPLEX* out, unsigned n, int kind)
{
    const int len = static_cast<int>(n);
    switch (m_mode) {
    case 6:
        m_nfm.process(out, n);
        break;
    case 7:
    case 8: {
        const bool lower = m_mode == 7;
        (lower ? m_digl : m_digu).filter.process(out, len);
        // Only AudioCable input is shifted by the offset oscillator; other sources keep their
        // audio frequencies.
        if (kind == AudioCable)
            m_oscillators[lower ? 1 : 2].process(out, len);
        vtr::dsp::mulC(kSidebandGain, out, len);
        break;
    }
    case 0:
    case 1: {
        m_am.filter.process(out, len);
        const double g = m_modulationGain;
        // Adds the carrier: silence gives 0.5 in each part, and with a gain of 1 samples of 1 and
        // -1 give 1 and 0. Larger negative products would take the envelope below zero.
        for (unsigned i = 0; i < n; ++i)
            out[i] = {0.5 * (g * out[i].re + 1.0), 0.5 * (g * out[i].im + 1.0)};
        break;
    }
    case 2:
        m_dsb.filter.process(out, len);
        break;
    default:
        // Modes 3, 4 and 5 are handled in process(), so this silences unknown mode numbers rather
        // than sending unfiltered audio.
        vtr::dsp::zero(out, len);
        break;
    }
}

void vtrTransmitter::process(COMPLEX* in, COMPLEX* out, unsigned n, int kind)
{
    // Resized ahead of the early return, so both copies have n elements even when a buffer is
    // null.
    m_audioCopy.resize(n);
    m_monitorCopy.resize(n);
    if (n == 0 || !in || !out) {
        emit micMeter(m_level);
        return;
    }
    const int m = m_mode;
    const int len = static_cast<int>(n);

    // Returns before the output ramp and the gain controls, so m_outputGain keeps its value across
    // these blocks.
    if (m == 5 || m_cwActive) {
        std::copy(in, in + n, out);
        copyTo(in, m_audioCopy, n);
        copyTo(in, m_monitorCopy, n);
        emitLevel(in, n);
        return;
    }

    // In mode 6 the kind decides: kind 3 counts as data, while kind 2 still skips the voice chain
    // through the test below but is not data. Modes 7 and 8 skip the voice chain for every kind.
    const bool data = m == 7 || m == 8 || (m == 6 && kind > 2);
    const bool ssb = m == 3 || m == 4;
    if (data || kind > 1) {
        if (kind == VoiceMessage) {
            m_voiceAgc.process(in, n);
            if (ssb && m_lowLatencyMonitor) {
                m_modeIir.process(in, n);
                copyTo(in, m_monitorCopy, n);
            }
        } else {
            (data && kind > 1 ? m_dataAgc : m_txAgc).process(in, n);
            if (kind == AudioServer)
                vtr::dsp::mulC(kCableGain, in, len);
        }
        // Copied before the mode filter runs on the input, so in the non-sideband modes that
        // filter shapes the monitor copy and the meter level, while the output gets its filtering
        // in modulate().
        std::copy(in, in + n, out);
        copyTo(in, m_audioCopy, n);
        if (ssb) {
            sideband(in, out, n, m == 3);
        } else {
            m_modeIir.process(in, n);
            copyTo(in, m_monitorCopy, n);
            modulate(out, n, kind);
        }
    } else {
        voiceChain(in, n);
        std::copy(in, in + n, out);
        copyTo(in, m_audioCopy, n);
        if (ssb) {
            if (m_lowLatencyMonitor) {
                m_modeIir.process(in, n);
                vtr::dsp::mulC(kMonitorGain, in, len);
                copyTo(in, m_monitorCopy, n);
            }
            sideband(in, out, n, m == 3);
        } else {
            m_modeIir.process(in, n);
            copyTo(in, m_monitorCopy, n);
            modulate(out, n, kind);
        }
    }

    // Output ramp.
    double g = m_outputGain;
    const double target = m_outputTarget;
    // Closes 1 percent of the gap per sample: from 0 towards 1 the gain is about 0.63 after 100
    // samples. Keeping it in m_outputGain lets the fade continue across blocks.
    for (unsigned i = 0; i < n; ++i) {
        if (g != target)
            g = 0.01 * target + 0.99 * g;
        out[i] = {out[i].re * g, out[i].im * g};
    }
    m_outputGain = g;

    // Makes both parts equal, so the meter's larger-of-two peak depends on the real part alone.
    for (unsigned i = 0; i < n; ++i)
        in[i].im = in[i].re;
    emitLevel(in, n);

    // The FM signal skips the output gain control, so only the ramp changes its amplitude after
    // modulation.
    if (m == 6)
        return;
    m_outputAgc.process(out, n);
    if (ssb || m == 7 || m == 8)
        copyTo(out, m_monitorCopy, n);
}
