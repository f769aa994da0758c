// Microphone path and VOX: limits, hang, hold-off on a stepped clock, the button record, and the
// real resampler and microphone threads end to end.
#include "ManualClock.h"
#include "MicrophoneMarlet2.h"
#include "TestEnv.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A constant block whose two parts have equal magnitude and opposite sign.
std::vector<COMPLEX> block(int n, double level)
{
    return std::vector<COMPLEX>(std::size_t(n), COMPLEX{level, -level});
}

// The last VOX state reported through buttons().
bool lastReported(const QSignalSpy& spy)
{
    // Anything other than the exact "on" record reads as off. The spy must already hold a signal,
    // so callers check the count first.
    return spy.last().at(0).toByteArray() == MicrophoneMarlet2::buttonRecord(true);
}

class Microphone : public ::testing::Test {
protected:
    // Moves the clock off its initial reading, so hold-off times have to come from differences
    // between readings.
    void SetUp() override { m_clock.advance(123456); }

    // Detecting and started, with the clock 'sinceStartMs' after the start.
    void arm(MicrophoneMarlet2& mic, qint64 sinceStartMs)
    {
        // The start comes last and the clock moves only after it, so sinceStartMs is the full time
        // that the hold-off sees.
        mic.setMicId(2);
        mic.setVoxEnable(true);
        mic.setStart(true);
        m_clock.advance(sinceStartMs);
    }

    vtr::test::ManualClock m_clock;
    // Declared after m_clock because it takes its address; members are destroyed in reverse order,
    // so the clock outlives the scope.
    vtr::test::ScopedClock m_scope{&m_clock};
};

} // namespace

TEST_F(Microphone, LimitsOfThresholdAndTimeout)
{
    MicrophoneMarlet2 mic;
    EXPECT_EQ(mic.objectName(), QStringLiteral("MicrophoneMarlet2DX"));
    EXPECT_EQ(mic.micRing().capacity(), 4096u);
    EXPECT_NEAR(mic.onLevel(), std::pow(10.0, -30.0 / 20.0), 1e-12);
    struct Case { int set; int stored; double acting; };
    // The two limits act at different places: -80 is already stored as -70, while -5 is stored
    // unchanged and only the levels derived from it stop at -10 dB. The off level follows the
    // limited value, so -5 gives -16 dB.
    for (const Case c : {Case{-5, -5, -10.0}, Case{-80, -70, -70.0}, Case{-40, -40, -40.0}}) {
        mic.setVoxThreshold(c.set);
        EXPECT_EQ(mic.voxThreshold(), c.stored);
        EXPECT_NEAR(mic.onLevel(), std::pow(10.0, c.acting / 20.0), 1e-12);
        EXPECT_NEAR(mic.offLevel(), std::pow(10.0, (c.acting - 6.0) / 20.0), 1e-12);
    }
    EXPECT_NEAR(std::pow(10.0, -10.0 / 20.0), 0.316, 0.001);
    for (const auto& [set, stored] : {std::pair{20u, 50u}, std::pair{5000u, 1000u}, std::pair{300u, 300u}}) {
        // Timeouts are clamped to 50 to 1000 ms when set, and hangSeconds() reflects the stored
        // value, not the requested one.
        mic.setVoxTimeout(set);
        EXPECT_EQ(mic.voxTimeout(), stored);
        EXPECT_DOUBLE_EQ(mic.hangSeconds(), stored * 0.001);
    }
    EXPECT_EQ(MicrophoneMarlet2::instance(), MicrophoneMarlet2::instance());
}

TEST_F(Microphone, HoldOffThenActiveAtOnceThenHangBelowTheOffLevel)
{
    MicrophoneMarlet2 mic;
    QSignalSpy spy(&mic, &MicrophoneMarlet2::buttons);
    arm(mic, 400);
    auto loud = block(200, 0.1); // above -30 dB
    mic.processBlock(loud);
    // The detector itself already runs during the hold-off; only the report is held back.
    EXPECT_TRUE(mic.detectorActive());
    EXPECT_EQ(spy.count(), 0) << "within 0.5 s of the start";

    // 400 + 101 = 501 ms, just past the hold-off. The next loud block must report at once.
    m_clock.advance(101);
    mic.processBlock(loud);
    ASSERT_EQ(spy.count(), 1);
    const QByteArray record = spy.last().at(0).toByteArray();
    ASSERT_EQ(record.size(), 22);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(record[i], i == 19 ? char(0x01) : char(0)) << i;

    // Between the off level (-36 dB) and the on level the counter holds.
    auto between = block(50000, std::pow(10.0, -33.0 / 20.0));
    // The level is about 0.0224, between off at 0.0158 and on at 0.0316. The 50000 samples far
    // exceed the hang, so VOX would drop here if they were counted.
    mic.processBlock(between);
    EXPECT_TRUE(lastReported(spy));
    // 0.5 s hang = 19531 samples below the off level.
    auto quiet = block(19530, 0.001);
    // The hang is 0.5 * 39062.5 = 19531 whole samples. This block stops one short, and the single
    // sample after it completes the count.
    mic.processBlock(quiet);
    EXPECT_TRUE(lastReported(spy));
    auto one = block(1, 0.001);
    mic.processBlock(one);
    // Two signals over the whole sequence: reports follow changes of state, not blocks.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(lastReported(spy));
    EXPECT_EQ(spy.last().at(0).toByteArray(), QByteArray(22, '\0'));
}

TEST_F(Microphone, SilenceAfterTheHoldOffReportsNothing)
{
    MicrophoneMarlet2 mic;
    QSignalSpy spy(&mic, &MicrophoneMarlet2::buttons);
    arm(mic, 600);
    auto quiet = block(4000, 0.0);
    mic.processBlock(quiet);
    EXPECT_FALSE(mic.detectorActive());
    EXPECT_EQ(spy.count(), 0);
    // A reset after activity starts quiet again.
    auto loud = block(200, 0.5);
    mic.processBlock(loud);
    EXPECT_EQ(spy.count(), 1);
    // The reset ends the activity without waiting for the hang, reports the change and empties the
    // ring. The silence that follows must not report off a second time.
    mic.resetVox();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(mic.micRing().readAvailable(), 0u);
    mic.processBlock(quiet);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(Microphone, RadioMicrophonesPassSamplesWithoutDetection)
{
    MicrophoneMarlet2 mic;
    QSignalSpy spy(&mic, &MicrophoneMarlet2::buttons);
    arm(mic, 1000);
    // Changing to microphone 1 disarms detection although VOX stays enabled and started.
    mic.setMicId(1);
    m_clock.advance(1000);
    EXPECT_FALSE(mic.armed());
    auto loud = block(300, 0.5);
    mic.processBlock(loud);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(mic.micRing().readAvailable(), 300u);
    EXPECT_EQ(mic.micRing().totalWritten(), 300u);
    // A block larger than the free space is not queued.
    auto big = block(4000, 0.5);
    // 300 + 4000 exceeds the capacity of 4096. The block is refused whole, and neither the fill
    // nor the running total moves.
    mic.processBlock(big);
    EXPECT_EQ(mic.micRing().readAvailable(), 300u);
    EXPECT_EQ(mic.micRing().totalWritten(), 300u);
}

TEST_F(Microphone, SoundCardSamplesReachTheRingThroughBothThreads)
{
    MicrophoneMarlet2 mic;
    QSignalSpy spy(&mic, &MicrophoneMarlet2::buttons);
    arm(mic, 1000);
    ASSERT_TRUE(mic.resampler().running());
    ASSERT_TRUE(mic.isRunning());
    // 48000 Hz input in blocks of 480: about 39062.5 / 48000 of it comes out.
    std::vector<COMPLEX> in(480, COMPLEX{0.5, 0.5});
    int written = 0;
    // A producer wakes the resampler after every block; one that was not yet waiting misses it.
    for (int b = 0; b < 6; ++b) {
        // The samples go in before the wake, so a resampler that wakes finds them there.
        mic.resampler().inputRing().write(in.data(), 480);
        written += 480;
        mic.resampler().wake();
    }
    // Waking again on each poll makes up for a wake that came before the thread was waiting. The
    // 2880 input samples yield at most about 2343, so 2000 leaves room for samples still held
    // back.
    ASSERT_TRUE(vtr::test::waitFor([&] {
        mic.resampler().wake();
        return mic.micRing().readAvailable() >= 2000;
    }, 5000)) << mic.micRing().readAvailable();
    // Samples in the ring do not prove that the report has arrived, so it is waited for
    // separately.
    ASSERT_TRUE(vtr::test::waitFor([&] { return spy.count() >= 1; }, 5000));
    EXPECT_TRUE(lastReported(spy));
    EXPECT_LE(mic.micRing().readAvailable(), unsigned(written * 39062.5 / 48000.0) + 1);
    // The two threads stop separately: disabling VOX ends the microphone thread, and the resampler
    // is checked after the stop. Both must have ended when the calls return.
    mic.setVoxEnable(false);
    EXPECT_FALSE(mic.isRunning());
    mic.setStart(false);
    EXPECT_FALSE(mic.resampler().running());
}

TEST(MicrophoneRings, ReadAllTakesEverythingInOrderAndWriteCountsWholeVectors)
{
    CircularBuffer<int> ring(8);
    ring.setThresholdCheck(true);
    ring.setWriteThreshold(4);
    const int first[6] = {0, 1, 2, 3, 4, 5};
    ring.write(first, 6);
    EXPECT_FALSE(ring.belowThreshold());
    std::vector<int> out;
    int dropped[4];
    ASSERT_TRUE(ring.read(dropped, 4));
    // Two elements remain after the read, so these five make seven. They fill slots 6 and 7 and
    // then 0 to 2, and readAll has to join both stretches.
    const int second[5] = {6, 7, 8, 9, 10}; // wraps around the end
    ring.write(second, 5);
    EXPECT_EQ(ring.readAll(out), 7);
    EXPECT_EQ(out, (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(ring.belowThreshold());
    EXPECT_EQ(ring.readable(), 0);
    EXPECT_EQ(ring.free(), 8);
    // Reading an empty ring also clears the vector, so no old elements stay behind.
    EXPECT_EQ(ring.readAll(out), 0);
    EXPECT_TRUE(out.empty());

    SpinRingBuffer<COMPLEX> spin;
    EXPECT_FALSE(spin.write(std::vector<COMPLEX>(4))) << "a new ring holds nothing until resized";
    spin.resize(8);
    EXPECT_TRUE(spin.write(std::vector<COMPLEX>(5)));
    // 5 + 4 is over the capacity of 8, so nothing is taken; the later 3 fit exactly, which shows
    // that every slot is usable. An empty vector counts as a failed write.
    EXPECT_FALSE(spin.write(std::vector<COMPLEX>(4)));
    EXPECT_FALSE(spin.write(std::vector<COMPLEX>()));
    EXPECT_TRUE(spin.write(std::vector<COMPLEX>(3)));
    EXPECT_EQ(spin.totalWritten(), 8u);
    spin.clear();
    // The total counts everything ever accepted, so clearing the contents leaves it alone.
    EXPECT_EQ(spin.totalWritten(), 8u);
}
