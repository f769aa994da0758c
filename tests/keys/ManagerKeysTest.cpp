/*
 * Checks the traffic between Manager, KeyControl and KnobControl. Manager keeps RIT and XIT per
 * transceiver, pushes them to a KeyControl when it is attached and forwards later changes before
 * raising its own signal. The last test hands the manager to a plug-in, which reaches the same key
 * and knob objects through it.
 */
#include "FakeReceiver.h"
#include "KeyControl.h"
#include "KnobControl.h"
#include "Manager.h"
#include "plugin/KeyProbe.h"

#include <QPluginLoader>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vtr::test::FakeReceiver;

namespace {

// Logs the RIT and XIT signals of both objects into one list, so that a test can compare their
// order. The lambdas hold the bare pointer and have no context object: the list must outlive the
// last signal.
QStringList* recordRitXit(KeyControl& keys, Manager& manager, QStringList* names)
{
    QObject::connect(&keys, &KeyControl::ritChanged, [names] { names->append("keys rit"); });
    QObject::connect(&keys, &KeyControl::xitChanged, [names] { names->append("keys xit"); });
    QObject::connect(&manager, &DeviceManagerAbstract::ritChanged, [names](uint t, bool on) {
        names->append(QString("manager rit %1 %2").arg(t).arg(on));
    });
    QObject::connect(&manager, &DeviceManagerAbstract::xitChanged, [names](uint t, bool on) {
        names->append(QString("manager xit %1 %2").arg(t).arg(on));
    });
    return names;
}

} // namespace

TEST(ManagerKeys, RitAndXitArePushedAtSetKeyControl)
{
    {
        Manager manager;
        manager.setTranceivers(2);
        manager.setRit(1, true);
        manager.setXit(0, true);
        KeyControl keys;
        keys.setXit(1, true); // the manager's false replaces it
        QStringList names;
        // Connected after the setters above, so that the log holds just what the push raises.
        recordRitXit(keys, manager, &names);
        manager.setKeyControl(&keys);
        EXPECT_EQ(manager.getKeyControl(), &keys);
        // RIT then XIT of transceiver 0, then of 1; a signal only where a flag changes.
        EXPECT_EQ(names, QStringList({"keys xit", "keys rit", "keys xit"}));
        EXPECT_FALSE(keys.rit(0));
        EXPECT_TRUE(keys.xit(0));
        EXPECT_TRUE(keys.rit(1));
        EXPECT_FALSE(keys.xit(1));
    }
    {
        Manager manager; // one transceiver: the second's flags stay as they are
        KeyControl keys;
        keys.setRit(1, true);
        manager.setRit(0, true);
        manager.setKeyControl(&keys);
        EXPECT_TRUE(keys.rit(0));
        EXPECT_TRUE(keys.rit(1));
        manager.setKeyControl(nullptr);
        EXPECT_EQ(manager.getKeyControl(), nullptr);
        // After the detach the two hold different flags: false in the manager, still true in keys.
        manager.setRit(0, false); // nothing to forward to
        EXPECT_TRUE(keys.rit(0));
    }
}

TEST(ManagerKeys, ChangesAreForwardedBeforeTheManagerSignal)
{
    Manager manager;
    manager.setTranceivers(3);
    KeyControl keys;
    manager.setKeyControl(&keys);
    QStringList names;
    recordRitXit(keys, manager, &names);
    manager.setRit(1, true);
    manager.setRit(1, true); // no change
    manager.setXit(0, true);
    manager.setRit(2, true); // the dispatcher knows transceivers 0 and 1 only
    manager.setXit(5, true); // no such transceiver
    EXPECT_EQ(names, QStringList({"keys rit", "manager rit 1 1", "keys xit", "manager xit 0 1",
                                  "manager rit 2 1"}));
    EXPECT_TRUE(keys.rit(1));
    EXPECT_TRUE(keys.xit(0));
}

// A plug-in calls the program's objects that it got from the manager; the connections made here
// see their signals.
TEST(ManagerKeys, PluginDrivesTheProgramsObjects)
{
    QPluginLoader loader(QStringLiteral(KEY_PROBE_PLUGIN));
    QObject* object = loader.instance();
    ASSERT_NE(object, nullptr) << qPrintable(loader.errorString());
    KeyProbe* probe = qobject_cast<KeyProbe*>(object);
    ASSERT_NE(probe, nullptr);
    // Equal addresses show that plug-in and program share one copy of each class. With a second
    // copy, qobject_cast across the border would fail, since it compares meta-object addresses.
    EXPECT_EQ(probe->keyControlMetaObject(), &KeyControl::staticMetaObject);
    EXPECT_EQ(probe->knobControlMetaObject(), &KnobControl::staticMetaObject);

    Manager manager;
    manager.setTranceivers(2);
    KeyControl keys;
    KnobControl knob;
    knob.setCurrentStepId(2);
    manager.setKeyControl(&keys);
    manager.setKnobControl(&knob);
    EXPECT_EQ(manager.getKnobControl(), &knob);
    QStringList log;
    FakeReceiver receiver(&log, "r");
    keys.addReceiver(&receiver);
    QSignalSpy shift(&keys, &KeyControl::shiftChanged), rit(&keys, &KeyControl::ritChanged);
    QSignalSpy widths(&knob, &KnobControl::stepsSHIFTChanged);
    QSignalSpy step(&knob, &KnobControl::stepChanged);

    probe->drive(&manager);
    // The plug-in posts the key press as events, so R15(0) enters the log only once they are
    // delivered here; its direct calls have already raised their signals.
    QCoreApplication::processEvents();

    EXPECT_EQ(shift.count(), 1);
    EXPECT_EQ(rit.count(), 1);
    EXPECT_TRUE(keys.rit(1));
    ASSERT_EQ(widths.count(), 1);
    EXPECT_EQ(widths.at(0), QVariantList({1u, 20}));
    // switchStep() moves on from mode 2, set above, to 3.
    ASSERT_EQ(step.count(), 1);
    EXPECT_EQ(step.at(0).at(0).toInt(), 3);
    EXPECT_EQ(log, QStringList{"r:R15(0)"});
    // receiver was declared after keys and so is destroyed first; taking it out here keeps keys
    // from holding a dead pointer.
    keys.removeReceiver(&receiver);
}
