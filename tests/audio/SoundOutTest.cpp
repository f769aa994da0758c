/*
 * Runs the sound output against a fake provider, so that no device is needed: a test picks devices
 * on the options page, checks Enable, pushes blocks through the streams by hand and looks at what
 * the source callback receives and what is played. With one driver a single stream carries both
 * directions; with two drivers a capture stream feeds a ring that the main stream empties. The
 * remaining tests cover block length, failed starts, meters, keying and the shared instance. A rig
 * needs make() before its streams or page are used.
 */
#include "AudioManagers.h"
#include "Bridge.h"
#include "CwKeyControl.h"
#include "CwSync.h"
#include "FakeSoundProvider.h"
#include "NullCwCore.h"
#include "SoundDeviceManager.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;
using vtr::test::FakeSoundStream;

namespace {

// Records what reaches it.
class RecordingCore : public vtr::test::NullCwCore
{
public:
    void dash(bool state) override { events << QStringLiteral("dash %1").arg(state); }
    void dot(bool state) override { events << QStringLiteral("dot %1").arg(state); }
    void key(bool state) override { events << QStringLiteral("key %1").arg(state); }
    void setCwParam(SDR::CwParam param) override { params.push_back(param); }

    QStringList events;
    std::vector<SDR::CwParam> params;
};

// Keeps a share in each core it makes, so a test can look at the very object the output works
// with.
class RecordingCores : public CwCoreManagerAbstract
{
public:
    std::shared_ptr<CwCoreAbstract> createCore() override
    {
        auto core = std::make_shared<RecordingCore>();
        made.push_back(core);
        return core;
    }
    std::vector<std::shared_ptr<RecordingCore>> made;
};

// An output over the fake provider; streams()[0] is the main stream, [1] the capture stream.
struct Rig
{
    Rig(std::list<AudioDevicePtr> out, std::list<AudioDevicePtr> in)
    {
        provider->setDevices(1, std::move(out));
        provider->setDevices(0, std::move(in));
        devices.setProvider(provider);
    }
    // Separate from the constructor, so that a test can script the provider, such as a failing
    // start, before the output creates its streams.
    void make() { output = std::make_unique<SoundOut>(&devices, &cores); }
    FakeSoundStream& main() { return *provider->streams().at(0); }
    FakeSoundStream& capture() { return *provider->streams().at(1); }
    SoundOutOptions& page() { return *output->options(); }

    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    SoundDeviceManager devices;
    RecordingCores cores;
    // Declared last and so destroyed first, while the device manager and the core factory it was
    // given still exist.
    std::unique_ptr<SoundOut> output;
};

// Counting samples make a lost, repeated or swapped block visible. Floats hold whole numbers
// exactly up to 2^24, far above the largest value here, so plain equality is enough.
std::vector<float> ramp(std::size_t count, float from)
{
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = from + static_cast<float>(i);
    return values;
}

} // namespace

TEST(SoundOut, OneStreamOnOneDriverHandsTheCaptureToTheSource)
{
    Rig rig({fakeDevice("drv:out", 2)}, {fakeDevice("drv:mic", 1)});
    rig.make();
    // Index 0 is "Unused", so 1 is the first real capture device.
    rig.page().ui.cbDevicesIn->setCurrentIndex(1);
    std::vector<float> seen;
    std::uint64_t seenChannels = 0;
    rig.output->setSource([&](std::vector<float>& in, std::vector<float>& out, std::uint64_t inCh, std::uint64_t) {
        seen = in;
        seenChannels = inCh;
        out.assign(out.size(), 0.25f);
        return true;
    });
    QSignalSpy opened(rig.output.get(), &SoundOutAbstract::opened);
    QSignalSpy enabled(rig.output.get(), &SoundOut::enableChanged);
    rig.page().ui.chbEnable->setChecked(true);
    ASSERT_TRUE(rig.output->isOpen());
    EXPECT_TRUE(rig.output->isEnabled());
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(enabled.size(), 1);
    EXPECT_TRUE(enabled.at(0).at(0).toBool());

    EXPECT_TRUE(rig.main().isRunning());
    EXPECT_FALSE(rig.capture().isRunning());
    EXPECT_EQ(rig.main().inputDevice()->name(), "drv:mic");
    EXPECT_EQ(rig.main().inputFormat().channels, 1u) << "the smaller channel count of the two devices";
    EXPECT_EQ(rig.main().outputFormat().channels, 2u) << "playback is always stereo";
    EXPECT_EQ(rig.main().cwCore(), rig.output->cwCore());

    // The page's block length: index 0 after setup, 64 frames.
    ASSERT_TRUE(rig.main().runBlock(ramp(64, 1.0f)));
    EXPECT_EQ(seen, ramp(64, 1.0f));
    EXPECT_EQ(seenChannels, 1u);
    // 64 frames in two channels give 128 samples, against 64 on the one-channel input.
    EXPECT_EQ(rig.main().recorded(), std::vector<float>(128, 0.25f));
    EXPECT_TRUE(rig.output->statusbar()->lbMic->pixmap(Qt::ReturnByValue).toImage()
        == QPixmap("://resource/SoundCard/mic_enable.png").toImage());

    // Closing: levels -100, icons off, signals.
    QSignalSpy inLevel(rig.output->options(), &SoundOutOptions::inputSignalLevel);
    QSignalSpy closed(rig.output.get(), &SoundOutAbstract::closed);
    rig.page().ui.chbEnable->setChecked(false);
    EXPECT_FALSE(rig.output->isOpen());
    EXPECT_FALSE(rig.main().isRunning());
    EXPECT_EQ(closed.size(), 1);
    ASSERT_EQ(inLevel.size(), 1);
    EXPECT_EQ(inLevel.at(0).at(0).toFloat(), -100.0f);
    EXPECT_TRUE(rig.output->statusbar()->lbHeadphone->pixmap(Qt::ReturnByValue).toImage()
        == QPixmap("://resource/SoundCard/headphone_disable.png").toImage());
    rig.output->close(); // closed: nothing more
    EXPECT_EQ(closed.size(), 1);
}

// Two drivers: capture on its own stream, whole blocks through the ring to the playback thread,
// in order; a full ring drops whole blocks. The capture format's channel count holds on both
// sides (a 2-channel microphone beside a 1-channel playback device).
TEST(SoundOut, TwoDriversCrossTheRingWholeAndInOrderWithTheCaptureChannelCount)
{
    Rig rig({fakeDevice("play:out", 1)}, {fakeDevice("rec:mic", 2)});
    rig.make();
    rig.page().ui.cbDevicesIn->setCurrentIndex(1);
    rig.page().ui.cbBufferSize->setCurrentIndex(0); // 64 frames
    std::vector<float> received;
    std::vector<std::uint64_t> channels;
    std::atomic<int> empties{0};
    std::thread::id sourceThread;
    // Called on the player thread first; the test reads the vectors after join(), which orders the
    // accesses, so they need no lock.
    rig.output->setSource([&](std::vector<float>& in, std::vector<float>&, std::uint64_t inCh, std::uint64_t) {
        sourceThread = std::this_thread::get_id();
        channels.push_back(inCh);
        if (in.empty())
            empties.fetch_add(1);
        received.insert(received.end(), in.begin(), in.end());
        return true;
    });
    rig.page().ui.chbEnable->setChecked(true);
    ASSERT_TRUE(rig.output->isOpen());
    ASSERT_TRUE(rig.capture().isRunning());
    ASSERT_TRUE(rig.main().isRunning());
    EXPECT_EQ(rig.capture().inputDevice()->name(), "rec:mic");
    EXPECT_EQ(rig.capture().outputDevice(), nullptr);
    EXPECT_EQ(rig.main().inputDevice(), nullptr);
    EXPECT_EQ(rig.capture().inputFormat().channels, 1u);

    // Capture on one thread, playback on another, 100 numbered blocks of 64 samples each.
    std::thread capturer([&] {
        for (int block = 0; block < 100; ++block)
            rig.capture().runBlock(ramp(64, block * 64.0f));
    });
    // All 100 blocks, 6400 samples, are in the ring before playback starts; they fit its 16384, so
    // none may be missing.
    capturer.join();
    std::thread player([&] {
        for (int block = 0; block < 300 && received.size() < 100 * 64; ++block)
            rig.main().runBlock();
    });
    // Taken before join(), after which the thread object no longer has an id.
    const std::thread::id playerId = player.get_id();
    player.join();
    EXPECT_EQ(sourceThread, playerId);
    EXPECT_EQ(received, ramp(100 * 64, 0.0f));
    for (std::uint64_t c : channels)
        ASSERT_EQ(c, 1u);

    // 16384 samples hold 256 blocks: the 300 blocks written next keep the first 256, whole.
    for (int block = 0; block < 300; ++block)
        rig.capture().runBlock(ramp(64, block * 64.0f));
    received.clear();
    for (int block = 0; block < 300; ++block)
        rig.main().runBlock();
    // Of the 300 blocks the last 44 found the ring full and were dropped; the playback calls after
    // the 256th get no samples and add nothing.
    EXPECT_EQ(received, ramp(256 * 64, 0.0f));
}

// What a closed output left in the ring is not the next opening's microphone audio.
TEST(SoundOut, ReopeningStartsFromAnEmptyRing)
{
    Rig rig({fakeDevice("play:out", 2)}, {fakeDevice("rec:mic", 2)});
    rig.make();
    rig.page().ui.cbDevicesIn->setCurrentIndex(1);
    std::vector<std::size_t> sizes;
    rig.output->setSource([&](std::vector<float>& in, std::vector<float>&, std::uint64_t, std::uint64_t) {
        sizes.push_back(in.size());
        return true;
    });
    rig.page().ui.chbEnable->setChecked(true);
    // Ten blocks of 512 leave 5120 samples waiting, as the main stream has not run; the first
    // block after reopening must still get an empty input.
    for (int block = 0; block < 10; ++block)
        rig.capture().runBlock(ramp(512, 0.0f));
    rig.page().ui.chbEnable->setChecked(false);
    rig.page().ui.chbEnable->setChecked(true);
    ASSERT_TRUE(rig.main().runBlock());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0}));
}

TEST(SoundOut, BlockLengthFollowsThePageAndIsAnnouncedOnChange)
{
    Rig rig({fakeDevice("drv:out", 2)}, {});
    rig.make();
    QSignalSpy sizes(rig.output.get(), &SoundOutAbstract::bufferSizeChanged);
    QSignalSpy opened(rig.output.get(), &SoundOutAbstract::opened);
    rig.page().ui.chbEnable->setChecked(true);
    EXPECT_EQ(rig.main().outputFormat().bufferSamples, 64u);
    // Each index doubles the length, from 128 at 1 to 2048 at 5, and the stream, the output and
    // the page must all agree on it.
    for (int index = 1; index <= 5; ++index) {
        rig.page().ui.cbBufferSize->setCurrentIndex(index); // closes and reopens
        EXPECT_EQ(rig.main().outputFormat().bufferSamples, 64u << index);
        EXPECT_EQ(rig.output->format().bufferSamples, 64u << index);
        EXPECT_EQ(rig.page().bufferSamples, 64 << index);
    }
    // One opening by the box and five by the changes.
    EXPECT_EQ(opened.size(), 6);
    ASSERT_EQ(sizes.size(), 6) << "256 -> 64 at the first open, then each change";
    EXPECT_EQ(sizes.last().at(0).toUInt(), 2048u);
    rig.output->close();
    rig.output->open();
    EXPECT_EQ(sizes.size(), 6) << "same length: not announced again";
    EXPECT_FALSE(rig.main().inputDevice());
    EXPECT_TRUE(rig.output->statusbar()->lbMic->pixmap(Qt::ReturnByValue).toImage()
        == QPixmap("://resource/SoundCard/mic_disable.png").toImage());
}

TEST(SoundOut, FailedStartsLeaveItClosedWithTheBoxCleared)
{
    for (int failing : {0, 1}) {
        Rig rig({fakeDevice("play:out", 2)}, {fakeDevice("rec:mic", 2)});
        // The capture stream starts before the main one, so its failure leaves the main stream
        // with no start at all; when the main stream fails, the capture stream already runs and
        // has to be stopped again. The script is set before make(), which creates the streams.
        rig.provider->failStartOf(failing == 0 ? 1 : 0); // 1: the capture stream, 0: the main stream
        rig.make();
        rig.page().ui.cbDevicesIn->setCurrentIndex(1);
        QSignalSpy opened(rig.output.get(), &SoundOutAbstract::opened);
        rig.page().ui.chbEnable->setChecked(true);
        EXPECT_FALSE(rig.output->isOpen());
        EXPECT_FALSE(rig.output->isEnabled());
        EXPECT_FALSE(rig.page().ui.chbEnable->isChecked());
        EXPECT_EQ(opened.size(), 0);
        EXPECT_FALSE(rig.capture().isRunning()) << "capture stopped again";
        // The counter takes attempts, so a failed start of the main stream is 1 as well.
        EXPECT_EQ(rig.main().starts.load(), failing == 0 ? 0 : 1);
    }
}

TEST(SoundOut, SetEnableComparesWithItsOwnLastArgument)
{
    Rig rig({fakeDevice("drv:out", 2)}, {});
    rig.make();
    QSignalSpy toggled(rig.page().ui.chbEnable, &QCheckBox::toggled);
    rig.output->setEnable(true);
    rig.output->setEnable(true);
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_TRUE(rig.output->isOpen());
    rig.page().ui.chbEnable->setChecked(false); // by hand
    // The last argument was true, so this call does nothing although the box is now clear; it
    // takes a false in between to make true count again.
    rig.output->setEnable(true);
    EXPECT_FALSE(rig.output->isOpen());
    rig.output->setEnable(false);
    rig.output->setEnable(true);
    EXPECT_TRUE(rig.output->isOpen());
}

TEST(SoundOut, InputDisabledUsesNoCaptureDevice)
{
    Rig rig({fakeDevice("drv:out", 2)}, {fakeDevice("drv:mic", 1)});
    rig.make();
    rig.page().ui.cbDevicesIn->setCurrentIndex(1);
    // Overrides the microphone chosen one line above. With it in use the input would have one
    // channel; without it the count is the playback device's 2.
    rig.output->inputDisabled = true;
    rig.output->setEnable(true);
    ASSERT_TRUE(rig.output->isOpen());
    EXPECT_EQ(rig.main().inputDevice(), nullptr);
    EXPECT_EQ(rig.main().inputFormat().channels, 2u);
}

TEST(SoundOut, MetersAndSourceChanges)
{
    Rig rig({fakeDevice("drv:out", 2)}, {});
    rig.make();
    rig.output->setEnable(true);
    rig.main().inLevel = -12.0f;
    rig.main().outLevel = -6.0f;
    QSignalSpy out(rig.output->options(), &SoundOutOptions::outputSignalLevel);
    // Two reports show that the meter repeats; the levels are set after opening, and the last
    // report is the one compared.
    ASSERT_TRUE(vtr::test::waitFor([&] { return out.size() >= 2; }, 10000));
    EXPECT_EQ(out.last().at(0).toFloat(), -6.0f);

    QSignalSpy closed(rig.output.get(), &SoundOutAbstract::closed);
    QSignalSpy opened(rig.output.get(), &SoundOutAbstract::opened);
    int calls = 0;
    // Setting a source on an open output closes and reopens it, once each, so the new callback
    // comes in with a fresh start.
    rig.output->setSource([&](std::vector<float>&, std::vector<float>&, std::uint64_t, std::uint64_t) {
        ++calls;
        return true;
    });
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(opened.size(), 1);
    rig.main().runBlock();
    EXPECT_EQ(calls, 1);
}

TEST(SoundOut, KeyEventsAndCwParametersReachTheCore)
{
    Rig rig({fakeDevice("drv:out", 2)}, {});
    rig.make();
    ASSERT_EQ(rig.cores.made.size(), 1u);
    RecordingCore& core = *rig.cores.made.front();
    // The four-argument form arrives as a dash and a dot event, the three-argument form as one key
    // event; the leading numbers do not show in what the core records.
    emit CwKeyControl::instance()->key(3u, 7u, true, false);
    emit CwKeyControl::instance()->key(0u, 1u, true);
    // Key events are waited for, so they need not have arrived when emit returns; the parameter
    // below is checked at once and has to come straight through.
    ASSERT_TRUE(vtr::test::waitFor([&] { return core.events.size() == 3; }, 10000));
    EXPECT_EQ(core.events, (QStringList{"dash 1", "dot 0", "key 1"}));

    SDR::CwParam param = CwSync::instance()->cwParam();
    // Changed from the current value, so that the setter has something new to pass on.
    param.speed += 3;
    CwSync::instance()->setCwParam(param);
    ASSERT_EQ(core.params.size(), 1u);
    EXPECT_EQ(core.params.front(), param);
}

// The program's own output: handed to the Bridge, which hands it out; unadopted widgets go before
// the application object.
TEST(SoundOut, TheBridgeHandsOutTheOneOutput)
{
    // Has to run before the Bridge is asked, as it puts the output there.
    handAudioManagersToBridge();
    SoundOut* out = SoundOut::instance();
    EXPECT_EQ(Bridge::instance()->soundOut(), out);
    EXPECT_NE(out->options(), nullptr);
    EXPECT_NE(out->statusbar(), nullptr);
    EXPECT_NE(out->cwCore(), nullptr);
    EXPECT_FALSE(out->isOpen());
}
