// Soak run: a line-out channel's sound-card output through the PortAudio provider on a private
// JACK server with the dummy back end (48 kHz, period 1024, not real-time) for the given number
// of seconds (default 600), fed by a source paced at 48 kHz. Prints the blocks the channel answered
// with silence after the first second, and the stream's xruns.
//   bench_lineout_soak [seconds]
#include "CwCoreManager.h"
#include "JackServer.h"
#include "LineOutChannel.h"
#include "LineOutChannelOptions.h"
#include "PortAudioProvider.h"
#include "SoundDeviceManager.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Forwards to the PortAudio provider and keeps a shared pointer to each stream it creates, so that
// main can read the block and xrun counts, which the channel is not asked for.
class KeepingProvider : public SoundDeviceProvider
{
public:
    std::list<AudioDevicePtr> devices(int kind) override { return inner.devices(kind); }
    std::shared_ptr<SoundStream> createStream(SoundStreamFormat inFormat, AudioDevicePtr inDevice,
        SoundStreamFormat outFormat, AudioDevicePtr outDevice) override
    {
        auto stream = inner.createStream(inFormat, std::move(inDevice), outFormat, std::move(outDevice));
        // The cast is unchecked and relies on the inner provider creating only PortAudioStream
        // objects.
        streams.push_back(std::static_pointer_cast<vtr::sound::PortAudioStream>(stream));
        return stream;
    }
    vtr::sound::PortAudioProvider inner;
    std::vector<std::shared_ptr<vtr::sound::PortAudioStream>> streams;
};

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    vtr::test::JackServer server;
    if (!server.start(48000, 1024)) {
        std::fprintf(stderr, "jackd did not start\n");
        return 1;
    }
    auto provider = std::make_shared<KeepingProvider>();
    SoundDeviceManager devices;
    devices.setProvider(provider);
    CwCoreManager cores;
    LineOutChannel channel(0, &devices, &cores);
    QComboBox* combo = channel.options()->ui.cbDevicesOut;
    // The entry is matched by its exact text; if it is absent, findText gives -1 and the combo is
    // left with no selection.
    combo->setCurrentIndex(combo->findText(QStringLiteral("JACK Audio Connection Kit:system")));

    // 200 frames whenever the wall clock (plus a lead of two sound-card blocks) allows.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::uint64_t given = 0;
    constexpr std::uint64_t kLeadFrames = 2048;
    channel.setSource([&](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // At time zero this grants ten blocks, since 2000 frames fit in the lead of 2048 and 2200
        // do not; the eleventh comes due after 152 more frames, about 3.2 ms.
        if (given + 200 > static_cast<std::uint64_t>(elapsed * 48000.0) + kLeadFrames)
            return false;
        // Interleaved stereo: i / 2 is the frame, so both channels get the same 1 kHz tone, and
        // counting from given keeps its phase continuous across blocks.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * double(given + i / 2) / 48000.0));
        // Advances by 200 whatever the size of out, so pace and phase hold only for buffers of 200
        // stereo frames.
        given += 200;
        return true;
    });
    channel.openSC();
    if (!channel.isOpenedSC()) {
        std::fprintf(stderr, "the output did not open\n");
        return 1;
    }
    QEventLoop loop;
    std::uint64_t silentAfterFirstSecond = 0, xrunsAfterFirstSecond = 0;
    // Baselines taken at one second keep start-up silence and xruns out of the result. A run of 0
    // seconds quits before this fires and leaves both at zero.
    QTimer::singleShot(1000, &loop, [&] {
        silentAfterFirstSecond = channel.pump().scSilentBlocks();
        xrunsAfterFirstSecond = provider->streams.front()->xruns();
    });
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    const double elapsed = clock.elapsed() / 1000.0;
    const auto& stream = provider->streams.front();
    const std::uint64_t blocks = stream->blocks();
    // Silence and xruns are read before closeSC, so closing the stream cannot add to them.
    const std::uint64_t silent = channel.pump().scSilentBlocks() - silentAfterFirstSecond;
    const std::uint64_t xruns = stream->xruns() - xrunsAfterFirstSecond;
    channel.closeSC();
    // The expected count uses the measured time, 46.875 blocks a second or 28125 for 600 s. Blocks
    // and drops cover the whole run, and the counts do not affect the exit code.
    std::printf("line out 1024: %.1f s, blocks %llu of %.0f expected, silent after the first second %llu, "
                "xruns after it %llu, dropped %llu (jackd not real-time)\n",
        elapsed, static_cast<unsigned long long>(blocks), elapsed * 48000.0 / 1024,
        static_cast<unsigned long long>(silent), static_cast<unsigned long long>(xruns),
        static_cast<unsigned long long>(channel.pump().scDropped()));
    return 0;
}
