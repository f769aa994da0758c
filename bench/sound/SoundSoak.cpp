// Soak run: the sound-card output through the PortAudio provider on a private JACK server with the
// dummy back end (48 kHz, period 256, not real-time), duplex at 256 frames and then playback only
// at 1024 frames, each for the given number of seconds (default 600). Prints callbacks against the
// expected count, xruns and starved blocks.
//   bench_sound_soak [seconds]
#include "CwCoreManager.h"
#include "JackServer.h"
#include "PortAudioProvider.h"
#include "SoundDeviceManager.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Keeps every stream it hands out, to read their counters afterwards.
class KeepingProvider : public SoundDeviceProvider
{
public:
    std::list<AudioDevicePtr> devices(int kind) override { return inner.devices(kind); }
    std::shared_ptr<SoundStream> createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
        SoundStreamFormat outFormat, AudioDevicePtr outDevice) override
    {
        auto stream = inner.createStream(inFormat, std::move(inDevice), outFormat, std::move(outDevice));
        // The downcast is unchecked, so it holds only while inner makes PortAudioStream objects;
        // another provider here needs another cast.
        streams.push_back(std::static_pointer_cast<vtr::sound::PortAudioStream>(stream));
        return stream;
    }
    vtr::sound::PortAudioProvider inner;
    std::vector<std::shared_ptr<vtr::sound::PortAudioStream>> streams;
};

bool runPhase(const char* title, bool duplex, int bufferIndex, int seconds)
{
    // Held here as well as by the device manager, so the kept streams and their counters can still
    // be read after the output is disabled.
    auto provider = std::make_shared<KeepingProvider>();
    SoundDeviceManager devices;
    devices.setProvider(provider);
    CwCoreManager cores;
    SoundOut output(&devices, &cores);
    SoundOutOptions& page = *output.options();
    const QString jack = QStringLiteral("JACK Audio Connection Kit:system");
    page.ui.cbDevicesOut->setCurrentIndex(page.ui.cbDevicesOut->findText(jack));
    // Playback only selects entry 0 of the input list instead of the JACK device.
    page.ui.cbDevicesIn->setCurrentIndex(duplex ? page.ui.cbDevicesIn->findText(jack) : 0);
    page.ui.cbBufferSize->setCurrentIndex(bufferIndex);
    std::atomic<std::uint64_t> calls{0};
    output.setSource([&](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        // Phase starts at 0 in each call, so every block begins the same quiet ramp: steps of
        // 0.001 up to about 0.1, then back to 0.
        float phase = 0.0f;
        for (float& s : out)
            s = (phase += 0.01f) > 1.0f ? (phase = 0.0f) : phase * 0.1f;
        // Relaxed order is enough because the counter publishes no other data.
        calls.fetch_add(1, std::memory_order_relaxed);
        return true;
    });
    output.setEnable(true);
    if (!output.isOpen()) {
        std::fprintf(stderr, "%s: the output did not open\n", title);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // An event loop rather than a sleep keeps this thread's Qt events and timers served during the
    // run.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = clock.elapsed() / 1000.0;
    output.setEnable(false);

    // Turns the combo box index into frames: 64 << 2 = 256 and 64 << 4 = 1024. It must keep
    // matching the order of the buffer size entries.
    const std::uint64_t frames = 64u << bufferIndex;
    std::uint64_t xruns = 0, starved = 0, blocks = 0;
    // Xruns and starved blocks are summed over every stream handed out, while blocks is the
    // largest count of a single stream, comparable with the expected callbacks.
    for (const auto& stream : provider->streams) {
        xruns += stream->xruns();
        starved += stream->starvedBlocks();
        blocks = std::max(blocks, stream->blocks());
    }
    // The expected count uses the measured time: 600 s at 48000 Hz gives 112500 callbacks of 256
    // frames or 28125 of 1024.
    std::printf("%s: %.1f s, callbacks %llu of %.0f expected, blocks %llu, xruns %llu, starved %llu "
                "(jackd not real-time)\n",
        title, elapsed, static_cast<unsigned long long>(calls.load()), elapsed * 48000.0 / frames,
        static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(xruns),
        static_cast<unsigned long long>(starved));
    // Xruns and starved blocks are only reported; a phase fails only when the output does not
    // open.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; offscreen
    // lets the option widgets exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    vtr::test::JackServer server;
    if (!server.start(48000, 256)) {
        std::fprintf(stderr, "jackd did not start\n");
        return 1;
    }
    // The playback phase is skipped when the duplex phase fails.
    const bool ok = runPhase("duplex 256", true, 2, seconds) && runPhase("playback 1024", false, 4, seconds);
    return ok ? 0 : 1;
}
