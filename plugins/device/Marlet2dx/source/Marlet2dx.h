#pragma once

#include "DeviceAbstract.h"
#include "SearchDialog.h"
#include "StreamMarlet2.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class ControlMarlet2;
class CwKeyer;
class DspMarlet2DX;
class FunctionsMarlet2DX;
class HighResTimer;
class Marlet2Searcher;
class MonControl;
class Options;
class QComboBox;
class QSpinBox;
class TrxControl;
class TrxEnableControl;
class voiceRecorder;

// Root object of the device plug-in: owns the radio's capabilities and the discovery object from
// construction, and builds the options, the signal processing, the radio control, the transmit
// controls, the keyer inputs, the IQ writers and the voice recorders in init().
class Marlet2DX : public DeviceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Korvane.Vantrel2.plugin" FILE "Marlet2dx.json")
    Q_INTERFACES(DeviceAbstract)

public:
    explicit Marlet2DX(QObject* parent = nullptr);
    ~Marlet2DX() override;

    bool init(BridgeAbstract* bridge, QHBoxLayout* layout, bool debug, bool administrator) override;
    void shutdown() override;
    QString name() override { return QStringLiteral("Marlet2DX"); }
    void setIqServer(IqServerAbstract* server) override;
    void setAudioServer(AudioServerAbstract* server) override;
    void setCwParam(const SDR::CwParam& param) override;
    SDR::CwParam cwParam() override { return m_cwParam; }

    DeviceFunctionsAbstract* functions() override;
    bool isOpen() override;
    bool isStart() override;
    void setIqRecorder(IqRecorder* recorder) override { m_iqRecorder = recorder; }

    SpectrumView rxSpectrumData(uint receiver) override;
    SpectrumView txSpectrumData(uint transmitter) override;
    SpectrumView bsSpectrumData() override;

    void emitInitState() override;
    void setManager(DeviceManagerAbstract* manager) override;
    bool setRxFreq(int id, double freq) override;
    bool setTxFreq(int id, qulonglong freq) override;
    bool setPreamp(uint val) override;
    void setFftUpdateTime(uint value) override;
    void setBalance(uint receiver, uint channel, int value) override;
    void* receiverBuffer(uint receiver) override;

    // Receive side.
    void setMainVolume(int value) override;
    void setVolume(uint receiver, uint channel, int value) override;
    void setMute(uint receiver, int channel, bool state) override;
    void setDownConverter(uint receiver, uint channel, double freq) override;
    void setBandFilterIf(uint receiver, uint channel, double low, double high) override;
    void setDspMode(uint receiver, uint channel, uint value) override;
    void setAgcMode(uint receiver, uint channel, uint value) override;
    void setAgcGain(uint receiver, uint channel, int value) override;
    void setBin(uint receiver, bool state) override;
    void setNb1(uint receiver, bool state) override;
    void setNb2(uint receiver, bool state) override;
    void setNr(uint receiver, bool state) override;
    void setAnf(uint receiver, bool state) override;
    void setSqlEnable(uint receiver, uint channel, bool state) override;
    void setSqlValue(uint receiver, uint channel, int value) override;
    void setWfmStereo(uint receiver, bool state) override;
    void receiverChannelEnable(uint receiver, uint channel, bool state) override;
    void receiverEnabled(uint receiver, bool state) override;
    void setRit(uint receiver, uint channel, double value) override;
    void setEnableCTCSS(int tranceiver, bool state) override;
    void setToneCTCSS(int tranceiver, int index) override;
    void setEqualizerEnable(uint receiver, bool state) override;
    void setEqualizerGains(uint receiver, QList<int> values) override;
    void setFftSize(uint value) override;
    void setFftAveragingType(uint value) override;
    void setFftAveragingNum(uint value) override;

    // Transmit side.
    void setTrxMode(uint tranceiver, uint ptt, bool state) override;
    void setTonMode(uint tranceiver, uint ptt, bool state) override;
    void setSplit(uint tranceiver, bool state) override;
    void setXit(uint receiver, uint channel, double value) override;
    void setGenTX(bool state) override;
    void setKeyer(uint transmitter, uint src, bool dash, bool dot) override;
    void setKeyer(uint transmitter, uint src, bool state) override;
    bool setMicId(uint transmitter, uint value) override;
    bool setMicGain(uint transmitter, int db) override;
    bool setMonEnable(bool val) override;
    bool setMonValue(int val) override;
    void setMonEnableInSsbForVac(bool state) override;
    void setMonEnableInSsbForVoiceRecorder(bool state) override;
    bool setDrive(uint transmitter, uint val) override;
    bool setToneDrive(uint transmitter, uint val) override;
    void setPA(uint transmitter, bool state) override;
    void setVoxEnable(uint transmitter, bool state) override;
    void setEnableTxCTCSS(int tranceiver, bool state) override;
    void setToneTxCTCSS(int tranceiver, int index) override;
    void setBurstToneEnable(uint tranceiver, bool state) override;
    void setBurstToneParam(uint tranceiver, double freq, double deviation) override;
    void setBandScope(bool enable, qulonglong freq, uint decimate) override;

    // Recording.
    void writeIQ(bool state, int channel) override;
    void setVoicePlay(uint receiver, bool state) override;
    void setVoiceRec(uint receiver, bool state) override;
    void setVoicePlayPanel(uint receiver, bool state) override;
    // The recording-name rule: <folder>/<application>_<tag>_yyyyMMdd_hh-mm-ss_[hd|wv].wav.
    static QString recordingName(const QString& folder, int format, const QString& tag);

    // The objects init() builds, for tests and the plug-in's own wiring; null before init() and
    // after shutdown().
    Options* options() const { return m_options.get(); }
    DspMarlet2DX* dsp() const { return m_dsp.get(); }
    ControlMarlet2* control() const { return m_control.get(); }
    TrxControl* trxControl() const { return m_trx.get(); }
    CwKeyer* keyer() const { return m_keyer.get(); }
    SearchDialog* searchDialog() const { return m_searchDialog.data(); }

signals:
    void disconnectSignals();
    void connectSignals();

public slots:
    void writeSettings(QSettings* pS) override;
    void readSettings(QSettings* pS) override;
    void writeProfile(QSettings* pS) override;
    void readProfile(QSettings* pS) override;
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    void changeSampleRate(int index);
    void onHideSpectrumSlopes(bool enable);

private slots:
    void changedVoxEnable(bool state);
    void setEnableSynchDigl(bool state);
    void setEnableSynchDigU(bool state);
    void changedSdrSearch();
    void useNewTransceiver(TransceiverMarlet2 trx);
    void sensorPower(double value);
    void sensorSWR(double value);
    void meterMic(double value);
    void sensorTemperature(double value);
    void sensorUpit(double value);
    void sensorIpit(double value);
    void preampModeChanged(bool state);
    void changedDigOffset(int vaue);
    void setRxAntSw(int index);
    void setTxAntSw(int index);
    void setCtcssLevel(int value);
    bool isDeviceAvalible();
    void on4k(bool state);

private:
    // init step 18 and the voice recorders' links of step 13.
    void wire();
    // setManager's connections and the copy of the manager's transmit chain.
    void wireManager(DeviceManagerAbstract* manager);
    // Starts a cable channel for its receiver at the channel's rate.
    void vacStartUp(uint receiver);
    // Keys the CW cores of the sound output and of one line-out channel.
    void keyCores(int lineOut, bool dash, bool dot);
    void keyCores(int lineOut, bool key);
    // Sends the transmit pass band of each transceiver's modulation.
    void emitTxBandFilters();
    // Tunes receiver 'id' as setRxFreq does once no transceiver transmits.
    void tune(int id, double freq);
    // Re-runs the tuning asked for during a transmission.
    void applyHeldTuning();
    // A recording that ended because its file could not be written: the program learns it.
    void iqWriteFailed(int channel, int error);
    // One notice naming the IQ folder and why nothing can be written there.
    void tellIqFailure(const QString& folder, int error);

    // Reuses the program's "Vantrel2" logger; alone in a process, makes one over the log file.
    static void setupLogging();
    // Gives the program's outputs their sources, or empty ones.
    void attachOutputs(bool attach);

    std::vector<float> m_rxSpectrum;
    std::vector<float> m_rxSpectrumLine;
    std::vector<float> m_txSpectrum;
    std::vector<float> m_txSpectrumLine;
    std::vector<float> m_bsSpectrum;
    std::vector<float> m_bsSpectrumLine;

    BridgeAbstract* m_bridge = nullptr;
    DeviceManagerAbstract* m_manager = nullptr;
    IqRecorder* m_iqRecorder = nullptr;
    QComboBox* m_cbSampleRate = nullptr;
    QSpinBox* m_sbDiglOffset = nullptr;
    QSpinBox* m_sbDiguOffset = nullptr;
    SDR::CwParam m_cwParam;
    QMetaObject::Connection m_sampleRateConnection;

    std::shared_ptr<FunctionsMarlet2DX> m_functions;
    std::unique_ptr<ControlMarlet2> m_control;
    std::unique_ptr<CwKeyer> m_keyer;
    std::shared_ptr<Options> m_options;
    std::shared_ptr<DspMarlet2DX> m_dsp;
    std::shared_ptr<TrxEnableControl> m_trxEnable;
    std::shared_ptr<TrxControl> m_trx;
    std::shared_ptr<MonControl> m_mon;
    std::unique_ptr<Marlet2Searcher> m_searcher;
    // Parented to the main window when there is one, which may delete it first.
    QPointer<SearchDialog> m_searchDialog;
    StreamMarlet2::IqFileList m_iqFiles;
    std::vector<std::shared_ptr<voiceRecorder>> m_voiceRecorders;
    std::function<bool()> m_keyerTick;
    bool m_hideSpectrumSlopes = false;
    // The keyer tick's handle on the manager's timer, removed before the keyer goes.
    quint64 m_keyerTickId = 0;
    HighResTimer* m_keyerTimer = nullptr;
    // Receive frequencies asked for while transmitting, applied when the transmission ends.
    double m_heldRxFreq[2] = {0.0, 0.0};
    // The two cable channels' start-up connections, whose context is the channel itself.
    QMetaObject::Connection m_vacOpened[2];
    // Receive-side state the dispatch compares against.
    bool m_sqlEnabled[2] = {false, false};
    double m_sqlLevel[2] = {-1000.0, -1000.0};
    double m_bandLow[2] = {0.0, 0.0};
    double m_bandHigh[2] = {0.0, 0.0};
    bool m_bandSet[2] = {false, false};
    // The main output's level, and its mute (the mixer's volume then is 0).
    float m_mainVolume = 1.0f;
    bool m_eqEnabled[2] = {false, false};
    std::vector<int> m_eqGains[2];
    uint m_fftSize = 0;
    uint m_fftAveragingType = 0;
    uint m_fftAveragingNum = 0;
    bool m_mainMute = false;
    bool m_administrator = false;
    // Set once a manager took the device menu and its action (the host deletes them then).
    bool m_deviceMenuGiven = false;

    // Plans every FFT size of the plug-in's signal processing on a thread of its own, with the
    // planner's wisdom kept in the configuration folder, so no transform set-up plans later.
    std::atomic<bool> m_stopFftWarmUp{false};
    std::thread m_fftWarmUp;
};
