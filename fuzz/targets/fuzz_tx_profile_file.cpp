// A transmit profile file (".txp") loaded into the transmitter window: every control set from
// its key, missing or wrong keys giving the defaults. One window for the run, as the program has:
// reading sets every control, so nothing of an earlier input remains.
#include "FuzzEnv.h"
#include "Manager.h"
#include "Transmitter.h"

static Manager* g_manager = nullptr;
static Transmitter* g_window = nullptr;
static QString g_path;

static void readInput(const QByteArray& input)
{
    vtr::fuzz::writeFile(g_path, input);
    g_window->readProfileFile(g_path);
    vtr::fuzz::forgetSettingsFile(g_path);
}

static void build()
{
    g_manager = new Manager;
    g_window = new Transmitter(g_manager, 0);
    // What the window defers when it is built runs now, not during whichever input comes then.
    vtr::fuzz::runDeferredCalls();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    g_path = vtr::fuzz::root() + QStringLiteral("/profile.txp");
    build();
    vtr::fuzz::endInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = vtr::fuzz::bytes(data, size);
    readInput(input);
    if (vtr::fuzz::checkReuse()) {
        vtr::fuzz::settle();
        const vtr::fuzz::ObjectState kept = vtr::fuzz::stateOf(g_window);
        delete g_window;
        delete g_manager;
        build();
        readInput(input);
        vtr::fuzz::settle();
        vtr::fuzz::expectSameState(kept, vtr::fuzz::stateOf(g_window));
    }
    vtr::fuzz::endInput();
    return 0;
}
