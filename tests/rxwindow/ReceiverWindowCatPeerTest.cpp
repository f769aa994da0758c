// An outside TS-480 client (rigctl, model 2028) over a socat pty pair drives the CAT channel whose
// program-side command object is the windows' CAT object, as the CAT tests pair it.
#include "CatChannel.h"
#include "PortHost.h"

#include "Manager.h"
#include "ManagerLoader.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SmallRadio.h"
#include "TestEnv.h"
#include "VtrSlider.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

// The first break-in menu's delay box (the menu holds it, not the window).
struct ReceiverWindowTestAccess
{
    static QSpinBox* breakInDelay(const vtrReceiverWindow& w) { return w.keyerBoxes.breakInValue; }
};

namespace {

// Builds the whole path for each test: rigctl opens one end of the pty pair, a PortHost serves the
// channel on the other, and the windows get the channel's program-side command through setCatCmd.
// SetUp goes from the outside in: both links have to exist before the host starts on one of them,
// and the host must be running before a client asks.
class ReceiverWindowCatPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing tool fails the test instead of skipping it, so an incomplete setup cannot pass
        // unnoticed.
        if (QStandardPaths::findExecutable("rigctl").isEmpty()
            || QStandardPaths::findExecutable("socat").isEmpty())
            FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
        const QString dir = vtr::test::freshDir(QStringLiteral("rxwindow-cat"));
        // The process id keeps the links of test programs running at the same time apart.
        clientLink = dir + QStringLiteral("/client-%1").arg(QCoreApplication::applicationPid());
        channelLink = dir + QStringLiteral("/channel-%1").arg(QCoreApplication::applicationPid());
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system picks the pty names, so socat adds links with known names. Raw mode passes
        // bytes on unchanged, and without echo a side does not get its own commands back.
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + clientLink,
                                              QStringLiteral("pty,raw,echo=0,link=") + channelLink});
        ASSERT_TRUE(socat.waitForStarted(5000));
        // A started process has not necessarily created its links yet, hence the polling for both.
        ASSERT_TRUE(vtr::test::waitFor(
            [&] { return QFileInfo::exists(clientLink) && QFileInfo::exists(channelLink); }, 5000));

        // Two transceivers, because the first test opens a window for each of 0 and 1.
        RpxManager::instance()->trxState()->setTrxCount(2);
        loader.setManager(new Manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        channel = std::make_unique<cattest::Channel>(0, true, false);
        channel->control.setManager(loader.manager());
        channel->control.changedEnableFR(true);
        host = std::make_unique<cattest::PortHost>(channel->control, channelLink);
        host->start();
        // The wait ends at any state other than 0, so a failed start shows at once as a wrong
        // state instead of a timeout; only 1 is accepted.
        ASSERT_TRUE(vtr::test::waitFor([&] { return host->state != 0; }, 5000));
        ASSERT_EQ(host->state.load(), 1);
        channel->program.command.start(true);
    }

    void TearDown() override
    {
        // The windows go first, since they were given pointers to the options, the loader and the
        // channel's command. The host is stopped next, before the channel whose control it was
        // given, and socat ends last, when nobody uses its ports.
        for (auto& window : windows)
            window.reset();
        // TearDown also runs after SetUp has stopped at a failed assertion, so host may still be
        // null.
        if (host) {
            host->quit();
            host->wait(5000);
        }
        host.reset();
        channel.reset();
        options.reset();
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            socat.waitForFinished(5000);
        }
    }

    // One client run; the event loop keeps turning meanwhile. Its answers go to `answers` if given.
    void rigctl(const QStringList& commands, QStringList* answers = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral("rigctl"), QStringList{"-m", "2028", "-r", clientLink, "-s", "9600"} + commands);
        ASSERT_TRUE(process.waitForStarted(5000));
        // A blocking waitForFinished would stop this thread's event loop, and the windows could
        // not react while the client waits for its answers.
        EXPECT_TRUE(vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        // A client that hangs for 20 seconds is killed here, so no running process is left when
        // the QProcess is destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        if (answers)
            *answers = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QProcess socat;
    QString clientLink;
    QString channelLink;
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<cattest::Channel> channel;
    std::unique_ptr<cattest::PortHost> host;
    // Declared last and thus destroyed first, before the command, options, loader and channel that
    // the windows point to.
    std::unique_ptr<vtrReceiverWindow> windows[2];
};

TEST_F(ReceiverWindowCatPeer, ClientSpeedBreakInAndTuneReachTheWindows)
{
    for (uint trx : {0u, 1u}) {
        windows[trx] = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx);
        // Both windows share one CAT command: key speed and break-in delay must arrive in each of
        // them, while the tune further down concerns transceiver 0 only.
        windows[trx]->setCatCmd(&channel->program.command);
    }
    rigctl({"L", "KEYSPD", "25"});
    for (auto& window : windows)
        EXPECT_TRUE(vtr::test::waitFor(
            [&] { return window->findChild<VtrSlider*>("SliderCwSpeed")->value() == 25; }, 5000));
    rigctl({"L", "BKIN_DLYMS", "300"});
    for (auto& window : windows)
        EXPECT_TRUE(vtr::test::waitFor(
            [&] { return ReceiverWindowTestAccess::breakInDelay(*window)->value() == 300; }, 5000));

    // A tune of transceiver 0 lets window 0's zoom follow VFO A; window 1's stays.
    options->panoramaOptions->ui->chbZoomCenterVFOA->setChecked(true);
    Panorama* p0 = windows[0]->findChild<Panorama*>();
    Panorama* p1 = windows[1]->findChild<Panorama*>();
    // Both zooms are moved to known, different places first, so that following and staying put can
    // be told apart.
    p0->jumpZoomPos(555);
    p1->jumpZoomPos(1234);
    rigctl({"F", "14074000"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return p0->zoomPos == p0->vfoA.pos; }, 5000));
    // Checked only after window 0 has followed, when the tune has demonstrably been handled.
    EXPECT_EQ(p1->zoomPos, 1234);
}

// The window as the CAT loader pairs it: after a band change the client reads the band's VFO A
// and mode.
TEST_F(ReceiverWindowCatPeer, ClientReadsTheBandTheWindowChangedTo)
{
    SmallRadio radio;
    windows[0] = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, 0);
    windows[0]->setCatCmd(&channel->program.command);
    windows[0]->reinitGui(&radio);
    const struct
    {
        int band;
        const char* mode;
    } steps[] = {{2, "USB"}, {1, "LSB"}};
    // Two steps, so the second shows that the client reads the new band and not what the first one
    // left.
    for (const auto& step : steps) {
        const DeviceFunctionsAbstract::AmatureBand band = radio.amateurBands().at(step.band);
        // The expected VFO A after a band change is the middle of the band, with any fraction
        // dropped.
        const qint64 middle = qint64((band.lower + band.upper) / 2);
        // Called by name as a direct call, so the slot has run when this returns; the assertion
        // also catches a slot that cannot be found with these arguments.
        ASSERT_TRUE(QMetaObject::invokeMethod(windows[0].get(), "changedBand", Qt::DirectConnection,
                                              Q_ARG(int, step.band), Q_ARG(bool, true)));
        Scale* vfoA = windows[0]->findChild<Scale*>("ScaleVFOA");
        // The client may ask only once the window shows the new frequency, or it could still read
        // the old band.
        ASSERT_TRUE(vtr::test::waitFor([&] { return vfoA->frequency() == middle; }, 5000)) << vfoA->frequency();
        QStringList answers;
        rigctl({"f", "m"}, &answers);
        // "f" answers with one line, "m" with the mode and then the passband; only the first two
        // lines are compared.
        ASSERT_GE(answers.size(), 2) << answers.join('|').toStdString();
        EXPECT_EQ(answers[0].toLongLong(), middle);
        EXPECT_EQ(answers[1], QLatin1String(step.mode));
    }
}

} // namespace
