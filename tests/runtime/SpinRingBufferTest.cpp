/*
 * Checks the ring buffer and its spin lock, first from one thread, then from several. The
 * single-threaded tests push numbered blocks through a small ring, often of 8 slots, so that a
 * block straddles the end of the storage and the expected slots can be worked out by hand. They
 * also pin down that a transfer happens whole or is refused. The last two tests let threads
 * compete: one for a plain counter under the lock, the other for a ring fed by two producers,
 * where numbered elements reveal loss, duplication or reordering.
 */
#include "SpinRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using Sample = std::complex<double>;

// The imaginary part is the negated real part, so each element of a block differs from the others
// and its place in the sequence can be read from its value: samples(100, 2) gives (100, -100) and
// (101, -101).
std::vector<Sample> samples(int first, int count)
{
    std::vector<Sample> v;
    for (int i = 0; i < count; ++i)
        v.emplace_back(first + i, -(first + i));
    return v;
}

TEST(SpinRingBuffer, DefaultElementIsOneComplexSample)
{
    static_assert(sizeof(SpinRingBuffer<>::value_type) == 16);
    SpinRingBuffer<> ring;
    EXPECT_EQ(ring.capacity(), 0u);
    EXPECT_EQ(ring.readAvailable(), 0u);
    const auto one = samples(0, 1);
    EXPECT_FALSE(ring.write(one.data(), 1)) << "a ring of capacity 0 takes nothing";
}

TEST(SpinRingBuffer, ResizeRoundsUpAndEmptiesOnlyOnAChange)
{
    struct Case
    {
        int first;   // size of the first resize (0: none)
        int second;  // size of the resize under test
        unsigned capacity;
        bool keepsContents;
    };
    // The contents survive where the requested size equals the current capacity, not where the
    // rounded sizes agree: 10000 rounds up to the 16384 already there and still empties the ring,
    // and a second 5000 does so too because the capacity is 8192. A negative size gives capacity
    // 0.
    const Case cases[] = {
        {0, 5000, 8192, false},    {0, 1, 1, false},          {0, 2, 2, false},
        {0, 0, 0, true},           {8192, 8192, 8192, true},  {16384, 10000, 16384, false},
        {5000, 5000, 8192, false}, {16, -3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        SpinRingBuffer<> ring;
        ring.resize(c.first);
        const auto one = samples(7, 1);
        const bool wrote = ring.write(one.data(), 1);
        ring.resize(c.second);
        EXPECT_EQ(ring.capacity(), c.capacity);
        EXPECT_EQ(ring.readAvailable(), wrote && c.keepsContents ? 1u : 0u);
        // A resized ring takes exactly its capacity.
        if (c.capacity > 0) {
            ring.clear();
            const auto full = samples(0, static_cast<int>(c.capacity));
            EXPECT_TRUE(ring.write(full.data(), c.capacity));
            EXPECT_FALSE(ring.write(one.data(), 1));
        }
    }
}

TEST(SpinRingBuffer, BlocksWrapInTwoRunsAndKeepTheirOrder)
{
    SpinRingBuffer<> ring;
    ring.resize(8);
    std::vector<Sample> out(8);

    // Five elements in and out leave the ring empty with both positions at slot 5, so the next
    // block has to cross the end.
    const auto a = samples(100, 5);
    ASSERT_TRUE(ring.write(a.data(), 5));
    ASSERT_TRUE(ring.read(out.data(), 5));
    EXPECT_TRUE(std::equal(a.begin(), a.end(), out.begin()));

    // Six more: three fill slots 5..7, three wrap to slots 0..2.
    const auto b = samples(200, 6);
    ASSERT_TRUE(ring.write(b.data(), 6));
    EXPECT_EQ(ring.readAvailable(), 6u);
    // Read across the wrap in two pieces that split differently from the write.
    ASSERT_TRUE(ring.read(out.data(), 2));
    ASSERT_TRUE(ring.read(out.data() + 2, 4));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), out.begin()));
    EXPECT_EQ(ring.readAvailable(), 0u);

    // The positions wrapped correctly: the whole capacity is free again and comes back in order.
    const auto c = samples(300, 8);
    // Eleven elements have passed, so both positions stand at slot 3 (11 mod 8) and this block
    // fills 3..7, then 0..2.
    ASSERT_TRUE(ring.write(c.data(), 8));
    ASSERT_TRUE(ring.read(out.data(), 8));
    EXPECT_EQ(out, c);
}

TEST(SpinRingBuffer, ReadWithHandsOverOneOrTwoRunsInOrderOrNothing)
{
    SpinRingBuffer<> ring;
    ring.resize(8);
    std::vector<Sample> seen;
    std::vector<unsigned> runs;
    auto collect = [&](const Sample* run, unsigned n) {
        runs.push_back(n);
        seen.insert(seen.end(), run, run + n);
    };
    const auto a = samples(100, 6);
    ASSERT_TRUE(ring.write(a.data(), 6));
    EXPECT_FALSE(ring.readWith(7, collect));
    EXPECT_FALSE(ring.readWith(0, collect));
    EXPECT_TRUE(runs.empty());
    ASSERT_TRUE(ring.readWith(5, collect)); // slots 0..4
    const auto b = samples(200, 5);
    ASSERT_TRUE(ring.write(b.data(), 5)); // slots 6, 7, then 0..2
    ASSERT_TRUE(ring.readWith(6, collect)); // slot 5, then the wrapped block in two runs
    // Slot 5 joins 6 and 7 in one run though they came from different writes: the split follows
    // the end of the storage, not the blocks.
    EXPECT_EQ(runs, std::vector<unsigned>({5, 3, 3}));
    std::vector<Sample> expected(a);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ring.readAvailable(), 0u);
}

TEST(SpinRingBuffer, RefusedOperationsChangeNothing)
{
    SpinRingBuffer<> ring;
    ring.resize(8);
    const auto a = samples(1, 6);
    ASSERT_TRUE(ring.write(a.data(), 6));

    const auto three = samples(50, 3);
    EXPECT_FALSE(ring.write(three.data(), 3)) << "only 2 slots free";
    EXPECT_FALSE(ring.write(three.data(), 0));
    std::vector<Sample> out(8, Sample(-1, -1));
    EXPECT_FALSE(ring.read(out.data(), 7)) << "only 6 readable";
    EXPECT_FALSE(ring.read(out.data(), 0));
    std::vector<Sample> empty;
    EXPECT_FALSE(ring.readInto(empty));
    // No block from samples() contains (-1, -1), so a single overwritten element would show.
    std::vector<Sample> tooMany(7, Sample(-1, -1));
    EXPECT_FALSE(ring.readInto(tooMany));
    EXPECT_EQ(tooMany, std::vector<Sample>(7, Sample(-1, -1))) << "a refused read leaves the vector";
    EXPECT_EQ(ring.readAvailable(), 6u);

    // Exactly the free count fits; then the ring holds the first block followed by it.
    ASSERT_TRUE(ring.write(three.data(), 2));
    std::vector<Sample> all(8);
    ASSERT_TRUE(ring.readInto(all));
    EXPECT_TRUE(std::equal(a.begin(), a.end(), all.begin()));
    EXPECT_EQ(all[6], three[0]);
    EXPECT_EQ(all[7], three[1]);
}

TEST(SpinRingBuffer, ClearEmptiesAFullRingAndReturnsTheCapacity)
{
    SpinRingBuffer<> ring;
    ring.resize(16);
    const auto a = samples(0, 16);
    ASSERT_TRUE(ring.write(a.data(), 16));
    EXPECT_EQ(ring.clear(), 16u);
    EXPECT_EQ(ring.readAvailable(), 0u);
    EXPECT_TRUE(ring.write(a.data(), 16)) << "the whole capacity is free after clear";
}

TEST(SpinRingBuffer, FloatElementsWithVectorWrites)
{
    SpinRingBuffer<float> ring;
    ring.resize(6); // 8
    std::vector<float> block(5);
    std::iota(block.begin(), block.end(), 0.5f);
    ASSERT_TRUE(ring.write(block));
    std::vector<float> out(5);
    ASSERT_TRUE(ring.readInto(out));
    EXPECT_EQ(out, block);

    std::iota(block.begin(), block.end(), 10.25f);
    ASSERT_TRUE(ring.write(block)); // wraps: slots 5..7, then 0..1
    // Five of the 8 slots are taken, which leaves 3 for these 4 elements.
    EXPECT_FALSE(ring.write(std::vector<float>(4, 1.0f)));
    EXPECT_FALSE(ring.write(std::vector<float>{}));
    ASSERT_TRUE(ring.readInto(out));
    EXPECT_EQ(out, block);
}

TEST(SpinLockGuard, ExcludesOtherThreads)
{
    SpinLockFlag lock{0};
    long counter = 0; // deliberately not atomic: only the lock protects it
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                // The guard lives for one pass of the loop, so the lock is released and contended
                // for again before each increment.
                SpinLockGuard guard(&lock);
                ++counter;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // Two threads inside the lock at once could both read the same value and lose an increment,
    // leaving less than 80000.
    EXPECT_EQ(counter, long(threads) * rounds);
    EXPECT_EQ(lock.load(), 0);
}

// Producers write numbered blocks of varying size while a consumer reads varying sizes: every
// element arrives exactly once, each producer's elements in order, and no block is torn.
TEST(SpinRingBuffer, ConcurrentProducersAndConsumerLoseNothing)
{
    struct Element
    {
        std::uint64_t producer;
        std::uint64_t sequence;
    };
    static_assert(sizeof(Element) == 16);

    SpinRingBuffer<Element> ring;
    ring.resize(1024);
    constexpr int producers = 2;
    constexpr std::uint64_t perProducer = 200000;
    // Just the consumer watches the clock; the producers learn of the timeout through the flag and
    // stop retrying, so the joins below can finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<bool> timedOut{false};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            std::vector<Element> block(97);
            std::uint64_t next = 0;
            unsigned size = 1;
            while (next < perProducer && !timedOut.load()) {
                // Sizes run from 1 to 97 and start over; the last block is cut to what remains.
                // After 42 full cycles (199626 elements) and blocks of 1 to 26, 23 elements are
                // left where the size says 27.
                const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(size, perProducer - next));
                for (unsigned i = 0; i < n; ++i)
                    block[i] = Element{std::uint64_t(p), next + i};
                // A refused block is written in no part, so the same numbers are tried again and
                // next moves on after a success alone.
                if (ring.write(block.data(), n)) {
                    next += n;
                    size = size % 97 + 1;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }

    std::vector<std::uint64_t> expected(producers, 0);
    std::vector<Element> out(61);
    unsigned size = 61;
    std::uint64_t received = 0;
    bool inOrder = true;
    while (received < producers * perProducer) {
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        // The count may grow meanwhile but not shrink, as this thread is the sole reader, so
        // asking for no more than it says is enough.
        const unsigned want = std::min<unsigned>(size, ring.readAvailable());
        if (want == 0 || !ring.read(out.data(), want)) {
            std::this_thread::yield();
            continue;
        }
        for (unsigned i = 0; i < want; ++i) {
            const Element& e = out[i];
            // The range test comes first because a torn element could carry a producer number that
            // would index outside expected.
            inOrder = inOrder && e.producer < producers && e.sequence == expected[e.producer];
            if (e.producer < producers)
                expected[e.producer] = e.sequence + 1;
        }
        received += want;
        size = size % 61 + 1;
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(timedOut.load());
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, producers * perProducer);
    EXPECT_EQ(ring.readAvailable(), 0u);
}

} // namespace
