// An outside TS-480 client (rigctl, model 2028) drives a channel over a socat pty pair. A
// test-side host plays the worker: a thread that owns a QSerialPort on the channel's end of the
// pair and hands every read to the channel's reader.
#include "CatChannel.h"
#include "PortHost.h"

#include "Manager.h"
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using cattest::Channel;

namespace {

class RigctlPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("rigctl").isEmpty()
            || QStandardPaths::findExecutable("socat").isEmpty())
            FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";

        // Unique link names: the serial port's lock file is named after the link.
        const QString dir = vtr::test::freshDir(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_serial);
        m_clientLink = dir + QStringLiteral("/client-") + tag;
        m_channelLink = dir + QStringLiteral("/channel-") + tag;
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=") + m_clientLink,
                       QStringLiteral("pty,raw,echo=0,link=") + m_channelLink});
        ASSERT_TRUE(m_socat.waitForStarted(5000));
        ASSERT_TRUE(vtr::test::waitFor(
            [&] { return QFileInfo::exists(m_clientLink) && QFileInfo::exists(m_channelLink); }, 5000));

        m_channel = std::make_unique<Channel>(0, true, false);
        m_channel->control.setManager(&m_manager);
        m_channel->control.changedEnableFR(true);
        m_host = std::make_unique<cattest::PortHost>(m_channel->control, m_channelLink);
        m_host->start();
        ASSERT_TRUE(vtr::test::waitFor([&] { return m_host->state != 0; }, 5000));
        ASSERT_EQ(m_host->state.load(), 1);

        // The client refuses every command of a rig that is not running.
        program().start(true);
    }

    void TearDown() override
    {
        if (m_host) {
            m_host->quit();
            m_host->wait(5000);
        }
        m_host.reset();
        m_channel.reset();
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate(); // SIGTERM to its pid
            m_socat.waitForFinished(5000);
        }
    }

    vtrCommand& program() { return m_channel->program.command; }

    // Runs one client process with the given commands and returns what it printed; the event loop
    // keeps running meanwhile, so the program's side receives the channel's requests.
    QString rigctl(const QStringList& commands)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList options{"-m", "2028", "-r", m_clientLink, "-s", "9600"};
        process.start(QStringLiteral("rigctl"), options + commands);
        EXPECT_TRUE(process.waitForStarted(5000));
        EXPECT_TRUE(vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
            << commands.join(' ').toStdString();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLatin1(process.readAllStandardOutput());
    }

    // Waits until the program's side has received every expected call, in order, then forgets the
    // calls received (the client adds its own, such as the FR0 it sends when it opens).
    ::testing::AssertionResult received(const QStringList& expected)
    {
        auto contains = [&] {
            const QStringList calls = m_channel->calls.peek();
            int from = 0;
            for (const QString& call : expected) {
                from = calls.indexOf(call, from);
                if (from < 0)
                    return false;
                ++from;
            }
            return true;
        };
        if (vtr::test::waitFor(contains, 5000)) {
            m_channel->calls.take();
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "calls: " << m_channel->calls.take().join(' ').toStdString()
                                             << "\ntraffic: " << traffic().toStdString();
    }

    QString traffic()
    {
        QMutexLocker lock(&m_channel->logMutex);
        return m_channel->log.join(' ');
    }

    static inline int s_serial = 0;
    Manager m_manager;
    QProcess m_socat;
    QString m_clientLink;
    QString m_channelLink;
    std::unique_ptr<Channel> m_channel;
    std::unique_ptr<cattest::PortHost> m_host;
};

} // namespace

// Each client command becomes the program calls the command set gives for the bytes the client
// sends; the client's own scaling is part of the path (0.2 of full range is 51 of 255 for AG and
// SQ, 0.5 is 50 of 100 for RG and MG, 0.1 is 10 W of 100 for PC).
TEST_F(RigctlPeer, ClientSettingsReachTheProgram)
{
    m_channel->control.changedAntSwEnable(true);
    struct Step
    {
        QStringList command;
        QStringList calls;
    };
    const Step steps[] = {
        {{"F", "14074000"}, {"rxVfo(0,0,14074000)"}},
        // The mode first, then the filter decoded against it (FW0000 in USB: 0 to 2000 Hz).
        {{"M", "USB", "2400"}, {"rxMode(0,0,4)", "rxFilter(0,0,0,2000)"}},
        {{"T", "1"}, {"setTrx(0,2,1)"}},
        {{"T", "0"}, {"setTrx(0,2,0)"}},
        {{"S", "1", "VFOB"}, {"catSplit(0,1)"}},
        {{"J", "120"}, {"rxRit(0,0,120)"}},
        {{"L", "AF", "0.2"}, {"rxVolume(0,0,-48)"}}, // 51 / 255 * 60 - 60
        {{"L", "RF", "0.5"}, {"rxAgcGain(0,0,50)"}}, // 50 / 100 * 140 - 20
        {{"L", "SQL", "0.2"}, {"rxSqlValue(0,0,-112)"}}, // 51 / 255 * 140 - 140
        {{"L", "RFPOWER", "0.1"}, {"txDrive(0,10)"}}, // watts of a 100 W rig
        {{"L", "MICGAIN", "0.5"}, {"txMicValue(0,35)"}}, // 50 / 100 * 70
        {{"L", "KEYSPD", "25"}, {"cwSpeed(25)"}},
        {{"L", "PREAMP", "12"}, {"setCatAttPreAmp(0,0,1)"}},
        {{"L", "ATT", "12"}, {"setCatAttPreAmp(0,1,1)"}},
        {{"U", "NB", "1"}, {"rxNB1(0,1)"}},
        {{"U", "NR", "1"}, {"rxNR(0,1)"}},
        {{"U", "COMP", "1"}, {"txComp(0,1)"}},
        {{"U", "RIT", "1"}, {"rxRitEnable(0,0,1)"}},
        // No CTCSS or antenna call for this model: raw rows.
        {{"W", "CN05;", "0"}, {"ctcssTone(0,5)"}},
        {{"W", "CT1;", "0"}, {"ctcssEnable(0,1)"}},
        {{"W", "AN2;", "0"}, {"rxAntSwitch(1)", "txAntSwitch(1)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command.join(' ').toStdString());
        rigctl(step.command);
        EXPECT_TRUE(received(step.calls));
    }

    // XIT goes to the manager, on the manager's thread.
    EXPECT_FALSE(m_manager.xit(0));
    rigctl({"U", "XIT", "1"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return m_manager.xit(0); }));
}

// What the program reports is what the client reads.
TEST_F(RigctlPeer, ProgramStateReachesTheClient)
{
    program().rxVfo(0, 0, 7074000.0);
    EXPECT_EQ(rigctl({"f"}).trimmed(), "7074000");

    const std::pair<quint32, const char*> modes[] = {{3, "LSB"}, {4, "USB"}, {5, "CW"}, {6, "FM"}, {0, "AM"},
        {7, "RTTY"}, {8, "RTTYR"}};
    for (const auto& [modulation, name] : modes) {
        program().rxMode(0, 0, modulation);
        EXPECT_EQ(rigctl({"m"}).section('\n', 0, 0), name) << modulation;
    }

    // The client reads the S-meter in dB over S9; S9 is -73 dBm.
    std::vector<int> readings;
    for (double dBm : {-121.0, -100.0, -73.0, -33.0}) {
        program().meterDbm(0, 0, dBm);
        readings.push_back(rigctl({"l", "STRENGTH"}).trimmed().toInt());
    }
    EXPECT_EQ(readings[2], 0);
    EXPECT_TRUE(std::is_sorted(readings.begin(), readings.end()) && readings[0] < readings[1]
                && readings[1] < readings[2] && readings[2] < readings[3]);

    program().ctcssTone(0, 7);
    EXPECT_EQ(rigctl({"W", "CN;", "5"}).trimmed(), "CN07;");
}

// Until the program says it runs, the client sees a powered-off rig and sends no setting.
TEST_F(RigctlPeer, PoweredOffClientSendsNothing)
{
    program().start(false);
    rigctl({"F", "7000000"});
    const QString seen = traffic();
    EXPECT_TRUE(seen.contains("<PS;")) << seen.toStdString();
    EXPECT_FALSE(seen.contains("<FA0")) << seen.toStdString(); // no FA set received
}

// A client changes the mode and then sets the new passband's high and low cut in either order,
// each in a read of its own: no passband whose low edge lies above its high edge reaches the
// program, and the edges end as set, also when the program reports the new mode's own edges
// between the two cuts.
TEST_F(RigctlPeer, ModeChangeWithEitherCutFirstNeverInvertsThePassband)
{
    struct Row
    {
        const char* name;
        quint32 from;
        double low, high;
        const char* mode;
        quint32 to;
        QStringList cuts;
        bool programEdgesBetween;
        const char* last;
    };
    const QStringList lowFirst{"SL03;", "SH09;"}, highFirst{"SH09;", "SL03;"};
    const Row rows[] = {
        {"LSB to USB, SL first", 3, -2800, -200, "MD2;", 4, lowFirst, false, "rxFilter(0,0,200,2800)"},
        {"LSB to USB, SH first", 3, -2800, -200, "MD2;", 4, highFirst, false, "rxFilter(0,0,200,2800)"},
        {"USB to LSB, SL first", 4, 200, 2800, "MD1;", 3, lowFirst, false, "rxFilter(0,0,-2800,-200)"},
        {"USB to LSB, SH first", 4, 200, 2800, "MD1;", 3, highFirst, false, "rxFilter(0,0,-2800,-200)"},
        {"LSB to USB, SL first, the program's edges between", 3, -2800, -200, "MD2;", 4, lowFirst, true,
            "rxFilter(0,0,200,2800)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        program().rxMode(0, 0, row.from);
        program().rxFilter(0, 0, row.low, row.high);
        rigctl({"W", row.mode, "0"});
        ASSERT_TRUE(received({QStringLiteral("rxMode(0,0,%1)").arg(row.to)}));

        QStringList filters;
        auto takeFilters = [&] {
            for (const QString& call : m_channel->calls.take())
                if (call.startsWith(QLatin1String("rxFilter(")))
                    filters << call;
        };
        for (int i = 0; i < row.cuts.size(); ++i) {
            rigctl({"W", row.cuts.at(i), "0"});
            takeFilters();
            if (i == 0 && row.programEdgesBetween) {
                program().rxMode(0, 0, row.to);
                program().rxFilter(0, 0, 100, 2900);
            }
        }
        ASSERT_TRUE(vtr::test::waitFor([&] {
            takeFilters();
            return filters.contains(QLatin1String(row.last));
        })) << filters.join(' ').toStdString() << "\ntraffic: " << traffic().toStdString();
        EXPECT_EQ(filters.last(), QLatin1String(row.last));
        for (const QString& call : filters) {
            const QStringList args = call.mid(9, call.size() - 10).split(QLatin1Char(','));
            ASSERT_EQ(args.size(), 4) << call.toStdString();
            EXPECT_LE(args[2].toDouble(), args[3].toDouble()) << call.toStdString();
        }
    }
}
