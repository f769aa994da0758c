/*
 * Backs an options form with settings storage and a timed release of its dial buttons. The four
 * public settings routines funnel into one write and one read. They differ only on loading, where
 * readSettings falls back to fixed defaults and loadProfile keeps what the widgets show. The
 * helpers below check each stored number against its widget before using it. Each dial timer
 * reaches unpressDial1 through the signal mapper, which turns the timer that fired into a dial
 * number.
 */
#include "VelkorOptions.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalMapper>
#include <QTimer>

namespace {

const QString optionsGroup = QStringLiteral("Options");

// With the key missing, a checked box stays checked for a profile and is cleared otherwise.
// QVariant reads text other than empty, "0" or "false" as true, so stored text is not rejected
// here.
void readCheck(QSettings* s, const char* key, QCheckBox* box, bool fromProfile)
{
    box->setChecked(s->value(QLatin1String(key), fromProfile ? box->isChecked() : false).toBool());
}

// An out-of-range number is replaced by the fallback, not clamped: in a box of 1 to 20 with
// fallback 1, a stored 50 gives 1, where setValue alone would give 20.
void readSpin(QSettings* s, const char* key, QSpinBox* box, int fallback, bool fromProfile)
{
    if (fromProfile)
        fallback = box->value();
    // A missing key yields the fallback itself, so ok turns false only for a stored value that is
    // not a number.
    bool ok = false;
    const int v = s->value(QLatin1String(key), fallback).toInt(&ok);
    box->setValue(ok && v >= box->minimum() && v <= box->maximum() ? v : fallback);
}

// The box must hold its entries before this runs, because an index at or past count() is dropped
// for the fallback.
void readIndex(QSettings* s, const char* key, QComboBox* box, bool fromProfile)
{
    const int fallback = fromProfile ? box->currentIndex() : 0;
    bool ok = false;
    const int v = s->value(QLatin1String(key), fallback).toInt(&ok);
    box->setCurrentIndex(ok && v >= 0 && v < box->count() ? v : fallback);
}

// There is no default here: a missing key, or a port that is not in the list, leaves the selection
// alone.
void readPortName(QSettings* s, QComboBox* box)
{
    const QVariant stored = s->value(QStringLiteral("PttComName"));
    if (!stored.isValid())
        return;
    // MatchFixedString ignores case, so a stored "com3" selects "COM3".
    const int found = box->findText(QString::fromUtf8(stored.toByteArray()), Qt::MatchFixedString);
    if (found >= 0)
        box->setCurrentIndex(found);
}

} // namespace

VelkorOptions::VelkorOptions(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    dialMapper = new QSignalMapper(this);
    // Starts at 0 so that a timer's position in the list equals its dial number.
    for (int d = 0; d < 4; ++d) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(50);
        timer->setTimerType(Qt::PreciseTimer);
        // The map() overload without arguments finds the mapping by the signal's sender, so it has
        // to be triggered by the timer itself.
        connect(timer, &QTimer::timeout, dialMapper, QOverload<>::of(&QSignalMapper::map));
        dialMapper->setMapping(timer, d);
        dialTimers << timer;
    }
    connect(dialMapper, &QSignalMapper::mappedInt, this, &VelkorOptions::unpressDial1);
}

void VelkorOptions::unpressDial1(int dial)
{
    // Also keeps the index into the four dialTimers valid.
    if (dial < 1 || dial > 3)
        return;
    if (auto* b = findChild<QPushButton*>(QStringLiteral("pbDial%1").arg(dial))) {
        b->setChecked(false);
        b->setCheckable(false);
    }
    // A timer that fired has already stopped; this matters when the slot is called directly while
    // one is running.
    dialTimers.at(dial)->stop();
}

VelkorOptions::~VelkorOptions() = default;

void VelkorOptions::writeSettings(QSettings* settings)
{
    write(settings);
}

void VelkorOptions::saveProfile(QSettings* settings)
{
    write(settings);
}

void VelkorOptions::readSettings(QSettings* settings)
{
    read(settings, false);
}

void VelkorOptions::loadProfile(QSettings* settings)
{
    read(settings, true);
}

// The key strings must stay identical to those in read(), or a value silently falls back on
// loading.
void VelkorOptions::write(QSettings* s)
{
    s->beginGroup(optionsGroup);
    s->setValue("UseIF", ui.chbUseIf->isChecked());
    s->setValue("UseIFasRit", ui.chbUseIf_Rit->isChecked());
    s->setValue("UseIFasXit", ui.chbUseIf_Xit->isChecked());
    s->setValue("VfoB", ui.chbVfoB->isChecked());
    s->setValue("KeyLed", ui.chbKeyLed->isChecked());
    s->setValue("EncLed", ui.chbEncoderLed->isChecked());
    s->setValue("Volume", ui.sbVolumeStep->value());
    s->setValue("MicGain", ui.sbMicGainStep->value());
    s->setValue("Sql", ui.sbSqlStep->value());
    s->setValue("FilterHigh", ui.sbFilterHighStep->value());
    s->setValue("FilterLow", ui.sbFilterLowStep->value());
    s->setValue("FilterWidth", ui.sbFilterWidthStep->value());
    s->setValue("FilterShift", ui.sbFilterShiftStep->value());
    s->setValue("Drive", ui.sbDriveStep->value());
    s->setValue("RfGain", ui.sbRfGainStep->value());
    s->setValue("Receiver", ui.cbReceiver->currentIndex());
    s->setValue("AdaptiveTune", ui.chbAdaptive->isChecked());
    s->setValue("FineTune", ui.chbFine->isChecked());
    s->setValue("Enable", ui.chbEnable->isChecked());
    s->setValue("PttTransferMode", ui.cbPttTransfer->currentIndex());
    // Stored as UTF-8 bytes, which readPortName decodes the same way.
    s->setValue("PttComName", ui.cbPortName->currentText().toUtf8());
    s->setValue("PttComEnable", ui.chbEnableComPort->isChecked());
    s->setValue("PttTransferDtr", ui.chbDTR->isChecked());
    s->setValue("PttTransferRts", ui.chbRTS->isChecked());
    s->endGroup();
}

void VelkorOptions::read(QSettings* s, bool p)
{
    s->beginGroup(optionsGroup);
    readCheck(s, "UseIF", ui.chbUseIf, p);
    readCheck(s, "UseIFasRit", ui.chbUseIf_Rit, p);
    readCheck(s, "UseIFasXit", ui.chbUseIf_Xit, p);
    readCheck(s, "VfoB", ui.chbVfoB, p);
    readCheck(s, "KeyLed", ui.chbKeyLed, p);
    readCheck(s, "EncLed", ui.chbEncoderLed, p);
    readSpin(s, "Volume", ui.sbVolumeStep, 1, p);
    readSpin(s, "MicGain", ui.sbMicGainStep, 1, p);
    readSpin(s, "Sql", ui.sbSqlStep, 1, p);
    readSpin(s, "FilterHigh", ui.sbFilterHighStep, 10, p);
    readSpin(s, "FilterLow", ui.sbFilterLowStep, 10, p);
    readSpin(s, "FilterWidth", ui.sbFilterWidthStep, 10, p);
    readSpin(s, "FilterShift", ui.sbFilterShiftStep, 10, p);
    readSpin(s, "Drive", ui.sbDriveStep, 1, p);
    readSpin(s, "RfGain", ui.sbRfGainStep, 1, p);
    readIndex(s, "Receiver", ui.cbReceiver, p);
    readCheck(s, "AdaptiveTune", ui.chbAdaptive, p);
    readCheck(s, "FineTune", ui.chbFine, p);
    readCheck(s, "Enable", ui.chbEnable, p);
    readIndex(s, "PttTransferMode", ui.cbPttTransfer, p);
    if (p) {
        readPortName(s, ui.cbPortName);
        readCheck(s, "PttTransferRts", ui.chbRTS, p);
        readCheck(s, "PttTransferDtr", ui.chbDTR, p);
    } else {
        readCheck(s, "PttTransferRts", ui.chbRTS, p);
        readCheck(s, "PttTransferDtr", ui.chbDTR, p);
        readPortName(s, ui.cbPortName);
    }
    // Comes after the port name and both line choices, so a slot reacting to this box finds them
    // already set.
    readCheck(s, "PttComEnable", ui.chbEnableComPort, p);
    s->endGroup();
}
