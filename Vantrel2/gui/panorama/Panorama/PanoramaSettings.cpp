// The panorama's group "Panorama" in the settings: levels, divider, band switches and zoom.
#include "Panorama.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// A real key: written as double (a float would be stored as a binary variant), read from either.
// The default when missing, not a number or outside [low, high].
double readReal(QSettings* s, const QString& key, double fallback, double low, double high)
{
    bool ok = false;
    const double v = s->value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return fallback;
    return v;
}

qint64 readInt64(QSettings* s, const QString& key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = s->value(key, fallback).toLongLong(&ok);
    return ok ? v : fallback;
}

} // namespace

void Panorama::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("Panorama"));
    settings->setValue(QStringLiteral("DbmOffset"), static_cast<double>(dbmOffset));
    settings->setValue(QStringLiteral("ScaleOffset"), static_cast<double>(scaleOffset));
    settings->setValue(QStringLiteral("DbmOffsetTX"), static_cast<double>(dbmOffsetTx));
    settings->setValue(QStringLiteral("ScaleOffsetTX"), static_cast<double>(scaleOffsetTx));
    settings->setValue(QStringLiteral("m_rulePos"), rulePosBase + rulePosDelta);
    settings->setValue(QStringLiteral("RenderBands"), renderBands);
    settings->setValue(QStringLiteral("SaveStateInBand"), saveStateInBand);
    settings->setValue(QStringLiteral("SaveZoomInBand"), static_cast<double>(zoomScale));
    settings->setValue(QStringLiteral("currentSampleRate"), sampleRate);
    settings->setValue(QStringLiteral("currentDdsPos"), ddsPos);
    settings->setValue(QStringLiteral("currentFilterPos"), vfoA.pos);
    settings->setValue(QStringLiteral("currentZoomScale"), static_cast<double>(zoomScale));
    settings->setValue(QStringLiteral("currentZoomPos"), zoomPos);
    settings->setValue(QStringLiteral("currentCursor"), cursorMode);
    settings->endGroup();
}

void Panorama::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("Panorama"));

    // A level read is applied at once: its target too, or a glide would take it back.
    dbmOffsetBase = dbmOffset = dbmOffsetTarget =
        static_cast<float>(readReal(settings, QStringLiteral("DbmOffset"), 140.0, 0.0, 220.0));
    dbmOffsetDelta = 0.0f;
    dbmOffsetTxBase = dbmOffsetTx =
        static_cast<float>(readReal(settings, QStringLiteral("DbmOffsetTX"), 140.0, 0.0, 220.0));
    dbmOffsetTxDelta = 0.0f;
    scaleOffsetBase = scaleOffset = scaleOffsetTarget =
        static_cast<float>(readReal(settings, QStringLiteral("ScaleOffset"), 80.0, 30.0, 200.0));
    scaleOffsetDelta = 0.0f;
    scaleOffsetTxBase = scaleOffsetTx =
        static_cast<float>(readReal(settings, QStringLiteral("ScaleOffsetTX"), 80.0, 30.0, 200.0));
    scaleOffsetTxDelta = 0.0f;

    // Without a stored divider it follows the height (the window may not have its size yet).
    bool ruleRead = false;
    const qint64 rule = settings->value(QStringLiteral("m_rulePos")).toLongLong(&ruleRead);
    ruleFollowsHeight = !ruleRead || rule < scaleBarHeight + 10 || rule > 2048;
    rulePosBase = ruleFollowsHeight ? height() / 2 : rule;
    rulePosDelta = 0;

    renderBands = settings->value(QStringLiteral("RenderBands"), true).toBool();
    saveStateInBand = settings->value(QStringLiteral("SaveStateInBand"), true).toBool();
    // Carries the zoom scale; "currentZoomScale" is the one applied.
    settings->value(QStringLiteral("SaveZoomInBand"), true);
    savedSampleRate = readInt64(settings, QStringLiteral("currentSampleRate"), 0);
    readInt64(settings, QStringLiteral("currentZoomPos"), 0);
    readInt64(settings, QStringLiteral("currentDdsPos"), 0);
    readInt64(settings, QStringLiteral("currentFilterPos"), 0);

    bool ok = false;
    double zoom = settings->value(QStringLiteral("currentZoomScale"), 1.0).toDouble(&ok);
    zoom = ok && std::isfinite(zoom) ? std::clamp(zoom, 1.0, 32.0) : 1.0;
    zoomScaleBase = zoomScale = zoomScaleTarget = static_cast<float>(zoom);
    zoomScaleDelta = 0.0f;

    const int cursor = settings->value(QStringLiteral("currentCursor"), 1).toInt(&ok);
    cursorMode = ok && cursor >= 0 && cursor <= 3 ? cursor : 1;

    settings->endGroup();

    rulePos = rulePosBase + rulePosDelta;
    // The automatic waterfall levels start at the spectrum's bottom and top.
    wfBottomLevel = -dbmOffset;
    wfTopLevel = scaleOffset - dbmOffset;
    updateLevelGrid();
    needsRepaint = true;
}
