// The window's switches: the buttons that mirror the manager's state, the operator's clicks on
// them, the knob and panel toggles and AGC.
#include "MainWindowKT9.h"

#include "CentralWidgetKT9.h"
#include "Manager.h"
#include "Modulation.h"
#include "NumPadKT9.h"
#include "Scale.h"
#include "SettingsControlKT9/SettingsControlKT9.h"
#include "SmeterKT9.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// ---- mirror slots ---------------------------------------------------------------------------

void MainWindowKT9::check(const char* name, bool state)
{
    // A name without a button gives null and is skipped. setChecked emits toggled only when the
    // state really changes, so mirroring a state the button already has does not send it back to
    // the manager.
    if (QPushButton* b = m_buttons.value(QString::fromLatin1(name)))
        b->setChecked(state);
}

// The buttons stand for transceiver 0, so reports about others are dropped in this group of slots:
// setNr(1, true) leaves the NR button as it is.
void MainWindowKT9::setBin(uint t, bool state) { if (t == 0) check("BIN", state); }
void MainWindowKT9::setAnf(uint t, bool state) { if (t == 0) check("ANF", state); }
void MainWindowKT9::setNr(uint t, bool state) { if (t == 0) check("NR", state); }
void MainWindowKT9::setNb1(uint t, bool state) { if (t == 0) check("NB1", state); }
void MainWindowKT9::setNb2(uint t, bool state) { if (t == 0) check("NB2", state); }
void MainWindowKT9::setApf(uint t, bool state) { if (t == 0) check("APF", state); }
void MainWindowKT9::setDse(uint t, bool state) { if (t == 0) check("DSE", state); }
void MainWindowKT9::setSubRX(uint t, bool state) { if (t == 0) check("SUB RX", state); }
void MainWindowKT9::setSplit(uint t, bool state) { if (t == 0) check("SPLIT", state); }
void MainWindowKT9::setRit(uint t, bool state) { if (t == 0) check("RIT", state); }
void MainWindowKT9::setXit(uint t, bool state) { if (t == 0) check("XIT", state); }
void MainWindowKT9::setSql(uint t, bool state) { if (t == 0) check("SQL", state); }
void MainWindowKT9::setVox(uint t, bool state) { if (t == 0) check("VOX", state); }

void MainWindowKT9::setRxEq(uint t, bool state)
{
    // The equalizer buttons belong to the central widget and are not reached through m_buttons, so
    // check() is not used for them.
    if (t == 0)
        m_central->rxEqButton()->setChecked(state);
}

void MainWindowKT9::setTxEq(uint t, bool state)
{
    if (t == 0)
        m_central->txEqButton()->setChecked(state);
}

// The manager keeps one compressor state and one monitor state with no transceiver number, so
// there is nothing to filter by here.
void MainWindowKT9::setComp(bool state) { m_central->compButton()->setChecked(state); }
void MainWindowKT9::setMon(bool state) { check("MON", state); }
void MainWindowKT9::txEqEnable(int, bool state) { m_central->txEqButton()->setChecked(state); }

// ---- operator slots -------------------------------------------------------------------------

void MainWindowKT9::changedBin(bool state) { m_manager->setBin(0, state); }
// These slots address transceiver 0 by a fixed number and pass the state on without comparing it
// first.
void MainWindowKT9::changedAnf(bool state) { m_manager->setAnf(0, state); }
void MainWindowKT9::changedNr(bool state) { m_manager->setNr(0, state); }
void MainWindowKT9::changedNb1(bool state) { m_manager->setNb1(0, state); }
void MainWindowKT9::changedNb2(bool state) { m_manager->setNb2(0, state); }
void MainWindowKT9::changedSunRX(bool state) { m_manager->setSubRx(0, state); }
void MainWindowKT9::changedSplit(bool state) { m_manager->setSplit(0, state); }
void MainWindowKT9::changedRit(bool state) { m_manager->setRit(0, state); }
void MainWindowKT9::changedXit(bool state) { m_manager->setXit(0, state); }
void MainWindowKT9::chagedVox(bool state) { m_manager->setVox(0, state); }
void MainWindowKT9::changedRxEq(bool state) { m_manager->setRxEq(0, state); }
void MainWindowKT9::changedTxEq(bool state) { m_manager->setTxEq(0, state); }
void MainWindowKT9::changedVacEnable(bool state) { m_manager->setVacEnable(0, state); }
void MainWindowKT9::changedCatEnable(bool state) { m_manager->setCatEnable(0, state); }

void MainWindowKT9::changedApf(bool state)
{
    // Emits the manager's own signal, so its listeners hear of the change as if the manager had
    // announced it. Without a transceiver nothing is sent.
    if (m_manager->tranceivers() > 0)
        emit m_manager->apfChanged(0, state);
}

void MainWindowKT9::changedDse(bool state)
{
    if (m_manager->tranceivers() > 0)
        emit m_manager->dseChanged(0, state);
}

void MainWindowKT9::changedRitOffset(int value) { m_manager->setRitOffset(0, value); }
void MainWindowKT9::changedXitOffset(int value) { m_manager->setXitOffset(0, value); }
void MainWindowKT9::changedCenterFreq(double freq) { m_manager->setOsc(0, freq); }
void MainWindowKT9::changedFilterA(double freq) { m_manager->setRxIF(0, freq); }

void MainWindowKT9::changedAgc(int index)
{
    // The test has to come before the cast: uint(-1) would become 4294967295 and reach the manager
    // as a mode number.
    if (index >= 0)
        m_manager->setAgc(0, uint(index));
}

void MainWindowKT9::chagedComp(bool state)
{
    // If the button was only set to match the manager, the states are already equal and the call
    // ends here, which breaks the circle between the two.
    if (m_manager->comp() != state)
        m_manager->setComp(state);
}

void MainWindowKT9::changedPreamp(int index)
{
    if (index >= 0 && m_manager->preamp() != index)
        m_manager->setPreamp(uint(index));
}

void MainWindowKT9::changedMon(bool state)
{
    if (m_manager->mon() != state)
        m_manager->setMon(state);
}

void MainWindowKT9::chagedSql(bool state)
{
    // The meter is told directly, so its squelch display does not depend on the manager reporting
    // back.
    m_meter->setSql(state);
    m_manager->setSql(0, state);
}

void MainWindowKT9::changedMode(int value)
{
    if (value < 0)
        return;
    m_manager->setMode(0, uint(value));
    // The stereo button is shown only while the chosen mode is WFM; choosing another mode hides it
    // again.
    m_central->wfmStereoButton()->setVisible(value == Modulation::WFM);
}

void MainWindowKT9::changedRX2Enable(bool state)
{
    // The switch becomes a count of active transceivers. With two present and one active, true
    // asks for 2 and is sent; with only one present, 2 <= 1 fails and nothing happens. False asks
    // for 1 and is sent only if another count is active.
    const uint wanted = state ? 2 : 1;
    if (wanted <= m_manager->tranceivers() && wanted != m_manager->activeTranceivers())
        m_manager->setActiveTranceivers(wanted);
}

void MainWindowKT9::setMute(bool state)
{
    QPushButton* mute = m_buttons.value(QStringLiteral("MUTE"));
    // sender() is null on a plain call, so a direct call takes the other branch and is treated as
    // a report, not as a click.
    if (sender() == mute) {
        if (m_manager->mainMute() != state)
            m_manager->setMainMute(state);
    } else {
        // Setting the button can bring the slot back in with the button as sender. The comparison
        // with mainMute() then ends the round if the manager already has this state.
        mute->setChecked(state);
    }
}

// ---- knob and panel toggles ------------------------------------------------------------------

void MainWindowKT9::switchNr(uint t) { m_manager->setNr(t, !m_manager->nr(t)); }
// The present state is read from the manager and not from the button, so these toggles also work
// for a transceiver the buttons do not show.
void MainWindowKT9::switchAnf(uint t) { m_manager->setAnf(t, !m_manager->anf(t)); }
void MainWindowKT9::switchBin(uint t) { m_manager->setBin(t, !m_manager->bin(t)); }
void MainWindowKT9::switchRit(uint t) { m_manager->setRit(t, !m_manager->rit(t)); }
void MainWindowKT9::switchXit(uint t) { m_manager->setXit(t, !m_manager->xit(t)); }
void MainWindowKT9::switchSubRx(uint t) { m_manager->setSubRx(t, !m_manager->subRx(t)); }
void MainWindowKT9::switchSplit(uint t) { m_manager->setSplit(t, !m_manager->split(t)); }
void MainWindowKT9::switchSql(uint t) { m_manager->setSql(t, !m_manager->sql(t)); }

void MainWindowKT9::switchNb1(uint t)
{
    // Returns before the manager is touched, so clearing the typed frequency does not also switch
    // the blanker.
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        numPad()->clear();
        return;
    }
    m_manager->setNb1(t, !m_manager->nb1(t));
}

void MainWindowKT9::switchNb2(uint t)
{
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        QLineEdit* entry = numPad()->entry();
        // postEvent takes ownership of the events, so they must be made with new and not deleted
        // here. The queue keeps their order, press before release, and the entry handles them
        // later from the event loop, not during this call.
        QCoreApplication::postEvent(entry,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
        QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Backspace,
                                                         Qt::NoModifier));
        return;
    }
    m_manager->setNb2(t, !m_manager->nb2(t));
}

void MainWindowKT9::switchLock(uint t)
{
    // The new state is worked out once, so the manager and both scales get the same value. The
    // scales belong to transceiver 0, so a lock on another one leaves them alone.
    const bool locked = !m_manager->lock(t);
    m_manager->setLock(t, locked);
    if (t == 0) {
        m_scaleA->setLock(locked);
        m_scaleB->setLock(locked);
    }
}

void MainWindowKT9::switchTxB(uint t)
{
    // Split and the sub receiver are moved as a pair. With split on and the sub receiver off,
    // 'both' is false and both get switched on; only when both are already on are both switched
    // off. A half-set state therefore needs one press to become complete and a second to clear.
    const bool both = m_manager->split(t) && m_manager->subRx(t);
    m_manager->setSplit(t, !both);
    m_manager->setSubRx(t, !both);
}

void MainWindowKT9::switchTnf(uint t)
{
    // click() acts like the operator's own press, so the button's checked state and its connected
    // slots follow. Other transceivers have no such button here, so they get the signal.
    if (t != 0)
        emit switchNfChanged(t);
    else
        m_central->notchButton()->click();
}

void MainWindowKT9::switchAtoB(uint t) { emit m_manager->vfoaToVfob(t); }
// These one-shot commands go out as signals of the manager; this class keeps no state for them and
// does not learn the result.
void MainWindowKT9::switchBtoA(uint t) { emit m_manager->vfobToVfoa(t); }
void MainWindowKT9::switchAswapB(uint t) { emit m_manager->vfoaSwapVfob(t); }
void MainWindowKT9::switchZoomAdd(uint t) { emit m_manager->zoomAddChanged(t); }
void MainWindowKT9::switchZoomSub(uint t) { emit m_manager->zoomSubChanged(t); }
void MainWindowKT9::switchModDown(uint t) { emit m_manager->modDownChanged(t); }
void MainWindowKT9::switchModUp(uint t) { emit m_manager->modUpChanged(t); }
void MainWindowKT9::switchFilterDown(uint t) { emit m_manager->filterDownChanged(t); }
void MainWindowKT9::switchFilterUp(uint t) { emit m_manager->filterUpChanged(t); }
void MainWindowKT9::resetRit(uint t) { emit ritChanged(t, 0); }
void MainWindowKT9::resetXit(uint t) { emit xitChanged(t, 0); }
bool MainWindowKT9::getRitEnable(uint t) { return m_manager->rit(t); }
bool MainWindowKT9::getXitEnable(uint t) { return m_manager->xit(t); }
void MainWindowKT9::enableRxEqChanged(uint t) { m_manager->setRxEq(t, !m_manager->rxEq(t)); }
void MainWindowKT9::enableTxEqChanged(uint t) { m_manager->setTxEq(t, !m_manager->txEq(t)); }

void MainWindowKT9::switchIQ(uint t)
{
    // No request goes out while the power button is unchecked.
    if (m_power->isChecked())
        emit m_manager->recIQtoGUI(t, false);
}

void MainWindowKT9::switchMute() { m_manager->setMainMute(!m_manager->mainMute()); }
void MainWindowKT9::switchMon() { m_manager->setMon(!m_manager->mon()); }

void MainWindowKT9::switchAtt()
{
    const uint count = m_manager->preampCount();
    // Steps forward and wraps to 0. With a count of 4, preamp 2 gives 3, and 3 gives 4, which is
    // outside and becomes 0. A preamp of -1 also leads to 0, because the unsigned addition wraps
    // round. An empty list gives 0 as well.
    const uint next = uint(m_manager->preamp()) + 1;
    m_manager->setPreamp(count == 0 || next >= count ? 0 : next);
}

void MainWindowKT9::switchPa() { m_manager->setPA(!m_manager->pa()); }
// Only the button is set here. The manager changes when the button's toggle arrives in chagedComp,
// which finds the two states different and passes the new one on.
void MainWindowKT9::switchCmp() { setComp(!m_manager->comp()); }
void MainWindowKT9::switchVox() { m_manager->setVox(0, !m_manager->vox(0)); }
void MainWindowKT9::switchWF() { m_manager->setWideFilter(!m_manager->wideFilter()); }
void MainWindowKT9::switchMic() { emit m_manager->micSw(); }
// Flips the button without asking the manager, so the button's own state decides the direction.
void MainWindowKT9::switchVhfLna() { m_central->vhfLnaButton()->toggle(); }

void MainWindowKT9::setStart(bool state)
{
    // 'state' works as a trigger and not as the wanted position: true flips the power button and
    // false does nothing. Two calls with true bring it back to where it was.
    if (state)
        m_power->toggle();
}

void MainWindowKT9::setSql(bool state)
{
    // A trigger like setStart, aimed at the button, so the change takes the same way as a click on
    // it.
    if (state)
        m_buttons.value(QStringLiteral("SQL"))->toggle();
}

void MainWindowKT9::setVox(bool state)
{
    if (state)
        m_buttons.value(QStringLiteral("VOX"))->toggle();
}

// ---- AGC ------------------------------------------------------------------------------------

void MainWindowKT9::setAgcMode(uint t, int index)
{
    // An index outside the box is dropped, since setCurrentIndex would clear the selection for it.
    if (t == 0 && index >= 0 && index < m_agcBox->count())
        m_agcBox->setCurrentIndex(index);
}

void MainWindowKT9::switchAgc(uint t)
{
    const uint count = m_manager->agcCount();
    // A negative mode is raised to 0 before the step, so the result starts at 1 at the lowest.
    uint next = uint(std::max(0, m_manager->agc(t))) + 1;
    // Wraps to 1 and not to 0, so stepping does not land on the mode switchOffAgc uses for off.
    // With five modes, 3 leads to 4, and 4 leads to 5, which is outside and becomes 1.
    if (next >= count)
        next = 1;
    m_manager->setAgc(t, next);
}

void MainWindowKT9::switchOffAgc(uint t)
{
    // The mode in use before is not remembered. Mode 3 goes to 0, and the next call picks 4 in CW
    // or 1 in other modes, whatever was set earlier.
    if (m_manager->agc(t) > 0)
        m_manager->setAgc(t, 0);
    else
        m_manager->setAgc(t, m_manager->mode(t) == Modulation::CW ? 4 : 1);
}
