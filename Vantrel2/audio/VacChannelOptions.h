#pragma once

#include "SoundDevice.h"

#include <QStringList>
#include <QWidget>

#include <list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSettings;
class QSpinBox;
class QVBoxLayout;
class RenderArea;
class SoundDeviceManagerAbstract;

// The page of one virtual-audio-cable channel: Enable, RX playback and TX capture devices, sample
// rate, block length, the two gains, level meters and what was opened.
class VacChannelOptions : public QWidget
{
    Q_OBJECT

public:
    struct Form
    {
        QCheckBox* chbEnable;
        QLabel* lbStatusIn;
        QComboBox* cbDevicesRx;
        QLabel* lbStatusRx;
        QVBoxLayout* pLayoutRxLevel;
        QLabel* lbStatus;
        QComboBox* cbDevicesTx;
        QLabel* lbStatusTx;
        QVBoxLayout* pLayoutTxLevel;
        QComboBox* cbSampleRate;
        QComboBox* cbBufferSize;
        QSpinBox* sbRxGain;
        QLabel* label_5;
        QSpinBox* sbTxGain;
        QLabel* lbInfo;
        QLabel* lbInfo_2;
    };

    // Item i of cbSampleRate.
    static int sampleRateAt(int index);

    explicit VacChannelOptions(SoundDeviceManagerAbstract* devices, QWidget* parent = nullptr);

    AudioDevicePtr selectedRx() const;
    AudioDevicePtr selectedTx() const;
    void updateInfo();
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);
    // Hides (or shows again) what belongs to the TX capture device: its list, label, icon, gain
    // and meter, for a receive-only device.
    void setTxCaptureHidden(bool hidden);

    Form ui;
    int bufferSamples = 256;
    QStringList infoParts;
    std::list<AudioDevicePtr> rxDevices;
    std::list<AudioDevicePtr> txDevices;
    RenderArea* rxMeter;
    RenderArea* txMeter;

signals:
    void rxSignalLevel(float dB);
    void txSignalLevel(float dB);
    void deviceChanged();
    void vacEnableChanged(bool state);
    void rxGainChanged(int dB);
    void txGainChanged(int dB);

public slots:
    void setVacEnable(bool state);
    void setBufferSamples(uint value);
    void onOpen();
    void onClose();

private slots:
    void onDevice(int index);

private:
    void buildForm();
};
