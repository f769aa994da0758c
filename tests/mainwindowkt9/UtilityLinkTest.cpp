// The utility link against a real local server (socat) in a per-test temporary folder.
#include "KT9UtilityClient.h"

#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Gives each test its own folder and socket path, and one socat process as the peer. SetUp has to
// redirect TMPDIR before a client is made, or client and server would look for the socket in
// different places.
class UtilityLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = vtr::test::freshDir(QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.toLocal8Bit()); // the server name lives in the temporary folder
        socketPath = dir + QStringLiteral("/KT9Utility");
    }
    void TearDown() override
    {
        // A test that stopped early may leave socat running, so it is ended before the QProcess
        // member is destroyed.
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
        qputenv("TMPDIR", oldTmp);
    }
    // Returns once the socket file exists. A started process may not have bound its socket yet,
    // and a connection attempt made too early would fail.
    void listen(const QStringList& args)
    {
        server.start(QStringLiteral("socat"), args);
        ASSERT_TRUE(server.waitForStarted(5000));
        ASSERT_TRUE(vtr::test::waitFor([&] { return QFile::exists(socketPath); }, 5000));
    }

    QString dir;
    QString socketPath;
    QByteArray oldTmp;
    QProcess server;
};

} // namespace

TEST_F(UtilityLink, SwitchMessagesOncePerChange)
{
    // With -u socat copies one way only, from the socket to its standard output, where QProcess
    // collects what the client sent.
    listen({"-u", "UNIX-LISTEN:" + socketPath, "STDOUT"});
    KT9UtilityClient client;
    // The name connect is both a signal with a bool and a call without arguments, so qOverload has
    // to pick the signal.
    QSignalSpy up(&client, qOverload<bool>(&KT9UtilityClient::connect));
    client.connect();
    ASSERT_TRUE(vtr::test::waitFor([&] {
        return client.socket().state() == QLocalSocket::ConnectedState;
    }));
    EXPECT_TRUE(up.count() > 0 && up.last().at(0).toBool());

    client.setSpeaker(true);
    // The repeated true sends nothing, so the expected bytes hold one "2:1;" for the speaker and
    // one "0:1;" for the SDR sound.
    client.setSpeaker(true);
    client.setSoundSDR(false); // unchanged: nothing
    client.setSoundSDR(true);
    client.close();
    // Closing the client ends the stream and socat exits. Its output is complete only after that,
    // so it is read last.
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.readAllStandardOutput(), QByteArray("2:1;0:1;"));
}

TEST_F(UtilityLink, RetriesUntilTheServerListensAndKeepsALiveLink)
{
    KT9UtilityClient client;
    EXPECT_EQ(client.retryInterval(), 2000);
    QSignalSpy link(&client, qOverload<bool>(&KT9UtilityClient::connect));
    client.connect();
    // Nobody listens yet, so the first attempt must report false and leave a retry waiting.
    ASSERT_TRUE(vtr::test::waitFor([&] { return link.count() >= 1; }));
    EXPECT_FALSE(link.last().at(0).toBool());
    EXPECT_TRUE(client.retryPending());

    // Step the retries quickly: each one fails, reports false and leaves one retry pending.
    client.setRetryInterval(20);
    // Counting from here makes sure that two more attempts ran after the interval was shortened.
    const int before = link.count();
    ASSERT_TRUE(vtr::test::waitFor([&] { return link.count() >= before + 2; }));
    for (int i = 0; i < link.count(); ++i)
        EXPECT_FALSE(link.at(i).at(0).toBool());

    listen({"-u", "UNIX-LISTEN:" + socketPath, "STDOUT"});
    ASSERT_TRUE(vtr::test::waitFor([&] { return link.count() > 0 && link.last().at(0).toBool(); }));
    EXPECT_FALSE(client.retryPending());
    // A further attempt leaves the live link alone.
    client.connect();
    EXPECT_EQ(client.socket().state(), QLocalSocket::ConnectedState);
    client.setSpeaker(true);
    client.close();
    ASSERT_TRUE(server.waitForFinished(5000));
    // Without the fork option socat accepts one connection only, so the message arrives only if
    // the second connect() kept the first link.
    EXPECT_EQ(server.readAllStandardOutput(), QByteArray("2:1;"));
}

TEST_F(UtilityLink, ATalkativeUtilityLeavesOnlyTheNewestBytes)
{
    // One mebibyte of letters in which a shift by 4096 bytes moves the letter by 21 places (7 *
    // 4096 + 1, modulo 26). A tail taken one whole block too early would therefore not match.
    QByteArray data(1 << 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char('a' + (i * 7 + i / 4096) % 26);
    const QString file = dir + QStringLiteral("/big.bin");
    {
        // The inner scope closes the file, which flushes it before socat opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    listen({"-u", "OPEN:" + file, "UNIX-LISTEN:" + socketPath});
    KT9UtilityClient client;
    client.connect();
    ASSERT_TRUE(vtr::test::waitFor(
        [&] {
            // The server's exit alone is not enough, as the client may still have bytes to read.
            // Its own disconnect marks the end of the stream.
            return server.state() == QProcess::NotRunning
                   && client.socket().state() == QLocalSocket::UnconnectedState;
        },
        20000));
    EXPECT_EQ(client.parser().received(), data.right(Parser::receiveLimit));
    EXPECT_EQ(client.parser().received().size(), 4096);
}

TEST(Parser, MessagesAndAKeptTail)
{
    Parser p;
    QSignalSpy out(&p, &Parser::bytes);
    // Each setter emits one "number:value;" message at once. A false is sent too, even though the
    // value was never true before.
    p.setSoundSDR(true);
    p.setSoundPc(false);
    p.setSpeaker(true);
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out.at(0).at(0).toByteArray(), QByteArray("0:1;"));
    EXPECT_EQ(out.at(1).at(0).toByteArray(), QByteArray("1:0;"));
    EXPECT_EQ(out.at(2).at(0).toByteArray(), QByteArray("2:1;"));

    // 4000 + 200 bytes are 104 over the limit of 4096, so the oldest 104 go and 3896 of the x
    // bytes stay.
    p.addBytes(QByteArray(4000, 'x'));
    p.addBytes(QByteArray(200, 'y'));
    EXPECT_EQ(p.received(), QByteArray(3896, 'x') + QByteArray(200, 'y'));
}
