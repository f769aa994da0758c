/*
 * Builds the main window and ties the radio's manager, the device and plug-in loaders, the options
 * dialog and the shared services together. The constructor works in stages: createObjects makes
 * the objects, with initGui for the widgets and initDevice for the radio, initLayout places them,
 * and then settings, connections and starting values follow. Later stages use pointers from
 * earlier ones without a check, so their order has to be kept. Many services are process-wide
 * instances whose widgets are lent to this window's bars and option pages. The destructor takes
 * the parts down in a fixed order of its own.
 */
#include "vtrMainWindow.h"

#include "LandingLineSplitter.h"
#include "ScreenFit.h"

#include "About.h"
#include "AmateurRegion.h"
#include "AntSwitcher.h"
#include "AtuControl.h"
#include "Bridge.h"
#include "CatLoader.h"
#include "CheckedConnect.h"
#include "Clock.h"
#include "ClusterServer.h"
#include "ConfigDirectory.h"
#include "CwCoreAbstract.h"
#include "CwKeyControl.h"
#include "CwParam.h"
#include "CwSync.h"
#include "CwWarning.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "DriveControl.h"
#include "EiBiControl.h"
#include "FontManager.h"
#include "Futures.h"
#include "HighResTimer.h"
#include "IQFileFormat.h"
#include "IQRecorderConfigure.h"
#include "IqRecorder.h"
#include "IqRecorderOption.h"
#include "KeyControl.h"
#include "KeySequence.h"
#include "KnobControl.h"
#include "LineOutAbstract.h"
#include "LineOutManager.h"
#include "LineOutManagerOptions.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MemoryPanel.h"
#include "MixerControl.h"
#include "Modulation.h"
#include "NfmSync.h"
#include "OutlineGlyphText.h"
#include "PanBandScope.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PluginAbstract.h"
#include "PluginLoader.h"
#include "PowerMeterProc.h"
#include "ProfileManager.h"
#include "RpxManager.h"
#include "RpxPanelTable.h"
#include "RpxSettings.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "SettingsWorkingCopy.h"
#include "SkimmerControl.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "StreamServers.h"
#include "StartupFlags.h"
#include "StyleSheetControl.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "TrafficManager.h"
#include "VacManager.h"
#include "VacManagerOptions.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "VolumeMenu.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Has to hold its value before createObjects runs, because that is where it is handed to the CAT,
// panel and device loaders and decides how the manager plug-ins are found.
QString g_programFolder;

constexpr int ClockPeriodMs = 500;
constexpr int InitialHeight = 800;
constexpr int OptionsMinimumWidth = 850;
constexpr QSize OptionsSize{980, 500};

// The button has no parent yet, like the labels and sliders made below; it gets one when a layout
// inside a widget takes it in. The object name is what style sheet selectors and findChild match,
// so renaming one can detach its styling.
QPushButton* makeButton(const char* name, bool checkable = false)
{
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setCheckable(checkable);
    return button;
}

QLabel* makeLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    return label;
}

VtrSlider* makeSlider(const char* name, int minimum, int maximum, int value)
{
    auto* slider = new VtrSlider;
    slider->setObjectName(QLatin1String(name));
    slider->setOrientation(Qt::Horizontal);
    // The range has to come before the value, because a slider clamps to the range it has at that
    // moment: the volume's start of -10 would become 0 under Qt's default range of 0 to 99.
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(value);
    return slider;
}

// Adds 'widget' unless it is gone (see initGui).
void addIfPresent(QBoxLayout* layout, QWidget* widget)
{
    if (widget)
        layout->addWidget(widget);
}

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one. It
// registers the collection explicitly, which is needed when resources come from a static library.
static void initResources() { Q_INIT_RESOURCE(mainwindow); }

// The parent argument is ignored and the base class gets null, so this is a top-level window and
// its creator has to delete it. Most of the body after createObjects and initLayout follows one
// pattern: connect a signal that reports changes, then pass on the present state once by hand.
vtrMainWindow::vtrMainWindow(QWidget*) : QMainWindow(nullptr)
{
    initResources();
    setObjectName(QStringLiteral("MainWindow"));
    // A queued connection looks up its argument types by name, so these have to be registered
    // before the first such delivery. std::size_t is registered under two names because a signal
    // may spell it either way.
    qRegisterMetaType<Modulation>("Modulation");
    qRegisterMetaType<std::size_t>("size_t");
    qRegisterMetaType<std::size_t>("std::size_t");
    qRegisterMetaType<kv::file::IQFileFormat>("kv::file::IQFile::Format");

    // The address travels as a plain number that nothing keeps up to date, so the destructor has
    // to clear it. A reader must turn it back into a vtrMainWindow pointer before converting to
    // another class.
    qApp->setProperty("AppMainWindow", QVariant::fromValue(qulonglong(quintptr(this))));

    AmateurRegion* region = AmateurRegion::instance();
    Q_CHECK_PTR(region);
    region->updateBands();
    IqRecorder::instance();
    SpotServer::instance();
    FontManager* fonts = FontManager::instance();
    // Has to precede createObjects, since initGui copies font() into the docks, the preamp button
    // and the shared ATU widget.
    setFont(fonts->fitFontHeight(font()));
    // Drawn while the rest of the window is built; the panoramas' first initializeGL uploads them.
    Panorama::prepareTextRenderers();

    m_switchGui = false;
    NfmSync::instance();
    qRegisterMetaType<NfmSync::CtcssTone>("NfmSync::CtcssTone");
    qRegisterMetaType<MixerControl::MixerMode>("MixerControl::MixerMode");
    SDR::registerCwParamMetaType();

    // Needed before createObjects: initDevice opens this file to find the saved device.
    m_settingsFileName = chooseSettingsFile(QCoreApplication::arguments());
    setWindowTitle(QStringLiteral("Vantrel2"));

    createObjects();
    initLayout();

    // The volume controls stay hidden during construction. Whether they are shown depends on the
    // volume menu, which is asked near the end of the constructor, after the settings have been
    // loaded.
    ButtonMute->hide();
    SliderVolume->hide();
    LabelMainVolume->hide();
    onVisibleMonitorControls(false);

    setMinimumWidth(m_sizeMediator.minimumWidth());
    // 800 high, or the height of a smaller screen (a laptop's 768 less its panels).
    resize(m_sizeMediator.minimumWidth(), std::min(InitialHeight, screenfit::availableGeometry(this).height()));

    Manager* mgr = manager();
    // The rule is applied again with the present size because a new minimum below the current
    // width causes no resize, and so no resize event that could trigger it.
    connect(&m_sizeMediator, &MediatorMainWindowSize::minimumWidthChanged, this, [this](int width) {
        setMinimumWidth(width);
        applyWidthRule(size());
    });
    connect(mgr, &Manager::remoteDeviceChanged, this, &vtrMainWindow::onRemoteDeviceChanged);
    connect(mgr, &Manager::remoteDeviceChanged, &m_sizeMediator, &MediatorMainWindowSize::setTxAvalible);
    QCheckBox* display4K = m_options->panoramaOptions->ui->chbDisplay4K;
    connect(display4K, &QCheckBox::toggled, &m_sizeMediator, &MediatorMainWindowSize::setHighDpi);
    connect(ButtonRx2Enabled, &QPushButton::toggled, &m_sizeMediator, &MediatorMainWindowSize::setRx2Visible);
    // Position 1 in m_rx2ViewActions is the horizontal view, as laid down by the order in initGui;
    // the size test guards the index.
    connect(GroupRx2, &QActionGroup::triggered, this, [this](QAction* action) {
        m_sizeMediator.setRx2HorizontalView(m_rx2ViewActions.size() > 1 && action == m_rx2ViewActions.at(1));
    });
    connect(mgr, &DeviceManagerAbstract::atuEnableChanged, &m_sizeMediator, &MediatorMainWindowSize::setAtu);
    connect(&m_sizeMediator, &MediatorMainWindowSize::minimumRxWidthChanged, this, [this](int width) {
        // qAsConst keeps the range loop from detaching the implicitly shared list.
        for (vtrReceiverWindow* window : qAsConst(m_receivers))
            window->setMinimumWidth(width);
    });
    connect(mgr, &DeviceManagerAbstract::deviceMenuChanged, this, [this](QMenu* menu) { ButtonDevice->setMenu(menu); });
    connect(mgr, &DeviceManagerAbstract::preampsChanged, this, &vtrMainWindow::onPreampList);
    SoundOut* soundOut = SoundOut::instance();
    connect(ButtonSC, &QPushButton::toggled, soundOut, &SoundOut::setEnable);
    connect(soundOut, &SoundOut::enableChanged, ButtonSC, &QPushButton::setChecked);
    connect(mgr, &DeviceManagerAbstract::rx2AvalibleChanged, this, &vtrMainWindow::onRx2Avalible);

    // Receive only: a local device without a transmitter, and any start without a device.
    DeviceFunctionsAbstract* functions = selectedFunctions();
    // Without a device these fall back to "not remote" and zero transmitters, so the code below
    // needs no separate path for a start without a radio.
    const bool remote = functions && functions->isRemote();
    const int transmitters = functions ? functions->transmitterCount() : 0;
    const bool receiveOnly = isReceiveOnly(functions);
    m_volumeMenu->setReceiveOnly(receiveOnly);
    mgr->receiveOnly = receiveOnly;
    applyReceiveOnly(receiveOnly);

    // The settings are loaded before connectObjects, so the connections made there do not fire
    // while saved values are being put into the widgets. Those made above, such as the ones to the
    // size mediator, are already live.
    loadSettings(functions, false);
    connectObjects();

    // A toggled signal comes only with a change, so a box whose saved state equals its starting
    // state has told the mediator nothing. The current states are therefore passed on directly.
    m_sizeMediator.setHighDpi(display4K->isChecked());
    m_sizeMediator.setRx2Visible(ButtonRx2Enabled->isChecked());
    // QActionGroup::triggered reports an activated action and not a setChecked call, so a view
    // selected from code has to be read from the group here.
    m_sizeMediator.setRx2HorizontalView(GroupRx2->checkedAction() && m_rx2ViewActions.size() > 1
                                        && GroupRx2->checkedAction() == m_rx2ViewActions.at(1));
    if (functions) {
        m_sizeMediator.setTxAvalible(transmitters != 0);
        m_sizeMediator.setRemote(remote);
        m_sizeMediator.setAntSwitcher(functions->rxAntennaCount() > 1);
    }

    connect(&m_txMediator, &MediatorTxControls::txControlsVisibleChanged, this, [this](bool visible) {
        LabelMonitor->setVisible(visible);
        SliderMonitor->setVisible(visible);
        ButtonMonitor->setVisible(visible);
        ButtonPA->setVisible(visible);
    });
    connect(&m_txMediator, &MediatorTxControls::txMonMenuVisibleChanged, ButtonMonitorMenu, &QWidget::setVisible);
    for (int i = 0; i < m_receivers.size(); ++i) {
        connect(m_receivers.at(i), &vtrReceiverWindow::modulationChanged, &m_txMediator,
                &MediatorTxControls::setModulation);
        // modulationChanged covers later changes; the mode a receiver has now is taken from the
        // manager. The loop index serves as the receiver number, so the order of m_receivers
        // matters.
        m_txMediator.setModulation(uint(i), Modulation(mgr->mode(uint(i))));
    }
    m_txMediator.setRemote(remote);
    m_txMediator.setTransceivers(uint(qMax(transmitters, 0)));
    // A remote device starts out as not able to transmit, whatever its transmitter count.
    // onRemoteDeviceChanged switches this over when the manager reports the remote state, while a
    // local device with a transmitter is available from the start.
    m_txMediator.setTxAvalible(!remote && transmitters != 0);
    // Emitted by hand so that the slots connected above run at least once and the widgets match
    // the mediator, even if none of the setters caused a change.
    emit m_txMediator.txControlsVisibleChanged(m_txMediator.txControlsVisible());
    emit m_txMediator.txMonMenuVisibleChanged(m_txMediator.txMonMenuVisible());

    CwSync* cwSync = CwSync::instance();
    if (!m_receivers.isEmpty()) {
        connect(m_receivers.first(), &vtrReceiverWindow::cwParamChanged, m_deviceControl, &DeviceControl::setCwParam);
        // The receiver windows keep their keyer record in step with the shared one.
        const SDR::CwParam param = cwSync->cwParam();
        // The device gets the parameters first, if one is selected, then the manager, then the
        // shared object they were copied from. The manager and cwSync are linked to each other
        // only further down, so these first values do not travel round between them.
        if (DeviceAbstract* device = m_deviceControl->selected())
            device->setCwParam(param);
        mgr->setCwParam(param);
        cwSync->setCwParam(param);
    }
    connect(mgr, &DeviceManagerAbstract::cwParamChanged, cwSync, &CwSync::setCwParam);
    connect(cwSync, &CwSync::cwParamChanged, mgr, &DeviceManagerAbstract::setCwParam);

    // SIGNAL and SLOT are compared as text at run time. A renamed slot or a changed argument type
    // still compiles here, so both strings have to be changed along with the declarations.
    CHECKED_CONNECT(mgr, SIGNAL(serverConnectStatusChanged(int)), this, SLOT(setServerStatus(int)));
    CHECKED_CONNECT(mgr, SIGNAL(deltaAtt(int)), this, SLOT(onDeltaPreamp(int)));
    CHECKED_CONNECT(display4K, SIGNAL(toggled(bool)), this, SLOT(on4K(bool)));
    connect(display4K, &QCheckBox::toggled, soundOut, &SoundOut::set4K);
    CHECKED_CONNECT(mgr, SIGNAL(updateStyleGuiControls()), this, SLOT(updateGuiControls()));
    CHECKED_CONNECT(mgr, SIGNAL(cwDashDot(quint32,bool,bool)), this, SLOT(onCwDashDot(quint32,bool,bool)));
    CHECKED_CONNECT(mgr, SIGNAL(cwKey(quint32,bool)), this, SLOT(onCwKey(quint32,bool)));

    retranslate();
    initState();

    // Single-shot timers fire from the event loop, which means after the constructor has returned.
    // The receiver object is also the context: if it is destroyed before the time is up, the call
    // is dropped.
    QTimer::singleShot(8, this, &vtrMainWindow::updateEiBi);
    changedStaysOnTop(m_options->panoramaOptions->ui->chbStaysOnTop->isChecked());
    QTimer::singleShot(100, mgr, &DeviceManagerAbstract::setPostInit);
    if (!m_antSwitcher)
        m_antSwitcher = AntSwitcher::instance();
    QTimer::singleShot(100, m_antSwitcher, &AntSwitcher::postInit);

    m_clockTimer.start(ClockPeriodMs, this);
    onListStations();

    m_options->setMinimumWidth(OptionsMinimumWidth);
    m_options->resize(OptionsSize);
    setTitleText(m_options->panoramaOptions->ui->leWindowTitle->text());

    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->retranslateRfLabel();
    IqServer::instance()->setRunning(true);
    AudioServer::instance()->setRunning(true);

    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    rpx->setRxEnable(1, ButtonRx2Enabled->isChecked());
    connect(mgr, &DeviceManagerAbstract::txTransfer, rpx, &Korvane::RpxTrxState::setTxTransfer);
    // Emitted on the RPX server's thread: the window is the context, so both run on the GUI thread.
    connect(rpx, &Korvane::RpxTrxState::activateMainWindow, this, [this] { activateWindow(); });
    connect(rpx, &Korvane::RpxTrxState::clearAllSpots, this, [] { SpotServer::instance().clear(); });
    connect(rpx, &Korvane::RpxTrxState::muteChanged, ButtonMute, &QPushButton::setChecked);
    connect(ButtonMute, &QPushButton::toggled, rpx, &Korvane::RpxTrxState::setMute);
    // The connection above forwards later clicks; this line brings the RPX state in step with the
    // button as it stands after loading. The RX2 state before it and the panel switch values below
    // are seeded in the same way.
    rpx->setMute(ButtonMute->isChecked());
    Korvane::connectPanelTable(rpx, static_cast<DeviceManagerAbstract*>(mgr));
    rpx->setVelkorSwitchRx(0, mgr->velkorSwitchRx(0));
    rpx->setVelkorSwitchChannel(0, mgr->velkorSwitchChannel(0));

    // Two seconds leave room for the post-init calls, which are queued for 100 ms, to run before
    // the radio is started.
    if (m_options->panoramaOptions->ui->chbAutoStart->isChecked())
        QTimer::singleShot(2000, this, &vtrMainWindow::autoStart);
    CwWarning* warning = m_cwWarning;
    // The warning object is both the captured pointer and the timer's context. The destructor
    // deletes it, so closing the window within these two seconds cancels the call instead of
    // reaching a dead object.
    QTimer::singleShot(2000, warning, [warning] { warning->setArmed(true); });

    // The device was chosen in initDevice, before deviceMenuChanged was connected, so the menu
    // that exists by now is fetched once.
    ButtonDevice->setMenu(mgr->deviceMenu());
    // Sent by hand so that the lambda above gives the receiver windows their minimum width even if
    // the value did not change after it was connected.
    emit m_sizeMediator.minimumRxWidthChanged(m_sizeMediator.minimumRxWidth());

    const bool volumeVisible = m_volumeMenu->volumeVisible();
    ButtonMute->setVisible(volumeVisible);
    SliderVolume->setVisible(volumeVisible);
    LabelMainVolume->setVisible(volumeVisible);
    onVisibleMonitorControls(m_volumeMenu->monitorVisible());

    if (m_fullScreenAtStart)
        showLater(delays.fullScreenEntry, [this] { ButtonShowNormal->setChecked(true); });

    // Called directly because toggled stays silent when the box keeps its starting state.
    on4K(display4K->isChecked());
    rpx->setAppFocus(isActiveWindow());

    IQRecorderConfigure* iq = Bridge::instance()->iqRecorderConfigure();
    if (IqRecorderOption* page = IqRecorder::instance()->page) {
        iq->setPath(page->ui.lePath->text());
        const int format = page->ui.cbIqFormat->currentIndex();
        // The combo index is not the format's number: index 0 gives 0, index 1 gives 2, and
        // anything else gives 1, which covers both index 2 and the -1 of an empty selection.
        iq->setFormat(format == 0 ? kv::file::IQFileFormat(0)
                                  : format == 1 ? kv::file::IQFileFormat(2) : kv::file::IQFileFormat(1));
    }

    connect(Bridge::instance(), &BridgeAbstract::atuLock, this, [this] { m_atuButton->setEnabled(false); });
    connect(Bridge::instance(), &BridgeAbstract::atuUnlock, this, [this] { m_atuButton->setEnabled(true); });
}

// Takes down first what still works on its own, the panels and the EiBi control, then the
// plug-ins, then the objects they were given. The options dialog comes near the end because its
// pages carry the loaders' widgets; moving it up would destroy those while later steps still run.
vtrMainWindow::~vtrMainWindow()
{
    // Spacers not (yet) placed in one of the window's layouts belong to no one else.
    const QList<QLayout*> layouts = findChildren<QLayout*>();
    for (QSpacerItem* spacer : {m_spacer1, m_spacer2, m_spacer3}) {
        // A layout deletes the items it holds, so deleting a placed spacer here as well would free
        // it twice. indexOf looks at one layout's direct items, hence the search through every
        // layout found under the window.
        const bool placed = std::any_of(layouts.cbegin(), layouts.cend(),
                                        [spacer](QLayout* l) { return l->indexOf(spacer) >= 0; });
        if (spacer && !placed)
            delete spacer;
    }
    if (m_velkorLoader) {
        for (VelkorAbstract* panel : m_velkorLoader->plugins())
            panel->close();
    }
    m_futures = nullptr;
    OutlineGlyphText::waitForPreparedGlyphs();
    if (m_eibi) {
        // The flag goes down before the wait, so that what is being waited for can come to an end.
        // The object is deleted further down, after wait() has returned.
        m_eibi->running = false;
        m_eibi->wait();
    }
    // These pointers are dropped rather than deleted, since the widgets sit on the option pages
    // and go with m_options. From here on selectedFunctions() answers null.
    m_deviceControl = nullptr;
    m_catLoader = nullptr;
    m_velkorLoader = nullptr;
    delete m_eibi;
    m_eibi = nullptr;

    // Bar widgets the current width leaves out of every layout belong to no one else either.
    for (QWidget* own : {m_optionsHolder, WidgetSpacer1, WidgetSpacer2, WidgetSpacer3}) {
        if (own && !own->parent())
            delete own;
    }
    delete m_receiverMenu; // made without a parent
    m_receiverMenu = nullptr;

    SplitterItems->deleteLater();
    // deleteLater keeps the loader alive for the rest of this destructor, but once the pointer is
    // cleared manager() answers null, so nothing below may rely on it.
    m_managerLoader->deleteLater();
    m_managerLoader = nullptr;

    PluginLoader* plugins = PluginLoader::instance();
    // Plug-ins are told to shut down while m_command and m_options still exist, and before clear()
    // lets go of them.
    for (PluginAbstract* plugin : plugins->plugins())
        plugin->shutdown();
    plugins->clear();

    delete m_cwWarning;
    m_cwWarning = nullptr;
    delete m_antSwitcher;
    m_antSwitcher = nullptr;
    m_profileManager.reset();
    delete m_skimmerControl;
    m_skimmerControl = nullptr;
    delete m_command;
    m_command = nullptr;
    // The device plug-ins go with the device loader's page: the key control must not keep one.
    CwKeyControl::instance()->setDevice(nullptr);
    // The IQ recorder keeps its page by a plain pointer and deletes it itself: hand it back.
    if (QWidget* iqPage = IqRecorder::instance()->page)
        iqPage->setParent(nullptr);
    delete m_options;
    m_options = nullptr;
    qApp->setProperty("AppMainWindow", QVariant());
}

// Returns the first argument that ends in .ini and has at least five characters, so a.ini is taken
// and a bare .ini is not; the comparison is case-sensitive. The result is a file name without its
// folder, or an empty string when no argument fits. Refused names do not end the search.
QString vtrMainWindow::chooseSettingsFile(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.size() < 5 || !argument.endsWith(QLatin1String(".ini")))
            continue;
        // A name only: the file stays inside the configuration folder.
        if (argument.contains(QLatin1Char('/')) || argument.contains(QLatin1Char('\\'))) {
            qWarning().noquote() << "Settings file name with a folder refused:" << argument;
            continue;
        }
        QFile file(configDirectory() + QLatin1Char('/') + argument);
        // Opening for writing creates a missing file and closing leaves it empty; an existing file
        // is not touched. The name is returned even when the file could not be created.
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        return argument;
    }
    return QString();
}

void vtrMainWindow::setProgramFolder(const QString& folder) { g_programFolder = folder; }

// Null whenever there is no loader, which includes the later part of the destructor. The
// construction code uses the result unchecked and so has to run after initGui, where the loader
// gets its manager.
Manager* vtrMainWindow::manager() const { return m_managerLoader ? m_managerLoader->manager() : nullptr; }

// Callers have to accept null: the constructor treats it as a start without a device, and
// initDevice passes it on as such.
DeviceFunctionsAbstract* vtrMainWindow::selectedFunctions() const
{
    return m_deviceControl ? m_deviceControl->deviceFunctions() : nullptr;
}

// The steps form a chain. initGui makes the options dialog and the manager, the dialog's pages
// then serve as parents for the loaders, the manager receives its service pointers before its
// plug-ins are loaded, and initDevice follows with the radio. After that the finished parts can be
// placed on their pages and connected.
void vtrMainWindow::createObjects()
{
    m_receiverMenu = nullptr;

    // mkpath creates missing parent folders too and succeeds when the folder is already there, so
    // this can run at every start.
    QDir().mkpath(configDirectory());
    QDir().mkpath(configDirectory() + QLatin1String("/wave"));
    QDir().mkpath(configDirectory() + QLatin1String("/voice"));

    delete m_eibi;
    m_eibi = new EiBiControl(EiBiControl::schedulePath());

    m_antSwitcher = AntSwitcher::instance();
    AtuControl* atu = AtuControl::instance();
    Q_CHECK_PTR(atu);
    ClusterServer::instance();

    initGui();

    // The options' pages come first: what goes on them is made there, not moved there built and
    // re-styled whole.
    QList<QWidget*>& pageWidgets = m_options->pages;
    delete m_catLoader;
    m_catLoader = new CatLoader(g_programFolder, pageWidgets[vtrOptions::PageCat]);
    delete m_velkorLoader;
    m_velkorLoader = new VelkorLoader(g_programFolder, pageWidgets[vtrOptions::PagePanel]);

    m_futures = new Futures(pageWidgets[vtrOptions::PageFeatures]);
    m_futures->setObjectName(QStringLiteral("WidgetFutures"));
    m_futures->initGui();

    Manager* mgr = manager();
    mgr->cwKeyControl = CwKeyControl::instance();
    mgr->setMainWindow(this);
    mgr->antennaSwitcher = m_antSwitcher;
    mgr->highResTimer = HighResTimer::instance();
    mgr->setKeyControl(KeyControl::instance());
    mgr->setKnobControl(KnobControl::instance());
    mgr->mixerControl = MixerControl::instance();
    mgr->monButton = ButtonMonitor;
    // With no program folder set the loader uses its own default; otherwise the plug-ins come from
    // a subfolder, so a folder /opt/radio leads to /opt/radio/manager.
    if (g_programFolder.isEmpty())
        m_managerLoader->load();
    else
        m_managerLoader->loadFrom(g_programFolder + QLatin1String("/manager"));

    // Needs the manager, the options pages and the band scope from the steps above, and makes
    // m_deviceControl and m_skimmerControl, which the code below uses without a check.
    initDevice();

    CHECKED_CONNECT(atu, SIGNAL(modeChanged(int)), mgr, SLOT(setTunerMode(int)));
    CHECKED_CONNECT(mgr, SIGNAL(tunerModeChanged(int)), atu, SLOT(setMode(int)));

    PowerMeterProc* power = PowerMeterProc::instance();
    CHECKED_CONNECT(SensorsControl::instance(), SIGNAL(powerRmsChanged(float)), power, SLOT(setRms(float)));
    CHECKED_CONNECT(SensorsControl::instance(), SIGNAL(powerPeakChanged(float)), power, SLOT(setPeak(float)));

    m_velkorLoader->setManager(mgr);
    m_catLoader->setManager(mgr);

    m_catLoader->command()->setCWKeyObject(CwKeyControl::instance());
    m_velkorLoader->command()->setCWKeyObject(CwKeyControl::instance());

    m_options->setManager(mgr);

    // The options dialog keeps two lists under the same page numbers: pages holds the page
    // widgets, used above as parents, and layouts holds the rows that widgets are added to. Adding
    // a widget to a row also makes the page its parent, and so its owner.
    QList<QHBoxLayout*>& pages = m_options->layouts;
    SoundOutOptions* soundOptions = SoundOut::instance()->options();
    pages[vtrOptions::PageDevice]->addWidget(m_deviceControl);
    addIfPresent(pages[vtrOptions::PageSoundCard], soundOptions);
    pages[vtrOptions::PageCat]->addWidget(m_catLoader);
    pages[vtrOptions::PagePanel]->addWidget(m_velkorLoader);
    pages[vtrOptions::PageFeatures]->addWidget(m_futures);
    // The manager plug-in gets a place here only if it is a widget as well. qobject_cast also
    // gives null for a null plug-in, so the page simply stays without it.
    if (auto* stand = qobject_cast<QWidget*>(m_managerLoader->managerPlugin()))
        pages[vtrOptions::PageStand]->addWidget(stand);
    addIfPresent(pages[vtrOptions::PageSkimmer], m_skimmerControl->tabWidget);
    addIfPresent(pages[vtrOptions::PageSync], SyncControl::instance()->options());
    addIfPresent(pages[vtrOptions::PageShortcuts], KeySequence::instance(pageWidgets[vtrOptions::PageShortcuts]));
    addIfPresent(pages[vtrOptions::PageIqRecorder], IqRecorder::instance()->page);
    addIfPresent(pages[vtrOptions::PageSpots], SpotServer::instance().settings());
    addIfPresent(pages[vtrOptions::PageVac], VacManager::instance()->options());
    // The line-out options sit inside the sound card's own page, so without that page there is no
    // layout to put them in.
    if (soundOptions)
        addIfPresent(soundOptions->ui.vlLineOutMain, LineOutManager::instance()->options());

    // These connections carry later changes. The path and format in force at the start are copied
    // near the end of the constructor, after the settings have been loaded.
    IQRecorderConfigure* iq = Bridge::instance()->iqRecorderConfigure();
    connect(IqRecorder::instance(), &IqRecorder::pathChanged, iq, &IQRecorderConfigure::setPath);
    connect(IqRecorder::instance(), &IqRecorder::formathChanged, iq, &IQRecorderConfigure::setFormat);

    KeySequence* keys = KeySequence::instance();
    keys->setManager(mgr);
    keys->setParentWidget(this);

    CHECKED_CONNECT(m_options->panoramaOptions->ui->chbProfileNameInTitle, SIGNAL(toggled(bool)), this,
                    SLOT(onShowCurrentProfile(bool)));
    CHECKED_CONNECT(keys, SIGNAL(options()), this, SLOT(showOptions()));
    CHECKED_CONNECT(keys, SIGNAL(start()), this, SLOT(switchPower()));
    CHECKED_CONNECT(keys, SIGNAL(showRx2()), this, SLOT(switchShowRx2()));
    CHECKED_CONNECT(keys, SIGNAL(showBandScope()), this, SLOT(switchShowBandScope()));
    CHECKED_CONNECT(keys, SIGNAL(showMemoryPanel()), this, SLOT(switchShowMemoryPanel()));
    CHECKED_CONNECT(m_skimmerControl, SIGNAL(vfoChanged(quint32, quint32, double)), mgr,
                    SLOT(setVfo(quint32, quint32, double)));
    CHECKED_CONNECT(StyleSheetControl::instance(), SIGNAL(switched4kMode(bool)), m_skimmerControl, SLOT(on4K(bool)));
    CHECKED_CONNECT(StyleSheetControl::instance(), SIGNAL(updateGuiControls()), this, SLOT(onUpdateControls()));

    addIfPresent(pages[vtrOptions::PageRpx], RpxManager::instance()->settingsPage());
}

// Makes the widgets and menus with their starting values, many of them without a parent;
// initLayout later gives most of them a place and an owner. Links between a control and the object
// behind it are made as soon as both exist. No saved settings are read here.
void vtrMainWindow::initGui()
{
    m_windowState = 0;

    m_atuButton = new AtuControlDX;
    m_atuButton->setText(QStringLiteral("ATU"));
    m_atuButton->setCheckable(true);
    m_atuButton->hide();
    connect(m_atuButton, &QPushButton::toggled, m_atuButton, &AtuControlDX::setState);
    m_about = new About(this);
    m_centralStack = new QStackedWidget(this);

    delete m_managerLoader;
    m_managerLoader = new ManagerLoader;
    m_managerLoader->setObjectName(QStringLiteral("ManagerLoader"));
    m_managerLoader->setManager(new Manager);
    m_managerLoader->manager()->sensors = SensorsControl::instance();
    // The manager plug-ins get the manager once its service pointers are set (createObjects).

    connect(Bridge::instance(), &BridgeAbstract::atuAvalibleChanged, m_atuButton, &AtuControlDX::setActive);
    connect(m_atuButton, &AtuControlDX::atuEnableChanged, Bridge::instance(), &BridgeAbstract::atuEnableChanged);

    ButtonPower = makeButton("ButtonPower", true);
    m_volumeMenu = new VolumeMenu(this);
    m_volumeMenu->init();
    connect(m_volumeMenu, &VolumeMenu::volumeVisibleChanged, this, &vtrMainWindow::onVisibleVolumeControls);
    connect(m_volumeMenu, &VolumeMenu::monitorVisibleChanged, this, &vtrMainWindow::onVisibleMonitorControls);
    ButtonDevice = makeButton("ButtonDevice");
    ButtonDevice->setIcon(QIcon(QStringLiteral("://resource/mainWindow/radio.png")));
    ButtonDevice->setIconSize(QSize(16, 16));
    ButtonDevice->setToolTip(tr("Device options"));
    ButtonPreampSwitch = makeButton("ButtonPreampSwitch");
    ButtonPreampSwitch->setFont(font());
    ButtonPreamMenu = makeButton("ButtonPreamMenu");
    ButtonPA = makeButton("ButtonPA", true);
    ButtonSC = makeButton("ButtonSC", true);
    ButtonSC->setIcon(QIcon(QStringLiteral("://resource/SoundCard/SoundCard.png")));
    ButtonSC->setIconSize(QSize(16, 16));
    LabelMainVolume = makeLabel("LabelMainVolume");
    LabelMainVolume->setText(tr("Volume:"));
    ButtonMute = makeButton("ButtonMute", true);
    // The bar's controls and the volume menu mirror each other in both directions, here and for
    // the monitor, the sliders and the check boxes below. A Qt button or slider emits nothing when
    // it is set to the value it already has, which ends the round trip.
    connect(ButtonMute, &QPushButton::toggled, m_volumeMenu, &VolumeMenu::setMute);
    connect(m_volumeMenu, &VolumeMenu::muteChanged, ButtonMute, &QPushButton::setChecked);
    ButtonMonitor = makeButton("ButtonMonitor", true);
    connect(ButtonMonitor, &QPushButton::toggled, m_volumeMenu, &VolumeMenu::setMonitorEnable);
    connect(m_volumeMenu, &VolumeMenu::monitorEnableChanged, ButtonMonitor, &QPushButton::setChecked);

    // Shared widgets are the first window's: a window built later in the same process finds
    // them gone with the earlier window and goes without them.
    if (QWidget* atuWidget = AtuControl::instance()->widget())
        atuWidget->setFont(font());

    m_monitorButtonLayout = new QHBoxLayout;
    m_monitorButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_monitorButtonLayout->setSpacing(0);
    ButtonMonitorMenu = makeButton("ButtonMonitorMenu");
    MenuMonitor = new QMenu(this);
    MenuMonitor->setObjectName(QStringLiteral("MenuMonitor"));
    m_preampContainer = new QWidget;
    m_preampContainerLayout = new QHBoxLayout(m_preampContainer);
    m_preampContainerLayout->setContentsMargins(0, 0, 0, 0);
    m_preampContainerLayout->setSpacing(0);

    m_monInVacBox = new QCheckBox(tr("Always enabled MON in SSB for VAC"));
    m_monForRecorderBox = new QCheckBox;
    m_saveDriveBox = new QCheckBox(tr("Save drive by band and mode."));
    m_monInVacAction = new QWidgetAction(MenuMonitor);
    m_monForRecorderAction = new QWidgetAction(MenuMonitor);
    m_saveDriveAction = new QWidgetAction(MenuMonitor);
    // The three boxes share one object name, so a single style rule reaches them, but a lookup by
    // that name cannot tell them apart.
    for (QCheckBox* box : {m_monInVacBox, m_monForRecorderBox, m_saveDriveBox})
        box->setObjectName(QStringLiteral("CheckBoxMonSsbVac"));
    // The action takes ownership of its default widget, and the actions are children of
    // MenuMonitor, so the boxes go with the menu.
    m_monInVacAction->setDefaultWidget(m_monInVacBox);
    m_monForRecorderAction->setDefaultWidget(m_monForRecorderBox);
    m_saveDriveAction->setDefaultWidget(m_saveDriveBox);
    connect(m_monInVacBox, &QCheckBox::toggled, m_volumeMenu, &VolumeMenu::setMonInVac);
    connect(m_volumeMenu, &VolumeMenu::monInVacChanged, m_monInVacBox, &QCheckBox::setChecked);
    connect(m_monForRecorderBox, &QCheckBox::toggled, m_volumeMenu, &VolumeMenu::setMonForRecorder);
    connect(m_volumeMenu, &VolumeMenu::monForRecorderChanged, m_monForRecorderBox, &QCheckBox::setChecked);
    // The box says "save" while the menu stores "disable", so the value is inverted on the way in
    // and again on the way back: ticking the box calls setDisableSaveDrive(false), and a reported
    // true clears the tick.
    connect(m_saveDriveBox, &QCheckBox::toggled, m_volumeMenu, [this](bool checked) {
        m_volumeMenu->setDisableSaveDrive(!checked);
    });
    connect(m_volumeMenu, &VolumeMenu::disableSaveDriveChanged, m_saveDriveBox, [this](bool disabled) {
        m_saveDriveBox->setChecked(!disabled);
    });
    MenuMonitor->addAction(m_monInVacAction);
    MenuMonitor->addAction(m_monForRecorderAction);
    MenuMonitor->addSeparator();
    MenuMonitor->addAction(m_saveDriveAction);
    ButtonMonitorMenu->setMenu(MenuMonitor);

    ButtonOptions = makeButton("ButtonOptions");
    ButtonProfiles = makeButton("ButtonProfiles");
    ButtonProfiles->setToolTip(tr("Profile manager"));
    MenuOptions = new QMenu(this);
    MenuOptions->setObjectName(QStringLiteral("MenuOptions"));
    m_optionsAction = new QWidgetAction(MenuOptions);
    CheckBoxOptionsSwGui = new QCheckBox(QStringLiteral("Switch GUI to KT9 style"));
    CheckBoxOptionsSwGui->setObjectName(QStringLiteral("CheckBoxOptionsSwGui"));

    m_profileManager = std::make_shared<ProfileManager>(this, this);
    CHECKED_CONNECT(m_profileManager.get(), SIGNAL(profileChanged()), this, SLOT(onProfileChanged()));
    m_optionsAction->setDefaultWidget(CheckBoxOptionsSwGui);
    ButtonProfiles->setMenu(m_profileManager->menu());

    m_optionsHolder = new QWidget;
    m_optionsHolderLayout = new QHBoxLayout(m_optionsHolder);
    m_optionsHolderLayout->setSpacing(0);
    m_optionsHolderLayout->setContentsMargins(0, 0, 0, 0);
    ButtonAbout = makeButton("ButtonAbout");
    ButtonHide = makeButton("ButtonHide");
    ButtonShowNormal = makeButton("ButtonShowNormal", true);
    ButtonClose = makeButton("ButtonClose");
    ButtonMemory = makeButton("ButtonMemory", true);
    LabelMonitor = makeLabel("LabelMonitor");
    LabelWindowSize = makeLabel("LabelWindowSize");
    LabelWindowSize->setText(QString::number(width()) + QLatin1Char('x') + QString::number(height()));
    LabelCpuUsage = makeLabel("LabelCpuUsage");
    LabelCpuUsageIcon = makeLabel("LabelCpuUsageIcon");
    LabelCpuUsageIcon->setScaledContents(true);
    LabelFan = makeLabel("LabelFan");
    LabelStatusNotice = makeLabel("LabelStatusNotice");
    LabelFan->setScaledContents(true);

    m_cwWarning = new CwWarning;
    LabelServerIcon = makeLabel("LabelServerIcon");
    LabelServerIcon->setPixmap(QPixmap(QStringLiteral("://resource/connect/disconnected.png")));
    LabelServerIcon->hide();
    LabelServerIcon->setScaledContents(true);
    LabelTimeUTC = makeLabel("LabelTimeUTC");
    LabelTimeUTC->setAlignment(Qt::AlignCenter);
    LabelTimeLoc = makeLabel("LabelTimeLoc");

    // Made in the stack it is shown in: moved there built, it would be re-styled whole.
    WidgetCentral = new QWidget(m_centralStack);
    WidgetCentral->setObjectName(QStringLiteral("WidgetCentral"));
    WidgetMainBar = new QWidget;
    WidgetMainBar->setObjectName(QStringLiteral("WidgetMainBar"));
    WidgetStatusBar = new QWidget;
    WidgetStatusBar->setObjectName(QStringLiteral("WidgetStatusBar"));
    WidgetSpacer1 = new QWidget;
    WidgetSpacer1->setObjectName(QStringLiteral("WidgetSpacer1"));
    WidgetSpacer2 = new QWidget;
    WidgetSpacer2->setObjectName(QStringLiteral("WidgetSpacer2"));
    WidgetSpacer3 = new QWidget;
    WidgetSpacer3->setObjectName(QStringLiteral("WidgetSpacer3"));
    LayoutMain = new QVBoxLayout;
    LayoutMain->setObjectName(QStringLiteral("LayoutMain"));
    LayoutItem = new QVBoxLayout;
    LayoutItem->setObjectName(QStringLiteral("LayoutItem"));
    LayoutMainBar = new QHBoxLayout;
    LayoutMainBar->setObjectName(QStringLiteral("LayoutMainBar"));
    LayoutMainBar->setSpacing(2);
    LayoutStatusBar = new QHBoxLayout;
    LayoutStatusBar->setObjectName(QStringLiteral("LayoutStatusBar"));
    // Zero-sized items that expand sideways and so soak up spare width. initLayout places
    // m_spacer2; a spacer that is in no layout at the end is deleted by the destructor.
    m_spacer1 = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_spacer2 = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_spacer3 = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The sliders get their starting values before they are connected, so the volume menu is not
    // told of -10 and 100; it hears of later movements.
    SliderVolume = makeSlider("SliderVolume", -60, 0, -10);
    SliderMonitor = makeSlider("SliderMonitor", 0, 100, 100);
    connect(SliderVolume, &QSlider::valueChanged, m_volumeMenu, &VolumeMenu::setVolume);
    connect(m_volumeMenu, &VolumeMenu::volumeChanged, SliderVolume, &QSlider::setValue);
    connect(SliderMonitor, &QSlider::valueChanged, m_volumeMenu, &VolumeMenu::setMonitor);
    connect(m_volumeMenu, &VolumeMenu::monitorChanged, SliderMonitor, &QSlider::setValue);
    WidgetSliders = new QWidget;
    WidgetSliders->setObjectName(QStringLiteral("WidgetSliders"));
    m_slidersLayout = new QHBoxLayout(WidgetSliders);
    m_slidersLayout->setSpacing(2);
    m_slidersLayout->setContentsMargins(0, 0, 0, 0);
    // A main window nested in the main window: it gives the band-scope and memory docks dock areas
    // of their own around the receiver splitter, between the main bar and the status bar. Being
    // added to a layout later turns it into an ordinary child widget.
    WindowItems = new QMainWindow;
    WindowItems->setObjectName(QStringLiteral("WindowItems"));
    SplitterItems = new LandingLineSplitter(Qt::Vertical); // not resized while its divider is dragged
    SplitterItems->setObjectName(QStringLiteral("SplitterItems"));

    MenuPreamp = new QMenu(this);
    MenuPreamp->setObjectName(QStringLiteral("MenuPreamp"));
    GroupPreamp = new QActionGroup(this);
    GroupPreamp->setExclusive(true);
    m_preampGainAction = new QWidgetAction(this);
    m_preampPopup = new QWidget;
    m_preampPopupLayout = new QVBoxLayout(m_preampPopup);
    m_preampPopupLayout->setContentsMargins(5, 5, 5, 5);
    m_preampPopupLayout->setSpacing(5);
    m_preampLabel = new QLabel(QStringLiteral("Preamp: 0 dB"));
    m_preampLabel->setAlignment(Qt::AlignLeft);
    PreampSlider = makeSlider("PreampSlider", -63, 12, 0);
    m_preampPopupLayout->addWidget(m_preampLabel);
    m_preampPopupLayout->addWidget(PreampSlider);
    m_preampGainAction->setDefaultWidget(m_preampPopup);
    MenuPreamp->addAction(m_preampGainAction);
    ButtonPreampSwitch->setText(QStringLiteral("0 dB"));
    // The width comes from a sample text longer than the label's first one, so the popup need not
    // grow when the reading goes from 0 dB to a figure with a sign and two digits. Twice that
    // width is the limit.
    const int popupWidth = QFontMetrics(m_preampLabel->font()).horizontalAdvance(QStringLiteral("PREAMP:-2000DB    "));
    m_preampPopup->setMinimumWidth(popupWidth);
    m_preampPopup->setMaximumWidth(2 * popupWidth);
    CHECKED_CONNECT(PreampSlider, SIGNAL(valueChanged(int)), this, SLOT(onPreampValue(int)));

    // Has to exist before the options dialog and the band scope, since both are given this
    // pointer.
    m_command = new vtrCommand(false, false);
    m_command->setObjectName(QStringLiteral("MainWindowCommand"));
    m_command->cwKeyObject = CwKeyControl::instance();
    delete m_options;
    // The dialog takes the proven administrator mode, as the device loader does.
    m_options = new vtrOptions(m_command, Vantrel2::instance().isAdminMode());

    WidgetRx2 = new QWidget;
    WidgetRx2->setObjectName(QStringLiteral("WidgetRx2"));
    ButtonRx2Enabled = makeButton("ButtonRx2Enabled", true);
    ButtonBandScope = makeButton("ButtonBandScope", true);
    ButtonRx2Menu = makeButton("ButtonRx2Menu");
    LayoutRx2 = new QHBoxLayout(WidgetRx2);
    LayoutRx2->setObjectName(QStringLiteral("LayoutRx2"));
    LayoutRx2->setContentsMargins(0, 0, 0, 0);
    LayoutRx2->setSpacing(0);
    auto* rx2Gap = new QWidget;
    rx2Gap->setFixedWidth(10);
    LayoutRx2->addWidget(rx2Gap);
    LayoutRx2->addWidget(ButtonRx2Enabled);
    LayoutRx2->addWidget(ButtonRx2Menu);
    WidgetRx2->hide();
    MenuRx2 = new QMenu(this);
    MenuRx2->setObjectName(QStringLiteral("MenuRx2"));
    ButtonRx2Menu->setMenu(MenuRx2);
    GroupRx2 = new QActionGroup(this);
    GroupRx2->setExclusive(true);
    // The order is relied on elsewhere: the constructor tests index 1 for the horizontal view.
    // QT_TR_NOOP marks the texts for translation, and tr() looks them up when the loop runs.
    for (const char* text : {QT_TR_NOOP("Vertical"), QT_TR_NOOP("Horizontal"), QT_TR_NOOP("Window")}) {
        auto* action = new QAction(tr(text), this);
        action->setCheckable(true);
        action->setStatusTip(action->text());
        m_rx2ViewActions.append(action);
        MenuRx2->addAction(action);
        GroupRx2->addAction(action);
    }
    m_rx2ViewActions.first()->setChecked(true);

    // The radio is not chosen yet, hence the null device functions; initDevice hands the real ones
    // to the display inside this window.
    m_bandScope = new vtrBandScope(m_command, m_options, ButtonBandScope, nullptr);
    DockBandScope = new VtrDockWidget(tr("Bandscope"), WindowItems);
    DockBandScope->setObjectName(QStringLiteral("DockBandScope"));
    DockBandScope->setFont(font());
    DockBandScope->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    DockBandScope->setWidget(m_bandScope);
    DockBandScope->resize(DockBandScope->width(), 250);
    WindowItems->addDockWidget(Qt::BottomDockWidgetArea, DockBandScope);
    DockBandScope->hide();
    DockBandScope->setMaximumHeight(500);
    WindowItems->setContextMenuPolicy(Qt::NoContextMenu);
    // A dock closed by its own button has to release the bar's button too, or the button would
    // stay pressed for a dock that is gone from view. The memory dock below follows the same rule.
    connect(DockBandScope, &VtrDockWidget::closed, ButtonBandScope, [this] { ButtonBandScope->setChecked(false); });

    m_memoryPanel = MemoryPanel::instance();
    DockMemory = new VtrDockWidget(tr("Memory panel"), WindowItems);
    DockMemory->setObjectName(QStringLiteral("DockMemory"));
    DockMemory->setFont(font());
    DockMemory->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // The panel comes from a shared accessor, but setWidget makes the dock its parent, so it is
    // destroyed together with this window.
    DockMemory->setWidget(m_memoryPanel);
    DockMemory->resize(DockMemory->width(), 300);
    WindowItems->addDockWidget(Qt::RightDockWidgetArea, DockMemory);
    DockMemory->hide();
    connect(DockMemory, &VtrDockWidget::closed, ButtonMemory, [this] { ButtonMemory->setChecked(false); });

    LabelTimeLoc->setText(clockText(vtr::currentClock().now()));
    LabelWindowSize->setText(QString::number(width()) + QLatin1Char('x') + QString::number(height()));

    // Inverted like the volume menu's link above: ticking the box calls setSync(false).
    connect(m_saveDriveBox, &QCheckBox::toggled, this, [](bool checked) { DriveControl::instance()->setSync(!checked); });
    CHECKED_CONNECT(m_options, SIGNAL(defaultOptions()), this, SLOT(changedDefaultSettings()));
}

// Places what initGui and createObjects made. From the inside out there are the small button
// groups, the main bar with a second row under it, the status bar and the receiver area, and last
// the central stack. Placing a widget also hands it to the parent that will delete it.
void vtrMainWindow::initLayout()
{
    LayoutMainBar->setContentsMargins(1, 2, 1, 0);
    LayoutStatusBar->setContentsMargins(0, 0, 0, 0);
    LayoutStatusBar->setSpacing(2);
    for (QBoxLayout* layout : {static_cast<QBoxLayout*>(LayoutItem), static_cast<QBoxLayout*>(LayoutMain)}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    m_monitorButtonLayout->addWidget(ButtonMonitor);
    m_monitorButtonLayout->addWidget(ButtonMonitorMenu);
    m_preampContainerLayout->addWidget(ButtonPreampSwitch);
    m_preampContainerLayout->addWidget(ButtonPreamMenu);
    m_optionsHolderLayout->addWidget(ButtonOptions);

    // Maximum makes the group's size hint its upper limit, so it may shrink but does not take
    // spare width from the bar.
    WidgetSliders->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    m_mainBarColumn = new QVBoxLayout;
    m_mainBarColumn->setContentsMargins(0, 0, 0, 0);
    m_mainBarColumn->setSpacing(2);
    m_mainBarSecondRow = new QHBoxLayout;
    m_mainBarSecondRow->setSpacing(2);
    m_mainBarSecondRow->setContentsMargins(0, 0, 1, 0);
    // The expanding spacer at the front pushes whatever is added to this row after it to the right
    // edge.
    m_mainBarSecondRow->addItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));

    m_slidersLayout->addWidget(LabelMainVolume);
    m_slidersLayout->addWidget(SliderVolume);
    m_slidersLayout->addWidget(ButtonMute);
    m_slidersLayout->addWidget(LabelMonitor);
    m_slidersLayout->addWidget(SliderMonitor);
    m_slidersLayout->addLayout(m_monitorButtonLayout);

    WidgetMainBar->setLayout(m_mainBarColumn);
    m_mainBarColumn->addLayout(LayoutMainBar);
    m_mainBarColumn->addLayout(m_mainBarSecondRow);

    // List order is the order from left to right. The antenna row and the ATU widget come from
    // shared objects and may be gone, so null entries are passed over.
    for (QWidget* widget : {static_cast<QWidget*>(ButtonPower), WidgetRx2, m_preampContainer,
                            static_cast<QWidget*>(ButtonBandScope), m_antSwitcher->rowWidget(),
                            AtuControl::instance()->widget(), static_cast<QWidget*>(m_atuButton),
                            static_cast<QWidget*>(ButtonPA), static_cast<QWidget*>(ButtonSC),
                            static_cast<QWidget*>(ButtonMemory), WidgetSliders}) {
        if (widget)
            LayoutMainBar->addWidget(widget, 0, Qt::AlignLeft);
    }
    // Splits the bar: the widgets added so far stay on the left, and the volume button and window
    // buttons added next move to the right edge.
    LayoutMainBar->addItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    LayoutMainBar->addWidget(m_volumeMenu->button());
    // ButtonOptions was put into m_optionsHolder above; adding it here moves it, since a widget
    // sits in one layout at a time, and leaves the holder empty.
    for (QWidget* widget : {ButtonProfiles, ButtonDevice, ButtonOptions, ButtonAbout, ButtonHide, ButtonShowNormal,
                            ButtonClose})
        LayoutMainBar->addWidget(widget, 0, Qt::AlignRight);

    auto* statusOuter = new QHBoxLayout(WidgetStatusBar);
    statusOuter->setContentsMargins(0, 0, 0, 0);
    statusOuter->setSpacing(0);
    statusOuter->addWidget(LabelTimeUTC);
    // The UTC label fills the whole status bar and carries the other items in a layout of its own.
    // Its centred text therefore stays in the middle of the bar however much room the items on
    // either side take.
    LabelTimeUTC->setLayout(LayoutStatusBar);
    LayoutStatusBar->addWidget(LabelWindowSize);
    LayoutStatusBar->addWidget(LabelCpuUsageIcon);
    LayoutStatusBar->addWidget(LabelCpuUsage);
    addIfPresent(LayoutStatusBar, SoundOut::instance()->statusbar());
    LayoutStatusBar->addWidget(LabelServerIcon);
    addIfPresent(LayoutStatusBar, TrafficManager::instance()->widget());
    LayoutStatusBar->addWidget(LabelFan);
    addIfPresent(LayoutStatusBar, SensorsControl::instance()->readoutWidget());
    LayoutStatusBar->addSpacing(10);
    addIfPresent(LayoutStatusBar, m_cwWarning->label());
    LayoutStatusBar->addWidget(LabelStatusNotice);
    // Takes the free width, so the local time after it ends up at the right edge.
    LayoutStatusBar->addItem(m_spacer2);
    LayoutStatusBar->addWidget(LabelTimeLoc);

    WindowItems->setCentralWidget(SplitterItems);
    LayoutItem->addWidget(WidgetMainBar);
    // The receiver area takes the height the main bar does not need.
    LayoutItem->addWidget(WindowItems, 1);
    LayoutMain->addLayout(LayoutItem);
    LayoutMain->addWidget(WidgetStatusBar);
    WidgetCentral->setLayout(LayoutMain);

    m_centralStack->addWidget(WidgetCentral);
    setCentralWidget(m_centralStack);

    ButtonPreamMenu->setMenu(MenuPreamp);
}

// Makes the device and skimmer controls, selects the saved radio or else the first, and passes its
// functions to the band scope, the manager and the RPX state. With no device found it still runs
// to the end: m_selectedDevice is -1, the functions are null and the sample-rate count is 0.
void vtrMainWindow::initDevice()
{
    Vantrel2& flags = Vantrel2::instance();
    // The proven administrator mode only: the bare flag is what the command line asked for.
    const bool adminMode = flags.isAdminMode();
    const bool debugMode = flags.debug();

    delete m_deviceControl;
    // Made in its options page: moving it there later would re-style all of it.
    m_deviceControl = new DeviceControl(debugMode, adminMode, m_managerLoader,
                                        m_options->pages[vtrOptions::PageDevice], g_programFolder);
    CHECKED_CONNECT(m_deviceControl, SIGNAL(stop(bool)), ButtonPower, SLOT(setChecked(bool)));

    delete m_skimmerControl;
    m_skimmerControl = new SkimmerControl;
    m_deviceControl->setSkimmerControl(m_skimmerControl);

    const int count = m_deviceControl->deviceNames().size();
    m_selectedDevice = count > 0 ? 0 : -1;

    // The window's own settings file, through its working copy: that is where the choice is saved.
    int index = 0;
    {
        // The inner block ends the life of the settings object before setDevice is called, so the
        // file is not held open while a device is being selected.
        std::unique_ptr<QSettings> settings = SettingsWorkingCopy::openForReading(m_settingsFileName);
        bool ok = false;
        const int saved = settings->value(QStringLiteral("Devices/currentDevice")).toInt(&ok);
        // The saved index counts only if it is a number within the present list. With two devices,
        // a saved 3, a missing entry or plain text leaves index 0.
        if (ok && saved >= 0 && saved < count)
            index = saved;
    }
    m_deviceControl->setDevice(index);

    DeviceFunctionsAbstract* functions = count > 0 ? selectedFunctions() : nullptr;
    m_bandScope->bandScope->setDevice(functions);

    // The count is set to 0 without a device, so the manager does not keep a figure from an
    // earlier one.
    manager()->setSampleRateCount(functions ? uint(functions->sampleRates().size()) : 0u);

    if (functions)
        RpxManager::instance()->trxState()->setDevice(m_deviceControl->selector()->currentText());

    const QList<DeviceAbstract*>& devices = m_deviceControl->devices();
    CwKeyControl::instance()->setDevice(devices.isEmpty() ? nullptr : devices.first());
}

// Passes a change of the remote device's state to the transmit controls, then to the receiver
// windows, and then to listeners of the manager through the manager's own signal, which is emitted
// from here. Last it switches the CW cores to match.
void vtrMainWindow::onRemoteDeviceChanged(bool state)
{
    m_txMediator.setTxAvalible(state);
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->updateTxAvailability(state);
    emit manager()->txAvalibleChanged(state);

    // Room for up to three cores: two from the first line-out channel and one from the sound
    // output. A source that is absent leaves its entry null, and the loop passes over it. The
    // shared pointers keep the cores alive until the loop is done.
    std::shared_ptr<CwCoreAbstract> cores[3];
    LineOutManager* lineOut = LineOutManager::instance();
    if (lineOut->channelCount() > 0) {
        if (std::shared_ptr<LineOutAbstract> channel = lineOut->channel(0)) {
            cores[0] = channel->cwCoreSC();
            cores[1] = channel->cwCoreWave();
        }
    }
    cores[2] = SoundOut::instance()->cwCore();
    for (const std::shared_ptr<CwCoreAbstract>& core : cores) {
        if (!core)
            continue;
        if (state)
            core->enable();
        else
            core->disable();
    }
}

// Rebuilds the station list from the memory table, with the frequency in column 0 and the name in
// column 2. A row that lacks one of the two cells or whose frequency cannot be read is left out.
// Without a table the receivers are still called, with an empty list.
void vtrMainWindow::onListStations()
{
    QList<QPair<double, QString>> stations;
    QTableWidget* table = m_memoryPanel ? m_memoryPanel->table() : nullptr;
    if (table) {
        static const QRegularExpression notNumber(QStringLiteral("[^0-9.]"));
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* frequency = table->item(row, 0);
            const QTableWidgetItem* name = table->item(row, 2);
            if (!frequency || !name)
                continue;
            bool ok = false;
            const double hz = QString(frequency->text()).remove(notNumber).toDouble(&ok);
            if (ok)
                stations.append(qMakePair(hz, name->text()));
        }
    }
    // The full list is built before it replaces the old one, and the receiver windows then get the
    // same entries, in table order, as Station records.
    m_stations = stations;
    QList<Station> list;
    list.reserve(stations.size());
    for (const QPair<double, QString>& station : qAsConst(stations))
        list.append(Station{station.first, station.second});
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->setMemStations(list);
}
