#include "DevicePluginFixture.h"

#include "CalibrationRecord.h"
#include "DeviceFunctionsAbstract.h"
#include "HighResTimer.h"
#include "Manager.h"
#include "ScriptedPrompts.h"
#include "SensorsControl.h"
#include "SimRadio.h"
#include "SimStream.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtEndian>

using namespace devicetest;
using vtr::test::waitFor;

namespace {

// The plug-in, the program's manager filled as the main window fills it, and a simulated radio
// with its stream on a loopback address of its own.
struct Radio : Plugin
{
    explicit Radio(const char* address, quint16 port)
    {
        manager.sensors = SensorsControl::instance();
        manager.highResTimer = &timer;
        timer.startTicks();
        init();
        find<QLineEdit>("leSdrAddr")->setText(QString::fromLatin1(address));
        find<QSpinBox>("sbPort")->setValue(port);
        EXPECT_TRUE(radio.start(QHostAddress(QString::fromLatin1(address)), port));
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        EXPECT_TRUE(stream.start(QHostAddress(QString::fromLatin1(address)), quint16(port + 1)));
        radio.setCommandObserver(vtr::sim::followCommands(stream));
    }
    ~Radio()
    {
        radio.setCommandObserver(nullptr);
        stream.setStreaming(false);
        // Shut down while the timer still ticks the keyer.
        if (device)
            device->shutdown();
        timer.stopTicks();
        stream.stop();
    }
    int tunings() const { return radio.count(vtr::sim::SimRadio::kRunning, 0x08); }

    HighResTimer timer;
    Manager manager;
    vtr::sim::SimRadio radio;
    vtr::sim::SimStream stream;
};

} // namespace

TEST(Marlet2dxBehaviour, StartBeforeOpenAndBadIndicesAreRefused)
{
    Plugin p;
    p.init();
    EXPECT_FALSE(p.device->start());
    EXPECT_FALSE(p.device->isStart());
    EXPECT_FALSE(p.device->setRxFreq(2, 7.1e6));
    EXPECT_FALSE(p.device->setRxFreq(-1, 7.1e6));
    EXPECT_TRUE(p.device->setTxFreq(1, 7100000));
    EXPECT_FALSE(p.device->setTxFreq(2, 7100000));
    EXPECT_EQ(p.device->receiverBuffer(2), nullptr);
    EXPECT_NE(p.device->receiverBuffer(0), p.device->receiverBuffer(1));
}

TEST(Marlet2dxBehaviour, ManagerGetsTheMenuLaterAndTheSampleRate)
{
    Radio r("127.0.0.61", 50041);
    QSignalSpy rates(r.device, &DeviceAbstract::changedSampleRate);
    QSignalSpy menus(&r.manager, &DeviceManagerAbstract::deviceMenuChanged);
    r.device->setManager(&r.manager);
    r.device->setManager(&r.manager);
    EXPECT_TRUE(menus.isEmpty());
    ASSERT_TRUE(menus.wait(3000));
    // The host owns the menu and its action from here on.
    auto* menu = menus.first().at(0).value<QMenu*>();
    ASSERT_NE(menu, nullptr);
    std::unique_ptr<QMenu> ownedMenu(menu);
    std::unique_ptr<QAction> ownedAction(menu->actions().value(0));
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 39062.5);

    r.manager.setHideSpectrumSlopes(true);
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 36000.0);
    rates.clear();
    r.find<QComboBox>("cbSampleRate")->setCurrentIndex(1);
    ASSERT_EQ(rates.size(), 1);
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 72000.0);
    EXPECT_DOUBLE_EQ(r.device->functions()->txBandwidth(), 36000.0);
    r.manager.setHideSpectrumSlopes(false);
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 78125.0);
    EXPECT_DOUBLE_EQ(r.device->functions()->txBandwidth(), 39062.5);
}

TEST(Marlet2dxBehaviour, OpenStartTuneStopClose)
{
    Radio r("127.0.0.62", 50051);
    r.device->setManager(&r.manager);
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        ASSERT_TRUE(r.device->open());
        started = r.device->start();
        if (!started) {
            r.device->close();
            vtr::test::scriptedPrompts().clear();
        }
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(r.device->isOpen());
    EXPECT_TRUE(r.device->isStart());

    const int before = r.tunings();
    EXPECT_TRUE(r.device->setRxFreq(0, 7074000.0));
    EXPECT_TRUE(waitFor([&] { return r.tunings() > before; }, 3000));

    r.device->stop();
    EXPECT_FALSE(r.device->isStart());
    r.device->close();
    EXPECT_FALSE(r.device->isOpen());
}
