/*
 * Drives the line-out pump with a numbered source and checks what its sound card side and its wave
 * side hand back. Blocks go from the source into two rings, which readSC() and readWave() drain
 * independently, so the numbers show whether order was kept and which blocks were dropped. One
 * test lets two reader threads run against repeated opening, starting and stopping; the other
 * fills both rings with no reader and then counts exactly.
 */
#include "LineOutPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Numbered blocks: block k holds k at every sample.
struct Numbered
{
    // The callable captures this, and both tests declare the pump before the Numbered, which is
    // therefore destroyed first: the pump has to be stopped before a test ends.
    LineOutPump::Source source()
    {
        return [this](std::vector<float>& in, std::vector<float>& out, std::uint64_t inCh, std::uint64_t outCh) {
            // A wrong call is only noted here and checked by the test body later. Expected are no
            // input and 400 samples for two channels, that is 200 frames.
            if (!in.empty() || inCh != 0 || outCh != 2 || out.size() != 400)
                bad.store(true);
            // At the limit nothing is filled and next stays put: a limit of 30 gives blocks 0 to
            // 29 and leaves next at 30.
            if (next.load() >= limit.load())
                return false;
            std::fill(out.begin(), out.end(), static_cast<float>(next.fetch_add(1)));
            return true;
        };
    }
    std::atomic<int> next{0};
    std::atomic<int> limit{1 << 30};
    std::atomic<bool> bad{false};
};

} // namespace

TEST(LineOutPump, ReadersAcrossOpenCloseCycles)
{
    LineOutPump pump;
    Numbered numbered;
    pump.setSource(numbered.source());
    std::atomic<bool> done{false};
    std::atomic<long> scBlocks{0}, waveBlocks{0};
    std::atomic<bool> outOfOrder{false};

    // The sound card's thread and the writer's thread drain while the test opens and closes.
    std::thread card([&] {
        // 2048 is no multiple of 400, so these reads end in the middle of a block.
        std::vector<float> out(2048);
        while (!done.load()) {
            pump.readSC(out);
            ++scBlocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread writer([&] {
        std::vector<float> out(960);
        float last = -1.0f;
        while (!done.load()) {
            if (pump.readWave(out)) {
                ++waveBlocks;
                // Equal numbers are in order: a read of 960 samples takes blocks 0 and 1 and 160
                // samples of block 2, so the next read begins with 2 again. Dropped blocks only
                // make the numbers jump up.
                if (out.front() < last)
                    outOfOrder.store(true);
                last = out.back();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // The periods 2, 3 and 4 mix the states: cycle 3 has both outputs closed and ends with a stop,
    // so start() succeeds again in cycle 4.
    for (int cycle = 0; cycle < 40; ++cycle) {
        pump.setScOpen(cycle % 2 == 0);
        pump.setWaveOpen(cycle % 3 != 0);
        const bool wasRunning = pump.running();
        EXPECT_EQ(pump.start(), !wasRunning);
        EXPECT_FALSE(pump.start()) << "never a second pump";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (cycle % 4 == 3) {
            EXPECT_TRUE(pump.stop());
        }
    }
    // Cycle 39 has already stopped the pump, so this result is not checked; the next call must
    // report that nothing ran.
    pump.stop();
    EXPECT_FALSE(pump.stop());
    // Both threads use locals of this test, so they are joined before the results are read and the
    // locals go away.
    done.store(true);
    card.join();
    writer.join();
    EXPECT_FALSE(numbered.bad.load());
    EXPECT_FALSE(outOfOrder.load());
    EXPECT_GT(waveBlocks.load(), 0);
}

TEST(LineOutPump, FullRingsDropWholeBlocksAndShortageIsSilence)
{
    LineOutPump pump;
    Numbered numbered;
    numbered.limit = 30;
    pump.setSource(numbered.source());
    pump.setScOpen(true);
    pump.setWaveOpen(true);
    pump.start();
    // next reaches 30 while the last block may still be on its way to the rings; the exact counts
    // below rely on stop() returning after that block is dealt with.
    while (numbered.next.load() < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pump.stop();

    // 8192 samples hold 20 blocks of 400; the other 10 are dropped whole on both rings.
    EXPECT_EQ(pump.scDropped(), 10u);
    EXPECT_EQ(pump.waveDropped(), 10u);
    // Ten blocks per read: the first gives 0 to 9, the second 10 to 19, and the third finds the
    // ring empty.
    std::vector<float> out(4000);
    EXPECT_TRUE(pump.readWave(out));
    EXPECT_EQ(out.front(), 0.0f);
    EXPECT_EQ(out.back(), 9.0f);
    EXPECT_TRUE(pump.readWave(out));
    EXPECT_EQ(out.back(), 19.0f);
    EXPECT_FALSE(pump.readWave(out));

    // The source gives no negative numbers, so a -1 left in the buffer marks a sample that was not
    // written.
    std::vector<float> card(8000, -1.0f);
    EXPECT_FALSE(pump.readSC(card)) << "always false, also for a block it filled";
    EXPECT_EQ(card.back(), 19.0f);
    EXPECT_EQ(pump.scSilentBlocks(), 0u);
    card.assign(2, -1.0f);
    EXPECT_FALSE(pump.readSC(card));
    EXPECT_EQ(card, std::vector<float>(2, 0.0f));
    EXPECT_EQ(pump.scSilentBlocks(), 1u);

    pump.setScOpen(false);
    card.assign(2, -1.0f);
    pump.readSC(card);
    EXPECT_EQ(card, std::vector<float>(2, -1.0f)) << "a closed output's block is left alone";
}
