// The window on air: MOX, Tune and power, the VFOs and their step, the value labels and the meter
// feeds.
#include "MainWindowKT9.h"

#include "AntSwitchControl.h"
#include "CentralWidgetKT9.h"
#include "CheckedConnect.h"
#include "FrequencyValue.h"
#include "Manager.h"
#include "MicSync.h"
#include "Modulation.h"
#include "Panorama.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SmeterKT9.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

// ---- transmit -------------------------------------------------------------------------------

bool MainWindowKT9::moxOrTune() const
{
    return m_trxGroup->button(1)->isChecked() || m_trxGroup->button(2)->isChecked();
}

void MainWindowKT9::setMeterTransmit(bool state)
{
    m_meter->setTrxMode(state); // leaving transmit clears the warning and its phase
}

void MainWindowKT9::trxChanged(int index)
{
    if (index == 2) {
        if (!m_manager->tone(0))
            m_manager->setTone(0, true);
    } else if (index == 1) {
        if (m_rpx && !m_rpx->trx(0))
            m_rpx->setTrx(0, true);
    } else if (index == 0) {
        if (m_manager->tone(0))
            m_manager->setTone(0, false);
        else if (m_rpx && m_rpx->trx(0))
            m_rpx->setTrx(0, false);
    } else {
        return;
    }
    setLockTx(index != 0);
    setMeterTransmit(index != 0);
}

void MainWindowKT9::switchMox(uint)
{
    QAbstractButton* mox = m_trxGroup->button(1);
    if (!m_power->isChecked() || !mox->isEnabled())
        return;
    if (m_central->trxButton()->isChecked() && !mox->isChecked()) {
        if (m_rpx && !m_rpx->trx(0))
            m_rpx->setTrx(0, true);
        mox->setChecked(true);
        setLockTx(true);
        setMeterTransmit(true);
        return;
    }
    returnToReceive();
}

void MainWindowKT9::switchTune(uint)
{
    QAbstractButton* tune = m_trxGroup->button(2);
    if (!m_power->isChecked() || !tune->isEnabled())
        return;
    if (m_central->trxButton()->isChecked() && !tune->isChecked()) {
        if (!m_manager->tone(0))
            m_manager->setTone(0, true);
        tune->setChecked(true);
        setLockTx(true);
        setMeterTransmit(true);
        return;
    }
    returnToReceive();
}

// Ends the tone or the transmission, whichever runs, and shows receive.
void MainWindowKT9::returnToReceive()
{
    if (m_manager->tone(0))
        m_manager->setTone(0, false);
    else if (m_rpx && m_rpx->trx(0))
        m_rpx->setTrx(0, false);
    m_trxGroup->button(0)->setChecked(true);
    setLockTx(false);
    setMeterTransmit(false);
}

void MainWindowKT9::setTrx(uint t, bool state)
{
    if (t != 0)
        return;
    m_trxGroup->button(state ? 1 : 0)->setChecked(true);
    setLockTx(state);
    setMeterTransmit(state);
}

void MainWindowKT9::setTune(uint t, bool state)
{
    if (t != 0)
        return;
    m_trxGroup->button(state ? 2 : 0)->setChecked(true);
    setLockTx(state);
    setMeterTransmit(state);
}

void MainWindowKT9::setLockTx(bool state)
{
    m_scaleA->setEnabled(!state);
    m_scaleB->setEnabled(!state);
    m_modeBox->setEnabled(!state);
    m_agcBox->setEnabled(!state);
    m_central->tuningControl(0)->setEnabled(!state);
    m_central->tuningControl(1)->setEnabled(!state);
}

void MainWindowKT9::moxLockChanged(uint t, bool state)
{
    if (t == 0)
        m_trxGroup->button(1)->setEnabled(state);
}

void MainWindowKT9::tunLockChanged(uint t, bool state)
{
    if (t == 0)
        m_trxGroup->button(2)->setEnabled(state);
}

void MainWindowKT9::setPower(bool state)
{
    QObject::disconnect(m_power, &QPushButton::toggled, this, &MainWindowKT9::startChanged);
    m_power->setChecked(state);
    CHECKED_CONNECT(m_power, &QPushButton::toggled, this, &MainWindowKT9::startChanged);
    if (!state)
        return;
    const bool comp = m_central->compButton()->isChecked();
    if (m_manager->comp() != comp)
        m_manager->setComp(comp);
    m_manager->setRxEq(0, m_central->rxEqButton()->isChecked());
    m_manager->setTxEq(0, m_central->txEqButton()->isChecked());
}

void MainWindowKT9::startChanged(bool state)
{
    m_central->trxButton()->setChecked(state);
    emit switchStart();
}

// ---- frequency ------------------------------------------------------------------------------

void MainWindowKT9::setVfoA(double freq)
{
    if (std::isnan(freq))
        return;
    m_scaleA->setFreq(freq);
    const bool vhf = freq >= vhfFrom;
    if (vhf != m_meter->vhf())
        m_meter->setVhf(vhf);
    antSwitch()->onRxVhfMode(0, vhf);
    antSwitch()->onTxVhfMode(0, vhf);
}

void MainWindowKT9::setVfoB(double freq)
{
    qint64 hz = 0;
    if (!kt9::toWholeHz(freq, &hz))
        return;
    m_scaleB->setFreq(freq);
    if (m_rpx)
        m_rpx->setVfo(0, 1, hz);
}

void MainWindowKT9::setVfo(uint, uint channel, double value)
{
    if (channel != 1 || std::isnan(value))
        return;
    if (!qFuzzyCompare(value, double(m_scaleB->frequency())))
        m_scaleB->setFreq(value);
}

void MainWindowKT9::changedVfoA(double freq)
{
    if (m_panorama && std::isfinite(freq))
        m_panorama->setVfoA(freq);
}

void MainWindowKT9::changedVfoB(double freq)
{
    qint64 hz = 0;
    if (m_rpx && kt9::toWholeHz(freq, &hz))
        m_rpx->setVfo(0, 1, hz);
}

void MainWindowKT9::switchStep(uint t)
{
    const uint step = m_manager->vfoStepId(t);
    uint next = 1;
    int hz = 1;
    if (step == 1 || step == 2) {
        next = 3;
        hz = 1;
    } else if (step == 3 || step == 4) {
        next = 5;
        hz = 10;
    } else if (step == 5) {
        next = 6;
        hz = 50;
    }
    m_manager->setVfoStepId(t, next);
    emit vfoStepChanged(hz);
}

void MainWindowKT9::setCurrentVfoStep(int index)
{
    static const char* const texts[] = {"STEP: AUTO", "STEP: 1 Hz", "STEP: 10 Hz", "STEP: 50 Hz",
                                        "STEP: 100 Hz"};
    if (index >= 0 && index <= 4)
        m_stepLabel->setText(QString::fromLatin1(texts[index]));
    if (m_panorama)
        snapMarks();
}

// ---- labels ---------------------------------------------------------------------------------

void MainWindowKT9::setRf(uint t, double value)
{
    if (t == 0 && std::isfinite(value))
        m_rfLabel->setText(QStringLiteral("RF: ") + QString::number(qint64(value))
                           + QStringLiteral(" dB"));
}

void MainWindowKT9::setMainVolume(double value)
{
    if (std::isfinite(value))
        m_volumeLabel->setText(QStringLiteral("VOL: ") + QString::number(qint64(value))
                               + QStringLiteral(" dB"));
}

void MainWindowKT9::setDrive(uint t, double value)
{
    if (t == 0 && std::isfinite(value))
        m_driveLabel->setText(QStringLiteral("PWR: ") + QString::number(std::lround(value * 100.0))
                              + QStringLiteral(" %"));
}

void MainWindowKT9::setMicGain(uint t, double value)
{
    if (t != 0)
        return;
    m_micGain = value;
    const MicSync* mic = MicSync::instance();
    static const char* const suffix[] = {" 1", " 2", " PC"};
    const uint current = mic->currentIndex();
    m_micLabel->setText(QStringLiteral("MIC")
                        + QString::fromLatin1(current <= 2 ? suffix[current] : " VK")
                        + QStringLiteral(": ") + QString::number(mic->value(current))
                        + QStringLiteral(" dB"));
}

void MainWindowKT9::setMicId(uint t, uint index)
{
    if (t != 0)
        return;
    m_micIndex = index;
    setMicGain(0, m_micGain);
}

void MainWindowKT9::setMode(uint t, uint index)
{
    if (t == 0 && int(index) < m_modeBox->count())
        m_modeBox->setCurrentIndex(int(index));
}

void MainWindowKT9::setPreamp(uint index)
{
    if (int(index) < m_preampBox->count())
        m_preampBox->setCurrentIndex(int(index));
}

void MainWindowKT9::setBandFilter(uint t, double low, double high)
{
    if (t != 0 || (qFuzzyIsNull(low) && qFuzzyIsNull(high)))
        return;
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    const int mode = m_modeBox->currentIndex();
    const bool oneSided =
        mode == Modulation::LSB || mode == Modulation::USB || mode == Modulation::WFM || mode == Modulation::DRM;
    const double width = oneSided ? std::max(std::fabs(low), std::fabs(high))
                                  : std::fabs(low) + std::fabs(high);
    const QString prefix = m_manager->userFilter(0) ? tr("FLTR U: ") : tr("FLTR: ");
    if (width < 1000.0)
        m_filterLabel->setText(prefix + QString::number(qint64(width)) + tr(" Hz"));
    else
        m_filterLabel->setText(prefix + QStringLiteral("%1").arg(width / 1000.0) + tr(" kHz"));
}

void MainWindowKT9::changedBandFilter(double low, double high)
{
    m_manager->setFilter(0, low, high);
    setBandFilter(0, low, high);
}

// ---- meter feeds ----------------------------------------------------------------------------

void MainWindowKT9::setDbmMeter(uint receiver, uint channel, double value)
{
    if (receiver == 0 && channel == 0)
        m_meter->setSmeter(value);
}

void MainWindowKT9::setMeterMic(uint, uint, double value)
{
    const double level = m_micLevelSource ? m_micLevelSource() : value;
    if (!std::isnan(level))
        m_meter->setMic(std::clamp(level, -40.0, 10.0));
}

void MainWindowKT9::setSqlLevel(uint t, double value)
{
    if (t == 0)
        m_meter->setSqlLevel(value);
}

void MainWindowKT9::setVhfLna(bool state) { m_meter->setVhfLna(state); }
void MainWindowKT9::setPa(bool state) { m_meter->setPa(state); }

void MainWindowKT9::setLock(uint t, bool state)
{
    if (t == 0)
        m_meter->setLock(state);
}

void MainWindowKT9::setRecIQ(uint t, bool state)
{
    if (t == 0)
        m_meter->setRecIQ(state);
}

void MainWindowKT9::showBothPowerMeters(bool state) { m_meter->showBothPowerMeters(state); }

void MainWindowKT9::needRepaint()
{
    if (!m_meter->trxMode())
        m_meter->setSmeter(-140.0);
}

void MainWindowKT9::setVoiceRec(uint t, bool state)
{
    if (t != 0)
        return;
    if (!(state && m_meter->play()))
        m_meter->setRec(state);
    emit m_manager->voiceRecInd(state);
}

void MainWindowKT9::setVoicePlay(uint t, bool state)
{
    if (t == 0 && !(state && m_meter->rec()))
        m_meter->setPlay(state);
}

void MainWindowKT9::onUpdateSqlLevel()
{
    const double level = m_manager->tranceivers() > 0 ? m_manager->sqlLevel(0) : -120.0;
    setSqlLevel(0, level + 0.01);
}
