#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace kv::atu {

// The antenna-tuning cycle: reset the tuner and set a safe carrier, check the SWR, bring the
// forward power to the working level, let the tuner run, wait for its verdict, report it and put
// the operator's tune drive back. The control core feeds readings and settings in, starts and
// stops cycles, and carries out the radio commands that the signals ask for.
//
// A tick (the 20 ms timer while enabled, or onProcess()) runs `process` of the current state.
// Ticks never overlap: one that comes while a tick is still running (a receiver of `status` may
// run a nested event loop) is ignored. Every elapsed time reads vtr::currentClock().
class AtuContext : public QObject
{
    Q_OBJECT

public:
    enum Status : qint64 {
        Tuned = 0,   // the tuner reported success
        Failed = 1,  // no success in time, or a step of the cycle never completed
        HighSwr = 2, // SWR above the limit after the observation
        Waiting = 3, // waiting for the tuner's verdict
    };
    Q_ENUM(Status)

    // Bounds of the steps that wait for the radio.
    static constexpr int kTickMs = 20;
    static constexpr qint64 kObservationMs = 300;
    static constexpr qint64 kPowerDownTimeoutMs = 2000;
    static constexpr qint64 kTuningTimeoutMs = 20000;
    static constexpr qint64 kVerdictTimeoutMs = 200;
    static constexpr float kObservationDrive = 0.3f;
    static constexpr float kPowerDownWatts = 1.0f;
    static constexpr float kWorkingWatts = 12.0f;
    static constexpr double kDriveStep = 0.02;

    class State
    {
    public:
        State(AtuContext* context, const char* name);
        virtual ~State();
        virtual void enter();
        virtual void exit();
        virtual void process();
        virtual void start(quint32 transmitter);
        virtual void stop();
        virtual void setTunerFlag(bool flag);

        const char* name() const { return m_name; }

    protected:
        AtuContext* const context;

    private:
        const char* m_name;
    };

    explicit AtuContext(QObject* parent = nullptr);
    ~AtuContext() override;

    // On: start the 20 ms tick and accept readings. Off: stop the tick; the state stays.
    void setEnabled(bool state);
    bool isEnabled() const { return m_enabled; }

    // Readings, taken only while enabled: watts clamped to 0..150, SWR to 1..11.
    void setPower(float watts);
    void setSwr(float swr);
    // The tune-mode drive (fraction 0..1) the control core keeps in step with the tone drive.
    void setTuneDrive(float value) { m_tuneDrive = value; }

    // Forwarded to the current state.
    void start(quint32 transmitter);
    void stop();
    void setTunerFlag(bool flag);

    quint32 transmitter() const { return m_transmitter; }
    float tuneDrive() const { return m_tuneDrive; }
    float savedDrive() const { return m_savedDrive; }
    float power() const { return m_power; }
    float swr() const { return m_swr; }
    float resultSwr() const { return m_resultSwr; }
    float swrLimit() const { return m_swrLimit; }
    bool tunerFlag() const { return m_tunerFlag; }
    Status result() const { return m_result; }
    const char* currentStateName() const { return m_current->name(); }

signals:
    void tuneDriveChanged(quint32 transmitter, float value);
    void status(kv::atu::AtuContext::Status st);
    void begin();
    void end();
    void atuDefault();
    void finish();
    // Emitted by the control core when it starts (lock) or stops (unlock) a cycle.
    void lock();
    void unlock();

public slots:
    void onProcess();

private:
    class IdleState;
    class RunningState;
    class ObservationState;
    class WaitPowerDownState;
    class PowerUpState;
    class TunningState;
    class WaitStatusState;
    class SendResultState;
    class RestorePowerState;

    void changeState(State* target);
    // Ends a cycle that could not complete: at the next tick the report state switches the
    // carrier off and reports `Failed`, as at the end of every cycle.
    void fail();

    quint32 m_transmitter = 0;
    float m_tuneDrive = 0.0f;
    float m_savedDrive = 0.0f;
    float m_power = 0.0f;
    float m_swr = 1.0f;
    float m_resultSwr = 1.0f;
    const float m_swrLimit = 5.1f;
    bool m_tunerFlag = false;
    bool m_enabled = false;

    // One instance of each state.
    std::unique_ptr<State> m_idle;
    std::unique_ptr<State> m_observation;
    std::unique_ptr<State> m_waitPowerDown;
    std::unique_ptr<State> m_powerUp;
    std::unique_ptr<State> m_tunning;
    std::unique_ptr<State> m_waitStatus;
    std::unique_ptr<State> m_sendResult;
    std::unique_ptr<State> m_restorePower;
    State* m_current = nullptr;

    Status m_result = Waiting;
    QTimer m_timer;
    bool m_inTick = false;
};

} // namespace kv::atu
