/*
 * Checks a throttle that holds the latest value and emits it on a tick, then returns to 0. Most
 * cases call tick() by hand without running the event loop, so the result does not depend on
 * timing; the last test lets the real timer work. A subclass counts timer restarts to show when a
 * new timeout takes effect.
 */
#include "ValueTimeout.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

// Counts timer starts after construction.
class CountingTimeout : public ValueTimeout
{
public:
    int restarts = 0;

protected:
    // Counts the call and then passes it on, so the timer still behaves as usual. Calls made by
    // the base constructor cannot reach this override.
    void restartTimer() override
    {
        ++restarts;
        ValueTimeout::restartTimer();
    }
};

// An empty type that lets a step list tell a tick from a number.
struct Tick
{
};
using Step = std::variant<int, Tick>; // an int is setValue(int)

struct ThrottleCase
{
    const char* what;
    std::vector<Step> steps;
    std::vector<int> emitted;
};

std::vector<int> emittedInts(const QSignalSpy& spy)
{
    std::vector<int> values;
    // The signal's argument is itself a QVariant, so it is taken out as one before being read as
    // an int.
    for (const QList<QVariant>& args : spy)
        values.push_back(args.at(0).value<QVariant>().toInt());
    return values;
}

} // namespace

TEST(ValueTimeout, PassesTheLatestDifferentValueOncePerTick)
{
    const Tick t;
    // Setting 0 is compared with the held value like any other. In {5, t, 0, t} the emission has
    // already reset it to 0, so nothing becomes pending; in {7, 0, t} the 0 differs from 7 and is
    // emitted.
    const std::vector<ThrottleCase> cases{
        {"equal values are emitted once", {5, 5, t, t}, {5}},
        {"a newer value replaces the pending one", {5, 3, t}, {3}},
        {"a value is emitted again after the reset to 0", {5, t, 5, t}, {5, 5}},
        {"a 0 right after an emission is silent", {5, t, 0, t}, {5}},
        {"a 0 replaces a pending 7", {7, 0, t}, {0}},
        {"no value, no emission", {t, t, t}, {}},
        {"values are not added", {1, 2, 3, t, 4, t}, {3, 4}},
    };
    for (const ThrottleCase& c : cases) {
        SCOPED_TRACE(c.what);
        ValueTimeout throttle;
        QSignalSpy spy(&throttle, &ValueTimeout::valueChanged);
        for (const Step& s : c.steps) {
            if (std::holds_alternative<int>(s))
                throttle.setValue(std::get<int>(s));
            else
                throttle.tick();
        }
        EXPECT_EQ(emittedInts(spy), c.emitted);
        // Each case must end idle, with nothing pending and the value back at 0.
        EXPECT_FALSE(throttle.pending());
        EXPECT_EQ(throttle.value(), QVariant(0));
    }
}

TEST(ValueTimeout, TimeoutIsLimitedAndRestartsTheTimerOnlyWhenAskedForAnotherValue)
{
    struct Case
    {
        uint request;
        uint period;
        // Periods are limited to 10 to 1000. Asking for 5 gives the same 10 as before but still
        // restarts, because 5 differs from the current period.
        bool restarted;
    } const cases[] = {{0, 10, true}, {5000, 1000, true}, {10, 10, false}, {5, 10, true},
                       {1000, 1000, true}, {250, 250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CountingTimeout throttle;
        EXPECT_EQ(throttle.period(), 10u);
        throttle.setTimeout(c.request);
        EXPECT_EQ(throttle.period(), c.period);
        EXPECT_EQ(throttle.restarts, c.restarted ? 1 : 0);
    }
    // The request is compared before limiting: asking for 5000 again restarts once more.
    CountingTimeout throttle;
    throttle.setTimeout(5000);
    throttle.setTimeout(1000);
    // The first 5000 is stored as 1000, so the request for 1000 matches and does nothing, while
    // 5000 differs again: two restarts.
    throttle.setTimeout(5000);
    EXPECT_EQ(throttle.restarts, 2);
    EXPECT_EQ(throttle.period(), 1000u);
}

TEST(ValueTimeout, RealTimerEmitsOnceWithinAFewPeriods)
{
    ValueTimeout throttle;
    QSignalSpy spy(&throttle, &ValueTimeout::valueChanged);
    throttle.setValue(42);
    throttle.setValue(43);
    // wait() runs the event loop until the signal arrives; the long limit only matters on a slow
    // machine.
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QVariant>().toInt(), 43);
    // Nothing is pending: the timer stops, and the next value starts it again.
    EXPECT_FALSE(spy.wait(50));
    EXPECT_FALSE(throttle.ticking());
    throttle.setValue(44);
    EXPECT_TRUE(throttle.ticking());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(1).at(0).value<QVariant>().toInt(), 44);
}
