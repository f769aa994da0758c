// The TS-480 plug-in object: linked (its line poll with scripted lines), then loaded from the built
// module as the program loads it (real manager, running timer, program-side command object), and
// driven by rigctl over pty pairs, directly and through vtr-cat-host.
#include "HighResTimer.h"
#include "KenwoodTS480.h"
#include "PluginIid.h"
#include "PtyPair.h"
#include "WorkerChannel.h"

#include "TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

using cattest::CallLog;
using cattest::Client;
using cattest::PtyPair;
using cattest::RecordingKey;

namespace {

QString testDir()
{
    return vtr::test::freshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// Options naming a CAT port for each channel, with "Enable CAT" ticked; extra keys per channel.
QString optionsFile(const QString& dir, const QStringList& ports, const QVariantMap& extra = {})
{
    const QString file = dir + QStringLiteral("/options.ini");
    QSettings s(file, QSettings::IniFormat);
    for (int i = 0; i < ports.size(); ++i) {
        s.beginGroup(QStringLiteral("TS480/Options%1").arg(i));
        s.setValue("CAT_Name", ports[i].toLatin1());
        s.setValue("Enable", true);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            if (it.key().startsWith(QString::number(i) + '/'))
                s.setValue(it.key().mid(2), it.value());
        s.endGroup();
    }
    return file;
}

void readOptions(CatAbstract* cat, const QString& file)
{
    QSettings s(file, QSettings::IniFormat);
    cat->readSettings(&s);
}

// The CAT loader's view of the plug-in: the module, the object it gives, its interface by
// identifier, and a page with a layout.
struct LoadedPlugin
{
    LoadedPlugin()
    {
        object = loader.instance();
        if (object)
            cat = static_cast<CatAbstract*>(object->qt_metacast(VTR_PLUGIN_IID));
        layout = new QHBoxLayout(&page);
    }
    ~LoadedPlugin() { delete object; } // the next instance() makes a new one

    QList<QTabWidget*> tabWidgets() const { return page.findChildren<QTabWidget*>(); }
    QTabWidget* tabs() const { return tabWidgets().value(0); }
    QList<QComboBox*> boxes(const char* name) const { return page.findChildren<QComboBox*>(QLatin1String(name)); }

    QPluginLoader loader{QStringLiteral(VTR_CAT_PLUGIN_DIR "/Sorrelv1.so")};
    QObject* object = nullptr;
    CatAbstract* cat = nullptr;
    QWidget page;
    QHBoxLayout* layout = nullptr;
};

// The program around a loaded plug-in: manager with two transceivers, running timer, recording
// key control and a program-side command object paired with the plug-in.
struct ProgramAround
{
    explicit ProgramAround(LoadedPlugin& plugin) : m_plugin(plugin)
    {
        manager.setTranceivers(2);
        manager.cwKeyControl = &key;
        manager.highResTimer = &timer;
        timer.startTicks();
        QObject::connect(&program, SIGNAL(sCommand(QVariant)), plugin.object, SLOT(setCommand(QVariant)));
        QObject::connect(plugin.object, SIGNAL(sCommand(QVariant)), &program, SLOT(setCommand(QVariant)));
        QObject::connect(&program, &vtrCommand::sRxVfo, &program, [this](quint32 r, quint32 c, double hz) {
            calls.add(QStringLiteral("rxVfo(%1,%2,%3)").arg(r).arg(c).arg(qint64(hz)));
        });
        plugin.cat->attach(plugin.layout, false, false);
        plugin.cat->setManager(&manager);
        plugin.cat->setChannels(2);
        program.setCWKeyObject(&key);
        program.setTxChannels(1);
        program.start(true);
    }
    // The program's objects outlive the plug-in, as in the program.
    ~ProgramAround()
    {
        delete m_plugin.object;
        m_plugin.object = nullptr;
        timer.stopTicks();
    }

    CallLog calls;
    RecordingKey key{calls};
    Manager manager;
    HighResTimer timer;
    vtrCommand program{false, false};

private:
    LoadedPlugin& m_plugin;
};

bool allHidden(const QList<QComboBox*>& boxes, bool hidden)
{
    return !boxes.isEmpty()
        && std::all_of(boxes.begin(), boxes.end(), [hidden](QComboBox* b) { return b->isHidden() == hidden; });
}

QString runRigctl(const QString& port, const QStringList& commands)
{
    QProcess process;
    process.start(QStringLiteral("rigctl"), QStringList{"-m", "2028", "-r", port, "-s", "9600"} + commands);
    EXPECT_TRUE(process.waitForStarted(5000));
    EXPECT_TRUE(vtr::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        << commands.join(' ').toStdString();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// A socat pair with the host tool serving channel 0 on its channel end ('start' asserts it
// runs); what the host prints is gathered as it comes.
struct CatHost
{
    std::unique_ptr<PtyPair> pty;
    QProcess process;
    QByteArray out, err;

    void start()
    {
        if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
            FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
        pty = std::make_unique<PtyPair>(testDir());
        ASSERT_TRUE(pty->ok());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(VTR_CAT_HOST),
                      {QStringLiteral("--plugin"), QStringLiteral(VTR_CAT_PLUGIN_DIR "/Sorrelv1.so"), pty->channel});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(printed("channel 0 open on " + pty->channel.toLatin1())) << err.toStdString();
    }
    // Waits until the standard output holds 'line'.
    bool printed(const QByteArray& line)
    {
        return vtr::test::waitFor(
            [&] {
                out += process.readAllStandardOutput();
                err += process.readAllStandardError();
                return out.contains(line);
            },
            10000);
    }
};

// Two pseudo-terminal channels with scripted modem lines, and a manager of three transceivers
// whose key control records what it is asked.
struct LinePollRig
{
    LinePollRig()
    {
        manager.setTranceivers(3);
        manager.cwKeyControl = &key;
    }

    const QString dir = testDir();
    PtyPair a{dir};
    PtyPair b{dir};
    vtr::test::ScriptedSerialPorts ports;
    cattest::ScriptedLines lines;
    CallLog calls;
    RecordingKey key{calls};
    Manager manager;
};

} // namespace

// The poll reads CTS, then DSR, of each running channel only, and passes changes on per channel.
TEST(SorrelPlugin, LinePollReadsEachRunningChannel)
{
    LinePollRig rig;
    ASSERT_TRUE(rig.a.ok() && rig.b.ok());
    cattest::ScriptedLines& lines = rig.lines;
    CallLog& calls = rig.calls;
    Manager& manager = rig.manager;

    auto plugin = std::make_unique<KenwoodTS480>();
    plugin->setManager(&manager);
    plugin->setChannels(3);
    QSettings options(optionsFile(rig.dir, {rig.a.channel, rig.b.channel}, {{"0/PttLine", 2}, {"1/KeyLine", 1}}),
                      QSettings::IniFormat);
    plugin->readSettings(&options);
    ASSERT_TRUE(manager.catEnable(0) && manager.catEnable(1));

    lines.cts[0] = lines.cts[1] = lines.cts[2] = true;
    lines.dsr[1] = lines.dsr[2] = true;
    EXPECT_TRUE(plugin->pollCatLines()) << "ports run: the poll needs ticks";
    EXPECT_EQ(lines.reads[0].load(), 2);
    EXPECT_EQ(lines.reads[1].load(), 2);
    EXPECT_EQ(lines.reads[2].load(), 0);
    EXPECT_EQ(calls.take(), QStringList({"setTrx(0,2,1)", "setKey(1,2,1)"}));
    plugin->pollCatLines();
    EXPECT_TRUE(calls.take().isEmpty());

    // Replaced channels release what they held and tell the manager CAT went off.
    plugin->setChannels(3);
    EXPECT_EQ(calls.take(), QStringList({"setTrx(0,2,0)", "setKey(1,2,0)"}));
    EXPECT_FALSE(manager.catEnable(0) || manager.catEnable(1));
    EXPECT_FALSE(plugin->pollCatLines()) << "none runs: the ticks may stop";
    EXPECT_EQ(lines.reads[0].load(), 4); // nothing is running any more
}

// On the program's timer the line poll ticks only while a CAT port runs: opened ports wake the
// timer, and once they are gone it sleeps again.
TEST(SorrelPlugin, TheLinePollTicksOnlyWhileACatPortRuns)
{
    LinePollRig rig;
    ASSERT_TRUE(rig.a.ok() && rig.b.ok());
    cattest::ScriptedLines& lines = rig.lines;
    Manager& manager = rig.manager;
    HighResTimer timer;
    manager.highResTimer = &timer;
    timer.startTicks();
    const auto quiet = [&timer] {
        const quint64 before = timer.ticksRun();
        QTest::qWait(100);
        return timer.ticksRun() == before;
    };

    auto plugin = std::make_unique<KenwoodTS480>();
    plugin->setManager(&manager);
    plugin->setChannels(3);
    ASSERT_TRUE(vtr::test::waitFor(quiet, 20000)) << "no port";

    QSettings options(optionsFile(rig.dir, {rig.a.channel, rig.b.channel}, {}), QSettings::IniFormat);
    plugin->readSettings(&options);
    ASSERT_TRUE(manager.catEnable(0) && manager.catEnable(1));
    const quint64 opened = timer.ticksRun();
    ASSERT_TRUE(vtr::test::waitFor([&] { return timer.ticksRun() > opened + 50; }, 20000)) << "ports run";
    EXPECT_GT(lines.reads[0].load(), 0);

    plugin->setChannels(3);
    EXPECT_TRUE(vtr::test::waitFor(quiet, 20000)) << "ports gone";
    plugin.reset();
    timer.stopTicks();
}

TEST(SorrelPluginModule, MetadataCastAndTabs)
{
    QPluginLoader probe(QStringLiteral(VTR_CAT_PLUGIN_DIR "/Sorrelv1.so"));
    const QJsonObject meta = probe.metaData();
    EXPECT_EQ(meta.value("IID").toString(), VTR_PLUGIN_IID);
    EXPECT_EQ(meta.value("className").toString(), "KenwoodTS480");
    const QJsonObject data = meta.value("MetaData").toObject();
    EXPECT_EQ(data.value("name").toString(), "RPX");
    EXPECT_EQ(data.value("version").toString(), "0.0.1");
    EXPECT_TRUE(data.value("dependencies").isArray() && data.value("dependencies").toArray().isEmpty());

    LoadedPlugin plugin;
    ASSERT_NE(plugin.object, nullptr) << plugin.loader.errorString().toStdString();
    ASSERT_NE(plugin.cat, nullptr);
    EXPECT_EQ(plugin.object->qt_metacast("CatAbstract"), static_cast<void*>(plugin.cat));
    EXPECT_NE(plugin.object->qt_metacast("KenwoodTS480"), nullptr);
    EXPECT_EQ(plugin.object->parent(), nullptr);
    EXPECT_EQ(plugin.cat->name(), "Sorrelv1");

    EXPECT_TRUE(plugin.tabWidgets().isEmpty()); // nothing shown before attach
    EXPECT_TRUE(plugin.cat->attach(plugin.layout, false, false));
    ASSERT_EQ(plugin.tabWidgets().size(), 1);
    EXPECT_EQ(plugin.tabs()->count(), 1);
    EXPECT_EQ(plugin.tabs()->tabText(0), "RX 1");

    Manager manager;
    plugin.cat->setManager(&manager);
    plugin.cat->setChannels(2);
    ASSERT_EQ(plugin.tabWidgets().size(), 1);
    ASSERT_EQ(plugin.tabs()->count(), 2);
    EXPECT_EQ(plugin.tabs()->tabText(0), "RX 1");
    EXPECT_EQ(plugin.tabs()->tabText(1), "RX 2");
    // Only the first page offers the antenna switch.
    const auto antennaBoxes = plugin.page.findChildren<QWidget*>("chbAntSw");
    ASSERT_EQ(antennaBoxes.size(), 2);
    EXPECT_NE(antennaBoxes[0]->isHidden(), antennaBoxes[1]->isHidden());
    plugin.cat->setChannels(0);
    ASSERT_EQ(plugin.tabWidgets().size(), 1);
    EXPECT_EQ(plugin.tabs()->count(), 0);

    // A deleted instance is made again on the next request.
    delete plugin.object;
    plugin.object = plugin.loader.instance();
    ASSERT_NE(plugin.object, nullptr);
    EXPECT_EQ(static_cast<CatAbstract*>(plugin.object->qt_metacast(VTR_PLUGIN_IID))->name(), "Sorrelv1");
}

// The program's state reaches each channel through the pairing, the manager's CW record reaches
// every channel, and the transmitter count governs the transmit controls.
TEST(SorrelPluginModule, PairingManagerAndTransmitterCount)
{
    const QString dir = testDir();
    PtyPair a(dir), b(dir);
    ASSERT_TRUE(a.ok() && b.ok());
    LoadedPlugin plugin;
    ASSERT_NE(plugin.cat, nullptr);
    ProgramAround around(plugin);
    readOptions(plugin.cat, optionsFile(dir, {a.channel, b.channel}));
    ASSERT_TRUE(around.manager.catEnable(0) && around.manager.catEnable(1));
    Client clientA(a.client), clientB(b.client);
    ASSERT_TRUE(clientA.isOpen() && clientB.isOpen());

    around.program.rxVfo(0, 0, 14074000.0);
    around.program.rxVfo(1, 0, 7074000.0);
    EXPECT_EQ(clientA.ask("FA;"), "FA00014074000;");
    EXPECT_EQ(clientB.ask("FA;"), "FA00007074000;");

    SDR::CwParam param = around.manager.cwParam();
    param.speed = 25;
    param.breakInValue = 150;
    around.manager.setCwParam(param);
    EXPECT_EQ(clientA.ask("KS;"), "KS025;");
    EXPECT_EQ(clientB.ask("KS;"), "KS025;");
    EXPECT_EQ(clientB.ask("SD;"), "SD0150;");

    // The client's TX reaches the key control through the command object's key object.
    clientB.ask("TX;", 0);
    EXPECT_TRUE(vtr::test::waitFor([&] { return around.calls.peek().contains("setTrx(1,2,1)"); }));

    // No transmitter: hidden on every channel, and on channels made later with the manager.
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), false));
    around.program.setTxChannels(0);
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), true));
    plugin.cat->setChannels(2);
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), true));
    EXPECT_TRUE(around.calls.peek().contains("setTrx(1,2,0)")); // the replaced channel released it
    EXPECT_FALSE(around.manager.catEnable(0) || around.manager.catEnable(1));

    // The manager's notice hides them too but leaves the plug-in's own flag.
    around.program.setTxChannels(1);
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), false));
    emit around.manager.txAvalibleChanged(false);
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), true));
    plugin.cat->setChannels(2);
    EXPECT_TRUE(allHidden(plugin.boxes("cbPttLine"), false));

}

// Channels made again while the radio runs, or after it stopped, answer PS with its state.
TEST(SorrelPluginModule, ChannelsMadeLaterKnowThePower)
{
    const QString dir = testDir();
    PtyPair a(dir), b(dir);
    ASSERT_TRUE(a.ok() && b.ok());
    LoadedPlugin plugin;
    ASSERT_NE(plugin.cat, nullptr);
    ProgramAround around(plugin); // the radio runs
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "running" : "stopped");
        around.program.start(on);
        plugin.cat->setChannels(2);
        readOptions(plugin.cat, optionsFile(dir, {a.channel, b.channel}));
        Client clientA(a.client), clientB(b.client);
        ASSERT_TRUE(clientA.isOpen() && clientB.isOpen());
        const QByteArray expected = on ? "PS1;" : "PS0;";
        EXPECT_EQ(clientA.ask("PS;"), expected);
        EXPECT_EQ(clientB.ask("PS;"), expected);
    }
}

// Channels replaced and the plug-in destroyed while the timer polls and clients talk.
TEST(SorrelPluginModule, ReplacedAndDestroyedWhileBusy)
{
    const QString dir = testDir();
    PtyPair a(dir), b(dir);
    ASSERT_TRUE(a.ok() && b.ok());
    const QString options = optionsFile(dir, {a.channel, b.channel}, {{"0/PttLine", 2}, {"1/KeyLine", 1}});
    Client clientA(a.client), clientB(b.client);
    for (int round = 0; round < 3; ++round) {
        LoadedPlugin plugin;
        ASSERT_NE(plugin.cat, nullptr);
        ProgramAround around(plugin);
        for (int i = 0; i < 4; ++i) {
            // An open gets 200 ms; a busy machine (a sanitizer build beside other tests) may need
            // another try, which is not what this test is about.
            const auto opened = [&] {
                return around.manager.catEnable(0) && around.manager.catEnable(1) == (i % 2 == 0);
            };
            for (int tries = 0; tries < 5 && !opened(); ++tries)
                readOptions(plugin.cat, options);
            ASSERT_TRUE(around.manager.catEnable(0));
            ASSERT_EQ(around.manager.catEnable(1), i % 2 == 0); // two channels, then one
            clientB.ask("TX;SM0;RX;", 0);
            EXPECT_FALSE(clientA.ask("FA;IF;FB;").isEmpty()); // answered while the other talks
            plugin.cat->setChannels(i % 2 ? 2 : 1);
            EXPECT_FALSE(around.manager.catEnable(0));
        }
        readOptions(plugin.cat, options);
        clientA.ask("FA;IF;FB;", 0);
        // Destroyed with the port open and the poll registered.
    }
}

// An outside client drives two channels of the loaded plug-in, each on its own pty.
TEST(SorrelPluginPeer, RigctlDrivesEachChannel)
{
    if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
        FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
    const QString dir = testDir();
    PtyPair a(dir), b(dir);
    ASSERT_TRUE(a.ok() && b.ok());
    LoadedPlugin plugin;
    ASSERT_NE(plugin.cat, nullptr);
    ProgramAround around(plugin);
    readOptions(plugin.cat, optionsFile(dir, {a.channel, b.channel}, {{"0/EnableFR", true}, {"1/EnableFR", true}}));
    ASSERT_TRUE(around.manager.catEnable(0) && around.manager.catEnable(1));

    runRigctl(a.client, {"F", "14074000"});
    runRigctl(b.client, {"F", "7074000"});
    EXPECT_TRUE(vtr::test::waitFor([&] {
        const QStringList calls = around.calls.peek();
        return calls.contains("rxVfo(0,0,14074000)") && calls.contains("rxVfo(1,0,7074000)");
    })) << around.calls.peek().join(' ').toStdString();

    around.program.rxVfo(1, 0, 3573000.0);
    EXPECT_EQ(runRigctl(b.client, {"f"}), "3573000");
    runRigctl(b.client, {"T", "1"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return around.calls.peek().contains("setTrx(1,2,1)"); }));
    EXPECT_FALSE(around.calls.peek().contains("setTrx(0,2,1)"));
}

// The host tool serves channel 0 to an outside client.
TEST(SorrelPluginPeer, CatHostServesRigctl)
{
    CatHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    QByteArray& out = host.out;

    runRigctl(host.pty->client, {"F", "14074000"});
    EXPECT_TRUE(host.printed("command 19 0 0 14074000\n")) << out.toStdString();
    EXPECT_EQ(runRigctl(host.pty->client, {"f"}), "14074000");
    runRigctl(host.pty->client, {"T", "1"});
    EXPECT_TRUE(host.printed("setTrx(0,2,1)\n")) << out.toStdString();

    host.process.terminate();
    EXPECT_TRUE(host.process.waitForFinished(10000));
    out += host.process.readAllStandardOutput();
    EXPECT_EQ(host.process.exitCode(), 0);
    EXPECT_TRUE(out.contains("setTrx(0,2,0)\n")) << out.toStdString(); // released on the way out
}

// The host tool with an outside client: the client's power is the drive in per cent both ways,
// and when the pseudo-terminal's peer goes away the host releases the client's transmit, says so
// and goes idle (no thread left spinning on the dead port).
TEST(SorrelPluginPeer, CatHostPowerAndHangUp)
{
    CatHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    QByteArray& out = host.out;

    runRigctl(host.pty->client, {"L", "RFPOWER", "0.5"});
    EXPECT_TRUE(host.printed("command 70 0 50\n")) << out.toStdString(); // txDrive(0,50)
    EXPECT_DOUBLE_EQ(runRigctl(host.pty->client, {"l", "RFPOWER"}).toDouble(), 0.5);
    runRigctl(host.pty->client, {"T", "1"});
    ASSERT_TRUE(host.printed("setTrx(0,2,1)\n")) << out.toStdString();
    out.clear();

    host.pty->hangUp();
    EXPECT_TRUE(host.printed("setTrx(0,2,0)\n")) << out.toStdString();
    EXPECT_TRUE(vtr::test::waitFor([&] {
        host.err += host.process.readAllStandardError();
        return host.err.contains("was closed!");
    })) << host.err.toStdString();
    EXPECT_EQ(host.process.state(), QProcess::Running);

    // Idle once the port is gone: no thread of the host uses 5 % of a core over 3 s (one that
    // spun on the dead port would use all of one).
    const auto cpuTicks = [&] {
        std::map<QString, long long> ticks;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(host.process.processId());
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                ticks[task] = fields.at(11).toLongLong() + fields.at(12).toLongLong();
        }
        return ticks;
    };
    const std::map<QString, long long> before = cpuTicks();
    ASSERT_FALSE(before.empty());
    QElapsedTimer window;
    window.start();
    // A window to measure over: there is nothing to wait for.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::map<QString, long long> after = cpuTicks();
    const double limit = 0.05 * double(window.elapsed()) / 1000.0 * double(sysconf(_SC_CLK_TCK));
    for (const auto& [task, ticks] : after) {
        const auto start = before.find(task);
        const long long used = ticks - (start == before.end() ? 0 : start->second);
        EXPECT_LT(double(used), limit) << "thread " << task.toStdString();
    }

    host.process.terminate();
    EXPECT_TRUE(host.process.waitForFinished(10000));
    EXPECT_EQ(host.process.exitCode(), 0);
}

// A program on this machine as the client: the path of its pseudo-terminal, typed into the port
// box before the program made it, is listed greyed, opens the channel once it is there, is kept in
// the settings and is listed again (greyed while it is gone) when they are read back.
TEST(SorrelPluginPeer, TypedPtyPathServesRigctl)
{
    if (QStandardPaths::findExecutable("rigctl").isEmpty() || QStandardPaths::findExecutable("socat").isEmpty())
        FAIL() << "rigctl or socat missing (scripts/setup.sh installs them)";
    const QString dir = testDir();
    PtyPair pty(dir, false);
    const auto greyed = [](QComboBox* box, const QString& text) {
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        const int index = box->findText(text);
        return model && index >= 0 && !model->item(index)->isEnabled();
    };
    const QString file = dir + QStringLiteral("/typed.ini");
    {
        LoadedPlugin plugin;
        ASSERT_NE(plugin.cat, nullptr);
        ProgramAround around(plugin);
        QObject::connect(&around.program, &vtrCommand::sRxMode, &around.program, [&](quint32 r, quint32 c, quint32 m) {
            around.calls.add(QStringLiteral("rxMode(%1,%2,%3)").arg(r).arg(c).arg(m));
        });
        QObject::connect(&around.program, &vtrCommand::sTxDrive, &around.program, [&](quint32 t, quint32 v) {
            around.calls.add(QStringLiteral("txDrive(%1,%2)").arg(t).arg(v));
        });

        ASSERT_TRUE(plugin.tabs() && plugin.tabs()->widget(0));
        QWidget* first = plugin.tabs()->widget(0); // channel 0's page
        auto* box = first->findChild<QComboBox*>(QStringLiteral("cbPortName"));
        auto* enable = first->findChild<QCheckBox*>(QStringLiteral("chbEnable"));
        ASSERT_TRUE(box && enable && box->lineEdit());
        const auto type = [&](const QString& text) {
            box->lineEdit()->selectAll();
            box->lineEdit()->setText(text);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box->lineEdit(), &press);
        };
        // A path that is no character device, and a name that is no path, are not taken.
        const QString before = box->currentText();
        QFile plain(dir + QStringLiteral("/plain-file"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        type(plain.fileName());
        EXPECT_EQ(box->currentText(), before);
        type(QStringLiteral("nothing-here"));
        EXPECT_EQ(box->currentText(), before);
        // The client's path before it exists: listed greyed; once there, it opens.
        type(pty.channel);
        EXPECT_EQ(box->currentText(), pty.channel);
        EXPECT_TRUE(greyed(box, pty.channel));
        pty.start();
        ASSERT_TRUE(pty.ok());
        enable->setChecked(true);
        EXPECT_FALSE(greyed(box, pty.channel));
        ASSERT_TRUE(around.manager.catEnable(0));

        const auto received = [&](const QString& call) {
            return vtr::test::waitFor([&] { return around.calls.peek().contains(call); });
        };
        runRigctl(pty.client, {"F", "14074000"});
        EXPECT_TRUE(received("rxVfo(0,0,14074000)")) << around.calls.peek().join(' ').toStdString();
        around.program.rxVfo(0, 0, 7074000.0);
        EXPECT_EQ(runRigctl(pty.client, {"f"}), "7074000");
        runRigctl(pty.client, {"M", "LSB", "2400"});
        EXPECT_TRUE(received("rxMode(0,0,3)")) << around.calls.peek().join(' ').toStdString();
        around.program.rxMode(0, 0, 5);
        EXPECT_EQ(runRigctl(pty.client, {"m"}).section('\n', 0, 0), "CW");
        runRigctl(pty.client, {"T", "1"});
        EXPECT_TRUE(received("setTrx(0,2,1)"));
        runRigctl(pty.client, {"T", "0"});
        EXPECT_TRUE(received("setTrx(0,2,0)"));
        runRigctl(pty.client, {"L", "RFPOWER", "0.3"});
        EXPECT_TRUE(received("txDrive(0,30)")) << around.calls.peek().join(' ').toStdString();
        EXPECT_DOUBLE_EQ(runRigctl(pty.client, {"l", "RFPOWER"}).toDouble(), 0.3);
        // The monitor level: the client's 0.5 is its step 4, read back as that step.
        runRigctl(pty.client, {"L", "MONITOR_GAIN", "0.5"});
        EXPECT_NEAR(runRigctl(pty.client, {"l", "MONITOR_GAIN"}).toDouble(), 4.0 / 9.0, 1e-3);
        // The receive VFO: chosen with V, read back with v (the IF reply's VFO field).
        runRigctl(pty.client, {"V", "VFOB"});
        EXPECT_EQ(runRigctl(pty.client, {"v"}), "VFOB");
        runRigctl(pty.client, {"V", "VFOA"});
        EXPECT_EQ(runRigctl(pty.client, {"v"}), "VFOA");

        // The typed path is kept in the settings and listed again by a fresh plug-in.
        enable->setChecked(false);
        QSettings s(file, QSettings::IniFormat);
        plugin.cat->writeSettings(&s);
    }
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("TS480/Options0/CAT_Name")).toByteArray(), pty.channel.toLatin1());
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "the pseudo-terminal there" : "the pseudo-terminal gone");
        if (!present)
            pty.hangUp();
        LoadedPlugin again;
        ASSERT_NE(again.cat, nullptr);
        again.cat->attach(again.layout, false, false);
        again.cat->readSettings(&s);
        ASSERT_TRUE(again.tabs() && again.tabs()->widget(0));
        auto* listed = again.tabs()->widget(0)->findChild<QComboBox*>(QStringLiteral("cbPortName"));
        ASSERT_NE(listed, nullptr);
        EXPECT_GE(listed->findText(pty.channel), 0);
        EXPECT_EQ(listed->currentText(), pty.channel);
        EXPECT_EQ(greyed(listed, pty.channel), !present);
        // The next write keeps it.
        again.cat->writeSettings(&s);
        s.sync();
        EXPECT_EQ(s.value(QStringLiteral("TS480/Options0/CAT_Name")).toByteArray(), pty.channel.toLatin1());
    }
}
