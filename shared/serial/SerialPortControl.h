#pragma once

#include "SerialPortAbstract.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

// The serial port an owner holds: a list of port implementations, one of them current (a
// QtSerialPortControl unless a factory was installed), whose line-change signals it passes on.
class SerialPortControl : public QObject
{
    Q_OBJECT

public:
    using PortFactory = std::function<SerialPortAbstract*()>;

    explicit SerialPortControl(QObject* parent = nullptr);
    // Every port goes through deleteLater(), so it is freed once its thread's events run.
    ~SerialPortControl() override;

    SerialPortAbstract* port() const;

    // Test seam: while set, every new SerialPortControl of this binary takes its port from
    // 'factory' (ownership passes to the control) instead of creating a QtSerialPortControl.
    // An empty factory restores the default. Set it on the GUI thread, outside any construction.
    static void setPortFactory(PortFactory factory);

signals:
    void ctsChanged(bool state);
    void dsrChanged(bool state);

public slots:
    qint64 write(QByteArray array);

private:
    QList<SerialPortAbstract*> m_ports;
    qint32 m_current = 0;
};
