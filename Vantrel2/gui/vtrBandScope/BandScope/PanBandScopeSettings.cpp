// The band scope's group "PanoramaBS" in the settings: levels, ruler, span, centre and zoom.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

using vtr::toInt64;

namespace {

// A number stored under 'key', or 'fallback' when it is missing, not a number or not finite.
double readNumber(QSettings* settings, const QString& key, double fallback)
{
    bool ok = false;
    const double v = settings->value(key, fallback).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Text that does not convert to a 64-bit whole number gives the fallback, as does a missing key.
qint64 readInteger(QSettings* settings, const QString& key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = settings->value(key, fallback).toLongLong(&ok);
    return ok ? v : fallback;
}

} // namespace

// Saves the displayed values, so a drag still in progress is included, except for the zoom scale,
// whose pending zoomDelta is left out. The keys must match those in readSettings().
void PanBandScope::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("PanoramaBS"));
    // Doubles: a float would be stored as a binary variant.
    settings->setValue(QStringLiteral("DbmOffset"), static_cast<double>(rxOffset.value));
    settings->setValue(QStringLiteral("ScaleOffset"), static_cast<double>(rxRange.value));
    settings->setValue(QStringLiteral("DbmOffsetTX"), static_cast<double>(txOffset.value));
    settings->setValue(QStringLiteral("ScaleOffsetTX"), static_cast<double>(txRange.value));
    settings->setValue(QStringLiteral("RulePos"), rulerPos.value);
    settings->setValue(QStringLiteral("SampleRate"), span);
    settings->setValue(QStringLiteral("ddsOsc"), displayOffset.value);
    settings->setValue(QStringLiteral("ScaleFreq"), static_cast<double>(zoomScale));
    settings->setValue(QStringLiteral("ZoomPos"), zoomPos.value);
    settings->setValue(QStringLiteral("Decimate"), decimation);
    settings->endGroup();
}

// Replaces the whole view state. Values outside the limits the mouse drags keep to are exchanged
// for the default, not moved to the nearest limit: a stored offset of 250 becomes 140, not 220.
void PanBandScope::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("PanoramaBS"));

    auto offset = [&](const char* key) {
        const double v = readNumber(settings, QLatin1String(key), 140.0);
        return static_cast<float>(v < 0 || v > 220 ? 140.0 : v);
    };
    auto range = [&](const char* key) {
        const double v = readNumber(settings, QLatin1String(key), 80.0);
        return static_cast<float>(v < 30 || v > 200 ? 80.0 : v);
    };
    rxOffset.set(offset("DbmOffset"));
    txOffset.set(offset("DbmOffsetTX"));
    rxRange.set(range("ScaleOffset"));
    txRange.set(range("ScaleOffsetTX"));

    qint64 ruler = readInteger(settings, QStringLiteral("RulePos"), 300);
    if (ruler < rulerHeight + 10 || ruler > 2048)
        ruler = 300;
    rulerPos.base = ruler;
    rulerPos.delta = 0;

    // In tenths of a hertz; without a device the full span is 80 MHz.
    const qint64 fullSpan = device ? toInt64(deviceBandwidth * 10) : 800000000;
    // The pixel formulas divide by the span, so it is held at 5 kHz or more.
    span = std::max<qint64>(readInteger(settings, QStringLiteral("SampleRate"), fullSpan), 50000);
    // The default offset centres the view on the full span: -400000000 stands for 40 MHz.
    displayOffset.set(readInteger(settings, QStringLiteral("ddsOsc"), -fullSpan / 2));
    const qint64 anchor = readInteger(settings, QStringLiteral("ZoomPos"), 0);
    zoomPos.set(anchor);

    // A stored scale or exponent out of range would hang the halving or divide by zero.
    const double scale = readNumber(settings, QStringLiteral("ScaleFreq"), 1.0);
    zoomScale = scale >= 1.0 && scale <= MaxZoomScale ? static_cast<float>(scale) : 1.0f;
    zoomDelta = 0.0f;
    updateResidualZoom();
    const qint64 exponent = readInteger(settings, QStringLiteral("Decimate"), 0);
    // Assigned after updateResidualZoom(), so the stored exponent has the last word.
    decimation = exponent >= 0 && exponent <= MaxDecimation ? static_cast<int>(exponent) : 0;

    settings->setValue(QStringLiteral("ZoomPos"), anchor);
    settings->endGroup();

    // Only the shown position is capped to the widget; base keeps the stored one.
    rulerPos.value = rulerPos.base <= widgetHeight ? rulerPos.base : widgetHeight;
    // Cuts the span to whole hertz: 1234567 becomes 1234560.
    span = span / 10 * 10;
    kineticVelocity = 0;
    updateFreqStep();
    dirty = true;
    // Each decimation step halves the bandwidth, so 80000000 with exponent 3 is labelled 10000000.
    spanLabel = static_cast<int>(deviceBandwidth / std::ldexp(1.0, decimation));
    updateScale();
    updateFreqStep();
    dirty = true;
}
