/*
 * Checks the transmit side of the analyzer manager: settings that signal a change, a spectrum line
 * that is stored and handed back, and a ring of 4096 samples read out oldest first. The history
 * test is one continuous sequence on a single object. Its write position and new-data flag carry
 * over from step to step, so the steps can't be reordered.
 */
#include "SignalAnalyzerManager.h"

#include "DspTypes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Sample = SignalAnalyzerAbstract::Sample;

namespace {

// The real part counts up from start and the imaginary part is its negative, so a value tells
// which sample of which block it was.
std::vector<Sample> ramp(size_t n, double start)
{
    std::vector<Sample> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = Sample{start + double(i), -(start + double(i))};
    return v;
}

} // namespace

TEST(SignalAnalyzerManager, StartsWithItsDefaultsAndAHistoryOfZeros)
{
    SignalAnalyzerManager m;
    EXPECT_EQ(m.txSampleRate(), 48000.0);
    EXPECT_EQ(m.txFftSize(), 4096);
    EXPECT_EQ(m.source(), SignalAnalyzerAbstract::BeforeModulator);
    // Filled beforehand to show that txSpectrum() clears the caller's vector when there is no line
    // yet.
    std::vector<float> line{1.f, 2.f};
    m.txSpectrum(line);
    EXPECT_TRUE(line.empty());

    std::vector<Sample> out;
    m.readTxSignal(out);
    ASSERT_EQ(out.size(), 4096u);
    for (const Sample& s : out)
        ASSERT_TRUE(s.re == 0.0 && s.im == 0.0);
    EXPECT_EQ(SignalAnalyzerManager::instance(), SignalAnalyzerManager::instance());
}

TEST(SignalAnalyzerManager, SettersAnnounceOnlyChangesAndTheSpectrumEveryTime)
{
    SignalAnalyzerManager m;
    QSignalSpy fft(&m, &SignalAnalyzerAbstract::txFftSizeChanged);
    QSignalSpy rate(&m, &SignalAnalyzerAbstract::txSampleRateChanged);
    QSignalSpy source(&m, &SignalAnalyzerAbstract::sourceChanged);
    QSignalSpy spectrum(&m, &SignalAnalyzerAbstract::txSpectrumReadyRead);

    // 4096 is the default, so this is no change and must stay silent.
    m.setTxFftSize(4096);
    EXPECT_EQ(fft.count(), 0);
    m.setTxFftSize(8192);
    m.setTxFftSize(8192);
    ASSERT_EQ(fft.count(), 1);
    EXPECT_EQ(fft.at(0).at(0).toInt(), 8192);

    m.setTxSampleRate(39062.5);
    m.setTxSampleRate(39062.5);
    EXPECT_EQ(rate.count(), 1);
    m.setTxSampleRate(48000.0);
    EXPECT_EQ(rate.count(), 2);
    EXPECT_EQ(m.txSampleRate(), 48000.0);

    // Already the default source; the one signal counted below comes from the next call.
    m.setSource(SignalAnalyzerAbstract::BeforeModulator);
    m.setSource(SignalAnalyzerAbstract::AfterModulator);
    ASSERT_EQ(source.count(), 1);
    EXPECT_EQ(source.at(0).at(0).value<SignalAnalyzerAbstract::SpectrumSource>(), SignalAnalyzerAbstract::AfterModulator);
    EXPECT_EQ(m.source(), SignalAnalyzerAbstract::AfterModulator);

    const std::vector<float> line{-10.f, -20.f, -30.f};
    // The same line twice still gives two signals, since a repeated spectrum is a new frame to its
    // readers.
    m.setTxSpectrum(line);
    m.setTxSpectrum(line);
    EXPECT_EQ(spectrum.count(), 2);
    std::vector<float> back;
    m.txSpectrum(back);
    EXPECT_EQ(back, line);
    m.setTxSpectrum({});
    m.txSpectrum(back);
    EXPECT_TRUE(back.empty());
}

TEST(SignalAnalyzerManager, HistoryKeepsTheNewestSamplesOldestFirstAndWraps)
{
    SignalAnalyzerManager m;
    std::vector<Sample> out;
    // A fresh manager counts as having new data. This read uses that up; otherwise the next one
    // would overwrite the marker values with zeros.
    m.readTxSignal(out);

    // No new data: the caller's vector stays as it was.
    out.assign(4096, Sample{7.0, 7.0});
    m.readTxSignal(out);
    EXPECT_EQ(out[0].re, 7.0);

    // Bring the write position to 4050, then a 100-sample block wraps: 46 at the end, 54 at the start.
    m.writeTxSignal(ramp(4050, 0.0));
    EXPECT_EQ(m.historyWritePosition(), 4050u);
    m.writeTxSignal(ramp(100, 10000.0));
    // 4050 + 100 - 4096 = 54.
    EXPECT_EQ(m.historyWritePosition(), 54u);
    m.readTxSignal(out);
    ASSERT_EQ(out.size(), 4096u);
    // The newest sample is last, so the 100 new ones fill 3996 to 4095, right behind 4049, the end
    // of the first block.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(out[3996 + i].re, 10000.0 + double(i)) << i;
    EXPECT_EQ(out[3995].re, 4049.0);
    EXPECT_EQ(out[0].re, 54.0); // oldest: the sample that the wrap did not overwrite

    // An empty write on a full ring still flags new data; the history is unchanged.
    out.assign(4096, Sample{-1.0, -1.0});
    m.writeTxSignal({});
    m.readTxSignal(out);
    EXPECT_EQ(out[4095].re, 10099.0);

    // A block longer than the ring leaves its last 4096 samples.
    m.writeTxSignal(ramp(5000, 0.0));
    m.readTxSignal(out);
    // 5000 - 4096 = 904 samples are dropped from the front.
    EXPECT_EQ(out[0].re, 904.0);
    EXPECT_EQ(out[4095].re, 4999.0);
}
