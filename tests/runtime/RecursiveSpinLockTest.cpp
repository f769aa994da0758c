/*
 * Checks that the lock counts how often its owner took it and becomes free only at the last
 * unlock. One test nests by hand and probes from other threads, the other has four threads share a
 * plain counter.
 */
#include "RecursiveSpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(RecursiveSpinLock, OwnerReentersAndReleasesAtCountZero)
{
    RecursiveSpinLock lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.depth(), 2u);

    // Starts as true, so false proves that the probe ran and was refused.
    std::atomic<bool> taken{true};
    std::thread other([&] { taken = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(taken) << "another thread took a held lock";

    lock.unlock();
    EXPECT_EQ(lock.depth(), 1u);
    std::thread stillHeld([&] { taken = lock.try_lock(); });
    stillHeld.join();
    EXPECT_FALSE(taken) << "released before the count reached zero";

    lock.unlock();
    EXPECT_EQ(lock.depth(), 0u);
    std::thread free([&] {
        taken = lock.try_lock();
        if (taken)
            lock.unlock();
    });
    free.join();
    EXPECT_TRUE(taken);
}

TEST(RecursiveSpinLock, FourThreadsCountUnderIt)
{
    RecursiveSpinLock lock;
    long counter = 0; // guarded by the lock only
    constexpr int perThread = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                // The nested locker re-enters on the same thread. Without mutual exclusion,
                // increments could be lost and the total miss 80000.
                RecursiveSpinLocker outer(lock);
                RecursiveSpinLocker inner(lock);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 4L * perThread);
    EXPECT_EQ(lock.depth(), 0u);
}
