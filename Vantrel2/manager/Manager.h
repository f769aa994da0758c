/*
 * Holds radio settings in memory behind the DeviceManagerAbstract interface and reports changes
 * through signals declared in that base class. Values that differ between transceivers sit in a
 * table of Transceiver records, while radio-wide ones are plain members. Private templates tie the
 * two sides together: each takes the storage to write, the new value and the signal that carries
 * it. Counts such as transceivers, bands and antennas bound the indexes passed to the accessors,
 * so the tables have to be sized before a lookup can find an entry.
 */
#pragma once

#include "DeviceManagerAbstract.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVector>

#include <array>
#include <vector>

// Forward declarations are enough for the pointers held below. Code that deletes one of these
// objects or converts a Stend pointer to StendAbstract needs the full class definition.
class HidControl;
class MixerControl;
class Stend;

// The program's device manager: the radio's description and every transceiver's settings. VFO,
// transmit and preamplifier state live in the RPX state mirror and are read and written there.
class Manager : public DeviceManagerAbstract
{
    Q_OBJECT

public:
    // Modes are the one count here fixed at compile time with a reader, modes(), but no setter;
    // bands, AGC settings and antennas have counts that can be set at run time.
    static constexpr uint modeCount = 12;
    // Sizes both equaliser arrays in Transceiver, so valid band indexes run from 0 to 17.
    static constexpr uint eqBands = 18;
    static constexpr uint voxThresholdEntries = 10;
    // Length of one flat array, although the accessors address it by band and index. Each such
    // pair has to be reduced to a single position from 0 to 11.
    static constexpr uint rootPreampEntries = 12;
    static constexpr uint rootOfEntries = 4;

    Manager();
    ~Manager() override;

    void setRemoteDevice(bool state) override;
    QStringList hidDeviceList() override;
    bool openHidDevice(bool open, int index) override;

    // Stored directly by the main window; target of setMixerMode. Not owned.
    MixerControl* mixerControl = nullptr;
    // The main window's power button; null until the main window sets it. Not owned.
    QPointer<QAbstractButton> powerButton;

signals:
    // Carries a single bool, the same argument list as onRemoteDeviceChanged, so the two can be
    // connected directly.
    void remoteDeviceChanged(bool);

public slots:
    void onRemoteDeviceChanged(bool state);
    // Both vectors arrive as non-const references, which Qt cannot copy into a queued connection,
    // so this has to be reached by a direct call or a direct connection. The elements are float
    // while the stored spectrum is double, and QVector has no implicit conversion between the two,
    // so values must be converted one by one.
    void setSpectrumMaxVector(QVector<float>& x, QVector<float>& y);

    void setMixerMode(int index) override;
    // The caller gets a borrowed pointer; the stand object stays owned by this class and must not
    // be deleted outside it.
    StendAbstract* stand() override;
    void setKeyControl(KeyControl* key) override;
    KeyControl* getKeyControl() override;
    void setKnobControl(KnobControl* p) override;
    KnobControl* getKnobControl() override;
    void setTranceivers(uint value) override;
    uint tranceivers() override;
    void setRxAntCount(uint value) override;
    uint rxAntCount() override;
    void setTxAntCount(uint value) override;
    uint txAntCount() override;
    void setVhfRxAntCount(uint value) override;
    uint rxVhfAntCount() override;
    void setVhfTxAntCount(uint value) override;
    uint txVhfAntCount() override;
    void setPreampCount(uint value) override;
    uint preampCount() override;
    void setBands(uint value) override;
    uint bands() override;
    void setAgcCount(uint value) override;
    uint agcCount() override;
    void setSampleRateCount(uint value) override;
    uint sampleRateCount() override;
    void setSampleRateList(QList<double> list) override;
    double sampleRateValue(uint index) override;
    void setExtCtrlBitCount(uint value) override;
    uint extCtrlBitCount() override;
    void setActiveTranceivers(uint value) override;
    uint activeTranceivers() override;
    void setPreamp(uint index) override;
    int preamp() override;
    void setBand(uint tranceiver, uint index) override;
    int band(uint tranceiver) override;
    void setMode(uint tranceiver, uint index) override;
    int mode(uint tranceiver) override;
    uint modes() override;
    void setAgc(uint tranceiver, uint index) override;
    int agc(uint tranceiver) override;
    void setRf(uint tranceiver, double value) override;
    double rf(uint tranceiver) override;
    void setDrive(uint tranceiver, double value) override;
    double drive(uint tranceiver) override;
    void setToneDrive(uint tranceiver, double value) override;
    double toneDrive(uint tranceiver) override;
    void setMonVolume(double value) override;
    double monVolume() override;
    void setMicGain(uint tranceiver, double value) override;
    double micGain(uint tranceiver) override;
    void setMainVolume(double value) override;
    double mainVolume() override;
    // Transceiver keeps two volumes, so channel can only be 0 or 1. Indexing a std::array with
    // operator[] does no range check, which makes a check on channel necessary in addition to the
    // one on the transceiver index.
    void setVolume(uint tranceiver, uint channel, double value) override;
    double volume(uint tranceiver, uint channel) override;
    // Transceiver has a single balance field, so there is no separate stored value for each
    // channel.
    void setBalance(uint tranceiver, uint channel, double value) override;
    double balance(uint tranceiver, uint channel) override;
    // Both edges arrive in one call but live in two fields, lowFilter and highFilter. A helper
    // that takes one field pointer handles only one edge at a time.
    void setFilter(uint tranceiver, double low, double high) override;
    double lowFilter(uint tranceiver) override;
    double highFilter(uint tranceiver) override;
    void setVfo(uint tranceiver, uint channel, double value) override;
    double vfo(uint tranceiver, uint channel) override;
    void setOsc(uint tranceiver, double value) override;
    double osc(uint tranceiver) override;
    void setRxIF(uint tranceiver, double value) override;
    double rxIF(uint tranceiver) override;
    void setSplit(uint tranceiver, bool state) override;
    bool split(uint tranceiver) override;
    void setSubRx(uint tranceiver, bool state) override;
    bool subRx(uint tranceiver) override;
    void setBin(uint tranceiver, bool state) override;
    bool bin(uint tranceiver) override;
    void setNr(uint tranceiver, bool state) override;
    bool nr(uint tranceiver) override;
    void setAnf(uint tranceiver, bool state) override;
    bool anf(uint tranceiver) override;
    void setApf(uint tranceiver, bool state) override;
    bool apf(uint tranceiver) override;
    void setDse(uint tranceiver, bool state) override;
    bool dse(uint tranceiver) override;
    void setNb1(uint tranceiver, bool state) override;
    bool nb1(uint tranceiver) override;
    void setNb1Threshold(double state) override;
    double nb1Threshold() override;
    void setNb2(uint tranceiver, bool state) override;
    bool nb2(uint tranceiver) override;
    void setNb2Threshold(double state) override;
    double nb2Threshold() override;
    void setRxEq(uint tranceiver, bool state) override;
    bool rxEq(uint tranceiver) override;
    // Two indexes need checking: at() covers the transceiver, and index must be below eqBands. The
    // level is an array element, so a pointer to a Transceiver field of type double cannot select
    // it and the scalar helpers do not fit.
    void setRxEqLevel(uint tranceiver, uint index, double level) override;
    double rxEqLevel(uint tranceiver, uint index) override;
    void setTxEq(uint tranceiver, bool state) override;
    bool txEq(uint tranceiver) override;
    void setTxEqLevel(uint tranceiver, uint index, double level) override;
    double txEqLevel(uint tranceiver, uint index) override;
    void setMainMute(bool state) override;
    bool mainMute() override;
    void setMute(uint tranceiver, bool state) override;
    bool mute(uint tranceiver) override;
    void setMon(bool state) override;
    bool mon() override;
    void setMonVac(bool state) override;
    bool monVac() override;
    void setMonVoiceRecorder(bool state) override;
    bool monVoiceRecorder() override;
    void setExtCtrlEnable(bool enable) override;
    bool extCtrlEnable() override;
    // The flags live in nested vector<bool> tables. Its elements are packed bits reached through a
    // proxy object, so one cannot be bound to the bool reference that setShared expects.
    void setExtCtrlRX(uint band, uint bit_index, bool enable) override;
    bool extCtrlRX(uint band, uint bit_index) override;
    void setExtCtrlTX(uint band, uint bit_index, bool enable) override;
    bool extCtrlTX(uint band, uint bit_index) override;
    void setRxAnt(bool state) override;
    bool rxAnt() override;
    void setRxAntSw(uint index) override;
    uint rxAntSw() override;
    void setRxOnlyAntSw(uint index) override;
    uint rxOnlyAntSw() override;
    void setRxVhfAntSw(uint index) override;
    uint rxVhfAntSw() override;
    void setTxAntSw(uint index) override;
    uint txAntSw() override;
    void setTxVhfAntSw(uint index) override;
    uint txVhfAntSw() override;
    void increaseRxAnt() override;
    void increaseTxAnt() override;
    void setWideFilter(bool enable) override;
    bool wideFilter() override;
    void setWideFilterAuto(bool enable) override;
    bool wideFilterAuto() override;
    void setVhfLna(bool enable) override;
    bool vhfLna() override;
    void setExternalReference(bool enable) override;
    bool externalReference() override;
    void setSampleRateIndex(uint index) override;
    uint sampleRateIndex() override;
    void setDisableAudio(bool enable) override;
    bool disableAudio() override;
    void setVacEnable(uint tranceiver, bool enable) override;
    bool vacEnable(uint tranceiver) override;
    void setCatEnable(uint tranceiver, bool enable) override;
    bool catEnable(uint tranceiver) override;
    void setMox(uint tranceiver, bool state) override;
    bool mox(uint tranceiver) override;
    void setTone(uint tranceiver, bool state) override;
    bool tone(uint tranceiver) override;
    void setVfoaToVfob(uint tranceiver) override;
    void setVfobToVfoa(uint tranceiver) override;
    void setVfoaSwapVfob(uint tranceiver) override;
    void setLock(uint tranceiver, bool state) override;
    bool lock(uint tranceiver) override;
    bool pbPTT() override;
    bool pbMH31() override;
    bool pbDASH() override;
    bool pbDOT() override;
    double sensorTemperature() override;
    double sensorUpit() override;
    double sensorSMeter(uint tranceiver, uint channel) override;
    double sensorPower() override;
    double sensorSWR() override;
    double sensorMicMeter() override;
    void setSMeter(uint tranceiver, uint channel, double value) override;
    void setPowerMeter(uint tranceiver, uint channel, double value) override;
    void setSwrMeter(uint tranceiver, uint channel, double value) override;
    void setMicMeter(uint tranceiver, uint channel, double value) override;
    void setRit(uint tranceiver, bool enable) override;
    bool rit(uint tranceiver) override;
    void setRitOffset(uint tranceiver, double value) override;
    double ritOffset(uint tranceiver) override;
    void ritReset(uint tranceiver) override;
    void setXit(uint tranceiver, bool enable) override;
    bool xit(uint tranceiver) override;
    void setXitOffset(uint tranceiver, double value) override;
    double xitOffset(uint tranceiver) override;
    // Takes no transceiver, unlike ritReset, although xitOffset is stored for each one; the caller
    // cannot select which offset is meant.
    void xitReset() override;
    void setSql(uint tranceiver, bool enable) override;
    bool sql(uint tranceiver) override;
    void setSqlLevel(uint tranceiver, double value) override;
    double sqlLevel(uint tranceiver) override;
    // Compression has one switch and one level for the whole radio, whereas squelch keeps both in
    // each Transceiver.
    void setComp(bool enable) override;
    bool comp() override;
    void setCompLevel(double value) override;
    double compLevel() override;
    void setVox(uint tranceiver, bool enable) override;
    bool vox(uint tranceiver) override;
    // The threshold is kept in m_voxThreshold and not in Transceiver, so the trx helpers cannot
    // reach it and its index has to be checked against that vector.
    void setVoxThreshold(uint tranceiver, int value) override;
    int voxThreshold(uint tranceiver) override;
    void setVoxTimeout(int value) override;
    int voxTimeout() override;
    void setVfoStepId(uint tranceiver, uint index) override;
    uint vfoStepId(uint tranceiver) override;
    void setPA(bool state) override;
    bool pa() override;
    void userCalibrationRead() override;
    void userCalibrationWrite() override;
    void userCalibrationDefault() override;
    void setUserPowerCorrection(uint band, double value) override;
    double userPowerCorrection(uint band) override;
    void setUserFreqCorrection(double value) override;
    double userFreqCorrection() override;
    void rootCalibrationRead() override;
    void rootCalibrationWrite() override;
    void rootCalibrationDefault() override;
    void setRootPowerCorrection(uint band, double value) override;
    double rootPowerCorrection(uint band) override;
    void setRootFreqCorrection(double value) override;
    double rootFreqCorrection() override;
    void setRootPreampCorrection(uint band, uint index, double value) override;
    double rootPreampCorrection(uint band, uint index) override;
    void setRootOF(uint index, double value) override;
    double rootOF(uint index) override;
    void findMaximum(int receiver) override;
    // Returned by value, which is cheap because QVector shares its data until one side writes. The
    // caller's copy does not change when a later spectrum is stored.
    QVector<double> getFreqVector() override;
    QVector<double> getAmplitudeVector() override;
    void setMicCount(uint value) override;
    uint micCount() override;
    void setMicId(uint tranceiver, uint index) override;
    uint micId(uint tranceiver) override;

private:
    // The member initialisers are the starting settings: a newly created record has AGC 1, RF
    // 100.0 and a filter from 0.0 to 3000.0. A field added without an initialiser could hold an
    // indeterminate value in a default-initialised record.
    struct Transceiver
    {
        uint band = 0;
        uint mode = 0;
        uint agc = 1;
        double rf = 100.0;
        double drive = 0.0;
        double toneDrive = 0.0;
        double micGain = 0.0;
        // The empty braces set both channels to 0.0; without them a default-initialised record
        // would leave the elements indeterminate.
        std::array<double, 2> volume{};
        double balance = 0.0;
        double lowFilter = 0.0;
        double highFilter = 3000.0;
        double osc = 1800000.0;
        double rxIF = 0.0;
        bool split = false;
        bool subRx = false;
        bool bin = false;
        bool nr = false;
        bool anf = false;
        bool nb1 = false;
        bool nb2 = false;
        bool rxEq = false;
        bool txEq = false;
        bool mute = false;
        bool vac = false;
        bool cat = false;
        bool tone = false;
        bool lock = false;
        bool sql = false;
        bool rit = false;
        bool xit = false;
        bool vox = false;
        std::array<double, eqBands> rxEqLevel{};
        std::array<double, eqBands> txEqLevel{};
        double sqlLevel = -120.0;
        double ritOffset = 0.0;
        double xitOffset = 0.0;
        uint vfoStepId = 0;
        uint micId = 0;
        std::array<double, 2> sMeter{};
    };

    // Pointer to a base-class signal taking the transceiver index and the new value. T must match
    // the field exactly: &Transceiver::nr is a bool, so it pairs with a signal taking (uint,
    // bool).
    template <typename T>
    using TrxSignal = void (DeviceManagerAbstract::*)(uint, T);
    // Per-transceiver set-if-changed: ignores an index at or beyond the count.
    template <typename T>
    void setTrxValue(uint tranceiver, T Transceiver::*field, T value, TrxSignal<T> changed);
    // Per-transceiver store that announces every accepted call.
    template <typename T>
    void storeTrxValue(uint tranceiver, T Transceiver::*field, T value, TrxSignal<T> changed);
    // An index without an entry has no field to read, which is what neutral is for. It defaults to
    // T{}, giving false for a bool and 0.0 for a double; pass another value where zero would
    // mislead, as with sqlLevel, which starts at -120.0.
    template <typename T>
    T trxValue(uint tranceiver, T Transceiver::*field, T neutral = T{}) const;
    // Takes the member by reference and writes it in place. The signal has no transceiver
    // argument, so this suits only radio-wide values such as m_mon or m_compLevel.
    template <typename T>
    void setShared(T& stored, T value, void (DeviceManagerAbstract::*changed)(T));

    // Resets every per-transceiver, per-band and calibration table for 'count' transceivers.
    void resetTables(uint count);
    // Takes no sizes, so the counts it depends on must be stored before it is called.
    void rebuildExtCtrlTables();
    // The transceiver's entry, or null for an index at or beyond the count.
    Transceiver* at(uint tranceiver);
    // Lets const members such as trxValue look up an entry without being able to change it.
    const Transceiver* at(uint tranceiver) const;
    // Clamps an antenna or sample-rate index to the last entry of a list of 'count' entries.
    static uint lastIndexLimit(uint index, uint count);

    // Null until setKeyControl supplies an object, as m_knobControl is until setKnobControl does,
    // so users of the getters must allow for null.
    KeyControl* m_keyControl = nullptr;
    KnobControl* m_knobControl = nullptr;

    // Starts at 1 while m_trx starts empty. The count and the table are separate members and have
    // to be brought into step before any per-transceiver access.
    uint m_tranceivers = 1;
    uint m_rxAntCount = 1;
    uint m_txAntCount = 1;
    uint m_rxVhfAntCount = 0;
    uint m_txVhfAntCount = 0;
    uint m_preampCount = 1;
    uint m_bands = 1;
    uint m_agcCount = 6;
    uint m_sampleRateCount = 1;
    // Empty at first although m_sampleRateCount starts at 1, so an index below the count is not
    // proof that the list has that entry.
    QList<double> m_sampleRates;
    uint m_extCtrlBitCount = 7;
    uint m_micCount = 1;

    uint m_activeTranceivers = 1;
    uint m_preamp = 0;
    double m_monVolume = 1.0;
    double m_mainVolume = 0.0;
    double m_nb1Threshold = 2.65;
    double m_nb2Threshold = 2.48;
    bool m_mainMute = false;
    bool m_mon = false;
    bool m_monVac = true;
    bool m_monVoiceRecorder = true;
    bool m_extCtrlEnable = false;
    bool m_rxAnt = false;
    bool m_wideFilter = false;
    bool m_wideFilterAuto = false;
    bool m_vhfLna = false;
    bool m_externalReference = false;
    bool m_disableAudio = false;
    bool m_comp = false;
    double m_compLevel = 0.0;
    int m_voxTimeout = 500;
    bool m_pa = false;
    // This and the antenna selections below are positions in lists whose lengths are the counts
    // above. Lowering a count can leave a stored position past the end, so it needs clamping
    // again: position 3 is out of range once the count drops to 2.
    uint m_sampleRateIndex = 0;
    uint m_rxAntSw = 0;
    uint m_rxOnlyAntSw = 0;
    uint m_rxVhfAntSw = 0;
    uint m_txAntSw = 0;
    uint m_txVhfAntSw = 0;

    // One record per transceiver, indexed from 0. Changing its size can move the records and
    // invalidates pointers obtained from at().
    std::vector<Transceiver> m_trx;
    std::vector<int> m_voxThreshold;
    std::vector<std::vector<bool>> m_extCtrlRx;
    std::vector<std::vector<bool>> m_extCtrlTx;

    // Sized at run time because the number of bands can change, unlike the two fixed arrays below;
    // an index must be checked against its current size.
    QVector<double> m_rootPowerCorrection;
    double m_rootFreqCorrection = 0.0;
    std::array<double, rootPreampEntries> m_rootPreampCorrection{};
    std::array<double, rootOfEntries> m_rootOF{};
    // Paired with m_spectrumAmplitude by position, so both must be replaced together and keep
    // equal lengths for a reader to match a frequency with its amplitude.
    QVector<double> m_spectrumFreq;
    QVector<double> m_spectrumAmplitude;

    // Destroying a raw pointer member does not delete its object, so release order is whatever the
    // code spells out, not the order of declaration. The reading thread has to end before the
    // stand it uses is deleted, or it would touch freed memory.
    HidControl* m_hid = nullptr; // owned; reads the test stand on its own thread
    Stend* m_stand = nullptr;    // owned

public:
    // Set by the main window when it closes; ends its automatic start.
    bool closing = false;
};
