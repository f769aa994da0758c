#pragma once

#include "DeviceLog.h"

#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class StreamMarlet2;

// One received datagram in the stream's buffer pool.
struct StreamDatagramBuffer
{
    int size = 0;
    alignas(8) char data[1210];
};

// A queue thread of the stream: a bounded first-in first-out list of at most 1023 datagrams that
// the receive thread pushes and this thread hands on. A push never blocks: the receive thread takes
// the mutex only to wake a consumer that sleeps (one that naps, see napTime, wakes by itself). The
// bound holds what the receive thread pushes while it catches up after a pause of the process
// (1023 datagrams: 330 ms at 3125 datagrams/s, 33 ms at ten times that); both queues together stay
// far below the stream's 4096 pool buffers, so a queued buffer is never reused.
class StreamMarlet2Queue : public QThread
{
public:
    static constexpr int kTableSize = 1024;
    static constexpr int kCapacity = kTableSize - 1;

    explicit StreamMarlet2Queue(StreamMarlet2* stream, QObject* parent = nullptr);
    ~StreamMarlet2Queue() override;

    // From the receive thread only. False (nothing queued) when the queue is full.
    bool push(StreamDatagramBuffer* datagram);
    // From the receive thread only: whether a push would succeed now (only it fills the queue).
    bool hasRoom() const;
    // Drops every queued datagram; from any thread. A datagram being handed on finishes.
    void flush();
    int count() const;

    // Empties the queue, sets running and starts the thread; nothing when it runs.
    void startQueue();
    // Clears running, wakes the thread and waits for it.
    void stopQueue();
    bool running() const { return m_running.load(); }

protected:
    void run() override;
    // Hands one datagram on; exceptions of the DSP host are caught by the caller.
    virtual void handle(StreamDatagramBuffer* datagram);
    virtual std::chrono::milliseconds waitTime() const { return std::chrono::milliseconds(10); }
    // While datagrams come faster than this, the thread looks for them this often instead of being
    // woken for each: fewer wake-ups, each datagram handed on at most this much later.
    static constexpr std::chrono::milliseconds napTime() { return std::chrono::milliseconds(2); }

    StreamMarlet2* m_stream;

private:
    StreamDatagramBuffer* pop();

    std::atomic<bool> m_running{false};
    std::array<StreamDatagramBuffer*, kTableSize> m_table{};
    std::atomic<quint64> m_write{0};
    std::atomic<quint64> m_read{0};
    std::atomic<quint64> m_flushTo{0};
    std::atomic<bool> m_sleeping{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// The queue of everything that is not answered: band scope, sensors, buttons.
class StreamMarlet2QueueSensors : public StreamMarlet2Queue
{
public:
    using StreamMarlet2Queue::StreamMarlet2Queue;

protected:
    void handle(StreamDatagramBuffer* datagram) override;
    std::chrono::milliseconds waitTime() const override { return std::chrono::milliseconds(50); }

private:
    // Datagrams of an unknown type: a line a second at most.
    marlet2::LogRateLimit m_unknownLog{1000};
};
