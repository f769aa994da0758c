// A transmit profile file (".txp") loaded into the transmitter window: every control set from
// its key, missing or wrong keys giving the defaults. One window for the run, as the program has.
#include "FuzzEnv.h"
#include "Manager.h"
#include "Transmitter.h"

static Manager* g_manager = nullptr;
static Transmitter* g_window = nullptr;
static QString g_path;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    g_manager = new Manager;
    g_window = new Transmitter(g_manager, 0);
    g_path = vtr::fuzz::root() + QStringLiteral("/profile.txp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data, size));
    g_window->readProfileFile(g_path);
    vtr::fuzz::forgetSettingsFile(g_path);
    vtr::fuzz::endInput();
    return 0;
}
