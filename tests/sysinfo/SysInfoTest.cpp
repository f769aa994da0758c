/*
 * Checks the load figures from two sources: FakeCounters with a hand-moved clock, where ticks and
 * time are exact, and ProcCounters over files written to a test directory, where the parsing is on
 * trial. SysInfoLinuxImpl turns what either one reports into percentages. CPU load comes from the
 * difference between two reads, so a test calls cpuLoad() once to set a base before a figure can
 * appear; memory load needs a single read. The last test runs on the real machine and so checks
 * bounds, not values.
 */
#include "SysInfoLinuxImpl.h"

#include "FakeCounters.h"
#include "ManualClock.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;

struct Fixture
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped{&clock};
    // info owns this object through the unique_ptr below; the raw pointer is kept so that a test
    // can change the figures, and is valid as long as info lives. The clock members come first so
    // that the manual clock is in place before info is built.
    FakeCounters* counters = new FakeCounters;
    SysInfoLinuxImpl info{std::unique_ptr<SysCounters>(counters)};
};

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST(SysInfo, CpuLoadIsReadAtMostEvery250Ms)
{
    Fixture f;
    f.counters->system = 10000;
    f.counters->process = 500;
    EXPECT_EQ(f.info.cpuLoad(), 0.0); // first call: records only
    EXPECT_EQ(f.counters->reads, 1);

    f.counters->system = 11000;
    f.counters->process = 750;
    f.clock.advance(100);
    EXPECT_EQ(f.info.cpuLoad(), 0.0);
    EXPECT_EQ(f.counters->reads, 1); // counters untouched within 250 ms

    f.clock.advance(150); // exactly 250 ms: still too early
    EXPECT_EQ(f.info.cpuLoad(), 0.0);
    EXPECT_EQ(f.counters->reads, 1);

    f.clock.advance(50);
    EXPECT_EQ(f.info.cpuLoad(), 25.0); // 250 of 1000 ticks
    EXPECT_EQ(f.counters->reads, 2);

    // Truncated to whole percent.
    f.counters->system = 12000;
    // 1083 - 750 = 333 ticks out of 12000 - 11000 = 1000 make 33.3, cut to 33.
    f.counters->process = 1083;
    f.clock.advance(300);
    EXPECT_EQ(f.info.cpuLoad(), 33.0);

    // No processor time passed: the figure stays.
    f.counters->process = 1500;
    // system stays at 12000, so the divisor would be 0. The read is still made, which is why the
    // count below reaches 4.
    f.clock.advance(300);
    EXPECT_EQ(f.info.cpuLoad(), 33.0);
    EXPECT_EQ(f.counters->reads, 4);
}

TEST(SysInfo, FailedCounterReadKeepsTheFigureAndRetries)
{
    Fixture f;
    f.counters->system = 1000;
    f.info.cpuLoad();
    f.counters->system = 2000;
    f.counters->process = 500;
    f.counters->fail = true;
    f.clock.advance(300);
    EXPECT_EQ(f.info.cpuLoad(), 0.0);
    f.counters->fail = false;
    // The base is still the first call's 1000 and 0, untouched by the failed read: 500 of 1000
    // ticks.
    EXPECT_EQ(f.info.cpuLoad(), 50.0); // no new 250 ms wait after a failure
}

TEST(SysInfo, MemoryLoadIsTheUsedShare)
{
    Fixture f;
    f.counters->memTotal = 8 * GiB;
    f.counters->memAvailable = 2 * GiB;
    EXPECT_EQ(f.info.memoryLoad(), 75.0);
    // A total of 0 must give 0, not a division by it.
    f.counters->memTotal = 0;
    EXPECT_EQ(f.info.memoryLoad(), 0.0);
    f.counters->fail = true;
    EXPECT_EQ(f.info.memoryLoad(), 0.0);
}

TEST(SysInfo, ProcFilesAreParsed)
{
    const QString root = vtr::test::freshDir("proc");
    // guest (50) and guest_nice (10) are already inside user and nice.
    writeFile(root + "/stat", "cpu  100 20 30 400 5 6 7 8 50 10\ncpu0 1 2 3 4 5 6 7 8 9 10\n");
    // The name holds blanks and brackets, so fields have to be counted from the last ')': 111 and
    // 222 are the 12th and 13th after it, and their sum is the 333 expected below.
    writeFile(root + "/self/stat",
              "4242 (odd) name (x)) S 1 2 3 4 5 6 7 8 9 10 111 222 0 0 20 0 1 0 5 6 7\n");
    writeFile(root + "/meminfo", "MemTotal:        8388608 kB\n"
                                 "MemFree:          1048576 kB\n"
                                 "MemAvailable:     2097152 kB\n"
                                 "Buffers:            12345 kB\n");
    ProcCounters counters(root);
    quint64 system = 0, process = 0, total = 0, available = 0;
    ASSERT_TRUE(counters.systemTime(system));
    // 100 + 20 + 30 + 400 + 5 + 6 + 7 + 8; adding the two guest figures again would give 636.
    EXPECT_EQ(system, 576u);
    ASSERT_TRUE(counters.processTime(process));
    EXPECT_EQ(process, 333u);
    ASSERT_TRUE(counters.memory(total, available));
    EXPECT_EQ(total, 8 * GiB);
    EXPECT_EQ(available, 2 * GiB);

    SysInfoLinuxImpl info(std::make_unique<ProcCounters>(root));
    EXPECT_EQ(info.memoryLoad(), 75.0);
}

TEST(SysInfo, DamagedOrMissingProcFilesReadAsFailures)
{
    const QString root = vtr::test::freshDir("badproc");
    ProcCounters counters(root);
    quint64 a = 0, b = 0;
    EXPECT_FALSE(counters.systemTime(a));
    EXPECT_FALSE(counters.processTime(a));
    EXPECT_FALSE(counters.memory(a, b));

    // The cpu line is not the first one and has four figures, where the good file has ten.
    writeFile(root + "/stat", "intr 1 2 3\ncpu 1 2 3 4\n");
    writeFile(root + "/self/stat", "4242 (short) S 1 2\n");
    writeFile(root + "/meminfo", "MemTotal: 100 kB\nMemFree: 50 kB\n"); // no MemAvailable
    EXPECT_FALSE(counters.systemTime(a));
    EXPECT_FALSE(counters.processTime(a));
    EXPECT_FALSE(counters.memory(a, b));

    SysInfoLinuxImpl info(std::make_unique<ProcCounters>(root));
    EXPECT_EQ(info.cpuLoad(), 0.0);
    EXPECT_EQ(info.memoryLoad(), 0.0);
}

TEST(SysInfo, ReadsThisMachine)
{
    ProcCounters counters;
    quint64 system = 0, process = 0, total = 0, available = 0;
    ASSERT_TRUE(counters.systemTime(system));
    ASSERT_TRUE(counters.processTime(process));
    ASSERT_TRUE(counters.memory(total, available));
    EXPECT_GT(system, process);
    EXPECT_GT(total, available);
    SysInfoLinuxImpl info;
    const double load = info.memoryLoad();
    EXPECT_GT(load, 0.0);
    EXPECT_LT(load, 100.0);
}
