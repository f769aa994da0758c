#pragma once

#include "SoundDevice.h"

#include <QStringList>
#include <QWidget>

#include <list>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSettings;
class QVBoxLayout;
class RenderArea;
class SoundDeviceManagerAbstract;

// The "Sound card" options page: playback and capture devices, block length, the Enable switch,
// level meters and what was opened; plus an empty "Line out" group for the main window to fill.
class SoundOutOptions : public QWidget
{
    Q_OBJECT

public:
    struct Form
    {
        QCheckBox* chbEnable;
        QLabel* lbStatusIn;
        QComboBox* cbDevicesIn;
        QVBoxLayout* pLayoutInputLevel;
        QLabel* lbStatus;
        QComboBox* cbDevicesOut;
        QVBoxLayout* pLayoutOutputLevel;
        QComboBox* cbBufferSize;
        QLabel* lbInfo;
        QVBoxLayout* vlLineOutMain;
    };

    // Fills its device lists from the manager's provider (none: no devices).
    explicit SoundOutOptions(SoundDeviceManagerAbstract* devices, QWidget* parent = nullptr);

    AudioDevicePtr selectedOutput() const;
    AudioDevicePtr selectedInput() const;
    void updateInfo();
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

    Form ui;
    bool inputDisabled = false;
    int bufferSamples = 256;
    QStringList infoParts;
    std::list<AudioDevicePtr> outputDevices;
    std::list<AudioDevicePtr> inputDevices;
    RenderArea* inputMeter;

signals:
    void deviceChanged(std::shared_ptr<AudioDeviceInfo> device);
    void soundOutEnableChanged(bool state);
    void inputSignalLevel(float dB);
    void outputSignalLevel(float dB);

public slots:
    void setSoundOutEnable(bool state);
    void setBufferSamples(uint value);
    void onOpen();
    void onClose();

private slots:
    void onDevice(int index);

private:
    void buildForm();
};
