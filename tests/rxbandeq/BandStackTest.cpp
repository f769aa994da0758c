/*
 * Tests the band stack, which keeps three remembered settings per band, steps through them and
 * announces the result by signals, and its storage in a QSettings file. The behaviour tests
 * usually start from fill(), which builds four bands, then drive the stack through onBandChanged,
 * onSwitchStack or selectBand and compare the signals collected by Announcements. Entry indices
 * run from 0 to 2, while the announced numbers run from 1 to 3. The settings tests use real INI
 * files; a QSettings object is destroyed before its file is read back, since it writes pending
 * changes then.
 */
#include "BandStack.h"
#include "IniText.h"
#include "Printers.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Band = DeviceFunctionsAbstract::AmatureBand;

// The position in this list is the band number in the tests that call fill(): 20M is 2 and GEN is
// 3. Each band has a lower and an upper limit; GEN's range of 0 to 1000000000 overlaps the others,
// so a band is picked by index or name, not by frequency.
QList<Band> bandList()
{
    return {{1810000, 2000000, "160M"}, {3500000, 3800000, "80M"}, {14000000, 14350000, "20M"},
            {0, 1000000000, "GEN"}};
}

// The zoom defaults of 0 and 1 match what init, resetBand and setEntry leave in a fresh entry, so
// an expected value that names no zoom stands for an entry whose zoom was never set.
BandStackParam param(double center, double filter, int modulation, double zoomPos = 0, double zoomScale = 1)
{
    BandStackParam p;
    p.centerFreq = center;
    p.filterFreq = filter;
    p.modulation = modulation;
    p.zoomPos = zoomPos;
    p.zoomScale = zoomScale;
    return p;
}

// Comparing text gives readable failures and a small tolerance: frequencies and zoom position are
// rounded to one decimal, so finer differences do not show. param(14074000, 1500, 1) becomes
// "{14074000.0 1500.0 1 0.0 1}".
std::string show(const BandStackParam& p)
{
    return QStringLiteral("{%1 %2 %3 %4 %5}")
        .arg(p.centerFreq, 0, 'f', 1)
        .arg(p.filterFreq, 0, 'f', 1)
        .arg(p.modulation)
        .arg(p.zoomPos, 0, 'f', 1)
        .arg(p.zoomScale)
        .toStdString();
}

std::vector<std::string> show(const QList<BandStackParam>& entries)
{
    std::vector<std::string> out;
    for (const BandStackParam& p : entries)
        out.push_back(show(p));
    return out;
}

// Every announcement of the stack, in order: "state <centre>" and "id <n>".
struct Announcements
{
    // The lambdas hold this object's address and are connected without a context object, so Qt
    // does not disconnect them when it is destroyed. It must stay where it is, and the stack must
    // not signal after it has gone.
    explicit Announcements(BandStack& stack)
    {
        QObject::connect(&stack, &BandStack::state, [this](BandStackParam p) {
            lines.push_back("state " + std::to_string(qint64(p.centerFreq)));
        });
        QObject::connect(&stack, &BandStack::currentId, [this](int id) { lines.push_back("id " + std::to_string(id)); });
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// The stack of a receiver window after its per-band defaults; 20M has three distinct entries.
void fill(BandStack& stack)
{
    // The order matters: init leaves blank entries, resetBand writes its default into all three
    // entries of a band, and setEntry then replaces single ones. Calling resetBand last would wipe
    // out the three distinct 20M entries.
    stack.init(bandList());
    stack.resetBand("160M", 1840000, 0, 0);
    stack.resetBand("80M", 3650000, 0, 0);
    stack.resetBand("20M", 14175000, 0, 1);
    stack.resetBand("GEN", 1500000, 0, 2);
    stack.setEntry(0, "20M", 14074000, 1500, 1);
    stack.setEntry(1, "20M", 14200000, -2000, 1);
    stack.setEntry(2, "20M", 14300000, 0, 2);
}

using Strings = std::vector<std::string>;

} // namespace

TEST(BandStack, PressingTheCurrentBandStepsThroughItsThreeEntries)
{
    BandStack stack;
    fill(stack);
    Announcements heard(stack);
    stack.onBandChanged(2);
    EXPECT_EQ(heard.take(), (Strings{"id 1"}));
    for (int i = 0; i < 3; ++i)
        stack.onSwitchStack();
    // Each press announces the new entry's state before its number, and the third press wraps from
    // entry 2 back to entry 0.
    EXPECT_EQ(heard.take(), (Strings{"state 14200000", "id 2", "state 14300000", "id 3", "state 14074000", "id 1"}));
    EXPECT_EQ(stack.item(2)->current(), 0);
    // The meta type travels through a queued connection.
    EXPECT_EQ(QMetaType::type("BandStackParam"), qMetaTypeId<BandStackParam>());
    // A queued slot runs once the event loop gets control, hence the wait for a non-zero centre.
    // The step goes from entry 0 to entry 1, whose centre is 14200000.
    BandStackParam received;
    QObject::connect(&stack, &BandStack::state, &stack, [&received](BandStackParam p) { received = p; },
                     Qt::QueuedConnection);
    stack.onSwitchStack();
    ASSERT_TRUE(vtr::test::waitFor([&] { return received.centerFreq != 0; }));
    EXPECT_EQ(show(received), show(param(14200000, -2000, 1)));
}

TEST(BandStack, SelectBandStepsTheCurrentBandAndOnlyAnnouncesAnotherOnesNumber)
{
    BandStack stack;
    fill(stack);
    stack.onBandChanged(2);
    stack.onSwitchStack();
    stack.onSwitchStack(); // 20M at entry 2
    stack.onBandChanged(0);
    Announcements heard(stack);

    struct Row
    {
        int band;
        Strings heard;
        int currentBand;
    };
    // The rows run in order on one stack and build on each other: the second makes 20M current
    // without stepping it, so the last finds it current and steps it from entry 2 round to entry
    // 0. The first announces an unchanged centre because the three 160M entries are equal.
    const Row rows[] = {
        {0, {"state 1840000", "id 2"}, 0}, // the current band: its next entry
        {2, {"id 3"}, 2},                  // another band: its stored entry number, no state
        {-1, {}, 2},
        {4, {}, 2}, // the item count
        {2, {"state 14074000", "id 1"}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.band);
        stack.selectBand(row.band);
        EXPECT_EQ(heard.take(), row.heard);
        EXPECT_EQ(stack.currentBand(), row.currentBand);
    }

    // onBandChanged never advances: it only makes the band current.
    stack.onBandChanged(2);
    EXPECT_EQ(heard.take(), (Strings{"id 1"}));
    stack.onBandChanged(1);
    EXPECT_EQ(heard.take(), (Strings{"id 1"}));
    EXPECT_EQ(stack.currentBand(), 1);
    // An index beyond the bands is left alone.
    stack.onBandChanged(7);
    stack.onBandChanged(-1);
    EXPECT_EQ(heard.take(), Strings{});
    EXPECT_EQ(stack.currentBand(), 1);
}

TEST(BandStack, InitKeepsTheCurrentBandAndStartsEveryBandAfresh)
{
    BandStack stack;
    fill(stack);
    stack.onBandChanged(2);
    // Moves 20M off entry 0, so that the reset to 0 below can be seen.
    stack.onSwitchStack();
    stack.init(bandList());
    EXPECT_EQ(stack.currentBand(), 2);
    ASSERT_EQ(stack.count(), 4);
    for (int band = 0; band < stack.count(); ++band) {
        SCOPED_TRACE(band);
        EXPECT_EQ(stack.item(band)->current(), 0);
        EXPECT_EQ(show(stack.item(band)->entries()), Strings(3, show(param(0, 0, 0))));
    }
    EXPECT_EQ(stack.item(3)->name(), QStringLiteral("GEN"));
    EXPECT_EQ(stack.item(3)->upper(), 1000000000u);

    // The fresh items are connected; the old ones are gone.
    Announcements heard(stack);
    stack.onSwitchStack();
    EXPECT_EQ(heard.take(), (Strings{"state 0", "id 2"}));
}

TEST(BandStack, DefaultsAndEntriesByName)
{
    BandStack stack;
    fill(stack);
    stack.onBandChanged(2);
    stack.onSwitchStack(); // 20M at entry 1

    // resetBand fills all three entries with the default and keeps the current entry.
    stack.resetBand("20M", 14100000, 700, 3);
    EXPECT_EQ(show(stack.item(2)->entries()), Strings(3, show(param(14100000, 700, 3))));
    EXPECT_EQ(show(stack.item(2)->bandDefault()), show(param(14100000, 700, 3)));
    EXPECT_EQ(stack.item(2)->current(), 1);
    stack.setEntry(2, "20M", 14250000, 0, 4);
    const Strings before = show(stack.item(2)->entries());
    EXPECT_EQ(before.back(), show(param(14250000, 0, 4)));

    // Unknown names and entry indices outside 0 ... 2 change nothing.
    stack.resetBand("20m", 1, 1, 1);
    // The value 1 marks these calls, since no band here holds a centre of 1; the loop below looks
    // for it in each entry.
    stack.resetBand("6M", 1, 1, 1);
    stack.setEntry(0, "6M", 1, 1, 1);
    stack.setEntry(3, "20M", 1, 1, 1);
    stack.setEntry(-1, "20M", 1, 1, 1);
    for (int band = 0; band < stack.count(); ++band)
        for (const BandStackParam& p : stack.item(band)->entries())
            EXPECT_NE(p.centerFreq, 1.0);
    EXPECT_EQ(show(stack.item(2)->entries()), before);
}

// Lookups that miss answer with a fixed value: stackId gives 1, as for a band at its first entry,
// indexOf gives -1 and item gives a null pointer, which a caller has to test for.
TEST(BandStack, LookupsOutsideTheList)
{
    BandStack stack;
    fill(stack);
    stack.onBandChanged(2);
    stack.onSwitchStack();
    stack.onSwitchStack();
    EXPECT_EQ(stack.stackId(2), 3);
    EXPECT_EQ(stack.currentPosition(2), 3);
    EXPECT_EQ(stack.stackId(0), 1);
    EXPECT_EQ(stack.stackId(-1), 1);
    EXPECT_EQ(stack.stackId(4), 1);
    EXPECT_EQ(stack.indexOf("20M"), 2);
    EXPECT_EQ(stack.indexOf("GEN"), 3);
    EXPECT_EQ(stack.indexOf("20m"), -1);
    EXPECT_EQ(stack.indexOf(""), -1);
    EXPECT_EQ(stack.item(4), nullptr);
    EXPECT_EQ(stack.item(-1), nullptr);
}

TEST(BandStack, AnEmptyStackDoesNothing)
{
    // A stack can be empty in two ways: never initialised, or initialised with an empty list after
    // it had bands. The second shows that init drops the old ones.
    for (bool initialised : {false, true}) {
        SCOPED_TRACE(initialised);
        BandStack stack;
        if (initialised) {
            fill(stack);
            stack.init({});
        }
        Announcements heard(stack);
        stack.onSwitchStack();
        stack.onBandChanged(0);
        stack.selectBand(0);
        stack.resetBand("20M", 1, 1, 1);
        stack.setEntry(0, "20M", 1, 1, 1);
        EXPECT_EQ(heard.take(), Strings{});
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(stack.currentBand(), 0);
        EXPECT_EQ(stack.stackId(0), 1);
        EXPECT_EQ(stack.indexOf("GEN"), -1);

        const QString file = ini::freshFile(QStringLiteral("empty-stack"));
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.beginGroup("Receiver0");
            stack.writeSettings(&settings);
            stack.readSettings(&settings);
            settings.endGroup();
        }
        EXPECT_TRUE(ini::read(file).isEmpty());
    }
}

TEST(BandStackParam, EqualityWithinATenToTheTwelfthPart)
{
    // The smallest positive double: next to 0 no relative tolerance reaches it, so the comparison
    // has to call even this difference unequal.
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Row
    {
        const char* what;
        BandStackParam a, b;
        bool equal;
    };
    // The tolerance is relative to the values, not absolute. At 14074000 a part in 10^12 is about
    // 0.000014: a difference of 0.0000014 passes and one of 0.00014 does not. Against 0 nothing
    // but 0 is equal, since the allowed difference shrinks to nothing.
    const Row rows[] = {
        {"identical", param(14074000, 1500, 1, 20, 2), param(14074000, 1500, 1, 20, 2), true},
        {"zeros", param(0, 0, 0, 0, 1), param(0, 0, 0, 0, 1), true},
        {"centre 1e-13 apart", param(14074000, 0, 1), param(14074000 * (1 + 1e-13), 0, 1), true},
        {"zoom factor 1e-13 apart", param(1, 0, 1, 0, 3), param(1, 0, 1, 0, 3 * (1 + 1e-13)), true},
        {"centre 1e-11 apart", param(14074000, 0, 1), param(14074000 * (1 + 1e-11), 0, 1), false},
        {"offset 0 against 1e-300", param(1, 0, 1), param(1, 1e-300, 1), false},
        {"zoom position 0 against the smallest double", param(1, 0, 1, 0), param(1, 0, 1, tiny), false},
        {"another modulation", param(14074000, 0, 1), param(14074000, 0, 2), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
        EXPECT_EQ(row.a != row.b, !row.equal);
    }
}

// The written file against the key table: one group per band, integers truncated toward zero,
// the zoom factor as a double.
TEST(BandStackSettings, WrittenKeys)
{
    BandStack stack;
    stack.init({{14000000, 14350000, "20M"}, {0, 1000000000, "GEN"}});
    stack.resetBand("20M", 14175000, 0, 1);
    stack.resetBand("GEN", 1500000, 0, 2);
    stack.onBandChanged(0);
    stack.onSwitchStack();
    // What the window's capture writes into the current entry.
    stack.item(0)->entries()[1] = param(14074000.7, -1500.9, 2, 123.6, 2.5);
    // Values beyond the 64-bit range saturate; one that is no number is written as 0.
    stack.item(1)->entries()[2] = param(1e30, -1e30, 2, std::nan(""), 1);

    const QString file = ini::freshFile(QStringLiteral("stack-written"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("Receiver0");
        stack.writeSettings(&settings);
        settings.endGroup();
    }
    QMap<QString, QString> expected;
    auto band = [&expected](const QString& name, int current, const QList<QStringList>& entries) {
        const QString group = QStringLiteral("Receiver0/stack_%1\\").arg(name);
        expected.insert(group + "current", QString::number(current));
        for (int i = 0; i < entries.size(); ++i) {
            const QStringList& e = entries[i];
            expected.insert(group + "centerFreq_" + QString::number(i), e[0]);
            expected.insert(group + "filterFreq_" + QString::number(i), e[1]);
            expected.insert(group + "modulation_" + QString::number(i), e[2]);
            expected.insert(group + "zoomPos_" + QString::number(i), e[3]);
            expected.insert(group + "zoomScale_" + QString::number(i), e[4]);
        }
    };
    // Truncation goes toward zero for both signs: 14074000.7 becomes 14074000, -1500.9 becomes
    // -1500 and 123.6 becomes 123, while the zoom factor 2.5 keeps its fraction.
    band("20M", 1,
         {{"14175000", "0", "1", "0", "1"}, {"14074000", "-1500", "2", "123", "2.5"}, {"14175000", "0", "1", "0", "1"}});
    const QStringList general{"1500000", "0", "2", "0", "1"};
    band("GEN", 0, {general, general, {"9223372036854775807", "-9223372036854775808", "2", "0", "1"}});
    EXPECT_EQ(ini::read(file), expected);
}

namespace {

struct ReadCase
{
    const char* what;
    QByteArray keys; // the 20M group's lines
    int current;
    Strings entries;
};

// What a refused entry falls back to. Its centre lies inside the band and differs from the centres
// in the files, so a fallback can be told from a value that was read.
const BandStackParam kDefault = param(14175000, 0, 1);

// Valid keys for entries 0 and 2 and current 2; entry 1's lines come from each case.
QByteArray validEntries()
{
    // The first line is exactly 10 bytes long, newline included, and some cases cut it off with
    // mid(10); a change to its length has to be matched there. Some values test what must be
    // accepted: both band edges, and modulation 10, one below the refused 11.
    return "current=2\n"
           "centerFreq_0=14000000\nfilterFreq_0=-2500\nmodulation_0=3\nzoomPos_0=-40\nzoomScale_0=4.5\n"
           "centerFreq_2=14350000\nfilterFreq_2=0\nmodulation_2=10\nzoomPos_2=7\nzoomScale_2=32\n";
}

QByteArray entry1(const QByteArray& center, const QByteArray& filter, const QByteArray& modulation,
                  const QByteArray& zoomPos, const QByteArray& zoomScale)
{
    return "centerFreq_1=" + center + "\nfilterFreq_1=" + filter + "\nmodulation_1=" + modulation
         + "\nzoomPos_1=" + zoomPos + "\nzoomScale_1=" + zoomScale + "\n";
}

Strings readEntries(const BandStackParam& one)
{
    return {show(param(14000000, -2500, 3, -40, 4.5)), show(one), show(param(14350000, 0, 10, 7, 32))};
}

} // namespace

TEST(BandStackSettings, MalformedValuesFallBackAsTheKeyTableSays)
{
    const Strings untouched(3, show(kDefault));
    // Bad values reach differently far. A missing or invalid current rejects the whole band, valid
    // entries included. A bad centre or modulation rejects its entry, which then holds the band
    // default. A bad offset or zoom position becomes 0 and a bad zoom factor 1, with the rest of
    // the entry kept. The centre limits are inclusive: 13999999 and 14350001 are refused, while
    // entries 0 and 2 sit on the edges.
    const ReadCase cases[] = {
        {"all valid", validEntries() + entry1("14074000", "1500", "1", "12", "2"), 2,
         readEntries(param(14074000, 1500, 1, 12, 2))},
        {"current 3", "current=3\n" + validEntries().mid(10) + entry1("14074000", "1500", "1", "0", "2"), 0,
         untouched},
        {"current abc", "current=abc\n" + validEntries().mid(10) + entry1("14074000", "1500", "1", "0", "2"), 0,
         untouched},
        {"current missing", validEntries().mid(10), 0, untouched},
        {"entry 1 centre below the band", validEntries() + entry1("13999999", "1500", "1", "0", "2"), 2,
         readEntries(kDefault)},
        {"entry 1 centre above the band", validEntries() + entry1("14350001", "1500", "1", "0", "2"), 2,
         readEntries(kDefault)},
        {"entry 1 centre negative", validEntries() + entry1("-1", "1500", "1", "0", "2"), 2, readEntries(kDefault)},
        {"entry 1 centre not a number", validEntries() + entry1("x", "1500", "1", "0", "2"), 2,
         readEntries(kDefault)},
        {"entry 1 modulation 11", validEntries() + entry1("14074000", "1500", "11", "0", "2"), 2,
         readEntries(kDefault)},
        {"entry 1 modulation -1", validEntries() + entry1("14074000", "1500", "-1", "0", "2"), 2,
         readEntries(kDefault)},
        {"entry 1 modulation missing", validEntries() + "centerFreq_1=14074000\n", 2, readEntries(kDefault)},
        {"zoom factor 0.5", validEntries() + entry1("14074000", "1500", "1", "0", "0.5"), 2,
         readEntries(param(14074000, 1500, 1, 0, 1))},
        {"zoom factor 40", validEntries() + entry1("14074000", "1500", "1", "0", "40"), 2,
         readEntries(param(14074000, 1500, 1, 0, 1))},
        {"zoom factor x", validEntries() + entry1("14074000", "1500", "1", "0", "x"), 2,
         readEntries(param(14074000, 1500, 1, 0, 1))},
        {"zoom factor nan", validEntries() + entry1("14074000", "1500", "1", "0", "nan"), 2,
         readEntries(param(14074000, 1500, 1, 0, 1))},
        {"offset and zoom position x", validEntries() + entry1("14074000", "x", "1", "x", "3"), 2,
         readEntries(param(14074000, 0, 1, 0, 3))},
        {"only a centre and a modulation", validEntries() + "centerFreq_1=14074000\nmodulation_1=5\n", 2,
         readEntries(param(14074000, 0, 5, 0, 1))},
    };
    int n = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        BandStack stack;
        stack.init({{14000000, 14350000, "20M"}, {0, 1000000000, "GEN"}});
        stack.resetBand("20M", kDefault.centerFreq, kDefault.filterFreq, kDefault.modulation);
        // Each case from its own file: Qt's settings cache may answer from memory otherwise.
        const QString file = ini::freshFile(QStringLiteral("stack-read-%1").arg(n++));
        QByteArray text = "[Receiver0]\n";
        // The split leaves an empty piece after the last newline, which must not become a key of
        // its own.
        for (const QByteArray& line : c.keys.split('\n'))
            if (!line.isEmpty())
                text += "stack_20M\\" + line + "\n";
        ini::write(file, text);
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("Receiver0");
        stack.readSettings(&settings);
        settings.endGroup();
        EXPECT_EQ(stack.item(0)->current(), c.current);
        EXPECT_EQ(show(stack.item(0)->entries()), c.entries);
        EXPECT_EQ(show(stack.item(1)->entries()), Strings(3, show(param(0, 0, 0))));
    }
}

TEST(BandStackSettings, GroupsOfUnknownBandsAreIgnoredAndOnlyTheOpenGroupIsRead)
{
    const QString file = ini::freshFile(QStringLiteral("stack-unknown"));
    // GEN appears under both receivers with different entries and numbers, so a read from the
    // wrong group would show as current 2.
    ini::write(file, "[Receiver0]\n"
                     "stack_6M\\current=1\nstack_6M\\centerFreq_0=50100000\nstack_6M\\modulation_0=1\n"
                     "stack_GEN\\current=1\nstack_GEN\\centerFreq_1=7000000\nstack_GEN\\modulation_1=4\n"
                     "[Receiver1]\n"
                     "stack_GEN\\current=2\nstack_GEN\\centerFreq_2=9000000\nstack_GEN\\modulation_2=4\n");
    BandStack stack;
    stack.init({{14000000, 14350000, "20M"}, {0, 1000000000, "GEN"}});
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("Receiver0");
    stack.readSettings(&settings);
    settings.endGroup();
    EXPECT_EQ(stack.item(0)->current(), 0);
    EXPECT_EQ(show(stack.item(0)->entries()), Strings(3, show(param(0, 0, 0))));
    EXPECT_EQ(stack.item(1)->current(), 1);
    // Entry 1 has just a centre and a modulation; its missing offset and zoom position become 0
    // and its zoom factor 1. The entries without keys fall back to GEN's default, which was never
    // set and is blank.
    EXPECT_EQ(show(stack.item(1)->entries()),
              (Strings{show(param(0, 0, 0)), show(param(7000000, 0, 4)), show(param(0, 0, 0))}));
    EXPECT_EQ(stack.indexOf("6M"), -1);
}

TEST(BandStackSettings, RoundTripThroughAFile)
{
    BandStack written;
    fill(written);
    written.onBandChanged(2);
    written.onSwitchStack();
    // Zoom values other than 0 and 1 make sure the zoom keys are carried over, not just defaulted.
    written.item(2)->entries()[1] = param(14200000, -2000, 1, 5000, 8);
    const QString file = ini::freshFile(QStringLiteral("stack-round-trip"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("Receiver0");
        written.writeSettings(&settings);
    }
    BandStack read;
    fill(read);
    // Overwrites the three 20M entries that fill() had set, so the comparison can succeed for 20M
    // just by what the file supplies.
    read.resetBand("20M", 14175000, 0, 1);
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("Receiver0");
    read.readSettings(&settings);
    for (int band = 0; band < read.count(); ++band) {
        SCOPED_TRACE(band);
        EXPECT_EQ(read.item(band)->current(), written.item(band)->current());
        EXPECT_EQ(show(read.item(band)->entries()), show(written.item(band)->entries()));
    }
}
