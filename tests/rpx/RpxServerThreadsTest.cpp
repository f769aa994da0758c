/*
 * Stress tests for the server thread: clients connect, stream and drop while the calling thread
 * and, in the first test, a device thread keep changing the shared state. The manager, its state
 * and the stream servers are process-wide, so each test sets the values it relies on, enables the
 * server, opens peers on the port it reports and disables it at the end. The first test has to
 * survive and see its clients go; the second compares the number of state signals with the texts a
 * remaining client received.
 */
#include "RpxTestPeer.h"

#include "RpxTrxState.h"
#include "StreamServers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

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
    // Two receivers, because every peer starts IQ on 0 and 1 and the device thread writes to both.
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
        // Joining here also covers a failed ASSERT, which returns from the test early: destroying
        // a std::thread that is still joinable would terminate the process. The flag must be set
        // first, or join() would wait for the loop's own limit.
        ~Device()
        {
            stop = true;
            thread.join();
        }
    } device{stop, std::thread([&] {
        std::vector<Korvane::RpxControlItem::Frame> block(512, Korvane::RpxControlItem::Frame{0.1, 0.2});
        for (int i = 0; !stop.load() && i < 1000000; ++i) {
            // IQ blocks alternate between receivers 0 and 1, while audio goes to 0 on each pass.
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
            // The rate is set at i = 0, 5, 10 and 15 to 96000, 48000, 96000 and 48000, so each
            // round ends at 48000.
            if (i % 5 == 0)
                state->setSampleRate(i % 10 ? 48000.0 : 96000.0);
            state->setTrxCount(i % 3 ? 2 : 1);
            // One peer drops in the middle of the changes, with index 0, 1, 2 and then 0 again
            // over the four rounds.
            if (i == 10)
                peers[std::size_t(round % 3)]->socket.close();
            vtr::test::waitFor([] { return false; }, 5);
        }
        peers.clear(); // the rest leave as the state keeps changing
        for (int i = 0; i < 10; ++i) {
            state->setReceiveOnly(i % 2 == 0);
            state->setAppFocus(i % 2 == 1);
        }
        // No client may carry over into the next round, so wait for the server to let go of the
        // last one.
        EXPECT_TRUE(vtr::test::waitFor([] { return !IqServer::instance()->hasClients(); }, 30000));
    }
    manager->onEnable(false, 0);
    state->setTrxCount(1);
    state->setReceiveOnly(false);
    state->setAppFocus(false);
    IqServer::instance()->setReceiverCount(1);
}

// A client leaves while the GUI thread changes squelch, mute and volume values: the other client
// gets one text per change, and its last one carries the final value (texts read the state when
// they run, in the server thread).
TEST(RpxServerThreads, AClientLeavesWhileTheGuiChangesLevels)
{
    using S = Korvane::RpxTrxState;
    RpxManager* manager = RpxManager::instance();
    S* state = manager->trxState();
    state->setTrxCount(1);
    state->setVolume(0);
    state->setMute(false);
    state->setRxMute(0, false);
    state->setSqlEnable(0, false);
    state->setSqlLevel(0, -100);
    manager->onEnable(true, 0);
    ASSERT_TRUE(manager->isServerRunning());
    const quint16 port = manager->serverPort();

    Peer stays;
    ASSERT_TRUE(stays.open(port, QString(), 30000));
    ASSERT_TRUE(stays.sync());
    std::vector<std::unique_ptr<Peer>> leavers;
    for (int i = 0; i < 3; ++i) {
        leavers.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(leavers.back()->open(port, QString(), 30000));
    }
    // Texts received before the loop are left out; only those from this index on are matched with
    // the spies.
    const int from = stays.texts.size();
    QSignalSpy volume(state, &S::volumeChanged);
    QSignalSpy mute(state, &S::muteChanged);
    QSignalSpy rxMute(state, &S::rxMuteChanged);
    QSignalSpy sqlEnable(state, &S::sqlEnableChanged);
    QSignalSpy sqlLevel(state, &S::sqlLevelChanged);
    for (int i = 1; i <= 200; ++i) {
        // The volume differs from step to step and stays within -60 to 0: -2 at i = 1, -60 at 59,
        // -1 at 60 and -21 at 200.
        state->setVolume(-(i % 60) - 1);
        state->setMute(i % 2 == 1);
        state->setRxMute(0, i % 3 == 0);
        state->setSqlEnable(0, i % 2 == 0);
        state->setSqlLevel(0, -50 - i % 40);
        // Leavers go at i = 50, 100 and 150; at 200 the vector is already empty, hence the check.
        if (i % 50 == 0 && !leavers.empty()) {
            leavers.back()->socket.close();
            leavers.pop_back();
        }
        if (i % 10 == 0)
            vtr::test::waitFor([] { return false; }, 2);
    }
    leavers.clear();

    const struct
    {
        const char* prefix;
        int changes;
        QString last;
    } keys[] = {
        {"volume:", volume.count(), QStringLiteral("volume:%1;").arg(state->volume())},
        {"mute:", mute.count(), QStringLiteral("mute:%1;").arg(state->mute() ? "true" : "false")},
        {"rx_mute:", rxMute.count(), QStringLiteral("rx_mute:0,%1;").arg(state->rxMute(0) ? "true" : "false")},
        {"sql_enable:", sqlEnable.count(), QStringLiteral("sql_enable:0,%1;").arg(state->sqlEnable(0) ? "true" : "false")},
        {"sql_level:", sqlLevel.count(), QStringLiteral("sql_level:0,%1;").arg(state->sqlLevel(0))},
    };
    // Matching at the start of the text keeps rx_mute: out of the mute: count.
    const auto since = [&](const char* prefix) {
        QStringList out;
        for (const QString& t : stays.textsSince(from))
            if (t.startsWith(QLatin1String(prefix)))
                out << t;
        return out;
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.prefix);
        EXPECT_GT(key.changes, 0);
        // Wait for at least the expected number, then sync() so that a surplus text can still
        // arrive and fail the exact comparison.
        EXPECT_TRUE(vtr::test::waitFor([&] { return since(key.prefix).size() >= key.changes; }, 30000));
        ASSERT_TRUE(stays.sync());
        const QStringList got = since(key.prefix);
        EXPECT_EQ(got.size(), key.changes);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.back(), key.last);
    }
    EXPECT_FALSE(stays.closed);
    manager->onEnable(false, 0);
    state->setTrxCount(1);
}

} // namespace
