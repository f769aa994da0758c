/*
 * Puts the hidapi library behind the HidApi and HidDevice interfaces and lets another
 * implementation take its place at run time. enumerate() copies the library's records into Qt
 * types; open() and openPath() wrap a library handle in a HidDevice that owns it. These three pass
 * through init() first, whose single result is kept for the whole process.
 */
#include "HidApi.h"

#include <hidapi/hidapi.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vtr {

namespace {

QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

class SystemHidDevice final : public HidDevice
{
public:
    explicit SystemHidDevice(hid_device* handle) : m_handle(handle) {}
    ~SystemHidDevice() override { hid_close(m_handle); }

    int read(quint8* data, std::size_t length, int timeoutMs) override
    {
        return hid_read_timeout(m_handle, data, length, timeoutMs);
    }
    int write(const quint8* data, std::size_t length) override
    {
        return hid_write(m_handle, data, length);
    }
    bool setBlocking(bool blocking) override
    {
        if (hid_set_nonblocking(m_handle, blocking ? 0 : 1) != 0)
            return false;
        // Recorded after the library accepts the change, so a failed call leaves isBlocking() at
        // the old mode.
        m_blocking = blocking;
        return true;
    }
    bool isBlocking() const override { return m_blocking; }

private:
    hid_device* m_handle;
    std::atomic<bool> m_blocking{true};
};

class SystemHidApi final : public HidApi
{
public:
    QVector<HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override
    {
        QVector<HidDeviceInfo> found;
        if (!init())
            return found;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (const hid_device_info* d = list; d; d = d->next) {
            HidDeviceInfo info;
            info.path = QString::fromLocal8Bit(d->path);
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.serialNumber = fromWide(d->serial_number);
            info.releaseNumber = d->release_number;
            info.manufacturer = fromWide(d->manufacturer_string);
            info.product = fromWide(d->product_string);
            info.usagePage = d->usage_page;
            info.usage = d->usage;
            info.interfaceNumber = d->interface_number;
            found.append(info);
        }
        // The strings belong to this list, so it is freed only after the loop has copied them.
        hid_free_enumeration(list);
        return found;
    }

    std::unique_ptr<HidDevice> open(quint16 vendorId, quint16 productId,
                                    const QString& serialNumber) override
    {
        if (!init())
            return nullptr;
        // toWCharArray() writes no terminator; the extra zeroed element supplies it. Serial "AB12"
        // gets five elements, the last staying zero.
        std::vector<wchar_t> serial(std::size_t(serialNumber.size()) + 1, L'\0');
        serialNumber.toWCharArray(serial.data());
        // A null serial makes hidapi take the first device with these identifiers.
        hid_device* handle =
            hid_open(vendorId, productId, serialNumber.isEmpty() ? nullptr : serial.data());
        if (!handle)
            return nullptr;
        return std::make_unique<SystemHidDevice>(handle);
    }

    std::unique_ptr<HidDevice> openPath(const QString& path) override
    {
        if (path.isEmpty() || !init())
            return nullptr;
        hid_device* handle = hid_open_path(path.toLocal8Bit().constData());
        if (!handle)
            return nullptr;
        return std::make_unique<SystemHidDevice>(handle);
    }

private:
    static bool init()
    {
        // The static runs hid_init() once, even when several threads arrive together. A failure is
        // kept too: later calls fail without another try.
        static const bool ok = hid_init() == 0;
        return ok;
    }
};

std::atomic<HidApi*> installed{nullptr};

} // namespace

HidApi& hidApi()
{
    static SystemHidApi system;
    HidApi* api = installed.load(std::memory_order_acquire);
    return api ? *api : system;
}

void setHidApi(HidApi* api)
{
    // Pairs with the acquire load in hidApi(): a thread that sees the pointer also sees the object
    // behind it.
    installed.store(api, std::memory_order_release);
}

} // namespace vtr
