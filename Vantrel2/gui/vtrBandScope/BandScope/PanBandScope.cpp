#include "PanBandScope.h"

#include "CheckedConnect.h"
#include "Clock.h"
#include "ColorRampEdit.h"
#include "DbmToRgb.h"
#include "FontManager.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "vtrOptions.h"
#include "FreqText.h"

#include <spdlog/spdlog.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>
#include <QPixmap>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTimerEvent>

#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Tenths of a hertz from a double, saturating; NaN gives 0.
qint64 toInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

// A number stored under 'key', or 'fallback' when it is missing, not a number or not finite.
double readNumber(QSettings* settings, const QString& key, double fallback)
{
    bool ok = false;
    const double v = settings->value(key, fallback).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

qint64 readInteger(QSettings* settings, const QString& key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = settings->value(key, fallback).toLongLong(&ok);
    return ok ? v : fallback;
}

const BroadcastBand broadcastList[] = {
    {2300000, 2495000, QStringLiteral("120M")},   {3200000, 3400000, QStringLiteral("90M")},
    {3900000, 4000000, QStringLiteral("75M")},    {4750000, 5060000, QStringLiteral("60M")},
    {5900000, 6200000, QStringLiteral("49M")},    {7200000, 7600000, QStringLiteral("41M")},
    {9400000, 9900000, QStringLiteral("31M")},    {11600000, 12200000, QStringLiteral("25M")},
    {13570000, 13870000, QStringLiteral("22M")},  {15100000, 15800000, QStringLiteral("19M")},
    {17480000, 17900000, QStringLiteral("16M")},  {18900000, 19020000, QStringLiteral("15M")},
    {21450000, 21850000, QStringLiteral("13M")},  {25600000, 26100000, QStringLiteral("11M")},
};

PanoramaOptions* pageOf(vtrOptions* options)
{
    return options ? options->panoramaOptions : nullptr;
}

} // namespace

PanBandScope::PanBandScope(vtrCommand* command_, vtrOptions* options_,
                           DeviceFunctionsAbstract* device_, QWidget* parent, WorkerPool* pool)
    : QOpenGLWidget(nullptr),
      command(command_),
      options(options_),
      device(device_),
      m_page(pageOf(options_))
{
    Q_UNUSED(parent)
    m_clockOrigin = vtr::currentClock().monotonicMs();

    setFont(FontManager::instance()->fitFontHeight(font()));

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    setFormat(format);
    setMouseTracking(true);

    deviceBandwidth = device ? device->bandScopeBandwidth() : DefaultBandwidth;

    for (const BroadcastBand& band : broadcastList)
        broadcastBands.append(band);

    span = toInt64(deviceBandwidth * 10);
    spanLabel = static_cast<int>(deviceBandwidth);
    displayOffset.set(-(span / 2));
    zoomPos.set(0);
    lastReportedOffset = displayOffset.value;
    upperLimit = DefaultUpperLimit;
    lowerLimit = 0;
    freqGridStep = 1;
    widgetWidth = std::max(1, width());
    widgetHeight = std::max(1, height());
    rulerPos.set(widgetHeight / 2);

    rxOffset.set(140.0f);
    rxRange.set(80.0f);
    txOffset.set(140.0f);
    txRange.set(80.0f);

    spectrum.reset(new float[BufferSize]());
    waterfallLine.reset(new float[BufferSize]());
    std::fill_n(spectrum.get(), MaxBins, -150.0f);
    std::fill_n(waterfallLine.get(), MaxBins, -150.0f);
    takenBins.reset(new int[MaxBins]());
    reducedTrace.reset(new float[BufferSize]());
    vertices.reset(new std::uint8_t[VertexBytes]());
    m_rowPixels.reset(new std::uint8_t[std::size_t(Tiles) * TileSize * 3]());
    binCount = MaxBins;
    pointCount = widgetWidth;

    converter = std::make_unique<DbmToRgb>(m_page ? m_page->rampEditor : nullptr, pool);
    converter->setRunning(true);

    markers.reserve(MarkerCount);
    for (int i = 0; i < MarkerCount; ++i)
        markers.push_back(std::make_unique<ReceiverMarker>());
    markers[0]->mainEnabled = true;

    labelWidthFont = QApplication::font();
    labelWidthFont.setPointSize(labelWidthFont.pointSize() + 1);
    labelWidthFont.setWeight(50);
    minLabelWidth = QFontMetrics(labelWidthFont).horizontalAdvance(QStringLiteral("  000 000 000  "));

    if (m_page) {
        CHECKED_CONNECT(m_page, SIGNAL(spectrLineColor(QColor)), this, SLOT(setOptLineColor(QColor)));
        CHECKED_CONNECT(m_page, SIGNAL(spectrFillColor(QColor)), this, SLOT(setOptFillColor(QColor)));
        CHECKED_CONNECT(m_page, SIGNAL(spectrFillTransparent(int)), this,
                        SLOT(setOptFillTransparent(int)));
    }
    CHECKED_CONNECT(&m_alphaTimer, SIGNAL(timeout()), this, SLOT(updateAlpha()));
    CHECKED_CONNECT(&m_alphaTimer, SIGNAL(timeout()), this, SLOT(updateFreq()));
    m_alphaTimer.start(30);
    if (m_page) {
        CHECKED_CONNECT(m_page->ui->chbDisplay4K, SIGNAL(toggled(bool)), this, SLOT(on4K(bool)));
        CHECKED_CONNECT(m_page->ui->chbStopInTxMode, SIGNAL(toggled(bool)), this,
                        SLOT(setStopWfFlag(bool)));
        connect(m_page->ui->chbRenderBroadcastBands, &QCheckBox::toggled, this, [this] { dirty = true; });
        connect(m_page->ui->chbShowSmOnBS, &QCheckBox::toggled, this, [this] { dirty = true; });
    }

    m_zoomScaleCursor = QCursor(QPixmap(QStringLiteral(":resource/Panorama/zoomScaleCursor.png")), 12, 10);
    m_tickTimer.start(22, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

PanBandScope::~PanBandScope()
{
    makeCurrent();
    m_tickTimer.stop();
    converter->setRunning(false);
    m_alphaTimer.stop();
    spectrum.reset();
    waterfallLine.reset();
    takenBins.reset();
    reducedTrace.reset();
    vertices.reset();
    releaseGl();
    markers.clear();
    doneCurrent();
    converter.reset();
}

// ---- mappings ----------------------------------------------------------------------------------

double PanBandScope::freqToPixel(qint64 f) const
{
    const double w = widgetWidth;
    const double c = static_cast<double>(centerFreq());
    const double z = static_cast<double>(zoomPos.value);
    return w / 2 + w * (z + residualZoom * (static_cast<double>(f) - c - z)) / static_cast<double>(span);
}

qint64 PanBandScope::pixelToFreq(double x) const
{
    const double w = widgetWidth;
    const double z = static_cast<double>(zoomPos.value);
    return centerFreq() + zoomPos.value
        + toInt64(((x - w / 2) * static_cast<double>(span) / w - z) / residualZoom);
}

double PanBandScope::levelToPixel(double dbm) const
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const DragValue<float>& offset = txMode ? txOffset : rxOffset;
    const DragValue<float>& range = txMode ? txRange : rxRange;
    return a - (dbm + offset.value) * a / range.value;
}

// ---- operations --------------------------------------------------------------------------------

void PanBandScope::setDevice(DeviceFunctionsAbstract* device_)
{
    device = device_;
    if (!device) {
        amateurBands.clear();
        dirty = true;
        return;
    }
    deviceBandwidth = device->bandScopeBandwidth();
    spanLabel = static_cast<int>(deviceBandwidth);
    zoomPos.set(0);
    zoomScale = 1.0f;
    zoomDelta = 0.0f;
    residualZoom = 1.0f;
    decimation = 0;
    amateurBands = device->amateurBands();
    span = toInt64(deviceBandwidth * 10);
    upperLimit = span;
    dirty = true;
}

void PanBandScope::updateResidualZoom()
{
    residualZoom = zoomScale + zoomDelta;
    while (residualZoom >= 2.0f)
        residualZoom *= 0.5f;
}

void PanBandScope::setZoomValueStep(int step)
{
    if (step == 0)
        return;
    float factor;
    if (step > 0)
        factor = static_cast<float>(step * 1.2);
    else
        factor = static_cast<float>(std::fabs(1.0 / (step * 1.2)));
    float scale = zoomScale * factor;
    if (scale > MaxZoomScale)
        scale = MaxZoomScale;
    if (!(scale > 1.0f))
        scale = 1.0f;
    zoomScale = scale;
    zoomDelta = 0.0f;
    updateResidualZoom();
    updateFreqStep();
    applyZoomScale();
    dirty = true;
}

void PanBandScope::applyZoomScale()
{
    const qint64 oldSpan = span;
    const qint64 oldAnchor = zoomPos.value;
    const qint64 oldOffset = displayOffset.value;

    const float total = std::max(zoomScale + zoomDelta, 1.0f);
    decimation = std::clamp(static_cast<int>(std::log(total) / std::log(2.0)), 0, MaxDecimation);
    emit changedDecimateFactor(decimation);

    const qint64 bandwidth = device ? toInt64(deviceBandwidth) : 80000000;
    spanLabel = static_cast<int>(static_cast<quint32>(bandwidth / (qint64(1) << decimation)));
    setSpan(spanLabel);

    if (span != oldSpan) {
        const qint64 full = bandwidth * 10;
        const qint64 zone = (lowerLimit < 0 || full <= 0) ? 0 : lowerLimit / full;
        const double half = static_cast<double>(full) * 0.5 / std::ldexp(1.0, decimation);
        // In double: a stored offset or anchor may lie anywhere in 64 bits.
        const double anchor = -static_cast<double>(oldOffset) + static_cast<double>(oldAnchor);
        double target = anchor
            - static_cast<double>(oldAnchor) * static_cast<double>(span)
                / static_cast<double>(std::max<qint64>(oldSpan, 1));
        const double lo = static_cast<double>(zone * full) + half;
        const double hi = static_cast<double>(zone * full + full) - half;
        if (lo > target)
            target = lo;
        else
            target = std::min(hi, target);
        displayOffset.set(toInt64(-target));
        zoomPos.set(toInt64(anchor - target));
    }
    dirty = true;
}

void PanBandScope::setSpan(double hz)
{
    span = toInt64(hz * 10);
    kineticVelocity = 0;
    updateFreqStep();
    dirty = true;
}

int PanBandScope::gridLabelHeight() const
{
    if (m_text[GridLabels])
        return m_text[GridLabels]->lineHeight();
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    return QFontMetrics(f).height() + 2;
}

void PanBandScope::updateScale()
{
    if (!isVisible())
        return;
    const int m = static_cast<int>(std::floor(1.5 * gridLabelHeight()));
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    auto choose = [&](float offset, float range, int& step) {
        for (int t : LevelSteps) {
            const double y0 = a - (0 + offset) * a / range;
            const double yt = a - (t + offset) * a / range;
            if (static_cast<int>(std::fabs(yt - y0)) >= m) {
                step = t;
                return;
            }
        }
    };
    choose(rxOffset.value, rxRange.value, rxLevelStep);
    choose(txOffset.value, txRange.value, txLevelStep);
}

void PanBandScope::updateFreqStep()
{
    if (span <= 0)
        return;
    const float ratio = static_cast<float>(widgetWidth) * residualZoom / static_cast<float>(span);
    for (qint64 s : FreqSteps) {
        if (static_cast<float>(s) * ratio >= static_cast<float>(minLabelWidth)) {
            freqGridStep = s;
            return;
        }
    }
}

int PanBandScope::enabledChannelCount() const
{
    int n = 0;
    for (const auto& m : markers)
        n += int(m->mainEnabled) + int(m->subEnabled);
    return n;
}

int PanBandScope::nextEnabledChannel() const
{
    for (int i = 0; i < MarkerCount; ++i) {
        const int k = 2 * i;
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        if (m.mainEnabled && k > currentChannel)
            return k;
        if (m.subEnabled && m.mainEnabled && k + 1 > currentChannel)
            return k + 1;
    }
    return 0;
}

void PanBandScope::reselectChannel()
{
    const int i = currentChannel / 2;
    if (i >= 0 && i < MarkerCount) {
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        if ((currentChannel % 2 == 0 && m.mainEnabled) || (currentChannel % 2 == 1 && m.subEnabled))
            return;
    }
    currentChannel = nextEnabledChannel();
}

qint64 PanBandScope::zoneBandwidth(qint64 n) const
{
    return n * (device ? toInt64(deviceBandwidth) : 80000000);
}

void PanBandScope::applyCursor(const QCursor& cursor)
{
    if (cursor == currentCursor)
        return;
    currentCursor = cursor;
    setCursor(cursor);
}

// ---- settings ----------------------------------------------------------------------------------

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

    const qint64 fullSpan = device ? toInt64(deviceBandwidth * 10) : 800000000;
    span = std::max<qint64>(readInteger(settings, QStringLiteral("SampleRate"), fullSpan), 50000);
    displayOffset.set(readInteger(settings, QStringLiteral("ddsOsc"), -fullSpan / 2));
    const qint64 anchor = readInteger(settings, QStringLiteral("ZoomPos"), 0);
    zoomPos.set(anchor);

    // A stored scale or exponent out of range would hang the halving or divide by zero.
    const double scale = readNumber(settings, QStringLiteral("ScaleFreq"), 1.0);
    zoomScale = scale >= 1.0 && scale <= MaxZoomScale ? static_cast<float>(scale) : 1.0f;
    zoomDelta = 0.0f;
    updateResidualZoom();
    const qint64 exponent = readInteger(settings, QStringLiteral("Decimate"), 0);
    decimation = exponent >= 0 && exponent <= MaxDecimation ? static_cast<int>(exponent) : 0;

    settings->setValue(QStringLiteral("ZoomPos"), anchor);
    settings->endGroup();

    rulerPos.value = rulerPos.base <= widgetHeight ? rulerPos.base : widgetHeight;
    span = span / 10 * 10;
    kineticVelocity = 0;
    updateFreqStep();
    dirty = true;
    spanLabel = static_cast<int>(deviceBandwidth / std::ldexp(1.0, decimation));
    updateScale();
    updateFreqStep();
    dirty = true;
}

// ---- slots -------------------------------------------------------------------------------------

void PanBandScope::setBigMode()
{
    setSizeMode(true, false);
}

void PanBandScope::setLittleMode()
{
    setSizeMode(false, false);
}

void PanBandScope::setRxEnabled(uint receiver, bool enable)
{
    if (receiver >= MarkerCount)
        return;
    markers[receiver]->mainEnabled = enable;
    reselectChannel();
    if (isVisible())
        dirty = true;
}

void PanBandScope::setSubRxEnabled(uint receiver, bool enable)
{
    if (receiver >= MarkerCount)
        return;
    markers[receiver]->subEnabled = enable;
    reselectChannel();
    if (isVisible())
        dirty = true;
}

void PanBandScope::setReceiverFreq(uint receiver, uint channel, double freq)
{
    if (receiver >= MarkerCount)
        return;
    if (channel == 0)
        markers[receiver]->freq0 = toInt64(freq * 10);
    else if (channel == 1)
        markers[receiver]->freq1 = toInt64(freq * 10);
    if (isVisible())
        dirty = true;
}

void PanBandScope::setReceiverFilter(uint receiver, double low, double high)
{
    if (receiver >= MarkerCount)
        return;
    auto edge = [](double hz) {
        return static_cast<int>(std::clamp<qint64>(toInt64(hz * 10), INT_MIN, INT_MAX));
    };
    markers[receiver]->filterLow = edge(low);
    markers[receiver]->filterHigh = edge(high);
    if (isVisible())
        dirty = true;
}

void PanBandScope::setSmeter(uint receiver, uint channel, double value)
{
    // A NaN would pass the clamp and make the bar length undefined.
    if (receiver >= MarkerCount || channel > 1 || !std::isfinite(value))
        return;
    const double v = std::clamp(value, -127.0, 7.0);
    if (channel == 0)
        markers[receiver]->smeter0 = v;
    else
        markers[receiver]->smeter1 = v;
    if (isVisible())
        dirty = true;
}

void PanBandScope::setVfoA(double value)
{
    restartFlick();
    double v = value * 10;
    if (v > static_cast<double>(upperLimit))
        value = static_cast<double>(upperLimit / 10);
    else if (v < static_cast<double>(lowerLimit))
        value = static_cast<double>(lowerLimit / 10);
    v = value * 10;
    const qint64 half = span / 2;
    qint64 offset;
    if (v < static_cast<double>(half + lowerLimit))
        offset = -lowerLimit - half;
    else if (v > static_cast<double>(upperLimit - half))
        offset = half - upperLimit;
    else
        offset = toInt64(value * -10);
    displayOffset.set(offset);
    dirty = true;
    updateFreqStep();
}

void PanBandScope::setVfoB(double value)
{
    Q_UNUSED(value)
    dirty = true;
}

void PanBandScope::setTxFilter(int id)
{
    Q_UNUSED(id)
    dirty = true;
}

void PanBandScope::setCenterFreq(double value, bool stopMove)
{
    if (stopMove)
        restartFlick();
    const double v = value * 10;
    if (v > static_cast<double>(upperLimit - span / 2))
        value = static_cast<double>(upperLimit / 10 - span / 20);
    else if (v < static_cast<double>(span / 2 + lowerLimit))
        value = static_cast<double>(lowerLimit / 10 + span / 20);
    displayOffset.set(toInt64(value * -10));
    updateFreqStep();
    dirty = true;
}

void PanBandScope::setCenterFreq(double value)
{
    setCenterFreq(value, false);
}

void PanBandScope::setFilterAFreq(double value, bool stopMove)
{
    Q_UNUSED(value)
    if (stopMove)
        restartFlick();
    dirty = true;
}

void PanBandScope::setFilterAFreq(double value)
{
    Q_UNUSED(value)
    dirty = true;
}

void PanBandScope::setBandFilterAFreq(double, double, bool) {}
void PanBandScope::setBandFilterAFreq(double, double) {}
void PanBandScope::setSimmetricVaribleFilterA(bool) {}
void PanBandScope::setFilterALimits(double, double) {}
void PanBandScope::setLockFilterA(bool) {}
void PanBandScope::setLockBandFilterA(bool) {}
void PanBandScope::setVisibleFilterA(bool) {}
void PanBandScope::setVisibleFilterB(bool) {}

void PanBandScope::setStepFreqIndex(int index)
{
    // Only the table's indexes have a step.
    if (index < 0 || index >= FreqStepCount)
        return;
    if (index > stepIndex) {
        const qint64 s = FreqSteps[index];
        qint64 base = displayOffset.base;
        const qint64 r = base % s;
        base = r > s / 2 ? base + s - r : base - r;
        displayOffset.base = base;
        displayOffset.value = base + displayOffset.delta;
    }
    stepIndex = index;
    dirty = true;
}

double PanBandScope::elapsedMs() const
{
    return static_cast<double>(vtr::currentClock().monotonicMs() - m_clockOrigin);
}

void PanBandScope::restartFlick()
{
    const int w = std::max(1, widgetWidth);
    flickStartPos = span * pressPos.x() / w - span / 2 + displayOffset.value;
    m_clockOrigin = vtr::currentClock().monotonicMs();
    kineticVelocity = 0;
    flickStartTime = elapsedMs();
}

void PanBandScope::stopMoveFreq()
{
    restartFlick();
    dirty = true;
}

void PanBandScope::setLockDDS(bool state)
{
    lockDds = state;
}

void PanBandScope::setLockFilter(bool) {}

void PanBandScope::FilterAFreq(double* l, double* h)
{
    Q_UNUSED(l)
    Q_UNUSED(h)
}

void PanBandScope::setTxEnable(bool state)
{
    txMode = state;
}

void PanBandScope::zoomChangeStep(int value)
{
    if (value == 0)
        return;
    if (value > 0)
        zoomScale = static_cast<float>(static_cast<double>(zoomScale) * 1.2);
    else
        zoomScale = zoomScale * 0.8333333f;
    zoomScale = std::clamp(zoomScale, 1.0f, 32.0f);
    zoomDelta = 0.0f;
    updateResidualZoom();
    updateFreqStep();
    dirty = true;
}

void PanBandScope::onTimeout()
{
    tick();
}

void PanBandScope::tick()
{
    const int before = refreshCountdown;
    if (refreshCountdown > INT_MIN)
        --refreshCountdown;
    if (before > 0) {
        if (newFrame) {
            rowAccumulator += RowStep;
            if (rowAccumulator > static_cast<float>(rowCount + 1))
                rowAccumulator = 0.0f;
            newFrame = false;
            waterfallRow = std::min(static_cast<int>(rowAccumulator), 2047);
        }
        dirty = true;
    }
    clampTickOffset();
    if (dirty) {
        update();
        ++m_updatesAsked;
        dirty = false;
    }
}

void PanBandScope::clampTickOffset()
{
    qint64 base = displayOffset.base + kineticVelocity;
    const qint64 top = -span / 2 - lowerLimit;
    const qint64 bottom = span / 2 - upperLimit;
    if (base > top)
        base = top;
    else if (base < bottom)
        base = bottom;
    displayOffset.base = base;
    displayOffset.value = base + displayOffset.delta;
    if (kineticVelocity != 0)
        dirty = true;
}

void PanBandScope::on4K(bool state)
{
    if (state == is4K)
        return;
    is4K = state;
    setSizeMode(state, true);
}

void PanBandScope::updateAlpha()
{
    const int area = dragMode != 0 ? activeArea : hoverArea;
    if (area == AreaLevels && pointerInside) {
        const double a = hoverAlpha + 0.03;
        if (a > 0.4) {
            hoverAlpha = 0.4f;
        } else {
            hoverAlpha = static_cast<float>(a);
            dirty = true;
        }
    } else {
        const double a = hoverAlpha - 0.03;
        if (a < 0.15) {
            hoverAlpha = 0.15f;
        } else {
            hoverAlpha = static_cast<float>(a);
            dirty = true;
        }
    }
}

void PanBandScope::updateFreq()
{
    if (displayOffset.value == lastReportedOffset)
        return;
    lastReportedOffset = displayOffset.value;
    emit changedCenterFreq(-static_cast<double>(lastReportedOffset) / 10.0);
}

void PanBandScope::updateEiBi() {}

QColor PanBandScope::levelToRgb(float value)
{
    const double v = std::min(50.0, std::max(-200.0, static_cast<double>(value)));
    const DragValue<float>& offset = txMode ? txOffset : rxOffset;
    const DragValue<float>& range = txMode ? txRange : rxRange;
    const double bottom = -static_cast<double>(rxOffset.value);
    double top = static_cast<double>(range.value) - static_cast<double>(offset.value);
    if (top - bottom < 30)
        top = bottom + 30;
    const double p = std::clamp(v - bottom, 0.0, top - bottom) * 370.0 / (top - bottom);
    if (p < 70)
        return QColor::fromHsv(240, 255, std::clamp(static_cast<int>(p * 255 / 70), 0, 255), 255);
    if (p < 310)
        return QColor::fromHsv(static_cast<int>(240 - (p - 70)), 255, 255, 255);
    return QColor::fromHsv(0, 255, 255, 255);
}

void PanBandScope::updateSubWaterfall()
{
    if (!gl)
        return;
    const int columns = std::min(binCount, MaxBins) / TileSize;
    const int row = waterfallRow & 255;
    const auto& bank = m_banks[row >= TileSize ? 1 : 0];
    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (int c = 0; c < columns; ++c) {
        gl->glBindTexture(GL_TEXTURE_2D, bank[static_cast<std::size_t>(c)]);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row % TileSize, TileSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                            m_rowPixels.get() + static_cast<std::size_t>(c) * TileSize * 3);
    }
    gl->glDisable(GL_TEXTURE_2D);
    takeWaterfallRow();
}

void PanBandScope::takeWaterfallRow()
{
    const int bins = std::min(binCount, MaxBins) / TileSize * TileSize;
    std::uint8_t* out = m_rowPixels.get();
    DbmToRgb& c = *converter;
    c.lock();
    // The receive pair whatever the transmit flag; the converter keeps 30 dB at least.
    c.setLevels(-rxOffset.value, rxRange.value - rxOffset.value);
#pragma GCC ivdep
    for (int i = 0; i < bins; ++i) {
        const QRgb rgb = c.takeColor(i);
        out[3 * i] = static_cast<std::uint8_t>(rgb >> 16);
        out[3 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(rgb);
    }
    c.unlock();
}

void PanBandScope::setOptLineColor(QColor color)
{
    lineColor = color;
    dirty = true;
}

void PanBandScope::setOptFillColor(QColor color)
{
    const int alpha = fillColor.alpha();
    fillColor = color;
    fillColor.setAlpha(alpha);
    dirty = true;
}

void PanBandScope::setOptFillTransparent(int value)
{
    fillColor.setAlpha(std::clamp(value, 0, 255));
    dirty = true;
}

void PanBandScope::setStopWfFlag(bool state)
{
    stopWaterfall = state;
}

// ---- surface -----------------------------------------------------------------------------------

void PanBandScope::releaseGl()
{
    if (m_contextGone)
        disconnect(m_contextGone);
    for (const auto& marker : markers) {
        for (MarkerRenderer& slot : marker->text)
            slot = MarkerRenderer{};
    }
    for (auto& r : m_littleText)
        r.reset();
    for (auto& r : m_bigText)
        r.reset();
    m_text.fill(nullptr);
    delete zoomHandleTexture;
    zoomHandleTexture = nullptr;
    if (gl) {
        for (auto& bank : m_banks) {
            gl->glDeleteTextures(Tiles, bank.data());
            bank.fill(0);
        }
        gl->glDeleteTextures(Tiles, m_rowTextures.data());
        m_rowTextures.fill(0);
    }
    gl = nullptr;
}

void PanBandScope::initializeGL()
{
    // A context replaced (the widget moved to another window) was cleaned when it went away.
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    gl = ctx ? ctx->versionFunctions<QOpenGLFunctions_1_5>() : nullptr;
    if (!gl) {
        if (!m_loggedNoFunctions) {
            m_loggedNoFunctions = true;
            spdlog::warn("band scope: the OpenGL context offers no 1.5 functions, nothing is drawn");
        }
        return;
    }
    gl->initializeOpenGLFunctions();
    m_contextGone = connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGl();
        doneCurrent();
    });

    setFont(FontManager::instance()->fitFontHeight(font()));

    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glEnable(GL_NORMALIZE);
    gl->glShadeModel(GL_SMOOTH);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glClearColor(0, 0, 0, 1);

    zoomHandleTexture = new QOpenGLTexture(QImage(QStringLiteral(":resource/Panorama/zoomCursor.png")).mirrored());
    zoomHandleTexture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    zoomHandleTexture->setWrapMode(QOpenGLTexture::ClampToEdge);

    const std::size_t tileBytes = std::size_t(TileSize) * TileSize * 3;
    if (!m_tilePixels)
        m_tilePixels.reset(new std::uint8_t[tileBytes]);
    std::memset(m_tilePixels.get(), 0, tileBytes);
    std::memset(m_rowPixels.get(), 0, std::size_t(Tiles) * TileSize * 3);
    auto makeTiles = [&](unsigned int* names, int rows, const std::uint8_t* pixels, std::size_t stride) {
        gl->glGenTextures(Tiles, names);
        for (int i = 0; i < Tiles; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, names[i]);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, TileSize, rows, 0, GL_RGB, GL_UNSIGNED_BYTE,
                             pixels + stride * static_cast<std::size_t>(i));
            gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
    };
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto& bank : m_banks)
        makeTiles(bank.data(), TileSize, m_tilePixels.get(), 0);
    makeTiles(m_rowTextures.data(), 1, m_rowPixels.get(), std::size_t(TileSize) * 3);

    updateFreqStep();
    updateScale();
    dirty = true;
    renderersBuildable = true;
    buildTextRenderers();
    setSizeMode(bigMode, true);
    gl->glDisable(GL_TEXTURE_2D);
    resizeGL(width(), height());
}

void PanBandScope::resizeGL(int w, int h)
{
    widgetWidth = w < 2 ? 1 : w;
    widgetHeight = h < 2 ? 1 : h;
    if (gl) {
        const qreal ratio = devicePixelRatioF();
        gl->glViewport(0, 0, static_cast<int>(w * ratio), static_cast<int>(h * ratio));
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glOrtho(-1, 1, -1, 1, 0, 100);
        gl->glMatrixMode(GL_MODELVIEW);
    }
    rulerPos.value = std::min<qint64>(widgetHeight, rulerPos.base + rulerPos.delta);
    updateFreqStep();
    updateScale();
    update();
}

void PanBandScope::pixelSpace()
{
    gl->glLoadIdentity();
    gl->glTranslatef(-1, 1, 0);
    gl->glScalef(2.0f / static_cast<float>(widgetWidth), -2.0f / static_cast<float>(widgetHeight), 1);
}

void PanBandScope::rect(double x0, double y0, double x1, double y1, double depth)
{
    const auto z = static_cast<GLfloat>(-depth);
    gl->glBegin(GL_QUADS);
    gl->glVertex3f(static_cast<GLfloat>(x0), static_cast<GLfloat>(y0), z);
    gl->glVertex3f(static_cast<GLfloat>(x1), static_cast<GLfloat>(y0), z);
    gl->glVertex3f(static_cast<GLfloat>(x1), static_cast<GLfloat>(y1), z);
    gl->glVertex3f(static_cast<GLfloat>(x0), static_cast<GLfloat>(y1), z);
    gl->glEnd();
}

void PanBandScope::paintGL()
{
    if (!gl)
        return;

    // Selection pass: the first area drawn under the 3 x 3 box round the pointer.
    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint hits[512];
    gl->glSelectBuffer(512, hits);
    gl->glRenderMode(GL_SELECT);
    gl->glInitNames();
    gl->glPushName(0);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    const qreal ratio = devicePixelRatioF();
    gluPickMatrix(lastPointer.x() * ratio, viewport[3] - lastPointer.y() * ratio, 3, 3, viewport);
    gl->glOrtho(-1, 1, -1, 1, 0, 100);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    pixelSpace();
    drawPickAreas();
    gl->glPopMatrix();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    const GLint count = gl->glRenderMode(GL_RENDER);
    hoverArea = count > 0 && hits[0] > 0 ? static_cast<int>(hits[3]) : AreaNone;

    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glLoadIdentity();
    updateSubWaterfall();
    newFrame = true;

    gl->glPushMatrix();
    pixelSpace();
    drawBackground();
    drawWaterfall();
    drawSpectrum();
    drawReceivers();
    drawLevelScale();
    drawRuler();
    drawFreqGrid();
    if (pointerInside)
        drawCursorOverlay();
    gl->glPopMatrix();

    OutlineGlyphText* readout = m_text[Readouts];
    if (!readout)
        return;
    gl->glColor4f(1, 1, 1, 1);
    gl->glPushMatrix();
    pixelSpace();
    if (device && spanLabel > deviceBandwidth)
        spanLabel = static_cast<int>(deviceBandwidth);
    const auto v = static_cast<quint32>(spanLabel);
    QString text;
    if (v < 5000000)
        text = QStringLiteral("Bandwidth: %L2 kHz")
                   .arg(static_cast<qint64>(static_cast<float>(v / 1000) / residualZoom), 0, 10);
    else
        text = QStringLiteral("Bandwidth: %1 MHz")
                   .arg(static_cast<double>(static_cast<float>(v / 1000000) / residualZoom), 0, 'f', 1);
    readout->renderText(widgetWidth - readout->textWidth(text), readout->lineHeight(), -1, text, false);
    gl->glPopMatrix();
}

void PanBandScope::timerEvent(QTimerEvent* event)
{
    const quint64 updates = m_updatesAsked;
    if (event->timerId() == m_lookoutTimer.timerId()) {
        // Asleep: the same steps, slower; anything they find wakes the ticks.
        const bool publish = displayOffset.value != lastReportedOffset;
        updateAlpha();
        updateFreq();
        tick();
        if (publish || m_updatesAsked != updates)
            wakeTicks();
        return;
    }
    tick();
    const bool moved = m_updatesAsked != updates || refreshCountdown > 0 || kineticVelocity != 0
        || displayOffset.value != lastReportedOffset;
    m_quietTicks = moved ? 0 : m_quietTicks + 1;
    if (m_quietTicks > 1000 / 22 && !m_ticksSleeping) {
        m_ticksSleeping = true;
        m_tickTimer.stop();
        m_alphaTimer.stop();
        m_lookoutTimer.start(100, Qt::CoarseTimer, this);
    }
}

PanBandScope::RepaintRequest& PanBandScope::RepaintRequest::operator=(bool asked)
{
    m_asked = asked;
    if (asked && m_owner->m_ticksSleeping)
        m_owner->wakeTicks();
    return *this;
}

void PanBandScope::wakeTicks()
{
    m_quietTicks = 0;
    if (!m_ticksSleeping)
        return;
    m_ticksSleeping = false;
    m_lookoutTimer.stop();
    m_alphaTimer.start(30);
    m_tickTimer.start(22, this);
}

bool PanBandScope::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Resize:
    case QEvent::Show:
        wakeTicks();
        break;
    default:
        break;
    }
    return QOpenGLWidget::event(event);
}

void PanBandScope::snapAndClampPan()
{
    const qint64 step = FreqSteps[std::clamp<qint64>(stepIndex, 0, FreqStepCount - 1)];
    auto snap = [step](qint64& v) {
        const qint64 rem = v - step * (v / step);
        v = rem > step / 2 ? v + step - rem : v - rem;
    };
    snap(displayOffset.base);
    snap(displayOffset.delta);
    const qint64 top = -span / 2 - lowerLimit;
    const qint64 bottom = span / 2 - upperLimit;
    if (displayOffset.base + displayOffset.delta > top)
        displayOffset.delta = top - displayOffset.base;
    else if (displayOffset.base + displayOffset.delta < bottom)
        displayOffset.delta = bottom - displayOffset.base;
    displayOffset.value = displayOffset.base + displayOffset.delta;
}

void PanBandScope::foldPan()
{
    displayOffset.base += displayOffset.delta;
    displayOffset.delta = 0;
    displayOffset.value = displayOffset.base;
}

void PanBandScope::mousePressEvent(QMouseEvent* event)
{
    if (dragMode != 0)
        return;
    pressGlobalPos = event->globalPos();
    pressPos = event->pos();
    activeArea = hoverArea;

    const Qt::MouseButtons buttons = event->buttons();
    int button;
    if (buttons & Qt::LeftButton)
        button = 0;
    else if (buttons & Qt::RightButton)
        button = 1;
    else if (buttons & Qt::MiddleButton)
        button = 2;
    else {
        QOpenGLWidget::mousePressEvent(event);
        return;
    }

    const int w = widgetWidth;
    const qint64 s = std::max<qint64>(span, 1);
    // The frequency under the last pointer position, as the pixel formula of the model.
    auto pointerOffset = [&] {
        const float bracket = static_cast<float>(lastPointer.x())
            - (static_cast<float>(w) * static_cast<float>(zoomPos.value) / static_cast<float>(s)
               + static_cast<float>(w / 2));
        const float v = bracket * static_cast<float>(s) / static_cast<float>(w) / residualZoom;
        return static_cast<qint64>(static_cast<qint32>(std::clamp(std::floor(v), -2.1e9f, 2.1e9f)));
    };

    switch (activeArea) {
    case AreaRuler:
        dragMode = 15 + button;
        if (button == 2) {
            const qint64 step = FreqSteps[std::clamp<qint64>(stepIndex, 0, FreqStepCount - 1)];
            zoomPos.set(zoomPos.value + pointerOffset() - step / 2);
        }
        break;
    case AreaLevels:
        dragMode = 18 + button;
        break;
    case AreaSpectrum:
    case AreaWaterfall:
        if (button == 0) {
            dragMode = 21;
            kineticVelocity = 0;
            const qint64 f = zoomPos.value + pointerOffset() - displayOffset.value;
            const int c = currentChannel;
            emit changedVfo(static_cast<uint>(c / 2), static_cast<uint>(c % 2), static_cast<double>(f) / 10.0);
        } else if (button == 1) {
            if (lockDds)
                return;
            dragMode = 22;
            flickStartPos = event->pos().x() * span / w - span / 2 + displayOffset.value;
            m_clockOrigin = vtr::currentClock().monotonicMs();
            flickStartTime = elapsedMs();
            kineticVelocity = 0;
            displayOffset.delta = static_cast<qint64>(static_cast<float>(lastPointer.x() - pressPos.x())
                                                      / residualZoom * static_cast<float>(span)
                                                      / static_cast<float>(w));
            snapAndClampPan();
        } else {
            dragMode = 23;
            if (enabledChannelCount() < 2)
                crosshairStyle = (crosshairStyle + 1) % 4;
            else
                currentChannel = nextEnabledChannel();
        }
        break;
    case AreaZoomHandle:
        dragMode = 57 + button;
        break;
    default:
        break;
    }
    dirty = true;
    QOpenGLWidget::mousePressEvent(event);
}

void PanBandScope::mouseMoveEvent(QMouseEvent* event)
{
    lastPointer = event->pos();
    if (dragMode == 0)
        activeArea = hoverArea;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int w = widgetWidth;
    DragValue<float>& offset = txMode ? txOffset : rxOffset;
    DragValue<float>& range = txMode ? txRange : rxRange;

    if (event->buttons() & Qt::LeftButton) {
        switch (activeArea) {
        case AreaRuler:
            if (rulerPos.value < rulerPos.base + rulerPos.delta)
                rulerPos.base = rulerPos.value;
            rulerPos.delta = y - pressPos.y();
            if (rulerPos.base + rulerPos.delta < rulerHeight + 10)
                rulerPos.delta = rulerHeight + 10 - rulerPos.base;
            else if (rulerPos.base + rulerPos.delta > widgetHeight)
                rulerPos.delta = widgetHeight - rulerPos.base;
            rulerPos.value = rulerPos.base + rulerPos.delta;
            updateScale();
            break;
        case AreaLevels: {
            const float height = static_cast<float>(rulerHeight - rulerPos.value);
            offset.delta = height != 0.0f
                ? static_cast<float>(y - pressPos.y()) * range.base / height
                : 0.0f;
            if (offset.base + offset.delta > 220.0f)
                offset.delta = 220.0f - offset.base;
            else if (offset.base + offset.delta < 0.0f)
                offset.delta = -offset.base;
            offset.value = offset.base + offset.delta;
            break;
        }
        case AreaZoomHandle:
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            zoomPos.delta = static_cast<qint64>(x - pressPos.x()) * span / w;
            if (zoomPos.base + zoomPos.delta > span / 2)
                zoomPos.delta = span / 2 - zoomPos.base;
            else if (zoomPos.base + zoomPos.delta < -span / 2)
                zoomPos.delta = -span / 2 - zoomPos.base;
            zoomPos.value = zoomPos.base + zoomPos.delta;
            break;
        default:
            break;
        }
    } else if (event->buttons() & Qt::RightButton) {
        switch (activeArea) {
        case AreaRuler: {
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            const double a = std::abs(x - pressPos.x());
            double delta = std::pow(std::max(a, 0.1), 1.2) * std::log(std::max(a, 1.0)) / 80.0 + 1.1;
            if (x < pressPos.x())
                delta = -delta;
            zoomDelta = static_cast<float>(delta);
            if (zoomScale + zoomDelta < 1.0f)
                zoomDelta = 1.0f - zoomScale;
            else if (zoomScale + zoomDelta > MaxZoomScale)
                zoomDelta = MaxZoomScale - zoomScale;
            updateResidualZoom();
            updateFreqStep();
            applyZoomScale();
            break;
        }
        case AreaLevels:
            range.delta = static_cast<float>(y - pressPos.y()) / 5.0f;
            if (range.base + range.delta < 30.0f)
                range.delta = 30.0f - range.base;
            else if (range.base + range.delta > 200.0f)
                range.delta = 200.0f - range.base;
            range.value = range.base + range.delta;
            updateScale();
            break;
        case AreaSpectrum:
        case AreaWaterfall:
            if (lockDds)
                return;
            // The pointer wraps round the edges, so a pan has no limit of travel.
            if (x > width() - 2) {
                QCursor::setPos(event->globalPos().x() - width(), event->globalPos().y());
                pressPos.setX(2);
                foldPan();
                return;
            }
            if (x < 1) {
                QCursor::setPos(event->globalPos().x() + width(), event->globalPos().y());
                pressPos.setX(width());
                foldPan();
                return;
            }
            displayOffset.delta = static_cast<qint64>(static_cast<float>(x - pressPos.x()) / residualZoom
                                                      * static_cast<float>(span) / static_cast<float>(w));
            snapAndClampPan();
            break;
        default:
            break;
        }
    }
    dirty = true;
    QOpenGLWidget::mouseMoveEvent(event);
}

void PanBandScope::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragMode == 22) {
        flickEndPos = event->pos().x() * span / widgetWidth - span / 2 + displayOffset.value;
        flickEndTime = elapsedMs();
        const double v = static_cast<double>(flickEndPos - flickStartPos) / (flickEndTime - flickStartTime)
            * 10.0 / residualZoom;
        kineticVelocity = std::isfinite(v) ? toInt64(v) : 0;
        if (std::llabs(kineticVelocity) < 10 || flickEndTime > 300.0)
            kineticVelocity = 0;
    }
    auto fold = [](auto& d) {
        d.base += d.delta;
        d.delta = {};
    };
    fold(rulerPos);
    fold(displayOffset);
    fold(zoomPos);
    fold(rxOffset);
    fold(txOffset);
    fold(rxRange);
    fold(txRange);
    zoomScale += zoomDelta;
    zoomDelta = 0.0f;
    dragMode = 0;
    dirty = true;
    QOpenGLWidget::mouseReleaseEvent(event);
}

void PanBandScope::wheelEvent(QWheelEvent* event)
{
    dirty = true;
    QOpenGLWidget::wheelEvent(event);
}

void PanBandScope::enterEvent(QEvent* event)
{
    if (dragMode == 0) {
        pointerInside = true;
        dirty = true;
    }
    QOpenGLWidget::enterEvent(event);
}

void PanBandScope::leaveEvent(QEvent* event)
{
    if (dragMode == 0) {
        pointerInside = false;
        hoverArea = AreaNone;
        activeArea = AreaNone;
        dirty = true;
    }
    QOpenGLWidget::leaveEvent(event);
}

void PanBandScope::showEvent(QShowEvent* event)
{
    updateScale();
    updateFreqStep();
    QOpenGLWidget::showEvent(event);
}

// ---- drawing -----------------------------------------------------------------------------------

void PanBandScope::drawPickAreas()
{
    const double w = widgetWidth;
    const double r = static_cast<double>(rulerPos.value);
    const double a = r - rulerHeight;
    const qint64 s = std::max<qint64>(span, 1);
    const qint64 half = (is4K ? 2 : 1) * (9 * s / widgetWidth);
    auto xu = [&](qint64 u) { return w / 2 + w * static_cast<double>(u) / static_cast<double>(s); };
    gl->glLoadName(AreaZoomHandle);
    rect(xu(zoomPos.value - half), a, xu(zoomPos.value + half), r, 1);
    gl->glLoadName(AreaRuler);
    rect(0, a, w, r, 1);
    gl->glLoadName(AreaLevels);
    rect(0, 10, levelLabelWidth, a, 1);
    gl->glLoadName(AreaSpectrum);
    rect(0, 10, w, a, 1);
    gl->glLoadName(AreaWaterfall);
    rect(0, a, w, widgetHeight, 1);
}

void PanBandScope::drawBackground()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    gl->glColor4ub(static_cast<GLubyte>(backgroundColor.red()), static_cast<GLubyte>(backgroundColor.green()),
                   static_cast<GLubyte>(backgroundColor.blue()), static_cast<GLubyte>(backgroundColor.alpha()));
    rect(0, 0, widgetWidth, a, 40);

    auto bands = [&](auto list, OutlineGlyphText* text, int rows, float r, float g, float b, float alpha) {
        for (const auto& band : list) {
            const auto lo = static_cast<qint64>(band.lower);
            const auto hi = static_cast<qint64>(band.upper);
            gl->glColor4f(r, g, b, alpha);
            rect(freqToPixel(10 * lo), 9, freqToPixel(10 * hi), a + 1, 35);
            if (!text)
                continue;
            const auto xm = static_cast<int>(freqToPixel(10 * ((lo + hi) / 2)));
            gl->glColor4f(1, 1, 1, 1);
            text->renderText(xm - text->textWidth(band.name) / 2 + 2, rows * text->lineHeight() + 10, -34,
                             band.name, false);
        }
    };
    bands(amateurBands, m_text[BandNames], 1, 0.20784314f, 0.5254902f, 0.627451f, 0.23529412f);
    if (m_page && m_page->ui->chbRenderBroadcastBands->isChecked())
        bands(broadcastBands, m_text[BroadcastNames], 2, 0.0f, 0.89f, 0.04f, 0.18f);
}

int PanBandScope::reduceTrace()
{
    const int n = std::clamp(binCount, 0, MaxBins);
    if (n == 0)
        return 0;
    const float* in = spectrum.get();
    float* out = reducedTrace.get();
    const double step = std::max(2.0 / n, 2.2 / (widgetWidth * static_cast<double>(residualZoom)));
    // Point i takes the untaken bins starting at or before -1 + i * step: bins up to i * step * n / 2.
    const double binsPerPoint = step * n / 2;
    int m = 0;
    int next = 0;
    while (next < n && m < MaxBins) {
        // A hair of slack, so that one bin per point never lags a point behind by rounding.
        const int end = std::min(n, static_cast<int>(m * binsPerPoint + 1e-6) + 1);
        float v;
        if (next < end) {
            v = in[next];
            for (int j = next + 1; j < end; ++j)
                v = std::max(v, in[j]);
            next = end;
        } else {
            v = in[next];
        }
        out[m++] = v;
    }

    // Trace (x, y, z per point) then the fill's quad strip (two points per column).
    const float w = static_cast<float>(widgetWidth);
    const float s = static_cast<float>(std::max<qint64>(span, 1));
    const float k = residualZoom;
    const float z = static_cast<float>(zoomPos.value);
    const float x0 = w / 2 + w * z * (1 - k) / s - k * w / 2;
    const float dx = k * w / static_cast<float>(m);
    const float a = static_cast<float>(rulerPos.value - rulerHeight);
    const float d = txMode ? txOffset.value : rxOffset.value;
    const float g = txMode ? txRange.value : rxRange.value;
    const float perDb = a / g;
    auto* trace = reinterpret_cast<float*>(vertices.get());
    float* fill = trace + 3 * MaxBins;
    for (int j = 0; j < m; ++j) {
        const float x = x0 + static_cast<float>(j) * dx;
        const float y = a - (std::max(out[j], -d) + d) * perDb;
        trace[3 * j] = x;
        trace[3 * j + 1] = y;
        trace[3 * j + 2] = -13.0f;
        fill[6 * j] = x;
        fill[6 * j + 1] = y;
        fill[6 * j + 2] = -21.0f;
        fill[6 * j + 3] = x;
        fill[6 * j + 4] = a;
        fill[6 * j + 5] = -21.0f;
    }
    pointCount = m;
    return m;
}

void PanBandScope::drawSpectrum()
{
    const int m = reduceTrace();
    if (m < 2)
        return;
    const auto* trace = reinterpret_cast<const float*>(vertices.get());
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glLineWidth(1);
    gl->glColor4ub(static_cast<GLubyte>(lineColor.red()), static_cast<GLubyte>(lineColor.green()),
                   static_cast<GLubyte>(lineColor.blue()), static_cast<GLubyte>(lineColor.alpha()));
    gl->glVertexPointer(3, GL_FLOAT, 0, trace);
    gl->glDrawArrays(GL_LINE_STRIP, 0, m - 1);
    gl->glColor4ub(static_cast<GLubyte>(fillColor.red()), static_cast<GLubyte>(fillColor.green()),
                   static_cast<GLubyte>(fillColor.blue()), static_cast<GLubyte>(fillColor.alpha()));
    gl->glVertexPointer(3, GL_FLOAT, 0, trace + 3 * MaxBins);
    gl->glDrawArrays(GL_QUAD_STRIP, 0, 2 * (m - 1));
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

void PanBandScope::drawSmeter(const ReceiverMarker& marker, int x0, int y, double level, double depth,
                              double textDepth)
{
    const auto z = static_cast<GLfloat>(-depth);
    const auto fx = static_cast<GLfloat>(x0);
    const auto fy = static_cast<GLfloat>(y);
    auto tick = [&](GLfloat x) {
        gl->glVertex3f(x, fy - 1, z);
        gl->glVertex3f(x, fy + 6, z);
    };
    gl->glLineWidth(2);
    gl->glColor4ub(14, 255, 126, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx, fy, z);
    gl->glVertex3f(fx + 60, fy, z);
    for (int d : {-121, -109, -97, -85, -73})
        tick(static_cast<GLfloat>(x0 + (d + 127) * 1.1111));
    gl->glEnd();
    gl->glColor4ub(255, 0, 0, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx + 62, fy, z);
    gl->glVertex3f(fx + 115, fy, z);
    for (int d : {-53, -33})
        tick(static_cast<GLfloat>(static_cast<int>(x0 + (d + 127) * 1.1111)));
    gl->glEnd();

    const int tz = -static_cast<int>(textDepth);
    OutlineGlyphText* block2 = marker.text[1].current;
    OutlineGlyphText* block3 = marker.text[2].current;
    if (block2 && block3) {
        const int ty = y + 6 + block3->lineHeight();
        gl->glColor4f(1, 1, 1, 1);
        block2->renderText(static_cast<int>(x0 + 59.9994 - 9), ty, tz, QStringLiteral("S9"), false);
        block2->renderText(static_cast<int>(x0 + 33.333 - 9), ty, tz, QStringLiteral("S5"), false);
        block3->renderText(static_cast<int>(x0 + 82.2214 - 15), ty, tz, QStringLiteral(" 20"), false);
        block3->renderText(static_cast<int>(x0 + 104.4434 - 15), ty, tz, QStringLiteral(" 40"), false);
    }

    const int b = std::clamp(static_cast<int>((level + 127) * 1.1111), 0, 115);
    gl->glLineWidth(4);
    gl->glColor4ub(255, 0, 0, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx, fy - 5, z);
    gl->glVertex3f(fx + static_cast<GLfloat>(b), fy - 5, z);
    gl->glEnd();
}

void PanBandScope::drawReceivers()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const bool showMeters = !m_page || m_page->ui->chbShowSmOnBS->isChecked();
    const int bandHeight = m_text[BandNames] ? m_text[BandNames]->lineHeight() : 0;
    auto line = [&](qint64 f, const QColor& color, double depth) {
        const auto x = static_cast<GLfloat>(freqToPixel(f));
        gl->glColor4ub(static_cast<GLubyte>(color.red()), static_cast<GLubyte>(color.green()),
                       static_cast<GLubyte>(color.blue()), static_cast<GLubyte>(color.alpha()));
        gl->glBegin(GL_LINES);
        gl->glVertex3f(x, 9, static_cast<GLfloat>(-depth));
        gl->glVertex3f(x, static_cast<GLfloat>(a + 1), static_cast<GLfloat>(-depth));
        gl->glEnd();
    };
    auto passband = [&](const ReceiverMarker& m, qint64 f, double depth) {
        gl->glColor4ub(static_cast<GLubyte>(m.filterColor.red()), static_cast<GLubyte>(m.filterColor.green()),
                       static_cast<GLubyte>(m.filterColor.blue()), static_cast<GLubyte>(m.filterColor.alpha()));
        rect(freqToPixel(f + m.filterLow), 9, freqToPixel(f + m.filterHigh), a + 1, depth);
    };

    for (int i = 0; i < MarkerCount; ++i) {
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        const double p = 16 + 0.5 * i;
        if (!m.mainEnabled)
            continue;
        gl->glLineWidth(2);
        line(m.freq0, m.color0, p);
        passband(m, m.freq0, p + 1);
        if (m.subEnabled) {
            gl->glLineWidth(2);
            line(m.freq1, m.color1, p + 0.05);
            passband(m, m.freq1, p + 1.1);
        }

        OutlineGlyphText* block1 = m.text[0].current;
        if (!block1)
            continue;
        const int tz = -static_cast<int>(p - 0.01);
        const int lh = block1->lineHeight();
        const int x0 = static_cast<int>(freqToPixel(m.freq0)) + 5;
        const QString rx = QStringLiteral("RX %1").arg(i + 1);
        const QString textA = QStringLiteral("A: %L1 Hz").arg(m.freq0 / 10);
        gl->glColor4f(1, 1, 1, 1);
        block1->renderText(x0, static_cast<int>(1.5 * lh + bandHeight), tz, rx, false);
        block1->renderText(x0, static_cast<int>(2.5 * lh + bandHeight), tz, textA, true);
        const int y = static_cast<int>(2.5 * lh + bandHeight + 7);
        if (showMeters)
            drawSmeter(m, x0, y, m.smeter0, p, p - 0.01);

        if (!m.subEnabled)
            continue;
        const int xb = static_cast<int>(freqToPixel(m.freq1)) + 5;
        const QString textB = QStringLiteral("B: %L1 Hz").arg(m.freq1 / 10);
        const int wa = block1->textWidth(textA);
        const int wb = block1->textWidth(textB);
        const bool overlap = xb + wb >= x0 && x0 + wa >= xb;
        const int oh = m.text[2].current ? m.text[2].current->lineHeight() : 0;
        const int y0 = overlap ? static_cast<int>(lh / 3 + 2.5 * lh + bandHeight + 10 + oh)
                               : static_cast<int>(0.5 * lh + bandHeight);
        gl->glColor4f(1, 1, 1, 1);
        block1->renderText(xb, y0 + lh, tz, rx, false);
        block1->renderText(xb, y0 + 2 * lh, tz, textB, true);
        if (showMeters)
            drawSmeter(m, xb, y0 + y - lh - 7, m.smeter1, p, p - 0.01);
    }
}

void PanBandScope::drawLevelScale()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const int step = std::max(1, txMode ? txLevelStep : rxLevelStep);
    const double d = txMode ? txOffset.value : rxOffset.value;
    const double g = txMode ? txRange.value : rxRange.value;
    const double w = widgetWidth;
    const double cw = levelLabelWidth;
    auto y = [&](int level) { return static_cast<GLfloat>(a - (level + d) * a / g); };

    gl->glLineWidth(1);
    gl->glBegin(GL_LINES);
    for (int level = -220; level < 200; level += step) {
        if (level < -d || level > g)
            continue;
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), 255);
        gl->glVertex3f(static_cast<GLfloat>(cw - 10), y(level), -5);
        gl->glVertex3f(static_cast<GLfloat>(cw - 3), y(level), -5);
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), static_cast<GLubyte>(gridColor.alpha()));
        gl->glVertex3f(static_cast<GLfloat>(cw), y(level), -5);
        gl->glVertex3f(static_cast<GLfloat>(w), y(level), -5);
    }
    gl->glEnd();

    gl->glColor4f(1, 1, 1, hoverAlpha);
    rect(0, 10, cw, a, 5);

    OutlineGlyphText* text = m_text[GridLabels];
    if (!text)
        return;
    const int lh = text->lineHeight();
    gl->glColor4f(1, 1, 1, 1);
    for (int level = -220; level < 200; level += step) {
        if (level < -d || level > g)
            continue;
        const double t = a - (level + d) * a / g;
        if (t > a - lh / 2.0 || lh / 2 + t - 12 <= 10)
            continue;
        const QString label = QString::number(level);
        text->renderText(static_cast<int>(cw) - text->textWidth(label) - 12, static_cast<int>(lh / 2 + t), -4,
                         label, false);
    }
}

void PanBandScope::drawRuler()
{
    const auto w = static_cast<GLfloat>(widgetWidth);
    const auto r = static_cast<GLfloat>(rulerPos.value);
    const GLfloat a = r - static_cast<GLfloat>(rulerHeight);
    gl->glBegin(GL_QUADS);
    gl->glColor4ub(static_cast<GLubyte>(rulerTopColor.red()), static_cast<GLubyte>(rulerTopColor.green()),
                   static_cast<GLubyte>(rulerTopColor.blue()), 255);
    gl->glVertex3f(0, a, -4);
    gl->glVertex3f(w, a, -4);
    gl->glColor4ub(static_cast<GLubyte>(rulerBottomColor.red()), static_cast<GLubyte>(rulerBottomColor.green()),
                   static_cast<GLubyte>(rulerBottomColor.blue()), 255);
    gl->glVertex3f(w, r, -4);
    gl->glVertex3f(0, r, -4);
    gl->glEnd();
    gl->glColor4f(0, 0, 0, 0.8f);
    rect(0, 0, w, 10, 4);

    const qint64 s = std::max<qint64>(span, 1);
    const qint64 half = (is4K ? 2 : 1) * (9 * s / widgetWidth);
    auto xu = [&](qint64 u) {
        return static_cast<GLfloat>(w / 2 + static_cast<double>(w) * static_cast<double>(u) / static_cast<double>(s));
    };
    if (zoomHandleTexture) {
        gl->glEnable(GL_TEXTURE_2D);
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        zoomHandleTexture->bind();
        gl->glColor4f(1, 1, 1, 1);
        const GLfloat x0 = xu(zoomPos.value - half);
        const GLfloat x1 = xu(zoomPos.value + half);
        gl->glBegin(GL_QUADS);
        gl->glTexCoord2f(0, 1);
        gl->glVertex3f(x0, a + 1, -3);
        gl->glTexCoord2f(1, 1);
        gl->glVertex3f(x1, a + 1, -3);
        gl->glTexCoord2f(1, 0);
        gl->glVertex3f(x1, r - 2, -3);
        gl->glTexCoord2f(0, 0);
        gl->glVertex3f(x0, r - 2, -3);
        gl->glEnd();
        zoomHandleTexture->release();
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl->glDisable(GL_TEXTURE_2D);
    }

    if ((activeArea == AreaZoomHandle || activeArea == AreaRuler) && (dragMode == 57 || dragMode == 16)) {
        const GLfloat x = xu(zoomPos.value);
        gl->glLineWidth(1);
        gl->glColor4f(1, 1, 1, 0.4f);
        gl->glBegin(GL_LINES);
        gl->glVertex3f(x, 11, -4);
        gl->glVertex3f(x, a, -4);
        gl->glVertex3f(x, r, -4);
        gl->glVertex3f(x, static_cast<GLfloat>(widgetHeight), -4);
        gl->glEnd();
    }
}

void PanBandScope::drawFreqGrid()
{
    const qint64 st = freqGridStep;
    const double w = widgetWidth;
    const double s = static_cast<double>(std::max<qint64>(span, 1));
    gl->glPointSize(4);
    gl->glEnable(GL_POINT_SMOOTH);
    gl->glLineWidth(1);
    // A step kept from a wider span would put lines closer than a pixel: nothing worth drawing.
    if (st <= 0 || static_cast<double>(st) * w * residualZoom / s < 1.0)
        return;

    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const qint64 c = centerFreq();
    const qint64 rem = (-c) % st;
    const qint64 f0 = c + rem;
    qint64 u = rem - zoomPos.value;
    qint64 e = u;
    qint64 fu = f0;
    qint64 fd = f0;
    OutlineGlyphText* text = m_text[GridLabels];
    const int lh = text ? text->lineHeight() : 0;
    const int labelY = static_cast<int>(a) + lh + (st < 10000 ? 5 : (is4K ? 9 : 5));

    auto label = [&](qint64 f, int p) {
        if (!text)
            return;
        const qint64 hz = f / 10;
        QString t;
        if (st < 10000)
            t = QStringLiteral("%L1").arg(hz);
        else if (st == 25000)
            t = QStringLiteral("%L1").arg(hz).chopped(2);
        else
            t = QString::number(static_cast<double>(hz) * 1e-6, 'f', 3);
        gl->glColor4f(1, 1, 1, 1);
        text->renderText(p - text->textWidth(t) / 2 + 1, labelY, -2, t, true);
    };
    auto gridLine = [&](int p) {
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), static_cast<GLubyte>(gridColor.alpha()));
        gl->glBegin(GL_LINES);
        gl->glVertex3f(static_cast<GLfloat>(p), 10, -11);
        gl->glVertex3f(static_cast<GLfloat>(p), static_cast<GLfloat>(a), -11);
        gl->glEnd();
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), 255);
        gl->glBegin(GL_POINTS);
        gl->glVertex3f(static_cast<GLfloat>(p), static_cast<GLfloat>(a + 4), -2);
        gl->glEnd();
    };

    for (qint64 i = 0;; ++i) {
        if (static_cast<double>(u) >= 1.2 * s && e <= -static_cast<qint64>(s / 2))
            break;
        const double pu = std::floor(freqToPixel(fu));
        const double pd = std::floor(freqToPixel(fd));
        if (pu > w && pd < 0)
            break;
        if (!((pu < 0 && pd < 0) || (pu > w && pd > w))) {
            if (pu < w) {
                gridLine(static_cast<int>(pu));
                label(fu, static_cast<int>(pu));
            }
            if (i > 0 && pd > 0) {
                gridLine(static_cast<int>(pd));
                label(fd, static_cast<int>(pd));
            }
        }
        u += st;
        fu += st;
        e -= st;
        fd -= st;
    }
}

QCursor PanBandScope::cursorFor(int area) const
{
    switch (area) {
    case AreaRuler:
        if (dragMode == 15 || dragMode == 17)
            return Qt::ClosedHandCursor;
        if (dragMode == 16)
            return m_zoomScaleCursor;
        return Qt::OpenHandCursor;
    case AreaLevels:
        return dragMode == 18 || dragMode == 19 ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    case AreaSpectrum:
    case AreaWaterfall:
        return Qt::BlankCursor;
    case AreaZoomHandle:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void PanBandScope::drawCursorOverlay()
{
    const int area = dragMode != 0 ? activeArea : hoverArea;
    applyCursor(cursorFor(area));
    OutlineGlyphText* text = m_text[Readouts];
    const int mx = lastPointer.x();
    const int my = lastPointer.y();

    if (area == AreaSpectrum || area == AreaWaterfall) {
        crosshairColor.setAlpha(255);
        QColor small = crosshairColor;
        if (enabledChannelCount() >= 2)
            small = currentChannel % 2 ? markers[0]->color1 : markers[0]->color0;
        auto color = [&](const QColor& c) {
            gl->glColor4ub(static_cast<GLubyte>(c.red()), static_cast<GLubyte>(c.green()),
                           static_cast<GLubyte>(c.blue()), static_cast<GLubyte>(c.alpha()));
        };
        const auto fx = static_cast<GLfloat>(mx);
        const auto fy = static_cast<GLfloat>(my);
        color(small);
        gl->glBegin(GL_LINES);
        gl->glVertex3f(fx - 15, fy, -2);
        gl->glVertex3f(fx + 15, fy, -2);
        gl->glVertex3f(fx, fy - 15, -2);
        gl->glVertex3f(fx, fy + 15, -2);
        gl->glEnd();
        crosshairColor.setAlpha(90);
        color(crosshairColor);
        gl->glBegin(GL_LINES);
        if (crosshairStyle == 1 || crosshairStyle == 2) {
            gl->glVertex3f(0, fy, -2);
            gl->glVertex3f(static_cast<GLfloat>(widgetWidth), fy, -2);
        }
        if (crosshairStyle == 1 || crosshairStyle == 3) {
            gl->glVertex3f(fx, 0, -2);
            gl->glVertex3f(fx, static_cast<GLfloat>(widgetHeight), -2);
        }
        gl->glEnd();

        if (!text || (m_page && !m_page->ui->chbShowCursorInfo->isChecked()))
            return;
        const int rh = text->lineHeight();
        const qint64 fc = pixelToFreq(mx);
        const QString vfo = QStringLiteral("VFO: ") + formatFreq(static_cast<double>(fc / 10), false, false)
            + QStringLiteral(" Hz");
        const int wv = text->textWidth(vfo);
        QString dbm;
        int wd = 0;
        if (activeArea == AreaSpectrum) {
            const double a = static_cast<double>(rulerPos.value - rulerHeight);
            const double d = txMode ? txOffset.value : rxOffset.value;
            const double g = txMode ? txRange.value : rxRange.value;
            const double v = (a - my) * g / std::max(a, 1.0) - d;
            dbm = QStringLiteral("%1 dBm").arg(v, 0, 'f', 1);
            wd = text->textWidth(dbm + QStringLiteral("  "));
        }
        const QString tune = QStringLiteral("CLICK TUNE RX %1%2")
                                 .arg(currentChannel / 2 + 1)
                                 .arg(currentChannel % 2 ? QStringLiteral("B") : QStringLiteral("A"));
        gl->glColor4f(1, 1, 1, 1);
        if (mx + 10 + wv < widgetWidth) {
            text->renderText(mx + 5, my - rh - 5, -2, tune, false);
            text->renderText(mx + 5, my - 5, -2, vfo, true);
            if (!dbm.isEmpty())
                text->renderText(mx + 5, my + rh + 5, -2, dbm, false);
        } else {
            text->renderText(mx - text->textWidth(tune) - 5, my - rh - 5, -2, tune, false);
            text->renderText(mx - wv - 5, my - 5, -2, vfo, false);
            if (!dbm.isEmpty())
                text->renderText(mx - wd + 5, my + rh + 5, -2, dbm, false);
        }
    } else if (area == AreaZoomHandle && text) {
        const QString label = QStringLiteral("Zoom position");
        const int tw = text->textWidth(label);
        const qint64 s = std::max<qint64>(span, 1);
        const auto centre = static_cast<int>((s / 2 + zoomPos.value) * widgetWidth / s);
        const int x = std::max(0, std::min(centre - tw / 2, widgetWidth - tw));
        gl->glColor4f(1, 1, 1, 1);
        text->renderText(x, static_cast<int>(rulerPos.value) + 2 * text->lineHeight() + 4, -2, label, false);
    }
}

void PanBandScope::drawWaterfall()
{
    const int n = std::clamp(binCount, 0, MaxBins);
    const int columns = n / TileSize;
    if (columns == 0)
        return;
    const double s = static_cast<double>(std::max<qint64>(span, 1));
    const double c = static_cast<double>(centerFreq());
    const double frac = rowAccumulator - std::floor(rowAccumulator);
    const double top = static_cast<double>(rulerPos.value) + (frac - 1);
    const int q = waterfallRow & 255;
    const int k = q % TileSize;
    const auto& current = m_banks[q >= TileSize ? 1 : 0];
    const auto& other = m_banks[q >= TileSize ? 0 : 1];
    auto rowY = [&](double local) { return static_cast<GLfloat>(top + 1.27 * local); };

    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl->glColor4f(1, 1, 1, 1);
    for (int col = 0; col < columns; ++col) {
        const double fc = c - s / 2 - s / (2.0 * n) + TileSize * col * s / n;
        const auto x0 = static_cast<GLfloat>(freqToPixel(toInt64(fc)));
        const auto x1 = static_cast<GLfloat>(freqToPixel(toInt64(fc + TileSize * s / n)));
        auto quad = [&](unsigned int texture, double y0, double y1, double t0, double t1) {
            if (y1 <= y0)
                return;
            gl->glBindTexture(GL_TEXTURE_2D, texture);
            gl->glBegin(GL_QUADS);
            gl->glTexCoord2d(0, t0);
            gl->glVertex3f(x0, rowY(y0), -45);
            gl->glTexCoord2d(1, t0);
            gl->glVertex3f(x1, rowY(y0), -45);
            gl->glTexCoord2d(1, t1);
            gl->glVertex3f(x1, rowY(y1), -45);
            gl->glTexCoord2d(0, t1);
            gl->glVertex3f(x0, rowY(y1), -45);
            gl->glEnd();
        };
        const auto ci = static_cast<std::size_t>(col);
        quad(current[ci], 0, k, k / 128.0, 0);
        quad(other[ci], k, k + 128, 1, 0);
        quad(current[ci], k + 128, 256, 1, k / 128.0);
    }
    gl->glDisable(GL_TEXTURE_2D);
}

void PanBandScope::buildTextRenderers()
{
    struct TextRole
    {
        int little;
        int big;
        bool weight;
        QColor text;
        QColor outline;
    };
    const TextRole roles[7] = {
        {13, 20, false, QColor(235, 245, 255), QColor(0, 0, 0)},
        {13, 20, false, QColor(235, 245, 255), QColor(0, 0, 0)},
        {13, 20, true, QColor(85, 213, 255), QColor(0, 0, 0)},
        {13, 20, true, QColor(0, 227, 11), QColor(0, 0, 0)},
        {13, 20, true, QColor(235, 245, 255), QColor(0, 0, 0)},
        {10, 12, true, QColor(14, 255, 126), QColor(4, 81, 40)},
        {10, 12, true, QColor(255, 0, 0), QColor(100, 0, 0)},
    };
    auto make = [&](const TextRole& role, bool big) {
        labelWidthFont = font();
        labelWidthFont.setFamily(QStringLiteral("Tahoma"));
        labelWidthFont.setPixelSize(big ? role.big : role.little);
        if (role.weight)
            labelWidthFont.setWeight(50);
        auto r = std::make_shared<OutlineGlyphText>(gl);
        r->buildGlyphs(labelWidthFont, role.text, role.outline);
        return r;
    };
    for (int i = 0; i < RoleCount; ++i) {
        const auto ri = static_cast<std::size_t>(i);
        m_littleText[ri] = make(roles[i], false);
        m_bigText[ri] = make(roles[i], true);
        m_text[ri] = m_littleText[ri].get();
    }
    std::array<MarkerRenderer, 3> blocks;
    for (int b = 0; b < 3; ++b) {
        MarkerRenderer& slot = blocks[static_cast<std::size_t>(b)];
        slot.little = make(roles[RoleCount + b], false);
        slot.big = make(roles[RoleCount + b], true);
        slot.current = slot.little.get();
    }
    for (const auto& marker : markers)
        marker->text = blocks;
    labelWidthFont = font();
    labelWidthFont.setFamily(QStringLiteral("Tahoma"));
    labelWidthFont.setPixelSize(12);
    labelWidthFont.setWeight(50);
}

void PanBandScope::setSizeMode(bool big, bool force)
{
    if (big == bigMode && !force)
        return;
    bigMode = big;
    if (!renderersBuildable && !force)
        return;

    const bool large = big || is4K;
    labelFont = font();
    labelFont.setFamily(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(large ? 22 : 12);
    for (int r = 0; r < RoleCount; ++r)
        m_text[static_cast<std::size_t>(r)] = (large ? m_bigText : m_littleText)[static_cast<std::size_t>(r)].get();
    for (const auto& marker : markers) {
        for (MarkerRenderer& slot : marker->text)
            slot.current = large ? slot.big.get() : slot.little.get();
    }
    rulerHeight = QFontMetrics(labelFont).height() + 9;
    levelLabelWidth = big ? 68 : 45;
    minLabelWidth = QFontMetrics(labelWidthFont).horizontalAdvance(QStringLiteral("000 000 000 000 000"));
    updateScale();
    updateFreqStep();
    dirty = true;
    if (QWidget* parent = parentWidget())
        resize(parent->width(), parent->height());
}
