#pragma once

#include "SkimmerIqOutput.h"
#include "SoundDevice.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QSettings;
class RenderArea;
class SoundDeviceManagerAbstract;
class TelnetClient;

namespace Ui {
class SkimmerControlItem;
}

// One receiver's link to a skimmer program: the telnet link (login, spots, tuning requests, the
// receiver's frequencies) and the IQ output that plays the receiver's samples on a sound card.
class SkimmerControlItem : public QWidget
{
    Q_OBJECT

public:
    // The link's "Enable" setting brings it up this long after the settings were read.
    static constexpr int kEnableDelayMs = 3000;
    // Tuning requests from the skimmer are held back this long after a local frequency change.
    static constexpr qint64 kHoldOffMs = 300;

    // Takes the sound devices from the Bridge's sound-device manager.
    explicit SkimmerControlItem(int receiverIndex);
    // Takes them from 'devices' (none when null).
    SkimmerControlItem(int receiverIndex, SoundDeviceManagerAbstract* devices);
    ~SkimmerControlItem() override;

    int receiverIndex() const { return m_receiverIndex; }

    // The settings operations; each gets settings with the group "CwSkimmer" open.
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void writeProfile(QSettings* settings);
    void readProfile(QSettings* settings);

    void sendLoFreq(double freq);
    void sendQsy(double freq);

    // The device's receiver ring (a CircularBuffer of complex doubles) or null. A running pump is
    // ended first; a running output then plays from an empty ring until it is started again.
    void setReceiverBuffer(void* buffer);
    // The rate at which the receiver ring is written; a running output restarts.
    void setInputRate(double rate);
    double inputRate() const { return m_iq.inputRate(); }

    // The sound card's callback.
    bool fillOutput(std::vector<float>& in, std::vector<float>& out, std::uint64_t inChannels,
                    std::uint64_t outChannels);

    void setEnableDelay(int ms) { m_enableDelayMs = ms; }
    bool outputRunning() const { return m_running.load(); }

    TelnetClient* telnetClient() const { return m_client; }
    RenderArea* levelMeter() const { return m_meter; }
    SoundStreamFormat streamParams() const { return m_params; }
    const SkimmerIqOutput& iqOutput() const { return m_iq; }
    SkimmerIqOutput& iqOutput() { return m_iq; }

    Ui::SkimmerControlItem* ui;

signals:
    void vfoChanged(quint32 receiver, quint32 channel, double freq);
    void connectTelnet(int id, bool state);

public slots:
    void setCentralFreq(quint32 channel, double freq);
    void setTuneFreq(quint32 receiver, double freq);
    void doConnect(bool state);
    void connecting();
    void changedQsy(bool enable);
    void on4K(bool state);
    void startDevice();
    void stopDevice();
    void onTimer();

private:
    void onTuningRequest(double value);
    void markLocalChange();
    void writeCommon(QSettings* settings, bool withQsy);
    void protectFile(QSettings* settings);
    void armEnable();
    AudioDevicePtr deviceAt(int index) const;

    int m_receiverIndex;
    double m_centralFreq = 1800000.0;
    double m_tuneFreq = 1800000.0;
    qint64 m_localChangeMs = 0;
    TelnetClient* m_client = nullptr;
    int m_enableDelayMs = kEnableDelayMs;

    // The IQ output.
    SkimmerIqOutput m_iq;
    SoundStreamFormat m_params{48000, 2, 1024};
    std::vector<AudioDevicePtr> m_devices;
    AudioDevicePtr m_selected;
    std::shared_ptr<SoundStream> m_stream;
    SoundCallback m_callback;
    std::atomic<bool> m_running{false};
    QTimer m_levelTimer;
    RenderArea* m_meter = nullptr;
};
