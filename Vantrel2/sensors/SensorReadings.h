#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>
#include <mutex>

// The newest sensor readings and the values last announced. Writers on any thread store through
// the setters (a mutex for the per-receiver values, atomics for the transmitter and supply
// values); the GUI side calls collect() once per tick to learn what changed.
class SensorReadings
{
public:
    static constexpr uint receivers = 10;
    static constexpr uint channels = 10;
    // The level of a receiver that hears nothing (its reading before the first one).
    static constexpr float noSignalDbm = -140.0f;

    enum class Readout { U, I, Temperature };

    // What one tick announces; filled in place, so a tick allocates nothing.
    struct Update
    {
        bool rms = false;
        bool peak = false;
        bool swr = false;
        bool temperature = false;
        float rmsValue = 0.0f;
        float peakValue = 0.0f;
        float swrValue = 1.0f; // the larger of 1 and offset + SWR
        float temperatureValue = 0.0f;
        bool uShown = false;
        bool iShown = false;
        float uValue = 0.0f;
        float iValue = 0.0f;
        std::array<bool, receivers> adc{};
        std::array<float, receivers> adcRe{};
        std::array<float, receivers> adcIm{};
        std::array<bool, receivers> stereo{};
        std::array<bool, receivers> stereoValue{};
        std::array<std::array<bool, channels>, receivers> dbm{};
        std::array<std::array<float, channels>, receivers> dbmValue{};
    };

    SensorReadings();

    void setRxAdc(uint receiver, float re, float im);
    void rxAdc(uint receiver, float& re, float& im) const;
    void setRxDbm(uint receiver, uint channel, float value);
    float rxDbm(uint receiver, uint channel) const;
    void setWfmStereo(uint receiver, bool state);
    bool wfmStereo(uint receiver) const;

    void setPowerRms(float value);
    float powerRms() const;
    void setPowerPeak(float value);
    float powerPeak() const;
    void setSwr(float value);
    // 1 while the peak power is below 3, otherwise the stored SWR.
    float swr() const;
    void setU(float value);
    float u() const;
    void setI(float value);
    float i() const;
    void setTemperature(float value);
    float temperature() const;

    // The offset added to the announced SWR; setting it announces the SWR at the next tick.
    void setSwrOffset(float value);
    void setShown(Readout readout, bool state);
    bool shown(Readout readout) const;
    float temperatureSent() const;

    // Runs the change test of every reading against the value last announced and fills 'out'.
    void collect(Update& out);

private:
    struct Scalar
    {
        std::atomic<float> current;
        float sent;
        bool send = false;
        explicit Scalar(float initial) : current(initial), sent(initial) {}
    };
    struct Receiver
    {
        float re = -140.0f;
        float im = -140.0f;
        float reSent = -140.0f;
        float imSent = -140.0f;
        bool reSend = false;
        bool imSend = false;
        bool stereo = false;
        bool stereoSent = false;
        bool stereoSend = false;
        std::array<float, channels> dbm;
        std::array<float, channels> dbmSent;
        std::array<bool, channels> dbmSend{};
    };

    static bool changeTest(float current, float& sent, bool& send);
    static bool changeTest(Scalar& s);

    mutable std::mutex m_mutex;
    std::array<Receiver, receivers> m_rx;
    Scalar m_rms{0.0f};
    Scalar m_peak{0.0f};
    Scalar m_swr{1.0f};
    Scalar m_u{0.0f};
    Scalar m_i{0.0f};
    Scalar m_temperature{0.0f};
    float m_swrOffset = 0.0f;
    std::array<bool, 3> m_shown{};
};
