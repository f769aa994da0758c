/*
 * Pins the binary shape of the plug-in interfaces: the vtable slot of their virtual functions, the
 * answers the base classes give when a plug-in overrides nothing, the strings Qt casts them by,
 * and the size and offsets of structures passed between separately built libraries. The slot tests
 * turn member pointers into slot numbers with virtualSlot and compare them with hand-numbered
 * tables through expectConsecutive. The behaviour tests instantiate the small Bare classes and
 * call them through base references or by name, as a host would. Because these classes carry
 * Q_OBJECT inside a .cpp, the generated .moc has to be included after them.
 */
#include "AudioHubAbstract.h"
#include "BridgeAbstract.h"
#include "CatAbstract.h"
#include "CwCoreAbstract.h"
#include "DeviceAbstract.h"
#include "DeviceFunctionsAbstract.h"
#include "TestBridge.h"
#include "VelkorAbstract.h"
#include "VirtualSlot.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

using vtr::test::virtualSlot;

namespace {

// A device that implements only the operations without a default.
class BareDevice : public DeviceAbstract
{
    Q_OBJECT
    Q_INTERFACES(DeviceAbstract)

public:
    // Stored so that cwParam returns the last value set.
    void setCwParam(const SDR::CwParam& param) override { m_param = param; }
    SDR::CwParam cwParam() override { return m_param; }
    bool open() override { return true; }
    void close() override {}
    bool start() override { return true; }
    void stop() override {}
    // There is no capability object behind this stub, so it answers null; the tests in this file
    // don't ask for one.
    DeviceFunctionsAbstract* functions() override { return nullptr; }
    bool isOpen() override { return false; }
    bool isStart() override { return false; }
    SpectrumView rxSpectrumData(uint) override { return {}; }
    SpectrumView txSpectrumData(uint) override { return {}; }
    SpectrumView bsSpectrumData() override { return {}; }
    void emitInitState() override {}

private:
    SDR::CwParam m_param;
};

// Keeps the last command in a public field, so a test can tell that a signal connected by name
// ended in this override.
class BareCat : public CatAbstract
{
    Q_OBJECT
    Q_INTERFACES(CatAbstract)

public:
    void writeSettings(QSettings*) override {}
    void readSettings(QSettings*) override {}
    void setCommand(QVariant cmd) override { received = cmd; }
    QVariant received;
};

// Counterpart of BareCat for the other plug-in interface, with one override more: command, which
// answers null. Having both lets a single test wire the two together in both directions.
class BarePanel : public VelkorAbstract
{
    Q_OBJECT
    Q_INTERFACES(VelkorAbstract)

public:
    void writeSettings(QSettings*) override {}
    void readSettings(QSettings*) override {}
    QObject* command() override { return nullptr; }
    void setCommand(QVariant cmd) override { received = cmd; }
    QVariant received;
};

// Operation number (1 = the first after the base class's virtuals) and vtable slot.
using Numbered = std::vector<std::pair<int, long>>;

// The first vtable slot after QObject's own virtual functions.
struct QObjectVirtuals : QObject
{
    // disconnectNotify is protected in QObject, so its address can only be taken inside a derived
    // class and through that class's name, which is why this struct exists. It is the last virtual
    // function QObject declares, so the slot after it is the first that a direct subclass can
    // fill: if it sits in slot 11, the result is 12. Asking Qt's own class avoids a fixed number
    // here.
    static long firstAfter() { return virtualSlot(&QObjectVirtuals::disconnectNotify) + 1; }
};

// Numbers start at 1, so operation n must sit in slot firstSlot + n - 1: with firstSlot 12,
// operation 3 belongs in slot 14. The number comes from the row and not from its position, so the
// order of rows has no effect. A function that stopped being virtual yields -1 and fails as well.
void expectConsecutive(const Numbered& ops, long firstSlot, const char* what)
{
    // EXPECT lets the loop go on after a mismatch. When a virtual function is inserted in the
    // middle, the output lists the shifted operations, and the lowest number among them shows
    // where the shift began.
    for (const auto& [number, slot] : ops)
        EXPECT_EQ(slot, firstSlot + number - 1) << what << " operation " << number;
}

} // namespace

// Compiled callers reach a virtual function by its slot and not by its name, so the order of
// declarations in DeviceAbstract is part of its contract. The reserved entries hold their places
// like the others and can't be dropped without moving what follows. Member pointers need no
// object, so pure virtual functions can be listed too.
TEST(DeviceInterface, OperationsSitAtTheirNumberedPlaces)
{
    using D = DeviceAbstract;
    // Operation 1 follows QObject's virtual functions directly. A class put between QObject and
    // DeviceAbstract with virtual functions of its own would move the whole table.
    const long first = QObjectVirtuals::firstAfter();
    // Most entries let the compiler deduce the function type. setKeyer has two overloads, so its
    // plain address would be ambiguous; the casts in rows 35 and 36 choose one by its parameter
    // list. Overloads take slots in declaration order under this ABI, so the four-argument form
    // has to be declared before the three-argument one.
    const Numbered ops = {
        {1, virtualSlot(&D::init)}, {2, virtualSlot(&D::shutdown)}, {3, virtualSlot(&D::name)},
        {4, virtualSlot(&D::setManager)}, {5, virtualSlot(&D::setIqServer)},
        {6, virtualSlot(&D::setAudioServer)}, {7, virtualSlot(&D::setCwParam)},
        {8, virtualSlot(&D::cwParam)}, {9, virtualSlot(&D::open)}, {10, virtualSlot(&D::close)},
        {11, virtualSlot(&D::start)}, {12, virtualSlot(&D::stop)},
        {13, virtualSlot(&D::retranslate)}, {14, virtualSlot(&D::functions)},
        {15, virtualSlot(&D::reserved1)}, {16, virtualSlot(&D::isOpen)},
        {17, virtualSlot(&D::isStart)}, {18, virtualSlot(&D::setIqRecorder)},
        {19, virtualSlot(&D::setWfmStereo)}, {20, virtualSlot(&D::setGenTX)},
        {21, virtualSlot(&D::writeIQ)}, {22, virtualSlot(&D::setEnableCTCSS)},
        {23, virtualSlot(&D::setToneCTCSS)}, {24, virtualSlot(&D::setEnableTxCTCSS)},
        {25, virtualSlot(&D::setToneTxCTCSS)}, {26, virtualSlot(&D::setBandScope)},
        {27, virtualSlot(&D::receiverEnabled)}, {28, virtualSlot(&D::receiverChannelEnable)},
        {29, virtualSlot(&D::reserved2)}, {30, virtualSlot(&D::reserved3)},
        {31, virtualSlot(&D::setTrxMode)}, {32, virtualSlot(&D::setTonMode)},
        {33, virtualSlot(&D::reserved4)}, {34, virtualSlot(&D::reserved5)},
        {35, virtualSlot(static_cast<void (D::*)(uint, uint, bool, bool)>(&D::setKeyer))},
        {36, virtualSlot(static_cast<void (D::*)(uint, uint, bool)>(&D::setKeyer))},
        {37, virtualSlot(&D::setSplit)}, {38, virtualSlot(&D::reserved6)},
        {39, virtualSlot(&D::setCwPtt)}, {40, virtualSlot(&D::rxSpectrumData)},
        {41, virtualSlot(&D::txSpectrumData)}, {42, virtualSlot(&D::bsSpectrumData)},
        {43, virtualSlot(&D::setRxFreq)}, {44, virtualSlot(&D::setPreamp)},
        {45, virtualSlot(&D::setMute)}, {46, virtualSlot(&D::reserved7)},
        {47, virtualSlot(&D::reserved8)}, {48, virtualSlot(&D::setDrive)},
        {49, virtualSlot(&D::setToneDrive)}, {50, virtualSlot(&D::setMonEnable)},
        {51, virtualSlot(&D::setMonValue)}, {52, virtualSlot(&D::setMicId)},
        {53, virtualSlot(&D::setMicGain)}, {54, virtualSlot(&D::setMicAgcEnable)},
        {55, virtualSlot(&D::reserved9)}, {56, virtualSlot(&D::setPA)},
        {57, virtualSlot(&D::setTxFreq)}, {58, virtualSlot(&D::setSqlEnable)},
        {59, virtualSlot(&D::setSqlValue)}, {60, virtualSlot(&D::emitInitState)},
        {61, virtualSlot(&D::setMainVolume)}, {62, virtualSlot(&D::setVolume)},
        {63, virtualSlot(&D::setBalance)}, {64, virtualSlot(&D::setRit)},
        {65, virtualSlot(&D::setXit)}, {66, virtualSlot(&D::setFftSize)},
        {67, virtualSlot(&D::setFftAveragingType)}, {68, virtualSlot(&D::setFftAveragingNum)},
        {69, virtualSlot(&D::setFftUpdateTime)}, {70, virtualSlot(&D::setDownConverter)},
        {71, virtualSlot(&D::setBandFilterIf)}, {72, virtualSlot(&D::setDspMode)},
        {73, virtualSlot(&D::setAgcGain)}, {74, virtualSlot(&D::setAgcMode)},
        {75, virtualSlot(&D::setBin)}, {76, virtualSlot(&D::setNb1)},
        {77, virtualSlot(&D::setNb2)}, {78, virtualSlot(&D::setNr)},
        {79, virtualSlot(&D::setAnf)}, {80, virtualSlot(&D::setEqualizerEnable)},
        {81, virtualSlot(&D::setEqualizerGains)}, {82, virtualSlot(&D::setTxEqualizerGains)},
        {83, virtualSlot(&D::setTxEqualizerEnable)}, {84, virtualSlot(&D::setCompressorEnable)},
        {85, virtualSlot(&D::setCompressorValue)}, {86, virtualSlot(&D::setCompressorThreshold)},
        {87, virtualSlot(&D::setCompressorClip)}, {88, virtualSlot(&D::setVoxEnable)},
        {89, virtualSlot(&D::setScEnable)}, {90, virtualSlot(&D::setScSampleRate)},
        {91, virtualSlot(&D::ringBuffer)}, {92, virtualSlot(&D::setLineOutEnable)},
        {93, virtualSlot(&D::setLineOutSampleRate)}, {94, virtualSlot(&D::lineOutBuffers)},
        {95, virtualSlot(&D::receiverBuffer)}, {96, virtualSlot(&D::writeSettings)},
        {97, virtualSlot(&D::readSettings)}, {98, virtualSlot(&D::writeProfile)},
        {99, virtualSlot(&D::readProfile)}, {100, virtualSlot(&D::setVacEnable)},
        {101, virtualSlot(&D::setVoicePlay)}, {102, virtualSlot(&D::setVoiceRec)},
        {103, virtualSlot(&D::setVoicePlayPanel)}, {104, virtualSlot(&D::rxAntSw)},
        {105, virtualSlot(&D::txAntSw)}, {106, virtualSlot(&D::setBurstToneEnable)},
        {107, virtualSlot(&D::setBurstToneParam)}, {108, virtualSlot(&D::setMonEnableInSsbForVac)},
        {109, virtualSlot(&D::setMonEnableInSsbForVoiceRecorder)},
    };
    // expectConsecutive checks just the rows it is given, so a row lost while editing would go
    // unnoticed without this count. A new operation needs both its row and a higher number here.
    ASSERT_EQ(ops.size(), 109u);
    // For the last row, operation 109, the expected slot is first + 108.
    expectConsecutive(ops, first, "device");
}

// Pins the answers a plug-in inherits when it leaves an operation alone: false from the setters
// called here, null or an empty list for the buffers, and a fixed name. BareDevice overrides none
// of the functions called through d, so the base class bodies are what runs.
TEST(DeviceInterface, BaseAnswersAndPluginIdentity)
{
    BareDevice device;
    // The base reference serves the calls and also supplies the address that the casts below are
    // compared with.
    DeviceAbstract& d = device;
    EXPECT_EQ(d.name(), "No name");
    EXPECT_FALSE(d.init(nullptr, nullptr, false, false));
    EXPECT_FALSE(d.setRxFreq(0, 7.1e6));
    EXPECT_FALSE(d.setTxFreq(0, 7100000));
    EXPECT_FALSE(d.setPreamp(2));
    EXPECT_FALSE(d.setDrive(0, 50));
    EXPECT_FALSE(d.setToneDrive(0, 50));
    EXPECT_FALSE(d.setMonEnable(true));
    EXPECT_FALSE(d.setMonValue(3));
    EXPECT_FALSE(d.setMicId(0, 1));
    EXPECT_FALSE(d.setMicGain(0, 10));
    EXPECT_FALSE(d.setMicAgcEnable(0, true));
    EXPECT_FALSE(d.reserved2());
    EXPECT_EQ(d.ringBuffer(), nullptr);
    EXPECT_EQ(d.receiverBuffer(0), nullptr);
    EXPECT_TRUE(d.lineOutBuffers().isEmpty());

    // qt_metacast looks a type up by text, either a class name or the interface id tied to a class
    // listed in Q_INTERFACES, and qobject_cast and plug-in loading depend on it. It returns void*,
    // so the exact DeviceAbstract address is compared, not just that something came back. A name
    // the object doesn't implement gives null.
    EXPECT_EQ(device.qt_metacast("Korvane.Vantrel2.plugin"), static_cast<void*>(&d));
    EXPECT_EQ(device.qt_metacast("DeviceAbstract"), static_cast<void*>(&d));
    EXPECT_EQ(device.qt_metacast("CatAbstract"), nullptr);

    // The settings operations are slots as well, reaching the implementation by name.
    EXPECT_TRUE(QMetaObject::invokeMethod(&device, "retranslate"));
}

// rxSpectrumData and its siblings return this view by value, so caller and plug-in must agree on
// each offset. The figures presume a 64-bit target: count begins at 0 and the two value members
// start at 8 and 16. On x86-64 a 24-byte result is also too large for registers and travels
// through a hidden pointer, so a change of size can change how the functions are called.
TEST(DeviceInterface, SpectrumViewIsThreeWords)
{
    EXPECT_EQ(sizeof(SpectrumView), 24u);
    EXPECT_EQ(offsetof(SpectrumView, count), 0u);
    EXPECT_EQ(offsetof(SpectrumView, wfValues), 8u);
    EXPECT_EQ(offsetof(SpectrumView, traceValues), 16u);
}

// No QObject virtual functions come first in this interface. Under the Itanium ABI a virtual
// destructor fills two slots, the complete-object and the deleting variant, here 0 and 1.
// Operation 1 is therefore slot 2 and operation 66 is slot 67.
TEST(DeviceFunctionsInterface, OperationsSitAtTheirNumberedPlaces)
{
    using F = DeviceFunctionsAbstract;
    // Operation 0, the destructor, takes two slots.
    const long first = 2;
    // Swapping two functions with the same signature would still compile on both sides, yet a
    // caller built earlier would reach the wrong one. The slot numbers catch that where the type
    // system can't.
    const Numbered ops = {
        {1, virtualSlot(&F::flagsToIndex)}, {2, virtualSlot(&F::preampFlags)},
        {3, virtualSlot(&F::functionsVersion)}, {4, virtualSlot(&F::hasCwTone)},
        {5, virtualSlot(&F::hasIqRecorder)}, {6, virtualSlot(&F::bandScopeBandwidth)},
        {7, virtualSlot(&F::sampleRates)}, {8, virtualSlot(&F::preampNames)},
        {9, virtualSlot(&F::hasPreampValue)}, {10, virtualSlot(&F::preampValueLevel)},
        {11, virtualSlot(&F::preampValueDefault)}, {12, virtualSlot(&F::preampValueFactor)},
        {13, virtualSlot(&F::rxSampleRate)}, {14, virtualSlot(&F::txSampleRate)},
        {15, virtualSlot(&F::rxBandwidth)}, {16, virtualSlot(&F::txBandwidth)},
        {17, virtualSlot(&F::hasBandScope)}, {18, virtualSlot(&F::tuningRanges)},
        {19, virtualSlot(&F::amateurBands)}, {20, virtualSlot(&F::bandOfIndex)},
        {21, virtualSlot(&F::bandIndex)}, {22, virtualSlot(&F::modulations)},
        {23, virtualSlot(&F::defaultModulation)}, {24, virtualSlot(&F::receiverCount)},
        {25, virtualSlot(&F::transmitterCount)}, {26, virtualSlot(&F::microphones)},
        {27, virtualSlot(&F::modulationFlagA)}, {28, virtualSlot(&F::defaultAgcMode)},
        {29, virtualSlot(&F::agcNames)}, {30, virtualSlot(&F::defaultFilterId)},
        {31, virtualSlot(&F::maxFilterCount)}, {32, virtualSlot(&F::filterFlag)},
        {33, virtualSlot(&F::modulationFlagB)}, {34, virtualSlot(&F::filterCount)},
        {35, virtualSlot(&F::filterName)}, {36, virtualSlot(&F::filterEdges)},
        {37, virtualSlot(&F::filterMode)}, {38, virtualSlot(&F::modulationFlagC)},
        {39, virtualSlot(&F::deviceFlagA)}, {40, virtualSlot(&F::filterLimits)},
        {41, virtualSlot(&F::hasVox)}, {42, virtualSlot(&F::hasFan)},
        {43, virtualSlot(&F::deviceFlagB)}, {44, virtualSlot(&F::deviceFlagC)},
        {45, virtualSlot(&F::deviceFlagD)}, {46, virtualSlot(&F::defaultPreampIndex)},
        {47, virtualSlot(&F::preampPerBand)}, {48, virtualSlot(&F::preampCommon)},
        {49, virtualSlot(&F::deviceRate)}, {50, virtualSlot(&F::rxAntennaCount)},
        {51, virtualSlot(&F::txAntennaCount)}, {52, virtualSlot(&F::rxVhfAntennaCount)},
        {53, virtualSlot(&F::txVhfAntennaCount)}, {54, virtualSlot(&F::extCtrlBitCount)},
        {55, virtualSlot(&F::deviceFlagE)}, {56, virtualSlot(&F::rxHfAntennas)},
        {57, virtualSlot(&F::txHfAntennas)}, {58, virtualSlot(&F::rxVhfAntennas)},
        {59, virtualSlot(&F::txVhfAntennas)}, {60, virtualSlot(&F::extraListA)},
        {61, virtualSlot(&F::extraListB)}, {62, virtualSlot(&F::hasAdcIn)},
        {63, virtualSlot(&F::hasDacOut)}, {64, virtualSlot(&F::isRemote)},
        {65, virtualSlot(&F::deviceFlagF)}, {66, virtualSlot(&F::deviceFlagG)},
    };
    ASSERT_EQ(ops.size(), 66u);
    expectConsecutive(ops, first, "capability");
}

// Signals aren't virtual and take no slot, so the getters alone follow QObject's functions,
// audioServer being ten slots after the first. A getter put between two others moves the later
// ones; a new one belongs at the end of both the class and this list.
TEST(BridgeInterface, GettersInTheirOrder)
{
    using B = BridgeAbstract;
    const long first = QObjectVirtuals::firstAfter();
    const Numbered ops = {
        {1, virtualSlot(&B::soundDeviceManager)}, {2, virtualSlot(&B::cwCoreManager)},
        {3, virtualSlot(&B::soundOut)}, {4, virtualSlot(&B::trafficManager)},
        {5, virtualSlot(&B::vacManager)}, {6, virtualSlot(&B::lineOutManager)},
        {7, virtualSlot(&B::workerPool)}, {8, virtualSlot(&B::signalAnalyzerManager)},
        {9, virtualSlot(&B::iqRecorderConfigure)}, {10, virtualSlot(&B::radioNotchFilterControl)},
        {11, virtualSlot(&B::audioServer)},
    };
    expectConsecutive(ops, first, "bridge");
}

// The test Bridge that device tests hand to the plug-in: getters answer what the test placed,
// and the relayed signals work as on the program's.
TEST(BridgeInterface, TestBridgeAnswersWhatATestPlaced)
{
    vtr::test::TestBridge bridge;
    BridgeAbstract& b = bridge;
    // Read before anything is placed, which pins null as the starting answer.
    EXPECT_EQ(b.audioServer(), nullptr);
    struct Hub : kv::audio::AudioServerAbstract
    {
        // These bodies never run in the test. The overrides make Hub a concrete type, and just its
        // address is compared.
        bool write(kv::audio::AudioSpan) override { return true; }
        bool read(kv::audio::AudioSpan) override { return true; }
        void setEnable(bool) override {}
        void setLevel(float) override {}
        void notifyListeners() override {}
        void addListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract>) override {}
        void addDestination(std::shared_ptr<kv::audio::AudioDstAbstract>) override {}
        void addSource(std::shared_ptr<kv::audio::AudioSrcAbstract>) override {}
        void removeListener(std::shared_ptr<kv::audio::AudioEventListenerAbstract>) override {}
        void removeDestination(std::shared_ptr<kv::audio::AudioDstAbstract>) override {}
        void removeSource(std::shared_ptr<kv::audio::AudioSrcAbstract>) override {}
    } hub;
    bridge.audioHub = &hub;
    EXPECT_EQ(b.audioServer(), &hub);
    // The spy finds the signal by name on the concrete object, while the emit goes through the
    // base reference. A second atuLock declared in TestBridge would be found first by name and
    // leave the count at 0.
    QSignalSpy lock(&bridge, SIGNAL(atuLock()));
    emit b.atuLock();
    EXPECT_EQ(lock.count(), 1);
}

// Covers the two plug-in kinds side by side: inherited answers, casts by name, and a command sent
// each way. Both declare the same sCommand signal and setCommand slot, which is what allows them
// to be crossed.
TEST(PluginInterfaces, CatAndPanelBaseAnswersAndCommandSlots)
{
    BareCat cat;
    EXPECT_EQ(cat.name(), "No name");
    EXPECT_FALSE(cat.attach(nullptr, false, false));
    // The cast goes to CatAbstract* first and then to void*, because void* keeps no type and a
    // base class may lie at another address than the whole object.
    EXPECT_EQ(cat.qt_metacast("Korvane.Vantrel2.plugin"), static_cast<void*>(static_cast<CatAbstract*>(&cat)));
    EXPECT_NE(cat.qt_metacast("CatAbstract"), nullptr);
    // A null answer here is what keeps a loader from taking one kind of plug-in for the other.
    EXPECT_EQ(cat.qt_metacast("VelkorAbstract"), nullptr);

    BarePanel panel;
    EXPECT_EQ(panel.name(), "No name");
    EXPECT_FALSE(panel.attach(nullptr, nullptr, false, false));
    EXPECT_NE(panel.qt_metacast("VelkorAbstract"), nullptr);

    // A command object's signal reaches the plug-in's own implementation through the slot, as
    // the loaders connect them by name; and the plug-ins' own signal pairs back.
    ASSERT_TRUE(QObject::connect(&panel, SIGNAL(sCommand(QVariant)), &cat, SLOT(setCommand(QVariant))));
    // Connections made from strings are checked at run time. connect gives a result that converts
    // to false when a signature isn't found, so the ASSERT stops the test before the emits.
    ASSERT_TRUE(QObject::connect(&cat, SIGNAL(sCommand(QVariant)), &panel, SLOT(setCommand(QVariant))));
    // Both objects live in the test's thread, so the connections are direct and setCommand has run
    // when emit returns; no event loop is needed. Neither override emits in turn, so the crossed
    // wiring doesn't loop. A string one way and an integer the other show that the QVariant
    // content arrives intact.
    emit panel.sCommand(QVariant(QStringLiteral("to cat")));
    emit cat.sCommand(QVariant(42));
    EXPECT_EQ(cat.received.toString(), "to cat");
    EXPECT_EQ(panel.received.toInt(), 42);
    // BareCat doesn't override setChannels, so this reaches the base slot. The Q_ARG type has to
    // agree with the slot's uint parameter, or invokeMethod finds no match and returns false.
    EXPECT_TRUE(QMetaObject::invokeMethod(&cat, "setChannels", Q_ARG(uint, 2)));
}

// With 8-byte frames, frame n of an array starts 8 * n bytes in, so frame 3 is at byte 24. A
// library built with another frame size would step wrongly through a span it was handed. For
// CwSampleBlock the size alone is pinned.
TEST(AudioHubInterface, SpanLayoutCrossesDeliverables)
{
    EXPECT_EQ(sizeof(kv::audio::AudioFrame), 8u);
    EXPECT_EQ(sizeof(kv::audio::AudioSpan), 16u);
    EXPECT_EQ(offsetof(kv::audio::AudioSpan, count), 0u);
    EXPECT_EQ(offsetof(kv::audio::AudioSpan, frames), 8u);
    EXPECT_EQ(sizeof(CwSampleBlock), 16u);
}

#include "InterfaceDefaultsTest.moc"
