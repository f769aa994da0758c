#pragma once

// Start-up and median reporting shared by the benchmark programs.

#include <benchmark/benchmark.h>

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
            if (median || r.repetitions <= 1)
                m_time[key(r.benchmark_name())] = r.GetAdjustedRealTime() / m_divisor;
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

    std::map<std::string, double> m_time;

private:
    double m_divisor;
};

} // namespace vtr::bench
