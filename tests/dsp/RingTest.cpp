// Sample rings: whole blocks or nothing, wrap-around, threshold bookkeeping, readyRead.
#include "CircularBuffer.h"
#include "QRingBuffer64fc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<int> iota(int n, int from)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

} // namespace

TEST(CircularBuffer, MovesWholeBlocksOrNothing)
{
    CircularBuffer<int> ring(3000); // rounded up
    ASSERT_EQ(4096, ring.capacity());
    EXPECT_EQ(4096, ring.clear());

    std::vector<int> out(4096);
    EXPECT_FALSE(ring.read(out.data(), 1)); // empty
    ring.write(iota(4000, 0).data(), 4000);
    EXPECT_EQ(96, ring.free());
    ring.write(iota(200, 0).data(), 200); // 96 free: dropped whole
    EXPECT_EQ(4000, ring.readable());
    ASSERT_TRUE(ring.read(out.data(), 100));
    EXPECT_EQ(99, out[99]);
    ring.write(iota(196, 0).data(), 196); // fills it exactly
    EXPECT_EQ(4096, ring.readable());
    EXPECT_EQ(0, ring.free());
    ASSERT_TRUE(ring.read(out.data(), 3900));
    EXPECT_EQ(3999, out[3899]);
    ring.write(iota(3900, 0).data(), 3900);
    EXPECT_FALSE(ring.read(out.data(), 4097));
    EXPECT_FALSE(ring.read(out.data(), 0));
    EXPECT_EQ(0, ring.clear()); // a full ring had nothing free
    EXPECT_EQ(0, ring.readable());
    EXPECT_FALSE(ring.write(std::vector<int>{}));
}

// Write index 4000 and a 200-element block: 96 at the end, 104 at the start, order kept.
TEST(CircularBuffer, WrapsAroundTheEnd)
{
    CircularBuffer<int> ring(4096);
    std::vector<int> out(4096);
    ring.write(iota(4000, 0).data(), 4000);
    ASSERT_TRUE(ring.read(out.data(), 4000));
    ASSERT_TRUE(ring.write(iota(200, 10000)));
    ASSERT_TRUE(ring.read(out.data(), 150));
    EXPECT_EQ(iota(150, 10000), std::vector<int>(out.begin(), out.begin() + 150));
    ring.write(iota(100, 20000).data(), 100); // the write index had reached 104
    ASSERT_TRUE(ring.read(out.data(), 150));
    EXPECT_EQ(10199, out[49]);
    EXPECT_EQ(20000, out[50]);
    EXPECT_EQ(20099, out[149]);
}

TEST(CircularBuffer, BelowThresholdBookkeeping)
{
    CircularBuffer<int> ring(4096);
    std::vector<int> out(4096);
    EXPECT_TRUE(ring.belowThreshold());
    ring.setReadThreshold(512);
    ring.setWriteThreshold(600);
    ring.setThresholdCheck(true);

    ring.write(iota(1000, 0).data(), 1000); // above the write threshold: cleared
    EXPECT_FALSE(ring.belowThreshold());
    ASSERT_TRUE(ring.read(out.data(), 500)); // 500 left <= 512: set
    EXPECT_TRUE(ring.belowThreshold());
    ring.write(iota(50, 0).data(), 50); // 550 <= 600 and it was set: stays set
    EXPECT_TRUE(ring.belowThreshold());
    ring.setAutoDisable(true);
    ring.write(iota(100, 0).data(), 100); // 650 > 600: cleared, check switched off
    EXPECT_FALSE(ring.belowThreshold());
    EXPECT_FALSE(ring.thresholdCheck());
    ASSERT_TRUE(ring.read(out.data(), 600)); // check off: flag untouched
    EXPECT_FALSE(ring.belowThreshold());
    ring.clear();
    EXPECT_TRUE(ring.belowThreshold());

    // The whole-vector write sets the flag from the fill alone.
    ring.setThresholdCheck(true);
    ring.setAutoDisable(false);
    ring.write(iota(700, 0).data(), 700);
    EXPECT_FALSE(ring.belowThreshold());
    ASSERT_TRUE(ring.read(out.data(), 690));
    EXPECT_TRUE(ring.belowThreshold());
    ASSERT_TRUE(ring.write(iota(100, 0)));
    EXPECT_TRUE(ring.belowThreshold());
    ASSERT_TRUE(ring.write(iota(600, 0)));
    EXPECT_FALSE(ring.belowThreshold());
}

TEST(QRingBuffer64fc, CapacityThresholdAndReadyRead)
{
    using Sample = Korvane::complex<double>;
    Korvane::QRingBuffer64fc ring(3000);
    EXPECT_EQ(4096, ring.capacity());
    QSignalSpy ready(&ring, &Korvane::QRingBuffer64fc::readyRead);

    std::vector<Sample> block(1000);
    for (int i = 0; i < 1000; ++i)
        block[i] = {double(i), -double(i)};
    ASSERT_TRUE(ring.write(block.data(), 1000)); // threshold 0: every stored block signals
    EXPECT_EQ(1, ready.count());

    ring.setThreshold(5000);
    EXPECT_EQ(2048, ring.threshold()); // limited to capacity / 2
    ASSERT_TRUE(ring.write(block.data(), 1000));
    EXPECT_EQ(1, ready.count()); // 2000 < 2048
    ASSERT_TRUE(ring.write(block.data(), 1000));
    EXPECT_EQ(2, ready.count());
    ASSERT_TRUE(ring.write(block.data(), 1000));
    EXPECT_EQ(3, ready.count());
    EXPECT_FALSE(ring.write(block.data(), 1000)); // 96 free: dropped, no signal
    EXPECT_EQ(3, ready.count());
    EXPECT_EQ(4000, ring.readable());

    std::vector<Sample> out(4096);
    ASSERT_TRUE(ring.read(out.data(), 1500));
    EXPECT_EQ(499.0, out[1499].re);
    EXPECT_FALSE(ring.read(out.data(), 2501));
    ASSERT_TRUE(ring.write(block.data(), 1000)); // wraps: 96 at the end, 904 at the start
    ASSERT_TRUE(ring.read(out.data(), 3500));
    EXPECT_EQ(-999.0, out[2499].im);
    EXPECT_EQ(0.0, out[2500].re);
    EXPECT_EQ(999.0, out[3499].re);
    ring.clear();
    EXPECT_EQ(0, ring.readable());
    EXPECT_EQ(4096, ring.free());
}
