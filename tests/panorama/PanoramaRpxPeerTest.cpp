// The panorama and a WebSocket client of the RPX server on loopback: the client's "dds" moves the
// centre; a change made on the panorama reaches the client as "dds", "if" and "vfo" texts.
#include "PanoramaFixture.h"

#include "RpxTestPeer.h"

#include <gtest/gtest.h>

TEST_F(PanoramaTest, RpxClientTunesThePanoramaAndHearsItsChanges)
{
    RpxManager* server = RpxManager::instance();
    Korvane::RpxTrxState* state = server->trxState();
    state->setDdsFreq(0, 7000000.0);
    pan->setSampleRate(48000.0);
    pan->setCenterFreq(7000000.0, false);
    pan->updateFreq();
    server->onEnable(true, 0);
    ASSERT_TRUE(server->isServerRunning());
    {
        auto client = rpxtest::openPeer(server->serverPort(), int(state->trxCount()));

        client->socket.sendTextMessage(QStringLiteral("dds:0,7100000;"));
        EXPECT_TRUE(vtr::test::waitFor([&] { return pan->ddsPos == -71000000; }, 5000));

        const int from = client->texts.size();
        pan->setCenterFreq(7050000.0, false);
        pan->setFilterAFreq(1500.0, false);
        pan->updateFreq();
        EXPECT_TRUE(client->waitText(QStringLiteral("dds:0,7050000;"), from));
        EXPECT_TRUE(vtr::test::waitFor(
            [&] {
                return client->only({"if"}).contains(QStringLiteral("if:0,0,1500;")) &&
                       client->only({"vfo"}).contains(QStringLiteral("vfo:0,0,7051500;"));
            },
            5000))
            << client->textsSince(from).join(' ').toStdString();
        // Its own echo moves nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(pan->ddsPos, -70500000);
        EXPECT_EQ(pan->vfoA.pos, 15000);
    }
    server->onEnable(false, 0);
}
