// Two sync controls in one process, kept in step through the test sync server.
#include "ManualClock.h"
#include "Modulation.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "SyncRelay.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using vtr::test::bytesOf;
using vtr::test::stateRecord;
using vtr::test::SyncRelay;

namespace {

// One running copy of the program, as far as sync goes, with a record of what it emitted.
struct Endpoint
{
    Endpoint()
    {
        control.setReceivers(2);
        // The receiver windows' frequencies at their start: a state goes out only once they are in.
        for (int receiver = 0; receiver < 2; ++receiver) {
            control.setVfoA(receiver, 1800000.0);
            control.setVfoB(receiver, 1800000.0);
        }
        vfoA = std::make_unique<QSignalSpy>(&control, SIGNAL(changedVFOA(uint, double)));
        modulation = std::make_unique<QSignalSpy>(&control, SIGNAL(changedModulation(uint, int)));
        trx = std::make_unique<QSignalSpy>(&control, SIGNAL(trxState(uint, bool)));
        ritEnable = std::make_unique<QSignalSpy>(&control, SIGNAL(changedRitEnable(uint, bool)));
        ritOffset = std::make_unique<QSignalSpy>(&control, SIGNAL(changedRitOffset(uint, int)));
        filter = std::make_unique<QSignalSpy>(&control, SIGNAL(changedFilter(uint, int, int)));
    }

    SyncOptions& page() { return *control.options(); }
    QCheckBox& box(int receiver) { return *page().receiverBoxes().at(receiver); }

    // (receiver, value) of every changedVFOA so far.
    QVector<QPair<uint, double>> vfos() const
    {
        QVector<QPair<uint, double>> out;
        for (const QList<QVariant>& a : *vfoA)
            out.append({a[0].toUInt(), a[1].toDouble()});
        return out;
    }

    SyncControl control;
    std::unique_ptr<QSignalSpy> vfoA, modulation, trx, ritEnable, ritOffset, filter;
};

class SyncControlPair : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(relay.start()); }

    // Switches sync on in 'e' and returns its id at the relay.
    int open(Endpoint& e)
    {
        const int before = connections;
        e.page().sbPort->setValue(relay.port());
        e.page().pbStart->setChecked(true);
        if (!relay.waitFor([&] { return !relay.records(before + 1).isEmpty(); }))
            return 0;
        connections = before + 1;
        return connections;
    }

    // Both endpoints connected; B has applied A's answer to its state request.
    void openBoth()
    {
        idA = open(a);
        ASSERT_NE(idA, 0);
        const int statesBefore = a.vfoA->size();
        idB = open(b);
        ASSERT_NE(idB, 0);
        ASSERT_TRUE(relay.waitFor([&] { return b.vfoA->size() >= 2; }));
        ASSERT_EQ(a.vfoA->size(), statesBefore);
        clock.advance(SyncControl::holdOffMs);
    }

    // The server asks 'id' to send its states again.
    bool askToResend(int id)
    {
        eSyncDatagram resend;
        resend.header = 0xE2;
        resend.kind = 1;
        return relay.inject(id, bytesOf(resend));
    }
    // Waits for the next state that 'id' sends and returns it.
    eSyncDatagram nextState(int id)
    {
        const int seen = seenStates[id];
        if (!relay.waitFor([&] { return relay.states(id).size() > seen; }))
            return {};
        seenStates[id] = seen + 1;
        return relay.states(id).at(seen);
    }
    // States 'id' sent that nextState has not returned yet.
    int unseenStates(int id) { return relay.states(id).size() - seenStates[id]; }
    void skipStates(int id) { seenStates[id] = relay.states(id).size(); }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scopedClock{&clock};
    SyncRelay relay;
    Endpoint a;
    Endpoint b;
    int idA = 0;
    int idB = 0;
    int connections = 0;
    QMap<int, int> seenStates;
};

QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
QImage picture(const char* path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST_F(SyncControlPair, ChangesOfOneReceiverTravelAsOneDatagramPerTick)
{
    openBoth();
    skipStates(idA);

    a.control.setVfoA(0, 7074000.0);
    a.control.setVfoA(0, 7074000.0);
    const eSyncDatagram first = nextState(idA);
    EXPECT_EQ(first.header, 0xE2);
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.receiver, 0);
    EXPECT_EQ(double(first.vfoA), 7074000.0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({0u, 7074000.0}); }));

    // A burst on receiver 1 is one datagram carrying all of it.
    a.control.setVfoA(1, 14074000.0);
    a.control.setVfoB(1, 14080000.0);
    a.control.setModulation(1, Modulation::LSB);
    a.control.setTrxState(1, true);
    const eSyncDatagram burst = nextState(idA);
    EXPECT_EQ(burst.receiver, 1);
    EXPECT_EQ(double(burst.vfoA), 14074000.0);
    EXPECT_EQ(double(burst.vfoB), 14080000.0);
    EXPECT_EQ(burst.mode, 3);
    EXPECT_EQ(burst.trxState, 1);

    // A VFO equal within the fuzzy rule sends nothing. A tick sends in receiver order, so a
    // change of receiver 1 in the same tick shows what receiver 0 would have sent.
    a.control.setVfoA(0, 7074000.0 * (1.0 + 1e-13));
    a.control.setVfoA(1, 14075000.0);
    const eSyncDatagram after = nextState(idA);
    EXPECT_EQ(after.receiver, 1);
    EXPECT_EQ(double(after.vfoA), 14075000.0);
    EXPECT_EQ(unseenStates(idA), 0);

    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({1u, 14075000.0}); }));
    EXPECT_TRUE(b.vfos().contains({1u, 14074000.0}));
    EXPECT_EQ(b.trx->last(), (QList<QVariant>{1u, true}));
}

// With nothing to send the tick does not run: a change starts it, the tick that sends it stops it.
TEST_F(SyncControlPair, TheSendTickRunsOnlyWhileAStateWaits)
{
    openBoth();
    skipStates(idA);
    ASSERT_TRUE(relay.waitFor([&] { return !a.control.sendTicking() && !b.control.sendTicking(); }));

    a.control.setVfoA(0, 3573000.0);
    EXPECT_TRUE(a.control.sendTicking());
    const eSyncDatagram sent = nextState(idA);
    EXPECT_EQ(double(sent.vfoA), 3573000.0);
    ASSERT_TRUE(relay.waitFor([&] { return !a.control.sendTicking(); }));
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({0u, 3573000.0}); }));
    EXPECT_FALSE(b.control.sendTicking()) << "an applied state is not sent back";
    EXPECT_EQ(unseenStates(idA), 0);
}

TEST_F(SyncControlPair, DiglLeavesAsCode9AndArrivesAsDigl)
{
    openBoth();
    skipStates(idA);
    b.modulation->clear();
    a.control.setModulation(0, Modulation::DIGL);
    EXPECT_EQ(nextState(idA).mode, 9);
    ASSERT_TRUE(relay.waitFor([&] { return !b.modulation->isEmpty(); }));
    EXPECT_EQ(b.modulation->last().at(0).toUInt(), 0u);
    EXPECT_EQ(b.modulation->last().at(1).toInt(), int(Modulation::DIGL));

    // A modulation without a code marks nothing.
    a.control.setModulation(0, 11);
    a.control.setModulation(0, -1);
    a.control.setModulation(0, 99);
    a.control.setVfoA(1, 3573000.0);
    EXPECT_EQ(nextState(idA).receiver, 1);
    EXPECT_EQ(unseenStates(idA), 0);
}

TEST_F(SyncControlPair, SyncRxOffBlocksBothWays)
{
    openBoth();
    skipStates(idA);
    a.box(0).setChecked(false);

    a.control.setVfoA(0, 10100000.0);
    a.control.setVfoA(1, 10110000.0);
    EXPECT_EQ(nextState(idA).receiver, 1);
    EXPECT_EQ(unseenStates(idA), 0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({1u, 10110000.0}); }));
    EXPECT_FALSE(b.vfos().contains({0u, 10100000.0}));

    // B's state for receiver 0 reaches A's connection before the one for receiver 1.
    a.vfoA->clear();
    clock.advance(SyncControl::holdOffMs);
    skipStates(idB);
    b.control.setVfoA(0, 18100000.0);
    EXPECT_EQ(nextState(idB).receiver, 0);
    b.control.setVfoA(1, 18110000.0);
    ASSERT_TRUE(relay.waitFor([&] { return a.vfos().contains({1u, 18110000.0}); }));
    EXPECT_EQ(a.vfos(), (QVector<QPair<uint, double>>{{1u, 18110000.0}}));

    // Turning the box on again asks the others for their states.
    const int before = relay.records(idA).size();
    a.box(0).setChecked(true);
    ASSERT_TRUE(relay.waitForRecords(idA, before + 1));
    EXPECT_EQ(relay.records(idA).at(before), QByteArray::fromHex("e202") + QByteArray(39, '\0'));
    ASSERT_TRUE(relay.waitFor([&] { return a.vfos().contains({0u, 18100000.0}); }));
}

TEST_F(SyncControlPair, FilterAndRitTravelOnlyWithTheirSwitches)
{
    openBoth();
    // B's switch sends B's records; A applies them.
    a.vfoA->clear();
    b.page().chbFilter->setChecked(true);
    ASSERT_TRUE(relay.waitFor([&] { return a.vfoA->size() == 2; }));
    clock.advance(SyncControl::holdOffMs);
    skipStates(idA);

    // Switches off in A: only the receivers' own values are kept.
    a.control.setFilter(0, 100, 2900);
    a.control.setFilter(0, -5000, 5000); // back to what A last sent
    a.control.setFilter(1, 300, 2500);
    a.control.setRitEnable(0, true);
    a.control.setRitOffset(0, 120);
    a.control.setVfoA(1, 5357000.0);
    const eSyncDatagram plain = nextState(idA);
    EXPECT_EQ(plain.receiver, 1);
    EXPECT_EQ(int(plain.filterLow), -5000);
    EXPECT_EQ(int(plain.filterHigh), 5000);
    EXPECT_EQ(unseenStates(idA), 0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({1u, 5357000.0}); }));

    // Switching filter sync on sends every receiver's present filter.
    b.filter->clear();
    a.page().chbFilter->setChecked(true);
    ASSERT_TRUE(relay.waitFor([&] { return b.filter->size() == 2; }));
    EXPECT_EQ(b.filter->at(0), (QList<QVariant>{0u, -5000, 5000}));
    EXPECT_EQ(b.filter->at(1), (QList<QVariant>{1u, 300, 2500}));
    EXPECT_TRUE(b.ritEnable->isEmpty()) << "B's RIT switch is off";

    a.control.setFilter(1, 350, 2600);
    ASSERT_TRUE(relay.waitFor([&] { return b.filter->size() == 3; }));
    EXPECT_EQ(b.filter->at(2), (QList<QVariant>{1u, 350, 2600}));

    // RIT: on in both, A's present values go out.
    skipStates(idA);
    a.vfoA->clear();
    b.page().chbRitEnable->setChecked(true);
    ASSERT_TRUE(relay.waitFor([&] { return a.vfoA->size() >= 2; })); // B's answer to its own switch
    clock.advance(SyncControl::holdOffMs);
    a.page().chbRitEnable->setChecked(true);
    ASSERT_TRUE(relay.waitFor([&] { return b.ritOffset->size() >= 2; }));
    EXPECT_EQ(b.ritEnable->at(0), (QList<QVariant>{0u, true}));
    EXPECT_EQ(b.ritOffset->at(0), (QList<QVariant>{0u, 120}));
}

TEST_F(SyncControlPair, SettersDuringTheHoldOffAreIgnored)
{
    openBoth();
    a.control.setVfoA(0, 24900000.0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({0u, 24900000.0}); }));
    skipStates(idB);

    // Ignored changes of receiver 0 would go out before receiver 1's in the same tick.
    b.control.setVfoA(0, 1.1e6);
    clock.advance(SyncControl::holdOffMs - 1);
    b.control.setVfoA(0, 1.2e6);
    clock.advance(1);
    b.control.setVfoA(1, 1.3e6);
    const eSyncDatagram sent = nextState(idB);
    EXPECT_EQ(sent.receiver, 1);
    EXPECT_EQ(double(sent.vfoA), 1.3e6);
    EXPECT_EQ(unseenStates(idB), 0);

    // Receiver 0 still holds what A sent.
    ASSERT_TRUE(askToResend(idB));
    const eSyncDatagram zero = nextState(idB);
    EXPECT_EQ(zero.receiver, 0);
    EXPECT_EQ(double(zero.vfoA), 24900000.0);
}

TEST_F(SyncControlPair, ALateEndpointGetsTheStatesThroughTheResendRequest)
{
    idA = open(a);
    ASSERT_NE(idA, 0);
    a.control.setVfoA(1, 50313000.0);
    a.control.setModulation(1, Modulation::USB);
    ASSERT_TRUE(relay.waitFor([&] { return relay.states(idA).size() == 1; }));

    idB = open(b);
    ASSERT_NE(idB, 0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({1u, 50313000.0}); }));
    EXPECT_TRUE(b.modulation->contains(QList<QVariant>{1u, int(Modulation::USB)}));
}

TEST_F(SyncControlPair, AReceivedStateIsNotSentBackByTheNextChange)
{
    openBoth();
    a.control.setVfoA(0, 21074000.0);
    ASSERT_TRUE(relay.waitFor([&] { return b.vfos().contains({0u, 21074000.0}); }));
    clock.advance(SyncControl::holdOffMs);
    skipStates(idB);

    b.control.setVfoA(1, 28074000.0);
    const eSyncDatagram sent = nextState(idB);
    EXPECT_EQ(sent.receiver, 1);
    EXPECT_EQ(unseenStates(idB), 0);

    // Asked to resend, B does send it.
    ASSERT_TRUE(askToResend(idB));
    const eSyncDatagram zero = nextState(idB);
    const eSyncDatagram one = nextState(idB);
    EXPECT_EQ(zero.receiver, 0);
    EXPECT_EQ(double(zero.vfoA), 21074000.0);
    EXPECT_EQ(one.receiver, 1);
}

// A VFO outside the range the receiver windows follow is neither passed on nor kept: asked to
// resend, the receiver sends its own VFO with the rest of the state it received.
TEST_F(SyncControlPair, ARefusedVfoIsNeitherFollowedNorSentAgain)
{
    openBoth();
    b.control.setVfoLimits(0.0, 160e6);
    b.control.setVfoA(0, 7074000.0);
    ASSERT_TRUE(relay.waitFor([&] { return a.vfos().contains({0u, 7074000.0}); }));
    clock.advance(SyncControl::holdOffMs);
    skipStates(idB);
    b.vfoA->clear();
    const int modes = b.modulation->size();

    int seenModes = modes;
    for (double refused : {1.797e308, 0.0, -7074000.0}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(relay.inject(idB, bytesOf(stateRecord(0, refused, 14074000.0, 3))));
        ASSERT_TRUE(relay.waitFor([&] { return b.modulation->size() > seenModes; }));
        seenModes = b.modulation->size();
        EXPECT_TRUE(b.vfoA->isEmpty());
    }

    ASSERT_TRUE(askToResend(idB));
    const eSyncDatagram zero = nextState(idB);
    EXPECT_EQ(zero.receiver, 0);
    EXPECT_EQ(double(zero.vfoA), 7074000.0);
    EXPECT_EQ(double(zero.vfoB), 14074000.0);
    EXPECT_EQ(int(zero.mode), 3);
}

// A receiver's state goes out only once its window has given both VFOs, and a VFO at 0 Hz is
// none; switched on by a settings read, sync keeps the one connection it opened.
TEST_F(SyncControlPair, AStateWaitsForTheReceiversFrequenciesOverOneConnection)
{
    SyncControl control;
    control.setReceivers(1);
    control.setVfoLimits(0.0, 160e6);
    QSettings settings(vtr::test::freshDir(QStringLiteral("sync-start")) + QStringLiteral("/options.ini"),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("Port"), relay.port());
    settings.setValue(QStringLiteral("Connect"), true);
    control.options()->readSettings(&settings);
    ASSERT_TRUE(control.options()->pbStart->isChecked());
    ASSERT_TRUE(relay.waitForRecords(1, 1)); // its state request

    control.setModulation(0, Modulation::LSB);
    control.setVfoA(0, 0.0);
    control.setVfoA(0, 7074000.0);
    control.setVfoB(0, 0.0);
    relay.waitFor([] { return false; }, 200); // ten send periods
    EXPECT_TRUE(relay.states(1).isEmpty());
    control.setVfoB(0, 7074000.0);
    const eSyncDatagram first = nextState(1);
    EXPECT_EQ(double(first.vfoA), 7074000.0);
    EXPECT_EQ(double(first.vfoB), 7074000.0);
    EXPECT_EQ(first.mode, 3);

    EXPECT_EQ(relay.connections(), 1);
    EXPECT_EQ(relay.disconnections(), 0);
    // A new port does start the connection again.
    SyncRelay second;
    ASSERT_TRUE(second.start());
    control.options()->sbPort->setValue(second.port());
    EXPECT_TRUE(relay.waitFor([&] { return relay.disconnections() == 1; }));
    EXPECT_TRUE(second.waitFor([&] { return second.connections() == 1; }));
    control.options()->pbStart->setChecked(false);
}

TEST_F(SyncControlPair, BadDatagramsFromAForeignSenderChangeNothing)
{
    openBoth();
    for (Endpoint* e : {&a, &b}) {
        e->vfoA->clear();
        e->modulation->clear();
        e->trx->clear();
    }

    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), relay.port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    const int rawId = relay.waitForClient(raw.localPort());
    ASSERT_NE(rawId, 0);
    ASSERT_TRUE(relay.command(QStringLiteral("raw %1").arg(rawId)));

    // Each step: the bytes the foreign client writes, and the VFO A and modulation changes they
    // must bring to both endpoints.
    auto state = [](int receiver, double vfo, int code) {
        return bytesOf(stateRecord(receiver, vfo, 1800000.0, code));
    };
    auto withKind = [&](int kind) {
        QByteArray bytes = state(0, 9.0e6, 4);
        bytes[1] = char(kind);
        return bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QByteArray badHeader = state(0, 9.1e6, 4);
    badHeader[0] = '\x55';
    const QByteArray split = state(1, 2.0e6, 8);
    struct Step
    {
        int headers; // the 0xE2 bytes in 'bytes': only datagram starts
        QByteArray bytes;
        QVector<QPair<uint, double>> vfos;
        QVector<QPair<uint, int>> modes;
    };
    const QVector<Step> steps = {
        {2, state(0, 1.0e6, 4) + split.left(17), {{0, 1.0e6}}, {{0, 4}}},
        {3, split.mid(17) + state(200, 9.2e6, 4) + state(0, nan, 4) + state(1, 3.0e6, 12),
         {{1, 2.0e6}, {1, 3.0e6}},
         {{1, 0}}},
        {4, withKind(2) + withKind(7) + withKind(255) + state(0, 4.0e6, 255), {{0, 4.0e6}}, {}},
        {1, QByteArray::fromHex("00113355") + badHeader + state(1, 5.0e6, 9), {{1, 5.0e6}}, {{1, 7}}},
        {2, bytesOf(stateRecord(0, 9.3e6, inf, 3)) + QByteArray::fromHex("0a") + state(0, 6.0e6, 11),
         {{0, 6.0e6}},
         {{0, 10}}},
    };

    QVector<QPair<uint, double>> vfos;
    QVector<QPair<uint, int>> modes;
    for (int i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i].bytes.count('\xE2'), steps[i].headers)
            << "step " << i << ": a stray 0xE2 would start a datagram";
        vfos += steps[i].vfos;
        modes += steps[i].modes;
        raw.write(steps[i].bytes);
        ASSERT_TRUE(raw.waitForBytesWritten(5000));
        for (Endpoint* e : {&a, &b}) {
            ASSERT_TRUE(relay.waitFor([&] { return e->vfos().size() >= vfos.size(); })) << "step " << i;
            EXPECT_EQ(e->vfos(), vfos) << "step " << i;
        }
    }
    for (Endpoint* e : {&a, &b}) {
        QVector<QPair<uint, int>> got;
        for (const QList<QVariant>& m : *e->modulation)
            got.append({m[0].toUInt(), m[1].toInt()});
        EXPECT_EQ(got, modes);
        EXPECT_EQ(e->trx->size(), vfos.size());
    }
}

TEST_F(SyncControlPair, TheConnectButtonShowsTheConnectionState)
{
    idA = open(a);
    ASSERT_NE(idA, 0);
    ASSERT_TRUE(
        relay.waitFor([&] { return imageOf(a.page().pbStart->icon()) == picture(":/resource/Sync/connect.png"); }));
    ASSERT_TRUE(relay.command(QStringLiteral("stop")));
    ASSERT_TRUE(relay.waitFor(
        [&] { return imageOf(a.page().pbStart->icon()) == picture(":/resource/Sync/connecting.png"); }, 3000));
    a.page().pbStart->setChecked(false);
    EXPECT_EQ(imageOf(a.page().pbStart->icon()), picture(":/resource/Sync/disconnect.png"));
}
