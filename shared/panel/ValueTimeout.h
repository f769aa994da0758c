#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QVariant>

// Passes on the latest of a stream of values at most once per period, and only when a value
// other than the held one arrived since the last tick. After an emission the held value is the
// integer 0 again. The timer stops at a tick with nothing pending and starts again with the next
// value, so an emission never follows the one before by less than a period.
class ValueTimeout : public QObject
{
    Q_OBJECT

public:
    static constexpr uint minPeriod = 10;
    static constexpr uint maxPeriod = 1000;

    explicit ValueTimeout(QObject* parent = nullptr);

    // One timer period: emits the held value when one is pending, else stops the timer.
    void tick();

    uint period() const { return m_period; }
    bool pending() const { return m_changed; }
    bool ticking() const { return m_timer.isActive(); }
    const QVariant& value() const { return m_value; }

signals:
    void valueChanged(QVariant);

public slots:
    void setValue(QVariant val);
    void setTimeout(uint val);

protected:
    void timerEvent(QTimerEvent* event) override;
    // The one place the timer is (re)started with the current period.
    virtual void restartTimer();

private:
    bool m_changed = false;
    uint m_period = minPeriod;
    QVariant m_value{0};
    QBasicTimer m_timer;
};
