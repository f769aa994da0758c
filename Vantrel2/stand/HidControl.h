#pragma once

#include "HidApi.h"

#include <QByteArray>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

// Owns the test stand's HID connection: lists and opens stands, reads input reports on its own
// thread and writes output reports from the caller's thread. The object itself lives on the GUI
// thread; opening, closing and the loss of the device are handled there.
class HidControl : public QThread
{
    Q_OBJECT

public:
    static constexpr quint16 vendorId = 0xC251;
    static constexpr quint16 productId = 0x2501;
    // Input reports are read into 19 bytes of which the first is dropped.
    static constexpr int readSize = 19;
    // The reader wakes at least this often to see a request to stop.
    static constexpr int readTimeoutMs = 100;

    HidControl();
    ~HidControl() override;

    // Lists the stands: replaces the device list and answers each one's product string (white
    // space simplified), in the same order.
    QStringList enumerate();
    const QVector<vtr::HidDeviceInfo>& deviceList() const { return m_devices; }

    // Closes any open stand, then opens entry 'index' of the device list (by its path, so that
    // stands with equal serial numbers are told apart) in blocking mode and starts the reader.
    // False, with nothing running, when the index or the opening fails.
    bool openDevice(int index);
    // Stops the reader (within about one read time-out) and closes the device; deviceClosed
    // follows when a device was open.
    void closeDevice();
    bool isOpen() const { return m_open.load(); }

signals:
    // One input report of 18 bytes.
    void hidData(QByteArray array);
    // The stand stopped answering; the device has been closed.
    void deviceLost();
    // The open device has just been closed, for whatever reason (emitted on the GUI thread).
    void deviceClosed();

public slots:
    // One more report, read into the whole vector or array (the array then loses its first
    // byte), waiting for it in blocking mode. Reader thread only (a handler connected directly
    // to hidData): the reader owns the device's read side, and only there is the device sure to
    // stay open for the call. Called from any other thread they read nothing, warn and answer
    // -1, as they do while no stand is open.
    int readBuf(QVector<quint8>* vector);
    int readBuf(QByteArray* array);
    // Writes the bytes as one output report behind report number 0: 0 on success, the
    // library's negative result on failure, -1 when no stand is open.
    int writeBuf(QVector<quint8> vector);

protected:
    void run() override;

private:
    int readInto(quint8* data, std::size_t length, int timeoutMs);
    // True on the reader thread while a device is open; warns when called off that thread.
    bool readerReady(const char* caller) const;
    // A read with the timing of the device's mode; only after readerReady.
    int plainRead(quint8* data, std::size_t length);
    void onLost(quint64 session);

    std::atomic<bool> m_open{false};
    std::mutex m_deviceMutex; // device handle against writes from other threads
    std::unique_ptr<vtr::HidDevice> m_device;
    vtr::HidDevice* m_reader = nullptr; // the open device, for the reader thread
    quint64 m_session = 0;
    QVector<vtr::HidDeviceInfo> m_devices;
};
