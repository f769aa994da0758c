/*
 * Runs a state machine that lowers the drive while power and SWR are both too high and restores it
 * when transmission ends. Readings, mode and drive levels come in through the setters, which pass
 * them to the current state, while the timer calls its process(). A transmission goes from idle to
 * observation, then to protection if the condition trips, then through a restore state back to
 * idle; transmit and tune have separate paths. The states share the context's drive levels, a
 * single saved drive and the latest readings.
 */
#include "PaDefenderContext.h"

#include <QtGlobal>

// States

PaDefenderContext::State::State(PaDefenderContext* ctx, const char* name)
    : context(ctx)
    , m_name(name)
{
}

PaDefenderContext::State::~State() = default;
void PaDefenderContext::State::enter(float, float) {}
void PaDefenderContext::State::exit() {}
void PaDefenderContext::State::process() {}
void PaDefenderContext::State::setPower(float) {}
void PaDefenderContext::State::setSwr(float) {}
void PaDefenderContext::State::setMode(int) {}
void PaDefenderContext::State::onDrive() {}
void PaDefenderContext::State::onTuneDrive() {}

// Idle and the restore states watch a new transmission from its start.
class PaDefenderContext::IdleState : public State
{
public:
    explicit IdleState(PaDefenderContext* ctx, const char* name = "IdleState") : State(ctx, name) {}

    void setMode(int mode) override
    {
        if (mode == 1)
            context->changeState(context->m_observation.get());
        else if (mode == 2)
            context->changeState(context->m_observationTune.get());
    }
};

// The observation and protection states judge the readings they hold: those on entry, then each
// new one. The condition: power above the mode's threshold and SWR above the limit.
class PaDefenderContext::WatchState : public State
{
public:
    WatchState(PaDefenderContext* ctx, const char* name, float watts)
        : State(ctx, name)
        , m_watts(watts)
    {
    }

    void enter(float p, float s) override
    {
        power = p;
        swr = s;
    }
    void setPower(float value) override { power = value; }
    void setSwr(float value) override { swr = value; }

protected:
    // Both comparisons are strict: in transmit at the default limit of 3.5, 10 W with SWR 5 does
    // not trip, nor does 50 W with SWR 3.5, but 50 W with SWR 3.6 does.
    bool tripped() const { return power > m_watts && swr > swrLimit; }

    float power = 0.0f;
    float swr = 1.0f;

private:
    const float m_watts;
};

class PaDefenderContext::ObservationState : public WatchState
{
public:
    explicit ObservationState(PaDefenderContext* ctx)
        : WatchState(ctx, "ObservationState", kTransmitWatts)
    {
    }

    void process() override
    {
        if (!tripped())
            return;
        // The state changes before the alert, so a directly connected slot already finds
        // protection active. The drive is untouched on this tick; lowering starts with the next
        // one. As protection does not return here before transmission ends, the alert comes once.
        context->changeState(context->m_protection.get());
        context->raiseAlert(PaDefenderContext::tr("High SWR protection"));
    }

    void setMode(int mode) override
    {
        if (mode == 0)
            context->changeState(context->m_idle.get());
    }
};

class PaDefenderContext::ObservationTuneState : public WatchState
{
public:
    explicit ObservationTuneState(PaDefenderContext* ctx)
        : WatchState(ctx, "ObservationTuneState", kTuneWatts)
    {
    }

    void process() override
    {
        if (!tripped())
            return;
        context->changeState(context->m_protectionTune.get());
        context->raiseAlert(PaDefenderContext::tr("High SWR protection"));
    }

    void setMode(int mode) override
    {
        if (mode == 0)
            context->changeState(context->m_idle.get());
    }
};

class PaDefenderContext::ProtectionState : public WatchState
{
public:
    explicit ProtectionState(PaDefenderContext* ctx)
        : WatchState(ctx, "ProtectionState", kTransmitWatts)
    {
    }

    void enter(float p, float s) override
    {
        WatchState::enter(p, s);
        // Saved before the first reduction, so it is the level to return to; levels reported later
        // through setDrive() change m_drive but not this copy.
        context->m_savedDrive = context->m_drive;
    }

    void process() override
    {
        // Each tripped tick takes one step from the current level: 0.50 becomes 0.48, then 0.46,
        // while m_savedDrive stays 0.50. When the readings fall back, the drive holds its lowered
        // level until mode 0.
        if (tripped())
            context->applyDrive(float(double(context->m_drive) - kDriveStep));
    }

    void setMode(int mode) override
    {
        if (mode == 0)
            context->changeState(context->m_restoreDrive.get());
    }
};

class PaDefenderContext::ProtectionTuneState : public WatchState
{
public:
    explicit ProtectionTuneState(PaDefenderContext* ctx)
        : WatchState(ctx, "ProtectionTuneState", kTuneWatts)
    {
    }

    void enter(float p, float s) override
    {
        WatchState::enter(p, s);
        // Transmit and tune share m_savedDrive; that works because one state is current at a time
        // and restore reads it on entry, before another protection state can be entered.
        context->m_savedDrive = context->m_tuneDrive;
    }

    void process() override
    {
        if (tripped())
            context->applyTuneDrive(float(double(context->m_tuneDrive) - kDriveStep));
    }

    void setMode(int mode) override
    {
        if (mode == 0)
            context->changeState(context->m_restoreTuneDrive.get());
    }
};

// The drive is back on entry, so a transmission that starts before the next tick is watched.
class PaDefenderContext::RestoreDriveState : public IdleState
{
public:
    explicit RestoreDriveState(PaDefenderContext* ctx) : IdleState(ctx, "RestoreDriveState") {}

    void enter(float, float) override { context->applyDrive(context->m_savedDrive); }
    void process() override { context->changeState(context->m_idle.get()); }
};

class PaDefenderContext::RestoreTuneDriveState : public IdleState
{
public:
    explicit RestoreTuneDriveState(PaDefenderContext* ctx) : IdleState(ctx, "RestoreTuneDriveState") {}

    void enter(float, float) override { context->applyTuneDrive(context->m_savedDrive); }
    void process() override { context->changeState(context->m_idle.get()); }
};

// Context

PaDefenderContext::PaDefenderContext(QObject* parent)
    : QObject(parent)
    , m_idle(std::make_unique<IdleState>(this))
    , m_protection(std::make_unique<ProtectionState>(this))
    , m_protectionTune(std::make_unique<ProtectionTuneState>(this))
    , m_observation(std::make_unique<ObservationState>(this))
    , m_observationTune(std::make_unique<ObservationTuneState>(this))
    , m_restoreDrive(std::make_unique<RestoreDriveState>(this))
    , m_restoreTuneDrive(std::make_unique<RestoreTuneDriveState>(this))
    , m_current(m_idle.get())
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &PaDefenderContext::onProcess);
}

PaDefenderContext::~PaDefenderContext()
{
    m_timer.stop();
}

void PaDefenderContext::start()
{
    m_timer.start();
}

void PaDefenderContext::stop()
{
    m_timer.stop();
}

void PaDefenderContext::onProcess()
{
    m_current->process();
}

void PaDefenderContext::setPower(float watts)
{
    // Kept in the context as well as in the state, because a state entered later receives this
    // copy and can judge it on its first tick.
    m_power = qBound(0.0f, watts, 150.0f);
    m_current->setPower(m_power);
}

void PaDefenderContext::setSwr(float swr)
{
    m_swr = qBound(1.0f, swr, 11.0f);
    m_current->setSwr(m_swr);
}

void PaDefenderContext::setSwrLimit(float limit)
{
    // The limit is stored per state, so all four that compare against it must be set.
    for (State* state : {m_observation.get(), m_observationTune.get(), m_protection.get(), m_protectionTune.get()})
        state->swrLimit = limit;
}

void PaDefenderContext::setMode(int mode)
{
    m_current->setMode(mode);
}

void PaDefenderContext::setDrive(float value)
{
    m_drive = value;
    m_current->onDrive();
}

void PaDefenderContext::setTuneDrive(float value)
{
    m_tuneDrive = value;
    m_current->onTuneDrive();
}

void PaDefenderContext::applyDrive(float value)
{
    m_drive = value;
    emit driveChanged(m_transmitter, value);
}

void PaDefenderContext::applyTuneDrive(float value)
{
    m_tuneDrive = value;
    emit tuneDriveChanged(m_transmitter, value);
}

void PaDefenderContext::raiseAlert(const QString& text)
{
    emit alert(text);
}

void PaDefenderContext::changeState(State* target)
{
    // Staying put must not call enter() again, which in protection would overwrite the saved drive
    // with a lowered one.
    if (target == m_current)
        return;
    m_current->exit();
    // Set before enter(), because a restore state emits from enter() and a slot calling back must
    // reach the new state. The old state object lives on, so the method that asked for the change
    // can finish.
    m_current = target;
    m_current->enter(m_power, m_swr);
}
