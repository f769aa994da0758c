#pragma once

#include "CwParam.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class DeviceAbstract;
class DeviceFunctionsAbstract;
class DeviceManagerAbstract;
class ManagerLoader;
class SkimmerControl;
class vtrCommand;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

// Loads the device plug-ins of "<program folder>/device/", lets the user pick one and relays
// between the program's command object and the picked (selected) device: commands in as calls of
// the device, the device's notifications out as commands.
class DeviceControl : public QWidget
{
    Q_OBJECT

public:
    // 'programFolder' empty: the application's folder.
    DeviceControl(bool debugMode, bool adminMode, ManagerLoader* managerLoader, QWidget* parent = nullptr,
                  const QString& programFolder = QString());
    ~DeviceControl() override;

    // Stores the skimmer control and hands its items the selected device's receive buffers.
    void setSkimmerControl(SkimmerControl* control);
    QStringList deviceNames() const;
    // Null when no device is loaded.
    DeviceFunctionsAbstract* deviceFunctions() const;

    vtrCommand* command() const { return m_command; }
    const QList<DeviceAbstract*>& devices() const { return m_devices; }
    // The device at the selector's current index; null when none is selected.
    DeviceAbstract* selected() const;
    QComboBox* selector() const { return m_comboBox; }

public slots:
    void setDevice(int id);
    void emitInitSignals();
    void retranslate();
    void setLock(bool state);
    void setUnlock();
    void setCwParam(SDR::CwParam param);
    void setCmd(QVariant str);

signals:
    void changedDevice(DeviceFunctionsAbstract* functions);
    void stop(bool state);
    void cmd(QVariant str);
    void rxSpectrum(uint receiver);
    void txSpectrum(uint transmitter);
    void bsSpectrum();
    // The selected device lost the radio's stream and switched the radio off.
    void streamLost();

private slots:
    // Commands to the selected device, only from the command object.
    void setRxFreq(quint32 channel, double freq);
    void setMonEnableInSsbForVac(bool state);
    void setMonEnableInSsbForVoiceRecorder(bool state);
    void setGenTX(bool state);
    void receiverEnabled(quint32 receiver, bool state);
    void receiverChannelEnable(quint32 receiver, quint32 channel, bool state);
    void setSplit(quint32 tranceiver, bool state);
    void setDownConverter(quint32 receiver, quint32 channel, double freq);
    void setDspMode(quint32 receiver, quint32 channel, quint32 value);
    void setAgcGain(quint32 receiver, quint32 channel, int value);
    void setAgcMode(quint32 receiver, quint32 channel, quint32 value);
    void setSqlEnable(quint32 receiver, quint32 channel, bool state);
    void setSqlValue(quint32 receiver, quint32 channel, int value);
    void setBin(quint32 receiver, bool state);
    void setNb1(quint32 receiver, bool state);
    void setNb2(quint32 receiver, bool state);
    void setNr(quint32 receiver, bool state);
    void setAnf(quint32 receiver, bool state);
    void setScEnable(bool state);
    void setScSampleRate(double value);
    void setEqualizerEnable(quint32 receiver, bool state);
    void setEqualizerGains(quint32 receiver, QList<int> values);
    void setTxEqualizerGains(quint32 transmitter, QList<int> values);
    void setPA(quint32 transmitter, bool state);
    void setEnableTxCTCSS(quint32 receiver, bool state);
    void setToneTxCTCSS(quint32 receiver, int index);
    void setBandFilter(quint32 receiver, quint32 channel, double low, double high);
    void setEnableRxCTCSS(quint32 receiver, bool state);
    void setToneRxCTCSS(quint32 receiver, int index);
    void setTxFreq(quint32 transmitter, double value);
    void setRit(quint32 receiver, quint32 channel, int value);
    void setXit(quint32 receiver, quint32 channel, int value);

    // Commands to the selected device from any caller.
    void setBandScope(bool enable, quint64 freq, quint32 decimate);
    void rxAntSw(quint32 index);
    void txAntSw(quint32 index);
    void setBurstToneEnable(quint32 tranceiver, bool state);
    void setBurstToneParam(quint32 tranceiver, double freq, double deviation);
    void setLineOutEnable(quint32 tranceiver, bool state);
    void setLineOutSampleRate(quint32 tranceiver, double freq);
    void setWfmStereo(quint32 receiver, bool state);
    void setCompressorClip(quint32 channel, int value);
    void setBalance(quint32 receiver, int channel, int value);
    void setMute(quint32 receiver, int channel, bool state);
    void setFftAveragingType(quint32 value);
    void setFftAveragingNum(quint32 value);
    void setFftUpdateTime(quint32 value);
    void setKeyer(quint32 transmitter, quint32 src, bool dash, bool dot);
    void setCwPtt(quint32 transmitter, bool state);
    // Also reached directly from the CW key control's trx, on the thread that switches transmit.
    void trxMode(quint32 tranceiver, quint32 ptt, bool state);
    void tonMode(quint32 tranceiver, quint32 ptt, bool state);
    void setVolume(quint32 receiver, int channel, int value);
    void setFFtSize(quint32 value);
    void setTxMon(quint32 channel, bool state);
    void setTxMonValue(quint32 channel, int value);
    void setCwKey(quint32 transmitter, quint32 src, bool state);
    void setIqWriter(bool state, int channel);

    // From the command object to the device, from anyone else out as a command.
    void setDrive(quint32 transmitter, quint32 value);
    void setToneDrive(quint32 transmitter, quint32 value);
    void setCompressorEnable(quint32 transmitter, bool state);
    void setCompressorValue(quint32 transmitter, int value);
    void setCompressorThreshold(quint32 transmitter, int value);
    void setTxMicId(quint32 channel, quint32 index);
    void setTxMicGain(quint32 channel, int value);
    void setTxMicAgcEnable(quint32 transmitter, bool state);
    void setTxEqualizerEnable(quint32 receiver, bool state);
    void setTxVox(quint32 transmitter, bool state);
    void setVacEnable(quint32 tranceiver, bool state);
    void setVoicePlay(quint32 receiver, bool state);
    void setVoiceRec(quint32 receiver, bool state);

    // Power and preamplifier: out as a command only when the selected device calls.
    void setOpen();
    void setClose();
    void setStart();
    void setStop();
    void setPreamp(quint32 index);
    void setSampleRate(double value);

    // The device's notifications out as commands.
    void setDigOffset(int diglOffset, int diguOffset);
    void moxChacked(quint32 tranceiver, bool state);
    void moxEnable(quint32 tranceiver, bool state);
    void trxLock(quint32 tranceiver, bool state);
    void setProgKeyer(quint32 tranceiver, bool keyer);
    void setProgKeyer(quint32 tranceiver, bool dash, bool dot);
    void setDbmMeter(quint32 receiver, quint32 channel, double value);
    void setAdcMeter(quint32 receiver, quint32 channel, double i, double q);
    void powerMeter(quint32 transmitter, quint32 channel, double value);
    void swrMeter(quint32 transmitter, quint32 channel, double value);
    void micMeter(quint32 transmitter, quint32 channel, double value);
    void temperatureMeter(double value);
    void UpitMeter(double value);
    void IpitMeter(double value);
    void setTxBandFilter(quint32 tranceiver, int low, int high);
    void changedPreampMode();

private:
    void initGui();
    void load(const QString& path);

    bool fromCommand() const;
    bool fromSelected() const;
    DeviceManagerAbstract* manager() const;
    // Connects every row of the wiring table from 'device' (its notifications, and three
    // straight to the command object) after disconnecting them from every loaded device, so each
    // row is connected once, from one device.
    void wire(DeviceAbstract* device);
    void unwire(DeviceAbstract* device);
    void giveReceiverBuffers(DeviceAbstract* device);
    void applyTrxMode(quint32 tranceiver, quint32 ptt, bool state);

    bool m_debugMode;
    bool m_adminMode;
    vtrCommand* m_command = nullptr;
    SkimmerControl* m_skimmerControl = nullptr;
    QList<DeviceAbstract*> m_devices;
    QComboBox* m_comboBox = nullptr;
    QLabel* m_label = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<QHBoxLayout*> m_pageLayouts;
    QList<QWidget*> m_pageWidgets;
    ManagerLoader* m_managerLoader;
};
