// The window's group "TransmitterGui" in the settings: the controls' keys, the last profile folder,
// the current profile and a processing profile per microphone, with the switch between microphones.
#include "Transmitter.h"
#include "TransmitterKeys.h"

#include "SignalAnalyzerGui.h"
#include "TxGuiProfileControl.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using namespace txform;

// Microphones

void Transmitter::onUpdateMicProfile()
{
    if (!micProfileModified || currentMic < 0 || !initDone)
        return;
    micProfileModified = false;
    micProfiles[currentMic] = currentProcProfile();
}

void Transmitter::setCurrentMic(int mic)
{
    if (mic < 0 || !initDone || !ui.chbSavePfofileForEachMic->isChecked() || mic == currentMic)
        return;
    const int old = currentMic;
    currentMic = mic;
    const auto found = micProfiles.constFind(mic);
    if (found != micProfiles.constEnd()) {
        applyProcProfile(*found);
        return;
    }
    // A microphone without a profile starts from the previous one's settings.
    if (old >= 0)
        micProfiles.insert(mic, currentProcProfile());
}

// Settings

namespace {

// Rules of the microphone groups. 'missing' when the key is absent.
double numberOrZero(const QSettings& s, const QString& key, double missing, bool integer)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    return convertedNumber(value, integer).value_or(0.0);
}
int asReadInt(const QSettings& s, const QString& key, int missing)
{
    return int(numberOrZero(s, key, missing, true));
}
double asReadDouble(const QSettings& s, const QString& key, double missing)
{
    return numberOrZero(s, key, missing, false);
}
int clampInt(const QSettings& s, const QString& key, int missing, const QSpinBox* range)
{
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
int clampInt(const QSettings& s, const QString& key, int missing, const QAbstractSlider* range)
{
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
double clampDouble(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    return std::clamp(asReadDouble(s, key, missing), range->minimum(), range->maximum());
}
double rangeDouble(const QSettings& s, const QString& key, double missing, double lo, double hi)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    const std::optional<double> x = convertedNumber(value, false);
    return x && *x >= lo && *x <= hi ? *x : missing;
}
double rangeDouble(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    return rangeDouble(s, key, missing, range->minimum(), range->maximum());
}
int indexClamp(const QSettings& s, const QString& key, int missing, const QComboBox* combo)
{
    return std::clamp(asReadInt(s, key, missing), 0, std::max(0, combo->count() - 1));
}
bool flag(const QSettings& s, const QString& key, bool missing)
{
    return s.value(key, missing).toBool();
}

} // namespace

void Transmitter::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    for (const ControlKey& k : settingsKeys())
        settings->setValue(k.key, controlValue(k.control));
    settings->setValue(QStringLiteral("lastProfileDir"), m_lastProfileDir.toUtf8());
    settings->setValue(QStringLiteral("CurrentTxProfile"), ui.cbProcProfile->currentText().toUtf8());
    for (auto it = micProfiles.constBegin(); it != micProfiles.constEnd(); ++it) {
        settings->beginGroup(numbered("MicProfile", it.key()));
        writeMicProfile(settings, it.value());
        settings->endGroup();
    }
    if (m_trx == 0 && m_analyzer)
        m_analyzer->writeSettings(settings);
    settings->endGroup();
}

void Transmitter::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("TransmitterGui"));
    m_lastProfileDir = QString::fromUtf8(settings->value(QStringLiteral("lastProfileDir"), QByteArray()).toByteArray());

    for (const ControlKey& k : settingsReadKeys())
        readControl(*settings, k.key, k.control, k.fallback);

    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        if (!group.contains(QLatin1String("MicProfile")))
            continue;
        settings->beginGroup(group);
        const TxProcProfile p = readMicProfile(settings);
        settings->endGroup();
        QString digits;
        for (const QChar c : group)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        bool ok = false;
        const int mic = digits.toInt(&ok);
        if (ok && mic <= 2)
            micProfiles.insert(mic, p);
    }

    const QString current = QString::fromUtf8(settings->value(QStringLiteral("CurrentTxProfile")).toByteArray());
    if (!current.isEmpty())
        onProcProfileSelect(current);
    if (m_trx == 0 && m_analyzer)
        m_analyzer->readSettings(settings);
    settings->endGroup();
    if (ui.cbProcProfile->count() > 0)
        m_profileControl->setCheckedProfile(ui.cbProcProfile->currentText());
}

void Transmitter::writeMicProfile(QSettings* s, const TxProcProfile& p) const
{
    s->setValue(QStringLiteral("DcBlockEnable"), p.dcBlockEnable);
    s->setValue(QStringLiteral("DcBlockTau"), p.dcBlockTau);
    s->setValue(QStringLiteral("PreProcEnable"), p.preProcEnable);
    s->setValue(QStringLiteral("PreProcAttack"), p.preProcAttack);
    s->setValue(QStringLiteral("PreProcRelease"), p.preProcRelease);
    s->setValue(QStringLiteral("PreProcBoost"), p.preProcBoost);
    s->setValue(QStringLiteral("PreProcMode"), p.preProcMode);
    s->setValue(QStringLiteral("NoiseGateEnable"), p.noiseGateEnable);
    s->setValue(QStringLiteral("NoiseGateRatio"), p.noiseGateRatio);
    s->setValue(QStringLiteral("NoiseGateThreshold"), p.noiseGateThreshold);
    s->setValue(QStringLiteral("NoiseGateAttack"), p.noiseGateAttack);
    s->setValue(QStringLiteral("NoiseGateRelease"), p.noiseGateRelease);
    s->setValue(QStringLiteral("CompressorEnable"), p.compressorEnable);
    s->setValue(QStringLiteral("CompressorRatio"), p.compressorRatio);
    s->setValue(QStringLiteral("CompressorThreshold"), p.compressorThreshold);
    s->setValue(QStringLiteral("CompressorAttack"), p.compressorAttack);
    s->setValue(QStringLiteral("CompressorRelease"), p.compressorRelease);
    s->setValue(QStringLiteral("CompressorType"), p.compressorType);
    s->setValue(QStringLiteral("CompressorKnee"), p.compressorKnee);
    s->setValue(QStringLiteral("AgcEnable"), p.agcEnable);
    s->setValue(QStringLiteral("AgcAttack"), p.agcAttack);
    s->setValue(QStringLiteral("AgcRelease"), p.agcRelease);
    s->setValue(QStringLiteral("AgcHangTime"), p.agcHangTime);
    s->setValue(QStringLiteral("AgcMaxAmplitude"), p.agcMaxAmplitude);
    s->setValue(QStringLiteral("LimiterEnable"), p.limiterEnable);
    s->setValue(QStringLiteral("LimiterAttack"), p.limiterAttack);
    s->setValue(QStringLiteral("LimiterRelease"), p.limiterRelease);
    s->setValue(QStringLiteral("LimiterHangTime"), p.limiterHangTime);
    s->setValue(QStringLiteral("LimiterInputBoost"), p.limiterInputBoost);
    s->setValue(QStringLiteral("LimiterMaxAmplitude"), p.limiterMaxAmplitude);
    s->setValue(QStringLiteral("ClipperEnable"), p.clipperEnable);
    s->setValue(QStringLiteral("ClipperType"), p.clipperType);
    s->setValue(QStringLiteral("ClipperKnee"), p.clipperKnee);
    s->setValue(QStringLiteral("ClipperThreshold"), p.clipperThreshold);
    s->setValue(QStringLiteral("ClipperOutGain"), p.clipperOutGain);
    for (int f = 0; f < Filters; ++f) {
        s->setValue(numbered("Filter", f + 1, "Enable"), p.filterEnable[f]);
        s->setValue(numbered("Filter", f + 1, "Type"), p.filterType[f]);
        s->setValue(numbered("Filter", f + 1, "Freq"), p.filterFreq[f]);
        s->setValue(numbered("Filter", f + 1, "Quality"), p.filterQuality[f]);
        s->setValue(numbered("Filter", f + 1, "Gain"), p.filterGain[f]);
    }
    s->setValue(QStringLiteral("RotatorEnable"), p.rotatorEnable);
    s->setValue(QStringLiteral("RotatorFreq"), p.rotatorFreq);
    s->setValue(QStringLiteral("RotatorTaps"), p.rotatorTaps);
    s->setValue(QStringLiteral("ReverbEnable"), p.reverbEnable);
    s->setValue(QStringLiteral("ReverbEchoVolume"), p.reverbMix);
    s->setValue(QStringLiteral("ReverbDelay"), p.reverbDelay);
    s->setValue(QStringLiteral("ReverbEarlyMix"), p.reverbEarlyMix);
    s->setValue(QStringLiteral("ReverbRoomSize"), p.reverbRoomSize);
    s->setValue(QStringLiteral("ReverbDensity"), p.reverbDensity);
    s->setValue(QStringLiteral("ReverbBandwidth"), p.reverbBand);
    s->setValue(QStringLiteral("ReverbDamping"), p.reverbDamping);
    s->setValue(QStringLiteral("ReverbDecay"), p.reverbDecay);
    s->setValue(QStringLiteral("ReverbOutGain"), p.reverbGain);
    s->setValue(QStringLiteral("EqualizerEnable"), p.equalizer.enable);
    s->setValue(QStringLiteral("EqualizerGain"), p.equalizer.gain);
    for (int b = 0; b < Bands; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Gain"), p.equalizer.bandGains.value(b));
    for (int b = 0; b < Bands; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Freq"), p.equalizer.bandFreqs.value(b));
    for (int b = 1; b < Bands - 1; ++b)
        s->setValue(numbered("EqualizerBand", b + 1, "Quality"), p.equalizer.bandQualities.value(b));
}

TxProcProfile Transmitter::readMicProfile(QSettings* settings) const
{
    const QSettings& s = *settings;
    TxProcProfile p;
    p.name = QStringLiteral("Default");
    p.equalizer.name.clear();
    p.dcBlockEnable = flag(s, "DcBlockEnable", true);
    p.dcBlockTau = clampInt(s, "DcBlockTau", 10, ui.sbDcBlockTau);
    p.preProcEnable = flag(s, "PreProcEnable", false);
    p.preProcAttack = asReadInt(s, "PreProcAttack", 10);
    p.preProcRelease = asReadInt(s, "PreProcRelease", 10);
    p.preProcBoost = asReadInt(s, "PreProcBoost", 20);
    p.preProcMode = asReadInt(s, "PreProcMode", 1);
    p.noiseGateEnable = flag(s, "NoiseGateEnable", false);
    p.noiseGateRatio = rangeDouble(s, "NoiseGateRatio", 3, ui.sbNoiseGateRatio);
    p.noiseGateThreshold = clampInt(s, "NoiseGateThreshold", -50, ui.sbNoiseGateThreshold);
    p.noiseGateAttack = clampInt(s, "NoiseGateAttack", 10, ui.sbNoiseGateAttack);
    p.noiseGateRelease = clampInt(s, "NoiseGateRelease", 10, ui.sbNoiseGateRelease);
    p.compressorEnable = flag(s, "CompressorEnable", false);
    p.compressorRatio = rangeDouble(s, "CompressorRatio", 3, ui.sbCompressorRatio);
    p.compressorThreshold = clampInt(s, "CompressorThreshold", -40, ui.sbCompressorThreshold);
    p.compressorAttack = clampInt(s, "CompressorAttack", 10, ui.sbCompressorAttack);
    p.compressorRelease = clampInt(s, "CompressorRelease", 10, ui.sbCompressorRelease);
    p.compressorType = indexClamp(s, "CompressorType", 0, ui.cbCompressorType);
    p.compressorKnee = clampInt(s, "CompressorKnee", 15, ui.sbCompressorKnee);
    p.agcEnable = flag(s, "AgcEnable", true);
    p.agcAttack = clampDouble(s, "AgcAttack", 1, ui.sbAgcAttack);
    p.agcRelease = clampInt(s, "AgcRelease", 400, ui.sbAgcRelease);
    p.agcHangTime = clampInt(s, "AgcHangTime", 400, ui.sbAgcHangTime);
    p.agcMaxAmplitude = clampInt(s, "AgcMaxAmplitude", 0, ui.sbAgcMaxAmplitude);
    p.limiterEnable = flag(s, "LimiterEnable", false);
    p.limiterAttack = clampDouble(s, "LimiterAttack", 10, ui.sbLimiterAttack);
    p.limiterRelease = clampInt(s, "LimiterRelease", 50, ui.sbLimiterRelease);
    p.limiterHangTime = clampInt(s, "LimiterHangTime", 100, ui.sbLimiterHangTime);
    p.limiterInputBoost = clampInt(s, "LimiterInputBoost", 0, ui.sbLimiterInputBoost);
    p.limiterMaxAmplitude = clampInt(s, "LimiterMaxAmplitude", 0, ui.sbLimiterMaxAmplitude);
    p.clipperEnable = flag(s, "ClipperEnable", false);
    p.clipperType = asReadInt(s, "ClipperType", 0);
    p.clipperKnee = rangeDouble(s, "ClipperKnee", 1.5, ui.sbClipperKnee);
    p.clipperThreshold = clampInt(s, "ClipperThreshold", -10, ui.sbClipperThreshold);
    p.clipperOutGain = ui.sbClipperOutGain->value();
    for (int f = 0; f < Filters; ++f) {
        p.filterEnable[f] = flag(s, numbered("Filter", f + 1, "Enable"), false);
        p.filterType[f] = indexClamp(s, numbered("Filter", f + 1, "Type"), int(FilterTypeDefault[f]), ui.*FilterType[f]);
        p.filterFreq[f] = clampInt(s, numbered("Filter", f + 1, "Freq"), int(FilterFreqDefault[f]), ui.*FilterFreq[f]);
        p.filterQuality[f] = rangeDouble(s, numbered("Filter", f + 1, "Quality"), FilterQualityDefault[f], ui.*FilterQuality[f]);
        p.filterGain[f] = rangeDouble(s, numbered("Filter", f + 1, "Gain"), FilterGainDefault[f], ui.*FilterGain[f]);
    }
    p.rotatorEnable = flag(s, "RotatorEnable", false);
    p.rotatorFreq = asReadInt(s, "RotatorFreq", 340);
    p.rotatorTaps = asReadInt(s, "RotatorTaps", 7);
    p.reverbEnable = flag(s, "ReverbEnable", false);
    p.reverbMix = asReadDouble(s, "ReverbEchoVolume", 0.3);
    p.reverbDelay = asReadDouble(s, "ReverbDelay", 0.5);
    p.reverbEarlyMix = asReadDouble(s, "ReverbEarlyMix", 0.5);
    p.reverbRoomSize = asReadDouble(s, "ReverbRoomSize", 0.5);
    p.reverbDensity = asReadDouble(s, "ReverbDensity", 0.5);
    p.reverbBand = asReadDouble(s, "ReverbBandwidth", 0.5);
    p.reverbDamping = asReadDouble(s, "ReverbDamping", 0.5);
    p.reverbDecay = asReadDouble(s, "ReverbDecay", 0.5);
    p.reverbGain = asReadDouble(s, "ReverbOutGain", 1.0);
    p.equalizer.enable = flag(s, "EqualizerEnable", false);
    p.equalizer.gain = clampInt(s, "EqualizerGain", 0, ui.slParametricEqGain);
    for (int b = 0; b < Bands; ++b) {
        p.equalizer.bandGains[b] = clampInt(s, numbered("EqualizerBand", b + 1, "Gain"), 0, ui.*BandGain[b]);
        p.equalizer.bandFreqs[b] =
            std::clamp(asReadDouble(s, numbered("EqualizerBand", b + 1, "Freq"), defaultEqualizerFreqs[size_t(b)]), 20.0, 20000.0);
        p.equalizer.bandQualities[b] =
            b == 0 || b == Bands - 1 ? 0.0 : rangeDouble(s, numbered("EqualizerBand", b + 1, "Quality"), 2.0, 0.0, 30.0);
    }
    return p;
}
