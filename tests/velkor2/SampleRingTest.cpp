/*
 * Checks SampleRing as a bounded queue between one writer and one reader. Transfers are all or
 * nothing: a block that does not fit, or one of zero length, is refused with false. The first two
 * tests run on a single thread and look at capacity and at data crossing the end of the buffer;
 * the last runs both sides concurrently, with a block size that does not divide the capacity.
 */
#include "SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>
#include <thread>
#include <vector>

using kv::velkor2::SampleRing;
using Sample = std::complex<float>;

TEST(SampleRing, HoldsExactlyItsCapacityAndMovesWholeBlocks)
{
    for (std::size_t capacity : {std::size_t(4096), std::size_t(9600)}) {
        SampleRing ring(capacity);
        EXPECT_EQ(ring.capacity(), capacity); // not rounded to a power of two
        std::vector<Sample> block(capacity + 1);
        EXPECT_FALSE(ring.write(block.data(), capacity + 1));
        EXPECT_FALSE(ring.write(block.data(), 0));
        EXPECT_TRUE(ring.write(block.data(), capacity));
        EXPECT_EQ(ring.free(), 0u);
        EXPECT_FALSE(ring.write(block.data(), 1));
        EXPECT_FALSE(ring.read(block.data(), 0));
        EXPECT_TRUE(ring.read(block.data(), capacity));
        EXPECT_FALSE(ring.read(block.data(), 1));
    }
}

TEST(SampleRing, WrapsAroundTheEnd)
{
    SampleRing ring(10);
    std::vector<Sample> in{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}};
    std::vector<Sample> out(7);
    ASSERT_TRUE(ring.write(in.data(), 7));
    ASSERT_TRUE(ring.read(out.data(), 5));
    // Five of the first seven samples are gone, so 2 remain and 7 more make 9. The new ones take
    // positions 7 to 9 and then 0 to 3.
    ASSERT_TRUE(ring.write(in.data(), 7)); // wraps at position 10
    EXPECT_EQ(ring.fill(), 9u);
    ASSERT_TRUE(ring.read(out.data(), 2));
    EXPECT_EQ(out[0], Sample(11, 12));
    ASSERT_TRUE(ring.read(out.data(), 7));
    EXPECT_EQ(out, in);
    ring.write(in.data(), 3);
    ring.reset();
    EXPECT_EQ(ring.fill(), 0u);
    EXPECT_EQ(ring.free(), 10u);
}

// One writer and one reader on their own threads: every sample arrives once, in order.
TEST(SampleRing, OneWriterOneReaderKeepOrder)
{
    SampleRing ring(4096);
    constexpr int blocks = 4000;
    constexpr int size = 480;
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        std::vector<Sample> b(size);
        for (int k = 0; k < blocks;) {
            for (int i = 0; i < size; ++i)
                b[std::size_t(i)] = Sample(float(k), float(i));
            // k moves on only after success, so a refused block is built again and retried.
            if (ring.write(b.data(), b.size()))
                ++k;
            else
                std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        std::vector<Sample> b(size);
        for (int k = 0; k < blocks;) {
            if (!ring.read(b.data(), b.size())) {
                std::this_thread::yield();
                continue;
            }
            for (int i = 0; i < size; ++i) {
                // A mismatch only sets the flag. Leaving the loop here would stop the draining,
                // and the writer would spin forever on a full ring.
                if (b[std::size_t(i)] != Sample(float(k), float(i)))
                    failed = true;
            }
            ++k;
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(ring.fill(), 0u);
}
