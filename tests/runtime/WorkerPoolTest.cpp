#include "Eventually.h"
#include "ThreadSwitches.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using vtr::test::eventually;

namespace {

using namespace std::chrono_literals;

// A latch a task can wait on, with a bounded wait so a broken pool fails instead of hanging.
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool wait(std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST(WorkerPool, QueueSizeMustBeAPowerOfTwoOfAtLeastTwo)
{
    for (std::size_t bad : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1000)}) {
        SCOPED_TRACE(bad);
        try {
            WorkerPool pool(2, bad);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "buffer size should be a power of 2");
        }
    }
    WorkerPool smallest(1, 2);
    EXPECT_EQ(smallest.workerCount(), 1u);
}

TEST(WorkerPool, ProcessPoolHasOneWorkerPerHardwareThread)
{
    WorkerPool* pool = WorkerPool::instance();
    EXPECT_EQ(pool, WorkerPool::instance());
    EXPECT_EQ(pool->workerCount(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(pool->currentWorker(), WorkerPool::NoWorker);

    std::atomic<std::uint32_t> seen{WorkerPool::NoWorker - 1};
    ASSERT_TRUE(pool->tryPost([&] { seen = pool->currentWorker(); }));
    ASSERT_TRUE(eventually([&] { return seen.load() != WorkerPool::NoWorker - 1; }));
    EXPECT_LT(seen.load(), pool->workerCount());
}

// One worker, held inside a task: its queue takes exactly 1024 tasks; once the worker has taken
// one of them, there is room for one more.
TEST(WorkerPool, PostingToAFullQueueFailsAndQueuesNothing)
{
    Gate holdFirst;
    Gate holdSecond;
    std::atomic<int> started{0};
    std::atomic<int> ran{0};
    WorkerPool pool(1, 1024); // declared last: its workers are joined before the rest goes

    ASSERT_TRUE(pool.tryPost([&] {
        ++started;
        holdFirst.wait();
    }));
    ASSERT_TRUE(eventually([&] { return started.load() == 1; }));

    ASSERT_TRUE(pool.tryPost([&] {
        ++started;
        holdSecond.wait();
    }));
    int accepted = 1;
    for (int i = 1; i < 1024; ++i)
        accepted += pool.tryPost([&] { ++ran; }) ? 1 : 0;
    EXPECT_EQ(accepted, 1024);
    auto token = std::make_shared<int>(0);
    EXPECT_FALSE(pool.tryPost([&ran, token] { ++ran; })) << "the 1025th post";
    EXPECT_EQ(token.use_count(), 1) << "a refused task is destroyed at once";

    holdFirst.open();
    ASSERT_TRUE(eventually([&] { return started.load() == 2; }));
    EXPECT_TRUE(pool.tryPost([&] { ++ran; })) << "one task was taken, so one fits again";
    EXPECT_FALSE(pool.tryPost([&] { ++ran; }));

    holdSecond.open();
    EXPECT_TRUE(eventually([&] { return ran.load() == 1024; }));
}

// Two workers, both busy (so nobody takes from a queue): a task posted from inside a task goes to
// its own worker's queue, which fills after two posts although the other queue is empty.
TEST(WorkerPool, PostFromATaskGoesToItsOwnWorker)
{
    Gate release;
    std::atomic<int> running{0};
    std::atomic<int> nestedRan{0};
    std::atomic<std::uint32_t> poster{WorkerPool::NoWorker};
    std::atomic<std::uint32_t> nestedWorker{WorkerPool::NoWorker};
    std::vector<bool> results;
    WorkerPool pool(2, 2);

    ASSERT_TRUE(pool.tryPost([&] {
        ++running;
        release.wait();
    }));
    ASSERT_TRUE(pool.tryPost([&] {
        ++running;
        if (!eventually([&] { return running.load() == 2; }))
            return;
        poster = pool.currentWorker();
        for (int i = 0; i < 3; ++i) {
            results.push_back(pool.tryPost([&] {
                nestedWorker = pool.currentWorker();
                ++nestedRan;
            }));
        }
        release.open();
    }));

    ASSERT_TRUE(eventually([&] { return nestedRan.load() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    EXPECT_LT(poster.load(), 2u);
    EXPECT_LT(nestedWorker.load(), 2u);
    EXPECT_EQ(pool.currentWorker(), WorkerPool::NoWorker) << "this thread is no worker";
}

TEST(WorkerPool, AFailingTaskDoesNotStopItsWorker)
{
    std::atomic<bool> after{false};
    WorkerPool pool(1, 16);
    ASSERT_TRUE(pool.tryPost([] { throw std::runtime_error("task failed"); }));
    ASSERT_TRUE(pool.tryPost([] { throw 42; }));
    ASSERT_TRUE(pool.tryPost(WorkerTask())); // an empty task throws inside the worker
    ASSERT_TRUE(pool.tryPost([&] { after = true; }));
    EXPECT_TRUE(eventually([&] { return after.load(); }));
}

TEST(WorkerPool, EveryTaskIsDestroyedOnceWhetherItRanOrNot)
{
    auto token = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    {
        Gate hold;
        std::atomic<bool> held{false};
        WorkerPool pool(1, 64);
        ASSERT_TRUE(pool.tryPost([&] {
            held = true;
            hold.wait();
        }));
        ASSERT_TRUE(eventually([&] { return held.load(); }));
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(pool.tryPost([token, &ran] { ++ran; }));
        EXPECT_EQ(token.use_count(), 51);
        hold.open();
        // The pool is destroyed with most of the tasks still queued.
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_LE(ran.load(), 50);
}

struct Counted
{
    static inline std::atomic<int> alive{0};
    std::shared_ptr<int> hits;
    explicit Counted(std::shared_ptr<int> h) : hits(std::move(h)) { ++alive; }
    Counted(Counted&& o) noexcept : hits(std::move(o.hits)) { ++alive; }
    ~Counted() { --alive; }
    void operator()() { ++*hits; }
};

TEST(WorkerTask, MovesAndDestroysItsCallable)
{
    auto hits = std::make_shared<int>(0);
    {
        WorkerTask a{Counted(hits)};
        EXPECT_EQ(Counted::alive.load(), 1);
        WorkerTask b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_TRUE(b);
        EXPECT_EQ(Counted::alive.load(), 1);
        b();
        WorkerTask c{Counted(hits)};
        c = std::move(b); // c's own callable is destroyed first
        EXPECT_EQ(Counted::alive.load(), 1);
        c();
        EXPECT_EQ(*hits, 2);
        EXPECT_THROW(a(), std::runtime_error);
    }
    EXPECT_EQ(Counted::alive.load(), 0);
    EXPECT_EQ(hits.use_count(), 1);
}

struct Client
{
    int runs = 0;
    void run() { ++runs; }
};

void bump(int* value)
{
    ++*value;
}

TEST(WorkerTask, MemberFunctionOnAnObjectAndFunctionWithAPointer)
{
    Client client;
    int value = 0;
    WorkerTask member(&Client::run, &client);
    WorkerTask function(&bump, &value);
    member();
    member();
    function();
    EXPECT_EQ(client.runs, 2);
    EXPECT_EQ(value, 1);
    try {
        WorkerTask().operator()();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "call of empty functor");
    }
}

// The threads of this process that carry the pool's thread name.
std::vector<std::string> poolThreads()
{
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == WorkerPool::ThreadName)
            ids.push_back(entry.path().filename().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// How often the kernel switched the given threads in, voluntarily or not.
long switchesOf(const std::vector<std::string>& ids)
{
    long total = 0;
    for (const std::string& id : ids)
        total += std::max(0L, vtr::test::threadSwitches(id, true));
    return total;
}

// Idle workers sleep until work comes: over half a second of nothing they are hardly switched in
// (a worker that polled its queues every millisecond would be, about 500 times each), and work
// posted to them is run.
TEST(WorkerPool, IdleWorkersSleepUntilWorkIsPosted)
{
    WorkerPool::instance(); // its threads are not this pool's
    const std::vector<std::string> before = poolThreads();
    constexpr std::size_t workers = 4;
    WorkerPool pool(workers, 64);
    std::vector<std::string> mine;
    ASSERT_TRUE(eventually([&] {
        mine.clear();
        const std::vector<std::string> now = poolThreads();
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(mine));
        return mine.size() == workers;
    }));

    for (int round = 0; round < 3; ++round) {
        // After work a worker polls a little before it sleeps, longer on a loaded machine: some
        // half second within a generous bound has them all asleep.
        long switches = 0;
        EXPECT_TRUE(eventually([&] {
            const long start = switchesOf(mine);
            std::this_thread::sleep_for(500ms);
            switches = switchesOf(mine) - start;
            return switches <= long(workers);
        }, std::chrono::seconds(20))) << "round " << round << ": " << switches << " switches in half a second";

        std::atomic<int> ran{0};
        for (std::size_t i = 0; i < workers; ++i)
            ASSERT_TRUE(pool.tryPost([&] { ++ran; }));
        EXPECT_TRUE(eventually([&] { return ran.load() == int(workers); })) << "round " << round;
    }
}

// One post at a time, each waited for, so that posts meet the worker in every phase of going to
// sleep: none of them may be left unrun.
TEST(WorkerPool, NoPostToASleepingWorkerIsLost)
{
    WorkerPool pool(2, 16);
    std::atomic<int> ran{0};
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(pool.tryPost([&] { ++ran; }));
        ASSERT_TRUE(eventually([&] { return ran.load() == i + 1; })) << "post " << i;
        if (i % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(i % 200));
    }
}

// A task posted from a task waits in the busy worker's own queue; the neighbouring worker, asleep,
// is woken to take it.
TEST(WorkerPool, WorkQueuedBehindABusyWorkerIsTakenByItsNeighbour)
{
    std::atomic<bool> nestedRan{false};
    std::atomic<bool> outerSawIt{false};
    std::atomic<std::uint32_t> outerWorker{WorkerPool::NoWorker};
    std::atomic<std::uint32_t> nestedWorker{WorkerPool::NoWorker};
    WorkerPool pool(2, 16);
    std::this_thread::sleep_for(50ms); // both workers asleep
    ASSERT_TRUE(pool.tryPost([&] {
        outerWorker = pool.currentWorker();
        if (!pool.tryPost([&] {
                nestedWorker = pool.currentWorker();
                nestedRan = true;
            }))
            return;
        outerSawIt = eventually([&] { return nestedRan.load(); });
    }));
    ASSERT_TRUE(eventually([&] { return outerSawIt.load(); }, 20s));
    EXPECT_NE(nestedWorker.load(), outerWorker.load());
}

// Quiet posts and one wake-up, round after round, the posts meeting the workers in every phase of
// going to sleep: every task runs. The workers wake each other: tasks of one round that each take
// a millisecond are seen running side by side.
TEST(WorkerPool, QuietPostsAndOneWakeUpRunEveryTaskOnSeveralWorkers)
{
    constexpr std::size_t workers = 4;
    WorkerPool pool(workers, 64);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    for (int round = 0; round < 600; ++round) {
        const int posts = 1 + round % 6;
        const bool slow = round % 10 == 0;
        std::atomic<int> ran{0};
        for (int i = 0; i < posts; ++i)
            ASSERT_TRUE(pool.tryPostQuietly([&] {
                const int now = ++running;
                if (now > mostAtOnce.load())
                    mostAtOnce = now;
                if (slow)
                    std::this_thread::sleep_for(1ms);
                --running;
                ++ran;
            }));
        pool.wakeForPosts();
        ASSERT_TRUE(eventually([&] { return ran.load() == posts; }, 20s)) << "round " << round << ": " << ran.load()
                                                                       << " of " << posts << " ran";
        if (round % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(round * 7 % 400));
    }
    EXPECT_GE(mostAtOnce.load(), 2);
}

// Several threads post while tasks post further tasks: every task runs exactly once.
TEST(WorkerPool, StressEveryTaskRunsOnce)
{
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    constexpr int total = producers * perProducer * 2; // each task posts one follow-up
    std::vector<std::atomic<std::uint8_t>> runs(total);
    std::atomic<int> done{0};
    std::atomic<int> lost{0};
    {
        WorkerPool pool(4, 1024);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                for (int i = 0; i < perProducer; ++i) {
                    const int id = (p * perProducer + i) * 2;
                    auto task = [&, id] {
                        ++runs[id];
                        const int follow = id + 1;
                        if (!pool.tryPost([&, follow] {
                                ++runs[follow];
                                ++done;
                            }))
                            ++lost;
                        ++done;
                    };
                    int attempts = 0;
                    while (!pool.tryPost(task) && ++attempts < 1000000)
                        std::this_thread::yield();
                }
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_TRUE(eventually([&] { return done.load() + lost.load() == total; }, 60s));
    }
    int once = 0;
    for (int id = 0; id < total; ++id)
        once += runs[id].load() == 1 ? 1 : 0;
    // A follow-up whose worker queue was full is refused and never runs; all others run once.
    EXPECT_EQ(once + lost.load(), total);
}

} // namespace
