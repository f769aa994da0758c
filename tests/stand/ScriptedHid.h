#pragma once

#include "HidApi.h"

#include <QByteArray>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// A HID stand played by the test: input reports and read errors are queued by hand, output
// reports are recorded. Reads honour their time-out.
struct StandScript
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> reports;
    bool failNextRead = false;
    bool open = false;
    bool blocking = false;
    int readers = 0; // reads in progress
    QVector<QByteArray> written;

    void push(const QByteArray& report)
    {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(report);
        wake.notify_all();
    }
    void failRead()
    {
        std::lock_guard<std::mutex> lock(mutex);
        failNextRead = true;
        wake.notify_all();
    }
    QVector<QByteArray> writes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }
    // Waits until 'done' (called under the lock) holds; each read that starts wakes the wait.
    template <typename Pred>
    bool waitUntil(Pred done, int timeoutMs = 3000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }
    bool isOpen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }
};

class ScriptedDevice : public vtr::HidDevice
{
public:
    explicit ScriptedDevice(std::shared_ptr<StandScript> script) : m_s(std::move(script))
    {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        m_s->open = true;
    }
    ~ScriptedDevice() override
    {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        m_s->open = false;
    }

    int read(quint8* data, std::size_t length, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_s->mutex);
        ++m_s->readers;
        m_s->wake.notify_all();
        auto ready = [this] { return m_s->failNextRead || !m_s->reports.empty(); };
        if (timeoutMs < 0)
            m_s->wake.wait(lock, ready);
        else
            m_s->wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        --m_s->readers;
        if (m_s->failNextRead) {
            m_s->failNextRead = false;
            return -1;
        }
        if (m_s->reports.empty())
            return 0;
        const QByteArray report = m_s->reports.front();
        m_s->reports.pop_front();
        const std::size_t n = std::min(length, std::size_t(report.size()));
        std::copy_n(report.constData(), n, data);
        return int(n);
    }

    int write(const quint8* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        m_s->written.append(QByteArray(reinterpret_cast<const char*>(data), int(length)));
        return int(length);
    }

    bool setBlocking(bool blocking) override
    {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        m_s->blocking = blocking;
        return true;
    }
    bool isBlocking() const override
    {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        return m_s->blocking;
    }

private:
    std::shared_ptr<StandScript> m_s;
};

// The HID library as the test lays it out: the listed stands and what opening each gives.
class ScriptedHidApi : public vtr::HidApi
{
public:
    struct Stand
    {
        vtr::HidDeviceInfo info;
        std::shared_ptr<StandScript> script; // null: the stand refuses to open
    };
    // One opening: by identifiers and serial number, or (path set) by path.
    struct OpenCall
    {
        quint16 vendorId;
        quint16 productId;
        QString serial;
        QString path;
    };

    QVector<Stand> stands;
    QVector<OpenCall> opens;
    quint16 enumeratedVendor = 0;
    quint16 enumeratedProduct = 0;

    std::shared_ptr<StandScript> addStand(const QString& product, const QString& serial)
    {
        Stand s;
        s.info.vendorId = 0xC251;
        s.info.productId = 0x2501;
        s.info.product = product;
        s.info.serialNumber = serial;
        s.info.path = QStringLiteral("/dev/hidraw%1").arg(stands.size());
        s.script = std::make_shared<StandScript>();
        stands.append(s);
        return s.script;
    }

    QVector<vtr::HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override
    {
        enumeratedVendor = vendorId;
        enumeratedProduct = productId;
        QVector<vtr::HidDeviceInfo> found;
        for (const Stand& s : stands)
            found.append(s.info);
        return found;
    }

    std::unique_ptr<vtr::HidDevice> open(quint16 vendorId, quint16 productId,
                                         const QString& serial) override
    {
        opens.append({vendorId, productId, serial, QString()});
        // As the library does: the first device that matches, openable or not.
        for (const Stand& s : stands) {
            if (s.info.vendorId == vendorId && s.info.productId == productId
                && (serial.isEmpty() || s.info.serialNumber == serial))
                return s.script ? std::make_unique<ScriptedDevice>(s.script) : nullptr;
        }
        return nullptr;
    }

    std::unique_ptr<vtr::HidDevice> openPath(const QString& path) override
    {
        opens.append({0, 0, QString(), path});
        for (const Stand& s : stands) {
            if (s.info.path == path)
                return s.script ? std::make_unique<ScriptedDevice>(s.script) : nullptr;
        }
        return nullptr;
    }
};

// Installs a scripted HID library for the scope of a test.
class ScopedHidApi
{
public:
    explicit ScopedHidApi(vtr::HidApi* api) { vtr::setHidApi(api); }
    ~ScopedHidApi() { vtr::setHidApi(nullptr); }
    ScopedHidApi(const ScopedHidApi&) = delete;
    ScopedHidApi& operator=(const ScopedHidApi&) = delete;
};

// A 19-byte input report as the stand sends it (the first byte is dropped on reading).
inline QByteArray inputReport(quint16 voltage, quint16 current, quint16 forward,
                              quint16 reflected, quint16 lines)
{
    QByteArray r(19, '\0');
    auto put = [&r](int offset, quint16 v) {
        r[1 + offset] = char(v & 0xFF);
        r[1 + offset + 1] = char(v >> 8);
    };
    r[0] = char(0x7E);
    put(4, voltage);
    put(6, current);
    put(10, forward);
    put(12, reflected);
    put(16, lines);
    return r;
}
