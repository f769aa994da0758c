/*
 * Keeps the radio's settings as plain values and turns setter calls into change signals. Values of
 * one transceiver sit in m_trx and are reached through at(), which gives null for an unknown
 * index; shared values are plain members. The setters mostly go through a few templates that
 * differ in whether a repeated value is announced again. VFO and transmit state are held by the
 * RPX state instead, and its signals are passed on as the manager's own. The calls that describe
 * the radio size or clear the tables, so they belong before the settings are loaded.
 */
#include "Manager.h"

#include "HidControl.h"
#include "KeyControl.h"
#include "MixerControl.h"
#include "RpxManager.h"
#include "Stend.h"
#include "SyncControl.h"

// Starts with one transceiver, so the getters and setters work for index 0 before the radio is
// described. The lambdas are connected with this object as context, so Qt drops them when the
// manager is destroyed.
Manager::Manager()
{
    // Created before the stand, which takes it in its constructor.
    m_hid = new HidControl;
    m_stand = new Stend(m_hid, this);
    resetTables(1);
    // Until setTranceivers sizes it, the VOX-threshold table has a single entry.
    m_voxThreshold.assign(1, -40);

    Korvane::RpxTrxState* state = rpxState();
    // The preamplifier is mirrored both ways between the RPX state and the manager. Both
    // directions are direct connections, so each lambda runs inside the emit, in the emitting
    // thread, and the two sides agree by the time the setter returns.
    connect(
        state, &Korvane::RpxTrxState::preampChanged, this,
        [this](int value) {
            // In this mode the number is a level and not an index, so it goes out through the
            // other signal and m_preamp keeps its value.
            if (variablePreamp) {
                emit preampValueChanged(float(value));
                return;
            }
            // Ends the echo: setPreamp(2) stores 2 and emits, the lambda below passes 2 to the RPX
            // state, and if that reports 2 back it equals m_preamp and stops here. A negative
            // value is dropped before the cast would turn it into a huge index.
            if (value < 0 || uint(value) == m_preamp)
                return;
            // Stored before the emit, so a slot that calls preamp() gets the new index.
            m_preamp = uint(value);
            emit preampChanged(m_preamp);
        },
        Qt::DirectConnection);
    connect(
        this, &DeviceManagerAbstract::preampChanged, this,
        [this](uint index) {
            // With a variable preamplifier the index means nothing to the RPX state; the level
            // lambda below serves that mode.
            if (!variablePreamp)
                rpxState()->setPreamp(int(index));
        },
        Qt::DirectConnection);
    connect(
        this, &DeviceManagerAbstract::preampValueChanged, this,
        [this](float value) {
            // The cast cuts the fraction toward zero, so 9.7 becomes 9 and -9.7 becomes -9.
            if (variablePreamp)
                rpxState()->setPreamp(int(value));
        },
        Qt::DirectConnection);
    // The one source of vfoChanged in this code: setVfo emits nothing itself. The connection type
    // is the default one, so a change made in another thread is delivered later, through the
    // manager's event loop.
    connect(state, &Korvane::RpxTrxState::vfoChanged, this,
        [this](uint trx, uint channel, qlonglong hz) {
            emit vfoChanged(trx, channel, double(hz));
        });
    // In the same way moxChanged follows the RPX state, not the call of setMox.
    connect(state, &Korvane::RpxTrxState::trxChanged, this, &DeviceManagerAbstract::moxChanged);
}

Manager::~Manager()
{
    // The stand was built on m_hid, so it goes first.
    delete m_stand;
    delete m_hid; // stops the reader and closes an open stand
}

// Helpers

template <typename T>
void Manager::setTrxValue(uint tranceiver, T Transceiver::*field, T value, TrxSignal<T> changed)
{
    // Emits on a real change only, and sends the value as stored. An unknown transceiver stores
    // and emits nothing. Limits have to be applied by the caller, before the comparison.
    Transceiver* t = at(tranceiver);
    if (t && storeIfChanged(t->*field, value))
        emit(this->*changed)(tranceiver, t->*field);
}

template <typename T>
void Manager::storeTrxValue(uint tranceiver, T Transceiver::*field, T value, TrxSignal<T> changed)
{
    // Unlike setTrxValue this announces every call, even with the same value. Band, mode, AGC, IF
    // and VOX use it. A directly connected slot that sets the value again from the signal would
    // recurse, as nothing here stops a repeat.
    if (Transceiver* t = at(tranceiver)) {
        t->*field = value;
        emit(this->*changed)(tranceiver, t->*field);
    }
}

template <typename T>
T Manager::trxValue(uint tranceiver, T Transceiver::*field, T neutral) const
{
    // An index outside the table gives the caller's neutral value instead of an error, so a caller
    // can't tell it from a stored value that happens to be equal.
    const Transceiver* t = at(tranceiver);
    return t ? t->*field : neutral;
}

template <typename T>
void Manager::setShared(T& stored, T value, void (DeviceManagerAbstract::*changed)(T))
{
    // The counterpart of setTrxValue for values that all transceivers share. Slots get the stored
    // value, so a limit applied by the caller is visible to them.
    if (storeIfChanged(stored, value))
        emit(this->*changed)(stored);
}

// The pointer leads into m_trx, which resetTables assigns anew, so it must not be kept across a
// call of setTranceivers.
Manager::Transceiver* Manager::at(uint tranceiver)
{
    return tranceiver < m_trx.size() ? &m_trx[tranceiver] : nullptr;
}

const Manager::Transceiver* Manager::at(uint tranceiver) const
{
    return tranceiver < m_trx.size() ? &m_trx[tranceiver] : nullptr;
}

uint Manager::lastIndexLimit(uint index, uint count)
{
    // Zero is handled apart because count - 1 would wrap to the largest uint and let every index
    // through. With a count of 3, index 5 becomes 2 and index 1 stays 1.
    return count == 0 ? 0 : qMin(index, count - 1);
}

// Puts the tables and the root corrections back to their defaults without a signal, so listeners
// have to read the values again. Shared settings such as the volumes, the antennas and the
// compressor level are left alone.
void Manager::resetTables(uint count)
{
    m_comp = false;
    // This size is fixed and does not follow 'count'.
    m_voxThreshold.assign(voxThresholdEntries, -40);
    m_trx.assign(count, Transceiver{});
    rebuildExtCtrlTables();
    // Sized by the band count in force now; setBands builds it again when that changes.
    m_rootPowerCorrection = QVector<double>(int(m_bands), 0.4);
    m_rootFreqCorrection = 0.0;
    m_rootPreampCorrection.fill(0.0);
    m_rootOF.fill(2.5);
    m_spectrumFreq.clear();
    m_spectrumAmplitude.clear();
}

// Makes one row per band and one flag per control bit, all off. Earlier states are lost and no
// signal tells of it.
void Manager::rebuildExtCtrlTables()
{
    m_extCtrlRx.assign(m_bands, std::vector<bool>(m_extCtrlBitCount, false));
    m_extCtrlTx.assign(m_bands, std::vector<bool>(m_extCtrlBitCount, false));
}

// Plain operations and links

void Manager::setRemoteDevice(bool state) { emit remoteDeviceChanged(state); }
void Manager::onRemoteDeviceChanged(bool state) { emit remoteDeviceChanged(state); }

QStringList Manager::hidDeviceList() { return m_hid->enumerate(); }

// Closing ignores the index and reports success; opening returns what the HID control answers.
bool Manager::openHidDevice(bool open, int index)
{
    if (open)
        return m_hid->openDevice(index); // an index outside the list is refused
    m_hid->closeDevice();
    return true;
}

// Stays owned by the manager, whose destructor deletes it.
StendAbstract* Manager::stand() { return m_stand; }

// Does nothing while there is no mixer control. The index is cast to the mode as it is, so its
// range is the caller's concern.
void Manager::setMixerMode(int index)
{
    if (mixerControl)
        mixerControl->setMode(MixerControl::MixerMode(index));
}

// A newly attached control gets the present RIT and XIT states at once, since setRit and setXit
// tell it of later changes only. Null detaches the control.
void Manager::setKeyControl(KeyControl* key)
{
    m_keyControl = key;
    if (!key)
        return;
    // The key control is served for transceivers 0 and 1, the same limit that setRit and setXit
    // apply.
    for (uint t = 0; t < qMin(m_tranceivers, 2u); ++t) {
        key->setRit(t, rit(t));
        key->setXit(t, xit(t));
    }
}
KeyControl* Manager::getKeyControl() { return m_keyControl; }
void Manager::setKnobControl(KnobControl* p) { m_knobControl = p; }
KnobControl* Manager::getKnobControl() { return m_knobControl; }

// Description of the radio

void Manager::setTranceivers(uint value)
{
    m_tranceivers = value;
    if (m_activeTranceivers > value)
        m_activeTranceivers = value;
    resetTables(value);
}
uint Manager::tranceivers() { return m_tranceivers; }

// The antenna counts limit later selections; a selection already stored is not touched when its
// count changes.
void Manager::setRxAntCount(uint value) { m_rxAntCount = value; }
uint Manager::rxAntCount() { return m_rxAntCount; }
void Manager::setTxAntCount(uint value) { m_txAntCount = value; }
uint Manager::txAntCount() { return m_txAntCount; }
void Manager::setVhfRxAntCount(uint value) { m_rxVhfAntCount = value; }
uint Manager::rxVhfAntCount() { return m_rxVhfAntCount; }
void Manager::setVhfTxAntCount(uint value) { m_txVhfAntCount = value; }
uint Manager::txVhfAntCount() { return m_txVhfAntCount; }
void Manager::setPreampCount(uint value) { m_preampCount = value; }
uint Manager::preampCount() { return m_preampCount; }

// Drops the power corrections back to 0.4 and clears the external control tables, since both are
// laid out by band. Load those values after this call.
void Manager::setBands(uint value)
{
    m_bands = value;
    m_rootPowerCorrection = QVector<double>(int(value), 0.4);
    rebuildExtCtrlTables();
}
uint Manager::bands() { return m_bands; }

// Bounds setAgc, which drops every index while the count is 0.
void Manager::setAgcCount(uint value) { m_agcCount = value; }
uint Manager::agcCount() { return m_agcCount; }
void Manager::setSampleRateCount(uint value) { m_sampleRateCount = value; }
uint Manager::sampleRateCount() { return m_sampleRateCount; }
void Manager::setSampleRateList(QList<double> list) { m_sampleRates = list; }
double Manager::sampleRateValue(uint index)
{
    // An index past the end of the list gives 0.0, which callers have to treat as no rate.
    return index < uint(m_sampleRates.size()) ? m_sampleRates.at(int(index)) : 0.0;
}

// The rows change their width, so both tables are rebuilt with all bits off; set the bits after
// this call.
void Manager::setExtCtrlBitCount(uint value)
{
    m_extCtrlBitCount = value;
    rebuildExtCtrlTables();
}
uint Manager::extCtrlBitCount() { return m_extCtrlBitCount; }

void Manager::setMicCount(uint value)
{
    m_micCount = value;
    for (uint i = 0; i < m_trx.size(); ++i) {
        // A transceiver whose microphone no longer exists falls back to 0 and is announced. With a
        // new count of 2, id 3 is reset while ids 0 and 1 stay. The test against 0 avoids
        // announcing a fallback that changes nothing when the count is 0.
        if (m_trx[i].micId >= value && m_trx[i].micId != 0) {
            m_trx[i].micId = 0;
            emit micIdChanged(i, 0);
        }
    }
}
uint Manager::micCount() { return m_micCount; }
uint Manager::modes() { return modeCount; }

// Shared settings

void Manager::setActiveTranceivers(uint value)
{
    // A count out of range is refused, not limited: with two transceivers, a request for 3 leaves
    // the old count in place. Zero is refused too.
    if (value == 0 || value > m_tranceivers || value == m_activeTranceivers)
        return;
    m_activeTranceivers = value;
    emit activeTranceiverChanged(m_activeTranceivers);
}
uint Manager::activeTranceivers() { return m_activeTranceivers; }

// The RPX state learns of the index through the constructor's connection to preampChanged, so no
// direct call is needed here.
void Manager::setPreamp(uint index)
{
    setShared(m_preamp, index, &DeviceManagerAbstract::preampChanged);
}
int Manager::preamp() { return int(m_preamp); }

void Manager::setMonVolume(double value)
{
    // Limited before the comparison, so a request for 1.5 while 1.0 is stored counts as no change
    // and emits nothing.
    setShared(m_monVolume, qBound(0.0, value, 1.0), &DeviceManagerAbstract::monVolumeChanged);
}
double Manager::monVolume() { return m_monVolume; }
void Manager::setMainVolume(double value)
{
    setShared(m_mainVolume, qBound(-60.0, value, 0.0), &DeviceManagerAbstract::mainVolumeChanged);
}
double Manager::mainVolume() { return m_mainVolume; }

// The thresholds compare the requested value, then store it limited.
void Manager::setNb1Threshold(double state)
{
    // Because the raw request is compared, a value beyond the limit is announced each time: 25 is
    // stored as 20, and the next 25 differs from 20 and emits 20 again.
    if (qFuzzyCompare(m_nb1Threshold, state))
        return;
    m_nb1Threshold = qBound(0.01, state, 20.0);
    emit nb1ThresholdChanged(m_nb1Threshold);
}
double Manager::nb1Threshold() { return m_nb1Threshold; }
void Manager::setNb2Threshold(double state)
{
    if (qFuzzyCompare(m_nb2Threshold, state))
        return;
    m_nb2Threshold = qBound(0.01, state, 20.0);
    emit nb2ThresholdChanged(m_nb2Threshold);
}
double Manager::nb2Threshold() { return m_nb2Threshold; }

void Manager::setMainMute(bool state)
{
    setShared(m_mainMute, state, &DeviceManagerAbstract::mainMuteChanged);
}
bool Manager::mainMute() { return m_mainMute; }
void Manager::setMon(bool state) { setShared(m_mon, state, &DeviceManagerAbstract::monChanged); }
bool Manager::mon() { return m_mon; }
// Announced on every call, unlike setMon, and so is the voice recorder's monitor below.
void Manager::setMonVac(bool state)
{
    m_monVac = state;
    emit monVacChanged(m_monVac);
}
bool Manager::monVac() { return m_monVac; }
void Manager::setMonVoiceRecorder(bool state)
{
    m_monVoiceRecorder = state;
    emit monVoiceChanged(m_monVoiceRecorder);
}
bool Manager::monVoiceRecorder() { return m_monVoiceRecorder; }
void Manager::setExtCtrlEnable(bool enable)
{
    setShared(m_extCtrlEnable, enable, &DeviceManagerAbstract::extCtrlEnableChanged);
}
bool Manager::extCtrlEnable() { return m_extCtrlEnable; }

void Manager::setExtCtrlRX(uint band, uint bit_index, bool enable)
{
    // The band has to be tested first, because the other two conditions index the row of that
    // band. Unknown positions and unchanged bits leave without a signal.
    if (band >= m_extCtrlRx.size() || bit_index >= m_extCtrlRx[band].size()
        || m_extCtrlRx[band][bit_index] == enable)
        return;
    m_extCtrlRx[band][bit_index] = enable;
    emit extCtrlStateChangedRX(band, bit_index, enable);
}
bool Manager::extCtrlRX(uint band, uint bit_index)
{
    // Positions outside the table read as off.
    return band < m_extCtrlRx.size() && bit_index < m_extCtrlRx[band].size()
        && m_extCtrlRx[band][bit_index];
}
void Manager::setExtCtrlTX(uint band, uint bit_index, bool enable)
{
    // Transmit bits have a table of their own, with the same checks in the same order as for
    // receive.
    if (band >= m_extCtrlTx.size() || bit_index >= m_extCtrlTx[band].size()
        || m_extCtrlTx[band][bit_index] == enable)
        return;
    m_extCtrlTx[band][bit_index] = enable;
    emit extCtrlStateChangedTX(band, bit_index, enable);
}
bool Manager::extCtrlTX(uint band, uint bit_index)
{
    return band < m_extCtrlTx.size() && bit_index < m_extCtrlTx[band].size()
        && m_extCtrlTx[band][bit_index];
}

void Manager::setRxAnt(bool state)
{
    setShared(m_rxAnt, state, &DeviceManagerAbstract::rxAntChanged);
}
bool Manager::rxAnt() { return m_rxAnt; }

// Antenna selectors store at most the last antenna but announce the requested index.
void Manager::setRxAntSw(uint index)
{
    // With two antennas, index 5 stores 1 and announces 5; a second call with 5 stores nothing new
    // and stays silent. A slot that needs the antenna in force has to call rxAntSw().
    if (storeIfChanged(m_rxAntSw, lastIndexLimit(index, m_rxAntCount)))
        emit rxAntSwChanged(index);
}
uint Manager::rxAntSw() { return m_rxAntSw; }
void Manager::setRxOnlyAntSw(uint index)
{
    // Shares the receive antenna count with the selector above, but keeps its own selection.
    if (storeIfChanged(m_rxOnlyAntSw, lastIndexLimit(index, m_rxAntCount)))
        emit rxOnlyAntSwChanged(index);
}
uint Manager::rxOnlyAntSw() { return m_rxOnlyAntSw; }
void Manager::setRxVhfAntSw(uint index)
{
    if (storeIfChanged(m_rxVhfAntSw, lastIndexLimit(index, m_rxVhfAntCount)))
        emit rxVhfAntSwChanged(index);
}
uint Manager::rxVhfAntSw() { return m_rxVhfAntSw; }
void Manager::setTxAntSw(uint index)
{
    if (storeIfChanged(m_txAntSw, lastIndexLimit(index, m_txAntCount)))
        emit txAntSwChanged(index);
}
uint Manager::txAntSw() { return m_txAntSw; }
void Manager::setTxVhfAntSw(uint index)
{
    if (storeIfChanged(m_txVhfAntSw, lastIndexLimit(index, m_txVhfAntCount)))
        emit txVhfAntSwChanged(index);
}
uint Manager::txVhfAntSw() { return m_txVhfAntSw; }

// No selector moves here; a listener has to take the step and store it through the setter.
void Manager::increaseRxAnt() { emit increaseRxAntChanged(); }
void Manager::increaseTxAnt() { emit increaseTxAntChanged(); }

void Manager::setWideFilter(bool enable)
{
    setShared(m_wideFilter, enable, &DeviceManagerAbstract::wideFilterChanged);
}
bool Manager::wideFilter() { return m_wideFilter; }
void Manager::setWideFilterAuto(bool enable)
{
    setShared(m_wideFilterAuto, enable, &DeviceManagerAbstract::wideFilterAutoChanged);
}
bool Manager::wideFilterAuto() { return m_wideFilterAuto; }
void Manager::setVhfLna(bool enable)
{
    setShared(m_vhfLna, enable, &DeviceManagerAbstract::vhfLnaChanged);
}
bool Manager::vhfLna() { return m_vhfLna; }
void Manager::setExternalReference(bool enable)
{
    setShared(m_externalReference, enable, &DeviceManagerAbstract::externalReferenceChanged);
}
bool Manager::externalReference() { return m_externalReference; }

// Here the limited index is both stored and announced, unlike with the antenna selectors. The
// limit is the count from setSampleRateCount, not the length of the rate list.
void Manager::setSampleRateIndex(uint index)
{
    setShared(m_sampleRateIndex, lastIndexLimit(index, m_sampleRateCount),
        &DeviceManagerAbstract::sampleRateIndexChanged);
}
uint Manager::sampleRateIndex() { return m_sampleRateIndex; }

void Manager::setDisableAudio(bool enable)
{
    setShared(m_disableAudio, enable, &DeviceManagerAbstract::disableAudioChanged);
}
bool Manager::disableAudio() { return m_disableAudio; }
void Manager::setComp(bool enable)
{
    setShared(m_comp, enable, &DeviceManagerAbstract::compChanged);
}
bool Manager::comp() { return m_comp; }
// Stored as given; this setter and the VOX timeout apply no limits.
void Manager::setCompLevel(double value)
{
    setShared(m_compLevel, value, &DeviceManagerAbstract::compLevelChanged);
}
double Manager::compLevel() { return m_compLevel; }
void Manager::setVoxTimeout(int value)
{
    setShared(m_voxTimeout, value, &DeviceManagerAbstract::voxTimeoutChanged);
}
int Manager::voxTimeout() { return m_voxTimeout; }
void Manager::setPA(bool state) { setShared(m_pa, state, &DeviceManagerAbstract::paChanged); }
bool Manager::pa() { return m_pa; }

// Per-transceiver settings

void Manager::setBand(uint tranceiver, uint index)
{
    // A band the radio lacks is dropped, not moved to the last one. An accepted band is announced
    // even if it is the current one.
    if (index < m_bands)
        storeTrxValue(tranceiver, &Transceiver::band, index, &DeviceManagerAbstract::bandChanged);
}
// An unknown transceiver gives -1, which no stored band index is meant to equal; mode() and agc()
// do the same.
int Manager::band(uint tranceiver) { return at(tranceiver) ? int(at(tranceiver)->band) : -1; }

// The sync call comes before the store, so mode() still returns the old mode while it runs.
void Manager::setMode(uint tranceiver, uint index)
{
    // Instance sync hears of every mode change, whatever the manager makes of it.
    if (SyncControl* sync = SyncControl::instance())
        sync->setModulation(int(tranceiver), int(index));
    if (index < modeCount)
        storeTrxValue(tranceiver, &Transceiver::mode, index, &DeviceManagerAbstract::modeChanged);
}
int Manager::mode(uint tranceiver) { return at(tranceiver) ? int(at(tranceiver)->mode) : -1; }

void Manager::setAgc(uint tranceiver, uint index)
{
    // Checked against the count from setAgcCount, so that has to be set first.
    if (index < m_agcCount)
        storeTrxValue(tranceiver, &Transceiver::agc, index, &DeviceManagerAbstract::agcChanged);
}
int Manager::agc(uint tranceiver) { return at(tranceiver) ? int(at(tranceiver)->agc) : -1; }

void Manager::setRf(uint tranceiver, double value)
{
    // The limit comes before the comparison: 150 is stored as 120, and a second 150 emits nothing.
    // Drive, tone drive and microphone gain work the same way with their own ranges.
    setTrxValue(tranceiver, &Transceiver::rf, qBound(-20.0, value, 120.0),
        &DeviceManagerAbstract::rfChanged);
}
double Manager::rf(uint tranceiver) { return trxValue(tranceiver, &Transceiver::rf); }
void Manager::setDrive(uint tranceiver, double value)
{
    setTrxValue(tranceiver, &Transceiver::drive, qBound(0.0, value, 1.0),
        &DeviceManagerAbstract::driveChanged);
}
double Manager::drive(uint tranceiver) { return trxValue(tranceiver, &Transceiver::drive); }
void Manager::setToneDrive(uint tranceiver, double value)
{
    setTrxValue(tranceiver, &Transceiver::toneDrive, qBound(0.0, value, 1.0),
        &DeviceManagerAbstract::toneDriveChanged);
}
double Manager::toneDrive(uint tranceiver) { return trxValue(tranceiver, &Transceiver::toneDrive); }
void Manager::setMicGain(uint tranceiver, double value)
{
    setTrxValue(tranceiver, &Transceiver::micGain, qBound(0.0, value, 70.0),
        &DeviceManagerAbstract::micGainChanged);
}
double Manager::micGain(uint tranceiver) { return trxValue(tranceiver, &Transceiver::micGain); }

void Manager::setVolume(uint tranceiver, uint channel, double value)
{
    Transceiver* t = at(tranceiver);
    // The order matters: the transceiver and the channel (0 or 1) are checked before the value is
    // written through them.
    if (!t || channel > 1 || !storeIfChanged(t->volume[channel], qBound(-60.0, value, 0.0)))
        return;
    emit volumeChanged(tranceiver, channel, t->volume[channel]);
}
double Manager::volume(uint tranceiver, uint channel)
{
    const Transceiver* t = at(tranceiver);
    return t && channel < 2 ? t->volume[channel] : 0.0;
}

// One balance per transceiver; the channel is only announced.
void Manager::setBalance(uint tranceiver, uint channel, double value)
{
    // A repeated balance is announced again, because the channel in the signal may differ although
    // the stored value does not.
    if (Transceiver* t = at(tranceiver)) {
        t->balance = qBound(-40.0, value, 40.0);
        emit balanceChanged(tranceiver, channel, t->balance);
    }
}
double Manager::balance(uint tranceiver, uint channel)
{
    // Both channels read the same balance, as just one is stored.
    Q_UNUSED(channel)
    return trxValue(tranceiver, &Transceiver::balance);
}

void Manager::setFilter(uint tranceiver, double low, double high)
{
    Transceiver* t = at(tranceiver);
    // Skipped only when both edges are unchanged; moving one edge is enough to store and announce
    // the pair.
    if (!t || (sameValue(t->lowFilter, low) && sameValue(t->highFilter, high)))
        return;
    // Both edges are stored before the single signal, so a slot never reads a new low edge with an
    // old high one.
    t->lowFilter = low;
    t->highFilter = high;
    emit bandFilterChanged(tranceiver, low, high);
}
double Manager::lowFilter(uint tranceiver) { return trxValue(tranceiver, &Transceiver::lowFilter); }
double Manager::highFilter(uint tranceiver)
{
    return trxValue(tranceiver, &Transceiver::highFilter);
}

// The VFO lives in the RPX state; a value without a 64-bit hertz equivalent is refused.
void Manager::setVfo(uint tranceiver, uint channel, double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    // The upper end is exclusive because 2^63 itself does not fit into a qint64, while -2^63 does;
    // casting a value outside would be undefined.
    if (!(value >= -limit && value < limit))
        return;
    // The cast drops the part below one hertz: 7100000.9 becomes 7100000. Listeners hear of it
    // when the RPX state reports the change.
    rpxState()->setVfo(tranceiver, channel, qint64(value));
}
double Manager::vfo(uint tranceiver, uint channel) { return rpxState()->vfo(tranceiver, channel); }

void Manager::setOsc(uint tranceiver, double value)
{
    setTrxValue(tranceiver, &Transceiver::osc, value, &DeviceManagerAbstract::oscChanged);
}
double Manager::osc(uint tranceiver) { return trxValue(tranceiver, &Transceiver::osc); }
// Announced on every call, unlike the oscillator above, so listeners are told even when the IF
// stays the same.
void Manager::setRxIF(uint tranceiver, double value)
{
    storeTrxValue(tranceiver, &Transceiver::rxIF, value, &DeviceManagerAbstract::ifChanged);
}
double Manager::rxIF(uint tranceiver) { return trxValue(tranceiver, &Transceiver::rxIF); }

void Manager::setSplit(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::split, state, &DeviceManagerAbstract::splitChanged);
}
bool Manager::split(uint tranceiver) { return trxValue(tranceiver, &Transceiver::split); }
void Manager::setSubRx(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::subRx, state, &DeviceManagerAbstract::subRxChanged);
}
bool Manager::subRx(uint tranceiver) { return trxValue(tranceiver, &Transceiver::subRx); }
void Manager::setBin(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::bin, state, &DeviceManagerAbstract::binChanged);
}
bool Manager::bin(uint tranceiver) { return trxValue(tranceiver, &Transceiver::bin); }
void Manager::setNr(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::nr, state, &DeviceManagerAbstract::nrChanged);
}
bool Manager::nr(uint tranceiver) { return trxValue(tranceiver, &Transceiver::nr); }
void Manager::setAnf(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::anf, state, &DeviceManagerAbstract::anfChanged);
}
bool Manager::anf(uint tranceiver) { return trxValue(tranceiver, &Transceiver::anf); }

// Audio peak filter and DSE are not kept here: the call is only announced.
void Manager::setApf(uint tranceiver, bool state)
{
    // The index is checked though nothing is stored, so listeners get known transceivers only. The
    // state has to be taken from the signal, since apf() returns false whatever was set; DSE
    // follows the same pattern.
    if (at(tranceiver))
        emit apfChanged(tranceiver, state);
}
bool Manager::apf(uint) { return false; }
void Manager::setDse(uint tranceiver, bool state)
{
    if (at(tranceiver))
        emit dseChanged(tranceiver, state);
}
bool Manager::dse(uint) { return false; }

void Manager::setNb1(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::nb1, state, &DeviceManagerAbstract::nb1Changed);
}
bool Manager::nb1(uint tranceiver) { return trxValue(tranceiver, &Transceiver::nb1); }
void Manager::setNb2(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::nb2, state, &DeviceManagerAbstract::nb2Changed);
}
bool Manager::nb2(uint tranceiver) { return trxValue(tranceiver, &Transceiver::nb2); }
void Manager::setRxEq(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::rxEq, state, &DeviceManagerAbstract::rxEqChanged);
}
bool Manager::rxEq(uint tranceiver) { return trxValue(tranceiver, &Transceiver::rxEq); }
void Manager::setTxEq(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::txEq, state, &DeviceManagerAbstract::txEqChanged);
}
bool Manager::txEq(uint tranceiver) { return trxValue(tranceiver, &Transceiver::txEq); }

void Manager::setRxEqLevel(uint tranceiver, uint index, double level)
{
    Transceiver* t = at(tranceiver);
    // The index test guards the array access that follows it. Levels are held within -15 to 15, so
    // 20 is stored and announced as 15.
    if (t && index < eqBands && storeIfChanged(t->rxEqLevel[index], qBound(-15.0, level, 15.0)))
        emit rxEqLevelsChanged(tranceiver, index, t->rxEqLevel[index]);
}
double Manager::rxEqLevel(uint tranceiver, uint index)
{
    const Transceiver* t = at(tranceiver);
    return t && index < eqBands ? t->rxEqLevel[index] : 0.0;
}
void Manager::setTxEqLevel(uint tranceiver, uint index, double level)
{
    Transceiver* t = at(tranceiver);
    // The transmit levels are separate from the receive ones but keep the same range and checks.
    if (t && index < eqBands && storeIfChanged(t->txEqLevel[index], qBound(-15.0, level, 15.0)))
        emit txEqLevelsChanged(tranceiver, index, t->txEqLevel[index]);
}
double Manager::txEqLevel(uint tranceiver, uint index)
{
    const Transceiver* t = at(tranceiver);
    return t && index < eqBands ? t->txEqLevel[index] : 0.0;
}

void Manager::setMute(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::mute, state, &DeviceManagerAbstract::muteChanged);
}
bool Manager::mute(uint tranceiver) { return trxValue(tranceiver, &Transceiver::mute); }
void Manager::setVacEnable(uint tranceiver, bool enable)
{
    setTrxValue(tranceiver, &Transceiver::vac, enable, &DeviceManagerAbstract::vacEnableChanged);
}
bool Manager::vacEnable(uint tranceiver) { return trxValue(tranceiver, &Transceiver::vac); }
void Manager::setCatEnable(uint tranceiver, bool enable)
{
    setTrxValue(tranceiver, &Transceiver::cat, enable, &DeviceManagerAbstract::catEnableChanged);
}
bool Manager::catEnable(uint tranceiver) { return trxValue(tranceiver, &Transceiver::cat); }

// Transmission lives in the RPX state.
void Manager::setMox(uint tranceiver, bool state)
{
    // Nothing is stored or emitted here; moxChanged comes when the RPX state reports the switch.
    // The check uses the transceiver count, as m_trx plays no part in transmission.
    if (tranceiver < m_tranceivers)
        rpxState()->setTrx(tranceiver, state);
}
bool Manager::mox(uint tranceiver)
{
    // The index is tested first, so the RPX state is not asked about a transceiver the radio
    // lacks.
    return tranceiver < m_tranceivers && rpxState()->trx(tranceiver);
}

void Manager::setTone(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::tone, state, &DeviceManagerAbstract::toneChanged);
}
bool Manager::tone(uint tranceiver) { return trxValue(tranceiver, &Transceiver::tone); }

// The three VFO copy and swap calls just pass the request on; the frequencies change when a
// listener carries it out.
void Manager::setVfoaToVfob(uint tranceiver) { emit vfoaToVfob(tranceiver); }
void Manager::setVfobToVfoa(uint tranceiver) { emit vfobToVfoa(tranceiver); }
void Manager::setVfoaSwapVfob(uint tranceiver) { emit vfoaSwapVfob(tranceiver); }

void Manager::setLock(uint tranceiver, bool state)
{
    setTrxValue(tranceiver, &Transceiver::lock, state, &DeviceManagerAbstract::lockChanged);
}
bool Manager::lock(uint tranceiver) { return trxValue(tranceiver, &Transceiver::lock); }

// Does not use setTrxValue because the key control has to be told between the store and the
// signal; slots then find the manager and the control in agreement. A repeated state reaches
// neither.
void Manager::setRit(uint tranceiver, bool enable)
{
    Transceiver* t = at(tranceiver);
    if (!t || !storeIfChanged(t->rit, enable))
        return;
    if (m_keyControl && tranceiver < 2)
        m_keyControl->setRit(tranceiver, enable);
    emit ritChanged(tranceiver, enable);
}
bool Manager::rit(uint tranceiver) { return trxValue(tranceiver, &Transceiver::rit); }
void Manager::setRitOffset(uint tranceiver, double value)
{
    setTrxValue(
        tranceiver, &Transceiver::ritOffset, value, &DeviceManagerAbstract::ritOffsetChanged);
}
double Manager::ritOffset(uint tranceiver) { return trxValue(tranceiver, &Transceiver::ritOffset); }
void Manager::ritReset(uint) { }
void Manager::setXit(uint tranceiver, bool enable)
{
    Transceiver* t = at(tranceiver);
    if (!t || !storeIfChanged(t->xit, enable))
        return;
    // The same order and the same limit to the first two transceivers as in setRit.
    if (m_keyControl && tranceiver < 2)
        m_keyControl->setXit(tranceiver, enable);
    emit xitChanged(tranceiver, enable);
}
bool Manager::xit(uint tranceiver) { return trxValue(tranceiver, &Transceiver::xit); }
void Manager::setXitOffset(uint tranceiver, double value)
{
    setTrxValue(
        tranceiver, &Transceiver::xitOffset, value, &DeviceManagerAbstract::xitOffsetChanged);
}
double Manager::xitOffset(uint tranceiver) { return trxValue(tranceiver, &Transceiver::xitOffset); }
void Manager::xitReset() { }

void Manager::setSql(uint tranceiver, bool enable)
{
    setTrxValue(tranceiver, &Transceiver::sql, enable, &DeviceManagerAbstract::sqlChanged);
}
bool Manager::sql(uint tranceiver) { return trxValue(tranceiver, &Transceiver::sql); }
void Manager::setSqlLevel(uint tranceiver, double value)
{
    setTrxValue(tranceiver, &Transceiver::sqlLevel, value, &DeviceManagerAbstract::sqlLevelChanged);
}
double Manager::sqlLevel(uint tranceiver)
{
    // An unknown transceiver reads as -120 here, not as the 0 most other getters give.
    return trxValue(tranceiver, &Transceiver::sqlLevel, -120.0);
}

void Manager::setVox(uint tranceiver, bool enable)
{
    // Every call is announced, also one that repeats the state.
    storeTrxValue(tranceiver, &Transceiver::vox, enable, &DeviceManagerAbstract::voxChanged);
}
bool Manager::vox(uint tranceiver) { return trxValue(tranceiver, &Transceiver::vox); }

// The VOX-threshold table is indexed by its own size, not by the transceiver count.
void Manager::setVoxThreshold(uint tranceiver, int value)
{
    // Until setTranceivers runs the table has one entry, so transceiver 1 is refused; afterwards
    // it has voxThresholdEntries of them, whatever the transceiver count.
    if (tranceiver >= m_voxThreshold.size() || m_voxThreshold[tranceiver] == value)
        return;
    m_voxThreshold[tranceiver] = value;
    emit voxThresholdChanged(tranceiver, value);
}
int Manager::voxThreshold(uint tranceiver)
{
    // Outside the table the answer is 0, which differs from the -40 an untouched entry holds.
    return tranceiver < m_voxThreshold.size() ? m_voxThreshold[tranceiver] : 0;
}

void Manager::setVfoStepId(uint tranceiver, uint index)
{
    setTrxValue(
        tranceiver, &Transceiver::vfoStepId, index, &DeviceManagerAbstract::vfoStepIdChanged);
}
uint Manager::vfoStepId(uint tranceiver) { return trxValue(tranceiver, &Transceiver::vfoStepId); }
void Manager::setMicId(uint tranceiver, uint index)
{
    setTrxValue(tranceiver, &Transceiver::micId, index, &DeviceManagerAbstract::micIdChanged);
}
uint Manager::micId(uint tranceiver) { return trxValue(tranceiver, &Transceiver::micId); }

// Test stand, meters and sensors

bool Manager::pbPTT() { return false; }
bool Manager::pbMH31() { return false; }
bool Manager::pbDASH() { return false; }
bool Manager::pbDOT() { return false; }
double Manager::sensorTemperature() { return 0.0; }
double Manager::sensorUpit() { return 0.0; }
double Manager::sensorPower() { return 0.0; }
double Manager::sensorSWR() { return 0.0; }
double Manager::sensorMicMeter() { return 0.0; }

void Manager::setSMeter(uint tranceiver, uint channel, double value)
{
    // Stored without a signal, so a display has to poll sensorSMeter. Unknown transceivers and
    // channels above 1 are ignored.
    if (Transceiver* t = at(tranceiver); t && channel < 2)
        t->sMeter[channel] = value;
}
double Manager::sensorSMeter(uint tranceiver, uint channel)
{
    const Transceiver* t = at(tranceiver);
    return t && channel < 2 ? t->sMeter[channel] : 0.0;
}
// The power reading goes straight to the test stand; the transceiver and the channel are not used,
// so the last call wins.
void Manager::setPowerMeter(uint, uint, double value) { m_stand->setPwr(value); }
void Manager::setSwrMeter(uint, uint, double) { }
void Manager::setMicMeter(uint, uint, double) { }

// Calibration

void Manager::userCalibrationRead() { }
void Manager::userCalibrationWrite() { }
void Manager::userCalibrationDefault() { }
void Manager::setUserPowerCorrection(uint, double) { }
double Manager::userPowerCorrection(uint) { return 0.0; }
void Manager::setUserFreqCorrection(double) { }
double Manager::userFreqCorrection() { return 0.0; }

// Reading and writing the root coefficients is left to the listeners of these signals; the manager
// changes none of its values here.
void Manager::rootCalibrationRead() { emit readRootCoeffChanged(); }
void Manager::rootCalibrationWrite() { emit writeRootCoeffChanged(); }
void Manager::rootCalibrationDefault() { }

void Manager::setRootPowerCorrection(uint band, double value)
{
    // The element is read for the signal only after storeIfChangedAt has reported a change at that
    // index.
    if (storeIfChangedAt(m_rootPowerCorrection, band, value))
        emit rootPowerCorrectionChanged(band, m_rootPowerCorrection[int(band)]);
}
double Manager::rootPowerCorrection(uint band) { return valueAt(m_rootPowerCorrection, band); }
void Manager::setRootFreqCorrection(double value)
{
    setShared(m_rootFreqCorrection, value, &DeviceManagerAbstract::rootFreqCorrectionChanged);
}
double Manager::rootFreqCorrection() { return m_rootFreqCorrection; }

// One entry per preamplifier step for all bands; the band is only announced.
void Manager::setRootPreampCorrection(uint band, uint index, double value)
{
    // The index alone picks the entry, so a value set for one band replaces the one set for
    // another: band 0 and band 5 with index 1 share an entry.
    if (storeIfChangedAt(m_rootPreampCorrection, index, value))
        emit rootPreampCorrectionChanged(band, index, m_rootPreampCorrection[index]);
}
double Manager::rootPreampCorrection(uint, uint index)
{
    return valueAt(m_rootPreampCorrection, index);
}
void Manager::setRootOF(uint index, double value)
{
    // The entries start at 2.5 and return to it on every resetTables.
    if (storeIfChangedAt(m_rootOF, index, value))
        emit rootOfChanged(index, m_rootOF[index]);
}
double Manager::rootOF(uint index) { return valueAt(m_rootOF, index); }

// Spectrum maximum

void Manager::findMaximum(int receiver) { emit signalfindMaximum(receiver); }

// Replaces the previous result completely, so empty input leaves both getters empty. The arguments
// are read and not changed. Each vector is copied at its own length; a caller pairing frequencies
// with amplitudes relies on x and y being equally long.
void Manager::setSpectrumMaxVector(QVector<float>& x, QVector<float>& y)
{
    m_spectrumFreq.clear();
    m_spectrumAmplitude.clear();
    for (float v : x)
        m_spectrumFreq.append(double(v));
    for (float v : y)
        m_spectrumAmplitude.append(double(v));
}
// Returned by value, so a caller's vector does not change when the next result arrives.
QVector<double> Manager::getFreqVector() { return m_spectrumFreq; }
QVector<double> Manager::getAmplitudeVector() { return m_spectrumAmplitude; }
