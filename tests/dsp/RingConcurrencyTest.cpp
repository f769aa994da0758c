// One producer and one consumer move a numbered stream through a ring in uneven blocks: nothing
// is lost, duplicated or reordered, and every block arrives whole.
#include "CircularBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

// The main thread is the consumer and checks each value against a running count, so one lost,
// repeated or swapped element turns ordered false for good.
TEST(CircularBufferThreads, OneWriterOneReaderKeepTheStreamIntact)
{
    CircularBuffer<long> ring(1024);
    constexpr long kTotal = 400000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);

    std::thread producer([&] {
        std::vector<long> block(300);
        long next = 0;
        // A failed attempt also advances len, so the retry asks for another size. Sizes run 1, 8,
        // 15 and so on, never above 292 + 7 = 299, which fits the 300-element block.
        for (int len = 1; next < kTotal && std::chrono::steady_clock::now() < deadline; len = len % 293 + 7) {
            const int n = int(std::min<long>(len, kTotal - next));
            // Only this thread fills the ring, so the space seen here cannot shrink before the
            // write, whose result goes unchecked.
            if (ring.free() < n) {
                std::this_thread::yield();
                continue;
            }
            for (int i = 0; i < n; ++i)
                block[i] = next + i;
            ring.write(block.data(), n);
            next += n;
        }
    });

    std::vector<long> block(300);
    long expected = 0;
    bool ordered = true;
    for (int len = 5; expected < kTotal && std::chrono::steady_clock::now() < deadline; len = len % 251 + 3) {
        const int n = int(std::min<long>(len, kTotal - expected));
        if (!ring.read(block.data(), n)) {
            std::this_thread::yield();
            continue;
        }
        for (int i = 0; i < n; ++i)
            ordered = ordered && block[i] == expected + i;
        expected += n;
    }
    // The deadline also ends the producer's loop, so join returns even if the consumer gave up
    // early.
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(kTotal, expected);
    EXPECT_EQ(0, ring.readable());
    EXPECT_EQ(1024, ring.free());
}
