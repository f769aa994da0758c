/*
 * Turns two raw power inputs into steady meter readings. Each timer tick calls step(), which sends
 * each input through its low-pass and then through a hold that rises at once and falls slowly. The
 * setters limit a value to 0..300 W and restart a stopped timer when the input changes, while
 * timerEvent() stops it once step() reports no movement. meterValue() picks the reading from the
 * public fields.
 */
#include "PowerMeterProc.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int stepMs = 10;
constexpr float maxWatts = 300.0f;

float limitInput(float value)
{
    // std::clamp would pass a NaN through, and the filter state would then keep it.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, maxWatts);
}

// Direct-form-II biquad, unity gain at zero frequency.
float lowPass(PowerMeterProc::FilterState& s, float x)
{
    const float w = x + 1.805f * s.w1 - 0.8224f * s.w2;
    const float y = 0.004346f * w + 0.008692f * s.w1 + 0.004346f * s.w2;
    s.w2 = s.w1;
    s.w1 = w;
    return y;
}

float holdAndDisplay(float& hold, float y)
{
    if (y > hold)
        hold = y;
    // With hold = 100 and y = 0 a step gives 97.7 and the next about 95.5. After a rise hold
    // equals y, and the two terms add up to y again.
    hold = 0.977f * hold + 0.023f * y;
    return std::max(hold, y);
}

} // namespace

PowerMeterProc* PowerMeterProc::instance()
{
    // The QPointer clears itself when the application deletes the object, so it does not dangle.
    static QPointer<PowerMeterProc> object;
    if (!object)
        object = new PowerMeterProc(QCoreApplication::instance());
    return object;
}

PowerMeterProc::PowerMeterProc(QObject* parent) : QObject(parent)
{
    m_timer.start(stepMs, Qt::PreciseTimer, this);
}

void PowerMeterProc::setPeak(float value)
{
    const float in = limitInput(value);
    if (in != peakInput && !m_timer.isActive())
        m_timer.start(stepMs, Qt::PreciseTimer, this);
    peakInput = in;
}

void PowerMeterProc::setRms(float value)
{
    const float in = limitInput(value);
    if (in != rmsInput && !m_timer.isActive())
        m_timer.start(stepMs, Qt::PreciseTimer, this);
    rmsInput = in;
}

bool PowerMeterProc::step()
{
    const float before[] = {peakFilter.w1, peakFilter.w2, rmsFilter.w1, rmsFilter.w2, peakSmoothed,
                            rmsSmoothed, peakHold, rmsHold, peakDisplay, rmsDisplay};
    peakSmoothed = lowPass(peakFilter, peakInput);
    rmsSmoothed = lowPass(rmsFilter, rmsInput);
    peakDisplay = holdAndDisplay(peakHold, peakSmoothed);
    rmsDisplay = holdAndDisplay(rmsHold, rmsSmoothed);
    const float after[] = {peakFilter.w1, peakFilter.w2, rmsFilter.w1, rmsFilter.w2, peakSmoothed,
                           rmsSmoothed, peakHold, rmsHold, peakDisplay, rmsDisplay};
    // The comparison is negated so that a NaN difference counts as movement.
    for (std::size_t i = 0; i < std::size(before); ++i)
        if (!(std::fabs(after[i] - before[i]) < 1e-6f))
            return true;
    return false;
}

float PowerMeterProc::meterValue() const
{
    return peakMode ? std::max(peakDisplay, peakSmoothed) : std::max(rmsDisplay, rmsSmoothed);
}

void PowerMeterProc::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) {
        if (!step())
            m_timer.stop();
    } else
        QObject::timerEvent(event);
}
