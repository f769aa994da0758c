// Commands per second through a pair of command objects, against the same typed signal emitted
// directly to the same receiver (the baseline, measured in the same run).
#include "vtrCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Two command objects joined in both directions, with listeners on the receiver that add what
// arrives to sum. All live in one thread, so the connections are direct calls and a send returns
// only after the listeners have run. The listeners hold this, so a Pair has to stay where it was
// built.
struct Pair
{
    vtrCommand sender{true, false};
    vtrCommand receiver;
    double sum = 0.0;

    Pair()
    {
        QObject::connect(&sender, &vtrCommand::sCommand, &receiver, &vtrCommand::setCommand);
        QObject::connect(&receiver, &vtrCommand::sCommand, &sender, &vtrCommand::setCommand);
        QObject::connect(&receiver, &vtrCommand::sRxOscFreq, [this](quint32, double f) { sum += f; });
        QObject::connect(&receiver, &vtrCommand::sMeterAdc,
                         [this](quint32, quint32, double i, double q) { sum += i + q; });
        // The signal is overloaded, so the argument types have to pick the variant.
        QObject::connect(&receiver, qOverload<quint32, QList<int>>(&vtrCommand::sRxEqualizer),
                         [this](quint32, const QList<int>& gains) { sum += gains.size(); });
    }
};

// Nanoseconds per direct emission of sRxOscFreq to the same kind of receiver.
double directNanoseconds()
{
    // Measured on the first call only and reused for the rest of the process, so all pair
    // benchmarks are divided by the same baseline.
    static const double ns = [] {
        Pair pair;
        constexpr int kRounds = 2'000'000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            emit pair.receiver.sRxOscFreq(0, 7.0e6 + i);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(pair.sum);
        return std::chrono::duration<double, std::nano>(elapsed).count() / kRounds;
    }();
    return ns;
}

// Times the loop with its own clock besides the library's, because the ratio counter needs the
// nanoseconds per command while the benchmark is still running.
template <typename Send>
void runPair(benchmark::State& state, Send send)
{
    Pair pair;
    const auto start = std::chrono::steady_clock::now();
    qint64 n = 0;
    for (auto _ : state) {
        send(pair, n);
        ++n;
    }
    // Taken before directNanoseconds() is called, so the two million baseline rounds of its first
    // call don't count as command time.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(pair.sum);
    state.SetItemsProcessed(n);
    // With no iterations the divisor is 1 instead of 0. At 300 ns per command and 100 ns per
    // direct emission the counter shows 3.
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / double(n ? n : 1);
    state.counters["x_direct_signal"] = ns / directNanoseconds();
}

void BM_DirectSignal(benchmark::State& state)
{
    Pair pair;
    qint64 n = 0;
    // Emitted on the receiver itself, so neither the sender nor the sCommand link between the two
    // takes part.
    for (auto _ : state)
        emit pair.receiver.sRxOscFreq(0, 7.0e6 + double(n++));
    benchmark::DoNotOptimize(pair.sum);
    state.SetItemsProcessed(n);
}

void BM_PairRxOscFreq(benchmark::State& state)
{
    runPair(state, [](Pair& p, qint64 n) { p.sender.rxOscFreq(0, 7.0e6 + double(n)); });
}

void BM_PairMeterAdc(benchmark::State& state)
{
    // The two values cancel out in the listener, so sum stays at 0 however long the run is.
    runPair(state, [](Pair& p, qint64 n) { p.sender.meterAdc(0, 1, double(n), -double(n)); });
}

void BM_PairRxEqualizer(benchmark::State& state)
{
    // Built once outside the timed loop, so creating the list is not measured; each delivery adds
    // its size, 10, to sum.
    const QList<int> gains{3, -4, 0, 2, 1, -1, 5, 0, 0, 2};
    runPair(state, [&gains](Pair& p, qint64) { p.sender.rxEqualizer(1, gains); });
}

} // namespace

BENCHMARK(BM_DirectSignal);
BENCHMARK(BM_PairRxOscFreq);
BENCHMARK(BM_PairMeterAdc);
BENCHMARK(BM_PairRxEqualizer);

BENCHMARK_MAIN();
