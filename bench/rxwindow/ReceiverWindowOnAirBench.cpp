// Two receiver-window tuning paths at a panel knob's and a panorama drag's rate, offscreen, each
// against a loop in the same run making only the same outward calls:
// - panelIF, one IF-knob step (alternately up and down) placing VFO A inside the span;
// - setRitValue as the panorama announces a dragged RIT offset.
#include "BenchSupport.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SmallRadio.h"
#include "SyncControl.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Times two tuning slots of a vtrReceiverWindow against hand-written loops and prints how close
// each slot comes to its loop. Fixture builds the manager, the command objects and the window,
// tunes to 14100000 and keeps pointers to the child widgets the loops drive. main creates one
// Fixture once the application exists, and the four benchmarks share it, so the frequency and RIT
// value left by one run are where the next begins. RatioReporter then pairs the results by
// benchmark name.
struct Fixture
{
    Fixture()
    {
        RpxManager::instance()->trxState()->setTrxCount(2);
        RpxManager::instance()->trxState()->setVfoLimits(0, 160000000);
        manager = new Manager;
        manager->setTranceivers(2);
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, 0u, nullptr);
        window->reinitGui(&functions);
        window->setVelkorCmd(&panel);
        // The children belong to the window, so these pointers are valid only while it lives.
        panorama = window->findChild<Panorama*>();
        scale = window->findChild<Scale*>("ScaleVFOA");
        ritBox = window->findChild<QSpinBox*>("SpinBoxRitOffset");
        panorama->sampleRate = 480000;
        panorama->setCenterFreq(14100000.0, false);
        panorama->setFilterAFreq(0.0, false);
        scale->setFreq(14100000.0);
        // Index 9 has to stay the one BM_PanelIFOutwardCalls reads from tuningSteps, or slot and
        // loop would tune by different steps.
        QMetaObject::invokeMethod(window.get(), "changedVfoStep", Qt::DirectConnection, Q_ARG(int, 9)); // 1 kHz
    }

    SmallRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false};
    vtrCommand pageCommand{true, false};
    vtrCommand panel{true, false};
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    // Declared after the command objects, loader and options it is given pointers to, so it is
    // destroyed while they still exist.
    std::unique_ptr<vtrReceiverWindow> window;
    Panorama* panorama = nullptr;
    Scale* scale = nullptr;
    QSpinBox* ritBox = nullptr;
};

std::unique_ptr<Fixture> shared;

Fixture& fixture()
{
    return *shared;
}

void BM_PanelIF(benchmark::State& state)
{
    Fixture& f = fixture();
    long i = 0;
    // As the panel's command object delivers a knob step.
    for (auto _ : state)
        emit f.panel.sPanelIF(0, (i++ & 1) ? -1 : 1);
    state.SetItemsProcessed(state.iterations());
}

// One knob step's placement: the scale, the centre and the offset inside the span.
void BM_PanelIFOutwardCalls(benchmark::State& state)
{
    Fixture& f = fixture();
    long i = 0;
    for (auto _ : state) {
        const double step = Panorama::tuningSteps[9] * 0.1;
        // The frequency is read back from the scale, so steps cancel in pairs: from 14100000 a 1
        // kHz step leads to 14101000 and then back.
        const double v = double(f.scale->frequency()) + ((i++ & 1) ? -step : step);
        f.panorama->stopMoveFreq();
        {
            // With its signals blocked, setting the scale cannot start slots connected to it,
            // which would add window work to the baseline.
            const QSignalBlocker blocker(f.scale);
            f.scale->setFreq(v);
        }
        f.panorama->setCenterFreq(f.panorama->centerFreq(), false);
        f.panorama->setFilterAFreq(v - f.panorama->centerFreq(), false);
    }
    state.SetItemsProcessed(state.iterations());
}

// The offset runs from 0 to 499 and starts again, so within a run no call repeats the previous
// value.
void BM_SetRitValue(benchmark::State& state)
{
    Fixture& f = fixture();
    long i = 0;
    for (auto _ : state)
        emit f.panorama->changedRitValue(int(i++ % 500));
    state.SetItemsProcessed(state.iterations());
}

void BM_RitOutwardCalls(benchmark::State& state)
{
    Fixture& f = fixture();
    SyncControl* sync = SyncControl::instance();
    long i = 0;
    for (auto _ : state) {
        const int v = int(i++ % 500);
        f.ritBox->setValue(v);
        f.manager->setRitOffset(0, 0);
        sync->setRitOffset(0, v);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PanelIF)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelIFOutwardCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRitValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RitOutwardCalls)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nCalls per second against the outward calls alone (baseline time / slot time), same run:\n");
        // The last two names must equal registered benchmarks. A loop at 2 us and a slot at 3 us
        // give 2 / 3, about 0.67.
        ratio("  %-18s ratio %.2f (wanted >= 0.67)\n", "panelIF", "BM_PanelIFOutwardCalls", "BM_PanelIF");
        ratio("  %-18s ratio %.2f (wanted >= 0.67)\n", "setRitValue", "BM_RitOutwardCalls", "BM_SetRitValue");
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    shared = std::make_unique<Fixture>();
    RatioReporter reporter;
    const int result = vtr::bench::runInterleaved(argc, argv, 9, reporter);
    // shared is a global and would otherwise outlive app, leaving widgets to be destroyed after
    // the application object.
    shared.reset();
    return result;
}
