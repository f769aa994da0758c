// A panorama spectrum used as the DSP host uses it, from several threads at once: a stream thread
// pushes blocks and posts jobs, pool workers run the updates, the GUI thread changes settings and
// copies the lines out.
#include "Guarded.h"
#include "ManualClock.h"
#include "PanSpectrumMarlet2.h"
#include "SpectrumJob.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

std::vector<COMPLEX> toneBlock(int n, double bin, int size)
{
    std::vector<COMPLEX> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * 3.14159265358979323846 * bin * k / size;
        x[k] = {std::cos(phase), std::sin(phase)};
    }
    return x;
}

} // namespace

TEST(PanSpectrumThreads, PushesJobsAndSettersRunTogether)
{
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scopedClock(&clock);
    WorkerPool pool(3, 64);
    auto spectrum = Guarded<PanSpectrumMarlet2>::make(0, &pool);
    std::atomic<int> updates{0};
    QObject::connect(spectrum.object().get(), &PanSpectrumMarlet2::spectrum,
                     [&updates](uint) { updates.fetch_add(1); });
    {
        const auto s = spectrum.lock();
        s->setFftSize(1024, 9);
        s->setEnabled(true);
        s->setUpdateTime(10);
    }

    constexpr int kBlocks = 400;
    std::atomic<int> posted{0};
    std::atomic<bool> stop{false};
    std::thread stream([&] {
        const auto block = toneBlock(512, 17, 1024);
        for (int i = 0; i < kBlocks; ++i) {
            clock.advance(11); // every push is due
            bool due;
            {
                const auto s = spectrum.lock();
                due = s->pushSamples(block.data(), 512);
            }
            if (due && pool.tryPost(SpectrumJob(spectrum)))
                posted.fetch_add(1);
        }
        stop = true;
    });
    // Pushes without the handle's lock meet running updates only in the ring and the flags.
    std::thread unguarded([&] {
        const auto block = toneBlock(300, 17, 1024);
        PanSpectrumMarlet2* s = spectrum.object().get();
        while (!stop)
            s->pushSamples(block.data(), 300);
    });

    std::vector<float> line1, line2;
    for (int round = 0; !stop; ++round) {
        {
            const auto s = spectrum.lock();
            s->setFftSize(round % 2 ? 2048 : 1024, 9);
            s->setAveragingType(round % 3);
            s->setAveragingCount(1 + round % 12);
            s->setWaterfallAveraging(round % 2 == 0);
            s->setHideSlopes(round % 4 < 2);
            if (round % 5 == 0)
                s->reset();
        }
        // The same calls without the handle's lock: the object serialises them itself.
        spectrum.object()->copySpectrum(line1, line2);
        spectrum.object()->setAveragingType(round % 3);
        std::this_thread::yield();
    }
    stream.join();
    unguarded.join();

    // Wait for the queued jobs: once the pool holds the only other references, they have run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (spectrum.object().use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(spectrum.object().use_count(), 1);
    EXPECT_GT(posted.load(), 0);
    EXPECT_GT(updates.load(), 0);
    spectrum.object()->copySpectrum(line1, line2);
    EXPECT_EQ(line1.size(), std::size_t(spectrum.object()->fftSize()));
}
