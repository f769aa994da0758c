/*
 * Sets up and steers a radio's spectrum and waterfall view: its defaults, its connections, its
 * geometry, its grids and the switch between receiving and transmitting. Signals of the options
 * page write into members or call setters, and many of these handlers only raise needsRepaint
 * rather than draw. Positions, tuning steps and the sample rate count tenths of a hertz, and
 * ddsPos is the negated centre frequency, so code that meets plain hertz scales by ten. A resize
 * runs from resizeGL through setViewSize, which places the divider rulePos first and then
 * recomputes both grids, as they depend on it and on the width.
 */
#include "Panorama.h"

#include "Clock.h"
#include "ColorWgt.h"
#include "DbmToRgb.h"
#include "FontManager.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "OGLText2.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RadioNotchFilterControl.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Spot.h"
#include "SpotServer.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>
#include <QSurfaceFormat>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

// Called from the constructor's initialiser list, so a null loader throws before the body runs;
// manager() later dereferences the pointer without a test.
ManagerLoader* requireLoader(ManagerLoader* loader)
{
    if (!loader)
        throw std::invalid_argument("Panorama needs a manager loader");
    return loader;
}

// Checks both pointers before the constructor reads anything through the page, such as its ramp
// editor and its ui.
PanoramaOptions* pageOf(vtrOptions* options)
{
    if (!options || !options->panoramaOptions)
        throw std::invalid_argument("Panorama needs the options dialog and its display page");
    return options->panoramaOptions;
}

// Matches tuningSteps entry by entry, and that table counts tenths of a hertz: 62500 there is
// "6.25 kHz" here. A step added to or moved in one table needs the same change in the other, since
// stepNames() hands out the labels in this order.
const char* const stepLabels[] = {"0.1 Hz", "1 Hz",    "5 Hz",     "10 Hz",   "25 Hz",   "50 Hz",  "100 Hz",
                                  "250 Hz", "500 Hz",  "1 kHz",    "2.5 kHz", "5 kHz",   "6.25 kHz", "9 kHz",
                                  "10 kHz", "12.5 kHz", "25 kHz", "50 kHz",  "100 kHz", "250 kHz", "500 kHz"};

} // namespace

const std::array<qint64, 21> Panorama::tuningSteps = {1,      10,     50,     100,     250,     500,     1000,
                                                      2500,   5000,   10000,  25000,   50000,   62500,   90000,
                                                      100000, 125000, 250000, 500000, 1000000, 2500000, 5000000};
// Has to stay in ascending order: updateFreqGrid takes the first step whose lines stand far enough
// apart, which is the finest one only if the table ascends. The same holds for levelGridSteps and
// updateLevelGrid.
const std::array<qint64, 19> Panorama::freqGridSteps = {1,      10,     50,     100,    250,     500,    1000,
                                                        2500,   5000,   10000,  25000,  50000,   100000, 125000,
                                                        250000, 500000, 1000000, 2500000, 5000000};
const std::array<uint, 8> Panorama::levelGridSteps = {1, 2, 5, 10, 20, 25, 50, 100};

Panorama::AlignedFloats::AlignedFloats(std::size_t count)
    : m_count(count)
{
    // Rounds the size up to a multiple of the 32-byte alignment, as aligned_alloc asks for: 10
    // floats are 40 bytes, and (40 + 31) / 32 * 32 gives 64. Only the 'count' floats are zeroed
    // below, not the padding behind them.
    const std::size_t bytes = (count * sizeof(float) + 31) / 32 * 32;
    void* p = std::aligned_alloc(32, bytes);
    if (!p)
        throw std::bad_alloc();
    std::fill_n(static_cast<float*>(p), count, 0.0f);
    m_data.reset(static_cast<float*>(p));
}

// Throws std::invalid_argument without a loader, an options dialog or its display page; 'command'
// may be null. The order of the body matters: the page comes first because the colour ramp is
// built from it, the timers and dbmToRgb exist before makeConnections uses the page and timers,
// and the timers start only once their slots are connected.
Panorama::Panorama(vtrCommand* command, vtrOptions* options, quint32 trx, ManagerLoader* managerLoader,
                   QWidget* parent)
    : DirectGlWidget(parent)
    , command(command)
    , trx(trx)
    , options(options)
    , page(nullptr)
    , managerLoader(requireLoader(managerLoader))
    , widthPx(width())
    , heightPx(height())
    , rulePosBase(height() / 2)
    , rulePos(height() / 2)
    , moveTimer(vtr::currentClock().monotonicMs())
{
    page = pageOf(options);
    needsRepaint = true;

    // Defaults of the level grid and the frequency grid: fixed table entries until recomputed.
    levelGridStep = levelGridSteps[3];
    // Starts at the coarsest step, 5000000 or 500 kHz, until updateFreqGrid finds one that suits
    // the width and zoom.
    freqGridStep = static_cast<uint>(freqGridSteps.back());

    backgroundImageDefault = QImage(QStringLiteral(":resource/Panorama/background.png"));
    backgroundImage = backgroundImageDefault;

    labelFont = font();
    scratchFont = font();

    alphaTimer = new QTimer(this);
    freqTimer = new QTimer(this);
    binCount = 4096;
    tracePointCount = width();

    dbmToRgb = std::make_unique<DbmToRgb>(page->rampEditor);
    cursorVisible = true;
    hideCursorTimer = new QTimer(this);

    spotTimer = new QTimer(this);
    selectedNotch = -1;
    notchFiltersEnabled = false;
    noiseLevel = noiseFloor = -80.0f;

    setObjectName(QStringLiteral("PanoramaGL"));
    setMouseTracking(true);
    setFont(FontManager::instance()->fitFontHeight(font()));

    // resizeGL uses the fixed-function matrix calls, which a core profile doesn't offer. The
    // format only counts when the context is made, and that happens at the first frame or grab, so
    // setting it here is early enough.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    setFormat(format);

    spotRects.reserve(200);
    labelFont = QFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(11);
    labelFont.setStyleStrategy(QFont::PreferQuality);
    for (auto* v : {&lastRxTrace, &lastRxWf, &halfTrace, &halfWf, &squares, &txTrace})
        v->reserve(vectorReserve);
    txWf.reserve(vectorReserve);
    // Room for wfPendingCapacity rows of colours, each as long as wfRowRgb, taken once up front.
    wfPendingRgb.resize(wfPendingCapacity * wfRowRgb.size());

    labelMetrics = std::make_unique<QFontMetrics>(labelFont);
    freqLabelWidth = labelMetrics->horizontalAdvance(QStringLiteral("  000 000 000  "));

    std::fill_n(rxSpectrum.data(), maxBins, emptyLevel);
    std::fill_n(wfSpectrum.data(), maxBins, emptyLevel);
    RadioNotchFilterControl::instance();
    QColor centre(Qt::gray);
    centre.setAlphaF(0.75);
    QColor edge(Qt::gray);
    edge.setAlphaF(0.0);
    notchFilters.assign(8, NotchFilterItem{0, 20, centre, edge, false, false});
    notchChanged.assign(8, false);

    // These band edges are in whole hertz (2300000 is 2.3 MHz), while ddsPos and the VFO positions
    // count tenths, so one side has to be scaled by ten before they are compared.
    broadcastBands = {{2300000, 2495000, QStringLiteral("120M")},   {3200000, 3400000, QStringLiteral("90M")},
                      {3900000, 4000000, QStringLiteral("75M")},    {4750000, 5060000, QStringLiteral("60M")},
                      {5900000, 6200000, QStringLiteral("49M")},    {7200000, 7600000, QStringLiteral("41M")},
                      {9400000, 9900000, QStringLiteral("31M")},    {11600000, 12200000, QStringLiteral("25M")},
                      {13570000, 13870000, QStringLiteral("22M")},  {15100000, 15800000, QStringLiteral("19M")},
                      {17480000, 17900000, QStringLiteral("16M")},  {18900000, 19020000, QStringLiteral("15M")},
                      {21450000, 21850000, QStringLiteral("13M")},  {25600000, 26100000, QStringLiteral("11M")}};
    vfoA.carriesTx = true;
    vfoA.visible = true;
    vfoA.digOffsetLow = -22000;
    vfoA.digOffsetHigh = 12000;
    vfoB.pos = vfoB.posBase = 15000000;
    vfoB.filterColor = QColor(28, 200, 255);
    // Both filters may reach half the sample rate to either side. sampleRate is in tenths of a
    // hertz, and so are these limits.
    for (VfoRecord* vfo : {&vfoA, &vfoB}) {
        vfo->filterLimitLow = static_cast<qint32>(-sampleRate / 2);
        vfo->filterLimitHigh = static_cast<qint32>(sampleRate / 2);
    }
    smeterText = {QStringLiteral("S 0"), QStringLiteral("S 0")};

    makeConnections();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    alphaTimer->start(alphaPeriodMs);
    freqTimer->start(freqPeriodMs);
    // This timer has no signal: its ticks reach the widget as timer events. It runs coarse until
    // restart() asks for a precise one.
    repaintTimer.start(repaintPeriodMs, Qt::CoarseTimer, this);
    dbmToRgb->setRunning(true);

    // The RPX state takes the filter edges in hertz, hence the division by ten; it is an integer
    // division, so a fraction of a hertz is dropped.
    rpxState()->setRxFilter(trx, vfoA.filterLow / 10, vfoA.filterHigh / 10);

    spotTimer->start(spotPeriodMs);
    rulePosBase = rulePos = height() / 2;
    rulePosDelta = 0;
    setEnableNotchFilters(notchFiltersEnabled);
}

// Stops the timers before anything they could use is torn down, then stops the colour converter
// before it is deleted.
Panorama::~Panorama()
{
    repaintTimer.stop();
    freqTimer->stop();
    alphaTimer->stop();
    if (dbmToRgb && dbmToRgb->isRunning())
        dbmToRgb->setRunning(false);
    // The context belongs to the base class and goes in its destructor, which runs after this one.
    // The GL objects have to be let go here, while the context and the members that hold them
    // still exist.
    releaseGl();
    dbmToRgb.reset();
}

QStringList Panorama::stepNames()
{
    QStringList names;
    for (const char* label : stepLabels)
        names << QString::fromLatin1(label);
    return names;
}

// Asks the loader at each call instead of keeping the pointer, and the answer can be null, so
// callers test it before use.
Manager* Panorama::manager() const
{
    return managerLoader->manager();
}

// Runs once, from the constructor. Connections made here last as long as the widget and the
// sender; the four mode boxes are the exception and go through onConnectSignals, so that the page
// can cut and restore them. Each lambda is given 'this' as its context, so it is disconnected when
// the widget goes.
void Panorama::makeConnections()
{
    Ui_PanoramaOptions* ui = page->ui;
    const auto colorChanged = QOverload<QColor>::of(&ColorWgt::ColorChanged);
    const auto sliderMoved = &QSlider::valueChanged;
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);

    connect(page->colorFilterA, colorChanged, this, [this](QColor c) { vfoA.filterColor = c; needsRepaint = true; });
    connect(page->colorFilterABand, colorChanged, this,
            [this](QColor c) { vfoA.bandFilterColor = c; needsRepaint = true; });
    connect(page->colorFilterB, colorChanged, this, [this](QColor c) { vfoB.filterColor = c; needsRepaint = true; });
    connect(page->colorFilterBBand, colorChanged, this,
            [this](QColor c) { vfoB.bandFilterColor = c; needsRepaint = true; });
    connect(page->colorFilterARit, colorChanged, this, [this](QColor c) { vfoA.ritColor = c; needsRepaint = true; });
    connect(page->colorFilterATx, colorChanged, this,
            [this](QColor c) { vfoA.txFilterColor = c; needsRepaint = true; });
    connect(page->colorFilterATxBand, colorChanged, this,
            [this](QColor c) { vfoA.bandTxFilterColor = c; needsRepaint = true; });

    connect(ui->hlRxFilterATransparent, sliderMoved, this, [this](int v) {
        vfoA.filterAlpha = static_cast<float>(std::clamp(v, 0, 255));
        needsRepaint = true;
    });
    connect(ui->hlRxFilterBTransparent, sliderMoved, this, [this](int v) {
        vfoB.filterAlpha = static_cast<float>(std::clamp(v, 0, 255));
        needsRepaint = true;
    });
    connect(ui->hsRitSone, sliderMoved, this, [this](int v) {
        vfoA.ritAlpha = static_cast<float>(std::clamp(v, 0, 150));
        needsRepaint = true;
    });
    // Stored as a fraction, unlike the receive filter alphas, which keep the slider's 0 to 255: a
    // slider at 100 gives 0.392, and the clamp at 150 makes 0.588 the most.
    connect(ui->hlTxFilterATransparent, sliderMoved, this, [this](int v) {
        vfoA.txFilterAlpha = static_cast<float>(std::clamp(v, 0, 150) * 0.00392);
        needsRepaint = true;
    });
    connect(ui->slSpectrWfRate, sliderMoved, this, &Panorama::setWfRate);
    connect(ui->chbRenderFilterSmeter, &QCheckBox::toggled, this, [this](bool on) {
        smeterVisible = on;
        needsRepaint = true;
    });
    connect(ui->chbShowStationsfromMem, &QCheckBox::toggled, this, [this] { needsRepaint = true; });
    connect(ui->chbDisplay4K, &QCheckBox::toggled, this, &Panorama::on4K);
    connect(page, &PanoramaOptions::disconnectSinghals, this, &Panorama::onDisconnectSignals);
    connect(page, &PanoramaOptions::connectSignals, this, &Panorama::onConnectSignals);
    connect(page, &PanoramaOptions::spectrLineColor, this, &Panorama::setOptLineColor);
    connect(page, &PanoramaOptions::spectrFillColor, this, &Panorama::setOptFillColor);
    connect(page, &PanoramaOptions::spectrFillTransparent, this, &Panorama::setOptFillTransparent);
    connect(ui->chbSavePanStateInBand, &QCheckBox::toggled, this, &Panorama::setRemeberState);
    connect(ui->chbSavePanZoomInBand, &QCheckBox::toggled, this, &Panorama::setRemeberZoomState);
    connect(alphaTimer, &QTimer::timeout, this, &Panorama::updateAlpha);
    connect(freqTimer, &QTimer::timeout, this, &Panorama::updateFreq);
    connect(hideCursorTimer, &QTimer::timeout, this, &Panorama::setAutoHideCursor);
    connect(ui->chbStopInTxMode, &QCheckBox::toggled, this, &Panorama::setStopWfFlag);
    connect(ui->chbRenderFilterOnWf, &QCheckBox::toggled, this, &Panorama::setEnableFilterWF);
    connect(ui->chbRenderFilterText, &QCheckBox::toggled, this, &Panorama::setEnableFilterText);
    connect(ui->sbWfOffsetTop, spinChanged, this, &Panorama::setWfOffsetTop);
    connect(ui->sbWfOffsetBottom, spinChanged, this, &Panorama::setWfOffsetBottom);
    connect(page->colorWfMonohrome, colorChanged, this, &Panorama::setWfMonohromeColor);
    connect(page->colorGradientTop, colorChanged, this, &Panorama::setOptSpectrColorTop);
    connect(page->colorGradientBottom, colorChanged, this, &Panorama::setOptSpectrColorBottom);
    onConnectSignals();
    connect(page->colorBackgroundSolid, colorChanged, this, &Panorama::setBackgroundFillColor);
    connect(page, &PanoramaOptions::backgroundGradientColors, this, &Panorama::setBackgroundGradientColor);
    connect(ui->hsBackgroundBrightness, sliderMoved, this, &Panorama::setBackgroundBrightnes);
    connect(page, &PanoramaOptions::backgroundImage, this, &Panorama::setBackgroundImage);
    connect(page, &PanoramaOptions::spectrGridColor, this, &Panorama::setColorGrid);
    connect(ui->chbRenderBands, &QCheckBox::toggled, this, [this](bool on) { renderBands = on; });
    connect(ui->chbRenderBands, &QCheckBox::toggled, this, [this] { needsRepaint = true; });
    connect(ui->chbRenderBroadcastBands, &QCheckBox::toggled, this, [this] { needsRepaint = true; });
    connect(ui->chbHideDisabledNF, &QCheckBox::toggled, this, &Panorama::onNideDisabledNF);

    if (command)
        connect(command, &vtrCommand::sTxBandFilter, this, &Panorama::setTxBandFilter);
    if (Manager* m = manager())
        connect(m, &DeviceManagerAbstract::signalfindMaximum, this, &Panorama::findMaximum);
    connect(&SpotServer::instance(), &SpotServer::changed, this, &Panorama::onSpotServer);

    // The RPX state may emit on its server thread: these run on ours.
    Korvane::RpxTrxState* state = rpxState();
    // The 'this' before each lambda is what moves the call to the widget's thread: Qt queues it
    // when the signal comes from another one. Without that context the lambda would run on the
    // emitting thread and change members while a frame is drawn.
    connect(state, &Korvane::RpxTrxState::ddsFreqChanged, this,
            [this](uint t, double freq) { followDdsFreq(t, freq); });
    connect(state, &Korvane::RpxTrxState::ifFreqChanged, this,
            [this](uint t, uint channel, double freq) { followIfFreq(t, channel, freq); });
    connect(state, &Korvane::RpxTrxState::rxFilterChanged, this,
            [this](uint t, int low, int high) { followRxFilter(t, low, high); });
    connect(spotTimer, &QTimer::timeout, this, &Panorama::ageSpots);
}

// Adds four connections at each call and remembers them for onDisconnectSignals. A second call
// without a disconnect in between would run each slot twice per change of index.
void Panorama::onConnectSignals()
{
    Ui_PanoramaOptions* ui = page->ui;
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    signalConnections << connect(ui->cbSpectrRenderMode, indexChanged, this, &Panorama::setSpectrMode);
    signalConnections << connect(ui->cbWfRenderMode, indexChanged, this, &Panorama::setWfLevelMode);
    signalConnections << connect(ui->cbWfRDrawMode, indexChanged, this, &Panorama::setWfRenderMode);
    signalConnections << connect(ui->cbBackgroundType, indexChanged, this, &Panorama::setBackgroundType);
}

// Cuts only the remembered mode box connections; everything else makeConnections set up stays. The
// list is emptied so that the next onConnectSignals starts afresh.
void Panorama::onDisconnectSignals()
{
    for (const QMetaObject::Connection& c : qAsConst(signalConnections))
        disconnect(c);
    signalConnections.clear();
}

void Panorama::setDeviceFunctions(DeviceFunctionsAbstract* functions)
{
    deviceFunctions = functions;
}

void Panorama::setBandList(const QList<DeviceFunctionsAbstract::AmatureBand>& bands)
{
    bandList = bands;
    needsRepaint = true;
}

void Panorama::changeCursor(const QCursor& cursor)
{
    if (cursor == lastCursor)
        return;
    lastCursor = cursor;
    setCursor(cursor);
}

void Panorama::updateGrids()
{
    updateFreqGrid();
    updateLevelGrid();
}

void Panorama::setBigMode()
{
    bigMode = true;
    // The text size comes before the grids, since the spacing of the level grid is worked out from
    // the height of a text line.
    applyTextSize(true);
    updateFreqGrid();
    updateLevelGrid();
}

void Panorama::setLittleMode()
{
    bigMode = false;
    applyTextSize(false);
}

// Applies the current text size again with the new flag. The two are independent: gridLineHeight,
// for one, takes the large font when either largeText or display4K is set.
void Panorama::on4K(bool state)
{
    if (state == display4K)
        return;
    display4K = state;
    applyTextSize(largeText);
}

void Panorama::restart()
{
    wakeTicks();
    preciseRepaint = true;
    repaintTimer.stop();
    repaintTimer.start(repaintPeriodMs, Qt::PreciseTimer, this);
}

void Panorama::setTxAvalible(bool state)
{
    txAvailable = state;
    needsRepaint = true;
}

void Panorama::setVisibleRxTxSwitcher(bool state)
{
    rxTxSwitcherVisible = state;
    needsRepaint = true;
}

// Going to transmit saves the receive view and going back restores it. The early return keeps that
// pair intact: a second call with true would overwrite the saved receive offsets with those in use
// while transmitting.
void Panorama::setTxEnable(bool tx)
{
    if (tx == txEnabled)
        return;
    txEnabled = tx;
    if (tx) {
        savedRxDbmOffset = dbmOffset;
        savedRxScaleOffset = scaleOffset;
        // Zero means the centre was not moved for transmitting; the way back tests for it and then
        // leaves ddsPos alone.
        savedRxDdsPos = 0;
        // vfoB.pos + ddsPos is the distance of VFO B from the centre. With the centre at 7 MHz
        // (ddsPos -70000000), VFO B at 14.1 MHz (141000000) and a sample rate of 480000, it is
        // 71000000, far beyond the half span of 240000, so ddsPos becomes -141000000 and VFO B
        // sits in the middle.
        if (vfoB.carriesTx && std::llabs(vfoB.pos + ddsPos) > sampleRate / 2) {
            savedRxDdsPos = ddsPos;
            ddsPos = ddsPosBase = ddsPosPrev = -vfoB.pos;
            ddsPosDelta = 0;
        }
        Manager* m = manager();
        // The receive trace stays up only in CW with the monitor off. In other modes, or without a
        // manager, it is blanked to emptyLevel.
        const bool keepTrace = modeValue == Modulation::CW && m && !m->mon();
        if (!keepTrace)
            std::fill_n(rxSpectrum.data(), maxBins, emptyLevel);
    } else {
        if (savedRxDdsPos != 0) {
            ddsPos = ddsPosBase = savedRxDdsPos;
            ddsPosDelta = 0;
        }
        // Base, current value and target are set together and the delta is cleared, so that no
        // later step computes from a value left over from transmitting. The scale offset below is
        // treated the same way.
        dbmOffsetBase = dbmOffset = dbmOffsetTarget = savedRxDbmOffset;
        dbmOffsetDelta = 0.0f;
        updateLevelGrid();
        scaleOffsetBase = scaleOffset = scaleOffsetTarget = savedRxScaleOffset;
        scaleOffsetDelta = 0.0f;
        updateLevelGrid();
        savedRxDdsPos = 0;
        // Feeds the last received spectrum in again, so that the view isn't left with transmit
        // data until the next one arrives. The view only points into the two vectors; a null
        // wfValues marks that there is no waterfall row.
        SpectrumView last;
        last.count = lastRxTrace.size();
        last.wfValues = lastRxWf.empty() ? nullptr : lastRxWf.data();
        last.traceValues = lastRxTrace.data();
        setRxSpectrum(last);
    }
    update();
    needsRepaint = true;
}

int Panorama::gridLineHeight() const
{
    if (gridText.active)
        return gridText.active->lineHeight();
    // Before the renderers exist: the font the active grid renderer is built from.
    QFont f = labelFont;
    if (largeText || display4K) {
        f.setFamily(QStringLiteral("Roboto"));
        f.setPixelSize(22);
    } else {
        f.setPixelSize(11);
        f.setWeight(QFont::Normal);
    }
    return QFontMetrics(f).height();
}

// Takes the finest step whose lines are at least one and a half text lines apart. With a text line
// of 14 px (m = 21), 300 px of spectrum and a scaleOffset of 100, a step covers 3 px per unit: 5
// gives 15 px, 10 gives 30 px and is chosen. If no step is wide enough, or the widget is hidden,
// the old step stays.
void Panorama::updateLevelGrid()
{
    if (!isVisible())
        return;
    const double m = std::floor(gridLineHeight() * 1.5);
    const double h = static_cast<double>(rulePos - scaleBarHeight);
    for (uint s : levelGridSteps) {
        if (s * h / scaleOffset >= m) {
            levelGridStep = s;
            break;
        }
    }
}

// Takes the finest step that leaves room for a frequency label. At 1000 px, zoom 1 and a sample
// rate of 480000, 25000 covers 52 px and 50000 covers 104 px, so a 90 px label gets 50000, which
// is 5 kHz. If none is wide enough the old step stays.
void Panorama::updateFreqGrid()
{
    const double p = static_cast<double>(widthPx) * zoomScale / static_cast<double>(sampleRate);
    for (qint64 s : freqGridSteps) {
        if (s * p >= freqLabelWidth) {
            freqGridStep = static_cast<uint>(s);
            break;
        }
    }
    needsRepaint = true;
}

// For a positive x, a remainder above half a step goes up and the rest goes down: with step 250,
// 1400 gives 1500 and 1260 gives 1250. Exactly half goes down too, so 1375 gives 1250.
qint64 Panorama::roundToStep(qint64 x, qint64 step)
{
    const qint64 r = x % step;
    return x - r + (r > step / 2 ? step : 0);
}

// Puts the base and the delta on the tuning step, then keeps the whole span between minFreq and
// maxFreq. As ddsPos is the negated centre, its upper bound guards minFreq: with minFreq 0 and
// half a span of 240000 it may not exceed -240000, a centre of 24 kHz. Only the delta is
// corrected, and a position held at a bound need not be a multiple of the step. stepIndex must be
// a valid index of tuningSteps.
void Panorama::snapDdsPos()
{
    const qint64 t = tuningSteps[static_cast<std::size_t>(stepIndex)];
    ddsPosBase = roundToStep(ddsPosBase, t);
    ddsPosDelta = roundToStep(ddsPosDelta, t);
    const qint64 half = sampleRate / 2;
    if (ddsPosBase + ddsPosDelta > -minFreq - half)
        ddsPosDelta = -minFreq - half - ddsPosBase;
    else if (ddsPosBase + ddsPosDelta < half - maxFreq)
        ddsPosDelta = half - maxFreq - ddsPosBase;
    ddsPos = ddsPosBase + ddsPosDelta;
    needsRepaint = true;
}

// Rebuilds the list of spots inside the sampled span, both edges included. The edges are brought
// to hertz to match the spots: ddsPos -70000000 and a sample rate of 480000 give 6976000 to
// 7024000. Zoom plays no part, so a spot in the list can still lie outside the zoomed view.
void Panorama::updateVisibleSpots()
{
    visibleSpots.clear();
    if (!allSpots.empty()) {
        const qint64 low = (-ddsPos - sampleRate / 2) / 10;
        const qint64 high = (sampleRate / 2 - ddsPos) / 10;
        for (const Spot& spot : allSpots) {
            // Capped before the cast, as a larger unsigned value would not fit the signed type the
            // edges are compared in.
            const auto f = static_cast<qint64>(std::min<quint64>(spot.frequency, quint64(INT64_MAX)));
            if (f >= low && f <= high)
                visibleSpots.push_back(spot);
        }
    }
    needsRepaint = true;
}

// Undoes both conventions of ddsPos, the sign and the tenths: -70000000 gives 7000000 Hz.
double Panorama::centerFreq() const
{
    return -ddsPos * 0.1;
}

double Panorama::filterAFreq() const
{
    return vfoA.reportedPos * 0.1;
}

double Panorama::span() const
{
    return sampleRate * 0.1;
}

bool Panorama::spectState() const
{
    return spect;
}

// ---- GL frame ----------------------------------------------------------------------------------

void Panorama::resizeGL(int w, int h)
{
    // These are widget units. The base class sets the viewport again in device pixels right after
    // this call, which is what counts on a scaled screen.
    glViewport(0, 0, w, h);
    if (gl) {
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glOrtho(-1, 1, -1, 1, 0, 100);
        gl->glMatrixMode(GL_MODELVIEW);
    }
    setViewSize(w, h);
    update();
}

int Panorama::leastSpectrumHeight() const
{
    // As vfoALayout places them: the frequency a line and 10 px down, the S reading a line lower,
    // its bar 10 px under that and the bar's labels 6 px and a line below the bar; 2 px to spare.
    return std::max(60, 2 * lineHeightOf(vfoA.text) + 28 + lineHeightOf(smeterOverText));
}

void Panorama::setHeightShared(bool shared)
{
    leastHeightKept = true;
    heightShared = shared;
    setMinimumHeight(shared ? leastSharedHeight() : leastHeight());
}

void Panorama::setViewSize(int w, int h)
{
    // At least 1, so that a widget without any size still gives usable figures.
    widthPx = std::max(w, 1);
    heightPx = std::max(h, 1);
    // Taller views get taller waterfall rows, within limits: up to 1091 px of height a row is 1.1
    // lines, at 1200 px about 1.27, and from 1554 px on 1.82.
    const double rowHeight = h * 0.00156 - 0.6033;
    wfRowHeight = static_cast<float>(std::max(std::min(rowHeight, 1.82), 1.1));
    if (ruleFollowsHeight && dragMode == 0) {
        rulePosBase = heightPx / 2;
        rulePosDelta = 0;
    }
    // The waterfall keeps at least a quarter of the height. Where that, or the half a divider
    // nobody placed keeps to, leaves less than the least spectrum, the waterfall gives up rows down
    // to its own least; a divider the operator placed higher stays where it is.
    const qint64 least = leastSpectrumHeight() + scaleBarHeight;
    // Say the least spectrum with its scale bar is 88 px and leastWaterfallHeight is 20. At a
    // height of 400 an unplaced divider stays at 200. At 100 it wants 88, the quarter rule cuts
    // that to 75, and the last step raises it to 80, leaving the waterfall its 20. A divider
    // placed at 50 stays at 50, because 'wanted' is also in that minimum.
    const qint64 wanted = ruleFollowsHeight ? std::max(rulePosBase, least) : rulePosBase + rulePosDelta;
    rulePos = std::min<qint64>(heightPx - heightPx / 4, wanted);
    rulePos = std::max(rulePos, std::min({wanted, least, static_cast<qint64>(heightPx - leastWaterfallHeight)}));
    // Last, since the frequency grid reads widthPx and the level grid reads rulePos.
    updateFreqGrid();
    updateLevelGrid();
}
