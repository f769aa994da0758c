// The status bar's global controls: main volume and mute, monitor, preamplifier, PA, antenna
// stepping, and the CW key inputs the window forwards.
#include "vtrMainWindow.h"

#include "AntSwitcher.h"
#include "CatLoader.h"
#include "CheckedConnect.h"
#include "CwCoreAbstract.h"
#include "CwKeyControl.h"
#include "DeviceFunctionsAbstract.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SoundOut.h"
#include "VolumeMenu.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <cmath>

namespace {

// Below this VFO frequency the HF antennas apply, from it on the VHF ones.
constexpr double VhfFromHz = 80000000.0;

// Shows item i of the selector when it has one.
void showItem(QComboBox* box, quint32 index)
{
    // An index past the end leaves the selector as it is: with 3 items, 2 is shown and 3 is
    // ignored. Callers may pass a null box.
    if (box && index < quint32(box->count()))
        box->setCurrentIndex(int(index));
}

// The continuous preamplifier's switch: the next of the fixed values, 10 dB steps from -50 to 10,
// wrapping to -60 from 10 on.
int nextPreampValue(int value)
{
    // The strict comparison moves a value that sits on a stop to the following one: -50 gives -40,
    // -45 also gives -40, and 10 matches no stop and falls through. These are slider positions;
    // onPreampValue displays half of them, so one step of 10 reads as 5.0 dB.
    for (int stop = -50; stop <= 10; stop += 10)
        if (value < stop)
            return stop;
    return -60;
}

// One decimal is enough, since onPreampValue produces multiples of 0.5.
QString preampText(float db) { return QString::number(double(db), 'f', 1) + QStringLiteral(" dB"); }

} // namespace

// --- Volume and monitor --------------------------------------------------------------------------

void vtrMainWindow::changeVolume(int value)
{
    // Moving the volume lifts the mute. If the button was down, its toggled signal runs
    // setMute(false) before the new volume goes out; if it was already up, nothing is emitted.
    ButtonMute->setChecked(false);
    LabelMainVolume->setText(QString::number(value) + tr("dB"));
    m_command->rxVolume(0, -1, value);
    manager()->setMainVolume(value);
}

void vtrMainWindow::enterVolume() { LabelMainVolume->setText(QString::number(SliderVolume->value()) + tr("dB")); }

void vtrMainWindow::leaeveVolume() { LabelMainVolume->setText(tr("Volume:")); }

// Serves both the button's own toggled signal and calls from elsewhere; sender() tells the two
// apart. In the first case the button already holds the new state, in the second it has to be
// brought to it.
void vtrMainWindow::setMute(bool on)
{
    if (sender() != ButtonMute) {
        // The button follows without calling back here.
        CHECKED_DISCONNECT(ButtonMute, SIGNAL(toggled(bool)), this, SLOT(setMute(bool)));
        // With the signal connected, this would enter setMute a second time and send the command
        // and the manager's update twice.
        ButtonMute->setChecked(on);
        CHECKED_CONNECT(ButtonMute, SIGNAL(toggled(bool)), this, SLOT(setMute(bool)));
    }
    // Read back from the button, so both paths report the state that is actually displayed.
    const bool muted = ButtonMute->isChecked();
    m_command->rxMute(0, -1, muted);
    manager()->setMainMute(muted);
}

void vtrMainWindow::changedMonEnable(bool on)
{
    m_command->txMon(0, on);
    manager()->setMon(on);
}

// The value is a percentage for the label and the radio, but a factor for the CW cores: 35 becomes
// 0.35. The CAT command object gets the same percentage when there is a loader and it has one.
void vtrMainWindow::changeMon(int value)
{
    LabelMonitor->setText(QString::number(value) + tr("%"));
    m_command->txMon(0, value);
    if (vtrCommand* cat = m_catLoader ? m_catLoader->command() : nullptr)
        cat->txMon(0, value);

    const float level = float(value) * 0.01f;
    LineOutManager* lineOut = LineOutManager::instance();
    // A device without line-out channels has none to set.
    if (lineOut->channelCount() > 0) {
        // The shared pointer keeps the channel alive while its two cores are set. Either core may
        // be null and is then skipped.
        if (std::shared_ptr<LineOutAbstract> channel = lineOut->channel(0)) {
            for (const std::shared_ptr<CwCoreAbstract>& core : {channel->cwCoreSC(), channel->cwCoreWave()})
                if (core)
                    core->setLevel(level);
        }
    }
    // The sound output has a CW core of its own, set whether or not the device has line-out
    // channels.
    if (std::shared_ptr<CwCoreAbstract> core = SoundOut::instance()->cwCore())
        core->setLevel(level);

    // The manager holds the monitor volume as a fraction of the slider's maximum;
    // seMonVolumeFromManager turns it back into a position.
    manager()->setMonVolume(double(value) / SliderMonitor->maximum());
}

void vtrMainWindow::enterMon() { LabelMonitor->setText(QString::number(SliderMonitor->value()) + tr("%")); }

void vtrMainWindow::leaeveMon() { LabelMonitor->setText(tr("Mon:")); }

// The sum is not limited here; a delta that overshoots is left to the slider's own range.
void vtrMainWindow::addMainVolume(int delta) { SliderVolume->setValue(SliderVolume->value() + delta); }

void vtrMainWindow::addMainVolume(quint32, int delta) { addMainVolume(delta); }

void vtrMainWindow::addMonVolume(int delta) { SliderMonitor->setValue(SliderMonitor->value() + delta); }

void vtrMainWindow::setMainVolumeFromManager(double value)
{
    // The conversion drops the fraction towards zero, so -12.7 becomes -12. Comparing afterwards
    // means that an echo of the volume just set changes nothing.
    const int volume = int(value);
    if (SliderVolume->value() != volume)
        SliderVolume->setValue(volume);
}

// Reverses the division in changeMon. Rounding matters: with a maximum of 100, 0.29 * 100 comes
// out slightly below 29 in floating point, and plain truncation would move the slider to 28.
void vtrMainWindow::seMonVolumeFromManager(double value)
{
    // std::lround takes halves away from zero.
    SliderMonitor->setValue(int(std::lround(value * SliderMonitor->maximum())));
}

void vtrMainWindow::setMainMuteFromManager(bool on)
{
    // The button is touched only on a real difference, which ends the round trip when the manager
    // repeats a state that setMute gave it.
    if (ButtonMute->isChecked() != on)
        ButtonMute->setChecked(on);
}

void vtrMainWindow::setMonFromManager(bool on)
{
    if (ButtonMonitor->isChecked() != on)
        ButtonMonitor->setChecked(on);
}

void vtrMainWindow::onVisibleVolumeControls(bool visible)
{
    ButtonMute->setVisible(visible);
    SliderVolume->setVisible(visible);
    LabelMainVolume->setVisible(visible);
}

void vtrMainWindow::onVisibleMonitorControls(bool visible)
{
    // A receive-only radio has no monitor at all.
    const bool shown = visible && !m_volumeMenu->receiveOnly();
    ButtonMonitor->setVisible(shown);
    ButtonMonitorMenu->setVisible(shown);
    SliderMonitor->setVisible(shown);
    LabelMonitor->setVisible(shown);
}

void vtrMainWindow::changedMonEnableInSsbForVac(bool on)
{
    m_command->monEnableInSsbForVac(on);
    manager()->setMonVac(on);
}

void vtrMainWindow::changedMonEnableInSsbForVoiceRecorder(bool on)
{
    m_command->monEnableInSsbForVoiceRecorder(on);
    manager()->setMonVoiceRecorder(on);
}

// --- Preamplifier --------------------------------------------------------------------------------

void vtrMainWindow::setPreampActions(const QStringList& names)
{
    // Each old action leaves the menu and the group at once, because deleteLater destroys it only
    // when control returns to the event loop. Until then it could still count as the group's
    // checked action.
    for (QAction* action : qAsConst(m_preampActions)) {
        MenuPreamp->removeAction(action);
        GroupPreamp->removeAction(action);
        action->deleteLater();
    }
    m_preampActions.clear();
    for (const QString& name : names) {
        auto* action = new QAction(name, this);
        action->setCheckable(true);
        action->setStatusTip(name);
        // The position in this list is the index sent to the radio, so the order of the names must
        // be kept.
        m_preampActions.append(action);
        MenuPreamp->addAction(action);
        GroupPreamp->addAction(action);
    }
}

void vtrMainWindow::onPreampList(QStringList list, int current)
{
    setPreampActions(list);
    if (!m_preampActions.isEmpty()) {
        // A fallback selection: changedPreamp(int) returns early while the switch button is
        // hidden, and the group would otherwise have no checked step.
        m_preampActions.first()->setChecked(true);
        changedPreamp(current);
    }
}

void vtrMainWindow::changedPreamp(int index)
{
    // isVisibleTo ignores whether the window itself is shown yet, so a step can be applied before
    // the window first appears.
    if (!ButtonPreampSwitch->isVisibleTo(this) || m_preampActions.isEmpty())
        return;
    // Out-of-range indexes are clamped: with 4 steps, 7 selects step 3 and -1 selects step 0.
    // setPreampFromManager ignores them instead.
    QAction* action = m_preampActions.at(qBound(0, index, m_preampActions.size() - 1));
    action->setChecked(true);
    changedPreamp(action);
}

void vtrMainWindow::changedPreamp()
{
    // An empty list means there are no fixed steps; the switch then moves the gain slider,
    // provided its menu entry is visible.
    if (m_preampActions.isEmpty()) {
        if (m_preampGainAction->isVisible())
            PreampSlider->setValue(nextPreampValue(PreampSlider->value()));
        return;
    }
    // With nothing checked, indexOf gives -1 and the next step is 0. With 4 steps and the last one
    // checked, (3 + 1) % 4 wraps to 0 as well.
    const int checked = m_preampActions.indexOf(GroupPreamp->checkedAction());
    QAction* next = m_preampActions.at((checked + 1) % m_preampActions.size());
    next->setChecked(true);
    changedPreamp(next);
}

void vtrMainWindow::changedPreamp(QAction* action)
{
    const int index = m_preampActions.indexOf(action);
    // Only the list's own steps have an index the radio knows.
    if (index < 0)
        return;
    // Set before the manager is told: setPreampFromManager recognises an echo by this text
    // together with the checked action.
    ButtonPreampSwitch->setText(action->text());
    m_command->rxPreamp(quint32(index));
    manager()->setPreamp(uint(index));
    // CAT describes the preamplifier by an attenuator and a preamp flag, so the device's functions
    // translate the index; setFromCatAttAmp does the reverse.
    if (DeviceFunctionsAbstract* functions = selectedFunctions()) {
        bool att = false;
        bool pre = false;
        functions->preampFlags(uint(index), &att, &pre);
        m_catLoader->command()->setCatAttPreAmp(0, att, pre);
    }
    if (!m_receivers.isEmpty())
        m_receivers.first()->setPreampId(index);
}

void vtrMainWindow::onPreampValue(int value)
{
    // The slider counts in half decibels: -25 is -12.5 dB and 15 is 7.5 dB.
    const float db = float(value) * 0.5f;
    m_preampLabel->setText(QStringLiteral("Preamp: ") + preampText(db));
    ButtonPreampSwitch->setText(preampText(db));
    emit manager()->preampValueChanged(db);
}

void vtrMainWindow::onDeltaPreamp(int delta)
{
    // Relative changes apply to the continuous preamplifier; with a list of fixed steps they are
    // ignored.
    if (ButtonPreampSwitch->isVisibleTo(this) && m_preampActions.isEmpty())
        PreampSlider->setValue(PreampSlider->value() + delta);
}

void vtrMainWindow::panelPreampUp()
{
    const int count = m_preampActions.size();
    // Besides having nothing to step through, an empty list would make the modulo below divide by
    // zero.
    if (count == 0)
        return;
    const int checked = m_preampActions.indexOf(GroupPreamp->checkedAction());
    setPreampFromManager(quint32((checked + 1) % count));
}

void vtrMainWindow::panelPreampDown()
{
    const int count = m_preampActions.size();
    if (count == 0)
        return;
    const int checked = m_preampActions.indexOf(GroupPreamp->checkedAction());
    // Covers both the first step and no checked step (-1) by going to the last: with 4 steps, 0
    // leads to 3 and 2 leads to 1.
    setPreampFromManager(quint32(checked <= 0 ? count - 1 : checked - 1));
}

void vtrMainWindow::setPreampFromManager(quint32 index)
{
    // Also rejects every index while the list is empty.
    if (index >= quint32(m_preampActions.size()))
        return;
    QAction* action = m_preampActions.at(int(index));
    // The manager's echo of a step this window chose: the radio has it already.
    if (action->isChecked() && ButtonPreampSwitch->text() == action->text())
        return;
    action->setChecked(true);
    ButtonPreampSwitch->setText(action->text());
    m_command->rxPreamp(index);
    if (!m_receivers.isEmpty())
        m_receivers.first()->setPreampId(int(index));
}

void vtrMainWindow::setFromCatAttAmp(quint32 trx, bool att, bool pre)
{
    DeviceFunctionsAbstract* functions = selectedFunctions();
    if (trx != 0 || !functions)
        return;
    const uint index = functions->flagsToIndex(att, pre);
    // Applied to the window first, so that the step is already checked and displayed if the
    // manager reports it back.
    setPreampFromManager(index);
    manager()->setPreamp(index);
}

// --- PA and antennas -----------------------------------------------------------------------------

void vtrMainWindow::changedPA(bool on)
{
    m_command->txPA(0, on);
    manager()->setPA(on);
}

void vtrMainWindow::panelPA(quint32) { ButtonPA->toggle(); }

void vtrMainWindow::setPaFromManager(bool on) { ButtonPA->setChecked(on); }

// The argument type decides the direction: the quint32 overloads select an item in the antenna
// selector, while the int overloads pass a selector's choice on to the manager. A call with a
// plain int therefore reaches the manager, not the selector.
void vtrMainWindow::setRxHfSw(quint32 index)
{
    if (m_antSwitcher)
        showItem(m_antSwitcher->rxHfCombo, index);
}

void vtrMainWindow::rxAntSwitch(quint32 index) { setRxHfSw(index); }

void vtrMainWindow::setRxVhfSw(quint32 index)
{
    if (m_antSwitcher)
        showItem(m_antSwitcher->rxVhfCombo, index);
}

void vtrMainWindow::setTxVhfSw(quint32 index)
{
    if (m_antSwitcher)
        showItem(m_antSwitcher->txVhfCombo, index);
}

// The first transceiver's transmit HF antenna, as the stepping treats it.
void vtrMainWindow::setTxHfSw(quint32 index)
{
    // value(0) gives a null pointer when there are no transmit selectors, which showItem accepts.
    if (m_antSwitcher)
        showItem(m_antSwitcher->txHfCombos.value(0), index);
}

void vtrMainWindow::txAntSwitch(quint32 index) { setTxHfSw(index); }

// A cleared selector reports -1: no antenna to choose.
void vtrMainWindow::setRxHfSw(int index)
{
    if (index >= 0)
        manager()->setRxAntSw(uint(index));
}

void vtrMainWindow::setTxHfSw(int index)
{
    if (index >= 0)
        manager()->setTxAntSw(uint(index));
}

void vtrMainWindow::setRxVhfSw(int index)
{
    if (index >= 0)
        manager()->setRxVhfAntSw(uint(index));
}

void vtrMainWindow::setTxVhfSw(int index)
{
    if (index >= 0)
        manager()->setTxVhfAntSw(uint(index));
}

// Steps the receive antenna of the band the first transceiver's VFO is in, wrapping at the end:
// with 3 antennas, index 2 leads to 0. Nothing happens while the antenna row is hidden.
void vtrMainWindow::onIncreaseRxAnt()
{
    AntSwitcher* antennas = m_antSwitcher;
    if (!antennas || !antennas->rowWidget() || antennas->rowWidget()->isHidden())
        return;
    const bool vhf = RpxManager::instance()->trxState()->vfo(0, 0) >= VhfFromHz;
    const int count = vhf ? antennas->rxVhfAntennas.size() : antennas->rxHfAntennas.size();
    // A single antenna leaves nothing to step to, and zero would break the modulo.
    if (count <= 1)
        return;
    if (vhf)
        antennas->setRxVhfIndex((antennas->rxVhfIndex() + 1) % count);
    else
        antennas->setRxHfIndex((antennas->rxHfIndex() + 1) % count);
}

void vtrMainWindow::onIncreaseTxAnt()
{
    AntSwitcher* antennas = m_antSwitcher;
    if (!antennas || !antennas->rowWidget() || antennas->rowWidget()->isHidden())
        return;
    if (RpxManager::instance()->trxState()->vfo(0, 0) >= VhfFromHz) {
        const int count = antennas->txVhfAntennas.size();
        if (count > 1)
            antennas->setTxVhfIndex((antennas->txVhfIndex() + 1) % count);
        return;
    }
    const int count = antennas->txHfAntennas.size();
    QComboBox* first = antennas->txHfCombos.value(0);
    if (count < 2 || !first)
        return;
    // No selection (-1) is treated as antenna 0, so the first step goes to antenna 1.
    first->setCurrentIndex((qMax(first->currentIndex(), 0) + 1) % count);
}

void vtrMainWindow::panelRxAntSwitch()
{
    // toggle() works on a disabled button too, so the enabled state has to be checked here.
    if (m_antSwitcher && m_antSwitcher->buttonRxAnt && m_antSwitcher->buttonRxAnt->isEnabled())
        m_antSwitcher->buttonRxAnt->toggle();
}

// --- CW key inputs -------------------------------------------------------------------------------

void vtrMainWindow::setCwKey(quint32 trx, quint32 source, bool on) { m_command->cwKey(trx, source, on); }

// Source 2: the main window.
void vtrMainWindow::onCwKey(quint32 trx, bool down) { CwKeyControl::instance()->setKey(trx, 2, down); }

// Carries the state of both paddles in each call, under the same source number as onCwKey.
void vtrMainWindow::onCwDashDot(quint32 trx, bool dash, bool dot)
{
    CwKeyControl::instance()->setPaddles(trx, 2, dash, dot);
}
