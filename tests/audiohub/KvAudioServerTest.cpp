/*
 * Drives the audio hub with test doubles that log writes, fill reads with a constant and record
 * events. The doubles are registered as shared pointers; a call on the hub fans out to them, and
 * the test then reads their logs and counters. Spans carry a pointer and a count, so the doubles
 * work directly on the test's own frame vector and see one another's changes. One test sends a
 * notification from a second thread and calls back into the hub from it, which would hang if the
 * hub held a non-recursive lock around its callbacks.
 */
#include "KvAudioServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

using kv::audio::AudioFrame;
using kv::audio::AudioSpan;
using kv::vtr2::KvAudioServer;

namespace {

using namespace std::chrono_literals;

// Records every span it takes, in a log shared with the other destinations of a test.
class LoggingDst : public kv::audio::AudioDstAbstract
{
public:
    // Keeps a reference to the log, so the log has to outlive this object.
    LoggingDst(int id, std::vector<int>& log) : m_id(id), m_log(log) {}
    bool write(AudioSpan span) override
    {
        m_log.push_back(m_id);
        spans.push_back(span);
        // An empty span may come with a null pointer, so frame 0 is touched only when it exists.
        if (span.count > 0)
            span.frames[0].left += 1.0f; // a destination may change the frames
        return false;
    }
    std::vector<AudioSpan> spans;

private:
    int m_id;
    std::vector<int>& m_log;
};

// Left gets the value and right its negative, so swapped channels or an unfilled tail would show
// up in the frames.
class FixedSrc : public kv::audio::AudioSrcAbstract
{
public:
    FixedSrc(float value, bool result) : m_value(value), m_result(result) {}
    bool read(AudioSpan span) override
    {
        ++reads;
        for (qint64 i = 0; i < span.count; ++i)
            span.frames[i] = {m_value, -m_value};
        return m_result;
    }
    int reads = 0;

private:
    float m_value;
    bool m_result;
};

// The count goes up before the hook runs, so it is already right if the hook calls back into the
// hub.
class HookListener : public kv::audio::AudioEventListenerAbstract
{
public:
    void onNotify() override
    {
        ++notifies;
        if (onNotifyHook)
            onNotifyHook();
    }
    void onEnableChanged(bool enabled) override { enables.push_back(enabled); }
    void onLevelChanged(float dB) override { levels.push_back(dB); }

    std::function<void()> onNotifyHook;
    int notifies = 0;
    std::vector<bool> enables;
    std::vector<float> levels;
};

} // namespace

TEST(KvAudioServer, WriteGoesToEveryDestinationInOrder)
{
    KvAudioServer hub;
    std::vector<AudioFrame> frames(256, AudioFrame{0.5f, 0.25f});
    const AudioSpan span{qint64(frames.size()), frames.data()};
    EXPECT_TRUE(hub.write(span)) << "no destination";

    std::vector<int> log;
    auto a = std::make_shared<LoggingDst>(1, log);
    auto b = std::make_shared<LoggingDst>(2, log);
    auto c = std::make_shared<LoggingDst>(3, log);
    hub.addDestination(a);
    hub.addDestination(b);
    hub.addDestination(c);
    // A second entry for b would make the log 1, 2, 3, 2 and give b two spans.
    hub.addDestination(b); // present already
    EXPECT_TRUE(hub.write(span)) << "destinations' false results are ignored";
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(b->spans.size(), 1u);
    EXPECT_EQ(b->spans[0].frames, frames.data());
    EXPECT_EQ(b->spans[0].count, 256);
    // Each of the three destinations adds 1 to the left sample of frame 0: 0.5 + 3 = 3.5. The
    // first write met no destination and added nothing.
    EXPECT_FLOAT_EQ(frames[0].left, 3.5f) << "every destination sees the same frames";

    log.clear();
    hub.removeDestination(a);
    hub.removeDestination(std::make_shared<LoggingDst>(9, log)); // never added
    hub.write(span);
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
}

TEST(KvAudioServer, ReadAsksOnlyTheFirstSourceOrGivesSilence)
{
    KvAudioServer hub;
    // Starts from 7 so that silence can only come from the hub writing zeros.
    std::vector<AudioFrame> frames(64, AudioFrame{7.0f, 7.0f});
    const AudioSpan span{qint64(frames.size()), frames.data()};
    EXPECT_TRUE(hub.read(span));
    for (const auto& f : frames)
        ASSERT_TRUE(f.left == 0.0f && f.right == 0.0f);
    // With no frames the null pointer must not be followed, and the read still succeeds.
    EXPECT_TRUE(hub.read(AudioSpan{0, nullptr}));

    auto first = std::make_shared<FixedSrc>(0.5f, false);
    auto second = std::make_shared<FixedSrc>(0.9f, true);
    hub.addSource(first);
    hub.addSource(first);
    hub.addSource(second);
    EXPECT_FALSE(hub.read(span)) << "the first source's answer comes back unchanged";
    EXPECT_EQ(first->reads, 1);
    EXPECT_EQ(second->reads, 0);
    EXPECT_FLOAT_EQ(frames[63].left, 0.5f);
    EXPECT_FLOAT_EQ(frames[63].right, -0.5f);

    hub.removeSource(first);
    // One removal has to be enough although the source was added twice; a leftover entry would
    // answer false and keep the second source unread.
    EXPECT_TRUE(hub.read(span));
    EXPECT_EQ(second->reads, 1);
}

TEST(KvAudioServer, EnableAndLevelReachListenersOnlyOnChange)
{
    KvAudioServer hub;
    auto listener = std::make_shared<HookListener>();
    auto other = std::make_shared<HookListener>();
    hub.addListener(listener);
    hub.addListener(other);
    hub.addListener(listener);
    QSignalSpy spy(&hub, &KvAudioServer::enableChanged);

    // The hub starts disabled, so this is no change and sends nothing.
    hub.setEnable(false);
    EXPECT_EQ(spy.count(), 0);
    hub.setEnable(true);
    hub.setEnable(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(listener->enables, std::vector<bool>{true});
    EXPECT_EQ(other->enables, std::vector<bool>{true});

    hub.setLevel(-30.0f); // the starting level
    hub.setLevel(-80.0f);
    hub.setLevel(-70.0f);
    hub.setLevel(0.0f);
    hub.setLevel(-20.0f);
    hub.setLevel(-20.0f);
    // Levels are held to -70..-5. -30 is no change, -80 becomes -70, the following -70 is then no
    // change, 0 becomes -5, and of the two -20 calls only the first is told.
    EXPECT_EQ(listener->levels, (std::vector<float>{-70.0f, -5.0f, -20.0f}));
    EXPECT_EQ(spy.count(), 1) << "the level has no signal";

    hub.removeListener(other);
    hub.notifyListeners();
    EXPECT_EQ(listener->notifies, 1);
    EXPECT_EQ(other->notifies, 0);
}

// A listener reads microphone frames and writes receiver audio from inside onNotify, and may even
// change the registries there, on the producer's thread.
TEST(KvAudioServer, ListenersUseTheHubFromInsideANotification)
{
    KvAudioServer hub;
    std::vector<int> log;
    auto destination = std::make_shared<LoggingDst>(1, log);
    auto source = std::make_shared<FixedSrc>(0.25f, true);
    hub.addDestination(destination);
    hub.addSource(source);

    auto worker = std::make_shared<HookListener>();
    auto late = std::make_shared<HookListener>();
    std::vector<AudioFrame> block(256);
    int readsOk = 0;
    // Captures by reference: a copy of the worker pointer stored in the worker's own hook would be
    // an ownership cycle.
    worker->onNotifyHook = [&] {
        const AudioSpan span{qint64(block.size()), block.data()};
        // The source always succeeds, so the limit of 3 is what ends the loop.
        while (readsOk < 3 && hub.read(span))
            ++readsOk;
        hub.write(span);
        hub.setLevel(-12.0f);
        // Comes after setLevel, because the worker must still be registered to record -12.
        hub.removeListener(worker);
        hub.addListener(late);
    };
    hub.addListener(worker);

    auto producer = std::async(std::launch::async, [&] { hub.notifyListeners(); });
    ASSERT_EQ(producer.wait_for(10s), std::future_status::ready) << "dead-lock";
    producer.get();
    EXPECT_EQ(readsOk, 3);
    EXPECT_EQ(source->reads, 3);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_FLOAT_EQ(block[0].left, 0.25f + 1.0f);
    EXPECT_EQ(worker->levels, std::vector<float>{-12.0f});

    hub.notifyListeners();
    EXPECT_EQ(worker->notifies, 1) << "removed itself";
    // At least one, not exactly one: the listener joined while the first notification was under
    // way, and the test leaves open whether that one still reaches it.
    EXPECT_GE(late->notifies, 1);
}

TEST(KvAudioServer, OneHubAnsweringItsInterfaceName)
{
    KvAudioServer* hub = KvAudioServer::instance();
    EXPECT_EQ(hub, KvAudioServer::instance());
    kv::audio::AudioServerAbstract* asInterface = hub;
    EXPECT_EQ(hub->qt_metacast("AudioServerAbstract"), static_cast<void*>(asInterface));
    // The interface sits at another address than the object, so the check above passes only if
    // qt_metacast adjusts the pointer.
    EXPECT_NE(static_cast<void*>(asInterface), static_cast<void*>(hub));
}
