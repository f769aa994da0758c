/*
 * Runs one receiver on its own thread: a wake-up takes a block of complex samples from the input
 * ring, filters, demodulates and levels it in two parallel channels, and leaves audio in the
 * output ring. On the way, copies go to the audio server and to the VAC and line-out resamplers,
 * whose results the two callbacks collect. A modulation change passes through a fade-out, a reset
 * and a fade-in. The setters take no lock; run() holds m_handleMutex, if set, for the whole block,
 * so a caller holding it changes settings between blocks.
 */
#include "vtrReceiverMarlet2.h"

#include "DspVector.h"
#include "Modulation.h"
#include "SensorsAbstract.h"
#include "StreamServerAbstract.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double kRate = vtrReceiverMarlet2::kProcessingRate;
constexpr int kDecimationTaps = 1500;
constexpr double kWfmChannel = 100000.0;
constexpr double kWfmDeviation = 75000.0;
constexpr double kWfmAudio = 15000.0;

// Relative agreement within 1e-5, as floats.
bool agrees(float a, float b)
{
    // If either value is zero, both must be exactly zero to agree. 1.0 and 1.000005 agree (0.5 <=
    // 1); 1.0 and 1.00002 do not (2 > 1).
    return std::abs(a - b) * 100000.0f <= std::min(std::abs(a), std::abs(b));
}

} // namespace

// ---- modulation switcher ---------------------------------------------------------------------

vtrReceiverMarlet2::ModulationSwitcher::ModulationSwitcher()
{
    ramp.setTimeConstant(15, kRate);
    // Stage 0 passes the audio at unity, so the first fade-out starts from 1, not from silence.
    ramp.setCurrent(1.0);
    ramp.setTarget(0.0);
    // The stages form a cycle: 0 idle, 1 fade-out, 2 switch, 3 fade-in, back to 0. The lambdas
    // capture this, so a copied or moved switcher would still act on the original object.
    stages[0] = [](COMPLEX*, int) {};
    stages[1] = [this](COMPLEX* x, int n) {
        ramp.apply(x, static_cast<unsigned>(n));
        // Stage 1 only raises the flag. processBlock() does the clearing at the start of its next
        // block, before stage 2 runs at the end of that same block.
        if (targetReached()) {
            stage = 2;
            resetPending = true;
        }
    };
    stages[2] = [this](COMPLEX* x, int n) {
        // processBlock() reads currentModulation at its start, so the block that ends here was
        // still demodulated the old way; the new modulation counts from the next one.
        currentModulation = pendingModulation;
        ramp.setTarget(0.0);
        ramp.apply(x, static_cast<unsigned>(n));
        stage = 3;
    };
    stages[3] = [this](COMPLEX* x, int n) {
        ramp.apply(x, static_cast<unsigned>(n));
        if (targetReached())
            stage = 0;
    };
}

void vtrReceiverMarlet2::ModulationSwitcher::fadeOut()
{
    // A call during the fade-in goes back to stage 1, so the reset and the switch run once more.
    stage = 1;
    ramp.setTarget(-130.0);
}

bool vtrReceiverMarlet2::ModulationSwitcher::targetReached() const
{
    return agrees(static_cast<float>(ramp.current()), static_cast<float>(ramp.target()));
}

// ---- construction ----------------------------------------------------------------------------

vtrReceiverMarlet2::vtrReceiverMarlet2(int receiver, QObject* parent)
    : QThread(parent)
    , m_receiver(receiver)
    , m_scratch(vtr::dsp::makeAligned<COMPLEX>(kBufferSize))
    , m_monitor(std::make_shared<vtrResamplerThread>())
{
    m_input.resize(kBufferSize);
    m_output.resize(kBufferSize);
    m_wfmIn.resize(kBufferSize);
    m_wfmOut.reserve(2 * kBufferSize);
    m_vacWork.reserve(kBufferSize);
    m_lineOutWork.reserve(kBufferSize);
    m_monitorWork.reserve(kBufferSize);

    // The edges are fractions of the input rate and lie just inside half the processing rate, so
    // that decimation does not fold other signals into the band. At four times the processing rate
    // they are +-0.12, while the fold begins at 0.125.
    m_decimationLow = -0.48 * kRate / m_inputRate;
    m_decimationHigh = 0.48 * kRate / m_inputRate;
    for (Channel& c : m_channels) {
        c.buffer = vtr::dsp::makeAligned<COMPLEX>(kBufferSize);
        vtr::dsp::zero(c.buffer.get(), kBufferSize);
        c.decimation.filter().init(m_decimationLow, m_decimationHigh, kDecimationTaps);
        c.band.init(m_bandLow / kRate, m_bandHigh / kRate, m_bandTaps);

        c.binaural.setRate(kRate);
        c.binaural.setDelay(10.0);

        c.agc.on = true;
        c.agc.setRate(kRate);
        c.agc.attack = 2.2;
        c.agc.decay = 700.0;
        c.agc.hang = 700;
        c.agc.target = -3.0;
        c.agc.manualGain = 120.0;
        c.agc.setMaxGain(120.0);
        c.agc.setMinGain(-20.0);
        c.agc.updateTimeConstants();

        c.equalizer.setSampleRate(kRate);
        c.am.setSampleRate(kRate);
        c.sam.setRate(kRate);
        c.nfm.setSampleRate(kRate);

        c.ssbPeak.init(BiQuadFilter::PEAK, m_ssbPeakFrequency / kRate, m_ssbPeakQ, m_ssbPeakGain);

        c.surround.setRate(kRate);
        c.surround.setPitch(m_cwPitch);
        c.cwShift.setFrequency(m_cwPitch / kRate);
        c.cwShift.setPhase(0.0);
        c.cwShift.setBufferSize(4096);

        c.downConverter.setSecondStage(true);
        c.drm.setFrequency(-5200.0 / kRate);
    }
    setBandFilter(m_bandLow, m_bandHigh); // CW peak Q with the bandwidth floor, both CW peaks
    m_wideBand.setBlockLength(200 * m_decimation);
    m_wideBand.init(m_bandLow / m_inputRate, m_bandHigh / m_inputRate, m_bandTaps);
    buildWfm();

    m_monitor->init(kRate, m_lineOutRate);
    m_lineOut.init(kRate, m_lineOutRate);
    m_vacOut.init(kRate, m_vacRate);
    m_vacIn.init(m_vacRate, kRate);
}

vtrReceiverMarlet2::~vtrReceiverMarlet2()
{
    // The thread must end first: its blocks use the members and feed the resamplers closed below,
    // and a QThread must not be destroyed while it runs.
    if (m_running.load() || isRunning())
        stopProcessing();
    vacClose();
    lineoutClose();
}

void vtrReceiverMarlet2::buildWfm()
{
    // Replaces the demodulator and with it all its state. wideFm() works through this pointer, so
    // no block may be in progress during the call.
    m_wfm = std::make_unique<DemodWFM>(m_inputRate, 0.0, kRate, m_wfmStereo, m_deemphasis75 ? 75.0 : 50.0,
                                       kWfmChannel, kWfmDeviation, kWfmAudio);
}

// ---- thread ----------------------------------------------------------------------------------

void vtrReceiverMarlet2::startProcessing()
{
    // Must be set before start(): run() tests the flag first and would return at once if it were
    // still false.
    m_running.store(true);
    start();
}

void vtrReceiverMarlet2::stopProcessing()
{
    {
        // run() holds this mutex from its test of m_running until it waits. The flag therefore
        // changes either before the test, which then sees it, or during the wait, which the
        // notification ends.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running.store(false);
        m_wake.notify_all();
    }
    wait();
}

void vtrReceiverMarlet2::wake()
{
    // Taking the mutex first means a thread between its running test and its wait cannot miss
    // this wake-up; it is held only by that test, never during a block.
    { std::lock_guard<std::mutex> guard(m_mutex); }
    m_wake.notify_one();
}

void vtrReceiverMarlet2::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_running.load())
                return;
            // The wait has no condition, so a spurious return just leads to a processBlock() that
            // finds the input ring empty. After stopProcessing() one more block may run before the
            // flag is tested again.
            m_wake.wait(lock);
        }
        if (m_handleMutex) {
            // Held for the whole block, so whoever else takes this mutex waits until the block is
            // finished.
            std::lock_guard<std::recursive_mutex> handle(*m_handleMutex);
            processBlock();
        } else {
            processBlock();
        }
    }
}

// ---- settings --------------------------------------------------------------------------------

void vtrReceiverMarlet2::reset()
{
    for (Channel& c : m_channels) {
        c.decimation.clear();
        c.band.clear();
        c.agc.reset();
        c.notch.clear();
        c.nr.clear();
        c.am.reset();
        c.sam.reset();
        c.nfm.reset();
        c.equalizer.reset();
        c.cwPeak.reset();
        c.ssbPeak.reset();
        c.surround.reset();
    }
    m_wideBand.clear();
    m_input.clear();
    m_output.clear();
    m_vacOut.reset();
    m_vacIn.reset();
    m_lineOut.reset();
    m_monitor->reset();
    // A switch still under way is completed at once, without its remaining fades.
    m_switcher.stage = 0;
    m_switcher.currentModulation = m_switcher.pendingModulation;
}

void vtrReceiverMarlet2::setSampleRate(double inputRate)
{
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // rates; isfinite() then catches infinity. A rejected rate leaves all settings as they were.
    if (!(inputRate > 0.0) || !std::isfinite(inputRate)) {
        qWarning() << "void vtrReceiverMarlet2::setSampleRate(double)" << inputRate << "Incorrect input parameters!";
        return;
    }
    m_inputRate = inputRate;
    // Rounds to the nearest whole ratio: 3.9 gives 4. The floor of 1 covers rates below half the
    // processing rate, which would round to 0 and later be used as a divisor.
    m_decimation = std::max(1, static_cast<int>(std::floor(inputRate / kRate + 0.5)));
    // One filter block yields 200 samples after decimation: at a ratio of 4 it is 800 input
    // samples long.
    const int block = 200 * m_decimation;
    m_decimationLow = -0.48 * kRate / inputRate;
    m_decimationHigh = 0.48 * kRate / inputRate;
    for (Channel& c : m_channels) {
        FftFilter& decimation = c.decimation.filter();
        if (decimation.blockLength() != block)
            decimation.setBlockLength(block);
        decimation.init(m_decimationLow, m_decimationHigh, kDecimationTaps);
        // The oscillators take fractions of the input rate, so the offsets kept in hertz must be
        // converted again here; otherwise the tuning would move with the rate.
        c.downConverter.setFrequency(c.offset / inputRate);
        c.downConverter.setSecondFrequency(c.rit / inputRate);
        c.digl.setFrequency(-m_diglOffset / inputRate);
        c.digu.setFrequency(-m_diguOffset / inputRate);
    }
    if (m_wideBand.blockLength() != block)
        m_wideBand.setBlockLength(block);
    // The wide band is held in hertz: its fractions follow the new rate.
    m_wideBand.init(m_bandLow / inputRate, m_bandHigh / inputRate, m_bandTaps);
    buildWfm();
}

void vtrReceiverMarlet2::setFilterTaps(int taps)
{
    // Only the channel filters are designed again here. The wide band takes up the new count when
    // setBandFilter() or setSampleRate() next designs it.
    m_bandTaps = taps;
    for (Channel& c : m_channels)
        c.band.init(m_bandLow / kRate, m_bandHigh / kRate, m_bandTaps);
}

void vtrReceiverMarlet2::designCwPeaks()
{
    // Has to run after each change of pitch, Q or gain, since the filters get the finished design
    // and not the members.
    for (Channel& c : m_channels)
        c.cwPeak.init(BiQuadFilter::PEAK, m_cwPitch / kRate, m_cwPeakQ, m_cwPeakGain);
}

void vtrReceiverMarlet2::setBandFilter(double low, double high)
{
    m_bandLow = low;
    m_bandHigh = high;
    // The width counts as at least 450 Hz, which limits the Q of narrow filters and avoids a
    // division by zero. With a pitch of 600 and a factor of 1, a width of 100 gives 600 / 450 =
    // 1.33 and a width of 600 gives 1.0. setCwPitch() and setCwApfQuality() use the same formula,
    // so a change belongs in all three.
    m_cwPeakQ = std::abs(m_cwPitch / std::max(std::abs(high - low), 450.0)) * m_cwQFactor;
    designCwPeaks();
    // The audio filter has to pass the wider side of the band: edges of -3000 and 4000 give 4000.
    const double audio = std::max(std::abs(low), std::abs(high));
    for (Channel& c : m_channels) {
        c.band.init(low / kRate, high / kRate, m_bandTaps);
        c.am.setBandwidth(audio);
        c.sam.setBandwidth(audio);
    }
    m_wideBand.init(low / m_inputRate, high / m_inputRate, m_bandTaps);
}

void vtrReceiverMarlet2::applyAgcRequest(const AgcRequest& request)
{
    for (Channel& c : m_channels) {
        Agc& agc = c.agc;
        agc.on = request.on != 0;
        agc.restartHang();
        // Values outside the range are pulled to its nearest end, so an attack of 10 becomes 5 and
        // a hang of 0 becomes 1.
        agc.attack = std::clamp(request.attack, 0.1, 5.0);
        agc.updateTimeConstants();
        agc.decay = std::clamp(request.decay, 1.0, 3000.0);
        agc.updateTimeConstants();
        agc.hang = static_cast<int>(std::clamp(request.hang, 1u, 3000u));
        agc.updateTimeConstants();
        agc.reset();
    }
}

void vtrReceiverMarlet2::setAgc(double attack, double decay, unsigned hang, int on)
{
    const AgcRequest request{attack, decay, hang, static_cast<std::uint8_t>(on)};
    // With the thread stopped no block would ever carry out a queued request, so it is applied
    // directly.
    if (!m_running.load()) {
        applyAgcRequest(request);
        return;
    }
    // While running, the request waits for resetAfterFade(), which applies it on the processing
    // thread once the audio is faded out. A second call before that overwrites the first: the last
    // request wins.
    m_agcRequest = request;
    m_agcQueued = true;
    // A fade-out already under way serves this request as well and need not be started again.
    if (m_switcher.stage != 1)
        m_switcher.fadeOut();
}

void vtrReceiverMarlet2::setBinaural(bool on)
{
    if (on == m_binaural)
        return;
    m_binaural = on;
    for (Channel& c : m_channels) {
        if (c.binaural.on() != on)
            c.binaural.setOn(on);
    }
}

void vtrReceiverMarlet2::setNr(bool on)
{
    for (Channel& c : m_channels) {
        c.nr.enabled = on;
        c.nr.outputGain = 1.0;
        c.nr.clear();
    }
}

void vtrReceiverMarlet2::setAnf(bool on)
{
    for (Channel& c : m_channels) {
        c.notch.on = on ? 1 : 0;
        c.notch.clear();
    }
}

void vtrReceiverMarlet2::setNrTaps(int taps)
{
    for (Channel& c : m_channels) {
        c.nr.clear();
        c.nr.taps = taps;
    }
}

void vtrReceiverMarlet2::setAnfTaps(int taps)
{
    for (Channel& c : m_channels) {
        c.notch.clear();
        c.notch.taps = taps;
    }
}

void vtrReceiverMarlet2::setNrDelay(int delay)
{
    for (Channel& c : m_channels) {
        c.nr.delay = delay;
        c.nr.clear();
    }
}

void vtrReceiverMarlet2::setAnfDelay(int delay)
{
    for (Channel& c : m_channels) {
        c.notch.delay = delay;
        c.notch.clear();
    }
}

void vtrReceiverMarlet2::setNrGain(double gain)
{
    // Takes effect in place, without the clear() that the setters for taps and delay perform.
    for (Channel& c : m_channels)
        c.nr.gain = gain;
}

void vtrReceiverMarlet2::setNrLeak(double leak)
{
    for (Channel& c : m_channels)
        c.nr.leak = leak;
}

void vtrReceiverMarlet2::setAnfGain(double gain)
{
    for (Channel& c : m_channels)
        c.notch.mu = gain;
}

void vtrReceiverMarlet2::setAnfLeak(double leak)
{
    for (Channel& c : m_channels)
        c.notch.leak = leak;
}

void vtrReceiverMarlet2::setSqlEnable(bool on)
{
    for (Channel& c : m_channels) {
        // Both squelches get each setting because processBlock() uses ctcss in NFM and sql in the
        // other modes; a modulation change then keeps enable and threshold.
        c.sql.setOn(on);
        c.ctcss.setSquelchEnabled(on);
    }
}

void vtrReceiverMarlet2::setSqlLevel(int db)
{
    for (Channel& c : m_channels) {
        c.sql.setThreshold(static_cast<double>(db));
        c.ctcss.setThreshold(static_cast<double>(db));
    }
}

void vtrReceiverMarlet2::setModulation(int modulation)
{
    // The comparison is with the pending modulation, not the current one. Asking again for a mode
    // whose switch is still running therefore does not restart the fade.
    if (modulation == m_switcher.pendingModulation)
        return;
    // Only the wish is stored here. Stage 2 of the switcher copies it to currentModulation, so of
    // several calls during one fade-out the last one counts.
    m_switcher.pendingModulation = modulation;
    m_switcher.fadeOut();
}

void vtrReceiverMarlet2::setMute(unsigned channel, bool mute)
{
    if (channel < 2)
        m_channels[channel].mute = mute;
}

void vtrReceiverMarlet2::setVolume(unsigned channel, float volume)
{
    // Only the target changes; applyOutputGains() moves the actual gain there sample by sample. It
    // does so only with the second channel on or several transceivers in use; otherwise volume and
    // balance have no effect here.
    if (channel < 2)
        m_channels[channel].volumeTarget.store(volume);
}

void vtrReceiverMarlet2::setBalance(unsigned channel, float left, float right)
{
    if (channel < 2) {
        m_channels[channel].leftTarget.store(left);
        m_channels[channel].rightTarget.store(right);
    }
}

void vtrReceiverMarlet2::setDownConverter(unsigned channel, double offset)
{
    if (channel > 1)
        return;
    // Kept in hertz as well, because setSampleRate() needs it to work out the fraction again. An
    // offset of 10000 at a rate of 100000 becomes 0.1.
    m_channels[channel].offset = offset;
    m_channels[channel].downConverter.setFrequency(offset / m_inputRate);
}

void vtrReceiverMarlet2::setRit(unsigned channel, double hz)
{
    if (channel > 1)
        return;
    // RIT goes to the second stage of the converter, which the constructor switches on, and so
    // adds to the tuning offset without altering it.
    m_channels[channel].rit = hz;
    m_channels[channel].downConverter.setSecondFrequency(hz / m_inputRate);
}

void vtrReceiverMarlet2::setDigLOffset(int hz)
{
    if (hz == m_diglOffset)
        return;
    m_diglOffset = hz;
    for (Channel& c : m_channels)
        c.digl.setFrequency(-hz / m_inputRate);
}

void vtrReceiverMarlet2::setDigUOffset(int hz)
{
    if (hz == m_diguOffset)
        return;
    m_diguOffset = hz;
    for (Channel& c : m_channels)
        c.digu.setFrequency(-hz / m_inputRate);
}

void vtrReceiverMarlet2::setCwPitch(double hz)
{
    m_cwPitch = hz;
    for (Channel& c : m_channels) {
        // The pitch is used in three places that must agree: the shift that moves the signal, the
        // surround effect, and the peak filter designed below.
        c.cwShift.setFrequency(hz / kRate);
        c.surround.setPitch(hz);
    }
    m_cwPeakQ = std::abs(m_cwPitch / std::max(std::abs(m_bandHigh - m_bandLow), 450.0)) * m_cwQFactor;
    designCwPeaks();
}

void vtrReceiverMarlet2::setApfEnabled(bool on)
{
    for (Channel& c : m_channels) {
        c.cwPeak.setEnabled(on);
        c.ssbPeak.setEnabled(on);
    }
}

void vtrReceiverMarlet2::setCwApfGain(double db)
{
    m_cwPeakGain = db;
    designCwPeaks();
}

void vtrReceiverMarlet2::setCwApfQuality(double factor)
{
    m_cwQFactor = factor;
    m_cwPeakQ = std::abs(m_cwPitch / std::max(std::abs(m_bandHigh - m_bandLow), 450.0)) * m_cwQFactor;
    designCwPeaks();
}

void vtrReceiverMarlet2::setSsbApf(double frequency, double q, double gainDb)
{
    m_ssbPeakFrequency = frequency;
    m_ssbPeakQ = q;
    m_ssbPeakGain = gainDb;
    for (Channel& c : m_channels)
        c.ssbPeak.init(BiQuadFilter::PEAK, frequency / kRate, q, gainDb);
}

void vtrReceiverMarlet2::setDse(bool on)
{
    for (Channel& c : m_channels)
        c.surround.setOn(on);
}

void vtrReceiverMarlet2::setDseTaps(int taps)
{
    for (Channel& c : m_channels)
        c.surround.setTaps(taps);
}

void vtrReceiverMarlet2::setDseSwap(bool swap)
{
    for (Channel& c : m_channels)
        c.surround.setSwap(swap);
}

void vtrReceiverMarlet2::setWfmStereo(bool on)
{
    m_wfmStereo = on;
    // The running demodulator is switched in place and keeps its state; the member is for the next
    // buildWfm().
    m_wfm->stereo = on;
}

void vtrReceiverMarlet2::setWfmDeemphasis75(bool on)
{
    m_deemphasis75 = on;
    // Unlike the stereo flag, the de-emphasis is given to the constructor, so the demodulator has
    // to be built anew.
    buildWfm();
}

// ---- processing ------------------------------------------------------------------------------

void vtrReceiverMarlet2::resetAfterFade()
{
    m_switcher.resetPending = false;
    // The audio is faded out at this point, so the jump caused by emptying the filters is not
    // heard at full level.
    for (Channel& c : m_channels) {
        c.decimation.clear();
        c.nfm.reset();
        c.ctcss.reset();
        c.ssbPeak.reset();
        c.cwPeak.reset();
        c.equalizer.reset();
    }
    m_wideBand.clear();
    // The AGC gets its new times here, together with a reset, before the fade-in begins.
    if (m_agcQueued) {
        m_agcQueued = false;
        applyAgcRequest(m_agcRequest);
    }
}

void vtrReceiverMarlet2::demodulate(Channel& c, COMPLEX* x, int n, int m)
{
    switch (m) {
    case Modulation::AM:
        c.am.process(x, static_cast<unsigned>(n));
        break;
    case Modulation::SAM:
        c.sam.process(x, n);
        break;
    case Modulation::LSB:
    case Modulation::USB:
        c.ssbPeak.process(x, n, 0.0);
        break;
    case Modulation::CW:
        // The shift must come first: it moves the signal to the pitch, and the peak filter is
        // centred there.
        c.cwShift.process(x, static_cast<unsigned>(n));
        c.cwPeak.process(x, n, 0.0);
        break;
    case Modulation::NFM:
        c.nfm.process(x, static_cast<unsigned>(n));
        break;
    case Modulation::DRM:
        c.drm.process(x, n);
        break;
    default: // DSB, DIGL, DIGU: nothing
        break;
    }
}

int vtrReceiverMarlet2::wideFm(int n)
{
    COMPLEX* x0 = m_channels[0].buffer.get();
    // Works at the input rate, without the decimation of the other modes; the demodulator itself
    // delivers audio at the processing rate. The return value is therefore a new sample count,
    // which the caller must use from here on.
    m_wideBand.process(x0, static_cast<unsigned>(n));
    m_channels[0].meter.process(x0, n);
    DemodWFM::Iq* iq = m_wfmIn.data();
    vtr::dsp::convert(x0, iq, n);
    m_wfm->process(iq, n, m_wfmOut);
    const double* audio = m_wfmOut.data();
    int out = 0;
    if (m_wfm->stereo) {
        // Stereo audio comes as left and right in turn, so 400 values make 200 frames. The limit
        // keeps the copy inside the channel buffer.
        out = std::min(static_cast<int>(m_wfmOut.size() / 2), kBufferSize);
        for (int k = 0; k < out; ++k)
            x0[k] = {audio[2 * k], audio[2 * k + 1]};
    } else {
        out = std::min(static_cast<int>(m_wfmOut.size()), kBufferSize);
        for (int k = 0; k < out; ++k)
            x0[k] = {audio[k], audio[k]};
    }
    // Channel 1 still holds samples of an earlier block, and the later stages run over both
    // channels.
    if (out > 0)
        vtr::dsp::zero(m_channels[1].buffer.get(), out);
    m_stereoIndicator = m_wfm->pilotLocked && m_wfm->stereo;
    return out;
}

void vtrReceiverMarlet2::outputFormat(Channel& c, COMPLEX* x, int n, int m)
{
    auto mono = [x, n] {
        for (int k = 0; k < n; ++k)
            x[k].im = x[k].re;
    };
    switch (m) {
    case Modulation::AM:
    case Modulation::SAM:
    case Modulation::DSB:
    case Modulation::NFM:
        mono();
        c.binaural.process(x, static_cast<unsigned>(n));
        break;
    case Modulation::LSB:
        // Without binaural, mono() then copies what was the imaginary part to both sides: (a, b)
        // becomes (b, a) and then (b, b).
        for (int k = 0; k < n; ++k)
            std::swap(x[k].re, x[k].im);
        if (!m_binaural)
            mono();
        break;
    case Modulation::USB:
        if (!m_binaural)
            mono();
        break;
    case Modulation::CW:
        // Both parts are kept when the surround effect is on, since a mono copy would wipe out the
        // difference between the two sides.
        if (!m_binaural && !c.surround.on())
            mono();
        break;
    default: // DIGL, DIGU, WFM, DRM: unchanged
        break;
    }
}

void vtrReceiverMarlet2::applyOutputGains(int n)
{
    const bool ramps = m_secondChannel || m_severalTransceivers;
    for (Channel& c : m_channels) {
        // A NaN would otherwise stay in the ramp for good, since each step is computed from the
        // last value. The lower bound ends a fade to zero: the steps only approach it, and
        // agrees() accepts zero only when it is exact.
        if (c.volume < 1e-6f || !std::isfinite(c.volume))
            c.volume = 0.0f;
        if (!std::isfinite(c.left))
            c.left = 0.0f;
        if (!std::isfinite(c.right))
            c.right = 0.0f;
        COMPLEX* x = c.buffer.get();
        // Mute works at once and skips the ramps; the gains stay where they are and go on from
        // there after unmuting.
        if (c.mute) {
            vtr::dsp::zero(x, n);
            continue;
        }
        if (!ramps)
            continue;
        const float target = c.volumeTarget.load(std::memory_order_relaxed);
        float volume = c.volume;
        if (agrees(volume, target)) {
            vtr::dsp::mulC(static_cast<double>(volume), x, n);
        } else {
            for (int k = 0; k < n; ++k) {
                // Each step covers 2 percent of the remaining distance: from 0 towards 1 the gain
                // is 0.02, then 0.0396, and about 0.87 after 100 samples.
                volume = 0.98f * volume + 0.02f * target;
                x[k].re *= volume;
                x[k].im *= volume;
            }
            c.volume = volume;
        }
        const float leftTarget = c.leftTarget.load(std::memory_order_relaxed);
        const float rightTarget = c.rightTarget.load(std::memory_order_relaxed);
        float left = c.left, right = c.right;
        for (int k = 0; k < n; ++k) {
            left = 0.98f * left + 0.02f * leftTarget;
            right = 0.98f * right + 0.02f * rightTarget;
            // The real part is the left side and the imaginary part the right, so each gets its
            // own gain.
            x[k].re *= left;
            x[k].im *= right;
        }
        c.left = left;
        c.right = right;
    }
    // Channel 0 is the one that goes to the outputs. Without the second channel, channel 1 is
    // still processed, but of its results only the level is passed on.
    if (m_secondChannel)
        vtr::dsp::add(m_channels[1].buffer.get(), m_channels[0].buffer.get(), n);
}

void vtrReceiverMarlet2::writeAudioServer(const COMPLEX* x, int n)
{
    // The server's walks raise for a client number it does not know and for a full worker queue;
    // neither may end this thread, and the block's other outputs still go out.
    try {
        const auto trx = static_cast<quint32>(m_receiver);
        if (m_audioServer->isRxAudioActive(trx))
            m_audioServer->writeRxAudio(trx, x, n);
    } catch (const std::exception& e) {
        // fetch_add() returns the count before this failure, hence the + 1. Warnings appear at
        // failures 1, 1000, 2000 and so on, so that a lasting fault does not fill the log at block
        // rate.
        const std::uint64_t count = m_serverFailures.fetch_add(1) + 1;
        if (count == 1 || count % 1000 == 0)
            qWarning().noquote() << "void vtrReceiverMarlet2::processBlock()" << "receiver" << m_receiver
                                 << "audio server:" << e.what() << "(" << count << "failures so far)";
    }
}

void vtrReceiverMarlet2::feed(vtrResamplerThread& resampler, const COMPLEX* x, int n)
{
    CircularBuffer<COMPLEX>& ring = resampler.inputRing();
    // A block goes in whole or not at all: with 150 places free, a block of 200 is dropped for
    // this output. The receiver thread never waits for a slow resampler.
    if (ring.free() < n)
        return;
    ring.write(x, n);
    // Below the threshold the samples just collect in the ring, and the resampler thread is left
    // asleep.
    if (ring.readable() >= resampler.threshold())
        resampler.wake();
}

void vtrReceiverMarlet2::processBlock()
{
    // Read once, so that the whole block is handled in one mode even though the switcher may
    // change it near the end.
    const int m = m_switcher.currentModulation;
    // Takes at most kMaxBlock samples; what is left stays in the ring for a later wake-up.
    int n = static_cast<int>(std::min<std::uint32_t>(m_input.readAvailable(), kMaxBlock));
    if (n == 0)
        return;
    Channel& c0 = m_channels[0];
    Channel& c1 = m_channels[1];
    COMPLEX* x0 = c0.buffer.get();
    COMPLEX* x1 = c1.buffer.get();
    if (!m_input.read(x0, static_cast<unsigned>(n)))
        return;
    // In WFM channel 1 is silent: it is neither copied nor down-converted.
    const int channels = m == Modulation::WFM ? 1 : 2;
    if (channels == 2)
        vtr::dsp::copy(x0, x1, n);

    // Before all filtering, so that the cleared filters see this block first and nothing from
    // before the fade.
    if (m_switcher.resetPending)
        resetAfterFade();

    // Down-conversion, at the input rate.
    for (int k = 0; k < channels; ++k) {
        Channel& c = m_channels[static_cast<std::size_t>(k)];
        COMPLEX* x = c.buffer.get();
        // Both channels start from the same samples; their own offset and RIT are what makes them
        // two receivers.
        c.downConverter.process(x, n);
        if (m == Modulation::DIGL)
            c.digl.process(x, n);
        else if (m == Modulation::DIGU)
            c.digu.process(x, n);
    }
    c0.meter.processADC(x0, n);

    if (m == Modulation::WFM) {
        n = wideFm(n);
        if (n == 0)
            return;
        for (Channel& c : m_channels) {
            c.equalizer.process(c.buffer.get(), n);
            c.notch.process(c.buffer.get(), n);
            c.nr.process(c.buffer.get(), n);
        }
    } else {
        m_stereoIndicator = false;
        const int d = m_decimation;
        if (d > 1) {
            // Only the kept samples (0, d, 2d, ...) are computed.
            for (Channel& c : m_channels)
                c.decimation.process(c.buffer.get(), n, d);
            // From here on n counts samples at the processing rate: 800 at a ratio of 4 become
            // 200. A block shorter than the ratio gives 0 and ends here.
            n /= d;
            if (n == 0)
                return;
        }
        for (Channel& c : m_channels)
            c.band.process(c.buffer.get(), static_cast<unsigned>(n));
        // A NaN in either part makes the sum a NaN, so one test covers both. Channel 1 is silenced
        // as well, since it was filtered from the same input.
        if (std::isnan(std::sqrt(x0[0].re * x0[0].re + x0[0].im * x0[0].im))) {
            vtr::dsp::zero(x0, n);
            vtr::dsp::zero(x1, n);
            // The filters carry the not-a-number in their overlap: without this every later
            // block would start with it and stay silent.
            for (Channel& c : m_channels) {
                c.decimation.clear();
                c.band.clear();
            }
        }
        // Measured after the band filter but before demodulation, so the level is that of the
        // received signal. The squelch below relies on it.
        for (Channel& c : m_channels)
            c.meter.process(c.buffer.get(), n);
        for (Channel& c : m_channels) {
            COMPLEX* x = c.buffer.get();
            demodulate(c, x, n, m);
            if (m != Modulation::CW) {
                c.equalizer.process(x, n);
                c.notch.process(x, n);
            }
            c.nr.process(x, n);
        }
    }

    for (Channel& c : m_channels) {
        COMPLEX* x = c.buffer.get();
        if (m == Modulation::CW)
            c.surround.process(x, n);
        // In FM the loudness lies in the deviation and not in the amplitude, so there is nothing
        // for the AGC to level.
        if (m != Modulation::NFM && m != Modulation::WFM)
            c.agc.process(x, static_cast<unsigned>(n));
        // The squelch comes after the AGC but decides by the meter level taken before it, so
        // raised noise does not open it.
        if (m == Modulation::NFM)
            c.ctcss.process(x, static_cast<unsigned>(n), c.meter.slowLevel());
        else
            c.sql.process(x, n, c.meter.fastLevel());
    }

    // Taken before the output format, mute, volume and fade, none of which therefore affects the
    // server's audio.
    if (m_audioServer)
        writeAudioServer(x0, n);

    for (Channel& c : m_channels)
        outputFormat(c, c.buffer.get(), n, m);

    if (m_vacOut.running()) {
        // Goes through a scratch buffer because x0 is still needed at full level. vacCallback()
        // doubles the samples again, so the factor of 0.5 cancels out.
        COMPLEX* half = m_scratch.get();
        vtr::dsp::mulC(x0, COMPLEX{0.5, 0.0}, half, n);
        feed(m_vacOut, half, n);
    }

    applyOutputGains(n);
    // This call also moves a pending switch forward, so a block that returned early above does not
    // advance it. Only channel 0 is faded; the server and the VAC have already had their copies.
    m_switcher.apply(x0, n);
    m_output.write(x0, static_cast<unsigned>(n)); // dropped whole when it does not fit

    // Halves the block in place and so must follow the write to the output ring, which gets full
    // level.
    vtr::dsp::mulC(0.5, x0, n);
    if (m_lineOut.running())
        feed(m_lineOut, x0, n);

    if (m_sensors) {
        const auto trx = static_cast<uint>(m_receiver);
        m_sensors->setRxAdc(trx, static_cast<float>(c0.meter.adcLevelI()), static_cast<float>(c0.meter.adcLevelQ()));
        m_sensors->setRxDbm(trx, 0, static_cast<float>(c0.meter.fastLevel()));
        m_sensors->setRxDbm(trx, 1, static_cast<float>(c1.meter.fastLevel()));
        m_sensors->setWfmStereo(trx, m_stereoIndicator);
    }
}

// ---- VAC and line-out ------------------------------------------------------------------------

bool vtrReceiverMarlet2::setVacSampleRate(double rate)
{
    m_vacRate = rate;
    // Two separate statements, so that the second resampler is set up even when the first one
    // fails.
    const bool out = m_vacOut.init(kRate, rate);
    const bool in = m_vacIn.init(rate, kRate);
    return out && in;
}

void vtrReceiverMarlet2::vacOpen()
{
    if (m_vacIsOpen)
        return;
    m_vacIsOpen = true;
    for (vtrResamplerThread* r : {&m_vacOut, &m_vacIn}) {
        if (!r->running())
            r->startResampling();
    }
}

void vtrReceiverMarlet2::vacClose()
{
    if (!m_vacIsOpen)
        return;
    m_vacIsOpen = false;
    for (vtrResamplerThread* r : {&m_vacOut, &m_vacIn}) {
        if (r->running())
            r->stopResampling();
    }
}

void vtrReceiverMarlet2::lineoutOpen()
{
    if (m_lineOutIsOpen)
        return;
    // The monitor's resampler starts and stops with line-out, because lineOutCallback() mixes both
    // of them.
    for (vtrResamplerThread* r : {&m_lineOut, m_monitor.get()}) {
        if (!r->running())
            r->startResampling();
    }
    m_lineOutIsOpen = true;
}

void vtrReceiverMarlet2::lineoutClose()
{
    if (!m_lineOutIsOpen)
        return;
    for (vtrResamplerThread* r : {&m_lineOut, m_monitor.get()}) {
        if (r->running())
            r->stopResampling();
    }
    m_lineOutIsOpen = false;
}

bool vtrReceiverMarlet2::vacCallback(std::vector<float>& input, std::vector<float>& output, std::size_t,
                                     std::size_t channels)
{
    if (!m_running.load() || channels == 0) {
        std::fill(output.begin(), output.end(), 0.0f);
        return true;
    }
    const std::size_t frames = output.size() / channels;
    // 512 output values on 2 channels make 256 frames. Filling with zeros first means that a short
    // input is padded with silence.
    m_vacWork.assign(frames, COMPLEX{0.0, 0.0});
    double* values = reinterpret_cast<double*>(m_vacWork.data());
    const std::size_t taken = std::min(input.size(), 2 * frames);
    for (std::size_t k = 0; k < taken; ++k)
        values[k] = input[k];
    // Must come before the read below, which reuses the same work buffer. The input is passed on
    // whether or not output is ready.
    if (frames > 0)
        feed(m_vacIn, m_vacWork.data(), static_cast<int>(frames));

    const auto ring = m_vacOut.outputRing();
    // Reads only when all frames are there; a partly filled ring is left to grow, and this call
    // delivers silence.
    if (frames > 0 && ring->readable() >= static_cast<int>(frames)
        && ring->read(m_vacWork.data(), static_cast<int>(frames))) {
        const std::size_t count = std::min(output.size(), 2 * frames);
        // Undoes the halving made in processBlock() before the samples entered the resampler.
        for (std::size_t k = 0; k < count; ++k)
            output[k] = static_cast<float>(values[k]) * 2.0f;
        std::fill(output.begin() + static_cast<std::ptrdiff_t>(count), output.end(), 0.0f);
        return true;
    }
    std::fill(output.begin(), output.end(), 0.0f);
    return true;
}

bool vtrReceiverMarlet2::lineOutCallback(std::vector<float>&, std::vector<float>& output, std::size_t,
                                         std::size_t channels)
{
    std::fill(output.begin(), output.end(), 0.0f);
    if (!m_running.load() || channels == 0)
        return false;
    const int frames = static_cast<int>(output.size() / channels);
    m_lineOutWork.clear();
    m_monitorWork.clear();
    if (frames > 0) {
        const auto line = m_lineOut.outputRing();
        // Either source may be missing: its work buffer then stays empty and the other one plays
        // alone. The result is false only when neither has a full set of frames.
        if (line->readable() >= frames) {
            m_lineOutWork.resize(static_cast<std::size_t>(frames));
            if (!line->read(m_lineOutWork.data(), frames))
                m_lineOutWork.clear();
        }
        const auto monitor = m_monitor->outputRing();
        if (monitor->readable() >= frames) {
            m_monitorWork.resize(static_cast<std::size_t>(frames));
            if (!monitor->read(m_monitorWork.data(), frames))
                m_monitorWork.clear();
        }
    }
    if (m_lineOutWork.empty() && m_monitorWork.empty())
        return false;
    const std::size_t count = std::min(output.size(), 2 * static_cast<std::size_t>(frames));
    // The scale applies to everything summed so far, not just to the source being added, so the
    // order of the two calls below is part of the mix.
    auto addInto = [&](const std::vector<COMPLEX>& work, float scale) {
        if (!work.empty()) {
            const double* values = reinterpret_cast<const double*>(work.data());
            for (std::size_t k = 0; k < count; ++k)
                output[k] += static_cast<float>(values[k]);
        }
        for (float& v : output)
            v *= scale;
    };
    if (!m_lineOutWork.empty())
        addInto(m_lineOutWork, 1.38f);
    // With both present, line-out ends at 1.38 * 0.5 = 0.69 and the monitor at 0.5: samples of 0.5
    // and 0.4 give (0.69 + 0.4) * 0.5 = 0.545. Alone, line-out keeps its 1.38.
    if (!m_monitorWork.empty())
        addInto(m_monitorWork, 0.5f);
    return true;
}
