#pragma once

#include "HidApi.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// A HID device played by the test. Input reports and read errors are queued by hand (a short or
// empty report reads as what it is); output reports are recorded with the time they were written.
// Reads honour their time-out. A removed device fails every read and write at once.
struct HidScript
{
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> reports;
    bool failNextRead = false;
    bool removed = false;
    bool open = false;
    bool blocking = false;
    int readers = 0;     // reads in progress
    int reads = 0;       // reads started since the script was made
    bool writesFail = false;
    int writeResult = 0; // what a failing write returns
    QVector<QByteArray> written;
    QVector<Clock::time_point> writeTimes;
    // When set, called (under the lock) with every recorded write; a non-empty answer is queued
    // as an input report, as a device answers a request.
    std::function<QByteArray(const QByteArray& written)> answer;

    void push(const QByteArray& report);
    // The next read fails, ahead of any queued report.
    void failRead();
    // Pulls the device out: it leaves the listing, reads and writes fail at once; the process-wide
    // device-change notice is raised, as udev would.
    void remove();
    // Every later write returns 'result' (-1 an error, 0 nothing written, n a short write).
    void failWrites(int result);
    void passWrites();
    QVector<QByteArray> writes();
    void clearWrites();
    int readCount();
    bool isOpen();
    // Waits until 'done' (called under the lock) holds; each read that starts and each write wakes
    // the wait.
    template <typename Pred>
    bool waitUntil(Pred done, int timeoutMs = 3000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }
};

class ScriptedDevice : public vtr::HidDevice
{
public:
    explicit ScriptedDevice(std::shared_ptr<HidScript> script);
    ~ScriptedDevice() override;

    int read(quint8* data, std::size_t length, int timeoutMs) override;
    int write(const quint8* data, std::size_t length) override;
    bool setBlocking(bool blocking) override;
    bool isBlocking() const override;

private:
    std::shared_ptr<HidScript> m_s;
};

// The HID library as the test lays it out: the listed devices and what opening each gives.
// Enumeration lists the devices with the asked identifiers (0 matches any), as the library does.
class ScriptedHidApi : public vtr::HidApi
{
public:
    struct Device
    {
        vtr::HidDeviceInfo info;
        std::shared_ptr<HidScript> script; // null: the device refuses to open
    };
    // One opening: by identifiers and serial number, or (path set) by path.
    struct OpenCall
    {
        quint16 vendorId;
        quint16 productId;
        QString serial;
        QString path;
    };

    QVector<Device> devices;
    QVector<OpenCall> opens;
    quint16 enumeratedVendor = 0;
    quint16 enumeratedProduct = 0;
    int enumerations = 0;

    // Lists a new device at the path "/dev/hidraw<n>", n counting every device ever added, and
    // raises the process-wide device-change notice, as udev would.
    std::shared_ptr<HidScript> addDevice(quint16 vendorId, quint16 productId,
                                         const QString& product = QString(),
                                         const QString& serial = QString());

    QVector<vtr::HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override;
    std::unique_ptr<vtr::HidDevice> open(quint16 vendorId, quint16 productId,
                                         const QString& serial) override;
    std::unique_ptr<vtr::HidDevice> openPath(const QString& path) override;

private:
    int m_added = 0;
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
