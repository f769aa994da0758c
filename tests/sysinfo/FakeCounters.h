/*
 * Hands the load code whatever figures a test has stored. The one fail flag governs the three
 * reads, and each still writes its outputs when it reports failure.
 */
#pragma once

#include "SysInfoLinuxImpl.h"

#include <atomic>

// Counters that a test sets by hand; counts the processor-time reads.
struct FakeCounters : SysCounters
{
    std::atomic<quint64> system{0};
    std::atomic<quint64> process{0};
    std::atomic<bool> fail{false};
    std::atomic<int> reads{0};
    // Plain, unlike the atomics above: set these before another thread calls memory().
    quint64 memTotal = 0;
    quint64 memAvailable = 0;

    bool systemTime(quint64& total) override
    {
        ++reads;
        total = system.load();
        return !fail.load();
    }
    bool processTime(quint64& total) override
    {
        total = process.load();
        return !fail.load();
    }
    bool memory(quint64& total, quint64& available) override
    {
        total = memTotal;
        available = memAvailable;
        return !fail.load();
    }
};
