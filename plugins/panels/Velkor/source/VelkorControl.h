#pragma once

#include "AdaptiveSpeed.h"
#include "PanelKeying.h"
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
    ValueTimeout& dds() { return ddsTimeout; }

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
    void onButton(Velkor::Buttons button, bool state);
    void onDialButton(Velkor::DialButtons button, bool state);
    void onDial(Velkor::Dials dial, int value);
    void Key1(bool Status);
    void Key2(bool Status);
    void Key3(bool Status);
    void Key4(bool Status);
    void Key5(bool Status);
    void Key6(bool Status);
    void Key7(bool Status);
    void Key8(bool Status);
    void Key9(bool Status);
    void Key10(bool Status);
    void Key11(bool Status);
    void Key12(bool Status);
    void Key13(bool Status);
    void Key14(bool Status);
    void KeyEnc0(bool Status);
    void KeyEnc1(bool Status);
    void KeyEnc2(bool Status);
    void KeyEnc3(bool Status);
    void Enc0(int Val);
    void Enc1(int Val);
    void Enc2(int Val);
    void Enc3(int Val);
    void changedFunctionButton(QAction* action);
    void changedFunctionDial(QAction* action);
    // Accepts only values sent by a ValueTimeout.
    void onDdsValue(QVariant value);
    // Key functions 1-62 and dial functions 1-13 by their slot names.
    void setFuncButton2();
    void setFuncButton3();
    void setFuncButton4();
    void setFuncButton5();
    void setFuncButton6();
    void setFuncButton7();
    void setFuncButton8();
    void setFuncButton9();
    void setFuncButton10();
    void setFuncButton11();
    void setFuncButton12();
    void setFuncButton13();
    void setFuncButton14();
    void setFuncButton15();
    void setFuncButton16();
    void setFuncButton17();
    void setFuncButton18();
    void setFuncButton19();
    void setFuncButton20();
    void setFuncButton21();
    void setFuncButton22();
    void setFuncButton23();
    void setFuncButton24();
    void setFuncButton25();
    void setFuncButton26();
    void setFuncButton27();
    void setFuncButton28();
    void setFuncButton29();
    void setFuncButton30();
    void setFuncButton31();
    void setFuncButton32();
    void setFuncButton33();
    void setFuncButton34();
    void setFuncButton35();
    void setFuncButton36();
    void setFuncButton37();
    void setFuncButton38();
    void setFuncButton39();
    void setFuncButton40();
    void setFuncButton41();
    void setFuncButton42();
    void setFuncButton43();
    void setFuncButton44();
    void setFuncButton45();
    void setFuncButton46();
    void setFuncButton47();
    void setFuncButton48();
    void setFuncButton49();
    void setFuncButton50();
    void setFuncButton51();
    void setFuncButton52();
    void setFuncButton53();
    void setFuncButton54();
    void setFuncButton55();
    void setFuncButton56();
    void setFuncButton57();
    void setFuncButton58();
    void setFuncButton59();
    void setFuncButton60();
    void setFuncButton61();
    void setFuncButton62();
    void setFuncButton63();
    void setFuncDial1(int value);
    void setFuncDial2(int value);
    void setFuncDial3(int value);
    void setFuncDial4(int value);
    void setFuncDial5(int value);
    void setFuncDial6(int value);
    void setFuncDial7(int value);
    void setFuncDial8(int value);
    void setFuncDial9(int value);
    void setFuncDial10(int value);
    void setFuncDial11(int value);
    void setFuncDial12(int value);
    void setFuncDial13(int value);

private:
    void buildMenus();
    QString group() const;
    void writeAssignments(QSettings* settings, bool profile);
    // The page's receiver as the commands take it (index -1 wraps).
    uint rx() const;
    bool hasReceivers() const;
    // Runs key function n (1-62) or dial function n (1-13); other numbers do nothing.
    void runButtonFunction(int n);
    void runDialFunction(int n, int steps);
    void pressKey(int holder, bool state);
    // The paddle state to the receiver that the first paddle down went to.
    void sendPaddles();
    void turnDial(int dial, int steps);
    void tuneIf(int steps);
    void nextReceiver();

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
    PanelKeying keying;

public:
    int index = 0;

private:
    ValueTimeout ddsTimeout;
    AdaptiveSpeed tuneSpeed;
    float fineRest = 0;
    SerialPortControl pttPort;

    // Copies of the page state that the reading thread's handlers use, kept by the GUI thread.
    std::atomic<int> m_rx{-1};
    std::atomic<int> m_transferMode{0};
    std::atomic<bool> m_portEnabled{false};
    std::atomic<bool> m_dtr{false};
    std::atomic<bool> m_rts{false};
    std::atomic<DeviceManagerAbstract*> m_manager{nullptr};
};
