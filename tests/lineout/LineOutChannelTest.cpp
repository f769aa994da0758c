/*
 * Drives LineOutChannel, which feeds blocks from a source callback to a sound card and to a WAV
 * recording, against a fake sound provider. One pump thread asks the source for blocks while
 * either output is open; the tests open and close outputs by direct calls or through the option
 * page and check signals, played samples, files and notices. Work done on other threads is awaited
 * with waitFor() before its results are compared. A test that sets a source closes its outputs or
 * destroys the channel before it ends, because the source is destroyed before the rig.
 */
#include "CwKeyControl.h"
#include "FakeSoundProvider.h"
#include "FullDisk.h"
#include "LineOutChannel.h"
#include "LineOutChannelOptions.h"
#include "LineOutDevice.h"
#include "LineOutSupport.h"
#include "ScriptedPrompts.h"
#include "SoundDeviceManager.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

using namespace lineout_test;
using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;
using vtr::test::FakeSoundStream;

namespace {

// A channel with index 0 on fake devices. It is given pointers to devices and cores, so it is
// declared last and destroyed first.
struct Rig
{
    explicit Rig(std::list<AudioDevicePtr> out = {fakeDevice("drv:one", 2), fakeDevice("drv:two", 2)})
    {
        provider->setDevices(1, std::move(out));
        devices.setProvider(provider);
        channel = std::make_unique<LineOutChannel>(0, &devices, &cores);
        // Off by default, so that closing a recording does not start an encoder.
        channel->options()->ui.chbConvertToMp3->setChecked(false);
    }
    FakeSoundStream& stream() { return *provider->streams().at(0); }
    LineOutChannelOptions& page() { return *channel->options(); }
    RecordingCore& core(int i) { return *cores.made.at(static_cast<std::size_t>(i)); }

    std::shared_ptr<FakeSoundProvider> provider = std::make_shared<FakeSoundProvider>();
    SoundDeviceManager devices;
    RecordingCores cores;
    std::unique_ptr<LineOutChannel> channel;
};

// Gives 'limit' numbered blocks (sample value = block number x 1e-5), pausing 1 ms after each, and
// notes the threads it was called from.
struct PacedSource
{
    // The lambda holds a bare pointer to this object, which must live until the pump has stopped.
    SoundCallback callback()
    {
        return [this](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t) {
            {
                std::lock_guard<std::mutex> g(lock);
                threads.insert(std::this_thread::get_id());
            }
            // limit starts at 0, so the pump runs but gets no block until a test raises it.
            if (given.load() >= limit.load())
                return false;
            // fetch_add() returns the old count, so the first block holds 1e-5 and the fortieth
            // 4e-4.
            std::fill(out.begin(), out.end(), static_cast<float>(given.fetch_add(1) + 1) * 1e-5f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        };
    }
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> given{0};
    std::atomic<int> limit{0};
};

} // namespace

TEST(LineOutChannel, PumpRunsWhileAnOutputIsOpenWithSignalsOnEveryChange)
{
    Rig rig;
    PacedSource source;
    rig.channel->setSource(source.callback());
    rig.page().ui.lePath->setText(vtr::test::freshDir(QStringLiteral("pump")));
    QSignalSpy opened(rig.channel.get(), &LineOutAbstract::opened);
    QSignalSpy closed(rig.channel.get(), &LineOutAbstract::closed);
    QSignalSpy openedSC(rig.channel.get(), &LineOutAbstract::openedSC);
    EXPECT_FALSE(rig.channel->pumpRunning());

    rig.channel->openWave();
    EXPECT_TRUE(rig.page().ui.chbEnableWave->isChecked());
    EXPECT_FALSE(rig.page().ui.lePath->isEnabled()) << "the recording settings are fixed while it runs";
    EXPECT_TRUE(rig.channel->pumpRunning());
    rig.page().ui.chbEnableSoundCard->setChecked(true); // through the page
    EXPECT_TRUE(rig.channel->isOpenedSC());
    EXPECT_FALSE(rig.page().ui.cbDevicesOut->isEnabled());
    EXPECT_EQ(openedSC.size(), 1);
    EXPECT_EQ(opened.size(), 2) << "the second open emits opened again";
    source.limit = 5;
    ASSERT_TRUE(vtr::test::waitFor([&] { return source.given.load() == 5; }));
    {
        // The pump goes on asking the source after the fifth block, so the set is read under its
        // lock.
        std::lock_guard<std::mutex> g(source.lock);
        EXPECT_EQ(source.threads.size(), 1u) << "one pump thread";
    }

    // The pump runs on for the WAV output: opened() again, not closed().
    rig.channel->closeSC();
    // opened() counts 3: the WAV open, the sound card open and this close, which leaves one output
    // running.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(rig.channel->pumpRunning());
    rig.channel->closeSC();
    EXPECT_EQ(opened.size() + closed.size(), 3) << "closing a closed output emits nothing";
    rig.channel->closeWave();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(rig.channel->pumpRunning());
    EXPECT_FALSE(rig.page().ui.chbEnableWave->isChecked());
    EXPECT_FALSE(rig.channel->isOpened());
}

TEST(LineOutChannel, FasterSourceDropsWholeSoundCardBlocksWhileTheWavGetsThemAll)
{
    Rig rig;
    PacedSource source;
    rig.channel->setSource(source.callback());
    const QString folder = vtr::test::freshDir(QStringLiteral("faster"));
    rig.page().ui.lePath->setText(folder);
    rig.channel->openSC();
    rig.channel->openWave();
    ASSERT_TRUE(rig.stream().isRunning());
    EXPECT_EQ(rig.stream().outputFormat().bufferSamples, 1024u);
    EXPECT_EQ(rig.stream().outputDevice()->name(), "drv:one");
    source.limit = 40; // 16000 samples, twice what the sound card's ring holds
    ASSERT_TRUE(vtr::test::waitFor([&] { return source.given.load() == 40; }));
    // Nothing drains the ring before runBlock() is called, so it takes 20 blocks of 400 samples,
    // 8000 in all, and the other 20 are dropped. Reading earlier would make room and change the
    // count.
    ASSERT_TRUE(vtr::test::waitFor([&] { return rig.channel->pump().scDropped() == 20; }));

    // The card gets blocks 1..20 in whole, then silence once the ring runs short.
    for (int i = 0; i < 4; ++i)
        rig.stream().runBlock();
    const std::vector<float> played = rig.stream().recorded();
    // Each of the four runs plays 2048 values. Three take 6144 and leave 1856 in the ring, too few
    // for a fourth, which is silent from its first sample rather than partly filled.
    ASSERT_EQ(played.size(), 8192u);
    for (std::size_t i = 0; i < 6144; ++i)
        ASSERT_FLOAT_EQ(played[i], static_cast<float>(i / 400 + 1) * 1e-5f) << i;
    EXPECT_EQ(std::vector<float>(played.begin() + 6144, played.end()), std::vector<float>(2048, 0.0f));
    EXPECT_EQ(rig.channel->pump().scSilentBlocks(), 1u);
    EXPECT_EQ(rig.channel->pump().waveDropped(), 0u);

    // The recording takes 960 samples at a time: 16 reads use 15360 of the 16000 and leave 640.
    // The wait lets it reach that point, so the size checked below does not hang on timing.
    ASSERT_TRUE(vtr::test::waitFor([&] { return rig.channel->pump().waveAvailable() < 960; }));
    rig.channel->closeWave();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder + QLatin1Char('/') + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Skips the 44 bytes of the WAV header; 24-bit samples follow.
    const QByteArray data = file.readAll().mid(44);
    // Whole 960-sample reads of 16000 samples: 15360 stored, each block's value a step above the last.
    ASSERT_EQ(data.size(), 15360 * 3);
    int previous = 0;
    for (int i = 0; i < 15360; i += 400) {
        // Low byte first; the third is taken as signed so that it carries the sign into the upper
        // bits.
        const int value = static_cast<std::uint8_t>(data[3 * i]) | static_cast<std::uint8_t>(data[3 * i + 1]) << 8
            | static_cast<std::int8_t>(data[3 * i + 2]) << 16;
        // 1e-5 x 0.7 x 2^23 = 58.7 steps of 24 bits per block.
        EXPECT_NEAR(value - previous, 58.7, 1.0) << "block " << i / 400;
        previous = value;
    }
    rig.channel->closeSC();
}

// A sound card that does not open is told without stopping the window: a notice, not a box.
TEST(LineOutChannel, FailureNoticeParentAndUntickedBox)
{
    Rig rig;
    rig.stream().failStart = true;
    auto& prompts = vtr::test::scriptedPrompts();
    QSignalSpy opened(rig.channel.get(), &LineOutAbstract::opened);
    rig.page().ui.chbEnableSoundCard->setChecked(true);
    EXPECT_FALSE(rig.channel->isOpenedSC());
    EXPECT_FALSE(rig.page().ui.chbEnableSoundCard->isChecked()) << "the box does not claim an open output";
    EXPECT_EQ(opened.size(), 0);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked().front().text, "Failed to open line out!");
    EXPECT_EQ(prompts.asked().front().dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(prompts.asked().front().kind, vtr::PromptService::Kind::Warning);
    // No window is named in AppMainOptions yet, so the notice has no parent.
    EXPECT_EQ(prompts.asked().front().parent, nullptr);

    QWidget options;
    // The property carries the window's address as a number. It is cleared straight after the
    // call, since options is a local widget and its address would go stale for later tests.
    qApp->setProperty("AppMainOptions", QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(&options)));
    rig.channel->openSC();
    qApp->setProperty("AppMainOptions", QVariant());
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked().back().parent, &options);

    // Without any provider the combo is empty and nothing opens either.
    SoundDeviceManager none;
    RecordingCores cores;
    LineOutChannel bare(1, &none, &cores);
    EXPECT_EQ(bare.options()->ui.cbDevicesOut->count(), 0);
    // An empty device list ends the same way as a failed start: closed output, third notice.
    bare.openSC();
    EXPECT_FALSE(bare.isOpenedSC());
    EXPECT_EQ(prompts.asked().size(), 3u);
}

TEST(LineOutChannel, MissingFolderIsReportedOnceAndRecordingStartsWhenItAppears)
{
    Rig rig;
    PacedSource source;
    source.limit = 1 << 30;
    rig.channel->setSource(source.callback());
    const QString folder = vtr::test::freshDir(QStringLiteral("later")) + QLatin1String("/not/yet");
    rig.page().ui.lePath->setText(folder);
    auto& prompts = vtr::test::scriptedPrompts();
    rig.channel->openWave();
    ASSERT_TRUE(vtr::test::waitFor([&] { return prompts.asked().size() == 1; }));
    EXPECT_EQ(prompts.asked().front().dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(prompts.asked().front().text,
              "The line-out recording cannot be written: folder missing.\nFolder: " + folder);
    // More than twenty further blocks go by after the notice, and processEvents() lets a second
    // notice through if one was queued.
    const int seen = source.given.load();
    ASSERT_TRUE(vtr::test::waitFor([&] { return source.given.load() > seen + 20; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.asked().size(), 1u) << "once per open, not per block";
    EXPECT_TRUE(rig.channel->isOpenedWave());

    // The output stayed open all along, so creating the folder is enough: no second openWave() is
    // needed for a file to appear.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(vtr::test::waitFor([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }));
    rig.channel->closeWave();
}

// A recording that fills its disk: one notice names the folder and the reason, however many blocks
// fail after it.
TEST(LineOutChannel, AFullDiskIsToldOnceWithItsFolder)
{
    const QString folder = vtr::test::freshDir(QStringLiteral("fulldisk"));
    // 256 KiB hold about 218 blocks of 400 samples at 3 bytes each, so the disk is full soon after
    // the recording starts. Declared before the rig, so the channel is gone before the disk is.
    vtr::test::FullDisk disk(folder, 256);
    if (!disk.mounted())
        GTEST_SKIP() << "a small tmpfs needs root";
    Rig rig;
    PacedSource source;
    source.limit = 1 << 30;
    rig.channel->setSource(source.callback());
    rig.page().ui.lePath->setText(folder);
    auto& prompts = vtr::test::scriptedPrompts();
    rig.channel->openWave();
    ASSERT_TRUE(vtr::test::waitFor([&] { return prompts.asked().size() == 1; }, 20000));
    EXPECT_EQ(prompts.asked().front().dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(prompts.asked().front().text, "The line-out recording cannot be written: disk full.\nFolder: " + folder);
    const int seen = source.given.load();
    ASSERT_TRUE(vtr::test::waitFor([&] { return source.given.load() > seen + 200; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.asked().size(), 1u);
    rig.channel->closeWave();
}

TEST(LineOutChannel, KeyEventsOfAnotherTransceiverLeaveTheCoresAlone)
{
    Rig rig;
    ASSERT_EQ(rig.cores.made.size(), 2u);
    EXPECT_NE(rig.channel->cwCoreSC(), rig.channel->cwCoreWave());
    EXPECT_EQ(rig.stream().cwCore(), rig.channel->cwCoreSC());
    CwKeyControl::instance()->setKey(1, 0, true);
    CwKeyControl::instance()->setPaddles(1, 0, true, false);
    // These two calls carry the channel's own index 0. The paddle call gives dash up and dot down,
    // hence dash 0 and dot 1; events of transceiver 1 would make the lists longer than three.
    CwKeyControl::instance()->setKey(0, 0, true);
    CwKeyControl::instance()->setPaddles(0, 0, false, true);
    const QStringList expected{"key 1", "dash 0", "dot 1"};
    EXPECT_TRUE(vtr::test::waitFor([&] { return rig.core(0).events.size() == 3 && rig.core(1).events.size() == 3; }));
    EXPECT_EQ(rig.core(0).takeEvents(), expected);
    EXPECT_EQ(rig.core(1).takeEvents(), expected);
    // CwKeyControl is one object for the whole process: a key left down would stay down for the
    // tests that follow.
    CwKeyControl::instance()->setKey(0, 0, false);
    CwKeyControl::instance()->setPaddles(0, 0, false, false);

    SDR::CwParam param;
    param.pitch = 800;
    rig.channel->onCwParam(param);
    ASSERT_EQ(rig.core(0).params.size(), 1u);
    ASSERT_EQ(rig.core(1).params.size(), 1u);
    EXPECT_EQ(rig.core(1).params.front().pitch, 800u);
}

TEST(LineOutChannel, DeviceChosenWhileClosedIsUsedAtTheNextOpen)
{
    Rig rig;
    rig.channel->openSC();
    rig.page().ui.cbDevicesOut->setCurrentIndex(1); // reaches the output although the combo is disabled
    // The choice is stored but does not move a running stream.
    EXPECT_EQ(rig.stream().outputDevice()->name(), "drv:one");
    rig.channel->closeSC();
    rig.channel->openSC();
    EXPECT_EQ(rig.stream().outputDevice()->name(), "drv:two");
    rig.channel->closeSC();
}

TEST(LineOutChannel, DestructionClosesBothOutputsAndAPageThatDiedFirstIsNoTrouble)
{
    Rig rig;
    const QString folder = vtr::test::freshDir(QStringLiteral("destroy"));
    rig.page().ui.lePath->setText(folder);
    PacedSource source;
    source.limit = 10;
    rig.channel->setSource(source.callback());
    rig.channel->openSC();
    rig.channel->openWave();
    // Without a file on disk there would be no header to check at the end.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }));
    // Taken before the channel goes; the rig's provider outlives it, so the stream can still be
    // asked after the reset.
    FakeSoundStream& stream = rig.stream();
    delete rig.channel->options();
    rig.channel.reset();
    EXPECT_FALSE(stream.isRunning());
    EXPECT_EQ(stream.stops.load(), 1);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder + QLatin1Char('/') + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Bytes 40 to 43 hold the data chunk's size, low byte first. The top one is widened to
    // unsigned before the shift, since 24 bits up it could overflow an int.
    const std::uint32_t data = static_cast<std::uint8_t>(bytes[40]) | static_cast<std::uint8_t>(bytes[41]) << 8
        | static_cast<std::uint8_t>(bytes[42]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[43])) << 24;
    EXPECT_EQ(data, static_cast<std::uint32_t>(bytes.size() - 44)) << "finished with its sizes";
}

// The ticked MP3 box hands each finished file to the encoder; a conversion that fails keeps the
// WAV and is told as the recording's own failures are: an encoder that ends with an error, and
// one that fills the disk.
TEST(LineOutChannel, TickedMp3BoxThroughThePageHandsTheFileToTheEncoder)
{
    struct Case
    {
        const char* name;
        const char* encoder;
        int diskKib; // 0: the test folder's own disk
        const char* reason;
    };
    // Both stubs leave a .ran file beside themselves as proof that they were started. The second
    // writes 4 MiB to a 256 KiB disk and exits with 1 as well, so the expected reason shows that a
    // full disk is told in preference to the exit code.
    const Case cases[] = {
        {"encoder error", "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n", 0, "the encoder ended with code 1"},
        // Its fifth argument is the MP3's path.
        {"full disk", "#!/bin/sh\ntouch \"$0.ran\"\nhead -c 4194304 /dev/zero > \"$5\"\nexit 1\n", 256, "disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stubs = vtr::test::freshDir(QStringLiteral("encoder"));
        {
            QFile f(stubs + QLatin1String("/ffmpeg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.encoder);
            // Linux refuses to run a file that is still open for writing, so the stub is closed
            // first.
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        const QString folder = vtr::test::freshDir(QStringLiteral("ticked"));
        std::optional<vtr::test::FullDisk> disk;
        if (c.diskKib > 0) {
            disk.emplace(folder, c.diskKib);
            if (!disk->mounted()) {
                // GTEST_SKIP() would end the whole test; continue leaves out this case alone.
                std::printf("skipped: a small tmpfs needs root\n");
                continue;
            }
        }
        const QByteArray oldPath = qgetenv("PATH");
        // The stub folder goes first, so a search for ffmpeg finds the stub before an installed
        // one.
        qputenv("PATH", stubs.toLocal8Bit() + ":" + oldPath);
        auto& prompts = vtr::test::scriptedPrompts();
        prompts.clear();
        Rig rig;
        rig.page().ui.chbConvertToMp3->setChecked(true);
        rig.page().ui.lePath->setText(folder);
        PacedSource source;
        // Ten blocks make at most 12000 bytes of samples, so the WAV fits on the small disk and
        // only the MP3 can fill it.
        source.limit = 10;
        rig.channel->setSource(source.callback());
        rig.page().ui.chbEnableWave->setChecked(true);
        ASSERT_TRUE(vtr::test::waitFor([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }));
        rig.page().ui.chbEnableWave->setChecked(false);
        // The conversion runs on the global thread pool, so PATH is put back only after the pool
        // is idle.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        qputenv("PATH", oldPath);
        EXPECT_TRUE(QFile::exists(stubs + QLatin1String("/ffmpeg.ran")));
        const QStringList kept = QDir(folder).entryList(QDir::Files);
        // One file in all: the unfinished MP3 must be gone too.
        ASSERT_EQ(kept.size(), 1) << "a failed conversion keeps the WAV";
        EXPECT_TRUE(kept.first().endsWith(QLatin1String(".wav")));

        // The notice can arrive after the pool is done, so it is waited for.
        ASSERT_TRUE(vtr::test::waitFor([&] { return !prompts.asked().empty(); }));
        const auto asked = prompts.asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
        EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(asked[0].text, QStringLiteral("The line-out MP3 file cannot be written: %1.\nFolder: %2").arg(c.reason, folder));
        EXPECT_EQ(asked[0].informativeText, QStringLiteral("The WAV file %1 is kept.").arg(kept.first()));
    }
}
