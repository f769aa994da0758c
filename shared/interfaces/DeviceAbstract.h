/*
 * Defines the calls and signals that pass between the program and a radio plug-in. Settings and
 * control go down as virtual calls; those with a default body ignore their arguments and, where
 * they return a value, mostly answer false, null or an empty list, so a device overrides just what
 * it supports. The pure operations cover opening and starting, state queries, keying parameters,
 * spectrum data and the initial state, and a device class cannot be instantiated until it supplies
 * them all. Measurements and state changes come back as signals, numbered by receiver, transmitter
 * or channel where one applies.
 */
#pragma once

#include "CwParam.h"
#include "PluginIid.h"
#include "SpectrumView.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>

// Forward declarations are enough because these types appear below only as pointers.
// AudioServerAbstract is the global class of that name, a different type from
// kv::audio::AudioServerAbstract.
class BridgeAbstract;
class DeviceFunctionsAbstract;
class DeviceManagerAbstract;
class IqRecorder;
class IqServerAbstract;
class AudioServerAbstract;
class QHBoxLayout;
class QSettings;

// The root interface of a device plug-in: the program drives the radio only through these virtual
// operations, and the device reports back only through the signals. Both deliverables compile this
// one declaration, so the order of the virtual operations and of the signals is a binary contract:
// nothing is inserted, removed or moved. The reserved operations keep their places.
class DeviceAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The default answers false, so a device that does not override this reports that it was not
    // initialised.
    virtual bool init(BridgeAbstract* bridge, QHBoxLayout* layout, bool debug, bool administrator)
    {
        // In Qt 5 Q_UNUSED expands to a complete statement, semicolon included, which is why these
        // lines carry none.
        Q_UNUSED(bridge)
        Q_UNUSED(layout)
        Q_UNUSED(debug)
        Q_UNUSED(administrator)
        return false;
    }
    virtual void shutdown() {}
    virtual QString name() { return QStringLiteral("No name"); }
    // The default drops the pointer, so a device that needs the manager later has to override this
    // and keep it.
    virtual void setManager(DeviceManagerAbstract* manager) { Q_UNUSED(manager) }
    virtual void setIqServer(IqServerAbstract* server) { Q_UNUSED(server) }
    // The stream server (receiver audio out, transmit audio in), not the audio hub.
    virtual void setAudioServer(AudioServerAbstract* server) { Q_UNUSED(server) }
    // Taken by reference but returned by value from cwParam(), so a caller changes the device's
    // parameters only by passing a whole record back. CwParam's comparison skips its state field:
    // two records that differ only there compare equal.
    virtual void setCwParam(const SDR::CwParam& param) = 0;
    virtual SDR::CwParam cwParam() = 0;

public slots:
    // A connection made to one of these slots through the base class still reaches the device's
    // override, since the call is virtual. The slot and plain sections alternate because grouping
    // them would move operations within the fixed order.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual void retranslate() {}

public:
    virtual DeviceFunctionsAbstract* functions() = 0;
    // The reserved operations differ in signature: this one takes a QString, others return a bool.
    // Each has to keep its own form as well as its place.
    virtual void reserved1(QString) {}
    virtual bool isOpen() = 0;
    virtual bool isStart() = 0;
    virtual void setIqRecorder(IqRecorder* recorder) { Q_UNUSED(recorder) }
    virtual void setWfmStereo(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setGenTX(bool state) { Q_UNUSED(state) }
    virtual void writeIQ(bool state, int channel) { Q_UNUSED(state) Q_UNUSED(channel) }
    virtual void setEnableCTCSS(int tranceiver, bool state) { Q_UNUSED(tranceiver) Q_UNUSED(state) }
    // CtcssTones defines tone numbers as positions in its table, counted from 0: index 12 is 100.0
    // Hz and 41, the last, is 254.1 Hz. The parameter is a signed int, so the type itself does not
    // keep a value within 0 to 41.
    virtual void setToneCTCSS(int tranceiver, int index) { Q_UNUSED(tranceiver) Q_UNUSED(index) }
    virtual void setEnableTxCTCSS(int tranceiver, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(state)
    }
    virtual void setToneTxCTCSS(int tranceiver, int index) { Q_UNUSED(tranceiver) Q_UNUSED(index) }
    virtual void setBandScope(bool enable, qulonglong freq, uint decimate)
    {
        Q_UNUSED(enable)
        Q_UNUSED(freq)
        Q_UNUSED(decimate)
    }
    virtual void receiverEnabled(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void receiverChannelEnable(uint receiver, uint channel, bool state)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(state)
    }
    // These two answer false without doing anything, the same reply that the unsupported setters
    // below give.
    virtual bool reserved2() { return false; }
    virtual bool reserved3() { return false; }
    virtual void setTrxMode(uint tranceiver, uint ptt, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(ptt)
        Q_UNUSED(state)
    }
    virtual void setTonMode(uint tranceiver, uint ptt, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(ptt)
        Q_UNUSED(state)
    }
    virtual void reserved4() {}
    virtual void reserved5() {}
    // The two setKeyer() overloads differ by argument count: dash and dot for a paddle, one state
    // for a straight key. A device class that overrides only one hides the other for calls made
    // through the device type; calls through DeviceAbstract still find both.
    virtual void setKeyer(uint transmitter, uint src, bool dash, bool dot)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(src)
        Q_UNUSED(dash)
        Q_UNUSED(dot)
    }
    virtual void setKeyer(uint transmitter, uint src, bool state)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(src)
        Q_UNUSED(state)
    }
    virtual void setSplit(uint tranceiver, bool state) { Q_UNUSED(tranceiver) Q_UNUSED(state) }
    virtual void reserved6() {}
    virtual void setCwPtt(uint transmitter, bool state) { Q_UNUSED(transmitter) Q_UNUSED(state) }
    // The rxSpectrum(), txSpectrum() and bsSpectrum() signals carry at most a number and no
    // samples, so a listener has to fetch the data through these three getters, passing on the
    // receiver or transmitter number it was given.
    virtual SpectrumView rxSpectrumData(uint receiver) = 0;
    virtual SpectrumView txSpectrumData(uint transmitter) = 0;
    virtual SpectrumView bsSpectrumData() = 0;
    // The frequency is a double and may carry a fraction, unlike the whole number that setTxFreq()
    // takes.
    virtual bool setRxFreq(int id, double freq)
    {
        Q_UNUSED(id)
        Q_UNUSED(freq)
        return false;
    }
    virtual bool setPreamp(uint val)
    {
        Q_UNUSED(val)
        return false;
    }
    virtual void setMute(uint receiver, int channel, bool state)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(state)
    }
    virtual bool reserved7() { return false; }
    virtual bool reserved8() { return false; }
    // False is also the default of the bool setters around this one, so a caller cannot tell from
    // the result alone whether the device lacks the setting or refused the value.
    virtual bool setDrive(uint transmitter, uint val)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(val)
        return false;
    }
    virtual bool setToneDrive(uint transmitter, uint val)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(val)
        return false;
    }
    virtual bool setMonEnable(bool val)
    {
        Q_UNUSED(val)
        return false;
    }
    virtual bool setMonValue(int val)
    {
        Q_UNUSED(val)
        return false;
    }
    virtual bool setMicId(uint transmitter, uint value)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(value)
        return false;
    }
    virtual bool setMicGain(uint transmitter, int db)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(db)
        return false;
    }
    virtual bool setMicAgcEnable(uint transmitter, bool state)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(state)
        return false;
    }
    virtual void reserved9() {}
    virtual void setPA(uint transmitter, bool state) { Q_UNUSED(transmitter) Q_UNUSED(state) }
    // Converting a double for this call drops the fraction: 7100000.5 becomes 7100000. A negative
    // value has no valid conversion to an unsigned type, so it has to be ruled out before the
    // call.
    virtual bool setTxFreq(int id, qulonglong freq)
    {
        Q_UNUSED(id)
        Q_UNUSED(freq)
        return false;
    }
    virtual void setSqlEnable(uint receiver, uint channel, bool state)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(state)
    }
    virtual void setSqlValue(uint receiver, uint channel, int value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void emitInitState() = 0;
    // No receiver is named here, so one value stands for the whole device; setVolume() addresses a
    // single channel of a single receiver.
    virtual void setMainVolume(int value) { Q_UNUSED(value) }
    virtual void setVolume(uint receiver, uint channel, int value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setBalance(uint receiver, uint channel, int value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setRit(uint receiver, uint channel, double value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setXit(uint receiver, uint channel, double value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    // The four FFT settings take no receiver or transmitter number either, so they cannot be set
    // apart for each spectrum.
    virtual void setFftSize(uint value) { Q_UNUSED(value) }
    virtual void setFftAveragingType(uint value) { Q_UNUSED(value) }
    virtual void setFftAveragingNum(uint value) { Q_UNUSED(value) }
    virtual void setFftUpdateTime(uint value) { Q_UNUSED(value) }
    virtual void setDownConverter(uint receiver, uint channel, double freq)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(freq)
    }
    // Both edges travel in one call, so an override receives a matching pair and never has to work
    // with a new low edge beside an old high one.
    virtual void setBandFilterIf(uint receiver, uint channel, double low, double high)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(low)
        Q_UNUSED(high)
    }
    virtual void setDspMode(uint receiver, uint channel, uint value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setAgcGain(uint receiver, uint channel, int value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setAgcMode(uint receiver, uint channel, uint value)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(channel)
        Q_UNUSED(value)
    }
    virtual void setBin(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setNb1(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setNb2(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setNr(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setAnf(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setEqualizerEnable(uint receiver, bool state)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(state)
    }
    // The list type does not fix how many gains arrive, so an override has to check the length
    // before it indexes. QList shares its data implicitly, so passing it by value does not copy
    // the elements.
    virtual void setEqualizerGains(uint receiver, QList<int> values)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(values)
    }
    virtual void setTxEqualizerGains(uint transmitter, QList<int> values)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(values)
    }
    virtual void setTxEqualizerEnable(uint transmitter, bool state)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(state)
    }
    virtual void setCompressorEnable(uint transmitter, bool state)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(state)
    }
    virtual void setCompressorValue(uint transmitter, int value)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(value)
    }
    virtual void setCompressorThreshold(uint transmitter, int value)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(value)
    }
    // The first argument is a channel here, while the other compressor setters take a transmitter;
    // the sTxComp signals also count by channel.
    virtual void setCompressorClip(uint channel, int dB)
    {
        Q_UNUSED(channel)
        Q_UNUSED(dB)
    }
    virtual void setVoxEnable(uint transmitter, bool state)
    {
        Q_UNUSED(transmitter)
        Q_UNUSED(state)
    }
    virtual void setScEnable(bool state) { Q_UNUSED(state) }
    virtual void setScSampleRate(double value) { Q_UNUSED(value) }
    // The pointer is untyped, so the compiler cannot check the cast: caller and device must agree
    // on the exact type behind it. Null is the default answer and has to be tested for before use.
    virtual void* ringBuffer() { return nullptr; }
    virtual void setLineOutEnable(uint tranceiver, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(state)
    }
    virtual void setLineOutSampleRate(uint tranceiver, double freq)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(freq)
    }
    // Empty by default, so the size has to be checked before an element is taken; the elements are
    // untyped like ringBuffer().
    virtual QList<void*> lineOutBuffers() { return {}; }
    virtual void* receiverBuffer(uint receiver)
    {
        Q_UNUSED(receiver)
        return nullptr;
    }

public slots:
    // The caller supplies the store, and QSettings resolves keys against the group open at that
    // moment. An override that calls beginGroup() must call endGroup() before it returns, or the
    // caller's next keys land inside that group.
    virtual void writeSettings(QSettings* pS) { Q_UNUSED(pS) }
    virtual void readSettings(QSettings* pS) { Q_UNUSED(pS) }
    virtual void writeProfile(QSettings* pS) { Q_UNUSED(pS) }
    virtual void readProfile(QSettings* pS) { Q_UNUSED(pS) }

public:
    virtual void setVacEnable(uint tranceiver, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(state)
    }
    virtual void setVoicePlay(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setVoiceRec(uint receiver, bool state) { Q_UNUSED(receiver) Q_UNUSED(state) }
    virtual void setVoicePlayPanel(uint receiver, bool state)
    {
        Q_UNUSED(receiver)
        Q_UNUSED(state)
    }
    // The index is unsigned, while AntennaSwitcherAbstract reports its indices as int: a -1 passed
    // on unchecked would arrive as 4294967295.
    virtual void rxAntSw(uint index) { Q_UNUSED(index) }
    virtual void txAntSw(uint index) { Q_UNUSED(index) }
    virtual void setBurstToneEnable(uint tranceiver, bool state)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(state)
    }
    virtual void setBurstToneParam(uint tranceiver, double freq, double deviation)
    {
        Q_UNUSED(tranceiver)
        Q_UNUSED(freq)
        Q_UNUSED(deviation)
    }
    virtual void setMonEnableInSsbForVac(bool state) { Q_UNUSED(state) }
    virtual void setMonEnableInSsbForVoiceRecorder(bool state) { Q_UNUSED(state) }

signals:
    // The meta-object compiler numbers signals in the order they are declared, which is why their
    // order counts although they are not virtual.
    void changedSampleRate(double rate);
    void devClosed();
    void txDrive(uint transmitter, uint value);
    void txToneDrive(uint transmitter, uint value);
    void txMicId(uint transmitter, uint index);
    void txMicValue(uint transmitter, int value);
    // txEqualizer is overloaded, so a connection by member pointer has to pick one form, for
    // example with QOverload<uint, bool>::of(&DeviceAbstract::txEqualizer).
    void txEqualizer(uint transmitter, bool state);
    void txEqualizer(uint transmitter, QList<int> values);
    void txVoxEnable(uint transmitter, bool state);
    void rxSpectrum(uint receiver);
    void txSpectrum(uint transmitter);
    void bsSpectrum();
    void dBmMeter(uint receiver, uint channel, double dBm);
    void adcMeter(uint receiver, uint channel, double i, double q);
    void powerMeter(uint transmitter, uint channel, double value);
    void swrMeter(uint transmitter, uint channel, double value);
    void micMeter(uint transmitter, uint channel, double value);
    void temperatureMeter(double value);
    void UpitMeter(double value);
    void IpitMeter(double value);
    void fanEnable(bool state);
    void txEnable(uint transmitter, bool state);
    void toneChacked(uint transmitter, bool state);
    void moxChacked(uint transmitter, bool state);
    void moxEnable(uint transmitter, bool state);
    void trxLock(uint transmitter, bool state);
    void sTxComp(uint channel, bool state);
    void sTxCompValue(uint channel, int val);
    void sTxCompThr(uint channel, int val);
    void txMicAgcEnable(uint transmitter, bool state);
    // Straight-key and paddle states have separate signal names, unlike the setKeyer() overloads,
    // so connecting to them needs no overload selection.
    void sCwKeyProg(uint transmitter, bool keyer);
    void sCwKeyProgDashDot(uint transmitter, bool dash, bool dot);
    void sVacEnable(uint tranceiver, bool state);
    // The keying values go out one by one as built-in types, so a queued connection works without
    // the registration that SDR::CwParam needs.
    void sCw(uint tranceiver, bool enable, bool iambic, bool revPaddle, bool breakIn,
        uint breakInterval, uint wpm, double freq, uint tau, uint dotw);
    void sWriteIQ(bool state, int channel);
    void sIqFixedFreqDds(bool state, double freq);
    void sTxBandFilter(uint tranceiver, int low, int high);
    void sDigOffset(int diglOffset, int diguOffset);
    void sVoicePlay(uint receiver, bool state);
    void sVoiceRec(uint receiver, bool state);
    void updatePreamp();
    // The radio's stream went silent and the device switched the radio off (devClosed follows).
    void streamLost();
};

// With this, qobject_cast<DeviceAbstract*> looks for the identifier string instead of the class's
// own meta-object, so a plug-in class has to name DeviceAbstract in Q_INTERFACES for the cast to
// succeed.
Q_DECLARE_INTERFACE(DeviceAbstract, VTR_PLUGIN_IID)
