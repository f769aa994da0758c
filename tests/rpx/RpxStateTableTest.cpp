/*
 * Checks the transceiver state as a plain object, without a server. One large table runs a setter
 * on a fresh state and compares the value read back and the signals given, which shows clamps,
 * ignored indices and unchanged values at once. Separate tests cover what a single call cannot
 * show: the result of setTune(), pending CW texts and meters as the transceiver count grows and
 * shrinks, and the life of the CW sender between start() and stop(). The last one listens at the
 * key hub, so it sees real key presses and not just stored values.
 */
#include "RpxTrxState.h"

#include "CwKeyControl.h"
#include "CwStateMachine.h"
#include "StreamServers.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using Korvane::RpxTrxState;

namespace {

// Every signal the object emits, by name and arguments (the order across signals is not kept).
class SignalLog
{
public:
    // Starts at methodOffset(), so signals inherited from QObject, such as destroyed, are left
    // out. Recording begins here: whatever the object emitted earlier, for instance while a row
    // was being set up, is not in the log.
    explicit SignalLog(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The meta object lists slots and invokable methods as well, and a spy can listen to
            // signals alone.
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // QSignalSpy takes the string form that the SIGNAL() macro makes, which is the
            // signature with a leading 2. Without that digit the spy would refuse the signature
            // and record nothing.
            m_spies.push_back(std::make_unique<QSignalSpy>(object, ("2" + method.methodSignature()).constData()));
            m_names.push_back(method.name());
        }
    }

    struct Emission
    {
        QByteArray name;
        QVariantList args;
    };

    // Goes through the spies one by one, so the result is grouped by signal in declaration order,
    // not by time. An object that emitted nothing gives an empty vector.
    std::vector<Emission> emissions() const
    {
        std::vector<Emission> out;
        for (std::size_t i = 0; i < m_spies.size(); ++i)
            for (const QVariantList& args : *m_spies[i])
                out.push_back({m_names[i], args});
        return out;
    }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved when
    // the vector grows. Entry i belongs to entry i of m_names, so both must be filled together.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::vector<QByteArray> m_names;
};

// Arguments are compared as text, so the number type does not matter: an unsigned 1 with true and
// an int 1 with true both give "1,true".
QString text(const QVariantList& args)
{
    QStringList parts;
    for (const QVariant& v : args)
        parts << v.toString();
    return parts.join(',');
}

using Action = std::function<void(RpxTrxState&)>;
using Reading = std::function<QVariant(const RpxTrxState&)>;

// One case of the table: setup, if any, runs first and unobserved, then call runs under the log,
// then read fetches the value to compare. Fields left out at the end of a row mean no arguments
// and no setup.
struct SetterRow
{
    const char* name;
    Action call;
    Reading read;
    // Compared through toString(), so a row may write -100 or 1u whatever integer type the getter
    // returns.
    QVariant value;
    // Empty: no signal at all. Otherwise exactly this one signal with these arguments.
    QByteArray signal;
    QVariantList args = {};
    // Brings the state to a starting point other than the default. In "speed 99 again" it stores
    // 60, the clamped 99; the second 99 is clamped to 60 too and gives no signal, so the
    // comparison has to use the clamped value and not the one passed in.
    Action setup = {};
};

// For rows that read a default: nothing is called, and the log must stay empty.
const Action none = [](RpxTrxState&) {};

} // namespace

// Each row on a fresh state with two transceivers: the call, the value read back, and the only
// signal it may give.
TEST(RpxStateSetters, TableOfCallsReadingsAndSignals)
{
    // Index 1 is used in most rows because it is the transceiver added by the count of two, and 2
    // is the first index beyond it; setters ignore that one and getters answer with a default. The
    // volume and balance tables do not follow the count: receiver volume 9,9 is stored with two
    // transceivers, while 10 is refused. A value clamped to what is already stored gives no
    // signal, as with volume 5, which becomes the default 0. Power and SWR are the exception and
    // emit even when the value stays the same.
    const std::vector<SetterRow> rows = {
        // Defaults.
        {"sql level default", none, [](auto& s) { return s.sqlLevel(1); }, -100, {}},
        {"modulation default", none, [](auto& s) { return s.modulation(1); }, "am", {}},
        {"rx enable of a grown transceiver", none, [](auto& s) { return s.rxEnable(1); }, false, {}},
        {"channel 0 of a grown transceiver", none, [](auto& s) { return s.channelEnable(1, 0); }, true, {}},
        {"speed, delay, swr", none, [](auto& s) { return QStringList{QString::number(s.cwMakrosSpeed()),
            QString::number(s.cwMakrosDelay()), QString::number(double(s.txSwrValue()))}.join(','); }, "30,50,1", {}},
        // Indices.
        {"rx enable of transceiver 0 ignored", [](auto& s) { s.setRxEnable(0, false); },
         [](auto& s) { return s.rxEnable(0); }, true, {}},
        {"rx enable", [](auto& s) { s.setRxEnable(1, true); }, [](auto& s) { return s.rxEnable(1); }, true,
         "rxEnableChanged", {1, true}},
        {"rx enable beyond the count", [](auto& s) { s.setRxEnable(2, true); },
         [](auto& s) { return s.rxEnable(2); }, false, {}},
        {"tx enable beyond the count", [](auto& s) { s.setTxEnable(2, true); },
         [](auto& s) { return s.txEnable(2); }, false, {}},
        {"channel 0 ignored", [](auto& s) { s.setChannelEnable(1, 0, false); },
         [](auto& s) { return s.channelEnable(1, 0); }, true, {}},
        {"channel 1", [](auto& s) { s.setChannelEnable(1, 1, true); },
         [](auto& s) { return s.channelEnable(1, 1); }, true, "channelEnableChanged", {1, 1, true}},
        {"channel beyond the count", [](auto& s) { s.setChannelEnable(1, 2, true); },
         [](auto& s) { return s.channelEnable(1, 2); }, false, {}},
        {"if of channel 2", [](auto& s) { s.setIfFreq(1, 2, 500.0); }, [](auto& s) { return s.ifFreq(1, 2); }, 0.0, {}},
        // Clamps.
        {"sql level -200", [](auto& s) { s.setSqlLevel(1, -200); }, [](auto& s) { return s.sqlLevel(1); }, -140,
         "sqlLevelChanged", {1, -140}},
        {"sql level at its default", [](auto& s) { s.setSqlLevel(1, -100); }, [](auto& s) { return s.sqlLevel(1); },
         -100, {}},
        {"ctcss mode 7", [](auto& s) { s.setCtcssMode(1, 7); }, [](auto& s) { return s.ctcssMode(1); }, 2,
         "ctcssModeChanged", {1, 2}},
        {"ctcss rx tone 50", [](auto& s) { s.setCtcssRxTone(1, 50); }, [](auto& s) { return s.ctcssRxTone(1); }, 41,
         "ctcssRxToneChanged", {1, 41}},
        {"ctcss tx tone -3 is the default", [](auto& s) { s.setCtcssTxTone(1, -3); },
         [](auto& s) { return s.ctcssTxTone(1); }, 0, {}},
        {"ctcss level 0", [](auto& s) { s.setCtcssLevel(1, 0); }, [](auto& s) { return s.ctcssLevel(1); }, 10,
         "ctcssLevelChanged", {1, 10}},
        {"volume 5 is the default", [](auto& s) { s.setVolume(5); }, [](auto& s) { return s.volume(); }, 0, {}},
        {"volume -70", [](auto& s) { s.setVolume(-70); }, [](auto& s) { return s.volume(); }, -60,
         "volumeChanged", {-60}},
        {"balance -41", [](auto& s) { s.setRxBalance(0, 1, -41); }, [](auto& s) { return s.rxBalance(0, 1); }, -40,
         "rxBalanceChanged", {0, 1, -40}},
        {"receiver volume of transceiver 10", [](auto& s) { s.setRxVolume(10, 0, -10); },
         [](auto& s) { return s.rxVolume(10, 0); }, 0, {}},
        {"receiver volume 9,9", [](auto& s) { s.setRxVolume(9, 9, -90); }, [](auto& s) { return s.rxVolume(9, 9); },
         -60, "rxVolumeChanged", {9, 9, -60}},
        {"drive 150", [](auto& s) { s.setDrive(150); }, [](auto& s) { return s.drive(); }, 100, "driveChanged", {100}},
        {"tune drive -5 is the default", [](auto& s) { s.setTuneDrive(-5); }, [](auto& s) { return s.tuneDrive(); },
         0, {}},
        {"speed 0", [](auto& s) { s.setCwMakrosSpeed(0); }, [](auto& s) { return s.cwMakrosSpeed(); }, 1,
         "cwMakrosSpeedChanged", {1}},
        {"speed 99", [](auto& s) { s.setCwMakrosSpeed(99); }, [](auto& s) { return s.cwMakrosSpeed(); }, 60,
         "cwMakrosSpeedChanged", {60}},
        {"speed 99 again", [](auto& s) { s.setCwMakrosSpeed(99); }, [](auto& s) { return s.cwMakrosSpeed(); }, 60,
         {}, {}, [](auto& s) { s.setCwMakrosSpeed(99); }},
        {"delay 5", [](auto& s) { s.setCwMakrosDelay(5); }, [](auto& s) { return s.cwMakrosDelay(); }, 10,
         "cwMakrosDelayChanged", {10}},
        // Names, filter, XIT.
        {"USB", [](auto& s) { s.setModulation(1, "USB"); }, [](auto& s) { return s.modulation(1); }, "usb",
         "modulationChanged", {1, "usb"}},
        {"fm", [](auto& s) { s.setModulation(1, "fm"); }, [](auto& s) { return s.modulation(1); }, "am", {}},
        {"filter edges stored together", [](auto& s) { s.setRxFilter(1, 100, 3000); },
         [](auto& s) { int l = 0, h = 0; s.rxFilter(1, l, h); return QString("%1,%2").arg(l).arg(h); }, "100,3000",
         "rxFilterChanged", {1, 100, 3000}, [](auto& s) { s.setRxFilter(1, 100, 2900); }},
        {"filter beyond the count", [](auto& s) { s.setRxFilter(2, 1, 2); },
         [](auto& s) { int l = 7, h = 7; return s.rxFilter(2, l, h) || l != 7; }, false, {}},
        {"xit 60000", [](auto& s) { s.setXitOffset(1, 60000); }, [](auto& s) { return s.xitOffset(1); }, 50000,
         "xitOffsetChanged", {1, 50000}},
        {"xit 60000 again", [](auto& s) { s.setXitOffset(1, 60000); }, [](auto& s) { return s.xitOffset(1); }, 50000,
         {}, {}, [](auto& s) { s.setXitOffset(1, 60000); }},
        {"rit -150", [](auto& s) { s.setRitOffset(1, -150); }, [](auto& s) { return s.ritOffset(1); }, -150,
         "ritOffsetChanged", {1, -150}},
        // Steps: the step is emitted, the speed bounded.
        {"step 0 ignored", [](auto& s) { s.setCwMakrosSpeedUp(0); }, [](auto& s) { return s.cwMakrosSpeed(); }, 30, {}},
        {"step up 5", [](auto& s) { s.setCwMakrosSpeedUp(5); }, [](auto& s) { return s.cwMakrosSpeed(); }, 35,
         "cwMakrosSpeedUpChanged", {5}},
        {"step up 50", [](auto& s) { s.setCwMakrosSpeedUp(50); }, [](auto& s) { return s.cwMakrosSpeed(); }, 60,
         "cwMakrosSpeedUpChanged", {50}},
        {"step down 40 floors at 1", [](auto& s) { s.setCwMakrosSpeedDown(40); },
         [](auto& s) { return s.cwMakrosSpeed(); }, 1, "cwMakrosSpeedDownChanged", {40}},
        // Tables, meters, names.
        {"velkor id 20", [](auto& s) { s.setVelkorSwitchRx(20, 1); }, [](auto& s) { return s.velkorSwitchRx(20); },
         0u, {}},
        {"velkor id 19 receiver", [](auto& s) { s.setVelkorSwitchRx(19, 1); },
         [](auto& s) { return s.velkorSwitchRx(19); }, 1u, "velkorSwitchRxChanged", {19, 1}},
        {"velkor id 19 channel", [](auto& s) { s.setVelkorSwitchChannel(19, 1); },
         [](auto& s) { return s.velkorSwitchChannel(19); }, 1u, "velkorSwitchChannelChanged", {19, 1}},
        {"power on every call", [](auto& s) { s.setTxPower(0.0f); }, [](auto& s) { return s.txPowerValue(); }, 0.0f,
         "txPower", {0.0f}},
        {"swr on every call", [](auto& s) { s.setTxSwr(1.0f); }, [](auto& s) { return s.txSwrValue(); }, 1.0f,
         "txSwr", {1.0f}},
        {"s-meter", [](auto& s) { s.setSmeter(1, 1, -73.5f); }, [](auto& s) { return s.smeter(1, 1); }, -73.5f, {}},
        {"s-meter channel 2 does not reach transceiver 1", [](auto& s) { s.setSmeter(0, 2, -50.0f); },
         [](auto& s) { return s.smeter(1, 0); }, -130.0f, {}},
        {"s-meter beyond the count", [](auto& s) { s.setSmeter(2, 0, -50.0f); },
         [](auto& s) { return s.smeter(2, 0); }, -130.0f, {}},
        {"s-meter not a number", [](auto& s) { s.setSmeter(0, 0, std::numeric_limits<float>::quiet_NaN()); }, [](auto& s) { return s.smeter(0, 0); },
         -130.0f, {}},
        {"device name", [](auto& s) { s.setDevice("M2"); }, [](auto& s) { return s.deviceName(); }, "M2", {}},
        // Plain set-if-changed values.
        {"preamp", [](auto& s) { s.setPreamp(2); }, [](auto& s) { return s.preamp(); }, 2, "preampChanged", {2}},
        {"receive only", [](auto& s) { s.setReceiveOnly(true); }, [](auto& s) { return s.receiveOnly(); }, true,
         "receiveOnlyChanged", {true}},
        {"iq rate", [](auto& s) { s.setIqOutSampleRate(96000); }, [](auto& s) { return s.iqOutSampleRate(); },
         96000u, "iqOutSampleRateChanged", {96000u}},
        {"audio rate unchanged", [](auto& s) { s.setAudioSampleRate(48000); },
         [](auto& s) { return s.audioSampleRate(); }, 48000u, {}},
        {"iq start", [](auto& s) { s.setIqStart(1, true); }, [](auto& s) { return s.iqStart(1); }, true,
         "iqStartChanged", {1, true}},
        {"audio start", [](auto& s) { s.setAudioStart(1, true); }, [](auto& s) { return s.audioStart(1); }, true,
         "audioStartChanged", {1, true}},
        {"split", [](auto& s) { s.setSplitEnable(1, true); }, [](auto& s) { return s.splitEnable(1); }, true,
         "splitEnableChanged", {1, true}},
        {"sql enable", [](auto& s) { s.setSqlEnable(1, true); }, [](auto& s) { return s.sqlEnable(1); }, true,
         "sqlEnableChanged", {1, true}},
        {"rx mute", [](auto& s) { s.setRxMute(1, true); }, [](auto& s) { return s.rxMute(1); }, true,
         "rxMuteChanged", {1, true}},
        {"rx mute false is unchanged", [](auto& s) { s.setRxMute(1, false); }, [](auto& s) { return s.rxMute(1); },
         false, {}},
        {"mute", [](auto& s) { s.setMute(true); }, [](auto& s) { return s.mute(); }, true, "muteChanged", {true}},
        {"focus", [](auto& s) { s.setAppFocus(true); }, [](auto& s) { return s.appFocus(); }, true,
         "appFocusChanged", {true}},
        {"tune", [](auto& s) { s.setTune(1, true); }, [](auto& s) { return s.tune(1); }, true, "tuneChanged",
         {1, true}},
        // Pass-through.
        {"cw stop", [](auto& s) { s.setCwMakrosStop(); }, [](auto&) { return 0; }, 0, "cwMakrosStop"},
        {"tx transfer", [](auto& s) { s.setTxTransfer(1, true); }, [](auto&) { return 0; }, 0, "txTransfer",
         {1, true}},
        {"in focus", [](auto& s) { s.setAppInFocus(); }, [](auto&) { return 0; }, 0, "activateMainWindow"},
        {"clear spots", [](auto& s) { s.clearSpot(); }, [](auto&) { return 0; }, 0, "clearAllSpots"},
    };

    for (const SetterRow& row : rows) {
        // A new state per row, so no row depends on the order of the table or on what an earlier
        // one stored.
        RpxTrxState state(false);
        // Done before the log exists, otherwise the signal for the changed count would be counted
        // against each row.
        state.setTrxCount(2);
        if (row.setup)
            row.setup(state);
        const SignalLog log(&state);
        row.call(state);
        EXPECT_EQ(row.read(state).toString(), row.value.toString()) << row.name;
        const auto emitted = log.emissions();
        if (row.signal.isEmpty()) {
            // The message is built only when the check fails, that is when the list has an entry,
            // so front() is not reached on an empty list.
            EXPECT_TRUE(emitted.empty()) << row.name << ": " << emitted.front().name.constData();
            continue;
        }
        // ASSERT, because front() below needs an entry. A failure here ends the whole table,
        // unlike the other checks, which go on to the next row.
        ASSERT_EQ(emitted.size(), 1u) << row.name;
        EXPECT_EQ(emitted.front().name, row.signal) << row.name;
        EXPECT_EQ(text(emitted.front().args), text(row.args)) << row.name;
    }
}

TEST(RpxStateSetters, TuneReportsWhetherItStored)
{
    RpxTrxState state(false);
    // True means the value changed: setting true a second time gives false, and so does index 1,
    // since a new state has one transceiver.
    EXPECT_TRUE(state.setTune(0, true));
    EXPECT_FALSE(state.setTune(0, true));
    EXPECT_FALSE(state.setTune(1, true));
    EXPECT_TRUE(state.setTune(0, false));
}

// Growing and shrinking: the pending CW texts follow with entry i for transceiver i, the
// S-meter falls back, and nothing else of a transceiver is created.
TEST(RpxStateCount, PendingTextsAndMetersFollowTheCount)
{
    RpxTrxState state(false);
    QSignalSpy count(&state, &RpxTrxState::trxCountChanged);
    // Zero, the present count and one above the maximum are all ignored: the count stays at 1 and
    // no signal is given.
    state.setTrxCount(0);
    state.setTrxCount(1);
    state.setTrxCount(RpxTrxState::maxTrxCount + 1);
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(state.trxCount(), 1u);
    EXPECT_FALSE(state.appendPendingCwText(1, "cq"));

    state.setTrxCount(4);
    state.setSmeter(3, 1, -60.0f);
    // Each append puts a space in front of the text, so "cq" and "test" on an empty entry give "
    // cq test" with a leading space.
    EXPECT_TRUE(state.appendPendingCwText(3, "cq"));
    EXPECT_TRUE(state.appendPendingCwText(3, "test"));
    auto list = state.pendingCwTexts();
    ASSERT_EQ(list.size(), 4);
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].trx, i);
    EXPECT_EQ(list[3].text, " cq test");

    // Shrinking drops entries 2 and 3 for good. After growing back to 4 the entry for transceiver
    // 3 is there again, but without its text, and its meter reads -130 instead of the -60 set
    // before.
    state.setTrxCount(2);
    EXPECT_EQ(state.pendingCwTexts().size(), 2);
    EXPECT_FALSE(state.appendPendingCwText(3, "x"));
    state.setTrxCount(4);
    list = state.pendingCwTexts();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[3].trx, 3);
    EXPECT_TRUE(list[3].text.isEmpty());
    EXPECT_EQ(state.smeter(3, 1), -130.0f);
    // The three real changes: 1 to 4, 4 to 2 and 2 to 4.
    EXPECT_EQ(count.count(), 3);
    EXPECT_FALSE(state.rxEnable(3));
    EXPECT_TRUE(state.channelEnable(3, 0));

    EXPECT_TRUE(state.appendPendingCwText(0, "de"));
    // Taking a text also empties the entry, so the second call gives an empty string. An index
    // beyond the count gives the same and is not an error.
    EXPECT_EQ(state.takePendingCwText(0), " de");
    EXPECT_EQ(state.takePendingCwText(0), "");
    EXPECT_EQ(state.takePendingCwText(9), "");
}

namespace {

// Counts key presses of source 1, the one the CW sender uses. Releases and other sources are
// skipped, so one Morse element adds exactly one.
struct KeyCount : CwKeyListener
{
    void keyChanged(uint, uint src, bool key) override
    {
        if (src == 1 && key)
            ++downs;
    }
    void paddlesChanged(uint, uint, bool, bool) override {}
    // Atomic, so the test can read it even if the hub reports a key from another thread.
    std::atomic<int> downs{0};
};

} // namespace

// The real sender: opened and closed on real transitions only, following the state's CW signals.
TEST(RpxStateSender, StartStopAndTheCwSignalsReachTheSender)
{
    // Declared outside the inner block, so the counter outlives both the state and the hub that
    // may still report to it.
    auto keys = std::make_shared<KeyCount>();
    CwKeyControl::instance()->addListener(keys);
    {
        // The inner block ends the state, and the sender with it, before the hub is deleted at the
        // end of the test.
        RpxTrxState state(true);
        // A plain pointer to the sender held by the state; it must not be used after this block.
        Korvane::CwStateMachine* sender = state.cwSender().get();
        ASSERT_NE(sender, nullptr);
        QSignalSpy started(&state, &RpxTrxState::started);
        QSignalSpy stopped(&state, &RpxTrxState::stoped);

        // Stopping a state that was never started changes nothing and gives no signal.
        state.stop();
        EXPECT_EQ(stopped.count(), 0);
        EXPECT_FALSE(sender->isOpen());

        // Set beforehand so that the check below can tell that start() clears a transmit request
        // left over from earlier.
        IqServer::instance()->setTxRequest(true);
        state.start();
        // The second start() finds the state already running, so one signal is expected for two
        // calls.
        state.start();
        EXPECT_EQ(started.count(), 1);
        EXPECT_TRUE(state.isStart());
        EXPECT_TRUE(sender->isOpen());
        EXPECT_FALSE(IqServer::instance()->txRequest());

        // A text keys at the hub as source 1 once the state is started.
        sender->setDelayBefore(0);
        ASSERT_TRUE(sender->send("E"));
        for (int i = 0; i < 400 && keys->downs.load() == 0; ++i)
            sender->tick();
        EXPECT_EQ(keys->downs.load(), 1);

        // Speed, delay and steps reach the sender.
        state.setCwMakrosSpeed(20);
        EXPECT_EQ(sender->wpm(), 20);
        // Steps are relative to the speed in force: 20 plus 4 gives 24, and minus 4 leads back to
        // 20.
        state.setCwMakrosSpeedUp(4);
        EXPECT_EQ(sender->effectiveWpm(), 24);
        state.setCwMakrosSpeedDown(4);
        EXPECT_EQ(sender->effectiveWpm(), 20);
        state.setCwMakrosDelay(400);
        EXPECT_EQ(sender->leadIn(), 440u); // the sender adds its 40 ms

        // The stop signal ends a text under way.
        ASSERT_TRUE(sender->send("TTTTTTTTTT"));
        for (int i = 0; i < 500; ++i)
            sender->tick();
        const int downs = keys->downs.load();
        state.setCwMakrosStop();
        for (int i = 0; i < 5000; ++i)
            sender->tick();
        EXPECT_EQ(keys->downs.load(), downs);

        // As with start(), the repeated call is ignored: one signal, and the sender is closed.
        state.stop();
        state.stop();
        EXPECT_EQ(stopped.count(), 1);
        EXPECT_FALSE(sender->isOpen());
        // Delivers events still queued for this thread while the state exists.
        QCoreApplication::processEvents();
    }
    // The hub goes last, once no sender is left that could key into it.
    delete CwKeyControl::instance();
}
