/*
 * Opens one HID device from the last enumeration and reads it on this object's own thread, which
 * sends each report as hidData. The owner's thread opens and closes; m_open tells the reader to
 * stop, and m_session tells devices opened one after another apart. A failed read ends the thread
 * and queues onLost to the owner, which closes the device.
 */
#include "HidControl.h"

#include <QDebug>
#include <QMetaObject>

#include <array>

HidControl::HidControl() = default;

HidControl::~HidControl()
{
    closeDevice();
}

QStringList HidControl::enumerate()
{
    m_devices = vtr::hidApi().enumerate(vendorId, productId);
    QStringList names;
    names.reserve(m_devices.size());
    for (const vtr::HidDeviceInfo& info : qAsConst(m_devices))
        names.append(info.product.simplified());
    return names;
}

bool HidControl::openDevice(int index)
{
    // The old reader must end first, as start does nothing on a running thread. The former device
    // stays closed even if the open below fails.
    closeDevice();
    if (index < 0 || index >= m_devices.size())
        return false;
    std::unique_ptr<vtr::HidDevice> device = vtr::hidApi().openPath(m_devices[index].path);
    if (!device)
        return false;
    device->setBlocking(true);
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_device = std::move(device);
        m_reader = m_device.get();
    }
    ++m_session;
    // Set before start, or run would leave its loop at once.
    m_open.store(true);
    start(QThread::NormalPriority);
    return true;
}

// Must not run on the reader thread, which would wait for itself. The device is freed only after
// the wait, as the reader uses m_reader without the mutex.
void HidControl::closeDevice()
{
    m_open.store(false);
    wait(); // the reader sees the cleared flag within one read time-out
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_reader = nullptr;
        if (m_device) {
            m_device.reset();
            ++m_session; // a loss notice still queued for this device is stale now
            closed = true;
        }
    }
    if (closed)
        emit deviceClosed();
}

// Slots connected directly to hidData run on the reader thread and may read; calls from elsewhere
// would compete with run for reports.
bool HidControl::readerReady(const char* caller) const
{
    if (QThread::currentThread() != this) {
        qWarning() << caller << "called off the reader thread; nothing read";
        return false;
    }
    return m_open.load() && m_reader;
}

int HidControl::plainRead(quint8* data, std::size_t length)
{
    if (!m_reader->isBlocking())
        return readInto(data, length, 0);
    // Waits for a report as a blocking read does, yet sees a request to stop.
    for (;;) {
        const int result = readInto(data, length, readTimeoutMs);
        if (result != 0)
            return result;
        if (!m_open.load())
            return -1;
    }
}

int HidControl::readInto(quint8* data, std::size_t length, int timeoutMs)
{
    if (!m_open.load() || !m_reader)
        return -1;
    return m_reader->read(data, length, timeoutMs);
}

int HidControl::readBuf(QVector<quint8>* vector)
{
    if (!vector || !readerReady(Q_FUNC_INFO))
        return -1;
    return plainRead(vector->data(), std::size_t(vector->size()));
}

int HidControl::readBuf(QByteArray* array)
{
    if (!array || !readerReady(Q_FUNC_INFO))
        return -1;
    const int result =
        plainRead(reinterpret_cast<quint8*>(array->data()), std::size_t(array->size()));
    // The first byte is dropped: an array of 65 bytes comes back with 64.
    if (!array->isEmpty())
        array->remove(0, 1);
    return result;
}

int HidControl::writeBuf(QVector<quint8> vector)
{
    if (!m_open.load())
        return -1;
    // A zero byte goes ahead of the data, so 64 bytes are written as 65; success returns 0, not a
    // count.
    vector.prepend(0x00);
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    if (!m_device)
        return -1;
    const int result = m_device->write(vector.constData(), std::size_t(vector.size()));
    return result < 0 ? result : 0;
}

void HidControl::run()
{
    const quint64 session = m_session;
    std::array<quint8, readSize> buffer{};
    while (m_open.load()) {
        // A short report must not carry the tail of the one before, since the whole buffer after
        // its first byte is sent on.
        buffer.fill(0);
        const int result = readInto(buffer.data(), buffer.size(), readTimeoutMs);
        if (result == 0)
            continue;
        if (result < 0) {
            if (!m_open.exchange(false))
                break; // closing, not a loss
            qWarning() << Q_FUNC_INFO << __LINE__ << " Test stand lost: HID read failed!";
            QMetaObject::invokeMethod(this, [this, session] { onLost(session); },
                                      Qt::QueuedConnection);
            break;
        }
        // Each report gets an array of its own: the queued copy never shares memory with the
        // next read.
        emit hidData(QByteArray(reinterpret_cast<const char*>(buffer.data()) + 1, readSize - 1));
        msleep(1);
    }
}

void HidControl::onLost(quint64 session)
{
    // closeDevice and openDevice both advance m_session, so a notice from a former device no
    // longer matches.
    if (session != m_session)
        return;
    closeDevice();
    emit deviceLost();
}
