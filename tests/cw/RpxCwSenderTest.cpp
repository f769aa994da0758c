/*
 * Runs the sender on a live HighResTimer and, ticked by hand, as part of RpxTrxState. In the timer
 * tests the connected lambdas run on the thread that ticks, so their counters are atomic and the
 * test thread polls them with waitFor(), which runs no event loop. The hub test follows a key
 * change from the sender of an RpxTrxState through CwKeyControl to a registered listener.
 */
#include "CwKeyControl.h"
#include "CwStateMachine.h"
#include "RpxTrxState.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using Korvane::CwStateMachine;
using Korvane::RpxTrxState;

namespace {

struct KeyRecord
{
    uint transmitter, src;
    bool key;
    bool operator==(const KeyRecord& o) const { return transmitter == o.transmitter && src == o.src && key == o.key; }
};

// Needs no lock, because the one test that uses it ticks the sender on its own thread.
class KeyLog : public CwKeyListener
{
public:
    void keyChanged(uint transmitter, uint src, bool key) override { keys.push_back({transmitter, src, key}); }
    void paddlesChanged(uint, uint, bool, bool) override {}
    std::vector<KeyRecord> keys;
};

// Waits (bounded) until 'done' holds.
template <typename Condition>
bool waitFor(Condition done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// An idle sender needs no ticks: the program's timer sleeps until a text is sent or a closed
// sender with a queue is opened, and sleeps again once the text has been keyed.
TEST(RpxCwSender, TheTimerSleepsWhileNothingIsKeyed)
{
    HighResTimer timer;
    CwStateMachine sender(&timer);
    std::atomic<int> keyed{0};
    std::atomic<int> finished{0};
    QObject::connect(&sender, &CwStateMachine::keyer, [&](bool) { ++keyed; });
    QObject::connect(&sender, &CwStateMachine::finish, [&](int) { ++finished; });
    sender.setWpm(60);
    sender.setDelayBefore(0);
    // Quiet means that not one tick ran in the interval. Where the timer may still be on its way
    // to sleep, callers retry through waitFor(), and each try takes the full interval.
    const auto quietFor = [&timer](int ms) {
        const quint64 before = timer.ticksRun();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return timer.ticksRun() == before;
    };

    timer.startTicks();
    ASSERT_TRUE(waitFor([&] { return quietFor(200); })) << "closed and idle";
    sender.open();
    ASSERT_TRUE(waitFor([&] { return quietFor(200); })) << "open and idle";

    ASSERT_TRUE(sender.send("EE"));
    ASSERT_TRUE(waitFor([&] { return finished.load() == 1; }));
    // Two dots, each with a key-down and a key-up.
    EXPECT_EQ(keyed.load(), 4);
    EXPECT_TRUE(quietFor(200)) << "the finished text asks for no more ticks";

    ASSERT_TRUE(sender.send("E"));
    sender.close();
    ASSERT_TRUE(waitFor([&] { return quietFor(200); })) << "closed with a queue";
    sender.open();
    ASSERT_TRUE(waitFor([&] { return finished.load() == 2; })) << "opening keys what waits";
    timer.stopTicks();
}

} // namespace

TEST(RpxCwSender, KeysTheHubAsSourceOneForTransceiverZero)
{
    auto log = std::make_shared<KeyLog>();
    CwKeyControl::instance()->addListener(log);
    {
        // The inner scope ends the state before the hub it reports to is deleted at the end of the
        // test.
        RpxTrxState state(true);
        CwStateMachine* sender = state.cwSender().get();
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(sender->leadIn(), 90u);
        EXPECT_FALSE(state.txEnable(0));
        EXPECT_FALSE(state.txEnable(5));
        sender->open();
        ASSERT_TRUE(sender->send("E"));
        for (int i = 0; i < 300; ++i)
            sender->tick();
        EXPECT_EQ(log->keys, std::vector<KeyRecord>({{0, 1, true}, {0, 1, false}}));
        QCoreApplication::processEvents(); // the queued finish: transmit is off, nothing to do
        EXPECT_FALSE(state.trx(0));
    }
    EXPECT_EQ(RpxTrxState(false).cwSender(), nullptr);
    delete CwKeyControl::instance();
}

// The sender leaves the tick list when destroyed, also while the timer runs, and outlives a
// timer that went first.
TEST(RpxCwSender, DestroyedSenderIsNeverTickedAgain)
{
    HighResTimer timer;
    std::atomic<int> ticks{0};
    const HighResTimer::CallbackId counter = timer.addCallback([&] { ++ticks; });
    timer.startTicks();

    std::atomic<int> keyed{0};
    auto sender = std::make_unique<CwStateMachine>(&timer);
    QObject::connect(sender.get(), &CwStateMachine::keyer, [&](bool) { ++keyed; });
    sender->setWpm(60);
    sender->setDelayBefore(0);
    sender->open();
    // At 60 wpm an E takes 80 ticks (dot 20, pause 60), so most of this text is still queued when
    // the sender is destroyed after two key changes.
    sender->send("EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE");
    ASSERT_TRUE(waitFor([&] { return keyed.load() >= 2; }));
    sender.reset();
    // Read after reset() has returned: from here on no tick may reach the sender, so this count
    // has to stand still. The separate tick counter shows that the timer itself went on.
    const int keyedAfter = keyed.load();
    const int ticksAfter = ticks.load();
    ASSERT_TRUE(waitFor([&] { return ticks.load() >= ticksAfter + 30; }));
    EXPECT_EQ(keyed.load(), keyedAfter);
    // Removed before the locals go: 'ticks' is destroyed earlier than the timer whose callback
    // refers to it.
    timer.removeCallback(counter);
    timer.stopTicks();

    auto* gone = new HighResTimer;
    // Destroyed at the end of the test, after its timer, so its destructor must not call into the
    // timer.
    CwStateMachine orphan(gone);
    delete gone;
}
