#include "Bridge.h"
#include "JackServer.h"
#include "PluginAbstract.h"
#include "PluginLoader.h"
#include "SoundDeviceManagerAbstract.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

// The program's loader finds the plug-in in its folder; init places a working provider, which
// outlives the plug-in object together with its devices and streams.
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
