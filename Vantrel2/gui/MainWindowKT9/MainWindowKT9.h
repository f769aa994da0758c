/*
 * Ties the widgets of one window to a Manager and carries state both ways between them. Mirror
 * slots such as setNr take a transceiver number and a state and update a button, while operator
 * slots such as changedNr pass a click on to the manager for transceiver 0. Knob and panel slots
 * such as switchNr read the manager's present value and write back its opposite, so they need no
 * state of their own. Some requests leave as signals instead, and take effect only through
 * whatever is connected to them. The widgets and the manager pointer are shared by these paths, so
 * they must be in place before a slot runs.
 */
#pragma once

#include "MessageDialogKT9.h"

#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// The header needs these types only as pointers, so forward declarations are enough and files that
// include it do not rebuild when those classes change. A source file that calls into one must
// include its header, as the button code does for Manager and Scale.
class AntSwitchControl;
class CentralWidgetKT9;
class KT9UtilityClient;
class Manager;
class ManagerLoader;
class MemoryPanel;
class NumPadKT9;
class Panorama;
class QAbstractButton;
class QAction;
class QActionGroup;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
namespace Korvane {
// A forward declaration has to sit in the type's own namespace; written outside, it would declare
// a different, global class.
class RpxTrxState;
}
class Scale;
class SettingsControlKT9;
class SmeterKT9;
class vtrCommand;
class vtrOptions;

// The KT9-style main window: one screen for transceiver 0 with a needle meter, two frequency
// scales, the central widget with the antenna panel, a knob-driven settings pane, a keypad, a
// message popup and a row of function buttons whose functions the operator picks from menus. It
// is driven by the KT9 panel (functions by id, knob steps, key presses) and mirrors the manager.
// Nothing in the program creates it.
class MainWindowKT9 : public QMainWindow
{
    Q_OBJECT
public:
    // The functions a function button can carry.
    enum FunctionID {
        // The ids run without gaps from OFF = 0 to NF_SWITCH = 22, so FunctionCount comes out as
        // 23, the number of functions. A new function has to go before FunctionCount. Putting one
        // in the middle renumbers those after it, which matters wherever ids travel as plain ints,
        // as in functionText and m_secondFunctions.
        OFF = 0, START, EIBI, QMEM_UNDO, QMEM_REDO, RX_ANT, TX_ANT, RX_A1, RX_A2, RX_A3, RX_A4, SKM,
        BS, KEYBOARD, SPEAKER, SYS_MUTE, SYS_VOLUME_UP, SYS_VOLUME_DOWN, PROFILES, APF, NF_ADD,
        NF_REMOVE, NF_SWITCH, FunctionCount
    };
    // Q_ENUM has to follow the enum inside the class. It registers the names with Qt's meta-object
    // system, so values can be turned into text and back.
    Q_ENUM(FunctionID)
    // The band keys.
    enum BandID { B160M = 0, B80M, B40M, B30M, B20M, B17M, B15M, B12M, B10M, B6M, B2M };
    // The bands are numbered from the longest wavelength to the shortest: B160M is 0, B20M is 4
    // and B2M is 10. The order is part of the meaning, because bandName takes the band as a plain
    // int.
    Q_ENUM(BandID)
    // A panel function id: 0-20 the buttons' functions, 21-41 their second functions.
    using CustomFunction = uint;

    // This number also splits the panel ids: an id below 21 is the button index itself, and one
    // from 21 up is the index plus 21. Id 25, for example, stands for the second function of
    // button 4, since 25 - 21 = 4. Changing the count moves that border, so the panel's numbering
    // would have to change with it.
    static constexpr int functionButtonCount = 21;
    // A period of 20 ms means about 50 polls a second on the GUI thread, so the work done in one
    // poll has to stay short.
    static constexpr int meterPollMs = 20;
    static constexpr double vhfFrom = 60000000.0;

    // The panorama is only made with an options dialog and a manager loader; the command object
    // may be null; a null 'rpx' is the RPX server's shared state.
    MainWindowKT9(Manager* manager, vtrCommand* command, vtrOptions* options,
                  ManagerLoader* loader, Korvane::RpxTrxState* rpx, QWidget* parent = nullptr);
    ~MainWindowKT9() override;

    // The button text or icon path of a function ("OFF" for an id outside the table).
    static QString functionText(int id);
    static QString functionIcon(int id);
    static QString bandName(int band);

    // Widgets, for the panel glue and tests.
    SmeterKT9* meter() const { return m_meter; }
    CentralWidgetKT9* central() const { return m_central; }
    // No field of this class backs this getter or numPad(), unlike the inline ones around them.
    AntSwitchControl* antSwitch() const;
    SettingsControlKT9* settings() const { return m_settings; }
    NumPadKT9* numPad() const;
    MemoryPanel* memoryPanel() const { return m_memory; }
    MessageDialogKT9* popup() const { return m_popup; }
    KT9UtilityClient* utility() const { return m_utility; }
    Scale* scaleA() const { return m_scaleA; }
    Scale* scaleB() const { return m_scaleB; }
    // The panorama of transceiver 0; null without an options dialog or a manager loader.
    Panorama* panorama() const { return m_panorama; }
    // QList::value returns a null pointer for an index outside the list instead of asserting, so a
    // caller with an unchecked index has to test the result. With 21 buttons, index 20 is the last
    // one and 21 gives null. functionMenu behaves the same way.
    QPushButton* functionButton(int index) const { return m_functionButtons.value(index); }
    QMenu* functionMenu(int index) const { return m_functionMenus.value(index); }
    // The function checked in menu 'index' (-1 for none), and its second function.
    int assignedFunction(int index) const;
    int secondFunction(int index) const;
    void setSecondFunction(int index, FunctionID function);
    QButtonGroup* trxGroup() const { return m_trxGroup; }
    QPushButton* powerButton() const { return m_power; }
    QPushButton* button(const QString& name) const;
    QComboBox* agcBox() const { return m_agcBox; }
    QComboBox* modeBox() const { return m_modeBox; }
    QComboBox* preampBox() const { return m_preampBox; }
    QLabel* filterLabel() const { return m_filterLabel; }
    QLabel* stepLabel() const { return m_stepLabel; }
    QLabel* rfLabel() const { return m_rfLabel; }
    QLabel* volumeLabel() const { return m_volumeLabel; }
    QLabel* driveLabel() const { return m_driveLabel; }
    QLabel* micLabel() const { return m_micLabel; }
    void setBandNames(const QStringList& names) { m_bandNames = names; }
    const QStringList& bandNames() const { return m_bandNames; }
    // The function is kept for later calls. Anything it captures by pointer or reference must
    // therefore outlive the window, or the source must be replaced first.
    void setMicLevelSource(std::function<double()> source) { m_micLevelSource = std::move(source); }
    // A VFO mark snapped to a grid of 'grid' Hz (to the nearer line).
    static double snapToGrid(double freq, double grid);
    // The grid of the KT9 knob step (1: 10, 2: 100, 3: 500, 4: 1000 Hz, else 10).
    static int knobGrid(int step);
    // The meter's poll; the timer runs it every meterPollMs.
    void pollMeter();

signals:
    void switchGui(bool state);
    void switchFullscreenMode();
    void showOptions();
    void profileChanged(QString name);
    void profileAdded(QString name);
    void profileRemoved(QString name);
    void profileUpdated(QString name);
    void switchStart();
    void start(uint tranceiver, bool state);
    void rxEqChanged(uint receiver, uint index, int value);
    void vfoAFromNumPadChanged(double value);
    void vfoBFromNumPadChanged(double value);
    // resetRit emits this with 0, and resetXit does the same with xitChanged. Neither calls the
    // manager, so the offset is cleared only if a receiver of the signal does it.
    void ritChanged(uint transcever, int value);
    void xitChanged(uint transcever, int value);
    void vfoStepChanged(int hz);
    void showTxProc();
    void hideTxProc();
    // switchTnf emits this for transceivers other than 0. For transceiver 0 it clicks the notch
    // button of the central widget instead, so a listener here does not see that case.
    void switchNfChanged(uint transcever);
    void nfAddChanged(uint transcever);
    void nfRemoveChanged(uint transcever);
    void nfSwitchChanged(uint transcever);
    void nfTuneFreqChanged(uint transcever, int step);
    void nfTuneChanged(uint transcever, int step);
    void nfWidthChanged(uint transcever, int step);
    void switchApfChanged(uint transcever);

public slots:
    // State from the radio to the buttons.
    void setBin(uint tranceiver, bool state);
    void setAnf(uint tranceiver, bool state);
    void setNr(uint tranceiver, bool state);
    void setNb1(uint tranceiver, bool state);
    void setNb2(uint tranceiver, bool state);
    void setApf(uint tranceiver, bool state);
    void setDse(uint tranceiver, bool state);
    void setSubRX(uint tranceiver, bool state);
    void setSplit(uint tranceiver, bool state);
    void setRit(uint tranceiver, bool state);
    void setXit(uint tranceiver, bool state);
    // This two-argument form mirrors a state into the button. The one-argument setSql further down
    // flips the button, so the number of arguments decides between two different behaviours;
    // setVox is split in the same way.
    void setSql(uint tranceiver, bool state);
    void setVox(uint tranceiver, bool state);
    void setRxEq(uint tranceiver, bool state);
    void setTxEq(uint tranceiver, bool state);
    void setComp(bool state);
    void setMon(bool state);
    void txEqEnable(int tranceiver, bool state);

    // Buttons to the radio.
    void changedBin(bool state);
    void changedAnf(bool state);
    void changedNr(bool state);
    void changedNb1(bool state);
    void changedNb2(bool state);
    void changedSunRX(bool state);
    void changedSplit(bool state);
    void changedRit(bool state);
    void changedXit(bool state);
    void chagedVox(bool state);
    void changedRxEq(bool state);
    void changedTxEq(bool state);
    void changedVacEnable(bool state);
    void changedCatEnable(bool state);
    void changedApf(bool state);
    void changedDse(bool state);
    void changedRitOffset(int value);
    void changedXitOffset(int value);
    void changedCenterFreq(double freq);
    void changedFilterA(double freq);
    // The index is an int because a combo box reports -1 when nothing is selected; changedPreamp
    // and changedMode have to cope with the same value.
    void changedAgc(int index);
    void chagedComp(bool state);
    void changedPreamp(int index);
    void changedMon(bool state);
    void chagedSql(bool state);
    void changedMode(int value);
    void changedRX2Enable(bool state);
    // Serves both directions: it looks at sender() to tell a click on the MUTE button from a state
    // reported by something else.
    void setMute(bool state);

    // Knob and panel toggles.
    void switchNr(uint tranceiver);
    void switchAnf(uint tranceiver);
    void switchBin(uint tranceiver);
    void switchRit(uint tranceiver);
    void switchXit(uint tranceiver);
    void switchSubRx(uint tranceiver);
    void switchSplit(uint tranceiver);
    void switchSql(uint tranceiver);
    // While the frequency entry page is open this key and switchNb2 edit the number pad, and the
    // noise blankers stay as they are.
    void switchNb1(uint tranceiver);
    void switchNb2(uint tranceiver);
    void switchLock(uint tranceiver);
    void switchTxB(uint tranceiver);
    void switchTnf(uint tranceiver);
    void switchAtoB(uint tranceiver);
    void switchBtoA(uint tranceiver);
    void switchAswapB(uint tranceiver);
    void switchZoomAdd(uint tranceiver);
    void switchZoomSub(uint tranceiver);
    void switchModDown(uint tranceiver);
    void switchModUp(uint tranceiver);
    void switchFilterDown(uint tranceiver);
    void switchFilterUp(uint tranceiver);
    void resetRit(uint tranceiver);
    void resetXit(uint tranceiver);
    // Answers from the manager and not from the RIT button, which shows transceiver 0 only, so the
    // result fits the transceiver asked for.
    bool getRitEnable(uint tranceiver);
    bool getXitEnable(uint tranceiver);
    void enableRxEqChanged(uint tranceiver);
    void enableTxEqChanged(uint tranceiver);
    void switchIQ(uint tranceiver);
    void switchMute();
    void switchMon();
    void switchAtt();
    void switchPa();
    void switchCmp();
    void switchVox();
    void switchWF();
    void switchMic();
    void switchVhfLna();
    void setStart(bool state);
    // Because setSql and setVox are overloaded, a connect by member pointer has to name the wanted
    // signature, for instance with QOverload.
    void setSql(bool state);
    void setVox(bool state);

    // AGC.
    void setAgcMode(uint tranceiver, int index);
    void switchAgc(uint tranceiver);
    // Complements switchAgc: that one steps through the modes from 1 upwards and skips 0, while
    // this one moves between 0 and a working mode.
    void switchOffAgc(uint tranceiver);

    // Transmit.
    void trxChanged(int index);
    void switchMox(uint tranceiver);
    void switchTune(uint tranceiver);
    void setTrx(uint tranceiver, bool state);
    void setTune(uint tranceiver, bool state);
    void setLockTx(bool state);
    void moxLockChanged(uint tranceiver, bool state);
    void tunLockChanged(uint tranceiver, bool state);
    void setPower(bool state);
    void startChanged(bool state);

    // Frequency.
    void setVfoA(double freq);
    void setVfoB(double freq);
    void setVfo(uint tranceiver, uint channel, double value);
    void changedVfoA(double freq);
    void changedVfoB(double freq);
    void switchStep(uint tranceiver);
    void setCurrentVfoStep(int index);

    // Labels.
    void setRf(uint tranceiver, double value);
    void setMainVolume(double value);
    void setDrive(uint tranceiver, double value);
    void setMicGain(uint tranceiver, double value);
    void setMicId(uint tranceiver, uint index);
    void setMode(uint tranceiver, uint index);
    void setPreamp(uint index);
    void setBandFilter(uint tranceiver, double low, double high);
    void changedBandFilter(double low, double high);

    // Meter feeds.
    void setDbmMeter(uint receiver, uint channel, double value);
    void setMeterMic(uint transmitter, uint channel, double value);
    void setSqlLevel(uint tranceiver, double value);
    void setVhfLna(bool state);
    void setPa(bool state);
    void setLock(uint tranceiver, bool state);
    void setRecIQ(uint tranceiver, bool state);
    void showBothPowerMeters(bool state);
    void needRepaint();
    void setVoiceRec(uint tranceiver, bool state);
    void setVoicePlay(uint tranceiver, bool state);
    void onUpdateSqlLevel();

    // Settings pane.
    void showRxEqChanged();
    void showMixerChanged();
    void showReceiverChanged();
    void showDspOptChanged();
    void showMicCwOptChanged();
    void showVoxCmpOptChanged();
    void showTunerOptChanged();
    void showModulationOptChanged();
    void showSetFreqOptChanged();
    void showMemoryOptChanged();
    void showProfiles();
    void showTxEqChanged();
    void showAgcChanged();
    void showTransmitterChanged();
    void showEQ(bool state);
    void onEnterFreq();
    void switchMemIn();
    void switchMemRead();
    void setCurrentMic(uint index);
    void postInit();

    // Knob steps into the central widget.
    void onStepsCOMP(int value);
    void onStepsNB1(int value);
    void onStepsNB2(int value);
    void onStepsVOX(int value);

    // Profiles.
    void addProfile(const QString& name);
    void removeProfile(const QString& name);
    void setActiveProfile(const QString& name);
    void selectProfile(const QString& name);

    // Functions and panel.
    void doFunction(QAction* action);
    // The enum is written with its class name because moc stores parameter types as text, and
    // string-based connections compare that text. The same holds for the other slots here that
    // take a nested type.
    void doFunction(int groupId, MainWindowKT9::FunctionID function);
    void setFunctionFromKt9Panel(uint id, bool state);
    // CustomFunction is only an alias of uint, so the compiler accepts a FunctionID here without a
    // word although the numbers mean different things. KEYBOARD is 13 as a function, but 13 as a
    // panel id means whatever function button 13 carries.
    void executeFunction(MainWindowKT9::CustomFunction index);
    void showUnavailableFunction();
    void switchXvtr();
    void showDialog(const QString& message);

    // Others.
    void switchBand(uint tranceiver, MainWindowKT9::BandID band);
    int getBandId(const QString& name);
    void switchBandScope();
    void switchBandScopeControl();
    void showEiBi(bool state);
    void qmemUndo(bool state);
    void qmemRedo(bool state);
    void rxAntSw(bool state);
    void txAntSw(bool state);
    void switchAnt();
    void setRxA1();
    void setRxA2();
    void setRxA3();
    void setRxA4();
    void switchSpeaker();
    void recIQ(bool state);
    void onRxAfterTune(bool state);
    void onAtuEnable(bool state);
    void onTNFPChanged(uint tranceiver, int value);
    void onTNFWChanged(uint tranceiver, int value);
    void onStyle();
    void retranslate();
    void switchFullScreenMode();
    void setSwGui();
    void rxEqValueChanged(int value);
    void setRxEqLevel(uint tranceiver, uint index, double level);
    void txEqValues(int tranceiver, QList<int> values);
    void cwSkimmer(bool state);
    void micSw(bool state);
    void setSampleRate(uint tranceiver, double rate);
    void setOscChanged(uint tranceiver, double value);
    void setIfChanged(uint tranceiver, double value);
    void setVfoStep(uint tranceiver, uint index);
    void setTxBandFilter(uint tranceiver, double low, double high);
    void setRitOffset(uint tranceiver, double value);
    void setXitOffset(uint tranceiver, double value);
    void setRX2Enable(bool state);
    void setVacEnableChanged(bool state);
    void wpmAdd();
    void wpmSub();

private:
    void buildGui();
    void buildFunctionButtons();
    void connectObjects();
    void relabel(int index, int function);
    void runFunction(int function, bool state);
    bool moxOrTune() const;
    void check(const char* name, bool state);
    // Shows 'page' of the pane, hides it when already shown there (the page toggles).
    void togglePage(int page);
    // Lets a panel key change its meaning with the visible page: switchNb1 and switchNb2 ask for
    // the FrequencyEntry page before touching the radio.
    bool paneOn(int page) const;
    void showPage(int page);
    void setMeterTransmit(bool state);
    void returnToReceive();
    void selectTxAntenna(bool fromCurrent);
    // The transmit antenna the antenna memory keeps for its band (AntennaMemoryLink.cpp).
    int savedTxAntenna() const;
    void makePanorama(QBoxLayout* into);
    void snapMarks();

    // The button slots call through this pointer without a null test, so it has to be valid from
    // the first signal on and stay so for as long as slots can run.
    Manager* m_manager;
    vtrCommand* m_command;
    vtrOptions* m_options;
    ManagerLoader* m_loader;
    Korvane::RpxTrxState* m_rpx;

    // The widget pointers start as null. Slots such as setRxEq, chagedSql and switchLock use
    // m_central, m_meter and the scales untested, so signals must not reach them before the
    // widgets are built.
    SmeterKT9* m_meter = nullptr;
    CentralWidgetKT9* m_central = nullptr;
    SettingsControlKT9* m_settings = nullptr;
    MemoryPanel* m_memory = nullptr;
    MessageDialogKT9* m_popup = nullptr;
    KT9UtilityClient* m_utility = nullptr;
    Scale* m_scaleA = nullptr;
    Scale* m_scaleB = nullptr;
    Panorama* m_panorama = nullptr;
    QBoxLayout* m_rightColumn = nullptr;
    // A QPointer turns null by itself when the widget is destroyed elsewhere, so it has to be
    // tested at each use and not just once.
    QPointer<QWidget> m_atuWidget;
    // One index stands for a button, its menu and its second function, so these lists have to be
    // filled in the same order and kept at the same length.
    QList<QPushButton*> m_functionButtons;
    QList<QMenu*> m_functionMenus;
    QList<QActionGroup*> m_functionGroups;
    QList<int> m_secondFunctions;
    // The keys are exact strings, including the space in "SUB RX". A misspelt key is not reported:
    // value() gives null, which check() ignores, while setMute and the one-argument setSql and
    // setVox rely on their button being there.
    QMap<QString, QPushButton*> m_buttons;
    QButtonGroup* m_trxGroup = nullptr;
    QPushButton* m_power = nullptr;
    QComboBox* m_agcBox = nullptr;
    QComboBox* m_modeBox = nullptr;
    QComboBox* m_preampBox = nullptr;
    QLabel* m_filterLabel = nullptr;
    QLabel* m_stepLabel = nullptr;
    QLabel* m_rfLabel = nullptr;
    QLabel* m_volumeLabel = nullptr;
    QLabel* m_driveLabel = nullptr;
    QLabel* m_micLabel = nullptr;
    // Held by value, so it is destroyed with the window's other members and cannot fire into a
    // window that is gone.
    QTimer m_meterTimer;
    QStringList m_bandNames;
    // Empty until a source is set. Calling an empty std::function throws std::bad_function_call,
    // so test it before the call.
    std::function<double()> m_micLevelSource;
    double m_micGain = 0.0;
    uint m_micIndex = 0;
    bool m_eibiShown = true;
};
