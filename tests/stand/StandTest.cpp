#include "HidControl.h"
#include "Manager.h"
#include "SensorsControl.h"
#include "Stend.h"
#include "StendPrivate.h"

#include "StandReports.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// Collects warnings from any thread.
class WarningCapture
{
public:
    WarningCapture() : m_previous(qInstallMessageHandler(&handle)) { s_lines.clear(); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines << text;
    }
    QtMessageHandler m_previous;
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
};

QByteArray outputReport(quint8 keying)
{
    return QByteArray::fromRawData("\0", 1) + QByteArray(1, char(keying)) + QByteArray(5, '\0');
}

class StandTest : public ::testing::Test
{
protected:
    StandTest()
    {
        sensors.stopTimer();
        manager.sensors = &sensors;
        first = addStand(api, QStringLiteral("  Test \t Stand  A "), QStringLiteral("SN-1"));
        second = addStand(api, QStringLiteral("Test Stand B"), QStringLiteral("SN-2"));
    }

    bool openFirst()
    {
        hid.enumerate();
        return hid.openDevice(0);
    }

    ScriptedHidApi api;
    ScopedHidApi scoped{&api};
    std::shared_ptr<HidScript> first;
    std::shared_ptr<HidScript> second;
    HidControl hid;
    SensorsControl sensors;
    Manager manager;
    Stend stend{&hid, &manager};
};

// Waits, without delivering queued events, until the reader has taken every queued report and
// is reading again (so it has published them).
bool readerPassed(HidScript& script)
{
    return script.waitUntil([&] { return script.reports.empty() && script.readers > 0; });
}

} // namespace

TEST_F(StandTest, ListsStandsAndOpensTheChosenOneInBlockingMode)
{
    EXPECT_EQ(hid.enumerate(), (QStringList{"Test Stand A", "Test Stand B"}));
    EXPECT_EQ(api.enumeratedVendor, 0xC251);
    EXPECT_EQ(api.enumeratedProduct, 0x2501);

    ASSERT_TRUE(hid.openDevice(1));
    ASSERT_EQ(api.opens.size(), 1);
    EXPECT_EQ(api.opens[0].path, QStringLiteral("/dev/hidraw1")); // the listed path, nothing else
    EXPECT_TRUE(second->isOpen());
    EXPECT_TRUE(second->blocking);
    EXPECT_TRUE(hid.isRunning());

    // Re-opening closes the running stand first.
    ASSERT_TRUE(hid.openDevice(0));
    EXPECT_FALSE(second->isOpen());
    EXPECT_TRUE(first->isOpen());

    // Indices outside the list are refused without an opening attempt.
    for (int bad : {2, -1}) {
        EXPECT_FALSE(hid.openDevice(bad)) << bad;
        EXPECT_FALSE(hid.isRunning());
        EXPECT_FALSE(first->isOpen());
    }
    EXPECT_EQ(api.opens.size(), 2);

    api.devices[0].script = nullptr; // the stand refuses to open
    EXPECT_FALSE(hid.openDevice(0));
    EXPECT_FALSE(hid.isRunning());
    EXPECT_FALSE(hid.isOpen());
}

TEST_F(StandTest, KeyingSettersWriteTheOutputReport)
{
    ASSERT_TRUE(openFirst());
    struct Step
    {
        void (Stend::*set)(bool);
        bool state;
        quint8 keying;
    };
    const Step steps[] = {
        {&Stend::setDOT, true, 0x01},     {&Stend::setPTT, true, 0x05},
        {&Stend::setMH31PTT, true, 0x15}, {&Stend::setDASH, true, 0x17},
        {&Stend::setDOT, false, 0x16},    {&Stend::setPTT, false, 0x12},
    };
    QVector<QByteArray> expected;
    for (const Step& s : steps) {
        (stend.*s.set)(s.state);
        expected.append(outputReport(s.keying));
    }
    stend.setGeneratorFreq(7.1e6); // sends the state again
    expected.append(outputReport(0x12));
    EXPECT_EQ(first->writes(), expected);
}

TEST_F(StandTest, KeyingWhileClosedIsCarriedByTheNextWrite)
{
    EXPECT_EQ(hid.writeBuf({0x01}), -1);
    stend.setPTT(true);
    stend.setDOT(true);
    ASSERT_TRUE(openFirst());
    EXPECT_TRUE(first->writes().isEmpty());
    stend.setDASH(true);
    EXPECT_EQ(first->writes(), (QVector<QByteArray>{outputReport(0x07)}));
}

TEST_F(StandTest, InputReportsAreDecoded)
{
    QSignalSpy data(&hid, &HidControl::hidData);
    ASSERT_TRUE(openFirst());
    // Voltage 1.65 V x 7.663, current 0.825 V x 3.12676, forward 0.61875 V, reflected 0.20625 V.
    first->push(inputReport(0x8000, 0x4000, 0x3000, 0x1000, 0x8001));
    // The stand decodes the report before the spy, connected later, records it.
    ASSERT_TRUE(vtr::test::waitFor([&] { return data.count() == 1 && stend.extCtrl(0); }, 10000));
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).toByteArray().size(), 18);

    for (uint bit = 0; bit < 18; ++bit)
        EXPECT_EQ(stend.extCtrl(bit), bit == 0 || bit == 15) << bit;
    const StendPrivate* state = stend.state();
    EXPECT_NEAR(state->voltage(), 1.65 * 7.663, 1e-4);
    EXPECT_NEAR(state->current(), 0.825 * 3.12676, 1e-5);
    EXPECT_NEAR(state->forwardVoltage(), 0.61875, 1e-6);
    EXPECT_NEAR(state->swr(), 2.0, 1e-5);

    // A short report is ignored rather than read past its end.
    emit hid.hidData(QByteArray(10, char(0xFF)));
    EXPECT_TRUE(stend.extCtrl(0));
    EXPECT_FALSE(stend.extCtrl(1));
}

TEST_F(StandTest, LostStandPublishesNothingMoreAndIsClosed)
{
    WarningCapture warnings;
    QSignalSpy data(&hid, &HidControl::hidData);
    QSignalSpy lost(&hid, &HidControl::deviceLost);
    ASSERT_TRUE(openFirst());
    first->push(inputReport(0, 0, 0, 0, 0x0003));
    ASSERT_TRUE(vtr::test::waitFor([&] { return stend.extCtrl(1); }, 10000));

    first->failRead();
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(hid.isRunning());
    EXPECT_FALSE(hid.isOpen());
    EXPECT_FALSE(first->isOpen()); // closed on the GUI thread
    EXPECT_EQ(data.count(), 1);   // the stale buffer was not published
    EXPECT_FALSE(stend.extCtrl(0));
    EXPECT_FALSE(stend.extCtrl(1));
    EXPECT_EQ(WarningCapture::lines().filter(QStringLiteral("Test stand lost")).size(), 1);

    stend.setPTT(true);
    EXPECT_TRUE(first->writes().isEmpty());
    EXPECT_TRUE(hid.openDevice(0)); // and it can be opened again
}

TEST_F(StandTest, LossNoticeOfAnEarlierSessionLeavesTheNewOneOpen)
{
    ASSERT_TRUE(openFirst());
    first->failRead();
    ASSERT_TRUE(hid.wait(10000)); // the reader has stopped; its notice is still queued
    ASSERT_TRUE(hid.openDevice(1));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hid.isOpen());
    EXPECT_TRUE(hid.isRunning());
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(first->isOpen());
}

TEST_F(StandTest, CloseIsBoundedWhileNoReportArrives)
{
    ASSERT_TRUE(openFirst());
    ASSERT_TRUE(vtr::test::waitFor([&] {
        std::lock_guard<std::mutex> lock(first->mutex);
        return first->readers > 0;
    }));
    QElapsedTimer timer;
    timer.start();
    hid.closeDevice();
    EXPECT_LT(timer.elapsed(), 10000); // ends, not held by the missing report
    EXPECT_TRUE(hid.isFinished());
    EXPECT_FALSE(first->isOpen());
    hid.closeDevice(); // closing again does nothing
}

TEST_F(StandTest, DestroyingTheReaderWhileOpenStopsAndCloses)
{
    auto* reader = new HidControl;
    reader->enumerate();
    ASSERT_TRUE(reader->openDevice(0));
    delete reader;
    EXPECT_FALSE(first->isOpen());
}

TEST_F(StandTest, ReadingsComeFromTheManagersSensorHub)
{
    sensors.setU(13.8f);
    sensors.setI(2.5f);
    sensors.setSwr(2.5f);
    sensors.setPowerPeak(2.9f);
    EXPECT_FLOAT_EQ(float(stend.Upit()), 13.8f);
    EXPECT_EQ(stend.Ipit(), 2.5);
    EXPECT_EQ(stend.Swr(), 1.0);
    EXPECT_FLOAT_EQ(float(stend.Pwr()), 2.9f);
    sensors.setPowerPeak(3.0f);
    EXPECT_EQ(stend.Swr(), 2.5);

    // What the stand is told is kept apart from what it answers.
    stend.setPwr(50.0);
    stend.setUpit(12.0);
    stend.setIpit(1.5);
    stend.setSwr(20.0);
    Stend::Stored stored = stend.stored();
    EXPECT_EQ(stored.power, 50.0);
    EXPECT_EQ(stored.voltage, 12.0);
    EXPECT_EQ(stored.current, 1.5);
    EXPECT_EQ(stored.swr, 11.0);
    stend.setSwr(0.5);
    EXPECT_EQ(stend.stored().swr, 1.0);
    EXPECT_FLOAT_EQ(float(stend.Pwr()), 3.0f);

    // The pointer is read at each call: the manager may get its hub after the stand was built.
    manager.sensors = nullptr;
    EXPECT_EQ(stend.Upit(), 0.0);
    EXPECT_EQ(stend.Ipit(), 0.0);
    EXPECT_EQ(stend.Swr(), 1.0);
    EXPECT_EQ(stend.Pwr(), 0.0);
    manager.sensors = &sensors;
    EXPECT_EQ(stend.Ipit(), 2.5);
}

// Identifiers and serial number may be shared (or the serial empty); the index still opens
// exactly the stand it names, and a stand that refuses to open is reported as such.
TEST_F(StandTest, IndexOpensThatStandAmongTwinsAndBlankSerials)
{
    struct Case
    {
        const char* serialA;
        const char* serialB;
    };
    for (const Case& c : {Case{"SN-7", "SN-7"}, Case{"", ""}}) {
        SCOPED_TRACE(c.serialA);
        api.devices.clear();
        auto a = addStand(api, QStringLiteral("Twin"), QString::fromLatin1(c.serialA));
        auto b = addStand(api, QStringLiteral("Twin"), QString::fromLatin1(c.serialB));
        hid.enumerate();
        ASSERT_TRUE(hid.openDevice(1));
        EXPECT_TRUE(b->isOpen());
        EXPECT_FALSE(a->isOpen());
        stend.setPTT(true);
        EXPECT_EQ(b->writes().size(), 1);
        EXPECT_TRUE(a->writes().isEmpty());

        api.devices[1].script = nullptr; // the second twin refuses: no fall-back to the first
        EXPECT_FALSE(hid.openDevice(1));
        EXPECT_FALSE(a->isOpen());
        EXPECT_FALSE(hid.isOpen());
        stend.setPTT(false);
    }
}

TEST_F(StandTest, EveryCloseClearsTheInputLines)
{
    QSignalSpy closed(&hid, &HidControl::deviceClosed);
    QSignalSpy lost(&hid, &HidControl::deviceLost);
    auto openWithLines = [&](int index, std::shared_ptr<HidScript> script) {
        hid.enumerate();
        ASSERT_TRUE(hid.openDevice(index));
        script->push(inputReport(0, 0, 0, 0, 0x8001));
        ASSERT_TRUE(vtr::test::waitFor([&] { return stend.extCtrl(15); }, 10000));
    };

    // A plain close.
    openWithLines(0, first);
    hid.closeDevice();
    EXPECT_FALSE(stend.extCtrl(0));
    EXPECT_FALSE(stend.extCtrl(15));
    EXPECT_EQ(closed.count(), 1);
    hid.closeDevice(); // nothing open: no second notice
    EXPECT_EQ(closed.count(), 1);

    // Re-opening another stand closes the first one.
    openWithLines(0, first);
    ASSERT_TRUE(hid.openDevice(1));
    EXPECT_FALSE(stend.extCtrl(15));

    // A close that overtakes the notice of a loss: the notice is stale and never arrives.
    hid.closeDevice();
    openWithLines(0, first);
    first->failRead();
    ASSERT_TRUE(hid.wait(10000)); // the reader has stopped; its notice is queued
    hid.closeDevice();
    EXPECT_FALSE(stend.extCtrl(15));
    QCoreApplication::processEvents();
    EXPECT_EQ(lost.count(), 0);
    EXPECT_FALSE(stend.extCtrl(15));

    // A report read before a close and delivered after it is dropped.
    hid.enumerate();
    ASSERT_TRUE(hid.openDevice(0));
    first->push(inputReport(0, 0, 0, 0, 0x0002));
    ASSERT_TRUE(readerPassed(*first));
    hid.closeDevice();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stend.extCtrl(1));
}

// readBuf belongs to the reader thread: a handler connected directly to hidData may read one
// more report; any other thread is refused and reads nothing.
TEST_F(StandTest, ReadBufServesTheReaderThreadOnly)
{
    WarningCapture warnings;
    QVector<quint8> vector(19);
    QByteArray array(19, '\0');
    EXPECT_EQ(hid.readBuf(&vector), -1); // closed
    ASSERT_TRUE(openFirst());
    EXPECT_EQ(hid.readBuf(&vector), -1);
    EXPECT_EQ(hid.readBuf(&array), -1);
    EXPECT_EQ(array.size(), 19);
    EXPECT_EQ(WarningCapture::lines().filter(QStringLiteral("reader thread")).size(), 3);

    std::atomic<int> vectorResult{-2};
    std::atomic<int> arrayResult{-2};
    QVector<quint8> readVector(19);
    QByteArray readArray(19, '\0');
    std::atomic<int> handled{0};
    QObject::connect(
        &hid, &HidControl::hidData, &hid,
        [&](const QByteArray&) {
            const int n = handled++;
            if (n == 0)
                vectorResult = hid.readBuf(&readVector);
            else if (n == 1)
                arrayResult = hid.readBuf(&readArray);
        },
        Qt::DirectConnection);
    first->push(inputReport(1, 0, 0, 0, 0));
    first->push(inputReport(2, 0, 0, 0, 0));
    ASSERT_TRUE(vtr::test::waitFor([&] { return vectorResult.load() != -2; }, 10000));
    EXPECT_EQ(vectorResult.load(), 19);
    EXPECT_EQ(readVector[0], 0x7E);
    EXPECT_EQ(readVector[1 + 4], 2); // the second report, read by the handler

    // The handler's blocking read waits for the next report, yet a close ends it promptly.
    first->push(inputReport(3, 0, 0, 0, 0));
    ASSERT_TRUE(vtr::test::waitFor([&] {
        std::lock_guard<std::mutex> lock(first->mutex);
        return handled.load() == 2 && first->readers > 0;
    }, 3000));
    QElapsedTimer timer;
    timer.start();
    hid.closeDevice();
    EXPECT_LT(timer.elapsed(), 10000); // ends, not held by the missing report
    EXPECT_EQ(arrayResult.load(), -1);
    EXPECT_EQ(readArray.size(), 18);
}

// The system library opens by path only what is there.
TEST(SystemHid, OpenPathRefusesWhatIsNotADevice)
{
    const QString dir = vtr::test::freshDir(QStringLiteral("hid"));
    EXPECT_EQ(vtr::hidApi().openPath(QString()), nullptr);
    EXPECT_EQ(vtr::hidApi().openPath(dir + QLatin1String("/hidraw-none")), nullptr);
}
