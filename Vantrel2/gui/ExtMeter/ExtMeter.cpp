/*
 * Draws a needle meter from two timers: updateData filters the level and turns level and power
 * into needle angles, while onTimeout paints whatever state is current. The setters store their
 * input and mostly leave the drawing to the repaint tick, so several changes between two ticks
 * cost one frame. Power is not passed in; updateData reads it from the shared PowerMeterProc
 * instance. Both timers can stop when idle, so an input that needs filtering has to go through
 * wakeTicks, while one that only alters the picture needs setDirty.
 */
#include "ExtMeter.h"

#include "CheckedConnect.h"
#include "PowerMeterProc.h"
#include "SMeter.h"

#include <QEasingCurve>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

static void initExtMeterResources()
{
    Q_INIT_RESOURCE(extmeter);
    // The protection background is the S-meter's picture.
    Q_INIT_RESOURCE(smeter);
}

namespace {

const QString backgroundTx = QStringLiteral("://resource/ExtMeter/SMeterBackground.png");
const QString backgroundRx = QStringLiteral("://resource/ExtMeter/SMeterBackgroundRX.png");

// The order must match the limits in swrOverlayIndex, which returns the position here: an SWR of
// 1.7 lies between 1.6 and 2.2, gives 1 and so picks SMeterSwr_2.
const char* const swrPictures[extmeter::overlayCount] = {
    "SMeterSwr_1_5", "SMeterSwr_2", "SMeterSwr_2_5", "SMeterSwr_3", "SMeterSwr_3_5",
    "SMeterSwr_4",   "SMeterSwr_5", "SMeterSwr_10",  "SMeterSwr_limit"};
// Ordered as the limits in micOverlayIndex: -20 dB lies between -23 and -17, gives 2 and picks
// SMeterMic_m20.
const char* const micPictures[extmeter::overlayCount] = {
    "SMeterMic_m30", "SMeterMic_m25", "SMeterMic_m20", "SMeterMic_m15", "SMeterMic_m10",
    "SMeterMic_m5",  "SMeterMic_0",   "SMeterMic_p5",  "SMeterMic_p10"};

QPixmap picture(const char* name)
{
    return QPixmap(QStringLiteral("://resource/ExtMeter/%1.png").arg(QLatin1String(name)));
}

const QColor orange(255, 113, 61);

} // namespace

ExtMeter::ExtMeter(SMeter* sMeter, QWidget* /*parent: the host places the meter*/)
    : DirectGlWidget(nullptr)
    , m_sMeter(sMeter)
{
    initExtMeterResources();
    setFixedSize(350, 160);

    m_background = QPixmap(backgroundTx);
    m_protectionBackground = QPixmap(QStringLiteral("://resource/ExtMeter/SMeterBackground_red.png"));
    for (int i = 0; i < extmeter::overlayCount; ++i) {
        m_swrOverlays[i] = picture(swrPictures[i]);
        m_micOverlays[i] = picture(micPictures[i]);
    }

    // The animation finds setProtectionOpacity through the property name, so the string must match
    // the Q_PROPERTY.
    m_protectionAnimation = new QPropertyAnimation(this, "protectionOpacity", this);
    m_protectionAnimation->setDuration(2000);
    m_protectionAnimation->setStartValue(0.0);
    m_protectionAnimation->setEndValue(3.141592653589793);
    // This curve runs from 0 up to 1 and back to 0, so the value returns to its start after 2 s
    // and the flash leaves nothing behind.
    m_protectionAnimation->setEasingCurve(QEasingCurve::SineCurve);
    m_protectionAnimation->setLoopCount(1);

    CHECKED_CONNECT(&m_updateTimer, SIGNAL(timeout()), this, SLOT(updateData()));
    m_updateTimer.start(16);
    m_repaintTimer.start(33, this);
}

ExtMeter::~ExtMeter()
{
    m_updateTimer.stop();
    m_repaintTimer.stop();
}

void ExtMeter::setRxMode(bool rxOnly)
{
    m_background = QPixmap(rxOnly ? backgroundRx : backgroundTx);
}

void ExtMeter::setLevel(double dbm)
{
    // NaN reads as the bottom of the scale, so the filter never holds a NaN.
    const double level = std::isnan(dbm) ? -160.0 : std::clamp(dbm, -160.0, 10.0);
    // Compared before the new level is stored. An unchanged level does not reset the settling
    // count, so a source that keeps repeating one value still lets the filter timer stop.
    if (level != m_level)
        wakeTicks();
    m_level = level;
    setDirty();
}

void ExtMeter::setSwr(double swr)
{
    m_swrIndex = extmeter::swrOverlayIndex(swr);
    setDirty();
}

void ExtMeter::setTx(bool tx)
{
    m_tx = tx;
    // Drops the microphone picture of the previous transmission; none is shown until updateMic
    // supplies a new index.
    m_micIndex = -1;
    wakeTicks();
    setDirty();
}

void ExtMeter::setVhf(bool vhf)
{
    if (vhf == m_vhf)
        return;
    m_vhf = vhf;
    // The offset enters in updateData, so the filter tick must run for the angle to change: with
    // VHF on, -93 dBm points where -73 dBm does otherwise.
    wakeTicks();
    update();
}

void ExtMeter::updateMic()
{
    // The S-meter may be destroyed first; the last index then stays.
    if (m_sMeter)
        m_micIndex = extmeter::micOverlayIndex(m_sMeter->smoothedMicLevel());
    setDirty();
}

void ExtMeter::setPwr(double angle)
{
    // Holds only until the next updateData step, which overwrites it from the power readings.
    m_pwr = angle;
    setDirty();
}

void ExtMeter::setProtectionOpacity(double value)
{
    m_protectionOpacity = std::clamp(value, 0.0, 1.0);
    setDirty();
}

// ---- slots

void ExtMeter::showBothPowerMeters(bool on)
{
    m_bothPower = on;
    setDirty();
}

void ExtMeter::onAlarm()
{
    // An alarm during a flash is ignored, so a burst of alarms does not keep restarting it from
    // zero.
    if (m_protectionAnimation->state() != QAbstractAnimation::Running)
        m_protectionAnimation->start();
}

void ExtMeter::setAngle(double angle)
{
    m_receiveAngle = angle;
    wakeTicks(); // the next update takes the needle back to the filtered level
    setDirty();
}

void ExtMeter::setDirty()
{
    m_dirty = true;
    // A running timer is left alone: restarting it here would push the tick back, and changes
    // arriving faster than every 33 ms could hold off painting.
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start(33, this);
}

void ExtMeter::wakeTicks()
{
    m_settledSteps = 0;
    if (!m_updateTimer.isActive())
        m_updateTimer.start(16);
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start(33, this);
}

void ExtMeter::onTimeout()
{
    if (!m_dirty && !m_tx) {
        m_repaintTimer.stop(); // nothing to show until the next change
        return;
    }
    // Cleared before painting, so a change made during the paint is kept for the next tick.
    m_dirty = false;
    repaint();
}

void ExtMeter::updateData()
{
    // Taken before the filter step, so an angle placed by setAngle counts as movement when the
    // filter pulls it back.
    const double before[] = {m_receiveAngle, m_peakAngle, m_rmsAngle};
    const float filtered = m_filter.process(float(m_level));
    m_receiveAngle = extmeter::receiveAngle(filtered, m_vhf);

    const PowerMeterProc* power = PowerMeterProc::instance();
    const double peak = std::max(power->peakHold, power->peakSmoothed);
    const double rms = std::max(power->rmsHold, power->rmsSmoothed);
    m_peakAngle = extmeter::powerAngle(peak);
    m_rmsAngle = extmeter::powerAngle(rms);
    m_pwr = power->peakMode ? m_peakAngle : m_rmsAngle;

    // The power comes from outside without a call here: while transmitting the filtering runs on.
    const double after[] = {m_receiveAngle, m_peakAngle, m_rmsAngle};
    bool moved = m_tx;
    // The negated comparison makes a NaN difference count as movement, so the timer does not stop
    // on one.
    for (std::size_t i = 0; i < std::size(before) && !moved; ++i)
        moved = !(std::fabs(after[i] - before[i]) < 1e-4);
    m_settledSteps = moved ? 0 : m_settledSteps + 1;
    // It takes 61 still steps in a row, about one second at 16 ms, to stop the filtering.
    if (m_settledSteps > 60)
        m_updateTimer.stop();
}

// ---- events

void ExtMeter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_repaintTimer.timerId())
        onTimeout();
    else
        DirectGlWidget::timerEvent(event);
}

void ExtMeter::resizeEvent(QResizeEvent* event)
{
    repaint();
    DirectGlWidget::resizeEvent(event);
}

void ExtMeter::needle(QPainter& p, double angle, const QColor& colour) const
{
    p.save();
    // The pivot lies below the 160 pixel high widget, so only the upper part of the needle shows.
    // The half turn makes the line point up: at angle 0 its tip is at (169, 30), and positive
    // angles lean right.
    p.translate(width() / 2 - 6, 250);
    p.rotate(180.0);
    p.rotate(angle);
    p.setPen(QPen(colour, 4));
    p.drawLine(0, 0, 0, 220);
    p.restore();
}

void ExtMeter::paintGL()
{
    ++m_frames;
    const qreal ratio = devicePixelRatioF();
    // The device is sized in physical pixels while painting stays in logical ones: at a ratio of
    // 1.5 it is 525 by 240 for a 350 by 160 meter.
    QOpenGLPaintDevice device(size() * ratio);
    device.setDevicePixelRatio(ratio);
    QPainter p(&device);
    p.fillRect(0, 0, width(), height(), QBrush(Qt::black, Qt::SolidPattern));
    p.setRenderHint(QPainter::Antialiasing);

    // The overlays show through the face's transparent windows.
    if (m_tx) {
        if (m_swrIndex >= 0)
            p.drawPixmap(0, 0, m_swrOverlays[m_swrIndex]);
        if (m_micIndex >= 0)
            p.drawPixmap(0, 0, m_micOverlays[m_micIndex]);
    }
    p.drawPixmap(0, 0, m_background);

    if (m_tx) {
        // The squared sine shapes the opacity: the property is limited to 1, so the red face peaks
        // at about 0.71. The needles are drawn later, after the restore, and stay fully opaque on
        // top of it.
        const double s = std::sin(m_protectionOpacity);
        if (s * s > 0.0) {
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.setOpacity(s * s);
            p.drawPixmap(rect(), m_protectionBackground);
            p.restore();
        }
    }

    if (!m_tx) {
        needle(p, m_receiveAngle, Qt::green);
    } else if (m_bothPower) {
        needle(p, m_peakAngle, Qt::red);
        // Drawn second, so the RMS needle lies over the peak needle where they meet.
        needle(p, m_rmsAngle, orange);
    } else {
        needle(p, PowerMeterProc::instance()->peakMode ? m_peakAngle : m_rmsAngle, Qt::red);
    }
}
