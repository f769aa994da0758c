/*
 * Runs a tuning cycle as a state machine driven by a timer. A normal cycle goes from idle through
 * observation, power down, power up, tuning and the wait for the verdict to the report, then puts
 * the drive back and returns to idle. The states share the context's readings, drive, tuner flag
 * and result; each tick lets the current state look at them and move on. Failures go to the
 * report, while a stop or a high SWR goes straight to the power restore. The cycle advances only
 * while enabled, because the ticks and the readings both depend on that.
 */
#include "AtuContext.h"

#include "Clock.h"

#include <QtGlobal>

namespace kv::atu {

namespace {

// Milliseconds since the last restart, on the process-wide monotonic clock.
class ElapsedClock
{
public:
    void restart() { m_start = vtr::currentClock().monotonicMs(); }
    qint64 elapsed() const { return vtr::currentClock().monotonicMs() - m_start; }

private:
    qint64 m_start = 0;
};

} // namespace

// States

AtuContext::State::State(AtuContext* ctx, const char* name)
    : context(ctx)
    , m_name(name)
{
}

// These empty defaults make a state ignore calls that do not fit it, such as a start during a
// running cycle or a stop while idle.
AtuContext::State::~State() = default;
void AtuContext::State::enter() {}
void AtuContext::State::exit() {}
void AtuContext::State::process() {}
void AtuContext::State::start(quint32) {}
void AtuContext::State::stop() {}
void AtuContext::State::setTunerFlag(bool) {}

class AtuContext::IdleState : public State
{
public:
    explicit IdleState(AtuContext* ctx) : State(ctx, "IdleState") {}

    void start(quint32 transmitter) override
    {
        // Copied because the cycle overwrites m_tuneDrive; RestorePowerState announces this copy
        // at the end.
        context->m_savedDrive = context->m_tuneDrive;
        context->m_transmitter = transmitter;
        context->changeState(context->m_observation.get());
    }
};

// Every state of a running cycle ends it the same way when stopped.
class AtuContext::RunningState : public State
{
public:
    using State::State;

    void stop() override
    {
        // The state changes first, so a receiver of finish() that calls stop() again meets a state
        // that ignores it. The drive itself goes back on the next tick.
        context->changeState(context->m_restorePower.get());
        emit context->finish();
    }
};

class AtuContext::ObservationState : public RunningState
{
public:
    explicit ObservationState(AtuContext* ctx) : RunningState(ctx, "ObservationState") {}

    void enter() override
    {
        emit context->atuDefault();
        emit context->tuneDriveChanged(context->m_transmitter, kObservationDrive);
        m_clock.restart();
    }

    void process() override
    {
        // The SWR is not judged until the observation time has passed; a reading equal to the
        // limit is then accepted.
        if (m_clock.elapsed() < kObservationMs)
            return;
        if (context->m_swr > context->m_swrLimit) {
            // The carrier goes off before the report, which may wait for the operator.
            context->changeState(context->m_restorePower.get());
            emit context->finish();
            emit context->status(HighSwr);
            return;
        }
        context->changeState(context->m_waitPowerDown.get());
    }

private:
    ElapsedClock m_clock;
};

class AtuContext::WaitPowerDownState : public RunningState
{
public:
    explicit WaitPowerDownState(AtuContext* ctx) : RunningState(ctx, "WaitPowerDownState") {}

    void enter() override
    {
        // Stored as well as announced, because PowerUpState climbs from this value.
        context->m_tuneDrive = 0.0f;
        emit context->tuneDriveChanged(context->m_transmitter, 0.0f);
        m_clock.restart();
    }

    void process() override
    {
        // Power is tested before the clock, so a drop seen on a late tick still counts.
        if (context->m_power <= kPowerDownWatts)
            context->changeState(context->m_powerUp.get());
        else if (m_clock.elapsed() > kPowerDownTimeoutMs)
            context->fail();
    }

private:
    ElapsedClock m_clock;
};

class AtuContext::PowerUpState : public RunningState
{
public:
    explicit PowerUpState(AtuContext* ctx) : RunningState(ctx, "PowerUpState") {}

    void process() override
    {
        if (context->m_power >= kWorkingWatts) {
            context->changeState(context->m_tunning.get());
            return;
        }
        // One step per tick, which gives the power reading time to follow. Were the step 0.25,
        // four ticks would announce 0.25, 0.5, 0.75 and 1.0, and the fifth would fail if the power
        // was still short.
        const double next = double(context->m_tuneDrive) + kDriveStep;
        if (next > 1.0) {
            context->fail();
            return;
        }
        context->m_tuneDrive = float(next);
        emit context->tuneDriveChanged(context->m_transmitter, context->m_tuneDrive);
    }
};

class AtuContext::TunningState : public RunningState
{
public:
    explicit TunningState(AtuContext* ctx) : RunningState(ctx, "TunningState") {}

    void enter() override
    {
        // Set before begin() goes out, so a receiver that lowers the flag at once is not
        // overwritten. The state is left for the verdict only when the flag turns false.
        context->m_tunerFlag = true;
        emit context->begin();
        m_clock.restart();
    }

    // Sent on success, timeout and stop alike, so begin() is paired with end() however the state
    // is left.
    void exit() override { emit context->end(); }

    void process() override
    {
        if (!context->m_tunerFlag)
            context->changeState(context->m_waitStatus.get());
        else if (m_clock.elapsed() > kTuningTimeoutMs)
            context->fail();
    }

    void setTunerFlag(bool flag) override { context->m_tunerFlag = flag; }

private:
    ElapsedClock m_clock;
};

class AtuContext::WaitStatusState : public RunningState
{
public:
    explicit WaitStatusState(AtuContext* ctx) : RunningState(ctx, "WaitStatusState") {}

    void enter() override
    {
        context->m_result = Waiting;
        m_clock.restart();
    }

    void process() override
    {
        // TunningState moved on because the flag was false, so a true flag here is the tuner's
        // success; silence until the timeout counts as failure.
        if (context->m_tunerFlag) {
            context->m_result = Tuned;
            // Copied now, since later readings go on changing m_swr.
            context->m_resultSwr = context->m_swr;
            context->changeState(context->m_sendResult.get());
        } else if (m_clock.elapsed() > kVerdictTimeoutMs) {
            context->m_result = Failed;
            context->changeState(context->m_sendResult.get());
        }
    }

    void setTunerFlag(bool flag) override { context->m_tunerFlag = flag; }

private:
    ElapsedClock m_clock;
};

// Not a RunningState: a stop during the report is ignored, so finish() is not sent a second time.
class AtuContext::SendResultState : public State
{
public:
    explicit SendResultState(AtuContext* ctx) : State(ctx, "SendResultState") {}

    void process() override
    {
        emit context->finish();
        emit context->status(context->m_result);
        context->changeState(context->m_restorePower.get());
    }
};

class AtuContext::RestorePowerState : public State
{
public:
    explicit RestorePowerState(AtuContext* ctx) : State(ctx, "RestorePowerState") {}

    void process() override
    {
        emit context->tuneDriveChanged(context->m_transmitter, context->m_savedDrive);
        context->changeState(context->m_idle.get());
    }
};

// Context

AtuContext::AtuContext(QObject* parent)
    : QObject(parent)
    , m_idle(std::make_unique<IdleState>(this))
    , m_observation(std::make_unique<ObservationState>(this))
    , m_waitPowerDown(std::make_unique<WaitPowerDownState>(this))
    , m_powerUp(std::make_unique<PowerUpState>(this))
    , m_tunning(std::make_unique<TunningState>(this))
    , m_waitStatus(std::make_unique<WaitStatusState>(this))
    , m_sendResult(std::make_unique<SendResultState>(this))
    , m_restorePower(std::make_unique<RestorePowerState>(this))
    , m_current(m_idle.get())
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AtuContext::onProcess);
}

AtuContext::~AtuContext()
{
    if (m_enabled) {
        m_current->stop();
        emit unlock();
        m_timer.stop();
        m_enabled = false;
    }
}

void AtuContext::setEnabled(bool state)
{
    if (state == m_enabled)
        return;
    m_enabled = state;
    if (state) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void AtuContext::setPower(float watts)
{
    // Readings are dropped while disabled and clamped otherwise: 200 becomes 150, -1 becomes 0.
    if (m_enabled)
        m_power = qBound(0.0f, watts, 150.0f);
}

void AtuContext::setSwr(float swr)
{
    if (m_enabled)
        m_swr = qBound(1.0f, swr, 11.0f);
}

void AtuContext::start(quint32 transmitter) { m_current->start(transmitter); }
void AtuContext::stop() { m_current->stop(); }
void AtuContext::setTunerFlag(bool flag) { m_current->setTunerFlag(flag); }

void AtuContext::onProcess()
{
    // A receiver of status() may run its own event loop, in which the timer fires again; without
    // this guard SendResultState would report twice.
    if (m_inTick)
        return;
    m_inTick = true;
    m_current->process();
    m_inTick = false;
}

void AtuContext::changeState(State* target)
{
    if (target == m_current)
        return;
    m_current->exit();
    // Moved between the two calls, so whatever enter() sets off through its signals already
    // reaches the new state.
    m_current = target;
    m_current->enter();
}

void AtuContext::fail()
{
    // The report follows on the next tick, after the state being left has run its exit().
    m_result = Failed;
    changeState(m_sendResult.get());
}

} // namespace kv::atu
