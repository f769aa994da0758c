// The skimmer IQ path under concurrent use: the device writing the receiver rings, the card's
// callback draining the output, and starts, stops and ring swaps from a third thread.
#include "SkimmerIqOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SkimmerIqThreads, StartsStopsAndRingSwapsWhilePumpAndCallbackRun)
{
    using Ring = SkimmerIqOutput::ReceiverBuffer;
    Ring rings[2] = {Ring(1 << 14), Ring(1 << 14)};
    SkimmerIqOutput out;
    out.setInputRate(39062.5);
    std::atomic<bool> done{false};

    std::thread device([&] {
        std::vector<SkimmerIqOutput::Complex> block(256, SkimmerIqOutput::Complex{0.5, -0.5});
        while (!done.load()) {
            for (Ring& ring : rings)
                ring.write(block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::atomic<std::uint64_t> filled{0};
    std::thread card([&] {
        std::vector<float> in;
        std::vector<float> block(2 * 1024);
        while (!done.load()) {
            if (out.fillOutput(in, block, 0, 2))
                filled.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    for (int round = 0; round < 40; ++round) {
        out.setReceiverBuffer(&rings[round % 2]);
        ASSERT_TRUE(out.prepare(round % 3 == 0 ? 48000.0 : 96000.0));
        out.startPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        if (round % 2)
            out.setReceiverBuffer(&rings[(round + 1) % 2]); // swapped under a running pump
        else
            out.stopPump();
    }
    out.stopPump();
    done.store(true);
    device.join();
    card.join();
    EXPECT_GT(out.blocksTaken(), 0u);
    EXPECT_GT(filled.load(), 0u);
}
