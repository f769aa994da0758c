#pragma once

#include "SensorReadings.h"
#include "SensorsAbstract.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>

class QLabel;

// The program's sensor hub: device threads write the newest readings, a 16 ms timer on the GUI
// thread announces what changed, at most once per tick. Once ticks have announced nothing new
// for a while (the moving means settled, repeated values only) the timer sleeps; the next
// reading written, from any thread, starts it again. Also owns the status-bar read-out of supply
// voltage, supply current and temperature.
class SensorsControl : public SensorsAbstract
{
    Q_OBJECT

public:
    // The program's object, created on the first call (GUI thread).
    static SensorsControl* instance();

    SensorsControl();
    ~SensorsControl() override;

    void rxAdc(uint receiver, float& re, float& im) const override;
    float rxDbm(uint receiver, uint channel) const override;
    float powerRms() const override;
    float powerPeak() const override;
    float swr() const override;
    float u() const override;
    float i() const override;
    float temperature() const override;
    bool wfmStereo(uint receiver) const override;
    bool enableU() const override;
    bool enableI() const override;
    bool enableTemperature() const override;

    // One timer tick: change tests, then the signals of what changed.
    void tick();
    // The radio went silent: every reading back to its value before the first one (no signal, no
    // power, SWR 1, no supply readings), announced at the next tick. GUI thread.
    void clearReadings();
    // Stops the timer for good: no reading starts it again.
    void stopTimer();
    bool ticking() const { return m_timer.isActive(); }
    // The read-out container; the main window places it.
    QWidget* readoutWidget() const { return m_readout; }

public slots:
    void setRxAdc(uint receiver, float re, float im) override;
    void setRxDbm(uint receiver, uint channel, float value) override;
    void setPowerRms(float value) override;
    void setPowerPeak(float value) override;
    void setSwr(float value) override;
    void setU(float value) override;
    void setI(float value) override;
    void setTemperature(float value) override;
    void setWfmStereo(uint receiver, bool state) override;
    void setEnableU(bool state) override;
    void setEnableI(bool state) override;
    void setEnableTemperature(bool state) override;
    void setSwrCoeff(float value) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // Mean of the last N values, without allocation.
    template <std::size_t N>
    struct MovingMean
    {
        std::array<float, N> values{};
        std::size_t count = 0;
        std::size_t next = 0;
        float push(float v);
    };

    // After a write: starts the timer (through the GUI thread's queue) if it sleeps.
    void wakeIfAsleep();
    void startTicks();
    void showUpit(float value);
    void showIpit(float value);
    void showTemperature(float value);

    SensorReadings m_readings;
    SensorReadings::Update m_update;
    MovingMean<8> m_uWindow;
    MovingMean<14> m_iWindow;
    QBasicTimer m_timer;
    // Set by the GUI thread before its last look at the readings, taken by the writer that wakes
    // it; both sequentially consistent, so a reading is either seen by that look or wakes.
    std::atomic<bool> m_asleep{false};
    bool m_stopped = false;
    int m_quietTicks = 0;
    float m_lastU = 0.0f;
    float m_lastI = 0.0f;
    std::array<float, SensorReadings::receivers> m_lastAdcRe{};
    std::array<float, SensorReadings::receivers> m_lastAdcIm{};
    // The window that shows the read-out owns it from then on and may delete it.
    QPointer<QWidget> m_readout;
    QPointer<QLabel> m_labelU;
    QPointer<QLabel> m_labelI;
    QPointer<QLabel> m_labelThermometerIcon;
    QPointer<QLabel> m_labelThermometer;
};
