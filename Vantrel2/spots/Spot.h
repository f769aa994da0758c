#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// One report of a station active on a frequency.
class Spot : public QObject
{
    Q_OBJECT
public:
    Spot(const QString& callsign, QString mode, quint64 frequency, const QColor& color,
         QString comment);
    // A new object without parent carrying every field, lifetime and age included.
    Spot(const Spot& other);
    ~Spot() override;

    // age / lifetime, clamped to 0 .. 1.
    float elapsed() const;

    QString callsign;  // with two spaces before and after
    QString mode;
    quint64 frequency; // Hz
    QColor color;
    QString comment;
    qint64 lifetime = 600; // s
    qint64 age = 0;        // ageing ticks since the spot entered the list
};
