#pragma once

#include "SerialPortControl.h"
#include "ValueTimeout.h"
#include "Velkor.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <memory>

class DeviceManagerAbstract;
class QAction;
class QActionGroup;
class QMenu;
class QSettings;
class VelkorOptions;
class vtrCommand;

// The logic of one panel page: opens and retries its panel, routes PTT and paddles, drives the
// panel's LEDs, holds the page's receiver and VFO and stores the key and dial assignments.
class VelkorControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int buttonCount = 17;
    static constexpr int dialCount = 4;
    static constexpr int retryMs = 1000;

    VelkorControl();
    ~VelkorControl() override;

    void setDevManager(DeviceManagerAbstract* manager);
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);
    void saveProfile(QSettings* settings);
    void loadProfile(QSettings* settings);
    void saveProgramOptions();
    void loadProgramOptions();
    // The file that saveProgramOptions and loadProgramOptions use.
    static QString programOptionsFile();

    // The position of the checked action of a key's or dial's group, -1 when none is.
    int buttonFunction(int k) const;
    int dialFunction(int d) const;
    Velkor& panel() { return panelThread; }
    SerialPortControl& port() { return pttPort; }
    const QList<QMenu*>& keyMenus() const { return buttonMenus; }
    const QList<QMenu*>& knobMenus() const { return dialMenus; }
    const QList<QActionGroup*>& keyGroups() const { return buttonGroups; }
    const QList<QActionGroup*>& knobGroups() const { return dialGroups; }

signals:
    void currentRxChanged(uint);
    void currentRxChannelChanged(uint);

public slots:
    void open(bool state);
    void terminate();
    void restore();
    void setCommand(QVariant cmd);
    void setChannels(uint value);
    void deviceChanged();
    void setCurrentRx(uint rx);
    void setCurrentChannel(uint channel);
    void emitState();
    void on4K(bool state);
    void onPttTransferMode(int index);
    // Runs on the panel's reading thread.
    void onPtt(bool state);
    void onLedEncoder(bool state);
    void onLedButtons(bool state);
    void onTrx(uint tranceiver, bool state);
    void onVfoB(bool state);
    // These three run on the panel's reading thread.
    void KeyPtt(bool Status);
    void KeyDash(bool Status);
    void KeyDot(bool Status);
    void switchReceivers(int index);
    void onSerialPortOpen(bool state);

private:
    void buildMenus();
    QString group() const;
    void writeAssignments(QSettings* settings, bool profile);

    Velkor panelThread;

public:
    VelkorOptions* options = nullptr;
    std::shared_ptr<vtrCommand> command;

private:
    QList<QMenu*> buttonMenus;
    QList<QMenu*> dialMenus;
    QList<QActionGroup*> buttonGroups;
    QList<QActionGroup*> dialGroups;
    DeviceManagerAbstract* manager = nullptr;
    bool dashState = false;
    bool dotState = false;

public:
    int index = 0;

private:
    ValueTimeout ddsTimeout;
    SerialPortControl pttPort;

    // Copies of the page state that the reading thread's handlers use, kept by the GUI thread.
    std::atomic<int> m_rx{-1};
    std::atomic<int> m_transferMode{0};
    std::atomic<bool> m_portEnabled{false};
    std::atomic<bool> m_dtr{false};
    std::atomic<bool> m_rts{false};
    std::atomic<DeviceManagerAbstract*> m_manager{nullptr};
};
