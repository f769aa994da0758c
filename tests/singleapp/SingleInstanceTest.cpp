/*
 * Plays holder and latecomer inside one process, each test in a fresh directory. The object that
 * gets false from isRunning() is the holder for its identifier and directory; later ones get true
 * and may hand it text, which comes out of its messageReceived signal. The holder only receives
 * while its event loop runs, so senders work on a second thread while the test thread waits.
 */
#include "SingleInstance.h"
#include "TestEnv.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using vtr::SingleInstance;

TEST(SingleInstance, FirstTakesTheLockAndLaterOnesReachIt)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("lock"));
    SingleInstance first(QStringLiteral("app"), dir);
    QSignalSpy received(&first, &SingleInstance::messageReceived);
    EXPECT_FALSE(first.isRunning());
    EXPECT_FALSE(first.isRunning()) << "the answer is kept";

    {
        SingleInstance second(QStringLiteral("app"), dir);
        EXPECT_TRUE(second.isRunning());
        SingleInstance other(QStringLiteral("other-app"), dir);
        EXPECT_FALSE(other.isRunning()) << "another identifier is another program";

        // sendMessage blocks until the answer, so it runs on a thread of its own while this
        // thread runs the first instance's event loop.
        const QString text = QStringLiteral("activate ÄÖÜ ✓");
        bool sent = false;
        std::thread sender([&] {
            SingleInstance late(QStringLiteral("app"), dir);
            sent = late.isRunning() && late.sendMessage(text, 5000);
        });
        ASSERT_TRUE(vtr::test::waitFor([&] { return received.count() == 1; }));
        // Join before reading sent: it is a plain bool written by the other thread, and the join
        // makes that write visible here.
        sender.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(received.takeFirst().at(0).toString(), text);
    }
}

TEST(SingleInstance, LeftoverSocketFileIsReplacedByTheNewHolder)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("leftover"));
    {
        // The probe only supplies the socket path. A plain file is put there, so the holder below
        // finds the name occupied and still has to be reachable.
        SingleInstance probe(QStringLiteral("app"), dir);
        QFile stale(probe.socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance holder(QStringLiteral("app"), dir);
    ASSERT_FALSE(holder.isRunning());
    QSignalSpy received(&holder, &SingleInstance::messageReceived);
    bool sent = false;
    std::thread sender([&] {
        SingleInstance late(QStringLiteral("app"), dir);
        sent = late.isRunning() && late.sendMessage(QStringLiteral("hello"), 5000);
    });
    ASSERT_TRUE(vtr::test::waitFor([&] { return received.count() == 1; }));
    sender.join();
    EXPECT_TRUE(sent);
}

TEST(SingleInstance, LockIsReleasedWithItsHolder)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("release"));
    auto first = std::make_unique<SingleInstance>(QStringLiteral("app"), dir);
    ASSERT_FALSE(first->isRunning());
    // Destroyed before the next object is made, so the lock must go with the object and not with
    // the process.
    first.reset();
    SingleInstance next(QStringLiteral("app"), dir);
    EXPECT_FALSE(next.isRunning());
}

// A peer that announces an oversized message is dropped without a signal.
TEST(SingleInstance, OversizedMessageIsRefused)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("oversize"));
    SingleInstance holder(QStringLiteral("app"), dir);
    ASSERT_FALSE(holder.isRunning());
    QSignalSpy received(&holder, &SingleInstance::messageReceived);

    QLocalSocket peer;
    peer.connectToServer(holder.socketPath());
    ASSERT_TRUE(vtr::test::waitFor([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(64, 'x'));
    peer.flush();
    // The test never closes the peer itself, so this state can only come from the holder's side.
    EXPECT_TRUE(vtr::test::waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.count(), 0);
}
