#include "JackServer.h"
#include "PortAudioProvider.h"

#include "NullCwCore.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using vtr::sound::PortAudioProvider;
using vtr::sound::PortAudioStream;

namespace {

const char* const kJackApi = "JACK Audio Connection Kit";

// A CW core whose "tone" is a constant added to every sample.
class ConstantCore : public vtr::test::NullCwCore
{
public:
    explicit ConstantCore(float value) : m_value(value) {}
    bool process(CwSampleBlock block) override
    {
        for (std::int64_t i = 0; i < block.count; ++i)
            block.data[i] += m_value;
        return true;
    }

private:
    float m_value;
};

// A JACK server of this process, and null-backed ALSA PCMs that list like sound cards.
class PortAudioProviderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QFile rc(QDir::homePath() + QLatin1String("/.asoundrc"));
        if (rc.open(QIODevice::WriteOnly))
            rc.write("pcm.vtrnull {\n  type null\n  hint { show on description \"Null device\" }\n}\n");
        rc.close();
        server = new vtr::test::JackServer;
        server->start(48000, 256);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << "jackd with its dummy back end did not come up";
    }

    static AudioDevicePtr find(PortAudioProvider& provider, int kind, const QString& prefix)
    {
        for (const AudioDevicePtr& device : provider.devices(kind))
            if (device->name().startsWith(prefix))
                return device;
        return nullptr;
    }

    static vtr::test::JackServer* server;
};

vtr::test::JackServer* PortAudioProviderTest::server = nullptr;

} // namespace

TEST_F(PortAudioProviderTest, ListsDevicesByKindWithWholeNamesAndAtMostStereo)
{
    PortAudioProvider provider;
    ASSERT_TRUE(provider.isAvailable());
    for (int kind : {0, 1}) {
        const auto devices = provider.devices(kind);
        ASSERT_FALSE(devices.empty()) << kind;
        bool jack = false, alsa = false;
        for (const AudioDevicePtr& device : devices) {
            const QString name = device->name();
            EXPECT_EQ(name.count(QLatin1Char(':')), 1) << name.toStdString();
            EXPECT_GE(device->channelCount(), 1);
            EXPECT_LE(device->channelCount(), 2) << name.toStdString();
            jack = jack || name == QLatin1String(kJackApi) + QLatin1String(":system");
            alsa = alsa || name.startsWith(QLatin1String("ALSA:vtrnull"));
        }
        EXPECT_TRUE(jack) << kind;
        EXPECT_TRUE(alsa) << kind;
    }
    EXPECT_TRUE(provider.devices(2).empty());
}

// Blocks come at the server's rate at every block length, and none after stop(). The rate is
// taken on the server's own frame clock: without real-time priority on a busy machine the dummy
// back end itself falls behind the wall clock, which only bounds the rate from above.
TEST_F(PortAudioProviderTest, RunsAtTheServersRateAndStopsCalling)
{
    jack_client_t* clock = jack_client_open("vtrclock", JackNoStartServer, nullptr);
    ASSERT_NE(clock, nullptr);
    PortAudioProvider provider;
    AudioDevicePtr out = find(provider, 1, QLatin1String(kJackApi));
    ASSERT_TRUE(out);
    for (std::uint64_t frames : {64u, 256u, 1024u}) {
        const SoundStreamFormat format{48000, 2, frames};
        auto stream = provider.createStream(format, nullptr, format, out);
        std::atomic<std::uint64_t> counted{0};
        std::atomic<std::int64_t> first{0}, last{0};
        std::atomic<std::uint32_t> firstFrame{0}, lastFrame{0};
        std::atomic<std::uint64_t> xrunsBefore{0};
        auto* pa = static_cast<PortAudioStream*>(stream.get());
        auto now = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count();
        };
        ASSERT_TRUE(stream->start([&](std::vector<float>& in, std::vector<float>& o, std::uint64_t, std::uint64_t) {
            EXPECT_TRUE(in.empty());
            const jack_nframes_t serverFrame = jack_frame_time(clock);
            if (first.load() == 0) {
                first.store(now());
                firstFrame.store(serverFrame);
                xrunsBefore.store(pa->xruns()); // the start may flag one
            } else {
                counted.fetch_add(o.size() / 2);
            }
            last.store(now());
            lastFrame.store(serverFrame);
            return true;
        })) << frames;
        ASSERT_TRUE(vtr::test::waitFor([&] { return last.load() - first.load() > 2000000; }, 10000)) << frames;
        stream->stop();
        // A cycle the client missed (an xrun, counted by the stream) is lost audio, not a wrong
        // rate: the 1 % bound holds for an xrun-free run.
        const std::uint64_t xruns = pa->xruns() - xrunsBefore.load();
        const double serverSeconds = (lastFrame.load() - firstFrame.load()) / 48000.0;
        EXPECT_NEAR(counted.load() / serverSeconds, 48000.0, xruns == 0 ? 480.0 : 4800.0)
            << frames << " frames, " << xruns << " xruns";
        // Against the wall clock only from above: a loaded machine slows the dummy server down.
        const double wallRate = counted.load() * 1e6 / double(last.load() - first.load());
        EXPECT_LT(wallRate, 48000.0 * 1.1) << frames;
        const std::uint64_t blocks = static_cast<PortAudioStream&>(*stream).blocks();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // time in which a stray block would come
        EXPECT_EQ(static_cast<PortAudioStream&>(*stream).blocks(), blocks) << frames;
    }
    jack_client_close(clock);
}

TEST_F(PortAudioProviderTest, RefusesAForeignRateAndTwoAudioInterfaces)
{
    PortAudioProvider provider;
    AudioDevicePtr jackOut = find(provider, 1, QLatin1String(kJackApi));
    AudioDevicePtr alsaIn = find(provider, 0, QLatin1String("ALSA:vtrnull"));
    ASSERT_TRUE(jackOut && alsaIn);
    auto silence = [](std::vector<float>&, std::vector<float>&, std::uint64_t, std::uint64_t) { return true; };

    const SoundStreamFormat slow{22050, 2, 256};
    EXPECT_FALSE(provider.createStream(slow, nullptr, slow, jackOut)->start(silence));

    const SoundStreamFormat format{48000, 2, 256};
    EXPECT_FALSE(provider.createStream(format, alsaIn, format, jackOut)->start(silence));

    // The null ALSA device opens and stops (it keeps no time, so its pace is not checked).
    AudioDevicePtr alsaOut = find(provider, 1, QLatin1String("ALSA:vtrnull"));
    ASSERT_TRUE(alsaOut);
    auto stream = provider.createStream(format, nullptr, format, alsaOut);
    EXPECT_TRUE(stream->start(silence));
    stream->stop();
}

// Output looped back to input on the server: the output gain and the core's tone return.
TEST_F(PortAudioProviderTest, LoopedOutputReturnsWithGainAndTone)
{
    PortAudioProvider provider;
    AudioDevicePtr in = find(provider, 0, QLatin1String(kJackApi));
    AudioDevicePtr out = find(provider, 1, QLatin1String(kJackApi));
    ASSERT_TRUE(in && out);
    const SoundStreamFormat format{48000, 2, 256};
    auto stream = provider.createStream(format, in, format, out);
    stream->setOutputGain(-6.0);
    std::atomic<float> returned{0.0f};
    ASSERT_TRUE(stream->start([&](std::vector<float>& i, std::vector<float>& o, std::uint64_t inCh, std::uint64_t) {
        EXPECT_EQ(inCh, 2u);
        EXPECT_EQ(i.size(), o.size());
        std::fill(o.begin(), o.end(), 0.5f);
        returned.store(i.empty() ? 0.0f : i[0]);
        return true;
    }));

    const QStringList outs = server->ports(QStringLiteral("^PortAudio[^:]*:out_"));
    const QStringList ins = server->ports(QStringLiteral("^PortAudio[^:]*:in_"));
    ASSERT_EQ(outs.size(), 2);
    ASSERT_EQ(ins.size(), 2);
    ASSERT_TRUE(server->connect(outs[0], ins[0]));
    ASSERT_TRUE(server->connect(outs[1], ins[1]));

    const float half = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_TRUE(vtr::test::waitFor([&] { return std::fabs(returned.load() - half) < 1e-4f; }, 5000))
        << returned.load();

    stream->setCwCore(std::make_shared<ConstantCore>(0.1f));
    EXPECT_TRUE(vtr::test::waitFor([&] { return std::fabs(returned.load() - (half + 0.1f)) < 1e-4f; }, 5000))
        << returned.load();
    // Levels are peaks since the previous read: read once, let blocks pass, read again.
    auto& pa = static_cast<PortAudioStream&>(*stream);
    stream->outputLevel();
    stream->inputLevel();
    const std::uint64_t from = pa.blocks();
    ASSERT_TRUE(vtr::test::waitFor([&] { return pa.blocks() >= from + 3; }, 10000));
    EXPECT_NEAR(stream->outputLevel(), 20.0f * std::log10(half + 0.1f), 0.01f);
    EXPECT_NEAR(stream->inputLevel(), 20.0f * std::log10(half + 0.1f), 0.01f);
    stream->stop();
}
