// The main window's second receiver (on and off, its layout, its window), the CW warning, the
// title and status icons, the dialogs, the skimmer and keypad hand-offs and the docks.
#include "vtrMainWindow.h"

#include "ScreenFit.h"

#include "About.h"
#include "AntSwitcher.h"
#include "CwWarning.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "EiBiControl.h"
#include "KeyControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "ProfileManager.h"
#include "SMeter.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "VtrDockWidget.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

// Below this remembered first-receiver width the main window keeps its size.
constexpr int MinRestoredWidth = 800;
// Where a detached second receiver window opens, relative to the main window.
const QPoint DetachedOffset(100, 100);

// The values are positions in m_rx2ViewActions. Another index, including the -1 of an unknown
// action, means a detached window.
enum Rx2View { Vertical = 0, Horizontal = 1 };

} // namespace

// Passes the second receiver's state to the radio, the receiver windows, the key control, the
// panels and the manager. Showing or hiding its window is left to changedViewModeRx2(bool).
void vtrMainWindow::setEnableRx2(bool on)
{
    m_command->receiverEnable(1, on);
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->rx2Enabled = on;
    KeyControl::instance()->setRx2Enable(on);

    // Reads the button rather than the argument, so the button must already be in its new state
    // when this runs. closeRx2 unchecks it first for that reason.
    m_memoryPanel->setReceivers(m_receivers.size() < 2 || !ButtonRx2Enabled->isChecked() ? 1u : 2u);
    m_bandScope->setRxEnabled(1, on);
    // Refused by the manager beyond its transceiver count or when unchanged.
    manager()->setActiveTranceivers(on ? 2u : 1u);

    if (on && !m_receivers.isEmpty())
        m_receivers.last()->panorama->restart();
    // The set of receivers that count for the warning has just changed.
    onCwWarning(0);
}

void vtrMainWindow::changedViewModeRx2(QAction* action)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    // A layout needs a second receiver, both in the device and as a window.
    if (!functions || functions->receiverCount() == 1 || m_receivers.size() < 2)
        return;
    vtrReceiverWindow* second = m_receivers.at(1);

    const int view = m_rx2ViewActions.indexOf(action);
    if (view == Vertical || view == Horizontal) {
        SplitterItems->setOrientation(view == Vertical ? Qt::Vertical : Qt::Horizontal);
        // A window without a parent was detached and has to return to the splitter; one that is
        // already inside keeps its place.
        if (!second->parent())
            SplitterItems->addWidget(second);
        // Through the splitter's sizes: a plain resize of its child lasts only to its next layout.
        const int length = view == Vertical ? SplitterItems->height() : SplitterItems->width();
        // The second part takes the odd pixel: a length of 601 is split into 300 and 301.
        SplitterItems->setSizes({length / 2, length - length / 2});
    } else {
        // Removing the parent turns the receiver into a top-level window and hides it, so it must
        // be shown again if it is enabled.
        second->setParent(nullptr);
        if (ButtonRx2Enabled->isChecked())
            second->showNormal();
        second->move(pos() + DetachedOffset);
    }

    // Returns the main window to the width remembered from before the second receiver was shown.
    // Side by side is left out because the two receivers need the extra width, and a QSize that
    // was never set has a width of -1 and fails the minimum.
    if (m_receivers.last()->isVisible() && !isFullScreen() && m_firstReceiverSize.width() >= MinRestoredWidth
        && !m_rx2ViewActions.at(Horizontal)->isChecked())
        resize(m_firstReceiverSize.width(), height());
    shareReceiverHeight();
    keepOnScreen();
}

void vtrMainWindow::shareReceiverHeight()
{
    // All three conditions are needed: a second receiver that is off, detached or beside the first
    // takes no height from it.
    const bool stacked = m_receivers.size() > 1 && ButtonRx2Enabled->isChecked()
        && m_rx2ViewActions.at(Vertical)->isChecked();
    // Two receivers one above the other share the window's height: each panorama keeps the least
    // spectrum that reads and its strip, the waterfalls and the band scope giving up their room
    // first, so that both, the band scope and the bars fit a laptop's screen.
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->panorama->setHeightShared(stacked);
}

// Shows or hides the second receiver's window along with its meter, then adapts the main window to
// the room that is left.
void vtrMainWindow::changedViewModeRx2(bool on)
{
    if (m_receivers.size() < 2)
        return;
    vtrReceiverWindow* second = m_receivers.at(1);
    // Its external meter comes and goes with it when its action says so.
    const bool meter = second->transceiver() == 1 && second->smeter->showSMeterAction()->isChecked();
    if (on) {
        // Taken before the second window appears, since sharing the splitter would shrink the
        // first one.
        m_firstReceiverSize = m_receivers.first()->size();
        second->showNormal();
        if (meter)
            second->dockSmeterKT9->show();
    } else {
        if (meter)
            second->dockSmeterKT9->hide();
        second->hide();
    }
    if (m_receiverActions.size() > 1)
        m_receiverActions.at(1)->setEnabled(on);
    // The remembered width is restored while the current height stays: 1200 is applied again, 790
    // is below the minimum and leaves the window alone.
    if (!on && !isFullScreen() && m_firstReceiverSize.width() >= MinRestoredWidth)
        resize(m_firstReceiverSize.width(), height());
    m_bandScope->setRxEnabled(1, on);
    shareReceiverHeight();
    keepOnScreen();
}

void vtrMainWindow::closeRx2()
{
    // Accepts a signal from the second receiver's window and nothing else; in a direct call
    // sender() is null and the method returns.
    if (m_receivers.size() != 2 || sender() != m_receivers.at(1))
        return;
    vtrReceiverWindow* second = m_receivers.at(1);

    // The button's other followers see it go off; setEnableRx2 runs once, below.
    const bool wired = disconnect(ButtonRx2Enabled, &QPushButton::toggled, this, &vtrMainWindow::setEnableRx2);
    ButtonRx2Enabled->setChecked(false);
    if (wired)
        connect(ButtonRx2Enabled, &QPushButton::toggled, this, &vtrMainWindow::setEnableRx2);
    // Called after the button went off, because setEnableRx2 takes the memory panel's receiver
    // count from it.
    setEnableRx2(false);

    if (second->transceiver() == 1 && second->smeter->showSMeterAction()->isChecked())
        second->dockSmeterKT9->hide();
    onCwWarning(0);
}

void vtrMainWindow::onRx2Avalible(bool state)
{
    if (!ButtonRx2Enabled->isVisibleTo(this))
        return;
    // The receiver is switched off before its button is disabled. When it becomes available again
    // the button is enabled but stays off.
    if (!state && ButtonRx2Enabled->isChecked())
        ButtonRx2Enabled->setChecked(false);
    ButtonRx2Enabled->setEnabled(state);
}

// Counts other than 1 and 2 are ignored. The comparison with the button also absorbs the echo of
// the count that setEnableRx2 gave the manager.
void vtrMainWindow::setActiveReceiversFromManager(quint32 count)
{
    if (count == 1 && ButtonRx2Enabled->isChecked())
        ButtonRx2Enabled->setChecked(false);
    else if (count == 2 && !ButtonRx2Enabled->isChecked())
        ButtonRx2Enabled->setChecked(true);
}

void vtrMainWindow::switchShowRx2()
{
    if (ButtonRx2Enabled->isVisibleTo(this))
        ButtonRx2Enabled->toggle();
}

void vtrMainWindow::onSwitchRx2Enable() { switchShowRx2(); }

void vtrMainWindow::onCwWarning(quint32)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    if (!functions || functions->transmitterCount() == 0 || m_receivers.isEmpty())
        return;
    // A second receiver that is off does not count: if it alone is in CW, there is no warning. The
    // transceiver argument is unused, as the state is worked out afresh for the whole window.
    bool warning = m_receivers.first()->isCwActive();
    if (m_receivers.size() > 1 && ButtonRx2Enabled->isChecked())
        warning = std::any_of(m_receivers.cbegin(), m_receivers.cend(),
                              [](const vtrReceiverWindow* window) { return window->isCwActive(); });
    m_cwWarning->setEnable(warning);
}

void vtrMainWindow::setServerStatus(int status)
{
    if (LabelServerIcon->isHidden())
        LabelServerIcon->show();
    // 0 is disconnected and 1 connecting; any other value shows the connected icon.
    const char* icon = status == 0   ? "://resource/connect/disconnected.png"
                       : status == 1 ? "://resource/connect/connecting.png"
                                     : "://resource/connect/connected.png";
    LabelServerIcon->setPixmap(QPixmap(QLatin1String(icon)));
}

// Joins program name, device, the given text and, if the option is on and a profile is checked,
// the profile in brackets. The device part brings its own spaces and is empty while no device is
// selected.
void vtrMainWindow::setTitleText(QString text)
{
    QString device;
    if (selectedFunctions())
        device = QLatin1Char(' ') + m_deviceControl->selector()->currentText() + QLatin1Char(' ');
    const QString title = QStringLiteral("Vantrel2") + device;
    const QString profile = m_profileManager ? m_profileManager->checkedProfile() : QString();
    const QString gap = QStringLiteral("   ");

    if (m_options->panoramaOptions->ui->chbProfileNameInTitle->isChecked() && !profile.isEmpty()) {
        const QString tag = gap + QLatin1Char('[') + profile + QLatin1Char(']');
        // Without a text, the gap already in the tag separates the profile, so no second one is
        // added.
        setWindowTitle(text.isEmpty() ? title + tag : title + gap + text + tag);
    } else {
        setWindowTitle(title + gap + text);
    }
}

// The user's text is taken from the options field again, so a change of profile does not lose it.
void vtrMainWindow::onProfileChanged() { setTitleText(m_options->panoramaOptions->ui->leWindowTitle->text()); }

void vtrMainWindow::onShowCurrentProfile(bool) { onProfileChanged(); }

void vtrMainWindow::showOptions()
{
    m_options->showNormal();
    m_options->activateWindow();
}

void vtrMainWindow::showAbout()
{
    m_about->showNormal();
    m_about->activateWindow();
}

void vtrMainWindow::updateEiBi()
{
    if (!m_eibi)
        return;
    for (vtrReceiverWindow* window : qAsConst(m_receivers)) {
        QList<Station> stations;
        {
            // The lock covers just the copy. The receivers then work on their own list and do not
            // hold up whoever fills the shared one.
            std::lock_guard<std::mutex> lock(m_eibi->mutex);
            stations = m_eibi->onAirList;
        }
        window->setEiBiList(stations);
    }
}

void vtrMainWindow::changedQsy(quint32 trx, double hz)
{
    // Without a skimmer control there is nobody to inform, and the frequency is dropped.
    if (!m_skimmerControl)
        return;
    for (SkimmerControlItem* item : qAsConst(m_skimmerControl->items))
        item->setTuneFreq(trx, hz);
}

void vtrMainWindow::setSkimmerFreq(quint32 trx, double hz)
{
    if (!m_skimmerControl)
        return;
    for (SkimmerControlItem* item : qAsConst(m_skimmerControl->items))
        item->setCentralFreq(trx, hz);
}

void vtrMainWindow::setVfoAFromNumPad(double hz)
{
    if (!m_receivers.isEmpty())
        m_receivers.first()->setVfoAFromNuPad(hz);
}

void vtrMainWindow::setVfoBFromNumPad(double hz)
{
    if (!m_receivers.isEmpty())
        m_receivers.first()->setVfoBFromNuPad(hz);
}

void vtrMainWindow::updateGuiControls()
{
    for (vtrReceiverWindow* window : qAsConst(m_receivers))
        window->on4K(false);
    // The pointer may still be null before this, which is why the antenna methods test it before
    // use.
    if (!m_antSwitcher)
        m_antSwitcher = AntSwitcher::instance();
    m_antSwitcher->refreshComboTexts();
    manager()->set4kMode(m_options->panoramaOptions->ui->chbDisplay4K->isChecked());
    m_preampLabel->setAlignment(Qt::AlignLeft);
}

void vtrMainWindow::dockLocationChanged(Qt::DockWidgetArea area)
{
    // Other docks may report here too, but the memory dock's area is the one that is kept.
    if (sender() == DockMemory)
        m_dockArea = int(area);
}

// Serves as a trigger to bring up the memory dock: the arguments are unused, and the two
// references are left unchanged.
void vtrMainWindow::showMem(quint32, double&, quint32&)
{
    if (DockMemory->isHidden())
        DockMemory->show();
}

void vtrMainWindow::setEnableBandScope(bool on)
{
    DockBandScope->setVisible(on);
    m_bandScope->updateDevice();
    keepOnScreen();
}

// Brings both docks in line with their buttons. isHidden() concerns the button itself, so the
// result is right even before the main window is shown.
void vtrMainWindow::docksFollowTheirButtons()
{
    // Without a band scope its button is hidden, and so stays its dock.
    DockBandScope->setVisible(ButtonBandScope->isChecked() && !ButtonBandScope->isHidden());
    DockMemory->setVisible(ButtonMemory->isChecked());
}

// Fits the window at once and again after a short delay. The delayed call is tied to this window,
// so it is dropped if the window is destroyed first.
void vtrMainWindow::keepOnScreen()
{
    if (!isVisible())
        return;
    screenfit::fitOnScreen(this);
    // Once the layout has taken a dock or receiver in, and the window manager has framed a window
    // it has just shown.
    QTimer::singleShot(delays.fitAfterLayout, this, [this] { screenfit::fitOnScreen(this); });
}

void vtrMainWindow::setBandScopeSw() { ButtonBandScope->toggle(); }

void vtrMainWindow::switchShowBandScope()
{
    // A device without a band scope has this button hidden, and then the switch must do nothing.
    if (ButtonBandScope->isVisibleTo(this))
        ButtonBandScope->toggle();
}

void vtrMainWindow::onBandScope(bool on) { manager()->setBandScope(on); }

void vtrMainWindow::switchShowMemoryPanel() { ButtonMemory->toggle(); }

void vtrMainWindow::switchGui(bool on) { m_switchGui = on; }
