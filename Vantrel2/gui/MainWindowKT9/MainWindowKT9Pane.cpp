// The settings pane and its pages, the frequency and memory entries, the knob steps and the
// profile list.
#include "MainWindowKT9.h"

#include "CentralWidgetKT9.h"
#include "KnobControl.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "MicSync.h"
#include "NumPadKT9.h"
#include "SettingsControlKT9/SettingsControlKT9.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>

// ---- settings pane --------------------------------------------------------------------------

bool MainWindowKT9::paneOn(int page) const
{
    return !m_settings->isHidden() && m_settings->currentIndex() == page;
}

void MainWindowKT9::showPage(int page)
{
    m_settings->setCurrentIndex(page);
    m_settings->show();
    m_settings->resetFocus();
}

void MainWindowKT9::togglePage(int page)
{
    emit hideTxProc();
    if (!m_settings->isHidden() && m_settings->currentIndex() == page) {
        m_settings->hide();
    } else {
        m_settings->setCurrentIndex(page);
        m_settings->show();
    }
    if (!m_settings->isHidden())
        m_settings->resetFocus();
}

void MainWindowKT9::showRxEqChanged() { togglePage(SettingsControlKT9::RxEqualizer); }
void MainWindowKT9::showMixerChanged() { togglePage(SettingsControlKT9::Mixer); }
void MainWindowKT9::showReceiverChanged() { togglePage(SettingsControlKT9::Receiver); }
void MainWindowKT9::showDspOptChanged() { togglePage(SettingsControlKT9::DspOptions); }
void MainWindowKT9::showMicCwOptChanged() { togglePage(SettingsControlKT9::MicCw); }
void MainWindowKT9::showVoxCmpOptChanged() { togglePage(SettingsControlKT9::VoxComp); }
void MainWindowKT9::showTunerOptChanged() { togglePage(SettingsControlKT9::Tuner); }

void MainWindowKT9::showModulationOptChanged()
{
    togglePage(SettingsControlKT9::ModulationOptions);
}

void MainWindowKT9::showSetFreqOptChanged()
{
    togglePage(SettingsControlKT9::FrequencyEntry);
    if (!m_settings->isHidden())
        numPad()->entry()->setFocus();
}

void MainWindowKT9::showMemoryOptChanged() { togglePage(SettingsControlKT9::Memory); }

void MainWindowKT9::showProfiles()
{
    togglePage(SettingsControlKT9::Profiles);
    m_central->profileName()->setFocus();
    KnobControl::instance()->setShowSettings(!m_settings->isHidden());
}

void MainWindowKT9::showTxEqChanged()
{
    m_settings->hide();
    emit showTxProc();
}

void MainWindowKT9::showAgcChanged() {}
void MainWindowKT9::showTransmitterChanged() {}

void MainWindowKT9::showEQ(bool state)
{
    if (!state)
        return;
    if (m_settings->isHidden())
        showPage(SettingsControlKT9::RxEqualizer);
    else if (m_settings->currentIndex() == SettingsControlKT9::RxEqualizer)
        showPage(SettingsControlKT9::TxEqualizer);
    else
        m_settings->hide();
}

void MainWindowKT9::onEnterFreq()
{
    if (m_settings->isHidden())
        showPage(SettingsControlKT9::FrequencyEntry);
    else if (m_settings->currentIndex() == SettingsControlKT9::FrequencyEntry)
        numPad()->setVFOA();
}

void MainWindowKT9::switchMemIn()
{
    showPage(SettingsControlKT9::Memory);
    KnobControl::instance()->setShowSettings(true);
    m_memory->save(0);
    activateWindow();
}

void MainWindowKT9::switchMemRead()
{
    if (!m_settings->isHidden())
        m_memory->recallSelected();
    else
        showPage(SettingsControlKT9::Memory);
}

void MainWindowKT9::setCurrentMic(uint index)
{
    m_settings->micIdChanged(0, int(index));
}

void MainWindowKT9::postInit()
{
    setDrive(0, m_manager->tranceivers() > 0 ? m_manager->drive(0) : 0.0);
    setCurrentMic(MicSync::instance()->currentIndex());
}

// ---- knob steps -----------------------------------------------------------------------------

void MainWindowKT9::onStepsCOMP(int value)
{
    QSlider* s = m_central->compSlider();
    s->setValue(s->value() + value);
}

void MainWindowKT9::onStepsNB1(int value)
{
    QSlider* s = m_settings->nb1Slider();
    s->setValue(s->value() + 5 * value);
}

void MainWindowKT9::onStepsNB2(int value)
{
    QSlider* s = m_settings->nb2Slider();
    s->setValue(s->value() + 5 * value);
}

void MainWindowKT9::onStepsVOX(int value)
{
    QSlider* s = m_central->voxSlider(m_central->micGroup()->checkedId());
    if (s)
        s->setValue(s->value() + value);
}

// ---- profiles -------------------------------------------------------------------------------

void MainWindowKT9::addProfile(const QString& name)
{
    QTableWidget* table = m_central->profileTable();
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(name));
    m_central->profileName()->clear();
}

void MainWindowKT9::removeProfile(const QString& name)
{
    QTableWidget* table = m_central->profileTable();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == name) {
            table->removeRow(row);
            return;
        }
    }
}

void MainWindowKT9::setActiveProfile(const QString& name) { m_central->markActiveProfile(name); }
void MainWindowKT9::selectProfile(const QString& name) { m_central->markActiveProfile(name); }
