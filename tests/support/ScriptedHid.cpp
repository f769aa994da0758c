/*
 * Simulates HID devices from scripts that a test holds on to while the code under test uses the
 * device. Reports pushed into a script come out of the device's read(), and what the device writes
 * is kept in the script, optionally triggering a reply. Each script's mutex guards its state, and
 * its condition variable wakes waiting readers when that state changes. The API object lists the
 * devices, logs the open requests and raises the change notification when a device is added or
 * removed.
 */
#include "ScriptedHid.h"

#include "HidNotifier.h"

#include <algorithm>

void HidScript::push(const QByteArray& report)
{
    std::lock_guard<std::mutex> lock(mutex);
    reports.push_back(report);
    wake.notify_all();
}

void HidScript::failRead()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Fails a single read: the flag is cleared by the read that reports it, and queued reports
    // stay for later reads.
    failNextRead = true;
    wake.notify_all();
}

void HidScript::remove()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        removed = true;
        wake.notify_all();
    }
    // Raised after the mutex is released, because a listener that enumerates devices locks it
    // again in listed().
    vtr::raiseHidDevicesChanged();
}

void HidScript::failWrites(int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    writesFail = true;
    writeResult = result;
}

void HidScript::passWrites()
{
    std::lock_guard<std::mutex> lock(mutex);
    writesFail = false;
}

QVector<QByteArray> HidScript::writes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return written;
}

void HidScript::clearWrites()
{
    std::lock_guard<std::mutex> lock(mutex);
    written.clear();
    // Times and writes are appended in pairs, so both are cleared together to keep their indexes
    // matching.
    writeTimes.clear();
}

int HidScript::readCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
}

bool HidScript::isOpen()
{
    std::lock_guard<std::mutex> lock(mutex);
    return open;
}

ScriptedDevice::ScriptedDevice(std::shared_ptr<HidScript> script) : m_s(std::move(script))
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    m_s->open = true;
}

ScriptedDevice::~ScriptedDevice()
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    m_s->open = false;
    // The script outlives the device, so its recorded writes can still be read after closing.
    m_s->wake.notify_all();
}

int ScriptedDevice::read(quint8* data, std::size_t length, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_s->mutex);
    ++m_s->reads;
    ++m_s->readers;
    // Announces the new reader to anyone waiting on the counters, before this thread goes to sleep
    // itself.
    m_s->wake.notify_all();
    auto ready = [this] { return m_s->removed || m_s->failNextRead || !m_s->reports.empty(); };
    // A negative timeout waits without limit, while 0 only takes what is already there.
    if (timeoutMs < 0)
        m_s->wake.wait(lock, ready);
    else
        m_s->wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    --m_s->readers;
    // Removal wins over a scripted failure, and both win over queued reports; 0 means the time ran
    // out with nothing to read.
    if (m_s->removed)
        return -1;
    if (m_s->failNextRead) {
        m_s->failNextRead = false;
        return -1;
    }
    if (m_s->reports.empty())
        return 0;
    const QByteArray report = m_s->reports.front();
    m_s->reports.pop_front();
    // A report longer than the buffer is cut and its rest dropped: 64 bytes read with length 8
    // return 8, and the next read starts with the next report.
    const std::size_t n = std::min(length, std::size_t(report.size()));
    std::copy_n(report.constData(), n, data);
    return int(n);
}

int ScriptedDevice::write(const quint8* data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    if (m_s->removed)
        return -1;
    // A failed write is neither recorded nor answered.
    if (m_s->writesFail)
        return m_s->writeResult;
    m_s->written.append(QByteArray(reinterpret_cast<const char*>(data), int(length)));
    m_s->writeTimes.append(HidScript::Clock::now());
    if (m_s->answer) {
        // Runs with the mutex held, so the answer function must not call the script's locking
        // methods. An empty reply queues nothing.
        const QByteArray reply = m_s->answer(m_s->written.last());
        if (!reply.isEmpty())
            m_s->reports.push_back(reply);
    }
    m_s->wake.notify_all();
    return int(length);
}

bool ScriptedDevice::setBlocking(bool blocking)
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    // Only remembered: how long read() waits depends on its timeout alone.
    m_s->blocking = blocking;
    return true;
}

bool ScriptedDevice::isBlocking() const
{
    std::lock_guard<std::mutex> lock(m_s->mutex);
    return m_s->blocking;
}

std::shared_ptr<HidScript> ScriptedHidApi::addDevice(quint16 vendorId, quint16 productId,
                                                     const QString& product,
                                                     const QString& serial)
{
    Device d;
    d.info.vendorId = vendorId;
    d.info.productId = productId;
    d.info.product = product;
    d.info.serialNumber = serial;
    d.info.path = QStringLiteral("/dev/hidraw%1").arg(m_added++);
    d.script = std::make_shared<HidScript>();
    devices.append(d);
    // Raised once the device is in the list, so a listener that enumerates already finds it.
    vtr::raiseHidDevicesChanged();
    return d.script;
}

namespace {

bool listed(const ScriptedHidApi::Device& d)
{
    // An entry without a script is listed but cannot be opened.
    if (!d.script)
        return true;
    std::lock_guard<std::mutex> lock(d.script->mutex);
    return !d.script->removed;
}

} // namespace

QVector<vtr::HidDeviceInfo> ScriptedHidApi::enumerate(quint16 vendorId, quint16 productId)
{
    enumeratedVendor = vendorId;
    enumeratedProduct = productId;
    ++enumerations;
    QVector<vtr::HidDeviceInfo> found;
    for (const Device& d : devices) {
        // An id of 0 matches every device here, whereas open() compares both ids exactly.
        if ((vendorId == 0 || d.info.vendorId == vendorId)
            && (productId == 0 || d.info.productId == productId) && listed(d))
            found.append(d.info);
    }
    return found;
}

std::unique_ptr<vtr::HidDevice> ScriptedHidApi::open(quint16 vendorId, quint16 productId,
                                                     const QString& serial)
{
    // Logged before the search, so failed attempts count too.
    opens.append({vendorId, productId, serial, QString()});
    // As the library does: the first device that matches, openable or not.
    for (const Device& d : devices) {
        // Removed devices are passed over, so one added again with the same ids is found in place
        // of its predecessor.
        if (d.info.vendorId == vendorId && d.info.productId == productId
            && (serial.isEmpty() || d.info.serialNumber == serial) && listed(d))
            return d.script ? std::make_unique<ScriptedDevice>(d.script) : nullptr;
    }
    return nullptr;
}

std::unique_ptr<vtr::HidDevice> ScriptedHidApi::openPath(const QString& path)
{
    opens.append({0, 0, QString(), path});
    for (const Device& d : devices) {
        if (d.info.path == path && listed(d))
            return d.script ? std::make_unique<ScriptedDevice>(d.script) : nullptr;
    }
    return nullptr;
}
