// The device manager tells instance sync of every mode change, whatever it makes of it.
#include "Manager.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "SyncRelay.h"

#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(ManagerSetMode, EveryModeChangeReachesInstanceSync)
{
    vtr::test::SyncRelay relay;
    ASSERT_TRUE(relay.start());
    SyncControl* sync = SyncControl::instance();
    sync->setReceivers(2);
    sync->options()->sbPort->setValue(relay.port());
    sync->options()->pbStart->setChecked(true);
    ASSERT_TRUE(relay.waitForRecords(1, 1)); // the state request

    // The receiver windows' frequencies at their start: the first tick sends both records, the
    // mode below included.
    for (int receiver = 0; receiver < 2; ++receiver) {
        sync->setVfoA(receiver, 7074000.0);
        sync->setVfoB(receiver, 7074000.0);
    }
    Manager manager;
    manager.setTranceivers(1);
    manager.setMode(1, 4); // a transceiver the manager does not have
    ASSERT_TRUE(relay.waitFor([&] {
        const QVector<eSyncDatagram> states = relay.states(1);
        return !states.isEmpty() && states.last().receiver == 1;
    }));
    EXPECT_EQ(relay.states(1).last().mode, 4);
    EXPECT_EQ(manager.mode(1), -1);
    const int sent = relay.states(1).size();

    // A mode without a sync code sends nothing; receiver 1 after it in the same tick shows where
    // receiver 0 would have gone.
    manager.setMode(0, 99);
    EXPECT_EQ(manager.mode(0), 0);
    manager.setMode(1, 9); // WFM
    ASSERT_TRUE(relay.waitFor([&] { return relay.states(1).size() > sent; }));
    EXPECT_EQ(relay.states(1).size(), sent + 1);
    EXPECT_EQ(relay.states(1).last().receiver, 1);
    EXPECT_EQ(relay.states(1).last().mode, 7);

    sync->options()->pbStart->setChecked(false);
    sync->setReceivers(1);
}
