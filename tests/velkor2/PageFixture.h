#pragma once

#include "PageHarness.h"

#include "KvAudioServer.h"
#include "TestBridge.h"
#include "TestEnv.h"
#include "Velkor2Control.h"
#include "vtrCommand.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace velkor2test {

// The page itself (linked, not loaded) over the scripted HID library with the program's manager
// and an audio server of its own.
struct PageFixture
{
    ScriptedHidApi api;
    ScopedHidApi scope{&api};
    TestManager manager;
    kv::vtr2::KvAudioServer server;
    vtr::test::TestBridge bridge;
    std::shared_ptr<vtrCommand> bus = std::make_shared<vtrCommand>();
    std::shared_ptr<HidScript> panel = api.addDevice(panelVendor, panelProduct);
    std::unique_ptr<Velkor2Control> page;

    PageFixture()
    {
        bridge.audioHub = &server;
        page = std::make_unique<Velkor2Control>(&manager, &bridge, bus);
    }
    Ui::Velkor2Options& ui() { return page->form(); }
    // Opens the panel at once (as the first retry tick does) and forgets what opening wrote.
    bool open()
    {
        ui().chbEnable->setChecked(true);
        QMetaObject::invokeMethod(page.get(), "retryOpen");
        if (!page->device().isOpen())
            return false;
        panel->clearWrites();
        return true;
    }
    bool play(std::initializer_list<QByteArray> reports)
    {
        for (const QByteArray& r : reports)
            panel->push(r);
        return readerPassed(*panel);
    }
};

} // namespace velkor2test
