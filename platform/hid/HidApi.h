#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <cstddef>
#include <memory>

namespace vtr {

// One device description from an enumeration, copied out of the library's records.
struct HidDeviceInfo
{
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    quint16 releaseNumber = 0;
    QString manufacturer;
    QString product;
    quint16 usagePage = 0;
    quint16 usage = 0;
    int interfaceNumber = -1;
};

// An open HID device. Destroying it closes the device. read and write may run on different
// threads at the same time; each of them on one thread at a time.
class HidDevice
{
public:
    virtual ~HidDevice() = default;
    // Reads one input report into 'data'. timeoutMs -1 waits for a report, 0 does not wait.
    // Returns the number of bytes read, 0 on time-out, -1 on error.
    virtual int read(quint8* data, std::size_t length, int timeoutMs) = 0;
    // Writes one output report (first byte the report number). Returns the bytes written or -1.
    virtual int write(const quint8* data, std::size_t length) = 0;
    // Blocking mode chooses the time-out of a plain read (-1 blocking, 0 otherwise).
    virtual bool setBlocking(bool blocking) = 0;
    virtual bool isBlocking() const = 0;
};

// The HID library: enumeration and opening.
class HidApi
{
public:
    virtual ~HidApi() = default;
    // Devices matching the vendor and product identifiers, in the library's order.
    virtual QVector<HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) = 0;
    // Opens the first device with these identifiers and serial number; null when it fails.
    virtual std::unique_ptr<HidDevice> open(quint16 vendorId, quint16 productId,
                                            const QString& serialNumber) = 0;
    // Opens exactly the device at this enumeration path; null when it fails. Several devices
    // may share identifiers and serial number, never a path.
    virtual std::unique_ptr<HidDevice> openPath(const QString& path) = 0;
};

// The process-wide HID library (hidapi unless one was installed).
HidApi& hidApi();
// Installs 'api' (not owned); nullptr restores hidapi.
void setHidApi(HidApi* api);

} // namespace vtr
