/*
 * Checks how numbered panel events posted to a KeyControl turn into receiver calls, injected X key
 * symbols and signals. Fake receivers write their calls to one shared log with the receiver's name
 * in front, and a recording injector collects the key symbols, so a test compares plain lists.
 * Time comes from a manual clock: a test posts a press, moves the clock, runs an item's tick by
 * hand where it wants one, then posts the release. The last test does without the fixture and
 * waits on the real timers.
 */
#include "FakeReceiver.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "RecordingInjector.h"

#include "ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <functional>

using vtr::test::FakeReceiver;
using vtr::test::ManualClock;
using vtr::test::RecordingInjector;
using vtr::test::ScopedClock;
using Key = RecordingInjector::Key;

namespace {

// Posts a panel event and lets the event loop deliver it.
void post(KeyControl& keys, int type)
{
    // postEvent takes ownership, so the event must come from new. processEvents delivers it before
    // post returns, which lets a test check the outcome on its next line.
    QCoreApplication::postEvent(&keys, new QEvent(QEvent::Type(type)));
    QCoreApplication::processEvents();
}

// Every signal of the object, by name, in the order they come.
QStringList* recordSignals(KeyControl& keys, QStringList* names)
{
    // The signals without arguments share one member pointer type and fit in a table; those with
    // arguments or overloads are connected one by one below.
    const std::pair<void (KeyControl::*)(), const char*> plain[] = {
        {&KeyControl::shiftChanged, "shift"},     {&KeyControl::rx2TuneChanged, "rx2Tune"},
        {&KeyControl::swapABChanged, "swapAB"},   {&KeyControl::swapDIChanged, "swapDI"},
        {&KeyControl::ritChanged, "rit"},         {&KeyControl::xitChanged, "xit"},
        {&KeyControl::shutDown, "shutDown"},
    };
    // The lambdas hold the list by pointer and the connections last as long as keys, so the list
    // must exist whenever keys emits.
    for (const auto& [signal, name] : plain)
        QObject::connect(&keys, signal, [names, n = QString(name)] { names->append(n); });
    // Both overloads are logged under different texts, so a test sees that one change emits
    // "rx2Enable" and then "rx2Enable(1)".
    QObject::connect(&keys, qOverload<>(&KeyControl::rx2EnableChanged),
                     [names] { names->append("rx2Enable"); });
    QObject::connect(&keys, qOverload<bool>(&KeyControl::rx2EnableChanged),
                     [names](bool on) { names->append(QString("rx2Enable(%1)").arg(on)); });
    QObject::connect(&keys, &KeyControl::playChanged,
                     [names](quint32 t) { names->append(QString("play(%1)").arg(t)); });
    QObject::connect(&keys, &KeyControl::playTxChanged,
                     [names](quint32 t) { names->append(QString("playTx(%1)").arg(t)); });
    QObject::connect(&keys, &KeyControl::recChanged,
                     [names](quint32 t) { names->append(QString("rec(%1)").arg(t)); });
    return names;
}

// Neither receiver is registered here; each test adds the ones it needs, and the order of adding
// is the order of the calls in the log.
class KeyControlTest : public ::testing::Test
{
protected:
    // The order of these members matters: scopedClock points at clock, the receivers point at log,
    // and keys comes last so that it is built after the clock and injector and destroyed before
    // them.
    ManualClock clock;
    ScopedClock scopedClock{&clock};
    RecordingInjector injector;
    QStringList log;
    FakeReceiver a{&log, "a"};
    FakeReceiver b{&log, "b"};
    KeyControl keys;

    // The leading :: is required, since this member hides the free function of the same name.
    void post(int type) { ::post(keys, type); }
    // Press, hold for 'ms' (the items' ticks not run), release.
    void click(int pressType, int ms = 100)
    {
        // A release has the number of its press plus one: 2166 goes down, 2167 comes up. With no
        // tick in between, a hold over 800 ms is recognised at the release.
        post(pressType);
        clock.advance(ms);
        post(pressType + 1);
    }
};

} // namespace

// The limit differs by who finds it: a tick at 800 ms already makes the long call, while a release
// at 800 ms still counts as short and needs 801.
TEST_F(KeyControlTest, ShortAndLongPressAtTheBoundary)
{
    struct Case
    {
        int holdMs;
        bool tickAt800;
        QStringList calls;
    };
    const Case cases[] = {
        {300, false, {"a:R14(0)"}},
        {800, false, {"a:R14(0)"}}, // exactly 800 ms is short
        {801, false, {"a:R1()"}},
        {1000, true, {"a:R1()"}}, // the long press comes with the tick, the release adds nothing
    };
    keys.addReceiver(&a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdMs);
        log.clear();
        post(2166);
        if (c.tickAt800) {
            // The long call must be in the log before the release. The remaining 1000 - 800 = 200
            // ms and the release must then leave it unchanged.
            clock.advance(800);
            keys.item(0)->tick();
            EXPECT_EQ(log, c.calls);
            clock.advance(c.holdMs - 800);
        } else {
            clock.advance(c.holdMs);
        }
        post(2167);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(KeyControlTest, ReleaseWithoutPressAndSecondPress)
{
    keys.addReceiver(&a);
    post(2167); // never pressed
    EXPECT_TRUE(log.isEmpty());
    click(2166);
    post(2167); // second release
    EXPECT_EQ(log, QStringList{"a:R14(0)"});

    log.clear();
    post(2166);
    clock.advance(500);
    // The ticks come 500 and 799 ms after this second press, which is 1000 and 1299 ms after the
    // first. Counting from the first press would give the long call at the earlier tick; the
    // restart leaves a short one at the release.
    post(2166); // restarts the 800 ms
    clock.advance(500);
    keys.item(0)->tick();
    clock.advance(299);
    keys.item(0)->tick();
    EXPECT_TRUE(log.isEmpty());
    post(2167);
    EXPECT_EQ(log, QStringList{"a:R14(0)"});
}

TEST_F(KeyControlTest, ZoomKeysRepeatWhileHeld)
{
    keys.addReceiver(&a);
    QList<qint64> at;
    // Item numbers do not follow the event numbers: 2166 belongs to item 0, 2176 to item 62.
    post(2176); // press of item 62
    for (int ms = 100; ms <= 2900; ms += 100) {
        clock.advance(100);
        // Each new log entry notes the time of its tick, so two calls in one tick would show up as
        // the same time twice.
        const int before = log.size();
        keys.item(62)->tick();
        for (int i = before; i < log.size(); ++i)
            at.append(ms);
    }
    // The first three calls are 800 ms apart, the later ones 200 ms. The next would fall due at
    // 3000, after the release at 2900, and the release itself adds none.
    EXPECT_EQ(at, QList<qint64>({800, 1600, 2400, 2600, 2800}));
    post(2177);
    EXPECT_EQ(log, QStringList(QVector<QString>(5, "a:R43(0)").toList()));

    // One late tick catches up with every repeat that fell due.
    log.clear();
    post(2178); // item 63
    // The single jump passes 800, 1600, 2400, 2600 and 2800 ms, hence five calls from one tick.
    clock.advance(2900);
    keys.item(63)->tick();
    post(2179);
    EXPECT_EQ(log, QStringList(QVector<QString>(5, "a:R44(0)").toList()));

    log.clear();
    click(2178); // a tap: once, at the release
    EXPECT_EQ(log, QStringList{"a:R44(0)"});
}

// Clicks each button once for 100 ms and once for 900 ms and expects the same call on both
// receivers, in the order they were added.
TEST_F(KeyControlTest, ShortAndLongColumns)
{
    struct Row
    {
        int press;
        QString shortCall;
        QString longCall; // empty: nothing
    };
    const Row rows[] = {
        {2166, "R14(0)", "R1()"},   {2168, "R15(0)", "R2()"},   {2002, "R17(0)", "R10()"},
        {2004, "R18()", "R3()"},    {2006, "R19()", "R19()"},   {2008, "R20(0)", "R21(0)"},
        {2010, "R22()", "R29()"},   {2012, "R23()", "R6()"},    {2014, "R24()", "R5()"},
        {2016, "R61(0)", "R61(21)"}, {2056, "R61(20)", "R61(41)"}, {2120, "R38(0)", "R7()"},
        {2122, "R33(0)", "R7()"},   {2130, "R37(0)", "R7()"},   {2132, "R49(0)", ""},
        {2138, "R52(0)", ""},       {2140, "R53(0)", "R53(0)"}, {2142, "R54(0)", ""},
        {2108, "R30()", "R13()"},   {2110, "R31()", "R13()"},   {2112, "R45(0)", "R11()"},
        {2114, "R46(0)", "R11()"},  {2116, "R47(0)", "R47(0)"}, {2118, "R48(0)", "R48(0)"},
        {2158, "R25()", "R8()"},    {2160, "R40(0)", "R9()"},   {2162, "R26()", "R9()"},
        {2164, "R39(0)", "R39(0)"}, {2170, "R41(0)", "R41(0)"}, {2172, "R27()", "R27()"},
        {2058, "R62(0,0)", "R62(0,0)"}, {2078, "R62(0,10)", "R62(0,10)"},
        {2182, "R55(0)", "R59(0)"}, {2184, "R56(0)", "R60(0)"},
    };
    keys.addReceiver(&a);
    keys.addReceiver(&b);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.press);
        log.clear();
        click(row.press, 100);
        // Only the first two entries are compared, because a short press of 2182 or 2184 also asks
        // the first receiver for its state and so logs a third.
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.mid(0, 2), QStringList({"a:" + row.shortCall, "b:" + row.shortCall}));
        log.clear();
        click(row.press, 900);
        // An empty long column means that a long press makes no call at all; it does not fall back
        // to the short one.
        const QStringList expected
            = row.longCall.isEmpty() ? QStringList()
                                     : QStringList({"a:" + row.longCall, "b:" + row.longCall});
        EXPECT_EQ(log, expected);
    }
    // The transceiver argument follows rx2Tune.
    keys.setRx2Enable(true);
    // Has to follow setRx2Enable(true): tuning the second receiver is refused while it is off.
    keys.setRx2Tune(true);
    log.clear();
    click(2008);
    click(2078);
    // 2000 and 2152 act on the press itself, so no release is posted.
    post(2000);
    post(2152);
    EXPECT_EQ(log, QStringList({"a:R20(1)", "b:R20(1)", "a:R62(1,10)", "b:R62(1,10)", "a:R16(1)",
                                "b:R16(1)", "a:R32(1)", "b:R32(1)"}));
}

// After passing the button on to every receiver, KeyControl reads the resulting state back from
// the first one and stores it for the transceiver being tuned.
TEST_F(KeyControlTest, RitAndXitAskTheFirstReceiver)
{
    QSignalSpy rit(&keys, &KeyControl::ritChanged), xit(&keys, &KeyControl::xitChanged);
    // With no receiver to ask, the stored state stays off and no signal comes.
    click(2182); // no receivers
    click(2184);
    EXPECT_EQ(rit.count(), 0);
    EXPECT_EQ(xit.count(), 0);
    EXPECT_FALSE(keys.rit());

    keys.addReceiver(&a);
    a.ritAnswer = true;
    click(2182);
    EXPECT_EQ(log, QStringList({"a:R55(0)", "a:R57(0)"}));
    EXPECT_EQ(rit.count(), 1);
    EXPECT_TRUE(keys.rit(0));
    click(2182); // same answer: no signal
    EXPECT_EQ(rit.count(), 1);

    keys.addReceiver(&b);
    // The two receivers answer differently on purpose: had b been asked, rit would stay on and xit
    // off, and neither signal would come.
    b.ritAnswer = true; // only the first one is asked
    a.ritAnswer = false;
    b.xitAnswer = false;
    a.xitAnswer = true;
    log.clear();
    click(2182);
    click(2184);
    EXPECT_EQ(log, QStringList({"a:R55(0)", "b:R55(0)", "a:R57(0)", "a:R56(0)", "b:R56(0)",
                                "a:R58(0)"}));
    EXPECT_FALSE(keys.rit(0));
    EXPECT_TRUE(keys.xit(0));
    EXPECT_EQ(rit.count(), 2);
    EXPECT_EQ(xit.count(), 1);
    // The answer went to transceiver 0, the one being tuned; the slot of transceiver 1 is
    // untouched.
    EXPECT_FALSE(keys.xit(1));
}

TEST_F(KeyControlTest, InjectedKeys)
{
    struct Row
    {
        const char* name;
        std::vector<int> events;
        bool shift;
        std::vector<Key> keysyms;
        QStringList calls;
    };
    // In these rows digit d goes down with 2082 + 2d: 5 is 2092, and 2101 is the release of 9.
    // Down and up are passed on separately, so the release of 9 is injected although 9 was not
    // pressed.
    const Row rows[] = {
        {"digit 5", {2092, 2093}, false, {{XK_KP_5, true}, {XK_KP_5, false}}, {}},
        {"digits 0 and 9", {2082, 2101}, false, {{XK_KP_0, true}, {XK_KP_9, false}}, {}},
        {"comma", {2102, 2103}, false, {{XK_comma, true}, {XK_comma, false}}, {}},
        {"Escape", {2144, 2145}, false, {{XK_Escape, true}, {XK_Escape, false}}, {}},
        {"Delete", {2146, 2147}, false, {{XK_Delete, true}, {XK_Delete, false}}, {}},
        {"Backspace", {2148, 2149}, false, {{XK_BackSpace, true}, {XK_BackSpace, false}}, {}},
        {"Enter up only, shift on", {2080, 2081}, true, {{XK_Return, false}}, {}},
        {"function 75, shift off", {2080, 2081}, false, {}, {"a:R67()"}},
    };
    keys.addReceiver(&a);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // Shift decides what a short press of 2080 does: with it on, the release injects Return
        // up, with it off the receivers get a call and nothing is injected.
        keys.setShift(row.shift);
        for (int type : row.events)
            post(type);
        EXPECT_EQ(injector.take(), row.keysyms);
        EXPECT_EQ(log, row.calls);
    }
    log.clear();
    keys.setShift(true);
    click(2080, 900); // a long press is R12 with either shift
    keys.setShift(false);
    click(2080, 900);
    EXPECT_EQ(log, QStringList({"a:R12()", "a:R12()"}));
    EXPECT_TRUE(injector.take().empty());
}

TEST_F(KeyControlTest, PanelStateSignalsAndIgnoredTypes)
{
    QStringList names;
    recordSignals(keys, &names);
    keys.addReceiver(&a);
    QSignalSpy step(KnobControl::instance(), &KnobControl::stepChanged);

    // 1999 and 2187 lie just outside the panel's range; the odd numbers are releases of buttons
    // that act on the press.
    for (int type : {1999, 2187, 2001, 2151, 2153, 2155, 2157, 1000, 2500})
        post(type);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(injector.take().empty());

    // The long press switches shift on and makes no receiver call, so R28 from the short press is
    // the log's only entry.
    click(2180, 900); // function 2 long: shift
    click(2180);      // short: R28
    EXPECT_TRUE(keys.shift());
    click(2106);      // function 47: playTx / play
    click(2106, 900);
    click(2104);      // function 48: rec, both presses
    click(2104, 900);
    post(2156); // swap D/I
    post(2150); // rx2Tune: refused while the second receiver is off
    post(2186); // rx2Enable
    // swapAB, rit and xit are kept per transceiver, so changing the tuned one announces all three
    // along with rx2Tune.
    post(2150); // now tunes transceiver 1
    click(2106);
    post(2154); // swap A/B of transceiver 1 only
    EXPECT_TRUE(keys.swapAB());
    // Back on transceiver 0, swapAB reads false again, as it was set for transceiver 1. swapDI is
    // shared by both and stays on.
    keys.setRx2Tune(false);
    EXPECT_FALSE(keys.swapAB());
    EXPECT_TRUE(keys.swapDI());
    EXPECT_EQ(log, QStringList{"a:R28()"});
    EXPECT_EQ(names,
              QStringList({"shift", "playTx(0)", "play(0)", "rec(0)", "rec(0)", "swapDI",
                           "rx2Enable", "rx2Enable(1)", "rx2Tune", "swapAB", "rit", "xit",
                           "playTx(1)", "swapAB", "rx2Tune", "swapAB", "rit", "xit"}));

    click(2174); // function 61, short and long alike: the cycle moves one on
    click(2174, 900);
    ASSERT_EQ(step.count(), 2);
    // KnobControl is one object for the whole process and its step may start anywhere, so the two
    // values are compared with each other, modulo 5.
    EXPECT_EQ((step.at(0).at(0).toInt() + 1) % 5, step.at(1).at(0).toInt());
}

TEST_F(KeyControlTest, Rx2TuneRulesAndSlots)
{
    QStringList names;
    recordSignals(keys, &names);
    keys.setRx2Tune(true); // second receiver off: nothing
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(keys.rx2Tune());
    keys.setRx2Tune(false); // always announced
    EXPECT_EQ(names, QStringList({"rx2Tune", "swapAB", "rit", "xit"}));

    names.clear();
    keys.setRx2Enable(true);
    keys.setRx2Enable(true);
    keys.setRx2Tune(true);
    // Switching the receiver off does not reset rx2Tune, so the setters below still address
    // transceiver 1.
    keys.setRx2Enable(false); // rx2Tune keeps its value
    EXPECT_TRUE(keys.rx2Tune());
    EXPECT_EQ(names, QStringList({"rx2Enable", "rx2Enable(1)", "rx2Tune", "swapAB", "rit", "xit",
                                  "rx2Enable", "rx2Enable(0)"}));

    names.clear();
    // Of these four calls two emit: the first changes slot 1, the second repeats its value, the
    // third has no slot, the last changes slot 0.
    keys.setRit(true); // transceiver 1, being tuned
    keys.setRit(1, true);
    keys.setXit(2, true); // no such transceiver
    keys.setRit(0, true);
    EXPECT_TRUE(keys.rit(0));
    EXPECT_TRUE(keys.rit(1));
    EXPECT_FALSE(keys.xit(2));
    EXPECT_FALSE(keys.rit(7));
    // update() repeats the seven state signals without any change; of the rx2Enable pair it sends
    // just the one without an argument.
    keys.update();
    keys.setShutDown();
    keys.switchPlay(1);
    keys.switchPlayTx(0);
    keys.switchRec(1);
    EXPECT_EQ(names, QStringList({"rit", "rit", "shift", "rx2Enable", "rx2Tune", "swapAB", "swapDI",
                                  "rit", "xit", "shutDown", "play(1)", "playTx(0)", "rec(1)"}));
}

// The items' own timers, on the system clock: the long press arrives while the key is held.
TEST(KeyControl, HoldOnTheRealTimers)
{
    RecordingInjector injector;
    QStringList log;
    FakeReceiver a(&log, "a");
    KeyControl keys;
    keys.addReceiver(&a);
    QElapsedTimer held;
    // Started before the press, so the measured time cannot come out shorter than the hold.
    held.start();
    post(keys, 2166);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
    // Leaves 10 ms below the 800 for timers that fire slightly early.
    EXPECT_GE(held.elapsed(), 790);
    post(keys, 2167);
    EXPECT_EQ(log, QStringList{"a:R1()"});
}
