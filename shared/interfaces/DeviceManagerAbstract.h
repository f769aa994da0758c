/*
 * Keeps transmit processing, display, keying and panel routing values in the interface object and
 * declares the calls and signals through which modules share the rest of the transceiver state.
 * Inline setters that store a value compare it first (setMicAgc() excepted), store it, then emit,
 * so a directly connected receiver that reads back sees the new value. Forwarders emit at once and
 * keep nothing. Pure virtual operations leave storage, checks and notification to the derived
 * class. Inline bodies are compiled into the modules that call them, so the order, types and sizes
 * of the data members must match between modules too.
 */
#pragma once

#include "CwParam.h"
#include "SpinRingBuffer.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>
#include <type_traits>

// Only pointers to these types appear below, so declarations are enough. Code that calls into such
// an object has to include the header of its type itself.
class QPushButton;
class HighResTimer;
class SensorsAbstract;
class AntennaSwitcherAbstract;
class CwKeyControlAbstract;
class StendAbstract;
class KeyControl;
class KnobControl;

// The device manager interface: the one object through which the plug-ins and the parts of the
// program that do not know the implementation share the transceiver state. Every deliverable
// compiles this same declaration, so the order of its virtual operations, slots and signals is a
// binary contract: add nothing in the middle. The slots written here keep their values in the
// interface object itself, so a plug-in changes them without a virtual call.
class DeviceManagerAbstract : public QObject
{
    Q_OBJECT

public:
    // The member initializers near the end of the class are compiled into this constructor, which
    // is defined in the .cpp file. A changed default therefore takes effect from the module that
    // contains the constructor, not from a plug-in that merely compiles this header.
    DeviceManagerAbstract();
    ~DeviceManagerAbstract() override;

    // An override must still set m_deviceMenu, directly or by calling the base version, because
    // deviceMenu() is not virtual and reads that field.
    virtual void setDeviceMenu(QMenu* menu);
    // The menu last set (not virtual: no entry in the table of virtual calls).
    QMenu* deviceMenu() const { return m_deviceMenu; }
    virtual void setRemoteDevice(bool state) = 0;
    virtual QStringList hidDeviceList() = 0;
    virtual bool openHidDevice(bool open, int index) = 0;

public slots:
    // Panel routing
    void setVelkorSwitchRx(uint velkor_id, uint trx)
    {
        // The range check stands first, so the table is indexed only with a valid id. The table
        // has 100 entries: id 99 is the last one accepted, and id 100 is ignored without a signal.
        if (velkor_id < m_velkorSwitch.size() && storeIfChanged(m_velkorSwitch[velkor_id].trx, trx))
            emit velkorSwitchRxChanged(velkor_id, m_velkorSwitch[velkor_id].trx);
    }
    // The other half of a panel's route. Transceiver and channel are stored and announced
    // separately, so changing both gives two signals, and a receiver of the first still reads the
    // old value of the other half.
    void setVelkorSwitchChannel(uint velkor_id, uint channel)
    {
        if (velkor_id < m_velkorSwitch.size()
            && storeIfChanged(m_velkorSwitch[velkor_id].channel, channel))
            emit velkorSwitchChannelChanged(velkor_id, m_velkorSwitch[velkor_id].channel);
    }

    // Transmit processing
    void setTxDcBlockEnable(bool state)
    {
        // The pattern of the setters below: the helper reports whether the value was new, and only
        // then is the signal sent. The flag starts as false, so a first call with false is silent,
        // a call with true emits once, and a second true is silent again. This also stops a loop
        // when a receiver writes the announced value back. Since equal defaults are never
        // announced, a newly connected object should read the current value first and rely on the
        // signal for later changes.
        if (storeIfChanged(m_txDcBlockEnable, state))
            emit txDcBlockEnableChanged(m_txDcBlockEnable);
    }
    void setTxDcBlockTau(uint value)
    {
        if (storeIfChanged(m_txDcBlockTau, value))
            emit txDcBlockTauChanged(m_txDcBlockTau);
    }
    // Changes the switch alone. Ratio, threshold and times keep their values and can be set while
    // the gate is off.
    void setTxNoiseGateEnable(bool state)
    {
        if (storeIfChanged(m_txNoiseGateEnable, state))
            emit txNoiseGateEnableChanged(m_txNoiseGateEnable);
    }
    void setTxNoiseGateRatio(double value)
    {
        // A double goes through the fuzzy comparison: with 3.0 stored, 3.1 is a change, while 3.0
        // plus 1e-13 counts as equal and is dropped.
        if (storeIfChanged(m_txNoiseGateRatio, value))
            emit txNoiseGateRatioChanged(m_txNoiseGateRatio);
    }
    // Signed, since the default is already negative (-50). The number is stored as it comes;
    // neither this nor the other transmit setters clamp their values, so limits are the caller's
    // duty.
    void setTxNoiseGateThreshold(int value)
    {
        if (storeIfChanged(m_txNoiseGateThreshold, value))
            emit txNoiseGateThresholdChanged(m_txNoiseGateThreshold);
    }
    // The parameter is unsigned: a negative int handed in is converted to a very large number and
    // stored as such, so callers have to limit their values before the call.
    void setTxNoiseGateAttack(uint value)
    {
        if (storeIfChanged(m_txNoiseGateAttack, value))
            emit txNoiseGateAttackChanged(m_txNoiseGateAttack);
    }
    void setTxNoiseGateRelease(uint value)
    {
        if (storeIfChanged(m_txNoiseGateRelease, value))
            emit txNoiseGateReleaseChanged(m_txNoiseGateRelease);
    }
    // The compressor has its own fields. Its ratio, threshold, attack and release start with the
    // same numbers as those of the noise gate (3.0, -50, 10, 10), but changing one group leaves
    // the other alone.
    void setTxCompressorEnable(bool state)
    {
        if (storeIfChanged(m_txCompressorEnable, state))
            emit txCompressorEnableChanged(m_txCompressorEnable);
    }
    void setTxCompressorRatio(double value)
    {
        if (storeIfChanged(m_txCompressorRatio, value))
            emit txCompressorRatioChanged(m_txCompressorRatio);
    }
    void setTxCompressorThreshold(int value)
    {
        if (storeIfChanged(m_txCompressorThreshold, value))
            emit txCompressorThresholdChanged(m_txCompressorThreshold);
    }
    void setTxCompressorAttack(uint value)
    {
        if (storeIfChanged(m_txCompressorAttack, value))
            emit txCompressorAttackChanged(m_txCompressorAttack);
    }
    void setTxCompressorRelease(uint value)
    {
        if (storeIfChanged(m_txCompressorRelease, value))
            emit txCompressorReleaseChanged(m_txCompressorRelease);
    }
    // The type is only a number here; it is not checked against a list of known types, so
    // receivers must cope with an unknown one.
    void setTxCompressorType(uint value)
    {
        if (storeIfChanged(m_txCompressorType, value))
            emit txCompressorTypeChanged(m_txCompressorType);
    }
    // An unsigned integer, unlike the knee of the clipper, which is a double. The two signals
    // differ in their argument type accordingly.
    void setTxCompressorKnee(uint value)
    {
        if (storeIfChanged(m_txCompressorKnee, value))
            emit txCompressorKneeChanged(m_txCompressorKnee);
    }
    // The flag starts as true, so switching the AGC on in a new object emits nothing, and the
    // first call that is heard is the one with false.
    void setTxAgcEnable(bool state)
    {
        if (storeIfChanged(m_txAgcEnable, state))
            emit txAgcEnableChanged(m_txAgcEnable);
    }
    // Unlike the attack of the noise gate and of the compressor this is a double, so fractions
    // such as 1.5 survive and the fuzzy comparison applies.
    void setTxAgcAttack(double value)
    {
        if (storeIfChanged(m_txAgcAttack, value))
            emit txAgcAttackChanged(m_txAgcAttack);
    }
    void setTxAgcRelease(uint value)
    {
        if (storeIfChanged(m_txAgcRelease, value))
            emit txAgcReleaseChanged(m_txAgcRelease);
    }
    // Release and hang time both start at 400 and are independent: no order between them is
    // enforced.
    void setTxAgcHangTime(uint value)
    {
        if (storeIfChanged(m_txAgcHangTime, value))
            emit txAgcHangTimeChanged(m_txAgcHangTime);
    }
    void setTxAgcMaxAmplitude(int value)
    {
        if (storeIfChanged(m_txAgcMaxAmplitude, value))
            emit txAgcMaxAmplitudeChanged(m_txAgcMaxAmplitude);
    }
    // On by default, like the AGC and the clipper, with its own attack, release and hang time
    // beside those of the AGC.
    void setTxLimiterEnable(bool state)
    {
        if (storeIfChanged(m_txLimiterEnable, state))
            emit txLimiterEnableChanged(m_txLimiterEnable);
    }
    void setTxLimiterAttack(double value)
    {
        if (storeIfChanged(m_txLimiterAttack, value))
            emit txLimiterAttackChanged(m_txLimiterAttack);
    }
    void setTxLimiterRelease(uint value)
    {
        if (storeIfChanged(m_txLimiterRelease, value))
            emit txLimiterReleaseChanged(m_txLimiterRelease);
    }
    void setTxLimiterHangTime(uint value)
    {
        if (storeIfChanged(m_txLimiterHangTime, value))
            emit txLimiterHangTimeChanged(m_txLimiterHangTime);
    }
    // Stored beside the maximum amplitude and not combined with it: both start at 0, and each has
    // its own signal, so a receiver that needs both should read the other one through its getter.
    void setTxLimiterInputBoost(int value)
    {
        if (storeIfChanged(m_txLimiterInputBoost, value))
            emit txLimiterInputBoostChanged(m_txLimiterInputBoost);
    }
    void setTxLimiterMaxAmplitude(int value)
    {
        if (storeIfChanged(m_txLimiterMaxAmplitude, value))
            emit txLimiterMaxAmplitudeChanged(m_txLimiterMaxAmplitude);
    }
    // Enabling does not touch the knee, the threshold or the output gain; these keep the values
    // last set, or their defaults of 1.5, 0 and 0.0.
    void setTxClipperEnable(bool state)
    {
        if (storeIfChanged(m_txClipperEnable, state))
            emit txClipperEnableChanged(m_txClipperEnable);
    }
    void setTxClipperType(uint value)
    {
        if (storeIfChanged(m_txClipperType, value))
            emit txClipperTypeChanged(m_txClipperType);
    }
    void setTxClipperKnee(double value)
    {
        if (storeIfChanged(m_txClipperKnee, value))
            emit txClipperKneeChanged(m_txClipperKnee);
    }
    void setTxClipperThreshold(int value)
    {
        if (storeIfChanged(m_txClipperThreshold, value))
            emit txClipperThresholdChanged(m_txClipperThreshold);
    }
    // The one double compared exactly: NaN therefore counts as a change on every call.
    void setTxClipperOutGain(double value)
    {
        // The exact test also passes on the smallest steps: adding 1e-13 to a stored 1.0 is
        // announced here, while the fuzzy rule of the other double setters would drop it.
        if (m_txClipperOutGain == value)
            return;
        m_txClipperOutGain = value;
        emit txClipperOutGainChanged(m_txClipperOutGain);
    }
    // The first of five setters that share one filter number. Enable, type, frequency, quality and
    // gain lie in separate tables of five entries, and the same index in each of them describes
    // one filter. Reprogramming a filter can therefore give up to five signals, between which a
    // receiver sees a mixture of old and new values.
    void setTxFilterEnable(uint numFilter, bool state)
    {
        // The table is read for the signal only after the helper has accepted the index, so a
        // number out of range never gets as far as the second access.
        if (storeIfChangedAt(m_txFilterEnable, numFilter, state))
            emit txFilterEnableChanged(numFilter, m_txFilterEnable[numFilter]);
    }
    void setTxFilterType(uint numFilter, uint index)
    {
        if (storeIfChangedAt(m_txFilterType, numFilter, index))
            emit txFilterTypeChanged(numFilter, m_txFilterType[numFilter]);
    }
    void setTxFilterFreq(uint numFilter, double value)
    {
        // Numbers run from 0 to 4. From the default 5000.0, a call with (4, 3000.0) changes the
        // last filter and emits (4, 3000.0); a call with (5, 3000.0) does nothing and gives the
        // caller no sign of it.
        if (storeIfChangedAt(m_txFilterFreq, numFilter, value))
            emit txFilterFreqChanged(numFilter, m_txFilterFreq[numFilter]);
    }
    void setTxFilterQuality(uint numFilter, double value)
    {
        if (storeIfChangedAt(m_txFilterQuality, numFilter, value))
            emit txFilterQualityChanged(numFilter, m_txFilterQuality[numFilter]);
    }
    // The gain starts at 3.0 rather than zero, so a caller that wants a neutral value has to set
    // it explicitly.
    void setTxFilterGain(uint numFilter, double value)
    {
        if (storeIfChangedAt(m_txFilterGain, numFilter, value))
            emit txFilterGainChanged(numFilter, m_txFilterGain[numFilter]);
    }
    void setTxEqualizerEnable(bool state)
    {
        if (storeIfChanged(m_txEqualizerEnable, state))
            emit txEqualizerEnableChanged(m_txEqualizerEnable);
    }
    // One value beside the ten band gains. Neither setter changes the other, so combining them is
    // left to the receiver.
    void setTxEqualizerGain(double value)
    {
        if (storeIfChanged(m_txEqualizerGain, value))
            emit txEqualizerGainChanged(m_txEqualizerGain);
    }
    void setTxEqualizerBandGain(uint band, double value)
    {
        // The limit is the current size of the vector, ten after construction, so bands 0 to 9 are
        // accepted. A derived class that resizes the vector moves the limit for this setter and
        // its reader together, but the frequency and quality vectors must then be resized as well.
        if (storeIfChangedAt(m_txEqualizerBandGain, band, value))
            emit txEqualizerBandGainChanged(band, m_txEqualizerBandGain[band]);
    }
    // The ten bands start with the same frequency of 10.0, so useful band positions have to be set
    // before the equalizer is.
    void setTxEqualizerBandFreq(uint band, double value)
    {
        if (storeIfChangedAt(m_txEqualizerBandFreq, band, value))
            emit txEqualizerBandFreqChanged(band, m_txEqualizerBandFreq[band]);
    }
    void setTxEqualizerBandQuality(uint band, double value)
    {
        if (storeIfChangedAt(m_txEqualizerBandQuality, band, value))
            emit txEqualizerBandQualityChanged(band, m_txEqualizerBandQuality[band]);
    }
    // Stores and announces the number only. No gain, frequency or quality is loaded by this call;
    // whoever reacts to the signal has to set them. The index is signed and unchecked, so -1 is
    // kept and passed on too.
    void setTxEqualizerProfile(int index)
    {
        if (storeIfChanged(m_txEqualizerProfile, index))
            emit txEqualizerProfileChanged(m_txEqualizerProfile);
    }
    // Separate from the equalizer's profile: choosing one does not change the stored index of the
    // other. Here too the transmit values stay as they are until someone sets them.
    void setTxProcProfile(int index)
    {
        if (storeIfChanged(m_txProcProfile, index))
            emit txProcProfileChanged(m_txProcProfile);
    }

    // Display, band scope, keying
    void setRx2Avalible(bool state)
    {
        if (storeIfChanged(m_rx2Avalible, state))
            emit rx2AvalibleChanged(m_rx2Avalible);
    }
    // The stored value and its signal are called display4kMode, so a search for the setter's name
    // does not find the reader.
    void set4kMode(bool state)
    {
        if (storeIfChanged(m_display4kMode, state))
            emit display4kModeChanged(m_display4kMode);
    }
    // Sets a definite state. setBandScopeSW(), by contrast, only emits a request and leaves this
    // value unchanged until someone calls back here with the new state.
    void setBandScope(bool enable)
    {
        if (storeIfChanged(m_bandScope, enable))
            emit bandScopeChanged(m_bandScope);
    }
    void setBandScopeControl(bool enable)
    {
        if (storeIfChanged(m_bandScopeControl, enable))
            emit bandScopeControlChanged(m_bandScopeControl);
    }
    void setCwParam(SDR::CwParam param)
    {
        // The comparison uses the operator== of SDR::CwParam, so a field that this operator does
        // not take into account would not lead to a signal by itself.
        if (storeIfChanged(m_cwParam, param))
            emit cwParamChanged(m_cwParam);
    }
    // Stores and announces on every call.
    void setMicAgc(bool state)
    {
        // Without a comparison a repeated state reaches the receivers again. A directly connected
        // receiver must not answer by calling setMicAgc(), because nothing here would end the
        // recursion.
        m_micAgc = state;
        emit micAgcChanged(m_micAgc);
    }
    // Receivers outside the table are ignored.
    void setUserFilter(int receiver, bool state)
    {
        // The tests run from left to right: the sign first, then the upper bound, then the table
        // access. The size is cast to int because the receiver is signed. With ten entries,
        // receivers 0 to 9 pass, while -1 and 10 end here.
        if (receiver < 0 || receiver >= int(m_userFilter.size()) || m_userFilter[receiver] == state)
            return;
        m_userFilter[receiver] = state;
        emit userFilterChanged(receiver, m_userFilter[receiver]);
    }

    // Forwarders
    void setTxProfile(QString name) { emit txProfileChanged(name); }
    // Like the neighbouring forwarders this keeps nothing and compares nothing. Repeated calls
    // with the same arguments are announced again, and there is no reader to ask for the last
    // value.
    void setTxTransfer(uint trx, bool state) { emit txTransfer(trx, state); }
    // Nothing remembers that the call was made, so an object that has to react must be connected
    // beforehand, and a second call is announced a second time.
    void setPostInit() { emit postInit(); }
    void setRetranslate() { emit retranslate(); }
    void setRxAfterTune(bool state) { emit rxAfterTune(state); }
    void setWaterfallFilterChanged(bool state) { emit waterfallFilterChanged(state); }
    void setPing(int value) { emit pingChanged(value); }
    void setInputTraffic(int value) { emit inputTrafficChanged(value); }
    void setOutputTraffic(int value) { emit outputTrafficChanged(value); }
    // Virtual, so a derived class can intercept it, unlike the inline forwarders around it. The
    // base version emits serverConnectStatusChanged and stores nothing.
    virtual void setServerStatus(int value);

    void onWfmStereo(uint receiver, bool state) { emit wfmStereoChanged(receiver, state); }
    void onSwitchApf(uint receiver) { emit switchedApf(receiver); }
    // The step is handed on unchanged. No position, zoom or scale is added up here, so the
    // receiver must keep the current value and apply the step to it.
    void onBandScopeZoomPos(int step) { emit bandScopeZoomPos(step); }
    void onBandScopeZoomValue(int step) { emit bandScopeZoomValue(step); }
    void onBandScopeScaleDb(int step) { emit bandScopeScaleDb(step); }
    void onBandScopeOffsetDb(int step) { emit bandScopeOffsetDb(step); }
    void onBandScopeCenterFreqStep(int step) { emit bandScopeCenterFreqStep(step); }
    void setAtuEnable(bool state) { emit atuEnableChanged(state); }
    // Measured values pass straight through. The latest one cannot be read back, so a display
    // opened later stays without a value until the next call.
    void setPowerRms(double value) { emit powerRms(value); }
    void setPowerPeak(double value) { emit powerPeak(value); }
    // The readers in this section are slots as well and can also be invoked by name through the
    // meta-object system; a return value is then available only from a direct or blocking call.
    bool rx2Avalible() { return m_rx2Avalible; }
    bool bandScope() { return m_bandScope; }
    bool bandScopeControl() { return m_bandScopeControl; }
    bool micAgc() { return m_micAgc; }
    bool userFilter(int receiver)
    {
        // The bounds are tested before the access, so a receiver outside the table reads as false,
        // which looks the same as a receiver whose flag is off.
        return receiver >= 0 && receiver < int(m_userFilter.size()) && m_userFilter[receiver];
    }
    // Asks the connected device; false when nothing answers.
    bool deviceAvalible() { return emit sDeviceAvalible(); }
    // The value is not stored in the interface, so repeated values are announced and a receiver
    // has to remember the last one itself.
    void setVariablePreampValue(float value) { emit preampValueChanged(value); }
    virtual void setMixerMode(int index) = 0;
    // Independent of setMixerMode(): this one emits a signal only and never reaches the derived
    // class by a virtual call.
    void setMixerVfoMode(uint receiver, int mode) { emit mixerVfoMode(receiver, mode); }
    void setSwitchRx2Enable() { emit switchRx2Enable(); }
    // The base version sets the flag that started() returns and emits nothing. An override that
    // does more has to keep that flag up to date, or override started() as well.
    virtual void setStart(bool state);
    virtual bool started();
    virtual void setMainWindow(QWidget* p);
    virtual QWidget* mainWindow();
    virtual void setOptionsWindow(QWidget* p);
    virtual QWidget* optionsWindow();
    virtual StendAbstract* stand() = 0;
    virtual void setKeyControl(KeyControl* key) = 0;
    virtual KeyControl* getKeyControl() = 0;
    virtual void setKnobControl(KnobControl* p) = 0;
    virtual KnobControl* getKnobControl() = 0;
    // The state is announced but not kept by the base version, and the interface has no reader for
    // it. The same holds for setDacOut() and the two tuner calls.
    virtual void setAdcIn(bool state);
    virtual void setDacOut(bool state);
    virtual void setTunerMode(int index);
    virtual void setTunerTune(bool state);
    virtual void console(QString log);
    // From here on most operations are pure virtual pairs of a setter and a reader. The interface
    // gives them no storage and no index check, and it does not emit the signals declared for
    // them, so whatever a pair needs of these must come from the derived class.
    virtual void setTranceivers(uint value) = 0;
    virtual uint tranceivers() = 0;
    virtual void setRxAntCount(uint value) = 0;
    virtual uint rxAntCount() = 0;
    virtual void setTxAntCount(uint value) = 0;
    virtual uint txAntCount() = 0;
    virtual void setVhfRxAntCount(uint value) = 0;
    virtual uint rxVhfAntCount() = 0;
    virtual void setVhfTxAntCount(uint value) = 0;
    virtual uint txVhfAntCount() = 0;
    virtual void setPreampCount(uint value) = 0;
    virtual uint preampCount() = 0;
    virtual void setBands(uint value) = 0;
    virtual uint bands() = 0;
    virtual void setAgcCount(uint value) = 0;
    virtual uint agcCount() = 0;
    virtual void setSampleRateCount(uint value) = 0;
    virtual uint sampleRateCount() = 0;
    virtual void setSampleRateList(QList<double> list) = 0;
    virtual double sampleRateValue(uint index) = 0;
    virtual void setExtCtrlBitCount(uint value) = 0;
    virtual uint extCtrlBitCount() = 0;
    virtual void setActiveTranceivers(uint value) = 0;
    virtual uint activeTranceivers() = 0;
    virtual void setPreamp(uint index) = 0;
    // The reader returns int although the setter takes uint; band(), mode() and agc() are the
    // same. Comparing a result with an unsigned index needs a cast, or a negative result turns
    // into a large number.
    virtual int preamp() = 0;
    virtual void setBand(uint tranceiver, uint index) = 0;
    virtual int band(uint tranceiver) = 0;
    virtual void setMode(uint tranceiver, uint index) = 0;
    virtual int mode(uint tranceiver) = 0;
    virtual uint modes() = 0;
    virtual void setAgc(uint tranceiver, uint index) = 0;
    virtual int agc(uint tranceiver) = 0;
    virtual void setRf(uint tranceiver, double value) = 0;
    virtual double rf(uint tranceiver) = 0;
    virtual void setDrive(uint tranceiver, double value) = 0;
    virtual double drive(uint tranceiver) = 0;
    virtual void setToneDrive(uint tranceiver, double value) = 0;
    virtual double toneDrive(uint tranceiver) = 0;
    virtual void setMonVolume(double value) = 0;
    virtual double monVolume() = 0;
    virtual void setMicGain(uint tranceiver, double value) = 0;
    virtual double micGain(uint tranceiver) = 0;
    virtual void setMainVolume(double value) = 0;
    virtual double mainVolume() = 0;
    // Transceiver comes first, channel second. Both are uint, so the compiler does not notice when
    // a caller swaps them; the same order applies to the balance, the VFO and the meter calls.
    virtual void setVolume(uint tranceiver, uint channel, double value) = 0;
    virtual double volume(uint tranceiver, uint channel) = 0;
    virtual void setBalance(uint tranceiver, uint channel, double value) = 0;
    virtual double balance(uint tranceiver, uint channel) = 0;
    // Both edges travel in one call, and bandFilterChanged carries both as well, so a pair can be
    // replaced without an intermediate state of one new and one old edge. Reading takes two calls.
    virtual void setFilter(uint tranceiver, double low, double high) = 0;
    virtual double lowFilter(uint tranceiver) = 0;
    virtual double highFilter(uint tranceiver) = 0;
    virtual void setVfo(uint tranceiver, uint channel, double value) = 0;
    virtual double vfo(uint tranceiver, uint channel) = 0;
    virtual void setOsc(uint tranceiver, double value) = 0;
    virtual double osc(uint tranceiver) = 0;
    virtual void setRxIF(uint tranceiver, double value) = 0;
    virtual double rxIF(uint tranceiver) = 0;
    virtual void setSplit(uint tranceiver, bool state) = 0;
    virtual bool split(uint tranceiver) = 0;
    virtual void setSubRx(uint tranceiver, bool state) = 0;
    virtual bool subRx(uint tranceiver) = 0;
    virtual void setBin(uint tranceiver, bool state) = 0;
    virtual bool bin(uint tranceiver) = 0;
    virtual void setNr(uint tranceiver, bool state) = 0;
    virtual bool nr(uint tranceiver) = 0;
    virtual void setAnf(uint tranceiver, bool state) = 0;
    virtual bool anf(uint tranceiver) = 0;
    virtual void setApf(uint tranceiver, bool state) = 0;
    virtual bool apf(uint tranceiver) = 0;
    virtual void setDse(uint tranceiver, bool state) = 0;
    virtual bool dse(uint tranceiver) = 0;
    virtual void setNb1(uint tranceiver, bool state) = 0;
    virtual bool nb1(uint tranceiver) = 0;
    // Takes no transceiver index, although setNb1() does: a caller can switch the blanker for one
    // transceiver but cannot give it a threshold of its own. setNb2Threshold() is the same.
    virtual void setNb1Threshold(double state) = 0;
    virtual double nb1Threshold() = 0;
    virtual void setNb2(uint tranceiver, bool state) = 0;
    virtual bool nb2(uint tranceiver) = 0;
    virtual void setNb2Threshold(double state) = 0;
    virtual double nb2Threshold() = 0;
    virtual void setRxEq(uint tranceiver, bool state) = 0;
    virtual bool rxEq(uint tranceiver) = 0;
    virtual void setRxEqLevel(uint tranceiver, uint index, double level) = 0;
    virtual double rxEqLevel(uint tranceiver, uint index) = 0;
    virtual void setTxEq(uint tranceiver, bool state) = 0;
    virtual bool txEq(uint tranceiver) = 0;
    virtual void setTxEqLevel(uint tranceiver, uint index, double level) = 0;
    virtual double txEqLevel(uint tranceiver, uint index) = 0;
    // Not the list form of setTxEqLevel() as far as the base class goes: it only emits
    // changedTxEqLevel with the integers given, and txEqLevel() is not affected by it.
    virtual void setTxEqLevel2(QList<int> list);
    virtual void setMainMute(bool state) = 0;
    virtual bool mainMute() = 0;
    virtual void setMute(uint tranceiver, bool state) = 0;
    virtual bool mute(uint tranceiver) = 0;
    virtual void setMon(bool state) = 0;
    virtual bool mon() = 0;
    virtual void setMonVac(bool state) = 0;
    virtual bool monVac() = 0;
    virtual void setMonVoiceRecorder(bool state) = 0;
    virtual bool monVoiceRecorder() = 0;
    virtual void setExtCtrlEnable(bool enable) = 0;
    virtual bool extCtrlEnable() = 0;
    // Band first, bit second, both uint. The RX and TX states have separate calls and separate
    // signals, so a caller that wants the same bit in both directions has to make two calls.
    virtual void setExtCtrlRX(uint band, uint bit_index, bool enable) = 0;
    virtual bool extCtrlRX(uint band, uint bit_index) = 0;
    virtual void setExtCtrlTX(uint band, uint bit_index, bool enable) = 0;
    virtual bool extCtrlTX(uint band, uint bit_index) = 0;
    virtual void setRxAnt(bool state) = 0;
    virtual bool rxAnt() = 0;
    virtual void setRxAntSw(uint index) = 0;
    virtual uint rxAntSw() = 0;
    virtual void setRxOnlyAntSw(uint index) = 0;
    virtual uint rxOnlyAntSw() = 0;
    virtual void setRxVhfAntSw(uint index) = 0;
    virtual uint rxVhfAntSw() = 0;
    virtual void setTxAntSw(uint index) = 0;
    virtual uint txAntSw() = 0;
    virtual void setTxVhfAntSw(uint index) = 0;
    virtual uint txVhfAntSw() = 0;
    virtual void increaseRxAnt() = 0;
    virtual void increaseTxAnt() = 0;
    virtual void setWideFilter(bool enable) = 0;
    virtual bool wideFilter() = 0;
    virtual void setWideFilterAuto(bool enable) = 0;
    virtual bool wideFilterAuto() = 0;
    virtual void setVhfLna(bool enable) = 0;
    virtual bool vhfLna() = 0;
    virtual void setExternalReference(bool enable) = 0;
    virtual bool externalReference() = 0;
    // Takes a position in the list of rates, not a rate in Hz; sampleRateValue() turns an index
    // into a double.
    virtual void setSampleRateIndex(uint index) = 0;
    virtual uint sampleRateIndex() = 0;
    virtual void setDisableAudio(bool enable) = 0;
    virtual bool disableAudio() = 0;
    virtual void setVacEnable(uint tranceiver, bool enable) = 0;
    virtual bool vacEnable(uint tranceiver) = 0;
    virtual void setCatEnable(uint tranceiver, bool enable) = 0;
    virtual bool catEnable(uint tranceiver) = 0;
    virtual void setMox(uint tranceiver, bool state) = 0;
    virtual bool mox(uint tranceiver) = 0;
    virtual void setTone(uint tranceiver, bool state) = 0;
    virtual bool tone(uint tranceiver) = 0;
    virtual void setVfoaToVfob(uint tranceiver) = 0;
    virtual void setVfobToVfoa(uint tranceiver) = 0;
    virtual void setVfoaSwapVfob(uint tranceiver) = 0;
    virtual void setLock(uint tranceiver, bool state) = 0;
    virtual bool lock(uint tranceiver) = 0;
    virtual bool pbPTT() = 0;
    virtual bool pbMH31() = 0;
    virtual bool pbDASH() = 0;
    virtual bool pbDOT() = 0;
    virtual double sensorTemperature() = 0;
    virtual double sensorUpit() = 0;
    virtual double sensorSMeter(uint tranceiver, uint channel) = 0;
    // Read without an index, while setPowerMeter() below takes a transceiver and a channel, so a
    // caller cannot ask for the value of one particular pair. The SWR and microphone readers are
    // the same.
    virtual double sensorPower() = 0;
    virtual double sensorSWR() = 0;
    virtual double sensorMicMeter() = 0;
    virtual void setSMeter(uint tranceiver, uint channel, double value) = 0;
    virtual void setPowerMeter(uint tranceiver, uint channel, double value) = 0;
    virtual void setSwrMeter(uint tranceiver, uint channel, double value) = 0;
    virtual void setMicMeter(uint tranceiver, uint channel, double value) = 0;
    virtual void setRit(uint tranceiver, bool enable) = 0;
    virtual bool rit(uint tranceiver) = 0;
    virtual void setRitOffset(uint tranceiver, double value) = 0;
    virtual double ritOffset(uint tranceiver) = 0;
    virtual void ritReset(uint tranceiver) = 0;
    virtual void setXit(uint tranceiver, bool enable) = 0;
    virtual bool xit(uint tranceiver) = 0;
    virtual void setXitOffset(uint tranceiver, double value) = 0;
    virtual double xitOffset(uint tranceiver) = 0;
    // Has no transceiver argument, unlike ritReset(), so a caller cannot restrict the reset to one
    // transceiver.
    virtual void xitReset() = 0;
    virtual void setSql(uint tranceiver, bool enable) = 0;
    virtual bool sql(uint tranceiver) = 0;
    virtual void setSqlLevel(uint tranceiver, double value) = 0;
    virtual double sqlLevel(uint tranceiver) = 0;
    virtual void setComp(bool enable) = 0;
    virtual bool comp() = 0;
    virtual void setCompLevel(double value) = 0;
    virtual double compLevel() = 0;
    virtual void setVox(uint tranceiver, bool enable) = 0;
    virtual bool vox(uint tranceiver) = 0;
    virtual void setVoxThreshold(uint tranceiver, int value) = 0;
    virtual int voxThreshold(uint tranceiver) = 0;
    virtual void setVoxTimeout(int value) = 0;
    virtual int voxTimeout() = 0;
    virtual void setVfoStepId(uint tranceiver, uint index) = 0;
    virtual uint vfoStepId(uint tranceiver) = 0;
    virtual void setPA(bool state) = 0;
    virtual bool pa() = 0;
    // Inline and not virtual, so it takes no entry in the table of virtual calls even though it
    // stands among virtual ones. Making it virtual would shift the entries of the operations that
    // follow.
    void setSwitchNF(uint transceiver) { emit switchNF(transceiver); }
    // Two families of corrections follow, user and root. Signals are declared for the root values
    // only, so code that displays a user correction has to read it again after a change.
    virtual void userCalibrationRead() = 0;
    virtual void userCalibrationWrite() = 0;
    virtual void userCalibrationDefault() = 0;
    virtual void setUserPowerCorrection(uint band, double value) = 0;
    virtual double userPowerCorrection(uint band) = 0;
    virtual void setUserFreqCorrection(double value) = 0;
    virtual double userFreqCorrection() = 0;
    virtual void rootCalibrationRead() = 0;
    virtual void rootCalibrationWrite() = 0;
    virtual void rootCalibrationDefault() = 0;
    virtual void setRootPowerCorrection(uint band, double value) = 0;
    virtual double rootPowerCorrection(uint band) = 0;
    virtual void setRootFreqCorrection(double value) = 0;
    virtual double rootFreqCorrection() = 0;
    virtual void setRootPreampCorrection(uint band, uint index, double value) = 0;
    virtual double rootPreampCorrection(uint band, uint index) = 0;
    virtual void setRootOF(uint index, double value) = 0;
    virtual double rootOF(uint index) = 0;
    virtual void findMaximum(int receiver) = 0;
    virtual QVector<double> getFreqVector() = 0;
    virtual QVector<double> getAmplitudeVector() = 0;
    // Defined in the .cpp file like the other non-pure operations from here on: the base version
    // only emits, so a derived class need not implement it.
    virtual void setQMemUndo(uint tranceiver);
    virtual void setQMemRedo(uint tranceiver);
    virtual void setVoiceRec(uint tranceiver, bool state);
    virtual void setVoicePlay(uint tranceiver, bool state);
    virtual void setVoicePlayTx(uint tranceiver, bool state);
    // Three different signals belong to the I/Q recorder: this one carries a wanted state,
    // setRecIQSw() asks for a change without naming a state, and setRecIQtoGUI() sends a state
    // through a signal of its own. A receiver connected to one does not hear the others.
    virtual void setRecIQ(uint tranceiver, bool state);
    virtual void setRecIQSw(uint tranceiver);
    virtual void setVoiceRecInd(bool state);
    virtual void setRecIQtoGUI(uint tranceiver, bool state);
    virtual void setEiBiShow(uint tranceiver, bool state);
    virtual void setBandScopeSW();
    // Only emits switchBand. setBand() is not called, so band() keeps its result until someone
    // reacts to the signal.
    virtual void setSwitchBand(uint tranceiver, uint index);
    virtual void setMicCount(uint value) = 0;
    virtual uint micCount() = 0;
    virtual void setMicId(uint tranceiver, uint index) = 0;
    virtual uint micId(uint tranceiver) = 0;
    virtual void setMicSw();
    // Zoom, modulation and filter steps are sent as bare requests with the transceiver index. No
    // current position is known here, so the receiver works out the next one and decides what
    // happens at the end of the range.
    void setZoomAddChanged(uint tranceiver) { emit zoomAddChanged(tranceiver); }
    void setZoomSubChanged(uint tranceiver) { emit zoomSubChanged(tranceiver); }
    void setModUpChanged(uint tranceiver) { emit modUpChanged(tranceiver); }
    void setModDownChanged(uint tranceiver) { emit modDownChanged(tranceiver); }
    void setFilterUpChanged(uint tranceiver) { emit filterUpChanged(tranceiver); }
    void setFilterDownChanged(uint tranceiver) { emit filterDownChanged(tranceiver); }
    // Names no state, whereas setVoiceRec() does; the two reach their receivers through different
    // signals.
    virtual void switchVoiceRec(uint tranceiver);
    virtual void switchVoicePlay(uint tranceiver);
    virtual void switchVoicePlayTx(uint tranceiver);
    // The base version stores the level and emits only on a change. The interface has no public
    // reader, so other objects learn the level from the signal.
    virtual void setCtcssLevel(int value);
    virtual void setShowEq(uint tranceiver);
    virtual void setShowMixer(uint tranceiver);
    virtual void switchCtcss(uint tranceiver);
    virtual void switchRptr(uint tranceiver);
    virtual void switchBurstTone(uint tranceiver);
    virtual void switchEiBi(uint tranceiver);
    virtual void setSaveToMem(uint tranceiver);
    // Passes a text, not the index used by setBand(), and stores nothing; an empty name is
    // forwarded like any other.
    virtual void setCurrentBand(uint tranceiver, QString name);
    virtual void setCurrentMode(uint tranceiver, QString name);
    virtual void setBandUp(uint tranceiver);
    virtual void setBandDown(uint tranceiver);
    virtual void setModeUp(uint tranceiver);
    virtual void setModeDown(uint tranceiver);
    // Not virtual, unlike setBandUp() and setModeUp() above: a derived class cannot override these
    // steps and has to connect to the signals to act on them.
    void setFreqUp(uint tranceiver) { emit freqUp(tranceiver); }
    void setFreqDown(uint tranceiver) { emit freqDown(tranceiver); }
    void setVfoaUp(uint tranceiver) { emit vfoaUp(tranceiver); }
    void setVfoaDown(uint tranceiver) { emit vfoaDown(tranceiver); }
    void setVfobUp(uint tranceiver) { emit vfobUp(tranceiver); }
    void setVfobDown(uint tranceiver) { emit vfobDown(tranceiver); }
    // The factor is expressed by the choice of signal alone. No step size is passed, so the
    // receiver has to take its own step and multiply it, and it must connect to these signals in
    // addition to the plain ones.
    void setFreqUpx100(uint tranceiver) { emit freqUpx100(tranceiver); }
    void setFreqDownx100(uint tranceiver) { emit freqDownx100(tranceiver); }
    void setVfoaUpx100(uint tranceiver) { emit vfoaUpx100(tranceiver); }
    void setVfoaDownx100(uint tranceiver) { emit vfoaDownx100(tranceiver); }
    void setVfobUpx100(uint tranceiver) { emit vfobUpx100(tranceiver); }
    void setVfobDownx100(uint tranceiver) { emit vfobDownx100(tranceiver); }

signals:
    // For a queued connection Qt has to know SDR::CwParam as a meta type, because the argument is
    // copied into an event; a direct connection does not need this.
    void cwParamChanged(SDR::CwParam);
    void deviceMenuChanged(QMenu*);
    void preampsChanged(QStringList, int);
    void txAvalibleChanged(bool);
    void powerMeterMax(int);
    void hideSpectrumSlopesChanged(bool);
    void increaseRxAntChanged();
    void increaseTxAntChanged();
    void forceToRx(QString);
    void velkorSwitchRxChanged(uint velkor_id, uint trx);
    // The second argument carries the channel: setVelkorSwitchChannel() passes the stored channel
    // here, not the transceiver.
    void velkorSwitchChannelChanged(uint velkor_id, uint trx);
    void paProtectionAlert(QString);
    void panelTuneIF(uint receiver, int steps);
    void panelTuneVfo(uint receiver, uint channels, int steps);
    void txProfileChanged(QString);
    void txTransfer(uint, bool);
    void txDcBlockEnableChanged(bool);
    void txDcBlockTauChanged(uint);
    void txNoiseGateEnableChanged(bool);
    void txNoiseGateRatioChanged(double);
    void txNoiseGateThresholdChanged(int);
    void txNoiseGateAttackChanged(uint);
    void txNoiseGateReleaseChanged(uint);
    void txCompressorEnableChanged(bool);
    void txCompressorRatioChanged(double);
    void txCompressorThresholdChanged(int);
    void txCompressorAttackChanged(uint);
    void txCompressorReleaseChanged(uint);
    void txCompressorTypeChanged(uint);
    void txCompressorKneeChanged(uint);
    void txAgcEnableChanged(bool);
    void txAgcAttackChanged(double);
    void txAgcReleaseChanged(uint);
    void txAgcHangTimeChanged(uint);
    void txAgcMaxAmplitudeChanged(int);
    void txLimiterEnableChanged(bool);
    void txLimiterAttackChanged(double);
    void txLimiterReleaseChanged(uint);
    void txLimiterHangTimeChanged(uint);
    void txLimiterInputBoostChanged(int);
    void txLimiterMaxAmplitudeChanged(int);
    void txClipperEnableChanged(bool);
    void txClipperTypeChanged(uint);
    void txClipperKneeChanged(double);
    void txClipperThresholdChanged(int);
    void txClipperOutGainChanged(double);
    void txFilterEnableChanged(uint, bool);
    void txFilterTypeChanged(uint, uint);
    void txFilterFreqChanged(uint, double);
    void txFilterQualityChanged(uint, double);
    void txFilterGainChanged(uint, double);
    void txEqualizerEnableChanged(bool);
    void txEqualizerGainChanged(double);
    void txEqualizerBandGainChanged(uint, double);
    void txEqualizerBandFreqChanged(uint, double);
    void txEqualizerBandQualityChanged(uint, double);
    // The reverb, rotator and pre-processor signals are emitted by setters that stand after the
    // signal section and are not slots.
    void txReverbEnableChanged(bool);
    void txReverbMixChanged(double);
    void txReverbPreDelayChanged(double);
    void txReverbEarlyMixChanged(double);
    void txReverbRoomSizeChanged(double);
    void txReverbDensityChanged(double);
    void txReverbFreqBandChanged(double);
    void txReverbFreqDumpChanged(double);
    void txReverbDecayChanged(double);
    void txReverbGainChanged(double);
    void txRotatorEnableChanged(bool);
    void txRotatorTapsChanged(int);
    void txRotatorFreqChanged(int);
    void txPreProcEnableChanged(bool);
    void txPreProcAttackChanged(int);
    void txPreProcReleaseChanged(int);
    void txPreProcBoostChanged(int);
    void txPreProcModeChanged(int);
    void txEqualizerProfileChanged(int);
    void txProcProfileChanged(int);
    void adcOverflow();
    void deltaAtt(int dB);
    void rx2AvalibleChanged(bool);
    void cwDashDot(uint trx, bool dash, bool dot);
    void cwKey(uint trx, bool state);
    void atuAvalibleChanged(bool);
    void mixerVfoMode(uint, int);
    void display4kModeChanged(bool);
    void updateStyleGuiControls();
    void switchRx2Enable();
    void userFilterChanged(int receiver, bool state);
    void atuTuningChanged(bool);
    void preampValueChanged(float value);
    void powerRms(double);
    void powerPeak(double);
    void bandScopeChanged(bool);
    void bandScopeControlChanged(bool);
    void bandScopeZoomPos(int);
    void bandScopeZoomValue(int);
    void bandScopeScaleDb(int);
    void bandScopeOffsetDb(int);
    void bandScopeCenterFreqStep(int);
    void atuEnableChanged(bool);
    void micAgcChanged(bool);
    // Declared with a microphone id as its first argument, whereas setVoxThreshold() and
    // voxThreshold() take a transceiver index, so the two numbers must not be interchanged.
    void voxThresholdChanged(uint micId, int value);
    void voxTimeoutChanged(int value);
    void pingChanged(int);
    void inputTrafficChanged(int);
    void outputTrafficChanged(int);
    void serverConnectStatusChanged(int);
    void switchedApf(uint receiver);
    void waterfallFilterChanged(bool);
    void rxAfterTune(bool);
    void deviceChanged();
    // A signal with a return value, used as a question by deviceAvalible(). Qt hands back the
    // result of the slot that ran last, and only from connections that run during the emit; a
    // queued connection contributes nothing. One answering slot should be connected, since with
    // several the order of connection decides.
    bool sDeviceAvalible();
    void adcInChanged(bool);
    void dacOutChanged(bool);
    void tunerModeChanged(int);
    void tunerTuneChanged(bool);
    void retranslate();
    void wfmStereoChanged(uint receiver, bool);
    void postInit();
    void switchNF(uint transceiver);
    void bandUp(uint receiver);
    void bandDown(uint receiver);
    void modeUp(uint receiver);
    void modeDown(uint receiver);
    void voiceRecInd(bool state);
    void swVoiceRec(uint);
    void swVoicePlay(uint);
    void swVoicePlayTx(uint);
    void swCtcss(uint);
    void swRptr(uint);
    void swBurstTone(uint);
    void swEiBi(uint);
    void showEQ(uint);
    void showMixer(uint);
    void freqUp(uint);
    void freqDown(uint);
    void vfoaUp(uint);
    void vfoaDown(uint);
    void vfobUp(uint);
    void vfobDown(uint);
    void freqUpx100(uint);
    void freqDownx100(uint);
    void vfoaUpx100(uint);
    void vfoaDownx100(uint);
    void vfobUpx100(uint);
    void vfobDownx100(uint);
    void changedTxEqLevel(QList<int> list);
    void currentBand(uint, QString name);
    void currentMode(uint, QString name);
    void saveToMem(uint);
    void activeTranceiverChanged(uint tranceivers);
    void switchBand(uint tranceiver, uint index);
    void ctcssLevelChanged(int value);
    void preampChanged(uint index);
    void bandChanged(uint tranceiver, uint index);
    void modeChanged(uint tranceiver, uint index);
    void agcChanged(uint tranceiver, uint index);
    void rfChanged(uint tranceiver, double value);
    void driveChanged(uint tranceiver, double value);
    void toneDriveChanged(uint tranceiver, double value);
    void monVolumeChanged(double value);
    void micGainChanged(uint tranceiver, double value);
    void mainVolumeChanged(double value);
    void volumeChanged(uint tranceiver, uint channel, double value);
    void balanceChanged(uint tranceiver, uint channel, double value);
    void bandFilterChanged(uint tranceiver, double low, double high);
    void vfoChanged(uint tranceiver, uint channel, double value);
    void oscChanged(uint tranceiver, double value);
    void ifChanged(uint tranceiver, double value);
    void splitChanged(uint tranceiver, bool state);
    void subRxChanged(uint tranceiver, bool state);
    void binChanged(uint tranceiver, bool state);
    void nrChanged(uint tranceiver, bool state);
    void anfChanged(uint tranceiver, bool state);
    void apfChanged(uint tranceiver, bool state);
    void dseChanged(uint tranceiver, bool state);
    void nb1Changed(uint tranceiver, bool state);
    void nb2Changed(uint tranceiver, bool state);
    void rxEqChanged(uint tranceiver, bool state);
    void txEqChanged(uint tranceiver, bool state);
    void rxEqLevelsChanged(uint tranceiver, uint index, double value);
    void txEqLevelsChanged(uint tranceiver, uint index, double value);
    void mainMuteChanged(bool state);
    void muteChanged(uint tranceiver, bool state);
    void monChanged(bool state);
    void monVacChanged(bool state);
    void monVoiceChanged(bool state);
    void extCtrlEnableChanged(bool state);
    void extCtrlStateChangedRX(uint band, uint bit_index, bool enable);
    void extCtrlStateChangedTX(uint band, uint bit_index, bool enable);
    void nb1ThresholdChanged(double value);
    void nb2ThresholdChanged(double value);
    void rxAntSwChanged(uint index);
    void txAntSwChanged(uint index);
    void rxOnlyAntSwChanged(uint index);
    void rxAntChanged(bool state);
    void rxVhfAntSwChanged(uint index);
    void txVhfAntSwChanged(uint index);
    void wideFilterChanged(bool state);
    void wideFilterAutoChanged(bool state);
    void vhfLnaChanged(bool state);
    void externalReferenceChanged(bool state);
    void sampleRateIndexChanged(uint value);
    void vacEnableChanged(uint tranceiver, bool state);
    void catEnableChanged(uint tranceiver, bool state);
    void disableAudioChanged(bool state);
    void moxChanged(uint tranceiver, bool state);
    void toneChanged(uint tranceiver, bool state);
    void sqlChanged(uint tranceiver, bool state);
    void sqlLevelChanged(uint tranceiver, double value);
    void compChanged(bool state);
    void compLevelChanged(double value);
    void voxChanged(uint tranceiver, bool state);
    void paChanged(bool state);
    void zoomAddChanged(uint tranceiver);
    void zoomSubChanged(uint tranceiver);
    void modUpChanged(uint tranceiver);
    void modDownChanged(uint tranceiver);
    void filterUpChanged(uint tranceiver);
    void filterDownChanged(uint tranceiver);
    void vfoaToVfob(uint tranceiver);
    void vfobToVfoa(uint tranceiver);
    void vfoaSwapVfob(uint tranceiver);
    void ritChanged(uint tranceiver, bool state);
    void ritOffsetChanged(uint tranceiver, double value);
    void xitChanged(uint tranceiver, bool state);
    void xitOffsetChanged(uint tranceiver, double value);
    void readRootCoeffChanged();
    void writeRootCoeffChanged();
    void rootPowerCorrectionChanged(uint band, double value);
    void rootFreqCorrectionChanged(double value);
    void rootPreampCorrectionChanged(uint band, uint index, double value);
    void rootOfChanged(uint index, double value);
    void signalfindMaximum(int receiver);
    void lockChanged(uint tranceiver, bool state);
    void vfoStepIdChanged(uint tranceiver, uint index);
    void qMemUndo(uint tranceiver);
    void qMemRedo(uint tranceiver);
    void voiceRec(uint tranceiver, bool state);
    void voicePlay(uint tranceiver, bool state);
    void voicePlayTx(uint tranceiver, bool state);
    void recIQ(uint tranceiver, bool state);
    void recIQtoGUI(uint tranceiver, bool state);
    void recIQSw(uint tranceiver);
    void eibiShow(uint tranceiver, bool state);
    void bandScopeSw();
    void micSw();
    void micIdChanged(uint tranceiver, uint index);

public:
    // Values without a slot (set by the transmitter window and the spectrum options).
    void setTxReverbEnable(bool state)
    {
        // Stores and announces like the slots above. Not being a slot, it cannot be named in a
        // string-based connect or invoked by name; a connect by member pointer and a direct call
        // work.
        if (storeIfChanged(m_txReverbEnable, state))
            emit txReverbEnableChanged(m_txReverbEnable);
    }
    // The nine reverb numbers start at 0.5 and are neither scaled nor clamped here, so a caller
    // must already deliver them in the range that the receiver expects.
    void setTxReverbMix(double value)
    {
        if (storeIfChanged(m_txReverbMix, value))
            emit txReverbMixChanged(m_txReverbMix);
    }
    void setTxReverbPreDelay(double value)
    {
        if (storeIfChanged(m_txReverbPreDelay, value))
            emit txReverbPreDelayChanged(m_txReverbPreDelay);
    }
    void setTxReverbEarlyMix(double value)
    {
        if (storeIfChanged(m_txReverbEarlyMix, value))
            emit txReverbEarlyMixChanged(m_txReverbEarlyMix);
    }
    void setTxReverbRoomSize(double value)
    {
        if (storeIfChanged(m_txReverbRoomSize, value))
            emit txReverbRoomSizeChanged(m_txReverbRoomSize);
    }
    void setTxReverbDensity(double value)
    {
        if (storeIfChanged(m_txReverbDensity, value))
            emit txReverbDensityChanged(m_txReverbDensity);
    }
    void setTxReverbFreqBand(double value)
    {
        if (storeIfChanged(m_txReverbFreqBand, value))
            emit txReverbFreqBandChanged(m_txReverbFreqBand);
    }
    void setTxReverbFreqDump(double value)
    {
        if (storeIfChanged(m_txReverbFreqDump, value))
            emit txReverbFreqDumpChanged(m_txReverbFreqDump);
    }
    void setTxReverbDecay(double value)
    {
        if (storeIfChanged(m_txReverbDecay, value))
            emit txReverbDecayChanged(m_txReverbDecay);
    }
    void setTxReverbGain(double value)
    {
        if (storeIfChanged(m_txReverbGain, value))
            emit txReverbGainChanged(m_txReverbGain);
    }
    // Switches the flag only; the number of taps and the frequency keep their values, 7 and 340 at
    // first.
    void setTxRotatorEnable(bool state)
    {
        if (storeIfChanged(m_txRotatorEnable, state))
            emit txRotatorEnableChanged(m_txRotatorEnable);
    }
    void setTxRotatorTaps(int value)
    {
        // Zero and negative counts are stored and announced too, so a receiver that sizes
        // something by this number has to check it first.
        if (storeIfChanged(m_txRotatorTaps, value))
            emit txRotatorTapsChanged(m_txRotatorTaps);
    }
    void setTxRotatorFreq(int value)
    {
        if (storeIfChanged(m_txRotatorFreq, value))
            emit txRotatorFreqChanged(m_txRotatorFreq);
    }
    void setTxPreProcEnable(bool state)
    {
        if (storeIfChanged(m_txPreProcEnable, state))
            emit txPreProcEnableChanged(m_txPreProcEnable);
    }
    // Signed int here, while the noise gate and compressor times are unsigned: a negative value
    // stays negative and reaches the receiver as such.
    void setTxPreProcAttack(int value)
    {
        if (storeIfChanged(m_txPreProcAttack, value))
            emit txPreProcAttackChanged(m_txPreProcAttack);
    }
    void setTxPreProcRelease(int value)
    {
        if (storeIfChanged(m_txPreProcRelease, value))
            emit txPreProcReleaseChanged(m_txPreProcRelease);
    }
    void setTxPreProcBoost(int value)
    {
        if (storeIfChanged(m_txPreProcBoost, value))
            emit txPreProcBoostChanged(m_txPreProcBoost);
    }
    // The default is 1, not 0. On a new object a call with 1 is silent and a call with 0 is the
    // one that counts as a change.
    void setTxPreProcMode(int value)
    {
        if (storeIfChanged(m_txPreProcMode, value))
            emit txPreProcModeChanged(m_txPreProcMode);
    }
    void setHideSpectrumSlopes(bool state)
    {
        if (storeIfChanged(m_hideSpectrumSlopes, state))
            emit hideSpectrumSlopesChanged(m_hideSpectrumSlopes);
    }

    // Plain readers of the stored values.
    bool txDcBlockEnable() const { return m_txDcBlockEnable; }
    // These readers are inline and const and return a copy of the field. No lock protects the
    // fields, so setters and readers have to run in one thread, with calls from other threads
    // queued to it.
    uint txDcBlockTau() const { return m_txDcBlockTau; }
    bool txNoiseGateEnable() const { return m_txNoiseGateEnable; }
    double txNoiseGateRatio() const { return m_txNoiseGateRatio; }
    int txNoiseGateThreshold() const { return m_txNoiseGateThreshold; }
    uint txNoiseGateAttack() const { return m_txNoiseGateAttack; }
    uint txNoiseGateRelease() const { return m_txNoiseGateRelease; }
    bool txCompressorEnable() const { return m_txCompressorEnable; }
    double txCompressorRatio() const { return m_txCompressorRatio; }
    int txCompressorThreshold() const { return m_txCompressorThreshold; }
    uint txCompressorAttack() const { return m_txCompressorAttack; }
    uint txCompressorRelease() const { return m_txCompressorRelease; }
    uint txCompressorType() const { return m_txCompressorType; }
    uint txCompressorKnee() const { return m_txCompressorKnee; }
    bool txAgcEnable() const { return m_txAgcEnable; }
    double txAgcAttack() const { return m_txAgcAttack; }
    uint txAgcRelease() const { return m_txAgcRelease; }
    uint txAgcHangTime() const { return m_txAgcHangTime; }
    int txAgcMaxAmplitude() const { return m_txAgcMaxAmplitude; }
    bool txLimiterEnable() const { return m_txLimiterEnable; }
    double txLimiterAttack() const { return m_txLimiterAttack; }
    uint txLimiterRelease() const { return m_txLimiterRelease; }
    uint txLimiterHangTime() const { return m_txLimiterHangTime; }
    int txLimiterInputBoost() const { return m_txLimiterInputBoost; }
    int txLimiterMaxAmplitude() const { return m_txLimiterMaxAmplitude; }
    bool txClipperEnable() const { return m_txClipperEnable; }
    uint txClipperType() const { return m_txClipperType; }
    double txClipperKnee() const { return m_txClipperKnee; }
    int txClipperThreshold() const { return m_txClipperThreshold; }
    double txClipperOutGain() const { return m_txClipperOutGain; }
    bool txEqualizerEnable() const { return m_txEqualizerEnable; }
    double txEqualizerGain() const { return m_txEqualizerGain; }
    int txEqualizerProfile() const { return m_txEqualizerProfile; }
    int txProcProfile() const { return m_txProcProfile; }
    bool display4kMode() const { return m_display4kMode; }
    // Returns a copy: changing it has no effect until it is handed back through setCwParam(),
    // which then compares it with the stored one.
    SDR::CwParam cwParam() const { return m_cwParam; }
    bool txFilterEnable(uint numFilter) const { return valueAt(m_txFilterEnable, numFilter); }
    uint txFilterType(uint numFilter) const { return valueAt(m_txFilterType, numFilter); }
    // A number out of range gives 0.0, although a valid filter starts at 5000.0. The reader
    // reports no error, so a caller that divides by the result has to check the filter number
    // itself.
    double txFilterFreq(uint numFilter) const { return valueAt(m_txFilterFreq, numFilter); }
    double txFilterQuality(uint numFilter) const { return valueAt(m_txFilterQuality, numFilter); }
    double txFilterGain(uint numFilter) const { return valueAt(m_txFilterGain, numFilter); }
    // The band tables are vectors, so the QVector form of valueAt() is chosen here and the limit
    // is the size at the time of the call.
    double txEqualizerBandGain(uint band) const { return valueAt(m_txEqualizerBandGain, band); }
    double txEqualizerBandFreq(uint band) const { return valueAt(m_txEqualizerBandFreq, band); }
    double txEqualizerBandQuality(uint band) const
    {
        return valueAt(m_txEqualizerBandQuality, band);
    }
    uint velkorSwitchRx(uint velkor_id) const
    {
        // An unknown id yields 0, which is also the route of a panel that was never set, so the
        // result does not tell the two cases apart.
        return velkor_id < m_velkorSwitch.size() ? m_velkorSwitch[velkor_id].trx : 0;
    }
    uint velkorSwitchChannel(uint velkor_id) const
    {
        return velkor_id < m_velkorSwitch.size() ? m_velkorSwitch[velkor_id].channel : 0;
    }
    bool txReverbEnable() const { return m_txReverbEnable; }
    double txReverbMix() const { return m_txReverbMix; }
    double txReverbPreDelay() const { return m_txReverbPreDelay; }
    double txReverbEarlyMix() const { return m_txReverbEarlyMix; }
    double txReverbRoomSize() const { return m_txReverbRoomSize; }
    double txReverbDensity() const { return m_txReverbDensity; }
    double txReverbFreqBand() const { return m_txReverbFreqBand; }
    double txReverbFreqDump() const { return m_txReverbFreqDump; }
    double txReverbDecay() const { return m_txReverbDecay; }
    double txReverbGain() const { return m_txReverbGain; }
    bool txRotatorEnable() const { return m_txRotatorEnable; }
    int txRotatorTaps() const { return m_txRotatorTaps; }
    int txRotatorFreq() const { return m_txRotatorFreq; }
    bool txPreProcEnable() const { return m_txPreProcEnable; }
    int txPreProcAttack() const { return m_txPreProcAttack; }
    int txPreProcRelease() const { return m_txPreProcRelease; }
    int txPreProcBoost() const { return m_txPreProcBoost; }
    int txPreProcMode() const { return m_txPreProcMode; }
    bool hideSpectrumSlopes() const { return m_hideSpectrumSlopes; }
    // Samples of the transmit signal for the transmitter window's analysis (sized by the window).
    SpinRingBuffer<double>& txSignalBuffer() { return m_txSignalBuffer; }

    // Filled by the main window before any plug-in gets the manager; never used by the interface.
    QPushButton* monButton = nullptr;
    // Plain pointers that the interface does not own or delete. They are null until filled, so
    // users have to test them, and replacing one later is not announced by a signal.
    HighResTimer* highResTimer = nullptr;
    SensorsAbstract* sensors = nullptr;
    AntennaSwitcherAbstract* antennaSwitcher = nullptr;
    CwKeyControlAbstract* cwKeyControl = nullptr;
    // A public field without a setter: writing it informs nobody, so code that depends on it must
    // read it when needed.
    bool variablePreamp = false;
    // The chosen device has no transmitter (set by the main window when a device is chosen).
    bool receiveOnly = false;

protected:
    // Doubles compare with Qt's fuzzy rule (a stored 0.0 equals only 0.0), everything else exactly.
    template <typename T>
    static bool sameValue(const T& a, const T& b)
    {
        // Decided at compile time from the type. Qt's rule takes two doubles as equal when their
        // difference times 1e12 does not exceed the smaller magnitude. With 3.0 stored, a
        // difference of 1e-13 gives 0.1, which is below 3, so they are equal; a difference of
        // 1e-11 gives 10, so they are not. NaN fails the test even against itself and counts as
        // new on each call.
        if constexpr (std::is_floating_point_v<T>)
            return qFuzzyCompare(a, b);
        else
            return a == b;
    }
    // T is deduced from both arguments, so the parameter of a setter must have exactly the type of
    // its field; an int for a uint field does not compile. The function is static and cannot emit,
    // so the result tells the setter whether to do so.
    template <typename T>
    static bool storeIfChanged(T& stored, const T& value)
    {
        // When the values count as equal the old one stays, even if the new one differs slightly.
        // Small steps are always measured against the stored value, so a slow drift is taken over
        // once it exceeds the tolerance.
        if (sameValue(stored, value))
            return false;
        stored = value;
        return true;
    }
    template <typename Table, typename T>
    static bool storeIfChangedAt(Table& table, uint index, const T& value)
    {
        // The && keeps table[index] from being evaluated for an index out of range. A negative int
        // passed as uint becomes very large and is refused by the same test. False means either a
        // bad index or an equal value.
        return index < uint(table.size()) && storeIfChanged(table[index], value);
    }
    template <typename T, std::size_t N>
    static T valueAt(const std::array<T, N>& table, uint index)
    {
        // T{} is false for a flag and zero for a number, which keeps the readers from touching
        // memory beyond the table.
        return index < N ? table[index] : T{};
    }
    template <typename T>
    static T valueAt(const QVector<T>& table, uint index)
    {
        // The index is compared as unsigned before the cast, so only a value that fits into int is
        // converted. The table is const, so reading does not detach a shared vector.
        return index < uint(table.size()) ? table[int(index)] : T{};
    }

    // Inline code in the modules reaches the fields below at fixed offsets. Inserting, removing,
    // reordering or retyping one needs a rebuild of everything that compiles this header; a new
    // field belongs after the last one.
    QMenu* m_deviceMenu = nullptr;
    bool m_started = false;
    QWidget* m_mainWindow = nullptr;
    QWidget* m_optionsWindow = nullptr;
    // Set by setCtcssLevel(); a derived class can read it directly, as the field is protected.
    int m_ctcssLevel = 0;

    // Starting values of the transmit chain. A setter called with one of them on a new object
    // emits nothing, so a receiver must not wait for signals to learn them.
    bool m_txDcBlockEnable = false;
    uint m_txDcBlockTau = 10;
    bool m_txNoiseGateEnable = false;
    double m_txNoiseGateRatio = 3.0;
    int m_txNoiseGateThreshold = -50;
    uint m_txNoiseGateAttack = 10;
    uint m_txNoiseGateRelease = 10;
    bool m_txCompressorEnable = false;
    double m_txCompressorRatio = 3.0;
    int m_txCompressorThreshold = -50;
    uint m_txCompressorAttack = 10;
    uint m_txCompressorRelease = 10;
    uint m_txCompressorType = 0;
    uint m_txCompressorKnee = 15;
    // AGC, limiter and clipper start switched on; DC block, noise gate, compressor and equalizer
    // start switched off, as do reverb, rotator and pre-processor further down.
    bool m_txAgcEnable = true;
    double m_txAgcAttack = 1.0;
    uint m_txAgcRelease = 400;
    uint m_txAgcHangTime = 400;
    int m_txAgcMaxAmplitude = 0;
    bool m_txLimiterEnable = true;
    double m_txLimiterAttack = 5.0;
    uint m_txLimiterRelease = 50;
    uint m_txLimiterHangTime = 100;
    int m_txLimiterInputBoost = 0;
    int m_txLimiterMaxAmplitude = 0;
    bool m_txClipperEnable = true;
    uint m_txClipperType = 0;
    double m_txClipperKnee = 1.5;
    int m_txClipperThreshold = 0;
    // The only double whose setter compares exactly; -0.0 still equals this 0.0 and is not
    // announced.
    double m_txClipperOutGain = 0.0;
    bool m_txEqualizerEnable = false;
    double m_txEqualizerGain = 0.0;
    int m_txEqualizerProfile = 0;
    int m_txProcProfile = 0;
    bool m_rx2Avalible = false;
    bool m_display4kMode = false;
    bool m_bandScope = false;
    bool m_bandScopeControl = false;
    // Has no initializer here, so its starting values are those of the default constructor of
    // SDR::CwParam.
    SDR::CwParam m_cwParam;
    bool m_micAgc = false;

    // Where one panel is routed: a transceiver and a channel, written by separate setters.
    struct VelkorRoute
    {
        uint trx = 0;
        uint channel = 0;
    };
    // The empty braces set the 100 routes to transceiver 0, channel 0, so routing a panel to 0 at
    // the start emits nothing. The length is compiled into the inline bounds checks.
    std::array<VelkorRoute, 100> m_velkorSwitch{};
    std::array<bool, 5> m_txFilterEnable{};
    std::array<uint, 5> m_txFilterType{};
    // The list must grow with the table: std::array fills entries without an initializer with 0.0,
    // not with the last value given.
    std::array<double, 5> m_txFilterFreq{5000.0, 5000.0, 5000.0, 5000.0, 5000.0};
    std::array<double, 5> m_txFilterQuality{0.7, 0.7, 0.7, 0.7, 0.7};
    std::array<double, 5> m_txFilterGain{3.0, 3.0, 3.0, 3.0, 3.0};
    // The parentheses matter: they ask for ten elements of 0.0, while braces would make a vector
    // of the two elements 10.0 and 0.0. The elements live outside the object, so another count
    // does not move the fields that follow, unlike a longer std::array.
    QVector<double> m_txEqualizerBandGain = QVector<double>(10, 0.0);
    QVector<double> m_txEqualizerBandFreq = QVector<double>(10, 10.0);
    QVector<double> m_txEqualizerBandQuality = QVector<double>(10, 2.0);
    // One flag for each of the receivers 0 to 9, off at first. setUserFilter() and userFilter()
    // take their limit from this length.
    std::array<bool, 10> m_userFilter{};

    // The reverb keeps its values while it is off, so they can be prepared before it is enabled.
    bool m_txReverbEnable = false;
    double m_txReverbMix = 0.5;
    double m_txReverbPreDelay = 0.5;
    double m_txReverbEarlyMix = 0.5;
    double m_txReverbRoomSize = 0.5;
    double m_txReverbDensity = 0.5;
    double m_txReverbFreqBand = 0.5;
    double m_txReverbFreqDump = 0.5;
    double m_txReverbDecay = 0.5;
    double m_txReverbGain = 0.5;
    bool m_txRotatorEnable = false;
    int m_txRotatorTaps = 7;
    int m_txRotatorFreq = 340;
    bool m_txPreProcEnable = false;
    int m_txPreProcAttack = 10;
    int m_txPreProcRelease = 10;
    int m_txPreProcBoost = 10;
    int m_txPreProcMode = 1;
    bool m_hideSpectrumSlopes = false;
    // Handed out by reference through txSignalBuffer(), so users share this one buffer and must
    // not keep the reference beyond the life of the manager.
    SpinRingBuffer<double> m_txSignalBuffer;

    // Appended: a notice for the operator (a link to an outside program lost, and back), which
    // the main window shows in its status bar.
signals:
    // Qt numbers signals in the order of declaration, so in this second section the new signal
    // comes last and the earlier ones keep their numbers.
    void statusNotice(QString text);

public:
    // Not virtual, so it adds no entry to the table of virtual calls. The text is not stored: a
    // repeated or empty text is sent again, and a window connected later does not see an earlier
    // notice.
    void showStatusNotice(const QString& text) { emit statusNotice(text); }
};
