/*
 * Pins what the rest of the program and its plug-ins rely on in the Bridge: one object for the
 * process, the services it hands out, and the order of its signals. Most checks go through
 * BridgeAbstract, the interface other code sees. The last tests cover IQRecorderConfigure, the
 * settings object that the Bridge carries, and when it announces a change. State in the Bridge
 * outlives a test, so the order in which services are handed over matters.
 */
#include "Bridge.h"

#include "AudioManagers.h"
#include "ConfigDirectory.h"
#include "CwCoreAbstract.h"
#include "KvAudioServer.h"
#include "LineOutAbstract.h"
#include "VacAbstract.h"
#include "RadioNotchFilterControl.h"
#include "SignalAnalyzerManager.h"
#include "SoundDeviceManagerAbstract.h"
#include "TrafficManager.h"
#include "WorkerPool.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Bridge, IsOneObjectWhoseIqSettingsStartInTheWaveFolder)
{
    Bridge* bridge = Bridge::instance();
    ASSERT_EQ(bridge, Bridge::instance());
    ASSERT_EQ(bridge->iqRecorderConfigure(), Bridge::instance()->iqRecorderConfigure());

    // Asking through the base type checks the route of a caller that knows only the interface.
    const IQRecorderConfigure* iq = static_cast<BridgeAbstract*>(bridge)->iqRecorderConfigure();
    EXPECT_EQ(iq->path, configDirectory() + "/wave");
    EXPECT_EQ(iq->format, kv::file::IQFileFormat::Vantrel2);
    // With no QObject parent, no other object deletes the Bridge as its child.
    EXPECT_EQ(bridge->parent(), nullptr);
    EXPECT_EQ(static_cast<BridgeAbstract*>(bridge)->workerPool(), WorkerPool::instance());
}

// The audio hub, the CW core factory and the traffic indicator are there from the start; the
// services the program does not have yet answer null. The audio managers are the ones the
// program's assembly hands over.
TEST(Bridge, HandsOutTheAudioHubAndNullForServicesNotYetBuilt)
{
    BridgeAbstract* bridge = Bridge::instance();
    // These checks have to come before the hand-over below: once handAudioManagersToBridge() has
    // run in this process, vacManager() and lineOutManager() are no longer null.
    EXPECT_EQ(bridge->soundOut(), nullptr);
    EXPECT_EQ(bridge->vacManager(), nullptr);
    EXPECT_EQ(bridge->lineOutManager(), nullptr);
    handAudioManagersToBridge();
    kv::audio::AudioServerAbstract* hub = kv::vtr2::KvAudioServer::instance();
    EXPECT_EQ(bridge->audioServer(), hub);
    SoundDeviceManagerAbstract* sound = bridge->soundDeviceManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(bridge->soundDeviceManager(), sound);
    // qt_metacast() answers non-null only if the object's class or one of its bases has that name,
    // so this checks the concrete class behind the abstract pointer.
    EXPECT_NE(sound->qt_metacast("SoundDeviceManager"), nullptr);
    CwCoreManagerAbstract* cw = bridge->cwCoreManager();
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(bridge->cwCoreManager(), cw);
    EXPECT_NE(cw->qt_metacast("CwCoreManager"), nullptr);
    // The manager stays the same object between calls, but each of these two calls must make a
    // core of its own.
    const std::shared_ptr<CwCoreAbstract> first = cw->createCore(), second = cw->createCore();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(bridge->trafficManager(), TrafficManager::instance());
    VacManagerAbstract* vac = bridge->vacManager();
    ASSERT_NE(vac, nullptr);
    EXPECT_EQ(bridge->vacManager(), vac);
    EXPECT_NE(vac->qt_metacast("VacManager"), nullptr);
    LineOutManagerAbstract* lineOut = bridge->lineOutManager();
    ASSERT_NE(lineOut, nullptr);
    EXPECT_EQ(bridge->lineOutManager(), lineOut);
    EXPECT_NE(lineOut->qt_metacast("LineOutManager"), nullptr);
    EXPECT_EQ(bridge->signalAnalyzerManager(), SignalAnalyzerManager::instance());
    EXPECT_EQ(bridge->radioNotchFilterControl(), RadioNotchFilterControl::instance());
}

// Separately built plug-ins raise these signals by position.
TEST(Bridge, RelaysItsSignalsInAFixedOrder)
{
    const QMetaObject& meta = BridgeAbstract::staticMetaObject;
    QStringList signalNames;
    // Starting at methodOffset() leaves out the signals inherited from QObject, such as
    // destroyed(). The index follows the order of declaration.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(m.methodSignature());
    }
    // A signal added in front, removed or moved shifts the positions after it, and a plug-in built
    // earlier would then raise a different signal.
    EXPECT_EQ(signalNames, QStringList({"switchedDisplayDpi(bool)", "atuAvalibleChanged(bool)",
                                        "atuEnableChanged(bool)", "atuLock()", "atuUnlock()"}));
}

TEST(IQRecorderConfigure, AnnouncesOnlyARealFormatChange)
{
    using kv::file::IQFileFormat;
    IQRecorderConfigure iq(QStringLiteral("/rec"));
    QSignalSpy spy(&iq, &IQRecorderConfigure::formatChanged);

    // A new object already has this format, so setting it again must stay silent.
    iq.setFormat(IQFileFormat::Vantrel2);
    EXPECT_EQ(spy.count(), 0);

    iq.setFormat(IQFileFormat::Hdsdr);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<IQFileFormat>(), IQFileFormat::Hdsdr);
    EXPECT_EQ(iq.format, IQFileFormat::Hdsdr);
    // The number is pinned as well as the name, so an enumerator inserted before Hdsdr fails here.
    EXPECT_EQ(static_cast<int>(iq.format), 2);

    // Neither a repeated format nor a new path may raise formatChanged, so the count stays at 1.
    iq.setFormat(IQFileFormat::Hdsdr);
    iq.setPath(QStringLiteral("/elsewhere"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(iq.path, "/elsewhere");
}

// The settings page is joined by name, as a plug-in or a page built elsewhere would do it.
TEST(IQRecorderConfigure, AcceptsAStringBasedConnection)
{
    IQRecorderConfigure source{QString()}, target{QString()};
    // Qt matches these strings at run time, so the argument type needs its full namespace in both;
    // a mismatch shows only in the result of connect().
    ASSERT_TRUE(QObject::connect(&source, SIGNAL(formatChanged(kv::file::IQFileFormat)), &target,
                                 SLOT(setFormat(kv::file::IQFileFormat))));
    // Both objects live in this thread, so the slot runs before setFormat() returns and no event
    // loop is needed.
    source.setFormat(kv::file::IQFileFormat::Wave);
    EXPECT_EQ(target.format, kv::file::IQFileFormat::Wave);
}
