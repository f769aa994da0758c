#include "LinkPorts.h"
#include "SimRadio.h"
#include "TestEnv.h"
#include "UdpCmd2.h"

#include <QProcess>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

TEST(SimRadioToolTest, ServesOnTheAddressAndPortGiven)
{
    QProcess tool;
    tool.start(QStringLiteral(VTR_SIMRADIO_PATH),
               {QStringLiteral("--address"), kTool.toString(), QStringLiteral("--port"),
                QString::number(kPortTool)});
    ASSERT_TRUE(tool.waitForStarted(5000));
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    EXPECT_TRUE(tool.readAllStandardOutput().contains("listening on 127.0.0.13:27440"));

    UdpCmd2 cmd;
    ASSERT_TRUE(cmd.open(kPortTool, kTool));
    char info[32] = {};
    EXPECT_TRUE(cmd.readInfo(info));
    cmd.close();

    tool.kill();
    tool.waitForFinished(5000);
}

// The record keeps the newest datagrams only, oldest first.
TEST(SimRadioToolTest, RecordKeepsTheNewestDatagrams)
{
    vtr::sim::SimRadio radio;
    ASSERT_TRUE(radio.start(kRadioA, kPortRecord));
    radio.setRecordLimit(3);
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(kForeign, 0));
    auto sendNumbered = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            sender.writeDatagram(QByteArray(1, char(n)), kRadioA, kPortRecord);
    };
    auto recorded = [&] {
        QByteArray numbers;
        for (const vtr::sim::Received& r : radio.received())
            numbers += r.data;
        return numbers;
    };

    sendNumbered(1, 5);
    ASSERT_TRUE(vtr::test::waitFor([&] { return recorded().endsWith(char(5)); }));
    EXPECT_EQ(recorded(), QByteArray("\3\4\5", 3));

    radio.setRecordLimit(2); // a lower limit drops the oldest at once
    EXPECT_EQ(recorded(), QByteArray("\4\5", 2));

    radio.setRecordLimit(0); // records nothing more
    EXPECT_TRUE(recorded().isEmpty());
    // A discovery request, handled once its answer is back.
    sender.writeDatagram(QByteArray::fromHex("32ff001a" "000000000000000000000000000000000000" "cce6"),
                         kRadioA, kPortRecord);
    ASSERT_TRUE(vtr::test::waitFor([&] { return sender.hasPendingDatagrams(); }));
    EXPECT_TRUE(recorded().isEmpty());
    radio.setRecordLimit(4);
    sendNumbered(7, 8);
    ASSERT_TRUE(vtr::test::waitFor([&] { return recorded().endsWith(char(8)); }));
    EXPECT_EQ(recorded(), QByteArray("\7\10", 2));
}

// A radio holds its address and ports alone: a second radio there (or any socket on the stream
// port) is refused with the reason, while the program's channel on the same port joins the first.
TEST(SimRadioToolTest, HoldsItsPortsAlone)
{
    vtr::sim::SimRadio first;
    ASSERT_TRUE(first.start(kTool, kPortHeld));
    vtr::sim::SimRadio second;
    EXPECT_FALSE(second.start(kTool, kPortHeld));
    EXPECT_EQ(second.bindError(), QStringLiteral("Address already in use"));
    UdpCmd2 cmd; // bound to the same port on any address
    ASSERT_TRUE(cmd.open(kPortHeld, kTool));
    char info[32] = {};
    EXPECT_TRUE(cmd.readInfo(info));
    cmd.close();

    struct Case
    {
        const char* name;
        quint16 port;
        const char* message;
    } cases[] = {
        {"the command port", kPortHeld, "cannot listen on 127.0.0.13:27448: Address already in use"},
        {"the stream port", kPortHeldStream, "cannot listen on 127.0.0.13:27451: Address already in use"},
    };
    QUdpSocket stream; // a socket that holds the second case's stream port
    ASSERT_TRUE(stream.bind(kTool, kPortHeldStream + 1, QAbstractSocket::DontShareAddress));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        tool.start(QStringLiteral(VTR_SIMRADIO_PATH),
                   {QStringLiteral("--address"), kTool.toString(), QStringLiteral("--port"), QString::number(c.port)});
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_TRUE(tool.readAllStandardError().contains(c.message));
    }
}

TEST(SimRadioToolTest, RefusesTheAddressTheProgramSendsFrom)
{
    for (const char* address : {"127.0.0.1", "::1", "nonsense"}) {
        QProcess tool;
        tool.start(QStringLiteral(VTR_SIMRADIO_PATH), {QStringLiteral("--address"), QLatin1String(address)});
        ASSERT_TRUE(tool.waitForFinished(5000)) << address;
        EXPECT_EQ(tool.exitCode(), 2) << address;
    }
}

} // namespace
