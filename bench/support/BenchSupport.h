#pragma once

// Start-up and median reporting shared by the benchmark programs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vtr::bench {

// Runs the benchmarks as medians of interleaved repetitions, so a baseline and the code measured
// beside it see the same load. Flags given on the command line come later and win.
inline int runInterleaved(int argc, char** argv, int repetitions, benchmark::BenchmarkReporter& reporter)
{
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=" + std::to_string(repetitions),
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_enable_random_interleaving=true"};
    for (std::string& d : defaults)
        args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Times `a` and `b` in short batches taken in turn (which goes first alternates), so both meet
// the machine as it is at that moment, and returns time(a) / time(b) for each pair of batches.
template <typename A, typename B>
std::vector<double> pairedRatios(benchmark::State& state, int perBatch, A&& a, B&& b)
{
    using Clock = std::chrono::steady_clock;
    const auto batch = [perBatch](auto& f) {
        const auto t0 = Clock::now();
        for (int k = 0; k < perBatch; ++k)
            f();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> ratios;
    bool aFirst = true;
    for (auto _ : state) {
        double ta, tb;
        if (aFirst) {
            ta = batch(a);
            tb = batch(b);
        } else {
            tb = batch(b);
            ta = batch(a);
        }
        aFirst = !aFirst;
        if (tb > 0)
            ratios.push_back(ta / tb);
    }
    return ratios;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Console output plus the median real time of each benchmark (or its single run without
// repetitions), keyed by the name without aggregate suffix, divided by `divisor`.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    explicit MedianReporter(double divisor = 1.0) : m_divisor(divisor) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || r.repetitions <= 1) {
                m_time[key(r.benchmark_name())] = r.GetAdjustedRealTime() / m_divisor;
                for (const auto& [name, counter] : r.counters)
                    m_counter[key(r.benchmark_name())][name] = counter.value;
            }
        }
    }

protected:
    // The map key of a reported name; by default the name without aggregate suffix.
    virtual std::string key(std::string name) const { return strip(std::move(name)); }

    static std::string strip(std::string name)
    {
        for (const char* suffix : {"_median", "_mean", "_stddev", "_cv"}) {
            const std::string s(suffix);
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
                return name.substr(0, name.size() - s.size());
        }
        const auto rep = name.find("/repeats:");
        return rep == std::string::npos ? name : name.substr(0, rep);
    }

    // Prints `format` with the label and numerator time / denominator time, when both were measured.
    void ratio(const char* format, const std::string& label, const std::string& numerator,
               const std::string& denominator) const
    {
        const auto a = m_time.find(numerator), b = m_time.find(denominator);
        if (a != m_time.end() && b != m_time.end() && b->second > 0)
            std::printf(format, label.c_str(), a->second / b->second);
    }

    // A counter's median (or single value) by benchmark and counter name; nullptr when absent.
    const double* counter(const std::string& benchmark, const std::string& name) const
    {
        const auto b = m_counter.find(benchmark);
        if (b == m_counter.end())
            return nullptr;
        const auto c = b->second.find(name);
        return c == b->second.end() ? nullptr : &c->second;
    }

    std::map<std::string, double> m_time;
    std::map<std::string, std::map<std::string, double>> m_counter;

private:
    double m_divisor;
};

} // namespace vtr::bench
