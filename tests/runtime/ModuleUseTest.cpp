#include "Eventually.h"
#include "HighResTimer.h"
#include "WorkerPool.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using vtr::test::eventually;

namespace {

using namespace std::chrono_literals;

// The module is loaded like a plug-in (local symbols), so its copies of the header-inline code
// and of their thread-local data are its own.
class ModuleUse : public testing::Test
{
protected:
    void SetUp() override
    {
        m_library.setFileName(QStringLiteral(VTR_RUNTIME_MODULE));
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        addCallback = reinterpret_cast<AddCallback>(m_library.resolve("moduleAddCallback"));
        post = reinterpret_cast<Post>(m_library.resolve("modulePost"));
        currentWorker = reinterpret_cast<CurrentWorker>(m_library.resolve("moduleCurrentWorker"));
        addSelfRemoving = reinterpret_cast<AddSelfRemoving>(
            m_library.resolve("moduleAddSelfRemovingCallback"));
        ASSERT_TRUE(addCallback && post && currentWorker && addSelfRemoving);
    }

    using AddCallback = void (*)(HighResTimer*, std::atomic<int>*);
    using Post = bool (*)(WorkerPool*, std::atomic<int>*);
    using CurrentWorker = unsigned (*)(WorkerPool*);
    using AddSelfRemoving = void (*)(HighResTimer*, std::atomic<int>*, int);
    AddCallback addCallback = nullptr;
    Post post = nullptr;
    CurrentWorker currentWorker = nullptr;
    AddSelfRemoving addSelfRemoving = nullptr;

private:
    QLibrary m_library;
};

TEST_F(ModuleUse, ModuleRegistersATickCallbackOnTheProgramsTimer)
{
    HighResTimer timer;
    std::atomic<int> calls{0};
    addCallback(&timer, &calls);
    timer.startTicks();
    EXPECT_TRUE(eventually([&] { return calls.load() >= 20; }));
    timer.stopTicks();
}

// The module's own removeCallback, called from inside the program's tick, must see that the
// worker already holds the callback lock.
TEST_F(ModuleUse, ModuleCallbackRemovesItselfFromInsideATick)
{
    HighResTimer timer;
    std::atomic<int> removing{0};
    std::atomic<int> steady{0};
    addSelfRemoving(&timer, &removing, 5);
    addCallback(&timer, &steady);
    timer.startTicks();
    ASSERT_TRUE(eventually([&] { return steady.load() >= 30; })) << "the tick must not hang";
    timer.stopTicks();
    EXPECT_EQ(removing.load(), 5);
}

// Inside a task of the program's pool, the module's own post recognises the worker it runs on:
// with both workers busy, its posts fill that worker's queue of two.
TEST_F(ModuleUse, ModulePostFromAWorkerStaysOnThatWorker)
{
    std::atomic<int> busy{0};
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    std::atomic<unsigned> seenByModule{WorkerPool::NoWorker};
    std::atomic<unsigned> seenByProgram{WorkerPool::NoWorker - 1};
    std::vector<bool> results;
    WorkerPool pool(2, 2);

    ASSERT_TRUE(pool.tryPost([&] {
        ++busy;
        eventually([&] { return release.load(); });
    }));
    ASSERT_TRUE(pool.tryPost([&] {
        ++busy;
        if (eventually([&] { return busy.load() == 2; })) {
            seenByModule = currentWorker(&pool);
            seenByProgram = pool.currentWorker();
            for (int i = 0; i < 3; ++i)
                results.push_back(post(&pool, &ran));
        }
        release = true;
    }));

    ASSERT_TRUE(eventually([&] { return ran.load() == 2; }));
    EXPECT_EQ(seenByModule.load(), seenByProgram.load());
    EXPECT_LT(seenByModule.load(), 2u);
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(currentWorker(&pool), WorkerPool::NoWorker);
}

} // namespace
