/*
 * Paints one of four meter faces (S level, ADC, microphone, power with SWR) and lets the user drag
 * a squelch cursor on the first. The level setters clamp and store inputs; a 10 ms tick smooths
 * them into the shown values, and a second timer compares a key of those values with the last one
 * shown and repaints on a difference. Both timers stop when nothing moves, so a new input has to
 * wake them through wakeTicks or setDirty. The scales are prebuilt pixmaps, and the needles are
 * placed over them with the same unit widths, so both sides must change together.
 */
#include "SMeter.h"

#include "CheckedConnect.h"
#include "Clock.h"
#include "FontManager.h"
#include "PowerMeterProc.h"
#include "SMeterOptions.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside any
// namespace; this wrapper gives the constructor a way to call it.
static void initSMeterResources()
{
    Q_INIT_RESOURCE(smeter);
}

namespace {

constexpr double pi = 3.14159265358979323846;

// A float position as a whole pixel, truncated toward zero.
double px(float v)
{
    return double(int(v));
}

// A NaN fails both comparisons and comes back unchanged, which is why setDbm tests for it before
// calling.
float limited(float v, float lo, float hi)
{
    return std::max(std::min(v, hi), lo);
}

// Turns a phase from 0 to pi into an opacity that is 0 at both ends and 1 at pi/2, so a flash
// begins and ends without a jump.
double sin2(double phase)
{
    const double s = std::sin(phase);
    return s * s;
}

QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

// The arguments are not used: the widget starts without a parent, so nothing deletes it until it
// is given one or its creator does so.
SMeter::SMeter(QWidget*, bool, QWidget*)
    : QWidget(nullptr)
{
    initSMeterResources();
    setMouseTracking(true);
    // Every face covers the whole widget: nothing behind it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(FontManager::instance()->fitFontHeight(font()));

    // The options have no parent, so the destructor deletes them. Their colours are read here
    // because the scales built further down are drawn with them.
    m_options = new SMeterOptions;
    m_options->hide();
    m_colours = m_options->currentParam();

    m_overloadAnimation = new QPropertyAnimation(this, "OverflowOpacity", this);
    m_overloadAnimation->setStartValue(0.0);
    m_overloadAnimation->setEndValue(pi);
    m_overloadAnimation->setDuration(3000);
    // SineCurve runs from the start value to the end value and back within one run, so the phase
    // is at 0 again when the animation stops.
    m_overloadAnimation->setEasingCurve(QEasingCurve::SineCurve);
    m_protectionAnimation = new QPropertyAnimation(this, "protectionOpacity", this);
    m_protectionAnimation->setStartValue(0.0);
    m_protectionAnimation->setEndValue(pi);
    m_protectionAnimation->setDuration(2000);
    m_protectionAnimation->setEasingCurve(QEasingCurve::SineCurve);
    m_protectionAnimation->setLoopCount(1);

    // Start the needles at rest.
    m_levelSmoother.older = m_levelSmoother.newer = -140;
    // Feeding the rest value 100 times settles what the smoother has accumulated, so the needle
    // sets out from -140 at the first real reading.
    for (int i = 0; i < 100; ++i)
        m_levelSmoother.process(-140);
    for (MeterSmoother* s : {&m_adcLeftSmoother, &m_adcRightSmoother}) {
        s->older = s->newer = -120;
        for (int i = 0; i < 100; ++i)
            s->process(-120);
    }

    m_redBackground.load(QStringLiteral("://resource/ExtMeter/SMeterBackground_red.png"));
    createActions();
    m_pen = QPen(Qt::SolidLine);
    // The order of the next calls matters: setFonts supplies the text heights and
    // setGeometryValues the step widths, and the builders behind rebuildAllScales read both.
    setFonts(12, 14);
    setGeometryValues();
    m_history.fill(-140);
    rebuildAllScales();

    CHECKED_CONNECT(m_options, SIGNAL(changedParam(SM_PARAM)), this, SLOT(setColorParam(SM_PARAM)),
                    Qt::DirectConnection);
    // The group's triggered signal comes from a user's choice and not from setChecked, so
    // SetRxType and SetTxType can move the check mark without running these slots.
    CHECKED_CONNECT(m_rxGroup, SIGNAL(triggered(QAction*)), this, SLOT(GetRxType(QAction*)));
    CHECKED_CONNECT(m_txGroup, SIGNAL(triggered(QAction*)), this, SLOT(GetTxType(QAction*)));
    // Unlike triggered, toggled also follows a setChecked made by code, so m_showOverload keeps up
    // with the check mark either way.
    CHECKED_CONNECT(m_showOverloadAction, SIGNAL(toggled(bool)), this, SLOT(onShowOverloadADC(bool)));
    CHECKED_CONNECT(m_showSMeterAction, SIGNAL(triggered(bool)), this, SIGNAL(visibleExtMeterChanged(bool)));
    CHECKED_CONNECT(&m_updateTimer, SIGNAL(timeout()), this, SLOT(updatePower()));
    CHECKED_CONNECT(m_overloadAnimation, SIGNAL(stateChanged(QAbstractAnimation::State, QAbstractAnimation::State)),
                    this, SLOT(onStateOverloadChanged(QAbstractAnimation::State, QAbstractAnimation::State)));
    m_updateTimer.start(10);
    m_repaintTimer.start(repaintPeriodMs, this);
    // Counts as the end of a flash, so onAdcOverflow stays quiet during the first second after
    // construction.
    m_flashEndMs = vtr::currentClock().monotonicMs();
}

SMeter::~SMeter()
{
    m_updateTimer.stop();
    m_repaintTimer.stop();
    delete m_options;
}

void SMeter::createActions()
{
    m_rxMenuAction = new QAction(tr("Rx"), this);
    m_rxMenuAction->setStatusTip(tr("Rx"));
    m_txMenuAction = new QAction(tr("Tx"), this);
    m_txMenuAction->setStatusTip(tr("Tx"));
    m_showOverloadAction = new QAction(tr("Show Overload ADC"), this);
    m_showOverloadAction->setStatusTip(tr("Show the overload of the ADC"));
    m_showOverloadAction->setCheckable(true);
    m_showOverloadAction->setChecked(true);
    m_showSMeterAction = new QAction(tr("Show S-Meter"), this);
    m_showSMeterAction->setCheckable(true);

    // The order of the two actions is their type number: index 0 and 1 of the group are what
    // rxAction, txAction, GetRxType and GetTxType work with. The first one starts checked.
    const auto groupOf = [this](const QString& first, const QString& firstTip, const QString& second,
                                const QString& secondTip) {
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        auto* a = new QAction(first, this);
        a->setStatusTip(firstTip);
        a->setCheckable(true);
        a->setChecked(true);
        auto* b = new QAction(second, this);
        b->setStatusTip(secondTip);
        b->setCheckable(true);
        group->addAction(a);
        group->addAction(b);
        return group;
    };
    m_rxGroup = groupOf(tr("&S-meter"), tr("View S-meter"), tr("&ADC"), tr("View ADC"));
    m_txGroup = groupOf(tr("&Mic-meter"), tr("View Mic-meter"), tr("&Power/SWR-meter"), tr("View Power/SWR-meter"));

    m_rxMenu = new QMenu(this);
    m_rxMenu->setFont(font());
    m_rxMenu->addActions(m_rxGroup->actions());
    m_rxMenuAction->setMenu(m_rxMenu);
    m_txMenu = new QMenu(this);
    m_txMenu->setFont(font());
    m_txMenu->addActions(m_txGroup->actions());
    m_txMenuAction->setMenu(m_txMenu);
}

QAction* SMeter::rxAction(int i) const
{
    // value() gives a null pointer for an index outside the group. The calls in the setters use
    // the result without a test and so pass only 0 or 1.
    return m_rxGroup->actions().value(i);
}

QAction* SMeter::txAction(int i) const
{
    return m_txGroup->actions().value(i);
}

// Spreads 160 dB over W(), with -150 dBm at x = 5. For a W() of 320 one dB takes 2 pixels: -140
// gives 25, -73 gives 159 and 0 gives 305. mouseMoveEvent contains the inverse and must change
// together with this.
float SMeter::levelX(float dbm) const
{
    return (dbm + 160.0f - 10.0f) * 0.00625f * W() + 5.0f;
}

void SMeter::setGeometryValues()
{
    // A major step is 20 dB and an S unit 6 dB, which makes 40 and 12 pixels for a W() of 320. The
    // cursor is placed anew from m_sqlLevel; a drag in progress has already written its level
    // there, so its offset can be dropped.
    m_majorStep = W() / 8.0f;
    m_sUnitWidth = float(m_majorStep / 3.3333333333333335);
    m_cursorX = levelX(m_sqlLevel);
    m_dragOffset = 0;
    m_leftLimit = int(levelX(-140));
    m_rightLimit = int(levelX(0));
}

void SMeter::setFonts(int scalePixels, int digitsPixels)
{
    // The scale pixmaps contain text drawn with these fonts and placed by these heights, so a
    // caller has to rebuild them afterwards, as set4K does.
    m_scaleFont = font();
    m_scaleFont.setPixelSize(scalePixels);
    m_digitsFont = font();
    m_digitsFont.setPixelSize(digitsPixels);
    m_hs = QFontMetrics(m_scaleFont).height();
    m_hd = QFontMetrics(m_digitsFont).height();
}

// ---- inputs

void SMeter::setDbm(double level)
{
    // Levels that arrive during transmission are dropped, so m_rawLevel keeps the last one
    // received before it.
    if (m_tx)
        return;
    // The NaN test has to come before limited, which would pass a NaN on to the smoother. It is
    // treated as the lowest level.
    const float raw = std::isnan(level) ? -160.0f : limited(float(level), -160, 10);
    // Only a changed reading wakes the tick. If equal readings did so too, a steady stream of them
    // would reset m_settledSteps each time and the 10 ms timer would never stop.
    if (raw != m_rawLevel)
        wakeTicks();
    m_rawLevel = raw;
    setDirty();
}

void SMeter::setAdcLevels(double left, double right)
{
    const float l = limited(float(left), -120, 0);
    const float r = limited(float(right), -120, 0);
    // No repaint is requested here: the woken tick calls setDirty itself as soon as the smoothed
    // values move.
    if (l != m_adcLeftIn || r != m_adcRightIn)
        wakeTicks();
    m_adcLeftIn = l;
    m_adcRightIn = r;
}

void SMeter::setMicLevel(double level)
{
    const float mic = limited(float(level), -30, 3);
    if (mic != m_micIn)
        wakeTicks();
    m_micIn = mic;
    setDirty();
}

void SMeter::setSwr(double swr)
{
    const float swrIn = limited(float(swr), 1, 11);
    if (swrIn != m_swrIn)
        wakeTicks();
    m_swrIn = swrIn;
}

void SMeter::SetRxType(int type)
{
    // While transmitting, only the choice and its check mark are stored; SetTx turns the choice
    // into the visible face when reception resumes. SetTxType does the same the other way round.
    if (m_tx) {
        m_rxType = type == 0 ? 0 : 1;
        rxAction(m_rxType)->setChecked(true);
        return;
    }
    m_rxType = type;
    m_kind = type == 1 ? KindAdc : KindSMeter;
    rxAction(type == 1 ? 1 : 0)->setChecked(true);
}

void SMeter::SetTxType(int type)
{
    if (!m_tx) {
        m_txType = type == 1 ? 1 : 0;
        txAction(m_txType)->setChecked(true);
        return;
    }
    m_txType = type;
    m_kind = type == 1 ? KindPower : KindMic;
    txAction(type == 1 ? 1 : 0)->setChecked(true);
}

void SMeter::setMeterType(int range)
{
    m_powerRange = range;
    // Only the power scale depends on the range. powerX reads the same m_powerRange, so the
    // needles follow the new marks from the next paint.
    updateScalePixmap();
    setDirty();
}

void SMeter::setScaleFlag(bool vhf)
{
    if (vhf == m_vhf)
        return;
    // VHF puts S9 at -93 dBm instead of -73, so only the S scale has to be drawn again; its dBm
    // positions stay where they are.
    m_vhf = vhf;
    wakeTicks();
    buildSMeterScale();
    m_cursorX = levelX(m_sqlLevel);
    update();
}

void SMeter::set4K(bool on)
{
    if (on == m_4k)
        return;
    m_4k = on;
    // The fonts come first, because label positions and the room kept free for the readings are
    // measured with them.
    setFonts(on ? 18 : 12, on ? 20 : 14);
    rebuildAllScales();
    update();
}

void SMeter::setProtectionOpacity(double value)
{
    // The phase is held between 0 and 1, where sin2 gives at most about 0.71, so the scale still
    // shows through the red background.
    m_protectionOpacity = std::max(std::min(value, 1.0), 0.0);
}

// ---- slots

void SMeter::SetTx(bool tx)
{
    m_tx = tx;
    // The power is polled in updatePower and not delivered by a setter, so the tick must be
    // running when a transmission begins.
    wakeTicks();
    if (tx)
        m_kind = m_txType == 1 ? KindPower : KindMic;
    else
        m_kind = m_rxType == 1 ? KindAdc : KindSMeter;
}

void SMeter::setSqlEnable(bool on)
{
    m_sqlEnabled = on;
    update();
}

void SMeter::setSqlValue(double level)
{
    // During a drag the mouse owns the level. A value sent back in answer to the sql signal would
    // otherwise reset m_dragOffset under the user's hand.
    if (m_mouseMode != 0)
        return;
    m_sqlLevel = limited(float(level), -140, 0);
    m_cursorX = levelX(m_sqlLevel);
    m_dragOffset = 0;
    emit sql(m_sqlLevel);
    update();
}

double SMeter::getSqlValue()
{
    return m_sqlLevel;
}

bool SMeter::sqlEnable()
{
    return m_sqlEnabled;
}

void SMeter::updatePower()
{
    const std::array<float, 8> before{m_mic, m_level, m_power, m_swr, m_lowLimit, m_highLimit, m_adcLeft, m_adcRight};
    m_mic = m_micSmoother.process(m_micIn);
    if (m_mic <= -30)
        m_mic = -30;
    m_level = m_levelSmoother.process(m_rawLevel);
    // Written as a negation so that a NaN, for which the comparison is false, also ends up at
    // -160.
    if (!(m_level > -160))
        m_level = -160;
    // The S labels make room for a reading that grows past S9.
    if ((m_level > (m_vhf ? -93.0f : -73.0f)) != m_scaleBuiltAboveS9)
        buildSMeterScale();
    const PowerMeterProc* power = PowerMeterProc::instance();
    // The larger of the held and the smoothed reading counts, so the needle does not drop below a
    // held one. faceKey and paintPowerFace form the same maxima for the display with two needles.
    m_power = power->peakMode ? std::max(power->peakHold, power->peakSmoothed)
                              : std::max(power->rmsHold, power->rmsSmoothed);
    m_swr = m_swrSmoother.process(m_swrIn);
    if (m_swr < 0)
        m_swr = 0;
    // The limits are computed before the new level enters the ring. setChangeDbmLimits compares
    // them with m_level itself, so they enclose the needle at once even so.
    setChangeDbmLimits();
    m_history[m_historyPos] = m_level;
    m_historyPos = (m_historyPos + 1) % historySize;

    // Settled: no reading moved by a visible amount for longer than the history holds, so the
    // limits have forgotten every earlier level too. The power comes from outside without a call
    // here, so the smoothing runs on for the whole transmission.
    const std::array<float, 8> after{m_mic, m_level, m_power, m_swr, m_lowLimit, m_highLimit, m_adcLeft, m_adcRight};
    bool moved = m_tx;
    // The negated test counts a NaN difference as movement, so the tick does not stop on one.
    for (std::size_t i = 0; i < before.size() && !moved; ++i)
        moved = !(std::fabs(after[i] - before[i]) < 1e-4f);
    // A needle on its way is drawn on its way, also after the last reading (a radio gone quiet).
    if (moved)
        setDirty();
    m_settledSteps = moved ? 0 : m_settledSteps + 1;
    // The 50 extra ticks are a margin of half a second after the oldest entry has left the ring.
    // wakeTicks starts the timer again.
    if (m_settledSteps > historySize + 50)
        m_updateTimer.stop();
}

void SMeter::setDirty()
{
    // Marks the face as changed without touching the smoothing. wakeTicks is the counterpart: it
    // keeps both timers running but marks nothing.
    m_dirty = true;
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start(repaintPeriodMs, this);
}

void SMeter::wakeTicks()
{
    // The count restarts even if the timer is running; a tick close to its limit could otherwise
    // stop before a new reading shows in the smoothed values.
    m_settledSteps = 0;
    if (!m_updateTimer.isActive())
        m_updateTimer.start(10);
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start(repaintPeriodMs, this);
}

void SMeter::setChangeDbmLimits()
{
    // Each limit moves a tenth of the way to the history's extreme per tick, and jumps to the
    // level when that lies outside. With a lowest entry of -120, a low limit of -100 becomes -102
    // and then -103.8.
    const auto [lo, hi] = std::minmax_element(m_history.begin(), m_history.end());
    m_lowLimit = 0.9f * m_lowLimit + 0.1f * *lo;
    if (m_lowLimit > m_level)
        m_lowLimit = m_level;
    m_highLimit = 0.9f * m_highLimit + 0.1f * *hi;
    if (!(m_highLimit > m_level))
        m_highLimit = m_level;
    // The ADC smoothers advance here, so this method has to run exactly once per tick; a second
    // call would make their needles faster.
    m_adcLeft = std::max(m_adcLeftSmoother.process(m_adcLeftIn), -140.0f);
    m_adcRight = std::max(m_adcRightSmoother.process(m_adcRightIn), -140.0f);
}

void SMeter::onAdcOverflow()
{
    // A report is ignored while one is pending since the last repaint tick, and for a second after
    // the last animation ended. A burst of overflows thus gives separate flashes and not a lasting
    // red face.
    if (!m_showOverload || m_overloadFlash || vtr::currentClock().monotonicMs() - m_flashEndMs < 1000)
        return;
    m_overloadFlash = true;
    if (m_overloadAnimation->state() == QAbstractAnimation::Stopped)
        m_overloadAnimation->start();
}

void SMeter::onAlarm()
{
    if (m_protectionAnimation->state() == QAbstractAnimation::Stopped)
        m_protectionAnimation->start();
}

void SMeter::setVisibleExtMeter(bool on)
{
    // setChecked does not emit triggered, so visibleExtMeterChanged is not sent back to the
    // caller.
    m_showSMeterAction->setChecked(on);
}

void SMeter::showBothPowerMeters(bool on)
{
    m_bothPower = on;
    setDirty();
}

void SMeter::setColorParam(SM_PARAM param)
{
    m_colours = param;
    // The colours are not part of faceKey; without this flag onTimeout could find an equal key and
    // skip the repaint.
    m_forceRepaint = true;
    setDirty();
}

void SMeter::GetRxType(QAction* action)
{
    // The index is used directly as the face number, which relies on KindSMeter and KindAdc being
    // 0 and 1 in the order of the group; GetTxType likewise relies on KindPower following KindMic.
    // An action from elsewhere gives -1 and changes nothing.
    const int i = m_rxGroup->actions().indexOf(action);
    if (i == 0 || i == 1) {
        m_rxType = i;
        if (!m_tx)
            m_kind = i;
    }
    setDirty();
}

void SMeter::GetTxType(QAction* action)
{
    const int i = m_txGroup->actions().indexOf(action);
    if (i == 0 || i == 1) {
        m_txType = i;
        if (m_tx)
            m_kind = KindMic + i;
    }
    setDirty();
}

SMeter::FaceKey SMeter::faceKey() const
{
    // Readouts to a tenth, as oneDecimal prints them; positions in whole pixels.
    const auto tenths = [](float v) { return qint64(std::lround(double(v) * 10.0)); };
    const auto pixel = [](float x) { return qint64(int(x)); };
    const auto bits = [](float v) {
        qint32 b;
        std::memcpy(&b, &v, sizeof b);
        return qint64(b);
    };
    const bool animating = m_overloadAnimation->state() == QAbstractAnimation::Running
                           || m_protectionAnimation->state() == QAbstractAnimation::Running;
    // Holds what the current face draws, rounded as it is drawn: levels of -73.04 and -73.01 both
    // give -730, so moving between them alone needs no repaint. Anything new that a face draws
    // must be added here or set m_forceRepaint, or its change stays unseen until another entry
    // differs. Entries from k[8] on mean something else for each face, which k[0] keeps apart.
    FaceKey k{};
    k[0] = m_kind;
    k[1] = (m_tx ? 1 : 0) | (m_vhf ? 2 : 0) | (m_scaleBuiltAboveS9 ? 4 : 0) | (m_showOverload ? 8 : 0)
           | (m_sqlEnabled ? 16 : 0) | (m_bothPower ? 32 : 0) | (animating ? 64 : 0);
    k[2] = m_mouseMode;
    k[3] = pixel(m_cursorX + m_dragOffset);
    k[4] = qint64(int(m_sqlLevel));
    k[5] = m_powerRange;
    // The inputs themselves: a new reading repaints even before the needle moves.
    k[6] = bits(m_rawLevel);
    k[7] = bits(m_micIn);
    switch (m_kind) {
    case KindAdc:
        k[8] = tenths(m_adcLeft);
        k[9] = tenths(m_adcRight);
        break;
    case KindMic:
        k[8] = tenths(m_mic);
        break;
    case KindPower: {
        const PowerMeterProc* power = PowerMeterProc::instance();
        k[8] = tenths(m_power);
        k[9] = tenths(m_swr);
        // m_power holds just one of the two readings, while paintPowerFace can draw both, so each
        // needle position has its own entry.
        k[10] = pixel(powerX(std::max(power->peakHold, power->peakSmoothed)));
        k[11] = pixel(powerX(std::max(power->rmsHold, power->rmsSmoothed)));
        break;
    }
    default:
        k[8] = tenths(m_level);
        k[9] = pixel(levelX(m_level));
        k[10] = pixel(levelX(m_lowLimit));
        k[11] = pixel(levelX(std::max(m_level, m_highLimit)));
        break;
    }
    return k;
}

void SMeter::onTimeout()
{
    if (!m_dirty) {
        // Nothing to show: the tick waits for the next change.
        m_repaintTimer.stop();
        return;
    }
    // Lets the next overflow report through; onAdcOverflow uses the flag to drop repeats between
    // two of these ticks.
    m_overloadFlash = false;
    // A face that would be drawn as it is shown is not drawn again.
    const FaceKey face = faceKey();
    // Bit 64 marks a running animation. Its opacity is not in the key, so while it runs a dirty
    // face is drawn even if the keys are equal.
    if (m_forceRepaint || face != m_shownFace || (face[1] & 64) != 0)
        update();
    m_shownFace = face;
    m_forceRepaint = false;
    m_dirty = false;
}

void SMeter::onStateOverloadChanged(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    if (newState == QAbstractAnimation::Stopped)
        m_flashEndMs = vtr::currentClock().monotonicMs();
}

void SMeter::onShowOverloadADC(bool on)
{
    m_showOverload = on;
    setDirty();
}

// ---- events

void SMeter::timerEvent(QTimerEvent* event)
{
    // m_repaintTimer reports through this event and not through a signal, so it is told apart by
    // its id; other timers belong to the base class.
    if (event->timerId() == m_repaintTimer.timerId())
        onTimeout();
    else
        QWidget::timerEvent(event);
}

bool SMeter::inHitZone(int x) const
{
    // The cursor is drawn over the 3 pixels left of this position, and the zone is slightly wider
    // to make it easier to grab: for a position of 159 it covers x from 155 to 160.
    const float cursor = m_cursorX + m_dragOffset;
    return x >= cursor - 4 && x < cursor + 2;
}

void SMeter::setDragCursor()
{
    setCursor(QCursor(QPixmap(QStringLiteral(":resource/Panorama/FilterCursor.png")), 12, 10));
}

void SMeter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The drag is measured from this point, so the cursor moves along with the mouse and does
        // not jump to it.
        m_pressPoint = event->pos();
        if (m_sqlEnabled && m_mouseMode == 0 && inHitZone(event->pos().x())) {
            setDragCursor();
            m_mouseMode = 1;
        } else {
            setCursor(Qt::ArrowCursor);
        }
    }
    QWidget::mousePressEvent(event);
    update();
}

void SMeter::mouseMoveEvent(QMouseEvent* event)
{
    m_mousePoint = event->pos();
    if (!m_sqlEnabled) {
        setCursor(Qt::ArrowCursor);
    } else if (m_mouseMode == 1) {
        setDragCursor();
        m_dragOffset = float(m_mousePoint.x() - m_pressPoint.x());
        // The cursor stops at the positions of -140 and 0 dBm, which setGeometryValues has cut to
        // whole pixels.
        if (m_cursorX + m_dragOffset > m_rightLimit)
            m_dragOffset = m_rightLimit - m_cursorX;
        if (m_cursorX + m_dragOffset < m_leftLimit)
            m_dragOffset = m_leftLimit - m_cursorX;
        // The inverse of levelX. With a W() of 320, a cursor at 159 dragged by 20 stands at 179,
        // and 174 * 160 / 320 - 150 gives -63 dBm.
        m_sqlLevel = (m_cursorX + m_dragOffset - 5.0f) * 160.0f / W() - 150.0f;
        emit sql(m_sqlLevel);
        update();
    } else if (inHitZone(m_mousePoint.x())) {
        setDragCursor();
    } else {
        setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void SMeter::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDragging = m_mouseMode == 1;
    // The mode is cleared and the offset folded into m_cursorX before the final sql signal, so a
    // setSqlValue called in answer to it is accepted and not ignored as during the drag.
    m_mouseMode = 0;
    m_cursorX += m_dragOffset;
    m_dragOffset = 0;
    QWidget::mouseReleaseEvent(event);
    update();
    if (wasDragging)
        emit sql(m_sqlLevel);
}

void SMeter::leaveEvent(QEvent* event)
{
    m_mouseMode = 0;
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void SMeter::resizeEvent(QResizeEvent* event)
{
    // The step widths must fit the new size before the builders use them.
    setGeometryValues();
    rebuildAllScales();
    update();
    QWidget::resizeEvent(event);
}

void SMeter::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lives only for this call, because exec returns when it closes. The actions belong
    // to the meter and outlive it.
    QMenu menu(this);
    menu.setFont(font());
    menu.setStyleSheet(styleSheet());
    menu.addAction(m_rxMenuAction);
    menu.addAction(m_txMenuAction);
    menu.addSeparator();
    menu.addAction(m_showOverloadAction);
    menu.addSeparator();
    menu.addAction(m_showSMeterAction);
    menu.exec(event->globalPos());
}

// ---- scale images

void SMeter::rebuildAllScales()
{
    const QSize s = size();
    // A new pixmap has undefined content until its builder fills it. For an empty widget size the
    // pixmaps are null, and each builder returns before it opens a painter on one.
    m_sScale = QPixmap(s);
    m_adcScale = QPixmap(s);
    m_powerScale = QPixmap(s);
    m_micScale = QPixmap(s);
    buildSMeterScale();
    buildAdcScale();
    updateScalePixmap();
    buildMicScale();
}

void SMeter::shadowText(QPainter& p, const QFont& font, QPointF black, QPointF coloured, const QString& text,
                        const QColor& colour)
{
    p.setFont(font);
    // The black copy goes first, so that the coloured one lies on top of it.
    p.setPen(Qt::black);
    p.drawText(black, text);
    p.setPen(colour);
    p.drawText(coloured, text);
}

namespace {

void line(QPainter& p, QPen& pen, const QColor& colour, int width, QPointF a, QPointF b)
{
    pen.setColor(colour);
    pen.setWidth(width);
    p.setPen(pen);
    p.drawLine(a, b);
}

// Left-to-right labels of one row: a label fits when it starts a gap after the last one drawn.
struct LabelRow
{
    float end = -1e9f;
    // With end at 60, a label starting at 63 is refused, while one of width 20 starting at 64 is
    // accepted and moves end to 84. A refused label leaves end alone, so the next is measured from
    // the last one drawn.
    bool fits(float left, int width)
    {
        constexpr float gap = 4.0f;
        if (left < end + gap)
            return false;
        end = left + static_cast<float>(width);
        return true;
    }
};

} // namespace

void SMeter::buildSMeterScale()
{
    // Besides drawing, this method records for which side of S9 the label room was worked out;
    // updatePower compares that with the level and builds the scale again when S9 is crossed.
    if (m_sScale.isNull())
        return;
    const int w = width();
    const int h = height();
    const int half = h / 2;
    const float Wf = W();
    const SM_PARAM& c = m_colours;
    m_sScale.fill(QColor(0, 0, 0, 255));
    QPainter p(&m_sScale);
    p.setRenderHint(QPainter::TextAntialiasing);

    line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, half - 2.0}, {w - 5.0, half - 2.0});
    line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, half + 2.0}, {w - 5.0, half + 2.0});
    p.fillRect(QRectF(5, half - 1, Wf, 2), Qt::black);

    const float s = m_majorStep;
    const QFontMetrics scaleMetrics(m_scaleFont);
    // Labels that would touch the one before them are left out (every second one on a narrow scale).
    LabelRow topRow;
    LabelRow bottomRow;
    // The S reading at the left end: "S9 +nn" above S9, at most "S9" below it.
    m_scaleBuiltAboveS9 = m_level > (m_vhf ? -93.0f : -73.0f);
    bottomRow.end = 2.0f + static_cast<float>(textWidth(m_digitsFont, m_scaleBuiltAboveS9 ? QStringLiteral("S9 +60")
                                                                                          : QStringLiteral("S9")));
    // The reading at the top left (drawn from x = 3): the widest level it shows, or the overload text.
    topRow.end = 3.0f + static_cast<float>(std::max({textWidth(m_digitsFont, QStringLiteral("-000.0dBm")),
                                                    textWidth(m_digitsFont, QStringLiteral("-188.8dBm")),
                                                    textWidth(m_digitsFont, tr("Overload ADC"))}));
    int n = -120;
    // For a width of 330 and a W() of 320, u runs from 5 to 285 in steps of 40 pixels or 20 dB,
    // and the mark in the middle of a step gets the label: x = 65 is -120 dBm and x = 305 is 0. At
    // u = 325 the other branch closes the scale in the high colour.
    for (float u = 5; u <= w - 5; u += s) {
        if (u <= w - 5 - s / 2) {
            const QColor& low = c[SM_PARAM::LinesLow];
            line(p, m_pen, low, 1, {u, half - 3.0}, {u, half - 6.0});
            line(p, m_pen, low, 1, {u + s / 4, half - 3.0}, {u + s / 4, half - 5.0});
            line(p, m_pen, low, 1, {u + 3 * s / 4, half - 3.0}, {u + 3 * s / 4, half - 5.0});
            line(p, m_pen, low, 2, {u + s / 2, half - 3.0}, {u + s / 2, half - 7.0});
            // Leaves the first middle mark, -140 dBm, without a label; n starts at -120 to match.
            if (u + s / 2 >= s + 5) {
                const QString label = QString::number(n, 'g', 6);
                const int lw = scaleMetrics.horizontalAdvance(label);
                const float centre = u + s / 2;
                if (topRow.fits(centre - lw / 2.0f, lw))
                    shadowText(p, m_scaleFont, {px(centre - lw / 2), half - m_hs / 2 - 3.0},
                               {px(centre - lw / 2 - 1), half - m_hs / 2 - 4.0}, label, c[SM_PARAM::ScaleNum]);
                // n also advances past a refused label, which keeps the numbers tied to their
                // positions.
                n += 20;
            }
        } else {
            const QColor& high = c[SM_PARAM::LinesHigh];
            line(p, m_pen, high, 1, {w - 5 - s / 4, half - 3.0}, {w - 5 - s / 4, half - 5.0});
            line(p, m_pen, high, 1, {w - 5.0, half - 3.0}, {w - 5.0, half - 5.0});
            line(p, m_pen, high, 1, {w - 5 - s / 2 + 2, half - 2.0}, {w - 5.0, half - 2.0});
            break;
        }
    }

    const float e = m_sUnitWidth;
    const float s9 = m_vhf ? -93.0f : -73.0f;
    const bool dragging = m_mouseMode == 1;
    // The lowest S number that may get a label. The text at the left end grows from "S9" to "S9
    // +nn" and to the squelch value during a drag, so more low labels give way. On VHF the S marks
    // lie 20 dB further left, which costs one more odd label.
    int threshold;
    if (!m_vhf)
        threshold = dragging ? 5 : (m_level > -73 ? 3 : 1);
    else
        threshold = dragging ? 7 : (m_level > -93 ? 5 : 3);
    int i = 1;
    // One pass covers two S units and ends on an odd one. On the -73 scale it starts at -127 dBm,
    // so u + e is -121 dBm, which is S1. The fifth pass labels S9, and the limit of 1 dB above S9
    // prevents a sixth.
    for (float u = levelX(s9 - 54); u < levelX(s9 + 1); u += 2 * e, i += 2) {
        const QColor& low = c[SM_PARAM::LinesLow];
        line(p, m_pen, low, 1, {u, half + 3.0}, {u, half + 7.0});
        line(p, m_pen, low, 2, {u + e, half + 3.0}, {u + e, half + 7.0});
        if (i >= threshold) {
            const QString label = QStringLiteral("S%1").arg(i);
            const int lw = scaleMetrics.horizontalAdvance(label);
            if (!bottomRow.fits(u + e - lw / 2.0f, lw))
                continue;
            shadowText(p, m_scaleFont, {px(u + e - lw / 2), double(half + m_hs + 6)},
                       {px(u + e - lw / 2 - 1), double(half + m_hs + 5)}, label, c[SM_PARAM::ScaleNum]);
        }
    }

    const float xs9 = levelX(s9);
    const QColor& high = c[SM_PARAM::LinesHigh];
    line(p, m_pen, high, 1, {xs9 + 2, half + 2.0}, {w - 5.0, half + 2.0});
    int k = 20;
    const int largest = m_vhf ? 80 : 60;
    for (float v = xs9 + s; v <= w - 5; v += s) {
        line(p, m_pen, high, 1, {v - s / 2, half + 3.0}, {v - s / 2, half + 7.0});
        line(p, m_pen, high, 2, {v, half + 4.0}, {v, half + 7.0});
        // In 4K mode the numbers end at +60, or +80 on VHF, while the marks continue to the right
        // edge.
        if (m_4k && k > largest)
            continue;
        const QString label = QStringLiteral("+%1").arg(k);
        const int lw = scaleMetrics.horizontalAdvance(label);
        if (!bottomRow.fits(v - lw / 2.0f - 1, lw)) {
            // k must grow for a label left out as well, or the next mark would carry a number 20
            // dB too low.
            k += 20;
            continue;
        }
        shadowText(p, m_scaleFont, {px(v - lw / 2 - 1), double(half + m_hs + 6)},
                   {px(v - lw / 2 - 2), double(half + m_hs + 5)}, label, c[SM_PARAM::ScaleNum]);
        k += 20;
    }
}

void SMeter::buildAdcScale()
{
    if (m_adcScale.isNull())
        return;
    const int w = width();
    const int half = height() / 2;
    // One unit is 10 dB. The divisor just above 12 keeps the 0 dB mark inside the loop below: for
    // a W() of 320 and a width of 330 it falls at 322.4, under the limit of 325. paintAdcFace uses
    // the same unit.
    const float u = W() / 12.1f;
    const SM_PARAM& c = m_colours;
    m_adcScale.fill(Qt::black);
    QPainter p(&m_adcScale);
    p.setBrush(Qt::NoBrush);
    for (int y : {half - 3, half + 3}) {
        line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, double(y)}, {5 + 10 * u, double(y)});
        line(p, m_pen, c[SM_PARAM::LinesHigh], 1, {5 + 10 * u, double(y)}, {5 + 12 * u, double(y)});
    }
    const int readout = std::max(textWidth(m_digitsFont, QStringLiteral("ADC L: -120.0dB")),
                                 textWidth(m_digitsFont, QStringLiteral("ADC R: -120.0dB")));
    const QFontMetrics metrics(m_scaleFont);
    QColor minor = c[SM_PARAM::LinesLow];
    int b = -120;
    for (float x = 5; x < w - 5; x += 2 * u, b += 20) {
        const QColor major = b > -20 ? c[SM_PARAM::LinesHigh] : c[SM_PARAM::LinesLow];
        // The major mark at -20 dB still has the low colour; the smaller marks to its right are
        // the first in the high one.
        if (b == -20)
            minor = c[SM_PARAM::LinesHigh];
        line(p, m_pen, major, 2, {x, half - 3.0}, {x, half - 8.0});
        line(p, m_pen, major, 2, {x, half + 4.0}, {x, half + 8.0});
        if (x + u <= w - 5) {
            line(p, m_pen, minor, 1, {x + u, half - 3.0}, {x + u, half - 8.0});
            line(p, m_pen, minor, 1, {x + u, half + 4.0}, {x + u, half + 8.0});
            for (float m : {x + u / 2, x + 1.5f * u}) {
                if (m > w - 5)
                    continue;
                line(p, m_pen, minor, 1, {m, half - 3.0}, {m, half - 6.0});
                line(p, m_pen, minor, 1, {m, half + 4.0}, {m, half + 6.0});
            }
        }
        // Labels begin to the right of the widest reading, which paintAdcFace writes at the left
        // edge.
        if (x > readout + 10) {
            const QString label = QString::number(b, 'g', 6);
            const int lw = metrics.horizontalAdvance(label);
            shadowText(p, m_scaleFont, {px(x - lw / 2 + 1), half - 11.0}, {px(x - lw / 2), half - 12.0}, label,
                       c[SM_PARAM::ScaleNum]);
            p.setPen(c[SM_PARAM::ScaleNum]);
            p.drawText(QPointF(int(x - lw / 2), half + m_hs + 7), label);
        }
    }
}

void SMeter::updateScalePixmap()
{
    if (m_powerScale.isNull())
        return;
    const int w = width();
    const int half = height() / 2;
    const float Wf = W();
    const SM_PARAM& c = m_colours;
    m_powerScale.fill(Qt::black);
    QPainter p(&m_powerScale);
    const QFontMetrics metrics(m_scaleFont);

    const int range = m_powerRange;
    // The width of one label step: 5 W up to 30, 20 W up to 120, or 1 W up to 10, for the ranges
    // 0, 1 and 2. powerX repeats these divisors, so a change here needs the same change there.
    const float u = range == 2 ? Wf / 10.08f : Wf / 6.05f;
    const int labelStep = range == 0 ? 5 : (range == 1 ? 20 : 1);
    const int highFrom = range == 0 ? 25 : (range == 1 ? 100 : 6);
    const float lowEnd = range == 2 ? 6 * u : 5 * u;
    const float highEnd = range == 2 ? 10 * u : 6 * u;
    line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, half - 3.0}, {5 + lowEnd, half - 3.0});
    line(p, m_pen, c[SM_PARAM::LinesHigh], 1, {5 + lowEnd, half - 3.0}, {5 + highEnd, half - 3.0});
    const int readout = textWidth(m_digitsFont, QStringLiteral("Power: 000.0W "));
    int value = 0;
    for (float x = 5; x < w - 5; x += u, value += labelStep) {
        // The two tests differ at the threshold: its major mark ends the low part, while the
        // smaller marks after it already belong to the high part.
        const QColor major = value > highFrom ? c[SM_PARAM::LinesHigh] : c[SM_PARAM::LinesLow];
        const QColor minor = value >= highFrom ? c[SM_PARAM::LinesHigh] : c[SM_PARAM::LinesLow];
        line(p, m_pen, major, 2, {x, half - 8.0}, {x, half - 3.0});
        if (x + u / 2 <= w - 5)
            line(p, m_pen, minor, 1, {x + u / 2, half - 8.0}, {x + u / 2, half - 3.0});
        for (float m : {x + u / 4, x + 3 * u / 4})
            if (m <= w - 5)
                line(p, m_pen, minor, 1, {m, half - 6.0}, {m, half - 3.0});
        if (x > readout + 10) {
            const QString label = QString::number(value, 'g', 6);
            const int lw = metrics.horizontalAdvance(label);
            float cx = x - lw / 2;
            p.setFont(m_scaleFont);
            p.setPen(Qt::black);
            p.drawText(QPointF(int(cx + 1), half - 11.0), label);
            // The three digits of 120 can reach past the right edge, so this label is moved back
            // to end 2 pixels before it.
            if (range == 1 && cx + lw > w - 2)
                cx = w - 2 - lw;
            p.setPen(major);
            p.drawText(QPointF(int(cx), half - 12.0), label);
        }
    }

    // The SWR marks 1, 2, 3, 5 and 10 stand at equal distances, so the scale is linear only
    // between neighbours. paintPowerFace follows it with one formula for each stretch.
    const float g = Wf / 4.1f;
    line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, half + 3.0}, {5 + 2 * g, half + 3.0});
    line(p, m_pen, c[SM_PARAM::LinesHigh], 1, {5 + 2 * g, half + 3.0}, {5 + 6 * Wf / 6.05f, half + 3.0});
    const int swrReadout = textWidth(m_digitsFont, QStringLiteral("SWR: 00.0"));
    const int labels[] = {1, 2, 3, 5, 10};
    int i = 0;
    for (float x = 5; x < w - 5 && i < 5; x += g, ++i) {
        const int label = labels[i];
        const QColor major = label > 3 ? c[SM_PARAM::LinesHigh] : c[SM_PARAM::LinesLow];
        const QColor minor = label >= 3 ? c[SM_PARAM::LinesHigh] : c[SM_PARAM::LinesLow];
        line(p, m_pen, major, 2, {x, half + 8.0}, {x, half + 4.0});
        line(p, m_pen, minor, 1, {x + g / 2, half + 8.0}, {x + g / 2, half + 4.0});
        line(p, m_pen, minor, 1, {x + g / 4, half + 6.0}, {x + g / 4, half + 4.0});
        line(p, m_pen, minor, 1, {x + 3 * g / 4, half + 6.0}, {x + 3 * g / 4, half + 4.0});
        if (x > swrReadout + 10) {
            const QString text = QString::number(label);
            p.setFont(m_scaleFont);
            p.setPen(c[SM_PARAM::ScaleNum]);
            p.drawText(QPointF(int(x - metrics.horizontalAdvance(text) / 2), half + m_hs + 7), text);
        }
    }
}

void SMeter::buildMicScale()
{
    if (m_micScale.isNull())
        return;
    const int w = width();
    const int half = height() / 2;
    // Three units cover -30 to 0 dB and the fourth 0 to 3 dB. For a W() of 320 and a width of 330,
    // the 0 dB mark falls at 244.4 and the loop limit at 245.2; with a divisor of exactly 4 both
    // would be 245 and the mark would be missing.
    const float cUnit = W() / 4.01f;
    const SM_PARAM& c = m_colours;
    m_micScale.fill(Qt::black);
    QPainter p(&m_micScale);
    const QFontMetrics metrics(m_scaleFont);
    line(p, m_pen, c[SM_PARAM::LinesLow], 1, {5, half - 3.0}, {5 + 3 * cUnit, half - 3.0});
    line(p, m_pen, c[SM_PARAM::LinesHigh], 1, {5 + 3 * cUnit, half - 3.0}, {5 + 4 * cUnit, half - 3.0});
    const int readout = textWidth(m_digitsFont, QStringLiteral("Mic: -30.0dB "));
    int label = -30;
    for (float x = 5; x < w - 5 - cUnit && label <= 0; x += cUnit, label += 10) {
        const QColor& low = c[SM_PARAM::LinesLow];
        line(p, m_pen, low, 2, {x, half - 8.0}, {x, half - 3.0});
        if (x + cUnit / 2 < w - 5 - cUnit)
            line(p, m_pen, low, 1, {x + cUnit / 2, half - 8.0}, {x + cUnit / 2, half - 3.0});
        for (float m : {x + cUnit / 4, x + 3 * cUnit / 4})
            if (m < w - 5 - cUnit)
                line(p, m_pen, low, 1, {m, half - 6.0}, {m, half - 3.0});
        if (x > readout + 10) {
            const QString text = QString::number(label, 'g', 6);
            const int lw = metrics.horizontalAdvance(text);
            shadowText(p, m_scaleFont, {px(x - lw / 2 + 1), half - 11.0}, {px(x - lw / 2), half - 12.0}, text,
                       c[SM_PARAM::ScaleNum]);
        }
    }
    int high = 1;
    // The last unit is divided into thirds of 1 dB each, so its marks are much wider apart per dB
    // than those on the left.
    for (float x = 5 + 3 * cUnit + cUnit / 3; x < w - 5 && high <= 3; x += cUnit / 3, ++high) {
        line(p, m_pen, c[SM_PARAM::LinesHigh], 2, {x, half - 8.0}, {x, half - 3.0});
        const QString text = QString::number(high);
        const int lw = metrics.horizontalAdvance(text);
        shadowText(p, m_scaleFont, {px(x - lw / 2 + 1), half - 11.0}, {px(x - lw / 2), half - 12.0}, text,
                   c[SM_PARAM::ScaleNum]);
    }
}

// ---- faces

void SMeter::paintRedBackground(QPainter& p, double phase)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(sin2(phase));
    p.drawImage(rect(), m_redBackground);
    // The opacity stays on the painter, so it is reset here, or the readings and needles drawn
    // next would fade as well.
    p.setOpacity(1);
}

QRect SMeter::textBox(const QFont& font, QPointF baseline, const QString& text)
{
    // The baseline is rounded to whole pixels, and the margin of one pixel on each side makes up
    // for that.
    return QFontMetrics(font).boundingRect(text).translated(baseline.toPoint()).adjusted(-1, -1, 1, 1);
}

void SMeter::clipOutReadouts(QPainter& p, const QRegion& readouts) const
{
    p.setClipRegion(QRegion(rect()).subtracted(readouts));
}

void SMeter::drawReadings(QPainter& p, std::initializer_list<Reading> readings) const
{
    p.setFont(m_digitsFont);
    p.setPen(m_colours[SM_PARAM::DbmNum]);
    QRegion boxes;
    for (const Reading& r : readings) {
        p.drawText(r.at, r.text);
        boxes += textBox(m_digitsFont, r.at, r.text);
    }
    // The clip is set after the texts are drawn and stays on the painter, so needles drawn later
    // pass behind the readings. A needle drawn before this call would not.
    clipOutReadouts(p, boxes);
}

void SMeter::needle(QPainter& p, float x, float y, float w, float h)
{
    p.setPen(QPen(m_colours[SM_PARAM::CursorBorder], 1));
    p.setBrush(m_colours[SM_PARAM::Cursor]);
    // The position is cut to whole pixels, the same precision as in faceKey, so a move too small
    // to change the key would not alter the picture either.
    p.drawRect(QRectF(int(x), int(y), w, h));
}

void SMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Each face starts with a scale pixmap of the widget's size, which covers the whole area as
    // WA_OpaquePaintEvent requires.
    switch (m_kind) {
    case KindAdc: paintAdcFace(p); break;
    case KindMic: paintMicFace(p); break;
    case KindPower: paintPowerFace(p); break;
    default: paintSMeterFace(p); break;
    }
}

void SMeter::paintSMeterFace(QPainter& p)
{
    const int h = height();
    const int half = h / 2;
    // Both values are replaced: converting a NaN position to int is undefined, and a NaN left in
    // m_rawLevel would return with the next tick.
    if (QString::number(m_level, 'g', 6) == QLatin1String("nan"))
        m_rawLevel = m_level = -100;
    p.drawPixmap(0, 0, m_sScale);
    paintRedBackground(p, m_overflowOpacity);

    const QColor& dbm = m_colours[SM_PARAM::DbmNum];
    const QPointF first(3, half - m_hd / 2 - 4);
    const QPointF second(2, half - m_hd / 2 - 3);
    const bool overload = m_overloadAnimation->state() == QAbstractAnimation::Running;
    const QString reading = overload ? tr("Overload ADC") : oneDecimal(m_level) + QStringLiteral("dBm");
    shadowText(p, m_digitsFont, first, second, reading, overload ? QColor(255, 64, 0) : dbm);

    const QString units = sUnitsText(m_level, m_vhf);
    const QString lower =
        m_sqlEnabled && m_mouseMode == 1 ? QStringLiteral("Sql: %1 dB").arg(int(m_sqlLevel)) : units;
    const QPointF unitsShadow(3, half + m_hd + 3);
    const QPointF unitsAt(2, half + m_hd + 5);
    p.setPen(Qt::black);
    p.drawText(unitsShadow, units);
    p.setPen(dbm);
    p.drawText(unitsAt, lower);
    // The cursors pass behind the readings.
    const QRegion readings = QRegion(textBox(m_digitsFont, first, reading)) + textBox(m_digitsFont, second, reading)
        + textBox(m_digitsFont, unitsShadow, units) + textBox(m_digitsFont, unitsAt, lower);

    if (m_sqlEnabled) {
        clipOutReadouts(p, readings);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_colours[SM_PARAM::SQLBorder]);
        p.setBrush(m_colours[SM_PARAM::SQLCursor]);
        p.drawRect(QRectF(m_cursorX + m_dragOffset - 3, 2, 3, h - 4));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipping(false);
    }

    // The clip was lifted above, so this bar runs on behind no gap at the readings; its alpha of
    // 150 lets the scale show through.
    QColor limit = m_colours[SM_PARAM::Limit];
    limit.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(limit);
    const float lowX = levelX(m_lowLimit);
    p.drawRect(QRectF(int(lowX), half - 4, int(levelX(std::max(m_level, m_highLimit))) - int(lowX) + 2, 9));

    clipOutReadouts(p, readings);
    needle(p, levelX(m_level), 8, 3, h - 16);
}

void SMeter::paintAdcFace(QPainter& p)
{
    const int half = height() / 2;
    p.drawPixmap(0, 0, m_adcScale);
    paintRedBackground(p, m_overflowOpacity);
    drawReadings(p, {{QPointF(0, half - 12), QStringLiteral("ADC L: %1dB").arg(oneDecimal(m_adcLeft))},
                     {QPointF(0, half + m_hd + 7), QStringLiteral("ADC R: %1dB").arg(oneDecimal(m_adcRight))}});
    const float u = W() / 12.1f;
    // A level of -60 dB gives 5 + 6 * u, the place where buildAdcScale drew the mark for -60.
    needle(p, 5 + (m_adcLeft + 120) / 10 * u, half - 24, 3, 23);
    needle(p, 5 + (m_adcRight + 120) / 10 * u, half + 1, 3, 23);
}

void SMeter::paintMicFace(QPainter& p)
{
    const int half = height() / 2;
    p.drawPixmap(0, 0, m_micScale);
    paintRedBackground(p, m_protectionOpacity);
    drawReadings(p, {{QPointF(0, half - 12), QStringLiteral("Mic: %1dB ").arg(oneDecimal(m_mic))}});
    // Cut after the reading is written and before the position is computed, so the needle cannot
    // pass the +3 dB end of the scale.
    if (m_mic > 3)
        m_mic = 3;
    const float c = W() / 4.01f;
    // Follows the two parts of buildMicScale: 10 dB per unit up to 0 and 3 dB per unit above. A
    // level of -15 gives 1.5 units and +1.5 gives 3.5.
    const float pos = m_mic <= 0 ? (m_mic + 30) * c / 10 : 3 * c + m_mic * c / 3;
    // The scale begins at x = 5 and the needle is 3 pixels wide, so an offset of 4 centres it on
    // the position.
    needle(p, px(pos) + 4, half - 24, 3, 23);
}

float SMeter::powerX(float watts) const
{
    // The result is counted from the zero mark, without the left margin. In range 1, 100 W gives 5
    // units of W() / 6.05, where updateScalePixmap starts the high colour. Ranges 1 and 2 stop at
    // the last mark.
    switch (m_powerRange) {
    case 1: return std::min(std::max(watts, 0.0f), 120.0f) * 0.05f * (W() / 6.05f);
    case 2: return std::min(std::max(watts, 0.0f), 10.0f) * (W() / 10.08f);
    default: return watts / 5 * (W() / 6.05f);
    }
}

void SMeter::paintPowerFace(QPainter& p)
{
    const int half = height() / 2;
    p.drawPixmap(0, 0, m_powerScale);
    paintRedBackground(p, m_protectionOpacity);
    drawReadings(p, {{QPointF(0, half - 12), QStringLiteral("Power: %1W ").arg(oneDecimal(m_power))},
                     {QPointF(0, half + m_hd + 7), QStringLiteral("SWR: %1").arg(oneDecimal(m_swr))}});

    if (m_bothPower) {
        const PowerMeterProc* power = PowerMeterProc::instance();
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(255, 113, 61));
        // The peak needle is drawn first, so the RMS one stays visible on top when both stand at
        // the same place.
        p.drawRect(QRectF(int(powerX(std::max(power->peakHold, power->peakSmoothed)) + 4), half - 24, 3, 23));
        needle(p, px(powerX(std::max(power->rmsHold, power->rmsSmoothed))) + 4, half - 24, 3, 23);
    } else {
        needle(p, px(powerX(m_power)) + 4, half - 24, 3, 23);
    }

    const float r = W() / 4.1f;
    const float s = m_swr;
    float pos;
    // The stretches meet at 3 and 5, so the needle moves without a jump there: an SWR of 4 gives
    // 2.5 * r and 7.5 gives 3.5 * r. Above 10 it rests just beyond the last mark, however high the
    // value.
    if (s <= 3)
        pos = (s - 1) * r;
    else if (s <= 5)
        pos = 2 * r + (s - 3) * r / 2;
    else if (s <= 10)
        pos = 3 * r + (s - 5) * r / 5;
    else
        pos = 4.05f * r + 1;
    needle(p, px(pos) + 4, half + 1, 3, 23);
}
