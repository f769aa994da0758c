/*
 * Keeps the newest sensor readings beside the values last announced and works out the difference
 * on request. The setters limit a reading to its range and store it, per-receiver values under the
 * mutex and transmitter and supply values in atomics. collect compares both sides, copies the
 * outcome into the caller's Update and clears the send flags. The sent copies and flags are shared
 * state that needs the mutex even where the reading itself is atomic.
 */
#include "SensorReadings.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

// Caps at the upper limit, then raises to the lower one; not-a-number becomes the lower limit.
float limit(float value, float low, float high)
{
    if (value > high)
        value = high;
    // Both comparisons are false for not-a-number, so it passes the cap above and ends at the low
    // limit here.
    return value >= low ? value : low;
}

constexpr float adcLow = -140.0f, adcHigh = 10.0f;
constexpr float dbmLow = -160.0f, dbmHigh = 20.0f;
constexpr float powerHigh = 200.0f;
constexpr float swrLow = 1.0f, swrHigh = 11.0f;
constexpr float uHigh = 20.0f;
constexpr float iHigh = 30.0f;
constexpr float temperatureLow = -200.0f, temperatureHigh = 120.0f;
constexpr float swrPeakThreshold = 3.0f;

} // namespace

SensorReadings::SensorReadings()
{
    // These two arrays have no initial value of their own in Receiver. Filling both with the same
    // level also means that the first collect announces no level unless one was written.
    for (Receiver& r : m_rx) {
        r.dbm.fill(noSignalDbm);
        r.dbmSent.fill(noSignalDbm);
    }
}

// Per-receiver values. Indices outside the tables are ignored (reads give the initial value).

void SensorReadings::setRxAdc(uint receiver, float re, float im)
{
    if (receiver >= receivers)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rx[receiver].re = limit(re, adcLow, adcHigh);
    m_rx[receiver].im = limit(im, adcLow, adcHigh);
}

void SensorReadings::rxAdc(uint receiver, float& re, float& im) const
{
    if (receiver >= receivers) {
        re = im = adcLow;
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    re = m_rx[receiver].re;
    im = m_rx[receiver].im;
}

void SensorReadings::setRxDbm(uint receiver, uint channel, float value)
{
    if (receiver >= receivers || channel >= channels)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rx[receiver].dbm[channel] = limit(value, dbmLow, dbmHigh);
}

float SensorReadings::rxDbm(uint receiver, uint channel) const
{
    if (receiver >= receivers || channel >= channels)
        return -140.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rx[receiver].dbm[channel];
}

void SensorReadings::setWfmStereo(uint receiver, bool state)
{
    if (receiver >= receivers)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rx[receiver].stereo = state;
}

bool SensorReadings::wfmStereo(uint receiver) const
{
    if (receiver >= receivers)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rx[receiver].stereo;
}

// Transmitter and supply values: single atomic floats, never a lock.

void SensorReadings::setPowerRms(float value)
{
    m_rms.current.store(limit(value, 0.0f, powerHigh));
}
float SensorReadings::powerRms() const { return m_rms.current.load(); }
void SensorReadings::setPowerPeak(float value)
{
    m_peak.current.store(limit(value, 0.0f, powerHigh));
}
float SensorReadings::powerPeak() const { return m_peak.current.load(); }
void SensorReadings::setSwr(float value) { m_swr.current.store(limit(value, swrLow, swrHigh)); }
float SensorReadings::swr() const
{
    // At a peak of 2.9 the result is 1 whatever is stored; at 3.0 it is the stored SWR. Only this
    // getter looks at the power: collect works on the stored value.
    return powerPeak() < swrPeakThreshold ? 1.0f : m_swr.current.load();
}
void SensorReadings::setU(float value) { m_u.current.store(limit(value, 0.0f, uHigh)); }
float SensorReadings::u() const { return m_u.current.load(); }
void SensorReadings::setI(float value) { m_i.current.store(limit(value, 0.0f, iHigh)); }
float SensorReadings::i() const { return m_i.current.load(); }
void SensorReadings::setTemperature(float value)
{
    m_temperature.current.store(limit(value, temperatureLow, temperatureHigh));
}
float SensorReadings::temperature() const { return m_temperature.current.load(); }

void SensorReadings::setSwrOffset(float value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_swrOffset = value;
    // The change test compares the SWR without its offset and would miss a new offset, so the flag
    // is raised by hand.
    m_swr.send = true;
}

void SensorReadings::setShown(Readout readout, bool state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown[std::size_t(readout)] = state;
}

bool SensorReadings::shown(Readout readout) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown[std::size_t(readout)];
}

float SensorReadings::temperatureSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_temperature.sent;
}

// Compares with the value last sent, not with the previous reading, so a slow drift adds up until
// it is noticed. The tolerance is relative, about 1 in 100000: near 100 a difference of 0.0005 is
// ignored and 0.01 is sent. Against 0, only another 0 counts as equal. When nothing changed,
// 'send' stays as it was, which keeps a flag raised by setSwrOffset.
bool SensorReadings::changeTest(float current, float& sent, bool& send)
{
    if (qFuzzyCompare(current, sent))
        return false;
    sent = current;
    send = true;
    return true;
}

bool SensorReadings::changeTest(Scalar& s) { return changeTest(s.current.load(), s.sent, s.send); }

void SensorReadings::collect(Update& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Scalar* s : {&m_rms, &m_peak, &m_swr, &m_u, &m_i, &m_temperature})
        changeTest(*s);

    // Reading and clearing the flag together announces a change once. The value comes from 'sent',
    // the copy that was compared, because a writer may already have replaced the atomic one.
    out.rms = std::exchange(m_rms.send, false);
    out.rmsValue = m_rms.sent;
    out.peak = std::exchange(m_peak.send, false);
    out.peakValue = m_peak.sent;
    out.swr = std::exchange(m_swr.send, false);
    // The sum is kept at 1 or more: an offset of -0.5 with an SWR of 1.2 gives 0.7, announced as
    // 1.
    out.swrValue = std::max(1.0f, m_swrOffset + m_swr.sent);
    m_u.send = m_i.send = false; // the moving means are announced on every tick while shown
    out.uShown = m_shown[std::size_t(Readout::U)];
    out.uValue = m_u.sent;
    out.iShown = m_shown[std::size_t(Readout::I)];
    out.iValue = m_i.sent;
    out.temperature = std::exchange(m_temperature.send, false);
    out.temperatureValue = m_temperature.sent;

    for (uint r = 0; r < receivers; ++r) {
        Receiver& rx = m_rx[r];
        // Both parts are tested before the pair is judged as a whole. While the imaginary part is
        // not 0, as with its initial -140, the pair is announced on every tick; at 0 it takes a
        // change of either part.
        changeTest(rx.re, rx.reSent, rx.reSend);
        changeTest(rx.im, rx.imSent, rx.imSend);
        // Only the state at this moment counts: a flag that flips and returns between two calls is
        // not announced.
        if (rx.stereo != rx.stereoSent) {
            rx.stereoSent = rx.stereo;
            rx.stereoSend = true;
        }
        // A change of the imaginary part is announced too, so a step to 0 is not lost.
        out.adc[r] = rx.reSend || rx.imSend || rx.imSent != 0.0f;
        rx.reSend = rx.imSend = false;
        out.adcRe[r] = rx.reSent;
        out.adcIm[r] = rx.imSent;
        out.stereo[r] = std::exchange(rx.stereoSend, false);
        out.stereoValue[r] = rx.stereoSent;
        for (uint c = 0; c < channels; ++c) {
            changeTest(rx.dbm[c], rx.dbmSent[c], rx.dbmSend[c]);
            out.dbm[r][c] = std::exchange(rx.dbmSend[c], false);
            out.dbmValue[r][c] = rx.dbmSent[c];
        }
    }
}
