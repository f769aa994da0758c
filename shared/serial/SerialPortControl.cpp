/*
 * Creates one port per control, from the installed factory or else as a QtSerialPortControl, and
 * forwards its line signals and the writes. The factory lives in a function-local static, made on
 * first use, so it does not depend on the initialization order of other globals.
 */
#include "SerialPortControl.h"

#include "QtSerialPortControl.h"

namespace {

SerialPortControl::PortFactory& portFactory()
{
    static SerialPortControl::PortFactory factory;
    return factory;
}

} // namespace

SerialPortControl::SerialPortControl(QObject* parent)
    : QObject(parent)
{
    const PortFactory& factory = portFactory();
    SerialPortAbstract* port = factory ? factory() : new QtSerialPortControl;
    m_ports.append(port);
    connect(port, &SerialPortAbstract::ctsChanged, this, &SerialPortControl::ctsChanged);
    connect(port, &SerialPortAbstract::dsrChanged, this, &SerialPortControl::dsrChanged);
}

SerialPortControl::~SerialPortControl()
{
    for (SerialPortAbstract* port : qAsConst(m_ports))
        port->deleteLater();
}

SerialPortAbstract* SerialPortControl::port() const
{
    // m_current is 0 and the constructor appended one port, so at() finds an entry.
    return m_ports.at(m_current);
}

void SerialPortControl::setPortFactory(PortFactory factory)
{
    portFactory() = std::move(factory);
}

qint64 SerialPortControl::write(QByteArray array)
{
    return port()->write(array);
}
