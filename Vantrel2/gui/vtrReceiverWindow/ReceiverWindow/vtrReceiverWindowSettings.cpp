/*
 * Saves and restores the state of one receiver window, and sets its translated captions. There are
 * two stored forms, each under the group "Receiver" plus trx: the full settings (writeSettings()
 * and readSettings()) and a smaller profile of what the controls show (saveProfile() and
 * loadProfile()). Numbers are read through range-checked helpers into tables and widgets. After a
 * full read, applyReadSettings() passes the result on to the controls and the Manager, partly
 * through single-shot timers. The counter profileLoads and the flag settingsRead let a profile
 * loaded in the meantime overrule those late steps.
 */
#include "vtrReceiverWindow.h"

#include "BandStack.h"
#include "BandWidget.h"
#include "CheckedConnect.h"
#include "DriveControl.h"
#include "Equalizer.h"
#include "EventLoopHelpers.h"
#include "FiltersWidgets.h"
#include "Manager.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "SMeter.h"
#include "Scale.h"
#include "Transmitter.h"
#include "ViewMediators.h"
#include "VtrSlider.h"
#include "sqlControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrVolumeControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

// One set of delays shared by the windows of this class; changing a value affects the timers and
// waits started from then on.
vtrReceiverWindow::SettingsDelays vtrReceiverWindow::settingsDelays;

namespace {

// numbered("RxBFreq", 3) gives "RxBFreq3". The stems are part of the stored format: a renamed stem
// makes existing values look missing, so their defaults apply.
QString numbered(const char* stem, int index)
{
    return QLatin1String(stem) + QString::number(index);
}

// numbered("RF_", 2, 5) gives "RF_2_5". The underscore between the numbers keeps pairs such as 1,
// 12 and 11, 2 from sharing a key.
QString numbered(const char* stem, int a, int b)
{
    return QLatin1String(stem) + QString::number(a) + QLatin1Char('_') + QString::number(b);
}

// A stored number: 'def' when the key is missing; 'fallback' when the value does not convert, is
// not finite or lies outside [low, high] (both ends in).
template<typename T>
T readNumber(QSettings* s, const QString& key, const QVariant& def, T low, T high, T fallback)
{
    // The default passes the same range check as a stored value. A caller can therefore give a
    // default outside the range, such as -1, to make a missing key end in 'fallback'.
    const QVariant v = s->value(key, def);
    bool ok = false;
    if constexpr (std::is_same_v<T, int>) {
        // Text such as "12.7" does not convert to an int and gives the fallback, so keys read this
        // way have to be written as whole numbers.
        const int value = v.toInt(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    } else if constexpr (std::is_same_v<T, qint64>) {
        const qint64 value = v.toLongLong(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    } else {
        const double value = v.toDouble(&ok);
        // The range is compared as double before the value is narrowed to T, so a number too large
        // for a float is rejected instead of being converted first.
        return ok && std::isfinite(value) && value >= double(low) && value <= double(high) ? T(value) : fallback;
    }
}

// A number within a spin box's or slider's own range; 'fallback' otherwise.
template<typename Control>
int readInRange(QSettings* s, const QString& key, const QVariant& def, const Control* control, int fallback)
{
    // The limits are those the control has at this moment, so its range must be set before the
    // settings are read.
    return readNumber<int>(s, key, def, control->minimum(), control->maximum(), fallback);
}

bool readBool(QSettings* s, const QString& key, bool def)
{
    // There is no fallback for odd content here: QVariant turns empty text, "0" and "false" into
    // false and other text into true.
    return s->value(key, def).toBool();
}

// The label in column 0 of the grid row that holds 'field'.
QLabel* rowLabel(QWidget* field)
{
    // A null field, a parent without a grid layout, or a field that is not a direct item of that
    // grid gives null, so callers have to test the result before using it.
    QWidget* holder = field ? field->parentWidget() : nullptr;
    auto* grid = holder ? qobject_cast<QGridLayout*>(holder->layout()) : nullptr;
    if (!grid)
        return nullptr;
    const int index = grid->indexOf(field);
    if (index < 0)
        return nullptr;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // Column 0 of the row may be empty or hold something other than a label; both cases also end
    // in null.
    QLayoutItem* item = grid->itemAtPosition(row, 0);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// lowest() is the most negative double, whereas min() would be the smallest positive one and would
// shut out zero and negative numbers.
constexpr double anyLow = std::numeric_limits<double>::lowest();
constexpr double anyHigh = std::numeric_limits<double>::max();

} // namespace

// ---- Writing ----

void vtrReceiverWindow::writeSettings(QSettings* settings)
{
    // The group stays open until endGroup() at the bottom. The parts called in between, from
    // equalizer to transmitter, write while it is open, so their keys must not clash with the ones
    // used here.
    settings->beginGroup(numbered("Receiver", int(trx)));
    equalizer->writeSettings(settings);
    if (!parentWidget())
        settings->setValue(numbered("geometry", int(trx)), geometry());

    // The version number 0 has to match the one given to restoreState(), which refuses a state
    // saved under another version.
    settings->setValue("WindowState", panoramaWindow->saveState(0));
    // The same table drives readSingleKeys(), so a setting added in singleKeys() is written and
    // read under one key. Entries whose condition is false are left out of the file.
    for (const SettingsKey& k : singleKeys())
        if (!k.when || k.when())
            settings->setValue(k.key, k.value());

    // The size of bandPanOffset sets how many entries are written. The other tables are read with
    // value(), which gives zero instead of failing when one of them is shorter.
    for (int b = 0; b < bandPanOffset.size(); ++b) {
        settings->setValue(numbered("panOffset", b), double(bandPanOffset[b]));
        settings->setValue(numbered("panScale", b), double(bandPanScale.value(b)));
        settings->setValue(numbered("zoomPos", b), bandZoomPos.value(b));
        settings->setValue(numbered("zoomScale", b), double(bandZoomScale.value(b)));
    }
    for (int b = 0; b < bandMode.size(); ++b) {
        // The centre and the filter offset are stored as one sum: a centre of 7100000 with an
        // offset of 1500 is written as 7101500. readBandTables() puts that sum back into
        // bandCenterFreq, so the tuned frequency is kept but not how it was split.
        settings->setValue(numbered("freqCenter", b), bandCenterFreq.value(b) + bandFilterAFreq.value(b));
        settings->setValue(numbered("mode", b), uint(bandMode[b]));
        settings->setValue(numbered("nb1", b), bandNb1.value(b));
        settings->setValue(numbered("nb2", b), bandNb2.value(b));
        settings->setValue(numbered("preamp", b), uint(bandPreamp.value(b)));
    }
    settings->setValue("preampLpf", uint(preamp));
    for (int b = 0; b < bandToneDrive.size(); ++b)
        settings->setValue(numbered("driveTone_band_", b), double(bandToneDrive[b]));
    // modAgcMode decides the number of modulations here, as it does in the matching loop of
    // readBandTables().
    for (int m = 0; m < modAgcMode.size(); ++m) {
        settings->setValue(numbered("apf", m), modApf.value(m));
        settings->setValue(numbered("anf", m), modAnf.value(m));
        settings->setValue(numbered("nr", m), modNr.value(m));
        settings->setValue(numbered("agcMode", m), modAgcMode[m]);
        settings->setValue(numbered("vfoStep", m), uint(modVfoStep.value(m)));
        settings->setValue(numbered("sql", m), modSql.value(m));
        settings->setValue(numbered("sqlLevel", m), modSqlLevel.value(m));
    }
    if (!modAgcMode.isEmpty())
        for (int b = 0; b < bandMode.size(); ++b)
            for (int m = 0; m < modAgcMode.size(); ++m) {
                // A band or modulation missing from the table yields the pair 0, 0 rather than an
                // out-of-range access.
                const QPair<double, double> edges = bandModeFilterEdges.value(b).value(m);
                settings->setValue(numbered("RF_", b, m), bandModeRf.value(b).value(m));
                settings->setValue(numbered("FilterId_", b, m), bandModeFilter.value(b).value(m));
                settings->setValue(numbered("FilterBandLow_", b, m), edges.first);
                settings->setValue(numbered("FilterBandHigh_", b, m), edges.second);
                // Cut to a whole number because it is read back as an int: 49.7 is stored as 49,
                // while the text "49.7" would not convert and would give the fallback of 50.
                settings->setValue(numbered("DriveBandMode_", b, m), int(bandModeDrive.value(b).value(m)));
            }

    settings->setValue("RxBEnable", buttonRx2->isChecked());
    settings->setValue("RxBTx", groupVfoTx->checkedId() != 0);
    // readVfoBAndGains() looks at "BandB" only when there are at least two VFO B frequencies, so
    // it is written under the same condition.
    if (vfoBBandFreq.size() >= 2)
        settings->setValue("BandB", groupGlobalBandVfoB->checkedId());
    for (int j = 0; j < vfoBBandFreq.size(); ++j)
        settings->setValue(numbered("RxBFreq", j), vfoBBandFreq[j]);
    settings->setValue("eqRxEnable", rxEqEnabled);
    for (int j = 0; j < rxEqValue.size(); ++j)
        settings->setValue(numbered("rxEqValue", j), rxEqValue[j]);
    for (int a = 0; a < txEqValue.size(); ++a)
        for (int c = 0; c < txEqValue[a].size(); ++c)
            settings->setValue(numbered("eqTxValues_", a, c), txEqValue[a][c]);
    // These are the gains that singleKeys() also stores as "MicValue_", here with a small m. Both
    // spellings are written; on reading, this one comes second and decides when it is present.
    for (int j = 0; j < micGainSliders.size(); ++j)
        settings->setValue(numbered("micValue_", j), micGainSliders[j]->value());

    const int t = int(trx);
    // The button is found by its object name and used directly, so a push button with exactly this
    // name must exist whenever settings are written or read.
    settings->setValue(numbered("EnableCTCSS", t), findChild<QPushButton*>("ButtonCTCSSEnable")->isChecked());
    settings->setValue(numbered("RxToneCTCSS", t), ctcssRxTone->currentIndex());
    settings->setValue(numbered("TxToneCTCSS", t), ctcssTxTone->currentIndex());
    settings->setValue(numbered("ToneCTCSS_Mode", t), groupCtcssMode->checkedId());
    settings->setValue(numbered("LevelCTCSS", t), spinBoxCtcssLevel->value());
    settings->setValue(numbered("EnableRPTR", t), buttonRptr->isChecked());
    settings->setValue(numbered("OffsetRPTR", t), spinBoxRptrShift->value());
    // The live repeater state is written, whereas reading fills rptrStateRead first and reaches
    // rptrState only through a delayed step.
    settings->setValue(numbered("readyRPTR", t), rptrState.pushed);
    settings->setValue(numbered("subRxRPTR", t), rptrState.subRx);
    settings->setValue(numbered("txRPTR", t), rptrState.txOnVfoA);
    settings->setValue(numbered("vfobRPTR", t), rptrState.vfoBFreq);
    settings->setValue(numbered("WfmStereo", t), buttonStereo->isChecked());

    panorama->writeSettings(settings);
    volumeControl->writeSettings(settings);
    bandStack->writeSettings(settings);
    transmitter->writeSettings(settings);
    settings->endGroup();
}

// ---- Reading ----

void vtrReceiverWindow::connectLevelSliders(bool connected)
{
    // Signals and slots are held as signature strings so that one loop can handle all the links.
    // Such strings are matched at run time only, so a renamed slot must be changed here too, odd
    // spellings included.
    struct Link
    {
        QObject* slider;
        const char* signal;
        const char* slot;
    };
    const Link links[] = {
        {sliderRf, SIGNAL(valueChanged(int)), SLOT(changeRf(int))},
        {sliderRf, SIGNAL(entered()), SLOT(enterRf())},
        {sliderRf, SIGNAL(leaved()), SLOT(leaeveRf())},
        {sliderDrive, SIGNAL(valueChanged(int)), SLOT(changeDrive(int))},
        {sliderDrive, SIGNAL(entered()), SLOT(enterDrive())},
        {sliderDrive, SIGNAL(leaved()), SLOT(leaeveDrive())},
        {sliderToneDrive, SIGNAL(valueChanged(int)), SLOT(changeToneDrive(int))},
        {sliderToneDrive, SIGNAL(entered()), SLOT(enterToneDrive())},
        {sliderToneDrive, SIGNAL(leaved()), SLOT(leaeveToneDrive())},
        {sliderCwSpeed, SIGNAL(valueChanged(int)), SLOT(changeSpeed(int))},
        {sliderCwSpeed, SIGNAL(entered()), SLOT(enterSpeed())},
        {sliderCwSpeed, SIGNAL(leaved()), SLOT(leaeveSpeed())},
    };
    for (const Link& link : links) {
        // Removing first keeps one connection however the slider was connected before.
        QObject::disconnect(link.slider, link.signal, this, link.slot);
        if (connected)
            CHECKED_CONNECT(link.slider, link.signal, this, link.slot);
    }
}

// The slider links are cut first, so that values set during the read do not run the slider slots
// on half-read state; applyReadSettings() restores them. Everything that needs the file happens
// between beginGroup() and endGroup(), and applying comes last, from members and widgets alone.
void vtrReceiverWindow::readSettings(QSettings* settings)
{
    connectLevelSliders(false);
    settings->beginGroup(numbered("Receiver", int(trx)));
    if (!parentWidget()) {
        // The present geometry is the default, so a missing key moves nothing. A stored value that
        // is not a rectangle converts to an invalid one and is skipped.
        const QRect rect = settings->value(numbered("geometry", int(trx)), geometry()).toRect();
        if (rect.isValid())
            setGeometry(rect);
    }
    panorama->readSettings(settings);
    // With no stored state the byte array is empty; restoreState() then fails and leaves the docks
    // and toolbars as they are.
    panoramaWindow->restoreState(settings->value("WindowState", QByteArray()).toByteArray(), 0);

    // This must come before readVfoBAndGains(), which takes the microphone slider positions set
    // here as the defaults for the second spelling of the gain keys.
    readSingleKeys(settings);
    readBandTables(settings);
    readVfoBAndGains(settings);
    readToneKeys(settings);

    volumeControl->readSettings(settings);
    bandStack->readSettings(settings);
    equalizer->readSettings(settings);
    if (trx == 0)
        transmitter->readSettings(settings);
    settings->endGroup();

    applyReadSettings();
}

// Builds the table of settings that have one key each. An entry holds the key, a function that
// gets the value to write, a function that reads and applies it, and optionally a condition for
// using the entry at all. Entries are read in table order. The functions hold this window and its
// widgets by pointer, so a table must not outlive the window; it is built afresh for each pass.
QVector<vtrReceiverWindow::SettingsKey> vtrReceiverWindow::singleKeys()
{
    // A check box or button, read with its default.
    const auto check = [](const char* key, QAbstractButton* button, bool def) {
        // setChecked() emits toggled() if the state changes, so slots connected to the button run
        // during the read.
        return SettingsKey{QLatin1String(key), [button] { return QVariant(button->isChecked()); },
                           [button, def](QSettings* s, const QString& k) { button->setChecked(readBool(s, k, def)); }};
    };
    // A spin box or slider, read within its own range, with its default and fallback.
    const auto number = [](const char* key, auto* box, int def, int fallback) {
        return SettingsKey{QLatin1String(key), [box] { return QVariant(box->value()); },
                           [box, def, fallback](QSettings* s, const QString& k) {
                               // 'def' serves a missing key and 'fallback' a bad value. For
                               // "cwSpeed" the default of -1 lies below any range that starts at 0
                               // or higher, so a missing key gives the middle of the slider: 25
                               // for a range of 5 to 45.
                               box->setValue(readInRange(s, k, def, box, fallback));
                           }};
    };
    const KeyerBoxes& kb = keyerBoxes;
    QVector<SettingsKey> keys{
        check("TxProcVisible", buttonTransmitter, false),
        {"currentBand", [this] { return QVariant(currentBand); },
         [this](QSettings* s, const QString& k) {
             // The upper limit is the number of bands, not one less, because the index after the
             // last amateur band is the general-coverage entry. With 11 bands, 0 to 11 are
             // accepted; without device functions only 0 is.
             const int bands = deviceFunctions ? amateurBandList.size() : 0;
             currentBand = readNumber<int>(s, k, 0, 0, bands, 0);
         }},
        {"driveValue", [this] { return QVariant(sliderDrive->value()); },
         [this](QSettings* s, const QString& k) {
             // driveValue takes the stored number in either case, but the slider follows only when
             // DriveControl reports sync.
             driveValue = readInRange(s, k, 50, sliderDrive, 50);
             if (DriveControl::instance()->sync())
                 sliderDrive->setValue(driveValue);
         }},
        {"driveToneValue", [this] { return QVariant(sliderToneDrive->value()); },
         [this](QSettings* s, const QString& k) {
             // A missing key gives 30, a bad value 50.
             const int toneDrive = readInRange(s, k, 30, sliderToneDrive, 50);
             if (DriveControl::instance()->sync())
                 sliderToneDrive->setValue(toneDrive);
         }},
        check("mute", buttonMuteRx, false),
        check("vox", buttonVox, false),
        {"eibi",
         [this] {
             // The options page may not exist. False is then written, and on reading the stored
             // value is dropped.
             const PanoramaOptions* page = options->panoramaOptions;
             return QVariant(page && page->ui->chbRenderEiBi->isChecked());
         },
         [this](QSettings* s, const QString& k) {
             const bool eibi = readBool(s, k, false);
             if (PanoramaOptions* page = options->panoramaOptions)
                 page->ui->chbRenderEiBi->setChecked(eibi);
         }},
        check("bin", buttonDspBin, false),
        check("apf", buttonDspApf, false),
        check("dse", buttonDspDse, false),
        check("RemainTrxAfterBT", burstToneRemainTx, false),
        number("RitOffset", spinBoxRitOffset, 0, 0),
        number("XitOffset", spinBoxXitOffset, 0, 0),
        check("RitEnable", buttonRit, false),
        check("XitEnable", buttonXit, false),
        number("cwSpeed", sliderCwSpeed, -1, (sliderCwSpeed->maximum() + sliderCwSpeed->minimum()) / 2),
        check("cwBreakIn", checkBoxBreakIn, true),
        number("cwBreakInValue", kb.breakInValue, 100, 100),
        number("cwPitch", kb.pitch, 700, 700),
        number("cwPttDelay", kb.pttDelay, 0, 0),
        number("cwDash", kb.dash, 300, 300),
        number("cwDot", kb.dot, 100, 100),
        number("cwPause", kb.pause, 100, 100),
        check("cwTypeB", kb.typeB, false),
        number("cwRamp", kb.ramp, 7, 7),
        check("cwIambic", kb.iambic, true),
        check("cwRevPaddle", kb.revPaddle, false),
        number("cwMakrosSpeed", macroSpeed, 30, 30),
        number("cwMakrosDelay", macroDelay, 50, 50),
        {"sqlState", [this] { return QVariant(buttonSql->isChecked()); },
         [this](QSettings* s, const QString& k) {
             // setChecked() signals only a change, so changedSql() is called outright to apply a
             // stored state that equals the present one.
             buttonSql->setChecked(readBool(s, k, false));
             changedSql(buttonSql->isChecked());
             // squelchControl keeps its own copy of the switch; it is brought into line and
             // redrawn only when it differs.
             if (squelchControl->sqlButton != buttonSql->isChecked()) {
                 squelchControl->sqlButton = buttonSql->isChecked();
                 squelchControl->refresh();
             }
         }},
        {"sqlValue", [this] { return QVariant(smeter->getSqlValue()); }, nullptr}, // written only
        number("burstToneFreq", burstToneFrequency, 1750, 1750),
        number("burstToneTimeout", burstToneTimeout, 800, 800),
        {"VAC", [this] { return QVariant(buttonVac->isChecked()); },
         [this](QSettings* s, const QString& k) { setStoredVac(readBool(s, k, false)); }},
        {"ShowOveloadAdc", [this] { return QVariant(smeter->showOverloadAction()->isChecked()); },
         [this](QSettings* s, const QString& k) { smeter->showOverloadAction()->setChecked(readBool(s, k, true)); }},
        {"extSM", [this] { return QVariant(smeter->showSMeterAction()->isChecked()); },
         [this](QSettings* s, const QString& k) { smeter->showSMeterAction()->setChecked(readBool(s, k, false)); }},
        check("IfMoveOnly", buttonMoveIfOnly, false),
        {"SMeterRxType", [this] { return QVariant(smeter->rxType()); },
         [this](QSettings* s, const QString& k) { smeter->SetRxType(readNumber<int>(s, k, 0, 0, 1, 0)); }},
        {"SMeterTxType", [this] { return QVariant(smeter->txType()); },
         [this](QSettings* s, const QString& k) { smeter->SetTxType(readNumber<int>(s, k, 1, 0, 1, 1)); }},
        // Floats go in as doubles: a float QVariant lands in the file as a binary variant.
        {"panOffsetTX", [this] { return QVariant(double(txPanOffset)); },
         [this](QSettings* s, const QString& k) { txPanOffset = readNumber<float>(s, k, 80.0, 0.0f, 220.0f, 80.0f); }},
        {"panScaleTX", [this] { return QVariant(double(txPanScale)); },
         [this](QSettings* s, const QString& k) { txPanScale = readNumber<float>(s, k, 80.0, 1.0f, 200.0f, 80.0f); }},
    };
    for (int j = 0; j < micGainSliders.size(); ++j) {
        VtrSlider* slider = micGainSliders[j];
        // The slider and index are captured by value because the functions run after this loop has
        // ended, when references to its variables would dangle.
        keys.append({numbered("MicValue_", j), [slider] { return QVariant(slider->value()); },
                     [slider, j](QSettings* s, const QString& k) {
                         const int value = readInRange(s, k, 0, slider, 0);
                         slider->setValue(value);
                         // The gain goes to MicSync as well as to the slider, under the same
                         // index, so the two agree after a read.
                         MicSync::instance()->setValue(uint(j), value);
                     }});
    }
    keys.append({"MicAgcEnable", [this] { return QVariant(micControl->agcAction()->isChecked()); },
                 [this](QSettings* s, const QString& k) { micControl->agcAction()->setChecked(readBool(s, k, true)); }});
    // The condition at the end of this entry leaves the key out of both writing and reading when
    // there are fewer than two microphone sliders, so the present choice then stays.
    keys.append({"CurrentMic", [this] { return QVariant(micControl->currentMic()); },
                 [this](QSettings* s, const QString& k) {
                     const int mic = readNumber<int>(s, k, 0, 0, micGainSliders.size() - 1, 0);
                     setMicId(trx, uint(mic));
                     MicSync::instance()->setCurrentIndex(uint(mic));
                 },
                 [this] { return micGainSliders.size() > 1; }});
    return keys;
}

void vtrReceiverWindow::readSingleKeys(QSettings* s)
{
    // An entry without a read function is written but not read back. Conditions are tested at this
    // moment, so what they depend on, such as the microphone sliders, must exist by now.
    for (const SettingsKey& k : singleKeys())
        if (k.read && (!k.when || k.when()))
            k.read(s, k.key);
}

// Read before the window is on screen, the switch only shows the stored state; openStoredVac()
// opens the cable later.
void vtrReceiverWindow::setStoredVac(bool on)
{
    // In a window already on screen the switch is set with its signals on, so the slots connected
    // to it act at once.
    if (window()->isVisible()) {
        buttonVac->setChecked(on);
        return;
    }
    // Blocks the button's signals until the function returns; otherwise setChecked(true) would run
    // the connected slots straight away.
    const QSignalBlocker quiet(buttonVac);
    buttonVac->setChecked(on);
    vacStored = on;
}

void vtrReceiverWindow::openStoredVac()
{
    // std::exchange() clears the mark as it reads it, so a stored state is acted on once, however
    // often this is called. A switch turned off in the meantime leaves the cable closed.
    if (!std::exchange(vacStored, false) || !buttonVac->isChecked())
        return;
    setVacEnable(true);
    switchVacChannel(true);
}

// Fills the tables per band, per modulation, and per band and modulation. Nothing is resized: the
// tables must have their final sizes beforehand, and keys for entries beyond a table's end are not
// read. Without device functions the limits are unknown and the tables stay as they are.
void vtrReceiverWindow::readBandTables(QSettings* s)
{
    if (!deviceFunctions)
        return;
    DeviceFunctionsAbstract* f = deviceFunctions;
    const int bands = amateurBandList.size();
    for (int j = 0; j < bands; ++j) {
        if (j < bandPanOffset.size())
            bandPanOffset[j] = readNumber<float>(s, numbered("panOffset", j), 140.0, 0.0f, 220.0f, 140.0f);
        if (j < bandPanScale.size())
            bandPanScale[j] = readNumber<float>(s, numbered("panScale", j), 80.0, 30.0f, 200.0f, 80.0f);
        // Each amateur band starts at zoom position 0 whatever the file holds; its zoom scale is
        // restored below.
        if (j < bandZoomPos.size())
            bandZoomPos[j] = 0;
        if (j < bandZoomScale.size())
            bandZoomScale[j] = readNumber<float>(s, numbered("zoomScale", j), 1.0, 1.0f, 32.0f, 1.0f);
    }

    const int modes = f->modulations().size();
    // This loop goes one step further than the one above: with 11 bands, indexes 0 to 10 are
    // amateur bands and 11 is the general-coverage entry.
    for (int i = 0; i <= bands; ++i) {
        if (i < bandCenterFreq.size()) {
            if (i < bands) {
                // A frequency outside its own band gives the middle of the band. The default is
                // checked too, so a missing key for a band from 7000000 to 7200000 gives 7100000,
                // because 1500000 is not within it.
                const double low = double(amateurBandList[i].lower);
                const double high = double(amateurBandList[i].upper);
                bandCenterFreq[i] = readNumber<double>(s, numbered("freqCenter", i), 1500000.0, low, high,
                                                       (low + high) * 0.5);
            } else {
                // The general-coverage entry takes any finite frequency.
                bandCenterFreq[i] = readNumber<double>(s, numbered("freqCenter", i), 1500000.0, anyLow, anyHigh,
                                                       bandCenterFreq[i]);
            }
        }
        // The entry's present value, cut to a whole number, is both default and fallback, so a
        // missing or bad key leaves the drive practically unchanged.
        if (i < bandToneDrive.size())
            bandToneDrive[i] = float(readInRange(s, numbered("driveTone_band_", i), int(bandToneDrive[i]),
                                                 sliderDrive, int(bandToneDrive[i])));
        if (i < bandMode.size()) {
            // The default depends on the band, with the general-coverage index passed as well. If
            // the device lists no modulations, the range is empty and this default is used.
            const int def = f->defaultModulation(uint(i));
            bandMode[i] = readNumber<int>(s, numbered("mode", i), def, 0, modes - 1, def);
        }
        if (i < bandNb1.size())
            bandNb1[i] = readBool(s, numbered("nb1", i), false);
        if (i < bandNb2.size())
            bandNb2[i] = readBool(s, numbered("nb2", i), false);
        // Stored as an index into preampNames(), so the device's own list sets the limit; an index
        // from a device with a longer list falls back to the default.
        if (i < bandPreamp.size())
            bandPreamp[i] = readNumber<int>(s, numbered("preamp", i), f->defaultPreampIndex(), 0,
                                            f->preampNames().size() - 1, f->defaultPreampIndex());
    }
    // One value for the window, apart from the bandPreamp entries above but with the same range
    // and default.
    preamp = readNumber<int>(s, "preampLpf", f->defaultPreampIndex(), 0, f->preampNames().size() - 1,
                             f->defaultPreampIndex());

    const int agcCount = f->agcNames().size();
    // modAgcMode sets the number of rounds; each of the other tables is checked against its own
    // size because it may be shorter.
    for (int j = 0; j < modAgcMode.size(); ++j) {
        if (j < modApf.size())
            modApf[j] = readBool(s, numbered("apf", j), false);
        if (j < modAnf.size())
            modAnf[j] = readBool(s, numbered("anf", j), false);
        if (j < modNr.size())
            modNr[j] = readBool(s, numbered("nr", j), false);
        const int agcDefault = f->defaultAgcMode(uint(j));
        modAgcMode[j] = readNumber<int>(s, numbered("agcMode", j), agcDefault, 0, agcCount - 1, agcDefault);
        if (j < modVfoStep.size())
            modVfoStep[j] = readNumber<int>(s, numbered("vfoStep", j), 3, 0, 20, 3);
        if (j < modSql.size())
            modSql[j] = readBool(s, numbered("sql", j), false);
        if (j < modSqlLevel.size()) {
            // Truncated toward zero only once it is known to be finite.
            bool ok = false;
            const double level = s->value(numbered("sqlLevel", j), -100.0).toDouble(&ok);
            const double whole = ok && std::isfinite(level) ? std::trunc(level) : -100.0;
            // The range is tested after truncation, so -140.5 becomes -140 and is kept, and -99.7
            // becomes -99. A level of -150 is out of range and gives -100.
            modSqlLevel[j] = whole >= -140.0 && whole <= 0.0 ? int(whole) : -100;
        }
    }

    // The loop covers the general-coverage entry as well as the amateur bands. bandModeFilter
    // bounds the bands; the other tables are checked one by one inside.
    for (int b = 0; b <= bands && b < bandModeFilter.size(); ++b)
        for (int m = 0; m < modes; ++m) {
            // The limit for the filter id is filterCount() itself: with a count of 10, ids 0 to 10
            // pass.
            const int filterDefault = f->defaultFilterId(uint(m));
            if (m < bandModeFilter[b].size())
                bandModeFilter[b][m] = readNumber<int>(s, numbered("FilterId_", b, m), filterDefault, 0,
                                                       f->filterCount(uint(m)), filterDefault);
            if (b < bandModeFilterEdges.size() && m < bandModeFilterEdges[b].size()) {
                // A missing or bad edge takes the edge of the modulation's default filter, not of
                // the filter id just read. The two edges are checked separately, so one bad value
                // does not discard the other.
                const DeviceFunctionsAbstract::Edges preset = f->filterEdges(uint(m), uint(filterDefault));
                const DeviceFunctionsAbstract::Edges limits = f->filterLimits(uint(m));
                bandModeFilterEdges[b][m].first = readNumber<double>(
                    s, numbered("FilterBandLow_", b, m), preset.first, limits.first, limits.second, preset.first);
                bandModeFilterEdges[b][m].second = readNumber<double>(
                    s, numbered("FilterBandHigh_", b, m), preset.second, limits.first, limits.second, preset.second);
            }
            if (b < bandModeDrive.size() && m < bandModeDrive[b].size())
                bandModeDrive[b][m] = float(readInRange(s, numbered("DriveBandMode_", b, m), 50.0, sliderDrive, 50));
            if (b < bandModeRf.size() && m < bandModeRf[b].size())
                bandModeRf[b][m] = readInRange(s, numbered("RF_", b, m), 100, sliderRf, 100);
        }
}

// Reads the VFO B frequencies, the equalizer levels and the second spelling of the microphone
// gains. The sub-receiver and split switches are only noted in members here; the buttons are not
// touched.
void vtrReceiverWindow::readVfoBAndGains(QSettings* s)
{
    const bool rxB = readBool(s, "RxBEnable", false);
    if (deviceFunctions)
        for (int j = 0; j < tuningRangeList.size(); ++j) {
            const double low = double(tuningRangeList[j].lower);
            const double high = double(tuningRangeList[j].upper);
            // 1.9 MHz where the range holds it, else the range's middle.
            const double fallback = 1900000.0 >= low && 1900000.0 <= high ? 1900000.0 : (low + high) * 0.5;
            // The default of -1 lies outside a tuning range, so a missing key also takes the
            // fallback: 1900000 for a range of 1800000 to 2000000, and 52000000 for 50000000 to
            // 54000000.
            const double value = readNumber<double>(s, numbered("RxBFreq", j), -1.0, low, high, fallback);
            // Existing entries are overwritten and further ones appended. Since j rises by one
            // each round, the list grows without gaps up to the number of tuning ranges.
            if (j < vfoBBandFreq.size())
                vfoBBandFreq[j] = value;
            else if (j == vfoBBandFreq.size())
                vfoBBandFreq << value;
        }
    // With one frequency there is no band to choose, so it goes straight to the panorama and the
    // scale. With two or more, the stored band decides, and with none nothing is applied.
    if (vfoBBandFreq.size() == 1) {
        panorama->setVfoB(vfoBBandFreq[0]);
        scaleVfoB->setFreq(vfoBBandFreq[0]);
        changedVfoB(vfoBBandFreq[0]);
    } else if (vfoBBandFreq.size() >= 2) {
        const int band = readNumber<int>(s, "BandB", 0, 0, vfoBBandFreq.size() - 1, 0);
        // writeSettings() stores the id of the checked button, while here the number is a position
        // in buttons(). Ids must therefore match the positions in that list.
        const QList<QAbstractButton*> buttons = groupGlobalBandVfoB->buttons();
        if (band < buttons.size())
            buttons[band]->setChecked(true);
        // Called directly because checking a button that is already checked emits no toggled()
        // signal.
        changedGlobalBandB(band);
    }
    rxEqEnabled = readBool(s, "eqRxEnable", false);
    // These two are kept as members for later use, and settingsRead marks them as valid.
    // loadProfile() clears that mark so that they do not override the profile's switches.
    settingsRxBTx = readBool(s, "RxBTx", false);
    settingsRxBEnable = rxB;
    settingsRead = true;
    // Equalizer levels run from -15 to 15 in the receive and transmit tables alike; anything else
    // becomes 0, not the nearest limit.
    for (int j = 0; j < rxEqValue.size(); ++j)
        rxEqValue[j] = readNumber<int>(s, numbered("rxEqValue", j), 0, -15, 15, 0);
    for (int a = 0; a < txEqValue.size(); ++a)
        for (int c = 0; c < txEqValue[a].size(); ++c)
            txEqValue[a][c] = readNumber<int>(s, numbered("eqTxValues_", a, c), 0, -15, 15, 0);
    // A file holding only the first spelling keeps its gains.
    MicSync* micSync = MicSync::instance();
    for (int j = 0; j < micGainSliders.size(); ++j) {
        // The default is the slider's position, already set from "MicValue_" by readSingleKeys().
        // If that was 20 and this key is missing, the gain stays 20; a bad value gives 0.
        const int value = readInRange(s, numbered("micValue_", j), micGainSliders[j]->value(), micGainSliders[j], 0);
        micGainSliders[j]->setValue(value);
        micSync->setValue(uint(j), value);
    }
}

// The keys here carry the receiver number although the group already does, as in
// "Receiver1/RxToneCTCSS1". The spelling must match writeSettings().
void vtrReceiverWindow::readToneKeys(QSettings* s)
{
    const int t = int(trx);
    findChild<QPushButton*>("ButtonCTCSSEnable")->setChecked(readBool(s, numbered("EnableCTCSS", t), false));
    ctcssRxTone->setCurrentIndex(readNumber<int>(s, numbered("RxToneCTCSS", t), 1, 0, ctcssRxTone->count() - 1, 0));
    ctcssTxTone->setCurrentIndex(readNumber<int>(s, numbered("TxToneCTCSS", t), 0, 0, ctcssTxTone->count() - 1, 0));
    // The ids 0, 1 and 2 stand for RX / TX, RX Only and TX Only, as captioned in retranslate().
    // button() returns null for an id the group does not hold.
    if (QAbstractButton* mode = groupCtcssMode->button(readNumber<int>(s, numbered("ToneCTCSS_Mode", t), 0, 0, 2, 0)))
        mode->setChecked(true);
    spinBoxCtcssLevel->setValue(readNumber<int>(s, numbered("LevelCTCSS", t), 15, 10, 100, 15));

    // With the link cut, setChecked() cannot run setRPTR() itself. The explicit call below then
    // runs it once with the stored state, whether or not that state changed, and the link is put
    // back afterwards.
    QObject::disconnect(buttonRptr, SIGNAL(toggled(bool)), this, SLOT(setRPTR(bool)));
    buttonRptr->setChecked(readBool(s, numbered("EnableRPTR", t), false));
    setRPTR(buttonRptr->isChecked());
    CHECKED_CONNECT(buttonRptr, SIGNAL(toggled(bool)), this, SLOT(setRPTR(bool)));
    // Kept apart from the live rptrState, which takes these values in the delayed step started by
    // applyReadSettings().
    rptrStateRead.pushed = readBool(s, numbered("readyRPTR", t), false);
    rptrStateRead.subRx = readBool(s, numbered("subRxRPTR", t), false);
    rptrStateRead.txOnVfoA = readBool(s, numbered("txRPTR", t), true);
    // The spin box shows kHz, so the default is a shift of 600 kHz downwards. Minimum and maximum
    // come from the box itself.
    spinBoxRptrShift->setValue(readNumber<double>(s, numbered("OffsetRPTR", t), -600.0, spinBoxRptrShift->minimum(),
                                                  spinBoxRptrShift->maximum(), -600.0));
    rptrStateRead.vfoBFreq = readNumber<double>(s, numbered("vfobRPTR", t), 1800000.0, anyLow, anyHigh, 1800000.0);
    buttonStereo->setChecked(readBool(s, numbered("WfmStereo", t), false));
}

// Second half of readSettings(), run after the settings group is closed. It needs currentBand and
// the tables filled, and it leaves several steps to timers, so the window is not fully settled
// when this returns.
void vtrReceiverWindow::applyReadSettings()
{
    // This runs while the level sliders are still unlinked, so slider values set on the way do not
    // reach their change slots; the links come back a few lines below.
    changedBand(currentBand, false);
    equalizer->setRxEqEnable(rxEqEnabled);
    buttonRxEqEnable->setChecked(rxEqEnabled);
    labelRf->setText(tr("RF:"));
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(tr("Drive:"));
    buttonSpeed->setText(tr("Speed:"));
    connectLevelSliders(true);
    // The band index may lie beyond tables that are short or empty, in which case the filter is
    // left alone.
    if (currentBand >= 0 && currentBand < bandMode.size() && currentBand < bandModeFilter.size())
        changedFilter2(bandModeFilter[currentBand].value(bandMode[currentBand]));
    guiUpdateTimer.start(settingsDelays.guiUpdate);

    Manager* m = theManager();
    // The offsets are sent outright because a spin box emits no signal when the stored value
    // equals the one it already shows.
    m->setRitOffset(trx, spinBoxRitOffset->value());
    m->setXitOffset(trx, spinBoxXitOffset->value());
    // The slider's percentage becomes a fraction: 30 is passed as 0.3.
    m->setToneDrive(trx, sliderToneDrive->value() / 100.0);

    // Deferred steps run only while the window lives (the window is their context).
    // A profile loaded before they run wins: its band and switches are not taken back.
    const quint64 loads = profileLoads;
    // The count is captured by value and compared when the timer fires. If it was 0 here and a
    // profile load has made it 1, the repeater state is only copied and the controls are not
    // updated.
    QTimer::singleShot(settingsDelays.rptrCopy, this, [this, loads] {
        if (loads == profileLoads)
            updateReadedSettingsRPTR();
        else
            rptrState = rptrStateRead;
    });
    QTimer::singleShot(settingsDelays.initStates, this, [this] { initStates(); });
    // The timer cannot fire before control returns to the event loop, so the flag is set by the
    // time initStates() runs.
    initInProgress = true;
    labelStackIcon->setText(QString::number(bandStack->currentPosition(bandWidget->checkedId())));
    onAntSwUpdate();
    QTimer::singleShot(settingsDelays.bandStackStart, this, [this] { bandStackTimer->start(); });
    // A device without a transmitter gets no transmitter panel or buttons. The button is also
    // unchecked, since the settings just read may have switched it on.
    if (deviceFunctions && deviceFunctions->transmitterCount() == 0) {
        transmitter->hide();
        buttonTransmitter->setChecked(false);
        buttonTransmitter->hide();
        buttonTransmitterMenu->hide();
    }
    leaeveRf();
    // The frequency is taken from the scale when the timer fires, not now, so a change made in
    // between is carried over to the panorama.
    QTimer::singleShot(settingsDelays.vfoBAlign, this,
                       [this] { panorama->setVfoB(double(scaleVfoB->frequency())); });
    // Fetches the mediator's present choices and applies them by calling the slots directly,
    // without waiting for a change to be signalled.
    onVisibleCwControls(trxControlViewMediator->visibleCwControls());
    onLockControlsInTx(trxControlViewMediator->lockControlsInTx());
}

// ---- Profiles ----

void vtrReceiverWindow::saveProfile(QSettings* settings)
{
    // The profile uses the same group name as writeSettings() but its own keys. Some differ only
    // in case, such as "Mute" and "mute" or "BIN" and "bin", so the two forms should not share one
    // store: a backend that ignores case, like the Windows registry, would mix them up.
    const PanoramaOptions* page = options->panoramaOptions;
    settings->beginGroup(numbered("Receiver", int(trx)));
    settings->setValue("Mixer", buttonMixer->isChecked());
    settings->setValue("Equalizer", buttonEq->isChecked());
    settings->setValue("SQL", buttonSql->isChecked());
    settings->setValue("Mute", buttonMuteRx->isChecked());
    settings->setValue("VOX", buttonVox->isChecked());
    settings->setValue("BreakIn", buttonBreakInEnable->isChecked());
    settings->setValue("COMP", transmitter->ui.chbCompressorEnable->isChecked());
    settings->setValue("EiBi", page && page->ui->chbRenderEiBi->isChecked());
    settings->setValue("SMeter", smeter->showSMeterAction()->isChecked());
    settings->setValue("Modulation", int(modulationWidget->modulation()));
    settings->setValue("R.EQ", buttonRxEqEnable->isChecked());
    settings->setValue("T.EQ", buttonTxEqEnable->isChecked());
    settings->setValue("BIN", buttonDspBin->isChecked());
    settings->setValue("NR", buttonDspNr->isChecked());
    settings->setValue("ANF", buttonDspAnf->isChecked());
    settings->setValue("APF", buttonDspApf->isChecked());
    settings->setValue("DSE", buttonDspDse->isChecked());
    settings->setValue("NB1", buttonDspNb1->isChecked());
    settings->setValue("NB2", buttonDspNb2->isChecked());
    settings->setValue("SubRX", buttonRx2->isChecked());
    settings->setValue("Split", buttonVfoBTx->isChecked());
    double low = 0.0, high = 0.0;
    // Fills low and high by reference; both are 0 beforehand, which is what gets stored if the
    // call leaves them alone.
    panorama->FilterAFreq(low, high);
    settings->setValue("Filter", filtersWidget->currentFilter());
    settings->setValue("FilterLow", low);
    settings->setValue("FilterHigh", high);
    settings->setValue("CompValue", transmitter->ui.sbCompressorRatio->value());
    settings->setValue("CompThreshold", transmitter->ui.sbCompressorThreshold->value());
    settings->setValue("Drive", sliderDrive->value());
    // loadProfile() compares this count with its own number of sliders and restores the microphone
    // part only when they match.
    settings->setValue("MicCount", micGainSliders.size());
    for (int j = 0; j < micGainSliders.size(); ++j)
        settings->setValue(numbered("Mic", j), micGainSliders[j]->value());
    settings->setValue("MicID", micControl->currentMic());
    volumeControl->writeProfile(settings);
    const int t = int(trx);
    // The enable key ends in the receiver number, and the levels in that number plus the position,
    // such as "RX_EQ0_3".
    settings->setValue(numbered("RX_EQ_ENABLE", t), equalizer->chbRxEnable->isChecked());
    const QList<int> levels = equalizer->rxLevels();
    for (int i = 0; i < levels.size(); ++i)
        settings->setValue(numbered("RX_EQ", t, i), levels[i]);
    settings->setValue("State", panoramaWindow->saveState(0));
    if (!parentWidget()) {
        // An opaque block from saveGeometry(), to be read by restoreGeometry(). It is not
        // interchangeable with the plain rectangle that writeSettings() stores.
        settings->setValue("geometry", saveGeometry());
        settings->setValue("FullScreen", buttonFullScreen->isChecked());
        settings->setValue("visible", isVisible());
    }
    settings->endGroup();
}

// Loads in two halves with a wait between them: first the switches and the mode, then levels,
// layout and visibility. The event loop runs during the wait, so the settings object must stay
// alive until this returns, and callers must expect that other events were handled, including the
// closing of this window.
void vtrReceiverWindow::loadProfile(QSettings* settings)
{
    // Raising the counter does two things: delayed steps started earlier see that a profile has
    // been loaded, and an older load still waiting sees that it is out of date.
    const quint64 load = ++profileLoads;
    // The start's deferred steps must not bring back what the settings file held: the state push
    // leaves the switches as they are, and the mode is applied here, not by the update timer (its
    // re-application would take the profile's split off).
    settingsRead = false;
    guiUpdateTimer.stop();
    const QString group = numbered("Receiver", int(trx));
    settings->beginGroup(group);
    auto check = [settings](QAbstractButton* button, const char* key) {
        // The present state is the default, so a profile without the key leaves the button
        // unchanged. The other reads in this function follow the same rule.
        button->setChecked(readBool(settings, key, button->isChecked()));
    };
    check(buttonMixer, "Mixer");
    check(buttonEq, "Equalizer");
    check(buttonMuteRx, "Mute");
    check(buttonVox, "VOX");
    check(buttonBreakInEnable, "BreakIn");
    check(transmitter->ui.chbCompressorEnable, "COMP");
    if (PanoramaOptions* page = options->panoramaOptions)
        check(page->ui->chbRenderEiBi, "EiBi");
    QAction* extMeterAction = smeter->showSMeterAction();
    extMeterAction->setChecked(readBool(settings, "SMeter", extMeterAction->isChecked()));
    const int current = int(modulationWidget->modulation());
    // The mode goes ahead of the switches below, so that the profile's values are set on top of
    // whatever changing the mode does to them. A number outside 0 to 10 keeps the current mode.
    changedMode(readNumber<int>(settings, "Modulation", current, 0, 10, current));
    for (const auto& [button, key] : {std::pair<QAbstractButton*, const char*>{buttonSql, "SQL"},
                                      {buttonRxEqEnable, "R.EQ"}, {buttonTxEqEnable, "T.EQ"},
                                      {buttonDspBin, "BIN"}, {buttonDspNr, "NR"}, {buttonDspAnf, "ANF"},
                                      {buttonDspApf, "APF"}, {buttonDspDse, "DSE"}, {buttonDspNb1, "NB1"},
                                      {buttonDspNb2, "NB2"}, {buttonRx2, "SubRX"}})
        check(button, key);
    // Only remembered here. It is applied as the last receiver step, after the mode has been set
    // for the second time.
    const bool split = readBool(settings, "Split", buttonVfoBTx->isChecked());
    // The group must be closed before the wait. Otherwise another window loading from the same
    // settings object in the meantime would open its group inside this one, as in
    // "Receiver0/Receiver1".
    settings->endGroup();

    // The wait runs the event loop: the window may be closed, or a newer load begin, meanwhile.
    const QPointer<vtrReceiverWindow> alive(this);
    waitWithEventLoop(settingsDelays.profileWait);
    // The pointer is tested first because profileLoads is a member and must not be read once the
    // window is gone. If this load is number 1 and a newer one has made the counter 2, this one
    // stops and leaves the rest to the newer.
    if (!alive || load != profileLoads)
        return;

    settings->beginGroup(group);
    sliderDrive->setValue(readInRange(settings, "Drive", sliderDrive->value(), sliderDrive, sliderDrive->value()));
    // The full int range is allowed because only equality matters, and a missing key gives -1,
    // which no list size equals. A profile saved with two microphones leaves the gains and the
    // choice alone in a window with three.
    if (readNumber<int>(settings, "MicCount", -1, INT_MIN, INT_MAX, -1) == micGainSliders.size()) {
        MicSync* micSync = MicSync::instance();
        for (int j = 0; j < micGainSliders.size(); ++j) {
            VtrSlider* slider = micGainSliders[j];
            const int value = readInRange(settings, numbered("Mic", j), slider->value(), slider, slider->value());
            slider->setValue(value);
            micSync->setValue(uint(j), value);
        }
        const int mic = micControl->currentMic();
        micControl->setCurrentMic(readNumber<int>(settings, "MicID", mic, 0, micGainSliders.size() - 1, mic));
    }
    volumeControl->readProfile(settings);
    const int t = int(trx);
    // Starting from the present levels fixes the number of entries: missing or bad keys keep their
    // level, and surplus keys in the profile are not read.
    QList<int> levels = equalizer->rxLevels();
    for (int i = 0; i < levels.size(); ++i)
        levels[i] = readNumber<int>(settings, numbered("RX_EQ", t, i), levels[i], -15, 15, levels[i]);
    equalizer->setRxEqValue(levels);
    const bool eqEnabled = readBool(settings, numbered("RX_EQ_ENABLE", t), equalizer->chbRxEnable->isChecked());
    // Called directly, since setting the check box signals nothing when its state is already the
    // same.
    changedRxEqEnable(eqEnabled);
    equalizer->chbRxEnable->setChecked(eqEnabled);
    panoramaWindow->restoreState(settings->value("State", QByteArray()).toByteArray(), 0);
    if (!parentWidget()) {
        // A missing key falls back to the geometry the window has now. Visibility comes last, so a
        // hidden window appears with its place and full-screen state already set.
        restoreGeometry(settings->value("geometry", saveGeometry()).toByteArray());
        check(buttonFullScreen, "FullScreen");
        setVisible(readBool(settings, "visible", isVisible()));
    }
    settings->endGroup();

    changedMode(int(modulationWidget->modulation()));
    // Must follow changedMode(), because applying the mode again would take the split off.
    theManager()->setSplit(trx, split);
    if (PanoramaOptions* page = options->panoramaOptions)
        if (page->ui->chbDisplay4K->isChecked())
            widgetBandModeTools->setFixedHeight(32);
}

// ---- Captions ----

void vtrReceiverWindow::retranslate()
{
    // The text belongs to the "NumPad" translation context, so tr() of this class would not find
    // it. The source string is the lookup key and must match the translation files letter for
    // letter.
    if (auto* edit = numPad ? numPad->findChild<QLineEdit*>() : nullptr)
        edit->setPlaceholderText(QCoreApplication::translate("NumPad", "Enter fequency"));
    // Both buttons carry the same object name, so they can be told apart only by their order in
    // the result. Unless exactly two are found, the tool tips are left alone.
    const QList<QPushButton*> lineOut = findChildren<QPushButton*>("ButtonLineout");
    if (lineOut.size() == 2) {
        lineOut[1]->setToolTip(tr("On/Off line out to sound card"));
        lineOut[0]->setToolTip(tr("On/Off line out to wave file"));
    }
    buttonBreakInEnable->setText(tr("BreakIn"));
    // This caption has no member or name of its own here, so it is reached through the grid row of
    // its check box.
    if (QLabel* remain = rowLabel(burstToneRemainTx))
        remain->setText(tr("Remain in TX:"));

    // The tables below hold source texts, not translations. QT_TR_NOOP only marks them for the
    // translation tools; tr() is called in apply on each run, so a change of language takes effect
    // although the tables are static.
    struct Caption
    {
        const char* name;
        const char* text;
        const char* tip;
    };
    // Captions and tool tips of named controls; null leaves that text alone.
    static const Caption captions[] = {
        {"ButtonMox", QT_TR_NOOP("MOX"), QT_TR_NOOP("On/Off transmit mode")},
        {"ButtonTone", QT_TR_NOOP("Tune"), QT_TR_NOOP("On/Off carrier in transmit mode")},
        {"ButtonEq", QT_TR_NOOP("EQ"), QT_TR_NOOP("Open equalizer")},
        {"ButtonMixer", QT_TR_NOOP("Mixer"), QT_TR_NOOP("Mixer")},
        {"ButtonVac", QT_TR_NOOP("VAC"), QT_TR_NOOP("On/Off Virtual Audio Cable")},
        {"ButtonSql", QT_TR_NOOP("SQL"), QT_TR_NOOP("On/Off squelch")},
        {"ButtonMuteRx", QT_TR_NOOP("Mute"), QT_TR_NOOP("On/Off volume")},
        {"ButtonVox", QT_TR_NOOP("VOX"), QT_TR_NOOP("On/Off Voice Operated exchange")},
        {"ButtonIQ", QT_TR_NOOP("IQ"), QT_TR_NOOP("On/Off IQ-channels recorder")},
        {"ButtonVoicePlay", nullptr, QT_TR_NOOP("Play voice from recorder")},
        {"ButtonVoiceRec", nullptr, QT_TR_NOOP("Record voice")},
        {"SliderRf", nullptr, QT_TR_NOOP("AGC level control")},
        {"SliderDrive", nullptr, QT_TR_NOOP("Output power control")},
        {"SliderToneDrive", nullptr, QT_TR_NOOP("Output power control in Tone mode")},
        {"ButtonMic", QT_TR_NOOP("Mic"), QT_TR_NOOP("Microphone menu")},
        {"ButtonTransmitter", nullptr, QT_TR_NOOP("Transmitter signal processing")},
    };
    static const Caption captions2[] = {
        {"ButtonSpeed", QT_TR_NOOP("Speed:"), QT_TR_NOOP("Sets the CW Speed in WPM")},
        {"LabelRf", QT_TR_NOOP("RF:"), nullptr},
        {"LabelDrive", QT_TR_NOOP("Drive:"), nullptr},
        {"LabelToneDrive", QT_TR_NOOP("Tune:"), nullptr},
        {"LabelAgc", QT_TR_NOOP("AGC:"), nullptr},
        {"LabelVfoStep", QT_TR_NOOP("Step:"), nullptr},
        {"ButtonDspBin", QT_TR_NOOP("BIN"), QT_TR_NOOP("Binaural audio effect")},
        {"ButtonDspNr", QT_TR_NOOP("NR"), QT_TR_NOOP("Noise Reducer")},
        {"ButtonDspNb1", QT_TR_NOOP("NB1"), QT_TR_NOOP("Noise Blanker 1")},
        {"ButtonDspNb2", QT_TR_NOOP("NB2"), QT_TR_NOOP("Noise Blanker 2")},
        {"ButtonDspAnf", QT_TR_NOOP("ANF"), QT_TR_NOOP("Automatic Notch Filter")},
        {"ButtonDspApf", QT_TR_NOOP("APF"), QT_TR_NOOP("Audio Peak Filter For SSB/CW")},
        {"ButtonDspDse", QT_TR_NOOP("DSE"), QT_TR_NOOP("Digital Surround Effect For CW")},
        {"ButtonVfoAToVfoB", QT_TR_NOOP("A->B"), QT_TR_NOOP("Set frequency from VFOA to VFOB")},
        {"ButtonVfoAFromVfoB", QT_TR_NOOP("B->A"), QT_TR_NOOP("Set frequency from VFOB to VFOA")},
        {"ButtonVfoAReplaceVfoB", QT_TR_NOOP("B<->A"), QT_TR_NOOP("Change frequency between VFOB and VFOA")},
        {"ButtonLockAll", QT_TR_NOOP("LOCK"), QT_TR_NOOP("Lock DDS frequency tuning")},
        {"ButtonRx2", QT_TR_NOOP("SubRX"), QT_TR_NOOP("Sub-receiver")},
    };
    static const Caption captions3[] = {
        {"ButtonMoveIfOnly", QT_TR_NOOP("IF"), nullptr},
        {"ButtonAddToMem", QT_TR_NOOP("SAVE"), QT_TR_NOOP("Save frequency in memory cell")},
        {"ButtonNumPad", QT_TR_NOOP("SET"), QT_TR_NOOP("Set new frequency manually")},
        {"ButtonRxEqEnable", QT_TR_NOOP("R.EQ"), QT_TR_NOOP("On/Off equalizer in RX mode")},
        {"ButtonTxEqEnable", QT_TR_NOOP("T.EQ"), QT_TR_NOOP("On/Off equalizer in TX mode")},
        {"ButtonRit", QT_TR_NOOP("RIT"), QT_TR_NOOP("On/Off RIT")},
        {"ButtonRitReset", QT_TR_NOOP("Reset"), nullptr},
        {"LabelRitOffset", QT_TR_NOOP("Rit offset:"), nullptr},
        {"ButtonXit", QT_TR_NOOP("XIT"), QT_TR_NOOP("On/Off XIT")},
        {"ButtonXitReset", QT_TR_NOOP("Reset"), nullptr},
        {"LabelXitOffset", QT_TR_NOOP("Xit offset:"), nullptr},
        {"ButtonCTCSSEnable", QT_TR_NOOP("CTCSS"), nullptr},
        {"ButtonRPTREnable", QT_TR_NOOP("RPTR"), nullptr},
    };
    auto apply = [this](const Caption& c) {
        // Widgets are looked up by object name, and a name that is not found is skipped without
        // notice. Renaming a widget therefore means changing its entry here, or its caption stops
        // following the language.
        QWidget* w = findChild<QWidget*>(QLatin1String(c.name));
        if (!w)
            return;
        if (c.text) {
            // Only buttons and labels take a text; for another kind of widget, such as a slider,
            // just the tool tip is used.
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(tr(c.text));
            else if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(tr(c.text));
        }
        if (c.tip)
            w->setToolTip(tr(c.tip));
    };
    for (const Caption& c : captions)
        apply(c);
    // The number of microphone sliders varies, so they are reached through their list instead of
    // by name.
    for (VtrSlider* slider : qAsConst(micGainSliders))
        slider->setToolTip(tr("Microphone gain"));
    for (const Caption& c : captions2)
        apply(c);
    buttonVfoATx->setText(tr("TX"));
    buttonVfoATx->setToolTip(tr("Use VFOA in transmit mode"));
    for (const Caption& c : captions3) {
        if (qstrcmp(c.name, "ButtonAddToMem") == 0) {
            buttonVfoBTx->setText(tr("TX"));
            buttonVfoBTx->setToolTip(tr("Use VFOB in transmit mode"));
        }
        apply(c);
    }

    labelRptrShift->setText(tr("Shift:"));
    const char* const toneLabels[] = {QT_TR_NOOP("Timeout:"), QT_TR_NOOP("Frequency:"), QT_TR_NOOP("Deviation:")};
    // Labels and texts are paired by position, so burstToneLabels must hold timeout, frequency and
    // deviation in that order. A shorter or longer list is handled.
    for (int i = 0; i < burstToneLabels.size() && i < 3; ++i)
        burstToneLabels[i]->setText(tr(toneLabels[i]));
    const std::pair<QWidget*, const char*> ctcssRows[] = {{ctcssRxTone, QT_TR_NOOP("RX Tone (Hz):")},
                                                          {ctcssTxTone, QT_TR_NOOP("TX Tone (Hz):")},
                                                          {spinBoxCtcssLevel, QT_TR_NOOP("CTCSS Level:")}};
    for (const auto& [field, text] : ctcssRows)
        if (QLabel* label = rowLabel(field))
            label->setText(tr(text));
    // The ids are the values stored under "ToneCTCSS_Mode", so giving a caption another id would
    // change the meaning of existing settings.
    const std::pair<int, const char*> modes[] = {
        {1, QT_TR_NOOP("RX Only")}, {2, QT_TR_NOOP("TX Only")}, {0, QT_TR_NOOP("RX / TX")}};
    for (const auto& [id, text] : modes)
        if (QAbstractButton* button = groupCtcssMode->button(id))
            button->setText(tr(text));

    // Here the leading space is part of the string to translate, while further down it is added
    // outside tr(). " Hz" and "Hz" are thus two separate entries in the translation files.
    spinBoxRitOffset->setSuffix(tr(" Hz"));
    spinBoxXitOffset->setSuffix(tr(" Hz"));
    burstToneTimeout->setSuffix(QLatin1Char(' ') + tr("ms"));
    burstToneFrequency->setSuffix(QLatin1Char(' ') + tr("Hz"));
    burstToneDeviation->setSuffix(QLatin1Char(' ') + tr("Hz"));
    spinBoxRptrShift->setSuffix(QLatin1Char(' ') + tr("kHz"));

    scaleVfoA->retranslate();
    scaleVfoB->retranslate();
}
