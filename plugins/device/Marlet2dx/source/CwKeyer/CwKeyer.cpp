/*
 * Turns the CTS and DSR lines of four serial ports into paddle, key and PTT signals for two
 * transmitters. update() polls each enabled port on the timer thread and calls a line handler when
 * a line differs from its stored state; the handler maps the line by the mirrored box selection,
 * remembers what it reports and emits it. That memory is what releaseHeld() works from when a port
 * closes, fails or changes selection. One recursive lock orders polls, handlers and releases.
 */
#include "CwKeyer.h"

#include "CheckedConnect.h"
#include "Options.h"
#include "PromptService.h"
#include "SerialPortControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QIODevice>

namespace {

// Selections of the PTT-line and key-line boxes.
constexpr int kLineDsr = 1;
constexpr int kLineCts = 2;

// Port settings of a key input: 9600 baud, 8 data bits, one stop bit, no parity, no flow control.
constexpr int kBaudRate9600 = 3;
constexpr int kDataBits8 = 3;
constexpr int kOneStopBit = 0;
constexpr int kNoParity = 0;
constexpr int kNoFlowControl = 0;

} // namespace

CwKeyer::Port::Port(Handler cts, Handler dsr)
    : control(std::make_unique<SerialPortControl>())
    , ctsHandler(cts)
    , dsrHandler(dsr)
{
}

// Defined here because the header knows SerialPortControl by declaration alone, and the unique_ptr
// needs the full type to delete it.
CwKeyer::Port::~Port() = default;

CwKeyer::CwKeyer(QObject* parent)
    : QObject(parent)
    , m_add(&CwKeyer::setCtsAdd, &CwKeyer::setDsrAdd)
    , m_second(&CwKeyer::setCtsSecond, &CwKeyer::setDsrSecond)
    , m_add2(&CwKeyer::setCtsAdd2, &CwKeyer::setDsrAdd2)
    , m_second2(&CwKeyer::setCtsSecond2, &CwKeyer::setDsrSecond2)
{
    // Each port carries its own two handlers, so one loop wires all four. These signals reach the
    // handlers directly, without the comparison with the stored line state that poll() and
    // setLine() make.
    for (Port* port : ports()) {
        connect(port->control.get(), &SerialPortControl::ctsChanged, this, port->ctsHandler);
        connect(port->control.get(), &SerialPortControl::dsrChanged, this, port->dsrHandler);
    }
}

CwKeyer::~CwKeyer()
{
    for (Port* port : ports())
        switchOff(*port);
}

std::array<CwKeyer::Port*, 4> CwKeyer::ports()
{
    return {&m_add, &m_second, &m_add2, &m_second2};
}

void CwKeyer::setOption(Options* options)
{
    Ui_Options& ui = options->ui;

    m_add.enableBox = ui.chbEnableAddKey;
    m_add.portNameBox = ui.cbPortNameAdd;
    m_second.enableBox = ui.chbEnableSecondKey;
    m_second.portNameBox = ui.cbPortNameSecond;
    m_add2.enableBox = ui.chbEnableAddKey_2;
    m_add2.portNameBox = ui.cbPortNameAdd_2;
    m_second2.enableBox = ui.chbEnableSecondKey_2;
    m_second2.portNameBox = ui.cbPortNameSecond_2;

    mirror(ui.cbDashDotMode, m_add.dashDotMode, m_add);
    mirror(ui.cbPttLine, m_second.pttLine, m_second);
    mirror(ui.cbKeyLine, m_second.keyLine, m_second);
    mirror(ui.cbDashDotMode_2, m_add2.dashDotMode, m_add2);
    mirror(ui.cbPttLine_2, m_second2.pttLine, m_second2);
    mirror(ui.cbKeyLine_2, m_second2.keyLine, m_second2);

    for (Port* port : ports())
        port->portNameBox->addItems(port->control->port()->availablePorts());

    CHECKED_CONNECT(ui.chbEnableAddKey, SIGNAL(toggled(bool)), this, SLOT(setEnableAdd(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey, SIGNAL(toggled(bool)), this, SLOT(setEnableSecond(bool)));
    CHECKED_CONNECT(ui.chbEnableAddKey_2, SIGNAL(toggled(bool)), this, SLOT(setEnableAdd2(bool)));
    CHECKED_CONNECT(ui.chbEnableSecondKey_2, SIGNAL(toggled(bool)), this, SLOT(setEnableSecond2(bool)));
}

// The timer thread reads a box's selection from an atomic copy that follows the box here. A new
// selection first releases what the port reported under the old one.
void CwKeyer::mirror(QComboBox* box, std::atomic<int>& copy, Port& port)
{
    copy = box->currentIndex();
    const auto follow = [this, &copy, &port](int index) {
        std::lock_guard<std::recursive_mutex> lock(m_pollLock);
        // The release comes before the new value is stored, both under the lock, so no poll can
        // key by the new selection while the old press is still on.
        releaseHeld(port);
        copy = index;
    };
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, follow);
    // A destroyed box counts as selection -1, at which the line handlers ignore the port.
    connect(box, &QObject::destroyed, this, [follow] { follow(-1); });
}

void CwKeyer::update()
{
    std::lock_guard<std::recursive_mutex> lock(m_pollLock);
    poll(m_add);
    poll(m_add2);
    poll(m_second);
    poll(m_second2);
}

// Reads the atomic flags without the lock; the timer tick uses the answer to decide whether it has
// to go on.
bool CwKeyer::polling() const
{
    return m_add.enabled || m_second.enabled || m_add2.enabled || m_second2.enabled;
}

void CwKeyer::poll(Port& port)
{
    if (!port.enabled)
        return;
    SerialPortAbstract* serial = port.control->port();
    const bool cts = serial->cts();
    const bool dsr = serial->dsr();
    // Checked after both reads, so values from a device that failed during them are dropped and
    // not taken for a key press.
    if (serial->failed()) {
        // The device went away: what it held ends now, the rest on the GUI thread.
        port.enabled = false;
        port.cts = false;
        port.dsr = false;
        releaseHeld(port);
        // Queued because this runs on the timer thread while portFailed() unticks a box and shows
        // a prompt; the call is dropped if the keyer is destroyed first.
        QMetaObject::invokeMethod(this, [this, &port] { portFailed(port); }, Qt::QueuedConnection);
        return;
    }
    // exchange() stores the new level and returns the old one, so a handler runs once per change:
    // levels 0, 1, 1, 0 after a stored 0 give one press and one release.
    if (port.cts.exchange(cts) != cts)
        (this->*port.ctsHandler)(cts);
    if (port.dsr.exchange(dsr) != dsr)
        (this->*port.dsrHandler)(dsr);
}

void CwKeyer::setEnableAdd(bool on)
{
    setEnable(m_add, on);
}

void CwKeyer::setEnableSecond(bool on)
{
    setEnable(m_second, on);
}

void CwKeyer::setEnableAdd2(bool on)
{
    setEnable(m_add2, on);
}

void CwKeyer::setEnableSecond2(bool on)
{
    setEnable(m_second2, on);
}

void CwKeyer::setEnable(Port& port, bool on)
{
    // Closing first turns a repeated enable into a reopen with the port name read afresh from the
    // box.
    switchOff(port);
    if (!on)
        return;

    SerialPortAbstract* serial = port.control->port();
    serial->setBaudRate(kBaudRate9600);
    serial->setDataBits(kDataBits8);
    serial->setStopBits(kOneStopBit);
    serial->setParity(kNoParity);
    serial->setFlowControl(kNoFlowControl);
    const QString name = port.portNameBox ? port.portNameBox->currentText() : QString();
    serial->setPortName(name);
    if (serial->open(QIODevice::ReadOnly)) {
        // Set after open() succeeded, since from here on the timer thread may read the port.
        port.enabled = true;
        emit portOpened();
        return;
    }
    if (port.enableBox)
        port.enableBox->setChecked(false);
    vtr::prompts().critical(nullptr, QCoreApplication::applicationName(), tr("Failed to open ") + name + QStringLiteral(" !"));
}

// Unticks the failed port's box (closing it) and says which port was lost, once. A port switched
// on again meanwhile is left alone.
void CwKeyer::portFailed(Port& port)
{
    if (port.enabled)
        return;
    SerialPortAbstract* serial = port.control->port();
    if (!serial->failed())
        return; // closed meanwhile
    // Read before the port is closed below, for the warning.
    const QString name = serial->portName();
    // A ticked box closes the port through its toggled signal; an unticked or missing one would
    // emit nothing, so the port is then closed directly.
    if (port.enableBox && port.enableBox->isChecked())
        port.enableBox->setChecked(false);
    else
        switchOff(port);
    vtr::prompts().warning(nullptr, QCoreApplication::applicationName(),
                           tr("Serial port ") + name + QStringLiteral(" was closed!\n"));
}

// Takes the port out of the polling, releases what it holds, then closes it: a key or PTT held
// when its port goes never stays on. A line still held reads as new once the port reopens.
void CwKeyer::switchOff(Port& port)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_pollLock);
        port.enabled = false;
        port.cts = false;
        port.dsr = false;
        releaseHeld(port);
    }
    // Outside the lock: a poll in progress has finished by now and the next one sees enabled
    // false, so the timer thread is not reading the port while it closes.
    port.control->port()->close();
}

// exchange(false) takes each held state and clears it in one step, so a second release reports
// nothing. A paddle releases both sides in a single signal, even if just one was held.
void CwKeyer::releaseHeld(Port& port)
{
    const uint transmitter = &port == &m_add || &port == &m_second ? 0 : 1;
    if (&port == &m_add || &port == &m_add2) {
        auto& paddle = static_cast<PaddlePort&>(port);
        const bool dash = paddle.dashState.exchange(false);
        const bool dot = paddle.dotState.exchange(false);
        if (!dash && !dot)
            return;
        if (transmitter == 0)
            emit keyer(transmitter, false, false);
        else
            emit keyer2(transmitter, false, false);
        return;
    }
    auto& key = static_cast<KeyPort&>(port);
    // Key up before PTT off.
    if (key.keyState.exchange(false)) {
        if (transmitter == 0)
            emit keyer(transmitter, false);
        else
            emit keyer2(transmitter, false);
    }
    if (key.pttState.exchange(false)) {
        if (transmitter == 0)
            emit ptt(transmitter, false);
        else
            emit ptt2(transmitter, false);
    }
}

void CwKeyer::setCtsAdd(bool state)
{
    paddleLine(m_add, 0, Line::Cts, state);
}

void CwKeyer::setDsrAdd(bool state)
{
    paddleLine(m_add, 0, Line::Dsr, state);
}

void CwKeyer::setCtsAdd2(bool state)
{
    paddleLine(m_add2, 1, Line::Cts, state);
}

void CwKeyer::setDsrAdd2(bool state)
{
    paddleLine(m_add2, 1, Line::Dsr, state);
}

void CwKeyer::setCtsSecond(bool state)
{
    keyLine(m_second, 0, Line::Cts, state);
}

void CwKeyer::setDsrSecond(bool state)
{
    keyLine(m_second, 0, Line::Dsr, state);
}

void CwKeyer::setCtsSecond2(bool state)
{
    keyLine(m_second2, 1, Line::Cts, state);
}

void CwKeyer::setDsrSecond2(bool state)
{
    keyLine(m_second2, 1, Line::Dsr, state);
}

void CwKeyer::paddleLine(PaddlePort& port, uint transmitter, Line line, bool state)
{
    // Taken a second time when the call comes from update(), which already holds it; the mutex is
    // recursive for this.
    std::lock_guard<std::recursive_mutex> lock(m_pollLock);
    const int mode = port.dashDotMode;
    if (mode < 0)
        return;
    const bool dashOnCts = mode != 0;
    // True picks the dash: in mode 0 dashOnCts is false, so CTS gives true == false and sets the
    // dot, while DSR gives false == false and sets the dash.
    if ((line == Line::Cts) == dashOnCts)
        port.dashState = state;
    else
        port.dotState = state;
    if (transmitter == 0)
        emit keyer(transmitter, port.dashState, port.dotState);
    else
        emit keyer2(transmitter, port.dashState, port.dotState);
}

void CwKeyer::keyLine(KeyPort& port, uint transmitter, Line line, bool state)
{
    std::lock_guard<std::recursive_mutex> lock(m_pollLock);
    const int pttLine = port.pttLine;
    const int keyLine = port.keyLine;
    // Both selections are needed, so one missing box silences the whole port.
    if (pttLine < 0 || keyLine < 0)
        return;
    const int selection = line == Line::Cts ? kLineCts : kLineDsr;
    // The two checks are independent: with both boxes on CTS, one CTS change reports PTT and then
    // the key. Selection 0 matches neither line.
    if (pttLine == selection) {
        port.pttState = state;
        if (transmitter == 0)
            emit ptt(transmitter, state);
        else
            emit ptt2(transmitter, state);
    }
    if (keyLine == selection) {
        port.keyState = state;
        if (transmitter == 0)
            emit keyer(transmitter, state);
        else
            emit keyer2(transmitter, state);
    }
}

// Shares the stored states with poll(), so on an open port the next poll sets the line back if the
// real one differs.
void CwKeyer::setLine(Port& port, Line line, bool state)
{
    std::atomic<bool>& stored = line == Line::Cts ? port.cts : port.dsr;
    if (stored.exchange(state) != state)
        (this->*(line == Line::Cts ? port.ctsHandler : port.dsrHandler))(state);
}

void CwKeyer::onCtsAdd1(bool state)
{
    setLine(m_add, Line::Cts, state);
}

void CwKeyer::onDsrAdd1(bool state)
{
    setLine(m_add, Line::Dsr, state);
}

void CwKeyer::onCtsAdd2(bool state)
{
    setLine(m_add2, Line::Cts, state);
}

void CwKeyer::onDsrAdd2(bool state)
{
    setLine(m_add2, Line::Dsr, state);
}

void CwKeyer::onCtsSecond1(bool state)
{
    setLine(m_second, Line::Cts, state);
}

void CwKeyer::onDsrSecond1(bool state)
{
    setLine(m_second, Line::Dsr, state);
}

void CwKeyer::onCtsSecond2(bool state)
{
    setLine(m_second2, Line::Cts, state);
}

void CwKeyer::onDsrSecond2(bool state)
{
    setLine(m_second2, Line::Dsr, state);
}
