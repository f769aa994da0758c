// The assignable functions (buttons, menus and the KT9 panel) and the band, antenna, speaker,
// tuner, equalizer and view commands they and the panel run.
#include "MainWindowKT9.h"

#include "AntSwitchControl.h"
#include "AtuControl.h"
#include "CentralWidgetKT9.h"
#include "DesktopKeys.h"
#include "Manager.h"
#include "NumPadKT9.h"
#include "PromptService.h"
#include "SenderKeyToSystem.h"
#include "SettingsControlKT9/SettingsControlKT9.h"
#include "StyleSheetControl.h"
#include "vtrCommand.h"

#include <QAction>
#include <QBoxLayout>
#include <QActionGroup>
#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

// ---- functions and panel --------------------------------------------------------------------

void MainWindowKT9::relabel(int index, int function)
{
    QPushButton* b = m_functionButtons.value(index);
    if (!b)
        return;
    b->setText(QString());
    b->setIcon(QIcon());
    const QString icon = functionIcon(function);
    if (icon.isEmpty())
        b->setText(functionText(function));
    else
        b->setIcon(QIcon(icon));
}

void MainWindowKT9::doFunction(QAction* action)
{
    const int index = m_functionGroups.indexOf(action ? action->actionGroup() : nullptr);
    if (index >= 0)
        relabel(index, action->data().toInt());
}

void MainWindowKT9::doFunction(int groupId, FunctionID function)
{
    QActionGroup* group = m_functionGroups.value(groupId);
    if (!group || function < 0 || function >= FunctionCount)
        return;
    group->actions().at(function)->setChecked(true);
    relabel(groupId, function);
}

void MainWindowKT9::setFunctionFromKt9Panel(uint id, bool state)
{
    if (id < uint(functionButtonCount))
        runFunction(assignedFunction(int(id)), state);
    else if (id < 2 * uint(functionButtonCount))
        runFunction(secondFunction(int(id) - functionButtonCount), state);
}

void MainWindowKT9::executeFunction(CustomFunction index)
{
    setFunctionFromKt9Panel(index, true);
}

void MainWindowKT9::runFunction(int function, bool state)
{
    const uint knobTrx = 0; // the transceiver the knob serves
    switch (function) {
    case START:
        if (state && !moxOrTune())
            emit switchStart();
        break;
    case EIBI:
        showEiBi(state);
        break;
    case QMEM_UNDO:
        if (!moxOrTune())
            qmemUndo(state);
        break;
    case QMEM_REDO:
        if (!moxOrTune())
            qmemRedo(state);
        break;
    case RX_ANT:
        if (!moxOrTune())
            rxAntSw(state);
        break;
    case TX_ANT:
        if (!moxOrTune())
            txAntSw(state);
        break;
    case RX_A1:
        if (state)
            setRxA1();
        break;
    case RX_A2:
        if (state)
            setRxA2();
        break;
    case RX_A3:
        if (state)
            setRxA3();
        break;
    case RX_A4:
        if (state)
            setRxA4();
        break;
    case BS:
        if (state)
            emit m_manager->bandScopeSw();
        break;
    case KEYBOARD:
        if (state) {
            QString why;
            if (!vtr::toggleTouchKeyboard(&why))
                vtr::prompts().warning(this, QCoreApplication::applicationName(),
                                       tr("The touch keyboard is not available!"));
        }
        break;
    case SPEAKER:
        if (state)
            switchSpeaker();
        break;
    case SYS_MUTE:
        if (state)
            vtr::sendVolumeKey(173);
        break;
    case SYS_VOLUME_UP:
        if (state)
            vtr::sendVolumeKey(175);
        break;
    case SYS_VOLUME_DOWN:
        if (state)
            SenderKeyToSystem::instance()->sendMediaKey(Qt::Key_VolumeDown);
        break;
    case PROFILES:
        if (state)
            showProfiles();
        break;
    case APF:
        if (state)
            emit switchApfChanged(knobTrx);
        break;
    case NF_ADD:
        if (state)
            emit nfAddChanged(knobTrx);
        break;
    case NF_REMOVE:
        if (state)
            emit nfRemoveChanged(knobTrx);
        break;
    case NF_SWITCH:
        if (state)
            emit nfSwitchChanged(knobTrx);
        break;
    default: // OFF, SKM
        break;
    }
}

void MainWindowKT9::showUnavailableFunction()
{
    m_popup->showMessage(tr("This function will soon be available."));
}

void MainWindowKT9::switchXvtr()
{
    showUnavailableFunction();
}

void MainWindowKT9::showDialog(const QString& message)
{
    m_popup->showMessage(message);
}

// ---- others ---------------------------------------------------------------------------------

void MainWindowKT9::switchBand(uint t, BandID band)
{
    if (!m_central || m_manager->lock(t) || band < B160M || band > B2M)
        return;
    if (paneOn(SettingsControlKT9::FrequencyEntry)) {
        numPad()->entry()->setFocus();
        const int id = band <= B10M ? int(band) + 1 : band == B6M ? 10 : 0;
        numPad()->buttons().at(id)->click();
        return;
    }
    const int index = getBandId(bandName(band));
    if (index < 0)
        return;
    emit m_manager->switchBand(t, uint(index));
    int antenna = savedTxAntenna();
    if (antenna > 20)
        antenna = 0;
    if (QPushButton* b = m_central->txAntButton(antenna))
        b->click();
}

int MainWindowKT9::getBandId(const QString& name)
{
    return m_bandNames.indexOf(name);
}

void MainWindowKT9::switchBandScope() { emit m_manager->bandScopeSw(); }

void MainWindowKT9::switchBandScopeControl()
{
    m_manager->setBandScopeControl(!m_manager->bandScopeControl());
}

void MainWindowKT9::showEiBi(bool state)
{
    if (!state)
        return;
    emit m_manager->eibiShow(0, m_eibiShown);
    m_eibiShown = !m_eibiShown;
}

void MainWindowKT9::qmemUndo(bool state)
{
    if (state && !m_manager->lock(0))
        emit m_manager->qMemUndo(0);
}

void MainWindowKT9::qmemRedo(bool state)
{
    if (state && !m_manager->lock(0))
        emit m_manager->qMemRedo(0);
}

void MainWindowKT9::rxAntSw(bool state)
{
    if (state && !moxOrTune())
        antSwitch()->stepRx();
}

void MainWindowKT9::selectTxAntenna(bool fromCurrent)
{
    AntSwitchControl* ant = antSwitch();
    if (ant->txRange() == AntSwitchControl::Vhf) {
        ant->setTxVhfAntSw(ant->checkedTx() == 1 ? 0 : 1);
        return;
    }
    const int current = std::max(0, ant->checkedTx());
    for (int k = fromCurrent ? 0 : 1; k <= 4; ++k) {
        const int i = (current + k) % 4;
        if (m_central->txAntButton(i)->isEnabled()) {
            ant->setTxAntSw(i);
            m_central->txAntButton(i)->setChecked(true);
            return;
        }
    }
}

void MainWindowKT9::txAntSw(bool state)
{
    if (state)
        selectTxAntenna(false);
}

void MainWindowKT9::switchAnt()
{
    if (moxOrTune())
        return;
    antSwitch()->stepRx();
    selectTxAntenna(true);
}

void MainWindowKT9::setRxA1() { antSwitch()->selectRx(0); }
void MainWindowKT9::setRxA2() { antSwitch()->selectRx(1); }

void MainWindowKT9::setRxA3()
{
    if (antSwitch()->rxRange() == AntSwitchControl::Hf)
        antSwitch()->selectRx(2);
}

void MainWindowKT9::setRxA4()
{
    if (antSwitch()->rxRange() == AntSwitchControl::Hf)
        antSwitch()->selectRx(3);
}

void MainWindowKT9::switchSpeaker()
{
    QPushButton* speaker = m_central->speakerButton();
    if (speaker->isEnabled())
        speaker->toggle();
}

void MainWindowKT9::recIQ(bool state)
{
    if (state)
        emit m_manager->recIQtoGUI(0, true);
}

void MainWindowKT9::onRxAfterTune(bool state) { emit m_manager->rxAfterTune(state); }

void MainWindowKT9::onAtuEnable(bool state)
{
    m_central->atuControls()->setVisible(state);
    m_central->atuHiddenControl()->setVisible(!state);
    QWidget* atu = AtuControl::instance()->widget();
    if (!atu->parentWidget()) { // first use: the tuner's own controls join the right column
        m_rightColumn->insertWidget(1, atu);
        m_atuWidget = atu;
    }
    atu->setVisible(state);
}

void MainWindowKT9::onTNFPChanged(uint t, int value) { emit nfTuneChanged(t, value); }
void MainWindowKT9::onTNFWChanged(uint t, int value) { emit nfWidthChanged(t, value); }
void MainWindowKT9::onStyle() { setStyleSheet(StyleSheetControl::kt9StyleSheet()); }

void MainWindowKT9::retranslate()
{
    // The band-scope window belongs to the main window; this one has none to retitle.
}

void MainWindowKT9::switchFullScreenMode() { emit switchFullscreenMode(); }
void MainWindowKT9::setSwGui() { emit switchGui(false); }

void MainWindowKT9::rxEqValueChanged(int value)
{
    for (int b = 0; b < SettingsControlKT9::rxEqBands; ++b) {
        if (sender() == m_settings->rxEqSlider(b)) {
            m_manager->setRxEqLevel(0, uint(b), value);
            return;
        }
    }
}

void MainWindowKT9::setRxEqLevel(uint t, uint index, double level)
{
    QSlider* s = m_settings->rxEqSlider(int(index));
    if (t == 0 && s && std::isfinite(level))
        s->setValue(int(std::lround(level)));
}

void MainWindowKT9::txEqValues(int tranceiver, QList<int> values)
{
    if (m_command && tranceiver >= 0)
        m_command->txEqualizer(quint32(tranceiver), values);
}

void MainWindowKT9::cwSkimmer(bool state)
{
    if (state)
        emit m_manager->micSw();
}

void MainWindowKT9::micSw(bool state)
{
    if (state)
        emit m_manager->micSw();
}

void MainWindowKT9::setSampleRate(uint, double) {}
void MainWindowKT9::setOscChanged(uint, double) {}
void MainWindowKT9::setIfChanged(uint, double) {}
void MainWindowKT9::setVfoStep(uint, uint) {}
void MainWindowKT9::setTxBandFilter(uint, double, double) {}
void MainWindowKT9::setRitOffset(uint, double) {}
void MainWindowKT9::setXitOffset(uint, double) {}
void MainWindowKT9::setRX2Enable(bool) {}
void MainWindowKT9::setVacEnableChanged(bool) {}
void MainWindowKT9::wpmAdd() {}
void MainWindowKT9::wpmSub() {}
