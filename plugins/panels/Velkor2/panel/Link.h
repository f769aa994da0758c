#pragma once

#include "HidApi.h"
#include "SpinLockGuard.h"

#include <QString>
#include <QThread>
#include <QVector>

#include <boost/variant.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace kv::velkor2 {

class cmd_abstract;

// Outcome of a device operation: a flag, or the error that stopped it.
using result = boost::variant<bool, std::runtime_error>;

// True only for a result that holds true.
inline bool succeeded(const result& r)
{
    const bool* flag = boost::get<bool>(&r);
    return flag && *flag;
}

// One connection to a panel, over the process-wide HID library. Every read and write on the
// open device runs under the device's spin lock.
class HidDevice
{
public:
    static constexpr quint16 vendorId = 0x1FC9;
    static constexpr quint16 productId = 0x0004;

    // Lists the connected panels.
    HidDevice();
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Lists the connected panels again; only while closed.
    void enumerate();
    const QVector<vtr::HidDeviceInfo>& entries() const { return m_entries; }

    // Opens the listed panel at 'index': true, false when it cannot be opened, or an error.
    result open(std::size_t index);
    // One report of exactly 'length' bytes: true; nothing within the time-out: false.
    result read(std::size_t length, std::uint8_t* buffer, int timeoutMs);
    // All 'length' bytes written: true; none: false.
    result write(std::size_t length, const std::uint8_t* buffer);
    // Closes the device; it may be opened again.
    void close();
    bool opened() const { return m_opened; }

private:
    QVector<vtr::HidDeviceInfo> m_entries;
    std::atomic<vtr::HidDevice*> m_handle{nullptr}; // owned
    SpinLockFlag m_lock{0};
    bool m_opened = false;
};

// What the command objects see of the link: the registry of report handlers, and a write.
class link_abstract
{
public:
    virtual ~link_abstract() = default;
    virtual bool write(cmd_abstract& cmd) = 0;

    // Registering an id again replaces the earlier entry. Not while the link runs.
    void registerCommand(std::uint8_t id, cmd_abstract* cmd) { m_registry[id] = cmd; }
    // Removes the entry of 'id' when it is 'cmd'.
    void unregisterCommand(std::uint8_t id, cmd_abstract* cmd);
    cmd_abstract* command(std::uint8_t id) const;

protected:
    std::map<std::uint8_t, cmd_abstract*> m_registry; // not owned
};

// The transport to one panel: opens it by path, reads its 64-byte reports on its own thread and
// hands each to the command object registered for the report's first byte; writes the command
// objects' reports. Device errors stay inside: open and write answer false, the reader goes on.
class link : public QThread, public link_abstract
{
    Q_OBJECT

public:
    static constexpr std::size_t reportSize = 64;
    static constexpr int readTimeoutMs = 10;

    explicit link(QObject* parent = nullptr);
    ~link() override;

    // Opens the panel at 'path' and starts the reader; false when running already or when the
    // panel cannot be opened. A path missing from the list makes the link list the panels again.
    bool open(const QString& path);
    bool running() const { return m_running.load(std::memory_order_acquire); }
    // Stops and waits for the reader, then closes the device.
    void close();
    // Writes the command's 65-byte report; false unless running and all of it went out.
    bool write(cmd_abstract& cmd) override;

    const HidDevice& device() const { return m_device; }
    // Called on the reader thread at the first failed read after an open or a good read (a
    // pulled-out panel). Set it while the link is closed.
    void setReadFailed(std::function<void()> handler) { m_readFailed = std::move(handler); }

protected:
    void run() override;

private:
    // Position of 'path' in the panel list, or -1.
    int indexOf(const QString& path) const;

    HidDevice m_device;
    std::atomic<bool> m_running{false};
    // Wakes the reader's pause after a read error when the link closes.
    std::mutex m_pauseMutex;
    std::condition_variable m_pause;
    std::function<void()> m_readFailed;
};

} // namespace kv::velkor2
