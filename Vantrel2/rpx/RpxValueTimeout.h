#pragma once

#include <QBasicTimer>
#include <QMetaType>
#include <QObject>
#include <QVariant>

namespace Korvane {

// Throttle of a command's set requests: at each tick of its period it passes on the last value
// set since the previous tick, if any, and then forgets it. A new throttle holds no value, so any
// first value is passed on. Copyable, because commands keep throttles by value; a copy runs a
// timer of its own.
class ValueTimeout : public QObject
{
    Q_OBJECT

public:
    static constexpr int startPeriod = 50;
    static constexpr uint minPeriod = 10;
    static constexpr uint maxPeriod = 1000;

    explicit ValueTimeout(QObject* parent = nullptr);
    ValueTimeout(const ValueTimeout& other);
    ValueTimeout& operator=(const ValueTimeout& other);
    ~ValueTimeout() override = default;

    // Registers the type under the name "ValueTimeout"; once is enough, more is harmless.
    static void registerMetaType();

    int period() const { return m_period; }
    bool pending() const { return m_pending; }

    // The indices passed on with the value; set by the owning command.
    uint id = 0;
    uint id2 = 0;

signals:
    void valueChanged(QVariant);
    void valueChanged2(uint id, QVariant);
    void valueChanged3(uint id, uint id2, QVariant);

public slots:
    void setValue(QVariant val);
    void setTimeout(uint val);
    QVariant value() const { return m_value; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void tick();

    bool m_pending = false;
    int m_period = startPeriod;
    QVariant m_value;
    QBasicTimer m_timer;
};

} // namespace Korvane

Q_DECLARE_METATYPE(Korvane::ValueTimeout)
