// The tuning cycle stepped tick by tick on a hand-stepped clock, with the readings a test sets.
#include "AtuContext.h"

#include "ManualClock.h"
#include "TestEnv.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using kv::atu::AtuContext;

namespace {

// Every signal of the context as text, in emission order.
class Recorder
{
public:
    explicit Recorder(AtuContext& ctx)
    {
        m_connections << QObject::connect(&ctx, &AtuContext::tuneDriveChanged, [this](quint32 t, float v) {
            events << QStringLiteral("drive %1 %2").arg(t).arg(double(v), 0, 'g', 6);
            drives.push_back(v);
        });
        m_connections << QObject::connect(&ctx, &AtuContext::status,
                         [this](AtuContext::Status st) { events << QStringLiteral("status %1").arg(qint64(st)); });
        m_connections << QObject::connect(&ctx, &AtuContext::begin, [this] { events << "begin"; });
        m_connections << QObject::connect(&ctx, &AtuContext::end, [this] { events << "end"; });
        m_connections << QObject::connect(&ctx, &AtuContext::atuDefault, [this] { events << "atuDefault"; });
        m_connections << QObject::connect(&ctx, &AtuContext::finish, [this] { events << "finish"; });
        m_connections << QObject::connect(&ctx, &AtuContext::unlock, [this] { events << "unlock"; });
    }

    ~Recorder()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }

    QStringList take()
    {
        QStringList taken;
        taken.swap(events);
        drives.clear();
        return taken;
    }

    QStringList events;
    std::vector<float> drives;

private:
    QList<QMetaObject::Connection> m_connections;
};

class AtuCycle : public ::testing::Test
{
protected:
    AtuCycle()
        : scoped(&clock)
        , ctx(std::make_unique<AtuContext>())
        , rec(*ctx)
    {
        ctx->setEnabled(true);
    }

    // Moves the clock on by 'ms', then runs one tick.
    void tickAfter(qint64 ms)
    {
        clock.advance(ms);
        ctx->onProcess();
    }
    void tick() { tickAfter(AtuContext::kTickMs); }

    std::string state() const { return ctx->currentStateName(); }

    // Start with the tune drive at 'drive' and run until the tuner runs (12 W reached).
    void runToTuning(float drive = 0.5f)
    {
        ctx->setTuneDrive(drive);
        ctx->setSwr(1.5f);
        ctx->setPower(0.0f);
        ctx->start(0);
        tickAfter(AtuContext::kObservationMs);
        ASSERT_EQ(state(), "WaitPowerDownState");
        tick();
        ASSERT_EQ(state(), "PowerUpState");
        ctx->setPower(12.0f);
        tick();
        ASSERT_EQ(state(), "TunningState");
        rec.take();
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped;
    std::unique_ptr<AtuContext> ctx;
    Recorder rec;
};

TEST_F(AtuCycle, SuccessfulCycleStepByStep)
{
    ctx->setTuneDrive(0.55f);
    ctx->setSwr(2.0f);
    ctx->setPower(30.0f);
    ctx->start(1);
    EXPECT_EQ(state(), "ObservationState");
    EXPECT_EQ(rec.take(), QStringList({"atuDefault", "drive 1 0.3"}));
    EXPECT_FLOAT_EQ(ctx->savedDrive(), 0.55f);
    EXPECT_EQ(ctx->transmitter(), 1u);

    // 300 ms at 30 % drive, one tick every 20 ms.
    for (int t = 20; t < 300; t += 20) {
        tick();
        ASSERT_EQ(state(), "ObservationState") << t;
    }
    tick();
    EXPECT_EQ(state(), "WaitPowerDownState");
    EXPECT_EQ(rec.take(), QStringList({"drive 1 0"}));
    EXPECT_EQ(ctx->tuneDrive(), 0.0f);

    // The carrier must fall to 1 W or less.
    ctx->setPower(1.01f);
    tick();
    EXPECT_EQ(state(), "WaitPowerDownState");
    ctx->setPower(1.0f);
    tick();
    EXPECT_EQ(state(), "PowerUpState");

    // The drive rises by 0.02 per tick until 12 W.
    tick();
    tick();
    ctx->setPower(11.99f);
    tick();
    EXPECT_EQ(rec.take(), QStringList({"drive 1 0.02", "drive 1 0.04", "drive 1 0.06"}));
    ctx->setPower(12.0f);
    tick();
    EXPECT_EQ(state(), "TunningState");
    EXPECT_TRUE(ctx->tunerFlag());
    EXPECT_EQ(rec.take(), QStringList({"begin"}));

    // The tuner runs while the radio reports its flag; the verdict follows the drop.
    tickAfter(5000);
    EXPECT_EQ(state(), "TunningState");
    ctx->setTunerFlag(false);
    tick();
    EXPECT_EQ(state(), "WaitStatusState");
    EXPECT_EQ(ctx->result(), AtuContext::Waiting);
    EXPECT_EQ(rec.take(), QStringList({"end"}));

    ctx->setSwr(1.3f);
    tick();
    EXPECT_EQ(state(), "WaitStatusState");
    ctx->setTunerFlag(true);
    tick();
    EXPECT_EQ(state(), "SendResultState");
    EXPECT_EQ(ctx->result(), AtuContext::Tuned);
    EXPECT_FLOAT_EQ(ctx->resultSwr(), 1.3f);
    EXPECT_TRUE(rec.take().isEmpty());

    tick();
    EXPECT_EQ(state(), "RestorePowerState");
    EXPECT_EQ(rec.take(), QStringList({"finish", "status 0"}));
    tick();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(rec.take(), QStringList({"drive 1 0.55"}));
    tick();
    EXPECT_TRUE(rec.take().isEmpty());
}

// The observation decides at the first tick at or after 300 ms; an SWR of exactly 5.1 passes.
TEST_F(AtuCycle, ObservationJudgesTheSwrAfter300ms)
{
    struct Case
    {
        float swr;
        bool high;
    };
    for (const Case c : {Case{5.1f, false}, Case{5.11f, true}, Case{11.0f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.swr);
        ctx = std::make_unique<AtuContext>();
        Recorder r(*ctx);
        ctx->setEnabled(true);
        ctx->setTuneDrive(0.4f);
        ctx->setSwr(c.swr);
        ctx->start(0);
        r.take();
        tickAfter(299);
        EXPECT_EQ(state(), "ObservationState");
        tickAfter(1);
        if (!c.high) {
            EXPECT_EQ(state(), "WaitPowerDownState");
            continue;
        }
        // The carrier goes off before the report (whose box may wait for the operator), and
        // the last result stays as it was.
        EXPECT_EQ(state(), "RestorePowerState");
        EXPECT_EQ(r.take(), QStringList({"finish", "status 2"}));
        EXPECT_EQ(ctx->result(), AtuContext::Waiting);
        tick();
        EXPECT_EQ(state(), "IdleState");
        EXPECT_EQ(r.take(), QStringList({"drive 0 0.4"}));
    }
}

// The verdict must come within 200 ms of the flag's drop: it fails at the first tick after
// 200 ms, not at 200 ms.
TEST_F(AtuCycle, VerdictWaitFailsAfter200ms)
{
    runToTuning(0.25f);
    ctx->setTunerFlag(false);
    tick();
    ASSERT_EQ(state(), "WaitStatusState");
    tickAfter(200);
    EXPECT_EQ(state(), "WaitStatusState");
    tickAfter(1);
    EXPECT_EQ(state(), "SendResultState");
    EXPECT_EQ(ctx->result(), AtuContext::Failed);
    tick();
    tick();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(rec.take(), QStringList({"end", "finish", "status 1", "drive 0 0.25"}));
}

// A step that waits for the radio gives up: the carrier goes off, the cycle reports Failed and
// the saved drive comes back.
TEST_F(AtuCycle, StalledStepsEndTheCycleAsFailed)
{
    // Power that never falls: 2 s.
    ctx->setTuneDrive(0.7f);
    ctx->setPower(3.0f);
    ctx->start(0);
    tickAfter(AtuContext::kObservationMs);
    ASSERT_EQ(state(), "WaitPowerDownState");
    rec.take();
    tickAfter(AtuContext::kPowerDownTimeoutMs);
    EXPECT_EQ(state(), "WaitPowerDownState");
    tickAfter(1);
    EXPECT_EQ(state(), "SendResultState");
    tick();
    tick();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(rec.take(), QStringList({"finish", "status 1", "drive 0 0.7"}));

    // A flag that never drops: 20 s, and the tuner is stopped.
    runToTuning(0.6f);
    tickAfter(AtuContext::kTuningTimeoutMs);
    EXPECT_EQ(state(), "TunningState");
    tickAfter(1);
    EXPECT_EQ(state(), "SendResultState");
    tick();
    tick();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(rec.take(), QStringList({"end", "finish", "status 1", "drive 0 0.6"}));
}

// Power that never reaches 12 W: the drive climbs to full (50 steps of 0.02) and stops there.
TEST_F(AtuCycle, PowerUpStopsAtFullDrive)
{
    ctx->setTuneDrive(0.35f);
    ctx->start(2);
    tickAfter(AtuContext::kObservationMs);
    tick();
    ASSERT_EQ(state(), "PowerUpState");
    ctx->setPower(11.5f);
    rec.take();
    for (int i = 0; i < 60 && state() == std::string("PowerUpState"); ++i)
        tick();
    ASSERT_EQ(rec.drives.size(), 50u);
    for (size_t i = 0; i < rec.drives.size(); ++i)
        ASSERT_NEAR(rec.drives[i], 0.02 * double(i + 1), 1e-5) << i;
    EXPECT_LE(rec.drives.back(), 1.0f);
    EXPECT_EQ(state(), "SendResultState");
    EXPECT_EQ(ctx->result(), AtuContext::Failed);
    tick();
    tick();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_EQ(rec.take().mid(50), QStringList({"finish", "status 1", "drive 2 0.35"}));
}

// Only Idle starts a cycle; a running cycle stops to RestorePower with the carrier off; the
// report and restore states and Idle ignore stop.
TEST_F(AtuCycle, StartAndStopInEveryState)
{
    ctx->stop();
    EXPECT_EQ(state(), "IdleState");
    EXPECT_TRUE(rec.take().isEmpty());

    // A stop in each running state.
    const std::vector<std::function<void()>> reach = {
        [&] {},                                                             // Observation
        [&] { tickAfter(300); },                                            // WaitPowerDown
        [&] { tickAfter(300); ctx->setPower(0.0f); tick(); },              // PowerUp
        [&] { tickAfter(300); tick(); ctx->setPower(20.0f); tick(); },      // Tunning
        [&] { tickAfter(300); tick(); ctx->setPower(20.0f); tick(); ctx->setTunerFlag(false); tick(); },
    };
    const char* const names[] = {"ObservationState", "WaitPowerDownState", "PowerUpState", "TunningState",
                                 "WaitStatusState"};
    for (size_t i = 0; i < reach.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ctx->setPower(0.0f);
        ctx->setTuneDrive(0.5f);
        ctx->start(0);
        reach[i]();
        ASSERT_EQ(state(), names[i]);
        ctx->setTuneDrive(0.9f);
        ctx->start(1); // ignored while running
        EXPECT_EQ(state(), names[i]);
        rec.take();
        ctx->stop();
        EXPECT_EQ(state(), "RestorePowerState");
        const QStringList expected = i == 3 ? QStringList({"end", "finish"}) : QStringList({"finish"});
        EXPECT_EQ(rec.take(), expected);
        ctx->stop();
        EXPECT_TRUE(rec.take().isEmpty());
        tick();
        EXPECT_EQ(state(), "IdleState");
        EXPECT_EQ(rec.take(), QStringList({"drive 0 0.5"}));
    }

    // SendResult ignores stop and start.
    runToTuning();
    ctx->setTunerFlag(false);
    tick();
    ctx->setTunerFlag(true);
    tick();
    ASSERT_EQ(state(), "SendResultState");
    ctx->stop();
    ctx->start(1);
    EXPECT_EQ(state(), "SendResultState");
    tick();
    EXPECT_EQ(rec.take(), QStringList({"end", "finish", "status 0"}));
}

// Readings count only while enabled, and are clamped; disabling keeps the state; destroying an
// enabled context aborts its cycle.
TEST_F(AtuCycle, ReadingsEnableAndDestruction)
{
    ctx->setPower(200.0f);
    ctx->setSwr(0.5f);
    EXPECT_EQ(ctx->power(), 150.0f);
    EXPECT_EQ(ctx->swr(), 1.0f);
    ctx->setPower(-3.0f);
    ctx->setSwr(40.0f);
    EXPECT_EQ(ctx->power(), 0.0f);
    EXPECT_EQ(ctx->swr(), 11.0f);

    ctx->start(0);
    ctx->setEnabled(false);
    EXPECT_FALSE(ctx->isEnabled());
    EXPECT_EQ(state(), "ObservationState");
    ctx->setPower(50.0f);
    ctx->setSwr(2.0f);
    EXPECT_EQ(ctx->power(), 0.0f);
    EXPECT_EQ(ctx->swr(), 11.0f);

    ctx->setEnabled(true);
    rec.take();
    ctx.reset();
    EXPECT_EQ(rec.take(), QStringList({"finish", "unlock"}));

    // A disabled context leaves quietly.
    auto quiet = std::make_unique<AtuContext>();
    Recorder r(*quiet);
    quiet->start(0);
    r.take();
    quiet.reset();
    EXPECT_TRUE(r.take().isEmpty());
}

// A receiver of the result that runs a nested event loop (as a modal box does) while the 20 ms
// timer runs, and while further ticks are queued, sees one result.
TEST_F(AtuCycle, ResultReportedOnceWhileItsReceiverRunsAnEventLoop)
{
    runToTuning(0.45f);
    ctx->setTunerFlag(false);
    tick();
    ctx->setTunerFlag(true);
    tick();
    ASSERT_EQ(state(), "SendResultState");
    rec.take();

    int statuses = 0;
    QObject::connect(ctx.get(), &AtuContext::status, [&] {
        ++statuses;
        QEventLoop loop;
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(ctx.get(), "onProcess", Qt::QueuedConnection);
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    });
    ASSERT_TRUE(vtr::test::waitFor([&] { return state() == "IdleState"; }, 5000));
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(rec.take(), QStringList({"finish", "status 0", "drive 0 0.45"}));
}

} // namespace
