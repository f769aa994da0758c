#include "StreamCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using vtr::sound::BlockHook;
using vtr::sound::StreamCore;

namespace {

// Adds a constant to every sample it sees and records the counts.
class AddingHook : public BlockHook
{
public:
    explicit AddingHook(float add) : m_add(add) {}
    void processBlock(float* samples, std::int64_t count) override
    {
        for (std::int64_t i = 0; i < count; ++i)
            samples[i] += m_add;
        lastCount = count;
        calls.fetch_add(1);
    }
    std::int64_t lastCount = 0;
    std::atomic<int> calls{0};

private:
    float m_add;
};

float dB(double factor) { return static_cast<float>(20.0 * std::log10(factor)); }

} // namespace

// Input gain, the callback on cleared vectors, output gain, the hook, peaks and counters, in
// that order, for a duplex stream of 1 input and 2 output channels.
TEST(StreamCore, RunsGainsCallbackHookAndPeaksInOrder)
{
    StreamCore core;
    core.prepare(1, 2, 4);
    core.setInputGain(-6.0);
    core.setOutputGain(-20.0);
    auto hook = std::make_shared<AddingHook>(0.25f);
    core.setHook(hook);

    std::vector<float> seenIn;
    bool outWasClear = true;
    bool result = true;
    core.setCallback([&](std::vector<float>& in, std::vector<float>& out, std::uint64_t inCh, std::uint64_t outCh) {
        EXPECT_EQ(inCh, 1u);
        EXPECT_EQ(outCh, 2u);
        EXPECT_EQ(out.size(), 8u);
        seenIn = in;
        for (float s : out)
            outWasClear = outWasClear && s == 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = (i % 2 ? -0.5f : 0.5f);
        out.clear(); // a careless callback: what is left is played, the rest is silence
        out.resize(4, 0.5f);
        return result;
    });

    const float in[4] = {0.1f, -0.8f, 0.2f, 0.0f};
    float out[8];
    std::fill(std::begin(out), std::end(out), 9.0f);
    core.process(in, out, 4);

    const float inGain = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    ASSERT_EQ(seenIn.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(seenIn[i], in[i] * inGain);
    EXPECT_TRUE(outWasClear);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], (i < 4 ? 0.5f * 0.1f : 0.0f) + 0.25f) << i;
    EXPECT_EQ(hook->lastCount, 8);

    EXPECT_NEAR(core.inputLevel(), dB(0.8 * inGain), 1e-3);
    EXPECT_NEAR(core.outputLevel(), dB(0.3), 1e-3);
    EXPECT_FLOAT_EQ(core.inputLevel(), -100.0f) << "a level is the peak since the last read";
    EXPECT_EQ(core.blocks(), 1u);
    EXPECT_EQ(core.starvedBlocks(), 0u);

    // A second block starts from a cleared output again; false counts a starved block but what
    // the callback left is still played.
    result = false;
    core.process(in, out, 4);
    EXPECT_TRUE(outWasClear);
    EXPECT_FLOAT_EQ(out[0], 0.05f + 0.25f);
    EXPECT_EQ(core.blocks(), 2u);
    EXPECT_EQ(core.starvedBlocks(), 1u);
}

TEST(StreamCore, SplitsLongPeriodsIntoPreparedBlocksAndPlaysSilenceWithoutCallback)
{
    StreamCore core;
    core.prepare(0, 2, 64);
    std::vector<std::size_t> sizes;
    int next = 0;
    core.setCallback([&](std::vector<float>& in, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        EXPECT_TRUE(in.empty());
        sizes.push_back(out.size());
        for (float& s : out)
            s = static_cast<float>(next++);
        return true;
    });
    std::vector<float> out(2 * 160);
    core.process(nullptr, out.data(), 160);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{128, 128, 64}));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], static_cast<float>(i));

    StreamCore silent;
    silent.prepare(0, 2, 8);
    std::vector<float> quiet(16, 1.0f);
    silent.process(nullptr, quiet.data(), 8);
    EXPECT_EQ(quiet, std::vector<float>(16, 0.0f));
    EXPECT_EQ(silent.starvedBlocks(), 1u);
    EXPECT_FLOAT_EQ(silent.outputLevel(), -100.0f);
}

TEST(StreamCore, GainAndLevelConversions)
{
    EXPECT_FLOAT_EQ(StreamCore::gainFactor(0.0), 1.0f);
    EXPECT_NEAR(StreamCore::gainFactor(-6.0), 0.501187f, 1e-6);
    EXPECT_NEAR(StreamCore::gainFactor(20.0), 10.0f, 1e-5);
    EXPECT_FLOAT_EQ(StreamCore::peakToDb(1.0f), 0.0f);
    EXPECT_NEAR(StreamCore::peakToDb(0.5f), -6.0206f, 1e-4);
    EXPECT_FLOAT_EQ(StreamCore::peakToDb(0.0f), -100.0f);
    EXPECT_FLOAT_EQ(StreamCore::peakToDb(1e-9f), -100.0f);
}

// Two controlling threads swap and read the hook while blocks run (the CW core is set from the
// GUI while a level meter reads it): every hook handed out is whole, and every one set is
// released once replaced and no longer held.
TEST(StreamCore, TwoThreadsSwapAndReadTheHook)
{
    StreamCore core;
    core.prepare(0, 2, 64);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> out(128);
        while (!stop.load())
            core.process(nullptr, out.data(), 64);
    });
    std::mutex made;
    std::vector<std::weak_ptr<AddingHook>> hooks;
    const auto control = [&](float add) {
        for (int i = 0; i < 300; ++i) {
            auto hook = std::make_shared<AddingHook>(add);
            {
                std::lock_guard<std::mutex> lock(made);
                hooks.push_back(hook);
            }
            core.setHook(std::move(hook));
            const std::shared_ptr<BlockHook> seen = core.hook();
            ASSERT_NE(dynamic_cast<AddingHook*>(seen.get()), nullptr);
        }
    };
    std::thread other(control, 1.0f);
    control(2.0f);
    other.join();
    stop.store(true);
    audio.join();
    core.setHook(nullptr);
    for (const auto& hook : hooks)
        EXPECT_TRUE(hook.expired());
}

// Blocks run on one thread while another swaps hooks, sets gains and reads levels: every
// replaced hook is released by the swapping thread once no block uses it.
TEST(StreamCore, HooksGainsAndLevelsChangeWhileBlocksRun)
{
    StreamCore core;
    core.prepare(2, 2, 64);
    core.setCallback([](std::vector<float>& in, std::vector<float>& out, std::uint64_t, std::uint64_t) {
        std::copy(in.begin(), in.end(), out.begin());
        return true;
    });
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> in(128, 0.5f), out(128);
        while (!stop.load())
            core.process(in.data(), out.data(), 64);
    });

    std::weak_ptr<AddingHook> previous;
    for (int i = 0; i < 300; ++i) {
        auto hook = std::make_shared<AddingHook>(0.0f);
        core.setHook(hook);
        hook.reset();
        EXPECT_TRUE(previous.expired()) << "the replaced hook is released by setHook";
        previous = std::static_pointer_cast<AddingHook>(core.hook());
        core.setInputGain(-(i % 20));
        core.setOutputGain(-(i % 7));
        const float level = core.outputLevel();
        EXPECT_LE(level, 0.0f);
        EXPECT_GE(level, -100.0f);
        std::this_thread::yield();
    }
    while (core.blocks() < 10)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    core.setHook(nullptr);
    EXPECT_TRUE(previous.expired());
}
