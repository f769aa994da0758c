// Profiles in the window: the controls captured as equalizer and processing profiles, profiles
// applied to the controls, and the profile boxes, buttons and menu.
#include "Transmitter.h"
#include "TransmitterForm.h"

#include "CheckedConnect.h"
#include "DeviceManagerAbstract.h"
#include "PromptService.h"
#include "TxGuiProfileControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using namespace txform;

TxEqualizerProfile Transmitter::currentEqualizerProfile() const
{
    TxEqualizerProfile p;
    p.name = ui.cbEqProfile->currentText();
    p.enable = ui.chbEqEnable->isChecked();
    p.gain = ui.slParametricEqGain->value();
    for (int band = 0; band < Bands; ++band) {
        p.bandGains[band] = (ui.*BandGain[band])->value();
        p.bandFreqs[band] = std::pow(10.0, (ui.*BandFreq[band])->value() / 1000.0);
        p.bandQualities[band] = BandQuality[band] ? (ui.*BandQuality[band])->value() * 0.01 : 0.0;
    }
    return p;
}

TxProcProfile Transmitter::currentProcProfile() const
{
    TxProcProfile p;
    p.name = ui.cbProcProfile->currentText();
    p.dcBlockEnable = ui.chbDcBlockEnable->isChecked();
    p.dcBlockTau = ui.sbDcBlockTau->value();
    p.noiseGateEnable = ui.chbNoiseGateEnable->isChecked();
    p.noiseGateRatio = ui.sbNoiseGateRatio->value();
    p.noiseGateThreshold = ui.sbNoiseGateThreshold->value();
    p.noiseGateAttack = ui.sbNoiseGateAttack->value();
    p.noiseGateRelease = ui.sbNoiseGateRelease->value();
    p.compressorEnable = ui.chbCompressorEnable->isChecked();
    p.compressorRatio = ui.sbCompressorRatio->value();
    p.compressorThreshold = ui.sbCompressorThreshold->value();
    p.compressorAttack = ui.sbCompressorAttack->value();
    p.compressorRelease = ui.sbCompressorRelease->value();
    p.compressorType = ui.cbCompressorType->currentIndex();
    p.compressorKnee = ui.sbCompressorKnee->value();
    p.limiterEnable = ui.chbLimiterEnable->isChecked();
    p.limiterAttack = ui.sbLimiterAttack->value();
    p.limiterRelease = ui.sbLimiterRelease->value();
    p.limiterHangTime = ui.sbLimiterHangTime->value();
    p.limiterInputBoost = ui.sbLimiterInputBoost->value();
    p.limiterMaxAmplitude = ui.sbLimiterMaxAmplitude->value();
    p.equalizer = currentEqualizerProfile();
    p.agcEnable = ui.chbAgcEnable->isChecked();
    p.agcAttack = ui.sbAgcAttack->value();
    p.agcRelease = ui.sbAgcRelease->value();
    p.agcHangTime = ui.sbAgcHangTime->value();
    p.agcMaxAmplitude = ui.sbAgcMaxAmplitude->value();
    p.clipperEnable = ui.chbClipperEnable->isChecked();
    p.clipperThreshold = ui.sbClipperThreshold->value();
    p.clipperType = ui.cbClipperType->currentIndex();
    p.clipperKnee = ui.sbClipperKnee->value();
    p.clipperOutGain = ui.sbClipperOutGain->value();
    for (int f = 0; f < Filters; ++f) {
        p.filterEnable[f] = (ui.*FilterEnable[f])->isChecked();
        p.filterType[f] = (ui.*FilterType[f])->currentIndex();
        p.filterFreq[f] = (ui.*FilterFreq[f])->value();
        p.filterQuality[f] = (ui.*FilterQuality[f])->value();
        p.filterGain[f] = (ui.*FilterGain[f])->value();
    }
    p.rotatorEnable = ui.chbRotatorEnable->isChecked();
    p.rotatorFreq = ui.sbRotatorFreq->value();
    p.rotatorTaps = ui.sbRotatorTaps->value();
    p.reverbEnable = ui.dsbReverbEnable->isChecked();
    p.reverbMix = ui.dsbReverbMix->value();
    p.reverbDelay = ui.dsbReverbDelay->value();
    p.reverbEarlyMix = ui.dsbReverbEarlyMix->value();
    p.reverbRoomSize = ui.dsbReverbRoomSize->value();
    p.reverbDensity = ui.dsbReverbDensity->value();
    p.reverbBand = ui.dsbReverbFreqBand->value();
    p.reverbDamping = ui.dsbReverbFreqDump->value();
    p.reverbDecay = ui.dsbReverbDecay->value();
    p.reverbGain = ui.dsbReverbGain->value();
    p.preProcEnable = ui.chbPreProcEnable->isChecked();
    p.preProcAttack = ui.sbPreProcAttack->value();
    p.preProcRelease = ui.sbPreProcRelease->value();
    p.preProcBoost = ui.sbPreProcBoost->value();
    p.preProcMode = ui.cbPreProcType->currentIndex();
    return p;
}

namespace {
// A value cut toward zero, as an int (0 for what is not a finite number).
int towardZero(double x)
{
    if (!std::isfinite(x))
        return 0;
    return int(std::clamp(std::trunc(x), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// A list position limited to the items the box has, so that no value leaves it without a current item.
void setIndexWithin(QComboBox* combo, int index)
{
    if (combo->count() > 0)
        combo->setCurrentIndex(std::clamp(index, 0, combo->count() - 1));
}
} // namespace

bool Transmitter::confirm(const QString& question, const QString& name)
{
    const QString text = question + name + tr("\" profile?");
    return vtr::prompts().warning(this, QCoreApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
        != QMessageBox::No;
}

void Transmitter::quietly(QComboBox* combo, const char* slot, const std::function<void()>& change)
{
    disconnect(combo, SIGNAL(currentIndexChanged(int)), this, slot);
    change();
    CHECKED_CONNECT(combo, SIGNAL(currentIndexChanged(int)), this, slot);
}

void Transmitter::applyEqualizerProfile(const TxEqualizerProfile& p)
{
    ui.chbEqEnable->setChecked(p.enable);
    ui.slParametricEqGain->setValue(towardZero(p.gain));
    for (int band = 0; band < Bands && band < p.bandGains.size(); ++band)
        (ui.*BandGain[band])->setValue(towardZero(p.bandGains[band]));
    for (int band = 0; band < Bands && band < p.bandFreqs.size(); ++band) {
        // A frequency that is not positive has no dial position: the dial keeps its own.
        const double position = 1000.0 * std::log10(p.bandFreqs[band]);
        if (std::isfinite(position))
            (ui.*BandFreq[band])->setValue(towardZero(std::floor(position + 0.5)));
    }
    for (int band = 1; band < Bands - 1 && band < p.bandQualities.size(); ++band)
        (ui.*BandQuality[band])->setValue(towardZero(p.bandQualities[band] * 100.0));
}

void Transmitter::applyProcProfile(const TxProcProfile& p)
{
    m_micProfileTimer.stop();
    ui.chbDcBlockEnable->setChecked(p.dcBlockEnable);
    ui.sbDcBlockTau->setValue(p.dcBlockTau);
    for (int f = 0; f < Filters; ++f) {
        (ui.*FilterEnable[f])->setChecked(p.filterEnable[f]);
        setIndexWithin(ui.*FilterType[f], p.filterType[f]);
        (ui.*FilterFreq[f])->setValue(p.filterFreq[f]);
        (ui.*FilterQuality[f])->setValue(p.filterQuality[f]);
        (ui.*FilterGain[f])->setValue(p.filterGain[f]);
    }
    ui.chbNoiseGateEnable->setChecked(p.noiseGateEnable);
    ui.sbNoiseGateRatio->setValue(p.noiseGateRatio);
    ui.sbNoiseGateThreshold->setValue(p.noiseGateThreshold);
    ui.sbNoiseGateAttack->setValue(p.noiseGateAttack);
    ui.sbNoiseGateRelease->setValue(p.noiseGateRelease);
    ui.chbCompressorEnable->setChecked(p.compressorEnable);
    ui.sbCompressorRatio->setValue(p.compressorRatio);
    ui.sbCompressorThreshold->setValue(p.compressorThreshold);
    ui.sbCompressorAttack->setValue(p.compressorAttack);
    ui.sbCompressorRelease->setValue(p.compressorRelease);
    setIndexWithin(ui.cbCompressorType, p.compressorType);
    ui.sbCompressorKnee->setValue(p.compressorKnee);
    ui.chbLimiterEnable->setChecked(p.limiterEnable);
    ui.sbLimiterAttack->setValue(p.limiterAttack);
    ui.sbLimiterRelease->setValue(p.limiterRelease);
    ui.sbLimiterHangTime->setValue(p.limiterHangTime);
    ui.sbLimiterInputBoost->setValue(p.limiterInputBoost);
    ui.sbLimiterMaxAmplitude->setValue(p.limiterMaxAmplitude);
    ui.chbAgcEnable->setChecked(p.agcEnable);
    ui.sbAgcAttack->setValue(p.agcAttack);
    ui.sbAgcRelease->setValue(p.agcRelease);
    ui.sbAgcHangTime->setValue(p.agcHangTime);
    ui.sbAgcMaxAmplitude->setValue(p.agcMaxAmplitude);
    ui.chbClipperEnable->setChecked(p.clipperEnable);
    ui.sbClipperThreshold->setValue(p.clipperThreshold);
    ui.chbPreProcEnable->setChecked(p.preProcEnable);
    ui.sbPreProcAttack->setValue(p.preProcAttack);
    ui.sbPreProcRelease->setValue(p.preProcRelease);
    ui.sbPreProcBoost->setValue(p.preProcBoost);
    setIndexWithin(ui.cbPreProcType, p.preProcMode);
    applyEqualizerProfile(p.equalizer);
    if (m_trx == 0) {
        ui.chbRotatorEnable->setChecked(p.rotatorEnable);
        ui.sbRotatorTaps->setValue(p.rotatorTaps);
        ui.sbRotatorFreq->setValue(p.rotatorFreq);
    }
    ui.dsbReverbEnable->setChecked(p.reverbEnable);
    ui.dsbReverbMix->setValue(p.reverbMix);
    ui.dsbReverbDelay->setValue(p.reverbDelay);
    ui.dsbReverbEarlyMix->setValue(p.reverbEarlyMix);
    ui.dsbReverbRoomSize->setValue(p.reverbRoomSize);
    ui.dsbReverbDensity->setValue(p.reverbDensity);
    ui.dsbReverbFreqBand->setValue(p.reverbBand);
    ui.dsbReverbFreqDump->setValue(p.reverbDamping);
    ui.dsbReverbDecay->setValue(p.reverbDecay);
    ui.dsbReverbGain->setValue(p.reverbGain);
    m_micProfileTimer.start(500);
}

void Transmitter::onEqualizerProfile(int index)
{
    if (index < 0)
        return;
    TxEqualizerProfileStore& store = txEqualizerProfiles();
    const TxEqualizerProfile p = currentEqualizerProfile();
    if (!store.addTxEqualizerProfile(p)) {
        const int found = store.indexOfTxEqualizerProfile(p.name);
        applyEqualizerProfile(found >= 0 ? store.profiles().at(found) : defaultTxEqualizerProfile());
    }
    m_manager->setTxEqualizerProfile(index);
}

void Transmitter::onEqualizerProfile2(int index)
{
    QComboBox* combo = ui.cbEqProfile;
    if (index == combo->currentIndex())
        return;
    quietly(combo, SLOT(onEqualizerProfile(int)), [&] {
        if (index >= combo->count()) {
            combo->clear();
            combo->addItems(txEqualizerProfiles().txEqualizerProfileNames());
        }
        combo->setCurrentIndex(index);
    });
}

void Transmitter::onEqualizerDelete()
{
    QComboBox* combo = ui.cbEqProfile;
    const QString name = combo->currentText();
    if (name == QLatin1String("Default"))
        return;
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onEqualizerProfile(int)), [&] {
        TxEqualizerProfileStore& store = txEqualizerProfiles();
        const int found = store.indexOfTxEqualizerProfile(name);
        if (found >= 0)
            store.profiles().remove(found);
        combo->removeItem(combo->currentIndex());
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onEqualizerReplace()
{
    if (!confirm(tr("Do you really want to update \""), ui.cbEqProfile->currentText()))
        return;
    const TxEqualizerProfile p = currentEqualizerProfile();
    TxEqualizerProfileStore& store = txEqualizerProfiles();
    const int found = store.indexOfTxEqualizerProfile(p.name);
    if (found >= 0)
        store.profiles()[found] = p;
}

void Transmitter::onTxProcProfile(int index)
{
    if (index < 0)
        return;
    TxProcProfileStore& store = txProcProfiles();
    const QString name = ui.cbProcProfile->currentText();
    if (store.addTxProcProfile(currentProcProfile())) {
        m_manager->setTxProcProfile(index);
        m_profileControl->append(name);
        return;
    }
    const int found = store.indexOfTxProcProfile(name);
    applyProcProfile(found >= 0 ? store.profiles().at(found) : defaultTxProcProfile());
    m_profileControl->setCheckedProfile(name);
    m_manager->setTxProfile(name);
}

void Transmitter::onTxProcProfile2(int index)
{
    QComboBox* combo = ui.cbProcProfile;
    if (index == combo->currentIndex())
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        if (index >= combo->count()) {
            combo->clear();
            combo->addItems(txProcProfiles().txProcProfileNames());
        }
        combo->setCurrentIndex(index);
    });
}

void Transmitter::onTxProcDelete()
{
    QComboBox* combo = ui.cbProcProfile;
    if (combo->count() == 0)
        return;
    const QString name = combo->currentText();
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        txProcProfiles().removeTxProcProfile(name);
        m_profileControl->removeProfile(name);
        combo->removeItem(combo->currentIndex());
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onTxProcReplace()
{
    if (confirm(tr("Do you really want to update \""), ui.cbProcProfile->currentText()))
        txProcProfiles().replaceTxProcProfile(currentProcProfile());
}

void Transmitter::onProcProfileSelect(const QString& name)
{
    if (ui.cbProcProfile->count() == 0)
        return;
    const int index = indexOfItemText(ui.cbProcProfile, name);
    if (index >= 0)
        ui.cbProcProfile->setCurrentIndex(index);
}

void Transmitter::onProcProfileAdd(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    if (indexOfItemText(combo, name) >= 0)
        return;
    combo->addItem(name);
    combo->setCurrentIndex(combo->count() - 1);
}

void Transmitter::onProcProfileRemove(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    const int index = indexOfItemText(combo, name);
    if (combo->count() == 0 || index < 0)
        return;
    if (!confirm(tr("Do you really want to delete \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] {
        txProcProfiles().removeTxProcProfile(name);
        m_profileControl->removeProfile(name);
        combo->removeItem(index);
        combo->setCurrentIndex(0);
    });
}

void Transmitter::onProcProfileUpdate(const QString& name)
{
    QComboBox* combo = ui.cbProcProfile;
    const int index = indexOfItemText(combo, name);
    if (combo->count() == 0 || index < 0)
        return;
    if (!confirm(tr("Do you really want to update \""), name))
        return;
    quietly(combo, SLOT(onTxProcProfile(int)), [&] { combo->setCurrentIndex(index); });
    txProcProfiles().replaceTxProcProfile(currentProcProfile());
}
