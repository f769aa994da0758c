#pragma once

#include "CwParam.h"
#include "PanelAudio.h"
#include "PanelKeying.h"
#include "SerialPortControl.h"
#include "ValueTimeout.h"
#include "Velkor2.h"
#include "Velkor2Command.h"
#include "Velkor2Options.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class BridgeAbstract;
class CwKeyControlAbstract;
class DeviceManagerAbstract;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QSettings;
class RenderArea;
class vtrCommand;

// The page of the second control panel: opens the panel while "Enable" is checked (retrying
// every 500 ms), routes its keys, dials, PTT and paddles, drives its LEDs, sets its microphone
// processing, monitor and keyer, carries its audio through the program's audio server and keeps
// its settings.
class Velkor2Control : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonCount = 17;
    static constexpr int dialCount = 3;
    static constexpr int retryMs = 500;

    // 'manager' and 'bridge' are not owned; a null bridge leaves the page without audio.
    Velkor2Control(DeviceManagerAbstract* manager, BridgeAbstract* bridge,
                   const std::shared_ptr<vtrCommand>& command);
    ~Velkor2Control() override;

    // Inside the caller's group; the page adds its own "Velkor2".
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    // Refills the receiver selector with "RX 1" .. "RX count" unless it holds count entries.
    void setReceiverCount(int count);

    // For tests and the plug-in object.
    Ui::Velkor2Options& form() { return ui; }
    Velkor2& device() { return panel; }
    Velkor2Command& functions() { return *command; }
    SerialPortControl& port() { return pttPort; }
    kv::velkor2::PanelAudio& audio() { return *panelAudio; }
    ValueTimeout& throttle() { return dialThrottle; }
    const QList<QMenu*>& keyMenus() const { return buttonMenus; }
    const QList<QMenu*>& knobMenus() const { return dialMenus; }
    bool isTransmitting() const { return transmitting; }

signals:
    void micLevel(double dB);
    void phoneLevel(double dB);

public slots:
    void onOpen(bool state);
    void retryOpen();
    void onButton(Velkor2::Buttons button, bool pressed);
    void onDial(Velkor2::Knobs dial, int steps);
    // onPtt and onDashDot run on the panel's reader thread.
    void onPtt(bool state);
    void onDashDot(bool dash, bool dot);
    void onReassignButton(QAction* action);
    void onReassignDial(QAction* action);
    void onEncoderLed(bool state);
    void onBackgroundLed(bool state);
    void onEncoderTimeout();
    void onSerialPortOpen(bool state);
    void setCwParam(SDR::CwParam param);
    void onTrx(uint transceiver, bool state);
    void onMonUpdate(bool state);
    void onMonUpdate();
    void onMonVolume(double val);

private:
    void buildMenus();
    void connectForm();
    void onKnob(Velkor2::Knobs knob, int steps);
    void onThrottledDial(const QVariant& value);
    void moveMainDial(int steps);
    void onReceiver(int index);
    void showKeyFunction(int key, int function);
    void showDialFunction(int dial, int function);
    void setTransmitting(bool state);
    quint64 subscribeTransmitting(std::function<void(bool)> subscriber);
    void setIcons(bool enabled);
    void sendProcessing();
    void sendCwCore();
    kv::audio::AudioServerAbstract* audioServer() const;
    CwKeyControlAbstract* keyControl() const;

    DeviceManagerAbstract* manager;
    BridgeAbstract* bridge;
    std::shared_ptr<vtrCommand> commandBus;
    RenderArea* micMeter = nullptr;
    RenderArea* phoneMeter = nullptr;
    SerialPortControl pttPort;
    Velkor2 panel;
    std::unique_ptr<Velkor2Command> command;
    QVector<QPushButton*> buttons;
    QVector<QVector<QAction*>> buttonMenuActions;
    QVector<QPushButton*> dials;
    std::unique_ptr<kv::velkor2::PanelAudio> panelAudio;
    QTimer retryTimer;
    QTimer encoderTimer;
    QList<QMenu*> buttonMenus;
    QList<QActionGroup*> buttonGroups;
    QList<QMenu*> dialMenus;
    QList<QActionGroup*> dialGroups;
    SDR::CwParam cwParam;
    ValueTimeout dialThrottle;
    bool transmitting = false;
    std::map<quint64, std::function<void(bool)>> transmitSubscribers;
    quint64 nextSubscriber = 0;
    float monitorVolume = 1.0f;
    Ui::Velkor2Options ui;

    // The reader thread's state and its copies of the widgets it acts on, written by the GUI
    // thread when they change.
    PanelKeying keying;
    std::atomic<bool> ptt{false};
    std::atomic<bool> dash{false};
    std::atomic<bool> dot{false};
    std::atomic<int> receiverIndex{-1};
    std::atomic<int> transferMode{0};
    std::atomic<bool> portEnabled{false};
    std::atomic<bool> portDtr{false};
    std::atomic<bool> portRts{false};
};
