#include "PowerMeterProc.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int stepMs = 10;
constexpr float maxWatts = 300.0f;

float limitInput(float value)
{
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
    hold = 0.977f * hold + 0.023f * y;
    return std::max(hold, y);
}

} // namespace

PowerMeterProc* PowerMeterProc::instance()
{
    static QPointer<PowerMeterProc> object;
    if (!object)
        object = new PowerMeterProc(QCoreApplication::instance());
    return object;
}

PowerMeterProc::PowerMeterProc(QObject* parent) : QObject(parent)
{
    m_timer.start(stepMs, Qt::PreciseTimer, this);
}

void PowerMeterProc::setPeak(float value) { peakInput = limitInput(value); }

void PowerMeterProc::setRms(float value) { rmsInput = limitInput(value); }

void PowerMeterProc::step()
{
    peakSmoothed = lowPass(peakFilter, peakInput);
    rmsSmoothed = lowPass(rmsFilter, rmsInput);
    peakDisplay = holdAndDisplay(peakHold, peakSmoothed);
    rmsDisplay = holdAndDisplay(rmsHold, rmsSmoothed);
}

float PowerMeterProc::meterValue() const
{
    return peakMode ? std::max(peakDisplay, peakSmoothed) : std::max(rmsDisplay, rmsSmoothed);
}

void PowerMeterProc::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        step();
    else
        QObject::timerEvent(event);
}
