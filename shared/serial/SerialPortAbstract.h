#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// A serial port as the plug-ins use it. Settings are small indices that match the option boxes
// of the forms (see QtSerialPortControl for the tables). The order of the virtual operations is
// shared by separately built libraries: append, never insert.
class SerialPortAbstract : public QObject
{
    Q_OBJECT

public:
    explicit SerialPortAbstract(QObject* parent = nullptr);
    ~SerialPortAbstract() override;

    virtual QString errorString() = 0;
    virtual QStringList availablePorts() = 0;
    virtual void setPortName(const QString& name) = 0;
    virtual QString portName() = 0;
    // 'mode' is a QIODevice::OpenMode.
    virtual bool open(int mode) = 0;
    virtual void close() = 0;
    virtual bool setBaudRate(int index) = 0;
    // The rate in baud, not an index.
    virtual int baudRate() = 0;
    virtual bool setDataBits(int index) = 0;
    virtual int dataBits() = 0;
    virtual bool setParity(int index) = 0;
    virtual int parity() = 0;
    virtual bool setStopBits(int index) = 0;
    virtual int stopBits() = 0;
    virtual bool setFlowControl(int index) = 0;
    virtual int flowControl() = 0;
    virtual bool setDataTerminalReady(bool set) = 0;
    virtual bool setRequestToSend(bool set) = 0;

public slots:
    // Bytes written.
    virtual qint64 write(const QByteArray& array) = 0;

public:
    virtual QByteArray readAll() = 0;
    virtual void flush() = 0;
    virtual void reset() = 0;
    // Default: true at once.
    virtual bool waitForReadyRead(int msecs);
    virtual bool reservedState1() = 0;
    virtual bool reservedState2() = 0;
    // The Clear To Send and Data Set Ready input lines now.
    virtual bool cts() = 0;
    virtual bool dsr() = 0;
    // Whether the open port's device went away under it (a read of its lines found it gone, as
    // when a USB adapter is pulled); false again once it is closed. Default: never.
    virtual bool failed();

signals:
    void ctsChanged(bool state);
    void dsrChanged(bool state);
};
