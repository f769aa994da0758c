// Worker pool against a mutex + deque pool, and the spin ring against a mutex-guarded ring, doing
// the same work in the same run. Counters: items per second; compare the pairs line by line.
#include "SpinRingBuffer.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <complex>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Posts the same small jobs through either pool and moves the same sample blocks through either
// ring, with one template per pair so that only the type under test differs. In the pool case
// producer threads retry until a post is accepted, the jobs add to a sharded count, and an
// iteration ends when that count reaches the number posted. In the ring case a producer thread
// writes while the benchmark thread reads, and both yield when refused. Pools and rings are built
// before the timed loop, the producer threads inside it.
constexpr int Workers = 4;
constexpr int TasksPerIteration = 200000;

// The reference: one shared deque of std::function behind a mutex, workers woken by a condition.
class MutexPool
{
public:
    explicit MutexPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { loop(); });
    }
    // Drains before it stops: a worker leaves only once the deque is empty, so tasks already
    // posted still run before the joins return.
    ~MutexPool()
    {
        {
            // Without the lock a worker could test the condition, miss the change and fall asleep
            // after notify_all has passed.
            std::lock_guard<std::mutex> guard(m_lock);
            m_running = false;
        }
        m_ready.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    // The deque has no limit, so a post is never refused. The result is there for the retry loop
    // in postFrom, and the "full" counter stays 0 for this pool.
    template <typename F>
    bool tryPost(F&& f)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_tasks.emplace_back(std::forward<F>(f));
        }
        // Notified after the lock is released, so that the woken worker does not run straight into
        // a mutex still held here.
        m_ready.notify_one();
        return true;
    }

private:
    void loop()
    {
        for (;;) {
            // Declared outside the locked block so that the task runs, and is destroyed, without
            // holding the lock.
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_ready.wait(guard, [this] { return !m_running || !m_tasks.empty(); });
                if (!m_running && m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = true;
    std::vector<std::thread> m_threads;
};

// Completion count spread over cache lines, so counting does not become the bottleneck it would
// be as one shared counter.
struct DoneCount
{
    static constexpr int Shards = 16;
    // The alignment also rounds the size up to 64 bytes, so two neighbours in the array never
    // share a 64-byte line.
    struct alignas(64) Shard
    {
        std::atomic<int> value{0};
    };
    Shard shards[Shards];
    void add(unsigned key) { shards[key % Shards].value.fetch_add(1, std::memory_order_relaxed); }
    // Not a snapshot: jobs may add while the shards are read in turn. Between resets the shards
    // only grow, so a sum may lag but cannot run ahead of the jobs done.
    int total() const
    {
        int sum = 0;
        for (const Shard& s : shards)
            sum += s.value.load(std::memory_order_relaxed);
        return sum;
    }
    void reset()
    {
        for (Shard& s : shards)
            s.value.store(0);
    }
};

// A short job like the stream clients' hand-over: a bound object pointer and a little arithmetic.
struct Job
{
    DoneCount* done;
    unsigned id;
    void operator()() const
    {
        double x = id;
        for (int i = 0; i < 16; ++i)
            x = x * 1.0000001 + 0.5;
        benchmark::DoNotOptimize(x);
        // Must stay the last step: postFrom may return, and its DoneCount end, as soon as the
        // total is reached.
        done->add(id);
    }
};

// Refused posts of all producers. Cleared at the start of postFrom, so that a run reports only its
// own, as an average per iteration.
std::atomic<long> fullCount{0};
template <typename Pool>
void postFrom(benchmark::State& state, Pool& pool)
{
    const int producers = static_cast<int>(state.range(0));
    DoneCount done;
    fullCount = 0;
    for (auto _ : state) {
        // No job of the previous iteration can still add here, because that iteration waited for
        // its full total.
        done.reset();
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                const int count = TasksPerIteration / producers;
                for (int i = 0; i < count; ++i) {
                    // Ids do not overlap: with 4 producers count is 50000, and producer 2 uses
                    // 100000 to 149999. Consecutive ids fall on different shards.
                    Job job{&done, unsigned(p * count + i)};
                    while (!pool.tryPost(job)) {
                        fullCount.fetch_add(1, std::memory_order_relaxed);
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (auto& t : threads)
            t.join();
        // What the producers really post after the integer division. 1 and 4 divide 200000
        // exactly, so it matches the item count reported below; 3 producers would post only
        // 199998.
        const int total = (TasksPerIteration / producers) * producers;
        while (done.total() < total)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * TasksPerIteration);
    state.counters["full"] = double(fullCount.load()) / double(state.iterations());
}

void BM_WorkerPool(benchmark::State& state)
{
    WorkerPool pool(Workers, 1024);
    postFrom(state, pool);
}

void BM_MutexDequePool(benchmark::State& state)
{
    MutexPool pool(Workers);
    postFrom(state, pool);
}

// Wall time is used because the jobs run on other threads, whose CPU time the benchmark thread's
// own clock does not include.
BENCHMARK(BM_WorkerPool)->Arg(1)->Arg(4)->ArgName("producers")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDequePool)->Arg(1)->Arg(4)->ArgName("producers")->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference ring: the same all-or-nothing block ring behind a std::mutex.
template <typename T>
class MutexRing
{
public:
    // The capacity must be a power of two, since positions wrap by masking: with 8 the mask is 7.
    explicit MutexRing(unsigned capacity) : m_data(capacity), m_mask(capacity - 1) {}
    // Copies in two parts when the block crosses the end. With capacity 8, m_write 6 and n 4, two
    // elements go to the end, two to the front, and m_write becomes 10 & 7 = 2. A block that does
    // not fit leaves the ring unchanged.
    bool write(const T* src, unsigned n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (n == 0 || n > m_data.size() - m_readable)
            return false;
        const unsigned tail = unsigned(m_data.size()) - m_write;
        const unsigned first = std::min(n, tail);
        std::memcpy(&m_data[m_write], src, first * sizeof(T));
        std::memcpy(&m_data[0], src + first, (n - first) * sizeof(T));
        m_write = (m_write + n) & m_mask;
        m_readable += n;
        return true;
    }
    bool read(T* dst, unsigned n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (n == 0 || n > m_readable)
            return false;
        const unsigned tail = unsigned(m_data.size()) - m_read;
        const unsigned first = std::min(n, tail);
        std::memcpy(dst, &m_data[m_read], first * sizeof(T));
        std::memcpy(dst + first, &m_data[0], (n - first) * sizeof(T));
        m_read = (m_read + n) & m_mask;
        m_readable -= n;
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<T> m_data;
    unsigned m_mask;
    unsigned m_read = 0;
    unsigned m_write = 0;
    // Tells a full ring from an empty one, as m_read equals m_write in both cases.
    unsigned m_readable = 0;
};

using Sample = std::complex<double>;
// Holds four of the largest blocks used below, 4096 elements each.
constexpr unsigned RingCapacity = 16384;
constexpr unsigned ElementsPerIteration = 1 << 21;

// The block size should divide ElementsPerIteration, as 16, 256 and 4096 do, or more would be
// moved than is reported. Both sides move the same number of blocks, so the ring is empty again
// after each iteration.
template <typename Ring>
void throughRing(benchmark::State& state, Ring& ring)
{
    const unsigned block = static_cast<unsigned>(state.range(0));
    std::vector<Sample> in(block, Sample(1.0, -1.0));
    std::vector<Sample> out(block);
    for (auto _ : state) {
        std::thread producer([&] {
            for (unsigned sent = 0; sent < ElementsPerIteration;) {
                if (ring.write(in.data(), block))
                    sent += block;
                else
                    std::this_thread::yield();
            }
        });
        for (unsigned got = 0; got < ElementsPerIteration;) {
            if (ring.read(out.data(), block))
                got += block;
            else
                std::this_thread::yield();
        }
        producer.join();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * ElementsPerIteration);
}

void BM_SpinRingBuffer(benchmark::State& state)
{
    SpinRingBuffer<Sample> ring;
    ring.resize(RingCapacity);
    throughRing(state, ring);
}

void BM_MutexRing(benchmark::State& state)
{
    MutexRing<Sample> ring(RingCapacity);
    throughRing(state, ring);
}

BENCHMARK(BM_SpinRingBuffer)->Arg(16)->Arg(256)->Arg(4096)->ArgName("block")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexRing)->Arg(16)->Arg(256)->Arg(4096)->ArgName("block")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
