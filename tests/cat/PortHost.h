#pragma once

#include "Control.h"

#include <QSerialPort>
#include <QString>
#include <QThread>

#include <atomic>

namespace cattest {

// The CAT worker's part, played by a test: the channel's end of a pty pair opened on a thread of
// its own (9600 8N1, software flow control), every readyRead handed to the channel's reader.
class PortHost : public QThread
{
public:
    PortHost(Control& control, QString portName) : m_control(control), m_portName(std::move(portName)) {}

    std::atomic<int> state{0}; // 0 starting, 1 open, -1 failed

protected:
    void run() override
    {
        QSerialPort port;
        port.setPortName(m_portName);
        port.setBaudRate(9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::SoftwareControl);
        if (!port.open(QIODevice::ReadWrite)) {
            state = -1;
            return;
        }
        m_control.resetReader();
        QObject::connect(&port, &QSerialPort::readyRead, &port, [&] { m_control.readCommands(&port); });
        state = 1;
        exec();
    }

private:
    Control& m_control;
    QString m_portName;
};

} // namespace cattest
