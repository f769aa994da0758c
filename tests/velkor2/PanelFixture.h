#pragma once

#include "PanelScript.h"
#include "ScriptedHid.h"
#include "Velkor2.h"

#include <gtest/gtest.h>

#include <memory>

namespace velkor2test {

// One scripted panel and the panel object that talks to it.
class PanelTest : public ::testing::Test
{
protected:
    PanelTest() : panel(api.addDevice(panelVendor, panelProduct)) {}
    ~PanelTest() override { velkor.reset(); }

    QString path() const { return api.devices[0].info.path; }
    // Opens the panel and forgets what the opening wrote.
    void openQuietly()
    {
        ASSERT_TRUE(velkor->open(path()));
        panel->clearWrites();
    }

    ScriptedHidApi api;
    ScopedHidApi scoped{&api};
    std::shared_ptr<HidScript> panel;
    std::unique_ptr<Velkor2> velkor = std::make_unique<Velkor2>();
};

} // namespace velkor2test
