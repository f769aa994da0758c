// The threads of the signal-processing blocks (also run under ThreadSanitizer): the resampler
// thread draining, resetting and stopping while a producer runs, and Spectrum re-initialised while
// another thread transforms.
#include "DspTestUtil.h"
#include "Spectrum.h"
#include "TestEnv.h"
#include "vtrResamplerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using Sample = Korvane::complex<double>;
using C64 = Korvane::complex<double>;
using dsptest::MessageCapture;

TEST(ResamplerThread, DrainsInChunksAndDropsWhatDoesNotFit)
{
    vtrResamplerThread t;
    ASSERT_TRUE(t.init(39062.5, 48000));
    t.startResampling();
    ASSERT_TRUE(t.running());
    {
        MessageCapture log;
        EXPECT_FALSE(t.init(48000, 39062.5));
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to initialize because resampler is running")));
    }
    auto out = t.outputRing();
    std::vector<Sample> block(711, {0.25, -0.25});

    // 711 samples: one chunk of 512 is processed, 199 wait for the next wake-up.
    // Producers wake the thread on every write above the threshold; a wake-up that lands while the
    // thread is not waiting is repeated, as a stream would.
    t.inputRing().write(block.data(), 711);
    ASSERT_TRUE(vtr::test::waitFor([&] {
        t.wake();
        return t.inputRing().readable() == 199 && out->readable() == 630;
    }))
        << t.inputRing().readable() << " " << out->readable();

    // An output ring with fewer free than a chunk's output: the output is dropped, the input used.
    std::vector<Sample> filler(4096 - 630 - 100);
    out->write(filler.data(), int(filler.size()));
    ASSERT_EQ(100, out->free());
    t.inputRing().write(block.data(), 313); // 512 readable now
    ASSERT_TRUE(vtr::test::waitFor([&] {
        t.wake();
        return t.inputRing().readable() == 0;
    }));
    EXPECT_EQ(100, out->free());

    t.stopResampling();
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(t.isFinished());
}

// A producer writes a constant block stream and wakes the thread the whole time. Before each reset
// the output has settled at the input's value; the first sample after it comes from an empty
// history (the filter's first tap, about 0), so the reset emptied the output ring and zeroed the
// history while the stream ran.
TEST(ResamplerThread, ResetTakesEffectWhileAProducerRuns)
{
    vtrResamplerThread t;
    ASSERT_TRUE(t.init(39062.5, 48000));
    t.startResampling();
    auto out = t.outputRing();
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        const std::vector<Sample> block(300, {0.5, -0.5});
        while (!stop.load()) {
            if (t.inputRing().free() >= 300)
                t.inputRing().write(block.data(), 300);
            t.wake();
            std::this_thread::yield();
        }
    });
    std::vector<Sample> sink(vtrResamplerThread::kRingSize);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Two chunks' output: the second is past the filter's start-up.
        ASSERT_TRUE(vtr::test::waitFor([&] { return out->readable() >= 1300; }));
        const int settled = out->readable();
        ASSERT_TRUE(out->read(sink.data(), settled));
        EXPECT_NEAR(0.5, sink[std::size_t(settled) - 1].re, 1e-3);
        EXPECT_NEAR(-0.5, sink[std::size_t(settled) - 1].im, 1e-3);

        t.reset();
        ASSERT_TRUE(vtr::test::waitFor([&] { return out->readable() >= 1; }));
        ASSERT_TRUE(out->read(sink.data(), 1));
        EXPECT_LT(std::abs(sink[0].re), 0.01);
        EXPECT_LT(std::abs(sink[0].im), 0.01);
    }
    stop.store(true);
    producer.join();
    t.stopResampling();
    EXPECT_FALSE(t.running());
}

// A producer that outruns the filter keeps the input ring above a chunk for ever; a stop must still
// get the thread's lock and end it.
TEST(ResamplerThread, StopsWhileAProducerOutrunsIt)
{
    vtrResamplerThread t;
    ASSERT_TRUE(t.init(39062.5, 48000));
    t.startResampling();
    std::atomic<bool> stop{false};
    std::atomic<bool> filled{false};
    std::thread producer([&] {
        std::vector<Sample> block(300, {0.5, 0.5});
        while (!stop.load()) {
            t.inputRing().write(block.data(), 300);
            if (t.inputRing().free() < 300)
                filled = true;
            t.wake();
        }
    });
    ASSERT_TRUE(vtr::test::waitFor([&] { return filled.load(); }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        t.stopResampling();
        stopped = true;
    });
    const bool stoppedInTime = vtr::test::waitFor([&] { return stopped.load(); }, 5000);
    stop.store(true); // lets a starved stop through, so the test ends either way
    producer.join();
    stopper.join();
    EXPECT_TRUE(stoppedInTime);
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(t.isFinished());
}

// A stopped resampler may be set up on one thread while another (the audio server's enable switch)
// resets it: the reset must never clear a history that init is replacing.
TEST(ResamplerThread, InitAndResetFromTwoThreads)
{
    vtrResamplerThread t;
    std::atomic<bool> stop{false};
    std::thread resetter([&] {
        while (!stop.load())
            t.reset();
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(i % 2 ? t.init(48000, 39062.5) : t.init(39062.5, 48000));
    stop.store(true);
    resetter.join();
    EXPECT_EQ(625, t.resampler().interpolation()); // the last init: 48000 -> 39062.5
    EXPECT_EQ(768, t.resampler().decimation());
}

// A settings thread re-initialises while a worker transforms: every transform either runs at the
// size it was given or is refused, and never sees a half-made set-up.
TEST(Spectrum, ReinitWhileTransformingIsSafe)
{
    Spectrum s;
    ASSERT_TRUE(s.init(1024, false, Window::BLACKMAN_NUTTALL));
    std::atomic<bool> stop{false};
    std::atomic<int> done{0}, bad{0};
    std::thread worker([&] {
        std::vector<C64> d(1024);
        while (!stop.load()) {
            std::fill(d.begin(), d.end(), C64{1.0, 0.0});
            if (s.dFft(d.data(), 1024)) {
                // Constant block: everything in bin 0.
                if (std::abs(d[0].re - 1.0) > 1e-12 || std::abs(d[1].re) > 1e-12)
                    ++bad;
                ++done;
            }
        }
    });
    {
        MessageCapture quiet; // refused transforms warn
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(s.init(i % 2 ? 2048 : 1024, false, Window::BLACKMAN_NUTTALL));
        ASSERT_TRUE(s.init(1024, false, Window::BLACKMAN_NUTTALL));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const int before = done.load();
        while (done.load() < before + 10 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        stop.store(true);
        worker.join();
    }
    EXPECT_GT(done.load(), 0);
    EXPECT_EQ(0, bad.load());
}
