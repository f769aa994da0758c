// The spot list: one entry per callsign, the maximum, removal, clearing, lifetime and ageing.
#include "QStringPrinter.h"
#include "SpotServer.h"
#include "SpotSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Mode, colour and comment are fixed, so a case varies just the callsign and, where it matters,
// the frequency.
Spot spot(const QString& call, quint64 hz = 14025000)
{
    return Spot(call, QStringLiteral("LSB"), hz, QColor(1, 2, 3), QStringLiteral("Telnet"));
}

// Returns the callsigns in list order, oldest first. They come out as the list stores them, so
// expected values have to go through padded().
QStringList callsigns()
{
    QStringList out;
    for (const Spot& s : SpotServer::instance().spots())
        out << s.callsign;
    return out;
}

// A Spot stores its callsign with two blanks on either side: "K1" is held as "  K1  ".
QString padded(const QString& call)
{
    return QStringLiteral("  ") + call + QStringLiteral("  ");
}

// Back to the state after construction: empty, 50 at most, ten minutes.
void reset()
{
    // The list is one instance shared by these tests, so a maximum or lifetime left behind would
    // change the next result.
    SpotServer& list = SpotServer::instance();
    list.setMaximumSpots(50);
    // The lifetime is set by emitting the page's signal, in minutes; the list turns 10 into 600
    // ticks.
    emit list.settings()->lifeTimeChanged(10);
    list.clear();
}

// Adds prefix0 up to prefix(count-1), so number 0 is the oldest. A fill beyond the maximum would
// lose the lowest numbers.
void fill(int count, const QString& prefix = QStringLiteral("K"))
{
    for (int i = 0; i < count; ++i)
        SpotServer::instance().add(spot(prefix + QString::number(i)));
}

// A failed ASSERT inside run returns from that lambda alone, so the remaining cases still execute.
struct ListCase
{
    const char* name;
    std::function<void(SpotServer&, QSignalSpy&)> run;
};

} // namespace

TEST(SpotList, KeepsOnePerCallsignWithinItsLimits)
{
    const ListCase cases[] = {
        {"a re-spot moves the callsign to the end with a fresh age and the new frequency",
         [](SpotServer& list, QSignalSpy& changed) {
             list.add(spot("XX1XX", 7010000));
             list.add(spot("YY2YY"));
             list.age();
             // Drops the signals of the setup, leaving those of the re-spot to be counted.
             changed.clear();
             list.add(spot("XX1XX", 14025000));
             // One re-spot of a listed callsign tells twice, unlike lowering the maximum, which
             // tells once however many spots go.
             EXPECT_EQ(changed.count(), 2);
             const auto spots = list.spots();
             ASSERT_EQ(spots.size(), 2u);
             EXPECT_EQ(spots.front().callsign, padded("YY2YY"));
             EXPECT_EQ(spots.back().callsign, padded("XX1XX"));
             EXPECT_EQ(spots.back().frequency, 14025000u);
             EXPECT_EQ(spots.back().age, 0);
             // YY2YY keeps the one tick it got above, which shows that a re-spot resets no age but
             // its own.
             EXPECT_EQ(spots.front().age, 1);
         }},
        {"at the maximum a new callsign drops the oldest, a known one drops nothing",
         [](SpotServer& list, QSignalSpy&) {
             // K0 to K49 fill the list exactly, so NEW1 pushes out K0 and K1 becomes the first.
             // K10 is already listed: it moves to the end and K1 stays.
             fill(50);
             list.add(spot("NEW1"));
             QStringList calls = callsigns();
             EXPECT_EQ(calls.size(), 50);
             EXPECT_EQ(calls.first(), padded("K1"));
             list.add(spot("K10"));
             calls = callsigns();
             EXPECT_EQ(calls.size(), 50);
             EXPECT_EQ(calls.first(), padded("K1"));
             EXPECT_EQ(calls.last(), padded("K10"));
         }},
        {"lowering the maximum keeps the newest and tells once; raising tells nothing",
         [](SpotServer& list, QSignalSpy& changed) {
             // Of K0 to K29 the 20 oldest go, leaving K20 to K29, with a single signal for the
             // whole cut.
             fill(30);
             changed.clear();
             list.setMaximumSpots(10);
             EXPECT_EQ(changed.count(), 1);
             const QStringList calls = callsigns();
             ASSERT_EQ(calls.size(), 10);
             EXPECT_EQ(calls.first(), padded("K20"));
             EXPECT_EQ(calls.last(), padded("K29"));
             list.setMaximumSpots(50);
             EXPECT_EQ(changed.count(), 1);
         }},
        {"removal by callsign ignores case and padding; an unknown one tells nothing",
         [](SpotServer& list, QSignalSpy& changed) {
             list.add(spot("XX1XX"));
             list.add(spot("YY2YY"));
             changed.clear();
             // The argument has one leading blank and lower case, yet must match the stored "
             // XX1XX  ".
             list.remove(QStringLiteral(" xx1xx"));
             EXPECT_EQ(callsigns(), QStringList({padded("YY2YY")}));
             EXPECT_EQ(changed.count(), 1);
             // Both overloads, by text and by Spot, must stay silent when nothing matches.
             list.remove(QStringLiteral("ZZ9ZZ"));
             list.remove(spot("ZZ9ZZ"));
             EXPECT_EQ(changed.count(), 1);
         }},
        {"clearing an empty list still tells", [](SpotServer& list, QSignalSpy& changed) {
             list.clear();
             EXPECT_EQ(changed.count(), 1);
             EXPECT_TRUE(list.spots().empty());
         }},
        {"with ten minutes a spot lives 599 ticks and goes on the 600th",
         [](SpotServer& list, QSignalSpy& changed) {
             list.add(spot("XX1XX"));
             // 599 ticks leave the age one short of the lifetime of 600; the next tick reaches it
             // and the spot goes.
             for (int i = 0; i < 599; ++i)
                 list.age();
             EXPECT_EQ(callsigns().size(), 1);
             EXPECT_EQ(list.spots().front().lifetime, 600);
             changed.clear();
             list.age();
             EXPECT_TRUE(list.spots().empty());
             EXPECT_EQ(changed.count(), 1);
         }},
        {"one minute of lifetime tells at once and ages out spots of 59 ticks at the next",
         [](SpotServer& list, QSignalSpy& changed) {
             // OLD gets 30 + 29 = 59 ticks and YOUNG 29.
             list.add(spot("OLD"));
             for (int i = 0; i < 30; ++i)
                 list.age();
             list.add(spot("YOUNG"));
             for (int i = 0; i < 29; ++i)
                 list.age();
             changed.clear();
             // The new lifetime of 60 reaches spots already listed. Sending the same value again
             // tells nothing.
             emit list.settings()->lifeTimeChanged(1);
             EXPECT_EQ(changed.count(), 1);
             emit list.settings()->lifeTimeChanged(1);
             EXPECT_EQ(changed.count(), 1);
             for (const Spot& s : list.spots())
                 EXPECT_EQ(s.lifetime, 60);
             // OLD reaches 60 and is dropped; YOUNG is at 30 and stays.
             list.age();
             EXPECT_EQ(callsigns(), QStringList({padded("YOUNG")}));
             EXPECT_EQ(changed.count(), 2);
             // New spots take the list's current lifetime, not the 600 a Spot starts with.
             list.add(spot("NEXT"));
             EXPECT_EQ(list.spots().back().lifetime, 60);
         }},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Created after reset(), whose own signals would otherwise be counted.
        QSignalSpy changed(&SpotServer::instance(), &SpotServer::changed);
        c.run(SpotServer::instance(), changed);
    }
    reset();
}

TEST(SpotList, SpotCopiesCarryEveryField)
{
    Spot original(QStringLiteral("XX1XX"), QStringLiteral("CW"), 7010000, QColor(10, 20, 30),
                  QStringLiteral("note"));
    EXPECT_EQ(original.callsign, padded("XX1XX"));
    EXPECT_EQ(original.lifetime, 600);
    // A value other than the starting age, so a copy that forgot the field would show.
    original.age = 300;
    const Spot copy(original);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.callsign, original.callsign);
    EXPECT_EQ(copy.mode, QStringLiteral("CW"));
    EXPECT_EQ(copy.frequency, 7010000u);
    EXPECT_EQ(copy.color, QColor(10, 20, 30));
    EXPECT_EQ(copy.comment, QStringLiteral("note"));
    EXPECT_EQ(copy.age, 300);
    // The elapsed share is age over lifetime, 300 / 600, so this also covers the copied lifetime.
    EXPECT_FLOAT_EQ(copy.elapsed(), 0.5f);
}

TEST(SpotList, MaximumAndLifetimeFollowThePage)
{
    reset();
    SpotSettings* page = SpotServer::instance().settings();
    ASSERT_NE(page, nullptr);
    fill(30);
    // Emitting the page's signal must reach the list directly: 30 spots shrink to 10.
    emit page->maxSpotsChanged(10);
    EXPECT_EQ(SpotServer::instance().spots().size(), 10u);
    reset();
}
