/*
 * Reads a semicolon-separated schedule into entries sorted by frequency and tells which are on the
 * air at a given moment. Times stay hhmm numbers until onAir() turns them into milliseconds of the
 * UTC day. Days become seven flags starting with Sunday, the same index onAir() derives from the
 * date. The sort makes stations of one frequency neighbours, so onAir() can join them in a single
 * pass.
 */
#include "vtrEiBi.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int kMsPerMinute = 60 * 1000;
constexpr int kMsPerHour = 60 * kMsPerMinute;
// The end of a broadcast that runs to the end of the day: 23:59:59.059.
constexpr int kEndOfDayMs = 23 * kMsPerHour + 59 * kMsPerMinute + 59 * 1000 + 59;
// A time of day whose minutes exceed 59: earlier than every valid one.
constexpr int kInvalidTime = -1;

int timeOfDayMs(int hhmm)
{
    // 1830 gives 18 x 3600000 + 30 x 60000 = 66600000; 1875 is invalid.
    const int minutes = hhmm % 100;
    if (minutes > 59)
        return kInvalidTime;
    return (hhmm / 100) * kMsPerHour + minutes * kMsPerMinute;
}

int stopOfDayMs(int hhmm)
{
    return hhmm >= 2400 && hhmm <= 2499 ? kEndOfDayMs : timeOfDayMs(hhmm);
}

// A field part read as hhmm 0..2399, or -1.
int readHhmm(const QString& part)
{
    bool ok = false;
    // "2400" and "18:00" give -1, whereas "1875" passes here and is only caught by timeOfDayMs().
    const int value = part.trimmed().toInt(&ok, 10);
    return ok && value >= 0 && value <= 2399 ? value : -1;
}

double unitOf(const QString& headerField)
{
    // Only the text before a colon counts, so "kHz:75" gives 1000. An unknown unit leaves the
    // values as hertz.
    const QString unit = headerField.split(QLatin1Char(':')).first().trimmed().toLower();
    if (unit == QLatin1String("khz"))
        return 1e3;
    if (unit == QLatin1String("mhz"))
        return 1e6;
    if (unit == QLatin1String("ghz"))
        return 1e9;
    return 1.0;
}

bool fieldPresent(const QStringList& fields, int index)
{
    return index < fields.size() && !fields.at(index).isEmpty();
}

} // namespace

bool vtrEiBi::load(const QString& path)
{
    // Emptied first, so a failed load leaves no entries of the previous file.
    m_entries.clear();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    // The local 8-bit encoding unless the file starts with a byte-order mark.
    QTextStream in(&file);
    double multiplier = 1.0;
    int lines = 0;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        line.remove(QChar(0));
        // Trimmed again because removing null characters can expose blanks the first pass could
        // not reach.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Blank lines are not counted, so the first line with text is taken as the header and
        // never as a station.
        if (++lines == 1) {
            multiplier = unitOf(fields.first());
            continue;
        }

        EiBiEntry entry;
        bool ok = false;
        const QString frequency = fields.first().trimmed();
        const double value = frequency.toDouble(&ok);
        // Written as a negated comparison so that NaN is dropped too. With a kHz header, 6005 is
        // stored as 6005000.
        if (frequency.isEmpty() || !ok || !(value > 0.0))
            continue;
        entry.frequency = value * multiplier;
        // Missing or empty columns leave the entry's defaults in place.
        if (fieldPresent(fields, 1))
            parseTimes(fields.at(1), &entry);
        if (fieldPresent(fields, 2))
            entry.days = parseDays(fields.at(2));
        if (fieldPresent(fields, 3))
            entry.itu = fields.at(3).toLower();
        if (fieldPresent(fields, 4))
            entry.station = fields.at(4).simplified();
        if (fieldPresent(fields, 5))
            entry.language = fields.at(5).toLower();
        if (fieldPresent(fields, 6))
            entry.target = fields.at(6).toLower();
        if (fieldPresent(fields, 7))
            entry.remarks = fields.at(7).simplified();
        m_entries.append(entry);
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const EiBiEntry& a, const EiBiEntry& b) { return a.frequency < b.frequency; });
    return true;
}

void vtrEiBi::parseTimes(const QString& text, EiBiEntry* entry)
{
    // Empty parts are kept, so "-1800" sets only the stop and "1800" only the start; an unreadable
    // part changes nothing.
    const QStringList parts = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    const int start = readHhmm(parts.at(0));
    if (start >= 0)
        entry->timeStart = start;
    if (parts.size() > 1) {
        const int stop = readHhmm(parts.at(1));
        if (stop >= 0)
            entry->timeStop = stop;
    }
}

EiBiDays vtrEiBi::parseDays(const QString& text)
{
    static const char* const names[7] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
    static const char* const separators[3] = {"ram", "alt", "irr"};

    EiBiDays days{{true, true, true, true, true, true, true}};
    QString rest = text.toLower();
    if (rest.isEmpty())
        return days;
    // From here only days named in the text are set; "irr" alone leaves all seven off, and the
    // entry is never on the air.
    days.fill(false);

    int start = -1;
    int end = -1;
    bool range = false;
    const auto reset = [&] {
        start = end = -1;
        range = false;
    };
    // A range whose end comes before its start wraps round the week.
    const auto markRange = [&](int from, int to) {
        // Friday to Monday marks 5, 6, 0, 1. Marking before the test makes a range from a day to
        // itself mark that one day.
        for (int d = from;; d = (d + 1) % 7) {
            days[d] = true;
            if (d == to)
                break;
        }
    };
    const auto applyRange = [&] {
        if (range && start >= 0 && end >= 0) {
            markRange(start, end);
            reset();
        }
    };
    const auto consume = [&](int count) { rest = rest.mid(count).trimmed(); };

    // Each round removes at least one character, so the loop ends. In "mo-fr", "mo" sets start to
    // 1, the dash opens a range, and "fr" sets end to 5, which marks 1 to 5 and resets the state.
    while (!rest.isEmpty()) {
        int day = -1;
        for (int d = 0; d < 7 && day < 0; ++d)
            if (rest.startsWith(QLatin1String(names[d])))
                day = d;
        if (day >= 0) {
            if (range) {
                end = day;
            } else {
                // Two days in a row without a dash are single days: "mosa" marks Monday here and
                // keeps Saturday pending.
                if (start >= 0)
                    days[start] = true;
                start = day;
            }
            consume(2);
            applyRange();
            continue;
        }
        if (rest.startsWith(QLatin1Char('-'))) {
            // A dash with no day before it opens no range, so "-fr" means Friday alone.
            range = start >= 0;
            consume(1);
            applyRange();
            continue;
        }
        int separator = rest.startsWith(QLatin1Char(',')) ? 1 : 0;
        for (const char* word : separators)
            if (separator == 0 && rest.startsWith(QLatin1String(word)))
                separator = 3;
        if (separator > 0) {
            // A separator settles the pending day and drops an open range, so nothing spans a
            // comma.
            if (start >= 0)
                days[start] = true;
            reset();
            consume(separator);
            continue;
        }
        // Unknown characters are skipped one by one, which is how "Monday-Friday" reads the same
        // as "mo-fr".
        consume(1);
        applyRange();
    }
    // The last single day has no follower to settle it: in "sa,su" Sunday is marked here.
    if (start >= 0) {
        if (!range)
            days[start] = true;
        else if (end >= 0)
            markRange(start, end);
    }
    return days;
}

QList<Station> vtrEiBi::onAir(const QDateTime& nowUtc) const
{
    const QDateTime utc = nowUtc.toUTC();
    // Qt counts Monday 1 to Sunday 7, so the remainder moves Sunday to 0 and matches the flags.
    const int today = utc.date().dayOfWeek() % 7; // Sunday 0
    const int yesterday = (today + 6) % 7;
    const int now = utc.time().msecsSinceStartOfDay();

    QList<Station> result;
    for (const EiBiEntry& entry : m_entries) {
        const int start = timeOfDayMs(entry.timeStart);
        const int stop = stopOfDayMs(entry.timeStop);
        bool on;
        // Both ends are inclusive. For 2200-0200 with only Monday set, the other branch is on from
        // 22:00 on Monday and until 02:00 on Tuesday. An invalid start, -1, counts as midnight; an
        // invalid stop after a valid start lets the entry run until midnight.
        if (stop >= start) {
            on = entry.days[today] && start <= now && now <= stop;
        } else {
            // Across midnight: the evening belongs to the start day, the morning to the day after.
            on = (entry.days[today] && now >= start) || (entry.days[yesterday] && now <= stop);
        }
        if (!on)
            continue;
        // Comparing with the last result is enough because of the sort: stations A and B on 6005
        // kHz become one label "A;B", in no fixed order.
        if (!result.isEmpty() && qFuzzyCompare(result.last().frequency, entry.frequency))
            result.last().name += QLatin1Char(';') + entry.station;
        else
            result.append(Station{entry.frequency, entry.station});
    }
    return result;
}
