// A receiver window's group of the options file and of a profile file: whatever the file holds,
// reading it into a rebuilt window neither crashes nor hangs, and every table entry it fills stays
// within its range.
#include "FuzzEnv.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "SmallRadio.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"


#include <cmath>
#include <memory>

// Reaches the tables the reader fills.
struct ReceiverWindowTestAccess
{
    static void check(vtrReceiverWindow& w, SmallRadio& radio)
    {
        const auto bands = radio.amateurBands();
        FUZZ_CHECK(w.currentBand >= 0 && w.currentBand <= bands.size());
        for (int i = 0; i < w.bandCenterFreq.size(); ++i) {
            FUZZ_CHECK(std::isfinite(w.bandCenterFreq[i]));
            if (i < bands.size())
                FUZZ_CHECK(w.bandCenterFreq[i] >= bands[i].lower && w.bandCenterFreq[i] <= bands[i].upper);
        }
        for (float v : w.bandPanOffset)
            FUZZ_CHECK(v >= 0.0f && v <= 220.0f);
        for (float v : w.bandPanScale)
            FUZZ_CHECK(v >= 30.0f && v <= 200.0f);
        for (float v : w.bandZoomScale)
            FUZZ_CHECK(v >= 1.0f && v <= 32.0f);
        for (int v : w.bandMode)
            FUZZ_CHECK(v >= 0 && v < radio.modulations().size());
        for (int v : w.bandPreamp)
            FUZZ_CHECK(v >= 0 && v < radio.preampNames().size());
        FUZZ_CHECK(w.preamp >= 0 && w.preamp < radio.preampNames().size());
        for (int v : w.modSqlLevel)
            FUZZ_CHECK(v >= -140 && v <= 0);
        for (int v : w.modVfoStep)
            FUZZ_CHECK(v >= 0 && v <= 20);
        for (const auto& row : w.bandModeFilter)
            for (int v : row)
                FUZZ_CHECK(v >= 0 && v <= 9);
        for (const auto& row : w.bandModeRf)
            for (int v : row)
                FUZZ_CHECK(v >= w.sliderRf->minimum() && v <= w.sliderRf->maximum());
        for (const auto& row : w.bandModeFilterEdges)
            for (const auto& e : row)
                FUZZ_CHECK(std::isfinite(e.first) && std::isfinite(e.second));
        FUZZ_CHECK(std::isfinite(w.txPanOffset) && std::isfinite(w.txPanScale));
        FUZZ_CHECK(std::isfinite(w.rptrStateRead.vfoBFreq));
    }

    // The timers reading starts, stopped as the window was built: they would fire during a
    // later input.
    static void stopTimers(vtrReceiverWindow& w)
    {
        w.bandStackTimer->stop();
        w.guiUpdateTimer.stop();
    }
};

namespace {

struct Fixture
{
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    SmallRadio radio;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<vtrReceiverWindow> window;

    Fixture()
    {
        auto* manager = new Manager;
        manager->setTranceivers(2);
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        vtrReceiverWindow::settingsDelays.profileWait = 1;
        buildWindow();
    }

    void buildWindow()
    {
        window.reset();
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, 0, nullptr);
        window->reinitGui(&radio);
    }

    // Reads the file as the options file and as a profile, as the program reads both at start,
    // and runs the steps reading defers.
    void read(const QString& path, const QByteArray& text)
    {
        vtr::fuzz::writeFile(path, text);
        {
            vtr::fuzz::IniInput file(path);
            window->readSettings(file.settings());
            window->loadProfile(file.settings());
        }
        vtr::fuzz::runDeferredCalls();
        ReceiverWindowTestAccess::stopTimers(*window);
    }
};

Fixture* fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    fixture = new Fixture;
    vtr::fuzz::runDeferredCalls();
    ReceiverWindowTestAccess::stopTimers(*fixture->window);
    vtr::fuzz::endInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = vtr::fuzz::root() + "/receiver.ini";
    const QByteArray input = vtr::fuzz::bytes(data, size);
    fixture->read(path, input);
    ReceiverWindowTestAccess::check(*fixture->window, fixture->radio);
    if (vtr::fuzz::checkReuse()) {
        // Both after their layouts have run.
        vtr::fuzz::settle();
        const vtr::fuzz::ObjectState kept = vtr::fuzz::stateOf(fixture->window.get());
        fixture->buildWindow();
        vtr::fuzz::runDeferredCalls();
        fixture->read(path, input);
        vtr::fuzz::settle();
        vtr::fuzz::expectSameState(kept, vtr::fuzz::stateOf(fixture->window.get()));
    }
    vtr::fuzz::endInput();
    return 0;
}
