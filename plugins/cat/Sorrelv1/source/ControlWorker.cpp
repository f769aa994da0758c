// The CAT channel's ports: the worker that owns the CAT port, the CAT port's input lines, and the
// PTT and foot-switch ports.
#include "Control.h"

#include "CatLines.h"
#include "CheckedConnect.h"
#include "CwKeyControlAbstract.h"
#include "DeviceManagerAbstract.h"
#include "Options.h"
#include "PromptService.h"
#include "SerialPortControl.h"
#include "vtrCommand.h"

#include <QSerialPort>
#include <QTimer>

#include <chrono>

#include <poll.h>

namespace {

QSerialPort::Parity parityOf(int index)
{
    switch (index) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::DataBits dataBitsOf(int index)
{
    switch (index) {
    case 0: return QSerialPort::Data5;
    case 1: return QSerialPort::Data6;
    case 2: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

QSerialPort::StopBits stopBitsOf(int index)
{
    switch (index) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

QString failedToOpen(const QString& name)
{
    return QStringLiteral("Failed to open serial port ") + name + QStringLiteral("!\n");
}

// A port that does not open (a USB adapter not plugged in yet) is told without waiting for the
// operator: the program goes on, and at its start the notice waits for the main window.
void tellNotOpened(const char* title, const QString& name)
{
    qWarning("CAT: serial port %s cannot be opened", qPrintable(name));
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.title = QString::fromLatin1(title);
    notice.text = failedToOpen(name);
    vtr::prompts().notice(notice);
}

// Whether the port's other end went away: the device is gone, or a failed read finds the line
// hung up (a pseudo-terminal whose peer closed reads nothing for ever).
bool hungUp(QSerialPort& port, QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::ResourceError)
        return true;
    if (error != QSerialPort::ReadError)
        return false;
    pollfd line{int(port.handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

void Control::setOpenWait(int ms, std::function<void()> beforeOpen)
{
    m_openWaitMs = ms;
    m_beforeOpen = std::move(beforeOpen);
}

void Control::setPortLock(std::shared_ptr<std::mutex> lock)
{
    if (lock)
        m_portLock = std::move(lock);
}

// --- CAT port -----------------------------------------------------------------------------------

void Control::openCAT(bool state)
{
    if (state == m_catOpen)
        return;
    Ui::SorrelV1Options& ui = m_page->ui;
    if (state) {
        setCatSeen(false);
        takeTypedPort();
        // The worker reads only this copy, never the widgets.
        m_portSettings = {ui.cbPortName->currentText(), ui.cbParity->currentIndex(), ui.cbData->currentIndex(),
                          ui.cbStopBit->currentIndex(), ui.cbBoudRate->currentText().toInt()};
        {
            std::lock_guard<std::mutex> lock(m_openMutex);
            m_openResult = 0;
            m_openAbandoned = false;
        }
        start();
        bool opened = false;
        {
            // A plain wait, not an event loop: nothing can delete this channel meanwhile.
            std::unique_lock<std::mutex> lock(m_openMutex);
            m_openDone.wait_for(lock, std::chrono::milliseconds(m_openWaitMs), [this] { return m_openResult != 0; });
            opened = m_openResult == 1;
            if (m_openResult == 0)
                m_openAbandoned = true; // a late open closes its port again
        }
        if (!opened) {
            quit();
            wait();
            m_catOpen = false;
            ui.chbEnable->setChecked(false); // reaches openCAT(false), which finds nothing to do
            tellNotOpened("Vantrel2 CAT", ui.cbPortName->currentText());
            return;
        }
    } else {
        m_catOpen = false;
        quit();
        wait();
        releaseCatRequests();
    }
    if (DeviceManagerAbstract* manager = m_managerGuard)
        manager->setCatEnable(m_channel, state);
}

void Control::setOpenCatFromManager(quint32 tranceiver, bool state)
{
    if (tranceiver == m_channel)
        m_page->ui.chbEnable->setChecked(state);
}

void Control::run()
{
    const PortSettings settings = m_portSettings; // written before start()
    QSerialPort port;
    port.setPortName(settings.name);
    port.setParity(parityOf(settings.parity));
    port.setDataBits(dataBitsOf(settings.dataBits));
    port.setStopBits(stopBitsOf(settings.stopBits));
    port.setBaudRate(settings.baudRate);
    port.setFlowControl(QSerialPort::SoftwareControl);
    if (m_beforeOpen)
        m_beforeOpen();

    bool opened = port.open(QIODevice::ReadWrite);
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        if (opened && m_openAbandoned) {
            port.close();
            opened = false;
        }
        if (opened) {
            // Running before the result is out: once CAT is on, the next poll reads this port.
            resetReader();
            Lock portLock(*m_portLock);
            m_catPort = &port;
            m_catDescriptor = int(port.handle());
            m_catPortRunning = true;
        }
        m_catOpen = opened;
        m_openResult = opened ? 1 : -1;
    }
    m_openDone.notify_all();
    emit catOpenStatusChanged();
    if (!opened)
        return;

    const QMetaObject::Connection reader
        = connect(&port, &QSerialPort::readyRead, &port, [this, &port] { readCommands(&port); });
    // A hang-up ends the worker; the GUI thread then switches CAT off and says so.
    const QMetaObject::Connection lost
        = connect(&port, &QSerialPort::errorOccurred, &port, [this, &port](QSerialPort::SerialPortError error) {
              if (!hungUp(port, error))
                  return;
              disconnect(&port, nullptr, &port, nullptr);
              quit();
              QMetaObject::invokeMethod(this, [this] { onCatPortLost(); }, Qt::QueuedConnection);
          });
    exec();
    {
        // The line poll is not inside its read of this port once the lock is ours.
        Lock lock(*m_portLock);
        m_catPortRunning = false;
        m_catPort = nullptr;
        m_catDescriptor = -1;
    }
    disconnect(reader);
    disconnect(lost);
}

void Control::onCatPortLost()
{
    if (!m_catOpen)
        return;
    Ui::SorrelV1Options& ui = m_page->ui;
    // Through openCAT(false): the worker ends, what the client keyed is released and the
    // manager hears that CAT is off.
    ui.chbEnable->setChecked(false);
    vtr::prompts().warning(nullptr, QStringLiteral("Vantrel2 CAT"),
                           QStringLiteral("Serial port ") + ui.cbPortName->currentText() + QStringLiteral(" was closed!\n"));
}

// --- CAT port lines -----------------------------------------------------------------------------

void Control::setCatSeen(bool state)
{
    Lock lock(*m_portLock);
    m_catCtsSeen = state;
    m_catDsrSeen = state;
}

void Control::pollCatLines()
{
    if (!m_catPortRunning || !m_catOpen)
        return;
    CatLineSource& source = catLineSource();
    const bool cts = source.read(m_channel, m_catDescriptor).cts;
    if (cts != m_catCtsSeen) {
        m_catCtsSeen = cts;
        setCts(cts);
    }
    const bool dsr = source.read(m_channel, m_catDescriptor).dsr;
    if (dsr != m_catDsrSeen) {
        m_catDsrSeen = dsr;
        setDsr(dsr);
    }
}

void Control::onCts(bool state)
{
    if (state != m_catCtsSeen) {
        m_catCtsSeen = state;
        setCts(state);
    }
}

void Control::onDsr(bool state)
{
    if (state != m_catDsrSeen) {
        m_catDsrSeen = state;
        setDsr(state);
    }
}

void Control::setCts(bool state) { lineRequest(2, state); }
void Control::setDsr(bool state) { lineRequest(1, state); }

void Control::lineRequest(int bit, bool state)
{
    CwKeyControlAbstract* key = m_keyControl;
    if (!key)
        return;
    if (m_pttLine & bit) {
        key->setTrx(m_channel, 2, state);
        m_linePttSent = state;
    }
    if (m_keyLine & bit) {
        key->setKey(m_channel, 2, state);
        m_lineKeySent = state;
    }
}

void Control::selectLine(bool ptt, int index)
{
    // The poll passes no line on while the lock is ours, so no request slips in between.
    Lock lock(*m_portLock);
    (ptt ? m_pttLine : m_keyLine) = index;
    // The line that held the request is no longer watched (each item names one line).
    if (!(ptt ? m_linePttSent : m_lineKeySent).exchange(false))
        return;
    CwKeyControlAbstract* key = m_keyControl;
    if (!key)
        return;
    if (!ptt)
        key->setKey(m_channel, 2, false);
    else if (!(m_clientTxSent && m_command->cwKeyObject == key)) // the client's TX still holds it
        key->setTrx(m_channel, 2, false);
}

void Control::releaseCatRequests()
{
    CwKeyControlAbstract* lineKey = m_keyControl;
    CwKeyControlAbstract* clientKey = m_command->cwKeyObject;
    const bool linePtt = m_linePttSent.exchange(false) && lineKey;
    const bool lineCw = m_lineKeySent.exchange(false) && lineKey;
    const bool client = m_clientTxSent.exchange(false) && clientKey;
    if (linePtt)
        lineKey->setTrx(m_channel, 2, false);
    if (client && !(linePtt && clientKey == lineKey))
        clientKey->setTrx(m_channel, 2, false);
    if (lineCw)
        lineKey->setKey(m_channel, 2, false);
}

// --- PTT and foot-switch ports ------------------------------------------------------------------

void Control::openPTT(bool state) { switchAuxPort(0, state); }
void Control::openFootSw(bool state) { switchAuxPort(1, state); }

void Control::switchAuxPort(int index, bool state)
{
    AuxPort& aux = m_aux[index];
    SerialPortAbstract* port = aux.control->port();
    if (state && !*aux.open) {
        port->setPortName(aux.name->currentText());
        port->setParity(0);
        port->setDataBits(3);
        port->setStopBits(0);
        port->setBaudRate(3);
        port->setFlowControl(0);
        if (port->open(QIODevice::ReadOnly)) {
            *aux.open = true;
            m_tickStopped = false;
            m_tickTimer->start();
            return;
        }
        // Cleared without coming back here.
        disconnect(aux.enable, &QCheckBox::toggled, this, aux.slot);
        aux.enable->setChecked(false);
        CHECKED_CONNECT(aux.enable, &QCheckBox::toggled, this, aux.slot);
        tellNotOpened(aux.title, aux.name->currentText());
    } else if (!state && *aux.open) {
        *aux.open = false;
        releaseAuxRequests(index);
        port->close();
    }
}

void Control::releaseAuxRequests(int index)
{
    AuxPort& aux = m_aux[index];
    const bool held = aux.ctsSent || aux.dsrSent;
    aux.ctsSent = aux.dsrSent = false;
    // What the program was told last: a level still present when the port opens again is new.
    aux.ctsSeen = aux.dsrSeen = false;
    if (!held)
        return;
    if (CwKeyControlAbstract* key = m_command->cwKeyObject)
        key->setTrx(m_channel, aux.source, false);
}

void Control::releaseAuxLine(int index, bool cts)
{
    AuxPort& aux = m_aux[index];
    bool& sent = cts ? aux.ctsSent : aux.dsrSent;
    if (!sent)
        return;
    sent = false;
    // Both inputs of a port make the same request: it ends when neither holds it.
    if (aux.ctsSent || aux.dsrSent)
        return;
    if (CwKeyControlAbstract* key = m_command->cwKeyObject)
        key->setTrx(m_channel, aux.source, false);
}

void Control::pollAuxPorts()
{
    for (int i = 0; i < 2; ++i) {
        if (!*m_aux[i].open)
            continue;
        SerialPortAbstract* port = m_aux[i].control->port();
        auxLine(i, true, port->cts(), true);
        auxLine(i, false, port->dsr(), true);
    }
}

void Control::auxLine(int index, bool cts, bool state, bool compare)
{
    AuxPort& aux = m_aux[index];
    if (compare) {
        bool& seen = cts ? aux.ctsSeen : aux.dsrSeen;
        if (seen == state)
            return;
        seen = state;
    }
    const QCheckBox* governing = cts ? aux.rts : aux.dtr;
    CwKeyControlAbstract* key = m_command->cwKeyObject;
    if (!governing->isChecked() || !key)
        return;
    key->setTrx(m_channel, aux.source, state);
    (cts ? aux.ctsSent : aux.dsrSent) = state;
}

void Control::onPttCts(bool state) { auxLine(0, true, state, true); }
void Control::onPttDsr(bool state) { auxLine(0, false, state, true); }
void Control::onSwitchCts(bool state) { auxLine(1, true, state, true); }
void Control::onSwitchDsr(bool state) { auxLine(1, false, state, true); }
void Control::setPttCts(bool state) { auxLine(0, true, state, false); }
void Control::setPttDsr(bool state) { auxLine(0, false, state, false); }
void Control::setFootSwCts(bool state) { auxLine(1, true, state, false); }
void Control::setFootSwDsr(bool state) { auxLine(1, false, state, false); }
