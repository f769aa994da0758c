#pragma once

#include "SerialPortAbstract.h"

#include <QSerialPort>

#include <atomic>
#include <mutex>

// SerialPortAbstract over QSerialPort. Every operation but availablePorts() holds one mutex while
// it touches the port, so a polling thread and the GUI thread can share a port.
//
// Index tables of the setters and getters:
//   baud rate     0 1200, 1 2400, 2 4800, 3 9600, 4 19200, 5 38400, 6 57600, 7 115200, other 9600
//   data bits     0 five, 1 six, 2 seven, 3 eight
//   parity        0 none, 1 even, 2 odd, 3 space, 4 mark
//   stop bits     0 one, 1 one and a half, 2 two
//   flow control  0 none, 1 hardware (RTS/CTS), 2 software (XON/XOFF)
// A setter refuses an index outside its table with false (the baud rate falls back to 9600); a
// getter maps a port value outside the table to data bits 3 and to index 0 otherwise.
//
// No timer runs on the object unless its owner starts one; on each timer event the CTS and DSR
// lines are read and a change is signalled.
class QtSerialPortControl : public SerialPortAbstract
{
    Q_OBJECT

public:
    explicit QtSerialPortControl(QObject* parent = nullptr);
    ~QtSerialPortControl() override;

    QString errorString() override;
    // A listing less than two seconds old is handed out again.
    QStringList availablePorts() override;
    void setPortName(const QString& name) override;
    QString portName() override;
    // Opens with a 4096-byte read buffer, then sets DTR and RTS low (Linux raises both on open);
    // a device without modem lines still opens.
    bool open(int mode) override;
    // Closes only an open port.
    void close() override;
    bool setBaudRate(int index) override;
    int baudRate() override;
    bool setDataBits(int index) override;
    int dataBits() override;
    bool setParity(int index) override;
    int parity() override;
    bool setStopBits(int index) override;
    int stopBits() override;
    bool setFlowControl(int index) override;
    int flowControl() override;
    bool setDataTerminalReady(bool set) override;
    bool setRequestToSend(bool set) override;
    // Writes the whole array and flushes; a short write or a failed flush is logged at debug
    // level. Returns the count the port took (-1 when it took nothing).
    qint64 write(const QByteArray& array) override;
    QByteArray readAll() override;
    void flush() override;
    // Discards what the input and output buffers hold.
    void reset() override;
    bool waitForReadyRead(int msecs) override;
    bool reservedState1() override;
    bool reservedState2() override;
    bool cts() override;
    bool dsr() override;
    bool failed() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The port's input lines; a read that finds the device gone marks the port failed.
    QSerialPort::PinoutSignals pinout();

    std::mutex m_mutex;
    QSerialPort m_port;
    std::atomic<bool> m_ctsState{true};
    std::atomic<bool> m_dsrState{true};
    std::atomic<bool> m_failed{false};
    bool m_reserved1 = false;
    bool m_reserved2 = false;
};
