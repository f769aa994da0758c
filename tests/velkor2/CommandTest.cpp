/*
 * Checks the traffic with the panel byte by byte: what open, close and each setter send, how a
 * command's query gets its answer, and which signals and log lines incoming reports cause. The
 * record helpers build the expected bytes, with the panel's default settings as default arguments,
 * so a test names only the fields it changed. Incoming reports are handled on another thread;
 * tests push them, wait with readerPassed() or waitUntil(), and only then compare what was
 * collected under a mutex.
 */
#include "Commands.h"
#include "Link.h"
#include "Velkor2.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QElapsedTimer>
#include <QStringList>

#include <chrono>
#include <mutex>

using namespace velkor2test;

namespace {

// The records as the panel expects them by default, built field by field.
QByteArray codecRecord() { return u32(64000) + u16(160) + zeros(2); }
// Two bytes, six 16-bit values and two more bytes, 16 in all. The "cw" case below differs in the
// first two bytes, the last 16-bit value and the byte after it.
QByteArray cwRecord()
{
    return u8(30) + u8(80) + u16(100) + u16(300) + u16(100) + u16(7) + u16(700) + u16(20) + u8(0)
        + u8(0);
}
// The switch takes one byte and three zero bytes fill it up to four, giving 16 bytes here. The
// gate, compressor and AGC records end the same way.
QByteArray lowpassRecord(float hz = 3000.0f, bool on = false)
{
    return f32(hz) + f32(0.8f) + u32(0) + u8(on) + zeros(3);
}
QByteArray noiseGateRecord(float threshold = -42.0f, bool on = false)
{
    return f32(30.0f) + f32(5.0f) + f32(3.0f) + f32(threshold) + u8(on) + zeros(3);
}
QByteArray compressorRecord(float ratio = 2.5f, float threshold = -12.0f, bool on = false)
{
    return f32(0.1f) + f32(38.0f) + f32(ratio) + f32(threshold) + u8(on) + zeros(3);
}
QByteArray agcRecord(float gain = 0.0f, bool on = false)
{
    return f32(0.3f) + f32(50.0f) + f32(1.0f) + f32(-3.0f) + f32(-20.0f) + f32(gain) + u8(on)
        + zeros(3);
}

// Nine reports whose order is part of the check: report 10 with 0, the six settings records,
// report 10 with 1, and last the LED report with all bits off.
QVector<QByteArray> openingWrites(const QByteArray& agc = agcRecord())
{
    return {outReport(10, u8(0)),           outReport(13, codecRecord()),
            outReport(18, cwRecord()),      outReport(23, lowpassRecord()),
            outReport(22, noiseGateRecord()), outReport(24, compressorRecord()),
            outReport(25, agc),             outReport(10, u8(1)),
            outReport(12, u8(0))};
}

// Collects what the default logger writes.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    QStringList lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return m_lines;
    }

protected:
    // The spdlog base class calls this with mutex_ already held, so it must not lock again;
    // lines() is called from outside and has to.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // The payload is the bare message, without the logger's time and level prefix. It need not
        // end in a zero byte, hence the explicit length.
        m_lines.append(QString::fromUtf8(msg.payload.data(), int(msg.payload.size())));
    }
    void flush_() override {}

private:
    QStringList m_lines;
};

// Attaches a sink to the default logger for as long as the object lives. Without the removal in
// the destructor, the logger would keep feeding the sink during later tests.
class LogCapture
{
public:
    LogCapture() { spdlog::default_logger()->sinks().push_back(sink); }
    ~LogCapture()
    {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    // Member initializers run before the constructor body, so the sink exists when it is added to
    // the logger.
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
};

} // namespace

using PanelTraffic = PanelTest;

TEST_F(PanelTraffic, OpenSendsEveryRecordAndCloseSilencesThePanel)
{
    ASSERT_TRUE(velkor->open(path()));
    EXPECT_TRUE(velkor->isOpen());
    EXPECT_EQ(panel->writes(), openingWrites());

    EXPECT_FALSE(velkor->open(path())); // open already
    // Still the nine reports of the first open; the refused one wrote nothing.
    EXPECT_EQ(panel->writes().size(), 9);

    panel->clearWrites();
    velkor->setLed(Velkor2::LedTransmit, true);
    velkor->close();
    EXPECT_FALSE(velkor->isOpen());
    EXPECT_FALSE(panel->isOpen());
    // The first report comes from setLed(). The other two are from close(), which turns the LEDs
    // off before it sends report 10 with 0.
    EXPECT_EQ(panel->writes(), (QVector<QByteArray>{outReport(12, u8(0x02)), outReport(12, u8(0)),
                                                    outReport(10, u8(0))}));
}

TEST_F(PanelTraffic, SettingsWhileClosedAreHeldForTheNextOpen)
{
    // With the panel closed, setters of record settings only change the held record, which goes
    // out once, complete, at the next open.
    velkor->setAgcGain(-6);
    velkor->setAgcEnabled(true);
    velkor->setMonitor(true); // not a held record: gone
    EXPECT_TRUE(panel->writes().isEmpty());
    ASSERT_TRUE(velkor->open(path()));
    EXPECT_EQ(panel->writes(), openingWrites(agcRecord(-6.0f, true)));

    // Closing keeps the records; the LED bits start from 0 at every open.
    velkor->setLed(Velkor2::LedEncoder, true);
    velkor->close();
    panel->clearWrites();
    ASSERT_TRUE(velkor->open(path()));
    EXPECT_EQ(panel->writes(), openingWrites(agcRecord(-6.0f, true)));
}

// The cases share one open panel and build on each other, so their order matters. "lpf on", for
// instance, expects the 2400 Hz set by the case before it, since a setter sends the whole current
// record and not just the changed field.
TEST_F(PanelTraffic, EachSetterSendsItsWholeRecord)
{
    openQuietly();
    Velkor2::CwCoreParams cw;
    cw.speed = 25;
    cw.monitorVolume = 127;
    cw.mode = 0;
    cw.reversePaddle = 1;

    struct Case
    {
        const char* name;
        std::function<void()> call;
        QByteArray expected;
    };
    // The LED cases show bits being gathered: 0x01, then 0x01 | 0x10 = 0x11, then 0x10 once the
    // first is cleared. Volume is limited to 0..1 and scaled by 255 with the fraction cut off: 0.5
    // gives 127.5 and so 127, 1.7 gives 255 and -0.2 gives 0.
    const Case cases[] = {
        {"led vfo b", [&] { velkor->setLed(Velkor2::LedVfoB, true); }, outReport(12, u8(0x01))},
        {"led encoder", [&] { velkor->setLed(Velkor2::LedEncoder, true); }, outReport(12, u8(0x11))},
        {"led vfo b off", [&] { velkor->setLed(Velkor2::LedVfoB, false); }, outReport(12, u8(0x10))},
        {"monitor", [&] { velkor->setMonitor(true); }, outReport(20, u8(1))},
        {"volume half", [&] { velkor->setMonitorVolume(0.5); }, outReport(21, u8(127))},
        {"volume over", [&] { velkor->setMonitorVolume(1.7); }, outReport(21, u8(255))},
        {"volume under", [&] { velkor->setMonitorVolume(-0.2); }, outReport(21, u8(0))},
        {"cw", [&] { velkor->setCwCoreParams(cw); },
         outReport(18, u8(25) + u8(127) + u16(100) + u16(300) + u16(100) + u16(7) + u16(700)
                           + u16(0) + u8(1) + u8(0))},
        {"lpf frequency", [&] { velkor->setLowpassFrequency(2400); },
         outReport(23, lowpassRecord(2400.0f))},
        {"lpf on", [&] { velkor->setLowpassEnabled(true); },
         outReport(23, lowpassRecord(2400.0f, true))},
        {"gate threshold", [&] { velkor->setNoiseGateThreshold(-50); },
         outReport(22, noiseGateRecord(-50.0f))},
        {"gate on", [&] { velkor->setNoiseGateEnabled(true); },
         outReport(22, noiseGateRecord(-50.0f, true))},
        {"compressor ratio", [&] { velkor->setCompressorRatio(4.5); },
         outReport(24, compressorRecord(4.5f))},
        {"compressor threshold", [&] { velkor->setCompressorThreshold(-20); },
         outReport(24, compressorRecord(4.5f, -20.0f))},
        {"compressor on", [&] { velkor->setCompressorEnabled(true); },
         outReport(24, compressorRecord(4.5f, -20.0f, true))},
        {"agc gain", [&] { velkor->setAgcGain(12); }, outReport(25, agcRecord(12.0f))},
        {"agc on", [&] { velkor->setAgcEnabled(true); }, outReport(25, agcRecord(12.0f, true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->clearWrites();
        c.call();
        // Exactly one report per call; an extra write would fail as well.
        EXPECT_EQ(panel->writes(), QVector<QByteArray>{c.expected});
    }
}

namespace {

// The sizes 4 + 2 + 2 leave no padding, so the struct has the same eight bytes as the u32 and two
// u16 in the reports.
struct Record
{
    std::uint32_t a;
    std::uint16_t b;
    std::uint16_t c;
};

} // namespace

TEST_F(PanelTraffic, QueryWaitsForTheAnswerOrItsTimeOut)
{
    kv::velkor2::link l;
    kv::velkor2::command<30, Record> cmd(l);
    ASSERT_TRUE(l.open(path()));

    EXPECT_FALSE(cmd.query(0).has_value()); // no wait at all
    // A time-out of 0 does not even send the request.
    EXPECT_TRUE(panel->writes().isEmpty());

    {
        std::lock_guard<std::mutex> lock(panel->mutex);
        // Only the first three bytes are compared, which hold the id and the length, so the
        // padding of the request does not matter. Any other write gets an empty array.
        panel->answer = [](const QByteArray& w) {
            // A request: report 30 with length 0.
            return w.left(3) == outReport(30, QByteArray()).left(3)
                ? inReport(30, u32(0xA1B2C3D4) + u16(0x0506) + u16(0x0708))
                : QByteArray();
        };
    }
    QElapsedTimer t;
    t.start();
    const std::optional<Record> got = cmd.query(60000);
    EXPECT_LT(t.elapsed(), 30000); // the answer ended the wait
    ASSERT_TRUE(got.has_value());
    // Every byte of the answer is different, so a swapped byte or field would show.
    EXPECT_EQ(got->a, 0xA1B2C3D4u);
    EXPECT_EQ(got->b, 0x0506u);
    EXPECT_EQ(got->c, 0x0708u);
    EXPECT_FALSE(cmd.waiting());

    {
        std::lock_guard<std::mutex> lock(panel->mutex);
        panel->answer = nullptr;
    }
    t.restart();
    // With the answer hook gone nothing replies. The query has to last its full 30 ms, return
    // empty, and leave no wait pending.
    EXPECT_FALSE(cmd.query(30).has_value());
    EXPECT_GE(t.elapsed(), 30);
    EXPECT_FALSE(cmd.waiting());

    // A reply nobody waits for changes nothing; a send goes out again.
    panel->push(inReport(30, u32(1) + u16(2) + u16(3)));
    ASSERT_TRUE(readerPassed(*panel));
    panel->clearWrites();
    EXPECT_TRUE(cmd.send(Record{7, 8, 9}));
    EXPECT_EQ(panel->writes(), QVector<QByteArray>{outReport(30, u32(7) + u16(8) + u16(9))});
    l.close();
}

namespace {

// Four bytes of button bits and four signed 16-bit counts make 12 bytes, the length that is
// accepted; the "wrong lengths" case tries 11 and 13.
QByteArray controls(std::uint32_t buttons, int s0 = 0, int s1 = 0, int s2 = 0, int s3 = 0)
{
    return inReport(11, u32(buttons) + i16(s0) + i16(s1) + i16(s2) + i16(s3));
}

} // namespace

TEST_F(PanelTraffic, IncomingReportsBecomeSignals)
{
    QStringList seen;
    std::mutex seenMutex;
    auto note = [&](const QString& s) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.append(s);
    };
    // The direct connection runs the lambda on the emitting thread. A queued call would depend on
    // the test thread's event loop and could miss the comparison, and this is why note() locks.
    QObject::connect(velkor.get(), &Velkor2::buttonChanged, velkor.get(),
                     [&](Velkor2::Buttons b, bool p) { note(QString("button %1 %2").arg(b).arg(p)); },
                     Qt::DirectConnection);
    QObject::connect(velkor.get(), &Velkor2::knobChanged, velkor.get(),
                     [&](Velkor2::Knobs k, int s) { note(QString("knob %1 %2").arg(k).arg(s)); },
                     Qt::DirectConnection);
    QObject::connect(velkor.get(), &Velkor2::pttChanged, velkor.get(),
                     [&](bool on) { note(QString("ptt %1").arg(on)); }, Qt::DirectConnection);
    QObject::connect(velkor.get(), &Velkor2::dashDotChanged, velkor.get(),
                     [&](bool dash, bool dot) { note(QString("dashdot %1 %2").arg(dash).arg(dot)); },
                     Qt::DirectConnection);

    struct Case
    {
        const char* name;
        QVector<QByteArray> reports;
        QStringList expected;
    };
    // Slots 0 to 2 are knobs 1 to 3 and slot 3 is knob 0; a count of 0 gives no signal. Buttons
    // are reported only on a change, from bits 0 to 17. In report 14, bit 0 is dash, bit 1 dot and
    // bit 2 PTT, so going from 0x3 to 0x7 signals PTT alone.
    const Case cases[] = {
        {"slot 3 is knob 0", {controls(0, 0, 0, 0, 5)}, {"knob 0 5"}},
        {"slots in order", {controls(0, 1, -2, 3, -4)}, {"knob 1 1", "knob 2 -2", "knob 3 3", "knob 0 -4"}},
        {"buttons 0 and 17", {controls(0x20001)}, {"button 0 1", "button 17 1"}},
        {"unchanged bits", {controls(0x4), controls(0x4), controls(0x0)}, {"button 2 1", "button 2 0"}},
        {"all quiet", {controls(0)}, {}},
        {"bits above 17", {controls(0xFFFC0000u)}, {}},
        {"dot alone", {inReport(14, u8(0x2))}, {"dashdot 0 1"}},
        {"dash and dot, then ptt", {inReport(14, u8(0x3)), inReport(14, u8(0x7))}, {"dashdot 1 1", "ptt 1"}},
        {"other key bits", {inReport(14, u8(0xF8))}, {}},
        {"wrong lengths",
         {inReport(11, u32(1) + zeros(8), 11), inReport(11, u32(1) + zeros(8) + u16(5), 13),
          inReport(14, u8(4) + u8(0), 2), inReport(14, u8(4), 0)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(velkor->open(path())); // every open compares against a released panel
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen.clear();
        }
        for (const QByteArray& r : c.reports)
            panel->push(r);
        ASSERT_TRUE(readerPassed(*panel));
        QStringList before;
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            // Copied before close(), whose release signals would otherwise mix with those of the
            // case.
            before = seen;
        }
        EXPECT_EQ(before, c.expected);
        // Closing releases what is still held, and nothing else.
        velkor->close();
        // Locked only after close(), because the signals close() causes end up in note(), which
        // takes the same mutex.
        std::lock_guard<std::mutex> lock(seenMutex);
        // Only paddles and PTT are released on closing. The buttons still held in "buttons 0 and
        // 17" must not produce a signal.
        for (const QString& after : seen.mid(before.size()))
            EXPECT_TRUE(after == "dashdot 0 0" || after == "ptt 0") << after.toStdString();
    }
}

TEST_F(PanelTraffic, StatusIsLoggedAndABufferOverflowRestartsTheStreams)
{
    LogCapture log;
    openQuietly();

    panel->push(inReport(15, u32(0x41)));
    panel->push(inReport(15, u32(0x10)));
    panel->push(inReport(15, u32(0x2000), 2)); // wrong length
    ASSERT_TRUE(readerPassed(*panel));
    EXPECT_TRUE(panel->writes().isEmpty()); // 0x41 is not a restart
    // 0x41 is two flags, 0x01 and 0x40, listed from the lowest bit up. 0x10 has no text and leaves
    // the bare prefix, and the report of the wrong length logs nothing.
    EXPECT_EQ(log.sink->lines(),
              (QStringList{"status: Opus configuration error;\nDac Barrel overflow;\n", "status: "}));

    panel->push(inReport(15, u32(0x40)));
    // The restart writes two reports with a pause between them, so the test waits for both before
    // comparing.
    ASSERT_TRUE(panel->waitUntil([&] { return panel->written.size() >= 2; }));
    ASSERT_TRUE(readerPassed(*panel));
    QVector<HidScript::Clock::time_point> times;
    {
        std::lock_guard<std::mutex> lock(panel->mutex);
        times = panel->writeTimes;
    }
    EXPECT_EQ(panel->writes(), (QVector<QByteArray>{outReport(10, u8(0)), outReport(10, u8(1))}));
    ASSERT_EQ(times.size(), 2);
    // Report 10 with 1 may follow the one with 0 only after at least 50 ms.
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(50));
    EXPECT_EQ(log.sink->lines().last(), "status: Dac Barrel overflow;\n");
}
