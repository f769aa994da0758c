#include "RpxTestPeer.h"

#include "RpxTrxState.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using rpxtest::Peer;

namespace {

// Clients stream and leave while the GUI thread and a device thread change the shared state: the
// state's signals reach commands whose client the server thread is deleting.
TEST(RpxServerThreads, ClientsLeaveWhileTheStateChanges)
{
    RpxManager* manager = RpxManager::instance();
    Korvane::RpxTrxState* state = manager->trxState();
    state->setTrxCount(1);
    state->setSampleRate(48000.0);
    IqServer::instance()->setReceiverCount(2);
    manager->onEnable(true, 0);
    ASSERT_TRUE(manager->isServerRunning());
    const quint16 port = manager->serverPort();

    std::atomic<bool> stop{false};
    // The radio's side: blocks at its own pace, meter readings and S-meter updates.
    struct Device
    {
        std::atomic<bool>& stop;
        std::thread thread;
        ~Device()
        {
            stop = true;
            thread.join();
        }
    } device{stop, std::thread([&] {
        std::vector<Korvane::RpxControlItem::Frame> block(512, Korvane::RpxControlItem::Frame{0.1, 0.2});
        for (int i = 0; !stop.load() && i < 1000000; ++i) {
            IqServer::instance()->writeIq(uint(i & 1), block.data(), 512);
            AudioServer::instance()->writeRxAudio(0, block.data(), 512);
            state->setTxPower(float(i % 100));
            state->setTxSwr(1.0f + float(i % 3));
            state->setSmeter(0, 0, -float(i % 120));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    })};

    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < 3; ++i) {
            peers.push_back(std::make_unique<Peer>());
            ASSERT_TRUE(peers.back()->open(port, QString(), 30000));
            rpxtest::withItem(*peers.back(), [](Korvane::RpxControlItem& item) {
                item.ownState()->setIqStart(0, true);
                item.ownState()->setIqStart(1, true);
                item.ownState()->setAudioStart(0, true);
            });
        }
        for (int i = 0; i < 20; ++i) {
            state->setAppFocus(i % 2 == 0);
            if (i % 5 == 0)
                state->setSampleRate(i % 10 ? 48000.0 : 96000.0);
            state->setTrxCount(i % 3 ? 2 : 1);
            if (i == 10)
                peers[std::size_t(round % 3)]->socket.close();
            vtr::test::waitFor([] { return false; }, 5);
        }
        peers.clear(); // the rest leave as the state keeps changing
        for (int i = 0; i < 10; ++i) {
            state->setReceiveOnly(i % 2 == 0);
            state->setAppFocus(i % 2 == 1);
        }
        EXPECT_TRUE(vtr::test::waitFor([] { return !IqServer::instance()->hasClients(); }, 30000));
    }
    manager->onEnable(false, 0);
    state->setTrxCount(1);
    state->setReceiveOnly(false);
    state->setAppFocus(false);
    IqServer::instance()->setReceiverCount(1);
}

} // namespace
