/*
 * Tests the hub that passes key and paddle events on, first to the device, then to the listeners
 * in the order they were added, then as a Qt signal. In the order test, device, listeners and
 * signal handlers write into one shared log, whose sequence is compared as a whole. The threaded
 * test goes without a log and relies on atomic counters and flags. CwKeyControl is a single shared
 * instance, so tests delete it to keep devices and listeners from reaching the next one.
 */
#include "CwKeyControl.h"

#include "DeviceAbstract.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A device that records its keyer calls, and notes any call made after it was detached.
class RecordingDevice : public DeviceAbstract
{
    Q_OBJECT

public:
    // The log is borrowed, may be null and must outlive the calls made to the device.
    explicit RecordingDevice(Log* log = nullptr)
        : m_log(log)
    {
    }
    // These overrides only make the class concrete; the hub's calls arrive in the two setKeyer()
    // overloads below.
    void setCwParam(const SDR::CwParam&) override {}
    SDR::CwParam cwParam() override { return {}; }
    bool open() override { return true; }
    void close() override {}
    bool start() override { return true; }
    void stop() override {}
    DeviceFunctionsAbstract* functions() override { return nullptr; }
    bool isOpen() override { return false; }
    bool isStart() override { return false; }
    SpectrumView rxSpectrumData(uint) override { return {}; }
    SpectrumView txSpectrumData(uint) override { return {}; }
    SpectrumView bsSpectrumData() override { return {}; }
    void emitInitState() override {}

    void setKeyer(uint transmitter, uint src, bool state) override
    {
        enter();
        if (m_log)
            m_log->push_back("device key " + std::to_string(transmitter) + " " + std::to_string(src) + " "
                             + std::to_string(state));
    }
    // Told apart from the straight-key overload by its fourth argument. The two flags are logged
    // without a space, so dash without dot reads "10".
    void setKeyer(uint transmitter, uint src, bool dash, bool dot) override
    {
        enter();
        if (m_log)
            m_log->push_back("device paddles " + std::to_string(transmitter) + " " + std::to_string(src) + " "
                             + std::to_string(dash) + std::to_string(dot));
    }

    std::atomic<bool> detached{false};
    // Set when a call is still inside the device after detached was raised, and never cleared.
    std::atomic<bool> lateCall{false};
    std::atomic<int> calls{0};

private:
    void enter()
    {
        // Counted on entry, while detached is read only at the end. A call that began before the
        // detach and outlasted it is therefore caught.
        ++calls;
        // Stay inside for a moment, so that a detach has a call in flight to wait for.
        for (volatile int i = 0; i < 200; ++i) {
        }
        if (detached.load())
            lateCall.store(true);
    }

    Log* m_log;
};

// Counts calls even without a log. The counter is atomic because the threaded test reads it while
// the keyer thread is calling.
class RecordingListener : public CwKeyListener
{
public:
    RecordingListener(Log* log, std::string name)
        : m_log(log), m_name(std::move(name))
    {
    }
    void keyChanged(uint transmitter, uint src, bool key) override
    {
        if (m_log)
            m_log->push_back(m_name + " key " + std::to_string(transmitter) + " " + std::to_string(src) + " "
                             + std::to_string(key));
        ++calls;
    }
    void paddlesChanged(uint transmitter, uint src, bool dash, bool dot) override
    {
        if (m_log)
            m_log->push_back(m_name + " paddles " + std::to_string(transmitter) + " " + std::to_string(src) + " "
                             + std::to_string(dash) + std::to_string(dot));
        ++calls;
    }
    std::atomic<int> calls{0};

private:
    Log* m_log;
    std::string m_name;
};

// Only the pure operations: addListener keeps the base's behaviour.
class BareHub : public CwKeyControlAbstract
{
public:
    void setKey(uint, uint, bool) override {}
    void setPaddles(uint, uint, bool, bool) override {}
    void setTrx(uint, uint, bool) override {}
};

// Each test gets a fresh hub and leaves none behind.
class Hub : public ::testing::Test
{
protected:
    // Runs after the test body, whose log is gone by then, so listeners still held by the hub must
    // not write to it on destruction.
    ~Hub() override { delete CwKeyControl::instance(); }
    CwKeyControl* hub = CwKeyControl::instance();
};

} // namespace

TEST_F(Hub, DeviceThenListenersThenSignal)
{
    Log log;
    RecordingDevice device(&log);
    hub->setDevice(&device);
    hub->addListener(std::make_shared<RecordingListener>(&log, "first"));
    hub->addListener(std::make_shared<RecordingListener>(&log, "second"));
    // Two signals are named key, so the overload has to be chosen by its parameters. Without a
    // context object the lambda runs directly within the emit, which keeps the log in true order.
    QObject::connect(hub, qOverload<uint, uint, bool>(&CwKeyControlAbstract::key),
                     [&](uint t, uint s, bool k) {
                         log.push_back("signal key " + std::to_string(t) + " " + std::to_string(s) + " "
                                       + std::to_string(k));
                     });
    QObject::connect(hub, qOverload<uint, uint, bool, bool>(&CwKeyControlAbstract::key),
                     [&](uint t, uint s, bool d, bool o) {
                         log.push_back("signal paddles " + std::to_string(t) + " " + std::to_string(s) + " "
                                       + std::to_string(d) + std::to_string(o));
                     });

    hub->setKey(1, 2, true);
    hub->setPaddles(0, 1, true, false);
    const Log expected{"device key 1 2 1",        "first key 1 2 1",        "second key 1 2 1",
                       "signal key 1 2 1",        "device paddles 0 1 10",  "first paddles 0 1 10",
                       "second paddles 0 1 10",   "signal paddles 0 1 10"};
    EXPECT_EQ(log, expected);

    // Without a device the rest still runs; PTT reaches only its signal.
    hub->setDevice(nullptr);
    log.clear();
    QSignalSpy trx(hub, &CwKeyControlAbstract::trx);
    hub->setKey(0, 2, false);
    hub->setTrx(1, 3, true);
    // The same listeners and signal follow as before, with no device line. setTrx() adds nothing
    // to the log.
    EXPECT_EQ(log, Log({"first key 0 2 0", "second key 0 2 0", "signal key 0 2 0"}));
    ASSERT_EQ(trx.count(), 1);
    EXPECT_EQ(trx.at(0), QVariantList({1u, 3u, true}));
}

TEST_F(Hub, DetachWaitsForTheCallInFlight)
{
    RecordingDevice device;
    hub->setDevice(&device);
    std::atomic<bool> stop{false};
    std::thread keyer([&] {
        for (bool down = false; !stop.load(); down = !down)
            hub->setKey(0, 1, down);
    });
    // Adds listeners while the keyer thread is delivering events, so the two compete for the
    // listener list.
    auto listenerAdder = std::thread([&] {
        for (int i = 0; i < 200; ++i)
            hub->addListener(std::make_shared<RecordingListener>(nullptr, "late"));
    });
    // Waits until calls are streaming in, so that the detach below meets a busy device.
    while (device.calls.load() < 1000)
        std::this_thread::yield();
    hub->setDevice(nullptr);
    // Raised only once setDevice() has returned. If that did not wait for a running call, the call
    // would find the flag set in enter().
    device.detached.store(true);
    // Taken after the detach, when the count must no longer move.
    const int callsAtDetach = device.calls.load();
    listenerAdder.join();
    const auto last = std::make_shared<RecordingListener>(nullptr, "last");
    hub->addListener(last);
    // 100 calls to a listener added after the detach show that the keyer kept sending. Otherwise
    // an unchanged device count could just mean that its thread had not run.
    while (last->calls.load() < 100)
        std::this_thread::yield();
    stop.store(true);
    keyer.join();
    EXPECT_FALSE(device.lateCall.load());
    EXPECT_EQ(device.calls.load(), callsAtDetach);
}

TEST(CwKeyControlInstance, NeverHandsOutADeletedHub)
{
    RecordingDevice device;
    CwKeyControl* hub = CwKeyControl::instance();
    EXPECT_EQ(CwKeyControl::instance(), hub);
    // With no parent, nothing else deletes the hub through Qt ownership; the test does it by hand.
    EXPECT_EQ(hub->parent(), nullptr);
    hub->setDevice(&device);
    delete hub;
    CwKeyControl* next = CwKeyControl::instance();
    ASSERT_NE(next, nullptr);
    // The addresses are not compared, since a new hub may get the old one's memory. A missing
    // device shows that it is a fresh one.
    EXPECT_EQ(next->device(), nullptr);
    next->setKey(0, 1, true);
    EXPECT_EQ(device.calls.load(), 0);
    // Leaves no instance behind for later tests, as this one has no fixture to do it.
    delete next;
}

TEST(CwKeyControlAbstract, DefaultAddListenerKeepsNothing)
{
    BareHub hub;
    auto listener = std::make_shared<RecordingListener>(nullptr, "x");
    std::weak_ptr<RecordingListener> weak = listener;
    // Moved, not copied: a shared pointer left here would keep the listener alive and hide whether
    // the hub had kept one.
    hub.addListener(std::move(listener));
    EXPECT_TRUE(weak.expired());
}

#include "CwKeyControlTest.moc"
