#include "CommandTable.h"

#include "vtrCommand.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <memory>
#include <vector>

namespace {

// A key control that only counts calls: enough to show that the carried address is usable.
class CountingKeyControl : public CwKeyControlAbstract
{
public:
    int keys = 0;
    void setKey(uint, uint, bool) override { ++keys; }
    void setPaddles(uint, uint, bool, bool) override {}
    void setTrx(uint, uint, bool) override {}
};

void registerArgumentTypes()
{
    qRegisterMetaType<CwKeyControlAbstract*>();
    qRegisterMetaType<QList<int>>();
    qRegisterMetaType<QList<void*>>();
}

// A spy on every signal of one object, by method index.
class AllSignals
{
public:
    explicit AllSignals(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(i, std::make_unique<QSignalSpy>(object, method));
        }
    }

    void clear()
    {
        for (auto& entry : m_spies)
            entry.second->clear();
    }

    // Every emission since clear(), as "signature" -> count, for the signals that fired.
    std::map<QByteArray, int> fired() const
    {
        std::map<QByteArray, int> result;
        for (const auto& entry : m_spies)
            if (entry.second->count() > 0)
                result[entry.second->signal()] = entry.second->count();
        return result;
    }

    const QSignalSpy& spy(const QMetaMethod& signal) const
    {
        for (const auto& entry : m_spies)
            if (entry.first == signal.methodIndex())
                return *entry.second;
        throw std::out_of_range("no such signal");
    }

private:
    std::vector<std::pair<int, std::unique_ptr<QSignalSpy>>> m_spies;
};

QMetaMethod slotOf(const QObject& object, const char* signature)
{
    const QMetaObject* meta = object.metaObject();
    return meta->method(meta->indexOfSlot(QMetaObject::normalizedSignature(signature).constData()));
}

QMetaMethod signalOf(const QObject& object, const char* signature)
{
    const QMetaObject* meta = object.metaObject();
    return meta->method(meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData()));
}

void* address(quintptr value) { return reinterpret_cast<void*>(value); }

// Compares a delivered or packed value with the expected one by the expected value's type.
::testing::AssertionResult sameValue(const QVariant& actual, const QVariant& expected)
{
    bool same = actual.userType() == expected.userType();
    if (same) {
        const int type = expected.userType();
        if (type == qMetaTypeId<QList<int>>())
            same = actual.value<QList<int>>() == expected.value<QList<int>>();
        else if (type == qMetaTypeId<QList<void*>>())
            same = actual.value<QList<void*>>() == expected.value<QList<void*>>();
        else if (type == qMetaTypeId<CwKeyControlAbstract*>())
            same = actual.value<CwKeyControlAbstract*>() == expected.value<CwKeyControlAbstract*>();
        else if (type == QMetaType::VoidStar)
            same = actual.value<void*>() == expected.value<void*>();
        else if (type == QMetaType::QVariantList)
            same = actual.toList() == expected.toList();
        else
            same = actual == expected;
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.typeName() << " " << actual.toString().toStdString() << " instead of "
           << expected.typeName() << " " << expected.toString().toStdString();
}

class CommandPair : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerArgumentTypes(); }

    void SetUp() override
    {
        QObject::connect(&program, &vtrCommand::sCommand, &plugin, &vtrCommand::setCommand);
        QObject::connect(&plugin, &vtrCommand::sCommand, &program, &vtrCommand::setCommand);
    }

    vtrCommand program{true, false};
    vtrCommand plugin;
    CountingKeyControl keyControls[2];
};

// --- The interface other deliverables connect to by name --------------------------------------

TEST(CommandSignatures, MetaObjectHoldsExactlyTheTypedTable)
{
    registerArgumentTypes();
    vtrCommand command;
    const QMetaObject* meta = command.metaObject();

    std::set<int> slotIndexes, signalIndexes;
    auto expectSlot = [&](const char* signature) {
        const int index = meta->indexOfSlot(QMetaObject::normalizedSignature(signature).constData());
        EXPECT_GE(index, meta->methodOffset()) << "missing slot " << signature;
        EXPECT_TRUE(slotIndexes.insert(index).second) << "slot listed twice " << signature;
    };
    auto expectSignal = [&](const char* signature) {
        const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
        EXPECT_GE(index, meta->methodOffset()) << "missing signal " << signature;
        EXPECT_TRUE(signalIndexes.insert(index).second) << "signal listed twice " << signature;
    };
    for (const CommandRow& row : kCommandRows) {
        expectSlot(row.slot);
        expectSignal(row.signal);
    }
    for (const char* slot : kSwitchSlots)
        expectSlot(slot);
    for (const char* signal : kSwitchSignals)
        expectSignal(signal);
    expectSlot("setCommand(QVariant)");
    expectSignal("sCommand(QVariant)");

    int ownSignals = 0, ownSlots = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        EXPECT_EQ(method.access(), QMetaMethod::Public) << method.methodSignature().constData();
        if (method.methodType() == QMetaMethod::Signal)
            ++ownSignals;
        else if (method.methodType() == QMetaMethod::Slot)
            ++ownSlots;
    }
    EXPECT_EQ(ownSignals, 194);
    EXPECT_EQ(ownSlots, 194);
    EXPECT_EQ(signalIndexes.size(), 194u);
    EXPECT_EQ(slotIndexes.size(), 194u);
}

// --- Every code through a pair ----------------------------------------------------------------

// Distinct argument values for a slot parameter: 'set' 0 and 1 give different values, every
// position differs, and each flag takes both states over the two sets.
QVariant argumentFor(int type, int code, int position, int set, CwKeyControlAbstract* const keyControls[2])
{
    const int seed = code * 10 + position;
    switch (type) {
    case QMetaType::UInt:
        return QVariant(uint(100000u * uint(set + 1) + uint(seed)));
    case QMetaType::Int:
        return QVariant(set == 0 ? -(seed + 1) : seed + 70000);
    case QMetaType::Bool:
        return QVariant((position + set) % 2 == 0);
    case QMetaType::Double:
        return QVariant(seed + 0.125 + 1000.5 * set);
    case QMetaType::ULongLong:
        return QVariant(qulonglong(0x100000000ull * qulonglong(set + 1) + qulonglong(seed)));
    case QMetaType::VoidStar:
        return QVariant::fromValue(set == 0 ? address(0x1000u + quintptr(seed)) : nullptr);
    default:
        break;
    }
    if (type == qMetaTypeId<QList<int>>())
        return QVariant::fromValue(set == 0 ? QList<int>{code, -3, 0, 12} : QList<int>{});
    if (type == qMetaTypeId<QList<void*>>())
        return QVariant::fromValue(set == 0 ? QList<void*>{address(0x2000), nullptr, address(0x3000)}
                                            : QList<void*>{});
    if (type == qMetaTypeId<CwKeyControlAbstract*>())
        return QVariant::fromValue(keyControls[set]);
    ADD_FAILURE() << "no test value for type " << QMetaType::typeName(type);
    return {};
}

// How a slot argument must be stored in the packed list.
QVariant storedForm(const QVariant& argument, int code)
{
    const int type = argument.userType();
    if (code == 106)
        return QVariant(uint(argument.toBool() ? 1 : 0));
    if (type == QMetaType::VoidStar)
        return QVariant(qulonglong(reinterpret_cast<quintptr>(argument.value<void*>())));
    if (type == qMetaTypeId<CwKeyControlAbstract*>())
        return QVariant(qulonglong(reinterpret_cast<quintptr>(argument.value<CwKeyControlAbstract*>())));
    if (type == qMetaTypeId<QList<int>>()) {
        QVariantList items;
        for (int value : argument.value<QList<int>>())
            items.append(value);
        return items;
    }
    if (type == qMetaTypeId<QList<void*>>()) {
        QVariantList items;
        for (void* pointer : argument.value<QList<void*>>())
            items.append(qulonglong(reinterpret_cast<quintptr>(pointer)));
        return items;
    }
    return argument;
}

// The value the receiving signal must carry for an argument (int to quint32 or double where the
// signal's parameter differs).
QVariant deliveredForm(const QVariant& argument, int signalType)
{
    if (argument.userType() == signalType)
        return argument;
    if (argument.userType() == QMetaType::Int && signalType == QMetaType::UInt)
        return QVariant(uint(argument.toInt()));
    if (argument.userType() == QMetaType::Int && signalType == QMetaType::Double)
        return QVariant(double(argument.toInt()));
    ADD_FAILURE() << "unexpected conversion from " << argument.typeName() << " to "
                  << QMetaType::typeName(signalType);
    return {};
}

TEST_F(CommandPair, EveryTypedSlotArrivesAsItsTypedSignalOnThePeer)
{
    AllSignals sent(&program);
    AllSignals received(&plugin);
    const QMetaMethod sCommand = signalOf(program, "sCommand(QVariant)");
    CwKeyControlAbstract* const keys[2] = {&keyControls[0], &keyControls[1]};

    for (const CommandRow& row : kCommandRows) {
        if (row.code <= 1)
            continue; // two signals each: checked in their own test
        SCOPED_TRACE(row.slot);
        const QMetaMethod slot = slotOf(program, row.slot);
        const QMetaMethod signal = signalOf(plugin, row.signal);
        ASSERT_TRUE(slot.isValid() && signal.isValid());
        ASSERT_EQ(slot.parameterCount(), signal.parameterCount());

        for (int set = 0; set < 2; ++set) {
            QVariantList arguments;
            for (int i = 0; i < slot.parameterCount(); ++i)
                arguments.append(argumentFor(slot.parameterType(i), row.code, i, set, keys));
            QGenericArgument generic[4];
            for (int i = 0; i < arguments.size(); ++i)
                generic[i] = QGenericArgument(arguments[i].typeName(), arguments[i].constData());

            sent.clear();
            received.clear();
            ASSERT_TRUE(slot.invoke(&program, Qt::DirectConnection, generic[0], generic[1], generic[2],
                                    generic[3]));

            // The sending side only emits its packed command.
            const std::map<QByteArray, int> onlyCommand{{sCommand.methodSignature(), 1}};
            ASSERT_EQ(sent.fired(), onlyCommand);
            const QVariant packed = sent.spy(sCommand).at(0).at(0);
            ASSERT_EQ(packed.userType(), QMetaType::QVariantList);
            const QVariantList list = packed.toList();
            ASSERT_EQ(list.size(), 1 + arguments.size());
            EXPECT_TRUE(sameValue(list[0], QVariant(row.code)));
            for (int i = 0; i < arguments.size(); ++i)
                EXPECT_TRUE(sameValue(list[i + 1], storedForm(arguments[i], row.code))) << "element " << i + 1;

            // The peer emits exactly the row's signal once, with the same values in order.
            const std::map<QByteArray, int> onlySignal{{signal.methodSignature(), 1}};
            ASSERT_EQ(received.fired(), onlySignal);
            const QList<QVariant> delivered = received.spy(signal).at(0);
            for (int i = 0; i < arguments.size(); ++i)
                EXPECT_TRUE(sameValue(delivered[i], deliveredForm(arguments[i], signal.parameterType(i))))
                    << "argument " << i;
        }
    }
}

TEST_F(CommandPair, OpenAndStartEmitTheStateThenTheMatchingPlainSignal)
{
    std::vector<std::string> events;
    auto record = [&](const char* name) { return [&events, name] { events.push_back(name); }; };
    QObject::connect(&plugin, qOverload<bool>(&vtrCommand::sOpen),
                     [&](bool state) { events.push_back(state ? "sOpen(true)" : "sOpen(false)"); });
    QObject::connect(&plugin, qOverload<>(&vtrCommand::sOpen), record("sOpen()"));
    QObject::connect(&plugin, &vtrCommand::sClose, record("sClose()"));
    QObject::connect(&plugin, qOverload<bool>(&vtrCommand::sStart),
                     [&](bool state) { events.push_back(state ? "sStart(true)" : "sStart(false)"); });
    QObject::connect(&plugin, qOverload<>(&vtrCommand::sStart), record("sStart()"));
    QObject::connect(&plugin, &vtrCommand::sStop, record("sStop()"));

    struct Case
    {
        const char* what;
        std::function<void(vtrCommand&)> send;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"open(true)", [](vtrCommand& c) { c.open(true); }, {"sOpen(true)", "sOpen()"}},
        {"open()", [](vtrCommand& c) { c.open(); }, {"sOpen(true)", "sOpen()"}},
        {"open(false)", [](vtrCommand& c) { c.open(false); }, {"sOpen(false)", "sClose()"}},
        {"close()", [](vtrCommand& c) { c.close(); }, {"sOpen(false)", "sClose()"}},
        {"start(true)", [](vtrCommand& c) { c.start(true); }, {"sStart(true)", "sStart()"}},
        {"start()", [](vtrCommand& c) { c.start(); }, {"sStart(true)", "sStart()"}},
        {"start(false)", [](vtrCommand& c) { c.start(false); }, {"sStart(false)", "sStop()"}},
        {"stop()", [](vtrCommand& c) { c.stop(); }, {"sStart(false)", "sStop()"}},
    };
    for (const Case& c : cases) {
        events.clear();
        QSignalSpy packed(&program, &vtrCommand::sCommand);
        c.send(program);
        EXPECT_EQ(events, c.expected) << c.what;
        ASSERT_EQ(packed.count(), 1) << c.what;
        const QVariantList list = packed.at(0).at(0).toList();
        ASSERT_EQ(list.size(), 2) << c.what;
        EXPECT_EQ(list[0].userType(), QMetaType::Int) << c.what;
        EXPECT_EQ(list[1].userType(), QMetaType::Bool) << c.what;
    }
}

TEST_F(CommandPair, KeyObjectIsStoredBeforeSendingAndAfterDelivery)
{
    std::vector<std::pair<CwKeyControlAbstract*, CwKeyControlAbstract*>> seen; // (argument, member)
    QObject::connect(&plugin, &vtrCommand::sCWKeyObject,
                     [&](CwKeyControlAbstract* p) { seen.emplace_back(p, plugin.cwKeyObject); });
    std::vector<CwKeyControlAbstract*> senderMember;
    QObject::connect(&program, &vtrCommand::sCommand,
                     [&](const QVariant&) { senderMember.push_back(program.cwKeyObject); });

    program.setCWKeyObject(&keyControls[0]);
    program.setCWKeyObject(&keyControls[0]); // the same object again is still sent
    program.setCWKeyObject(&keyControls[1]);

    using Pair = std::pair<CwKeyControlAbstract*, CwKeyControlAbstract*>;
    EXPECT_EQ(senderMember, (std::vector<CwKeyControlAbstract*>{&keyControls[0], &keyControls[0], &keyControls[1]}));
    EXPECT_EQ(seen, (std::vector<Pair>{{&keyControls[0], nullptr},
                                       {&keyControls[0], &keyControls[0]},
                                       {&keyControls[1], &keyControls[0]}}));
    EXPECT_EQ(plugin.cwKeyObject, &keyControls[1]);

    // The delivered address is the live object of this process.
    plugin.cwKeyObject->setKey(0, 2, true);
    EXPECT_EQ(keyControls[1].keys, 1);

    // An unpaired object still remembers the pointer.
    vtrCommand alone;
    QSignalSpy packed(&alone, &vtrCommand::sCommand);
    alone.setCWKeyObject(&keyControls[0]);
    EXPECT_EQ(alone.cwKeyObject, &keyControls[0]);
    EXPECT_EQ(packed.count(), 1);
}

// --- Decoding of hand-made lists ---------------------------------------------------------------

QVariant listOf(std::initializer_list<QVariant> items) { return QVariant(QVariantList(items)); }

TEST_F(CommandPair, MalformedCommandsAreIgnored)
{
    AllSignals received(&plugin);
    struct Case
    {
        const char* what;
        QVariant cmd;
    };
    const Case cases[] = {
        {"invalid variant", QVariant()},
        {"a bare number", QVariant(20)},
        {"string list", QVariant(QStringList{"20", "1", "2.5"})},
        {"byte-array list", QVariant::fromValue(QByteArrayList{"20", "1"})},
        {"empty list", listOf({})},
        {"code 53", listOf({53})},
        {"code 53 with elements", listOf({53, 1, 2, 3})},
        {"code 190", listOf({190, 1})},
        {"code -1", listOf({-1, 1})},
        {"largest int", listOf({INT_MAX, 1, 2, 3, 4})},
        {"smallest int", listOf({INT_MIN, 1})},
        {"open without state", listOf({0})},
        {"start without state", listOf({1})},
        {"one element short", listOf({20, 1u})},
        {"four-element code with three", listOf({94, 1u, 2u, true})},
        {"key object without address", listOf({184})},
        {"equalizer without values", listOf({49, 1u})},
    };
    for (const Case& c : cases) {
        received.clear();
        plugin.setCommand(c.cmd);
        EXPECT_TRUE(received.fired().empty()) << c.what;
    }
    EXPECT_EQ(plugin.cwKeyObject, nullptr);
}

TEST_F(CommandPair, ElementsAreReadWithTheirCodesConversions)
{
    AllSignals received(&plugin);
    struct Case
    {
        const char* what;
        QVariant cmd;
        const char* signal;
        QVariantList expected;
    };
    const Case cases[] = {
        {"level read as integer, sent as double", listOf({33, 0u, -7}), "sRxNB1Level(quint32,double)",
         {0u, -7.0}},
        {"monitor 2 is on", listOf({68, 1u, 2}), "sTxMon(quint32,bool)", {1u, true}},
        {"monitor 0 is off", listOf({68, 1u, 0}), "sTxMon(quint32,bool)", {1u, false}},
        {"monitor read as a number", listOf({68, 1u, "on"}), "sTxMon(quint32,bool)", {1u, false}},
        {"break-in -1 as two's complement", listOf({84, -1}), "sCwBreakInValue(quint32)", {4294967295u}},
        {"pitch", listOf({85, -600}), "sCwPitch(quint32)", {uint(-600)}},
        {"width", listOf({86, 250}), "sCwWidth(quint32)", {250u}},
        {"ramp", listOf({87, -5}), "sCwRamp(quint32)", {uint(-5)}},
        {"fan flag as number", listOf({106, 1u}), "sSensorFan(bool)", {true}},
        {"panel step -3 unchanged", listOf({125, 0u, -3}), "sPanelVolume(quint32,int)", {0u, -3}},
        {"elements that do not convert", listOf({20, "x", "y"}), "sRxOscFreq(quint32,double)", {0u, 0.0}},
        {"surplus ignored", listOf({20, 1u, 2.5, "surplus", 99}), "sRxOscFreq(quint32,double)", {1u, 2.5}},
        {"code given as text", listOf({"20", 1u, 2.5}), "sRxOscFreq(quint32,double)", {1u, 2.5}},
        {"null address", listOf({97, "junk"}), "sScRingBuffer(void*)", {QVariant::fromValue<void*>(nullptr)}},
        {"list that is no list", listOf({49, 3u, "x"}), "sRxEqualizer(quint32,QList<int>)",
         {3u, QVariant::fromValue(QList<int>{})}},
        {"equalizer order kept", listOf({49, 2u, QVariantList{3, -4, 0}}), "sRxEqualizer(quint32,QList<int>)",
         {2u, QVariant::fromValue(QList<int>{3, -4, 0})}},
        {"64-bit frequency", listOf({14, true, qulonglong(0x123456789ull), 4u}),
         "sBandScope(bool,quint64,quint32)", {true, qulonglong(0x123456789ull), 4u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        plugin.setCommand(c.cmd);
        const QMetaMethod signal = signalOf(plugin, c.signal);
        ASSERT_TRUE(signal.isValid());
        const std::map<QByteArray, int> onlySignal{{signal.methodSignature(), 1}};
        ASSERT_EQ(received.fired(), onlySignal);
        const QList<QVariant> delivered = received.spy(signal).at(0);
        ASSERT_EQ(delivered.size(), c.expected.size());
        for (int i = 0; i < delivered.size(); ++i)
            EXPECT_TRUE(sameValue(delivered[i], c.expected[i])) << "argument " << i;
    }
}

TEST_F(CommandPair, RitAndXitUseParallelCodes)
{
    // Offsets 54/57, resets 55/58, enables 56/59, as packed by the typed slots.
    QSignalSpy packed(&program, &vtrCommand::sCommand);
    QSignalSpy xitEnable(&plugin, &vtrCommand::sRxXitEnable);
    QSignalSpy xitReset(&plugin, &vtrCommand::sRxXitReset);
    program.rxRit(0, 1, 50);
    program.rxRitReset(0, 1);
    program.rxRitEnable(0, 1, true);
    program.rxXit(0, 1, -50);
    program.rxXitReset(0, 1);
    program.rxXitEnable(0, 1, true);
    std::vector<int> codes;
    for (const QList<QVariant>& emission : packed)
        codes.push_back(emission.at(0).toList().at(0).toInt());
    EXPECT_EQ(codes, (std::vector<int>{54, 55, 56, 57, 58, 59}));
    ASSERT_EQ(xitEnable.count(), 1);
    EXPECT_EQ(xitEnable.at(0), (QList<QVariant>{0u, 1u, true}));
    ASSERT_EQ(xitReset.count(), 1);
    EXPECT_EQ(xitReset.at(0), (QList<QVariant>{0u, 1u}));
}

} // namespace
