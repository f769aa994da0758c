/*
 * Checks the throttle on real timers: setValue stores a value, and it goes out when the event loop
 * runs the tick. Ticks turns each tick into three lines, one per signal, and waitTick keeps the
 * loop turning until there are more lines than before. Its argument therefore counts lines, not
 * ticks, and a Ticks has to be connected before the loop runs or it misses the tick.
 */
#include "RpxValueTimeout.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using Korvane::ValueTimeout;

namespace {

// Everything a throttle emitted, as one line per signal.
struct Ticks
{
    explicit Ticks(ValueTimeout* t)
    {
        QObject::connect(t, &ValueTimeout::valueChanged, &context, [this](QVariant v) {
            lines << "1:" + v.toString();
        });
        QObject::connect(t, &ValueTimeout::valueChanged2, &context, [this](uint id, QVariant v) {
            lines << QString("2:%1:%2").arg(id).arg(v.toString());
        });
        QObject::connect(t, &ValueTimeout::valueChanged3, &context, [this](uint id, uint id2, QVariant v) {
            lines << QString("3:%1,%2:%3").arg(id).arg(id2).arg(v.toString());
        });
    }
    QObject context; // ends the connections with this record
    QStringList lines;
};

// Runs the event loop until the throttle has ticked at least once more (bounded).
bool waitTick(Ticks& ticks, int before)
{
    QElapsedTimer clock;
    clock.start();
    // Ticks arrive while qWait runs the event loop; the 10 s limit turns a throttle that stays
    // silent into a false result instead of a hang.
    while (ticks.lines.size() == before && clock.elapsed() < 10000)
        QTest::qWait(5);
    return ticks.lines.size() > before;
}

} // namespace

TEST(RpxValueTimeout, ThreeSetsInAPeriodTickOnceWithTheLast)
{
    ValueTimeout t;
    EXPECT_EQ(t.period(), 50);
    t.id = 3;
    t.id2 = 1;
    Ticks ticks(&t);
    t.setValue(7000000LL);
    t.setValue(7000100LL);
    t.setValue(7000200LL);
    ASSERT_TRUE(waitTick(ticks, 0));
    EXPECT_EQ(ticks.lines, QStringList({"1:7000200", "2:3:7000200", "3:3,1:7000200"}));
    EXPECT_FALSE(t.pending());
    EXPECT_FALSE(t.value().isValid());

    // The same value in a later period ticks again.
    t.setValue(7000200LL);
    ASSERT_TRUE(waitTick(ticks, 3));
    EXPECT_EQ(ticks.lines.size(), 6);
    EXPECT_EQ(ticks.lines.back(), "3:3,1:7000200");
}

// A new throttle holds nothing: a first 0 or false is a value like any other.
TEST(RpxValueTimeout, AFirstZeroOrFalseIsPassedOn)
{
    for (const QVariant& first : {QVariant(0), QVariant(false), QVariant(0.0), QVariant(0LL)}) {
        ValueTimeout t;
        Ticks ticks(&t);
        t.setValue(first);
        EXPECT_TRUE(t.pending()) << first.typeName();
        ASSERT_TRUE(waitTick(ticks, 0)) << first.typeName();
        EXPECT_EQ(ticks.lines.front(), "1:" + first.toString());
    }
    ValueTimeout t;
    t.setValue(5);
    t.setValue(5.0); // equal across numeric types: still the one pending value
    EXPECT_EQ(t.value().type(), QVariant::Int);
}

TEST(RpxValueTimeout, PeriodIsClamped)
{
    ValueTimeout t;
    // A period outside 10..1000 ms is moved to the nearer bound; 100 lies inside and is kept.
    t.setTimeout(5);
    EXPECT_EQ(t.period(), 10);
    t.setTimeout(5000);
    EXPECT_EQ(t.period(), 1000);
    t.setTimeout(100);
    EXPECT_EQ(t.period(), 100);
}

TEST(RpxValueTimeout, ACopyKeepsPeriodValueAndIdsAndTicksOnItsOwn)
{
    // Has to come before the lookup, which uses the type's name without its namespace.
    ValueTimeout::registerMetaType();
    EXPECT_EQ(QMetaType::type("ValueTimeout"), qMetaTypeId<ValueTimeout>());

    // Declared before its children so that it is destroyed after them: they leave the parent in
    // their own destructors, whereas an owner going first would delete objects on the stack.
    QObject owner;
    ValueTimeout source(&owner);
    source.setTimeout(20);
    source.id = 4;
    source.id2 = 1;
    source.setValue(-1200);

    ValueTimeout copy(source);
    EXPECT_EQ(copy.parent(), &owner);
    EXPECT_EQ(copy.period(), 20);
    EXPECT_EQ(copy.id, 4u);
    EXPECT_EQ(copy.id2, 1u);
    EXPECT_TRUE(copy.pending());
    EXPECT_EQ(copy.value().toInt(), -1200);

    Ticks copyTicks(&copy);
    {
        // While the loop waits for the copy, the source may tick too; its lines are then already
        // there and the second wait returns at once.
        Ticks sourceTicks(&source);
        ASSERT_TRUE(waitTick(copyTicks, 0));
        ASSERT_TRUE(waitTick(sourceTicks, 0));
        EXPECT_EQ(sourceTicks.lines.back(), "3:4,1:-1200");
    }
    EXPECT_EQ(copyTicks.lines.back(), "3:4,1:-1200");

    ValueTimeout assigned;
    // The copy has already ticked and holds nothing, so the assigned throttle starts idle with the
    // copy's period and ids.
    assigned = copy;
    EXPECT_EQ(assigned.period(), 20);
    EXPECT_FALSE(assigned.pending());
    assigned.setValue(3);
    Ticks assignedTicks(&assigned);
    ASSERT_TRUE(waitTick(assignedTicks, 0));
    EXPECT_EQ(assignedTicks.lines.back(), "3:4,1:3");
    EXPECT_EQ(copyTicks.lines.size(), 3);
}
