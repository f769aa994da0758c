// The channel's state mirror: index filters, the S-meter, the pending step and the manager.
#include "CatChannel.h"

#include "Manager.h"
#include "TestEnv.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

using cattest::Channel;

// Two channels on one command object: each keeps what names its own transceiver; the CW values
// and the monitor reach both.
TEST(CatMirror, FiltersOnTheChannelsIndex)
{
    Channel c(0);
    Control second(1, &c.plugin, nullptr);
    vtrCommand& program = c.program.command;

    program.rxVfo(1, 0, 7000000.0);
    program.rxVfo(0, 1, 3500000.0);
    program.rxVfo(0, 2, 10.0); // no such VFO
    program.rxMode(1, 1, 4); // the channel argument is not looked at
    program.txMicValue(1, 30);
    program.cwSpeed(22);
    program.txMon(5u, 40); // the monitor has no index
    program.ctcssTone(0, 43); // above the last tone: ignored
    program.ctcssTone(1, 12);
    program.rxFilter(1, 0, -300.0, 300.0);

    EXPECT_EQ(c.control.Vfo(0, 0), 1900000.0);
    EXPECT_EQ(c.control.Vfo(0, 1), 3500000.0);
    EXPECT_EQ(c.control.Vfo(0, 2), 0.0);
    EXPECT_EQ(second.Vfo(1, 0), 7000000.0);
    EXPECT_EQ(second.Vfo(0, 0), 0.0); // the other channel's index reads zero
    EXPECT_EQ(c.control.mode(0), 5u);
    EXPECT_EQ(second.mode(1), 4u);
    EXPECT_EQ(c.control.MicGain(0), 0);
    EXPECT_EQ(second.MicGain(1), 30);
    EXPECT_EQ(c.control.Monitor(0), 40);
    EXPECT_EQ(second.Monitor(1), 40);
    double low = 0.0, high = 0.0;
    second.Filter(1, 0, &low, &high);
    EXPECT_EQ(low, -300.0);
    EXPECT_EQ(high, 300.0);
    c.control.Filter(0, 0, &low, &high);
    EXPECT_EQ(low, -50.0);
    c.control.Filter(0, 0, nullptr, &high); // needs both pointers
    EXPECT_EQ(c.send("KS;CN;"), QByteArray("KS022;CN00;"));

    // The remaining setters, through their slots, against the getters.
    c.control.setNb2Enable(0, true);
    c.control.setNb2Level(0, 3.5);
    c.control.setAnfEnable(0, true);
    c.control.setNb2Enable(1, false);
    EXPECT_TRUE(c.control.Nb2Enable(0));
    EXPECT_EQ(c.control.Nb2Level(0), 3.5);
    EXPECT_TRUE(c.control.AnfEnable(0));
    EXPECT_FALSE(c.control.AnfEnable(1));
    EXPECT_EQ(c.control.Nb1Level(0), 1.65);
    EXPECT_EQ(c.control.SqlLevel(0), -100);
    EXPECT_EQ(c.control.AgcGain(0), 100);
    EXPECT_EQ(c.control.AgcMode(0), 1u);
    program.setCatAttPreAmp(0, true, true);
    program.rxNB1(0, true);
    program.rxNR(0, true);
    program.txComp(0, true);
    program.mox(0, true);
    program.start(true);
    EXPECT_TRUE(c.control.Nb1Enable(0));
    EXPECT_TRUE(c.control.NrEnable(0));
    EXPECT_TRUE(c.control.Compressor(0));
    EXPECT_TRUE(c.control.TrxMode(0));
    EXPECT_TRUE(c.control.Started());
    EXPECT_FALSE(second.TrxMode(1));
    EXPECT_EQ(c.send("RA;PA;"), QByteArray("RA0100;PA10;"));
}

TEST(CatMirror, SmeterSteps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int> table[] = {{-140.0, 0}, {-130.0, 0}, {-121.0, 1}, {-100.0, 6},
        {-73.0, 11}, {-63.0, 12}, {-53.0, 14}, {-33.0, 18}, {-23.0, 20}, {-10.0, 20}, {nan, 0},
        {-std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::infinity(), 20}};
    for (const auto& [dBm, steps] : table)
        EXPECT_EQ(Control::smeterSteps(dBm), steps) << dBm;

    Channel c;
    c.program.command.meterDbm(0, 0, -53.0);
    c.program.command.meterDbm(0, 1, -10.0); // only channel 0 of the receiver
    c.program.command.meterDbm(1, 0, -10.0);
    EXPECT_EQ(c.send("SM0;"), QByteArray("SM00014;"));
}

// Frequency and mode requests reach the program at most once per 20 ms, the last value each.
TEST(CatMirror, PendingStep)
{
    Channel c;
    c.send("FA00007000000;FA00007010000;");
    c.send("FA00007074000;");
    c.step(19);
    EXPECT_TRUE(c.calls.take().isEmpty());
    EXPECT_EQ(c.control.Vfo(0, 0), 1900000.0);
    c.step(1);
    EXPECT_EQ(c.calls.take(), QStringList{"rxVfo(0,0,7074000)"});
    EXPECT_EQ(c.control.Vfo(0, 0), 7074000.0);

    // FA then MD in one period: the frequency first; the pace restarts at each step that passed.
    c.send("MD1;FB00003500000;FA00007000000;");
    c.step(10);
    EXPECT_TRUE(c.calls.take().isEmpty());
    c.step(10);
    EXPECT_EQ(c.calls.take(), (QStringList{"rxVfo(0,0,7000000)", "rxVfo(0,1,3500000)", "rxMode(0,0,3)"}));
    c.step(20);
    EXPECT_TRUE(c.calls.take().isEmpty());
}

// A filter set while a mode is pending is decoded against that mode and follows it: the usual
// client sequence MD2 then FW0000 in CW must not make a 0 Hz filter.
TEST(CatMirror, FilterFollowsAPendingMode)
{
    Channel c;
    c.send("MD2;FW0000;");
    EXPECT_TRUE(c.calls.take().isEmpty());
    c.step(20);
    EXPECT_EQ(c.calls.take(), (QStringList{"rxMode(0,0,4)", "rxFilter(0,0,0,2000)"}));

    // SH and SL in the same way; a query meanwhile still reads the current mode.
    c.send("MD1;SH05;SL03;SH;");
    c.step(20);
    EXPECT_EQ(c.calls.take(), (QStringList{"rxMode(0,0,3)", "rxFilter(0,0,-2000,-200)"}));
    EXPECT_EQ(c.send("SH;SL;"), QByteArray("SH05;SL03;"));
}

TEST(CatMirror, OptionSlots)
{
    Channel c;
    c.control.onMainVolume(-12.7);
    c.control.onGlobalVolumeControl(true);
    EXPECT_EQ(c.send("AG0;"), QByteArray("AG0204;")); // -12: 48 / 60 * 255
    c.control.onMainVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.send("AG0;"), QByteArray("AG0255;"));
    c.control.setCwWpm(31);
    c.control.setCwBreakInDelay(250);
    EXPECT_EQ(c.send("KS;SD;"), QByteArray("KS031;SD0250;"));
    EXPECT_TRUE(c.control.txAvailable());
    EXPECT_FALSE(c.control.catOpen() || c.control.pttOpen() || c.control.footSwitchOpen());
    c.control.setTxAvailable(false);
    EXPECT_FALSE(c.control.txAvailable());
}

// The manager keeps its values on its own thread: the AG and XT sets from the port's thread post
// their calls there, while the mirror takes the value at once. The manager's signals come back.
TEST(CatMirror, ManagerCallsRunOnTheManagersThread)
{
    Channel c;
    Manager manager;
    c.control.setManager(&manager);
    c.control.setManager(&manager); // the same manager: no second connection
    c.control.onGlobalVolumeControl(true);

    std::atomic<QThread*> volumeThread{nullptr};
    std::atomic<QThread*> xitThread{nullptr};
    QObject::connect(&manager, &DeviceManagerAbstract::mainVolumeChanged, &manager,
                     [&](double) { volumeThread = QThread::currentThread(); }, Qt::DirectConnection);
    QObject::connect(&manager, &DeviceManagerAbstract::xitChanged, &manager,
                     [&](uint, bool) { xitThread = QThread::currentThread(); }, Qt::DirectConnection);

    QByteArray replies;
    QThread* worker = QThread::create([&] { replies = c.send("AG0000;XT1;AG0;XT;"); });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(replies, QByteArray("AG0000;XT1;")); // the mirror had both at once

    ASSERT_TRUE(vtr::test::waitFor([&] { return volumeThread && xitThread; }));
    EXPECT_EQ(volumeThread.load(), QThread::currentThread());
    EXPECT_EQ(xitThread.load(), QThread::currentThread());
    EXPECT_EQ(manager.mainVolume(), -60.0);
    EXPECT_TRUE(manager.xit(0));

    // The manager's own changes reach the mirror: main volume truncated, XIT of this channel only.
    manager.setMainVolume(-30.5);
    manager.setXit(0, false);
    EXPECT_EQ(c.send("AG0;XT;"), QByteArray("AG0127;XT0;")); // -30: 30 / 60 * 255

    // Another manager replaces the first; the first's signals no longer reach the channel.
    Manager other;
    c.control.setManager(&other);
    manager.setMainVolume(0.0);
    EXPECT_EQ(c.send("AG0;"), QByteArray("AG0127;"));
    c.control.setManager(nullptr);
    other.setMainVolume(0.0);
    EXPECT_EQ(c.send("AG0;"), QByteArray("AG0127;"));
}
