/*
 * Drives a QSerialPort behind index-based settings. Setters turn an option index into a Qt value
 * through constant tables, getters search the same tables backwards, and the port calls run under
 * m_mutex. That mutex is not recursive, so a method holding it must not call another one that
 * locks; cts(), dsr() and timerEvent() therefore take no lock themselves and reach the port
 * through pinout(). pinout() also records a vanished device in m_failed, which close() resets.
 */
#include "QtSerialPortControl.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QTimerEvent>

#include <array>

namespace {

using Lock = std::lock_guard<std::mutex>;

// The position in each of these tables is the index callers pass, so moving an entry changes what
// an existing index selects: 3 gives 9600 baud here.
constexpr std::array<qint32, 8> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr qint32 kFallbackBaudRate = 9600;
constexpr std::array<QSerialPort::DataBits, 4> kDataBits{QSerialPort::Data5, QSerialPort::Data6,
                                                         QSerialPort::Data7, QSerialPort::Data8};
constexpr std::array<QSerialPort::Parity, 5> kParities{QSerialPort::NoParity, QSerialPort::EvenParity,
                                                       QSerialPort::OddParity, QSerialPort::SpaceParity,
                                                       QSerialPort::MarkParity};
constexpr std::array<QSerialPort::StopBits, 3> kStopBits{QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                         QSerialPort::TwoStop};
constexpr std::array<QSerialPort::FlowControl, 3> kFlowControls{
    QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl};

// N comes from the array's type, so the check follows a table that grows. For kStopBits 0 to 2
// pass, while 3 and -1 fail.
template <typename T, std::size_t N>
bool inTable(const std::array<T, N>&, int index)
{
    return index >= 0 && std::size_t(index) < N;
}

template <typename T, std::size_t N>
int indexOf(const std::array<T, N>& table, T value, int fallback)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == value)
            return int(i);
    }
    return fallback;
}

// Listing the ports reads the system's device tree: tens of milliseconds each time. Pages are built
// together (one per channel, several port boxes each), so a listing this young serves them all.
constexpr qint64 kPortListReuseMs = 2000;

// The cache is shared by all port objects and has its own mutex, so a slow listing holds up other
// listings but not reads or writes on an open port. The returned copy is made before the lock is
// released.
QStringList listPorts()
{
    static std::mutex mutex;
    static QStringList names;
    static QElapsedTimer age;
    Lock lock(mutex);
    // isValid() is false until the first start(), which forces the first listing. At an age of
    // 1500 ms the cached names are returned, at 2500 ms the ports are read again.
    if (age.isValid() && !age.hasExpired(kPortListReuseMs))
        return names;
    names.clear();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.portName();
    // Started after the listing, so the time spent reading the ports does not count towards its
    // age.
    age.start();
    return names;
}

} // namespace

QtSerialPortControl::QtSerialPortControl(QObject* parent)
    : SerialPortAbstract(parent)
{
}

QtSerialPortControl::~QtSerialPortControl() = default;

QString QtSerialPortControl::errorString()
{
    Lock lock(m_mutex);
    return m_port.errorString();
}

QStringList QtSerialPortControl::availablePorts()
{
    return listPorts();
}

void QtSerialPortControl::setPortName(const QString& name)
{
    Lock lock(m_mutex);
    m_port.setPortName(name);
}

QString QtSerialPortControl::portName()
{
    Lock lock(m_mutex);
    return m_port.portName();
}

bool QtSerialPortControl::open(int mode)
{
    Lock lock(m_mutex);
    // With this limit QSerialPort holds at most 4096 unread bytes, so a reader has to keep
    // fetching them.
    m_port.setReadBufferSize(4096);
    if (!m_port.open(QIODevice::OpenMode(mode)))
        return false;
    // The lines can only be set on an open port. A device without modem lines (a pseudo-terminal)
    // refuses both; that leaves the port usable, so the error is dropped.
    const bool dtr = m_port.setDataTerminalReady(false);
    const bool rts = m_port.setRequestToSend(false);
    if (!dtr || !rts)
        m_port.clearError();
    return true;
}

void QtSerialPortControl::close()
{
    Lock lock(m_mutex);
    if (m_port.isOpen())
        m_port.close();
    // Cleared under the lock. pinout() sets the flag only while it holds the lock and finds the
    // port open, so a poll that follows this close cannot set it again.
    m_failed = false;
}

bool QtSerialPortControl::setBaudRate(int index)
{
    const qint32 rate = inTable(kBaudRates, index) ? kBaudRates[std::size_t(index)] : kFallbackBaudRate;
    Lock lock(m_mutex);
    return m_port.setBaudRate(rate);
}

// Hands back the rate itself, so the result cannot be fed to setBaudRate(): 115200 taken as an
// index lies outside the table and selects 9600.
int QtSerialPortControl::baudRate()
{
    Lock lock(m_mutex);
    return m_port.baudRate();
}

bool QtSerialPortControl::setDataBits(int index)
{
    if (!inTable(kDataBits, index))
        return false;
    Lock lock(m_mutex);
    return m_port.setDataBits(kDataBits[std::size_t(index)]);
}

int QtSerialPortControl::dataBits()
{
    Lock lock(m_mutex);
    return indexOf(kDataBits, m_port.dataBits(), 3);
}

bool QtSerialPortControl::setParity(int index)
{
    if (!inTable(kParities, index))
        return false;
    Lock lock(m_mutex);
    return m_port.setParity(kParities[std::size_t(index)]);
}

int QtSerialPortControl::parity()
{
    Lock lock(m_mutex);
    return indexOf(kParities, m_port.parity(), 0);
}

bool QtSerialPortControl::setStopBits(int index)
{
    if (!inTable(kStopBits, index))
        return false;
    Lock lock(m_mutex);
    return m_port.setStopBits(kStopBits[std::size_t(index)]);
}

int QtSerialPortControl::stopBits()
{
    Lock lock(m_mutex);
    return indexOf(kStopBits, m_port.stopBits(), 0);
}

bool QtSerialPortControl::setFlowControl(int index)
{
    if (!inTable(kFlowControls, index))
        return false;
    Lock lock(m_mutex);
    return m_port.setFlowControl(kFlowControls[std::size_t(index)]);
}

int QtSerialPortControl::flowControl()
{
    Lock lock(m_mutex);
    return indexOf(kFlowControls, m_port.flowControl(), 0);
}

bool QtSerialPortControl::setDataTerminalReady(bool set)
{
    Lock lock(m_mutex);
    // The port's answer is not passed on; the caller gets true even when the line could not be
    // set. setRequestToSend() does the same.
    m_port.setDataTerminalReady(set);
    return true;
}

bool QtSerialPortControl::setRequestToSend(bool set)
{
    Lock lock(m_mutex);
    m_port.setRequestToSend(set);
    return true;
}

qint64 QtSerialPortControl::write(const QByteArray& array)
{
    Lock lock(m_mutex);
    const qint64 written = m_port.write(array);
    // A failed write returns -1, which differs from any array size, so it is logged here as well.
    if (written != array.size())
        qDebug() << Q_FUNC_INFO << " failed to write data, " << m_port.errorString();
    if (!m_port.flush())
        qDebug() << Q_FUNC_INFO << " failed to flush";
    return written;
}

QByteArray QtSerialPortControl::readAll()
{
    Lock lock(m_mutex);
    return m_port.readAll();
}

void QtSerialPortControl::flush()
{
    Lock lock(m_mutex);
    m_port.flush();
}

void QtSerialPortControl::reset()
{
    Lock lock(m_mutex);
    m_port.clear();
}

bool QtSerialPortControl::waitForReadyRead(int msecs)
{
    // The lock is held for the whole wait, so a write() or a line poll on another thread can stand
    // still for up to msecs; a value of -1 waits without a time limit.
    Lock lock(m_mutex);
    return m_port.waitForReadyRead(msecs);
}

bool QtSerialPortControl::reservedState1()
{
    Lock lock(m_mutex);
    return m_reserved1;
}

bool QtSerialPortControl::reservedState2()
{
    Lock lock(m_mutex);
    return m_reserved2;
}

QSerialPort::PinoutSignals QtSerialPortControl::pinout()
{
    Lock lock(m_mutex);
    // The lines are read before error() is looked at, so a failure of this very read is seen in
    // the same call.
    const QSerialPort::PinoutSignals lines = m_port.pinoutSignals();
    // A device without modem lines (a pseudo-terminal) refuses the read as unsupported; a pulled
    // adapter fails it (or an earlier call) as a missing resource.
    const QSerialPort::SerialPortError error = m_port.error();
    // DeviceNotFoundError can also remain from a failed open(), so isOpen() keeps a port that
    // never opened from counting as failed. The error is cleared to let the next poll judge
    // afresh, while m_failed stays set until close().
    if (error != QSerialPort::NoError) {
        if (m_port.isOpen() && (error == QSerialPort::ResourceError || error == QSerialPort::DeviceNotFoundError))
            m_failed = true;
        m_port.clearError();
    }
    return lines;
}

bool QtSerialPortControl::cts()
{
    return pinout() & QSerialPort::ClearToSendSignal;
}

bool QtSerialPortControl::dsr()
{
    return pinout() & QSerialPort::DataSetReadySignal;
}

// Reads the atomic without the mutex, so it does not wait behind a long waitForReadyRead(). Only
// pinout() sets the flag, so a lost device shows here after the lines have been polled.
bool QtSerialPortControl::failed()
{
    return m_failed;
}

// exchange() stores the new state and returns the old one in a single step, so one change is
// signalled once. Both states start as true: a first event that finds CTS low emits
// ctsChanged(false), one that finds it high emits nothing. No lock is held while emitting, so a
// directly connected slot may call back into the port.
void QtSerialPortControl::timerEvent(QTimerEvent* /*event*/)
{
    const bool ctsNow = cts();
    if (m_ctsState.exchange(ctsNow) != ctsNow)
        emit ctsChanged(ctsNow);
    const bool dsrNow = dsr();
    if (m_dsrState.exchange(dsrNow) != dsrNow)
        emit dsrChanged(dsrNow);
}
