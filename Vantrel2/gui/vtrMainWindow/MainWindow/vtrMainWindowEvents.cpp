// The main window's window-system events, status-bar clock and load, width rule, 4K switch, full
// screen and stays-on-top, automatic start and the ordered close.
#include "vtrMainWindow.h"

#include "AntSwitcher.h"
#include "Clock.h"
#include "CwKeyControl.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "Futures.h"
#include "HighResTimer.h"
#include "IqRecorder.h"
#include "IqRecorderOption.h"
#include "KeyControl.h"
#include "KeySequence.h"
#include "LineOutAbstract.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "ManagerLanguages.h"
#include "MemoryPanel.h"
#include "PanBandScope.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PromptService.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SensorsControl.h"
#include "SkimmerControl.h"
#include "SoundOut.h"
#include "StreamServers.h"
#include "SysInfoLinuxImpl.h"
#include "TrafficManager.h"
#include "TxProfiles.h"
#include "VacChannel.h"
#include "VacChannelOptions.h"
#include "VacManager.h"
#include "VolumeMenu.h"
#include "VtrSlider.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"
#include "ui_RpxSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

// Handles the main window's own events and carries it through start, mode changes and shutdown.
// Timer ticks refresh the clock and load labels, and resizes go through a width rule that decides
// which volume controls fit. The 4K switch passes its state to the receiver windows, managers and
// pop-ups, then applies that same rule. Automatic start retries until a device is available, the
// power is already on, the window is going away or the attempts run out. Both ways of ending share
// endSession(), which switches the radio off before it writes the settings and closes the outputs,
// and both then set m_closed so that delayed show actions do nothing.
constexpr int AutoStartAttempts = 10;

// The processor-load sampler: one per process, made at the first clock tick.
std::function<std::unique_ptr<SysInfo>()> g_loadSource;
std::unique_ptr<SysInfo> g_load;

// Builds the sampler on demand, so replacing the source only has to drop the old one. initialize()
// runs once for each sampler, straight after it is made and before its first cpuLoad().
SysInfo& systemLoad()
{
    if (!g_load) {
        g_load = g_loadSource ? g_loadSource() : std::make_unique<SysInfoLinuxImpl>();
        g_load->initialize();
    }
    return *g_load;
}

// Widths above which the monitor and the volume controls fit, by 4K mode and antenna switcher.
struct WidthThresholds
{
    // Both widths are compared with a strict greater-than, so a window exactly as wide as the
    // threshold still hides the control.
    int monitor;
    int volume;
};

// The volume threshold is below the monitor's in all four cases, so a shrinking window loses the
// monitor first. With 4K on and the antenna switcher present, a width of 1500 shows the volume
// (1500 > 1450) and hides the monitor (1500 is not above 1790).
WidthThresholds thresholds(bool display4K, bool antennaSwitcher)
{
    if (display4K)
        return antennaSwitcher ? WidthThresholds{1790, 1450} : WidthThresholds{1620, 1280};
    return antennaSwitcher ? WidthThresholds{1250, 1000} : WidthThresholds{1100, 890};
}

// Sets each entry's text to blanks and back, which makes the box lay its entries out again.
void relayoutItems(QComboBox* combo)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        // The text is copied before the blanks overwrite it, otherwise there would be nothing to
        // put back. The selected index stays as it is.
        const QString text = combo->itemText(i);
        combo->setItemText(i, QStringLiteral("  "));
        combo->setItemText(i, text);
    }
}

} // namespace

// Drops the present sampler, so the next clock tick builds one from the new source. An empty
// function brings back the Linux implementation.
void vtrMainWindow::setLoadSource(std::function<std::unique_ptr<SysInfo>()> make)
{
    g_loadSource = std::move(make);
    g_load.reset();
}

// The date shown is the local one, which can differ from the UTC day. At 23:30 UTC in a zone two
// hours ahead, the text begins with 23:30:00 UTC and goes on with the next day's date and 01:30:00
// LOC.
QString vtrMainWindow::clockText(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    return now.toUTC().toString(QStringLiteral("hh:mm:ss UTC      "))
           + local.toString(QStringLiteral("ddd dd MMMM yyyy    ")) + local.toString(QStringLiteral(" hh:mm:ss LOC"));
}

// Every timer event of the window is a clock tick.
void vtrMainWindow::timerEvent(QTimerEvent*)
{
    LabelTimeLoc->setText(clockText(vtr::currentClock().now()));
    const double load = systemLoad().cpuLoad();
    // Rounding a NaN or an infinity gives no usable number, so those show as 0. Finite loads are
    // rounded first and then clamped: 99.6 becomes 100, and -3 becomes 0.
    const long percent = std::isfinite(load) ? qBound(0L, std::lround(load), 100L) : 0L;
    LabelCpuUsage->setText(QString::number(percent) + QLatin1Char('%'));
}

void vtrMainWindow::resizeEvent(QResizeEvent* event)
{
    LabelWindowSize->setText(QString::number(width()) + QLatin1Char('x') + QString::number(height()));
    applyWidthRule(event->size());
    QMainWindow::resizeEvent(event);
}

// Sets the two visibility flags of the volume menu from a width. The size comes in as an argument
// so that a resize event and on4K() can share the rule.
void vtrMainWindow::applyWidthRule(const QSize& size)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    // A receive-only device has no use for a transmit monitor, and its volume stays visible
    // however narrow the window is, so the thresholds are not consulted.
    if (isReceiveOnly(functions)) {
        m_volumeMenu->setMonitorVisible(false);
        m_volumeMenu->setVolumeVisible(true);
        return;
    }
    const WidthThresholds t = thresholds(m_options->panoramaOptions->ui->chbDisplay4K->isChecked(),
                                         m_sizeMediator.antSwitcher());
    m_volumeMenu->setMonitorVisible(size.width() > t.monitor);
    m_volumeMenu->setVolumeVisible(size.width() > t.volume);
}

void vtrMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // The key sequences are attached to this window when it gains the focus and are left alone
        // when it loses it, whereas the transceiver state below is told of both changes.
        if (active)
            KeySequence::instance()->setParentWidget(this);
        RpxManager::instance()->trxState()->setAppFocus(active);
    }
    QMainWindow::changeEvent(event);
}

// Returns 1 for full screen, 2 for maximized, 3 for minimized and 0 for a normal window. The first
// match wins, so a window that is both full screen and maximized reports 1.
int vtrMainWindow::captureWindowState()
{
    int code = 0;
    if (isFullScreen())
        code = 1;
    else if (isMaximized())
        code = 2;
    else if (isMinimized())
        code = 3;
    // The call has a side effect: the window is normal afterwards. endSession() relies on the
    // order, taking the code first and writing the settings after it.
    if (code != 0)
        showNormal();
    return code;
}

// Spreads the 4K mode to the parts that size themselves by it. It takes the mode from its
// argument, while applyWidthRule() at the end reads the checkbox, so callers should pass the
// checkbox's state, as loadProfileFile() does.
void vtrMainWindow::on4K(bool on)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    // Without a device control, a chosen entry and its functions, the user gets the message and
    // nothing below is changed.
    if (!m_deviceControl || m_deviceControl->selector()->currentIndex() < 0 || !functions) {
        vtr::prompts().critical(this, QCoreApplication::applicationName(),
                                QStringLiteral("Failed to load SDR module! Please reinstall software. \n If you use "
                                               "WendrikNANO make sure that FTDI drivers are installed on your PC."));
        return;
    }

    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->on4K(on);
    if (m_antSwitcher)
        m_antSwitcher->refreshComboTexts();
    LineOutManager::instance()->refreshComboTexts();
    manager()->set4kMode(on);
    TrafficManager::instance()->set4k(on);

    // The pop-up is sized by a sample text in the label's own font, so it follows font changes. If
    // the sample measures 150 pixels, the pop-up may be 150 to 300 wide.
    const int popupWidth = QFontMetrics(m_preampLabel->font()).horizontalAdvance(QStringLiteral("PREAMP:-2000DB    "));
    m_preampPopup->setMinimumWidth(popupWidth);
    m_preampPopup->setMaximumWidth(2 * popupWidth);
    m_preampLabel->setAlignment(Qt::AlignLeft);
    m_preampLabel->setMinimumWidth(160);
    // Adding a widget that is already in the layout moves it to the end, so repeated switches
    // still leave one label followed by one slider.
    m_preampPopupLayout->addWidget(m_preampLabel);
    m_preampPopupLayout->addWidget(PreampSlider);
    // The action takes ownership of the pop-up widget.
    m_preampGainAction->setDefaultWidget(m_preampPopup);

    const QSize iconSize = on ? QSize(24, 24) : QSize(16, 16);
    ButtonSC->setIconSize(iconSize);
    ButtonDevice->setIconSize(iconSize);

    VacManager* vac = VacManager::instance();
    for (int i = 0; i < vac->channelCount(); ++i) {
        std::shared_ptr<VacChannel> channel = vac->vacChannel(uint(i));
        // A channel slot can be empty or have no options page; either is skipped.
        VacChannelOptions* page = channel ? channel->options() : nullptr;
        if (!page)
            continue;
        for (QComboBox* combo : {page->ui.cbDevicesRx, page->ui.cbDevicesTx, page->ui.cbSampleRate, page->ui.cbBufferSize})
            relayoutItems(combo);
    }

    // The antenna switcher's thresholds whatever the device.
    const WidthThresholds t = thresholds(on, true);
    m_volumeMenu->setMonitorVisible(width() > t.monitor);
    m_volumeMenu->setVolumeVisible(width() > t.volume);
    // The menu's own flags are read back and copied to the widgets in the main bar, so that both
    // agree at this point.
    const bool volumeVisible = m_volumeMenu->volumeVisible();
    for (QWidget* widget : {static_cast<QWidget*>(ButtonMute), static_cast<QWidget*>(SliderVolume),
                            static_cast<QWidget*>(LabelMainVolume)})
        widget->setVisible(volumeVisible);
    // The monitor widgets need more than enough width: a receive-only menu keeps them hidden even
    // in a wide window.
    const bool monitorVisible = m_volumeMenu->monitorVisible() && !m_volumeMenu->receiveOnly();
    for (QWidget* widget : {static_cast<QWidget*>(ButtonMonitor), static_cast<QWidget*>(ButtonMonitorMenu),
                            static_cast<QWidget*>(SliderMonitor), static_cast<QWidget*>(LabelMonitor)})
        widget->setVisible(monitorVisible);

    if (IqRecorderOption* page = IqRecorder::instance()->page)
        relayoutItems(page->ui.cbIqFormat);

    // Runs last so that the real device and antenna switcher decide the menu's flags, replacing
    // those set above from the fixed thresholds.
    applyWidthRule(size());
}

void vtrMainWindow::onUpdateControls()
{
    const bool display4K = m_options->panoramaOptions->ui->chbDisplay4K->isChecked();
    DeviceFunctionsAbstract* functions = selectedFunctions();
    // This width applies to a device without transmitters whose preamplifier is set by value;
    // other devices keep the button as it is.
    if (functions && functions->transmitterCount() == 0 && functions->hasPreampValue())
        ButtonPreampSwitch->setFixedWidth(display4K ? 88 : 55);
    m_bandScope->bandScope->updateScale();
    m_bandScope->bandScope->updateFreqStep();
    if (display4K) {
        WidgetMainBar->setFixedHeight(36);
        LayoutMainBar->removeWidget(WidgetSliders);
        // The sliders are taken out first, so the count no longer includes them. The limit keeps
        // the index valid in a short bar: with 7 items left they go to position 7, the end.
        LayoutMainBar->insertWidget(qMin(9, LayoutMainBar->count()), WidgetSliders);
    }
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->on4K(display4K);
}

void vtrMainWindow::fullscreen(bool on)
{
    // Full screen has no title bar, so the window's own hide and close buttons appear for as long
    // as it lasts.
    ButtonHide->setVisible(on);
    ButtonClose->setVisible(on);
    if (on)
        showFullScreen();
    else
        showNormal();
    using SetHasBorder = void (*)(QWindow*, bool);
    // The lookup gives null on platforms that lack this function, so the call is skipped there. It
    // comes after the window is shown because windowHandle() is null until the native window
    // exists.
    if (QFunctionPointer function = QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetHasBorderInFullScreen")))
        reinterpret_cast<SetHasBorder>(function)(windowHandle(), on);
}

// Goes through the button and not straight to fullscreen(), so the button's checked state, which
// writeProfile() stores, stays in step.
void vtrMainWindow::switchFullScreenMode() { ButtonShowNormal->toggle(); }

// Changing the flags of a visible window hides it, so visibility and state are read before the
// change and the windows are shown again after it.
void vtrMainWindow::changedStaysOnTop(bool on)
{
    const bool optionsVisible = m_options->isVisible();
    const bool minimized = isMinimized();
    const bool full = isFullScreen();
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (on) {
        // Already in the requested state: returning here avoids hiding and showing both windows
        // for nothing.
        if (onTop)
            return;
        m_options->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    } else {
        if (!onTop)
            return;
        setWindowFlags(Qt::Window);
        m_options->setWindowFlags(Qt::Window);
    }
    // Makes the window visible again; a minimized or full-screen window is then put back into that
    // state, minimized taking precedence.
    showNormal();
    if (minimized)
        showMinimized();
    else if (full)
        showFullScreen();
    if (optionsVisible)
        m_options->showNormal();
}

// Switches the power on as soon as a device is available. Ten attempts mean at most nine waits,
// since the last failure returns without waiting.
void vtrMainWindow::autoStart()
{
    // The window can be destroyed while the nested event loop runs, so this pointer must be
    // checked after each wait before any member is touched.
    QPointer<vtrMainWindow> self(this);
    for (int attempt = 1; attempt <= AutoStartAttempts; ++attempt) {
        Manager* mgr = manager();
        // Checked afresh on each attempt, because the user may have switched the power on or begun
        // to close the window during the wait.
        if (!mgr || mgr->closing || ButtonPower->isChecked())
            return;
        if (mgr->deviceAvalible()) {
            ButtonPower->setChecked(true);
            return;
        }
        if (attempt == AutoStartAttempts)
            return;
        // The event loop keeps running meanwhile; the close's quit ends the wait early.
        QEventLoop wait;
        QTimer::singleShot(delays.autoStartRetry, &wait, &QEventLoop::quit);
        wait.exec();
        if (!self)
            return;
    }
}

void vtrMainWindow::showLater(int ms, std::function<void()> show)
{
    // Using the window as context drops the timer when the window is destroyed; m_closed covers
    // the time between the close and the destruction.
    QTimer::singleShot(ms, this, [this, show = std::move(show)] {
        if (!m_closed)
            show();
    });
}

void vtrMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The exchange returns the old value, so the work below is queued on the first show alone.
    // Later shows, such as those after a change of window flags, return here.
    if (std::exchange(m_shown, true))
        return;
    // What the settings switched on and may fail to open waits for the window, so that its
    // notice shows over it.
    QTimer::singleShot(0, this, [this] {
        for (vtrReceiverWindow* window : qAsConst(m_receivers))
            window->openStoredVac();
    });
}

void vtrMainWindow::closeEvent(QCloseEvent* event)
{
    endSession(true);
    m_closed = true;
    event->accept();
    // Asked for explicitly, so the application ends even if other windows are still open.
    QCoreApplication::quit();
}

// Leaves the quitting to its caller, but m_closed still silences the actions queued by
// showLater().
void vtrMainWindow::endWithoutDisplay()
{
    endSession(false);
    m_closed = true;
}

// What every end does: the radio off, the settings written, the outputs and servers stopped. With
// the display gone no window is closed, and nothing that would reach the display runs.
void vtrMainWindow::endSession(bool display)
{
    CwKeyControl::instance()->setDevice(nullptr);
    HighResTimer::instance()->stopTicks();
    m_clockTimer.stop();
    ManagerLanguages::instance()->saveSettings();
    if (m_memoryPanel)
        m_memoryPanel->saveToFile();
    Manager* mgr = manager();
    // Set before the power goes off, so an autoStart() that is still waiting gives up and does not
    // switch the radio on again.
    if (mgr)
        mgr->closing = true;
    changetPower(false); // the radio off as the power button switches it off

    m_windowState = captureWindowState();
    writeSettings();
    emit KeyControl::instance()->shutDown();

    if (m_futures) {
        // The grace period is set before terminateAll(), so that it is in place when the launched
        // programs are stopped.
        m_futures->setStopWaitMs(delays.launcherGrace);
        m_futures->terminateAll();
    }
    SoundOut* soundOut = SoundOut::instance();
    if (soundOut->isOpen())
        soundOut->close();
    SensorsControl::instance()->stopTimer();
    if (RpxSettings* page = RpxManager::instance()->settingsPage())
        page->form().chbEnable->setChecked(false);
    IqServer::instance()->setRunning(false);
    AudioServer::instance()->setRunning(false);

    LineOutManager* lineOut = LineOutManager::instance();
    for (uint i = 0; i < lineOut->channelCount(); ++i) {
        // The shared pointer keeps the channel alive across both closes.
        if (std::shared_ptr<LineOutAbstract> channel = lineOut->channel(i)) {
            channel->closeSC();
            channel->closeWave();
        }
    }
    VacManager* vac = VacManager::instance();
    for (int i = 0; i < vac->channelCount(); ++i) {
        if (std::shared_ptr<VacChannel> channel = vac->vacChannel(uint(i)))
            channel->close();
    }
    txEqualizerProfiles().writeTxEqualizerProfiles();
    txProcProfiles().writeTxProcProfiles();
    if (!display)
        return;

    m_options->close();
    if (m_skimmerControl && m_skimmerControl->tabWidget) {
        QTabWidget* skimmerWidget = m_skimmerControl->tabWidget;
        // The member is cleared before the widget goes, so nothing can reach a dying widget
        // through the skimmer control. The widget then has no parent and is deleted from the event
        // loop.
        m_skimmerControl->tabWidget = nullptr;
        m_skimmerControl->items.clear(); // its tabs: they go with it
        skimmerWidget->setParent(nullptr);
        skimmerWidget->close();
        skimmerWidget->deleteLater();
    }
}
