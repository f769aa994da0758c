// CwKeyer: scripted CTS/DSR lines stepped through update(), the CW tab's widgets, switching ports
// on and off, and a real port on a pseudo-terminal.
#include "CwKeyer.h"
#include "OptionsTestSupport.h"
#include "PtyPair.h"
#include "ScriptedPrompts.h"
#include "ScriptedSerialPort.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using vtr::test::ScriptedSerialPort;
using vtr::test::ScriptedSerialPorts;

namespace {

// The values index the two name tables below and the scripted ports, so their order must match the
// order in which the keyer creates its ports. Add and Second report as transmitter 0 through ptt
// and keyer, Add2 and Second2 as transmitter 1 through ptt2 and keyer2.
enum PortIndex { Add, Second, Add2, Second2 };

// Object names of the check boxes on the options page, in PortIndex order.
const char* const kEnableBox[] = {"chbEnableAddKey", "chbEnableSecondKey", "chbEnableAddKey_2",
                                  "chbEnableSecondKey_2"};
const char* const kPortNameBox[] = {"cbPortNameAdd", "cbPortNameSecond", "cbPortNameAdd_2", "cbPortNameSecond_2"};

// Every signal of the keyer as text, in emission order, from whichever thread emits it.
class Recorder
{
public:
    // The lambdas have no context object, so they run on the emitting thread, which add() allows
    // for with its lock. The two keyer overloads differ in the number of fields: "keyer 0 1" is
    // transmitter and key, "keyer 0 1 0" is transmitter, dash and dot.
    explicit Recorder(CwKeyer& keyer)
    {
        QObject::connect(&keyer, &CwKeyer::ptt, [this](uint t, bool s) { add(QStringLiteral("ptt %1 %2").arg(t).arg(s)); });
        QObject::connect(&keyer, &CwKeyer::ptt2, [this](uint t, bool s) { add(QStringLiteral("ptt2 %1 %2").arg(t).arg(s)); });
        QObject::connect(&keyer, QOverload<uint, bool>::of(&CwKeyer::keyer),
                         [this](uint t, bool k) { add(QStringLiteral("keyer %1 %2").arg(t).arg(k)); });
        QObject::connect(&keyer, QOverload<uint, bool>::of(&CwKeyer::keyer2),
                         [this](uint t, bool k) { add(QStringLiteral("keyer2 %1 %2").arg(t).arg(k)); });
        QObject::connect(&keyer, QOverload<uint, bool, bool>::of(&CwKeyer::keyer), [this](uint t, bool dash, bool dot) {
            add(QStringLiteral("keyer %1 %2 %3").arg(t).arg(dash).arg(dot));
        });
        QObject::connect(&keyer, QOverload<uint, bool, bool>::of(&CwKeyer::keyer2), [this](uint t, bool dash, bool dot) {
            add(QStringLiteral("keyer2 %1 %2 %3").arg(t).arg(dash).arg(dot));
        });
    }

    // Hands over the events and empties the list in one locked step, so an event from another
    // thread lands either in this result or in the next one.
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        QStringList events;
        events.swap(m_events);
        return events;
    }

    // Newest event that starts with the prefix, left in the list; empty if there is none. The
    // prefix needs its trailing space: "ptt" alone would also match "ptt2 1 1".
    QString last(const QString& prefix)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (int i = m_events.size() - 1; i >= 0; --i) {
            if (m_events.at(i).startsWith(prefix))
                return m_events.at(i);
        }
        return QString();
    }

private:
    void add(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events << event;
    }

    std::mutex m_lock;
    QStringList m_events;
};

// A keyer with scripted ports and a real options page. Ports are created in the order Add,
// Second, Add2, Second2.
struct Rig
{
    // Has to exist before the keyer, whose constructor already creates the ports that port() hands
    // out.
    ScriptedSerialPorts ports;
    vtr::test::OptionsPtr options = vtr::test::makeOptions();
    std::unique_ptr<CwKeyer> keyer = std::make_unique<CwKeyer>();
    Recorder recorder{*keyer};

    // The scripted prompts are shared between tests, so what an earlier test asked or answered is
    // dropped here.
    Rig() { vtr::test::scriptedPrompts().clear(); }
    ~Rig()
    {
        // The keyer goes first because its destructor still emits releases into the recorder, and
        // the recorder, declared last, would otherwise be destroyed before it.
        keyer.reset();
        // The keyer's ports are deleted through posted events. No event loop runs here, so they
        // are delivered by hand while 'ports' still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedSerialPort& port(int index) { return *ports.at(std::size_t(index)); }
    QCheckBox* enableBox(int index) { return vtr::test::control<QCheckBox>(options.get(), kEnableBox[index]); }
    QComboBox* box(const char* name) { return vtr::test::control<QComboBox>(options.get(), name); }
    // Qt signals a change only if the index differs, so selecting the current entry has no effect
    // on the keyer.
    void select(const char* name, int index) { box(name)->setCurrentIndex(index); }

    // Changes only what the port will answer; the keyer notices at its next update().
    void setLines(int index, bool cts, bool dsr)
    {
        port(index).ctsLine = cts;
        port(index).dsrLine = dsr;
    }

    // update() after the lines were set; nothing may come before it.
    QStringList tick()
    {
        // Events left over from an earlier step fail here and are removed, so they cannot slip
        // into the result of this tick.
        EXPECT_EQ(recorder.take(), QStringList()) << "emitted before the tick";
        keyer->update();
        return recorder.take();
    }
};

// Line levels to set before one tick, and what that tick must emit. The levels stay until the next
// step, so a step that repeats them expects nothing.
struct Edge
{
    bool cts;
    bool dsr;
    QStringList expected;
};

// One port with its box selections, given as widget name and index, and a sequence of steps that
// build on each other.
struct EdgeCase
{
    const char* name;
    int port;
    std::vector<std::pair<const char*, int>> selections;
    std::vector<Edge> edges;
};

// In the mode boxes 0 puts the dash on DSR and the dot on CTS, and 1 swaps them. In the PTT and
// key boxes 0 is no line, 1 is DSR and 2 is CTS. CTS is handled before DSR: with PTT on DSR and
// key on CTS, both lines dropping in one tick give "keyer 0 0" and then "ptt 0 0". If both
// functions share a line, PTT is reported before the key, on press and on release alike.
TEST(CwKeyer, LineEdgesGiveKeyAndPttOnTheNextTick)
{
    const std::vector<EdgeCase> cases{
        {"Add, dash on DSR", Add, {{"cbDashDotMode", 0}},
         {{false, true, {"keyer 0 1 0"}},
          {true, true, {"keyer 0 1 1"}},
          {true, true, {}},
          {true, false, {"keyer 0 0 1"}},
          {false, false, {"keyer 0 0 0"}}}},
        {"Add, dash on CTS", Add, {{"cbDashDotMode", 1}},
         {{true, false, {"keyer 0 1 0"}}, {true, true, {"keyer 0 1 1"}}, {false, true, {"keyer 0 0 1"}}}},
        {"Add2, dash on DSR", Add2, {{"cbDashDotMode_2", 0}},
         {{false, true, {"keyer2 1 1 0"}}, {true, true, {"keyer2 1 1 1"}}}},
        {"Add2, dash on CTS", Add2, {{"cbDashDotMode_2", 1}},
         {{true, false, {"keyer2 1 1 0"}}, {false, false, {"keyer2 1 0 0"}}}},
        {"Second, PTT and key on CTS", Second, {{"cbPttLine", 2}, {"cbKeyLine", 2}},
         {{true, false, {"ptt 0 1", "keyer 0 1"}},
          {true, true, {}},
          {false, true, {"ptt 0 0", "keyer 0 0"}}}},
        {"Second, PTT on DSR, key on CTS", Second, {{"cbPttLine", 1}, {"cbKeyLine", 2}},
         {{false, true, {"ptt 0 1"}}, {true, true, {"keyer 0 1"}}, {false, false, {"keyer 0 0", "ptt 0 0"}}}},
        {"Second, key on DSR, no PTT", Second, {{"cbPttLine", 0}, {"cbKeyLine", 1}},
         {{true, false, {}}, {true, true, {"keyer 0 1"}}}},
        {"Second2, PTT on CTS, key on DSR", Second2, {{"cbPttLine_2", 2}, {"cbKeyLine_2", 1}},
         {{true, true, {"ptt2 1 1", "keyer2 1 1"}}, {false, true, {"ptt2 1 0"}}}},
        {"Second2, PTT and key on DSR", Second2, {{"cbPttLine_2", 1}, {"cbKeyLine_2", 1}},
         {{false, true, {"ptt2 1 1", "keyer2 1 1"}}}},
    };

    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh keyer per case, so no line state or selection carries over.
        Rig rig;
        rig.keyer->setOption(rig.options.get());
        for (const auto& [box, index] : c.selections)
            rig.select(box, index);
        // Chosen before the box is ticked, because ticking opens the port under the name selected
        // at that moment.
        rig.box(kPortNameBox[c.port])->setCurrentIndex(1);
        // The other ports hold both lines high but stay off, so they are never read.
        for (int other = Add; other <= Second2; ++other) {
            if (other != c.port)
                rig.setLines(other, true, true);
        }
        rig.enableBox(c.port)->setChecked(true);

        ScriptedSerialPort& port = rig.port(c.port);
        ASSERT_TRUE(port.isOpen());
        EXPECT_EQ(port.portName(), QStringLiteral("ttyKEY1"));
        // Read-only is enough: the keyer takes its input from the modem lines.
        EXPECT_EQ(port.openMode(), int(QIODevice::ReadOnly));
        const ScriptedSerialPort::Settings s = port.settings();
        EXPECT_EQ(s.baudRate, 3);
        EXPECT_EQ(s.dataBits, 3);
        EXPECT_EQ(s.stopBits, 0);
        EXPECT_EQ(s.parity, 0);
        EXPECT_EQ(s.flowControl, 0);

        for (const Edge& e : c.edges) {
            SCOPED_TRACE(QStringLiteral("cts %1 dsr %2").arg(e.cts).arg(e.dsr).toStdString());
            rig.setLines(c.port, e.cts, e.dsr);
            EXPECT_EQ(rig.tick(), e.expected);
        }
        // Zero line reads is a stronger check than missing events: it shows that the closed ports
        // were not polled at all.
        for (int other = Add; other <= Second2; ++other) {
            if (other != c.port) {
                EXPECT_EQ(rig.port(other).lineReads(), 0) << other;
            }
        }
    }
}

TEST(CwKeyer, SetOptionFillsThePortBoxesAndHandlersWaitForIt)
{
    Rig rig;
    // Without an options page there are no selections to map a line to, so these direct calls must
    // emit nothing.
    rig.keyer->setCtsAdd(true);
    rig.keyer->setDsrSecond(true);
    rig.keyer->onCtsSecond2(true);
    EXPECT_EQ(rig.recorder.take(), QStringList());

    // setOption() asks each port for its list, so the names are set first. They differ by port:
    // box 2 must show ttyA2 and ttyB2, which proves that it was filled from its own port.
    for (int index = Add; index <= Second2; ++index)
        rig.port(index).ports = QStringList{QStringLiteral("ttyA%1").arg(index), QStringLiteral("ttyB%1").arg(index)};
    rig.keyer->setOption(rig.options.get());
    for (int index = Add; index <= Second2; ++index) {
        QComboBox* box = rig.box(kPortNameBox[index]);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("ttyA%1").arg(index));
        EXPECT_EQ(box->itemText(1), QStringLiteral("ttyB%1").arg(index));
    }

    // A line change from elsewhere is handled once; a repeat is ignored.
    rig.select("cbKeyLine", 2);
    // Index 2 puts the key on CTS. The port is not even open: the handler acts on the reported
    // level and compares it with the last one, so the second call adds nothing.
    rig.keyer->onCtsSecond1(true);
    rig.keyer->onCtsSecond1(true);
    EXPECT_EQ(rig.recorder.take(), QStringList{"keyer 0 1"});
}

// A port with both lines raised: what the first tick reports, and what unticking the box must then
// report.
struct Held
{
    int port;
    std::vector<std::pair<const char*, int>> selections;
    QStringList pressed;
    QStringList released;
};

// Switching a port off releases what it holds while the port is still open, then closes it.
TEST(CwKeyer, SwitchOffReleasesHeldLinesBeforeClosing)
{
    // Switching off releases the key before PTT, whichever line carries them, unlike a tick, which
    // goes by CTS and then DSR. The paddles need one event for both: from "keyer 0 1 1" straight
    // to "keyer 0 0 0".
    const std::vector<Held> cases{
        {Add, {{"cbDashDotMode", 0}}, {"keyer 0 0 1", "keyer 0 1 1"}, {"keyer 0 0 0"}},
        {Second, {{"cbPttLine", 2}, {"cbKeyLine", 1}}, {"ptt 0 1", "keyer 0 1"}, {"keyer 0 0", "ptt 0 0"}},
        {Add2, {{"cbDashDotMode_2", 1}}, {"keyer2 1 1 0", "keyer2 1 1 1"}, {"keyer2 1 0 0"}},
        {Second2, {{"cbPttLine_2", 1}, {"cbKeyLine_2", 2}}, {"keyer2 1 1", "ptt2 1 1"}, {"keyer2 1 0", "ptt2 1 0"}},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.port);
        Rig rig;
        rig.keyer->setOption(rig.options.get());
        for (const auto& [box, index] : c.selections)
            rig.select(box, index);
        rig.enableBox(c.port)->setChecked(true);
        ScriptedSerialPort& port = rig.port(c.port);
        rig.setLines(c.port, true, true);
        EXPECT_EQ(rig.tick(), c.pressed);

        // Connected only after the press, so it sees just the releases and notes for each whether
        // the port was open at that moment.
        std::vector<bool> openAtRelease;
        const auto watch = [&] { openAtRelease.push_back(port.isOpen()); };
        QObject::connect(rig.keyer.get(), &CwKeyer::ptt, watch);
        QObject::connect(rig.keyer.get(), &CwKeyer::ptt2, watch);
        QObject::connect(rig.keyer.get(), QOverload<uint, bool>::of(&CwKeyer::keyer), watch);
        QObject::connect(rig.keyer.get(), QOverload<uint, bool>::of(&CwKeyer::keyer2), watch);
        QObject::connect(rig.keyer.get(), QOverload<uint, bool, bool>::of(&CwKeyer::keyer), watch);
        QObject::connect(rig.keyer.get(), QOverload<uint, bool, bool>::of(&CwKeyer::keyer2), watch);

        rig.enableBox(c.port)->setChecked(false);
        EXPECT_EQ(rig.recorder.take(), c.released);
        // One entry per expected release, each of them true: no release may come after the port
        // has closed.
        EXPECT_EQ(openAtRelease, std::vector<bool>(std::size_t(c.released.size()), true));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.closes(), 1);
        // Off means off: the held lines are no longer read.
        const int reads = port.lineReads();
        // Both lines are still high here, so a poll of the closed port would show up as a new
        // press.
        EXPECT_EQ(rig.tick(), QStringList());
        EXPECT_EQ(port.lineReads(), reads);
    }
}

// Selections and line levels to start from, the events of the press, then a single box change and
// the releases it must cause by itself, without a tick.
struct Reselect
{
    const char* name;
    int port;
    std::vector<std::pair<const char*, int>> selections;
    bool cts, dsr;
    QStringList pressed;
    std::pair<const char*, int> change;
    QStringList released;
};

// What a port reported is released through the state it reported: a new mode, PTT-line or
// key-line selection releases at once, and the lines going low later or the port going off add
// nothing that presses (the old routing sent the release to a line no box named any more).
TEST(CwKeyer, ANewSelectionReleasesWhatTheOldOneHeld)
{
    // The line stays high during the change, and the new meaning must not press at once: going
    // from dot on CTS to dash on CTS gives "keyer 0 0 0", not a dash. Changing PTT alone also
    // releases a held key, as the case with both on DSR shows: "keyer2 1 0" comes first, then
    // "ptt2 1 0".
    const std::vector<Reselect> cases{
        {"PTT on CTS, then none", Second, {{"cbPttLine", 2}}, true, false, {"ptt 0 1"}, {"cbPttLine", 0}, {"ptt 0 0"}},
        {"PTT on CTS, then DSR", Second, {{"cbPttLine", 2}}, true, false, {"ptt 0 1"}, {"cbPttLine", 1}, {"ptt 0 0"}},
        {"key on DSR, then CTS", Second, {{"cbKeyLine", 1}}, false, true, {"keyer 0 1"}, {"cbKeyLine", 2}, {"keyer 0 0"}},
        {"set 2 PTT and key on DSR, PTT to none", Second2, {{"cbPttLine_2", 1}, {"cbKeyLine_2", 1}}, false, true,
         {"ptt2 1 1", "keyer2 1 1"}, {"cbPttLine_2", 0}, {"keyer2 1 0", "ptt2 1 0"}},
        {"dot on CTS, then dash on CTS", Add, {{"cbDashDotMode", 0}}, true, false, {"keyer 0 0 1"}, {"cbDashDotMode", 1},
         {"keyer 0 0 0"}},
        {"set 2 dash on CTS, then dot on CTS", Add2, {{"cbDashDotMode_2", 1}}, true, false, {"keyer2 1 1 0"},
         {"cbDashDotMode_2", 0}, {"keyer2 1 0 0"}},
    };
    for (const Reselect& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.keyer->setOption(rig.options.get());
        for (const auto& [box, index] : c.selections)
            rig.select(box, index);
        rig.enableBox(c.port)->setChecked(true);
        rig.setLines(c.port, c.cts, c.dsr);
        EXPECT_EQ(rig.tick(), c.pressed);

        // No tick in between: the release has to come from the selection change itself.
        rig.select(c.change.first, c.change.second);
        EXPECT_EQ(rig.recorder.take(), c.released);
        rig.setLines(c.port, false, false);
        // The check below joins this tick's events with those of switching off. It reads them from
        // the third field on, because the transmitter number in the second field is 1 for set 2
        // and would look like a press: in "keyer2 1 0 0" only the last two fields count.
        const QStringList later = rig.tick();
        rig.enableBox(c.port)->setChecked(false);
        // Nothing presses again; a release repeated through the new selection is harmless.
        for (const QString& event : later + rig.recorder.take())
            EXPECT_FALSE(event.section(QLatin1Char(' '), 2).contains(QLatin1Char('1'))) << event.toStdString();
    }
}

// A port that fails (a pulled adapter) reads its lines low: what it held is released on the
// next tick, and the keyer being destroyed releases what a port still holds.
TEST(CwKeyer, FailedPortAndDestructionRelease)
{
    {
        Rig rig;
        rig.keyer->setOption(rig.options.get());
        rig.select("cbPttLine", 2);
        rig.select("cbKeyLine", 1);
        rig.enableBox(Second)->setChecked(true);
        rig.setLines(Second, true, true);
        EXPECT_EQ(rig.tick(), (QStringList{"ptt 0 1", "keyer 0 1"}));
        // The port still counts as open, so this is an ordinary tick: CTS is handled first, and
        // PTT on CTS is released before the key on DSR.
        rig.setLines(Second, false, false);
        EXPECT_EQ(rig.tick(), (QStringList{"ptt 0 0", "keyer 0 0"}));
    }
    Rig rig;
    rig.keyer->setOption(rig.options.get());
    rig.select("cbPttLine_2", 1);
    rig.enableBox(Second2)->setChecked(true);
    rig.enableBox(Add)->setChecked(true);
    rig.setLines(Second2, false, true);
    rig.setLines(Add, true, false);
    // One tick polls Add before Second2, and destruction below releases in the same order.
    EXPECT_EQ(rig.tick(), (QStringList{"keyer 0 0 1", "ptt2 1 1"}));
    // Resetting only the keyer leaves the rig's recorder alive to receive the releases sent by the
    // destructor.
    rig.keyer.reset();
    EXPECT_EQ(rig.recorder.take(), (QStringList{"keyer 0 0 0", "ptt2 1 0"}));
}

// A port whose device goes away under it (its line reads fail, the lines as they were): what it
// held is released at once, its box is unticked (closing it) and one warning names the port.
TEST(CwKeyer, PortErrorReleasesUnticksAndWarnsOnce)
{
    Rig rig;
    rig.keyer->setOption(rig.options.get());
    rig.select("cbPttLine", 2);
    rig.select("cbKeyLine", 1);
    rig.box(kPortNameBox[Second])->setCurrentIndex(1);
    rig.enableBox(Second)->setChecked(true);
    rig.setLines(Second, true, true);
    EXPECT_EQ(rig.tick(), (QStringList{"ptt 0 1", "keyer 0 1"}));

    ScriptedSerialPort& port = rig.port(Second);
    // The scripted levels stay high while reading them fails, so the release below cannot come
    // from a line going low.
    port.gone = true;
    // Key before PTT, the order of switching off, not the CTS and DSR order of a normal tick.
    EXPECT_EQ(rig.tick(), (QStringList{"keyer 0 0", "ptt 0 0"}));
    // The failed port must already be out of the polling here, without relying on its box having
    // been unticked.
    EXPECT_EQ(rig.tick(), QStringList()) << "no longer polled";
    // Waited for, because the box need not be unticked yet when update() returns.
    ASSERT_TRUE(vtr::test::waitFor([&] { return !rig.enableBox(Second)->isChecked(); }));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(rig.keyer->polling());
    // Gives a second warning, if one were still queued, the chance to appear before they are
    // counted.
    QCoreApplication::processEvents();
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(asked[0].text, QStringLiteral("Serial port ttyKEY1 was closed!\n"));
    EXPECT_EQ(rig.recorder.take(), QStringList()) << "nothing more to release";

    // Plugged in again and ticked: it works as before.
    port.gone = false;
    // The lines were left high and the release cleared the remembered state, so the first tick
    // reports both as new presses.
    rig.enableBox(Second)->setChecked(true);
    EXPECT_EQ(rig.tick(), (QStringList{"ptt 0 1", "keyer 0 1"}));
}

TEST(CwKeyer, ReenablingReopensAndReportsAHeldLineLowOnce)
{
    Rig rig;
    rig.keyer->setOption(rig.options.get());
    QSignalSpy opened(rig.keyer.get(), &CwKeyer::portOpened);
    // polling() tells whether a port needs ticks; it has to turn true with the first open port and
    // false again once the last one is closed.
    EXPECT_FALSE(rig.keyer->polling()) << "no port open: the tick may stop";
    rig.select("cbPttLine", 2);
    rig.enableBox(Second)->setChecked(true);
    EXPECT_TRUE(rig.keyer->polling());
    EXPECT_EQ(opened.count(), 1);
    ScriptedSerialPort& port = rig.port(Second);
    rig.setLines(Second, true, false);
    EXPECT_EQ(rig.tick(), QStringList{"ptt 0 1"});

    // Enabling a port that is already on closes and reopens it: PTT is released at once, and opens
    // go to 2 with 1 close.
    rig.keyer->setEnableSecond(true);
    EXPECT_EQ(rig.recorder.take(), QStringList{"ptt 0 0"});
    EXPECT_EQ(port.opens(), 2);
    EXPECT_EQ(port.closes(), 1);
    EXPECT_TRUE(port.isOpen());
    // Reopening forgot the old level, so the line that is still high counts as a new press, but
    // only for one tick.
    EXPECT_EQ(rig.tick(), QStringList{"ptt 0 1"});
    EXPECT_EQ(rig.tick(), QStringList());
    EXPECT_EQ(opened.count(), 2);

    rig.enableBox(Second)->setChecked(false);
    EXPECT_EQ(rig.recorder.take(), QStringList{"ptt 0 0"});
    EXPECT_FALSE(rig.keyer->polling());
}

TEST(CwKeyer, PortThatFailsToOpenIsReportedAndSwitchedOff)
{
    Rig rig;
    rig.keyer->setOption(rig.options.get());
    rig.select("cbKeyLine_2", 2);
    rig.box("cbPortNameSecond_2")->setCurrentIndex(1);
    ScriptedSerialPort& port = rig.port(Second2);
    port.openSucceeds = false;
    // High lines would give a press if the port were polled in spite of the failed open.
    rig.setLines(Second2, true, true);

    // The answer is queued before the box is ticked, because the prompt comes up while
    // setChecked() is still running.
    vtr::test::scriptedPrompts().answer(QMessageBox::Ok);
    rig.enableBox(Second2)->setChecked(true);

    // The keyer has taken the tick back by the time setChecked() returns; unlike after a lost
    // device, no waiting is needed.
    EXPECT_FALSE(rig.enableBox(Second2)->isChecked());
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Critical);
    EXPECT_EQ(asked[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(asked[0].text, QStringLiteral("Failed to open ttyKEY1 !"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(rig.tick(), QStringList());
    EXPECT_EQ(port.lineReads(), 0);
    EXPECT_FALSE(rig.keyer->polling());
}

TEST(CwKeyer, DestructionClosesThePortsAndLeavesNoPortBehind)
{
    // The count spans the whole process, so the test compares with this start value instead of
    // zero.
    const int aliveBefore = ScriptedSerialPort::alive();
    {
        ScriptedSerialPorts ports;
        auto options = vtr::test::makeOptions();
        auto keyer = std::make_unique<CwKeyer>();
        keyer->setOption(options.get());
        EXPECT_EQ(ScriptedSerialPort::alive(), aliveBefore + 4);
        options->ui.chbEnableAddKey->setChecked(true);
        options->ui.chbEnableSecondKey_2->setChecked(true);
        // Plain pointers stay usable after keyer.reset(), because the ports are deleted only when
        // the posted events are delivered below. That leaves room to check that both were closed
        // first.
        ScriptedSerialPort* add = ports.at(Add);
        ScriptedSerialPort* second2 = ports.at(Second2);
        ASSERT_TRUE(add->isOpen() && second2->isOpen());

        keyer.reset();
        EXPECT_FALSE(add->isOpen());
        EXPECT_FALSE(second2->isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A slot turns null once its port has been destroyed, so this covers the two ports that
        // stayed closed as well.
        for (std::size_t i = 0; i < ports.count(); ++i)
            EXPECT_EQ(ports.at(i), nullptr) << i;
        // The page outlives the keyer: its boxes no longer reach it.
        options->ui.chbEnableAddKey->setChecked(false);
    }
    EXPECT_EQ(ScriptedSerialPort::alive(), aliveBefore);
}

// update() on a polling thread while the GUI thread switches the port off and on: after each
// switch-off the last PTT state reported is off, whatever tick was running.
TEST(CwKeyer, SwitchOffWhilePollingNeverLeavesPttOn)
{
    Rig rig;
    rig.keyer->setOption(rig.options.get());
    rig.select("cbPttLine", 2);
    // Set before the polling thread starts and not changed afterwards, so the thread can read the
    // levels without a lock.
    rig.setLines(Second, true, false);

    std::atomic<bool> running{true};
    std::thread poller([&] {
        while (running)
            rig.keyer->update();
    });
    int failures = 0;
    for (int round = 0; round < 200 && failures == 0; ++round) {
        rig.enableBox(Second)->setChecked(true);
        // The previous round ended with "ptt 0 0", so this waits for a new press by the polling
        // thread. Without a press the switch-off would have nothing to release and the round would
        // prove nothing.
        if (!vtr::test::waitFor([&] { return rig.recorder.last(QStringLiteral("ptt ")) == QStringLiteral("ptt 0 1"); })) {
            ADD_FAILURE() << "no press in round " << round;
            // Leaves the loop instead of the test: the thread must still be joined, since
            // destroying a joinable std::thread ends the program.
            break;
        }
        rig.enableBox(Second)->setChecked(false);
        // Checked without waiting: once setChecked(false) has returned, a tick that was under way
        // must not report a press after the release.
        if (rig.recorder.last(QStringLiteral("ptt ")) != QStringLiteral("ptt 0 0")) {
            ADD_FAILURE() << "PTT left on in round " << round;
            ++failures;
        }
    }
    running = false;
    poller.join();
    EXPECT_EQ(rig.recorder.last(QStringLiteral("ptt ")), QStringLiteral("ptt 0 0"));
}

// A real port: the name the list cannot show (a pseudo-terminal) added by hand opens although the
// terminal has no modem lines to lower, and reads low lines; a name that does not exist fails.
TEST(CwKeyer, RealPortsOpenOrFailByName)
{
    // No Rig here, so the shared prompts are cleared by hand; without scripted ports the keyer
    // opens real ones.
    vtr::test::scriptedPrompts().clear();
    vtr::test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto options = vtr::test::makeOptions();
    CwKeyer keyer;
    Recorder recorder(keyer);
    keyer.setOption(options.get());

    // The added name goes to the end of the list, after whatever ports the machine has, and is
    // therefore selected by count.
    options->ui.cbPortNameAdd->addItem(pty.first());
    options->ui.cbPortNameAdd->setCurrentIndex(options->ui.cbPortNameAdd->count() - 1);
    options->ui.chbEnableAddKey->setChecked(true);
    EXPECT_TRUE(options->ui.chbEnableAddKey->isChecked());
    // Two ticks, so neither a first reading nor a repeated one may produce an event.
    keyer.update();
    keyer.update();
    EXPECT_EQ(recorder.take(), QStringList());

    const QString missing = QStringLiteral("/dev/vtr-no-such-port");
    options->ui.cbPortNameSecond->addItem(missing);
    options->ui.cbPortNameSecond->setCurrentIndex(options->ui.cbPortNameSecond->count() - 1);
    vtr::test::scriptedPrompts().answer(QMessageBox::Ok);
    options->ui.chbEnableSecondKey->setChecked(true);
    EXPECT_FALSE(options->ui.chbEnableSecondKey->isChecked());
    const auto asked = vtr::test::scriptedPrompts().asked();
    // A single prompt also shows that opening the pseudo-terminal raised none.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Failed to open ") + missing + QStringLiteral(" !"));
    options->ui.chbEnableAddKey->setChecked(false);
}

} // namespace
