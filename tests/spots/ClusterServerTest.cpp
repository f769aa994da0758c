// The cluster thread following the settings page: adding while Enable is off, Enable on, removal.
#include "ClusterServer.h"
#include "ConnectStatusWidget.h"
#include "QStringPrinter.h"
#include "ScriptedPrompts.h"
#include "SpotServer.h"
#include "SpotSettings.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

namespace {

// A node on 127.0.0.1 that asks every connection for its login and records what it sends.
struct Node
{
    QTcpServer server;
    std::vector<QTcpSocket*> clients;
    std::vector<QByteArray> received;
    std::vector<bool> closed;

    Node()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                const size_t i = clients.size();
                clients.push_back(s);
                received.emplace_back();
                closed.push_back(false);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, i] { received[i] += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, i] { closed[i] = true; });
                s->write("login: ");
            }
        });
    }
};

struct PageControls
{
    SpotSettings* page = SpotServer::instance().settings();
    QLineEdit* address = page->findChild<QLineEdit*>(QStringLiteral("leAddress"));
    QLineEdit* callsign = page->findChild<QLineEdit*>(QStringLiteral("leCallsing"));
    QPushButton* add = page->findChild<QPushButton*>(QStringLiteral("pbAdd"));
    QTableWidget* table = page->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QCheckBox* enable = page->findChild<QCheckBox*>(QStringLiteral("chbEnable"));

    int row(const QString& name) const
    {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    QString status(const QString& name) const
    {
        const int r = row(name);
        auto* w = r < 0 ? nullptr : qobject_cast<ConnectStatusWidget*>(table->cellWidget(r, 0));
        return w ? w->statusText() : QString();
    }
    void addServer(const QString& name, const QString& call)
    {
        callsign->setText(call);
        address->setText(name);
        add->click();
    }
    void remove(const QString& name)
    {
        table->setCurrentCell(row(name), 0);
        scriptedPrompts().answer(QMessageBox::Yes);
        QTest::keyClick(table, Qt::Key_Delete);
    }
};

} // namespace

TEST(ClusterThread, FollowsThePageFromAddingToRemoval)
{
    Node node;
    ASSERT_TRUE(node.server.isListening());
    ClusterServer::instance();
    PageControls p;
    ASSERT_FALSE(p.enable->isChecked());

    // The same node under two spellings of its port, with a callsign each.
    const QString first = QStringLiteral("127.0.0.1:%1").arg(node.server.serverPort());
    const QString second = QStringLiteral("127.0.0.1:0%1").arg(node.server.serverPort());
    p.addServer(first, QStringLiteral("n1aaa"));
    p.addServer(second, QStringLiteral("n2bbb"));
    EXPECT_TRUE(waitFor([&] {
        return p.status(first) == QLatin1String("disconnect") && p.status(second) == QLatin1String("disconnect");
    }, 10000)) << p.status(first).toStdString() << " " << p.status(second).toStdString();
    // Listed while Enable is off: the node sees no connection (none opened and dropped again).
    waitFor([] { return false; }, 500);
    EXPECT_EQ(node.clients.size(), 0u);

    p.enable->setChecked(true);
    ASSERT_TRUE(waitFor([&] {
        return p.status(first) == QLatin1String("authorization")
               && p.status(second) == QLatin1String("authorization");
    }, 20000));
    // Started in list order: the node's first connection logs in as the first server's callsign.
    ASSERT_GE(node.clients.size(), 2u);
    const size_t base = node.clients.size() - 2;
    // The status changes when the client answers the prompt; its callsign line may still be on the way.
    EXPECT_TRUE(waitFor([&] { return node.received[base].endsWith('\n') && node.received[base + 1].endsWith('\n'); },
                        10000));
    EXPECT_TRUE(node.received[base].endsWith("N1AAA\n")) << node.received[base].toStdString();
    EXPECT_TRUE(node.received[base + 1].endsWith("N2BBB\n")) << node.received[base + 1].toStdString();

    // Enable on once more leaves the running connections alone.
    emit p.page->allConnect();
    waitFor([] { return false; }, 1200);
    EXPECT_EQ(node.clients.size(), base + 2);
    EXPECT_FALSE(node.closed[base]);

    p.remove(second);
    EXPECT_EQ(p.row(second), -1);
    EXPECT_TRUE(waitFor([&] { return bool(node.closed[base + 1]); }, 10000));
    EXPECT_FALSE(node.closed[base]);

    p.enable->setChecked(false);
    EXPECT_TRUE(waitFor([&] { return bool(node.closed[base]) && p.status(first) == QLatin1String("disconnect"); },
                        10000));

    // On again restarts the stopped connection; removing it ends it.
    const size_t before = node.clients.size();
    p.enable->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return p.status(first) == QLatin1String("authorization"); }, 20000));
    ASSERT_EQ(node.clients.size(), before + 1);
    EXPECT_TRUE(node.received[before].endsWith("N1AAA\n"));
    p.remove(first);
    EXPECT_EQ(p.row(first), -1);
    EXPECT_TRUE(waitFor([&] { return bool(node.closed[before]); }, 10000));
    p.enable->setChecked(false);
}

// Every device change reads the settings again: the stored server stays one row with one
// login, and a changed callsign replaces the connection instead of adding one.
TEST(ClusterThread, ReadingTheSettingsAgainReplacesTheServers)
{
    Node node;
    ASSERT_TRUE(node.server.isListening());
    ClusterServer::instance();
    PageControls p;
    const QString name = QStringLiteral("127.0.0.1:%1").arg(node.server.serverPort());
    QSettings s(vtr::test::freshDir(QStringLiteral("reread")) + QStringLiteral("/options.ini"), QSettings::IniFormat);
    s.setValue("callsign", QByteArray("n1aaa"));
    s.setValue("servers", 1);
    s.setValue("server0", name.toUtf8());
    s.setValue("enable", true);
    // Connections the node saw log in as 'call', and those of them still open.
    auto logins = [&](const char* call) {
        int n = 0;
        for (const QByteArray& r : node.received)
            n += r.contains(call);
        return n;
    };
    auto open = [&] { return int(std::count(node.closed.begin(), node.closed.end(), false)); };

    for (int read = 0; read < 3; ++read)
        p.page->readSettings(&s);
    EXPECT_TRUE(waitFor([&] { return p.status(name) == QLatin1String("authorization"); }, 20000));
    waitFor([] { return false; }, 1500); // time for a second connection to appear
    EXPECT_EQ(p.table->rowCount(), 1);
    EXPECT_EQ(logins("N1AAA\n"), 1);
    EXPECT_EQ(open(), 1);

    s.setValue("callsign", QByteArray("n2bbb"));
    p.page->readSettings(&s);
    EXPECT_TRUE(waitFor([&] { return logins("N2BBB\n") == 1 && open() == 1; }, 20000)) << open();
    EXPECT_EQ(logins("N1AAA\n"), 1);
    EXPECT_EQ(p.table->rowCount(), 1);

    p.remove(name);
    EXPECT_TRUE(waitFor([&] { return open() == 0; }, 10000));
    p.enable->setChecked(false);
}
