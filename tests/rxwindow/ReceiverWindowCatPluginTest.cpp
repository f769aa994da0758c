// The receiver window as an outside TS-480 client sees it: rigctl (model 2028) over a socat pty
// pair drives the loaded CAT plug-in, whose program-side command object is the window's CAT object.
#include "BandWidget.h"
#include "CatAbstract.h"
#include "HighResTimer.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "PluginIid.h"
#include "PtyPair.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Scale.h"
#include "SmallRadio.h"
#include "TestEnv.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QHBoxLayout>
#include <QPluginLoader>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The small radio with the 40 m band between 80 m and 20 m.
class FourBandRadio : public SmallRadio
{
public:
    // The order matters: 40M sits at index 2, which is the checked id the test waits for once
    // 7115000 Hz, inside 7000000 to 7200000, has been tuned.
    QList<AmatureBand> amateurBands() override
    {
        return {{1800000, 2000000, "160M"}, {3500000, 3800000, "80M"}, {7000000, 7200000, "40M"},
                {14000000, 14350000, "20M"}};
    }
};

// Runs one client to its end and returns true only if it started, finished within 20 seconds and
// exited with code 0.
bool rigctl(const QString& port, const QStringList& commands)
{
    QProcess process;
    process.start(QStringLiteral("rigctl"), QStringList{"-m", "2028", "-r", port, "-s", "9600"} + commands);
    if (!process.waitForStarted(5000))
        return false;
    // The state is polled because a blocking waitForFinished would hold up this thread's event
    // loop, where the window and the plug-in object live, while the client waits for its answer.
    const bool done = vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (!done) {
        // A hanging client is killed and reaped before the QProcess goes out of scope; done was
        // fixed before the kill, so the result stays false.
        process.kill();
        process.waitForFinished(5000);
    }
    return done && process.exitCode() == 0;
}

} // namespace

TEST(ReceiverWindowCatPlugin, ClientTuneMovesVfoAAndBand)
{
    if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
        FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
    const QString dir = vtr::test::freshDir(QStringLiteral("rxwindow-catplugin"));
    cattest::PtyPair pty(dir);
    ASSERT_TRUE(pty.ok());

    RpxManager::instance()->trxState()->setTrxCount(2);
    ManagerLoader loader;
    auto* manager = new Manager;
    loader.setManager(manager);
    HighResTimer timer;
    manager->highResTimer = &timer;
    timer.startTicks();
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    vtrOptions options(&pageCommand, false);
    FourBandRadio radio;
    vtrReceiverWindow window(nullptr, &command, &options, &loader, 0);
    window.reinitGui(&radio);
    Scale* vfoA = window.findChild<Scale*>("ScaleVFOA");
    BandWidget* bands = window.findChild<BandWidget*>();
    ASSERT_TRUE(vfoA && bands);
    // The 40 m band must not be checked yet, or the later check would pass without any tuning.
    ASSERT_NE(bands->checkedId(), 2);

    // The plug-in as the CAT loader loads and pairs it.
    vtrCommand program{false, false};
    {
        QPluginLoader plugin(QStringLiteral(VTR_CAT_PLUGIN_DIR "/Sorrelv1.so"));
        QObject* object = plugin.instance();
        ASSERT_NE(object, nullptr) << plugin.errorString().toStdString();
        // qt_metacast returns the address of the interface part as a void pointer, or null if the
        // object does not offer that interface, so the static cast is right only for this IID.
        auto* cat = static_cast<CatAbstract*>(object->qt_metacast(VTR_PLUGIN_IID));
        ASSERT_NE(cat, nullptr);
        // The two objects feed each other's setCommand; the string form of connect needs only the
        // plug-in's meta-object, not its class.
        QObject::connect(&program, SIGNAL(sCommand(QVariant)), object, SLOT(setCommand(QVariant)));
        QObject::connect(object, SIGNAL(sCommand(QVariant)), &program, SLOT(setCommand(QVariant)));
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        cat->attach(layout, false, false);
        cat->setManager(manager);
        cat->setChannels(2);
        program.setTxChannels(1);
        program.start(true);
        window.setCatCmd(&program);
        {
            QSettings s(dir + QStringLiteral("/options.ini"), QSettings::IniFormat);
            // The plug-in opens one end of the pty pair and rigctl the other. Both values must be
            // stored before readSettings, and that must run before catEnable.
            s.setValue(QStringLiteral("TS480/Options0/CAT_Name"), pty.channel.toLatin1());
            s.setValue(QStringLiteral("TS480/Options0/Enable"), true);
            cat->readSettings(&s);
        }
        ASSERT_TRUE(manager->catEnable(0));

        EXPECT_TRUE(rigctl(pty.client, {"F", "7115000"}));
        // The client's success does not mean the window has already followed, so frequency and
        // band are polled together for up to 10 seconds.
        EXPECT_TRUE(vtr::test::waitFor([&] { return vfoA->frequency() == 7115000 && bands->checkedId() == 2; }, 10000))
            << vfoA->frequency() << " band " << bands->checkedId();
        // The program's objects outlive the plug-in, as in the program.
        window.setCatCmd(nullptr);
        delete object;
    }
    timer.stopTicks();
}
