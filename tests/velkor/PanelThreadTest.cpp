/*
 * Tests the panel's thread object without a page around it: how reports become signals, how stop()
 * puts the LEDs out, which listed device is opened and how often a vanished panel is read. Reports
 * are pushed into a script, read on the object's own thread and logged as text there, while the
 * test thread waits for the log. A panel has to be opened before reports are played, and stop()
 * ends the reading thread.
 */
#include "VelkorScript.h"

#include "TestEnv.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace velkortest;

namespace {

// Bits of the key word handed to report(). They lie between the dial pushes, which reach up to bit
// 18, and the dot at bit 21.
constexpr int ptt = 1 << 19;
constexpr int dash = 1 << 20;

// A panel listed by the scripted library, its thread object and every signal it gives, in order.
struct Panel
{
    ScriptedHidApi api;
    // Puts the scripted library in place before velkor is built, so no real device is looked for.
    ScopedHidApi scope{&api};
    std::shared_ptr<HidScript> script;
    Velkor velkor;
    Log log;

    Panel()
    {
        registerTypes();
        script = api.addDevice(Velkor::vendorId, Velkor::productId);
        // Direct: logged on the reading thread, as emitted.
        QObject::connect(&velkor, &Velkor::button, [this](Velkor::Buttons b, bool s) {
            log.add(QString("button %1 %2").arg(int(b)).arg(s));
        });
        QObject::connect(&velkor, &Velkor::dialButton, [this](Velkor::DialButtons b, bool s) {
            log.add(QString("dialButton %1 %2").arg(int(b)).arg(s));
        });
        QObject::connect(&velkor, &Velkor::dial, [this](Velkor::Dials d, int v) {
            log.add(QString("dial %1 %2").arg(int(d)).arg(v));
        });
        QObject::connect(&velkor, &Velkor::ptt, [this](bool s) { log.add(QString("ptt %1").arg(s)); });
        QObject::connect(&velkor, &Velkor::dash, [this](bool s) { log.add(QString("dash %1").arg(s)); });
        QObject::connect(&velkor, &Velkor::dot, [this](bool s) { log.add(QString("dot %1").arg(s)); });
    }

    // Plays the reports, then a marker (dial 3 by 9) that shows they were all read.
    QStringList play(const std::vector<QByteArray>& reports)
    {
        for (const QByteArray& r : reports)
            script->push(r);
        // The marker keeps the keys of the last whole report.
        QByteArray marker = report(0, {0, 0, 0, 9});
        // Bytes 1 to 3 hold the keys. With zeros there, the marker would count as letting go of
        // whatever is held and add releases to the log. Reads of another length are skipped, as
        // the thread ignores them too.
        for (const QByteArray& r : reports)
            if (r.size() == Velkor::reportSize)
                marker.replace(1, 3, r.mid(1, 3));
        script->push(marker);
        // The marker's line comes last, so once it is in the log the reports before it have been
        // decoded. A case must not end in "dial 3 9" itself, or the wait could end too early.
        EXPECT_TRUE(vtr::test::waitFor([this] {
            std::lock_guard<std::mutex> lock(log.mutex);
            return !log.lines.isEmpty() && log.lines.last() == "dial 3 9";
        }));
        QStringList lines = log.take();
        lines.removeLast();
        return lines;
    }
};

struct DecodeCase
{
    const char* name;
    std::vector<QByteArray> reports;
    QStringList expected;
};

} // namespace

TEST(VelkorThread, DecodesReports)
{
    // Keys are reported when they change, dials whenever their byte is not zero, so a repeated
    // report gives "dial 0 1" twice but "button 2 1" once. Dial bytes are signed: 0xFE is -2.
    // Within a report the keys come first, in bit order, and then the dials. In the release case
    // bit 21 is still set in the second report, so the dot stays silent while 14 and 18 are
    // released.
    const std::vector<DecodeCase> cases{
        {"key 3 and dial 1 at 0xFE", {report(1 << 3, {0, 0xFE})}, {"button 3 1", "dial 1 -2"}},
        {"dial 0 push is 15", {report(1 << 15)}, {"dialButton 15 1"}},
        {"same report twice", {report(1 << 2, {1}), report(1 << 2, {1})},
         {"button 2 1", "dial 0 1", "dial 0 1"}},
        {"bits 22 and 23 are silent", {report(3 << 22)}, {}},
        {"held keys on the first report", {report(1 | ptt | dash)},
         {"button 0 1", "ptt 1", "dash 1"}},
        {"release and the rest of the bits",
         {report(1 << 14 | 1 << 18 | 1 << 21, {-128, 127}), report(1 << 21)},
         {"button 14 1", "dialButton 18 1", "dot 1", "dial 0 -128", "dial 1 127", "button 14 0",
          "dialButton 18 0"}},
        {"short reads are ignored", {report(1 << 4, {1}).left(16), QByteArray()}, {}},
    };
    for (const DecodeCase& c : cases) {
        // A new panel for each case starts with no keys held, so nothing carries over from the
        // case before.
        Panel p;
        ASSERT_TRUE(p.velkor.open()) << c.name;
        EXPECT_EQ(p.play(c.reports), c.expected) << c.name;
        EXPECT_EQ(p.velkor.stop(), 0);
    }
}

TEST(VelkorThread, StopTurnsTheLedsOffOneByOne)
{
    Panel p;
    // Closed: nothing changes, nothing is sent.
    EXPECT_EQ(p.velkor.stop(), 2);
    p.velkor.setLed(Velkor::LedKey, true);
    // A closed panel does not remember the request, so the LED will not light at the next opening.
    EXPECT_EQ(p.velkor.leds(), 0);

    ASSERT_TRUE(p.velkor.open());
    EXPECT_FALSE(p.velkor.open()); // open already
    // Bits 0 to 4 are added one after the other, so the reports grow to 0x1F.
    for (int bit = 0; bit < 5; ++bit)
        p.velkor.setLed(bit, true);
    ASSERT_TRUE(p.script->waitUntil([&] { return p.script->written.size() == 5; }));
    EXPECT_EQ(p.script->writes().last(), led(0x1F));
    p.script->clearWrites();

    EXPECT_EQ(p.velkor.stop(), 0);
    // The LEDs go out in a fixed order that is not the bit order: 0x01, 0x04, 0x02, 0x08 and 0x10
    // are taken from 0x1F in turn.
    EXPECT_EQ(p.script->writes(),
              QVector<QByteArray>({led(0x1E), led(0x1A), led(0x18), led(0x10), led(0x00)}));
    EXPECT_FALSE(p.script->isOpen());
    // 0 means that an open panel was stopped, 2 that there was none to stop.
    EXPECT_EQ(p.velkor.stop(), 2);
    p.script->clearWrites();
    p.velkor.setLed(Velkor::LedTx, true);
    EXPECT_EQ(p.velkor.leds(), 0);
    EXPECT_TRUE(p.script->writes().isEmpty());
}

TEST(VelkorThread, OpensThePanelAtItsIndex)
{
    Panel p;
    auto second = p.api.addDevice(Velkor::vendorId, Velkor::productId);
    p.api.addDevice(0x1FC9, 0x0004); // the other kind of panel is not listed

    // The index counts matching panels from 0, so 1 is the second of them.
    p.velkor.setIndex(1);
    ASSERT_TRUE(p.velkor.open());
    ASSERT_EQ(p.api.opens.size(), 1);
    EXPECT_EQ(p.api.opens[0].path, QStringLiteral("/dev/hidraw1"));
    EXPECT_EQ(p.velkor.count(), 2);
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(p.script->isOpen());
    p.velkor.stop();

    p.velkor.setIndex(2); // no entry there
    EXPECT_FALSE(p.velkor.open());
    // The count is unchanged: with no entry at index 2, no device is opened in its stead.
    EXPECT_EQ(p.api.opens.size(), 1);
}

TEST(VelkorThread, PulledPanelIsReadOncePerPeriod)
{
    Panel p;
    ASSERT_TRUE(p.velkor.open());
    p.script->remove();
    const int before = p.script->readCount();
    QElapsedTimer clock;
    clock.start();
    // The reads of a pulled panel fail at once; without a pause this would be many thousands.
    QThread::msleep(100);
    const int reads = p.script->readCount() - before;
    // Taken after the reads are counted, so a slow machine widens the limit below along with the
    // number of reads.
    const qint64 elapsed = clock.elapsed();
    // The division rounds down and the measured time may begin and end inside a period, so two
    // reads more are allowed.
    EXPECT_LE(reads, elapsed / Velkor::readTimeoutMs + 2);
    EXPECT_GE(reads, 1);
    QElapsedTimer stopping;
    stopping.start();
    // The thread of a pulled panel is still running, so stop() has something to end and returns 0.
    EXPECT_EQ(p.velkor.stop(), 0);
    EXPECT_LT(stopping.elapsed(), 10000);
}
