#include "RpxTrxState.h"

#include "ManualClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>

using Korvane::RpxTrxState;

namespace {

// A state whose construction hold-off has passed, on a clock the test steps.
class RpxState : public ::testing::Test
{
protected:
    RpxState()
        : scoped(&clock)
    {
        clock.advance(RpxTrxState::vfoHoldOffMs);
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped;
    RpxTrxState state{false};
};

} // namespace

TEST(RpxTrxStateHoldOff, ArmedAtConstruction)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    RpxTrxState state(false);
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);

    clock.advance(99);
    state.setVfo(0, 0, 1810000);
    EXPECT_EQ(vfo.count(), 0);
    clock.advance(1);
    state.setVfo(0, 0, 1810000);
    EXPECT_EQ(vfo.count(), 1);
}

struct VfoCase
{
    const char* name;
    double dds;
    qlonglong request;
    qlonglong ddsAfter;
    qlonglong ifAfter;
};

// The channel-0 rule with S = 48000 (window 19200) and its worked numbers.
TEST_F(RpxState, Channel0VfoMovesIfOrDds)
{
    const VfoCase cases[] = {
        {"inside the window", 7000000, 7010000, 7000000, 10000},
        {"above, near", 7000000, 7100000, 7080800, 19200},
        {"below, near", 7000000, 6950000, 6969200, -19200},
        {"far away", 1800000, 7100000, 7100000, 0},
        {"clamped to the upper limit", 29990000, 45000000, 29990000, 10000},
    };
    for (const auto& c : cases) {
        RpxTrxState s(false);
        clock.advance(RpxTrxState::vfoHoldOffMs);
        s.setDdsFreq(0, c.dds);
        std::vector<QString> order;
        QObject::connect(&s, &RpxTrxState::ddsFreqChanged, [&] { order.push_back("dds"); });
        QObject::connect(&s, &RpxTrxState::ifFreqChanged, [&] { order.push_back("if"); });
        QObject::connect(&s, &RpxTrxState::vfoChanged, [&](uint, uint, qlonglong hz) {
            order.push_back("vfo");
            EXPECT_EQ(hz, c.ddsAfter + c.ifAfter) << c.name;
        });
        s.setVfo(0, 0, c.request);
        EXPECT_EQ(qlonglong(s.ddsFreq(0)), c.ddsAfter) << c.name;
        EXPECT_EQ(qlonglong(s.ifFreq(0, 0)), c.ifAfter) << c.name;
        EXPECT_EQ(qlonglong(s.vfo(0, 0)), c.ddsAfter + c.ifAfter) << c.name;
        ASSERT_FALSE(order.empty()) << c.name;
        EXPECT_EQ(order.back(), "vfo") << c.name;
    }
}

TEST_F(RpxState, Channel1MovesOnlyItsIf)
{
    state.setVfo(0, 1, 25000000);
    EXPECT_EQ(state.ddsFreq(0), 1800000.0);
    EXPECT_EQ(state.ifFreq(0, 1), 23200000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 0.0);
    EXPECT_EQ(state.vfo(0, 1), 25000000.0);
}

TEST_F(RpxState, PublishedVfoHoldsOffItsOwnChannel)
{
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    state.setIfFreq(0, 0, 5000);
    state.emitVfo(0, 0);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toLongLong(), 1805000);

    state.setVfo(0, 0, 1806000); // within 100 ms of the publication: ignored
    state.setVfo(0, 1, 1807000); // another channel: accepted
    EXPECT_EQ(vfo.count(), 2);
    EXPECT_EQ(state.vfo(0, 0), 1805000.0);

    clock.advance(RpxTrxState::vfoHoldOffMs);
    state.setVfo(0, 0, 1806000);
    EXPECT_EQ(state.vfo(0, 0), 1806000.0);

    state.setVfo(1, 0, 1806000); // beyond the transceiver count
    state.setVfo(0, 2, 1806000); // no channel 2
    EXPECT_EQ(vfo.count(), 3);
}

TEST_F(RpxState, TransmitFlags)
{
    QSignalSpy trx(&state, &RpxTrxState::trxChanged);
    EXPECT_FALSE(state.setTrx(0, false));
    EXPECT_FALSE(state.setTrx(1, true));
    EXPECT_EQ(state.transmittingTrx(), -1);

    // A transceiver whose transmitter is not enabled (the window's MOX is off limits) is refused.
    state.setModulation(0, "usb");
    EXPECT_FALSE(state.setTrx(0, true));
    EXPECT_FALSE(state.trx(0));
    state.setTxEnable(0, true);

    state.setModulation(0, "DRM");
    EXPECT_EQ(state.modulation(0), "drm");
    EXPECT_FALSE(state.setTrx(0, true));
    state.setModulation(0, "fm"); // not a known name: ignored
    EXPECT_EQ(state.modulation(0), "drm");
    state.setModulation(0, "usb");
    EXPECT_TRUE(state.setTrx(0, true));
    EXPECT_TRUE(state.trx(0));
    EXPECT_EQ(trx.count(), 1);

    // Switching off is never refused.
    state.setTxEnable(0, false);
    EXPECT_TRUE(state.setTrx(0, false));
    state.setTxEnable(0, true);
    EXPECT_TRUE(state.setTrx(0, true));

    state.setTrxCount(2);
    state.setTxEnable(1, true);
    EXPECT_TRUE(state.setTrx(1, true));
    EXPECT_TRUE(state.setTrx(0, false));
    EXPECT_EQ(state.transmittingTrx(), 1);
}

TEST_F(RpxState, CountsPreampAndLimits)
{
    QSignalSpy count(&state, &RpxTrxState::trxCountChanged);
    state.setTrxCount(0);
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(state.trxCount(), 1u);
    state.setTrxCount(RpxTrxState::maxTrxCount + 1);
    EXPECT_EQ(state.trxCount(), 1u);
    state.setTrxCount(2);
    EXPECT_EQ(count.count(), 1);

    QSignalSpy preamp(&state, &RpxTrxState::preampChanged);
    state.setPreamp(0);
    state.setPreamp(4);
    state.setPreamp(4);
    EXPECT_EQ(preamp.count(), 1);

    state.setVfoLimits(100000, 60000000);
    state.setVfo(0, 0, 50);
    EXPECT_EQ(state.vfo(0, 0), 100000.0);

    QSignalSpy rate(&state, &RpxTrxState::sampleRateChanged);
    state.setSampleRate(48000.0);
    state.setSampleRate(96000.0);
    EXPECT_EQ(rate.count(), 1);
}

// Frequencies from panels and RPX clients are not trusted to be numbers or to fit 64 bits.
TEST_F(RpxState, FrequenciesThatAreNotNumbersOrTooLargeAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QSignalSpy dds(&state, &RpxTrxState::ddsFreqChanged);
    QSignalSpy ifs(&state, &RpxTrxState::ifFreqChanged);
    for (double bad : {nan, inf, 1e30, 9007199254740992.0}) {
        state.setDdsFreq(0, bad);
        state.setIfFreq(0, 0, bad);
        state.setIfFreq(0, 1, -bad);
    }
    EXPECT_EQ(dds.count(), 0);
    EXPECT_EQ(ifs.count(), 0);
    EXPECT_EQ(state.ddsFreq(0), 1800000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 0.0);
    EXPECT_EQ(state.ifFreq(0, 1), 0.0);

    state.setDdsFreq(0, 9007199254740991.0); // the largest accepted
    state.setIfFreq(0, 1, -9007199254740991.0);
    EXPECT_EQ(dds.count(), 1);
    EXPECT_EQ(ifs.count(), 1);

    // A sample rate that is not a positive number is refused: the window stays.
    state.setDdsFreq(0, 7000000.0);
    for (double bad : {nan, inf, 0.0, -48000.0})
        state.setSampleRate(bad);
    EXPECT_EQ(state.sampleRate(), 48000.0);
    state.setVfo(0, 0, 7000100);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 100.0);
}

// Limits the VFO arithmetic cannot keep: min above max, or a limit at or beyond 2^53 Hz.
TEST_F(RpxState, VfoLimitsRefuseWhatTheArithmeticCannotHold)
{
    constexpr qint64 two53 = qint64(1) << 53;
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    struct Case
    {
        qint64 min;
        qint64 max;
        bool taken;
    };
    const Case cases[] = {
        {100000, 60000000, true},  {5000000, 5000000, true},   {60000000, 100000, false},
        {0, two53 - 1, true},      {0, two53, false},          {0, big, false},
        {-two53 + 1, 0, true},     {-two53, 0, false},         {std::numeric_limits<qint64>::min(), big, false},
        {two53, two53, false},
    };
    QSignalSpy limits(&state, &RpxTrxState::vfoLimitsChanged);
    for (const Case& c : cases) {
        const qint64 min = state.vfoMin();
        const qint64 max = state.vfoMax();
        const int before = limits.count();
        state.setVfoLimits(c.min, c.max);
        EXPECT_EQ(state.vfoMin(), c.taken ? c.min : min) << c.min << ".." << c.max;
        EXPECT_EQ(state.vfoMax(), c.taken ? c.max : max) << c.min << ".." << c.max;
        EXPECT_EQ(limits.count() - before, c.taken && (c.min != min || c.max != max) ? 1 : 0)
            << c.min << ".." << c.max;
    }

    // A request far beyond the widest accepted limit stays within it, and so does the VFO.
    state.setVfoLimits(0, two53 - 1);
    state.setVfo(0, 0, big);
    EXPECT_EQ(qint64(state.vfo(0, 0)), two53 - 1);
    EXPECT_EQ(qint64(state.ddsFreq(0)), two53 - 1);
}

// setVfo2 moves the DDS under a fixed channel-0 offset (channel 1: its own offset) and leaves
// the published VFO to emitVfo.
TEST_F(RpxState, Vfo2MovesDdsOrChannel1OffsetAndPublishesNothing)
{
    state.setIfFreq(0, 0, 5000);
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    QSignalSpy dds(&state, &RpxTrxState::ddsFreqChanged);
    QSignalSpy ifs(&state, &RpxTrxState::ifFreqChanged);

    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(state.ifFreq(0, 0), 5000.0);
    EXPECT_EQ(dds.count(), 1);
    EXPECT_EQ(ifs.count(), 0);

    state.setVfo2(0, 1, 7150000);
    EXPECT_EQ(state.ifFreq(0, 1), 150000.0);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);
    EXPECT_EQ(ifs.count(), 1);
    EXPECT_EQ(vfo.count(), 0);
    EXPECT_EQ(state.vfo(0, 0), 0.0); // nothing stored until published

    // Clamped to the upper limit like setVfo.
    state.setVfo2(0, 0, 45000000);
    EXPECT_EQ(state.ddsFreq(0), 30000000.0 - 5000.0);

    // The panorama publishes; then the hold-off of that channel covers setVfo2 too.
    state.emitVfo(0, 0);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(2).toLongLong(), 30000000);
    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 30000000.0 - 5000.0);
    state.setVfo2(0, 1, 7200000); // the other channel is free
    EXPECT_EQ(state.ifFreq(0, 1), 7200000.0 - (30000000.0 - 5000.0));
    clock.advance(RpxTrxState::vfoHoldOffMs);
    state.setVfo2(0, 0, 7005000);
    EXPECT_EQ(state.ddsFreq(0), 7000000.0);

    // Out of range indices change nothing.
    state.setVfo2(1, 0, 7005000);
    state.setVfo2(0, 2, 7005000);
    EXPECT_EQ(dds.count(), 3);
}

// Only a publication arms the hold-off: setVfo's own changes may follow each other at once.
TEST_F(RpxState, SetVfoDoesNotArmTheHoldOff)
{
    QSignalSpy vfo(&state, &RpxTrxState::vfoChanged);
    const qlonglong steps[] = {1801000, 1802000, 1790000, 7000000};
    for (qlonglong hz : steps) {
        state.setVfo(0, 0, hz);
        EXPECT_EQ(qlonglong(state.vfo(0, 0)), hz);
    }
    state.setVfo(0, 1, 1850000);
    state.setVfo(0, 1, 1860000);
    EXPECT_EQ(state.vfo(0, 1), 1860000.0);
    EXPECT_EQ(vfo.count(), 6);
}

namespace {

// What followers last heard of each value, as a client's texts would carry it.
struct Heard
{
    std::map<QString, QString> last;
    int count = 0;

    void note(const QString& key, const QString& value)
    {
        last[key] = value;
        ++count;
    }
};

} // namespace

// Random runs of sets from two clients (some queued, as the server's connections deliver them)
// and from the window's followers writing back, with a box that runs an event loop inside the
// radio's start: after each run the queue has gone quiet after a bounded number of signals, and
// what was last heard of every value is what the state holds.
TEST_F(RpxState, RandomSetsFromClientsAndWritingFollowersSettleOnTheState)
{
    using S = RpxTrxState;
    const QStringList modes = RpxTrxState::modulationNames();
    Heard heard;
    QObject followers;
    qlonglong viewB = 0;
    QObject::connect(&state, &S::vfoChanged, &followers, [&](uint t, uint c, qlonglong hz) {
        heard.note(QString("vfo:%1,%2").arg(t).arg(c), QString::number(hz));
        if (c == 1)
            viewB = hz;
        state.setVfo(t, c, hz); // the window's echo
    });
    QObject::connect(&state, &S::ddsFreqChanged, &followers, [&](uint t, double v) {
        heard.note(QString("dds:%1").arg(t), QString::number(qint64(v)));
        if (viewB != 0)
            state.setIfFreq(t, 1, double(viewB - qint64(v))); // the panorama keeps VFO B
    });
    QObject::connect(&state, &S::ifFreqChanged, &followers, [&](uint t, uint c, double v) {
        heard.note(QString("if:%1,%2").arg(t).arg(c), QString::number(qint64(v)));
    });
    QObject::connect(&state, &S::trxChanged, &followers, [&](uint t, bool on) {
        heard.note(QString("trx:%1").arg(t), on ? "true" : "false");
        state.setTrx(t, on); // MOX follows and writes back
    });
    QObject::connect(&state, &S::modulationChanged, &followers, [&](uint t, const QString& mode) {
        heard.note(QString("mode:%1").arg(t), mode);
        state.setModulation(t, mode.toUpper());
    });
    QObject::connect(&state, &S::started, &followers, [&] {
        heard.note("start", "true");
        QEventLoop box; // the sets queued so far run inside it
        QTimer::singleShot(0, &box, &QEventLoop::quit);
        box.exec();
    });
    QObject::connect(&state, &S::stoped, &followers, [&] { heard.note("start", "false"); });

    std::mt19937 random(20261227);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto frequency = [&] { return qlonglong(1000000 + pick(29000000)); };
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        heard.count = 0;
        constexpr int actions = 60;
        for (int i = 0; i < actions; ++i) {
            const bool queued = pick(2) == 0;
            std::function<void()> set;
            switch (pick(8)) {
            case 0: set = [&, c = uint(pick(2)), f = frequency()] { state.setVfo(0, c, f); }; break;
            case 1: set = [&, f = frequency()] { state.setDdsFreq(0, double(f)); }; break;
            case 2: set = [&, c = uint(pick(2)), f = qlonglong(pick(40000)) - 20000] { state.setIfFreq(0, c, double(f)); }; break;
            case 3: set = [&, on = pick(2) == 0] { state.setTrx(0, on); }; break;
            case 4: set = [&, on = pick(3) != 0] { state.setTxEnable(0, on); }; break;
            case 5: set = [&, m = modes.at(pick(modes.size()))] { state.setModulation(0, m); }; break;
            case 6: set = [&, on = pick(2) == 0] { on ? state.start() : state.stop(); }; break;
            default: set = [&, c = uint(pick(2)), f = frequency()] { state.setVfo2(0, c, f); }; break;
            }
            if (queued)
                QMetaObject::invokeMethod(&state, set, Qt::QueuedConnection);
            else
                set();
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        const int settled = heard.count;
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.count, settled);
        EXPECT_LE(settled, 10 * actions);

        const std::map<QString, QString> held{
            {"vfo:0,0", QString::number(qint64(state.vfo(0, 0)))},
            {"vfo:0,1", QString::number(qint64(state.vfo(0, 1)))},
            {"dds:0", QString::number(qint64(state.ddsFreq(0)))},
            {"if:0,0", QString::number(qint64(state.ifFreq(0, 0)))},
            {"if:0,1", QString::number(qint64(state.ifFreq(0, 1)))},
            {"trx:0", state.trx(0) ? "true" : "false"},
            {"mode:0", state.modulation(0)},
            {"start", state.isStart() ? "true" : "false"},
        };
        for (const auto& [key, value] : heard.last) {
            ASSERT_TRUE(held.count(key)) << key.toStdString();
            EXPECT_EQ(value, held.at(key)) << key.toStdString();
        }
    }
}

// A client tuning across a move of the centre hears the centre first and one offset per channel,
// each with the value the state holds, though an offset of channel 1 was already queued.
TEST_F(RpxState, ACentreMoveIsToldBeforeTheOffsetsOnceEach)
{
    state.setTxEnable(0, true);
    QStringList told;
    QObject context;
    QObject::connect(&state, &RpxTrxState::ddsFreqChanged, &context, [&](uint, double v) {
        told << QString("dds:%1").arg(qint64(v));
    });
    QObject::connect(&state, &RpxTrxState::ifFreqChanged, &context, [&](uint, uint c, double v) {
        told << QString("if:%1,%2").arg(c).arg(qint64(v));
    });
    QObject::connect(&state, &RpxTrxState::vfoChanged, &context, [&](uint, uint c, qlonglong hz) {
        told << QString("vfo:%1,%2").arg(c).arg(hz);
    });
    // Inside one delivered signal a follower moves VFO B, then VFO A far enough to move the
    // centre, then VFO B again.
    bool once = false;
    QObject::connect(&state, &RpxTrxState::trxChanged, &context, [&] {
        if (std::exchange(once, true))
            return;
        state.setVfo(0, 1, 1805000);
        state.setVfo(0, 0, 1850000);
        state.setVfo(0, 1, 1851000);
    });
    state.setTrx(0, true);
    EXPECT_EQ(told.join(' ').toStdString(), "dds:1830800 if:0,19200 if:1,20200 vfo:0,1850000 vfo:1,1851000");
}
