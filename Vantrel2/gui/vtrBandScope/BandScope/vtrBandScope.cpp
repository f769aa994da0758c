/*
 * Joins the band scope's display and its frequency scale in one widget and connects them to the
 * device and the command object. Spectra enter through setSpectrum(), which cuts them to the
 * middle half of their bins and copies that into the display's buffers. Frequency and decimation
 * changes come back from the display or the combo box as signals, update the scale or the span,
 * and go out through sendBandScope(). The stepping setters write the display's base, delta and
 * value fields directly and mark it dirty. Span, limits and offsets there are in tenths of a
 * hertz, while frequencies in signals and commands are in hertz.
 */
#include "vtrBandScope.h"

#include "CheckedConnect.h"
#include "DbmToRgb.h"
#include "DeviceFunctionsAbstract.h"
#include "FontManager.h"
#include "PanBandScope.h"
#include "vtrCommand.h"
#include "vtrScaleTable.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// It opens with room for the band names, a spectrum one reads levels on and the frequency ruler;
// two receivers' spectra beside it on a laptop take it down to the band names, a row of receiver
// read-outs with their S-meters and the ruler.
constexpr int PreferredDisplayHeight = 140;
constexpr int MinimumDisplayHeight = 120;

// The level correction of one array; separate arrays, so the loop vectorises.
void addCorrection(float* __restrict values, const float* __restrict correction, int n)
{
    for (int i = 0; i < n; ++i)
        values[i] += correction[i];
}

} // namespace

// The parent is ignored and the widget starts without one. The device functions are stored before
// bandwidth() is first called, as it reads them.
vtrBandScope::vtrBandScope(vtrCommand* command_, vtrOptions* options, QPushButton* button_,
                           DeviceFunctionsAbstract* functions_, QWidget* parent, WorkerPool* pool)
    : QWidget(nullptr)
{
    Q_UNUSED(parent)
    setFont(FontManager::instance()->fitFontHeight(font()));
    button = button_;
    functions = functions_;
    ui.setupUi(this);

    // Levels out a filter that falls off as the seventh power of a sinc, in decibels and centred
    // on entry 2048. Entry 0 has x = -0.45, where the sinc is about 0.70, and gets about +21.8 dB.
    for (int i = 0; i < CorrectionSize; ++i) {
        const double x = (i - 2048) / 2048.0 * 0.45;
        // The formula would divide zero by zero in the centre, where the sinc is 1 and the
        // correction 0.
        if (x == 0.0) {
            m_correction[i] = 0.0f;
            continue;
        }
        const double sinc = std::sin(3.14 * x) / (3.14 * x);
        m_correction[i] = static_cast<float>(-20.0 * std::log10(std::pow(std::fabs(sinc), 7)));
    }

    command = command_;
    m_zone = 0;

    scaleTable = new vtrScaleTable(false, false, nullptr);
    scaleTable->setFreqMin(0);
    scaleTable->setFreqMax(160000000.0);
    scaleTable->setFreq(20000000.0);
    scaleTable->setEnabled(false);

    bandScope = new PanBandScope(command, options, functions, nullptr, pool);
    const double bw = bandwidth();
    bandScope->setSpan(bw);
    bandScope->lowerLimit = 0;
    bandScope->upperLimit = static_cast<qint64>(bw * 10);
    bandScope->dirty = true;
    bandScope->setCenterFreq(bw * 0.5, false);
    scaleTable->setFreq(bw * 0.5);
    bandScope->setMinimumHeight(MinimumDisplayHeight);
    bandScope->setPreferredHeight(PreferredDisplayHeight);

    auto* container = new QWidget(this);
    auto* containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(2, 0, 2, 0);
    containerLayout->addWidget(bandScope);
    ui.vlMain->addWidget(container);
    ui.hlScale->addWidget(scaleTable);
    ui.widget->setVisible(false);

    // Connected last, so that setting up the children above does not send commands through these
    // slots.
    CHECKED_CONNECT(ui.cbDecimate, SIGNAL(currentIndexChanged(int)), this, SLOT(changedDecimate(int)));
    CHECKED_CONNECT(bandScope, SIGNAL(changedCenterFreq(double)), this, SLOT(changedFreq(double)));
    CHECKED_CONNECT(bandScope, SIGNAL(changedDecimateFactor(int)), this, SLOT(changedDecimate(int)));
    CHECKED_CONNECT(bandScope, SIGNAL(changedVfo(uint, uint, double)), this,
                    SIGNAL(changedVfo(uint, uint, double)));
}

vtrBandScope::~vtrBandScope() = default;

double vtrBandScope::bandwidth() const
{
    return functions ? functions->bandScopeBandwidth() : 80000000.0;
}

// Frequencies that are not positive, not a number or too large for 64 bits are sent as 0, since
// converting them would be undefined. Without a button the scope counts as switched off.
void vtrBandScope::sendBandScope(double hz, int decimate)
{
    const bool enable = button && button->isChecked();
    const quint64 freq = hz > 0 && hz < 1.8e19 ? static_cast<quint64>(hz) : 0;
    command->bandScope(enable, freq, static_cast<quint32>(decimate));
}

void vtrBandScope::updateDevice()
{
    sendBandScope(-static_cast<double>(bandScope->displayOffset.value) / 10.0, bandScope->decimation);
}

// Works in place, so the caller's arrays are changed. The waterfall row may be null; the trace is
// then still shown.
void vtrBandScope::setSpectrum(SpectrumView view)
{
    float* trace = view.traceValues;
    float* row = view.wfValues;
    if (view.count == 0 || !trace)
        return;
    int n = static_cast<int>(std::min<quint64>(view.count, CorrectionSize));
    if (view.count > CorrectionSize && !m_loggedOversize) {
        m_loggedOversize = true;
        spdlog::warn("band scope: spectrum of {} bins, only the first {} are shown", view.count,
                     CorrectionSize);
    }

    // Index 0 means no decimation, and then no correction is added. It has to come before the bins
    // are shifted, because the table is indexed by the original bin.
    if (ui.cbDecimate->currentIndex() != 0) {
        addCorrection(trace, m_correction, n);
        if (row)
            addCorrection(row, m_correction, n);
    }
    const int h = n / 2;
    const int q = n / 4;
    // Keeps the middle half: of 4096 bins, 1024 to 3071 move to the front. Source and target
    // overlap, hence memmove.
    std::memmove(trace, trace + q, sizeof(float) * static_cast<std::size_t>(h));
    if (row)
        std::memmove(row, row + q, sizeof(float) * static_cast<std::size_t>(h));

    PanBandScope* d = bandScope;
    d->binCount = h;
    std::memcpy(d->spectrum.get(), trace, sizeof(float) * static_cast<std::size_t>(h));
    if (row) {
        if (d->converter->size() != h)
            d->converter->setSize(h);
        std::memcpy(d->waterfallLine.get(), row, sizeof(float) * static_cast<std::size_t>(h));
        // A full pool drops this row; the next spectrum converts again.
        d->converter->push(d->waterfallLine.get(), h);
    }
    d->refreshCountdown = 3;
    d->spectrumDue = true;
}

// Reached from the combo box and from the display. In the second case the box is brought into line
// with its signal disconnected, or this slot would run again inside itself.
void vtrBandScope::changedDecimate(int value)
{
    if (value != ui.cbDecimate->currentIndex()) {
        CHECKED_DISCONNECT(ui.cbDecimate, SIGNAL(currentIndexChanged(int)), this,
                           SLOT(changedDecimate(int)));
        ui.cbDecimate->setCurrentIndex(value);
        CHECKED_CONNECT(ui.cbDecimate, SIGNAL(currentIndexChanged(int)), this,
                        SLOT(changedDecimate(int)));
    }
    // value is an exponent of two: 80 MHz with 2 gives a span of 200000000, or 20 MHz.
    bandScope->span = static_cast<qint64>(bandwidth() / std::ldexp(1.0, value) * 10);
    bandScope->kineticVelocity = 0;
    bandScope->updateFreqStep();
    bandScope->dirty = true;
    sendBandScope(static_cast<double>(scaleTable->value()) / 10.0, ui.cbDecimate->currentIndex());
}

void vtrBandScope::changedFreq(double value)
{
    scaleTable->setFreq(value);
    sendBandScope(value, ui.cbDecimate->currentIndex());
}

// Zones are adjoining stretches one bandwidth wide: with 80 MHz, zone 1 runs from 800000000 to
// 1600000000 in tenths of a hertz. A change of zone also resets the zoom; choosing the same zone
// again keeps it.
void vtrBandScope::setZone(int index)
{
    if (index == m_zone)
        return;
    m_zone = index;
    const double bw = bandwidth();
    bandScope->lowerLimit = static_cast<qint64>(index * bw * 10);
    bandScope->upperLimit = static_cast<qint64>((index + 1) * bw * 10);
    bandScope->dirty = true;
    bandScope->decimation = 0;
    bandScope->zoomScale = 1.0f;
    bandScope->zoomDelta = 0.0f;
    bandScope->residualZoom = 1.0f;
    bandScope->dirty = true;
}

void vtrBandScope::setRxEnabled(uint receiver, bool enable)
{
    bandScope->setRxEnabled(receiver, enable);
}

void vtrBandScope::setSubRxEnabled(uint receiver, bool enable)
{
    bandScope->setSubRxEnabled(receiver, enable);
}

void vtrBandScope::setReceiverFreq(uint receiver, uint channel, double freq)
{
    bandScope->setReceiverFreq(receiver, channel, freq);
}

void vtrBandScope::setReceiverFilter(uint receiver, double low, double high)
{
    bandScope->setReceiverFilter(receiver, low, high);
}

void vtrBandScope::setSmeter(uint receiver, uint channel, float value)
{
    bandScope->setSmeter(receiver, channel, static_cast<double>(value));
}

void vtrBandScope::setZoomPosStep(int value)
{
    const qint64 s = bandScope->span;
    bandScope->zoomPos.delta = 0;
    // One step is a hundredth of the span, and the anchor stays within half a span of the middle.
    const qint64 anchor = std::clamp(bandScope->zoomPos.base + value * s / 100, -s / 2, s / 2);
    bandScope->zoomPos.set(anchor);
    bandScope->dirty = true;
}

void vtrBandScope::setZoomValueStep(int value)
{
    bandScope->setZoomValueStep(value);
}

void vtrBandScope::setScaleDb(int value)
{
    if (value == 0)
        return;
    // Each step multiplies by 1.03, so equal steps up and down cancel unless a limit intervenes:
    // five steps take 80 to about 92.7.
    float factor = std::pow(1.03f, static_cast<float>(std::abs(value)));
    if (value < 0)
        factor = 1.0f / factor;
    const float range = std::clamp(factor * bandScope->rxRange.base, 30.0f, 200.0f);
    bandScope->rxRange.set(range);
    bandScope->updateScale();
    bandScope->dirty = true;
}

void vtrBandScope::setOffsetDb(int value)
{
    const float offset = std::clamp(bandScope->rxOffset.base - static_cast<float>(value), 0.0f, 220.0f);
    bandScope->rxOffset.set(offset);
    bandScope->dirty = true;
}

void vtrBandScope::setCenterFreqStep(int value)
{
    PanBandScope* d = bandScope;
    // One step is 1/5000 of the span, 8 kHz at 40 MHz. A positive value raises the offset and so
    // lowers the centre frequency. The limits match snapAndClampPan(), but the result is not
    // rounded to the tuning step.
    qint64 o = d->displayOffset.value + value * d->span / 5000;
    if (o > -d->span / 2 - d->lowerLimit)
        o = -d->span / 2 - d->lowerLimit;
    else if (o < d->span / 2 - d->upperLimit)
        o = d->span / 2 - d->upperLimit;
    d->displayOffset.set(o);
    d->dirty = true;
}

void vtrBandScope::updateControls()
{
    bandScope->updateScale();
    bandScope->updateFreqStep();
}
