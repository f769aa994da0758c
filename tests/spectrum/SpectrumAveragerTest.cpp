// The three spectrum averagers against their formulas.
#include "DspTestUtil.h"
#include "SpectrumAverager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

using namespace marlet2;

namespace {

// line() returns exactly four values, so this count and line() must change together; a larger
// kBins would let write() read past the end of the vector.
constexpr std::size_t kBins = 4;

std::vector<float> readAll(SpectrumAveragerAbstract& averager, std::size_t n = kBins)
{
    // The fill is a value no test expects, so a bin that read() leaves untouched shows up as a
    // mismatch.
    std::vector<float> out(n, 12345.0f);
    averager.read(out.data(), n);
    return out;
}

// A line whose bins hold v, 2v, 3v, 4v.
std::vector<float> line(float v)
{
    return {v, 2 * v, 3 * v, 4 * v};
}

double dB(double x)
{
    // The small addend keeps the logarithm finite at zero power: x = 0 gives -170 dB instead of
    // minus infinity.
    return 10.0 * std::log10(x + 1e-17);
}

} // namespace

TEST(SpectrumAverager, LinearAndRmsMeanTheLinesWrittenSoFarUpToTheCount)
{
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<SpectrumHistoryAverager>()> make;
        // The expected bin value before the dB step, from the lines in the history.
        std::function<double(const std::vector<double>&)> mean;
    };
    const Kind kinds[] = {
        {"linear", [] { return std::make_unique<SpectrumLinearAverager>(kBins); },
         [](const std::vector<double>& h) { return std::accumulate(h.begin(), h.end(), 0.0) / h.size(); }},
        {"rms", [] { return std::make_unique<SpectrumRmsAverager>(kBins); },
         [](const std::vector<double>& h) {
             double s = 0.0;
             for (double v : h)
                 s += v * v;
             return std::sqrt(s / h.size());
         }},
    };
    // Seven writes against a count of 4 cover both phases: the history first fills, then drops its
    // oldest line on each write. After the fifth write it holds 2, 3, 4, 5, so bin 0 of the linear
    // kind reads dB(3.5) + 0.7 = 6.14.
    const float values[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 0.5f, 8.0f};
    for (const Kind& kind : kinds) {
        auto averager = kind.make();
        averager->setCount(4);
        std::vector<double> history; // bin 0's inputs still averaged
        for (std::size_t i = 0; i < std::size(values); ++i) {
            averager->write(line(values[i]).data(), kBins);
            history.push_back(values[i]);
            if (history.size() > 4)
                history.erase(history.begin());
            EXPECT_EQ(averager->entries(), history.size());
            const auto out = readAll(*averager);
            for (std::size_t b = 0; b < kBins; ++b) {
                std::vector<double> bin;
                // line() scales bin b by b + 1, so the inputs of bin 0 are enough to rebuild those
                // of the other bins.
                for (double v : history)
                    bin.push_back(v * (b + 1));
                EXPECT_NEAR(out[b], dB(kind.mean(bin)) + 0.7, 1e-4) << kind.name << " write " << i << " bin " << b;
            }
        }
        // A reset starts the warm-up over.
        averager->reset();
        // 9 is larger than any earlier input, so a line left over from before the reset would pull
        // the mean below it.
        averager->write(line(9.0f).data(), kBins);
        EXPECT_NEAR(readAll(*averager)[0], dB(9.0) + 0.7, 1e-4) << kind.name;
    }
}

TEST(SpectrumAverager, ConstantPowerReadsItsLevelPlusSevenTenths)
{
    SpectrumLinearAverager averager(kBins);
    averager.setCount(4);
    const std::vector<float> p(kBins, 0.02f);
    // Six writes exceed the count of 4, so lines have already been dropped; the mean of equal
    // lines must still be 0.02, read as -16.99 + 0.7 = -16.29 dB.
    for (int i = 0; i < 6; ++i)
        averager.write(p.data(), kBins);
    for (float v : readAll(averager))
        EXPECT_NEAR(v, dB(0.02) + 0.7, 1e-4);
}

TEST(SpectrumAverager, ExponentialFollowsItsRecurrenceAndCorrection)
{
    for (std::size_t count : {1u, 3u, 12u, 30u}) {
        SpectrumExpAverager averager(kBins);
        averager.setCount(count);
        // The factor runs from about 0.747 at count 1 to 0.947 at count 30. It stays below 1, so
        // the recurrence settles under constant input.
        const double a = 0.74f + count * 0.0068965517f;
        const double c = double(count);
        // This offset is in dB and depends on the count alone; at count 1 it comes to -3.83.
        const double correction = 0.005 * c * c - 0.0002 * c * c * c + 0.0449 * c - 0.01 - 0.27 * c - 3.6;
        EXPECT_NEAR(averager.factor(), a, 1e-6);
        std::vector<double> y(kBins, 0.0);
        for (float v : {1.0f, 4.0f, 0.25f, 2.0f}) {
            const auto in = line(v);
            averager.write(in.data(), kBins);
            const auto out = readAll(averager);
            for (std::size_t b = 0; b < kBins; ++b) {
                // The new line is added before the scaling, so it is weighted by a and not by 1 -
                // a. At count 1, inputs 1 and 4 give 0.747 and then 0.747 * 4.747 = 3.545.
                y[b] = a * (in[b] + y[b]);
                EXPECT_NEAR(out[b], dB(y[b]) + correction, 1e-4) << count << " bin " << b;
            }
        }
        // A new count restarts from zero.
        averager.setCount(count);
        // The count just set equals the old one, so the restart does not depend on the value
        // changing.
        averager.write(line(1.0f).data(), kBins);
        EXPECT_NEAR(readAll(averager)[0], dB(a * 1.0) + correction, 1e-4);
    }
}

TEST(SpectrumAverager, CountsAreLimitedToOneToThirty)
{
    struct Case {
        std::size_t set;
        std::size_t got;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {29, 29}, {30, 30}, {45, 30}};
    SpectrumAveragerSet set;
    for (const Case& c : cases) {
        set.setCount(c.set);
        // Each averager in the set is checked, because setCount() must reach them all and not just
        // the selected one.
        for (int t = 0; t < SpectrumAveragerSet::kTypes; ++t)
            EXPECT_EQ(set.at(t).count(), c.got) << c.set << " type " << t;
    }
    SpectrumLinearAverager one(kBins);
    one.setCount(0);
    one.write(line(1.0f).data(), kBins);
    one.write(line(3.0f).data(), kBins);
    EXPECT_NEAR(readAll(one)[0], dB(3.0) + 0.7, 1e-4); // count 1: the last line alone
}

TEST(SpectrumAverager, SizeMismatchesGiveMinus180AndChangeNothing)
{
    std::vector<std::unique_ptr<SpectrumAveragerAbstract>> all;
    all.push_back(std::make_unique<SpectrumLinearAverager>(kBins));
    all.push_back(std::make_unique<SpectrumRmsAverager>(kBins));
    all.push_back(std::make_unique<SpectrumExpAverager>(kBins));
    for (auto& averager : all) {
        averager->setCount(2);
        averager->write(line(2.0f).data(), kBins);
        const auto before = readAll(*averager);

        // Size 0 gives an empty result, so there only the call itself is exercised; 3 and 5 lie on
        // either side of the real size.
        for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(5)}) {
            const auto out = readAll(*averager, n);
            for (float v : out)
                EXPECT_EQ(v, -180.0f) << n;
        }

        dsptest::MessageCapture log;
        // The value 100 is far from the stored 2 to 8, so even a partly accepted line would change
        // the next read.
        const std::vector<float> longer(kBins + 1, 100.0f);
        averager->write(longer.data(), kBins + 1);
        EXPECT_TRUE(log.contains(QStringLiteral("incorrect input buffer size!")));
        EXPECT_EQ(readAll(*averager), before);

        // A new size resizes the result and starts over.
        averager->setSize(8);
        EXPECT_EQ(averager->size(), 8u);
        for (float v : readAll(*averager, kBins))
            EXPECT_EQ(v, -180.0f);
        const std::vector<float> eight(8, 1.0f);
        averager->write(eight.data(), 8);
        // The averagers give different levels here, so the check only asks that the last of the
        // new bins holds a result.
        EXPECT_NE(readAll(*averager, 8)[7], -180.0f);
    }
}

TEST(SpectrumAverager, TheSetSelectsByALimitedTypeIndex)
{
    SpectrumAveragerSet set;
    set.setSize(kBins);
    set.setCount(1);
    const auto in = line(2.0f);
    for (int t = 0; t < 3; ++t)
        set.at(t).write(in.data(), kBins);
    struct Case {
        int set;
        int type;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
        set.setType(c.set);
        EXPECT_EQ(set.type(), c.type);
        // Comparing addresses shows that current() gives the very object at() does, not a copy.
        EXPECT_EQ(&set.current(), &set.at(c.type));
    }
    // setType() limits a bad index, while at() throws on one.
    EXPECT_THROW(set.at(3), std::out_of_range);
}
