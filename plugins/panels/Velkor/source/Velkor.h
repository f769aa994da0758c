#pragma once

#include "HidApi.h"

#include <QByteArray>
#include <QMetaType>
#include <QThread>
#include <QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// One first-kind control panel over HID: lists the panels, opens the one at its index, decodes
// its input reports on its own thread and writes its LED report from a queue.
class Velkor : public QThread
{
    Q_OBJECT

public:
    // Key bits 0-14.
    enum Buttons {
        Button0, Button1, Button2, Button3, Button4, Button5, Button6, Button7,
        Button8, Button9, Button10, Button11, Button12, Button13, Button14
    };
    // The dial pushes keep their key bit numbers 15-18.
    enum DialButtons { DialButton0 = 15, DialButton1, DialButton2, DialButton3 };
    enum Dials { Dial0, Dial1, Dial2, Dial3 };
    Q_ENUM(Buttons)
    Q_ENUM(DialButtons)
    Q_ENUM(Dials)

    // LED bits of the output report.
    enum Led { LedVfoB = 0, LedRx2 = 1, LedTx = 2, LedEncoder = 3, LedKey = 4 };

    static constexpr quint16 vendorId = 0x1FC9;
    static constexpr quint16 productId = 0x0003;
    static constexpr int reportSize = 17;
    static constexpr int readTimeoutMs = 5;

    Velkor();
    ~Velkor() override;

    // The position of the panel that open() opens among the listed ones.
    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }

    // Lists the panels again.
    void enumerate();
    int count() const { return m_devices.size(); }
    // Opens the panel at index() and starts reading; false when there is none there, it is open
    // already or it refuses.
    bool open();
    // Lights the LEDs off one by one, lets the thread write them, ends the thread, closes the
    // panel and releases the PTT and paddles it held: 0. Closed already: 2.
    int stop();
    bool isOpen() const { return m_running.load(); }
    // Queues one output report.
    void write(const QByteArray& report);
    // Sets one LED bit and sends the LED report; nothing while closed.
    void setLed(int bit, bool on);
    quint8 leds() const { return quint8(m_output[1]); }

signals:
    void button(Velkor::Buttons button, bool state);
    void dialButton(Velkor::DialButtons button, bool state);
    void dial(Velkor::Dials dial, int value);
    void ptt(bool state);
    void dash(bool state);
    void dot(bool state);

protected:
    void run() override;

private:
    void drain();
    void decode(const quint8* report);
    // Reports the PTT and paddles the panel holds as released and forgets them.
    void releaseKeying();

    QVector<vtr::HidDeviceInfo> m_devices;
    std::unique_ptr<vtr::HidDevice> m_device;
    std::atomic<bool> m_running{false};
    int m_index = 0;
    int m_lastKeys = 0;
    std::array<quint8, reportSize> m_input{};
    QByteArray m_output{2, '\0'};
    std::deque<QByteArray> m_queue;
    bool m_writing = false; // a report taken from the queue is being written
    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
};

Q_DECLARE_METATYPE(Velkor::Buttons)
Q_DECLARE_METATYPE(Velkor::DialButtons)
Q_DECLARE_METATYPE(Velkor::Dials)
