#pragma once

#include "SerialPortAbstract.h"
#include "SerialPortControl.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <vector>

namespace vtr::test {

// A serial port whose modem lines the test sets. cts() and dsr() may be called from any thread;
// everything else belongs to the thread that drives the port. Setters record the index they get
// and accept 0..7 (baud rate: any index).
class ScriptedSerialPort : public SerialPortAbstract
{
    Q_OBJECT

public:
    explicit ScriptedSerialPort(QObject* parent = nullptr);
    ~ScriptedSerialPort() override;

    // Script.
    std::atomic<bool> ctsLine{false};
    std::atomic<bool> dsrLine{false};
    bool openSucceeds = true;
    // The device went away: failed() says so while the port is open.
    std::atomic<bool> gone{false};
    QStringList ports{QStringLiteral("ttyKEY0"), QStringLiteral("ttyKEY1")};

    // Record. The DTR and RTS lines as last set (any thread), and how often each was set.
    std::atomic<bool> dtrLine{false};
    std::atomic<bool> rtsLine{false};
    std::atomic<int> dtrSets{0};
    std::atomic<int> rtsSets{0};
    bool isOpen() const { return m_open; }
    int openMode() const { return m_openMode; }
    int opens() const { return m_opens; }
    int closes() const { return m_closes; }
    int lineReads() const { return m_lineReads; }
    struct Settings
    {
        int baudRate = -1;
        int dataBits = -1;
        int parity = -1;
        int stopBits = -1;
        int flowControl = -1;
    };
    Settings settings() const;
    QByteArray written() const;

    // Ports alive in this process.
    static int alive();

    QString errorString() override;
    QStringList availablePorts() override;
    void setPortName(const QString& name) override;
    QString portName() override;
    bool open(int mode) override;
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
    qint64 write(const QByteArray& array) override;
    QByteArray readAll() override;
    void flush() override;
    void reset() override;
    bool reservedState1() override;
    bool reservedState2() override;
    bool cts() override;
    bool dsr() override;
    bool failed() override;

private:
    mutable std::mutex m_lock;
    QString m_name;
    bool m_open = false;
    int m_openMode = 0;
    int m_opens = 0;
    int m_closes = 0;
    std::atomic<int> m_lineReads{0};
    Settings m_settings;
    QByteArray m_written;
};

// While it lives, every new SerialPortControl gets a ScriptedSerialPort; created() lists them in
// creation order.
class ScriptedSerialPorts
{
public:
    ScriptedSerialPorts();
    ~ScriptedSerialPorts();
    ScriptedSerialPorts(const ScriptedSerialPorts&) = delete;
    ScriptedSerialPorts& operator=(const ScriptedSerialPorts&) = delete;

    // Null once a port was deleted.
    ScriptedSerialPort* at(std::size_t index) const;
    std::size_t count() const { return m_created.size(); }

private:
    std::vector<QPointer<ScriptedSerialPort>> m_created;
};

} // namespace vtr::test
