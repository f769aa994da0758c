// The CAT loader with recording CAT plug-ins and with the built pair, and an outside client
// driving the selected device through the paired TS-480 plug-in.
#include "ProgramAround.h"

#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "FixtureTranslator.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>

#include <memory>

using namespace loadertest;

namespace {

// Keeps the order of plugins(), so comparing the result checks both which plug-ins were loaded and
// how they are sorted.
QStringList names(const QList<CatAbstract*>& plugins)
{
    QStringList out;
    for (CatAbstract* plugin : plugins)
        out << plugin->name();
    return out;
}

} // namespace

// Two recording CAT plug-ins: both get a page and the manager; only the first exchanges
// commands with the program; picking the other entry only shows its page.
TEST(CatLoader, OnlyTheFirstIsPairedBothGetTheManager)
{
    ProgramFolder program;
    program.recording("cat", "RecordingCat", "CatA");
    program.recording("cat", "RecordingCat", "CatB");
    ProgramAround around;
    // Held by pointer so that the test can destroy the loader early and see what becomes of its
    // plug-ins.
    auto loader = std::make_unique<CatLoader>(program.root());
    EXPECT_EQ(loader->parent(), nullptr);
    EXPECT_EQ(loader->command()->objectName(), "CommandCatLoader");
    EXPECT_EQ(loader->command()->cwKeyObject, CwKeyControl::instance());
    // An ASSERT, because the at(0) and at(1) calls below need both entries to exist.
    ASSERT_EQ(names(loader->plugins()), QStringList({"CatA", "CatB"}));
    QObject* a = loader->plugins().at(0);
    QObject* b = loader->plugins().at(1);
    EXPECT_EQ(a->parent(), nullptr);
    // Command 184 carries the address of the key control as a plain number, so the expected text
    // has to be built at run time.
    const QString keyObject = QString::number(quintptr(CwKeyControl::instance()));
    // takeCalls also empties the record: the check after rxVfo below expects that one command and
    // nothing from start-up.
    EXPECT_EQ(takeCalls(a), QStringList({"attach(set,0,0)", "setCommand([184 " + keyObject + "])"}));
    EXPECT_EQ(takeCalls(b), QStringList({"attach(set,0,0)"}));
    EXPECT_NE(loader->findChild<QWidget*>("CatLoader::pW0")->findChild<QLabel*>("RecordingCatForm"), nullptr);
    EXPECT_NE(loader->findChild<QWidget*>("CatLoader::pW1")->findChild<QLabel*>("RecordingCatForm"), nullptr);

    loader->command()->rxVfo(0, 0, 7074000.0);
    EXPECT_EQ(takeCalls(a), QStringList({"setCommand([19 0 0 7074000])"}));
    EXPECT_TRUE(takeCalls(b).isEmpty());

    // setCmd hands a packed command to the command object, which gives it to the windows.
    QSignalSpy vfo(loader->command(), &vtrCommand::sRxVfo);
    // Takes the opposite way to rxVfo: the command comes out as a signal of the command object,
    // and the paired plug-in must not get it back. The first argument is 1 here, so the signal
    // cannot be mistaken for the earlier rxVfo on 0.
    loader->setCmd(QVariantList{19, 1u, 0u, 3573000.0});
    ASSERT_EQ(vfo.size(), 1);
    // takeFirst also removes the entry, which leaves the spy empty for the check on the unpaired
    // plug-in.
    EXPECT_EQ(vfo.takeFirst().at(0).toUInt(), 1u);
    EXPECT_TRUE(takeCalls(a).isEmpty());
    const QVariant tune = QVariantList{19, 0u, 0u, 14074000.0};
    // The unpaired plug-in sends first, while the spy is empty. The ASSERT proves that "send" was
    // really invoked, so the missing signal means that its command is not connected.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "send", Q_ARG(QVariant, tune)));
    EXPECT_TRUE(vfo.isEmpty());
    ASSERT_TRUE(QMetaObject::invokeMethod(a, "send", Q_ARG(QVariant, tune)));
    ASSERT_EQ(vfo.size(), 1);
    EXPECT_EQ(vfo.first().at(2).toDouble(), 14074000.0);

    loader->setManager(around.manager);
    EXPECT_EQ(takeCalls(a), QStringList({"setManager(set)"}));
    EXPECT_EQ(takeCalls(b), QStringList({"setManager(set)"}));

    auto* combo = loader->findChild<QComboBox*>("CatLoader::ComboBoxDevice");
    // Changing the index moves the page stack along, but neither plug-in may be called: choosing
    // an entry does not change the pairing.
    combo->setCurrentIndex(1);
    EXPECT_EQ(loader->findChild<QStackedWidget*>("CatLoader::StackWidget")->currentIndex(), 1);
    EXPECT_TRUE(takeCalls(a).isEmpty());
    EXPECT_TRUE(takeCalls(b).isEmpty());

    FixtureTranslator translator;
    QCoreApplication::installTranslator(&translator);
    loader->retranslate();
    EXPECT_EQ(loader->findChild<QLabel*>("CatLoader::LabelDevice")->text(), QStringLiteral("Protokoll:"));
    // Other checks compare untranslated text, such as "Protocol:" in the next test, so the
    // translator must not stay installed.
    QCoreApplication::removeTranslator(&translator);

    // The plug-ins have no QObject parent, as checked above for the first, so parent ownership
    // does not explain their deletion; the loader has to see to it. A QPointer turns null when its
    // object dies, whereas a and b would dangle after the reset.
    QPointer<QObject> alive[] = {a, b};
    loader.reset();
    EXPECT_TRUE(alive[0].isNull() && alive[1].isNull());
}

// The plug-in named "Sorrelv1" is the paired one wherever it is listed; without any, setManager
// only stores.
TEST(CatLoader, TheTs480PluginIsPairedAndNoneIsHarmless)
{
    ProgramFolder program;
    program.recording("cat", "RecordingCat", "Alpha");
    // Sorts second on purpose: a loader that simply paired the first entry would pass the test
    // above but fail here.
    program.recording("cat", "RecordingCat", "Sorrelv1");
    CatLoader loader(program.root());
    ASSERT_EQ(names(loader.plugins()), QStringList({"Alpha", "Sorrelv1"}));
    // Drops the calls made during loading, so that the checks below see nothing but the txDrive
    // command.
    takeCalls(loader.plugins().at(0));
    takeCalls(loader.plugins().at(1));
    loader.command()->txDrive(0, 40);
    EXPECT_TRUE(takeCalls(loader.plugins().at(0)).isEmpty());
    EXPECT_EQ(takeCalls(loader.plugins().at(1)), QStringList({"setCommand([70 0 40])"}));

    // The suffix gives this folder a name of its own, since the first folder is still in use by
    // the loader above.
    ProgramFolder empty(ProgramFolder::currentTestName() + "-empty");
    ProgramAround around;
    CatLoader none(empty.root());
    EXPECT_TRUE(none.plugins().isEmpty());
    EXPECT_EQ(none.findChild<QComboBox*>("CatLoader::ComboBoxDevice")->count(), 0);
    EXPECT_EQ(none.findChild<QLabel*>("CatLoader::LabelDevice")->text(), "Protocol:");
    none.setManager(around.manager);
    none.command()->rxVfo(0, 0, 7.0e6); // goes nowhere
}

// The built pair: "OmniRig" lists before "Sorrelv1", and the TS-480 plug-in is the paired one.
TEST(CatLoader, BuiltPairListsBothAndPairsTheTs480)
{
    ProgramFolder program;
    program.built("cat", "Rigmesh");
    program.built("cat", "Sorrelv1");
    ProgramAround around;
    around.manager->setTranceivers(2);
    CatLoader loader(program.root());
    // The plug-in built as "Rigmesh" reports "OmniRig", so an entry's name can differ from the
    // name passed to built().
    ASSERT_EQ(names(loader.plugins()), QStringList({"OmniRig", "Sorrelv1"}));
    EXPECT_NE(loader.plugins().at(0)->qt_metacast("CatAbstract"), nullptr);
    loader.setManager(around.manager);
    for (CatAbstract* plugin : loader.plugins())
        plugin->setChannels(2);
    // Only the TS-480 plug-in's signal reaches the command object.
    EXPECT_EQ(QObject::disconnect(loader.plugins().at(0), SIGNAL(sCommand(QVariant)), loader.command(),
                                  SLOT(setCommand(QVariant))),
              false);
    // disconnect returns true only if it found a connection to remove, so it serves as a probe
    // here: false for plug-in 0, true for plug-in 1. It really cuts the link, so nothing after it
    // could rely on the pairing.
    EXPECT_TRUE(QObject::disconnect(loader.plugins().at(1), SIGNAL(sCommand(QVariant)), loader.command(),
                                    SLOT(setCommand(QVariant))));
}

// An outside TS-480 client on channel 0 of the paired plug-in, over a socat pty pair: it reads
// the frequency the windows send, its tuning arrives as a typed command, and its transmit switch
// reaches the selected device through the CW key control.
TEST(CatLoaderPeer, RigctlDrivesTheSelectedDevice)
{
    // A missing tool fails the test instead of skipping it, and FAIL returns before anything is
    // started.
    if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
        FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
    ProgramFolder program;
    program.built("cat", "Rigmesh");
    program.built("cat", "Sorrelv1");
    program.recording("device", "RecordingDevice", "Radio");

    // The pty pair: the client's end and the channel's end.
    static int serial = 0;
    // Process id plus a counter keeps the link names apart between parallel runs and repeats in
    // one process: process 1234 gets "client-1234-1", then "client-1234-2".
    const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    const QString clientLink = program.root() + "/client-" + tag;
    const QString channelLink = program.root() + "/channel-" + tag;
    QProcess socat;
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Raw mode without echo matters: otherwise the terminal layer could alter the bytes or send a
    // side's own commands back to it.
    socat.start("socat", {"pty,raw,echo=0,link=" + clientLink, "pty,raw,echo=0,link=" + channelLink});
    ASSERT_TRUE(socat.waitForStarted(5000));
    // A started process has not necessarily made its links yet, so both are awaited before anyone
    // opens them.
    ASSERT_TRUE(vtr::test::waitFor([&] { return QFile::exists(clientLink) && QFile::exists(channelLink); }));
    // Stops socat on every way out, including the early returns of failed ASSERTs. It is declared
    // after the QProcess and so is destroyed before it, while the reference is still valid.
    struct StopSocat
    {
        QProcess& p;
        ~StopSocat()
        {
            p.terminate();
            p.waitForFinished(5000);
        }
    } stopSocat{socat};

    ProgramAround around;
    around.manager->setTranceivers(2);
    DeviceControl control(false, false, &around.managerLoader, nullptr, program.root());
    ASSERT_EQ(control.devices().size(), 1);
    QObject* device = control.devices().first();
    auto cat = std::make_unique<CatLoader>(program.root());
    ASSERT_EQ(cat->plugins().size(), 2);
    CatAbstract* sorrel = cat->plugins().at(1);
    cat->setManager(around.manager);
    sorrel->setChannels(1);
    {
        // Group Options0 holds the settings of channel 0. The port name is the channel's end of
        // the pair; the client's end goes to rigctl below.
        QSettings options(program.root() + "/options.ini", QSettings::IniFormat);
        options.setValue("TS480/Options0/CAT_Name", channelLink.toLatin1());
        options.setValue("TS480/Options0/Enable", true);
        options.setValue("TS480/Options0/EnableFR", true);
        options.sync();
        sorrel->readSettings(&options);
    }
    // Polled, because the channel need not be enabled by the time readSettings returns.
    ASSERT_TRUE(vtr::test::waitFor([&] { return around.manager->catEnable(0); }));

    QSignalSpy vfo(cat->command(), &vtrCommand::sRxVfo);
    cat->command()->start(true);
    cat->command()->setTxChannels(1);
    // This is the frequency that the client's "f" has to read back below, so it must be sent
    // before the first rigctl run.
    cat->command()->rxVfo(0, 0, 14074000.0);

    // Runs rigctl once for each call and returns its trimmed output. Failures are reported inside,
    // so callers that only send a command can ignore the result.
    auto rigctl = [&](const QStringList& commands) {
        QProcess process;
        process.start("rigctl", QStringList{"-m", "2028", "-r", clientLink, "-s", "9600"} + commands);
        EXPECT_TRUE(process.waitForStarted(5000));
        // The process state changes only as Qt handles events, so this wait keeps them running. A
        // blocking waitForFinished would hold up this thread's event loop while the client waits
        // for its answers.
        EXPECT_TRUE(vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        // After a timeout the client is killed, so that no running process is left when the
        // QProcess is destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(rigctl({"f"}), "14074000");

    rigctl({"F", "7074000"});
    // Searches all recorded signals instead of the first or last one, since other frequency
    // reports may surround the expected one.
    ASSERT_TRUE(vtr::test::waitFor([&] {
        for (const QList<QVariant>& call : vfo)
            if (call.at(0).toUInt() == 0 && call.at(1).toUInt() == 0 && call.at(2).toDouble() == 7074000.0)
                return true;
        return false;
    }));

    takeCalls(device);
    rigctl({"T", "1"});
    // peekCalls leaves the record in place, so that takeCalls below still finds both switches and
    // can compare their order.
    ASSERT_TRUE(vtr::test::waitFor([&] { return peekCalls(device).contains("setTrxMode(0,2,1)"); }));
    rigctl({"T", "0"});
    ASSERT_TRUE(vtr::test::waitFor([&] { return peekCalls(device).contains("setTrxMode(0,2,0)"); }));
    const QStringList calls = takeCalls(device);
    EXPECT_LT(calls.indexOf("setTrxMode(0,2,1)"), calls.indexOf("setTrxMode(0,2,0)"));
    // Starts at -1 so that the expected 0 can only come from the device's answer.
    int offGuiThread = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "offGuiThread", Q_RETURN_ARG(int, offGuiThread)));
    EXPECT_EQ(offGuiThread, 0);

    cat.reset(); // the plug-in lets go of the port before the pair goes
}
