// The window's saved controls: the one table behind the settings group and the transmit profile
// file, and how a control's value is written and read; and the keys of a microphone group.
#include "Transmitter.h"
#include "TransmitterKeys.h"
#include "TxProfiles.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace txform {

// The control's value in the form its key stores: a check box's state, a list's index, a number.
QVariant controlValue(const QWidget* control)
{
    // Each cast gives null for a control of another kind, so the first match decides. The two spin
    // box classes are not derived from one another and need a test each.
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(control))
        return spin->value();
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    // Whatever is left is taken to be a slider or a dial without a check. A new kind of control
    // needs its own test above this line.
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
    // The text "nan" or "inf" converts successfully, so the conversion flag alone would let it
    // through.
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// Puts the key's value into the control: a check box takes the value's truth (the default when
// the key is missing); a number must convert and lie in the control's range, an index must name
// an item; otherwise the control gets the default.
void readControl(const QSettings& s, const QString& key, QWidget* control, double fallback)
{
    // A missing key gives an invalid value, which is how the code below tells it from a stored 0
    // or false.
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
        // An empty list gives an upper limit of -1, so no stored index is accepted and the default
        // is used.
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
        // Everything but a double spin box is read as an integer, so the text "3.5" for a plain
        // spin box is refused rather than cut to 3.
        const std::optional<double> n = convertedNumber(value, !dspin);
        // A number outside the range gives the default, not the nearest limit: with a range of 0
        // to 100 and a default of 10, a stored 150 becomes 10. The microphone groups' clamped()
        // would give 100.
        if (n && *n >= lo && *n <= hi)
            x = *n;
    }
    // Setting a control to a new value emits its change signal, so connected slots run while the
    // settings are still being read. A fallback for an integer control should be whole, since the
    // cast drops any fraction.
    if (combo)
        combo->setCurrentIndex(int(x));
    else if (dspin)
        dspin->setValue(x);
    else if (spin)
        spin->setValue(int(x));
    else
        slider->setValue(int(x));
}

// The number is used as given, so callers pass index + 1: "Filter", 3 and "Type" make
// "Filter3Type".
QString numbered(const char* prefix, int n, const char* suffix)
{
    return QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix);
}

// Each row holds the settings key, the file key, the control, a default for each of the two uses
// and the read step. The rows point at the form's widgets, so they are valid only as long as the
// form is. A control added here is picked up by the settings lists and, if it has a file key, by
// the profile file's list.
QVector<SavedControl> savedControls(const Form& ui)
{
    // A key both uses share, with one default.
    const auto both = [](const QString& key, QWidget* control, double fallback) {
        return SavedControl{key, key, control, fallback, fallback};
    };
    // A key of "TransmitterGui" only.
    const auto settingsOnly = [](const QString& key, QWidget* control, double fallback) {
        // The empty file key makes profileFileKeys() skip the row, so its file default of 0 is
        // never used.
        return SavedControl{key, QString(), control, fallback, 0};
    };
    QVector<SavedControl> k;
    // Rows in table order, each with the read step that applies it.
    const auto rows = [&k](ReadStep step, std::initializer_list<SavedControl> added) {
        // The row is copied because the elements of an initializer list are const and the step has
        // to be filled in.
        for (SavedControl row : added) {
            row.readStep = step;
            k.append(row);
        }
    };
    rows(ReadStep::DcBlock, {both("DcBlockEnable", ui.chbDcBlockEnable, 1), both("DcBlockTau", ui.sbDcBlockTau, 10)});
    rows(ReadStep::Rotator, {both("RotatorEnable", ui.chbRotatorEnable, 0)});
    // The taps have a read step of their own and stand between two rows of the Rotator step. The
    // table keeps this order, while settingsReadOrder() brings the two Rotator rows together.
    rows(ReadStep::RotatorTaps, {both("RotatorTaps", ui.sbRotatorTaps, 18)});
    rows(ReadStep::Rotator, {both("RotatorFreq", ui.sbRotatorFreq, 200)});
    // The boost has two defaults: 20 when the settings lack the key, 0 when a profile file does.
    rows(ReadStep::PreProcessor, {
        both("PreProcEnable", ui.chbPreProcEnable, 0),
        both("PreProcAttack", ui.sbPreProcAttack, 10),
        both("PreProcRelease", ui.sbPreProcRelease, 10),
        {"PreProcBoost", "PreProcBoost", ui.sbPreProcBoost, 20, 0},
        both("PreProcMode", ui.cbPreProcType, 1),
    });
    // Of the rows stored in both places, only the threshold has two different keys. Changing the
    // file's one would make existing files fall back to -50.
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
    // Without the key the clipper is off when read from the settings but on when read from a
    // profile file.
    rows(ReadStep::Clipper, {
        {"ClipperEnable", "ClipperEnable", ui.chbClipperEnable, 0, 1},
        both("ClipperThreshold", ui.sbClipperThreshold, -10),
    });
    // The loops go property by property, so the table lists all Enable keys, then all Type keys
    // and so on, not one filter after another.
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
    // The first key is stored with exactly this spelling. Changing it would lose the values
    // already saved under it.
    rows(ReadStep::Equalizer, {
        both(QStringLiteral("EqualizerProile"), ui.cbEqProfile, 0),
        both(QStringLiteral("EqualizerEnable"), ui.chbEqEnable, 0),
        both(QStringLiteral("EqualizerGain"), ui.slParametricEqGain, 0),
    });
    for (int b = 0; b < Bands; ++b)
        rows(ReadStep::Equalizer, {both(numbered("EqualizerBand", b + 1, "Gain"), ui.*BandGain[b], 0)});
    // What is stored is the dial's position, so 1000 Hz is saved as 3000. The microphone groups
    // use the same key names but store Hz, and the two must not be mixed.
    for (int b = 0; b < Bands; ++b)
        rows(ReadStep::Equalizer,
             {both(numbered("EqualizerBand", b + 1, "Freq"), ui.*BandFreq[b], double(ResetFreqDial[b]))});
    // The first and last band are left out because their BandQuality entries are null, so the keys
    // run from EqualizerBand2Quality to EqualizerBand9Quality.
    for (int b = 1; b < Bands - 1; ++b)
        rows(ReadStep::Equalizer,
             {both(numbered("EqualizerBand", b + 1, "Quality"), ui.*BandQuality[b], double(ResetQualityDial))});
    // The reverb rows belong to the settings alone; a transmit profile file neither holds nor
    // changes them.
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
    // Sorting by step follows the order of the ReadStep values. The sort has to be stable so that
    // rows of one step keep their table order; a plain sort could shuffle them.
    std::stable_sort(k.begin(), k.end(),
                     [](const SavedControl& a, const SavedControl& b) { return a.readStep < b.readStep; });
    return k;
}

namespace {

// The reading rules of the microphone groups; 'missing' when the key is absent. A number that
// does not convert reads as 0.
double numberOrZero(const QSettings& s, const QString& key, double missing, bool integer)
{
    // Absent and unreadable are different cases: a missing key gives the caller's default, while
    // the text "abc" gives 0, which the caller may then clamp.
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    return convertedNumber(value, integer).value_or(0.0);
}
int asReadInt(const QSettings& s, const QString& key, int missing)
{
    // The detour through double loses nothing, as a double holds every int exactly.
    return int(numberOrZero(s, key, missing, true));
}
double asReadDouble(const QSettings& s, const QString& key, double missing)
{
    return numberOrZero(s, key, missing, false);
}
// Brought into the control's range.
int clamped(const QSettings& s, const QString& key, int missing, const QSpinBox* range)
{
    // For a range of 1 to 100, a stored 500 reads as 100, and "abc" reads as 0 and then becomes 1.
    // The default is clamped too.
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
int clamped(const QSettings& s, const QString& key, int missing, const QAbstractSlider* range)
{
    // Serves sliders and dials alike. The type of the range pointer selects the overload, and with
    // it whether the text is read as an integer.
    return std::clamp(asReadInt(s, key, missing), range->minimum(), range->maximum());
}
double clamped(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    // The overload for double spin boxes, which keeps fractions that the integer ones refuse.
    return std::clamp(asReadDouble(s, key, missing), range->minimum(), range->maximum());
}
// 'missing' unless a number within [lo, hi].
double inRange(const QSettings& s, const QString& key, double missing, double lo, double hi)
{
    const QVariant value = s.value(key);
    if (!value.isValid())
        return missing;
    const std::optional<double> x = convertedNumber(value, false);
    // Unlike clamped(), a number outside the limits or an unreadable one gives the default. With
    // limits 0 to 30 and a default of 2, a stored 45 reads as 2, while 30 itself is kept.
    return x && *x >= lo && *x <= hi ? *x : missing;
}
double inRange(const QSettings& s, const QString& key, double missing, const QDoubleSpinBox* range)
{
    return inRange(s, key, missing, range->minimum(), range->maximum());
}
// Brought into the list's indices.
int indexIn(const QSettings& s, const QString& key, int missing, const QComboBox* combo)
{
    // An empty list would make the upper limit -1, and std::clamp is undefined when its limits are
    // reversed. The inner max keeps it at 0.
    return std::clamp(asReadInt(s, key, missing), 0, std::max(0, combo->count() - 1));
}
bool flag(const QSettings& s, const QString& key, bool missing)
{
    // Text follows QVariant's rule: empty, "0" and "false" are false, anything else is true. The
    // default therefore counts only when the key is absent.
    return s.value(key, missing).toBool();
}

// A key of the parameter 'field' (a member pointer or a function giving the parameter of a
// profile), read by 'rule' (the settings and the key give the parameter's value).
template<typename Field, typename Rule>
MicProfileKey micKey(QString key, Field field, Rule rule)
{
    // One accessor serves both directions: a const profile gives a const reference for writing the
    // key, a mutable one a reference that can be assigned. A member pointer is applied to the
    // profile, and anything else is called with it.
    const auto of = [field](auto& p) -> auto& {
        if constexpr (std::is_member_object_pointer_v<Field>)
            return p.*field;
        else
            return field(p);
    };
    // The field and the rule are captured by value, so the returned functions stay usable after
    // this call has ended. The first turns the parameter into the stored value, the second assigns
    // what the rule reads.
    return {std::move(key), [of](const TxProcProfile& p) { return QVariant(of(p)); },
            [of, rule](const QSettings& s, const QString& k, TxProcProfile& p) { of(p) = rule(s, k); }};
}

// A band of one of the equalizer's lists: written as the list holds it (0 past its end).
template<typename Rule>
MicProfileKey bandKey(QString key, QVector<double> TxEqualizerProfile::*list, int band, Rule rule)
{
    // The two directions differ for a short list. Writing uses value(), which gives 0 past the
    // end, while reading assigns by index, so the profile's list must already hold this band
    // before its key is read.
    return {std::move(key), [list, band](const TxProcProfile& p) { return QVariant((p.equalizer.*list).value(band)); },
            [list, band, rule](const QSettings& s, const QString& k, TxProcProfile& p) {
                (p.equalizer.*list)[band] = rule(s, k);
            }};
}

} // namespace

// Pairs each key of a microphone group with a function that takes its value from a profile and one
// that reads it into a profile. The rules keep pointers to the form's controls and ask for their
// ranges when a key is read, not when the list is built, so the form must outlive the list.
QVector<MicProfileKey> micProfileKeys(const Form& ui)
{
    using P = TxProcProfile;
    using S = const QSettings&;
    using K = const QString&;
    // These helpers each take a default and return the reading rule, which is called later with
    // the settings and the key.
    const auto is = [](bool missing) { return [missing](S s, K k) { return flag(s, k, missing); }; };
    // No range is applied: any integer that converts reaches the profile as it stands.
    const auto asInt = [](int missing) { return [missing](S s, K k) { return asReadInt(s, k, missing); }; };
    const auto asDouble = [](double missing) { return [missing](S s, K k) { return asReadDouble(s, k, missing); }; };
    // The default keeps its own type, and the control's type selects the clamped() overload, so
    // whole numbers and fractions need no separate helpers.
    const auto clampedTo = [](auto missing, const auto* range) {
        return [missing, range](S s, K k) { return clamped(s, k, missing, range); };
    };
    // For values where a number out of range should give the default rather than the nearest
    // limit.
    const auto rangeOf = [](double missing, const QDoubleSpinBox* range) {
        return [missing, range](S s, K k) { return inRange(s, k, missing, range); };
    };
    const auto index = [](int missing, const QComboBox* combo) {
        return [missing, combo](S s, K k) { return indexIn(s, k, missing, combo); };
    };
    // The defaults are this list's own and differ in places from those of savedControls(): a
    // missing CompressorThreshold is -40 here and -50 there, a missing LimiterAttack 10 here and 1
    // there. Changing one table does not change the other.
    QVector<MicProfileKey> k{
        micKey("DcBlockEnable", &P::dcBlockEnable, is(true)),
        micKey("DcBlockTau", &P::dcBlockTau, clampedTo(10, ui.sbDcBlockTau)),
        micKey("PreProcEnable", &P::preProcEnable, is(false)),
        micKey("PreProcAttack", &P::preProcAttack, asInt(10)),
        micKey("PreProcRelease", &P::preProcRelease, asInt(10)),
        micKey("PreProcBoost", &P::preProcBoost, asInt(20)),
        micKey("PreProcMode", &P::preProcMode, asInt(1)),
        micKey("NoiseGateEnable", &P::noiseGateEnable, is(false)),
        micKey("NoiseGateRatio", &P::noiseGateRatio, rangeOf(3, ui.sbNoiseGateRatio)),
        micKey("NoiseGateThreshold", &P::noiseGateThreshold, clampedTo(-50, ui.sbNoiseGateThreshold)),
        micKey("NoiseGateAttack", &P::noiseGateAttack, clampedTo(10, ui.sbNoiseGateAttack)),
        micKey("NoiseGateRelease", &P::noiseGateRelease, clampedTo(10, ui.sbNoiseGateRelease)),
        micKey("CompressorEnable", &P::compressorEnable, is(false)),
        micKey("CompressorRatio", &P::compressorRatio, rangeOf(3, ui.sbCompressorRatio)),
        micKey("CompressorThreshold", &P::compressorThreshold, clampedTo(-40, ui.sbCompressorThreshold)),
        micKey("CompressorAttack", &P::compressorAttack, clampedTo(10, ui.sbCompressorAttack)),
        micKey("CompressorRelease", &P::compressorRelease, clampedTo(10, ui.sbCompressorRelease)),
        micKey("CompressorType", &P::compressorType, index(0, ui.cbCompressorType)),
        micKey("CompressorKnee", &P::compressorKnee, clampedTo(15, ui.sbCompressorKnee)),
        micKey("AgcEnable", &P::agcEnable, is(true)),
        micKey("AgcAttack", &P::agcAttack, clampedTo(1.0, ui.sbAgcAttack)),
        micKey("AgcRelease", &P::agcRelease, clampedTo(400, ui.sbAgcRelease)),
        micKey("AgcHangTime", &P::agcHangTime, clampedTo(400, ui.sbAgcHangTime)),
        micKey("AgcMaxAmplitude", &P::agcMaxAmplitude, clampedTo(0, ui.sbAgcMaxAmplitude)),
        micKey("LimiterEnable", &P::limiterEnable, is(false)),
        micKey("LimiterAttack", &P::limiterAttack, clampedTo(10.0, ui.sbLimiterAttack)),
        micKey("LimiterRelease", &P::limiterRelease, clampedTo(50, ui.sbLimiterRelease)),
        micKey("LimiterHangTime", &P::limiterHangTime, clampedTo(100, ui.sbLimiterHangTime)),
        micKey("LimiterInputBoost", &P::limiterInputBoost, clampedTo(0, ui.sbLimiterInputBoost)),
        micKey("LimiterMaxAmplitude", &P::limiterMaxAmplitude, clampedTo(0, ui.sbLimiterMaxAmplitude)),
        micKey("ClipperEnable", &P::clipperEnable, is(false)),
        micKey("ClipperType", &P::clipperType, asInt(0)),
        micKey("ClipperKnee", &P::clipperKnee, rangeOf(1.5, ui.sbClipperKnee)),
        micKey("ClipperThreshold", &P::clipperThreshold, clampedTo(-10, ui.sbClipperThreshold)),
        // Not read: a profile takes the control's output gain.
        micKey("ClipperOutGain", &P::clipperOutGain, [gain = ui.sbClipperOutGain](S, K) { return gain->value(); }),
    };
    const auto filter = [](int f, const char* what) { return numbered("Filter", f + 1, what); };
    // A single element of an array has no member pointer, so a function that returns a reference
    // to it is passed instead. It captures f by value because it runs after the loop has ended.
    for (int f = 0; f < Filters; ++f)
        k.append(micKey(filter(f, "Enable"), [f](auto& p) -> auto& { return p.filterEnable[size_t(f)]; }, is(false)));
    for (int f = 0; f < Filters; ++f)
        k.append(micKey(filter(f, "Type"), [f](auto& p) -> auto& { return p.filterType[size_t(f)]; },
                        index(int(FilterTypeDefault[f]), ui.*FilterType[f])));
    // A frequency outside the spin box's range moves to the nearest limit, while a quality or gain
    // outside it goes back to the filter's default.
    for (int f = 0; f < Filters; ++f)
        k.append(micKey(filter(f, "Freq"), [f](auto& p) -> auto& { return p.filterFreq[size_t(f)]; },
                        clampedTo(int(FilterFreqDefault[f]), ui.*FilterFreq[f])));
    for (int f = 0; f < Filters; ++f)
        k.append(micKey(filter(f, "Quality"), [f](auto& p) -> auto& { return p.filterQuality[size_t(f)]; },
                        rangeOf(FilterQualityDefault[f], ui.*FilterQuality[f])));
    for (int f = 0; f < Filters; ++f)
        k.append(micKey(filter(f, "Gain"), [f](auto& p) -> auto& { return p.filterGain[size_t(f)]; },
                        rangeOf(FilterGainDefault[f], ui.*FilterGain[f])));
    // The rotator's defaults of 340 and 7 also differ from the 200 and 18 of savedControls(). The
    // reverb numbers are read without a range, so any finite number is taken as it is.
    k += {
        micKey("RotatorEnable", &P::rotatorEnable, is(false)),
        micKey("RotatorFreq", &P::rotatorFreq, asInt(340)),
        micKey("RotatorTaps", &P::rotatorTaps, asInt(7)),
        micKey("ReverbEnable", &P::reverbEnable, is(false)),
        micKey("ReverbEchoVolume", &P::reverbMix, asDouble(0.3)),
        micKey("ReverbDelay", &P::reverbDelay, asDouble(0.5)),
        micKey("ReverbEarlyMix", &P::reverbEarlyMix, asDouble(0.5)),
        micKey("ReverbRoomSize", &P::reverbRoomSize, asDouble(0.5)),
        micKey("ReverbDensity", &P::reverbDensity, asDouble(0.5)),
        micKey("ReverbBandwidth", &P::reverbBand, asDouble(0.5)),
        micKey("ReverbDamping", &P::reverbDamping, asDouble(0.5)),
        micKey("ReverbDecay", &P::reverbDecay, asDouble(0.5)),
        micKey("ReverbOutGain", &P::reverbGain, asDouble(1.0)),
        micKey("EqualizerEnable", [](auto& p) -> auto& { return p.equalizer.enable; }, is(false)),
        // Read as an integer.
        micKey("EqualizerGain", [](auto& p) -> auto& { return p.equalizer.gain; }, clampedTo(0, ui.slParametricEqGain)),
    };
    // The equalizer's bands in physical values: gains in dB, frequencies in Hz, qualities as Q.
    const auto band = [](int b, const char* what) { return numbered("EqualizerBand", b + 1, what); };
    // The gain is read as a whole number and clamped to the band's slider; a missing key gives 0,
    // unless the slider's range excludes it.
    for (int b = 0; b < Bands; ++b)
        k.append(bandKey(band(b, "Gain"), &TxEqualizerProfile::bandGains, b, clampedTo(0, ui.*BandGain[b])));
    // A missing key gives the band's own default frequency. The limits are in Hz and do not depend
    // on the dial, so an unreadable value reads as 0 and ends up at 20.
    for (int b = 0; b < Bands; ++b)
        k.append(bandKey(band(b, "Freq"), &TxEqualizerProfile::bandFreqs, b, [b](S s, K key) {
            return std::clamp(asReadDouble(s, key, defaultEqualizerFreqs[size_t(b)]), 20.0, 20000.0);
        }));
    // Only the peak bands have a quality. The default of 2.0 equals the dial's reset position of
    // 200, and a number outside 0 to 30 gives that default.
    for (int b = 1; b < Bands - 1; ++b)
        k.append(bandKey(band(b, "Quality"), &TxEqualizerProfile::bandQualities, b,
                         [](S s, K key) { return inRange(s, key, 2.0, 0.0, 30.0); }));
    return k;
}

} // namespace txform

using namespace txform;

// The settings keys in table order, each with its settings default.
QVector<Transmitter::ControlKey> Transmitter::settingsKeys() const
{
    QVector<ControlKey> keys;
    for (const SavedControl& c : savedControls(ui))
        keys.append({c.key, c.control, c.fallback});
    return keys;
}

// The same keys and defaults as settingsKeys(), but ordered by read step. Code that applies the
// values in sequence needs this list when one group of controls has to be set before another.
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
