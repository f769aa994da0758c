#pragma once

#include "ProfileAbstract.h"
#include "ViewMediators.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPair>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class About;
class AntSwitcher;
class AtuControlDX;
class CatLoader;
class CwWarning;
class DeviceControl;
class DeviceFunctionsAbstract;
class EiBiControl;
class Futures;
class Manager;
class ManagerLoader;
class MemoryPanel;
class ProfileManager;
class SkimmerControl;
class SysInfo;
class VelkorLoader;
class VolumeMenu;
class VtrDockWidget;
class VtrSlider;
class vtrBandScope;
class vtrCommand;
class vtrOptions;
class vtrReceiverWindow;

class QAction;
class QActionGroup;
class QCheckBox;
class QDateTime;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QSpacerItem;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QWidgetAction;

// The program's top-level window. Its constructor is the start-up of the whole graphical side:
// it creates the services and loaders in their fixed order, selects the device plug-in, lays out
// the main bar, the status bar and the docks, and wires everything. One per process, built by
// runVantrel2 before the event loop and deleted after it.
class vtrMainWindow : public QMainWindow, public ProfileAbstract
{
    Q_OBJECT

public:
    // The parent is not used: the window is always top-level.
    explicit vtrMainWindow(QWidget* parent = nullptr);
    ~vtrMainWindow() override;

    // The settings file chosen on the command line, empty for "options.ini".
    const QString& settingsFileName() const { return m_settingsFileName; }
    // The settings-file choice: the first argument of five or more characters ending in ".ini".
    static QString chooseSettingsFile(const QStringList& arguments);

    // The folder below which the loaders look for device/, cat/, velkor/ and manager/; empty (the
    // default) for the program's own folder. Tests point it at a folder of their own.
    static void setProgramFolder(const QString& folder);

    // ProfileAbstract
    QStringList profileList() override;
    void addProfileFile(const QString& name) override;
    void removeProfileFile(const QString& name) override;
    void loadProfileFile(const QString& name) override;
    void updateProfileFile(const QString& name) override;

    // Read-only access for the program's own tests and neighbours.
    Manager* manager() const;
    ManagerLoader* managerLoader() const { return m_managerLoader; }
    DeviceControl* deviceControl() const { return m_deviceControl; }
    CatLoader* catLoader() const { return m_catLoader; }
    VelkorLoader* velkorLoader() const { return m_velkorLoader; }
    vtrOptions* optionsDialog() const { return m_options; }
    vtrBandScope* bandScope() const { return m_bandScope; }
    SkimmerControl* skimmerControl() const { return m_skimmerControl; }
    vtrCommand* command() const { return m_command; }
    CwWarning* cwWarning() const { return m_cwWarning; }
    VolumeMenu* volumeMenu() const { return m_volumeMenu; }
    int selectedDevice() const { return m_selectedDevice; }
    const MediatorMainWindowSize& sizeMediator() const { return m_sizeMediator; }
    const MediatorTxControls& txControlsMediator() const { return m_txMediator; }
    // The memory stations last handed to the receiver windows (frequency in Hz, name).
    const QList<QPair<double, QString>>& memStations() const { return m_stations; }
    // One receiver window per receiver of the selected device, index = transceiver.
    const QList<vtrReceiverWindow*>& receiverWindows() const { return m_receivers; }
    const QList<QAction*>& preampActions() const { return m_preampActions; }
    // The receivers menu (null below two receiver windows) and its actions.
    QMenu* receiverMenu() const { return m_receiverMenu; }
    const QList<QAction*>& receiverActions() const { return m_receiverActions; }

    // Single-shot delays of the window's slots, in ms; tests may shorten them.
    struct Delays
    {
        int rpxStart = 100;     // power on: the RPX state starts and follows the power button
        int deviceUnlock = 100; // power off: the device selector's unlock
        int autoStartRetry = 1000; // automatic start: between two attempts
        int launcherGrace = 2000;  // close: a launched program's time to end before it is killed
        int viewModeShow = 1000;   // settings read: the window shown again in its saved state
        int fullScreenEntry = 200; // full screen entered after construction or a device change
        int defaultsWait = 200;    // default settings: each of the two waits around the deletion
        int fitAfterLayout = 200;  // a shown window or a dock: fitted onto the screen again
    };
    static Delays delays;

    // The source of the status bar's processor load; the next clock tick makes it anew. Null
    // restores the system's own figures.
    static void setLoadSource(std::function<std::unique_ptr<SysInfo>()> make);
    // The status bar's clock text for 'now'.
    static QString clockText(const QDateTime& now);
    // The window state code captured at the last close (0 normal, 1 full screen, 2 maximized,
    // 3 minimized).
    int windowStateCode() const { return m_windowState; }
    // The display is gone (no window can be closed or drawn any more): the radio off and the
    // settings written as at a close. Processes no event.
    void endWithoutDisplay();

public slots:
    // Device, transmit availability and memory stations.
    void onRemoteDeviceChanged(bool state);
    void onListStations();

    // Events and shut-down.
    void autoStart();
    void endOsSession();
    void on4K(bool on);
    void onUpdateControls();
    void fullscreen(bool on);
    void switchFullScreenMode();
    void changedStaysOnTop(bool on);

    // Power, second receiver and display.
    void changetPower(bool on);
    void switchPower();
    void panelPower();
    void vtrStart(quint32 trx, bool on);
    void setClose();
    // The device lost the radio's stream and switched it off: the operator is told why, in the
    // log too, and the meters and read-outs go back to no signal.
    void onStreamLost();
    void changedDefaultSettings();
    void setEnableRx2(bool on);
    void changedViewModeRx2(QAction* action);
    void changedViewModeRx2(bool on);
    void closeRx2();
    void onRx2Avalible(bool state);
    void setActiveReceiversFromManager(quint32 count);
    void switchShowRx2();
    void onSwitchRx2Enable();
    void onCwWarning(quint32 trx);
    void onRxSpectrum(quint32 receiver);
    void onTxSpectrum(quint32 transmitter);
    void onBsSpectrum();
    void setSampleRate(double rate);
    void setServerStatus(int status);
    void setFanEnable(bool on);
    void setPowerMeter(quint32 transmitter, quint32 channel, double value);
    void setTitleText(QString text);
    void onProfileChanged();
    void onShowCurrentProfile(bool on);
    void showOptions();
    void showAbout();
    void updateEiBi();
    void applySettings();
    void changedQsy(quint32 trx, double hz);
    void setSkimmerFreq(quint32 trx, double hz);
    void setVfoAFromNumPad(double hz);
    void setVfoBFromNumPad(double hz);
    void updateGuiControls();
    void dockLocationChanged(Qt::DockWidgetArea area);
    void reinitGui(DeviceFunctionsAbstract* functions);
    void initReceivers(DeviceFunctionsAbstract* functions);
    void showMem(quint32 receiver, double& freq, quint32& mode);
    void setEnableBandScope(bool on);
    void setBandScopeSw();
    void switchShowBandScope();
    void onBandScope(bool on);
    void switchShowMemoryPanel();
    void switchGui(bool on);

    // Volume and monitor.
    void changeVolume(int value);
    void enterVolume();
    void leaeveVolume();
    void setMute(bool on);
    void changedMonEnable(bool on);
    void changeMon(int value);
    void enterMon();
    void leaeveMon();
    void addMainVolume(int delta);
    void addMainVolume(quint32 trx, int delta);
    void addMonVolume(int delta);
    void setMainVolumeFromManager(double value);
    void seMonVolumeFromManager(double value);
    void setMainMuteFromManager(bool on);
    void setMonFromManager(bool on);
    void onVisibleVolumeControls(bool visible);
    void onVisibleMonitorControls(bool visible);
    void changedMonEnableInSsbForVac(bool on);
    void changedMonEnableInSsbForVoiceRecorder(bool on);

    // Preamplifier.
    void onPreampList(QStringList list, int current);
    void changedPreamp(int index);
    void changedPreamp();
    void changedPreamp(QAction* action);
    void onPreampValue(int value);
    void onDeltaPreamp(int delta);
    void panelPreampUp();
    void panelPreampDown();
    void setPreampFromManager(quint32 index);
    void setFromCatAttAmp(quint32 trx, bool att, bool pre);

    // PA and antennas.
    void changedPA(bool on);
    void panelPA(quint32 trx);
    void setPaFromManager(bool on);
    void setRxHfSw(quint32 index);
    void rxAntSwitch(quint32 index);
    void setRxVhfSw(quint32 index);
    void setTxVhfSw(quint32 index);
    void setTxHfSw(quint32 index);
    void txAntSwitch(quint32 index);
    void setRxHfSw(int index);
    void setTxHfSw(int index);
    void setRxVhfSw(int index);
    void setTxVhfSw(int index);
    void onIncreaseRxAnt();
    void onIncreaseTxAnt();
    void panelRxAntSwitch();

    // CW key inputs.
    void setCwKey(quint32 trx, quint32 source, bool on);
    void onCwKey(quint32 trx, bool down);
    void onCwDashDot(quint32 trx, bool dash, bool dot);

    // Texts.
    void retranslate();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void endSession(bool display);

    // Construction steps.
    void createObjects();
    void initGui();
    void initLayout();
    void initDevice();
    void connectObjects();
    void initState();
    // The width rule of the events: which controls fit the current width.
    void applyWidthRule(const QSize& size);
    // Moves and shrinks the shown window onto its screen, now and once more after the layout.
    void keepOnScreen();
    // Runs 'show' (a show in the saved state) after 'ms', unless the window was closed meanwhile.
    void showLater(int ms, std::function<void()> show);
    // The panoramas' least heights: smaller while two receivers are stacked in the window.
    void shareReceiverHeight();
    // The band scope's and the memory panel's docks shown as their buttons say: a restored dock
    // state is older than the buttons' own keys, or from another set-up.
    void docksFollowTheirButtons();
    // Settings and profiles.
    void loadSettings(DeviceFunctionsAbstract* functions, bool saveFirst);
    void readSettings();
    void writeSettings();
    void writeProfile(const QString& name);
    void readProfile(const QString& name);
    enum class ProfileStep { Write, Read };
    void shareProfileParts(QSettings& s, ProfileStep step);
    // The window state code from the window's state; a window not in its normal state is
    // shown normally, so its normal geometry is what gets saved.
    int captureWindowState();
    // The selected device's capability interface, null without a device.
    DeviceFunctionsAbstract* selectedFunctions() const;
    // Receive only: no device, or a local one without a transmitter.
    static bool isReceiveOnly(DeviceFunctionsAbstract* functions);
    // No capture device for the sound card and the virtual cables while receive only: their
    // flags, the capture parts of their pages and the status bar's microphone; reopens what
    // changed. Clearing it reverses all of that.
    void applyReceiveOnly(bool receiveOnly);
    // Replaces the preamplifier menu's steps with one checkable action per name (none checked).
    void setPreampActions(const QStringList& names);

    QString m_settingsFileName;
    About* m_about = nullptr;

    QPushButton* ButtonPower = nullptr;
    QPushButton* ButtonRx2Enabled = nullptr;
    QPushButton* ButtonRx2Menu = nullptr;
    QPushButton* ButtonPreampSwitch = nullptr;
    QPushButton* ButtonPreamMenu = nullptr;
    QPushButton* ButtonPA = nullptr;
    QPushButton* ButtonSC = nullptr;
    QPushButton* ButtonMute = nullptr;
    QPushButton* ButtonMonitor = nullptr;
    QPushButton* ButtonOptions = nullptr;
    QPushButton* ButtonProfiles = nullptr;
    QPushButton* ButtonAbout = nullptr;
    QPushButton* ButtonHide = nullptr;
    QPushButton* ButtonShowNormal = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonMemory = nullptr;
    QPushButton* ButtonDevice = nullptr;

    QLabel* LabelMonitor = nullptr;
    QLabel* LabelWindowSize = nullptr;
    QLabel* LabelCpuUsage = nullptr;
    QLabel* LabelCpuUsageIcon = nullptr;
    QLabel* LabelFan = nullptr;
    QLabel* LabelStatusNotice = nullptr; // the latest notice a plug-in or service gave
    QLabel* LabelTimeUTC = nullptr;
    QLabel* LabelTimeLoc = nullptr;
    QLabel* LabelMainVolume = nullptr;

    QWidget* WidgetCentral = nullptr;
    QWidget* WidgetMainBar = nullptr;
    QWidget* WidgetStatusBar = nullptr;
    QWidget* WidgetSpacer1 = nullptr;
    QWidget* WidgetSpacer2 = nullptr;
    QWidget* WidgetSpacer3 = nullptr;
    QWidget* m_optionsHolder = nullptr;
    QHBoxLayout* m_optionsHolderLayout = nullptr;

    QVBoxLayout* LayoutMain = nullptr;
    QVBoxLayout* LayoutItem = nullptr;
    QHBoxLayout* LayoutMainBar = nullptr;
    QHBoxLayout* LayoutStatusBar = nullptr;
    QSpacerItem* m_spacer1 = nullptr;
    QSpacerItem* m_spacer2 = nullptr;
    QSpacerItem* m_spacer3 = nullptr;

    QMainWindow* WindowItems = nullptr;
    QSplitter* SplitterItems = nullptr;

    QMenu* MenuPreamp = nullptr;
    QActionGroup* GroupPreamp = nullptr;
    QList<QAction*> m_preampActions;
    QWidgetAction* m_preampGainAction = nullptr;
    QWidget* m_preampPopup = nullptr;
    QVBoxLayout* m_preampPopupLayout = nullptr;
    VtrSlider* PreampSlider = nullptr;
    QLabel* m_preampLabel = nullptr;

    QVBoxLayout* m_mainBarColumn = nullptr;
    QHBoxLayout* m_mainBarSecondRow = nullptr;

    QWidget* WidgetSliders = nullptr;
    QHBoxLayout* m_slidersLayout = nullptr;
    VtrSlider* SliderVolume = nullptr;
    VtrSlider* SliderMonitor = nullptr;

    QWidget* WidgetRx2 = nullptr;
    QHBoxLayout* LayoutRx2 = nullptr;
    QMenu* MenuRx2 = nullptr;
    QActionGroup* GroupRx2 = nullptr;
    QList<QAction*> m_rx2ViewActions;

    QWidget* m_preampContainer = nullptr;
    QHBoxLayout* m_preampContainerLayout = nullptr;

    QStackedWidget* m_centralStack = nullptr;

    QMenu* m_receiverMenu = nullptr;
    QList<QAction*> m_receiverActions;

    vtrOptions* m_options = nullptr;

    QHBoxLayout* m_monitorButtonLayout = nullptr;
    QPushButton* ButtonMonitorMenu = nullptr;
    QMenu* MenuMonitor = nullptr;
    QWidgetAction* m_monInVacAction = nullptr;
    QWidgetAction* m_monForRecorderAction = nullptr;
    QWidgetAction* m_saveDriveAction = nullptr;
    QCheckBox* m_monInVacBox = nullptr;
    QCheckBox* m_monForRecorderBox = nullptr;
    QCheckBox* m_saveDriveBox = nullptr;

    QPushButton* ButtonBandScope = nullptr;
    vtrBandScope* m_bandScope = nullptr;
    VtrDockWidget* DockBandScope = nullptr;

    QMenu* MenuOptions = nullptr;
    QWidgetAction* m_optionsAction = nullptr;
    QCheckBox* CheckBoxOptionsSwGui = nullptr;

    int m_windowState = 0;
    vtrCommand* m_command = nullptr;
    QList<vtrReceiverWindow*> m_receivers;
    int m_selectedDevice = -1;
    DeviceControl* m_deviceControl = nullptr;
    CatLoader* m_catLoader = nullptr;
    VelkorLoader* m_velkorLoader = nullptr;
    Futures* m_futures = nullptr;
    EiBiControl* m_eibi = nullptr;
    QSize m_firstReceiverSize{-1, -1};
    MemoryPanel* m_memoryPanel = nullptr;
    VtrDockWidget* DockMemory = nullptr;
    int m_dockArea = 0;
    QByteArray m_dockState;
    SkimmerControl* m_skimmerControl = nullptr;
    ManagerLoader* m_managerLoader = nullptr;
    std::shared_ptr<ProfileManager> m_profileManager;
    AntSwitcher* m_antSwitcher = nullptr;
    QLabel* LabelServerIcon = nullptr;
    CwWarning* m_cwWarning = nullptr;
    QMetaObject::Connection m_powerConnection;
    // Numbers each power switch; a delayed power step runs only for the latest one.
    quint64 m_powerSwitches = 0;
    AtuControlDX* m_atuButton = nullptr;
    bool m_switchGui = false;
    bool m_fullScreenAtStart = false;
    bool m_closed = false; // closed for good: nothing delayed shows it again
    bool m_shown = false;  // shown once
    QBasicTimer m_clockTimer;
    MediatorMainWindowSize m_sizeMediator;
    MediatorTxControls m_txMediator;
    VolumeMenu* m_volumeMenu = nullptr;
    QSize m_normalSize{-1, -1};
    QList<QPair<double, QString>> m_stations;
};
