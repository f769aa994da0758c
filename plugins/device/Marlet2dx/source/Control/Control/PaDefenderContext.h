#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// Protects the power amplifier against a bad antenna match. While the radio transmits (or sends
// the tune carrier) it watches forward power and SWR; when both are too high it raises one alert
// and then lowers the drive by 0.02 every tick for as long as the condition lasts; one tick after
// transmission ends it puts the drive back where it found it.
//
// The control core starts and stops the 20 ms tick with the radio link, reports the transmit mode
// (0 receive, 1 transmit, 2 tune carrier) and every drive level it sends, and connects the
// signals to the manager. Ticks come from the timer or onProcess().
class PaDefenderContext : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 20;
    static constexpr float kDefaultSwrLimit = 3.5f;
    static constexpr float kTransmitWatts = 10.0f;
    static constexpr float kTuneWatts = 20.0f;
    static constexpr double kDriveStep = 0.02;

    class State
    {
    public:
        State(PaDefenderContext* context, const char* name);
        virtual ~State();
        virtual void enter(float power, float swr);
        virtual void exit();
        virtual void process();
        virtual void setPower(float value);
        virtual void setSwr(float value);
        virtual void setMode(int mode);
        virtual void onDrive();
        virtual void onTuneDrive();

        const char* name() const { return m_name; }
        float swrLimit = kDefaultSwrLimit;

    protected:
        PaDefenderContext* const context;

    private:
        const char* m_name;
    };

    explicit PaDefenderContext(QObject* parent = nullptr);
    ~PaDefenderContext() override;

    // The 20 ms tick, run while the radio link is open.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Forwarded to the current state.
    void setMode(int mode);

    // A drive level the control core has just sent: stored, then the current state is told.
    void setDrive(float value);
    void setTuneDrive(float value);
    // Transmitter carried in the drive signals.
    void setTransmitter(quint32 transmitter) { m_transmitter = transmitter; }

    // Hand a new level on to the manager.
    void applyDrive(float value);
    void applyTuneDrive(float value);
    void raiseAlert(const QString& text);

    float drive() const { return m_drive; }
    float tuneDrive() const { return m_tuneDrive; }
    float savedDrive() const { return m_savedDrive; }
    float power() const { return m_power; }
    float swr() const { return m_swr; }
    quint32 transmitter() const { return m_transmitter; }
    const char* currentStateName() const { return m_current->name(); }

signals:
    void driveChanged(quint32 transmitter, float value);
    void tuneDriveChanged(quint32 transmitter, float value);
    void alert(QString text);

public slots:
    void onProcess();
    // Readings: watts clamped to 0..150, SWR to 1..11, then handed to the current state.
    void setPower(float watts);
    void setSwr(float swr);
    // The SWR above which the observation and protection states act.
    void setSwrLimit(float limit);

private:
    class IdleState;
    class WatchState;
    class ObservationState;
    class ObservationTuneState;
    class ProtectionState;
    class ProtectionTuneState;
    class RestoreDriveState;
    class RestoreTuneDriveState;

    void changeState(State* target);

    // One instance of each state.
    std::unique_ptr<State> m_idle;
    std::unique_ptr<State> m_protection;
    std::unique_ptr<State> m_protectionTune;
    std::unique_ptr<State> m_observation;
    std::unique_ptr<State> m_observationTune;
    std::unique_ptr<State> m_restoreDrive;
    std::unique_ptr<State> m_restoreTuneDrive;
    State* m_current = nullptr;

    float m_drive = 0.0f;
    float m_tuneDrive = 0.0f;
    float m_savedDrive = 0.0f;
    float m_power = 0.0f;
    float m_swr = 1.0f;
    quint32 m_transmitter = 0;
    QTimer m_timer;
};
