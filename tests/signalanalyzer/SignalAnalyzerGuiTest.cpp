// The transmit analyser window with the real manager, fed from a worker thread as the device does.
#include "AudioSpectrumWidget.h"
#include "DspTypes.h"
#include "ManualClock.h"
#include "SignalAnalyzerGui.h"
#include "SignalAnalyzerManager.h"
#include "TestEnv.h"
#include "TimeSeriesWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using Sample = SignalAnalyzerAbstract::Sample;
using Point = AudioSpectrumWidget::Point;

namespace {

// Both the transform size the window asks the manager for and the number of samples its time plot
// keeps.
constexpr int N = 4096;

// A line of n values in dB, 0 Hz at n/2: 'floor' everywhere but 'level' at positive bin 'bin'.
std::vector<float> line(float floor, int bin = -1, float level = 0.0f, int n = N)
{
    std::vector<float> v(size_t(n), floor);
    // The default bin of -1 leaves the line flat. Bin 85 of a 4096-value line goes to index 2048 +
    // 85 = 2133 and is expected at current[85] in the plot.
    if (bin >= 0)
        v[size_t(n / 2 + bin)] = level;
    return v;
}

// Puts a real window on a real manager under a clock that the tests move by hand, so the 30 ms
// limit can be checked exactly. The declaration order of the members matters: the clock is
// installed before the manager and window are built, and on destruction the window goes before the
// manager it points to.
class AnalyzerWindow : public ::testing::Test
{
protected:
    AnalyzerWindow() : scoped(&clock) { window = std::make_unique<SignalAnalyzerGui>(&manager); }

    AudioSpectrumWidget& plot() { return *window->spectrumPlot(); }
    // Finds a control by its object name. The result is null if the name or type doesn't match,
    // and the tests use it unchecked, so renaming a control means changing the names here.
    template <typename T>
    T* child(const char* name) { return window->findChild<T*>(QLatin1String(name)); }

    // As the device does: stored on one of its worker threads, delivered through the GUI loop.
    void offer(const std::vector<float>& spectrum)
    {
        // The call comes from a thread other than the window's, so the window is notified through
        // a posted event rather than a direct call. The join guarantees that the event is posted
        // before it is delivered below and that the captured spectrum outlives its use.
        std::thread worker([&] { manager.setTxSpectrum(spectrum); });
        worker.join();
        // Delivers just the queued calls for this window, so a test sees the result as soon as
        // offer() returns, without running the event loop.
        QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
    }

    void showWindow()
    {
        window->show();
        QCoreApplication::processEvents();
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped;
    SignalAnalyzerManager manager;
    std::unique_ptr<SignalAnalyzerGui> window;
};

} // namespace

TEST_F(AnalyzerWindow, HiddenIgnoresSpectraAndTakesTheFirstAtOnceWhenShown)
{
    // With 100 ms gone, the 30 ms limit cannot be why the spectrum is refused; being hidden is the
    // reason left.
    clock.advance(100);
    offer(line(-30.0f));
    EXPECT_FLOAT_EQ(plot().current[10].y, -100.0f) << "a hidden window took a spectrum";
    EXPECT_TRUE(window->timePlot()->points.empty());

    showWindow();
    // The clock has not moved since the refused spectrum. This one is still taken, so a refusal
    // while hidden must not start the 30 ms wait.
    offer(line(-30.0f));
    EXPECT_FLOAT_EQ(plot().current[10].y, -28.5f);
    // The history came with it: 4096 points from -1 in steps of 2/4096.
    const auto& points = window->timePlot()->points;
    ASSERT_EQ(points.size(), size_t(N));
    EXPECT_FLOAT_EQ(points[0].first, -1.0f);
    // Point k lies at -1 + 2k / 4096: the middle one, 2048, at 0, and the last, 4095, one step
    // short of 1.
    EXPECT_NEAR(points[N / 2].first, 0.0f, 1e-5);
    EXPECT_NEAR(points[N - 1].first, 1.0f - 2.0f / N, 1e-5);
}

TEST_F(AnalyzerWindow, TakesAtMostOneSpectrumPer30Ms)
{
    showWindow();
    clock.advance(30);
    offer(line(-20.0f));
    clock.advance(10);
    offer(line(-40.0f));
    EXPECT_FLOAT_EQ(plot().current[5].y, -18.5f) << "the second spectrum 10 ms later was taken";
    // The clock now reads 60 ms: 30 after the accepted spectrum but 20 after the refused one. A
    // refused spectrum must therefore not restart the wait, and exactly 30 ms is enough.
    clock.advance(20);
    offer(line(-40.0f));
    EXPECT_FLOAT_EQ(plot().current[5].y, -38.5f) << "30 ms after the first, the next is taken";
}

TEST_F(AnalyzerWindow, LevelsAreRaisedFlooredAndHeld)
{
    showWindow();
    clock.advance(30);
    // Levels gain 1.5 dB and are then floored at minus the dynamic range, 60 here: -200 becomes
    // -198.5 and then -60, while -10 becomes -8.5.
    offer(line(-200.0f, 85, -10.0f));
    EXPECT_FLOAT_EQ(plot().current[0].y, -60.0f);
    EXPECT_FLOAT_EQ(plot().current[85].y, -8.5f);
    // Accumulate off: the held line is the current one, positions and levels.
    for (int i : {0, 85, 2047, 4095}) {
        EXPECT_FLOAT_EQ(plot().held[i].x, plot().current[i].x);
        EXPECT_FLOAT_EQ(plot().held[i].y, plot().current[i].y);
    }

    child<QCheckBox>("chbAccum")->setChecked(true);
    EXPECT_TRUE(plot().accumulate);
    EXPECT_FLOAT_EQ(plot().held[85].y, -8.5f) << "switching on copies the current line";
    clock.advance(30);
    // Held points take the higher of the old and new levels: bin 85 keeps -8.5 against -48.5, bin
    // 200 rises from -60 to -3.5, and bin 0 from -60 to -48.5.
    offer(line(-50.0f, 200, -5.0f));
    EXPECT_FLOAT_EQ(plot().current[85].y, -48.5f);
    EXPECT_FLOAT_EQ(plot().held[85].y, -8.5f) << "a held point keeps its highest level";
    EXPECT_FLOAT_EQ(plot().held[200].y, -3.5f);
    EXPECT_FLOAT_EQ(plot().held[0].y, -48.5f);

    child<QCheckBox>("chbAccum")->setChecked(false);
    clock.advance(30);
    // The new spectrum, -68.5 after the raise and so floored at -60, replaces the held peaks at
    // bins 85 and 200.
    offer(line(-70.0f));
    EXPECT_FLOAT_EQ(plot().held[85].y, -60.0f) << "accumulate off: held = current";
    EXPECT_FLOAT_EQ(plot().held[200].y, -60.0f);
}

TEST_F(AnalyzerWindow, DynamicRangeStaysWithin10To100)
{
    showWindow();
    QSpinBox* range = child<QSpinBox>("sbDynamicRange");
    range->setValue(10);
    EXPECT_FLOAT_EQ(plot().dynamicRange, 10.0f);
    clock.advance(30);
    offer(line(-200.0f));
    // The floor for incoming levels follows the control: with a range of 10, the -198.5 dB left
    // after the raise is stored as -10.
    EXPECT_FLOAT_EQ(plot().current[3].y, -10.0f);
    // The values go past both limits and end inside them; the last, 37, must reach the plot
    // unchanged.
    for (int value : {5, 0, -50, 150, 100, 37}) {
        range->setValue(value);
        EXPECT_GE(plot().dynamicRange, 10.0f) << value;
        EXPECT_LE(plot().dynamicRange, 100.0f) << value;
    }
    EXPECT_FLOAT_EQ(plot().dynamicRange, 37.0f);
}

TEST_F(AnalyzerWindow, ControlsReachThePlotAndTheManager)
{
    QSignalSpy source(&manager, &SignalAnalyzerAbstract::sourceChanged);
    QComboBox* capture = child<QComboBox>("cbSource");
    capture->setCurrentIndex(1);
    ASSERT_EQ(source.count(), 1);
    EXPECT_EQ(source.at(0).at(0).value<SignalAnalyzerAbstract::SpectrumSource>(),
              SignalAnalyzerAbstract::AfterModulator);
    // Choosing the current entry again must not announce the source a second time.
    capture->setCurrentIndex(1);
    EXPECT_EQ(source.count(), 1);

    child<QSpinBox>("sbFreqMax")->setValue(2500);
    EXPECT_FLOAT_EQ(plot().maxFrequency, 2500.0f);
    child<QCheckBox>("chbLogarifmic")->setChecked(false);
    EXPECT_FALSE(plot().logarithmic);
    child<QCheckBox>("chbPinkNoise")->setChecked(false);
    EXPECT_FALSE(plot().pinkNoise);
    child<QSpinBox>("sbPinkNoiseLevel")->setValue(-33);
    EXPECT_FLOAT_EQ(plot().pinkLevel, -33.0f);
}

TEST(AnalyzerWindowConstruction, AsksFor4096AndTakesTheRate)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    SignalAnalyzerManager manager;
    // A size other than 4096 is set first, so the window's request is a real change. The spy is
    // created after this call and counts just what the constructor causes.
    manager.setTxFftSize(8192);
    // Announced before the window exists, so no signal can bring it this rate; the constructor has
    // to ask the manager for it.
    manager.setTxSampleRate(39062.5);
    QSignalSpy fft(&manager, &SignalAnalyzerAbstract::txFftSizeChanged);
    SignalAnalyzerGui window(&manager);
    ASSERT_EQ(fft.count(), 1);
    EXPECT_EQ(fft.at(0).at(0).toInt(), 4096);
    EXPECT_FLOAT_EQ(window.sampleRate(), 39062.5f);
    EXPECT_FLOAT_EQ(window.spectrumPlot()->sampleRate, 39062.5f);
    EXPECT_FLOAT_EQ(window.spectrumPlot()->current[1].x, 39062.5f / 4096);
    EXPECT_EQ(window.spectrumPlot()->maxFrequency, 5000.0f);
    EXPECT_TRUE(window.spectrumPlot()->logarithmic);

    // The device's thread announces the rate; it reaches the plot through the GUI loop.
    std::thread device([&] { manager.setTxSampleRate(48000.0); });
    device.join();
    QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
    // The point spacing follows the rate, from 39062.5 / 4096 = 9.54 Hz to 48000 / 4096 = 11.72
    // Hz.
    EXPECT_FLOAT_EQ(window.sampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ(window.spectrumPlot()->current[1].x, 48000.0f / 4096);
}

TEST_F(AnalyzerWindow, AnEmptySpectrumLeavesBothPlots)
{
    showWindow();
    clock.advance(30);
    manager.writeTxSignal(std::vector<Sample>(N, Sample{0.25, 0.0}));
    offer(line(-20.0f));
    // Copies, not references: the comparison at the end needs the values from before the empty
    // spectrum.
    const std::vector<Point> current = plot().current;
    const auto points = window->timePlot()->points;
    ASSERT_FLOAT_EQ(points[7].second, 0.25f);

    // A different signal waits in the manager, so reading it by mistake would turn the 0.25 points
    // into 0.5.
    manager.writeTxSignal(std::vector<Sample>(N, Sample{0.5, 0.0}));
    // Lets the 30 ms pass, so that the empty spectrum isn't refused merely for coming too early.
    clock.advance(30);
    offer({});
    EXPECT_EQ(window->timePlot()->points, points) << "the signal was read for an empty spectrum";
    for (size_t i = 0; i < current.size(); ++i)
        ASSERT_EQ(plot().current[i].y, current[i].y) << i;
}

TEST_F(AnalyzerWindow, SettingsFallBackToTheirDefaultsAndRoundTrip)
{
    const QString file = vtr::test::freshDir(QStringLiteral("analyzer")) + QStringLiteral("/settings.ini");
    QSpinBox* freq = child<QSpinBox>("sbFreqMax");
    QComboBox* source = child<QComboBox>("cbSource");
    QSpinBox* pinkLevel = child<QSpinBox>("sbPinkNoiseLevel");
    QCheckBox* pink = child<QCheckBox>("chbPinkNoise");
    ASSERT_TRUE(pink->isChecked());
    {
        // Covers three kinds of bad entry: numbers out of range (Freq, Src), text that is no
        // number or only starts like one ("abc", "12x"), and keys that are absent.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("TransmitterGui/TxAnalyzer"));
        settings.setValue(QStringLiteral("Freq"), 20000);
        settings.setValue(QStringLiteral("Src"), 2);
        settings.setValue(QStringLiteral("PinkLevel"), QStringLiteral("abc"));
        settings.setValue(QStringLiteral("Dynamic"), QStringLiteral("12x"));
    }
    // Moves the controls off their fallback values first; otherwise the checks below would also
    // pass if reading did nothing.
    freq->setValue(3000);
    source->setCurrentIndex(1);
    pinkLevel->setValue(-50);
    child<QSpinBox>("sbDynamicRange")->setValue(40);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("TransmitterGui"));
        window->readSettings(&settings);
        // Reading works in a subgroup of the caller's group and has to close it again, or whatever
        // the caller reads next would come from the wrong place.
        EXPECT_EQ(settings.group(), QStringLiteral("TransmitterGui"));
    }
    EXPECT_EQ(freq->value(), 5000);
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_EQ(manager.source(), SignalAnalyzerAbstract::BeforeModulator);
    EXPECT_EQ(pinkLevel->value(), -20);
    EXPECT_EQ(child<QSpinBox>("sbDynamicRange")->value(), 60);
    EXPECT_FALSE(pink->isChecked()) << "a missing \"Pink\" reads as off";
    EXPECT_FALSE(plot().pinkNoise);
    EXPECT_TRUE(child<QCheckBox>("chbLogarifmic")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chbAccum")->isChecked());

    // Round trip through a second window on another manager.
    freq->setValue(7510);
    // The values set here differ from the fallbacks checked above, so a key that is not written or
    // not read back shows up in the second window.
    child<QSpinBox>("sbDynamicRange")->setValue(25);
    child<QCheckBox>("chbLogarifmic")->setChecked(false);
    child<QCheckBox>("chbAccum")->setChecked(true);
    pink->setChecked(true);
    source->setCurrentIndex(1);
    pinkLevel->setValue(-66);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("TransmitterGui"));
        window->writeSettings(&settings);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("TransmitterGui/TxAnalyzer"));
        // Four keys were in the file already. Writing must reuse their names and add the other
        // three; a differently spelled name would raise the count above seven.
        EXPECT_EQ(settings.childKeys().size(), 7);
        EXPECT_EQ(settings.value(QStringLiteral("Freq")).toInt(), 7510);
    }
    SignalAnalyzerManager other;
    SignalAnalyzerGui second(&other);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("TransmitterGui"));
        second.readSettings(&settings);
    }
    const AudioSpectrumWidget& p = *second.spectrumPlot();
    EXPECT_FLOAT_EQ(p.maxFrequency, 7510.0f);
    EXPECT_FLOAT_EQ(p.dynamicRange, 25.0f);
    EXPECT_FALSE(p.logarithmic);
    EXPECT_TRUE(p.accumulate);
    EXPECT_TRUE(p.pinkNoise);
    EXPECT_FLOAT_EQ(p.pinkLevel, -66.0f);
    EXPECT_EQ(other.source(), SignalAnalyzerAbstract::AfterModulator);
}

// Run under the address build: nothing here may write past a buffer.
TEST_F(AnalyzerWindow, OversizedInputStaysInBounds)
{
    showWindow();
    clock.advance(30);
    // 16384 values: the first 4096 positive-frequency values fill the whole line.
    std::vector<float> big(16384);
    // Index 8192 is 0 Hz and holds 0 dB; the levels fall by 0.01 dB per bin from there. Bin 4095
    // is at -40.95, or -39.45 after the raise, which stays clear of the -60 floor.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = -float(i % 8192) * 0.01f;
    // This block of zeros must be pushed out completely by the ramp that follows.
    manager.writeTxSignal(std::vector<Sample>(5000, Sample{0.0, 0.0}));
    std::vector<Sample> ramp(5000);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = Sample{double(k) / 5000.0, 0.0};
    manager.writeTxSignal(ramp);
    offer(big);
    EXPECT_FLOAT_EQ(plot().current[0].y, 1.5f);
    EXPECT_FLOAT_EQ(plot().current[4095].y, -40.95f + 1.5f);
    // The history keeps the block's last 4096 samples.
    const auto& points = window->timePlot()->points;
    ASSERT_EQ(points.size(), size_t(N));
    // Of the 5000 ramp samples the first 5000 - 4096 = 904 are dropped, so the oldest point left
    // is sample 904, with value 0.1808.
    EXPECT_FLOAT_EQ(points[0].second, float(904.0 / 5000.0));
    EXPECT_FLOAT_EQ(points[N - 1].second, float(4999.0 / 5000.0));

    // 8000 Hz shown up to 10000 Hz: no more points than carry frequencies.
    child<QSpinBox>("sbFreqMax")->setValue(10000);
    // The spacing of 1.95 Hz would need 5120 points to reach 10000 Hz, more than carry
    // frequencies, so the count is capped.
    plot().setSampleRate(8000.0f);
    EXPECT_EQ(plot().pointsDrawn(), AudioSpectrumWidget::FrequencyPoints);
}
