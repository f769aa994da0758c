/*
 * Loads a device plug-in into a test and gives it host services that touch no sound hardware. The
 * constructor writes the band plan, copies the library and points the bridge at the recording
 * outputs. After that load() creates the plug-in object, or init() does so and also starts it with
 * the bridge. Tests then look at the key counts and sources the outputs collected, pull blocks
 * from those sources, or look up widgets by name under the host widget.
 */
#pragma once

#include "ConfigDirectory.h"
#include "DeviceAbstract.h"
#include "LineOutAbstract.h"
#include "NullCwCore.h"
#include "SoundOutAbstract.h"
#include "TestBridge.h"
#include "TestEnv.h"
#include "VacAbstract.h"
#include "WorkerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPluginLoader>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace devicetest {

// A CW core that counts the paddle and key presses it was given (from any thread).
struct RecordingCore : vtr::test::NullCwCore
{
    // Adding the bool counts presses only: true, false, true gives 2.
    void dash(bool state) override { dashes += state; }
    void dot(bool state) override { dots += state; }
    void key(bool state) override { keys += state; }
    std::atomic<int> dashes{0};
    std::atomic<int> dots{0};
    std::atomic<int> keys{0};
};

// An output that keeps the source the plug-in hands it and can ask it for one block.
template <typename Base>
struct RecordingOutput : Base
{
    SoundCallback source;
    int sets = 0;
    void setSource(SoundCallback s) override
    {
        source = std::move(s);
        ++sets;
    }
    // Offers silence in two channels, 512 floats for 256 frames, and returns false if no source is
    // set. The output block is dropped, so a caller learns only what the source returned.
    bool pull(std::size_t frames = 256)
    {
        std::vector<float> in(2 * frames, 0.0f), out(2 * frames, 1.0f);
        return source && source(in, out, 2, 2);
    }
};

struct SoundOutput : RecordingOutput<SoundOutAbstract>
{
    void open() override {}
    void close() override {}
    bool isOpen() override { return false; }
    bool isEnabled() override { return false; }
    SoundStreamFormat format() override { return {48000, 2, 256}; }
    std::shared_ptr<CwCoreAbstract> cwCore() override { return core; }
    // One core for the object's lifetime, so counts add up over repeated cwCore() calls.
    std::shared_ptr<RecordingCore> core = std::make_shared<RecordingCore>();
};

struct VacChannel : RecordingOutput<VacAbstract>
{
    void open() override {}
    void close() override {}
    bool isOpen() override { return false; }
    SoundStreamFormat format() override { return {48000, 2, 256}; }
};

struct LineOutChannel : RecordingOutput<LineOutAbstract>
{
    bool isOpened() override { return false; }
    void openSC() override {}
    void closeSC() override {}
    bool isOpenedSC() override { return false; }
    void openWave() override {}
    void closeWave() override {}
    bool isOpenedWave() override { return false; }
    SoundStreamFormat format() override { return {48000, 2, 256}; }
    std::shared_ptr<CwCoreAbstract> cwCoreSC() override { return sc; }
    std::shared_ptr<CwCoreAbstract> cwCoreWave() override { return wave; }
    // Separate cores keep the presses sent to the two outputs apart.
    std::shared_ptr<RecordingCore> sc = std::make_shared<RecordingCore>();
    std::shared_ptr<RecordingCore> wave = std::make_shared<RecordingCore>();
};

template <typename Channel, typename Manager, typename Count>
struct Channels : Manager
{
    std::vector<std::shared_ptr<Channel>> list;
    // Rebuilds the list even when the count stays the same, so new channels start without a
    // source. A shared pointer taken earlier still refers to the old channel.
    void setChannelCount(uint count) override
    {
        list.clear();
        for (uint i = 0; i < count; ++i)
            list.push_back(std::make_shared<Channel>());
    }
    Count channelCount() override { return Count(list.size()); }
    // The managers return different base types: VacAbstract for a VacChannel, LineOutAbstract
    // otherwise.
    std::shared_ptr<std::conditional_t<std::is_same_v<Channel, VacChannel>, VacAbstract, LineOutAbstract>>
    channel(uint index) override
    {
        // With two channels, index 2 already gives null.
        return index < list.size() ? list[index] : nullptr;
    }
};
using VacChannels = Channels<VacChannel, VacManagerAbstract, int>;
using LineOutChannels = Channels<LineOutChannel, LineOutManagerAbstract, uint>;

// The plug-in copied into a fresh application folder's device/ and loaded from there, with a
// fixed band plan (Germany, no 11 m, no 60 m) in the configuration folder.
struct Plugin
{
    Plugin()
    {
        QDir().mkpath(configDirectory());
        QSettings itu(configDirectory() + QStringLiteral("/itu.ini"), QSettings::IniFormat);
        itu.setValue(QStringLiteral("ITU/Country"), 82);
        itu.setValue(QStringLiteral("ITU/Band11M"), false);
        itu.setValue(QStringLiteral("ITU/Band60M"), false);
        // Writes the values to disk now, well before load() brings in the plug-in.
        itu.sync();

        const QString app = vtr::test::freshDir(QStringLiteral("app"));
        QDir().mkpath(app + QStringLiteral("/device"));
        path = app + QStringLiteral("/device/Marlet2dx.so");
        // A copy that fails shows up in load(), whose assertion prints the loader's error text.
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/device/Marlet2dx.so"), path);
        loader.setFileName(path);

        // The bridge gets addresses of this object's members, which therefore have to stay where
        // they are while the plug-in uses them.
        bridge.pool = &pool;
        bridge.soundOutput = &sound;
        bridge.vacs = &vacs;
        bridge.lineOuts = &lineOuts;
    }
    ~Plugin()
    {
        // The order matters: the device shuts down while the services still exist, then the host
        // goes with its child widgets, and the plug-in object goes last. Device and root are the
        // same object, so only root is deleted.
        if (device)
            device->shutdown();
        host.reset();
        delete root;
    }

    void load()
    {
        root = loader.instance();
        device = qobject_cast<DeviceAbstract*>(root);
        ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    }
    void init(bool administrator = false, bool withLayout = true)
    {
        load();
        ASSERT_TRUE(device->init(&bridge, withLayout ? layout : nullptr, false, administrator));
    }
    template <typename W>
    W* find(const char* name) const
    {
        // Searches all levels below the host and gives null if no child has both this type and
        // this name.
        return host->findChild<W*>(QString::fromLatin1(name));
    }

    QString path;
    QPluginLoader loader;
    QObject* root = nullptr;
    DeviceAbstract* device = nullptr;
    WorkerPool pool{2, 64};
    SoundOutput sound;
    VacChannels vacs;
    LineOutChannels lineOuts;
    vtr::test::TestBridge bridge;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Must stay declared after host, whose pointer its initializer uses. The host owns the layout
    // and deletes it.
    QHBoxLayout* layout = new QHBoxLayout(host.get());
};

} // namespace devicetest
