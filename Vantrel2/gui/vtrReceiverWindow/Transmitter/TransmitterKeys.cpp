// The window's saved controls: the one table behind the settings group and the transmit profile
// file, and how a control's value is written and read.
#include "Transmitter.h"
#include "TransmitterKeys.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace txform {

// The control's value in the form its key stores: a check box's state, a list's index, a number.
QVariant controlValue(const QWidget* control)
{
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
        return spin->value();
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    return static_cast<const QAbstractSlider*>(control)->value();
}

// A finite number converted from the value, or nothing ("abc", "2.5" for an integer, "nan").
std::optional<double> convertedNumber(const QVariant& value, bool integer)
{
    bool ok = false;
    if (integer) {
        const int x = value.toInt(&ok);
        return ok ? std::optional<double>(x) : std::nullopt;
    }
    const double x = value.toDouble(&ok);
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// Puts the key's value into the control: a check box takes the value's truth (the default when
// the key is missing); a number must convert and lie in the control's range, an index must name
// an item; otherwise the control gets the default.
void readControl(const QSettings& s, const QString& key, QWidget* control, double fallback)
{
    const QVariant value = s.value(key);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(value.isValid() ? value.toBool() : fallback != 0.0);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    auto* dspin = qobject_cast<QDoubleSpinBox*>(control);
    auto* spin = qobject_cast<QSpinBox*>(control);
    auto* slider = qobject_cast<QAbstractSlider*>(control);
    double lo = 0, hi = 0;
    if (combo) {
        hi = combo->count() - 1;
    } else if (dspin) {
        lo = dspin->minimum();
        hi = dspin->maximum();
    } else if (spin) {
        lo = spin->minimum();
        hi = spin->maximum();
    } else {
        lo = slider->minimum();
        hi = slider->maximum();
    }
    double x = fallback;
    if (value.isValid()) {
        const std::optional<double> n = convertedNumber(value, !dspin);
        if (n && *n >= lo && *n <= hi)
            x = *n;
    }
    if (combo)
        combo->setCurrentIndex(int(x));
    else if (dspin)
        dspin->setValue(x);
    else if (spin)
        spin->setValue(int(x));
    else
        slider->setValue(int(x));
}

QString numbered(const char* prefix, int n, const char* suffix)
{
    return QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix);
}

QVector<SavedControl> savedControls(const Form& ui)
{
    // A key both uses share, with one default.
    const auto both = [](const QString& key, QWidget* control, double fallback) {
        return SavedControl{key, key, control, fallback, fallback};
    };
    // A key of "TransmitterGui" only.
    const auto settingsOnly = [](const QString& key, QWidget* control, double fallback) {
        return SavedControl{key, QString(), control, fallback, 0};
    };
    QVector<SavedControl> k;
    // Rows in table order, each with the read step that applies it.
    const auto rows = [&k](ReadStep step, std::initializer_list<SavedControl> added) {
        for (SavedControl row : added) {
            row.readStep = step;
            k.append(row);
        }
    };
    rows(ReadStep::DcBlock, {both("DcBlockEnable", ui.chbDcBlockEnable, 1), both("DcBlockTau", ui.sbDcBlockTau, 10)});
    rows(ReadStep::Rotator, {both("RotatorEnable", ui.chbRotatorEnable, 0)});
    rows(ReadStep::RotatorTaps, {both("RotatorTaps", ui.sbRotatorTaps, 18)});
    rows(ReadStep::Rotator, {both("RotatorFreq", ui.sbRotatorFreq, 200)});
    rows(ReadStep::PreProcessor, {
        both("PreProcEnable", ui.chbPreProcEnable, 0),
        both("PreProcAttack", ui.sbPreProcAttack, 10),
        both("PreProcRelease", ui.sbPreProcRelease, 10),
        {"PreProcBoost", "PreProcBoost", ui.sbPreProcBoost, 20, 0},
        both("PreProcMode", ui.cbPreProcType, 1),
    });
    rows(ReadStep::NoiseGate, {
        both("NoiseGateEnable", ui.chbNoiseGateEnable, 0),
        both("NoiseGateRatio", ui.sbNoiseGateRatio, 3),
        // The file's spelling, which existing files use.
        {"NoiseGateThreshold", "NoiseGateThreashold", ui.sbNoiseGateThreshold, -50, -50},
        both("NoiseGateAttack", ui.sbNoiseGateAttack, 10),
        both("NoiseGateRelease", ui.sbNoiseGateRelease, 10),
    });
    rows(ReadStep::Compressor, {
        both("CompressorEnable", ui.chbCompressorEnable, 0),
        both("CompressorRatio", ui.sbCompressorRatio, 3),
        both("CompressorThreshold", ui.sbCompressorThreshold, -50),
        both("CompressorAttack", ui.sbCompressorAttack, 10),
        both("CompressorRelease", ui.sbCompressorRelease, 10),
        both("CompressorType", ui.cbCompressorType, 0),
        both("CompressorKnee", ui.sbCompressorKnee, 15),
    });
    rows(ReadStep::Agc, {
        both("AgcEnable", ui.chbAgcEnable, 1),
        both("AgcAttack", ui.sbAgcAttack, 1),
        both("AgcRelease", ui.sbAgcRelease, 400),
        both("AgcHangTime", ui.sbAgcHangTime, 400),
        both("AgcMaxAmplitude", ui.sbAgcMaxAmplitude, 0),
    });
    rows(ReadStep::Limiter, {
        both("LimiterEnable", ui.chbLimiterEnable, 0),
        both("LimiterAttack", ui.sbLimiterAttack, 1),
        both("LimiterRelease", ui.sbLimiterRelease, 50),
        both("LimiterHangTime", ui.sbLimiterHangTime, 100),
        both("LimiterInputBoost", ui.sbLimiterInputBoost, 0),
        both("LimiterMaxAmplitude", ui.sbLimiterMaxAmplitude, 0),
    });
    rows(ReadStep::Clipper, {
        {"ClipperEnable", "ClipperEnable", ui.chbClipperEnable, 0, 1},
        both("ClipperThreshold", ui.sbClipperThreshold, -10),
    });
    for (int f = 0; f < Filters; ++f)
        rows(ReadStep::Filters, {both(numbered("Filter", f + 1, "Enable"), ui.*FilterEnable[f], 0)});
    for (int f = 0; f < Filters; ++f)
        rows(ReadStep::Filters, {both(numbered("Filter", f + 1, "Type"), ui.*FilterType[f], FilterTypeDefault[f])});
    for (int f = 0; f < Filters; ++f)
        rows(ReadStep::Filters, {both(numbered("Filter", f + 1, "Freq"), ui.*FilterFreq[f], FilterFreqDefault[f])});
    for (int f = 0; f < Filters; ++f)
        rows(ReadStep::Filters,
             {both(numbered("Filter", f + 1, "Quality"), ui.*FilterQuality[f], FilterQualityDefault[f])});
    for (int f = 0; f < Filters; ++f)
        rows(ReadStep::Filters, {both(numbered("Filter", f + 1, "Gain"), ui.*FilterGain[f], FilterGainDefault[f])});
    rows(ReadStep::Equalizer, {
        both(QStringLiteral("EqualizerProile"), ui.cbEqProfile, 0),
        both(QStringLiteral("EqualizerEnable"), ui.chbEqEnable, 0),
        both(QStringLiteral("EqualizerGain"), ui.slParametricEqGain, 0),
    });
    for (int b = 0; b < Bands; ++b)
        rows(ReadStep::Equalizer, {both(numbered("EqualizerBand", b + 1, "Gain"), ui.*BandGain[b], 0)});
    for (int b = 0; b < Bands; ++b)
        rows(ReadStep::Equalizer,
             {both(numbered("EqualizerBand", b + 1, "Freq"), ui.*BandFreq[b], double(ResetFreqDial[b]))});
    for (int b = 1; b < Bands - 1; ++b)
        rows(ReadStep::Equalizer,
             {both(numbered("EqualizerBand", b + 1, "Quality"), ui.*BandQuality[b], double(ResetQualityDial))});
    rows(ReadStep::Reverb, {
        settingsOnly("ReverbEnable", ui.dsbReverbEnable, 0),
        settingsOnly("ReverbEchoVolume", ui.dsbReverbMix, 0.3),
        settingsOnly("ReverbDelay", ui.dsbReverbDelay, 0.5),
        settingsOnly("ReverbEarlyMix", ui.dsbReverbEarlyMix, 0.5),
        settingsOnly("ReverbRoomSize", ui.dsbReverbRoomSize, 0.5),
        settingsOnly("ReverbDensity", ui.dsbReverbDensity, 0.5),
        settingsOnly("ReverbBandwidth", ui.dsbReverbFreqBand, 0.5),
        settingsOnly("ReverbDamping", ui.dsbReverbFreqDump, 0.5),
        settingsOnly("ReverbDecay", ui.dsbReverbDecay, 0.5),
        settingsOnly("ReverbOutGain", ui.dsbReverbGain, 1),
    });
    rows(ReadStep::MicProfiles, {settingsOnly("SaveProfileForEachMic", ui.chbSavePfofileForEachMic, 1)});
    return k;
}

QVector<SavedControl> settingsReadOrder(const Form& ui)
{
    QVector<SavedControl> k = savedControls(ui);
    std::stable_sort(k.begin(), k.end(),
                     [](const SavedControl& a, const SavedControl& b) { return a.readStep < b.readStep; });
    return k;
}

} // namespace txform

using namespace txform;

QVector<Transmitter::ControlKey> Transmitter::settingsKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : savedControls(ui))
        keys.append({c.key, c.control, c.fallback});
    return keys;
}

QVector<Transmitter::ControlKey> Transmitter::settingsReadKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : settingsReadOrder(ui))
        keys.append({c.key, c.control, c.fallback});
    return keys;
}

QVector<Transmitter::ControlKey> Transmitter::profileFileKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : savedControls(ui))
        if (!c.fileKey.isEmpty())
            keys.append({c.fileKey, c.control, c.fileFallback});
    return keys;
}
