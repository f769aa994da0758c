/*
 * Checks that DeviceManagerAbstract keeps the shape and behaviour its separately built users rely
 * on. One group of tests reads the static meta-object and compares counts, names, order and
 * signatures with hand-typed lists. A second group drives a Manager, mostly through signal spies,
 * to pin when setters notify and what they store. The last group expands VTR_MANAGER_INTERFACE
 * several times: into the overriding members of Probe, into a table of strings, and into one
 * virtual-dispatch check per row. Since those expansions share the one list, a change to the
 * interface has to be matched there as well as in the fixed counts.
 */
#include "InterfaceSlots.h"
#include "InterfaceTable.h"
#include "Manager.h"
#include "StendAbstract.h"

#include <QMenu>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>

namespace {

// Starts at methodOffset, so methods inherited from QObject are left out and index 0 is the
// interface's own first method of that type. The meta-object's order is kept, which the position
// checks depend on.
QStringList methodNames(QMetaMethod::MethodType type)
{
    const QMetaObject& mo = DeviceManagerAbstract::staticMetaObject;
    QStringList names;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == type)
            names << QString::fromLatin1(mo.method(i).name());
    return names;
}

// Splits a space-separated list. Empty parts are dropped, so a doubled or trailing space adds no
// nameless entry that would shift later positions.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Takes the list by value, so sorting leaves the caller's copy in its original order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Equal lists, or the first position where they differ.
::testing::AssertionResult sameList(const QStringList& actual, const QStringList& expected)
{
    // Runs to the longer length, so a missing or extra tail entry is a difference too: three names
    // against four with an equal start fail at position 3 with "(none)" as the actual name.
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const QString a = actual.value(i, QStringLiteral("(none)"));
        const QString e = expected.value(i, QStringLiteral("(none)"));
        if (a != e)
            return ::testing::AssertionFailure() << "at " << i << ": " << a.toStdString()
                                                 << " instead of " << e.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The meta-object is shared by separately built deliverables: its counts and anchors must hold.
TEST(DeviceManagerInterface, MetaObjectLayout)
{
    // The sizes are asserted before any element is read, because first(), last() and at() need the
    // positions to exist.
    const QStringList signalNames = methodNames(QMetaMethod::Signal);
    const QStringList slotNames = methodNames(QMetaMethod::Slot);
    ASSERT_EQ(signalNames.size(), 248);
    ASSERT_EQ(slotNames.size(), 357);
    EXPECT_EQ(signalNames.first(), "cwParamChanged");
    EXPECT_EQ(signalNames.at(246), "micIdChanged");
    EXPECT_EQ(signalNames.last(), "statusNotice"); // appended after the description

    EXPECT_EQ(slotNames.at(0), "setVelkorSwitchRx");
    EXPECT_EQ(slotNames.at(59), "setOutputTraffic");
    EXPECT_EQ(slotNames.at(60), "setServerStatus");
    EXPECT_EQ(slotNames.at(61), "onWfmStereo");
    EXPECT_EQ(slotNames.at(77), "setVariablePreampValue");
    EXPECT_EQ(slotNames.at(78), "setMixerMode");
    EXPECT_EQ(slotNames.at(79), "setMixerVfoMode");
    EXPECT_EQ(slotNames.at(80), "setSwitchRx2Enable");
    EXPECT_EQ(slotNames.at(81), "setStart");
    // A name that is not found gives -1, so the lookup lands on position 0 and fails as a mismatch
    // instead of reading outside the list.
    EXPECT_EQ(slotNames.at(slotNames.indexOf("pa") + 1), "setSwitchNF");
    EXPECT_EQ(slotNames.at(slotNames.indexOf("setMicSw") + 1), "setZoomAddChanged");
    EXPECT_EQ(slotNames.at(slotNames.indexOf("setMicSw") + 7), "switchVoiceRec");
    // Twelve slots run from setFreqUp to the end: 345 + 12 = 357.
    EXPECT_EQ(slotNames.at(345), "setFreqUp");
    EXPECT_EQ(slotNames.last(), "setVfobDownx100");
}

// Every signal signature and the slot order, against the lists typed from the interface's
// description; the slots written in the header before setMixerMode form two groups whose inner
// order is free.
TEST(DeviceManagerInterface, SignalSignaturesAndSlotOrder)
{
    const QMetaObject& mo = DeviceManagerAbstract::staticMetaObject;
    QStringList signalSignatures;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            signalSignatures << QString::fromLatin1(mo.method(i).methodSignature());
    EXPECT_TRUE(sameList(signalSignatures, words(kSignals)));

    const QStringList slotNames = methodNames(QMetaMethod::Slot);
    ASSERT_EQ(slotNames.size(), 357);
    // Positions 0 to 59 are the first free-order group and 61 to 77 the second. Sorting both sides
    // ignores the order inside a group, while setServerStatus at 60 still has to separate them.
    EXPECT_TRUE(sameList(sorted(slotNames.mid(0, 60)), sorted(words(kLeadingInlineSlots))));
    EXPECT_EQ(slotNames.at(60), "setServerStatus");
    EXPECT_TRUE(sameList(sorted(slotNames.mid(61, 17)), sorted(words(kMiddleInlineSlots))));
    EXPECT_TRUE(sameList(slotNames.mid(78, 3),
        QStringList{"setMixerMode", "setMixerVfoMode", "setSwitchRx2Enable"}));
    EXPECT_TRUE(sameList(slotNames.mid(81), words(kVirtualSlotsOnward)));
}

// A string-based connection matches parameter types by their text, so quint32 must be spelled this
// way in the signal's declaration even though uint is the same C++ type.
TEST(DeviceManagerInterface, ConnectsByNameWithQuint32)
{
    Manager m;
    m.setBands(2);
    QSignalSpy spy(&m, SIGNAL(extCtrlStateChangedRX(quint32, quint32, bool)));
    ASSERT_TRUE(spy.isValid());
    m.setExtCtrlRX(1, 3, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(spy.at(0).at(1).toUInt(), 3u);
}

// One row of the notification table: act runs on a fresh manager, and signal, in the form made by
// SIGNAL(), must then have been emitted exactly emits times.
struct InlineCase
{
    const char* name;
    const char* signal;
    std::function<void(DeviceManagerAbstract&)> act;
    int emits;
};

// Change-only notification of the header-inline setters, with their initial values, the fuzzy
// rule for doubles and the index bounds of the tables.
TEST(DeviceManagerInterface, InlineSettersNotifyOnlyOnChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The ratio rows fit qFuzzyCompare, which treats a and b as equal when |a - b| * 1e12 <=
    // min(|a|, |b|). Against 3.0, a step of 1e-13 gives 0.1 <= 3, so nothing is emitted; 3.5 gives
    // 5e11, so it is. Against 0.0 the minimum is 0, so even 1e-300 counts as a change.
    const std::vector<InlineCase> cases = {
        {"agc on already", SIGNAL(txAgcEnableChanged(bool)),
            [](auto& m) { m.setTxAgcEnable(true); }, 0},
        {"agc off twice", SIGNAL(txAgcEnableChanged(bool)),
            [](auto& m) {
                // The initial value is on, so the first call is the change and the second one is
                // silent.
                m.setTxAgcEnable(false);
                m.setTxAgcEnable(false);
            },
            1},
        {"ratio within tolerance", SIGNAL(txNoiseGateRatioChanged(double)),
            [](auto& m) { m.setTxNoiseGateRatio(3.0 + 1e-13); }, 0},
        {"ratio changed", SIGNAL(txNoiseGateRatioChanged(double)),
            [](auto& m) { m.setTxNoiseGateRatio(3.5); }, 1},
        {"zero to tiny", SIGNAL(txEqualizerGainChanged(double)),
            [](auto& m) { m.setTxEqualizerGain(1e-300); }, 1},
        {"out gain equal", SIGNAL(txClipperOutGainChanged(double)),
            [](auto& m) { m.setTxClipperOutGain(0.0); }, 0},
        {"out gain NaN always", SIGNAL(txClipperOutGainChanged(double)),
            [nan](auto& m) {
                // NaN compares equal to nothing, itself included, so storing it again still counts
                // as a change.
                m.setTxClipperOutGain(nan);
                m.setTxClipperOutGain(nan);
            },
            2},
        {"knee same", SIGNAL(txCompressorKneeChanged(uint)),
            [](auto& m) { m.setTxCompressorKnee(15); }, 0},
        {"filter 5 ignored", SIGNAL(txFilterFreqChanged(uint, double)),
            [](auto& m) { m.setTxFilterFreq(5, 1.0); }, 0},
        {"filter 4 changed", SIGNAL(txFilterFreqChanged(uint, double)),
            [](auto& m) {
                // Index 4 is the last valid filter, as the row above shows 5 being ignored.
                m.setTxFilterFreq(4, 1.0);
                m.setTxFilterFreq(4, 1.0);
            },
            1},
        {"eq band 10 ignored", SIGNAL(txEqualizerBandGainChanged(uint, double)),
            [](auto& m) { m.setTxEqualizerBandGain(10, 1.0); }, 0},
        {"eq freq default", SIGNAL(txEqualizerBandFreqChanged(uint, double)),
            [](auto& m) { m.setTxEqualizerBandFreq(9, 10.0); }, 0},
        {"velkor 100 ignored", SIGNAL(velkorSwitchRxChanged(uint, uint)),
            [](auto& m) { m.setVelkorSwitchRx(100, 1); }, 0},
        {"user filter 10 ignored", SIGNAL(userFilterChanged(int, bool)),
            [](auto& m) {
                // This index is a signed int, so the lower bound needs checking as well as the
                // upper one.
                m.setUserFilter(10, true);
                m.setUserFilter(-1, true);
            },
            0},
        {"user filter 9", SIGNAL(userFilterChanged(int, bool)),
            [](auto& m) {
                m.setUserFilter(9, true);
                m.setUserFilter(9, true);
            },
            1},
        {"mic agc every call", SIGNAL(micAgcChanged(bool)),
            [](auto& m) {
                // Unlike the other setters here, this one notifies even when the value repeats.
                m.setMicAgc(false);
                m.setMicAgc(false);
            },
            2},
        {"reverb mix default", SIGNAL(txReverbMixChanged(double)),
            [](auto& m) { m.setTxReverbMix(0.5); }, 0},
        {"slopes", SIGNAL(hideSpectrumSlopesChanged(bool)),
            [](auto& m) { m.setHideSpectrumSlopes(true); }, 1},
        {"ctcss level 0", SIGNAL(ctcssLevelChanged(int)), [](auto& m) { m.setCtcssLevel(0); }, 0},
        {"ctcss level 5 twice", SIGNAL(ctcssLevelChanged(int)),
            [](auto& m) {
                m.setCtcssLevel(5);
                m.setCtcssLevel(5);
            },
            1},
    };
    for (const auto& c : cases) {
        // A new manager for each row keeps the expected counts relative to the initial values,
        // whatever earlier rows stored.
        Manager m;
        QSignalSpy spy(&m, c.signal);
        // A spy on a misspelled signal would stay at 0 and let the rows that expect no emission
        // pass without testing anything.
        ASSERT_TRUE(spy.isValid()) << c.name;
        c.act(m);
        EXPECT_EQ(spy.count(), c.emits) << c.name;
    }
}

// The lambda runs during the emission and reads the getter, so it sees 6.0 only if the setter
// stores the value before it emits.
TEST(DeviceManagerInterface, StoredValuesAreSeenBySlotsOfTheSignal)
{
    Manager m;
    double seen = 0.0;
    QObject::connect(&m, &DeviceManagerAbstract::txEqualizerBandGainChanged,
        [&](uint band, double) { seen = m.txEqualizerBandGain(band); });
    m.setTxEqualizerBandGain(3, 6.0);
    EXPECT_EQ(seen, 6.0);
    // Reading past the end of a table gives a neutral value, false or 0.0.
    EXPECT_FALSE(m.userFilter(10));
    EXPECT_EQ(m.txFilterFreq(5), 0.0);

    QSignalSpy rx(&m, &DeviceManagerAbstract::velkorSwitchRxChanged);
    QSignalSpy channel(&m, &DeviceManagerAbstract::velkorSwitchChannelChanged);
    // Both setters use the same index and value; one emission each shows that neither setter
    // raises the other's signal.
    m.setVelkorSwitchChannel(3, 1);
    m.setVelkorSwitchRx(3, 1);
    EXPECT_EQ(rx.count(), 1);
    EXPECT_EQ(channel.count(), 1);
    EXPECT_EQ(m.velkorSwitchRx(3), 1u);
    EXPECT_EQ(m.velkorSwitchChannel(3), 1u);
}

// Setting state to true on a default CwParam must stay silent, a new panelRatio must notify once,
// and repeating the same struct must add nothing.
TEST(DeviceManagerInterface, CwParamNotifiesOnRealChangesOnly)
{
    Manager m;
    QSignalSpy spy(&m, &DeviceManagerAbstract::cwParamChanged);
    SDR::CwParam p;
    p.state = true;
    m.setCwParam(p);
    EXPECT_EQ(spy.count(), 0);
    p.panelRatio = 250;
    m.setCwParam(p);
    m.setCwParam(p);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<SDR::CwParam>().panelRatio, 250);
}

TEST(DeviceManagerInterface, DefaultOperations)
{
    Manager m;
    QMenu menu;
    QSignalSpy menuSpy(&m, &DeviceManagerAbstract::deviceMenuChanged);
    // The menu starts as null, so of these four calls only the second and the fourth are changes.
    // The last one also makes the manager drop the pointer before menu, declared after m, is
    // destroyed.
    m.setDeviceMenu(nullptr);
    m.setDeviceMenu(&menu);
    m.setDeviceMenu(&menu);
    m.setDeviceMenu(nullptr);
    EXPECT_EQ(menuSpy.count(), 2);

    EXPECT_FALSE(m.deviceAvalible());
    // The answer is the return value of the signal: false while nothing is connected, then
    // whatever the connected lambda returns.
    QObject::connect(&m, &DeviceManagerAbstract::sDeviceAvalible, [] { return true; });
    EXPECT_TRUE(m.deviceAvalible());

    QSignalSpy band(&m, &DeviceManagerAbstract::switchBand);
    m.setSwitchBand(1, 4);
    ASSERT_EQ(band.count(), 1);
    EXPECT_EQ(band.at(0).at(1).toUInt(), 4u);

    QSignalSpy eq(&m, &DeviceManagerAbstract::changedTxEqLevel);
    m.setTxEqLevel2({1, 2, 3});
    ASSERT_EQ(eq.count(), 1);
    EXPECT_EQ(eq.at(0).at(0).value<QList<int>>(), (QList<int>{1, 2, 3}));

    m.setStart(true);
    EXPECT_TRUE(m.started());
}

namespace {

template <typename T>
T neutral()
{
    // Value-initialisation gives false, 0, a null pointer or an empty container, so a marked
    // function can return any type in the list.
    return T();
}
template <>
void neutral<void>()
{
}

// A manager that marks every listed function it receives. The virtual ones carry 'override',
// so a lost 'virtual' does not even compile; the plain ones only hide the interface's.
class Probe : public Manager
{
public:
#define VTR_PROBE_OPERATION(R, name, params) R name params override { return mark<R>(#name); }
#define VTR_PROBE_VIRTUAL(R, name, params) R name params override { return mark<R>(#name); }
#define VTR_PROBE_PLAIN(R, name, params) R name params { return mark<R>(#name); }
// Pastes the kind onto VTR_PROBE_ to choose one of the three macros above. The parameter list
// travels as a single macro argument because its commas sit inside parentheses.
#define VTR_PROBE(kind, R, name, params) VTR_PROBE_##kind(R, name, params)
    VTR_MANAGER_INTERFACE(VTR_PROBE)
#undef VTR_PROBE
#undef VTR_PROBE_PLAIN
#undef VTR_PROBE_VIRTUAL
#undef VTR_PROBE_OPERATION

    const char* reached = nullptr;

private:
    // R has to be given explicitly, as it cannot be deduced from the name.
    template <typename R>
    R mark(const char* name)
    {
        reached = name;
        return neutral<R>();
    }
};

// Calls a function of the interface with value-initialised arguments.
template <typename R, typename... A>
void callThroughInterface(DeviceManagerAbstract& manager, R (DeviceManagerAbstract::*f)(A...))
{
    // Arguments are stored by decayed type and value-initialised, so indexes are 0, flags false
    // and pointers null. The call through the member pointer dispatches dynamically for a virtual
    // function, while a plain one runs the interface's own body with these values.
    std::tuple<std::decay_t<A>...> args{};
    std::apply([&](auto&... a) { (manager.*f)(a...); }, args);
}

// A row of the interface list as text, for comparison with the strings held in the meta-object.
struct Listed
{
    const char* kind;
    const char* returnType;
    const char* name;
    const char* parameters;
};

const Listed kListed[] = {
#define VTR_LISTED(kind, R, name, params) {#kind, #R, #name, #params},
    VTR_MANAGER_INTERFACE(VTR_LISTED)
#undef VTR_LISTED
};

} // namespace

// Each slot's parameter and return types, from the meta-object that plug-ins connect through.
TEST(DeviceManagerInterface, SlotTypes)
{
    const QMetaObject& mo = DeviceManagerAbstract::staticMetaObject;
    int slotCount = 0;
    for (const Listed& l : kListed) {
        // Operations are not slots, so the meta-object has no entry to find. The QByteArray makes
        // this a comparison of text, not of pointers.
        if (QByteArray(l.kind) == "OPERATION")
            continue;
        ++slotCount;
        // Normalising removes the spaces kept by the macro: "setVelkorSwitchRx" and "(uint, uint)"
        // become setVelkorSwitchRx(uint,uint), the form indexOfSlot looks up.
        const QByteArray signature =
            QMetaObject::normalizedSignature(QByteArray(l.name) + l.parameters);
        const int index = mo.indexOfSlot(signature.constData());
        // The lookup also searches base classes and gives -1 for no match, so an index from
        // methodOffset upwards proves that the slot belongs to the interface itself.
        ASSERT_GE(index, mo.methodOffset()) << "no slot " << signature.constData();
        EXPECT_EQ(QMetaObject::normalizedType(mo.method(index).typeName()),
                  QMetaObject::normalizedType(l.returnType))
            << signature.constData();
    }
    // Takes the 248 signals off the interface's own methods. The loop finds listed slots that are
    // absent; this finds slots that are absent from the list.
    EXPECT_EQ(slotCount, mo.methodCount() - mo.methodOffset() - 248);
}

// Which functions are virtual: a call through the interface reaches the probe's version only
// for a virtual one. Together with 'override' in the probe this catches a lost and an added
// 'virtual' alike.
TEST(DeviceManagerInterface, VirtualFunctionsAreExactlyTheListedOnes)
{
    Probe probe;
    DeviceManagerAbstract& manager = probe;
    // Counts the 4 operations and 259 virtual slots, 263 in all; the other 98 slots are plain. The
    // total notices a row that was dropped or changed its kind in the list.
    int virtuals = 0;
// The cast selects the overload with exactly the listed types, so a differing type fails to
// compile. Clearing reached first keeps one row's mark from counting for the next. A plain
// function must leave it null, so one that itself called a listed virtual function on the same
// object would fail here too.
#define VTR_CHECK(kind, R, name, params)                                                        \
    {                                                                                           \
        probe.reached = nullptr;                                                                \
        callThroughInterface(manager, static_cast<R(DeviceManagerAbstract::*) params>(          \
                                          &DeviceManagerAbstract::name));                       \
        const bool isVirtual = QByteArray(#kind) != "PLAIN";                                    \
        virtuals += isVirtual;                                                                  \
        EXPECT_EQ(probe.reached != nullptr, isVirtual) << #name;                                \
        if (isVirtual && probe.reached) {                                                       \
            EXPECT_STREQ(probe.reached, #name);                                                 \
        }                                                                                       \
    }
    VTR_MANAGER_INTERFACE(VTR_CHECK)
#undef VTR_CHECK
    EXPECT_EQ(virtuals, 263);
}
