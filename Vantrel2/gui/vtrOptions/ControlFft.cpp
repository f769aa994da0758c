/*
 * Keeps two FFT-size list positions and picks one by comparing the sample rate with HighRateAbove.
 * User choices reach changedState() through the list's signal, while readSettings() and
 * writeSettings() carry both positions to and from storage. All callers share the object that
 * instance() hands out.
 */
#include "ControlFft.h"

#include "CheckedConnect.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "vtrOptions.h"

#include <QPointer>
#include <QSettings>

namespace {

QPointer<ControlFft>& current()
{
    // The QPointer turns null when its object is destroyed, which is how instance() knows to make
    // another.
    static QPointer<ControlFft> fft;
    return fft;
}

// The FFT-size list's entries when there is no dialog to ask.
constexpr int FftSizes = 5;

int readPosition(QSettings* settings, const char* key, int fallback, int count)
{
    // Text that is no number, or a position outside the list, gives the fallback: with five
    // entries, a stored 7 for HighFftSize becomes 2.
    bool ok = false;
    const int value = settings->value(QLatin1String(key), fallback).toInt(&ok);
    return ok && value >= 0 && value < count ? value : fallback;
}

} // namespace

ControlFft* ControlFft::instance()
{
    QPointer<ControlFft>& fft = current();
    if (!fft)
        fft = new ControlFft;
    return fft;
}

ControlFft::~ControlFft() = default;

void ControlFft::setOptions(vtrOptions* dialog)
{
    options = dialog;
    CHECKED_CONNECT(dialog->panoramaOptions->ui->cbFftSize, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(changedState(int)));
}

void ControlFft::changedState(int)
{
    if (!sampleRateKnown || !options)
        return;
    const int position = options->panoramaOptions->ui->cbFftSize->currentIndex();
    if (sampleRate > HighRateAbove)
        highIndex = position;
    else
        lowIndex = position;
}

void ControlFft::writeSettings(QSettings* settings)
{
    settings->setValue(QStringLiteral("HighFftSize"), uint(highIndex));
    settings->setValue(QStringLiteral("LowFftSize"), uint(lowIndex));
}

void ControlFft::readSettings(QSettings* settings)
{
    const int count = options ? options->panoramaOptions->ui->cbFftSize->count() : FftSizes;
    highIndex = readPosition(settings, "HighFftSize", 2, count);
    lowIndex = readPosition(settings, "LowFftSize", 1, count);
}
