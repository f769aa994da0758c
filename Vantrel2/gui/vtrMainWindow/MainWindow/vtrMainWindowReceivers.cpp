// The main window adapted to the selected device: one receiver window per receiver, and every
// per-receiver count of the services and plug-ins.
#include "vtrMainWindow.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "AtuControl.h"
#include "CatAbstract.h"
#include "CatLoader.h"
#include "CheckedConnect.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "KeySequence.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "MicSync.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RadioNotchFilterControl.h"
#include "RenderArea.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SkimmerControl.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "StreamServers.h"
#include "SyncControl.h"
#include "VacManager.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidgetAction>

namespace {

// Fits the main window to the functions of a chosen device. loadSettings hands the device's counts
// to the shared services, optionally stores the state of the device in use until then, and calls
// initReceivers to bring the list of receiver windows to the new number. It then gives the
// plug-ins their channel count and has readSettings fill everything from the new device's
// settings. The order matters because writeSettings and readSettings both work from
// m_selectedDevice and m_receivers: the write needs their old values, the read their new ones.
// Signal links are removed before they are made, so repeated passes do not double them.
constexpr int NotchesPerBand = 8;
constexpr double NotchSpacingHz = 5000.0;
constexpr double NotchWidthHz = 200.0;
constexpr double ExtraBandNotchStartHz = 1000000.0;
constexpr int IndicatorsTab = 6;
constexpr int RxShortcutColumn2 = 3;

} // namespace

// A null functions leaves everything as it is. With saveFirst the present state is written before
// m_selectedDevice and the receiver windows change, so a caller wanting to keep that state must
// pass true here and not save afterwards.
void vtrMainWindow::loadSettings(DeviceFunctionsAbstract* functions, bool saveFirst)
{
    if (!functions)
        return;
    Manager* mgr = manager();
    const int receivers = functions->receiverCount();
    const int transmitters = functions->transmitterCount();
    const bool receiveOnly = transmitters == 0;
    const QStringList preampNames = functions->preampNames();
    // One more than the amateur bands: the extra slot comes after the last band, and initReceivers
    // sizes the notch table the same way.
    const int bandCount = functions->amateurBands().size() + 1;
    Ui_PanoramaOptions* panoramaUi = m_options->panoramaOptions->ui;

    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    // A negative count is raised to 0 before the conversion, as uint(-1) would turn into
    // 4294967295 channels.
    rpx->setTrxCount(uint(qMax(receivers, 0)));
    const QList<DeviceFunctionsAbstract::TuningRange> ranges = functions->tuningRanges();
    // Only the first tuning range sets the limits. A device that reports no range leaves the
    // earlier limits in both places.
    if (!ranges.isEmpty()) {
        rpx->setVfoLimits(qint64(ranges.first().lower), qint64(ranges.first().upper));
        SyncControl::instance()->setVfoLimits(double(qint64(ranges.first().lower)),
                                              double(qint64(ranges.first().upper)));
    }
    rpx->setReceiveOnly(receiveOnly);
    rpx->setSampleRate(functions->rxSampleRate());

    // The servers are touched only when the count differs, so moving between devices with equally
    // many receivers does not reset their count.
    if (IqServer::instance()->receiverCount() != receivers)
        IqServer::instance()->setReceiverCount(receivers);
    if (AudioServer::instance()->receiverCount() != receivers)
        AudioServer::instance()->setReceiverCount(receivers);

    mgr->receiveOnly = receiveOnly;
    // The window stays out of sight while its receivers are rebuilt; readSettings arranges for it
    // to be shown again.
    hide();
    KeySequence::instance()->ui.twKeySequence->setColumnHidden(RxShortcutColumn2, receivers == 1);

    if (saveFirst) {
        // Captured first because writeSettings stores m_windowState as the view mode.
        m_windowState = captureWindowState();
        writeSettings();
    }
    // After the old device's settings were written, before the new ones are read.
    applyReceiveOnly(isReceiveOnly(functions));

    // This index picks the settings group in writeSettings and readSettings, so it may change only
    // between the two.
    m_selectedDevice = m_deviceControl->selector()->currentIndex();

    WidgetRx2->setVisible(receivers == 2);
    setPreampActions(preampNames);
    m_preampGainAction->setVisible(functions->hasPreampValue());
    // The first step is applied as a starting value; readSettings later selects the stored one. A
    // device without preamp steps skips this.
    if (!m_preampActions.isEmpty()) {
        m_preampActions.first()->setChecked(true);
        changedPreamp(m_preampActions.first());
    }

    AntSaver::instance()->setBandCount(bandCount);

    // Has to come before readSettings, which loads the stored values into each window in
    // m_receivers.
    initReceivers(functions);

    panoramaUi->chbShowSmOnBS->setVisible(functions->hasBandScope());

    DeviceFunctionsAbstract* selected = selectedFunctions();
    if (selected) {
        // Removed first, so the connection stays single however often this runs.
        disconnect(ButtonBandScope, &QPushButton::toggled, this, &vtrMainWindow::setEnableBandScope);
        if (selected->hasBandScope()) {
            ButtonBandScope->show();
            connect(ButtonBandScope, &QPushButton::toggled, this, &vtrMainWindow::setEnableBandScope);
        } else {
            ButtonBandScope->hide();
        }
    }

    panoramaUi->chbSplitAutoDisable->setVisible(transmitters != 0);

    // deleteLater keeps the old menu alive until the event loop runs again, so the pointer and the
    // action list are cleared at once. With fewer than two receivers the pointer then stays null.
    if (m_receiverMenu)
        m_receiverMenu->deleteLater();
    m_receiverMenu = nullptr;
    m_receiverActions.clear();
    if (m_receivers.size() >= 2) {
        m_receiverMenu = new QMenu;
        m_receiverMenu->setFont(font());
        for (int i = 0; i < m_receivers.size(); ++i) {
            // Receivers are numbered from 1 in the text and from 0 in the list: index 0 reads
            // "Receiver 1".
            auto* action = new QAction(tr("Receiver ") + QString::number(i + 1), this);
            action->setFont(font());
            m_receiverMenu->addAction(action);
            m_receiverActions.append(action);
        }
    }

    const uint channels = uint(qMax(receivers, 0));
    // The plug-ins get their channel count here, ahead of readSettings, which has them load their
    // stored values.
    for (CatAbstract* cat : m_catLoader->plugins())
        cat->setChannels(channels);
    for (VelkorAbstract* panel : m_velkorLoader->plugins())
        panel->setChannels(channels);
    m_skimmerControl->setChannels(receivers);
    m_deviceControl->setSkimmerControl(m_skimmerControl);
    SyncControl::instance()->setReceivers(channels);

    readSettings();

    LabelMonitor->setText(tr("Mon:"));
    LabelMainVolume->setText(tr("Volume:"));

    mgr->variablePreamp = functions->hasPreampValue();
    mgr->setTranceivers(channels);
    mgr->setRxAntCount(uint(qMax(functions->rxAntennaCount(), 0)));
    mgr->setTxAntCount(uint(qMax(functions->txAntennaCount(), 0)));
    mgr->setVhfRxAntCount(uint(qMax(functions->rxVhfAntennaCount(), 0)));
    mgr->setVhfTxAntCount(uint(qMax(functions->txVhfAntennaCount(), 0)));
    mgr->setPreampCount(uint(preampNames.size()));
    // Includes the extra slot, so a device with 10 amateur bands reports 11.
    mgr->setBands(uint(bandCount));
    mgr->setAgcCount(uint(functions->agcNames().size()));
    const QList<double> rates = functions->sampleRates();
    mgr->setSampleRateCount(uint(rates.size()));
    mgr->setSampleRateList(rates);
    mgr->setExtCtrlBitCount(uint(qMax(functions->extCtrlBitCount(), 0)));
}

// Existing windows are kept and refreshed; windows are created or dropped only to make up the
// difference in number. It may run any number of times, since each repeated link is cut before it
// is made again.
void vtrMainWindow::initReceivers(DeviceFunctionsAbstract* functions)
{
    if (!functions)
        return;
    // A negative count is treated as 0. The trim loop below then empties m_receivers, which is why
    // later uses of the first and last window test for an empty list.
    const int receivers = qMax(functions->receiverCount(), 0);
    const int transmitters = functions->transmitterCount();
    Ui_PanoramaOptions* panoramaUi = m_options->panoramaOptions->ui;

    AntSwitcher* switcher = AntSwitcher::instance();
    // The receiver count and the four antenna lists are filled in before build() is called.
    switcher->setTrxCount(receivers);
    switcher->rxHfAntennas = functions->rxHfAntennas();
    switcher->txHfAntennas = functions->txHfAntennas();
    switcher->rxVhfAntennas = functions->rxVhfAntennas();
    switcher->txVhfAntennas = functions->txVhfAntennas();
    switcher->build();

    if (QWidget* atu = AtuControl::instance()->widget())
        atu->hide();
    m_sizeMediator.setAtu(false);

    // Plain removals: a first pass finds nothing connected.
    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        // This pass runs before the trim below, so windows about to be dropped lose these links
        // too.
        disconnect(window, &vtrReceiverWindow::preampChanged, this, qOverload<int>(&vtrMainWindow::changedPreamp));
        disconnect(window, &vtrReceiverWindow::addToMem, m_memoryPanel, &MemoryPanel::save);
        disconnect(m_memoryPanel, &MemoryPanel::getParams, window, &vtrReceiverWindow::getParams);
        disconnect(m_memoryPanel, &MemoryPanel::sendParams, window, &vtrReceiverWindow::setParams);
    }

    const QList<DeviceFunctionsAbstract::AmatureBand> bands = functions->amateurBands();
    RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    notches->setBandCount(size_t(bands.size() + 1));
    for (int b = 0; b < bands.size(); ++b) {
        // Notches start at the band's centre and go upwards. A band from 7000000 to 7200000 has
        // its centre at 7100000, so its eight notches lie at 7100000, 7105000 and so on up to
        // 7135000. readSettings runs later and loads the stored notches over these.
        const double centre = (double(bands.at(b).lower) + double(bands.at(b).upper)) / 2.0;
        for (int n = 0; n < NotchesPerBand; ++n)
            notches->setParam(size_t(b), size_t(n), false, centre + NotchSpacingHz * n, NotchWidthHz);
    }
    // The slot after the last amateur band has no centre to start from, so its notches run from
    // 1000000 to 1035000.
    for (int n = 0; n < NotchesPerBand; ++n)
        notches->setParam(size_t(bands.size()), size_t(n), false, ExtraBandNotchStartHz + NotchSpacingHz * n,
                          NotchWidthHz);

    MicSync::instance()->reset(functions->microphones().size() + 1);

    // Going from one receiver to two makes only the window with index 1; the first one stays and
    // is refreshed further down.
    while (m_receivers.size() < receivers) {
        // Made in the splitter: moving a built window there would re-style all of it.
        auto* window = new vtrReceiverWindow(functions, m_command, m_options, m_managerLoader,
                                             uint(m_receivers.size()), SplitterItems);
        window->setMinimumWidth(m_sizeMediator.minimumRxWidth());
        // Connected where the window is made and not in the refresh loop, so a kept window holds
        // this link exactly once.
        connect(window, &vtrReceiverWindow::cwWarningChanged, this, &vtrMainWindow::onCwWarning);
        m_receivers.append(window);
    }
    // Windows go from the end of the list, so those that stay keep the index they were created
    // with.
    while (m_receivers.size() > receivers) {
        vtrReceiverWindow* window = m_receivers.takeLast();
        // Taking the parent away removes the window from the splitter immediately, while
        // deleteLater puts off its destruction until the event loop runs. Its links are cut here
        // so that it sends nothing in between.
        window->setParent(nullptr);
        // In the form they were made in: a member-pointer removal would not find them.
        disconnect(window, SIGNAL(changedZone(int)), m_bandScope, SLOT(setZone(int)));
        disconnect(window, SIGNAL(sClose()), this, SLOT(closeRx2()));
        disconnect(window, SIGNAL(addMainVolume(int)), this, SLOT(addMainVolume(int)));
        disconnect(window, SIGNAL(changedSkimmerFreq(uint, double)), this, SLOT(setSkimmerFreq(quint32, double)));
        window->deleteLater();
    }

    if (transmitters != 0) {
        panoramaUi->chbStopInTxMode->show();
        panoramaUi->gbTxFilterA->show();
    } else {
        panoramaUi->chbStopInTxMode->hide();
        panoramaUi->gbTxFilterA->hide();
        QTabWidget* tabs = panoramaUi->tbWgtMainTab;
        if (tabs->count() > IndicatorsTab) {
            // The page is fetched first because its index is no longer its own after removeTab.
            // removeTab does not delete the page, so it is closed separately.
            QWidget* page = tabs->widget(IndicatorsTab);
            tabs->removeTab(IndicatorsTab);
            page->close();
        }
    }

    m_catLoader->command()->setTxChannels(quint32(qMax(transmitters, 0)));

    // Each window, kept or new, is unlinked, rebuilt and linked again. Without the removals a
    // second pass would make every signal arrive twice, and signals sent during reinitGui would
    // reach the band scope and this window through the old links.
    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        disconnect(window, SIGNAL(changedZone(int)), m_bandScope, SLOT(setZone(int)));
        disconnect(window, SIGNAL(sClose()), this, SLOT(closeRx2()));
        disconnect(window, SIGNAL(addMainVolume(int)), this, SLOT(addMainVolume(int)));
        disconnect(window, SIGNAL(currentVfoChanged(uint, uint, double)), m_bandScope,
                   SLOT(setReceiverFreq(uint, uint, double)));
        disconnect(window, SIGNAL(subRxEnabledChanged(uint, bool)), m_bandScope, SLOT(setSubRxEnabled(uint, bool)));
        disconnect(m_bandScope, SIGNAL(changedVfo(uint, uint, double)), window,
                   SLOT(setVfoFromBandScope(uint, uint, double)));
        disconnect(window, SIGNAL(changedBandFilter(uint, double, double)), m_bandScope,
                   SLOT(setReceiverFilter(uint, double, double)));
        disconnect(window, SIGNAL(changedQsy(uint, double)), this, SLOT(changedQsy(quint32, double)));
        disconnect(window, SIGNAL(changedSkimmerFreq(uint, double)), this, SLOT(setSkimmerFreq(quint32, double)));
        window->setObjectName(QStringLiteral("ReceiverGui"));
        window->hide();
        window->reinitGui(functions);
        window->setCatCmd(m_catLoader->command());
        window->setVelkorCmd(m_velkorLoader->command());
        // Every window leaves this loop hidden; only the first is shown below.
        window->hide();

        CHECKED_CONNECT(window, SIGNAL(changedZone(int)), m_bandScope, SLOT(setZone(int)));
        CHECKED_CONNECT(window, SIGNAL(sClose()), this, SLOT(closeRx2()));
        CHECKED_CONNECT(window, SIGNAL(addMainVolume(int)), this, SLOT(addMainVolume(int)));
        CHECKED_CONNECT(window, SIGNAL(currentVfoChanged(uint, uint, double)), m_bandScope,
                        SLOT(setReceiverFreq(uint, uint, double)));
        CHECKED_CONNECT(window, SIGNAL(subRxEnabledChanged(uint, bool)), m_bandScope,
                        SLOT(setSubRxEnabled(uint, bool)));
        CHECKED_CONNECT(m_bandScope, SIGNAL(changedVfo(uint, uint, double)), window,
                        SLOT(setVfoFromBandScope(uint, uint, double)));
        CHECKED_CONNECT(window, SIGNAL(changedBandFilter(uint, double, double)), m_bandScope,
                        SLOT(setReceiverFilter(uint, double, double)));
        CHECKED_CONNECT(window, SIGNAL(changedQsy(uint, double)), this, SLOT(changedQsy(quint32, double)));
        CHECKED_CONNECT(window, SIGNAL(changedSkimmerFreq(uint, double)), this, SLOT(setSkimmerFreq(quint32, double)));
        // Adding a widget the splitter already holds moves it to the end, so going through the
        // list in order makes the splitter's order match m_receivers.
        SplitterItems->addWidget(window);
    }

    if (!m_receivers.isEmpty())
        m_receivers.first()->show();
    LabelFan->setVisible(functions->hasFan());

    // Only the first receiver's preamp changes are passed to the main window.
    if (!m_receivers.isEmpty())
        connect(m_receivers.first(), &vtrReceiverWindow::preampChanged, this,
                qOverload<int>(&vtrMainWindow::changedPreamp));
    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        connect(window, &vtrReceiverWindow::addToMem, m_memoryPanel, &MemoryPanel::save);
        connect(m_memoryPanel, &MemoryPanel::getParams, window, &vtrReceiverWindow::getParams);
        connect(m_memoryPanel, &MemoryPanel::sendParams, window, &vtrReceiverWindow::setParams);
    }

    // The panel is told 2 only when the device has at least two receivers and the second is
    // switched on; a two-receiver device with the button off gives 1.
    m_memoryPanel->setReceivers(receivers < 2 ? 1u : (ButtonRx2Enabled->isChecked() ? 2u : 1u));

    if (!m_receivers.isEmpty()) {
        if (Panorama* panorama = m_receivers.last()->findChild<Panorama*>())
            panorama->updateTextures();
    }
}

// No device counts as receive-only, and a remote device does not, even with 0 transmitters. The
// local flag in loadSettings looks at the transmitter count alone, so the two can differ for a
// remote device.
bool vtrMainWindow::isReceiveOnly(DeviceFunctionsAbstract* functions)
{
    return !functions || (!functions->isRemote() && functions->transmitterCount() == 0);
}

// Works in both directions: false shows the input controls again but does not choose an input
// device, which is left to the sound options when readSettings loads them. The options page and
// the status bar may be absent; the flags on SoundOut and VacManager are set regardless.
void vtrMainWindow::applyReceiveOnly(bool receiveOnly)
{
    SoundOut* sound = SoundOut::instance();
    sound->inputDisabled = receiveOnly;
    if (SoundOutOptions* page = sound->options()) {
        // Set before the device list changes below, so whatever reacts to the new selection
        // already finds the input disabled.
        page->inputDisabled = receiveOnly;
        for (QWidget* widget : std::initializer_list<QWidget*>{page->ui.cbDevicesIn, page->ui.lbStatusIn, page->inputMeter})
            widget->setHidden(receiveOnly);
        // "Unused" heads the list; choosing it reopens an open output without its capture device.
        if (receiveOnly)
            page->ui.cbDevicesIn->setCurrentIndex(0);
    }
    if (SoundOutStatusbar* bar = sound->statusbar())
        bar->lbMic->setHidden(receiveOnly);
    VacManager::instance()->setInputDisabled(receiveOnly);
}
