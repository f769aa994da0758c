#include "LinkPorts.h"
#include "UdpCmd2.h"

#include <QProcess>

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
