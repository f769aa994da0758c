/*
 * Drives Velkor2Command with button presses and knob turns and compares what comes out with exact
 * text logs. Mapping wires a manager, a vtrCommand and the object under test together and records
 * commands in one list and signals in another. A typical test assigns a function to a button or
 * dial, empties the logs, calls execute() or knob() and compares both lists.
 * MixerControl::instance() is shared by the tests, so its mode carries over from one to the next.
 * Tests of adaptive tuning install a manual clock, because the result depends on the time between
 * turns.
 */
#include "Velkor2Command.h"

#include "Manager.h"
#include "ManualClock.h"
#include "MixerControl.h"
#include "vtrCommand.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include "PackedCommandText.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

using vtr::test::cmd;
using vtr::test::describe;
using vtr::test::ManualClock;
using vtr::test::ScopedClock;

namespace {


// Receiver 1 rather than 0, so a command that ignored the current receiver and used index 0 would
// not match the expected text.
constexpr quint32 rx = 1;

// The program's manager with two transceivers, the plug-in's command object and the mapping;
// every command sent, every manager signal and every own signal is logged in order.
struct Mapping
{
    // Declared before v, so that v, which is given a pointer to it, is destroyed first.
    Manager manager;
    std::shared_ptr<vtrCommand> command = std::make_shared<vtrCommand>();
    std::unique_ptr<Velkor2Command> v;
    // Two separate lists: each keeps its own order, but the order between a command and a signal
    // is not recorded.
    QStringList sent;
    QStringList events;

    Mapping()
    {
        manager.setTranceivers(2);
        manager.mixerControl = MixerControl::instance();
        v = std::make_unique<Velkor2Command>(&manager, command);
        // The variant carries a list. describe() turns it into text that is compared with what
        // cmd() builds for the expected side.
        QObject::connect(command.get(), &vtrCommand::sCommand,
            [this](const QVariant& c) { sent << describe(c.toList()); });
        Velkor2Command* own = v.get();
        logAs(own, &Velkor2Command::swapDdsIF, "swapDdsIF");
        logAs(own, &Velkor2Command::switchReceiver, "switchReceiver");
        logAs(own, &Velkor2Command::switchChannel, "switchChannel");
        logAs(own, &Velkor2Command::switchTuneRitIF, "switchTuneRitIF");
        logAs(own, &Velkor2Command::switchAdaptiveTune, "switchAdaptiveTune");
        logAs(own, &Velkor2Command::switchFineTune, "switchFineTune");
        // logAs() deduces Sender from both the object and the signal pointer. The signals belong
        // to the base class, so passing a Manager pointer directly would give two different types
        // and fail to compile.
        DeviceManagerAbstract* m = &manager;
        logAs(m, &DeviceManagerAbstract::switchedApf, "switchedApf");
        logAs(m, &DeviceManagerAbstract::mixerVfoMode, "mixerVfoMode");
        logAs(m, &DeviceManagerAbstract::switchRx2Enable, "switchRx2Enable");
        logAs(m, &DeviceManagerAbstract::switchNF, "switchNF");
        logAs(m, &DeviceManagerAbstract::vfoaToVfob, "vfoaToVfob");
        logAs(m, &DeviceManagerAbstract::vfobToVfoa, "vfobToVfoa");
        logAs(m, &DeviceManagerAbstract::vfoaSwapVfob, "vfoaSwapVfob");
        logAs(m, &DeviceManagerAbstract::lockChanged, "lock");
        logAs(m, &DeviceManagerAbstract::voxChanged, "vox");
        logAs(m, &DeviceManagerAbstract::muteChanged, "mute");
        logAs(m, &DeviceManagerAbstract::mainVolumeChanged, "mainVolume");
        logAs(m, &DeviceManagerAbstract::panelTuneIF, "panelTuneIF");
        logAs(m, &DeviceManagerAbstract::panelTuneVfo, "panelTuneVfo");
        // The mixer outlives this fixture. Naming own as the context object ends the connection
        // when v is destroyed; without it the lambda would later run with a dangling this.
        QObject::connect(MixerControl::instance(), &MixerControl::modeChanged, own, [this] {
            events << QString("mixerMode %1").arg(int(MixerControl::instance()->mode()));
        });

        // The steps all differ, so an expected product shows which step was used: 8 from two
        // detents can only come from the step of 4, and -10 from minus two only from the step of
        // 5.
        v->setCurrentReceiver(int(rx));
        v->setVolumeStep(3);
        v->setMicGainStep(4);
        v->setSquelchStep(5);
        v->setFilterLowStep(60);
        v->setFilterHighStep(70);
        v->setFilterWidthStep(80);
        v->setFilterShiftStep(90);
        v->setDriveStep(2);
        v->setAgcStep(7);
    }

    // Logs each emission as its name followed by its arguments.
    template <typename Sender, typename... Args>
    void logAs(Sender* sender, void (Sender::*signal)(Args...), const char* name)
    {
        // Args comes from the signal's signature, and the fold expression turns each argument into
        // text through QVariant. A lock signal carrying 1 and true becomes "lock 1 true"; a signal
        // without arguments leaves just its name, in which case the pack is empty.
        QObject::connect(sender, signal, [this, name]([[maybe_unused]] Args... args) {
            QStringList text{QString::fromLatin1(name)};
            (text.append(QVariant::fromValue(args).toString()), ...);
            events << text.join(' ');
        });
    }

    // Call this after the setup and before the action under test, since the setup can emit logged
    // signals of its own.
    void clear()
    {
        sent.clear();
        events.clear();
    }
};

// One expected result of a single press. An empty list is a check too: nothing may appear there.
struct KeyRow
{
    int function;
    QStringList sent;
    QStringList events;
};

} // namespace

TEST(Velkor2Command, EveryKeyFunctionActsOncePerPress)
{
    // The 3 and -3 in rows 5 and 6 equal the volume step set in Mapping. Rows 42 and 59 expect
    // true because both states start switched off.
    const KeyRow rows[] = {
        {0, {}, {}},
        {1, {cmd(110, {rx})}, {}},
        {2, {cmd(111, {rx})}, {}},
        {3, {cmd(112, {rx})}, {}},
        {4, {cmd(113, {rx})}, {}},
        {5, {cmd(125, {rx, 3})}, {}},
        {6, {cmd(125, {rx, -3})}, {}},
        {7, {cmd(136, {rx})}, {}},
        {8, {cmd(138, {rx})}, {}},
        {9, {cmd(139, {rx})}, {}},
        {10, {cmd(140, {rx})}, {}},
        {11, {cmd(141, {rx})}, {}},
        {12, {cmd(142, {rx})}, {}},
        {13, {cmd(114, {rx})}, {}},
        {14, {cmd(115, {rx})}, {}},
        {15, {cmd(128, {rx})}, {}},
        {16, {cmd(137, {rx})}, {}},
        {17, {cmd(116, {rx})}, {}},
        {18, {cmd(117, {rx})}, {}},
        {19, {cmd(118)}, {}},
        {20, {cmd(119)}, {}},
        {21, {cmd(120, {rx})}, {}},
        {22, {cmd(121, {rx})}, {}},
        {23, {cmd(122, {rx})}, {}},
        {24, {cmd(123, {rx})}, {}},
        {25, {cmd(146, {rx, false})}, {}},
        {26, {cmd(147, {rx, false})}, {}},
        {27, {cmd(148)}, {}},
        {28, {cmd(124)}, {}},
        {29, {}, {"swapDdsIF"}},
        {30, {}, {"switchReceiver"}},
        {31, {}, {"switchChannel"}},
        {32, {cmd(145, {rx, false})}, {}},
        {33, {cmd(149, {rx, quint32(0)})}, {}},
        {34, {cmd(152, {rx, quint32(0)})}, {}},
        {35, {}, {"switchTuneRitIF"}},
        {36, {cmd(153, {rx, quint32(0)})}, {}},
        {37, {cmd(156, {rx, quint32(0)})}, {}},
        {38, {cmd(157, {rx})}, {}},
        {39, {cmd(158, {rx})}, {}},
        {40, {cmd(159, {rx})}, {}},
        {41, {cmd(189)}, {}},
        {42, {}, {"lock 1 true"}},
        {43, {}, {"vfoaToVfob 1"}},
        {44, {}, {"vfobToVfoa 1"}},
        {45, {}, {"vfoaSwapVfob 1"}},
        {46, {}, {"switchedApf 1"}},
        {47, {}, {"mixerMode 0"}},
        {48, {}, {"mixerMode 1"}},
        {49, {}, {"mixerMode 2"}},
        {50, {}, {"mixerMode 3"}},
        {51, {}, {"mixerMode 4"}},
        {53, {}, {"switchRx2Enable"}},
        {54, {}, {"mixerVfoMode 1 0"}},
        {55, {}, {"mixerVfoMode 1 1"}},
        {56, {}, {"mixerVfoMode 1 2"}},
        {57, {}, {"mixerVfoMode 1 3"}},
        {58, {}, {"mixerVfoMode 1 4"}},
        {59, {}, {"vox 1 true"}},
        {60, {}, {"switchNF 1"}},
        {61, {}, {"switchAdaptiveTune"}},
        {62, {}, {"switchFineTune"}},
    };
    Mapping m;
    int rowCount = 0;
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.function);
        ++rowCount;
        // The mixer starts from another mode, so a change shows.
        MixerControl::instance()->setMode(MixerControl::MixerMode(row.function == 47 ? 4 : 0));
        // The remainder keeps the index within the available buttons. Functions therefore share
        // buttons, and each later assignment must fully replace the earlier one.
        const int button = row.function % Velkor2Command::keyCount;
        m.v->setButtonFunction(button, row.function);
        // Must follow setMode() above, whose own mixerMode event would otherwise be counted as a
        // result of the press.
        m.clear();
        // A release must do nothing, so that a full press and release acts once.
        m.v->execute(button, false);
        EXPECT_TRUE(m.sent.isEmpty());
        EXPECT_TRUE(m.events.isEmpty());
        m.v->execute(button, true);
        EXPECT_EQ(m.sent, row.sent);
        EXPECT_EQ(m.events, row.events);
        EXPECT_EQ(m.v->buttonFunction(button), row.function);
    }
    EXPECT_EQ(rowCount, 62); // all but 52, which has a test of its own

    // The toggles read the state back: a second press switches off again.
    m.v->setButtonFunction(0, 42);
    m.v->setButtonFunction(1, 59);
    m.clear();
    m.v->execute(0, true);
    m.v->execute(1, true);
    // The table loop left lock and vox on in this same Mapping, so these presses are the second
    // ones.
    EXPECT_EQ(m.events, (QStringList{"lock 1 false", "vox 1 false"}));
    EXPECT_FALSE(m.manager.lock(rx));
    // Receiver 0 was not the current one, so its lock must be untouched by the toggles.
    EXPECT_FALSE(m.manager.lock(0));
}

TEST(Velkor2Command, EveryDialFunctionScalesByItsStep)
{
    // Functions 2 to 8 and 10 send detents times step, for example 3 * 90 = 270 for function 7.
    // Functions 11 to 13 pass the detents on unscaled, and 0 and 9 do nothing. Function 1 changes
    // the manager's volume instead of sending a command.
    const struct
    {
        int function;
        int steps;
        QStringList sent;
        QStringList events;
    } rows[] = {
        {0, 2, {}, {}},
        {1, -2, {}, {"mainVolume -26"}}, // -20 + (-2 * 3)
        {2, 2, {cmd(127, {rx, 8})}, {}},
        {3, -2, {cmd(129, {rx, -10})}, {}},
        {4, 2, {cmd(130, {rx, 120})}, {}},
        {5, 2, {cmd(131, {rx, 140})}, {}},
        {6, -1, {cmd(132, {rx, -80})}, {}},
        {7, 3, {cmd(133, {rx, 270})}, {}},
        {8, 2, {cmd(134, {rx, 4})}, {}},
        {9, 5, {}, {}},
        {10, -3, {cmd(126, {rx, -21})}, {}},
        {11, 4, {cmd(144, {rx, 4})}, {}},
        {12, -6, {cmd(150, {rx, quint32(0), -6})}, {}},
        {13, 6, {cmd(154, {rx, quint32(0), 6})}, {}},
    };
    Mapping m;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        // Each row starts from -20, and clear() below drops any event this causes.
        m.manager.setMainVolume(-20.0);
        const int dial = row.function % Velkor2Command::dialCount;
        m.v->setDialFunction(dial, row.function);
        EXPECT_EQ(m.v->dialFunction(dial), row.function);
        m.clear();
        // Knob 0 is the main dial, which has no assignable function here, so dial index n is
        // turned through knob id n + 1.
        m.v->knob(dial + 1, row.steps);
        EXPECT_EQ(m.sent, row.sent);
        EXPECT_EQ(m.events, row.events);
    }
}

TEST(Velkor2Command, VolumeDialClampsToTheMainVolumeRange)
{
    Mapping m;
    m.v->setVolumeStep(1);
    m.v->setDialFunction(2, 1);
    // Three detents down would give -61, one below the lower limit of -60.
    m.manager.setMainVolume(-58.0);
    m.v->knob(3, -3);
    EXPECT_DOUBLE_EQ(m.manager.mainVolume(), -60.0);
    m.manager.setMainVolume(-1.0);
    // Five detents up would give 4, which is held at the upper limit of 0.
    m.v->knob(3, 5);
    EXPECT_DOUBLE_EQ(m.manager.mainVolume(), 0.0);
}

TEST(Velkor2Command, SwitchReceiverAndMuteFormerLeavesOnlyTheNewReceiverAudible)
{
    Mapping m;
    m.v->setCurrentReceiver(0);
    // The page moves its selector to the next receiver, which sets the current receiver.
    int selected = 0;
    // Sender and receiver live on the same thread, so this runs inside the emission. The current
    // receiver has already changed when the signal returns, which is how the command object can
    // mute the former one and unmute the new one in the same press.
    QObject::connect(m.v.get(), &Velkor2Command::switchReceiver, m.v.get(), [&] {
        selected = (selected + 1) % int(m.manager.tranceivers());
        m.v->setCurrentReceiver(selected);
    });
    // Receiver 1 starts muted, so that unmuting it on arrival is a visible change.
    m.manager.setMute(1, true);
    m.v->setButtonFunction(4, 52);
    m.clear();
    m.v->execute(4, true);
    EXPECT_TRUE(m.sent.isEmpty());
    EXPECT_EQ(m.events, (QStringList{"switchReceiver", "mute 0 true", "mute 1 false"}));
    EXPECT_TRUE(m.manager.mute(0));
    EXPECT_FALSE(m.manager.mute(1));
    // And back: now transceiver 1 is muted.
    m.v->execute(4, true);
    EXPECT_FALSE(m.manager.mute(0));
    EXPECT_TRUE(m.manager.mute(1));
}

TEST(Velkor2Command, AssignmentRefusesFunctionsOutsideTheTables)
{
    Mapping m;
    EXPECT_EQ(m.v->dialFunction(1), 0);
    EXPECT_EQ(m.v->buttonFunction(3), 0);
    m.v->setButtonFunction(3, 1);
    // The valid functions are 0 to 62. A refused value must leave the earlier assignment in place,
    // which is checked through the getter and again by a press.
    EXPECT_THROW(m.v->setButtonFunction(3, 63), std::out_of_range);
    EXPECT_THROW(m.v->setButtonFunction(3, -1), std::out_of_range);
    EXPECT_EQ(m.v->buttonFunction(3), 1);
    m.clear();
    m.v->execute(3, true);
    EXPECT_EQ(m.sent, (QStringList{cmd(110, {rx})}));
    m.v->setButtonFunction(3, 62);
    EXPECT_EQ(m.v->buttonFunction(3), 62);
    m.clear();
    m.v->execute(3, true);
    EXPECT_EQ(m.events, (QStringList{"switchFineTune"}));

    m.v->setDialFunction(1, 11);
    // Dial functions run from 0 to 13. Here too the earlier assignment survives, and knob id 2
    // still turns dial 1 with function 11.
    EXPECT_THROW(m.v->setDialFunction(1, 14), std::out_of_range);
    EXPECT_THROW(m.v->setDialFunction(1, -1), std::out_of_range);
    EXPECT_EQ(m.v->dialFunction(1), 11);
    m.clear();
    m.v->knob(2, 1);
    EXPECT_EQ(m.sent, (QStringList{cmd(144, {rx, 1})}));
}

// Neither can reach an empty function object: that would throw out of a slot.
TEST(Velkor2Command, UnassignedButtonsAndUnknownDialsDoNothing)
{
    Mapping m;
    m.clear();
    for (int button : {-1, 18, 1000})
        EXPECT_NO_THROW(m.v->execute(button, true));
    // For the smallest int, computing id - 1 before checking the range would overflow.
    for (int id : {-1, 4, 99, std::numeric_limits<int>::min()})
        EXPECT_NO_THROW(m.v->knob(id, 3));
    // Every button still has the default function 0, so presses on valid indexes must be silent as
    // well.
    for (int button = 0; button < Velkor2Command::keyCount; ++button)
        m.v->execute(button, true);
    EXPECT_TRUE(m.sent.isEmpty());
    EXPECT_TRUE(m.events.isEmpty());
    // A negative receiver is ignored: the command below still carries receiver 1.
    m.v->setCurrentReceiver(-1);
    m.v->setButtonFunction(0, 1);
    m.v->execute(0, true);
    EXPECT_EQ(m.sent, (QStringList{cmd(110, {rx})}));
}

TEST(Velkor2Command, FineModeGathersTenthsOfADetent)
{
    Mapping m;
    m.v->setFine(true);
    for (int i = 0; i < 3; ++i)
        m.v->knob(0, 3);
    // Each detent counts a tenth, so three turns of 3 gather 0.9, still short of a whole step. The
    // fourth reaches 1.2 and sends 1.
    EXPECT_TRUE(m.sent.isEmpty());
    m.v->knob(0, 3);
    EXPECT_EQ(m.sent, (QStringList{cmd(143, {rx, quint32(0), 1})}));
    m.clear();
    // Fifteen detents back make -1.5, and only the whole part, -1, is sent.
    m.v->knob(0, -15); // the 0.2 left over before was dropped
    EXPECT_EQ(m.sent, (QStringList{cmd(143, {rx, quint32(0), -1})}));

    // With adaptive set as well, the fine stage is skipped.
    ManualClock clock;
    ScopedClock scoped(&clock);
    // The three detents now come out at once as 3 instead of being gathered as 0.3, and they leave
    // through the manager's signal rather than as a command.
    m.v->setAdaptive(true);
    m.clear();
    m.v->knob(0, 3);
    EXPECT_TRUE(m.sent.isEmpty());
    EXPECT_EQ(m.events, (QStringList{"panelTuneVfo 1 0 3"}));
}

TEST(Velkor2Command, MainDialRoutesToVfoIfRitOrXit)
{
    Mapping m;
    m.v->knob(0, 2);
    // The second argument of command 143 names the VFO: 0 before this call, 1 after it.
    m.v->onEnableVFOB(true);
    m.v->knob(0, -2);
    m.v->onTuneIF(true);
    m.v->knob(0, 4); // IF: RIT and XIT routes are off
    EXPECT_EQ(m.sent, (QStringList{cmd(143, {rx, quint32(0), 2}), cmd(143, {rx, quint32(1), -2}),
                                   cmd(135, {rx, 4})}));

    // These calls only allow the RIT and XIT routes. Each route is taken only while the manager
    // also reports RIT or XIT as on for the receiver.
    m.v->onTuneIFasRIT(true);
    m.v->onTuneIFasXIT(true);
    m.clear();
    m.v->knob(0, 4); // RIT off: still the IF
    m.manager.setRit(rx, true);
    m.manager.setXit(rx, true);
    // VFO B is still enabled from above, yet the RIT and XIT commands carry 0 as their second
    // argument.
    m.v->knob(0, 5); // both on: RIT wins
    m.manager.setRit(rx, false);
    m.v->knob(0, 6); // XIT
    m.manager.setLock(rx, true);
    m.v->knob(0, 7); // XIT with the lock on: nothing, not even the IF
    EXPECT_EQ(m.sent, (QStringList{cmd(135, {rx, 4}), cmd(151, {rx, quint32(0), 5}),
                                   cmd(155, {rx, quint32(0), 6})}));

    // Adaptive IF goes out on the manager.
    ManualClock clock;
    ScopedClock scoped(&clock);
    // With RIT and XIT both off, the dial falls back to the IF, although both routes remain
    // allowed.
    m.manager.setXit(rx, false);
    m.v->setAdaptive(true);
    m.clear();
    // The lock set above is still on and does not stop this route. The value is 30 detents times a
    // speed of 5.
    m.v->knob(0, 30);
    EXPECT_TRUE(m.sent.isEmpty());
    EXPECT_EQ(m.events, (QStringList{"panelTuneIF 1 150"}));
}

TEST(Velkor2Command, AdaptivePathsMeasureByClassOrByDetents)
{
    // The clock is installed before Mapping is built and, by reverse order of destruction, removed
    // only after Mapping is gone. Time moves only through advance().
    ManualClock clock;
    ScopedClock scoped(&clock);
    Mapping m;
    m.v->setAdaptive(true);
    // The speed is cut to a whole number before multiplying: 5.995 becomes 5, giving 30 * 5 = 150,
    // while 1.145 on path B becomes 1 and leaves 30.
    m.v->knob(0, 30); // path A: class 1000, speed 5.995
    m.v->onEnableVFOB(true);
    m.v->knob(0, 30); // path B: 30 itself, speed 1.145
    EXPECT_EQ(m.events, (QStringList{"panelTuneVfo 1 0 150", "panelTuneVfo 1 1 30"}));

    // Path B at speed 40.005, then slow turns 100 ms apart; path A's state is its own.
    clock.advance(200);
    m.clear();
    // The speed is measured from the size of the turn, and the sign passes into the product: -7802
    // * 40 = -312080.
    m.v->knob(0, -7802);
    for (int i = 0; i < 6; ++i) {
        clock.advance(100);
        // With a single detent the logged value is the whole part of the speed itself. It sinks
        // gradually through 36, 32, 29, 26 and 24, and the sixth slow turn drops straight to 1.
        m.v->knob(0, 1);
    }
    EXPECT_EQ(m.events,
        (QStringList{QString("panelTuneVfo 1 1 %1").arg(-7802 * 40), "panelTuneVfo 1 1 36",
                     "panelTuneVfo 1 1 32", "panelTuneVfo 1 1 29", "panelTuneVfo 1 1 26",
                     "panelTuneVfo 1 1 24", "panelTuneVfo 1 1 1"}));
    EXPECT_TRUE(m.sent.isEmpty());
}

// The page and the plug-in connect by signature: the signals and slots keep their order.
TEST(Velkor2Command, SignalsAndSlotsInTheirOrder)
{
    const QMetaObject& meta = Velkor2Command::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset() leaves out the methods inherited from QObject. Qt's meta-object
    // lists signals before the other methods, each group in declaration order, so moving a
    // declaration changes this list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    // Normalized signatures contain no spaces, so a space can separate them. Each literal except
    // the last must end in one, or two signatures would run together.
    const QStringList expected = QString(
        "swapDdsIF() switchReceiver() switchChannel() switchTuneRitIF() switchAdaptiveTune() "
        "switchFineTune() execute(int,bool) knob(int,int) onTuneIF(bool) onTuneIFasRIT(bool) "
        "onTuneIFasXIT(bool) onEnableVFOB(bool) setCurrentReceiver(int) setVolumeStep(int) "
        "setMicGainStep(int) setSquelchStep(int) setFilterLowStep(int) setFilterHighStep(int) "
        "setFilterWidthStep(int) setFilterShiftStep(int) setDriveStep(int) setAgcStep(int) "
        "setFine(bool) setAdaptive(bool) onBandUp() onBandDown() onModeUp() onModeDown() "
        "onFilterUp() onFilterDown() onStepUp() onStepDown() onAgcModeUp() onAgcModeDown() "
        "onVolumeUp() onVolumeDown() onPreampUp() onPreampDown() onPanoramaZoomUp() "
        "onPanoramaZoomDown() onSwitchPower() onSwitchMute() onSwitchBinaural() "
        "onSwitchNoiseReduction() onSwitchAudioPeakFilter() onSwitchAutoNotch() "
        "onSwitchNoiseBlanker1() onSwitchNoiseBlanker2() onSwitchNotchFilters() onSwitchSquelch() "
        "onPowerAmplifier() onSwitchTuneMode() onSwitchReceiver() onSwitchSubRxTune() "
        "onSwitchSubRX() onSwitchTX() onSwitchTune() onSwitchFilterHF() onSwitchRIT() "
        "onSwitchXIT() onSwitchSplit() onResetRIT() onResetXIT() onSwitchTuneRitIF() "
        "onSwitchVoicePlayTX() onSwitchVoiceRecord() onSwitchRxAnt() onSwitchLock() "
        "onSetVFOA2VFOB() onSetVFOB2VFOA() onSwapAB() onVolumeModeDefault() "
        "onVolumeModeOnlyReceiver1() onVolumeModeOnlyReceiver2() onVolumeModeRx1LeftRx2Right() "
        "onVolumeModeRx1RightRx2Left() onSwitchActiveReceiver() onSwitchReceiver2() "
        "onAudioMixerModeDefault() onAudioMixerModeOnlyA() onAudioMixerModeOnlyB() "
        "onAudioMixerModeLeftARightB() onAudioMixerModeRightALeftB() onSwitchVox() "
        "onSwitchAdaptiveTune() onSwitchFineTune() onMainVolume(int) onMicrophoneGain(int) "
        "onSquelchLevel(int) onFilterLow(int) onFilterHigh(int) onFilterWidth(int) "
        "onFilterShift(int) onDrive(int) onTuneOffset(int) onReceiverAgcGain(int) onCwSpeed(int) "
        "onRitOffset(int) onXitOffset(int)")
        .split(' ');
    EXPECT_EQ(methods, expected);
    // Private slots can still be found by signature through the meta-object; only direct calls
    // from C++ are closed off.
    EXPECT_EQ(meta.method(meta.indexOfMethod("onBandUp()")).access(), QMetaMethod::Private);
    EXPECT_EQ(meta.method(meta.indexOfMethod("knob(int,int)")).access(), QMetaMethod::Public);
}
