// Two receiver-window slots at the rate a drag in the panorama calls them, offscreen, each against
// a loop in the same run making only the same outward calls:
// - changedVfoA as the panorama emits it while VFO A moves within one band (scale, CAT/RPX state,
//   transmit oscillator, panorama memories, VFO announcements, instance sync);
// - changedBandFilter as an edge drag emits it (panorama edges, filter command, manager flag,
//   announcement, instance sync).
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

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Measures what a vtrReceiverWindow adds on top of the calls it makes to other objects when the
// panorama announces a new VFO or filter edge. Fixture holds the window with the manager, commands
// and options behind it, and one instance serves all four benchmarks. Each slot benchmark emits a
// panorama signal, while its partner makes the outward calls by hand on the same objects with the
// same series of values. RatioReporter divides the paired times after the runs, so a ratio near 1
// means the window adds little.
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
        panorama = window->findChild<Panorama*>();
        scale = window->findChild<Scale*>("ScaleVFOA");
    }

    SmallRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false};
    vtrCommand pageCommand{true, false};
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    // Has to stay below the commands, loader and options: members are destroyed in reverse order,
    // and the window was given pointers to them.
    std::unique_ptr<vtrReceiverWindow> window;
    Panorama* panorama = nullptr;
    Scale* scale = nullptr;
};

std::unique_ptr<Fixture> shared;

Fixture& fixture()
{
    return *shared;
}

// Gives both VFO loops the same sawtooth in steps of 10: i = 0 gives 14100000, i = 999 gives
// 14109990 and i = 1000 is back at 14100000. Successive values always differ, so no call repeats
// the last frequency.
double vfoAt(long i)
{
    return 14100000.0 + double(i % 1000) * 10.0;
}

void BM_ChangedVfoA(benchmark::State& state)
{
    Fixture& f = fixture();
    long i = 0;
    for (auto _ : state)
        emit f.panorama->changedVfoA(vfoAt(i++));
    state.SetItemsProcessed(state.iterations());
}

void BM_VfoAOutwardCalls(benchmark::State& state)
{
    Fixture& f = fixture();
    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    SyncControl* sync = SyncControl::instance();
    long i = 0;
    for (auto _ : state) {
        const double v = vfoAt(i++);
        f.scale->setFreq(v);
        rpx->setVfo(0, 0, qlonglong(v));
        // The frequency is taken back from the scale, so setFreq has to run before this.
        f.command.txOscFreq(0, double(f.scale->frequency()));
        // These panorama calls, and the sync calls below except setVfoA, carry the same constants
        // on every pass, so from the second pass on they show the cost of handing over an
        // unchanged value.
        f.panorama->setPanOffset(140.0f);
        f.panorama->setPanScale(80.0f);
        f.panorama->setZoomPos(0);
        f.panorama->setZoomScale(1.0f);
        sync->setVfoA(0, v);
        sync->setVfoB(0, 1800000.0);
        sync->setModulation(0, 4);
        sync->setTrxState(0, false);
        sync->setRitEnable(0, false);
        sync->setRitOffset(0, 0);
        sync->setFilter(0, 100, 2700);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ChangedBandFilter(benchmark::State& state)
{
    Fixture& f = fixture();
    long i = 0;
    for (auto _ : state) {
        // The upper edge climbs from 2000 to 2499 and starts again, so each emission brings a
        // changed filter. BM_BandFilterOutwardCalls uses the same formula, and the two must stay
        // alike.
        const double high = 2000.0 + double(i++ % 500);
        emit f.panorama->changedBandFilterA(100.0, high);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BandFilterOutwardCalls(benchmark::State& state)
{
    Fixture& f = fixture();
    SyncControl* sync = SyncControl::instance();
    long i = 0;
    for (auto _ : state) {
        const double high = 2000.0 + double(i++ % 500);
        f.panorama->setBandFilterAFreq(100.0, high, false);
        f.command.rxFilter(0, 0, 100.0, high);
        f.manager->setUserFilter(0, true);
        // high is always a whole number here, so the conversion to int loses nothing.
        sync->setFilter(0, 100, int(high));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ChangedVfoA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VfoAOutwardCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangedBandFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandFilterOutwardCalls)->Unit(benchmark::kMicrosecond);

class RatioReporter : public vtr::bench::MedianReporter
{
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\nCalls per second against the outward calls alone (baseline time / slot time), same run:\n");
        // The baseline's name comes before the slot's; swapping them would turn the ratio upside
        // down and make a slow slot look fast.
        ratio("  %-18s ratio %.2f (wanted >= 0.67)\n", "changedVfoA", "BM_VfoAOutwardCalls", "BM_ChangedVfoA");
        ratio("  %-18s ratio %.2f (wanted >= 0.67)\n", "changedBandFilter", "BM_BandFilterOutwardCalls", "BM_ChangedBandFilter");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    // The fixture creates widgets, which need an existing QApplication, so it cannot be built as a
    // plain global.
    shared = std::make_unique<Fixture>();
    RatioReporter reporter;
    const int result = vtr::bench::runInterleaved(argc, argv, 9, reporter);
    // Destroys the window while app still exists; as a global, shared would otherwise last until
    // after main.
    shared.reset();
    return result;
}
