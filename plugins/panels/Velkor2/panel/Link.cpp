/*
 * Carries raw HID reports between one panel and the command objects registered on the link.
 * Opening looks the path up in the device list, opens that entry and starts a reader thread, which
 * passes each report to the command registered for its first byte. Writes come from the callers'
 * threads and share the device's spin lock with the reader. Closing ends the reader first and
 * frees the handle after it, so the same link can be opened again.
 */
#include "Link.h"

#include "Commands.h"

#include <array>
#include <chrono>

namespace kv::velkor2 {

HidDevice::HidDevice()
{
    enumerate();
}

HidDevice::~HidDevice()
{
    close();
}

void HidDevice::enumerate()
{
    if (!m_opened)
        m_entries = vtr::hidApi().enumerate(vendorId, productId);
}

result HidDevice::open(std::size_t index)
{
    if (m_opened)
        return std::runtime_error("already open");
    if (index >= std::size_t(m_entries.size()))
        return std::runtime_error("HID device index out of range");
    // release() passes ownership to m_handle, and close() deletes it. A null pointer means the
    // open failed, which is answered with false and not with an error.
    vtr::HidDevice* handle = vtr::hidApi().openPath(m_entries[int(index)].path).release();
    m_handle.store(handle, std::memory_order_release);
    m_opened = handle != nullptr;
    return m_opened;
}

result HidDevice::read(std::size_t length, std::uint8_t* buffer, int timeoutMs)
{
    if (!m_handle.load(std::memory_order_acquire))
        return std::runtime_error("device not open");
    int n;
    {
        SpinLockGuard guard(m_lock);
        // Loaded again under the lock, because close() may have taken the handle since the first
        // check. The lock is held for the whole read, so a write may have to wait up to timeoutMs.
        vtr::HidDevice* handle = m_handle.load(std::memory_order_acquire);
        if (!handle)
            return std::runtime_error("device not open");
        n = handle->read(buffer, length, timeoutMs);
    }
    // A partial report, say 20 of 64 bytes, matches neither case and ends as an error, like a
    // negative count.
    if (n == int(length))
        return true;
    if (n == 0)
        return false;
    return std::runtime_error("failed to read bytes");
}

result HidDevice::write(std::size_t length, const std::uint8_t* buffer)
{
    if (!m_handle.load(std::memory_order_acquire))
        return std::runtime_error("device not open");
    int n;
    {
        SpinLockGuard guard(m_lock);
        vtr::HidDevice* handle = m_handle.load(std::memory_order_acquire);
        if (!handle)
            return std::runtime_error("device not open");
        n = handle->write(buffer, length);
    }
    if (n == int(length))
        return true;
    if (n == 0)
        return false;
    return std::runtime_error("failed to write bytes");
}

void HidDevice::close()
{
    vtr::HidDevice* handle;
    {
        // Taken under the lock, so no read or write is using it when it is closed.
        SpinLockGuard guard(m_lock);
        handle = m_handle.exchange(nullptr, std::memory_order_acq_rel);
    }
    delete handle;
    m_opened = false;
}

void link_abstract::unregisterCommand(std::uint8_t id, cmd_abstract* cmd)
{
    auto it = m_registry.find(id);
    // A later object may have taken over this id; destroying the earlier one must leave that entry
    // in place.
    if (it != m_registry.end() && it->second == cmd)
        m_registry.erase(it);
}

cmd_abstract* link_abstract::command(std::uint8_t id) const
{
    auto it = m_registry.find(id);
    return it == m_registry.end() ? nullptr : it->second;
}

link::link(QObject* parent) : QThread(parent) {}

link::~link()
{
    close();
    m_device.close();
}

bool link::open(const QString& path)
{
    if (running())
        return false;
    int index = indexOf(path);
    if (index < 0 && !m_device.opened()) {
        // A panel plugged in after the list was taken: list again.
        m_device.enumerate();
        index = indexOf(path);
    }
    if (index < 0 || !succeeded(m_device.open(std::size_t(index))))
        return false;
    // Set before start(), since run() returns at once when running() is false.
    m_running.store(true, std::memory_order_release);
    // Time-critical: only a hint under the default Linux scheduler.
    start(QThread::TimeCriticalPriority);
    return running();
}

int link::indexOf(const QString& path) const
{
    const QVector<vtr::HidDeviceInfo>& entries = m_device.entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].path == path)
            return i;
    }
    return -1;
}

void link::close()
{
    if (!running())
        return;
    {
        // Without the mutex, the notification could fall between the reader's test of the flag and
        // its sleep, and the reader would sleep out the full period.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_running.store(false, std::memory_order_release);
    }
    m_pause.notify_all();
    wait();
    if (m_device.opened())
        m_device.close();
}

bool link::write(cmd_abstract& cmd)
{
    if (!running())
        return false;
    const cmd_abstract::bytes out = cmd.buffer();
    if (out.size != cmd_abstract::bufferSize)
        return false;
    return succeeded(m_device.write(out.size, out.data));
}

void link::run()
{
    cmd_abstract::report_t report{};
    bool failing = false;
    while (running()) {
        const result r = m_device.read(report.size(), report.data(), readTimeoutMs);
        // Either flag means the device still works: false is just a read period without a report.
        // Only an error goes on to the code below.
        if (const bool* got = boost::get<bool>(&r)) {
            failing = false;
            if (*got) {
                if (cmd_abstract* cmd = command(report[0]))
                    cmd->onReport(report);
            }
            continue;
        }
        // Called once per run of failures: good, error, error, good, error makes two calls.
        if (!failing && m_readFailed)
            m_readFailed();
        failing = true;
        // A pulled-out panel fails every read at once: pause for one read period, or until
        // the link closes.
        std::unique_lock<std::mutex> lock(m_pauseMutex);
        m_pause.wait_for(lock, std::chrono::milliseconds(readTimeoutMs), [this] { return !running(); });
    }
}

} // namespace kv::velkor2
