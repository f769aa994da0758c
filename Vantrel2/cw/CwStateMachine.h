#pragma once

#include "HighResTimer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Korvane {

// Turns macro texts and callsign messages into Morse keying: one key-stream tick per tick of
// the high-resolution timer (1 ms) while open with something to key, emitting keyer(bool) on every change of key state, finish()
// at the end of a transmission and endCallsign() whenever a callsign has been keyed. keyer,
// endCallsign and finish are emitted on the tick thread with the sender's lock held: a receiver
// connected directly must not call back into the sender's locking operations.
class CwStateMachine : public QObject
{
    Q_OBJECT

public:
    // Elements the queue may hold; a text that would pass it is refused whole.
    static constexpr std::size_t maxElements = 1440000;
    // Messages that may wait for the callsign in progress.
    static constexpr std::size_t maxWaitingMessages = 64;

    // Registers the tick with 'timer' (the program's timer when null).
    explicit CwStateMachine(HighResTimer* timer = nullptr);
    ~CwStateMachine() override;

    bool isOpen() const { return m_open.load(); }
    int currentTrx() const { return m_currentTrx.load(); }

    // One tick, as the timer gives it; for tests that step time themselves. False once nothing
    // is left to key (or the sender is closed): the timer may then stop until there is.
    bool tick() { return process(); }

    // Read-outs of the timing, for the owner and tests.
    int wpm() const { return m_baseSpeed.load(); }
    int effectiveWpm() const { return m_effectiveSpeed.load(); }
    int dotLengthMs() const { return m_dotLength.load(); }
    unsigned dotPercent() const { return m_dotPercent.load(); }
    unsigned dashPercent() const { return m_dashPercent.load(); }
    unsigned symbolPausePercent() const { return m_symbolPercent.load(); }
    unsigned charPausePercent() const { return m_charPercent.load(); }
    unsigned leadIn() const { return m_leadIn.load(); }

public slots:
    void open();
    // Closing during key-down reports key up; the queues stay.
    void close();
    void setCurrentTrx(uint value);
    void setWpm(uint value);
    void setDotLength(uint dot_procent);
    void setDashLength(uint dot_procent);
    void setSymbolPause(uint dot_procent);
    void setCharPause(uint dot_procent);
    void setDelayBefore(uint ms);
    // False when nothing was taken: empty, closed, or past the element limit.
    bool send(QString text);
    // False when refused by the element limit or the waiting-message limit.
    bool sendMessage(QString before, QString callsign, QString after);
    void insertCallsign(QString text);
    void terminate();
    void setMakrosSpeedUp(uint wpm);
    void setMakrosSpeedDown(uint wpm);

signals:
    void keyer(bool state);
    void finish(int trx);
    void endCallsign(QString callsign);
    void resultCallsignChanged(QString callsign);

private slots:
    void onProcess();
    void onFinish();

private:
    enum Element : int {
        Dash = 0,
        Dot = 1,
        SymbolPause = 2,
        CharPause = 3,
        SpeedUp = 4,
        SpeedDown = 5,
        CallsignStart = 6,
        CallsignEnd = 7,
        Filler = 8,
    };
    struct Message
    {
        QString before;
        QString callsign;
        QString after;
    };
    struct Run
    {
        std::uint8_t down;
        std::uint64_t ticks;
    };

    // Encodes 'text' onto 'out', toggling 'joined' at each vertical bar.
    static void encodeText(const QString& text, std::vector<int>& out, bool& joined);
    static void encodeChar(QChar c, std::vector<int>& out, bool& joined);
    // With the lock held: queues a message; false (nothing changed) when it would not fit.
    bool composeMessage(const Message& message);
    bool fits(std::size_t more) const { return m_elements.size() + more <= maxElements; }
    void appendLeadInIfIdle();
    void elementToKeying(int element);
    bool process();
    // Tells the timer that ticks are needed again.
    void wakeTimer();
    void setEffectiveSpeed(int wpm);
    static int limitedSpeed(long long wpm);

    std::atomic<bool> m_open{false};
    std::atomic<int> m_currentTrx{-1};
    std::atomic<int> m_baseSpeed{30};
    std::atomic<int> m_speedOffset{0};
    std::atomic<int> m_effectiveSpeed{30};
    std::atomic<int> m_dotLength{40};
    std::atomic<unsigned> m_dotPercent{100};
    std::atomic<unsigned> m_dashPercent{300};
    std::atomic<unsigned> m_symbolPercent{100};
    std::atomic<unsigned> m_charPercent{300};
    std::atomic<unsigned> m_leadIn{50};
    std::uint8_t m_lastKey = 0;
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_joined{false};
    int m_repeat = 0;
    QString m_callsign;
    std::deque<int> m_elements;
    std::deque<Run> m_keyStream;
    std::deque<Message> m_waiting;
    std::vector<int> m_scratch;
    std::vector<int> m_kept;
    std::mutex m_mutex;

    QPointer<HighResTimer> m_timer;
    HighResTimer::CallbackId m_tickId = 0;
};

} // namespace Korvane
