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

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QOpenGLTexture>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTimerEvent>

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
    markers.clear();
    for (auto& r : m_littleText)
        r.reset();
    for (auto& r : m_bigText)
        r.reset();
    m_text.fill(nullptr);
    delete zoomHandleTexture;
    zoomHandleTexture = nullptr;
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
    Q_UNUSED(value)
    return QColor();
}

void PanBandScope::updateSubWaterfall() {}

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

void PanBandScope::initializeGL() {}

void PanBandScope::resizeGL(int w, int h)
{
    widgetWidth = w < 2 ? 1 : w;
    widgetHeight = h < 2 ? 1 : h;
    rulerPos.value = std::min<qint64>(widgetHeight, rulerPos.base + rulerPos.delta);
    updateFreqStep();
    updateScale();
    update();
}

void PanBandScope::paintGL() {}

void PanBandScope::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event)
    tick();
}

void PanBandScope::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
}

void PanBandScope::mouseMoveEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseMoveEvent(event);
}

void PanBandScope::mouseReleaseEvent(QMouseEvent* event)
{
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

// ---- drawing (filled by the drawing work) ------------------------------------------------------

void PanBandScope::drawPickAreas() {}
void PanBandScope::drawBackground() {}
void PanBandScope::drawSpectrum() {}
void PanBandScope::drawReceivers() {}
void PanBandScope::drawLevelScale() {}
void PanBandScope::drawRuler() {}
void PanBandScope::drawFreqGrid() {}
void PanBandScope::drawCursorOverlay() {}
void PanBandScope::drawWaterfall() {}
void PanBandScope::buildTextRenderers() {}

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
