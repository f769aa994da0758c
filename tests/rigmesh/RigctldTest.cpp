// The program and a real rigctld (hamlib's dummy rig) follow each other through the control, the
// rig object and the rigctld back end of the rig-control server.
#include "Manager.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "OmniRig.h"
#include "OmniRigControl.h"
#include "RigctldServer.h"
#include "TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <iostream>

#include <gtest/gtest.h>

namespace {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// A loopback port where nothing answers, held for the test's life: bound but not listening, so a
// connection is refused at once and no daemon of a test running beside this one can take it.
struct ClosedPort
{
    QTcpSocket socket;
    quint16 port = 0;
    ClosedPort()
    {
        if (socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            port = socket.localPort();
    }
};

// rigctl's network model reading or setting the daemon; its answers, one value a line.
QStringList rigctl(quint16 port, const QStringList& commands)
{
    QProcess p;
    p.start(QStringLiteral("rigctl"),
            QStringList{"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(port)} + commands);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool haveHamlib()
{
    return !QStandardPaths::findExecutable(QStringLiteral("rigctld")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty();
}

// rigctld with hamlib's dummy rig on a loopback port; true once it accepts connections.
bool startDummyDaemon(QProcess& daemon, quint16 port)
{
    daemon.start(QStringLiteral("rigctld"),
                 {"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", QString::number(port)});
    if (!daemon.waitForStarted(5000))
        return false;
    return vtr::test::waitFor([&] {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        return s.waitForConnected(100);
    }, 10000);
}

// A loopback proxy in front of a daemon that holds each piece of the daemon's answers for 'delayMs'
// before passing it on, as a slow rig behind the daemon would.
class DelayingProxy
{
public:
    explicit DelayingProxy(quint16 upstream) : m_upstream(upstream)
    {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto* daemon = new QTcpSocket(client);
                QObject::connect(client, &QTcpSocket::readyRead, daemon,
                                 [client, daemon] { daemon->write(client->readAll()); });
                QObject::connect(daemon, &QTcpSocket::readyRead, client, [this, client, daemon] {
                    const QByteArray answer = daemon->readAll();
                    QTimer::singleShot(delayMs, client, [client, answer] { client->write(answer); });
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(daemon, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                daemon->connectToHost(QStringLiteral("127.0.0.1"), m_upstream);
                ++connections;
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    int delayMs = 0;
    int connections = 0;

private:
    quint16 m_upstream;
    QTcpServer m_server;
};

// The program's transceiver 0 at a known state: 'hz', USB, no split, receiving.
void prepareManager(Manager& manager, double hz)
{
    manager.setTranceivers(1);
    manager.setMox(0, false);
    // The state refuses VFO changes for a moment after it is made.
    ASSERT_TRUE(vtr::test::waitFor([&] {
        manager.setVfo(0, 0, hz);
        return manager.vfo(0, 0) == hz;
    }));
    manager.setMode(0, 4); // USB
    manager.setSplit(0, false);
}

// Frequency, mode, split and transmit set in the program reach the daemon; then transmit and split
// go off together. The dummy rig keeps its split while it transmits, so receive must go first for
// the split written after it to hold.
void programReachesDaemon(Manager& manager, quint16 port)
{
    manager.setVfo(0, 0, 7074000);
    manager.setMode(0, 3); // LSB
    manager.setSplit(0, true);
    RpxManager::instance()->trxState()->setTxEnable(0, true);
    manager.setMox(0, true);
    ASSERT_TRUE(manager.mox(0));
    QStringList seen;
    EXPECT_TRUE(vtr::test::waitFor([&] {
        seen = rigctl(port, {"f", "m", "s", "t"});
        return seen.size() == 6 && seen[0] == "7074000" && seen[1] == "LSB" && seen[3] == "1" && seen[5] == "1";
    }, 20000)) << seen.join(QLatin1Char(' ')).toStdString();
    manager.setMox(0, false);
    manager.setSplit(0, false);
    EXPECT_TRUE(vtr::test::waitFor([&] {
        seen = rigctl(port, {"s", "t"});
        return seen.size() == 3 && seen[0] == "0" && seen[2] == "0";
    }, 20000)) << seen.join(QLatin1Char(' ')).toStdString();
}

bool sawStatus(const QSignalSpy& status, uint receiver, const QString& text)
{
    for (const QVariantList& s : status)
        if (s == QVariantList{receiver, text})
            return true;
    return false;
}

} // namespace

TEST(Rigctld, ProgramAndDaemonFollowEachOtherAndAKilledDaemonIsNotConfigured)
{
    if (!haveHamlib())
        GTEST_SKIP() << "hamlib's rigctld and rigctl are not installed";

    const quint16 port = freeLoopbackPort();
    const ClosedPort silent; // rig 2: nothing listens there
    ASSERT_NE(port, 0);
    ASSERT_NE(silent.port, 0);
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = QStringLiteral("127.0.0.1:%1").arg(port);
    settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(silent.port);
    settings.save();

    QProcess daemon;
    ASSERT_TRUE(startDummyDaemon(daemon, port));

    Manager manager;
    const double startHz = 14075000.0;
    prepareManager(manager, startHz);

    OmniRigControl control;
    control.setManager(&manager);
    control.txChannels = true;
    QSignalSpy status(&control, &OmniRigControl::rigStatus);
    QSignalSpy notices(&manager, &DeviceManagerAbstract::statusNotice);
    control.setEnable(true);
    // Switching on waits for no daemon: both start "not configured" and rig 1 comes online.
    ASSERT_GE(status.count(), 2);
    EXPECT_EQ(status.at(0), (QVariantList{0u, QStringLiteral("not configured")}));
    EXPECT_EQ(status.at(1), (QVariantList{1u, QStringLiteral("not configured")}));
    ASSERT_TRUE(vtr::test::waitFor([&] { return sawStatus(status, 0, QStringLiteral("online")); }, 10000));
    ASSERT_TRUE(control.rig->ready());
    EXPECT_EQ(control.rig->worker->isParamWriteable(1, OmniRig_p::PM_TX), true);

    // The program's state at switch-on reaches the daemon.
    const QString startText = QString::number(qint64(startHz));
    QStringList read;
    EXPECT_TRUE(vtr::test::waitFor([&] {
        read = rigctl(port, {"f", "m"});
        return read.value(0) == startText && read.value(1) == QLatin1String("USB");
    }, 20000)) << read.join(QLatin1Char(' ')).toStdString();

    // Frequency, mode, split and transmit made in the program; transmit and split off together.
    programReachesDaemon(manager, port);
    // Two polls of the daemon later it still holds (the split write taken as done on "RPRT 0"
    // came back from the rig as split on).
    EXPECT_FALSE(vtr::test::waitFor([&] { return manager.split(0); }, 3 * vtr::omnirig::RigctldServer::pollMs));
    EXPECT_EQ(rigctl(port, {"s"}).value(0), QStringLiteral("0"));

    // A change made on the daemon reaches the manager.
    rigctl(port, {"F", "3573000", "M", "CW", "500"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return manager.vfo(0, 0) == 3573000.0 && manager.mode(0) == 5; }, 20000))
        << manager.vfo(0, 0) << " " << manager.mode(0);

    // The daemon dies: "not configured", and no event-loop turn waits for an exchange time-out.
    status.clear();
    daemon.kill();
    daemon.waitForFinished(5000);
    QElapsedTimer total, turn;
    total.start();
    qint64 longest = 0;
    const auto notConfigured = [&] { return sawStatus(status, 0, QStringLiteral("not configured")); };
    while (!notConfigured() && total.elapsed() < 20000) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = qMax(longest, turn.elapsed());
    }
    EXPECT_TRUE(notConfigured());
    // No turn waits for the exchange time-out.
    EXPECT_LT(longest, vtr::omnirig::RigctldRig::exchangeTimeoutMs / 2);

    // The operator is told once that the rig is lost (the status bar shows the manager's
    // notices), and again when a daemon answers there again.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_TRUE(notices.at(0).at(0).toString().contains(QLatin1String("lost"))) << notices.at(0).at(0).toString().toStdString();
    QProcess again;
    ASSERT_TRUE(startDummyDaemon(again, port));
    ASSERT_TRUE(vtr::test::waitFor([&] { return notices.count() >= 2; }, 20000));
    EXPECT_EQ(notices.count(), 2);
    EXPECT_TRUE(notices.at(1).at(0).toString().contains(QLatin1String("back"))) << notices.at(1).at(0).toString().toStdString();
    control.setEnable(false);
    EXPECT_EQ(notices.count(), 2);
    again.kill();
    again.waitForFinished(5000);
}

TEST(Rigctld, TheRigAsFoundIsReadWithoutEventsAndItsLaterChangesRaiseThem)
{
    if (!haveHamlib())
        GTEST_SKIP() << "hamlib's rigctld and rigctl are not installed";

    const quint16 port = freeLoopbackPort();
    const ClosedPort silent;
    ASSERT_NE(port, 0);
    QProcess daemon;
    ASSERT_TRUE(startDummyDaemon(daemon, port));
    rigctl(port, {"F", "21074000", "M", "FM", "15000"});

    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = QStringLiteral("127.0.0.1:%1").arg(port);
    settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(silent.port);
    vtr::omnirig::RigctldServer server(settings);
    QSignalSpy params(&server, &vtr::omnirig::Server::paramsChange);
    auto* rig = static_cast<vtr::omnirig::RigctldRig*>(server.rig1());
    // Online and its first refresh done: the rig's state is there to read, and nothing was raised
    // that a program would take for a change made on the rig.
    ASSERT_TRUE(vtr::test::waitFor([&] { return rig->status() == vtr::omnirig::ST_ONLINE && !rig->busy(); }, 10000));
    EXPECT_EQ(rig->freq(), 21074000);
    EXPECT_EQ(rig->mode(), vtr::omnirig::PM_FM);
    EXPECT_EQ(params.count(), 0);

    rigctl(port, {"F", "7074000"});
    ASSERT_TRUE(vtr::test::waitFor([&] {
        for (const QVariantList& p : params)
            if (p.at(0).toInt() == 1 && (p.at(1).toInt() & vtr::omnirig::PM_FREQ))
                return true;
        return false;
    }, 10000));
    EXPECT_EQ(rig->freq(), 7074000);
}

TEST(Rigctld, ASilentDaemonIsDroppedAfterOneExchangeTimeOutAndTriedAgain)
{
    // Accepts connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) {
            ++connections;
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());

    QElapsedTimer t;
    t.start();
    vtr::omnirig::RigctldServer server(settings); // its first poll starts here
    server.poll();
    server.poll(); // the last one still runs: nothing new starts
    // Nothing waited for the daemon.
    EXPECT_LT(t.elapsed(), vtr::omnirig::RigctldRig::exchangeTimeoutMs);
    ASSERT_TRUE(vtr::test::waitFor([&] { return connections == 2; }));
    // While an exchange waits, polls start nothing new.
    server.poll();
    EXPECT_FALSE(vtr::test::waitFor([&] { return connections > 2; }, vtr::omnirig::RigctldRig::exchangeTimeoutMs / 4));
    // Once an exchange passed its time-out the rig is dropped and the next poll connects again.
    EXPECT_TRUE(vtr::test::waitFor([&] { return connections >= 4; },
                                   10 * vtr::omnirig::RigctldRig::exchangeTimeoutMs));
    EXPECT_EQ(server.rig1()->status(), vtr::omnirig::ST_NOTCONFIGURED);
    EXPECT_EQ(server.rig2()->status(), vtr::omnirig::ST_NOTCONFIGURED);
    EXPECT_FALSE(server.rig1()->isParamWriteable(-1));
    server.rig1()->setFreq(7000000); // nothing to write to
    EXPECT_EQ(server.rig1()->freq(), 0);
}

TEST(Rigctld, AnOversizedAnswerDropsTheDaemon)
{
    // Answers the first command with far more than an answer may hold, its "RPRT" well within the
    // exchange time-out; counts the commands that come after it.
    QTcpServer chatty;
    ASSERT_TRUE(chatty.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    int closed = 0;
    int later = 0;
    QObject::connect(&chatty, &QTcpServer::newConnection, &chatty, [&] {
        while (QTcpSocket* s = chatty.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, [&closed, s] {
                ++closed;
                s->deleteLater();
            });
            QObject::connect(s, &QTcpSocket::readyRead, s, [&later, s] {
                while (s->canReadLine()) {
                    const QByteArray command = s->readLine().trimmed();
                    if (command != "+\\dump_caps") {
                        ++later;
                        s->write(command + "\nRPRT 0\n");
                        continue;
                    }
                    s->write(command + '\n');
                    const QByteArray line(1000, 'x');
                    for (int i = 0; i < 2 * vtr::omnirig::RigctldRig::maxAnswerBytes / 1000; ++i)
                        s->write(line + '\n');
                    QTimer::singleShot(200, s, [s] { s->write("RPRT 0\n"); });
                }
            });
        }
    });
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(chatty.serverPort());
    vtr::omnirig::RigctldServer server(settings);
    EXPECT_TRUE(vtr::test::waitFor([&] { return closed >= 2; }, 10000));
    EXPECT_EQ(later, 0);
    EXPECT_EQ(server.rig1()->status(), vtr::omnirig::ST_NOTCONFIGURED);
}

TEST(Rigctld, ARigThatAnswersSlowlyComesOnlineAndFollowsBothWays)
{
    if (!haveHamlib())
        GTEST_SKIP() << "hamlib's rigctld and rigctl are not installed";

    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    QProcess daemon;
    ASSERT_TRUE(startDummyDaemon(daemon, port));
    DelayingProxy proxy(port);
    proxy.delayMs = 100;
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    const ClosedPort secondRig;
    ASSERT_NE(secondRig.port, 0);
    settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(secondRig.port);
    settings.save();

    Manager manager;
    prepareManager(manager, 14074000.0);
    OmniRigControl control;
    control.setManager(&manager);
    control.txChannels = true;
    QSignalSpy status(&control, &OmniRigControl::rigStatus);
    control.setEnable(true);

    // Online within a bounded wait; no event-loop turn waits for one of the daemon's answers.
    QElapsedTimer total, turn;
    total.start();
    qint64 longest = 0;
    while (!sawStatus(status, 0, QStringLiteral("online")) && total.elapsed() < 10000) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = qMax(longest, turn.elapsed());
    }
    ASSERT_TRUE(sawStatus(status, 0, QStringLiteral("online")));
    EXPECT_LT(longest, proxy.delayMs) << "longest event-loop turn " << longest << " ms";
    std::cout << "longest event-loop turn while connecting: " << longest << " ms\n";
    EXPECT_TRUE(vtr::test::waitFor([&] { return rigctl(port, {"f"}).value(0) == "14074000"; }, 10000));

    // The program to the rig.
    programReachesDaemon(manager, port);

    // The rig to the program.
    rigctl(port, {"F", "3573000", "M", "CW", "500"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return manager.vfo(0, 0) == 3573000.0 && manager.mode(0) == 5; }, 10000))
        << manager.vfo(0, 0) << " " << manager.mode(0);
    rigctl(port, {"S", "1", "VFOB"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return manager.split(0); }, 10000));
    rigctl(port, {"T", "1"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return manager.mox(0); }, 10000));
    rigctl(port, {"T", "0"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return !manager.mox(0); }, 10000));
    rigctl(port, {"S", "0", "VFOA"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return !manager.split(0); }, 10000));

    // Three seconds an answer: one exchange passes its time-out and the rig is dropped.
    status.clear();
    proxy.delayMs = 3000;
    EXPECT_TRUE(vtr::test::waitFor([&] { return sawStatus(status, 0, QStringLiteral("not configured")); }, 10000));
    // Back to a tenth of a second: it comes back.
    proxy.delayMs = 100;
    EXPECT_TRUE(vtr::test::waitFor([&] { return sawStatus(status, 0, QStringLiteral("online")); }, 10000));
    manager.setVfo(0, 0, 10136000);
    EXPECT_TRUE(vtr::test::waitFor([&] { return rigctl(port, {"f"}).value(0) == "10136000"; }, 10000));
    control.setEnable(false);
}

TEST(Rigctld, TheDialogIsAFormOfTheTwoAddresses)
{
    const ClosedPort closed;
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(closed.port);
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = settings.rig2 = nowhere;
    vtr::omnirig::RigctldServer server(settings);
    QSignalSpy visible(&server, &vtr::omnirig::Server::visibleChange);

    server.setDialogVisible(true);
    ASSERT_TRUE(server.dialogVisible());
    EXPECT_EQ(visible.count(), 1);
    auto* rig1 = server.dialog()->findChild<QLineEdit*>(QStringLiteral("rig1"));
    auto* rig2 = server.dialog()->findChild<QLineEdit*>(QStringLiteral("rig2"));
    ASSERT_TRUE(rig1 && rig2);
    EXPECT_EQ(rig1->text(), nowhere);

    rig1->setText(QStringLiteral("127.0.0.1:4600"));
    rig2->setText(QStringLiteral(" 127.0.0.1:4601 "));
    server.dialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(server.dialogVisible());
    EXPECT_EQ(visible.count(), 2);
    const vtr::omnirig::RigctldSettings stored = vtr::omnirig::RigctldSettings::load();
    EXPECT_EQ(stored.rig1, QStringLiteral("127.0.0.1:4600"));
    EXPECT_EQ(stored.rig2, QStringLiteral("127.0.0.1:4601"));

    server.setDialogVisible(true);
    server.dialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(server.dialogVisible());
    EXPECT_EQ(visible.count(), 4);
    EXPECT_EQ(vtr::omnirig::RigctldSettings::load().rig1, QStringLiteral("127.0.0.1:4600"));
}

// The stand-in's own file with a value Qt cannot read safely (a polygon declaring 2^31 - 1 points):
// read and written without it, the addresses beside it kept.
TEST(Rigctld, ACorruptValueInItsFileIsLeftOut)
{
    const QString path = vtr::omnirig::RigctldSettings::file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[rigctld]\nbad=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\nrig1=127.0.0.1:4601\n");
    file.close();
    vtr::omnirig::RigctldSettings settings = vtr::omnirig::RigctldSettings::load();
    EXPECT_EQ(settings.rig1, QStringLiteral("127.0.0.1:4601"));
    settings.rig2 = QStringLiteral("127.0.0.1:4602");
    settings.save();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("bad="));
    EXPECT_EQ(vtr::omnirig::RigctldSettings::load().rig2, QStringLiteral("127.0.0.1:4602"));
    QFile::remove(path);
}
