// An outside TS-480 client (rigctl, model 2028) over a socat pty pair drives a CAT channel paired
// with the main window's CAT command object, as the CAT loader pairs a plug-in: the attenuator and
// preamplifier flags move the window's preamplifier step and an operator's step reads back.
#include "CatChannel.h"
#include "PortHost.h"
#include "PtyPair.h"
#include "MainWindowFixture.h"

#include "CatLoader.h"
#include "ConfigDirectory.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "Manager.h"
#include "SettingsWorkingCopy.h"
#include "TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

using namespace mainwindowtest;

namespace {

class MainWindowCatPeer : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
            FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
        SettingsWorkingCopy::resolve();
        SettingsWorkingCopy::removeFiles();
        QDir().mkpath(configDirectory());
        folder.built("device", "Marlet2dx");
        pty = std::make_unique<cattest::PtyPair>(vtr::test::freshDir(QStringLiteral("mainwindow-cat")));
        ASSERT_TRUE(pty->ok());
    }
    void TearDown() override
    {
        if (host) {
            host->quit();
            host->wait(5000);
        }
        host.reset();
        MainWindowTest::TearDown();
        channel.reset();
        pty.reset();
    }

    // The channel paired both ways with the window's CAT command object, its port open.
    void pair(vtrMainWindow& w)
    {
        vtrCommand* cat = w.catLoader()->command();
        channel = std::make_unique<cattest::Channel>(0, true, false);
        QObject::connect(&channel->plugin, &vtrCommand::sCommand, cat, &vtrCommand::setCommand);
        QObject::connect(cat, &vtrCommand::sCommand, &channel->plugin, &vtrCommand::setCommand);
        channel->control.setManager(w.manager());
        channel->control.changedEnableFR(true);
        host = std::make_unique<cattest::PortHost>(channel->control, pty->channel);
        host->start();
        ASSERT_TRUE(vtr::test::waitFor([&] { return host->state != 0; }, 5000));
        ASSERT_EQ(host->state.load(), 1);
        // The client refuses every command of a rig that is not running.
        cat->start(true);
    }

    QString rigctl(const QStringList& commands)
    {
        QProcess process;
        process.start(QStringLiteral("rigctl"), QStringList{"-m", "2028", "-r", pty->client, "-s", "9600"} + commands);
        EXPECT_TRUE(process.waitForStarted(5000));
        EXPECT_TRUE(vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    std::unique_ptr<cattest::PtyPair> pty;
    std::unique_ptr<cattest::Channel> channel;
    std::unique_ptr<cattest::PortHost> host;
};

} // namespace

TEST_F(MainWindowCatPeer, AttenuatorAndPreampFlagsMoveTheStepAndTheOperatorsStepReadsBack)
{
    vtrMainWindow& w = build();
    ASSERT_NO_FATAL_FAILURE(pair(w));
    DeviceFunctionsAbstract* radio = w.deviceControl()->deviceFunctions();
    ASSERT_NE(radio, nullptr);
    ASSERT_EQ(w.preampActions().size(), 4);

    // The client's flags (the channel keeps the other one): the radio's own index of them.
    const struct
    {
        const char* level;
        bool att, pre;
    } steps[] = {{"PREAMP", false, true}, {"ATT", true, true}};
    for (const auto& s : steps) {
        rigctl({"L", s.level, "12"});
        const int expected = int(radio->flagsToIndex(s.att, s.pre));
        EXPECT_TRUE(vtr::test::waitFor([&] { return checkedPreamp() == expected; }, 5000)) << s.level;
        EXPECT_EQ(w.manager()->preamp(), expected) << s.level;
    }

    // The operator's steps reach the client: "0dB" has neither flag, "+10dB" the preamplifier.
    w.changedPreamp(2);
    EXPECT_EQ(rigctl({"l", "PREAMP"}), QStringLiteral("0"));
    w.changedPreamp(3);
    EXPECT_EQ(rigctl({"l", "PREAMP"}), QStringLiteral("12"));
}
