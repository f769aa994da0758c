// Storing and restoring the options page: the controls are the settings.
#include "Options.h"

#include "DefaultAddress.h"

#include <QSettings>

#include <cmath>
#include <vector>

namespace {

// How a key's stored value is converted, tested and put into its control.
enum class Kind {
    Check,      // QCheckBox, any value converts
    Int,        // QSpinBox, range tested
    Slider,     // QSlider, range tested
    Double,     // QDoubleSpinBox, range tested
    HangTime,   // QSpinBox read as a double: range tested, then truncated
    Truncated,  // QSpinBox read as a double: truncated, then range tested
    Index,      // QComboBox item index
    Address,    // the address field
    PortName,   // QComboBox chosen by its exact item text, stored as Latin-1 bytes
    WriteOnly,  // QCheckBox stored but not restored
};

// One stored setting and the control that holds it. The kind selects the static_cast used on the
// control, so it must match the widget's real class; a wrong pairing compiles but is undefined
// behaviour when read or written.
struct Key
{
    QString name;
    Kind kind;
    QWidget *control;
    // Goes through the same conversion and range test as a stored value, so it has to lie within
    // the control's range to take effect.
    QVariant byDefault;  // when the key is missing
    QVariant fallback;   // when the stored value fails conversion or test
    bool inProfile;
};

// Rows in reading order. A serial key input's port, mode and lines come before its enable flag
// (turning the flag on opens the port shown), and the external-control switch before its bands.
std::vector<Key> keyTable(const Ui_Options &ui, const QWidget *page)
{
    std::vector<Key> keys;
    // Room for all rows without reallocation: 68 single rows, 13 x 7 = 91 receive boxes, 12 x 7 =
    // 84 transmit boxes and 22 rows after them make 265.
    keys.reserve(270);
    const auto add = [&keys](const char *name, Kind kind, QWidget *control, const QVariant &byDefault,
                             bool inProfile, const QVariant &fallback = {}) {
        // A row given no fallback uses its default for both cases; an invalid QVariant marks the
        // argument as left out.
        keys.push_back({QLatin1String(name), kind, control, byDefault,
                        fallback.isValid() ? fallback : byDefault, inProfile});
    };
    // The connection rows are not part of a profile, so loading one does not point the page at
    // another radio or change its sample rate.
    add("ip_addr", Kind::Address, ui.leSdrAddr, marlet2::defaultDeviceAddressText(), false);
    add("port", Kind::Int, ui.sbPort, int(marlet2::kDefaultCommandPort), false);
    add("sample_rate", Kind::Index, ui.cbSampleRate, 0, false);
    add("disableAudio", Kind::Check, ui.chbSoundOut, false, true);
    add("rxLpf", Kind::Check, ui.chbLpf, true, true);
    add("rxLpfAuto", Kind::Check, ui.chbAuto, false, true);
    add("vhfLna", Kind::Check, ui.cbVhfLna, false, true);
    add("pllEnable", Kind::Check, ui.chbPll, false, true);
    add("lowLatencyMon", Kind::Check, ui.chbLowLatencyMon, true, false);
    // Default and fallback differ here: a missing key gives 2.2, while a stored value that is no
    // number or out of range gives 2.4.
    add("agc_long_Attack", Kind::Double, ui.sbDspRxAgcAttackLong, 2.2, true, 2.4);
    add("agc_long_Decay", Kind::Double, ui.sbDspRxAgcDecayLong, 750.0, true);
    add("agc_long_hangTime", Kind::HangTime, ui.sbDspRxAgcHangTimeLong, 750, true);
    add("agc_slow_Attack", Kind::Double, ui.sbDspRxAgcAttackSlow, 2.0, true);
    add("agc_slow_Decay", Kind::Double, ui.sbDspRxAgcDecaySlow, 500.0, true);
    add("agc_slow_hangTime", Kind::HangTime, ui.sbDspRxAgcHangTimeSlow, 500, true);
    add("agc_med_Attack", Kind::Double, ui.sbDspRxAgcAttackMed, 1.5, true);
    add("agc_med_Decay", Kind::Double, ui.sbDspRxAgcDecayMed, 250.0, true);
    add("agc_med_hangTime", Kind::HangTime, ui.sbDspRxAgcHangTimeMed, 250, true);
    add("agc_fast_Attack", Kind::Double, ui.sbDspRxAgcAttackFast, 1.2, true);
    add("agc_fast_Decay", Kind::Double, ui.sbDspRxAgcDecayFast, 100.0, true);
    add("agc_fast_hangTime", Kind::HangTime, ui.sbDspRxAgcHangTimeFast, 100, true);
    // Again two values: 2.2 when the key is missing, 2.0 when it is unusable.
    add("agc_user_Attack", Kind::Double, ui.sbDspRxAgcAttack_User, 2.2, true, 2.0);
    add("agc_user_Decay", Kind::Double, ui.sbDspRxAgcDecay_User, 1000.0, true);
    add("agc_user_hangTime", Kind::HangTime, ui.sbDspRxAgcHangTime_User, 1000, true);
    add("dsp_nr_taps", Kind::Int, ui.sbDspRxNrTaps, 98, true);
    add("dsp_nr_delay", Kind::Int, ui.sbDspRxNrDelay, 20, true);
    add("dsp_nr_rate", Kind::Double, ui.sbDspRxNrGain, 0.0001, true);
    add("dsp_nr_leak", Kind::Double, ui.sbDspRxNrLeak, 0.00002, true);
    add("dsp_anf_taps", Kind::Int, ui.sbDspRxAnfTaps, 65, true);
    add("dsp_anf_delay", Kind::Int, ui.sbDspRxAnfDelay, 64, true);
    add("dsp_anf_rate", Kind::Double, ui.sbDspRxAnfGain, 0.0007, true);
    add("dsp_anf_leak", Kind::Double, ui.sbDspRxAnfLeak, 0.00001, true);
    add("dsp_nb1_thr", Kind::Double, ui.sbDspRxNb1Threshold, 2.65, true);
    add("dsp_nb2_thr", Kind::Double, ui.sbDspRxNb2Threshold, 2.48, true);
    // From here to dsp_wfm_usa the rows belong to the full settings only, and a profile neither
    // stores nor changes them.
    add("dsp_apf_gain", Kind::Int, ui.sbDspApfSupression, 30, false);
    add("dsp_apf_quolity", Kind::Int, ui.sbDspApfQuality, 5, false);
    add("dsp_ssb_apf_gain", Kind::Int, ui.sbDspSsbApfSupression, 12, false);
    add("dsp_ssb_apf_quolity", Kind::Double, ui.sbDspSsbApfQuality, 1.0, false);
    add("dsp_ssb_apf_freq", Kind::Int, ui.sbDspSsbApfFreq, 500, false);
    add("dsp_dse_taps", Kind::Int, ui.sbDspDseQuality, 140, false);
    add("dsp_dse_swap", Kind::Check, ui.chbDspDseSwap, false, false);
    add("dsp_wfm_usa", Kind::Check, ui.chbDspWfmUsa, false, false);
    add("dsp_39kHz_filterTaps_Ssb", Kind::Int, ui.sbDsp39kHzFilterTapsSSB, 1537, true);
    add("dsp_39kHz_filterTaps_Am", Kind::Int, ui.sbDsp39kHzFilterTapsAM, 1537, true);
    add("dsp_39kHz_filterTaps_Dig", Kind::Int, ui.sbDsp39kHzFilterTapsDIG, 1537, true);
    add("dsp_39kHz_filterTaps_Cw", Kind::Int, ui.sbDsp39kHzFilterTapsCW, 1537, true);
    add("dsp_tx_filterTaps_Ssb", Kind::Int, ui.sbDspTxFilterTapsSSB, 1537, true);
    add("dsp_tx_filterTaps_Am", Kind::Int, ui.sbDspTxFilterTapsAM, 1537, true);
    add("dsp_tx_filterTaps_Dig", Kind::Int, ui.sbDspTxFilterTapsDIG, 1537, true);
    add("tx_Ssb_Band_low", Kind::Int, ui.sbDspTxSsbFreqLow, 60, true);
    add("tx_Ssb_Band_high", Kind::Int, ui.sbDspTxSsbFreqHigh, 3000, true);
    add("tx_digl_Band_low", Kind::Int, ui.sbDspTxDiglFreqLow, 60, true);
    add("tx_digl_Band_high", Kind::Int, ui.sbDspTxDiglFreqHigh, 3000, true);
    add("digl_offset", Kind::Int, ui.sbDspDiglOffset, 2200, true);
    add("tx_digu_Band_low", Kind::Int, ui.sbDspTxDiguFreqLow, 60, true);
    add("tx_digu_Band_high", Kind::Int, ui.sbDspTxDiguFreqHigh, 3000, true);
    add("digu_offset", Kind::Int, ui.sbDspDiguOffset, 1500, true);
    add("tx_nfm_diviation", Kind::Int, ui.sbDspTxNfmFreqDiviation, 6250, true);
    add("tx_nfm_high", Kind::Int, ui.sbDspTxNfmFreqBand, 8500, true);
    add("tx_am_Band_high", Kind::Int, ui.sbDspTxAmDsbFreqBand, 3000, true);
    add("tx_time_RxToTx", Kind::Int, ui.sbTxTimeDelayRxToTx, 0, true);
    add("tx_time_TxToRx", Kind::Int, ui.sbTxTimeDelayTxToRx, 0, true);
    add("tx_synch_digl", Kind::Check, ui.chbSynchDigl, true, true);
    add("tx_synch_digu", Kind::Check, ui.chbSynchDigu, true, true);
    add("enable_pa_in_tone", Kind::Check, ui.chbEnablePaInTone, true, true);
    add("tx_voice_vol", Kind::Int, ui.sbVoiceVolumeInTx, 0, true);
    add("swr_threasholld", Kind::Double, ui.sbSwrThreshold, 3.5, false);
    // Setting this box enables or disables both band groups through the page's connections. The
    // boxes inside can be set from code either way.
    add("ExtCtrlEnable", Kind::Check, ui.chbExtCtrlEnable, false, true);

    // Receive bands with the general-coverage row, then transmit bands without it; within a
    // band the line seven comes first.
    static const char *const bands[] = {"160", "80", "60", "40", "30", "20", "17", "15", "12", "10", "6", "2", "Gen"};
    static const int lines[] = {7, 1, 2, 3, 4, 5, 6};
    const auto addBands = [&](const QString &key, const QString &box, int bandCount) {
        for (int b = 0; b < bandCount; ++b) {
            for (int n : lines) {
                const QString suffix = QLatin1String(bands[b]) + QLatin1Char('_') + QString::number(n);
                // Found at run time by object name, at any depth below the page. Renaming a box in
                // the form therefore still compiles but breaks its row here.
                auto *check = page->findChild<QCheckBox *>(box + suffix);
                Q_ASSERT(check);
                keys.push_back({key + suffix, Kind::Check, check, false, false, true});
            }
        }
    };
    addBands(QStringLiteral("ExtCtrlRxEnable"), QStringLiteral("chbExtCtrlRx"), 13);
    // Twelve bands stop just short of "Gen", so that entry must remain the last one in the list.
    addBands(QStringLiteral("ExtCtrlTxEnable"), QStringLiteral("chbExtCtrlTx"), 12);

    const QByteArray none;
    add("PortName_Additional", Kind::PortName, ui.cbPortNameAdd, none, true);
    add("DashDotModeAdditional", Kind::Index, ui.cbDashDotMode, 0, true);
    add("PortName_Secondary", Kind::PortName, ui.cbPortNameSecond, none, true);
    add("PttLineSecondary", Kind::Index, ui.cbPttLine, 0, true);
    add("KeyLineSecondary", Kind::Index, ui.cbKeyLine, 0, true);
    // Checking this box also locks the port and mode boxes restored just above.
    add("EnableAdditionalKey", Kind::Check, ui.chbEnableAddKey, false, true);
    add("EnableSecondaryKey", Kind::Check, ui.chbEnableSecondKey, false, true);
    add("PortName_Additional2", Kind::PortName, ui.cbPortNameAdd_2, none, true);
    add("DashDotModeAdditional2", Kind::Index, ui.cbDashDotMode_2, 0, true);
    add("PortName_Secondary2", Kind::PortName, ui.cbPortNameSecond_2, none, true);
    add("PttLineSecondary2", Kind::Index, ui.cbPttLine_2, 0, true);
    add("KeyLineSecondary2", Kind::Index, ui.cbKeyLine_2, 0, true);
    add("EnableAdditionalKey2", Kind::Check, ui.chbEnableAddKey_2, false, true);
    add("EnableSecondaryKey2", Kind::Check, ui.chbEnableSecondKey_2, false, true);
    // VOX stays off at every start and through a profile load, whatever was stored.
    add("VoxEnable", Kind::WriteOnly, ui.chbVoxEnable, false, true);
    // The threshold sliders have no rows of their own. When a box changes its value, the page
    // moves the slider along: -50.0 puts it at -50.
    add("VoxThreshold", Kind::Double, ui.sbVoxThresholdMicPC, -50.0, true);
    add("VoxThreshold1", Kind::Double, ui.sbVoxThresholdMic1, -30.0, true);
    add("VoxThreshold2", Kind::Double, ui.sbVoxThresholdMic2, -40.0, true);
    add("VoxTimeoutToRx", Kind::Truncated, ui.sbVoxTimeouToRX, 500, true);
    add("Predistorter", Kind::WriteOnly, ui.chbPredistorter, false, false);
    // Stored as the raw slider position, in ten-thousandths of the figure in the label: 5100
    // stands for 0.5100.
    add("PredistorterA", Kind::Slider, ui.hsPredistorterAlpha, 5100, false);
    add("PredistorterB", Kind::Int, ui.sbPredistorterPow, 11, false);
    return keys;
}

// Both ends count as inside. Taking doubles lets a large stored number be rejected before it is
// cast to int, where it might not fit.
bool inRange(double value, double min, double max)
{
    return value >= min && value <= max;  // false for NaN
}

// Groups the caller's settings under "Marlet2" for the length of one operation.
class Group
{
public:
    // Groups nest, so if the caller has already opened one, the keys land in "Marlet2" below it.
    // The object needs a name at the point of use; an unnamed temporary would close the group
    // again at once.
    explicit Group(QSettings *settings)
        : m_settings(settings)
    {
        m_settings->beginGroup(QStringLiteral("Marlet2"));
    }
    ~Group() { m_settings->endGroup(); }
    // A copy would call endGroup a second time and close a group that belongs to the caller.
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

private:
    QSettings *m_settings;
};

} // namespace

void Options::writeSettings(QSettings *settings)
{
    write(settings, KeySet::Full);
}

void Options::readSettings(QSettings *settings)
{
    read(settings, KeySet::Full);
}

// Leaves out 16 of the 265 rows. Keys of those rows already present in the given settings are not
// removed.
void Options::writeProfile(QSettings *settings)
{
    write(settings, KeySet::Profile);
}

void Options::readProfile(QSettings *settings)
{
    read(settings, KeySet::Profile);
}

void Options::write(QSettings *settings, KeySet set)
{
    // Opened before the first access, because the table holds key names relative to the group.
    const Group group(settings);
    // The table is built afresh for each operation from the page's current widgets, and nothing of
    // it is kept afterwards.
    for (const Key &key : keyTable(ui, this)) {
        if (set == KeySet::Profile && !key.inProfile)
            continue;
        QVariant value;
        switch (key.kind) {
        case Kind::Check:
        // Stored like any other check box; the difference lies only in read, which passes over it.
        case Kind::WriteOnly:
            value = static_cast<QCheckBox *>(key.control)->isChecked();
            break;
        case Kind::Int:
        // All three are whole numbers in the box. They are told apart only when read, where two of
        // them also accept fractions.
        case Kind::HangTime:
        case Kind::Truncated:
            value = static_cast<QSpinBox *>(key.control)->value();
            break;
        case Kind::Slider:
            value = static_cast<QSlider *>(key.control)->value();
            break;
        case Kind::Double:
            value = static_cast<QDoubleSpinBox *>(key.control)->value();
            break;
        case Kind::Index:
            // This is -1 when nothing is selected. A full read turns that into entry 0, and a
            // profile read ignores it.
            value = static_cast<QComboBox *>(key.control)->currentIndex();
            break;
        case Kind::Address:
            value = static_cast<QLineEdit *>(key.control)->text();
            break;
        case Kind::PortName:
            // The name is stored instead of the index, so the choice still finds its port when the
            // list has a different order later.
            value = static_cast<QComboBox *>(key.control)->currentText().toLatin1();
            break;
        }
        settings->setValue(key.name, value);
    }
}

// Every control is set through its ordinary setter, key by key, so whatever follows a control
// acts on its new value before the next key is read. A full read puts the default in place of a
// missing key and the fallback in place of an unusable value; a profile read leaves the control
// as it is in both cases.
void Options::read(QSettings *settings, KeySet set)
{
    const bool full = set == KeySet::Full;
    const Group group(settings);
    for (const Key &key : keyTable(ui, this)) {
        // The profile flag is tested on reading too, so a key outside the profile set is ignored
        // even if the settings contain it.
        if (!full && !key.inProfile)
            continue;
        // The control keeps its present state; not even the default is applied to it.
        if (key.kind == Kind::WriteOnly)
            continue;
        const bool present = settings->contains(key.name);
        if (!full && !present)
            continue;
        // In a profile read a missing key has been skipped by now, so the default can be used only
        // in a full read.
        const QVariant stored = present ? settings->value(key.name) : key.byDefault;
        bool ok = false;
        switch (key.kind) {
        case Kind::Check:
            // toBool accepts anything: the texts "0" and "false" give false, other non-empty text
            // gives true. That is why this kind has no fallback branch.
            static_cast<QCheckBox *>(key.control)->setChecked(stored.toBool());
            break;
        case Kind::Int: {
            auto *box = static_cast<QSpinBox *>(key.control);
            const int value = stored.toInt(&ok);
            // The box would limit a value by itself, but then a far too large number would end up
            // as the maximum. Testing first gives the fallback instead, or no change for a
            // profile. Text such as "12.5" fails toInt and takes the same way.
            if (ok && value >= box->minimum() && value <= box->maximum())
                box->setValue(value);
            else if (full)
                box->setValue(key.fallback.toInt());
            break;
        }
        case Kind::Slider: {
            auto *slider = static_cast<QSlider *>(key.control);
            const int value = stored.toInt(&ok);
            if (ok && value >= slider->minimum() && value <= slider->maximum())
                slider->setValue(value);
            else if (full)
                slider->setValue(key.fallback.toInt());
            break;
        }
        case Kind::Double: {
            auto *box = static_cast<QDoubleSpinBox *>(key.control);
            // Text that spells NaN can convert successfully; the range test is what turns it away.
            const double value = stored.toDouble(&ok);
            if (ok && inRange(value, box->minimum(), box->maximum()))
                box->setValue(value);
            else if (full)
                box->setValue(key.fallback.toDouble());
            break;
        }
        case Kind::HangTime:
        case Kind::Truncated: {
            auto *box = static_cast<QSpinBox *>(key.control);
            double value = stored.toDouble(&ok);
            // The order of cutting and testing decides at the edges. With a range of 0 to 1000, a
            // stored 1000.5 becomes 1000 and is accepted for Truncated, but is out of range for
            // HangTime. NaN stays NaN and fails either way.
            if (key.kind == Kind::Truncated)
                value = std::trunc(value);
            if (ok && inRange(value, box->minimum(), box->maximum()))
                box->setValue(static_cast<int>(value));  // in range, so truncation toward zero is exact
            else if (full)
                box->setValue(key.fallback.toInt());
            break;
        }
        case Kind::Index: {
            auto *box = static_cast<QComboBox *>(key.control);
            const int index = stored.toInt(&ok);
            // The list may be shorter than when the index was stored, so it is checked against the
            // present count. The reset below is always entry 0, which is also the default of every
            // Index row.
            if (ok && index >= 0 && index < box->count())
                box->setCurrentIndex(index);
            else if (full)
                box->setCurrentIndex(0);
            break;
        }
        case Kind::Address: {
            // Only four decimal parts 0 to 255 make an address; the field holds nothing else.
            const QHostAddress address = marlet2::deviceAddressOrDefault(stored.toString());
            // An unusable text becomes the default address without a test for a full read; the
            // only row of this kind is outside the profile set. The changed field also updates the
            // address in the device menu.
            static_cast<QLineEdit *>(key.control)->setText(address.toString());
            break;
        }
        case Kind::PortName: {
            auto *box = static_cast<QComboBox *>(key.control);
            const int index = box->findText(QString::fromLatin1(stored.toByteArray()),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
            // A port that is not in the list now leaves the box as it is, in a full read as well;
            // the row's fallback is not used for this kind.
            if (index >= 0)
                box->setCurrentIndex(index);
            break;
        }
        // Already passed over at the top of the loop; the case keeps the switch covering every
        // kind.
        case Kind::WriteOnly:
            break;
        }
    }
    // Only a full read restores the slider, as its row is outside the profile set. The default
    // 5100 shows as "Alpha:0.5100"; the divisor is a double to keep the decimals.
    if (full) {
        ui.lbPredistorterAlpha->setText(QLatin1String("Alpha:")
                                        + QString::number(ui.hsPredistorterAlpha->value() / 10000.0, 'f', 4));
    }
}
