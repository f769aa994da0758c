// The program started with instance sync switched on in its settings, against the test sync server
// (a Python peer): it connects once, sends only states whose VFOs the radio can tune, and follows
// none that it cannot.
#include "MainWindowFixture.h"
#include "SyncRelay.h"

#include "ConfigDirectory.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "Panorama.h"
#include "SettingsWorkingCopy.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "vtrReceiverWindow.h"

#include <QPushButton>
#include <QSettings>

using namespace mainwindowtest;
using vtr::test::stateRecord;
using vtr::test::SyncRelay;

namespace {

class MainWindowSyncPeer : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clearSettings();
        folder.built("device", "Marlet2dx");
        ASSERT_TRUE(relay.start());
    }
    void TearDown() override
    {
        SyncControl::instance()->options()->pbStart->setChecked(false);
        MainWindowTest::TearDown();
    }

    // The sync page's settings as an earlier run stored them: on, at the relay.
    void storeSyncOn()
    {
        QSettings s(configDirectory() + QStringLiteral("/options.ini"), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Marlet2DX/SyncControl"));
        s.setValue(QStringLiteral("IP_Address"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Port"), relay.port());
        s.setValue(QStringLiteral("Connect"), true);
        s.endGroup();
    }

    SyncRelay relay;
};

double vfoA(vtrReceiverWindow* window)
{
    const Panorama* pan = window->findChild<Panorama*>();
    return pan ? pan->centerFreq() + pan->vfoA.pos * 0.1 : -1.0;
}

} // namespace

TEST_F(MainWindowSyncPeer, AStartConnectsOnceAndSendsOnlyFrequenciesTheRadioTunes)
{
    storeSyncOn();
    vtrMainWindow& w = build();
    ASSERT_TRUE(SyncControl::instance()->options()->pbStart->isChecked());
    const QList<DeviceFunctionsAbstract::TuningRange> ranges = w.deviceControl()->deviceFunctions()->tuningRanges();
    ASSERT_FALSE(ranges.isEmpty());
    vtrReceiverWindow* rx = w.receiverWindows().value(0);
    ASSERT_NE(rx, nullptr);

    // The window's own state goes out when the relay asks for it, on the connection that stays.
    ASSERT_TRUE(relay.waitFor([&] { return relay.connections() > relay.disconnections(); }, 10000));
    relay.waitFor([] { return false; }, 500); // a connection dropped at once would be gone now
    const int id = relay.connections();
    ASSERT_TRUE(relay.waitFor([&] { return !relay.records(id).isEmpty(); }, 10000)) << "its state request";
    eSyncDatagram resend;
    resend.header = vtr::sync::syncHeader;
    resend.kind = vtr::sync::ResendRequestKind;
    ASSERT_TRUE(relay.inject(id, vtr::test::bytesOf(resend)));
    ASSERT_TRUE(relay.waitFor([&] {
        for (const eSyncDatagram& state : relay.states(id))
            if (state.receiver == 0 && state.vfoA == vfoA(rx))
                return true;
        return false;
    }, 10000)) << vfoA(rx);
    relay.waitFor([] { return false; }, 300); // whatever else was on its way has arrived

    EXPECT_EQ(relay.connections(), 1);
    EXPECT_EQ(relay.disconnections(), 0);
    for (int client = 1; client <= relay.connections(); ++client)
        for (const eSyncDatagram& state : relay.states(client)) {
            SCOPED_TRACE(int(state.receiver));
            for (double hz : {state.vfoA, state.vfoB}) {
                EXPECT_GT(hz, 0.0);
                EXPECT_GE(hz, double(ranges.first().lower));
                EXPECT_LE(hz, double(ranges.first().upper));
            }
        }

    // A peer's state at 0 Hz is not followed; one the radio tunes is.
    const double before = vfoA(rx);
    const double next = before + 1000.0;
    ASSERT_TRUE(relay.inject(id, vtr::test::bytesOf(stateRecord(0, 0.0, before))));
    relay.waitFor([] { return false; }, 300);
    EXPECT_EQ(vfoA(rx), before);
    ASSERT_TRUE(relay.inject(id, vtr::test::bytesOf(stateRecord(0, next, before))));
    EXPECT_TRUE(relay.waitFor([&] { return vfoA(rx) == next; }, 5000)) << vfoA(rx);
}

// A peer's filter whose edges leave no passband in the mode (the other sideband, inverted) is
// refused: the window and the radio keep their filter, and so does the receiver's sync record,
// which a resend request shows. A filter that fits is followed.
TEST_F(MainWindowSyncPeer, APeersFilterWithoutPassbandIsRefused)
{
    storeSyncOn();
    {
        QSettings s(configDirectory() + QStringLiteral("/options.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Marlet2DX/SyncControl/SyncFilter"), true);
    }
    vtrMainWindow& w = build();
    vtrReceiverWindow* rx = w.receiverWindows().value(0);
    ASSERT_NE(rx, nullptr);
    auto* pan = rx->findChild<Panorama*>();
    ASSERT_NE(pan, nullptr);
    ASSERT_TRUE(relay.waitFor([&] { return relay.connections() == 1 && !relay.records(1).isEmpty(); }, 10000));

    // What reaches the radio.
    vtrCommand radio{false, false};
    QObject::connect(w.command(), &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    QList<QPair<double, double>> toRadio;
    QObject::connect(&radio, &vtrCommand::sRxFilter, &radio,
                     [&](quint32, quint32, double low, double high) { toRadio << qMakePair(low, high); });
    const auto shown = [&] { return QStringLiteral("%1..%2").arg(pan->vfoA.filterLow / 10).arg(pan->vfoA.filterHigh / 10).toStdString(); };

    const struct
    {
        const char* what;
        int mode; // sync mode code: 3 LSB, 4 USB
        int low, high;
        bool refused;
    } rows[] = {
        {"lsb, fits", 3, -2700, -300, false},
        {"lsb, the other sideband", 3, 100, 3000, true},
        {"lsb, inverted", 3, 2000, -2000, true},
        {"usb, fits", 4, 300, 2700, false},
        {"usb, the other sideband", 4, -3000, -100, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        eSyncDatagram state = stateRecord(0, vfoA(rx), vfoA(rx), row.mode);
        state.filterLow = row.low;
        state.filterHigh = row.high;
        const std::string before = shown();
        ASSERT_TRUE(relay.inject(1, vtr::test::bytesOf(state)));
        if (row.refused) {
            relay.waitFor([] { return false; }, 300);
            EXPECT_EQ(shown(), before);
        } else {
            const std::string expected = QStringLiteral("%1..%2").arg(row.low).arg(row.high).toStdString();
            EXPECT_TRUE(relay.waitFor([&] { return shown() == expected; }, 5000)) << shown();
        }
        relay.waitFor([] { return false; }, 2 * int(SyncControl::holdOffMs)); // its hold-off ends
    }
    for (const auto& [low, high] : toRadio)
        EXPECT_LT(low, high) << "to the radio";

    eSyncDatagram resend;
    resend.header = vtr::sync::syncHeader;
    resend.kind = vtr::sync::ResendRequestKind;
    const int sent = relay.states(1).size();
    ASSERT_TRUE(relay.inject(1, vtr::test::bytesOf(resend)));
    ASSERT_TRUE(relay.waitFor([&] { return relay.states(1).size() > sent; }, 5000));
    const eSyncDatagram record = relay.states(1).at(sent);
    EXPECT_EQ(int(record.filterLow), 300);
    EXPECT_EQ(int(record.filterHigh), 2700);
}
