/*
 * Drives the control page without a panel and reads back what it does. Functions puts a page on a
 * manager and logs, as text, the commands the page sends and the manager's tuning signals. A test
 * gives a key or dial a function through the page's action groups, then presses or turns it,
 * either through onButton() and onDial() or directly through calls such as Key1() and Enc3().
 * Steps of the VFO dial are held back until the throttle behind dds() ticks, so those tests tick
 * it themselves.
 */
#include "VelkorControl.h"
#include "VelkorOptions.h"
#include "VelkorScript.h"

#include "Manager.h"
#include "ManualClock.h"
#include "vtrCommand.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include "PackedCommandText.h"

#include <gtest/gtest.h>

#include <memory>

using vtr::test::cmd;
using vtr::test::describe;
using vtr::test::ManualClock;
using vtr::test::ScopedClock;

namespace {


// Command codes of the table.
enum : int {
    BandUp = 110, ModeUp = 112, PreampUp = 118, ZoomUp = 122, PowerChange = 124, Volume = 125,
    MicGain = 127, FilterWidth = 132, IF = 135, VFO = 143, CwSpeed = 144, Mox = 146, Tone = 147,
    WideFilter = 148, RitFromIf = 151, XitValue = 154, XitFromIf = 155, RxAnt = 189
};

// A page without a panel, with the program's manager (two transceivers, RX 2 selected); every
// command sent and the manager's tuning signals are logged.
struct Functions
{
    Manager manager;
    std::unique_ptr<VelkorControl> page;
    QStringList sent;
    QStringList events;

    Functions()
    {
        // The channels must exist before the second receiver can be selected. The log connections
        // come last, so that nothing sent during this setup appears in sent or events.
        velkortest::registerTypes();
        manager.setTranceivers(2);
        page = std::make_unique<VelkorControl>();
        page->setDevManager(&manager);
        page->setChannels(2);
        ui().cbReceiver->setCurrentIndex(1);
        QObject::connect(page->command.get(), &vtrCommand::sCommand,
                         [this](const QVariant& c) { sent << describe(c.toList()); });
        QObject::connect(&manager, &DeviceManagerAbstract::panelTuneVfo,
                         [this](uint r, uint ch, int s) {
                             events << QString("tuneVfo %1 %2 %3").arg(r).arg(ch).arg(s);
                         });
        QObject::connect(&manager, &DeviceManagerAbstract::panelTuneIF, [this](uint r, int s) {
            events << QString("tuneIF %1 %2").arg(r).arg(s);
        });
    }
    ~Functions()
    {
        // page->options cannot be read once the page is gone, so the pointer is copied first. The
        // form is not deleted with the page and has to be freed here, after it.
        QWidget* form = page->options;
        page.reset();
        delete form;
    }
    Ui::VelkorOptions& ui() { return page->options->ui; }

    // holder counts from 0 while the key names count from 1: holder 2 is pbFunc3 and
    // Velkor::Button3, and holder 16 belongs to DialButton3. function is the index of the action
    // in the holder's group, triggered as a menu choice would be.
    void assignKey(int holder, int function)
    {
        QActionGroup* g = page->keyGroups().at(holder);
        g->actions().at(function)->trigger();
    }
    void assignDial(int dial, int function)
    {
        page->knobGroups().at(dial)->actions().at(function)->trigger();
    }
    // One turn of the VFO dial and the next throttle tick.
    QStringList tune(int steps)
    {
        // Clearing first limits the result to this turn. Commands come before signals in the
        // returned list, whatever order they were made in.
        sent.clear();
        events.clear();
        page->onDial(Velkor::Dial0, steps);
        page->dds().tick();
        return sent + events;
    }
};

constexpr quint32 rx = 1;

TEST(VelkorFunctionsTest, AssignedKeyShowsItsCaptionAndSendsOnPressOnly)
{
    Functions f;
    f.assignKey(2, 1);
    QPushButton* b = f.ui().pbFunc3;
    EXPECT_EQ(b->text(), "BU");
    EXPECT_EQ(b->toolTip(), "Band Up");

    // Through the panel thread's signal, queued as from the reading thread.
    emit f.page->panel().button(Velkor::Button3, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sent, QStringList{cmd(BandUp, {rx})});
    EXPECT_TRUE(b->isChecked());
    emit f.page->panel().button(Velkor::Button3, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sent.size(), 1);
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(b->isCheckable());

    f.assignDial(2, 6);
    EXPECT_EQ(f.ui().pbDial2->text(), "FW");
    EXPECT_EQ(f.ui().pbDial2->toolTip(), "Filter Width");
}

TEST(VelkorFunctionsTest, EachKeyFunctionPressedOnce)
{
    struct Case { int function; QStringList sent; };
    const Case cases[] = {
        {1, {cmd(BandUp, {rx})}},
        {3, {cmd(ModeUp, {rx})}},
        {5, {cmd(Volume, {rx, 3})}},
        {6, {cmd(Volume, {rx, -3})}},
        {19, {cmd(PreampUp)}},
        {23, {cmd(ZoomUp, {rx})}},
        {25, {cmd(Mox, {rx, false})}},
        {26, {cmd(Tone, {rx, false})}},
        {27, {cmd(WideFilter)}},
        {28, {cmd(PowerChange)}},
        {41, {cmd(RxAnt)}},
    };
    for (const Case& c : cases) {
        Functions f;
        f.ui().sbVolumeStep->setValue(3);
        f.assignKey(0, c.function);
        f.page->onButton(Velkor::Button1, true);
        EXPECT_EQ(f.sent, c.sent) << "function " << c.function;
    }
    // The receiver functions are silent without receivers; the others still go out.
    for (int function : {25, 26, 27, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 52}) {
        Functions f;
        f.page->setChannels(0);
        // Function 31 toggles this box and would leave no trace in sent, so the box is compared as
        // well.
        const bool vfoB = f.ui().chbVfoB->isChecked();
        f.assignKey(0, function);
        f.page->Key1(true);
        EXPECT_TRUE(f.sent.isEmpty()) << "function " << function;
        EXPECT_EQ(f.ui().chbVfoB->isChecked(), vfoB);
    }
    {
        Functions f;
        f.page->setChannels(0);
        f.assignKey(0, 1);
        f.page->Key1(true);
        // Band Up still goes out without receivers; its receiver argument is then -1 as unsigned,
        // 4294967295.
        EXPECT_EQ(f.sent, QStringList{cmd(BandUp, {quint32(-1)})});
    }
    // The toggles.
    struct Toggle { int function; QCheckBox* (*box)(Ui::VelkorOptions&); };
    const Toggle toggles[] = {
        {29, [](Ui::VelkorOptions& u) { return u.chbUseIf; }},
        {31, [](Ui::VelkorOptions& u) { return u.chbVfoB; }},
        {35, [](Ui::VelkorOptions& u) { return u.chbUseIf_Rit; }},
        {61, [](Ui::VelkorOptions& u) { return u.chbAdaptive; }},
        {62, [](Ui::VelkorOptions& u) { return u.chbFine; }},
    };
    for (const Toggle& t : toggles) {
        Functions f;
        QCheckBox* box = t.box(f.ui());
        const bool before = box->isChecked();
        f.assignKey(16, t.function);
        f.page->onDialButton(Velkor::DialButton3, true);
        EXPECT_NE(box->isChecked(), before) << "function " << t.function;
    }
}

TEST(VelkorFunctionsTest, UnevenSlotMappingRunsTheListedFunctions)
{
    Functions f;
    // The number in the name is not the function number: slot 31 runs function 25, slot 2 function
    // 1 and slot 29 function 31.
    f.page->setFuncButton31();
    f.page->setFuncButton2();
    f.page->setFuncButton29(); // function 31: VFO B
    EXPECT_EQ(f.sent, (QStringList{cmd(Mox, {rx, false}), cmd(BandUp, {rx})}));
    EXPECT_TRUE(f.ui().chbVfoB->isChecked());
    f.sent.clear();
    f.page->setFuncDial11(4);
    EXPECT_EQ(f.sent, QStringList{cmd(CwSpeed, {rx, 4})});
}

TEST(VelkorFunctionsTest, DialFunctions)
{
    Functions f;
    f.ui().sbFilterWidthStep->setValue(50);
    f.assignDial(2, 6);
    f.page->onDial(Velkor::Dial2, -2);
    EXPECT_EQ(f.sent, QStringList{cmd(FilterWidth, {rx, -100})});

    f.ui().sbVolumeStep->setValue(5);
    f.assignDial(1, 1);
    // The main volume is held between -60 and 0. With a step of 5, -2 + 5 = 3 becomes 0, and -58 -
    // 5 = -63 becomes -60.
    f.manager.setMainVolume(-2.0);
    f.page->Enc1(1);
    EXPECT_DOUBLE_EQ(f.manager.mainVolume(), 0.0);
    f.manager.setMainVolume(-58.0);
    f.page->Enc1(-1);
    EXPECT_DOUBLE_EQ(f.manager.mainVolume(), -60.0);

    f.sent.clear();
    f.assignDial(3, 9);
    f.manager.setXit(rx, true);
    // A turn while locked is dropped, not saved up: after unlocking, the next turn of 2 sends 2
    // and not 4.
    f.manager.setLock(rx, true);
    f.page->Enc3(2);
    EXPECT_TRUE(f.sent.isEmpty());
    f.manager.setLock(rx, false);
    f.page->Enc3(2);
    EXPECT_EQ(f.sent, QStringList{cmd(XitFromIf, {rx, quint32(0), 2})});
}

TEST(VelkorFunctionsTest, ReceiverFunctions)
{
    Functions f;
    // Setting the channels again moves the selection back to RX 1, although the constructor had
    // chosen RX 2. The fourth reading shows the wrap from RX 3.
    f.page->setChannels(3);
    f.assignKey(0, 30);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        seen << f.ui().cbReceiver->currentText();
        f.page->Key1(true);
    }
    EXPECT_EQ(seen, (QStringList{"RX 1", "RX 2", "RX 3", "RX 1"}));

    Functions g;
    g.ui().cbReceiver->setCurrentIndex(0);
    // Function 52 moves to the next receiver and swaps the sound with it: the one left is muted,
    // the new one unmuted.
    g.manager.setMute(0, false);
    g.manager.setMute(1, true);
    g.assignKey(1, 52);
    g.page->Key2(true);
    EXPECT_EQ(g.ui().cbReceiver->currentIndex(), 1);
    EXPECT_TRUE(g.manager.mute(0));
    EXPECT_FALSE(g.manager.mute(1));
}

TEST(VelkorFunctionsTest, TurnedDialStaysPressedUntilFiftyMsAfterTheLastStep)
{
    Functions f;
    QPushButton* b = f.ui().pbDial3;
    QElapsedTimer since;
    f.page->Enc3(1);
    since.start();
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(f.page->options->dialTimers.at(3)->isActive());
    QElapsedTimer bound;
    bound.start();
    while (b->isChecked() && bound.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(b->isCheckable());
    EXPECT_GE(since.elapsed(), 45); // coarse timers may fire up to 5 % early
    f.page->options->unpressDial1(0); // ignored
    EXPECT_TRUE(f.ui().pbDial0->isHidden());
}

TEST(VelkorVfoDialTest, NormalStepsAreCoalescedPerTick)
{
    Functions f;
    EXPECT_EQ(f.tune(3), QStringList{cmd(VFO, {rx, quint32(0), 3})});
    f.sent.clear();
    // Two reports before one tick give the last one, 2, not their sum 4. Further down, 2 and 3
    // give 3, and the second tick has nothing left to send.
    f.page->Enc0(2);
    f.page->Enc0(2);
    f.page->dds().tick();
    EXPECT_EQ(f.sent, QStringList{cmd(VFO, {rx, quint32(0), 2})});
    f.sent.clear();
    f.page->Enc0(2);
    f.page->Enc0(3);
    f.page->dds().tick();
    f.page->dds().tick();
    EXPECT_EQ(f.sent, QStringList{cmd(VFO, {rx, quint32(0), 3})});

    // Only a throttle may deliver values.
    f.sent.clear();
    f.page->onDdsValue(QVariant(5));
    EXPECT_TRUE(f.sent.isEmpty());
}

TEST(VelkorVfoDialTest, FineStepsTakeTenDetents)
{
    Functions f;
    f.ui().chbFine->setChecked(true);
    // tune() ticks after each detent, so this also shows that detents add up across ticks until
    // the tenth completes a step.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(f.tune(1).isEmpty()) << i;
    EXPECT_EQ(f.tune(1), QStringList{cmd(VFO, {rx, quint32(0), 1})});
    EXPECT_EQ(f.tune(15), QStringList{cmd(VFO, {rx, quint32(0), 1})});
    // The dropped half step is gone: four more make no step.
    EXPECT_TRUE(f.tune(4).isEmpty());
}

TEST(VelkorVfoDialTest, AdaptiveStepsGrowWithFastTurning)
{
    ManualClock clock;
    ScopedClock scope(&clock);
    Functions f;
    f.ui().chbAdaptive->setChecked(true);
    f.ui().chbFine->setChecked(true); // adaptive wins
    // 1.0 * 0.995 + 1000 * 0.005 = 5.995, then 5.995 * 0.995 + 5 = 10.965.
    EXPECT_EQ(f.tune(30), QStringList{"tuneVfo 1 0 150"});
    clock.advance(100);
    EXPECT_EQ(f.tune(30), QStringList{"tuneVfo 1 0 300"});
    // The factor is cut to a whole number: 5 * 30 = 150, then 10 * 30 = 300. A pause of 150 ms,
    // unlike the 100 ms before, starts it again from 1.0, hence 150.
    clock.advance(150);
    EXPECT_EQ(f.tune(30), QStringList{"tuneVfo 1 0 150"});

    clock.advance(10);
    f.tune(30);
    for (int i = 0; i < 5; ++i) {
        clock.advance(10);
        f.tune(1);
    }
    clock.advance(10);
    // The sixth slow report starts again from 1.0.
    EXPECT_EQ(f.tune(1), QStringList{"tuneVfo 1 0 1"});

    int largest = 0;
    // The direction changes with each report, yet the factor keeps growing; starting over on a
    // reversal, it would not pass 5 * 40 = 200. It stops at 100, so the largest step is 4000.
    for (int i = 0; i < 2000; ++i) {
        clock.advance(5);
        const QStringList out = f.tune(i % 2 ? 40 : -40);
        ASSERT_EQ(out.size(), 1);
        largest = std::max(largest, std::abs(out.first().section(' ', 3).toInt()));
    }
    EXPECT_EQ(largest, 100 * 40);
}

TEST(VelkorVfoDialTest, TargetFollowsTheCheckBoxes)
{
    Functions f;
    // VFO B wins over the IF box. With B off the IF is tuned, or the RIT once that is on. Adaptive
    // mode reports through the manager's signal instead of a command, and a slow turn of 2 keeps
    // the factor at 1.
    f.ui().chbUseIf->setChecked(true);
    f.ui().chbVfoB->setChecked(true);
    EXPECT_EQ(f.tune(2), QStringList{cmd(VFO, {rx, quint32(1), 2})});
    f.ui().chbVfoB->setChecked(false);
    EXPECT_EQ(f.tune(2), QStringList{cmd(IF, {rx, 2})});
    f.manager.setRit(rx, true);
    EXPECT_EQ(f.tune(2), QStringList{cmd(RitFromIf, {rx, quint32(0), 2})});
    f.ui().chbAdaptive->setChecked(true);
    EXPECT_EQ(f.tune(2), QStringList{"tuneIF 1 2"});
}

} // namespace
