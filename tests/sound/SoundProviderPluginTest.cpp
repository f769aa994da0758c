#include "Bridge.h"
#include "JackServer.h"
#include "PluginAbstract.h"
#include "PluginLoader.h"
#include "SoundDeviceManagerAbstract.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

// The program's loader finds the plug-in in its folder; init places a working provider that the
// sound-card output uses, and that outlives the plug-in object together with its devices and streams.
TEST(SoundProviderPlugin, LoadedFromTheProgramFolderPlacesAProviderThatOutlivesIt)
{
    vtr::test::JackServer server;
    ASSERT_TRUE(server.start(48000, 256));
    const QString folder = vtr::test::freshDir(QStringLiteral("program"));
    const QString plugin = QString::fromUtf8(SOUND_PROVIDER_PLUGIN);
    ASSERT_TRUE(QFile::copy(plugin, folder + QLatin1Char('/') + QFileInfo(plugin).fileName()));

    SoundDeviceManagerAbstract* manager = Bridge::instance()->soundDeviceManager();
    ASSERT_EQ(manager->provider(), nullptr);
    {
        PluginLoader loader;
        loader.load(folder);
        ASSERT_EQ(loader.plugins().size(), 1u);
        loader.plugins().front()->init(Bridge::instance());
        loader.plugins().front()->shutdown();
    } // the plug-in object is deleted here

    std::shared_ptr<SoundDeviceProvider> provider = manager->provider();
    ASSERT_NE(provider, nullptr);

    // The output end to end: the page lists the server's devices, and the source is asked for blocks.
    {
        SoundOut output(manager, Bridge::instance()->cwCoreManager());
        SoundOutOptions& page = *output.options();
        const int jack = page.ui.cbDevicesOut->findText(QStringLiteral("JACK Audio Connection Kit:system"));
        ASSERT_GE(jack, 0);
        page.ui.cbDevicesOut->setCurrentIndex(jack);
        page.ui.cbBufferSize->setCurrentIndex(2);
        std::atomic<int> asked{0};
        output.setSource([&](std::vector<float>&, std::vector<float>& out, std::uint64_t, std::uint64_t outCh) {
            EXPECT_EQ(outCh, 2u);
            EXPECT_EQ(out.size(), 512u);
            std::fill(out.begin(), out.end(), 0.5f);
            asked.fetch_add(1);
            return true;
        });
        QSignalSpy levels(&page, &SoundOutOptions::outputSignalLevel);
        output.setEnable(true);
        ASSERT_TRUE(output.isOpen());
        EXPECT_TRUE(vtr::test::waitFor([&] { return asked.load() >= 5 && !levels.isEmpty(); }, 5000));
        EXPECT_NEAR(levels.last().at(0).toFloat(), 20.0f * std::log10(0.5f), 0.01f);
        output.setEnable(false);
        EXPECT_FALSE(output.isOpen());
    }

    AudioDevicePtr out;
    for (const AudioDevicePtr& device : provider->devices(SoundDeviceProvider::Playback))
        if (device->name().startsWith(QLatin1String("JACK Audio Connection Kit:")))
            out = device;
    ASSERT_TRUE(out);
    const SoundStreamFormat format{48000, 2, 256};
    std::shared_ptr<SoundStream> stream = provider->createStream(format, nullptr, format, out);
    manager->setProvider(nullptr);
    provider.reset(); // the stream and the device keep PortAudio alive

    std::atomic<int> blocks{0};
    ASSERT_TRUE(stream->start([&](std::vector<float>&, std::vector<float>&, std::uint64_t, std::uint64_t) {
        blocks.fetch_add(1);
        return true;
    }));
    EXPECT_TRUE(vtr::test::waitFor([&] { return blocks.load() >= 5; }, 5000));
    stream->stop();
}
