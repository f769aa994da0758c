/*
 * Stands in for a radio: nearly each command the program gives becomes one line in a shared call
 * log and has no other effect. Tests read that log with takeCalls() or peekCalls(), and steer the
 * answers through the invokable setters, which are not logged. Calls that hand something back
 * return fixed values, or values a test has set beforehand. The spectrum, buffer, name and state
 * queries leave no line, so polling them doesn't flood the log.
 */
#pragma once

#include "CallRecorder.h"
#include "DeviceAbstract.h"
#include "DeviceFunctionsAbstract.h"

#include <QtPlugin>

#include <array>
#include <atomic>

// A device plug-in that records every call the program makes. Its name is its library's base
// name, so copies under other names are other devices. Tests reach its extras by name:
// takeCalls(), peekCalls(), offGuiThread(), setResults(open, start), the capability setters, and the signal
// finalCalls(QStringList) from its destructor. Its notifications are emitted by name
// through the meta-object.
class RecordingDevice : public DeviceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin")
    Q_INTERFACES(DeviceAbstract)

public:
    RecordingDevice();
    // Emits finalCalls with the calls not taken yet.
    ~RecordingDevice() override;

    // Empties the log, so the next take starts with calls made after this one; peekCalls() leaves
    // it as it is.
    Q_INVOKABLE QStringList takeCalls() { return m_calls.take(); }
    Q_INVOKABLE QStringList peekCalls() const { return m_calls.peek(); }
    // A running total since construction: takeCalls() doesn't reset it, so compare two readings to
    // judge one stretch of a test.
    Q_INVOKABLE int offGuiThread() const { return m_calls.offGuiThread(); }
    // Holds for later open() and start() calls until changed; both succeed by default. The flags
    // are atomic, so a test may set them while the program calls from another thread.
    Q_INVOKABLE void setResults(bool open, bool start)
    {
        m_openResult = open;
        m_startResult = start;
    }
    // The capabilities its functions() answer; two receivers, one transmitter, no band scope and
    // one preamplifier step "0 dB" until set.
    Q_INVOKABLE void setReceiverCount(int count);
    Q_INVOKABLE void setTransmitterCount(int count);
    Q_INVOKABLE void setBandScope(bool present);
    Q_INVOKABLE void setPreampNames(const QStringList& names);
    // Receive sample rate and the two bandwidths; 48000 Hz each until set.
    Q_INVOKABLE void setRates(double rxSampleRate, double rxBandwidth, double txBandwidth);
    // The view each spectrum accessor hands out (kind 0 receive, 1 transmit, 2 band scope); the
    // arrays stay the caller's. Empty until set.
    Q_INVOKABLE void setSpectrum(int kind, qulonglong count, quintptr wfValues, quintptr traceValues)
    {
        // An unknown kind is ignored. The addresses come as integers so that the method can be
        // invoked by name; the arrays must outlive their use by the program, as just the pointers
        // are kept.
        if (kind >= 0 && kind < int(m_spectra.size()))
            m_spectra[std::size_t(kind)] = {count, reinterpret_cast<float*>(wfValues), reinterpret_cast<float*>(traceValues)};
    }

    bool init(BridgeAbstract* bridge, QHBoxLayout* layout, bool debug, bool administrator) override;
    void shutdown() override { m_calls.add("shutdown"); }
    QString name() override { return m_name; }
    void setManager(DeviceManagerAbstract* manager) override;
    // The server is noted as "set" or "null" and not kept, so nothing is ever sent to it from
    // here.
    void setIqServer(IqServerAbstract* server) override { m_calls.add("setIqServer", text(server)); }
    void setAudioServer(AudioServerAbstract* server) override { m_calls.add("setAudioServer", text(server)); }
    // Logs the speed alone: two calls differing in another field leave identical lines. The cast
    // selects the recorder's unsigned overload.
    void setCwParam(const SDR::CwParam& param) override { m_calls.add("setCwParam", uint(param.speed)); }
    // Answers default values and does not give back what setCwParam() received.
    SDR::CwParam cwParam() override { return {}; }

    bool open() override;
    void close() override { m_calls.add("close"); }
    bool start() override;
    void stop() override { m_calls.add("stop"); }
    void retranslate() override { m_calls.add("retranslate"); }
    // Neither profile call touches the settings object, so no key of this device's appears in a
    // profile.
    void writeProfile(QSettings*) override { m_calls.add("writeProfile"); }
    void readProfile(QSettings*) override { m_calls.add("readProfile"); }

    DeviceFunctionsAbstract* functions() override;
    // Stays false even after open() has returned true; isStart() does the same after start(). A
    // test can't follow the device's state here and has to read the log.
    bool isOpen() override { return false; }
    bool isStart() override { return false; }
    void setIqRecorder(IqRecorder* recorder) override { m_calls.add("setIqRecorder", text(recorder)); }
    // Switches are logged as 0 or 1, so receiver 0 switched on reads "setWfmStereo(0,1)".
    void setWfmStereo(uint receiver, bool state) override { m_calls.add("setWfmStereo", receiver, state); }
    void setGenTX(bool state) override { m_calls.add("setGenTX", state); }
    void writeIQ(bool state, int channel) override { m_calls.add("writeIQ", state, channel); }
    void setEnableCTCSS(int tranceiver, bool state) override { m_calls.add("setEnableCTCSS", tranceiver, state); }
    void setToneCTCSS(int tranceiver, int index) override { m_calls.add("setToneCTCSS", tranceiver, index); }
    void setEnableTxCTCSS(int tranceiver, bool state) override { m_calls.add("setEnableTxCTCSS", tranceiver, state); }
    void setToneTxCTCSS(int tranceiver, int index) override { m_calls.add("setToneTxCTCSS", tranceiver, index); }
    // The program's own call, which is logged. The invokable overload with one argument sets the
    // capability instead and leaves no line.
    void setBandScope(bool enable, qulonglong freq, uint decimate) override
    {
        m_calls.add("setBandScope", enable, freq, decimate);
    }
    void receiverEnabled(uint receiver, bool state) override { m_calls.add("receiverEnabled", receiver, state); }
    void receiverChannelEnable(uint receiver, uint channel, bool state) override
    {
        m_calls.add("receiverChannelEnable", receiver, channel, state);
    }
    void setTrxMode(uint tranceiver, uint ptt, bool state) override { m_calls.add("setTrxMode", tranceiver, ptt, state); }
    void setTonMode(uint tranceiver, uint ptt, bool state) override { m_calls.add("setTonMode", tranceiver, ptt, state); }
    // Both overloads log under one name and are told apart by their number of arguments:
    // "setKeyer(0,1,1,0)" carries dash and dot, "setKeyer(0,1,1)" a single state.
    void setKeyer(uint transmitter, uint src, bool dash, bool dot) override
    {
        m_calls.add("setKeyer", transmitter, src, dash, dot);
    }
    void setKeyer(uint transmitter, uint src, bool state) override { m_calls.add("setKeyer", transmitter, src, state); }
    void setSplit(uint tranceiver, bool state) override { m_calls.add("setSplit", tranceiver, state); }
    void setCwPtt(uint transmitter, bool state) override { m_calls.add("setCwPtt", transmitter, state); }
    // The receiver number is ignored: each receiver gets the same view, the one set for kind 0.
    // The transmit accessor does likewise with kind 1.
    SpectrumView rxSpectrumData(uint) override { return m_spectra[0]; }
    SpectrumView txSpectrumData(uint) override { return m_spectra[1]; }
    SpectrumView bsSpectrumData() override { return m_spectra[2]; }
    // add() returns nothing, so the comma logs the call first and then yields true. The setters
    // below that return bool use the same form and thus report success for any value, in range or
    // not.
    bool setRxFreq(int id, double freq) override { return m_calls.add("setRxFreq", id, freq), true; }
    bool setPreamp(uint val) override { return m_calls.add("setPreamp", val), true; }
    void setMute(uint receiver, int channel, bool state) override { m_calls.add("setMute", receiver, channel, state); }
    bool setDrive(uint transmitter, uint val) override { return m_calls.add("setDrive", transmitter, val), true; }
    bool setToneDrive(uint transmitter, uint val) override { return m_calls.add("setToneDrive", transmitter, val), true; }
    bool setMonEnable(bool val) override { return m_calls.add("setMonEnable", val), true; }
    bool setMonValue(int val) override { return m_calls.add("setMonValue", val), true; }
    bool setMicId(uint transmitter, uint value) override { return m_calls.add("setMicId", transmitter, value), true; }
    bool setMicGain(uint transmitter, int db) override { return m_calls.add("setMicGain", transmitter, db), true; }
    bool setMicAgcEnable(uint transmitter, bool state) override
    {
        return m_calls.add("setMicAgcEnable", transmitter, state), true;
    }
    void setPA(uint transmitter, bool state) override { m_calls.add("setPA", transmitter, state); }
    // The frequency is an integer here but a double in setRxFreq(). A whole value reads alike in
    // both lines, such as 14074000, while a fraction can show up for receive alone.
    bool setTxFreq(int id, qulonglong freq) override { return m_calls.add("setTxFreq", id, freq), true; }
    void setSqlEnable(uint receiver, uint channel, bool state) override
    {
        m_calls.add("setSqlEnable", receiver, channel, state);
    }
    void setSqlValue(uint receiver, uint channel, int value) override { m_calls.add("setSqlValue", receiver, channel, value); }
    // Logs the request and emits no notifications; a test that needs the initial state announced
    // has to emit the signals itself.
    void emitInitState() override { m_calls.add("emitInitState"); }
    void setMainVolume(int value) override { m_calls.add("setMainVolume", value); }
    void setVolume(uint receiver, uint channel, int value) override { m_calls.add("setVolume", receiver, channel, value); }
    void setBalance(uint receiver, uint channel, int value) override { m_calls.add("setBalance", receiver, channel, value); }
    // Doubles are written with up to 15 significant digits and no trailing zeros: 12.5 stays
    // "12.5" and 100.0 becomes "100".
    void setRit(uint receiver, uint channel, double value) override { m_calls.add("setRit", receiver, channel, value); }
    void setXit(uint receiver, uint channel, double value) override { m_calls.add("setXit", receiver, channel, value); }
    void setFftSize(uint value) override { m_calls.add("setFftSize", value); }
    void setFftAveragingType(uint value) override { m_calls.add("setFftAveragingType", value); }
    void setFftAveragingNum(uint value) override { m_calls.add("setFftAveragingNum", value); }
    void setFftUpdateTime(uint value) override { m_calls.add("setFftUpdateTime", value); }
    void setDownConverter(uint receiver, uint channel, double freq) override
    {
        m_calls.add("setDownConverter", receiver, channel, freq);
    }
    // Edges keep their sign and order as given, for example "setBandFilterIf(0,0,-3000,-100.5)".
    void setBandFilterIf(uint receiver, uint channel, double low, double high) override
    {
        m_calls.add("setBandFilterIf", receiver, channel, low, high);
    }
    void setDspMode(uint receiver, uint channel, uint value) override { m_calls.add("setDspMode", receiver, channel, value); }
    void setAgcGain(uint receiver, uint channel, int value) override { m_calls.add("setAgcGain", receiver, channel, value); }
    void setAgcMode(uint receiver, uint channel, uint value) override { m_calls.add("setAgcMode", receiver, channel, value); }
    void setBin(uint receiver, bool state) override { m_calls.add("setBin", receiver, state); }
    void setNb1(uint receiver, bool state) override { m_calls.add("setNb1", receiver, state); }
    void setNb2(uint receiver, bool state) override { m_calls.add("setNb2", receiver, state); }
    void setNr(uint receiver, bool state) override { m_calls.add("setNr", receiver, state); }
    void setAnf(uint receiver, bool state) override { m_calls.add("setAnf", receiver, state); }
    void setEqualizerEnable(uint receiver, bool state) override { m_calls.add("setEqualizerEnable", receiver, state); }
    // A list is logged in brackets with spaces between its items, as in "setEqualizerGains(0,[1 2
    // 3])", so commas still separate the arguments alone.
    void setEqualizerGains(uint receiver, QList<int> values) override { m_calls.add("setEqualizerGains", receiver, values); }
    void setTxEqualizerGains(uint transmitter, QList<int> values) override
    {
        m_calls.add("setTxEqualizerGains", transmitter, values);
    }
    void setTxEqualizerEnable(uint transmitter, bool state) override
    {
        m_calls.add("setTxEqualizerEnable", transmitter, state);
    }
    void setCompressorEnable(uint transmitter, bool state) override
    {
        m_calls.add("setCompressorEnable", transmitter, state);
    }
    void setCompressorValue(uint transmitter, int value) override { m_calls.add("setCompressorValue", transmitter, value); }
    void setCompressorThreshold(uint transmitter, int value) override
    {
        m_calls.add("setCompressorThreshold", transmitter, value);
    }
    void setCompressorClip(uint channel, int dB) override { m_calls.add("setCompressorClip", channel, dB); }
    void setVoxEnable(uint transmitter, bool state) override { m_calls.add("setVoxEnable", transmitter, state); }
    void setScEnable(bool state) override { m_calls.add("setScEnable", state); }
    void setScSampleRate(double value) override { m_calls.add("setScSampleRate", value); }
    // The address of a plain int, good for checking that a pointer is passed on. It must not be
    // read as a ring buffer, and it dies with the device.
    void* ringBuffer() override { return &m_ring; }
    void setLineOutEnable(uint tranceiver, bool state) override { m_calls.add("setLineOutEnable", tranceiver, state); }
    void setLineOutSampleRate(uint tranceiver, double freq) override
    {
        m_calls.add("setLineOutSampleRate", tranceiver, freq);
    }
    // Two distinct addresses, whatever counts a test has set; as with ringBuffer(), there is no
    // audio behind them.
    QList<void*> lineOutBuffers() override { return {&m_lineOut[0], &m_lineOut[1]}; }
    // Receivers 0 and 1 have an address each and a higher number gives null, even after
    // setReceiverCount() has announced more than two.
    void* receiverBuffer(uint receiver) override { return receiver < m_receive.size() ? &m_receive[receiver] : nullptr; }

    void setVacEnable(uint tranceiver, bool state) override { m_calls.add("setVacEnable", tranceiver, state); }
    void setVoicePlay(uint receiver, bool state) override { m_calls.add("setVoicePlay", receiver, state); }
    void setVoiceRec(uint receiver, bool state) override { m_calls.add("setVoiceRec", receiver, state); }
    void rxAntSw(uint index) override { m_calls.add("rxAntSw", index); }
    void txAntSw(uint index) override { m_calls.add("txAntSw", index); }
    void setBurstToneEnable(uint tranceiver, bool state) override { m_calls.add("setBurstToneEnable", tranceiver, state); }
    void setBurstToneParam(uint tranceiver, double freq, double deviation) override
    {
        m_calls.add("setBurstToneParam", tranceiver, freq, deviation);
    }
    void setMonEnableInSsbForVac(bool state) override { m_calls.add("setMonEnableInSsbForVac", state); }
    void setMonEnableInSsbForVoiceRecorder(bool state) override
    {
        m_calls.add("setMonEnableInSsbForVoiceRecorder", state);
    }

signals:
    // Emitted from the destructor, so a slot should use the list it is given and not call back
    // into the device.
    void finalCalls(QStringList calls);

private:
    // Hides the recorder's text() functions inside this class, so pointers are turned into a word
    // before add() sees them. Passed on raw, a pointer would convert to bool and be logged as 1 or
    // 0, like a switch.
    template <typename T>
    static QString text(T* pointer)
    {
        return pointer ? QStringLiteral("set") : QStringLiteral("null");
    }

    // Locks around its lines, so calls arriving on several threads each land whole.
    vtr::test::plugins::CallRecorder m_calls;
    QString m_name;
    // Written by setResults() and read by open() and start(), possibly on different threads.
    std::atomic<bool> m_openResult{true};
    std::atomic<bool> m_startResult{true};
    // These three exist for their addresses; their values are not used by this class.
    int m_ring = 0;
    std::array<int, 2> m_lineOut{};
    std::array<int, 2> m_receive{};
    // Indexed by the kind given to setSpectrum(): 0 receive, 1 transmit, 2 band scope. The size
    // also sets the range that call accepts.
    std::array<SpectrumView, 3> m_spectra{};
};
