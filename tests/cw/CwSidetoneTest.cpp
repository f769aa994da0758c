#include "CwSidetone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using kv::cw_sidetone;

namespace {

constexpr std::int64_t blockPairs = 480;

// Mixes 'pairs' pairs of silence in blocks of 480 and returns the left channel.
std::vector<float> render(cw_sidetone& s, std::int64_t pairs)
{
    std::vector<float> left;
    std::vector<float> block(2 * blockPairs);
    for (std::int64_t done = 0; done < pairs; done += blockPairs) {
        std::fill(block.begin(), block.end(), 0.0f);
        s.process(block.data(), std::int64_t(block.size()));
        for (std::int64_t i = 0; i < blockPairs; ++i)
            left.push_back(block[2 * i]);
    }
    return left;
}

// Sounding stretches as (first sample, length); silences shorter than 'gap' do not split them
// (a sine passes zero now and then).
std::vector<std::pair<std::size_t, std::size_t>> toneRuns(const std::vector<float>& x, std::size_t gap = 64)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t i = 0;
    while (i < x.size()) {
        while (i < x.size() && x[i] == 0.0f)
            ++i;
        if (i == x.size())
            break;
        const std::size_t start = i;
        std::size_t last = i;
        while (i < x.size() && i - last < gap) {
            if (x[i] != 0.0f)
                last = i;
            ++i;
        }
        runs.emplace_back(start, last + 1 - start);
    }
    return runs;
}

// A sine element starts at phase 0: its first sample is 0, so a run begins one sample late.
constexpr std::size_t dotTone = 2256 - 1;
constexpr std::size_t dashTone = 6096 - 1;

} // namespace

TEST(CwSidetone, OddCountLeavesTheLastFloatAndDisabledLeavesAllBitExact)
{
    cw_sidetone s;
    s.key(true);
    std::vector<float> block(2 * 700 + 1, 0.25f);
    EXPECT_TRUE(s.process(block.data(), std::int64_t(block.size())));
    EXPECT_EQ(block.back(), 0.25f);
    EXPECT_NE(block[1001], 0.25f);

    s.disable();
    std::vector<float> noise(960);
    std::mt19937 rng(7);
    for (float& v : noise)
        v = std::uniform_real_distribution<float>(-1, 1)(rng);
    const std::vector<float> before = noise;
    s.dash(true);
    s.key(true);
    EXPECT_TRUE(s.process(noise.data(), std::int64_t(noise.size())));
    EXPECT_EQ(std::memcmp(before.data(), noise.data(), noise.size() * sizeof(float)), 0);
    EXPECT_FALSE(s.isEnabled());
    EXPECT_TRUE(s.process(nullptr, 10));
}

TEST(CwSidetone, LevelTableAndClamps)
{
    struct Level
    {
        float level, db, gain;
    };
    const Level levels[] = {{0.0f, -60.0f, 0.001f}, {1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f},
                            {0.5f, float(20 * std::log10(0.500001)), float(std::pow(10.0, std::log10(0.500001)))},
                            {1e-4f, -60.0f, 0.001f}};
    cw_sidetone s;
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        s.setLevel(l.level);
        EXPECT_NEAR(s.levelDb(), l.db, 1e-4);
        EXPECT_NEAR(s.targetGain(), l.gain, 1e-5);
    }

    s.setSpeed(0);
    EXPECT_EQ(s.current().engine.speed, 1u);
    s.setSpeed(100);
    EXPECT_EQ(s.current().engine.speed, 60u);
    s.setPitch(100);
    EXPECT_EQ(s.current().engine.pitch, 200.0f);
    s.setDashWeight(100);
    EXPECT_EQ(s.current().engine.dashWeight, 200u);
    s.setDotWeight(1000);
    EXPECT_EQ(s.current().engine.dotWeight, 200u);
    s.setPauseWeight(10);
    EXPECT_EQ(s.current().engine.pauseWeight, 60u);
    s.setRampTime(0);
    EXPECT_EQ(s.current().engine.rampMs, 1.0f);
}

TEST(CwSidetone, OnlyARealChangeRebuilds)
{
    cw_sidetone s;
    const std::uint64_t start = s.rebuilds();
    const cw_sidetone::record defaults{300, 100, 100, 7, 700, 30, false, true, false};
    s.setRecord(defaults);
    s.setSpeed(30);
    s.setPitch(700);
    s.setTypeB(true);
    s.setRecord({300, 100, 100, 7, 700, 30, false, true, false});
    EXPECT_EQ(s.rebuilds(), start);
    EXPECT_FALSE(s.current().typeB);

    s.setRecord({300, 100, 100, 7, 700, 25, true, false, true}); // several fields: one rebuild
    EXPECT_EQ(s.rebuilds(), start + 1);
    EXPECT_TRUE(s.current().typeB);
    EXPECT_FALSE(s.current().engine.iambic);
    EXPECT_TRUE(s.current().engine.reversePaddle);
    s.setSpeed(25);
    EXPECT_EQ(s.rebuilds(), start + 1);
}

// A dot held from early in a dash is not remembered (before 25 ms); a repeated press later in
// the dash must not reach the engine as a new press, or the dot would be sent after the dash.
TEST(CwSidetone, RepeatedPressesReachTheEngineOnce)
{
    cw_sidetone s;
    s.dash(true);
    render(s, 480);
    s.dot(true);
    render(s, 1440);
    s.dot(true);
    s.dot(false);
    s.dash(false);
    const auto runs = toneRuns(render(s, 19200));
    ASSERT_EQ(runs.size(), 1u); // the rest of the dash, and no dot after it
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[0].second, 6096u - 480 - 1440);
}

TEST(CwSidetone, TapsShorterThanABlockStillSound)
{
    cw_sidetone s;
    s.dot(true);
    s.dot(false);
    auto runs = toneRuns(render(s, 9600));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, dotTone);

    s.key(true);
    s.key(false);
    runs = toneRuns(render(s, 4800));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(double(runs[0].second), 2 * 336 + 1, 2.0); // the rise, one tick, the fall
}

TEST(CwSidetone, ReversePaddleTurnsADashIntoADot)
{
    cw_sidetone s;
    s.setReversePaddle(true);
    s.dash(true);
    s.dash(false);
    const auto runs = toneRuns(render(s, 9600));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, dotTone);
}

// The key released while disabled must not leave the tone on after enable.
TEST(CwSidetone, SilentAfterReEnable)
{
    cw_sidetone s;
    s.key(true);
    std::vector<float> out = render(s, 4800);
    EXPECT_NE(out.back(), 0.0f);
    s.disable();
    render(s, 480);
    s.key(false); // ignored while disabled
    s.enable();
    out = render(s, 4800);
    const auto runs = toneRuns(out);
    ASSERT_LE(runs.size(), 1u);
    if (!runs.empty()) {
        EXPECT_LE(runs[0].first + runs[0].second, 340u); // at most the fall
    }
    for (std::size_t i = 400; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;

    s.dash(true); // the first press after enable reaches the engine
    s.dash(false);
    EXPECT_EQ(toneRuns(render(s, 9600)).size(), 1u);
}

// A change of speed in the middle of a dash: it goes on with its count on the new tables.
TEST(CwSidetone, ChangeInTheMiddleOfAnElement)
{
    cw_sidetone s;
    s.dash(true);
    s.dash(false);
    std::vector<float> out = render(s, 960);
    s.setSpeed(60); // dash 2880 + 336
    const std::vector<float> rest = render(s, 9600);
    out.insert(out.end(), rest.begin(), rest.end());
    const auto runs = toneRuns(out);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, 3216u - 1);
    EXPECT_LT(runs[0].second, dashTone);
}

TEST(CwSidetone, GainGlidesToTheTarget)
{
    cw_sidetone s;
    s.setLevel(0.0f);
    s.key(true);
    const std::vector<float> out = render(s, 48000);
    float early = 0, late = 0;
    for (std::size_t i = 400; i < 880; ++i)
        early = std::max(early, std::abs(out[i]));
    for (std::size_t i = out.size() - 480; i < out.size(); ++i)
        late = std::max(late, std::abs(out[i]));
    EXPECT_GT(early, 0.2f); // still near full gain 10 ms in
    EXPECT_NEAR(late, 0.3f * 0.001f, 0.0001f); // -60 dB after a second (33 time constants)
}

// Keying, parameters and level from three threads while a fourth renders.
TEST(CwSidetone, ThreeWritersAndTheAudioThread)
{
    cw_sidetone s;
    std::atomic<bool> stop{false};
    std::atomic<bool> bad{false};
    std::thread audio([&] {
        std::vector<float> block(2 * blockPairs);
        while (!stop.load()) {
            std::fill(block.begin(), block.end(), 0.0f);
            s.process(block.data(), std::int64_t(block.size()));
            for (float v : block)
                if (!(std::abs(v) <= 0.3f))
                    bad.store(true);
        }
    });
    std::thread keyer([&] {
        std::mt19937 rng(1);
        for (int i = 0; i < 20000; ++i) {
            switch (rng() % 5) {
            case 0: s.dash(rng() & 1); break;
            case 1: s.dot(rng() & 1); break;
            case 2: s.key(rng() & 1); break;
            case 3: s.disable(); break;
            default: s.enable(); break;
            }
        }
    });
    std::thread params([&] {
        for (int i = 0; i < 300; ++i) {
            s.setSpeed(10 + i % 50);
            s.setPitch(400 + i);
            s.setRecord({300, 100, 100, std::uint64_t(1 + i % 25), 700, 30, bool(i & 1), bool(i & 2), bool(i & 4)});
        }
    });
    std::thread level([&] {
        for (int i = 0; i < 20000; ++i)
            s.setLevel(float(i % 100) * 0.01f);
    });
    keyer.join();
    params.join();
    level.join();
    stop.store(true);
    audio.join();
    EXPECT_FALSE(bad.load());
}
