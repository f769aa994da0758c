#include "Commands.h"
#include "Link.h"

#include "PanelScript.h"
#include "ScriptedHid.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

using namespace kv::velkor2;
using namespace velkor2test;

namespace {

// A handler that records the reports of its id and the read count at each.
class Probe final : public cmd_abstract
{
public:
    Probe(link_abstract& link, std::uint8_t id, std::shared_ptr<HidScript> script)
        : cmd_abstract(link, id), m_id(id), m_script(std::move(script))
    {
        m_out[1] = id;
        m_out[2] = 1;
    }

    bytes buffer() override { return {m_out.data(), m_out.size()}; }
    std::uint8_t id() const override { return m_id; }
    void onReport(const report_t& report) override
    {
        const int reads = m_script->readCount();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(report);
        m_readsAt.push_back(reads);
    }

    std::vector<report_t> reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<int> readsAt()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_readsAt;
    }

private:
    std::uint8_t m_id;
    std::shared_ptr<HidScript> m_script;
    std::array<std::uint8_t, bufferSize> m_out{};
    std::mutex m_mutex;
    std::vector<report_t> m_reports;
    std::vector<int> m_readsAt;
};

class LinkTest : public ::testing::Test
{
protected:
    LinkTest()
    {
        other = api.addDevice(0x1234, 0x0004); // another maker's device: never listed
        panel = api.addDevice(panelVendor, panelProduct);
    }
    QString panelPath() const { return api.devices[1].info.path; }

    ScriptedHidApi api;
    ScopedHidApi scoped{&api};
    std::shared_ptr<HidScript> other;
    std::shared_ptr<HidScript> panel;
};

QString messageOf(const result& r)
{
    const std::runtime_error* e = boost::get<std::runtime_error>(&r);
    return e ? QString::fromLatin1(e->what()) : QString();
}

} // namespace

TEST_F(LinkTest, DeviceListsPanelsAndReportsEachOutcome)
{
    HidDevice device;
    EXPECT_EQ(api.enumeratedVendor, panelVendor);
    EXPECT_EQ(api.enumeratedProduct, panelProduct);
    ASSERT_EQ(device.entries().size(), 1);
    EXPECT_EQ(device.entries()[0].path, panelPath());

    std::uint8_t buffer[65] = {};
    EXPECT_EQ(messageOf(device.read(64, buffer, 10)), "device not open");
    EXPECT_EQ(messageOf(device.write(65, buffer)), "device not open");
    EXPECT_EQ(messageOf(device.open(1)), "HID device index out of range");

    ASSERT_TRUE(succeeded(device.open(0)));
    EXPECT_TRUE(device.opened());
    EXPECT_EQ(messageOf(device.open(0)), "already open");
    EXPECT_EQ(api.opens.size(), 1); // the open handle was left alone
    EXPECT_TRUE(panel->isOpen());

    // Reads: a whole report, a time-out, a short report, an error.
    panel->push(inReport(5, u8(1)));
    EXPECT_TRUE(succeeded(device.read(64, buffer, 10)));
    const result timeout = device.read(64, buffer, 1);
    ASSERT_NE(boost::get<bool>(&timeout), nullptr);
    EXPECT_FALSE(boost::get<bool>(timeout));
    panel->push(QByteArray(10, '\5'));
    EXPECT_EQ(messageOf(device.read(64, buffer, 10)), "failed to read bytes");
    panel->failRead();
    EXPECT_EQ(messageOf(device.read(64, buffer, 10)), "failed to read bytes");

    // Writes: whole, nothing, short, error.
    EXPECT_TRUE(succeeded(device.write(65, buffer)));
    panel->failWrites(0);
    const result none = device.write(65, buffer);
    ASSERT_NE(boost::get<bool>(&none), nullptr);
    EXPECT_FALSE(boost::get<bool>(none));
    for (int bad : {64, -1}) {
        panel->failWrites(bad);
        EXPECT_EQ(messageOf(device.write(65, buffer)), "failed to write bytes") << bad;
    }

    device.close();
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(LinkTest, OpensOnlyAListedPathAndOnlyOnce)
{
    kv::velkor2::link l;
    EXPECT_FALSE(l.open(QStringLiteral("/dev/hidraw9")));
    EXPECT_FALSE(l.open(api.devices[0].info.path)); // not a panel
    EXPECT_TRUE(api.opens.isEmpty());
    EXPECT_FALSE(l.running());

    ASSERT_TRUE(l.open(panelPath()));
    EXPECT_TRUE(l.running());
    EXPECT_TRUE(l.isRunning());
    EXPECT_FALSE(l.open(panelPath())); // already running: nothing changes
    EXPECT_EQ(api.opens.size(), 1);
    EXPECT_TRUE(l.running());

    l.close();
    EXPECT_FALSE(l.running());
    EXPECT_FALSE(l.isRunning());
    EXPECT_FALSE(panel->isOpen());
    ASSERT_TRUE(l.open(panelPath())); // and again after a close
    l.close();
}

TEST_F(LinkTest, PanelPluggedInAfterTheLinkWasMadeOpens)
{
    kv::velkor2::link l;
    auto late = api.addDevice(panelVendor, panelProduct);
    ASSERT_TRUE(l.open(api.devices[2].info.path));
    EXPECT_TRUE(late->isOpen());
    l.close();

    // A panel that left the list is not found again.
    late->remove();
    EXPECT_FALSE(l.open(api.devices[2].info.path));

    // A listed panel that refuses is tried once.
    api.opens.clear();
    api.devices[1].script = nullptr;
    EXPECT_FALSE(l.open(panelPath()));
    EXPECT_EQ(api.opens.size(), 1);
    EXPECT_FALSE(l.running());
}

TEST_F(LinkTest, HandsEachWholeReportToItsIdAndDropsTheRest)
{
    kv::velkor2::link l;
    Probe probe(l, 5, panel);
    ASSERT_TRUE(l.open(panelPath()));

    // An empty read, an unknown id, a short report and then a report for the probe, all queued
    // while the reader waits: each is taken by one read, none waits for a time-out.
    int readsBefore = 0;
    ASSERT_TRUE(panel->waitUntil([&] {
        if (panel->readers == 0)
            return false;
        readsBefore = panel->reads; // the read in progress takes the first report
        panel->reports.push_back(QByteArray());
        panel->reports.push_back(inReport(99, u8(1)));
        panel->reports.push_back(inReport(5, u8(7)).left(40));
        panel->reports.push_back(inReport(5, u8(8)));
        panel->wake.notify_all();
        return true;
    }));
    ASSERT_TRUE(readerPassed(*panel));
    ASSERT_EQ(probe.reports().size(), 1u);
    EXPECT_EQ(probe.reports()[0][2], 8);
    EXPECT_EQ(probe.readsAt()[0], readsBefore + 3);
    l.close();
}

TEST_F(LinkTest, WritesWholeReportsOnlyWhileOpen)
{
    kv::velkor2::link l;
    Probe probe(l, 5, panel);
    EXPECT_FALSE(l.write(probe));
    ASSERT_TRUE(l.open(panelPath()));
    EXPECT_TRUE(l.write(probe));
    ASSERT_EQ(panel->writes().size(), 1);
    EXPECT_EQ(panel->writes()[0], outReport(5, zeros(1)));

    panel->failWrites(64);
    EXPECT_FALSE(l.write(probe));
    panel->failWrites(-1);
    EXPECT_FALSE(l.write(probe));
    panel->passWrites();

    l.close();
    EXPECT_FALSE(l.write(probe));
    EXPECT_EQ(panel->writes().size(), 1);
}

TEST_F(LinkTest, ReaderPausesAfterEachErrorOfAPulledOutPanel)
{
    kv::velkor2::link l;
    std::atomic<int> failures{0};
    l.setReadFailed([&] { ++failures; });
    ASSERT_TRUE(l.open(panelPath()));
    ASSERT_TRUE(panel->waitUntil([&] { return panel->readers > 0; }));
    panel->remove();
    const int before = panel->readCount();
    QElapsedTimer span;
    span.start();
    QThread::msleep(200); // the span being measured (a busy machine may stretch it)
    const int reads = panel->readCount() - before;
    const qint64 ms = span.elapsed();
    EXPECT_LE(reads, ms / kv::velkor2::link::readTimeoutMs + 5); // one read per pause, with slack
    EXPECT_GE(reads, 2);                                          // and it keeps trying
    EXPECT_TRUE(l.running());
    EXPECT_EQ(failures, 1); // told once, at the first failure

    QElapsedTimer closing;
    closing.start();
    l.close();
    EXPECT_LT(closing.elapsed(), 10000);
    EXPECT_FALSE(l.isRunning());
}

TEST(SystemHid, PanelEnumerationRunsAndAMissingPathOpensNothing)
{
    HidDevice device; // the real library: any number of panels, usually none
    for (const vtr::HidDeviceInfo& info : device.entries()) {
        EXPECT_EQ(info.vendorId, panelVendor);
        EXPECT_EQ(info.productId, panelProduct);
    }
    EXPECT_EQ(vtr::hidApi().openPath(QStringLiteral("/dev/velkor2-no-such-device")), nullptr);
    kv::velkor2::link l;
    EXPECT_FALSE(l.open(QStringLiteral("/dev/velkor2-no-such-device")));
}
