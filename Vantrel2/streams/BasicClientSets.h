#pragma once

#include "WorkerPool.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// The client sets of one remote connection, over any client types with the stream clients'
// operations (so the threaded core can be checked without Qt objects). A set's own mutex guards
// its lists; the servers take it after their own and before a client's.
namespace streams_detail {

inline bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

template <class T>
const std::shared_ptr<T>& at(const std::vector<std::shared_ptr<T>>& list, std::size_t i)
{
    if (i >= list.size())
        throw std::out_of_range("invalid vector subscript");
    return list[i];
}

template <class T>
T* find(const std::vector<std::shared_ptr<T>>& list, std::size_t i)
{
    return i < list.size() ? list[i].get() : nullptr;
}

} // namespace streams_detail

// Per transceiver one receiver-audio client (device rate to peer rate) and one transmit-audio
// client (peer rate to device rate).
template <class Receiver, class Transmitter>
class BasicAudioClientSet
{
public:
    explicit BasicAudioClientSet(WorkerPool* pool = nullptr)
        : m_pool(pool)
    {
        m_receivers.push_back(std::make_shared<Receiver>(0, m_pool));
        m_transmitters.push_back(std::make_shared<Transmitter>(0, m_pool));
    }

    ~BasicAudioClientSet()
    {
        stopAll();
        std::lock_guard<std::mutex> guard(m_lock);
        m_transmitters.clear();
        m_receivers.clear();
    }

    BasicAudioClientSet(const BasicAudioClientSet&) = delete;
    BasicAudioClientSet& operator=(const BasicAudioClientSet&) = delete;

    // n clients of each kind, numbered by position; new ones take the set's rates.
    void create(int n)
    {
        const std::size_t count = n > 0 ? std::size_t(n) : 0;
        std::lock_guard<std::mutex> guard(m_lock);
        while (m_receivers.size() < count) {
            auto client = std::make_shared<Receiver>(m_receivers.size(), m_pool);
            client->setInputRate(m_serverRate);
            client->setOutputRate(m_clientRate);
            m_receivers.push_back(std::move(client));
        }
        while (m_transmitters.size() < count) {
            auto client = std::make_shared<Transmitter>(m_transmitters.size(), m_pool);
            client->setSampleRate(m_clientRate);
            client->setServerRate(m_serverRate);
            m_transmitters.push_back(std::move(client));
        }
        m_receivers.resize(std::min(m_receivers.size(), count));
        m_transmitters.resize(std::min(m_transmitters.size(), count));
    }

    void stopAll()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& client : m_receivers)
            client->stop();
        for (auto& client : m_transmitters)
            client->stop();
    }

    // The device's audio rate: receivers take it in, transmitters give it out.
    void setSampleRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_serverRate = rate;
        for (auto& client : m_receivers)
            client->setInputRate(rate);
        for (auto& client : m_transmitters)
            client->setServerRate(rate);
    }

    // The peer's audio rate; nothing when it equals the current one.
    void setClientRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (streams_detail::fuzzyEqual(rate, m_clientRate))
            return;
        m_clientRate = rate;
        for (auto& client : m_receivers)
            client->setOutputRate(rate);
        for (auto& client : m_transmitters)
            client->setSampleRate(rate);
    }

    double serverRate() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_serverRate;
    }

    double clientRate() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_clientRate;
    }

    // Throws std::out_of_range("invalid vector subscript") beyond the list.
    std::shared_ptr<Receiver> receiver(std::size_t i) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return streams_detail::at(m_receivers, i);
    }

    std::shared_ptr<Transmitter> transmitter(std::size_t i) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return streams_detail::at(m_transmitters, i);
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_receivers.size();
    }

    // For the server's walks: f(client) for receiver or transmitter number i; false when the set
    // has no such client.
    template <class F>
    bool withReceiver(std::size_t i, F&& f)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Receiver* client = streams_detail::find(m_receivers, i);
        if (!client)
            return false;
        f(*client);
        return true;
    }

    template <class F>
    bool withTransmitter(std::size_t i, F&& f)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Transmitter* client = streams_detail::find(m_transmitters, i);
        if (!client)
            return false;
        f(*client);
        return true;
    }

    template <class F>
    void forEachTransmitter(F&& f)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& client : m_transmitters)
            f(*client);
    }

private:
    WorkerPool* const m_pool;
    mutable std::mutex m_lock;
    double m_serverRate = 44100.0;
    double m_clientRate = 48000.0;
    std::vector<std::shared_ptr<Receiver>> m_receivers;
    std::vector<std::shared_ptr<Transmitter>> m_transmitters;
};

// Per receiver one IQ client (device IQ rate to peer rate).
template <class Client>
class BasicIqClientSet
{
public:
    explicit BasicIqClientSet(WorkerPool* pool = nullptr)
        : m_pool(pool)
    {
        m_clients.push_back(std::make_shared<Client>(0, m_pool));
    }

    ~BasicIqClientSet() { stopAll(); }

    BasicIqClientSet(const BasicIqClientSet&) = delete;
    BasicIqClientSet& operator=(const BasicIqClientSet&) = delete;

    void create(int n)
    {
        const std::size_t count = n > 0 ? std::size_t(n) : 0;
        std::lock_guard<std::mutex> guard(m_lock);
        while (m_clients.size() < count) {
            auto client = std::make_shared<Client>(m_clients.size(), m_pool);
            client->setInputRate(m_inputRate);
            client->setOutputRate(m_outputRate);
            m_clients.push_back(std::move(client));
        }
        m_clients.resize(std::min(m_clients.size(), count));
    }

    // Stops every client and releases them all: the set is left empty.
    void stopAll()
    {
        std::vector<std::shared_ptr<Client>> released;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (auto& client : m_clients)
                client->stop();
            released.swap(m_clients);
        }
        // The clients go outside the set's lock.
    }

    void setSampleRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_inputRate = rate;
        for (auto& client : m_clients)
            client->setInputRate(rate);
    }

    // Rebuilds every client, also at the current rate.
    void setClientRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_outputRate = rate;
        for (auto& client : m_clients)
            client->setOutputRate(rate);
    }

    double inputRate() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_inputRate;
    }

    double outputRate() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_outputRate;
    }

    std::shared_ptr<Client> client(std::size_t i) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return streams_detail::at(m_clients, i);
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_clients.size();
    }

    template <class F>
    bool withClient(std::size_t i, F&& f)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Client* client = streams_detail::find(m_clients, i);
        if (!client)
            return false;
        f(*client);
        return true;
    }

private:
    WorkerPool* const m_pool;
    mutable std::mutex m_lock;
    double m_inputRate = 44100.0;
    double m_outputRate = 48000.0;
    std::vector<std::shared_ptr<Client>> m_clients;
};
