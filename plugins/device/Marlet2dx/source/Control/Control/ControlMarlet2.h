/*
 * Turns the settings of a radio into datagrams on a UDP command channel and remembers the last
 * requested values. A setter typically drops an unchanged value unless forced, stores the new one,
 * and sends it if the channel is open; a value set while closed is kept but not sent by that call.
 * Answers are read through query(), which yields nothing on a closed channel. MOX and tone share
 * the setters: m_tone decides which drive, amplifier state and transmit offset reach the radio, so
 * it has to change before they run. Antenna routing follows the receive frequency and the keyed
 * transceiver.
 */
#pragma once

#include "AtuContext.h"
#include "AtuMemory.h"
#include "AtuParam.h"
#include "CwControlAbstract.h"
#include "CwParam.h"
#include "PaDefenderContext.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class ButtonPanel;
class DeviceFilterControl;
class DeviceManagerAbstract;
class DspMarlet2DX;
class ExtControl;
class FirmwareUpdater;
class FunctionsMarlet2DX;
class MonControl;
class Options;
class PaFirmwareDialog;
class QSettings;
class QWidget;
class StreamMarlet2;
class SwrMeterControl;
class TrxControl;
class UdpCmd2;
namespace marlet2::firmware {
struct AccessoryProcedure;
}

// The device plug-in's controller of the radio: opens and closes the command channel, probes the
// radio, starts and stops it behind its firmware checks, turns every setting into a radio command,
// reads the radio's status word, and wires the options page and the device manager to its slots.
// Everything runs on the GUI thread, except the key sink, which the serial keyer may reach from its
// timer thread.
class ControlMarlet2 : public QObject, public CwControlAbstract
{
    Q_OBJECT

public:
    // The limit of the frequency commands, in 0.1 Hz units (160 MHz).
    static constexpr quint64 kFrequencyLimit = 1600000000ull;

    // Information the amplifier and the tuner give about themselves.
    struct PaInfo
    {
        quint8 id = 0;
        quint8 bootLoader = 0;
        quint8 firmware = 0;
        quint8 pcb = 0;
    };
    struct AtuInfo
    {
        quint8 id = 0;
        quint8 bootLoader = 0;
        quint8 firmware = 0;
        quint8 pcb = 0;
        quint32 serial = 0;
    };

    ControlMarlet2(Options* options, DspMarlet2DX* dsp, TrxControl* trx, MonControl* mon,
                   std::shared_ptr<FunctionsMarlet2DX> functions, bool admin = false);
    ~ControlMarlet2() override;

    void setManager(DeviceManagerAbstract* manager);
    DeviceManagerAbstract* manager() const { return m_manager; }

    void Open(bool open);
    // Atomic because the key sink tests this flag too, possibly from the keyer's timer thread.
    bool isOpened() const { return m_opened.load(); }
    bool isDeviceAvalible();
    void setStart(bool start);
    bool isStarted() const { return m_started; }
    void readAtuMemoryPath(QSettings* settings);

    // Radio commands.
    void setRxFreq(int receiver, double frequency, bool force = false);
    void setPreamp(uint preamp, bool force = false);
    void setMic(uint input, bool force = false);
    void setMuteSDR(uint state);
    void setRxAnt();
    void setTxAnt(uint transceiver);
    // The percentage is stored as given and cut to range only when the radio's 0 to 255 word is
    // made from it. During a tone it is stored but not sent.
    void setDrive(int percent, bool force = false);
    void setToneDrive(int percent, bool force = false);
    void setPA(bool on, bool force = false);
    void setMonValue(int level, bool force = false);
    void setBandScope(bool enable, quint64 frequency, quint32 decimation, bool force = false);
    // With a count of 1, the setKeyer() forms that name a transmitter ignore every transmitter but
    // 0.
    void setReceivers(int count) { m_activeReceivers = count; }
    void receiverEnabled(uint receiver, bool state);
    // Returns -2 when the channel is closed or no answer came, 0 when the two version words are
    // exactly 72 and 8, and 1, 2, 3 or -1 for other pairs. While the channel is open it also
    // renews radioVersion().
    int checkVersion();
    bool isBootLoader();
    // A missing answer comes back as all zeros; use queryPaInfo() where silence must be told apart
    // from a real answer.
    PaInfo readPaInfo();
    // The amplifier's answer, or nullopt when it gave none.
    std::optional<PaInfo> queryPaInfo();
    // Gives nullopt when the channel is closed, no answer came, or the answer has the wrong length
    // or a result word other than 1.
    std::optional<AtuInfo> readAtuInfo();
    std::optional<kv::atu::AtuParam> readAtuParam();
    // True only when the tuner's answer carries result word 1; a closed channel gives false.
    bool writeAtuParam(const kv::atu::AtuParam& param);
    void finishUpdate();
    void updatePreampCorrection();
    int bandIndex(double frequency) const;
    void showAtuInfo();
    void showPaInfo();
    static quint32 crc32(const char* block464);
    static QString paAlarmText(int code);

    // State the device object reads.
    int activeReceivers() const { return m_activeReceivers.load(); }
    // Masking with 1 keeps the index inside the two-element array: receiver 2 reads entry 0 and
    // receiver 3 reads entry 1.
    double rxFreq(int receiver) const { return m_rxFreq[receiver & 1]; }
    bool bandScopeEnabled() const { return m_bandScope.enable; }
    // In Hz, as last requested, even when the channel was closed at the time.
    quint64 bandScopeFrequency() const { return m_bandScope.frequency; }
    quint32 bandScopeDecimation() const { return m_bandScope.decimation; }
    QString path() const { return m_path; }
    DeviceFilterControl* filterControl() const { return m_filterControl.get(); }
    // Points at a member, so the pointer is valid only as long as this object lives; the same
    // holds for atuContext() and protection().
    kv::atu::AtuMemory* atuMemory() { return &m_atuMemory; }
    kv::atu::AtuContext* atuContext() { return &m_atu; }
    PaDefenderContext* protection() { return &m_protection; }
    // Ownership stays with this object; callers must not delete the pointer.
    StreamMarlet2* stream() const { return m_stream.get(); }
    UdpCmd2* udp() const { return m_udp.get(); }
    FirmwareUpdater* updater() const { return m_updater.get(); }
    ButtonPanel* buttonsWindow() const { return m_buttonsWindow; }
    // Holds the first of the two version words. Empty until checkVersion() has had an answer, and
    // empty again after a check that got none.
    std::optional<quint16> radioVersion() const { return m_radioVersion; }
    bool isAdmin() const { return m_admin; }

signals:
    // Carries the first four payload bytes of the tuner's answer to readAtuIndicator(),
    // little-endian.
    void atuStatus(quint32 status);
    void atuAvalibleChanged(bool state);
    void forceClose();
    // The stream went silent and the radio was switched off for it (then forceClose()).
    void streamLost();
    void cwDashDotChanged(bool dash, bool dot);
    void txEnable(quint32 transmitter, bool state);
    void moxEnable(quint32 transmitter, bool state);
    void voxEnableChanged(bool state);

public slots:
    void changeMonEnable(bool state);
    void onDisconnect();
    void onConnect();
    void setAtu(bool state);
    void readAtuIndicator();
    void updatePaFirmware(QString path);
    void updateAtuFirmware(QString path);
    void onDriveAtuCtrl(double value);
    void setButtons(QByteArray data);
    void setKeyer(quint32 transmitter, bool state) override;
    void setKeyer(quint32 transmitter, bool dash, bool dot) override;
    void setKeyer(bool state) override;
    void setKeyer(bool dash, bool dot) override;
    void setVoicePlaying(quint32 receiver, bool state);
    void setAtuEnable(bool state);

private slots:
    void showInfo();
    void onSwrCorrect(double value);
    void onMoxChacked(quint32 transmitter, bool state);
    void onRxVhfAntChanged(int index);
    void onTxVhfAntChanged(int index);
    void changedRxToTxDelay(int value);
    void changedTxToRxDelay(int value);
    void changedSampleRate(int index);
    void setForceStop();
    void changedRxAnt(bool state);
    // The index is ignored, since routing reads the antenna boxes itself; the default lets it be
    // called without one.
    void changedAntSw(int index = 0);
    void changedVhfLna(bool state);
    void setRxAntFromManager(bool state);
    void setRxOnlyAntSwFromManager(quint32 index);
    void setRxAntSwFromManager(quint32 index);
    void setTxAntSwFromManager(quint32 index);
    void changedEnablePaInTone(bool state);
    void changedDisableAudio(bool state);
    void readUserCoeff();
    void writeUserCoeff();
    void defaultUserCoeff();
    void readAdminCoeff();
    void writeAdminCoeff();
    void defaultAdminCoeff();
    void writeAdminCoeffToFile();
    void readAdminCoeffFromFile();
    void setIpAddress();
    void updateFirmware();
    void setExtCtrl(QVector<quint8> values);
    void offExtCtrl();
    void setTxFreq(double value);
    void setMox(bool state);
    void setTone(bool state);
    void setCw(SDR::CwParam param);
    void changedLna(bool state);
    void changedPreampCoeff(double value);
    void setPll(bool state);
    void setPllforStart(bool state);
    void setLpf(bool state);
    void setAutoLpf(bool state);
    void setDevLpf(bool state);
    void setVoxEnable(bool state);
    void changedVoxThreshold(double value = 0);
    void setSampleRateIndex(quint32 index);
    void setWideFilterFromManager(bool enable);
    void setWideFilterAutoFromManager(bool enable);
    void setVhfLnaFromManager(bool enable);
    void setExternalReference(bool enable);
    void readRootCoeffFromManager();
    void writeRootCoeffFromManager();
    void setRootPowerCorrectionFromManager(quint32 band, double value);
    void setRootFreqCorrectionFromManager(double value);
    void setRootPreampCorrectionFromManager(quint32 band, quint32 index, double value);
    void setRootOfCorrectionFromManager(quint32 index, double value);
    void setTemperature(float value);
    void setVoltage(float value);
    void onAtuReadParam();
    void onAtuWriteParam();
    void onAuReadPower();

private:
    // Where a status packet came from: the radio's stream, or the microphone object's VOX.
    enum class ButtonsSource { Radio, Microphone };

    void initControl(Options* options);
    void connectCore();
    void closeLink();
    QWidget* mainWindow() const;
    QWidget* optionsWindow() const;

    // Datagrams of the command channel.
    static QByteArray command(quint16 code, int payload, bool accessory = false);
    // A command with this payload; 'address' is the address word (bytes 6 to 9).
    static QByteArray command(quint16 code, const char* payload, int size, bool accessory = false,
                              quint32 address = 0);
    // A datagram whose payload is one little-endian 32-bit word, the commonest form of command
    // here.
    static QByteArray single(quint16 code, quint32 value);
    // Does not wait for an answer and does not test m_opened, which is left to the caller.
    bool sendSingle(quint16 code, quint32 value);
    // Takes the request by value because the same buffer comes back holding the answer.
    std::optional<QByteArray> query(QByteArray request, int period);
    static quint64 rxFrequencyWord(double hz);
    // Negative results are possible here, unlike rxFrequencyWord(), so the word travels as a
    // signed 64-bit number.
    static qint64 txFrequencyWord(double hz);
    static quint32 driveWord(int percent);
    static quint32 monitorWord(int level);

    void handleButtons(const QByteArray& data, ButtonsSource source);
    void reportAtuStatus(kv::atu::AtuContext::Status status);
    void onAtuDefault();
    void onAtuFinish();
    void abortTuning();
    // Sends the tuner the values stored for the frequency last given to m_atuMemory, so
    // setFrequency() has to come first.
    void writeAtuMemoryCell();
    // Chooses between transmit and receive routing: MOX first, then tone, otherwise receive.
    void routeAntennas();
    bool startChecks();
    void failStart(bool critical, const QString& text);
    void writeRecord(bool admin);
    void readRecord(bool admin, bool fromButton);
    void runAccessoryUpdate(const marlet2::firmware::AccessoryProcedure& procedure,
                            const QString& path, bool operatorFile);

    // The transmit and monitor controls (null: no transceiver, nothing to tell).
    int trxMoxTransceiver() const;
    // Negative when no transceiver has its tone on, as with trxMoxTransceiver() for MOX.
    int trxToneTransceiver() const;
    double trxTxFrequency() const;
    int trxDrive(int transceiver) const;
    int trxToneDrive(int transceiver) const;
    bool trxTxFromCw() const;
    void trxSetTxPermitted(bool permitted);
    void trxStart(bool start);
    void trxStatusWord(quint32 word, bool vox);
    void trxVox(bool state);
    void trxSetVoxAvalible(bool state);
    void trxSetTimeoutTxToRx(uint ms);
    void monSetTx(bool state);
    void monReapply();
    void connectTrx();
    void connectTrxToManagerSide();
    void connectVoxTimeout();

    Options* m_options;
    std::shared_ptr<FunctionsMarlet2DX> m_functions;
    QWidget* m_mainWindow = nullptr;
    // May be null; the transmit switching and the band scope reset test it before use.
    DspMarlet2DX* m_dsp;
    // Null until a manager is set, and until then no antenna command is sent.
    DeviceManagerAbstract* m_manager = nullptr;
    PaDefenderContext m_protection;
    kv::atu::AtuContext m_atu;
    kv::atu::AtuMemory m_atuMemory;
    std::atomic<bool> m_opened{false};
    bool m_started = false;
    TrxControl* m_trx;
    MonControl* m_mon;
    bool m_admin;
    std::unique_ptr<UdpCmd2> m_udp;
    std::unique_ptr<StreamMarlet2> m_stream;
    std::unique_ptr<FirmwareUpdater> m_updater;
    std::unique_ptr<ExtControl> m_extControl;
    std::unique_ptr<DeviceFilterControl> m_filterControl;
    std::shared_ptr<SwrMeterControl> m_swrMeter;
    ButtonPanel* m_buttonsWindow = nullptr;
    QPointer<PaFirmwareDialog> m_paDialog;

    // Read by the key sink, which the serial keyer may reach from its timer thread.
    std::atomic<int> m_activeReceivers{1};
    // Reaches the radio as bit 0x80 of the preamp command, and only while receiver 0 is above 80
    // MHz.
    bool m_vhfLna = false;
    // Index 0 to 3; setPreamp() refuses larger values.
    int m_preamp = 0;
    // In Hz, indexed by receiver. Entry 0 also decides the LNA bit and the antenna side in
    // receive.
    std::array<double, 2> m_rxFreq{1800000.0, 1800000.0};
    // Keeps the last input asked for, even one setMic() does not send.
    uint m_micRequested = 0;
    // Changed only for inputs 0 and 1, so it is the value repeated requests are compared with.
    uint m_micApplied = 0;
    int m_monLevel = 0;
    // Percent used outside a tone. It survives the tone, and setTone() sends it again when the
    // tone ends.
    int m_drive = 0;
    int m_toneDrive = 0;
    // Set first in setTone(), because the drive, amplifier and transmit frequency setters read it.
    bool m_tone = false;
    int m_rxToTxDelay = 0;
    int m_txToRxDelay = 0;
    // The state asked for. What is sent may be off during a tone, depending on the options page.
    bool m_pa = false;
    // Its length is the payload length of command 0x07, both for setting the outputs and for
    // clearing them.
    QVector<quint8> m_extBits = QVector<quint8>(24, 0);
    struct BandScope
    {
        bool enable = false;
        quint64 frequency = 0;
        quint32 decimation = 0;
    };
    BandScope m_bandScope;
    // Updated only while the channel is open, so a decimation changed while closed still counts as
    // different at the next call.
    BandScope m_bandScopeSent;
    // Whether receiver 0 was above 60 MHz when setRxFreq() last looked with the channel open;
    // antennas are routed again only when this flips.
    bool m_vhfSide = false;
    std::array<quint8, 2> m_voicePlaying{0, 0};
    QString m_path;
    bool m_lastDash = false;
    bool m_lastDot = false;
    int m_alarmTold = 0; // the alarm of the status word last told, 0 when none
    SDR::CwParam m_cwParam;
    std::optional<quint16> m_radioVersion;
    bool m_disableAudio = false;
};
