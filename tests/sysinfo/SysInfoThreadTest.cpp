// Callers on several threads: one computes, the others get the last figure at once.
#include "SysInfoLinuxImpl.h"

#include "FakeCounters.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SysInfoThreads, ConcurrentCallersReadTheCountersOncePerInterval)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    auto* counters = new FakeCounters;
    SysInfoLinuxImpl info{std::unique_ptr<SysCounters>(counters)};
    counters->system = 1000;
    info.cpuLoad();
    counters->system = 2000;
    counters->process = 400;
    clock.advance(300);

    std::vector<std::thread> callers;
    std::vector<double> seen(8 * 500);
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&, t] {
            for (int n = 0; n < 500; ++n)
                seen[std::size_t(t * 500 + n)] = info.cpuLoad();
        });
    }
    for (std::thread& t : callers)
        t.join();

    EXPECT_EQ(counters->reads, 2); // the first call and exactly one more
    for (double v : seen)
        EXPECT_TRUE(v == 0.0 || v == 40.0) << v;
    EXPECT_EQ(info.cpuLoad(), 40.0);
}
