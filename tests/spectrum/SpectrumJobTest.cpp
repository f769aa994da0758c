// Guarded handles and spectrum jobs posted to a worker pool of the test's own.
#include "Guarded.h"
#include "PanSpectrumMarlet2.h"
#include "SpectrumJob.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Occupies a pool's only worker until released.
class BlockedWorker
{
public:
    // Returns once the worker is inside the blocking task, or after five seconds with a failed
    // check, so whatever is posted next stays queued. The task shares ownership of the started
    // promise and copies the release future, and so holds no reference to this object.
    explicit BlockedWorker(WorkerPool& pool)
    {
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> running = started->get_future();
        std::shared_future<void> release = m_release.get_future().share();
        EXPECT_TRUE(pool.tryPost([started, release] {
            started->set_value();
            release.wait();
        }));
        EXPECT_EQ(running.wait_for(5s), std::future_status::ready);
    }
    // Also covers a test that leaves early through an ASSERT: the blocker is declared after the
    // pool, so it is destroyed first and lets the worker go.
    ~BlockedWorker() { release(); }

    void release()
    {
        // Setting a promise twice throws, and the destructor calls this again after an explicit
        // release.
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};

// Returns an enabled spectrum that has received two full FFT lengths of samples, so a job run on
// it has something to process and emits its signal. The lock is held during the setup and dropped
// on return.
Guarded<PanSpectrumMarlet2> primedSpectrum(WorkerPool* pool)
{
    auto spectrum = Guarded<PanSpectrumMarlet2>::make(0, pool);
    const auto s = spectrum.lock();
    s->setFftSize(256, 9);
    s->setEnabled(true);
    const std::vector<COMPLEX> block(256, COMPLEX{0.5, 0.25});
    s->pushSamples(block.data(), 256);
    s->pushSamples(block.data(), 256);
    return spectrum;
}

} // namespace

TEST(Guarded, CopiesShareTheObjectAndItsRecursiveMutex)
{
    auto a = Guarded<std::vector<int>>::make(3, 7);
    Guarded<std::vector<int>> b = a;
    EXPECT_EQ(a.object(), b.object());
    EXPECT_EQ(a.mutex(), b.mutex());
    {
        auto outer = a.lock();
        auto inner = b.lock(); // the same thread may lock again
        inner->push_back(9);
        EXPECT_EQ(outer->size(), 4u);
        // The attempt needs another thread, since a recursive mutex would let its owner in again.
        std::thread other([&] { EXPECT_FALSE(a.mutex()->try_lock()); });
        other.join();
    }
    // Both nested locks have ended by now; with just one of them released, the mutex would still
    // be held.
    std::thread other([&] {
        EXPECT_TRUE(a.mutex()->try_lock());
        a.mutex()->unlock();
    });
    other.join();

    // A locked object stays alive when every handle goes.
    std::weak_ptr<std::vector<int>> watch = a.object();
    auto locked = a.lock();
    a.reset();
    b.reset();
    // Both handles are gone, so what keeps the vector alive is the locked pointer.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ((*locked)[3], 9);

    Guarded<std::vector<int>> empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty.lock(), std::system_error);
}

TEST(SpectrumJob, AQueuedJobKeepsItsSpectrumAliveAfterTheOwnerDroppedItsHandle)
{
    WorkerPool pool(1, 8);
    auto spectrum = primedSpectrum(&pool);
    std::promise<uint> emitted;
    // The connection has no receiver object, so the lambda runs on the emitting thread, here the
    // worker. The promise takes one value, so the job must emit once.
    QObject::connect(spectrum.object().get(), &PanSpectrumMarlet2::spectrum,
                     [&emitted](uint id) { emitted.set_value(id); });
    std::weak_ptr<PanSpectrumMarlet2> watch = spectrum.object();
    std::weak_ptr<std::recursive_mutex> watchMutex = spectrum.mutex();

    // The worker has to be blocked before the post; otherwise the job could finish before the
    // checks below and the spectrum would already be gone.
    BlockedWorker worker(pool);
    ASSERT_TRUE(pool.tryPost(SpectrumJob(spectrum)));
    spectrum.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(watchMutex.expired());

    std::future<uint> done = emitted.get_future();
    worker.release();
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(done.get(), 0u);
    // The job lets both go once it has run.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The signal is emitted while the job is still running, so its references go slightly later
    // and have to be polled for.
    while ((!watch.expired() || !watchMutex.expired()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watchMutex.expired());
}

TEST(SpectrumJob, AFullQueueRefusesTheJobAndReleasesItsHandle)
{
    WorkerPool pool(1, 2);
    auto spectrum = primedSpectrum(&pool);
    BlockedWorker worker(pool);
    // With the worker busy, these two empty tasks fill the queue of two, and the next post must be
    // refused.
    EXPECT_TRUE(pool.tryPost([] {}));
    EXPECT_TRUE(pool.tryPost([] {}));
    // The counts are taken in the same way before and after, so any reference that the accessors
    // themselves add cancels out.
    const long items = spectrum.object().use_count();
    const long mutexes = spectrum.mutex().use_count();
    EXPECT_FALSE(pool.tryPost(SpectrumJob(spectrum)));
    EXPECT_EQ(spectrum.object().use_count(), items);
    EXPECT_EQ(spectrum.mutex().use_count(), mutexes);
}

TEST(SpectrumJob, TheJobRunsProcessUnderTheItemsLock)
{
    // While process() runs on the worker, another thread cannot take the item's mutex.
    struct Checker : ThreadPoolItemAbstract {
        explicit Checker(std::promise<bool>* r) : ThreadPoolItemAbstract(nullptr), result(r) {}
        void process() override
        {
            // The worker owns the recursive mutex and could take it again, so a separate thread
            // has to try.
            std::thread t([this] {
                const bool got = mutex->try_lock();
                if (got)
                    mutex->unlock();
                result->set_value(got);
            });
            // Joining inside process() makes sure the attempt falls while the job still holds the
            // lock.
            t.join();
        }
        std::promise<bool>* result;
        std::shared_ptr<std::recursive_mutex> mutex;
    };
    WorkerPool pool(1, 8);
    std::promise<bool> otherThreadCouldLock;
    auto checker = Guarded<Checker>::make(&otherThreadCouldLock);
    // The item gets the mutex of its own handle. This makes no ownership cycle, because the mutex
    // does not own the item.
    checker.object()->mutex = checker.mutex();
    ASSERT_TRUE(pool.tryPost(SpectrumJob(checker)));
    auto result = otherThreadCouldLock.get_future();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(result.get());
}
