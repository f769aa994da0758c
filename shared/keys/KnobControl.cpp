/*
 * Turns raw knob reports into signals or receiver calls. The VFO and IF slots both go through
 * tune(): in step mode 0 it rates the size of the report, feeds that to the averager of the
 * tranceiver index and emits the value times the averager's multiplier; in modes 1 to 4 it emits
 * the value untouched on the raw signal. The VOX, compressor and noise-blanker slots call the
 * registered receivers, while the other step slots simply emit, SHIFT and WIDTH with a factor of
 * 10. The averagers keep their history from one report to the next.
 */
#include "KnobControl.h"

#include "Clock.h"
#include "PanelReceiverAbstract.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// One averager for each tranceiver index from 0 to 9, held separately for VFO and IF.
constexpr int averagerCount = 10;
// The longest gap between two reports of one turn; exactly 120 ms still counts as the same turn.
constexpr qint64 windowMs = 120;

// Speed value from the size of one report.
int speedValue(int value)
{
    // Widened first, because the smallest int has no positive counterpart in int. The direction is
    // dropped here and comes back when scaled() multiplies the original value.
    const qint64 size = std::llabs(qint64(value));
    if (size < 5)
        return 1;
    if (size < 10)
        return 5;
    if (size < 15)
        return 10;
    if (size < 20)
        return 50;
    if (size < 25)
        return 100;
    if (size < 30)
        return 500;
    return 1000;
}

// value x factor, saturated to the signal's int.
int scaled(int value, int factor)
{
    // Multiplied in 64 bits, so the product cannot overflow before it is clamped.
    const qint64 product = qint64(value) * factor;
    return int(qBound<qint64>(std::numeric_limits<int>::min(), product,
                              std::numeric_limits<int>::max()));
}

} // namespace

bool KnobControl::Averager::recent(const Channel& c, qint64 nowMs) const
{
    return c.updated && nowMs - c.lastUpdateMs <= windowMs;
}

void KnobControl::Averager::update(int channel, int x, qint64 nowMs)
{
    Channel& c = m_channels[channel];
    if (std::abs(x) == 1) {
        // The sixth slow report in a row drops the average to 1, so slow tuning after a fast spin
        // soon gets single steps. A larger speed value starts the count again.
        if (++c.slowCount > 5) {
            c.average = 1.0;
            c.slowCount = 0;
        }
    } else {
        c.slowCount = 0;
    }
    // After a pause the old average is ignored and smoothing starts from 1. Two reports of speed
    // value 1000 within the window give 0.005 x 1000 + 0.995 x 1 = 5.995, then about 10.97; a 1
    // after them gives 0.1 + 0.9 x 10.97, about 9.97.
    const double prev = recent(c, nowMs) ? c.average : 1.0;
    // Rises slowly, falls faster.
    c.average = x >= prev ? 0.005 * x + 0.995 * prev : 0.1 * x + 0.9 * prev;
    // Must come after recent() above, which needs the time of the previous report.
    c.lastUpdateMs = nowMs;
    c.updated = true;
}

int KnobControl::Averager::multiplier(int channel, qint64 nowMs)
{
    Channel& c = m_channels[channel];
    if (!recent(c, nowMs))
        c.average = 1.0;
    // The fraction is cut off, so the average must reach 2 before the steps grow. Only the result
    // is capped at 100, not the stored average.
    return int(qBound(1.0, c.average, 100.0));
}

KnobControl* KnobControl::instance()
{
    static KnobControl knob;
    return &knob;
}

KnobControl::KnobControl(QObject* parent) : QObject(parent)
{
    m_vfoAveragers.reserve(averagerCount);
    m_ifAveragers.reserve(averagerCount);
    for (int i = 0; i < averagerCount; ++i) {
        m_vfoAveragers.push_back(std::make_shared<Averager>());
        m_ifAveragers.push_back(std::make_shared<Averager>());
    }
}

KnobControl::~KnobControl() = default;

void KnobControl::addReceiver(PanelReceiverAbstract* receiver)
{
    if (receiver && std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end())
        m_receivers.push_back(receiver);
}

void KnobControl::removeReceiver(PanelReceiverAbstract* receiver)
{
    // Removing a receiver that is not in the list changes nothing.
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), receiver),
                      m_receivers.end());
}

void KnobControl::tune(const std::vector<std::shared_ptr<Averager>>& averagers,
                       TuneSignal adaptive, TuneSignal raw, quint32 tranceiver, quint32 channels,
                       int value)
{
    // The fixed modes bypass the averagers, so they build up no speed history and accept any
    // tranceiver index.
    if (m_stepMode != 0) {
        emit(this->*raw)(tranceiver, channels, value);
        return;
    }
    // A panel driver may report any index; the speed state exists for the first ten.
    if (tranceiver >= averagers.size())
        return;
    Averager& averager = *averagers[tranceiver];
    const int x = speedValue(value);
    const qint64 now = vtr::currentClock().monotonicMs();
    if (channels == 0) {
        // The report is fed in before the multiplier is read, so it counts toward its own step. A
        // first report of 40 has speed value 1000, average 5.995 and multiplier 5, and is emitted
        // as 200.
        averager.update(0, x, now);
        emit(this->*adaptive)(tranceiver, 0, scaled(value, averager.multiplier(0, now)));
        return;
    }
    averager.update(1, x, now);
    if (channels == 1)
        emit(this->*adaptive)(tranceiver, 1, scaled(value, averager.multiplier(1, now)));
}

void KnobControl::forEachReceiver(void (PanelReceiverAbstract::*operation)(int), int value)
{
    // A copy, so that a receiver may remove itself while it is called.
    const std::vector<PanelReceiverAbstract*> receivers = m_receivers;
    for (PanelReceiverAbstract* receiver : receivers)
        (receiver->*operation)(value);
}

void KnobControl::setStepsVFO(quint32 tranceiver, quint32 channels, int value)
{
    tune(m_vfoAveragers, &KnobControl::vfoChanged, &KnobControl::vfoChanged2, tranceiver,
         channels, value);
}

void KnobControl::setStepsIF(quint32 tranceiver, quint32 channels, int value)
{
    tune(m_ifAveragers, &KnobControl::ifChanged, &KnobControl::ifChanged2, tranceiver, channels,
         value);
}

void KnobControl::setStepsMic(int value) { emit stepsMicChanged(value); }
void KnobControl::setStepsCW(int value) { emit stepsCWChanged(value); }
void KnobControl::setStepsVOX(int value) { forEachReceiver(&PanelReceiverAbstract::stepsVox, value); }
void KnobControl::setStepsCOMP(int value)
{
    forEachReceiver(&PanelReceiverAbstract::stepsComp, value);
}
void KnobControl::setStepsMON(int value) { emit stepsMONChanged(value); }
void KnobControl::setStepsNB1(int value) { forEachReceiver(&PanelReceiverAbstract::stepsNb1, value); }
void KnobControl::setStepsNB2(int value) { forEachReceiver(&PanelReceiverAbstract::stepsNb2, value); }
void KnobControl::setStepsPower(int value) { emit stepsPwrChanged(value); }
void KnobControl::setStepsAF(quint32 tranceiver, int value) { emit stepsAFChanged(tranceiver, value); }
void KnobControl::setStepsRF(quint32 tranceiver, int value) { emit stepsRFChanged(tranceiver, value); }
void KnobControl::setStepsSQL(quint32 tranceiver, int value)
{
    emit stepsSQLChanged(tranceiver, value);
}
void KnobControl::setStepsSHIFT(quint32 tranceiver, int value)
{
    // A report of 3 goes out as 30.
    emit stepsSHIFTChanged(tranceiver, scaled(value, 10));
}
void KnobControl::setStepsWIDTH(quint32 tranceiver, int value)
{
    emit stepsWIDTHChanged(tranceiver, scaled(value, 10));
}
void KnobControl::setStepsTNFP(quint32 tranceiver, int value)
{
    emit stepsTNFPChanged(tranceiver, value);
}
void KnobControl::setStepsTNFW(quint32 tranceiver, int value)
{
    emit stepsTNFWChanged(tranceiver, value);
}
void KnobControl::setStepsRit(quint32 tranceiver, int value)
{
    emit stepsRitChanged(tranceiver, value);
}
void KnobControl::setStepsXit(quint32 tranceiver, int value)
{
    emit stepsXitChanged(tranceiver, value);
}
void KnobControl::setMultiStep(quint32 index, int value) { emit multiStep(index, value); }

void KnobControl::setShowSettings(bool state) { m_showSettings = state; }
bool KnobControl::showSettings() { return m_showSettings; }

void KnobControl::switchStep()
{
    // Wraps from 4 back to 0, the adaptive mode.
    m_stepMode = (m_stepMode + 1) % 5;
    emit stepChanged(m_stepMode);
}

// The clamp keeps the mode a valid index for currentStep(). Unlike switchStep(), this emits no
// stepChanged().
void KnobControl::setCurrentStepId(int index) { m_stepMode = qBound(0, index, 4); }

int KnobControl::currentStep()
{
    // Indexed by the step mode: adaptive mode 0 and fixed mode 1 both answer 1.
    static constexpr int steps[] = {1, 1, 10, 50, 100};
    return steps[m_stepMode];
}
