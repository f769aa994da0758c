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

// Builds a set without its first client: its clients come with open().
struct NoStreamClients
{
};

// Per transceiver one receiver-audio client (device rate to peer rate) and one transmit-audio
// client (peer rate to device rate). A slot may be empty: open() builds a transceiver's pair when
// its stream first starts, and every walk passes empty slots by.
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

    explicit BasicAudioClientSet(NoStreamClients, WorkerPool* pool = nullptr)
        : m_pool(pool)
    {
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
        truncateLocked(count);
    }

    // The pair of transceiver i, built with the set's rates unless it exists (empty slots fill
    // the list up to i). True when it was built now.
    bool open(std::size_t i)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_receivers.size() <= i) {
            m_receivers.resize(i + 1);
            m_transmitters.resize(i + 1);
        }
        if (m_receivers[i])
            return false;
        auto receiver = std::make_shared<Receiver>(i, m_pool);
        receiver->setInputRate(m_serverRate);
        receiver->setOutputRate(m_clientRate);
        auto transmitter = std::make_shared<Transmitter>(i, m_pool);
        transmitter->setSampleRate(m_clientRate);
        transmitter->setServerRate(m_serverRate);
        m_receivers[i] = std::move(receiver);
        m_transmitters[i] = std::move(transmitter);
        return true;
    }

    // Stops the pair of transceiver i and empties its slot.
    void close(std::size_t i)
    {
        std::shared_ptr<Receiver> receiver;
        std::shared_ptr<Transmitter> transmitter;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (i >= m_receivers.size())
                return;
            receiver.swap(m_receivers[i]);
            transmitter.swap(m_transmitters[i]);
        }
        // Outside the set's lock: a walk never waits for the stop.
        if (receiver)
            receiver->stop();
        if (transmitter)
            transmitter->stop();
    }

    // Drops the slots from number n on.
    void truncate(int n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        truncateLocked(n > 0 ? std::size_t(n) : 0);
    }

    void stopAll()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& client : m_receivers)
            if (client)
                client->stop();
        for (auto& client : m_transmitters)
            if (client)
                client->stop();
    }

    // The device's audio rate: receivers take it in, transmitters give it out.
    void setSampleRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_serverRate = rate;
        for (auto& client : m_receivers)
            if (client)
                client->setInputRate(rate);
        for (auto& client : m_transmitters)
            if (client)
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
            if (client)
                client->setOutputRate(rate);
        for (auto& client : m_transmitters)
            if (client)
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

    // Throws std::out_of_range("invalid vector subscript") beyond the list; null for an empty slot.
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
            if (client)
                f(*client);
    }

private:
    void truncateLocked(std::size_t count)
    {
        m_receivers.resize(std::min(m_receivers.size(), count));
        m_transmitters.resize(std::min(m_transmitters.size(), count));
    }

    WorkerPool* const m_pool;
    mutable std::mutex m_lock;
    double m_serverRate = 44100.0;
    double m_clientRate = 48000.0;
    std::vector<std::shared_ptr<Receiver>> m_receivers;
    std::vector<std::shared_ptr<Transmitter>> m_transmitters;
};

// Per receiver one IQ client (device IQ rate to peer rate). A slot may be empty, as in the audio
// set: open() builds a receiver's client when its stream first starts.
template <class Client>
class BasicIqClientSet
{
public:
    explicit BasicIqClientSet(WorkerPool* pool = nullptr)
        : m_pool(pool)
    {
        m_clients.push_back(std::make_shared<Client>(0, m_pool));
    }

    explicit BasicIqClientSet(NoStreamClients, WorkerPool* pool = nullptr)
        : m_pool(pool)
    {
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

    // The client of receiver i, built with the set's rates unless it exists (empty slots fill the
    // list up to i). True when it was built now.
    bool open(std::size_t i)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_clients.size() <= i)
            m_clients.resize(i + 1);
        if (m_clients[i])
            return false;
        auto client = std::make_shared<Client>(i, m_pool);
        client->setInputRate(m_inputRate);
        client->setOutputRate(m_outputRate);
        m_clients[i] = std::move(client);
        return true;
    }

    // Stops the client of receiver i and empties its slot.
    void close(std::size_t i)
    {
        std::shared_ptr<Client> client;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (i >= m_clients.size())
                return;
            client.swap(m_clients[i]);
        }
        if (client)
            client->stop();
    }

    // Drops the slots from number n on.
    void truncate(int n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_clients.resize(std::min(m_clients.size(), n > 0 ? std::size_t(n) : 0));
    }

    // Stops every client and releases them all: the set is left empty.
    void stopAll()
    {
        std::vector<std::shared_ptr<Client>> released;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (auto& client : m_clients)
                if (client)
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
            if (client)
                client->setInputRate(rate);
    }

    // Rebuilds every client, also at the current rate.
    void setClientRate(double rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_outputRate = rate;
        for (auto& client : m_clients)
            if (client)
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

    // Throws std::out_of_range("invalid vector subscript") beyond the list; null for an empty slot.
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
