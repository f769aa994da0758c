#pragma once

#include "Station.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>

// Weekday flags, Sunday first.
using EiBiDays = std::array<bool, 7>;

// One line of an EiBi schedule.
struct EiBiEntry
{
    double frequency = 0.0; // Hz
    int timeStart = 0;      // UTC hhmm
    int timeStop = 2400;    // UTC hhmm, 2400 for the end of the day
    EiBiDays days{{true, true, true, true, true, true, true}};
    QString itu;
    QString station;
    QString language;
    QString target;
    QString remarks;
};

// A parsed EiBi broadcast schedule: ";"-separated lines after a header whose first column label
// (hz, khz, mhz or ghz) gives the unit of the frequencies.
class vtrEiBi
{
public:
    // Replaces the schedule with the lines of 'path' (a file or a resource), sorted by frequency.
    // False when 'path' is not a regular file or cannot be opened; the schedule is then empty.
    bool load(const QString& path);

    const QVector<EiBiEntry>& entries() const { return m_entries; }

    // The stations on the air at 'nowUtc', in schedule order; neighbours of equal frequency are
    // joined into one station whose name lists theirs, separated by ";".
    QList<Station> onAir(const QDateTime& nowUtc) const;

    // The days field: "Mo-Fr", "SaSu", "Mo,Th", "1.Sa" and the like. Empty gives every day; a
    // range whose end comes before its start wraps round the week; text without day names marks
    // none.
    static EiBiDays parseDays(const QString& text);
    // The time field "hhmm-hhmm" into 'entry': each part is taken when it reads 0..2399.
    static void parseTimes(const QString& text, EiBiEntry* entry);

private:
    QVector<EiBiEntry> m_entries;
};
