// The band scope's per-frame work at 2048 bins on a 1000-pixel display: the max-reduction with
// its vertex fill against a plain maximum loop over the same bins, and the waterfall's locked
// read of 2048 colours into the row buffer against a plain copy with the same byte split.
#include "BenchSupport.h"
#include "DbmToRgb.h"
#include "PanBandScope.h"
#include "WorkerPool.h"
#include "vtrCommand.h"

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int Bins = 2048;
constexpr int Width = 1000;

// Repeatable uneven input: 37 and 101 share no factor, so the values jump about between -130 and
// -80 in steps of 0.5. Bin 3, for example, gets 111 % 101 = 10, which gives -125.
std::vector<float> levels()
{
    std::vector<float> v(Bins);
    for (int i = 0; i < Bins; ++i)
        v[static_cast<std::size_t>(i)] = -130.0f + static_cast<float>((i * 37) % 101) * 0.5f;
    return v;
}

void BM_Reduce(benchmark::State& state)
{
    WorkerPool pool(1, 16);
    vtrCommand command;
    PanBandScope scope(&command, nullptr, nullptr, nullptr, &pool);
    const std::vector<float> in = levels();
    std::copy(in.begin(), in.end(), scope.spectrum.get());
    // The scope is never shown or resized here, so the bin count and width that the reduction
    // works from are set by hand.
    scope.binCount = Bins;
    scope.widgetWidth = Width;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scope.reduceTrace());
        // Makes the compiler treat memory as read and changed, so the writes of each pass can't be
        // dropped or merged with the next.
        benchmark::ClobberMemory();
    }
}

// The same maxima: one per 1.1 pixels over the same bins.
void BM_PlainMax(benchmark::State& state)
{
    const std::vector<float> in = levels();
    std::vector<float> out(Bins);
    // Bins per maximum: 2.2 / 1000 * 2048 / 2 = 2.2528.
    const double per = 2.2 / Width * Bins / 2;
    for (auto _ : state) {
        int m = 0;
        for (int next = 0; next < Bins; ++m) {
            // One past the last bin of group m. The first groups are bin 0, bins 1-2, bins 3-4,
            // bins 5-6 and then bins 7-9, where the fractions have added up to a third bin.
            const int end = std::min(Bins, static_cast<int>(m * per) + 1);
            float v = in[static_cast<std::size_t>(next)];
            for (int j = next; j < end; ++j)
                v = std::max(v, in[static_cast<std::size_t>(j)]);
            // Moves on by at least one bin per pass. The loop therefore ends, and m stays below
            // Bins, the size of out, even if a greater width brings the step below one bin.
            next = std::max(end, next + 1);
            out[static_cast<std::size_t>(m)] = v;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_WaterfallRead(benchmark::State& state)
{
    WorkerPool pool(1, 16);
    vtrCommand command;
    PanBandScope scope(&command, nullptr, nullptr, nullptr, &pool);
    // No spectrum is fed in beforehand: the time is that of the read alone, with no conversion of
    // a row in it.
    scope.binCount = Bins;
    for (auto _ : state) {
        scope.takeWaterfallRow();
        benchmark::ClobberMemory();
    }
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<std::uint32_t> colours(Bins, 0xff123456u);
    std::vector<std::uint8_t> out(3 * Bins);
    for (auto _ : state) {
        for (int i = 0; i < Bins; ++i) {
            const std::uint32_t c = colours[static_cast<std::size_t>(i)];
            // Splits 0xff123456 into the bytes 0x12, 0x34 and 0x56; the top byte is left out, so a
            // bin takes three bytes.
            out[3 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c >> 16);
            out[3 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(c >> 8);
            out[3 * static_cast<std::size_t>(i) + 2] = static_cast<std::uint8_t>(c);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlainMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reduce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterfallRead)->Unit(benchmark::kMicrosecond);

// Adds the two comparisons to the base reporter's output. The times are looked up by benchmark
// name, so renaming a benchmark function means changing the strings here too, or its line silently
// disappears.
class RatioReporter : public vtr::bench::MedianReporter
{
public:
    RatioReporter() : MedianReporter(1.0) {}
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n%d bins, %d pixels:\n", Bins, Width);
        report("max-reduction + vertices", "BM_Reduce", "BM_PlainMax");
        report("waterfall row read", "BM_WaterfallRead", "BM_PlainCopy");
    }

private:
    void report(const char* what, const std::string& name, const std::string& base) const
    {
        const auto a = m_time.find(name), b = m_time.find(base);
        // A benchmark left out of the run, by a filter for instance, has no entry; its line is
        // skipped, as is one that would divide by zero.
        if (a == m_time.end() || b == m_time.end() || a->second <= 0 || b->second <= 0)
            return;
        // The ratio is baseline time over measured time: 2 us against a baseline of 1 us gives
        // 0.50, just at the limit. The limit is only printed and does not change the exit code.
        std::printf("  %-26s %6.2f us, baseline %.2f us: rate ratio %.2f (wanted >= 0.50)\n", what, a->second,
                    b->second, b->second / a->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is constructed, because Qt picks its platform plug-in there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings); // as the program sets it
    QApplication app(argc, argv);
    RatioReporter reporter;
    return vtr::bench::runInterleaved(argc, argv, 9, reporter);
}
