// The DSP host's transmit settings: the stages of the transmit chain (DC block, gate, compressor,
// AGC, limiter, clipper, filters, equalizer, reverb, rotator, pre-processor), the transmit bands and
// taps, the test tones and the voice volume.
#include "DspMarlet2DX.h"

#include "DspMarlet2DXConstants.h"
#include "Options.h"
#include "vtrReceiverMarlet2.h"
#include "vtrTone.h"
#include "vtrTransmitter.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Transmit chain settings

void DspMarlet2DX::setTxDcBlockEnable(bool on)
{
    // The handle returned by lock() is a temporary that lives to the end of the statement, so the
    // one-line setters here hold the transmitter just for their single call. Methods with several
    // steps keep the handle in a named variable instead.
    m_transmitter.lock()->dcBlock().setEnabled(on);
}

void DspMarlet2DX::setTxDcBlockTau(uint ms)
{
    m_transmitter.lock()->setDcBlockTau(ms);
}

void DspMarlet2DX::setTxNoiseGateEnable(bool on)
{
    m_transmitter.lock()->noiseGate().enabled = on;
}

void DspMarlet2DX::setTxNoiseGateRatio(double ratio)
{
    // Out-of-range values are pulled to the nearest limit rather than refused: 0.5 becomes 1 and
    // 20 becomes 15. Most of the stage setters below work the same way.
    m_transmitter.lock()->noiseGate().setRatio(std::clamp(ratio, 1.0, 15.0));
}

void DspMarlet2DX::setTxNoiseGateThreshold(int db)
{
    m_transmitter.lock()->noiseGate().setThreshold(std::clamp(db, -100, -10));
}

void DspMarlet2DX::setTxNoiseGateAttack(uint ms)
{
    m_transmitter.lock()->noiseGate().setAttack(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxNoiseGateRelease(uint ms)
{
    m_transmitter.lock()->noiseGate().setRelease(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxCompEnable(bool on)
{
    m_transmitter.lock()->compressor().enabled = on;
}

void DspMarlet2DX::setTxCompRatio(double ratio)
{
    m_transmitter.lock()->compressor().setRatio(std::clamp(ratio, 1.0, 15.0));
}

void DspMarlet2DX::setTxCompThreshold(int db)
{
    m_transmitter.lock()->compressor().setThreshold(std::clamp(db, -80, 0));
}

void DspMarlet2DX::setTxCompAttack(uint ms)
{
    // The conversion to double lets the lower limit be a fraction: 0 becomes 0.1, 3 stays 3.0 and
    // 9 becomes 5.0.
    m_transmitter.lock()->compressor().setAttack(std::clamp(double(ms), 0.1, 5.0));
}

void DspMarlet2DX::setTxCompRelease(uint ms)
{
    m_transmitter.lock()->compressor().setRelease(std::clamp(ms, 10u, 3000u));
}

void DspMarlet2DX::setTxCompType(uint type)
{
    // The type is reduced to two values; 0 stays 0 and anything above selects 1.
    m_transmitter.lock()->compressor().setType(type >= 1 ? 1 : 0);
}

void DspMarlet2DX::setTxCompKnee(uint db)
{
    m_transmitter.lock()->compressor().setKnee(std::clamp(db, 1u, 40u));
}

void DspMarlet2DX::setTxAgcEnable2(bool on)
{
    m_transmitter.lock()->txAgc().on = on;
}

void DspMarlet2DX::setTxAgcAttack(double ms)
{
    // The named handle must outlive the agc reference, because it keeps the transmitter locked
    // across the assignment, the hang restart and the update.
    auto tx = m_transmitter.lock();
    Agc& agc = tx->txAgc();
    agc.attack = std::clamp(ms, 0.1, 5.0);
    agc.restartHang();
    agc.updateTimeConstants();
}

void DspMarlet2DX::setTxAgcRelease(uint ms)
{
    auto tx = m_transmitter.lock();
    // The AGC fields are plain values, so updateTimeConstants follows each change, under the same
    // handle, to bring what is derived from them into line.
    tx->txAgc().decay = std::clamp(ms, 1u, 3000u);
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxAgcHangTime(uint ms)
{
    auto tx = m_transmitter.lock();
    // The clamp is done on unsigned values and the result, at most 3000, fits an int without loss.
    tx->txAgc().hang = int(std::clamp(ms, 1u, 3000u));
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxAgcMaxAmplitude(int db)
{
    auto tx = m_transmitter.lock();
    // Half a decibel is added before the clamp, so the limits apply to the sum: 0 gives 0.5, 6
    // gives 6.5 and is cut to 6, and -120 ends at -100.
    tx->txAgc().target = std::clamp(db + 0.5, -100.0, 6.0);
    tx->txAgc().updateTimeConstants();
}

void DspMarlet2DX::setTxLimiterEnable(bool on)
{
    m_transmitter.lock()->limiter().setEnabled(on);
}

void DspMarlet2DX::setTxLimiterAttack(double ms)
{
    m_transmitter.lock()->limiter().setAttack(std::clamp(ms, 0.01, 100.0));
}

void DspMarlet2DX::setTxLimiterRelease(uint ms)
{
    m_transmitter.lock()->limiter().setRelease(std::clamp(ms, 1u, 100u));
}

void DspMarlet2DX::setTxLimiterHangTime(uint ms)
{
    m_transmitter.lock()->limiter().setHang(std::clamp(ms, 1u, 3000u));
}

void DspMarlet2DX::setTxLimiterInputBoost(int db)
{
    m_transmitter.lock()->limiter().setBoost(std::clamp(db, -100, 100));
}

void DspMarlet2DX::setTxLimiterMaxAmplitude(int db)
{
    // Decibels become an amplitude scaled by 0.707: 0 dB gives 0.707 and -20 dB gives 0.0707.
    // Positive values count as 0 dB, so the ceiling never exceeds 0.707.
    m_transmitter.lock()->limiter().setCeiling(0.707 * std::pow(10.0, std::clamp(db, -100, 0) / 20.0));
}

void DspMarlet2DX::setTxClipperEnable(bool on)
{
    m_transmitter.lock()->clipper().enabled = on;
}

void DspMarlet2DX::setTxClipperThreshold(int value)
{
    // One step of value is 1.5 dB, turned into an amplitude: 0 gives 1.0, -4 is -6 dB or about
    // 0.50, and 4 is 6 dB or about 2.0.
    m_transmitter.lock()->clipper().setThreshold(std::pow(10.0, value * 1.5 / 20.0));
}

void DspMarlet2DX::setTxClipperType(uint)
{
    m_transmitter.lock();
}

void DspMarlet2DX::setTxClipperKnee(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::setTxClipperOutGain(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxFilterEnable(uint filter, bool on)
{
    // There are five filters, 0 to 4; another index is ignored before the transmitter is locked.
    if (filter < 5)
        m_transmitter.lock()->txFilter(int(filter)).setEnabled(on);
}

void DspMarlet2DX::onTxFilterType(uint filter, uint type)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    // The setting is read and changed while the transmitter handle is held, so the stored values
    // and the designed section change together.
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (f.type == int(type))
        return;
    f.type = int(type);
    // The design covers all four parameters at once, so the three unchanged ones come from the
    // stored setting. Frequency is passed as a fraction of the sample rate; at 48000, for example,
    // 1200 Hz would be 0.025.
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterFreq(uint filter, double hz)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    // Nearly equal values count as unchanged, which spares a new design when a control repeats its
    // value.
    if (qFuzzyCompare(f.frequency, hz))
        return;
    f.frequency = hz;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterQuality(uint filter, double q)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    if (qFuzzyCompare(f.quality, q))
        return;
    f.quality = q;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxFilterGain(uint filter, double db)
{
    if (filter >= 5)
        return;
    auto tx = m_transmitter.lock();
    TxFilterSetting& f = m_txFilterSettings[filter];
    // qFuzzyCompare is relative and so useless next to zero, yet 0 dB is an ordinary gain. Adding
    // 1 to both sides makes 0 and 1e-15 compare as equal.
    if (qFuzzyCompare(f.gain + 1.0, db + 1.0))
        return;
    f.gain = db;
    BiQuadSection::design(tx->txFilter(int(filter)), f.type, f.frequency / tx->sampleRate(), f.quality, f.gain);
}

void DspMarlet2DX::onTxEqualizerEnable(bool on)
{
    m_transmitter.lock()->equalizer().setEnabled(on);
}

void DspMarlet2DX::onTxEqualizerGain(double db)
{
    m_transmitter.lock()->equalizer().setGain(db);
}

void DspMarlet2DX::onTxEqualizerBandGain(uint band, double db)
{
    // Bands run from 0 to 9; any other number is dropped without taking the lock, here and in the
    // frequency and quality setters.
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandGain(band, db);
}

void DspMarlet2DX::onTxEqualizerBandFreq(uint band, double hz)
{
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandFrequency(band, hz);
}

void DspMarlet2DX::onTxEqualizerBandQuality(uint band, double q)
{
    if (band < 10)
        m_transmitter.lock()->equalizer().setBandQuality(band, q);
}

void DspMarlet2DX::onTxReverbEnable(bool)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbMix(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbPreDelay(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbEarlyMix(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbRoomSize(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbDensity(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbFreqBand(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbFreqDump(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbDecay(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxReverbGain(double)
{
    m_transmitter.lock();
}

void DspMarlet2DX::onTxRotatorEnable(bool on)
{
    m_transmitter.lock()->rotator().enabled = on;
}

void DspMarlet2DX::onTxRotatorTaps(int sections)
{
    // The section count is held to 1 through 20: -3, 0 and 1 give 1, 2 stays 2 and 25 gives 20.
    const int s = sections > 20 ? 20 : (sections < 2 ? 1 : sections);
    auto tx = m_transmitter.lock();
    // setup takes sections, frequency and rate together, so the current frequency is read back
    // from the rotator. onTxRotatorFreq does the reverse and keeps the section count.
    tx->rotator().setup(s, tx->rotator().frequency(), tx->sampleRate());
}

void DspMarlet2DX::onTxRotatorFreq(int hz)
{
    auto tx = m_transmitter.lock();
    tx->rotator().setup(tx->rotator().sections(), hz, tx->sampleRate());
}

void DspMarlet2DX::setTxPreProcEnable(bool on)
{
    m_transmitter.lock()->preProcessor().enabled = on;
}

void DspMarlet2DX::setTxPreProcAttack(int ms)
{
    // As a double the value can reach the lower limit of 0.1, which is what 0 or a negative number
    // gives.
    m_transmitter.lock()->preProcessor().setAttack(std::clamp(double(ms), 0.1, 100.0));
}

void DspMarlet2DX::setTxPreProcRelease(int ms)
{
    m_transmitter.lock()->preProcessor().setRelease(std::clamp(ms, 1, 100));
}

void DspMarlet2DX::setTxPreProcBoost(int db)
{
    // The boost is handed over as an amplitude factor, not in decibels: 20 gives 10, and 60 is
    // first cut to 40 and gives 100.
    m_transmitter.lock()->preProcessor().setBoost(std::pow(10.0, std::clamp(db, -40, 40) / 20.0));
}

void DspMarlet2DX::setTxPreProcMode(int mode)
{
    m_transmitter.lock()->preProcessor().setMode(std::clamp(mode, 0, 5));
}

void DspMarlet2DX::onLowlatencyMon(bool on)
{
    m_transmitter.lock()->setLowLatencyMonitor(on);
}

// ---------------------------------------------------------------------------------------------
// Transmit bands, taps, tone and voice volume

void DspMarlet2DX::changedFilterTxSsb(int)
{
    // The argument is ignored and both edges are read from the controls, so a change of either one
    // always sends a complete band.
    const double low = m_options->ui.sbDspTxSsbFreqLow->value();
    const double high = m_options->ui.sbDspTxSsbFreqHigh->value();
    if (low == m_ssbLow && high == m_ssbHigh)
        return;
    m_ssbLow = low;
    m_ssbHigh = high;
    m_transmitter.lock()->setSsbBand(low, high);
    // Only the first two receivers are told. LSB lies below the carrier, so its edges are negated
    // and swapped: 300 to 2700 is sent as -2700 to -300, while USB sends 300 to 2700.
    for (uint i = 0; i < 2 && i < m_receivers.size(); ++i) {
        const int mode = m_receivers[i].lock()->modulation();
        if (mode == kLsb)
            emit sTxFilterBand(i, int(-high), int(-low));
        else if (mode == kUsb)
            emit sTxFilterBand(i, int(low), int(high));
    }
}

void DspMarlet2DX::changedFilterTxDigl(int)
{
    m_diglLow = m_options->ui.sbDspTxDiglFreqLow->value();
    m_diglHigh = m_options->ui.sbDspTxDiglFreqHigh->value();
    // Unlike the SSB band there is no check for an unchanged value, so each call sets the
    // transmitter and signals the receivers in DIGL. The band 1000 to 2000 goes out as -2000 to
    // -1000.
    m_transmitter.lock()->setDiglBand(m_diglLow, m_diglHigh);
    for (uint i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].lock()->modulation() == kDigl)
            emit sTxFilterBand(i, int(-m_diglHigh), int(-m_diglLow));
}

void DspMarlet2DX::changedFilterTxDigu(int)
{
    m_diguLow = m_options->ui.sbDspTxDiguFreqLow->value();
    m_diguHigh = m_options->ui.sbDspTxDiguFreqHigh->value();
    m_transmitter.lock()->setDiguBand(m_diguLow, m_diguHigh);
    for (uint i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].lock()->modulation() == kDigu)
            emit sTxFilterBand(i, int(m_diguLow), int(m_diguHigh));
}

void DspMarlet2DX::changedFilterTxAm(int)
{
    const double band = m_options->ui.sbDspTxAmDsbFreqBand->value();
    if (band == m_amBand)
        return;
    m_amBand = band;
    m_transmitter.lock()->setAmBand(band);
    for (uint i = 0; i < m_receivers.size(); ++i) {
        const int mode = m_receivers[i].lock()->modulation();
        // Modes 0 to 2 share one width placed evenly around the carrier; 4000 is sent as -4000 to
        // 4000.
        if (mode >= 0 && mode <= 2)
            emit sTxFilterBand(i, int(-band), int(band));
    }
}

void DspMarlet2DX::changedFilterTxNfm(int)
{
    m_nfmBand = m_options->ui.sbDspTxNfmFreqBand->value();
    // The NFM width goes to the transmitter alone; no sTxFilterBand signal follows.
    m_transmitter.lock()->setNfmBand(m_nfmBand);
}

void DspMarlet2DX::changedNfmTxDiviation(int)
{
    m_nfmDeviation = m_options->ui.sbDspTxNfmFreqDiviation->value();
    m_transmitter.lock()->setNfmDeviation(m_nfmDeviation);
}

void DspMarlet2DX::changedTxFilterTaps(int)
{
    const Ui_Options& ui = m_options->ui;
    // One slot serves three controls, and sender() tells which of them changed. Called directly,
    // not through a signal, it gets a null sender, matches none of them and sets nothing.
    QObject* from = sender();
    auto tx = m_transmitter.lock();
    if (from == ui.sbDspTxFilterTapsSSB)
        tx->setSsbTaps(ui.sbDspTxFilterTapsSSB->value());
    else if (from == ui.sbDspTxFilterTapsAM)
        tx->setAmTaps(ui.sbDspTxFilterTapsAM->value());
    else if (from == ui.sbDspTxFilterTapsDIG)
        tx->setDigTaps(ui.sbDspTxFilterTapsDIG->value());
}

void DspMarlet2DX::setToneEnable(bool on)
{
    // The tone generator has a handle of its own, so these four setters do not lock the
    // transmitter.
    m_tone.lock()->setEnabled(on);
}

void DspMarlet2DX::setTone2Enable(bool on)
{
    m_tone.lock()->setTone2Enabled(on);
}

void DspMarlet2DX::setTone1Freq(int hz)
{
    m_tone.lock()->setFrequency1(hz);
}

void DspMarlet2DX::setTone2Freq(int hz)
{
    m_tone.lock()->setFrequency2(hz);
}

void DspMarlet2DX::changedTxVoiceVolume(int db)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    // Decibels are stored as an amplitude factor: 0 gives 1.0, -20 gives 0.1 and 20 gives 10.
    m_voiceVolume.store(std::pow(10.0, db / 20.0));
}
