/*
 * Imitates a serial port in memory: setters and writes are recorded, while open results, modem
 * lines and device loss come from fields the test sets. A mutex guards the name, settings and
 * written bytes; the lines and their counters are atomics, so polling threads need no lock. The
 * second class installs a port factory that hands out such ports and remembers them through
 * non-owning pointers.
 */
#include "ScriptedSerialPort.h"

namespace vtr::test {

namespace {

// Counts constructions minus destructions across the process, which lets a test notice a port that
// was never deleted.
std::atomic<int> s_alive{0};

// Setters store the index before this check, so setParity(8) returns false and yet parity() then
// gives 8.
bool accepted(int index)
{
    return index >= 0 && index <= 7;
}

} // namespace

ScriptedSerialPort::ScriptedSerialPort(QObject* parent)
    : SerialPortAbstract(parent)
{
    ++s_alive;
}

ScriptedSerialPort::~ScriptedSerialPort()
{
    --s_alive;
}

int ScriptedSerialPort::alive()
{
    return s_alive;
}

ScriptedSerialPort::Settings ScriptedSerialPort::settings() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings;
}

QByteArray ScriptedSerialPort::written() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_written;
}

QString ScriptedSerialPort::errorString()
{
    return QString();
}

QStringList ScriptedSerialPort::availablePorts()
{
    return ports;
}

void ScriptedSerialPort::setPortName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_name = name;
}

QString ScriptedSerialPort::portName()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_name;
}

// Failed attempts count too, and their mode is recorded. Bytes written in an earlier session are
// kept.
bool ScriptedSerialPort::open(int mode)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_opens;
    m_openMode = mode;
    m_open = openSucceeds;
    return m_open;
}

// Only closing an open port is counted, so a repeated close() leaves the count alone.
void ScriptedSerialPort::close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_open)
        ++m_closes;
    m_open = false;
}

bool ScriptedSerialPort::setBaudRate(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.baudRate = index;
    return true;
}

int ScriptedSerialPort::baudRate()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.baudRate;
}

bool ScriptedSerialPort::setDataBits(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.dataBits = index;
    return accepted(index);
}

int ScriptedSerialPort::dataBits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.dataBits;
}

bool ScriptedSerialPort::setParity(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.parity = index;
    return accepted(index);
}

int ScriptedSerialPort::parity()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.parity;
}

bool ScriptedSerialPort::setStopBits(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.stopBits = index;
    return accepted(index);
}

int ScriptedSerialPort::stopBits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.stopBits;
}

bool ScriptedSerialPort::setFlowControl(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.flowControl = index;
    return accepted(index);
}

int ScriptedSerialPort::flowControl()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings.flowControl;
}

// Works on a closed port too. The line is set before the counter rises, so a thread that sees the
// new count also sees this value or a later one.
bool ScriptedSerialPort::setDataTerminalReady(bool set)
{
    dtrLine = set;
    ++dtrSets;
    return true;
}

bool ScriptedSerialPort::setRequestToSend(bool set)
{
    rtsLine = set;
    ++rtsSets;
    return true;
}

// A closed port refuses the data and records nothing.
qint64 ScriptedSerialPort::write(const QByteArray& array)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open)
        return -1;
    m_written += array;
    return array.size();
}

QByteArray ScriptedSerialPort::readAll()
{
    return QByteArray();
}

void ScriptedSerialPort::flush()
{
}

void ScriptedSerialPort::reset()
{
}

bool ScriptedSerialPort::reservedState1()
{
    return false;
}

bool ScriptedSerialPort::reservedState2()
{
    return false;
}

// Both line getters raise the same counter, so one poll of CTS and DSR adds two.
bool ScriptedSerialPort::cts()
{
    ++m_lineReads;
    return ctsLine;
}

bool ScriptedSerialPort::dsr()
{
    ++m_lineReads;
    return dsrLine;
}

// After close() this is false even while 'gone' stays set; a successful reopening reports the
// failure again.
bool ScriptedSerialPort::failed()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open && gone;
}

ScriptedSerialPorts::ScriptedSerialPorts()
{
    // The factory captures 'this', so it must not outlast this object. Ports get no parent and are
    // not deleted here; the QPointer entries merely turn null when a port dies.
    SerialPortControl::setPortFactory([this]() -> SerialPortAbstract* {
        auto* port = new ScriptedSerialPort;
        m_created.emplace_back(port);
        return port;
    });
}

ScriptedSerialPorts::~ScriptedSerialPorts()
{
    // Without this, the next port request would call into a destroyed object.
    SerialPortControl::setPortFactory({});
}

ScriptedSerialPort* ScriptedSerialPorts::at(std::size_t index) const
{
    // Deleted ports keep their slot, so indices stay stable: once port 0 is deleted, at(0) is null
    // and at(1) is still the second port. An index past the end gives null as well.
    return index < m_created.size() ? m_created[index].data() : nullptr;
}

} // namespace vtr::test
