// The selected device's receiver rings handed to a real skimmer control's items.
#include "ProgramAround.h"

#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"

#include <QTabWidget>

#include <memory>

using namespace loadertest;

TEST(DeviceControlSkimmer, ItemsGetTheSelectedDevicesRings)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "One");
    program.recording("device", "RecordingDevice", "Two");
    ProgramAround around;
    DeviceControl control(false, false, &around.managerLoader, nullptr, program.root());
    ASSERT_EQ(control.devices().size(), 2);
    DeviceAbstract* one = control.devices().at(0);
    DeviceAbstract* two = control.devices().at(1);
    // The cast drops the ring's type, so the checks compare bare addresses and also work against
    // nullptr.
    auto ring = [](SkimmerControlItem* item) { return static_cast<void*>(item->iqOutput().receiverBuffer()); };

    SkimmerControl skimmer;
    // Declared after skimmer, so the widget is destroyed before the control that points to it.
    std::unique_ptr<QTabWidget> tabs(skimmer.tabWidget); // the options page would own it
    ASSERT_EQ(skimmer.items.size(), 1);
    EXPECT_EQ(ring(skimmer.items.at(0)), nullptr);
    control.setSkimmerControl(&skimmer);
    // One item: receiver 0's ring; the device's receiver 1 has no item.
    EXPECT_EQ(ring(skimmer.items.at(0)), one->receiverBuffer(0));

    skimmer.setChannels(2);
    // The rings are handed over again now that there are two items; item 0 must still end up with
    // receiver 0's.
    control.setSkimmerControl(&skimmer);
    EXPECT_EQ(ring(skimmer.items.at(0)), one->receiverBuffer(0));
    EXPECT_EQ(ring(skimmer.items.at(1)), one->receiverBuffer(1));

    // No new setSkimmerControl call follows: changing the device alone has to move both items to
    // the new rings.
    control.setDevice(1);
    EXPECT_EQ(ring(skimmer.items.at(0)), two->receiverBuffer(0));
    EXPECT_EQ(ring(skimmer.items.at(1)), two->receiverBuffer(1));
    // Had both devices the same ring, the checks above would pass without any switch.
    EXPECT_NE(one->receiverBuffer(0), two->receiverBuffer(0));
}
