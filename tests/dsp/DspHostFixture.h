#pragma once

#include "DspMarlet2DX.h"
#include "FunctionsMarlet2DX.h"
#include "Options.h"
#include "SignalAnalyzerManager.h"
#include "TestBridge.h"
#include "WorkerPool.h"
#include "voiceRecorder.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

namespace hosttest {

// An options page without parent, dropped with its device menu and action as the device object
// drops them (the action takes the menu widget with it).
struct OptionsPage
{
    ~OptionsPage()
    {
        QMenu* menu = page->deviceMenu();
        QWidgetAction* action = page->deviceMenuAction();
        delete page;
        delete menu;
        delete action;
    }
    Options* page = new Options(nullptr);
};

// A host of two receivers on a real options page, with a signal analyser and two voice recorders
// of its own, the way the device object sets it up. The options page shows 'rateIndex'.
struct HostFixture
{
    explicit HostFixture(int rateIndex, WorkerPool* ownPool = nullptr,
                         std::shared_ptr<FunctionsMarlet2DX> functions = nullptr)
    {
        options.ui.cbSampleRate->setCurrentIndex(rateIndex);
        bridge.pool = ownPool ? ownPool : WorkerPool::instance();
        bridge.analyzer = &analyzer;
        host = std::make_unique<DspMarlet2DX>(2, bridge.pool, &analyzer, &bridge, &options, std::move(functions));
        for (int i = 0; i < 2; ++i)
            host->voiceRecorders().push_back(std::make_shared<voiceRecorder>(i));
    }

    OptionsPage optionsPage;
    Options& options = *optionsPage.page;
    SignalAnalyzerManager analyzer;
    vtr::test::TestBridge bridge;
    std::unique_ptr<DspMarlet2DX> host;
};

} // namespace hosttest
