// The stream core under concurrent use, without Qt objects: also run under ThreadSanitizer.
// Rates with small factors keep the filter designs cheap under the sanitizer.
#include "BasicClientSets.h"
#include "StreamHubs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Frame = StreamClientCore::Frame;

// Counts announcements (the Qt layer raises signals there).
template <class Base>
class Counting : public Base
{
public:
    Counting(std::uint64_t index, WorkerPool* pool)
        : Base(index, pool)
    {
    }
    ~Counting() override { this->stop(); }

    static std::atomic<long> announced;

protected:
    void announce(int) override { announced.fetch_add(1, std::memory_order_relaxed); }
};

template <class Base>
std::atomic<long> Counting<Base>::announced{0};

using Iq = Counting<IqChannelCore>;
using Rx = Counting<AudioReceiverCore>;
using Tx = Counting<AudioTransmitterCore>;
using IqSet = BasicIqClientSet<Iq>;
using AudioSet = BasicAudioClientSet<Rx, Tx>;

std::vector<Frame> toneBlock(int n, double f)
{
    std::vector<Frame> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        v[std::size_t(k)] = {std::cos(2.0 * M_PI * f * k), std::sin(2.0 * M_PI * f * k)};
    return v;
}

} // namespace

TEST(StreamThreads, FeedersSetsRatesAndStopsOnARealPool)
{
    WorkerPool pool(2, 64);
    IqStreamHub<IqSet> iqHub;
    AudioStreamHub<AudioSet> audioHub;
    iqHub.setReceiverCount(2);
    audioHub.setSampleRate(96000.0);

    // One long-lived connection, so every round has someone to feed.
    IqSet steadyIq(&pool);
    steadyIq.setSampleRate(96000.0);
    steadyIq.create(2);
    steadyIq.client(0)->start();
    steadyIq.client(1)->start();
    iqHub.addClientSet(&steadyIq);
    AudioSet steadyAudio(&pool);
    steadyAudio.create(2);
    steadyAudio.receiver(0)->start();
    steadyAudio.transmitter(0)->start();
    audioHub.addClientSet(&steadyAudio);

    std::atomic<bool> feeding{true};
    constexpr int feederRounds = 1500;
    std::vector<std::thread> feeders;
    for (std::uint32_t rx = 0; rx < 2; ++rx) {
        feeders.emplace_back([&, rx] {
            const std::vector<Frame> block = toneBlock(256, 0.01 * (rx + 1));
            std::vector<Frame> tx(128);
            for (int n = 0; n < feederRounds; ++n) {
                iqHub.writeIq(rx, block.data(), 256);
                audioHub.writeRxAudio(rx, block.data(), 128);
                audioHub.isRxAudioActive(rx);
                audioHub.advanceTxClock(rx, 5.0f);
                audioHub.readTxAudio(rx, tx.data(), 128);
            }
            feeding.store(false);
        });
    }

    // Connections come and go, change rates and start and stop their clients.
    std::thread connections([&] {
        const std::vector<Frame> peerAudio = toneBlock(512, 0.02);
        for (int round = 0; feeding.load() && round < 60; ++round) {
            auto iq = std::make_unique<IqSet>(&pool);
            auto audio = std::make_unique<AudioSet>(&pool);
            iq->create(2);
            audio->create(2);
            iq->setSampleRate(round % 2 ? 96000.0 : 48000.0);
            iq->setClientRate(round % 3 ? 48000.0 : 96000.0);
            audio->setClientRate(round % 2 ? 24000.0 : 48000.0);
            iqHub.addClientSet(iq.get());
            audioHub.addClientSet(audio.get());
            for (std::size_t i = 0; i < 2; ++i) {
                iq->client(i)->start();
                audio->receiver(i)->start();
                audio->transmitter(i)->start();
            }
            audio->transmitter(0)->push(peerAudio.data(), 512);
            audioHub.requestTxAudio();
            steadyIq.setClientRate(round % 2 ? 48000.0 : 24000.0);
            steadyAudio.setClientRate(round % 2 ? 48000.0 : 24000.0);
            steadyAudio.transmitter(0)->push(peerAudio.data(), 512);
            if (round % 4 == 0)
                iq->client(1)->stop();
            iqHub.removeClientSet(iq.get());
            audioHub.removeClientSet(audio.get());
            iq->stopAll();
            audio->stopAll();
        }
    });

    // The device's rate changes now and then.
    std::thread device([&] {
        for (int n = 0; feeding.load() && n < 40; ++n) {
            audioHub.setSampleRate(n % 2 ? 96000.0 : 48000.0);
            steadyIq.setSampleRate(n % 2 ? 96000.0 : 192000.0);
            std::this_thread::yield();
        }
    });

    for (auto& t : feeders)
        t.join();
    connections.join();
    device.join();
    // On a busy machine the pool may not have run a conversion yet: the steady clients still
    // hold what was fed, so give the workers a bounded while to announce it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Iq::announced.load() + Rx::announced.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    iqHub.removeClientSet(&steadyIq);
    audioHub.removeClientSet(&steadyAudio);
    EXPECT_EQ(iqHub.setCount(), 0u);
    EXPECT_EQ(audioHub.setCount(), 0u);
    EXPECT_GT(Iq::announced.load() + Rx::announced.load(), 0);
}
