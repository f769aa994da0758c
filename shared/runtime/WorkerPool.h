#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

// A move-only, type-erased callable held in 128 bytes of inline storage: building, moving and
// running one never allocates. A callable that does not fit does not compile.
class WorkerTask
{
public:
    static constexpr std::size_t StorageSize = 128;

    WorkerTask() noexcept = default;

    template <typename F, typename Fn = std::decay_t<F>,
              typename = std::enable_if_t<!std::is_same_v<Fn, WorkerTask>>>
    WorkerTask(F&& callable) // NOLINT: implicit on purpose, tryPost(lambda) builds a task
    {
        static_assert(sizeof(Fn) <= StorageSize, "callable does not fit into a WorkerTask");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "callable is over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<Fn>,
                      "a task callable must move without throwing");
        static_assert(std::is_invocable_v<Fn&>, "a task callable takes no arguments");
        ::new (static_cast<void*>(m_storage)) Fn(std::forward<F>(callable));
        m_invoker = [](void* self) { (*static_cast<Fn*>(self))(); };
        if constexpr (std::is_trivially_copyable_v<Fn>) {
            m_manager = &copyBytes<sizeof(Fn)>;
        } else {
            m_manager = [](void* target, void* source) noexcept {
                if (source) {
                    ::new (target) Fn(std::move(*static_cast<Fn*>(source)));
                    static_cast<Fn*>(source)->~Fn();
                } else {
                    static_cast<Fn*>(target)->~Fn();
                }
            };
        }
    }

    // A member function called on an object: WorkerTask(&Client::run, client).
    template <typename C>
    WorkerTask(void (C::*function)(), C* object)
        : WorkerTask([function, object] { (object->*function)(); })
    {
    }

    // A function called with one pointer argument: WorkerTask(&process, data).
    template <typename A>
    WorkerTask(void (*function)(A*), A* argument)
        : WorkerTask([function, argument] { function(argument); })
    {
    }

    WorkerTask(WorkerTask&& other) noexcept { takeFrom(other); }

    WorkerTask& operator=(WorkerTask&& other) noexcept
    {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }

    WorkerTask(const WorkerTask&) = delete;
    WorkerTask& operator=(const WorkerTask&) = delete;

    ~WorkerTask() { reset(); }

    explicit operator bool() const noexcept { return m_invoker != nullptr; }

    // Runs the callable; an empty task throws std::runtime_error.
    void operator()()
    {
        if (!m_invoker)
            throw std::runtime_error("call of empty functor");
        m_invoker(m_storage);
    }

    // Destroys the callable, leaving an empty task.
    void reset() noexcept
    {
        if (m_manager)
            m_manager(m_storage, nullptr);
        m_invoker = nullptr;
        m_manager = nullptr;
    }

private:
    using Invoker = void (*)(void*);
    using Manager = void (*)(void* target, void* source) noexcept; // source null: destroy target

    // Callables that are plain bytes (a bound member function and its object, say) move by copy
    // and need no destruction.
    template <std::size_t Size>
    static void copyBytes(void* target, void* source) noexcept
    {
        if (source)
            std::memcpy(target, source, Size);
    }

    void takeFrom(WorkerTask& other) noexcept
    {
        if (other.m_manager)
            other.m_manager(m_storage, other.m_storage);
        m_invoker = other.m_invoker;
        m_manager = other.m_manager;
        other.m_invoker = nullptr;
        other.m_manager = nullptr;
    }

    // The two function pointers come first, so that a small callable shares their cache line.
    Invoker m_invoker = nullptr;
    Manager m_manager = nullptr;
    alignas(std::max_align_t) unsigned char m_storage[StorageSize];
};

// Bounded multi-producer, multi-consumer queue of tasks with a sequence number per cell. Cell i
// starts with sequence i; a cell whose sequence equals the enqueue position is free for it, one
// whose sequence equals a dequeue position + 1 holds that position's task.
class WorkerQueue
{
public:
    explicit WorkerQueue(std::size_t size)
    {
        if (size < 2 || (size & (size - 1)) != 0)
            throw std::invalid_argument("buffer size should be a power of 2");
        m_cells.reset(new Cell[size]);
        m_mask = size - 1;
        for (std::size_t i = 0; i < size; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    bool enqueue(WorkerTask& task) noexcept
    {
        std::uint64_t pos = m_enqueuePos.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = m_cells[pos & m_mask];
            const std::uint64_t seq = cell.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::int64_t>(seq - pos);
            if (diff == 0) {
                // Sequentially consistent: a worker going to sleep reads the position after
                // publishing its sleeping mark, and the producer reads the mark after this.
                if (m_enqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_seq_cst,
                                                       std::memory_order_relaxed)) {
                    cell.task = std::move(task);
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false; // full
            } else {
                pos = m_enqueuePos.load(std::memory_order_relaxed);
            }
        }
    }

    bool dequeue(WorkerTask& task) noexcept
    {
        std::uint64_t pos = m_dequeuePos.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = m_cells[pos & m_mask];
            const std::uint64_t seq = cell.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::int64_t>(seq - (pos + 1));
            if (diff == 0) {
                if (m_dequeuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    task = std::move(cell.task);
                    cell.sequence.store(pos + m_mask + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false; // empty
            } else {
                pos = m_dequeuePos.load(std::memory_order_relaxed);
            }
        }
    }

    // True when a task is queued or being queued (a producer has taken a position).
    bool holdsWork() const noexcept
    {
        return m_enqueuePos.load(std::memory_order_seq_cst) != m_dequeuePos.load(std::memory_order_acquire);
    }

    bool running() const noexcept { return m_running.load(std::memory_order_acquire); }
    void setRunning(bool on) noexcept { m_running.store(on, std::memory_order_release); }

    std::thread& thread() noexcept { return m_thread; }

    // What the queue's worker is doing, as producers see it.
    enum State : std::uint32_t { Polling, RunningTask, Sleeping };
    State state() const noexcept { return State(m_state.load(std::memory_order_seq_cst)); }
    void setState(State s) noexcept { m_state.store(s, std::memory_order_relaxed); }

    // Puts the worker to sleep until wake(), unless this queue or 'neighbour' holds work, quiet
    // posts wait to be looked at, or the worker is to stop. The sleeping mark is set before the
    // queues and the mark of quiet posts are read and a producer reads it after queueing (all
    // sequentially consistent), so either the worker sees the task or the producer sees the mark
    // and wakes it.
    void sleep(const WorkerQueue& neighbour, const std::atomic<bool>& quietPosts) noexcept
    {
        const std::uint32_t word = m_wakeWord.load(std::memory_order_acquire);
        m_state.store(Sleeping, std::memory_order_seq_cst);
        if (running() && !holdsWork() && !neighbour.holdsWork() && !quietPosts.load(std::memory_order_seq_cst))
            syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_wakeWord), FUTEX_WAIT_PRIVATE, word,
                    nullptr, nullptr, 0);
        m_state.store(Polling, std::memory_order_relaxed);
    }

    // Takes the sleeping mark, so that of several producers only one makes the wake-up call. A
    // plain read first: an awake worker's mark is not written to on every post.
    bool claimSleeper() noexcept
    {
        std::uint32_t expected = Sleeping;
        return m_state.load(std::memory_order_seq_cst) == Sleeping
            && m_state.compare_exchange_strong(expected, Polling, std::memory_order_seq_cst);
    }

    // Wakes the worker if it sleeps or is about to. Never blocks: one system call, no lock.
    void wake() noexcept
    {
        m_wakeWord.fetch_add(1, std::memory_order_release);
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_wakeWord), FUTEX_WAKE_PRIVATE, 1, nullptr,
                nullptr, 0);
    }

private:
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t)
                      && std::atomic<std::uint32_t>::is_always_lock_free,
                  "the wake word is waited on as a plain 32-bit futex");

    struct alignas(64) Cell
    {
        std::atomic<std::uint64_t> sequence{0};
        WorkerTask task;
    };

    std::unique_ptr<Cell[]> m_cells;
    std::uint64_t m_mask = 0;
    alignas(64) std::atomic<std::uint64_t> m_enqueuePos{0};
    alignas(64) std::atomic<std::uint64_t> m_dequeuePos{0};
    alignas(64) std::atomic<bool> m_running{true};
    alignas(64) std::atomic<std::uint32_t> m_state{Polling};
    std::atomic<std::uint32_t> m_wakeWord{0};
    alignas(64) std::thread m_thread;
};

// The process-wide pool of worker threads for short, frequent jobs. Each worker owns one bounded
// queue; it serves its own queue first, then takes one task from the next worker's, and sleeps on
// a futex when both are empty, so an idle pool costs no processor time. Posting never blocks and
// never allocates: it fails when the chosen queue is full, and wakes the queue's worker when that
// sleeps (or, when that one is busy with a task, the worker that takes from the queue too). A task
// posted from a worker goes to that worker's own queue. Exceptions thrown by tasks are caught and
// dropped.
//
// A thread that posts many tasks at once (a stream fanned out to its clients) posts them quietly
// and then calls wakeForPosts(). The first worker awake to see the quiet posts wakes the sleepers
// whose queues hold work; the poster wakes one itself only when no worker is awake without a
// task. So the poster makes at most one system call, not one per task.
class WorkerPool
{
public:
    static constexpr std::uint32_t NoWorker = 4294967295u;
    // The name every worker thread carries (as the system shows it per thread).
    static constexpr const char* ThreadName = "vtr-pool";

    // The process-wide pool: one worker per hardware thread (at least one), 1024 tasks per queue.
    static WorkerPool* instance()
    {
        static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()), 1024);
        return &pool;
    }

    // Throws std::invalid_argument when queueSize is not a power of two of at least 2, and
    // std::system_error when a thread cannot be started.
    WorkerPool(std::size_t workerCount, std::size_t queueSize)
        : m_currentWorker(&currentWorkerOfThisThread)
    {
        if (workerCount == 0)
            workerCount = 1;
        m_workers.reserve(workerCount);
        for (std::size_t i = 0; i < workerCount; ++i)
            m_workers.push_back(std::make_unique<WorkerQueue>(queueSize));
        try {
            for (std::size_t i = 0; i < workerCount; ++i) {
                WorkerQueue* own = m_workers[i].get();
                WorkerQueue* neighbour = m_workers[(i + 1) % workerCount].get();
                own->thread() = std::thread(&WorkerPool::workerLoop, this, own, neighbour,
                                            static_cast<std::uint32_t>(i));
                pthread_setname_np(own->thread().native_handle(), ThreadName);
            }
        } catch (...) {
            stopWorkers();
            throw;
        }
    }

    ~WorkerPool() { stopWorkers(); }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t workerCount() const noexcept { return m_workers.size(); }

    // Queues a callable (or a WorkerTask) on one worker; false, with nothing queued and the
    // callable destroyed, when that worker's queue is full.
    template <typename F>
    bool tryPost(F&& callable)
    {
        WorkerTask task(std::forward<F>(callable));
        const std::size_t chosen = chooseWorker();
        WorkerQueue& queue = *m_workers[chosen];
        if (!queue.enqueue(task))
            return false;
        if (queue.claimSleeper()) {
            queue.wake();
        } else if (queue.state() == WorkerQueue::RunningTask) {
            WorkerQueue& previous = *m_workers[(chosen + m_workers.size() - 1) % m_workers.size()];
            if (previous.claimSleeper())
                previous.wake();
        }
        return true;
    }

    // As tryPost, but wakes nobody: wakeForPosts() after the last one.
    template <typename F>
    bool tryPostQuietly(F&& callable)
    {
        WorkerTask task(std::forward<F>(callable));
        WorkerQueue& queue = *m_workers[chooseWorker()];
        if (!queue.enqueue(task))
            return false;
        // After the task is queued: a worker that clears the mark looks at the queues after that.
        // A mark still set is not cleared before this read, so that worker sees the task too.
        if (!m_quietPosts.load(std::memory_order_seq_cst))
            m_quietPosts.store(true, std::memory_order_seq_cst);
        return true;
    }

    // After quiet posts: nothing when a worker took the mark already or an idle one is awake (it
    // sees the mark before it sleeps); else wakes one that sleeps beside work, which wakes the rest.
    void wakeForPosts() noexcept
    {
        if (!m_quietPosts.load(std::memory_order_seq_cst))
            return;
        for (const auto& worker : m_workers)
            if (worker->state() == WorkerQueue::Polling)
                return;
        wakeForWork(1);
    }

    // The index of the pool worker running the calling thread, or NoWorker.
    std::uint32_t currentWorker() const noexcept { return m_currentWorker(this); }

private:
    struct ThreadWorker
    {
        const WorkerPool* pool = nullptr;
        std::uint32_t index = NoWorker;
    };

    static ThreadWorker& threadWorker() noexcept
    {
        static thread_local ThreadWorker worker;
        return worker;
    }

    static std::uint32_t currentWorkerOfThisThread(const WorkerPool* pool) noexcept
    {
        const ThreadWorker& worker = threadWorker();
        return worker.pool == pool ? worker.index : NoWorker;
    }

    std::size_t chooseWorker() noexcept
    {
        // Read through a pointer set when the pool was built, so that a plug-in, which compiles
        // this header with its own thread-local storage, sees the thread-local the workers set.
        const std::uint32_t own = m_currentWorker(this);
        if (own < m_workers.size())
            return own;
        return m_roundRobin.fetch_add(1, std::memory_order_relaxed) % m_workers.size();
    }

    void workerLoop(WorkerQueue* own, WorkerQueue* neighbour, std::uint32_t index)
    {
        threadWorker() = ThreadWorker{this, index};
        WorkerTask task;
        unsigned linger = 0; // polls left before sleeping, granted by the last task run
        while (own->running()) {
            if (!own->dequeue(task) && !neighbour->dequeue(task)) {
                if (takeQuietPosts())
                    continue;
                // A worker that just ran a task polls a little longer, so a stream of posts
                // finds it awake; an idle one sleeps until a post wakes it.
                if (linger > 0) {
                    --linger;
                    std::this_thread::yield();
                    continue;
                }
                own->sleep(*neighbour, m_quietPosts);
                continue;
            }
            own->setState(WorkerQueue::RunningTask);
            takeQuietPosts();
            try {
                task();
            } catch (...) {
                // A task's failure is its own; the worker goes on.
            }
            task.reset();
            own->setState(WorkerQueue::Polling);
            linger = LingerPolls;
        }
        threadWorker() = ThreadWorker{};
    }

    // Takes the mark of quiet posts and wakes the sleepers beside work; false when there was none.
    bool takeQuietPosts() noexcept
    {
        if (!m_quietPosts.load(std::memory_order_relaxed) || !m_quietPosts.exchange(false, std::memory_order_seq_cst))
            return false;
        wakeForWork(m_workers.size());
        return true;
    }

    // Wakes up to 'most' sleeping workers whose queue holds work, or whose queue's own worker is
    // busy while they take from it too.
    void wakeForWork(std::size_t most) noexcept
    {
        const std::size_t n = m_workers.size();
        for (std::size_t i = 0; i < n && most > 0; ++i) {
            WorkerQueue& queue = *m_workers[i];
            if (!queue.holdsWork())
                continue;
            WorkerQueue* sleeper = nullptr;
            if (queue.claimSleeper())
                sleeper = &queue;
            else if (queue.state() == WorkerQueue::RunningTask) {
                WorkerQueue& previous = *m_workers[(i + n - 1) % n];
                if (previous.claimSleeper())
                    sleeper = &previous;
            }
            if (sleeper) {
                sleeper->wake();
                --most;
            }
        }
    }

    void stopWorkers() noexcept
    {
        for (auto& worker : m_workers) {
            worker->setRunning(false);
            worker->wake();
            if (worker->thread().joinable())
                worker->thread().join();
        }
        m_workers.clear();
    }

    static constexpr unsigned LingerPolls = 64;

    std::vector<std::unique_ptr<WorkerQueue>> m_workers;
    std::uint32_t (*m_currentWorker)(const WorkerPool*) noexcept;
    alignas(64) std::atomic<std::uint64_t> m_roundRobin{0};
    // Tasks were posted quietly since a worker last looked for sleepers to wake.
    alignas(64) std::atomic<bool> m_quietPosts{false};
};

// Clears an atomic flag when the scope ends, however it ends: a task marks its client busy on entry
// and leaves through this guard.
class AtomicFlagReset
{
public:
    explicit AtomicFlagReset(std::atomic<bool>& flag) noexcept : m_flag(flag) {}
    ~AtomicFlagReset() { m_flag.store(false, std::memory_order_release); }

    AtomicFlagReset(const AtomicFlagReset&) = delete;
    AtomicFlagReset& operator=(const AtomicFlagReset&) = delete;

private:
    std::atomic<bool>& m_flag;
};
