#pragma once

#include "Link.h"
#include "SpinLockGuard.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>

namespace kv::velkor2 {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are copied as little-endian bytes");

// The handler of one report id, as the link sees it. Constructing one registers it with the
// link; the owner destroys it by its own type.
class cmd_abstract
{
public:
    static constexpr std::size_t bufferSize = 65; // report-ID byte 0, then the 64-byte report
    static constexpr std::size_t maxPayload = 62;
    using report_t = std::array<std::uint8_t, 64>;

    struct bytes
    {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    // The output buffer; empty for objects that only receive.
    virtual bytes buffer() = 0;
    virtual std::uint8_t id() const = 0;
    // An incoming report with this id, on the link's reader thread.
    virtual void onReport(const report_t& report) = 0;

    cmd_abstract(const cmd_abstract&) = delete;
    cmd_abstract& operator=(const cmd_abstract&) = delete;

protected:
    cmd_abstract(link_abstract& link, std::uint8_t id) : m_link(&link), m_id(id)
    {
        link.registerCommand(id, this);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }
    ~cmd_abstract() { m_link->unregisterCommand(m_id, this); }

    link_abstract* m_link;
    std::atomic<bool> m_waiting{false};
    QEventLoop m_loop;
    QTimer m_timer;

private:
    std::uint8_t m_id;
};

// Sends a record of type T under report id Id, and asks the panel for it.
template <std::uint8_t Id, typename T>
class command final : public cmd_abstract
{
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");
    static_assert(sizeof(T) <= maxPayload, "a record fits one report");

public:
    explicit command(link_abstract& link) : cmd_abstract(link, Id)
    {
        m_out[1] = Id;
        m_out[2] = std::uint8_t(sizeof(T));
    }

    bytes buffer() override { return {m_out.data(), m_out.size()}; }
    std::uint8_t id() const override { return Id; }

    // Writes the record unless a query awaits its reply; true when all of it went out.
    bool send(const T& value)
    {
        if (m_waiting.load(std::memory_order_acquire))
            return false;
        SpinLockGuard guard(m_lock);
        m_out[2] = std::uint8_t(sizeof(T));
        std::memcpy(&m_out[3], &value, sizeof(T));
        return m_link->write(*this);
    }

    // A reply of length 0 or sizeof(T) to a query that waits for it.
    void onReport(const report_t& report) override
    {
        if (report[1] != 0 && report[1] != sizeof(T))
            return;
        {
            SpinLockGuard guard(m_lock);
            if (!m_waiting.load(std::memory_order_acquire))
                return; // nobody asked
            std::memcpy(&m_out[1], report.data(), report.size());
            m_waiting.store(false, std::memory_order_release);
        }
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    // Asks the panel for its record and waits up to timeoutMs (at least 1 ms) for the reply, on
    // the thread that made this object. Nothing while another query waits or for a time-out of 0.
    std::optional<T> query(int timeoutMs)
    {
        bool idle = false;
        if (timeoutMs == 0 || !m_waiting.compare_exchange_strong(idle, true))
            return std::nullopt;
        {
            SpinLockGuard guard(m_lock);
            m_out[2] = 0;
            m_link->write(*this);
        }
        const QDeadlineTimer deadline(std::max(timeoutMs, 1));
        while (m_waiting.load(std::memory_order_acquire) && !deadline.hasExpired()) {
            m_timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
            m_loop.exec();
        }
        m_timer.stop();
        SpinLockGuard guard(m_lock);
        if (m_waiting.exchange(false, std::memory_order_acq_rel))
            return std::nullopt;
        T value;
        std::memcpy(&value, &m_out[3], sizeof(T));
        return value;
    }

    bool waiting() const { return m_waiting.load(std::memory_order_acquire); }

private:
    std::array<std::uint8_t, bufferSize> m_out{};
    SpinLockFlag m_lock{0};
};

// Receives a record of type T under report id Id and hands it to a function.
template <std::uint8_t Id, typename T>
class command_observer final : public cmd_abstract
{
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");
    static_assert(sizeof(T) <= maxPayload, "a record fits one report");

public:
    command_observer(link_abstract& link, std::function<void(const T&)> handler)
        : cmd_abstract(link, Id), m_handler(std::move(handler))
    {
    }

    bytes buffer() override { return {}; }
    std::uint8_t id() const override { return Id; }

    void onReport(const report_t& report) override
    {
        if (report[1] != sizeof(T))
            return;
        T value;
        std::memcpy(&value, &report[2], sizeof(T));
        if (m_handler)
            m_handler(value);
    }

private:
    std::function<void(const T&)> m_handler;
};

} // namespace kv::velkor2
