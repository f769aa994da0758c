// After warm-up the receiver chain allocates nothing: every operator new on the processing thread
// is counted while a pass over every modulation runs.
#include "Modulation.h"
#include "ReceiverTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#ifndef VTR_UNDER_SANITIZER
namespace {
// Per-thread, so allocations on other threads are not counted and no locking is needed. The test
// calls processBlock itself, which puts the chain's work on the counting thread.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
    // requested. Memory comes from malloc, so every delete below must use free.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Forwarding counts an array allocation once.
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

using namespace rxtest;

TEST(Receiver, ChainAllocatesNothingAfterWarmUp)
{
#ifdef VTR_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers own operator new";
#else
    for (double rate : {39062.5, 312500.0}) {
        SCOPED_TRACE(rate);
        vtrReceiverMarlet2 rx(0);
        RecordingSensors sensors;
        ScriptedAudioServer server;
        rx.setSensors(&sensors);
        rx.setAudioServer(&server);
        rx.setSampleRate(rate);
        rx.setDownConverter(0, 3000.0);
        rx.setDownConverter(1, -7000.0);
        rx.setRit(0, 120.0);
        rx.setSecondChannel(true);
        rx.setSeveralTransceivers(true);
        rx.setVolume(0, 0.5f);
        rx.setNr(true);
        rx.setAnf(true);
        rx.setDse(true);
        rx.setWfmStereo(true);
        rx.setSqlEnable(true);
        rx.setBandFilter(-4000, 4000);
        rx.vacOpen();
        rx.lineoutOpen();
        const int d = rx.decimation();
        const auto input = iq(2048 * 8, rate, 1000.0, [](double t) {
            return std::polar(0.3, 3.0 * std::sin(2.0 * kPi * 700.0 * t));
        });
        auto pass = [&](bool count) {
            long counted = 0;
            for (int mode = 0; mode < modulationCount; ++mode) {
                rx.setModulation(mode);
                rx.reset();
                for (int b = 0; b < 8; ++b) {
                    // Even blocks hold 200 * d samples and odd ones 2048, so buffers meet changing
                    // sizes. The furthest read ends at 7 * 1024 + 2048 = 9216 of 16384 samples.
                    const int n = b % 2 ? 2048 : 200 * d;
                    rx.inputRing().write(input.data() + b * 1024, static_cast<unsigned>(n));
                    rx.outputRing().clear();
                    t_allocations = 0;
                    // Only processBlock is counted. The mode change, reset and ring writes lie
                    // outside, and counting stops before EXPECT_EQ, whose failure message can
                    // allocate.
                    t_counting = count;
                    rx.processBlock();
                    t_counting = false;
                    counted += t_allocations;
                    EXPECT_EQ(t_allocations, 0) << "mode " << mode << " block " << b;
                }
            }
            return counted;
        };
        // The uncounted pass runs the same modes and block sizes first, so buffers that grow on
        // demand have reached their size before the counted pass.
        pass(false);
        EXPECT_EQ(pass(true), 0);
        rx.vacClose();
        rx.lineoutClose();
    }
#endif
}
