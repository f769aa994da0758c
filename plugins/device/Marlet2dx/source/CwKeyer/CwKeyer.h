#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class Options;
class QCheckBox;
class QComboBox;
class SerialPortControl;

// Morse keys, paddles and PTT switches on the CTS and DSR lines of four serial ports, in two key
// sets: set 1 (transmitter 0) has the Add port (a paddle) and the Second port (a straight key
// and/or a PTT switch), set 2 (transmitter 1) the Add2 and Second2 ports.
//
// update() polls the open ports; it runs on the high-resolution timer's thread, the rest on the
// GUI thread. The line handlers read copies of the CW tab's selections that the GUI thread
// publishes whenever a box changes. Signals from update() come from the timer thread.
//
// What a port keyed is released through the state it reported, never through the selections in
// force now: a port that is switched off or reopened, and a port whose mode, PTT-line or key-line
// box changes, first releases what it holds (on the GUI thread, under the poll lock, so no press
// read before the release is reported after it). A port whose device goes away while polled
// releases at once; its box is then unticked and one warning names the port.
class CwKeyer : public QObject
{
    Q_OBJECT

public:
    explicit CwKeyer(QObject* parent = nullptr);
    ~CwKeyer() override;

    // Takes the CW tab's key widgets, fills the four port-name boxes and switches each port with
    // its enable box.
    void setOption(Options* options);

    // Whether a port is open, so that update() has lines to read.
    bool polling() const;

signals:
    // A port was opened: update() has lines to read from now on.
    void portOpened();
    void ptt(uint transmitter, bool state);
    void keyer(uint transmitter, bool key);
    void keyer(uint transmitter, bool dash, bool dot);
    void ptt2(uint transmitter, bool state);
    void keyer2(uint transmitter, bool key);
    void keyer2(uint transmitter, bool dash, bool dot);

public slots:
    // Reads CTS and DSR of every open port and calls the line handler of each changed line.
    void update();

    // Open (reopening an open port) or close a port; a port that fails to open is reported and
    // its enable box switched off.
    void setEnableAdd(bool on);
    void setEnableSecond(bool on);
    void setEnableAdd2(bool on);
    void setEnableSecond2(bool on);

    // Line handlers: a paddle line sets dash or dot by the dash/dot mode; a key/PTT line keys or
    // switches PTT when the key or PTT line selection names it.
    void setCtsAdd(bool state);
    void setDsrAdd(bool state);
    void setCtsAdd2(bool state);
    void setDsrAdd2(bool state);
    void setCtsSecond(bool state);
    void setDsrSecond(bool state);
    void setCtsSecond2(bool state);
    void setDsrSecond2(bool state);

    // A line state from elsewhere: a change is stored and handled, a repeat ignored.
    void onCtsAdd1(bool state);
    void onDsrAdd1(bool state);
    void onCtsAdd2(bool state);
    void onDsrAdd2(bool state);
    void onCtsSecond1(bool state);
    void onDsrSecond1(bool state);
    void onCtsSecond2(bool state);
    void onDsrSecond2(bool state);

private:
    using Handler = void (CwKeyer::*)(bool);

    struct Port
    {
        Port(Handler cts, Handler dsr);
        ~Port();

        std::atomic<bool> enabled{false};
        std::unique_ptr<SerialPortControl> control;
        QPointer<QCheckBox> enableBox;
        QPointer<QComboBox> portNameBox;
        // Last polled line states.
        std::atomic<bool> cts{false};
        std::atomic<bool> dsr{false};
        const Handler ctsHandler;
        const Handler dsrHandler;
    };

    struct PaddlePort : Port
    {
        using Port::Port;
        // The dash/dot mode box's selection. 0: dash on DSR, dot on CTS; 1: dash on CTS, dot on DSR; -1: no box.
        std::atomic<int> dashDotMode{-1};
        std::atomic<bool> dashState{false};
        std::atomic<bool> dotState{false};
    };

    struct KeyPort : Port
    {
        using Port::Port;
        // The PTT-line and key-line boxes' selections. 0: no line, 1: DSR, 2: CTS; -1: no box.
        std::atomic<int> pttLine{-1};
        std::atomic<int> keyLine{-1};
        // The PTT and key states last reported.
        std::atomic<bool> pttState{false};
        std::atomic<bool> keyState{false};
    };

    enum class Line { Cts, Dsr };

    std::array<Port*, 4> ports();
    void mirror(QComboBox* box, std::atomic<int>& copy, Port& port);
    void poll(Port& port);
    void setEnable(Port& port, bool on);
    void switchOff(Port& port);
    void portFailed(Port& port);
    // Reports the release of whatever the port holds; call with the poll lock held.
    void releaseHeld(Port& port);
    void setLine(Port& port, Line line, bool state);
    void paddleLine(PaddlePort& port, uint transmitter, Line line, bool state);
    void keyLine(KeyPort& port, uint transmitter, Line line, bool state);

    PaddlePort m_add;
    KeyPort m_second;
    PaddlePort m_add2;
    KeyPort m_second2;
    // Held by update() while it polls, by the line handlers and by a release, so no line read
    // before a release is reported after it.
    std::recursive_mutex m_pollLock;
};
