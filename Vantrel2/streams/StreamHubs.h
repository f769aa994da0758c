#pragma once

#include "StreamClientCore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// The walks of the two stream servers over their registered client sets, free of Qt objects. The
// hub's mutex covers every walk and every change of the list (hub first, then set, then client).
// A set lacking the requested client is skipped. Registered sets are not owned: a connection
// removes its set before releasing it.

// The feeding walks post their clients' conversion tasks quietly and wake the pool once, when the
// walk is over (declared before the walk's lock, so it ends after it): the feeder pays one wake-up
// per block, not one per client.
class PoolWaker
{
public:
    PoolWaker() = default;
    PoolWaker(const PoolWaker&) = delete;
    PoolWaker& operator=(const PoolWaker&) = delete;
    ~PoolWaker()
    {
        if (m_pool)
            m_pool->wakeForPosts();
    }

    void note(const StreamClientCore& client, bool postedQuietly)
    {
        if (!postedQuietly || client.pool() == m_pool)
            return;
        // Clients of another pool (tests): the one noted so far is woken now.
        if (m_pool)
            m_pool->wakeForPosts();
        m_pool = client.pool();
    }

private:
    WorkerPool* m_pool = nullptr;
};

template <class Set>
class AudioStreamHub
{
public:
    using Frame = StreamClientCore::Frame;

    void setSampleRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sampleRate = rate;
        for (Set* set : m_sets)
            set->setSampleRate(rate);
    }

    double sampleRate() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sampleRate;
    }

    bool isRxAudioActive(std::uint32_t trx)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Set* set : m_sets) {
            bool running = false;
            set->withReceiver(trx, [&](auto& client) { running = client.isRunning(); });
            if (running)
                return true;
        }
        return false;
    }

    void writeRxAudio(std::uint32_t trx, const Frame* frames, int count)
    {
        PoolWaker waker;
        std::lock_guard<std::mutex> guard(m_lock);
        for (Set* set : m_sets)
            set->withReceiver(trx, [&](auto& client) { waker.note(client, client.push(frames, count, false)); });
    }

    // The first set whose running transmitter can supply the whole block wins.
    bool readTxAudio(std::uint32_t trx, Frame* frames, int count)
    {
        if (!frames || count <= 0)
            return false;
        std::lock_guard<std::mutex> guard(m_lock);
        for (Set* set : m_sets) {
            bool read = false;
            set->withTransmitter(trx, [&](auto& client) {
                read = client.isRunning() && client.readOutput(frames, count);
            });
            if (read)
                return true;
        }
        return false;
    }

    void requestTxAudio()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Set* set : m_sets)
            set->forEachTransmitter([](auto& client) {
                if (client.isRunning())
                    client.requestAudio();
            });
    }

    void advanceTxClock(std::uint32_t trx, float amount)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Set* set : m_sets)
            set->withTransmitter(trx, [&](auto& client) {
                if (client.isRunning() && client.advanceClock(amount))
                    client.requestAudio();
            });
    }

    // A new set takes the hub's rate; a set already registered is left as it is.
    void addClientSet(Set* set)
    {
        if (!set)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        if (std::find(m_sets.begin(), m_sets.end(), set) != m_sets.end())
            return;
        set->setSampleRate(m_sampleRate);
        m_sets.push_back(set);
    }

    void removeClientSet(Set* set)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = std::find(m_sets.begin(), m_sets.end(), set);
        if (it != m_sets.end())
            m_sets.erase(it);
    }

    std::size_t setCount() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sets.size();
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sets.clear();
    }

private:
    mutable std::mutex m_lock;
    double m_sampleRate = 48000.0;
    std::vector<Set*> m_sets;
};

template <class Set>
class IqStreamHub
{
public:
    using Sample = StreamClientCore::Frame;

    // Receivers at or above the receiver count are not served.
    void writeIq(std::uint32_t receiver, const Sample* samples, int count)
    {
        PoolWaker waker;
        std::lock_guard<std::mutex> guard(m_lock);
        if (receiver >= std::uint32_t(std::max(0, m_receiverCount.load())))
            return;
        for (Set* set : m_sets)
            set->withClient(receiver, [&](auto& client) { waker.note(client, client.push(samples, count, false)); });
    }

    bool hasClients() const { return m_hasClients.load(); }
    void setReceiverCount(int count) { m_receiverCount.store(count); }
    int receiverCount() const { return m_receiverCount.load(); }

    void addClientSet(Set* set)
    {
        if (!set)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        if (std::find(m_sets.begin(), m_sets.end(), set) == m_sets.end())
            m_sets.push_back(set);
        m_hasClients.store(!m_sets.empty());
    }

    void removeClientSet(Set* set)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = std::find(m_sets.begin(), m_sets.end(), set);
        if (it != m_sets.end())
            m_sets.erase(it);
        m_hasClients.store(!m_sets.empty());
    }

    std::size_t setCount() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sets.size();
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sets.clear();
        m_hasClients.store(false);
    }

private:
    mutable std::mutex m_lock;
    std::atomic<int> m_receiverCount{1};
    std::atomic<bool> m_hasClients{false};
    std::vector<Set*> m_sets;
};
