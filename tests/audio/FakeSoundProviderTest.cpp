/*
 * Checks the fake provider and stream that the other sound tests rely on: blocks run only between
 * start and stop, a callback's false return is passed on, written samples are recorded, and the
 * stream chosen to fail refuses to start.
 */
#include "FakeSoundProvider.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using vtr::test::fakeDevice;
using vtr::test::FakeSoundProvider;

// The fake that the sound-card tests stand on: it records what a stream is told, runs blocks on
// demand or paced, and fails a start when told to.
TEST(FakeSoundProvider, RecordsRunsAndFailsAsScripted)
{
    FakeSoundProvider provider;
    provider.setDevices(1, {fakeDevice("drv:out", 2)});
    EXPECT_EQ(provider.devices(0).size(), 0u);
    ASSERT_EQ(provider.devices(1).size(), 1u);
    provider.failStartOf(1);

    const SoundStreamFormat format{48000, 2, 64};
    auto first = provider.createStream(format, nullptr, format, provider.devices(1).front());
    auto second = provider.createStream(format, nullptr, format, nullptr);
    ASSERT_EQ(provider.streams().size(), 2u);
    auto& fake = *provider.streams()[0];

    fake.setOutputFormat({48000, 2, 128});
    EXPECT_FALSE(fake.runBlock()) << "nothing runs before start";
    int calls = 0;
    ASSERT_TRUE(first->start([&](std::vector<float>& in, std::vector<float>& out, std::uint64_t, std::uint64_t outCh) {
        EXPECT_TRUE(in.empty());
        EXPECT_EQ(outCh, 2u);
        out.assign(out.size(), 0.5f);
        return ++calls != 2;
    }));
    EXPECT_TRUE(fake.runBlock());
    EXPECT_FALSE(fake.runBlock());
    // Two calls, two channels, 128 frames: 512 samples. The block whose callback returned false is
    // recorded too, and the length is the one set after creation, not 64.
    EXPECT_EQ(fake.recorded(), std::vector<float>(2 * 2 * 128, 0.5f));
    first->stop();
    EXPECT_FALSE(fake.runBlock());
    EXPECT_EQ(fake.stops.load(), 1);

    // failStartOf(1) above counts streams from 0 in creation order, so this is the second one.
    EXPECT_FALSE(second->start([](auto&, auto&, auto, auto) { return true; }));

    ASSERT_TRUE(first->start([](std::vector<float>&, std::vector<float>&, std::uint64_t, std::uint64_t) { return true; }));
    fake.startPaced();
    EXPECT_TRUE(vtr::test::waitFor([&] { return fake.blocks.load() >= 10; }, 5000));
    first->stop();
    EXPECT_FALSE(fake.isRunning());
}
