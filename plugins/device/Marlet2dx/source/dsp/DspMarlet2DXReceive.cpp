// The DSP host's receive-side settings: balance and AGC, filter taps and modes, noise reduction,
// notch and blanker parameters, the CW and SSB peak filters, the meters relayed from the receivers,
// tuning, the second channel, the digital offsets, the receiver switches and the notch banks.
#include "DspMarlet2DX.h"

#include "DspMarlet2DXConstants.h"
#include "FunctionsMarlet2DX.h"
#include "IQNotchFilter.h"
#include "NoiseBlanker.h"
#include "Options.h"
#include "PanSpectrumMarlet2.h"
#include "vtrReceiverMarlet2.h"
#include "vtrTransmitter.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Receive-side settings

void DspMarlet2DX::setBalance(uint receiver, uint channel, int db)
{
    // A balance for a receiver or channel that does not exist is dropped without a message; the
    // size check also covers a host built with a single receiver.
    if (receiver > 1 || channel > 1 || receiver >= m_receivers.size())
        return;
    // Balance only turns one side down and leaves the other at 1.0, so it can't push a channel
    // above its level. With db = -6 the left gain is 10^(-6/20), about 0.50; with db = 6 the right
    // gain is about 0.50; 0 leaves both at full level.
    float left = 1.0f, right = 1.0f;
    if (db < 0)
        left = float(std::pow(10.0, db / 20.0));
    else if (db > 0)
        right = float(std::pow(10.0, -db / 20.0));
    m_receivers[receiver].lock()->setBalance(channel, left, right);
}

// Builds a record from the options page as it stands at the time of the call. Modes 1 to 5 each
// select three controls; any other mode means AGC off.
DspMarlet2DX::AgcRecord DspMarlet2DX::presetOf(int mode) const
{
    const Ui_Options& ui = m_options->ui;
    AgcRecord r;
    r.mode = mode;
    r.enabled = true;
    const QDoubleSpinBox* attack = nullptr;
    const QDoubleSpinBox* decay = nullptr;
    const QSpinBox* hang = nullptr;
    switch (mode) {
    case 1:
        attack = ui.sbDspRxAgcAttackLong, decay = ui.sbDspRxAgcDecayLong, hang = ui.sbDspRxAgcHangTimeLong;
        break;
    case 2:
        attack = ui.sbDspRxAgcAttackSlow, decay = ui.sbDspRxAgcDecaySlow, hang = ui.sbDspRxAgcHangTimeSlow;
        break;
    case 3:
        attack = ui.sbDspRxAgcAttackMed, decay = ui.sbDspRxAgcDecayMed, hang = ui.sbDspRxAgcHangTimeMed;
        break;
    case 4:
        attack = ui.sbDspRxAgcAttackFast, decay = ui.sbDspRxAgcDecayFast, hang = ui.sbDspRxAgcHangTimeFast;
        break;
    case 5:
        attack = ui.sbDspRxAgcAttack_User, decay = ui.sbDspRxAgcDecay_User, hang = ui.sbDspRxAgcHangTime_User;
        break;
    default:
        r.enabled = false;
        // Returned before the pointers are used, since they are still null here. The times stay at
        // the record's zero defaults, and setAgcMode replaces them.
        return r;
    }
    r.attack = attack->value();
    r.decay = decay->value();
    r.hang = unsigned(hang->value());
    return r;
}

// Picks the AGC mode of one receiver, on channel 0 only. The chosen mode is remembered in m_agc,
// which is how applyAgcPreset later finds the receivers that a changed preset concerns.
void DspMarlet2DX::setAgcMode(uint receiver, uint channel, int mode)
{
    if (receiver >= 2 || channel != 0)
        return;
    AgcRecord& stored = m_agc.at(receiver);
    if (stored.mode == mode)
        return;
    AgcRecord next = presetOf(mode);
    // Switching AGC off keeps the times last in use, so the receiver is handed those and not the
    // zeros from presetOf. Going from mode 3 to 0, for instance, sends the mode 3 times with
    // enabled = false.
    if (!next.enabled) {
        next.attack = stored.attack;
        next.decay = stored.decay;
        next.hang = stored.hang;
    }
    stored = next;
    m_receivers.at(receiver).lock()->setAgc(next.attack, next.decay, next.hang, next.enabled);
}

// Carries an edited preset to the receivers now using it. The others pick up the new values when
// setAgcMode next selects that mode. The callers pass modes 1 to 5, for which presetOf always
// reports enabled, hence the fixed true below.
void DspMarlet2DX::applyAgcPreset(int mode)
{
    const AgcRecord preset = presetOf(mode);
    for (std::size_t i = 0; i < m_agc.size(); ++i) {
        if (m_agc[i].mode != mode)
            continue;
        m_agc[i] = preset;
        m_receivers[i].lock()->setAgc(preset.attack, preset.decay, preset.hang, true);
    }
}

// The argument is ignored: presetOf reads attack, decay and hang afresh from the page, so it does
// not matter which of the three was changed. The next four slots work the same way.
void DspMarlet2DX::changedAgcLong(REAL)
{
    applyAgcPreset(1);
}

void DspMarlet2DX::changedAgcSlow(REAL)
{
    applyAgcPreset(2);
}

void DspMarlet2DX::changedAgcMed(REAL)
{
    applyAgcPreset(3);
}

void DspMarlet2DX::changedAgcFast(REAL)
{
    applyAgcPreset(4);
}

void DspMarlet2DX::changedAgcUser(REAL)
{
    applyAgcPreset(5);
}

void DspMarlet2DX::changedFilterTaps39kHz(int)
{
    const Ui_Options& ui = m_options->ui;
    // The group of modes is chosen by the control that sent the signal, so this slot has to be
    // reached through a connection. With any other sender it returns without changing a receiver.
    QObject* from = sender();
    std::vector<unsigned> modes;
    if (from == ui.sbDsp39kHzFilterTapsSSB)
        modes = {3, 4};
    else if (from == ui.sbDsp39kHzFilterTapsCW)
        modes = {5};
    else if (from == ui.sbDsp39kHzFilterTapsDIG)
        modes = {7, 8};
    else if (from == ui.sbDsp39kHzFilterTapsAM)
        modes = {0, 1, 2, 6, 9, 10};
    else
        return;
    // The cast rests on the branches above, which let only the page's own taps controls get this
    // far.
    const int taps = static_cast<QSpinBox*>(from)->value();
    for (std::size_t i = 0; i < m_receivers.size(); ++i)
        if (std::find(modes.begin(), modes.end(), m_modes[i].load()) != modes.end())
            m_receivers[i].lock()->setFilterTaps(taps);
}

// Gives the filter length for a mode, or 0 when the mode has no entry; setDspMode takes 0 as
// "leave the length alone".
int DspMarlet2DX::rxTapsFor(unsigned mode) const
{
    const Ui_Options& ui = m_options->ui;
    switch (mode) {
    case 3: case 4: return ui.sbDsp39kHzFilterTapsSSB->value();
    case 0: case 2: case 6: case 9: return ui.sbDsp39kHzFilterTapsAM->value();
    case 5: return ui.sbDsp39kHzFilterTapsCW->value();
    case 7: case 8: case 10: return ui.sbDsp39kHzFilterTapsDIG->value();
    default: return 0;
    }
}

void DspMarlet2DX::setDspMode(uint receiver, uint mode, bool force)
{
    if (receiver >= 2 || receiver >= m_receivers.size())
        return;
    // With force set, an unchanged mode still runs through the steps below, which brings the
    // transmitter, the transmit spectrum and the filter length back in line with it.
    if (mode == m_modes[receiver].load() && !force)
        return;
    m_modes[receiver].store(mode);
    {
        // The inner scope releases the receiver before the transmitter and the spectrum are
        // locked, so this method never holds two of these locks at once.
        auto r = m_receivers[receiver].lock();
        if (int(mode) != r->modulation())
            r->setModulation(int(mode));
    }
    // The transmitter has one mode and follows the receiver selected for transmitting; a mode
    // change on the other receiver must not reach it.
    if (receiver == m_txReceiver.load())
        m_transmitter.lock()->setMode(int(mode));
    // In CW the receiver's transmit spectrum runs only while the monitor is enabled; in the other
    // modes it is on regardless.
    m_txSpectra[receiver].lock()->setEnabled(m_monitorEnabled.load() || mode != kCw);
    if (const int taps = rxTapsFor(mode))
        m_receivers[receiver].lock()->setFilterTaps(taps);
}

void DspMarlet2DX::changedNr(REAL)
{
    const Ui_Options& ui = m_options->ui;
    const FilterRecord next{ui.sbDspRxNrTaps->value(), ui.sbDspRxNrDelay->value(), ui.sbDspRxNrGain->value(),
                            ui.sbDspRxNrLeak->value()};
    // The loop below gives every receiver the same record, so entry 0 can stand for all of them.
    // An unchanged set of values leaves the receivers untouched.
    if (!m_nr.empty() && m_nr[0] == next)
        return;
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_nr[i] = next;
        m_receivers[i].lock()->setNrTaps(next.taps);
        m_receivers[i].lock()->setNrDelay(next.delay);
        m_receivers[i].lock()->setNrGain(next.gain);
        m_receivers[i].lock()->setNrLeak(next.leak);
    }
}

void DspMarlet2DX::changedAnf(REAL)
{
    const Ui_Options& ui = m_options->ui;
    const FilterRecord next{ui.sbDspRxAnfTaps->value(), ui.sbDspRxAnfDelay->value(), ui.sbDspRxAnfGain->value(),
                            ui.sbDspRxAnfLeak->value()};
    // Same shortcut as in changedNr: entry 0 speaks for all receivers.
    if (!m_anf.empty() && m_anf[0] == next)
        return;
    for (std::size_t i = 0; i < m_receivers.size(); ++i) {
        m_anf[i] = next;
        m_receivers[i].lock()->setAnfTaps(next.taps);
        m_receivers[i].lock()->setAnfDelay(next.delay);
        m_receivers[i].lock()->setAnfGain(next.gain);
        m_receivers[i].lock()->setAnfLeak(next.leak);
    }
}

void DspMarlet2DX::changedNb(REAL)
{
    const double t1 = m_options->ui.sbDspRxNb1Threshold->value();
    const double t2 = m_options->ui.sbDspRxNb2Threshold->value();
    for (auto& g : m_blankers) {
        auto b = g.lock();
        // The blankers take the square of the value on the page: 3.0 there arrives as 9.0. One
        // lock spans both calls, so the two thresholds change together.
        b->setThreshold1(t1 * t1);
        b->setThreshold2(t2 * t2);
    }
}

void DspMarlet2DX::onApfGain(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setCwApfGain(value);
}

void DspMarlet2DX::onApfQuality(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setCwApfQuality(value);
}

void DspMarlet2DX::onSsbApfGain(int value)
{
    // The receiver takes frequency, quality and gain in a single call, so each of the three SSB
    // slots stores its own value and resends the other two from the members. From the initial
    // values, a new gain of 10 sends 700, 1.0 and 10.
    m_ssbApfGain = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onSsbApfFreq(int value)
{
    m_ssbApfFreq = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onSsbApfQuality(REAL value)
{
    m_ssbApfQuality = value;
    for (auto& r : m_receivers)
        r.lock()->setSsbApf(m_ssbApfFreq, m_ssbApfQuality, m_ssbApfGain);
}

void DspMarlet2DX::onDseTaps(int value)
{
    for (auto& r : m_receivers)
        r.lock()->setDseTaps(value);
}

void DspMarlet2DX::onDseSwap(bool state)
{
    for (auto& r : m_receivers)
        r.lock()->setDseSwap(state);
}

void DspMarlet2DX::onWfmUsa(bool state)
{
    for (auto& r : m_receivers)
        r.lock()->setWfmDeemphasis75(state);
}

// Finds a receiver by comparing object addresses. Returns -1 when none matches, and the relays
// below then emit nothing.
int DspMarlet2DX::receiverIndexOf(QObject* from) const
{
    for (std::size_t i = 0; i < m_receivers.size(); ++i)
        if (m_receivers[i].object().get() == from)
            return int(i);
    return -1;
}

void DspMarlet2DX::setDBmMeter(uint channel, REAL value)
{
    // The incoming signal names the channel but not the receiver, so the index is recovered from
    // the sender. A direct call would lack that information.
    const int i = receiverIndexOf(sender());
    if (i >= 0)
        emit dBmMeter(uint(i), channel, value);
}

void DspMarlet2DX::setAdcMeter(uint channel, REAL i, REAL q)
{
    const int r = receiverIndexOf(sender());
    if (r >= 0)
        emit adcMeter(uint(r), channel, i, q);
}

void DspMarlet2DX::onWfmStereo(bool state)
{
    const int i = receiverIndexOf(sender());
    if (i >= 0)
        emit wfmStereo(uint(i), state);
}

// ---------------------------------------------------------------------------------------------
// Receive-side tuning, channels, switches and notches

void DspMarlet2DX::setCentreFrequency(uint receiver, double hz)
{
    if (!validReceiver(receiver))
        return;
    // The lock is held for the sake of m_centres: centreFrequency and bandOf read the entry under
    // the same receiver's lock.
    auto r = m_receivers[receiver].lock();
    m_centres[receiver] = hz;
}

double DspMarlet2DX::centreFrequency(uint receiver) const
{
    // Unlike the setter, an index beyond the list throws std::out_of_range here.
    auto r = m_receivers.at(receiver).lock();
    return m_centres[receiver];
}

void DspMarlet2DX::setDownConverter(uint receiver, uint channel, double offset)
{
    if (!validReceiver(receiver) || channel > 1)
        return;
    auto r = m_receivers[receiver].lock();
    if (channel == 1) {
        // The limits themselves count as outside. At 39062.5 Hz half the band is 19531.25, so an
        // offset of 19531 runs the second channel and 19531.25 stops it.
        const double half = m_sampleRate.load() / 2.0;
        m_subInRange[receiver] = -half < offset && offset < half;
        r->setSecondChannel(m_subEnabled[receiver] && m_subInRange[receiver]);
    }
    // The offset is handed over even when it is out of range; only the running of the second
    // channel depends on the check above.
    r->setDownConverter(channel, offset);
}

void DspMarlet2DX::setRit(uint receiver, uint channel, REAL hz)
{
    if (!validReceiver(receiver) || channel > 1)
        return;
    m_receivers[receiver].lock()->setRit(channel, hz);
}

void DspMarlet2DX::receiverChannelEnable(uint receiver, bool state)
{
    if (!validReceiver(receiver))
        return;
    auto r = m_receivers[receiver].lock();
    if (bool(m_subEnabled[receiver]) == state)
        return;
    // The request is remembered even while the offset lies outside the band, so setDownConverter
    // can start the channel once the offset comes back in.
    m_subEnabled[receiver] = state;
    r->setSecondChannel(state && m_subInRange[receiver]);
}

bool DspMarlet2DX::subReceiverActive(uint receiver) const
{
    return m_receivers.at(receiver).lock()->secondChannel();
}

// The transmitter gets the offset in Hz, so the VAC input in DIGL/DIGU is moved as far as the
// receivers and the transmit display are.
void DspMarlet2DX::setDigLOffset(int hz)
{
    // m_dspLock is taken first and the object locks one after another inside it; keep that order.
    // Holding it throughout stops two offset changes from interleaving and leaving receivers and
    // transmitter with different values.
    std::lock_guard<std::mutex> lock(m_dspLock);
    for (auto& r : m_receivers)
        r.lock()->setDigLOffset(hz);
    m_transmitter.lock()->setDiglOffset(hz);
    m_diglOffset.store(hz); // the transmit path retunes its display shifter at its next block
}

void DspMarlet2DX::setDigUOffset(int hz)
{
    std::lock_guard<std::mutex> lock(m_dspLock);
    for (auto& r : m_receivers)
        r.lock()->setDigUOffset(hz);
    m_transmitter.lock()->setDiguOffset(hz);
    m_diguOffset.store(hz);
}

bool DspMarlet2DX::flip(std::vector<char>& bits, uint receiver, bool state, void (vtrReceiverMarlet2::*apply)(bool))
{
    if (!validReceiver(receiver))
        return false;
    // Comparing, storing and applying happen under one lock, so the stored switch and the
    // receiver's own state can't drift apart when two threads flip it.
    auto r = m_receivers[receiver].lock();
    if (bool(bits[receiver]) == state)
        return false;
    bits[receiver] = state;
    (r.get()->*apply)(state);
    return true;
}

void DspMarlet2DX::setBin(uint receiver, bool state)
{
    flip(m_binaural, receiver, state, &vtrReceiverMarlet2::setBinaural);
}

void DspMarlet2DX::setNr(uint receiver, bool state)
{
    flip(m_nrOn, receiver, state, &vtrReceiverMarlet2::setNr);
}

void DspMarlet2DX::setAnf(uint receiver, bool state)
{
    flip(m_anfOn, receiver, state, &vtrReceiverMarlet2::setAnf);
}

void DspMarlet2DX::setNb1(uint receiver, bool state)
{
    // Blankers share the receivers' numbering, so m_blankers needs an entry for each index that
    // validReceiver accepts. No state is compared here: each call is passed on.
    if (validReceiver(receiver))
        m_blankers[receiver].lock()->setNb1Enabled(state);
}

void DspMarlet2DX::setNb2(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_blankers[receiver].lock()->setNb2Enabled(state);
}

void DspMarlet2DX::setApf(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setApfEnabled(state);
}

void DspMarlet2DX::setDse(uint receiver, bool state)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setDse(state);
}

void DspMarlet2DX::setCwToneFreq(uint receiver, double hz)
{
    if (validReceiver(receiver))
        m_receivers[receiver].lock()->setCwPitch(hz);
}

void DspMarlet2DX::setWaterfallFilter(bool state)
{
    // The braces hold pointers so that the loop works on the member lists themselves and copies
    // neither.
    for (auto* list : {&m_txSpectra, &m_rxSpectra})
        for (auto& s : *list)
            s.lock()->setWaterfallAveraging(state);
    m_bandScope.lock()->setWaterfallAveraging(state);
}

// Turns a receiver's listening frequency into a band number. A centre of 7100000 Hz with a channel
// 0 offset of 5000 looks up 7105000 Hz.
int DspMarlet2DX::bandOf(uint receiver) const
{
    if (!m_functions || receiver >= m_receivers.size())
        return -1;
    double hz;
    {
        // Centre and offset are read under one lock, which is released before the band lookup.
        auto r = m_receivers[receiver].lock();
        hz = m_centres[receiver] + r->downConverterOffset(0);
    }
    return m_functions->bandIndex(hz);
}

void DspMarlet2DX::onRnfEnabled(size_t band, bool state)
{
    // Notch bank i belongs to receiver i. Two receivers on the same band are both switched, and
    // one outside every band reports -1 and so matches no ordinary band number. bandOf has let go
    // of the receiver before the bank is locked.
    for (std::size_t i = 0; i < m_notches.size(); ++i)
        if (bandOf(uint(i)) == int(band))
            m_notches[i].lock()->setEnabled(state);
}

void DspMarlet2DX::onRnfParam(size_t band, size_t id, bool enable, double freq, double width)
{
    // The first bank's count is taken to hold for all banks; valid ids run from 0 to count - 1.
    // The emptiness test must come first because front() needs an element, and the temporary lock
    // ends with the condition, before the loop locks the bank again.
    if (m_notches.empty() || id >= m_notches.front().lock()->count()) {
        qWarning().noquote() << "DspMarlet2DX::onRnfParam: notch" << id << "does not exist; ignored";
        return;
    }
    for (std::size_t i = 0; i < m_notches.size(); ++i) {
        if (bandOf(uint(i)) != int(band))
            continue;
        const Guarded<IQNotchFilter>& bank = m_notches[i];
        bank.lock()->setNotchEnabled(id, enable);
        bank.lock()->setNotchFrequency(id, freq);
        bank.lock()->setNotchWidth(id, width);
    }
}
