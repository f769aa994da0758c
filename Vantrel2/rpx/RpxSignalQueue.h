#pragma once

#include <QMetaMethod>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Korvane {

class RpxTrxState;

// The state mutex of an RpxTrxState and the signals its setters decided while holding it. They
// go out once the mutex is released, in the order they were decided, across all threads: one
// thread at a time delivers the queue, and a lock that ends while another thread delivers leaves
// its signals to that thread. A setter called straight from a delivered signal's receiver
// therefore emits after that signal's receivers have all run (breadth first), never in the middle
// of them.
//
// A receiver that runs an event loop inside a delivered signal (a box) is different: whatever is
// posted while that loop runs, by this thread or another, is delivered there, in queue order. The
// delivering thread learns of such posts through a queued wake-up, which only an event loop can
// run: inside a delivery, a nested one.
//
// The queue holds each state value once: a value posted again replaces its queued signal and
// goes to the back, and a signal whose key (the signal, its transceiver and channel) already went
// out with the same value is dropped. A centre, offset and VFO of one transceiver keep their
// order: a queued offset or VFO follows a centre posted after it, a queued VFO an offset. Events
// are never merged; readings are merged but never dropped as repeats.
class RpxSignalQueue
{
public:
    // What a queued signal stands for: a state value (the signal's index with the transceiver and
    // channel it names), a reading, or an event (never merged).
    struct Key
    {
        enum class Kind { Value, Reading, Event };
        Kind kind = Kind::Event;
        int signal = -1;
        uint trx = 0;
        uint channel = 0;

        // The key of a state value's signal.
        template <typename Signal>
        static Key value(Signal signal, uint trx = 0, uint channel = 0)
        {
            return Key{Kind::Value, QMetaMethod::fromSignal(signal).methodIndex(), trx, channel};
        }
        template <typename Signal>
        static Key reading(Signal signal)
        {
            return Key{Kind::Reading, QMetaMethod::fromSignal(signal).methodIndex(), 0, 0};
        }

        bool merges() const { return kind != Kind::Event; }
        bool operator==(const Key& o) const
        {
            return signal == o.signal && trx == o.trx && channel == o.channel && kind == o.kind;
        }
        bool operator<(const Key& o) const
        {
            return std::tie(signal, trx, channel, kind) < std::tie(o.signal, o.trx, o.channel, o.kind);
        }
    };

    // One queued signal with its arguments.
    struct Queued
    {
        explicit Queued(const Key& k) : key(k) {}
        virtual ~Queued() = default;
        virtual void emitFrom(RpxTrxState& state) const = 0;
        virtual bool sameAs(const Queued& other) const = 0;
        Key key;
        // The radio's start: transmit stays refused while its followers run.
        bool starts = false;
    };

    // Holds the state mutex; the outermost lock of a thread delivers the queued signals when it
    // lets go, after releasing the mutex.
    class DeliveringLock
    {
    public:
        explicit DeliveringLock(RpxSignalQueue& queue);
        ~DeliveringLock();
        DeliveringLock(const DeliveringLock&) = delete;
        DeliveringLock& operator=(const DeliveringLock&) = delete;

    private:
        RpxSignalQueue& m_queue;
    };

    explicit RpxSignalQueue(RpxTrxState& owner) : m_owner(owner) {}
    RpxSignalQueue(const RpxSignalQueue&) = delete;
    RpxSignalQueue& operator=(const RpxSignalQueue&) = delete;

    // Queues a signal with its arguments under 'key' (the mutex is held).
    template <typename... Args, typename... Values>
    Queued& post(const Key& key, void (RpxTrxState::*signal)(Args...), Values&&... values)
    {
        auto item = std::make_shared<QueuedSignal<Args...>>(key, signal, std::forward<Values>(values)...);
        Queued& queued = *item;
        enqueue(std::move(item));
        return queued;
    }
    // A state value keyed by its signal alone.
    template <typename... Args, typename... Values>
    void postValue(void (RpxTrxState::*signal)(Args...), Values&&... values)
    {
        post(Key::value(signal), signal, std::forward<Values>(values)...);
    }
    template <typename... Args, typename... Values>
    void postEvent(void (RpxTrxState::*signal)(Args...), Values&&... values)
    {
        post(Key{}, signal, std::forward<Values>(values)...);
    }

    // With the mutex held: whether a delivery of the radio's start is running.
    bool starting() const { return m_starting > 0; }

private:
    template <typename... Args>
    struct QueuedSignal final : Queued
    {
        using Signal = void (RpxTrxState::*)(Args...);
        template <typename... Values>
        QueuedSignal(const Key& k, Signal s, Values&&... v)
            : Queued(k), signal(s), values(std::forward<Values>(v)...)
        {
        }
        void emitFrom(RpxTrxState& state) const override
        {
            std::apply([&](const auto&... v) { (state.*signal)(v...); }, values);
        }
        bool sameAs(const Queued& other) const override
        {
            const auto* o = dynamic_cast<const QueuedSignal*>(&other);
            return o && o->signal == signal && o->values == values;
        }
        Signal signal;
        std::tuple<std::decay_t<Args>...> values;
    };

    void enqueue(std::shared_ptr<Queued> item);
    // With the mutex released, on the delivering thread: delivers the queue until it is empty.
    void deliver();
    // The queued wake-up: delivers what was posted while this thread's delivery runs an event loop.
    void wake();

    RpxTrxState& m_owner;
    std::recursive_mutex m_mutex;
    // Guarded by the mutex: its hold count, the queued signals, the last delivered signal of each
    // key, the delivering thread with its nesting depth, whether a wake-up is on its way, and how
    // many deliveries of the radio's start are running.
    int m_depth = 0;
    std::deque<std::shared_ptr<Queued>> m_pending;
    std::map<Key, std::shared_ptr<const Queued>> m_delivered;
    std::thread::id m_deliverer;
    int m_deliveries = 0;
    bool m_wakeScheduled = false;
    int m_starting = 0;
};

} // namespace Korvane
