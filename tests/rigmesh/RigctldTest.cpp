// The program and a real rigctld (hamlib's dummy rig) follow each other through the control, the
// rig object and the rigctld back end of the rig-control server.
#include "Manager.h"
#include "OmniRig.h"
#include "OmniRigControl.h"
#include "RigctldServer.h"
#include "TestEnv.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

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

} // namespace

TEST(Rigctld, ProgramAndDaemonFollowEachOtherAndAKilledDaemonIsNotConfigured)
{
    if (QStandardPaths::findExecutable(QStringLiteral("rigctld")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty())
        GTEST_SKIP() << "hamlib's rigctld and rigctl are not installed";

    const quint16 port = freeLoopbackPort();
    const quint16 silent = freeLoopbackPort(); // rig 2: nothing listens there
    ASSERT_NE(port, 0);
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = QStringLiteral("127.0.0.1:%1").arg(port);
    settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(silent);
    settings.save();

    QProcess daemon;
    daemon.start(QStringLiteral("rigctld"),
                 {"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", QString::number(port)});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(vtr::test::waitFor([&] {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        return s.waitForConnected(100);
    }));

    Manager manager;
    manager.setTranceivers(1);
    manager.setMox(0, false);
    const double startHz = manager.vfo(0, 0) == 14074000.0 ? 14075000.0 : 14074000.0;
    // The state refuses VFO changes for a moment after it is made.
    ASSERT_TRUE(vtr::test::waitFor([&] {
        manager.setVfo(0, 0, startHz);
        return manager.vfo(0, 0) == startHz;
    }));
    manager.setMode(0, 4); // USB
    manager.setSplit(0, false);

    OmniRigControl control;
    control.setManager(&manager);
    control.txChannels = true;
    QSignalSpy status(&control, &OmniRigControl::rigStatus);
    control.setEnable(true);
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(0), (QVariantList{0u, QStringLiteral("online")}));
    EXPECT_EQ(status.at(1), (QVariantList{1u, QStringLiteral("not configured")}));
    ASSERT_TRUE(control.rig->ready());
    EXPECT_EQ(control.rig->worker->isParamWriteable(1, OmniRig_p::PM_TX), true);

    // The program's state at switch-on reaches the daemon.
    const QString startText = QString::number(qint64(startHz));
    EXPECT_TRUE(vtr::test::waitFor([&] { return rigctl(port, {"f", "m"}).value(0) == startText; }, 5000));
    EXPECT_EQ(rigctl(port, {"m"}).value(0), QStringLiteral("USB"));

    // Frequency, mode, split and transmit made in the program.
    manager.setVfo(0, 0, 7074000);
    manager.setMode(0, 3); // LSB
    manager.setSplit(0, true);
    manager.setMox(0, true);
    ASSERT_TRUE(manager.mox(0));
    QStringList seen;
    EXPECT_TRUE(vtr::test::waitFor([&] {
        seen = rigctl(port, {"f", "m", "s", "t"});
        return seen.size() == 6 && seen[0] == "7074000" && seen[1] == "LSB" && seen[3] == "1" && seen[5] == "1";
    }, 5000)) << seen.join(QLatin1Char(' ')).toStdString();
    // Transmit and split off together: the dummy rig keeps its split while it transmits, so
    // receive goes first; the split written after it holds, and the program's stays off.
    manager.setMox(0, false);
    manager.setSplit(0, false);
    EXPECT_TRUE(vtr::test::waitFor([&] {
        seen = rigctl(port, {"s", "t"});
        return seen.size() == 3 && seen[0] == "0" && seen[2] == "0";
    }, 5000)) << seen.join(QLatin1Char(' ')).toStdString();
    // Two polls of the daemon later it still holds (the split write taken as done on "RPRT 0"
    // came back from the rig as split on).
    EXPECT_FALSE(vtr::test::waitFor([&] { return manager.split(0); }, 3 * vtr::omnirig::RigctldServer::pollMs));
    EXPECT_EQ(rigctl(port, {"s"}).value(0), QStringLiteral("0"));

    // A change made on the daemon reaches the manager.
    rigctl(port, {"F", "3573000", "M", "CW", "500"});
    EXPECT_TRUE(vtr::test::waitFor([&] { return manager.vfo(0, 0) == 3573000.0 && manager.mode(0) == 5; }, 5000))
        << manager.vfo(0, 0) << " " << manager.mode(0);

    // The daemon dies: "not configured", and the event loop keeps turning (a turn waits one
    // time-out at most; a busy machine may stretch it, so the bound is ten of them).
    status.clear();
    daemon.kill();
    daemon.waitForFinished(5000);
    QElapsedTimer total, turn;
    total.start();
    qint64 longest = 0;
    const auto notConfigured = [&] {
        for (const QVariantList& s : status)
            if (s == QVariantList{0u, QStringLiteral("not configured")})
                return true;
        return false;
    };
    while (!notConfigured() && total.elapsed() < 20000) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = qMax(longest, turn.elapsed());
    }
    EXPECT_TRUE(notConfigured());
    EXPECT_LT(longest, 10 * vtr::omnirig::RigctldServer::timeoutMs);
    turn.start();
    control.rig->poll(); // the refused connection ends it
    EXPECT_LT(turn.elapsed(), 10 * vtr::omnirig::RigctldServer::timeoutMs);
    control.setEnable(false);
}

TEST(Rigctld, SilentDaemonsHoldAPollUpForOneTimeOutAtMost)
{
    // Accepts connections and never answers.
    // Two daemons that accept connections and never answer.
    QTcpServer silent[2];
    int connections[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(silent[i].listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QObject::connect(&silent[i], &QTcpServer::newConnection, [&, i] {
            while (QTcpSocket* s = silent[i].nextPendingConnection()) {
                ++connections[i];
                s->deleteLater();
            }
        });
    }
    vtr::omnirig::RigctldSettings settings;
    settings.rig1 = QStringLiteral("127.0.0.1:%1").arg(silent[0].serverPort());
    settings.rig2 = QStringLiteral("127.0.0.1:%1").arg(silent[1].serverPort());

    // Each poll ends (a busy machine may stretch its one time-out, so the bound is ten of them).
    QElapsedTimer t;
    t.start();
    vtr::omnirig::RigctldServer server(settings); // its first poll runs here
    EXPECT_LT(t.elapsed(), 10 * vtr::omnirig::RigctldServer::timeoutMs);
    for (int i = 0; i < 3; ++i) {
        t.start();
        server.poll();
        EXPECT_LT(t.elapsed(), 10 * vtr::omnirig::RigctldServer::timeoutMs);
    }
    // One time-out per poll, shared: rig 1 spends it all waiting, so rig 2 is never tried. A
    // time-out of each rig's own would have connected rig 2 at every poll too.
    ASSERT_TRUE(vtr::test::waitFor([&] { return connections[0] >= 4; }, 10000)) << connections[0];
    EXPECT_EQ(connections[1], 0);
    EXPECT_EQ(server.rig1()->status(), vtr::omnirig::ST_NOTCONFIGURED);
    EXPECT_EQ(server.rig2()->status(), vtr::omnirig::ST_NOTCONFIGURED);
    EXPECT_FALSE(server.rig1()->isParamWriteable(-1));
    server.rig1()->setFreq(7000000); // nothing to write to: returns at once
    EXPECT_EQ(server.rig1()->freq(), 0);
}

TEST(Rigctld, TheDialogIsAFormOfTheTwoAddresses)
{
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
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
