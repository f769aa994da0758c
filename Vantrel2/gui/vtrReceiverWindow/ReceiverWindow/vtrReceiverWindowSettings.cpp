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

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

vtrReceiverWindow::SettingsDelays vtrReceiverWindow::settingsDelays;

namespace {

QString numbered(const char* stem, int index)
{
    return QLatin1String(stem) + QString::number(index);
}

QString numbered(const char* stem, int a, int b)
{
    return QLatin1String(stem) + QString::number(a) + QLatin1Char('_') + QString::number(b);
}

// A stored number: 'def' when the key is missing; 'fallback' when the value does not convert, is
// not finite or lies outside [low, high] (both ends in).
template<typename T>
T readNumber(QSettings* s, const QString& key, const QVariant& def, T low, T high, T fallback)
{
    const QVariant v = s->value(key, def);
    bool ok = false;
    if constexpr (std::is_same_v<T, int>) {
        const int value = v.toInt(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    } else if constexpr (std::is_same_v<T, qint64>) {
        const qint64 value = v.toLongLong(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    } else {
        const double value = v.toDouble(&ok);
        return ok && std::isfinite(value) && value >= double(low) && value <= double(high) ? T(value) : fallback;
    }
}

// A number within a spin box's or slider's own range; 'fallback' otherwise.
template<typename Control>
int readInRange(QSettings* s, const QString& key, const QVariant& def, const Control* control, int fallback)
{
    return readNumber<int>(s, key, def, control->minimum(), control->maximum(), fallback);
}

bool readBool(QSettings* s, const QString& key, bool def)
{
    return s->value(key, def).toBool();
}

// The label in column 0 of the grid row that holds 'field'.
QLabel* rowLabel(QWidget* field)
{
    QWidget* holder = field ? field->parentWidget() : nullptr;
    auto* grid = holder ? qobject_cast<QGridLayout*>(holder->layout()) : nullptr;
    if (!grid)
        return nullptr;
    const int index = grid->indexOf(field);
    if (index < 0)
        return nullptr;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QLayoutItem* item = grid->itemAtPosition(row, 0);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

constexpr double anyLow = std::numeric_limits<double>::lowest();
constexpr double anyHigh = std::numeric_limits<double>::max();

} // namespace

// ---- Writing ----

void vtrReceiverWindow::writeSettings(QSettings* settings)
{
    settings->beginGroup(numbered("Receiver", int(trx)));
    equalizer->writeSettings(settings);
    if (!parentWidget())
        settings->setValue(numbered("geometry", int(trx)), geometry());

    settings->setValue("WindowState", panoramaWindow->saveState(0));
    writeKeys(settings, settingsKeys());

    panorama->writeSettings(settings);
    volumeControl->writeSettings(settings);
    bandStack->writeSettings(settings);
    transmitter->writeSettings(settings);
    settings->endGroup();
}

// ---- Reading ----

void vtrReceiverWindow::connectLevelSliders(bool connected)
{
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

void vtrReceiverWindow::readSettings(QSettings* settings)
{
    connectLevelSliders(false);
    settings->beginGroup(numbered("Receiver", int(trx)));
    if (!parentWidget()) {
        const QRect rect = settings->value(numbered("geometry", int(trx)), geometry()).toRect();
        if (rect.isValid())
            setGeometry(rect);
    }
    panorama->readSettings(settings);
    panoramaWindow->restoreState(settings->value("WindowState", QByteArray()).toByteArray(), 0);

    readKeys(settings, settingsKeys());

    volumeControl->readSettings(settings);
    bandStack->readSettings(settings);
    equalizer->readSettings(settings);
    if (trx == 0)
        transmitter->readSettings(settings);
    settings->endGroup();

    applyReadSettings();
}

SettingsKeys vtrReceiverWindow::settingsKeys()
{
    return singleKeys() + bandKeys() + vfoBAndGainKeys() + toneKeys();
}

SettingsKeys vtrReceiverWindow::singleKeys()
{
    // A check box or button, read with its default.
    const auto check = [](const char* key, QAbstractButton* button, bool def) {
        return SettingsKey{QLatin1String(key), [button] { return QVariant(button->isChecked()); },
                           [button, def](QSettings* s, const QString& k) { button->setChecked(readBool(s, k, def)); }};
    };
    // A spin box or slider, read within its own range, with its default and fallback.
    const auto number = [](const char* key, auto* box, int def, int fallback) {
        return SettingsKey{QLatin1String(key), [box] { return QVariant(box->value()); },
                           [box, def, fallback](QSettings* s, const QString& k) {
                               box->setValue(readInRange(s, k, def, box, fallback));
                           }};
    };
    const KeyerBoxes& kb = keyerBoxes;
    SettingsKeys keys{
        check("TxProcVisible", buttonTransmitter, false),
        {"currentBand", [this] { return QVariant(currentBand); },
         [this](QSettings* s, const QString& k) {
             const int bands = deviceFunctions ? amateurBandList.size() : 0;
             currentBand = readNumber<int>(s, k, 0, 0, bands, 0);
         }},
        {"driveValue", [this] { return QVariant(sliderDrive->value()); },
         [this](QSettings* s, const QString& k) {
             driveValue = readInRange(s, k, 50, sliderDrive, 50);
             if (DriveControl::instance()->sync())
                 sliderDrive->setValue(driveValue);
         }},
        {"driveToneValue", [this] { return QVariant(sliderToneDrive->value()); },
         [this](QSettings* s, const QString& k) {
             const int toneDrive = readInRange(s, k, 30, sliderToneDrive, 50);
             if (DriveControl::instance()->sync())
                 sliderToneDrive->setValue(toneDrive);
         }},
        check("mute", buttonMuteRx, false),
        check("vox", buttonVox, false),
        {"eibi",
         [this] {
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
             buttonSql->setChecked(readBool(s, k, false));
             changedSql(buttonSql->isChecked());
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
        keys.append({numbered("MicValue_", j), [slider] { return QVariant(slider->value()); },
                     [slider, j](QSettings* s, const QString& k) {
                         const int value = readInRange(s, k, 0, slider, 0);
                         slider->setValue(value);
                         MicSync::instance()->setValue(uint(j), value);
                     }});
    }
    keys.append({"MicAgcEnable", [this] { return QVariant(micControl->agcAction()->isChecked()); },
                 [this](QSettings* s, const QString& k) { micControl->agcAction()->setChecked(readBool(s, k, true)); }});
    keys.append({"CurrentMic", [this] { return QVariant(micControl->currentMic()); },
                 [this](QSettings* s, const QString& k) {
                     const int mic = readNumber<int>(s, k, 0, 0, micGainSliders.size() - 1, 0);
                     setMicId(trx, uint(mic));
                     MicSync::instance()->setCurrentIndex(uint(mic));
                 },
                 [this] { return micGainSliders.size() > 1; }});
    return keys;
}

// Read before the window is on screen, the switch only shows the stored state; openStoredVac()
// opens the cable later.
void vtrReceiverWindow::setStoredVac(bool on)
{
    if (window()->isVisible()) {
        buttonVac->setChecked(on);
        return;
    }
    const QSignalBlocker quiet(buttonVac);
    buttonVac->setChecked(on);
    vacStored = on;
}

void vtrReceiverWindow::openStoredVac()
{
    if (!std::exchange(vacStored, false) || !buttonVac->isChecked())
        return;
    setVacEnable(true);
    switchVacChannel(true);
}

// The per-band and per-modulation tables. A family is written over the size of its table, and
// read, with a radio, over the radio's amateur bands (the pan and zoom keys) or its band entries,
// the general-coverage entry N included (the others).
SettingsKeys vtrReceiverWindow::bandKeys()
{
    SettingsKeys keys;
    DeviceFunctionsAbstract* const f = deviceFunctions;
    const int bands = amateurBandList.size();
    const int amateur = f ? bands : 0;
    const int entries = f ? bands + 1 : 0;
    const int modes = f ? f->modulations().size() : 0;

    for (int j = 0; j < std::max(bandPanOffset.size(), amateur); ++j) {
        const bool written = j < bandPanOffset.size();
        const bool read = j < amateur;
        // Floats go in as doubles: a float QVariant lands in the file as a binary variant.
        addKey(keys, numbered("panOffset", j), written, [this, j] { return QVariant(double(bandPanOffset[j])); },
               read && j < bandPanOffset.size(), [this, j](QSettings* s, const QString& k) {
                   bandPanOffset[j] = readNumber<float>(s, k, 140.0, 0.0f, 220.0f, 140.0f);
               });
        addKey(keys, numbered("panScale", j), written, [this, j] { return QVariant(double(bandPanScale.value(j))); },
               read && j < bandPanScale.size(), [this, j](QSettings* s, const QString& k) {
                   bandPanScale[j] = readNumber<float>(s, k, 80.0, 30.0f, 200.0f, 80.0f);
               });
        // The stored position is not read: every band opens at zoom position 0.
        addKey(keys, numbered("zoomPos", j), written, [this, j] { return QVariant(bandZoomPos.value(j)); },
               read && j < bandZoomPos.size(), [this, j](QSettings*, const QString&) { bandZoomPos[j] = 0; });
        addKey(keys, numbered("zoomScale", j), written, [this, j] { return QVariant(double(bandZoomScale.value(j))); },
               read && j < bandZoomScale.size(), [this, j](QSettings* s, const QString& k) {
                   bandZoomScale[j] = readNumber<float>(s, k, 1.0, 1.0f, 32.0f, 1.0f);
               });
    }

    for (int i = 0; i < std::max({bandMode.size(), bandToneDrive.size(), entries}); ++i) {
        const bool written = i < bandMode.size();
        const bool read = i < entries;
        addKey(keys, numbered("freqCenter", i), written,
               [this, i] { return QVariant(bandCenterFreq.value(i) + bandFilterAFreq.value(i)); },
               read && i < bandCenterFreq.size(), [this, i, bands](QSettings* s, const QString& k) {
                   if (i < bands) {
                       const double low = double(amateurBandList[i].lower);
                       const double high = double(amateurBandList[i].upper);
                       bandCenterFreq[i] = readNumber<double>(s, k, 1500000.0, low, high, (low + high) * 0.5);
                   } else {
                       // The general-coverage entry takes any finite frequency.
                       bandCenterFreq[i] = readNumber<double>(s, k, 1500000.0, anyLow, anyHigh, bandCenterFreq[i]);
                   }
               });
        addKey(keys, numbered("driveTone_band_", i), i < bandToneDrive.size(),
               [this, i] { return QVariant(double(bandToneDrive[i])); }, read && i < bandToneDrive.size(),
               [this, i](QSettings* s, const QString& k) {
                   bandToneDrive[i] =
                       float(readInRange(s, k, int(bandToneDrive[i]), sliderDrive, int(bandToneDrive[i])));
               });
        addKey(keys, numbered("mode", i), written, [this, i] { return QVariant(uint(bandMode[i])); },
               read && i < bandMode.size(), [this, f, i, modes](QSettings* s, const QString& k) {
                   const int def = f->defaultModulation(uint(i));
                   bandMode[i] = readNumber<int>(s, k, def, 0, modes - 1, def);
               });
        addKey(keys, numbered("nb1", i), written, [this, i] { return QVariant(bandNb1.value(i)); },
               read && i < bandNb1.size(),
               [this, i](QSettings* s, const QString& k) { bandNb1[i] = readBool(s, k, false); });
        addKey(keys, numbered("nb2", i), written, [this, i] { return QVariant(bandNb2.value(i)); },
               read && i < bandNb2.size(),
               [this, i](QSettings* s, const QString& k) { bandNb2[i] = readBool(s, k, false); });
        addKey(keys, numbered("preamp", i), written, [this, i] { return QVariant(uint(bandPreamp.value(i))); },
               read && i < bandPreamp.size(), [this, f, i](QSettings* s, const QString& k) {
                   bandPreamp[i] = readNumber<int>(s, k, f->defaultPreampIndex(), 0, f->preampNames().size() - 1,
                                                   f->defaultPreampIndex());
               });
    }
    addKey(keys, "preampLpf", true, [this] { return QVariant(uint(preamp)); }, f != nullptr,
           [this, f](QSettings* s, const QString& k) {
               preamp = readNumber<int>(s, k, f->defaultPreampIndex(), 0, f->preampNames().size() - 1,
                                        f->defaultPreampIndex());
           });

    const int agcCount = f ? f->agcNames().size() : 0;
    for (int j = 0; j < modAgcMode.size(); ++j) {
        const bool read = f != nullptr;
        addKey(keys, numbered("apf", j), true, [this, j] { return QVariant(modApf.value(j)); },
               read && j < modApf.size(),
               [this, j](QSettings* s, const QString& k) { modApf[j] = readBool(s, k, false); });
        addKey(keys, numbered("anf", j), true, [this, j] { return QVariant(modAnf.value(j)); },
               read && j < modAnf.size(),
               [this, j](QSettings* s, const QString& k) { modAnf[j] = readBool(s, k, false); });
        addKey(keys, numbered("nr", j), true, [this, j] { return QVariant(modNr.value(j)); }, read && j < modNr.size(),
               [this, j](QSettings* s, const QString& k) { modNr[j] = readBool(s, k, false); });
        addKey(keys, numbered("agcMode", j), true, [this, j] { return QVariant(modAgcMode[j]); }, read,
               [this, f, j, agcCount](QSettings* s, const QString& k) {
                   const int def = f->defaultAgcMode(uint(j));
                   modAgcMode[j] = readNumber<int>(s, k, def, 0, agcCount - 1, def);
               });
        addKey(keys, numbered("vfoStep", j), true, [this, j] { return QVariant(uint(modVfoStep.value(j))); },
               read && j < modVfoStep.size(),
               [this, j](QSettings* s, const QString& k) { modVfoStep[j] = readNumber<int>(s, k, 3, 0, 20, 3); });
        addKey(keys, numbered("sql", j), true, [this, j] { return QVariant(modSql.value(j)); },
               read && j < modSql.size(),
               [this, j](QSettings* s, const QString& k) { modSql[j] = readBool(s, k, false); });
        addKey(keys, numbered("sqlLevel", j), true, [this, j] { return QVariant(modSqlLevel.value(j)); },
               read && j < modSqlLevel.size(), [this, j](QSettings* s, const QString& k) {
                   // Truncated toward zero only once it is known to be finite.
                   bool ok = false;
                   const double level = s->value(k, -100.0).toDouble(&ok);
                   const double whole = ok && std::isfinite(level) ? std::trunc(level) : -100.0;
                   modSqlLevel[j] = whole >= -140.0 && whole <= 0.0 ? int(whole) : -100;
               });
    }

    // Written for every band entry and modulation of the tables, read for the radio's.
    const int writtenBands = modAgcMode.isEmpty() ? 0 : bandMode.size();
    const int readBands = f ? std::min(bands + 1, bandModeFilter.size()) : 0;
    for (int b = 0; b < std::max(writtenBands, readBands); ++b)
        for (int m = 0; m < std::max(modAgcMode.size(), modes); ++m) {
            const bool written = b < writtenBands && m < modAgcMode.size();
            const bool read = b < readBands && m < modes;
            const bool edges = read && b < bandModeFilterEdges.size() && m < bandModeFilterEdges[b].size();
            addKey(keys, numbered("FilterId_", b, m), written,
                   [this, b, m] { return QVariant(bandModeFilter.value(b).value(m)); },
                   read && m < bandModeFilter[b].size(), [this, f, b, m](QSettings* s, const QString& k) {
                       const int def = f->defaultFilterId(uint(m));
                       bandModeFilter[b][m] = readNumber<int>(s, k, def, 0, f->filterCount(uint(m)), def);
                   });
            addKey(keys, numbered("FilterBandLow_", b, m), written,
                   [this, b, m] { return QVariant(bandModeFilterEdges.value(b).value(m).first); }, edges,
                   [this, f, b, m](QSettings* s, const QString& k) {
                       const double preset = f->filterEdges(uint(m), uint(f->defaultFilterId(uint(m)))).first;
                       const DeviceFunctionsAbstract::Edges limits = f->filterLimits(uint(m));
                       bandModeFilterEdges[b][m].first =
                           readNumber<double>(s, k, preset, limits.first, limits.second, preset);
                   });
            addKey(keys, numbered("FilterBandHigh_", b, m), written,
                   [this, b, m] { return QVariant(bandModeFilterEdges.value(b).value(m).second); }, edges,
                   [this, f, b, m](QSettings* s, const QString& k) {
                       const double preset = f->filterEdges(uint(m), uint(f->defaultFilterId(uint(m)))).second;
                       const DeviceFunctionsAbstract::Edges limits = f->filterLimits(uint(m));
                       bandModeFilterEdges[b][m].second =
                           readNumber<double>(s, k, preset, limits.first, limits.second, preset);
                   });
            addKey(keys, numbered("DriveBandMode_", b, m), written,
                   [this, b, m] { return QVariant(int(bandModeDrive.value(b).value(m))); },
                   read && b < bandModeDrive.size() && m < bandModeDrive[b].size(),
                   [this, b, m](QSettings* s, const QString& k) {
                       bandModeDrive[b][m] = float(readInRange(s, k, 50.0, sliderDrive, 50));
                   });
            addKey(keys, numbered("RF_", b, m), written, [this, b, m] { return QVariant(bandModeRf.value(b).value(m)); },
                   read && b < bandModeRf.size() && m < bandModeRf[b].size(),
                   [this, b, m](QSettings* s, const QString& k) {
                       bandModeRf[b][m] = readInRange(s, k, 100, sliderRf, 100);
                   });
        }
    return keys;
}

SettingsKeys vtrReceiverWindow::vfoBAndGainKeys()
{
    SettingsKeys keys;
    keys.append({"RxBEnable", [this] { return QVariant(buttonRx2->isChecked()); },
                 [this](QSettings* s, const QString& k) { settingsRxBEnable = readBool(s, k, false); }});
    const int ranges = deviceFunctions ? tuningRangeList.size() : 0;
    for (int j = 0; j < std::max(vfoBBandFreq.size(), ranges); ++j)
        addKey(keys, numbered("RxBFreq", j), j < vfoBBandFreq.size(), [this, j] { return QVariant(vfoBBandFreq[j]); },
               j < ranges, [this, j](QSettings* s, const QString& k) {
                   const double low = double(tuningRangeList[j].lower);
                   const double high = double(tuningRangeList[j].upper);
                   // 1.9 MHz where the range holds it, else the range's middle.
                   const double fallback = 1900000.0 >= low && 1900000.0 <= high ? 1900000.0 : (low + high) * 0.5;
                   const double value = readNumber<double>(s, k, -1.0, low, high, fallback);
                   if (j < vfoBBandFreq.size())
                       vfoBBandFreq[j] = value;
                   else if (j == vfoBBandFreq.size())
                       vfoBBandFreq << value;
               });
    // One VFO B band has its frequency applied; of several, the stored one is chosen.
    addKey(keys, "BandB", vfoBBandFreq.size() >= 2, [this] { return QVariant(groupGlobalBandVfoB->checkedId()); },
           true, [this](QSettings* s, const QString& k) {
               if (vfoBBandFreq.size() == 1) {
                   panorama->setVfoB(vfoBBandFreq[0]);
                   scaleVfoB->setFreq(vfoBBandFreq[0]);
                   changedVfoB(vfoBBandFreq[0]);
               } else if (vfoBBandFreq.size() >= 2) {
                   const int band = readNumber<int>(s, k, 0, 0, vfoBBandFreq.size() - 1, 0);
                   const QList<QAbstractButton*> buttons = groupGlobalBandVfoB->buttons();
                   if (band < buttons.size())
                       buttons[band]->setChecked(true);
                   changedGlobalBandB(band);
               }
           });
    keys.append({"eqRxEnable", [this] { return QVariant(rxEqEnabled); },
                 [this](QSettings* s, const QString& k) { rxEqEnabled = readBool(s, k, false); }});
    keys.append({"RxBTx", [this] { return QVariant(groupVfoTx->checkedId() != 0); },
                 [this](QSettings* s, const QString& k) {
                     settingsRxBTx = readBool(s, k, false);
                     settingsRead = true;
                 }});
    for (int j = 0; j < rxEqValue.size(); ++j)
        keys.append({numbered("rxEqValue", j), [this, j] { return QVariant(rxEqValue[j]); },
                     [this, j](QSettings* s, const QString& k) { rxEqValue[j] = readNumber<int>(s, k, 0, -15, 15, 0); }});
    for (int a = 0; a < txEqValue.size(); ++a)
        for (int c = 0; c < txEqValue[a].size(); ++c)
            keys.append({numbered("eqTxValues_", a, c), [this, a, c] { return QVariant(txEqValue[a][c]); },
                         [this, a, c](QSettings* s, const QString& k) {
                             txEqValue[a][c] = readNumber<int>(s, k, 0, -15, 15, 0);
                         }});
    // The second spelling of the microphone gains; a file holding only the first keeps its gains.
    for (int j = 0; j < micGainSliders.size(); ++j) {
        VtrSlider* slider = micGainSliders[j];
        keys.append({numbered("micValue_", j), [slider] { return QVariant(slider->value()); },
                     [slider, j](QSettings* s, const QString& k) {
                         const int value = readInRange(s, k, slider->value(), slider, 0);
                         slider->setValue(value);
                         MicSync::instance()->setValue(uint(j), value);
                     }});
    }
    return keys;
}

// The keys with the transceiver index in their name.
SettingsKeys vtrReceiverWindow::toneKeys()
{
    const int t = int(trx);
    QAbstractButton* ctcss = findChild<QPushButton*>("ButtonCTCSSEnable");
    return {
        {numbered("EnableCTCSS", t), [ctcss] { return QVariant(ctcss->isChecked()); },
         [ctcss](QSettings* s, const QString& k) { ctcss->setChecked(readBool(s, k, false)); }},
        {numbered("RxToneCTCSS", t), [this] { return QVariant(ctcssRxTone->currentIndex()); },
         [this](QSettings* s, const QString& k) {
             ctcssRxTone->setCurrentIndex(readNumber<int>(s, k, 1, 0, ctcssRxTone->count() - 1, 0));
         }},
        {numbered("TxToneCTCSS", t), [this] { return QVariant(ctcssTxTone->currentIndex()); },
         [this](QSettings* s, const QString& k) {
             ctcssTxTone->setCurrentIndex(readNumber<int>(s, k, 0, 0, ctcssTxTone->count() - 1, 0));
         }},
        {numbered("ToneCTCSS_Mode", t), [this] { return QVariant(groupCtcssMode->checkedId()); },
         [this](QSettings* s, const QString& k) {
             if (QAbstractButton* mode = groupCtcssMode->button(readNumber<int>(s, k, 0, 0, 2, 0)))
                 mode->setChecked(true);
         }},
        {numbered("LevelCTCSS", t), [this] { return QVariant(spinBoxCtcssLevel->value()); },
         [this](QSettings* s, const QString& k) { spinBoxCtcssLevel->setValue(readNumber<int>(s, k, 15, 10, 100, 15)); }},
        // The switch is set with its handler off, then the handler runs once for it.
        {numbered("EnableRPTR", t), [this] { return QVariant(buttonRptr->isChecked()); },
         [this](QSettings* s, const QString& k) {
             QObject::disconnect(buttonRptr, SIGNAL(toggled(bool)), this, SLOT(setRPTR(bool)));
             buttonRptr->setChecked(readBool(s, k, false));
             setRPTR(buttonRptr->isChecked());
             CHECKED_CONNECT(buttonRptr, SIGNAL(toggled(bool)), this, SLOT(setRPTR(bool)));
         }},
        {numbered("readyRPTR", t), [this] { return QVariant(rptrState.pushed); },
         [this](QSettings* s, const QString& k) { rptrStateRead.pushed = readBool(s, k, false); }},
        {numbered("subRxRPTR", t), [this] { return QVariant(rptrState.subRx); },
         [this](QSettings* s, const QString& k) { rptrStateRead.subRx = readBool(s, k, false); }},
        {numbered("txRPTR", t), [this] { return QVariant(rptrState.txOnVfoA); },
         [this](QSettings* s, const QString& k) { rptrStateRead.txOnVfoA = readBool(s, k, true); }},
        {numbered("OffsetRPTR", t), [this] { return QVariant(spinBoxRptrShift->value()); },
         [this](QSettings* s, const QString& k) {
             spinBoxRptrShift->setValue(readNumber<double>(s, k, -600.0, spinBoxRptrShift->minimum(),
                                                           spinBoxRptrShift->maximum(), -600.0));
         }},
        {numbered("vfobRPTR", t), [this] { return QVariant(rptrState.vfoBFreq); },
         [this](QSettings* s, const QString& k) {
             rptrStateRead.vfoBFreq = readNumber<double>(s, k, 1800000.0, anyLow, anyHigh, 1800000.0);
         }},
        {numbered("WfmStereo", t), [this] { return QVariant(buttonStereo->isChecked()); },
         [this](QSettings* s, const QString& k) { buttonStereo->setChecked(readBool(s, k, false)); }},
    };
}

void vtrReceiverWindow::applyReadSettings()
{
    changedBand(currentBand, false);
    equalizer->setRxEqEnable(rxEqEnabled);
    buttonRxEqEnable->setChecked(rxEqEnabled);
    labelRf->setText(tr("RF:"));
    if (auto* label = findChild<QLabel*>("LabelDrive"))
        label->setText(tr("Drive:"));
    buttonSpeed->setText(tr("Speed:"));
    connectLevelSliders(true);
    if (currentBand >= 0 && currentBand < bandMode.size() && currentBand < bandModeFilter.size())
        changedFilter2(bandModeFilter[currentBand].value(bandMode[currentBand]));
    guiUpdateTimer.start(settingsDelays.guiUpdate);

    Manager* m = theManager();
    m->setRitOffset(trx, spinBoxRitOffset->value());
    m->setXitOffset(trx, spinBoxXitOffset->value());
    m->setToneDrive(trx, sliderToneDrive->value() / 100.0);

    // Deferred steps run only while the window lives (the window is their context).
    // A profile loaded before they run wins: its band and switches are not taken back.
    const quint64 loads = profileLoads;
    QTimer::singleShot(settingsDelays.rptrCopy, this, [this, loads] {
        if (loads == profileLoads)
            updateReadedSettingsRPTR();
        else
            rptrState = rptrStateRead;
    });
    QTimer::singleShot(settingsDelays.initStates, this, [this] { initStates(); });
    initInProgress = true;
    labelStackIcon->setText(QString::number(bandStack->currentPosition(bandWidget->checkedId())));
    onAntSwUpdate();
    QTimer::singleShot(settingsDelays.bandStackStart, this, [this] { bandStackTimer->start(); });
    if (deviceFunctions && deviceFunctions->transmitterCount() == 0) {
        transmitter->hide();
        buttonTransmitter->setChecked(false);
        buttonTransmitter->hide();
        buttonTransmitterMenu->hide();
    }
    leaeveRf();
    QTimer::singleShot(settingsDelays.vfoBAlign, this,
                       [this] { panorama->setVfoB(double(scaleVfoB->frequency())); });
    onVisibleCwControls(trxControlViewMediator->visibleCwControls());
    onLockControlsInTx(trxControlViewMediator->lockControlsInTx());
}

// ---- Profiles ----

vtrReceiverWindow::ProfileKeys vtrReceiverWindow::profileKeys(ProfileLoad& held)
{
    // A button, read with its current state as the default.
    const auto check = [](const char* key, QAbstractButton* button) {
        return SettingsKey{QLatin1String(key), [button] { return QVariant(button->isChecked()); },
                           [button](QSettings* s, const QString& k) {
                               button->setChecked(readBool(s, k, button->isChecked()));
                           }};
    };
    const auto writtenOnly = [](const char* key, std::function<QVariant()> value) {
        return SettingsKey{QLatin1String(key), std::move(value)};
    };
    // Inside a top-level window only.
    const auto topLevel = [this](SettingsKey key) {
        key.when = [this] { return !parentWidget(); };
        return key;
    };
    QAction* extMeter = smeter->showSMeterAction();
    ProfileKeys keys;
    keys.switches = {
        check("Mixer", buttonMixer),
        check("Equalizer", buttonEq),
        check("Mute", buttonMuteRx),
        check("VOX", buttonVox),
        check("BreakIn", buttonBreakInEnable),
        check("COMP", transmitter->ui.chbCompressorEnable),
        {"EiBi",
         [this] {
             const PanoramaOptions* page = options->panoramaOptions;
             return QVariant(page && page->ui->chbRenderEiBi->isChecked());
         },
         [this](QSettings* s, const QString& k) {
             if (PanoramaOptions* page = options->panoramaOptions)
                 page->ui->chbRenderEiBi->setChecked(readBool(s, k, page->ui->chbRenderEiBi->isChecked()));
         }},
        {"SMeter", [extMeter] { return QVariant(extMeter->isChecked()); },
         [extMeter](QSettings* s, const QString& k) { extMeter->setChecked(readBool(s, k, extMeter->isChecked())); }},
        {"Modulation", [this] { return QVariant(int(modulationWidget->modulation())); },
         [this](QSettings* s, const QString& k) {
             const int current = int(modulationWidget->modulation());
             changedMode(readNumber<int>(s, k, current, 0, 10, current));
         }},
        check("SQL", buttonSql),
        check("R.EQ", buttonRxEqEnable),
        check("T.EQ", buttonTxEqEnable),
        check("BIN", buttonDspBin),
        check("NR", buttonDspNr),
        check("ANF", buttonDspAnf),
        check("APF", buttonDspApf),
        check("DSE", buttonDspDse),
        check("NB1", buttonDspNb1),
        check("NB2", buttonDspNb2),
        check("SubRX", buttonRx2),
        // Kept for the end of the load; the button is not touched.
        {"Split", [this] { return QVariant(buttonVfoBTx->isChecked()); },
         [this, &held](QSettings* s, const QString& k) { held.split = readBool(s, k, buttonVfoBTx->isChecked()); }},
        writtenOnly("Filter", [this] { return QVariant(filtersWidget->currentFilter()); }),
        writtenOnly("FilterLow",
                    [this] {
                        double low = 0.0, high = 0.0;
                        panorama->FilterAFreq(low, high);
                        return QVariant(low);
                    }),
        writtenOnly("FilterHigh",
                    [this] {
                        double low = 0.0, high = 0.0;
                        panorama->FilterAFreq(low, high);
                        return QVariant(high);
                    }),
        writtenOnly("CompValue", [this] { return QVariant(transmitter->ui.sbCompressorRatio->value()); }),
        writtenOnly("CompThreshold", [this] { return QVariant(transmitter->ui.sbCompressorThreshold->value()); }),
    };

    keys.levels = {
        {"Drive", [this] { return QVariant(sliderDrive->value()); },
         [this](QSettings* s, const QString& k) {
             sliderDrive->setValue(readInRange(s, k, sliderDrive->value(), sliderDrive, sliderDrive->value()));
         }},
        // The gains and the microphone of a profile saved with another number of microphones
        // are left alone.
        {"MicCount", [this] { return QVariant(micGainSliders.size()); },
         [this, &held](QSettings* s, const QString& k) {
             held.micsMatch = readNumber<int>(s, k, -1, INT_MIN, INT_MAX, -1) == micGainSliders.size();
         }},
    };
    for (int j = 0; j < micGainSliders.size(); ++j) {
        VtrSlider* slider = micGainSliders[j];
        keys.levels.append({numbered("Mic", j), [slider] { return QVariant(slider->value()); },
                            [slider, j, &held](QSettings* s, const QString& k) {
                                if (!held.micsMatch)
                                    return;
                                const int value = readInRange(s, k, slider->value(), slider, slider->value());
                                slider->setValue(value);
                                MicSync::instance()->setValue(uint(j), value);
                            }});
    }
    keys.levels.append({"MicID", [this] { return QVariant(micControl->currentMic()); },
                        [this, &held](QSettings* s, const QString& k) {
                            if (!held.micsMatch)
                                return;
                            const int mic = micControl->currentMic();
                            micControl->setCurrentMic(readNumber<int>(s, k, mic, 0, micGainSliders.size() - 1, mic));
                        }});

    const int t = int(trx);
    const QList<int> levels = equalizer->rxLevels();
    for (int i = 0; i < levels.size(); ++i)
        keys.gains.append({numbered("RX_EQ", t, i), [levels, i] { return QVariant(levels[i]); },
                           [i, &held](QSettings* s, const QString& k) {
                               if (i < held.rxLevels.size())
                                   held.rxLevels[i] =
                                       readNumber<int>(s, k, held.rxLevels[i], -15, 15, held.rxLevels[i]);
                           }});

    keys.layout = {
        {numbered("RX_EQ_ENABLE", t), [this] { return QVariant(equalizer->chbRxEnable->isChecked()); },
         [this](QSettings* s, const QString& k) {
             const bool enabled = readBool(s, k, equalizer->chbRxEnable->isChecked());
             changedRxEqEnable(enabled);
             equalizer->chbRxEnable->setChecked(enabled);
         }},
        {"State", [this] { return QVariant(panoramaWindow->saveState(0)); },
         [this](QSettings* s, const QString& k) {
             panoramaWindow->restoreState(s->value(k, QByteArray()).toByteArray(), 0);
         }},
        topLevel({"geometry", [this] { return QVariant(saveGeometry()); },
                  [this](QSettings* s, const QString& k) {
                      restoreGeometry(s->value(k, saveGeometry()).toByteArray());
                  }}),
        topLevel(check("FullScreen", buttonFullScreen)),
        topLevel({"visible", [this] { return QVariant(isVisible()); },
                  [this](QSettings* s, const QString& k) { setVisible(readBool(s, k, isVisible())); }}),
    };
    return keys;
}

void vtrReceiverWindow::saveProfile(QSettings* settings)
{
    ProfileLoad unused;
    const ProfileKeys keys = profileKeys(unused);
    settings->beginGroup(numbered("Receiver", int(trx)));
    writeKeys(settings, keys.switches);
    writeKeys(settings, keys.levels);
    volumeControl->writeProfile(settings);
    writeKeys(settings, keys.gains);
    writeKeys(settings, keys.layout);
    settings->endGroup();
}

void vtrReceiverWindow::loadProfile(QSettings* settings)
{
    const quint64 load = ++profileLoads;
    // The start's deferred steps must not bring back what the settings file held: the state push
    // leaves the switches as they are, and the mode is applied here, not by the update timer (its
    // re-application would take the profile's split off).
    settingsRead = false;
    guiUpdateTimer.stop();
    const QString group = numbered("Receiver", int(trx));
    ProfileLoad held;
    settings->beginGroup(group);
    readKeys(settings, profileKeys(held).switches);
    settings->endGroup();

    // The wait runs the event loop: the window may be closed, or a newer load begin, meanwhile.
    const QPointer<vtrReceiverWindow> alive(this);
    waitWithEventLoop(settingsDelays.profileWait);
    if (!alive || load != profileLoads)
        return;

    const ProfileKeys keys = profileKeys(held);
    settings->beginGroup(group);
    readKeys(settings, keys.levels);
    volumeControl->readProfile(settings);
    held.rxLevels = equalizer->rxLevels();
    readKeys(settings, keys.gains);
    equalizer->setRxEqValue(held.rxLevels);
    readKeys(settings, keys.layout);
    settings->endGroup();

    changedMode(int(modulationWidget->modulation()));
    theManager()->setSplit(trx, held.split);
    if (PanoramaOptions* page = options->panoramaOptions)
        if (page->ui->chbDisplay4K->isChecked())
            widgetBandModeTools->setFixedHeight(32);
}

// ---- Captions ----

void vtrReceiverWindow::retranslate()
{
    if (auto* edit = numPad ? numPad->findChild<QLineEdit*>() : nullptr)
        edit->setPlaceholderText(QCoreApplication::translate("NumPad", "Enter fequency"));
    const QList<QPushButton*> lineOut = findChildren<QPushButton*>("ButtonLineout");
    if (lineOut.size() == 2) {
        lineOut[1]->setToolTip(tr("On/Off line out to sound card"));
        lineOut[0]->setToolTip(tr("On/Off line out to wave file"));
    }
    buttonBreakInEnable->setText(tr("BreakIn"));
    if (QLabel* remain = rowLabel(burstToneRemainTx))
        remain->setText(tr("Remain in TX:"));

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
        QWidget* w = findChild<QWidget*>(QLatin1String(c.name));
        if (!w)
            return;
        if (c.text) {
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
    for (int i = 0; i < burstToneLabels.size() && i < 3; ++i)
        burstToneLabels[i]->setText(tr(toneLabels[i]));
    const std::pair<QWidget*, const char*> ctcssRows[] = {{ctcssRxTone, QT_TR_NOOP("RX Tone (Hz):")},
                                                          {ctcssTxTone, QT_TR_NOOP("TX Tone (Hz):")},
                                                          {spinBoxCtcssLevel, QT_TR_NOOP("CTCSS Level:")}};
    for (const auto& [field, text] : ctcssRows)
        if (QLabel* label = rowLabel(field))
            label->setText(tr(text));
    const std::pair<int, const char*> modes[] = {
        {1, QT_TR_NOOP("RX Only")}, {2, QT_TR_NOOP("TX Only")}, {0, QT_TR_NOOP("RX / TX")}};
    for (const auto& [id, text] : modes)
        if (QAbstractButton* button = groupCtcssMode->button(id))
            button->setText(tr(text));

    spinBoxRitOffset->setSuffix(tr(" Hz"));
    spinBoxXitOffset->setSuffix(tr(" Hz"));
    burstToneTimeout->setSuffix(QLatin1Char(' ') + tr("ms"));
    burstToneFrequency->setSuffix(QLatin1Char(' ') + tr("Hz"));
    burstToneDeviation->setSuffix(QLatin1Char(' ') + tr("Hz"));
    spinBoxRptrShift->setSuffix(QLatin1Char(' ') + tr("kHz"));

    scaleVfoA->retranslate();
    scaleVfoB->retranslate();
}
