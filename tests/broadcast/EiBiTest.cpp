/*
 * Checks a schedule's way from text to the list of stations on the air. The field parsers are
 * called directly with short texts, while the loading tests write bytes to a file and read it back
 * through load(), so decoding, header handling and sorting run together. The on-air tests then ask
 * a loaded schedule for fixed UTC instants in January 2026 and need no running clock. Expected
 * lists are written in ascending frequency, because both entries() and onAir() are expected in
 * that order.
 */
#include "vtrEiBi.h"

#include "EiBiControl.h"
#include "TestEnv.h"

#include <QFile>
#include <QResource>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// Days as seven digits, Sunday first.
std::string mask(const EiBiDays& days)
{
    std::string out;
    for (bool d : days)
        out += d ? '1' : '0';
    return out;
}

// The label before the first colon sets the unit: with kHz, a line that starts with 6000 must load
// as 6e6 Hz.
const QByteArray kHeader = "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60\n";

// Reports trouble with ADD_FAILURE because the fatal ASSERT macros need a function that returns
// void. The path comes back even then. The file is closed when the function returns, so the bytes
// are flushed before the caller loads them.
QString writeFixture(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Callers get the schedule even if load() failed, since EXPECT only records the failure. They
// therefore assert the number of entries before they index into them.
vtrEiBi loaded(const QByteArray& bytes)
{
    vtrEiBi schedule;
    const QString path = writeFixture(vtr::test::freshDir(QStringLiteral("eibi")), QStringLiteral("s.csv"), bytes);
    EXPECT_TRUE(schedule.load(path));
    return schedule;
}

QDateTime utc(int day, int h, int m, int s = 0, int ms = 0)
{
    // 2026-01-01 is a Thursday: day 2 Friday, 3 Saturday, 4 Sunday.
    return QDateTime(QDate(2026, 1, day), QTime(h, m, s, ms), Qt::UTC);
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QStringList names(const QList<Station>& list)
{
    QStringList out;
    for (const Station& s : list)
        out << s.name;
    return out;
}

} // namespace

// An empty text means every day, but a text without a day name means no day, so the two must not
// be merged. Digits and dots around a name are ignored: 1.Sa is plain Saturday. We-Mo runs We, Th,
// Fr, Sa, Su, Mo and leaves out only Tuesday, hence 1101111.
TEST(EiBiDays, TextsToWeekdays)
{
    const struct
    {
        const char* text;
        const char* days; // Su Mo Tu We Th Fr Sa
    } cases[] = {
        {"", "1111111"},
        {"Mo-Fr", "0111110"},
        {"mo-fr", "0111110"},
        {"SaSu", "1000001"},
        {"Mo,Th", "0100100"},
        {"1.Sa", "0000001"},
        {"Mo-We,Fr", "0111010"},
        {"Tu,Th-Sa", "0010111"},
        {"MoTuWe", "0111000"},
        // A range that ends before its start wraps round the week.
        {"We-Mo", "1101111"},
        {"Tu-Su", "1011111"},
        {"Sa-Th", "1111101"},
        {"Sa-Su", "1000001"},
        {"Su-Sa", "1111111"},
        // No day names: no day.
        {"1245", "0000000"},
        {"irr", "0000000"},
        {"25Dec", "0000000"},
        {"-Mo", "0100000"},
        {"ram", "0000000"},
        {"Fr alt", "0000010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mask(vtrEiBi::parseDays(QString::fromLatin1(c.text))), c.days) << '"' << c.text << '"';
}

// Times are plain hhmm numbers, so 2300 is 23:00. Start and stop are judged separately: x-1200
// keeps the default start 0 but takes the stop 1200, and 1000-2500 keeps its start and falls back
// to the stop 2400. Without a dash the text is a start only.
TEST(EiBiTimes, FieldsToStartAndStop)
{
    const struct
    {
        const char* text;
        int start, stop;
    } cases[] = {
        {"0000-2400", 0, 2400}, // 2400 is not read; the default stands
        {"2300-0100", 2300, 100},
        {"x-1200", 0, 1200},
        {"2460", 0, 2400},
        {"1230", 1230, 2400},
        {" 0730 - 0815 ", 730, 815},
        {"1000-2500", 1000, 2400},
        {"-", 0, 2400},
        {"1260-1300", 1260, 1300}, // in range as a number; its minutes make it no time of day
    };
    for (const auto& c : cases) {
        // A new entry for each case, because a part that is not accepted leaves the old value.
        // With a reused entry, x-1200 would show the start 2300 of the case before it.
        EiBiEntry entry;
        vtrEiBi::parseTimes(QString::fromLatin1(c.text), &entry);
        EXPECT_EQ(entry.timeStart, c.start) << c.text;
        EXPECT_EQ(entry.timeStop, c.stop) << c.text;
    }
}

TEST(EiBiLoad, HeaderUnitMultipliesTheFrequencies)
{
    const struct
    {
        QByteArray header;
        QByteArray frequency;
        double hertz;
    } cases[] = {
        {"hz:75;Time", "7300000", 7.3e6},
        {"kHz:75;Time(UTC):93", "7300", 7.3e6},
        {"MHz:7", "7.3", 7.3e6},
        {"GHz:9", "0.0073", 7.3e6},
        {"Frequency;Time", "7300", 7300.0},
        // A schedule without a header loses its first line, and the unit stays hertz.
        {"6000;0000-2400;;CUB;First", "7300", 7300.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        const vtrEiBi schedule = loaded(c.header + "\n" + c.frequency + ";1000-1100;;;Name\n");
        // Also proves that the first line never becomes an entry, even where it looks like a
        // broadcast, as in the last case.
        ASSERT_EQ(schedule.entries().size(), 1);
        // Compares with a tolerance of a few rounding steps, since 0.0073 has no exact binary form
        // and its product with 1e9 may miss 7.3e6 slightly.
        EXPECT_DOUBLE_EQ(schedule.entries().at(0).frequency, c.hertz);
        EXPECT_EQ(schedule.entries().at(0).station, QStringLiteral("Name"));
    }
}

// Four lines have a frequency that is no number, negative, zero or empty, and are dropped; a line
// with nothing but a frequency is kept. The five that remain are out of order in the text, so the
// indexes below refer to the sorted order: 5950, 6000, 7300, 9500, 15120.
TEST(EiBiLoad, LinesFieldsAndOrder)
{
    const vtrEiBi schedule = loaded(
        "\n   \n" + kHeader +             // empty lines are not the header
        "abc;1000-1100;;;Not a number\n"
        "-5;1000-1100;;;Negative\n"
        "0;1000-1100;;;Zero\n"
        ";1000-1100;;;Empty\n"
        "\n"
        "9500;1200-1300;Mo-Fr;IND;  Sunrise    Service ;HI;SAs;  relay   site  one ;1;;;extra;fields\n"
        "6000\n"
        "7300;1600-1900\n"
        "5950;;Sa;USA\n"
        "  15120 ;0500-0700;;;Plains Voice\n");
    const QVector<EiBiEntry>& e = schedule.entries();
    ASSERT_EQ(e.size(), 5);
    QVector<double> frequencies;
    for (const EiBiEntry& entry : e)
        frequencies << entry.frequency;
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(frequencies, (QVector<double>{5950e3, 6000e3, 7300e3, 9500e3, 15120e3}));

    // Missing trailing fields keep their defaults.
    EXPECT_EQ(e[1].timeStart, 0);
    EXPECT_EQ(e[1].timeStop, 2400);
    EXPECT_EQ(mask(e[1].days), "1111111");
    EXPECT_TRUE(e[1].station.isEmpty() && e[1].itu.isEmpty() && e[1].remarks.isEmpty());
    EXPECT_EQ(e[2].timeStart, 1600);
    EXPECT_EQ(e[2].timeStop, 1900);
    EXPECT_EQ(mask(e[2].days), "1111111");
    EXPECT_EQ(mask(e[0].days), "0000001");
    EXPECT_EQ(e[0].itu, QStringLiteral("usa"));
    EXPECT_TRUE(e[0].station.isEmpty());

    // This line has two fields more than the header names, and they must not spoil it. Country,
    // language and target become lower case, the station name keeps its capitals, and runs of
    // spaces shrink to one.
    const EiBiEntry& full = e[3];
    EXPECT_EQ(mask(full.days), "0111110");
    EXPECT_EQ(full.itu, QStringLiteral("ind"));
    EXPECT_EQ(full.station, QStringLiteral("Sunrise Service"));
    EXPECT_EQ(full.language, QStringLiteral("hi"));
    EXPECT_EQ(full.target, QStringLiteral("sas"));
    EXPECT_EQ(full.remarks, QStringLiteral("relay site one"));
    EXPECT_EQ(e[4].station, QStringLiteral("Plains Voice"));
}

// The NUL literal is split after 60 because \000 would be read as one octal escape and swallow the
// zeros. Its length of 29 is given since a plain C string would end at the first NUL.
TEST(EiBiLoad, ByteOrderMarkAndNulCharacters)
{
    // UTF-16 with a byte-order mark: read as such, not in the local 8-bit encoding.
    const QString text = QString::fromUtf8(kHeader) + QStringLiteral("6000;0000-2400;;;R\u00e0dio \u041c\u0438\u0440\n");
    QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(text);
    utf16.prepend("\xff\xfe", 2);
    vtrEiBi schedule = loaded(utf16);
    ASSERT_EQ(schedule.entries().size(), 1);
    // The name mixes an accented Latin letter with Cyrillic ones, so reading the file byte by byte
    // could not give it back.
    EXPECT_EQ(schedule.entries().at(0).station, QStringLiteral("R\u00e0dio \u041c\u0438\u0440"));

    // NUL characters vanish from a line, also where they split a number.
    schedule = loaded(kHeader + QByteArray("60\0" "00;1000-1100;;;Nul\0Name\n\0\n", 29));
    // The last line holds only a NUL, is empty once that is removed, and adds no entry.
    ASSERT_EQ(schedule.entries().size(), 1);
    EXPECT_DOUBLE_EQ(schedule.entries().at(0).frequency, 6e6);
    EXPECT_EQ(schedule.entries().at(0).station, QStringLiteral("NulName"));
}

// A missing file, a folder and a missing resource must each make load() return false and leave the
// schedule empty.
TEST(EiBiLoad, FilesThatCannotBeRead)
{
    vtrEiBi schedule;
    const QString dir = vtr::test::freshDir(QStringLiteral("eibi-missing"));
    EXPECT_FALSE(schedule.load(dir + QStringLiteral("/none.csv")));
    EXPECT_FALSE(schedule.load(dir));
    EXPECT_FALSE(schedule.load(QStringLiteral("://resource/none.csv")));
    EXPECT_TRUE(schedule.entries().isEmpty());
}

TEST(EiBiLoad, UnreadableFileIsRefused)
{
    vtrEiBi schedule;
    const QString dir = vtr::test::freshDir(QStringLiteral("eibi-locked"));
    // The content would load normally, so only the missing read permission can cause the refusal.
    const QString unreadable = writeFixture(dir, QStringLiteral("locked.csv"), kHeader + "6000\n");
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Some accounts, such as root, can open the file despite its permissions; the test would then
    // prove nothing.
    if (QFile(unreadable).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_FALSE(schedule.load(unreadable));
}

TEST(EiBiLoad, BuiltInScheduleIsStoredCompressedInKilohertz)
{
    const QString path = EiBiControl::builtInSchedulePath();
    EXPECT_EQ(path, QStringLiteral("://resource/eibi.csv"));
    EXPECT_NE(QResource(path).compressionAlgorithm(), QResource::NoCompression);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> header = file.readLine().trimmed().split(';');
    QStringList labels;
    for (const QByteArray& field : header) {
        const QList<QByteArray> parts = field.split(':');
        // Fatal, because parts.at(1) is read next.
        ASSERT_EQ(parts.size(), 2) << field.toStdString();
        // Receives whether the text after the colon is a number; the number itself is not used.
        bool width = false;
        parts.at(1).toInt(&width);
        EXPECT_TRUE(width) << field.toStdString();
        labels << QString::fromLatin1(parts.at(0));
    }
    EXPECT_EQ(labels, QStringList({"kHz", "Time(UTC)", "Days", "ITU", "Station", "Lng", "Target", "Remarks", "P",
                                   "Start", "Stop"}));

    vtrEiBi schedule;
    ASSERT_TRUE(schedule.load(path));
    EXPECT_GT(schedule.entries().size(), 10);
    const auto at6MHz = std::find_if(schedule.entries().begin(), schedule.entries().end(),
                                     [](const EiBiEntry& e) { return e.frequency == 6e6; });
    EXPECT_NE(at6MHz, schedule.entries().end());
}

TEST(EiBiOnAir, StationsAtChosenInstants)
{
    // Bad start: no time of day, so earlier than all: on from midnight to 11:00. Bad stop: the
    // same, so the broadcast runs across midnight and ends there.
    const vtrEiBi schedule = loaded(kHeader +
                                    "1000;1000-1200;Sa;;Saturday\n"
                                    "2000;2300-0100;;;Every night\n"
                                    "3000;2300-0100;Fr;;Friday night\n"
                                    "4000;0000-2400;;;All day\n"
                                    "5000;1075-1100;;;Bad start\n"
                                    "6000;1000-1075;;;Bad stop\n"
                                    "7000;1200-1300;We-Mo;;Wrapping days\n");
    // A night broadcast belongs to the day it starts: Friday's 2300-0100 is on at Saturday 00:30
    // but not at Friday 00:30. A stop time still counts at its second 0 and is over one second
    // later. The end of the day lies at 23:59:59.059, so 60 ms ends All day while Every night goes
    // on.
    const struct
    {
        const char* name;
        QDateTime now;
        QStringList on;
    } cases[] = {
        {"Saturday morning", utc(3, 11, 0), {"Saturday", "All day", "Bad start", "Bad stop"}},
        {"Friday morning", utc(2, 11, 0), {"All day", "Bad start", "Bad stop"}},
        {"Sunday morning", utc(4, 11, 0), {"All day", "Bad start", "Bad stop"}},
        {"start minute", utc(3, 10, 0), {"Saturday", "All day", "Bad start", "Bad stop"}},
        {"stop minute, second 0", utc(3, 12, 0), {"Saturday", "All day", "Bad stop", "Wrapping days"}},
        {"past the stop minute", utc(3, 12, 0, 1), {"All day", "Bad stop", "Wrapping days"}},
        {"Friday before midnight", utc(2, 23, 30), {"Every night", "Friday night", "All day", "Bad stop"}},
        {"Saturday after midnight", utc(3, 0, 30), {"Every night", "Friday night", "All day", "Bad start"}},
        {"Saturday before midnight", utc(3, 23, 30), {"Every night", "All day", "Bad stop"}},
        {"Friday after midnight", utc(2, 0, 30), {"Every night", "All day", "Bad start"}},
        {"at 01:00 the night ends", utc(3, 1, 0), {"Every night", "Friday night", "All day", "Bad start"}},
        {"after 01:00", utc(3, 1, 0, 1), {"All day", "Bad start"}},
        {"end of the day", utc(4, 23, 59, 59, 59), {"Every night", "All day", "Bad stop"}},
        {"past the end of the day", utc(4, 23, 59, 59, 60), {"Every night", "Bad stop"}},
        {"Tuesday noon: not in We-Mo", utc(6, 12, 30), {"All day", "Bad stop"}},
        {"Sunday noon: in We-Mo", utc(4, 12, 30), {"All day", "Bad stop", "Wrapping days"}},
        {"Monday noon: in We-Mo", utc(5, 12, 30), {"All day", "Bad stop", "Wrapping days"}},
    };
    // Asks twice per instant. Saturday 23:30 UTC is already Sunday 02:30 at three hours' offset,
    // so taking the day or hour without converting to UTC would choose other stations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(schedule.onAir(c.now)), c.on);
        // The same instant in another time zone is the same instant.
        EXPECT_EQ(names(schedule.onAir(c.now.toOffsetFromUtc(3 * 3600))), c.on);
    }
}

// Nearly equal frequencies count as equal: Close Enough lies 4.75e-6 Hz above 9.5 MHz and is
// joined, while Next Door lies 1 Hz above and stays a station of its own.
TEST(EiBiOnAir, EqualFrequenciesBecomeOneStation)
{
    const vtrEiBi schedule = loaded(kHeader +
                                    "9500;1200-1400;;;Sunrise Service\n"
                                    "9500;1200-1300;;;Sunrise Extra\n"
                                    "9500.00000000475;1200-1300;;;Close Enough\n"
                                    "9500.001;1200-1300;;;Next Door\n"
                                    "7300;0000-2400;;;Alone\n");
    QList<Station> on = schedule.onAir(utc(3, 12, 30));
    ASSERT_EQ(on.size(), 3);
    EXPECT_DOUBLE_EQ(on[0].frequency, 7.3e6);
    EXPECT_EQ(on[0].name, QStringLiteral("Alone"));
    // The joined station must carry the lowest of its frequencies; that of Close Enough would
    // already exceed the tolerance of this comparison.
    EXPECT_DOUBLE_EQ(on[1].frequency, 9.5e6);
    // The order of equal frequencies after the sort is not fixed.
    QStringList joined = on[1].name.split(QLatin1Char(';'));
    joined.sort();
    EXPECT_EQ(joined, QStringList({"Close Enough", "Sunrise Extra", "Sunrise Service"}));
    EXPECT_EQ(on[2].name, QStringLiteral("Next Door"));

    // Three broadcasts ended at 13:00, so the joined name shrinks to the one still on until 14:00,
    // without a separator.
    on = schedule.onAir(utc(3, 13, 30));
    ASSERT_EQ(on.size(), 2);
    EXPECT_EQ(on[1].name, QStringLiteral("Sunrise Service"));
}
