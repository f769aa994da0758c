// The TS-480 CAT command stream of a client, cut at random points as a serial line delivers it.
// The first input bytes choose the cuts; the rest is the stream.
#include "Control.h"
#include "CwKeyControlAbstract.h"
#include "FuzzEnv.h"
#include "MemoryPort.h"
#include "vtrCommand.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The program's key control: takes the transmit requests of TX/RX and does nothing.
class IdleKey : public CwKeyControlAbstract
{
public:
    void setKey(uint, uint, bool) override {}
    void setPaddles(uint, uint, bool, bool) override {}
    void setTrx(uint, uint, bool) override {}
};

// One channel for the run, as the plug-in keeps it: building one lists the serial ports, far
// slower than the commands themselves. Each input starts with the reader emptied, as an open does.
struct Channel
{
    IdleKey key;
    vtrCommand plugin;
    vtrCommand program;
    Control* control[2] = {nullptr, nullptr};
};
Channel* g_channel = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    g_channel = new Channel;
    QObject::connect(&g_channel->plugin, &vtrCommand::sCommand, &g_channel->program, &vtrCommand::setCommand);
    QObject::connect(&g_channel->program, &vtrCommand::sCommand, &g_channel->plugin, &vtrCommand::setCommand);
    g_channel->program.setCWKeyObject(&g_channel->key);
    for (unsigned c = 0; c < 2; ++c)
        g_channel->control[c] = new Control(c, &g_channel->plugin, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const unsigned channel = in.ConsumeIntegralInRange<unsigned>(0, 1);
    std::vector<std::size_t> cuts;
    for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n)
        cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 64));
    const std::string stream = in.ConsumeRemainingBytesAsString();

    Control& control = *g_channel->control[channel];
    vtr::fuzz::MemoryPort port;
    control.resetReader();

    QByteArray written;
    std::size_t at = 0, cut = 0;
    while (at < stream.size()) {
        const std::size_t piece = cuts.empty() ? stream.size() : cuts[cut++ % cuts.size()];
        const std::size_t n = std::min(piece, stream.size() - at);
        port.feed(QByteArray(stream.data() + at, int(n)));
        at += n;
        control.readCommands(&port);
        written += port.takeWritten();
        control.tick();
    }
    // Every answer is a whole command: letters, digits and signs, closed by ";".
    FUZZ_CHECK(written.isEmpty() || written.endsWith(';'));
    for (char c : written)
        FUZZ_CHECK(c >= ' ' && c <= '~');
    FUZZ_CHECK(port.bytesAvailable() == 0);
    vtr::fuzz::settle();
    return 0;
}
