// The control core with the transmit control and the monitor control: the key sink, PTT from the
// radio's status word, the drive store, the alarm's transmit permission and the options the core
// hands on.
#include "BandPlanFixture.h"
#include "CalibrationRecord.h"
#include "ControlMarlet2.h"
#include "DspHostFixture.h"
#include "Manager.h"
#include "MicrophoneMarlet2.h"
#include "MonControl.h"
#include "ScriptedPrompts.h"
#include "SensorsControl.h"
#include "SimRadio.h"
#include "SimRadioPorts.h"
#include "SimStream.h"
#include "StreamMarlet2.h"
#include "TestEnv.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using vtr::test::waitFor;

namespace {

constexpr quint8 kRunning = vtr::sim::SimRadio::kRunning;

// Transceiver 0 on 20 m, the whole radio side, and a running simulated radio.
class ControlTrx : public BandPlanFixture
{
protected:
    void SetUp() override
    {
        BandPlanFixture::SetUp();
        vtr::test::scriptedPrompts().clear();
        host = std::make_unique<hosttest::HostFixture>(0, nullptr, functions);
        Options& options = host->options;
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        const QHostAddress address(QStringLiteral("127.0.0.150"));
        const quint16 port = vtr::test::startRadioOnFreePorts(radio, &stream, address, 28530);
        ASSERT_NE(port, 0) << radio.bindError().toStdString();
        options.ui.leSdrAddr->setText(address.toString());
        options.ui.sbPort->setValue(port);
        stream.setSignal(0, {vtr::sim::SimSignal::Silence, 0.0, 0.0});
        radio.setCommandObserver(vtr::sim::followCommands(stream));

        enable = std::make_unique<TrxEnableControl>(functions.get());
        enable->init();
        enable->setFreq(0, 0, 14.1e6);
        mon = std::make_unique<MonControl>(host->host.get());
        trx = std::make_unique<TrxControl>(enable.get(), host->host.get(), mon.get());
        core = std::make_unique<ControlMarlet2>(&options, host->host.get(), trx.get(), mon.get(), functions);
        core->setManager(&manager);
    }
    void TearDown() override
    {
        radio.setCommandObserver(nullptr);
        core.reset();
        trx.reset();
        mon.reset();
        enable.reset();
        stream.stop();
        host.reset();
        vtr::test::scriptedPrompts().clear();
        BandPlanFixture::TearDown();
    }

    QList<quint32> values(quint16 code) const
    {
        QList<quint32> list;
        for (const auto& r : radio.requests(kRunning, code))
            list.append(qFromLittleEndian<quint32>(r.data.constData() + 18));
        return list;
    }
    bool waitRequests(quint16 code, int count) const
    {
        return waitFor([&] { return radio.count(kRunning, code) >= count; }, 10000);
    }
    // The start command waits only 30 ms for its answer: on a busy machine a start that misses it
    // gets another try (a fault of the core fails every try).
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int before = radio.count(kRunning, 0x06);
            core->Open(true);
            core->setStart(true);
            // The start's receive command, sent without a wait, is the radio's before the test's own.
            if (core->isStarted() && core->isOpened() && core->stream()->running())
                return waitRequests(0x06, before + 1);
            core->setStart(false);
            core->Open(false);
            vtr::test::scriptedPrompts().clear();
        }
        return false;
    }
    void status(quint32 word)
    {
        stream.setStatusWord(word);
        stream.sendButtons();
    }

    std::unique_ptr<hosttest::HostFixture> host;
    Manager manager;
    vtr::sim::SimRadio radio;
    vtr::sim::SimStream stream;
    std::unique_ptr<TrxEnableControl> enable;
    std::unique_ptr<MonControl> mon;
    std::unique_ptr<TrxControl> trx;
    std::unique_ptr<ControlMarlet2> core;
};

} // namespace

// The core is the transmit control's key sink from its construction on, and the options it owns
// reach the transmit control.
TEST_F(ControlTrx, KeySinkAndOptions)
{
    EXPECT_EQ(trx->keySink(), static_cast<CwControlAbstract*>(core.get()));
    host->options.ui.sbVoxTimeouToRX->setValue(700);
    EXPECT_EQ(trx->voxTimeoutMs(), 700);
    host->options.ui.sbTxTimeDelayTxToRx->setValue(300);
    EXPECT_EQ(trx->timeoutTxToRxMs(), 300u);
    host->options.ui.chbVoxEnable->setChecked(!host->options.ui.chbVoxEnable->isChecked());
    EXPECT_EQ(trx->voxAvalible(0), host->options.ui.chbVoxEnable->isChecked());
}

// The radio's PTT input keys the radio with the stored drive, and releasing it returns to receive;
// an alarm takes the permission away and the next word gives it back.
TEST_F(ControlTrx, PttFromTheStatusWordKeysTheRadio)
{
    trx->setDrive(0, 60.0f);
    ASSERT_TRUE(start());
    radio.clearReceived();

    status(1u << 0);
    ASSERT_TRUE(waitRequests(0x06, 1));
    EXPECT_EQ(values(0x06), (QList<quint32>{1}));
    ASSERT_TRUE(waitRequests(0x17, 1));
    EXPECT_EQ(values(0x17).first(), 153u) << "60 % of 255";
    EXPECT_TRUE(core->stream()->tx());
    EXPECT_TRUE(mon->mox());
    ASSERT_TRUE(waitFor([&] { return stream.answers(0xFFFD).size() >= 20; }, 10000));

    status(0);
    ASSERT_TRUE(waitRequests(0x06, 2));
    EXPECT_EQ(values(0x06).last(), 0u);
    EXPECT_FALSE(mon->mox());

    status(2u << 24);
    ASSERT_TRUE(waitFor([&] { return !enable->txPermitted(); }));
    status(0);
    ASSERT_TRUE(waitFor([&] { return enable->txPermitted(); }));
    core->setStart(false);
}

// The microphone's VOX record (with input 2 requested) gives the VOX bit and nothing more: its
// zeros neither release the radio's own PTT input nor permit transmitting on a radio in alarm,
// nor clear the tuner flag.
TEST_F(ControlTrx, MicrophoneRecordGivesTheVoxBitOnly)
{
    // No delay to receive: a release would show at once.
    host->options.ui.sbTxTimeDelayTxToRx->setValue(0);
    ASSERT_EQ(trx->timeoutTxToRxMs(), 0u);
    ASSERT_TRUE(start());
    core->setMic(2);
    MicrophoneMarlet2 mic;
    QObject::connect(&mic, &MicrophoneMarlet2::buttons, core.get(), &ControlMarlet2::setButtons);
    radio.clearReceived();

    status(1u << 0 | 1u << 11);
    ASSERT_TRUE(waitRequests(0x06, 1));
    EXPECT_EQ(values(0x06), (QList<quint32>{1}));
    ASSERT_TRUE(waitFor([&] { return host->options.ui.chbAtuIndicator->isChecked(); }));
    ASSERT_TRUE(trx->isMox());
    mic.setVoxActive(true);
    mic.setVoxActive(false);
    EXPECT_TRUE(trx->isMox());
    EXPECT_TRUE(host->options.ui.chbAtuIndicator->isChecked());

    status(2u << 24);
    ASSERT_TRUE(waitFor([&] { return !enable->txPermitted(); }));
    mic.setVoxActive(true);
    mic.setVoxActive(false);
    EXPECT_FALSE(enable->txPermitted());
    core->setStart(false);
}

// The tune carrier from the transmit control: the tone drive from the store, the transmit
// frequency 700 Hz up, and the carrier off again.
TEST_F(ControlTrx, ToneFromTheTransmitControl)
{
    trx->setToneDrive(0, 20.0f);
    ASSERT_TRUE(start());
    radio.clearReceived();
    trx->setTone_GUI(0, true);
    ASSERT_TRUE(waitRequests(0x06, 1));
    EXPECT_EQ(values(0x06).first(), 1u);
    ASSERT_TRUE(waitRequests(0x17, 1));
    EXPECT_EQ(values(0x17).first(), 51u) << "20 % of 255";
    // The frequency the start sent may still arrive first: wait for the carrier's.
    const qint64 carrier = qint64((trx->currentTxFreq() + 700.0) * 10.0);
    EXPECT_TRUE(waitFor([&] {
        const auto sent = radio.requests(kRunning, 0x09);
        return !sent.isEmpty() && qFromLittleEndian<qint64>(sent.last().data.constData() + 18) == carrier;
    }));
    trx->setTone_GUI(0, false);
    ASSERT_TRUE(waitRequests(0x06, 2));
    EXPECT_EQ(values(0x06).last(), 0u);
    core->setStart(false);
}

// A stop (closing the program, a power-off) puts the radio to receive before it switches the
// external controls off and stops it: while a tone goes out, during MOX, and in receive.
TEST_F(ControlTrx, StopWhileTransmittingSendsReceiveFirst)
{
    for (const bool tone : {true, false}) {
        SCOPED_TRACE(tone ? "tone" : "MOX");
        ASSERT_TRUE(start());
        if (tone)
            trx->setTone_GUI(0, true);
        else
            trx->setPtt_GUI(0, true);
        ASSERT_TRUE(waitFor([&] { return stream.transmitting(); }, 10000));
        radio.clearReceived();
        core->setStart(false);
        QList<quint16> codes;
        for (const auto& r : radio.received())
            if (r.data.size() >= 22) {
                const quint16 code = qFromLittleEndian<quint16>(r.data.constData() + 2);
                if (code == 0x06 || code == 0x07 || code == 0x02)
                    codes << code;
            }
        EXPECT_EQ(codes, (QList<quint16>{0x06, 0x07, 0x02}));
        EXPECT_EQ(values(0x06), (QList<quint32>{0}));
        EXPECT_FALSE(stream.transmitting());
        core->Open(false);
        trx->setStart(false);
    }

    // In receive too: the radio may transmit for a key the program did not see.
    ASSERT_TRUE(start());
    radio.clearReceived();
    core->setStart(false);
    EXPECT_EQ(values(0x06), (QList<quint32>{0}));
    EXPECT_EQ(radio.count(kRunning, 0x02), 1);
}

// The radio's own transmit watchdog (alarm 7, here after 2 s): the radio goes back to receive, the
// program is told to fall back to receive with the alarm's text and may not transmit while the
// alarm stands; the program's receive command clears it.
TEST_F(ControlTrx, RadioTransmitWatchdogRaisesAlarmSeven)
{
    stream.setTransmitLimit(2000);
    QSignalSpy toRx(&manager, &DeviceManagerAbstract::forceToRx);
    ASSERT_TRUE(start());
    trx->setPtt_GUI(0, true);
    ASSERT_TRUE(waitFor([&] { return stream.transmitting(); }, 10000));
    QElapsedTimer keyed;
    keyed.start();
    ASSERT_TRUE(waitFor([&] { return toRx.count() >= 1; }, 20000));
    EXPECT_GE(keyed.elapsed(), 1800);
    EXPECT_EQ(toRx.first().first().toString(), QStringLiteral("TX mode timeout (no more than 5 minutes)"));
    EXPECT_FALSE(stream.transmitting());
    EXPECT_FALSE(enable->txPermitted());

    // What the windows do on the alarm: MOX off.
    trx->setPtt_GUI(0, false);
    ASSERT_TRUE(waitFor([&] { return !values(0x06).isEmpty() && values(0x06).last() == 0; }, 10000));
    EXPECT_TRUE(waitFor([&] { return enable->txPermitted(); }, 10000));
    core->setStart(false);
}

namespace {

// The program's sensor object, with the SWR coefficients it was given.
struct RecordingSensors : SensorsControl
{
    void setSwrCoeff(float value) override
    {
        coefficients.push_back(value);
        SensorsControl::setSwrCoeff(value);
    }
    std::vector<float> coefficients;
};

} // namespace

// The manager's sensor object: readouts switched on by setManager, the current readout following
// the radio's flag, and the SWR meter's coefficient for the transmit band.
TEST_F(ControlTrx, SensorReadoutsAndSwrCoefficient)
{
    RecordingSensors sensors;
    Manager other;
    other.sensors = &sensors;
    core->setManager(&other);
    EXPECT_TRUE(sensors.enableTemperature());
    EXPECT_TRUE(sensors.enableI());
    EXPECT_TRUE(sensors.enableU());

    // Bytes 26-27 of the version answer: the current-sensor flag (the serial's first word).
    auto id = radio.identity();
    id.serialFirst = 0;
    radio.setIdentity(id);
    core->Open(true);
    EXPECT_EQ(core->checkVersion(), 0);
    EXPECT_FALSE(sensors.enableI());
    id.serialFirst = 0x00010000;
    radio.setIdentity(id);
    EXPECT_EQ(core->checkVersion(), 0);
    EXPECT_TRUE(sensors.enableI());

    host->options.ui.dsbSwrMeter20M->setValue(0.7);
    host->options.ui.dsbSwrMeter40M->setValue(0.3);
    sensors.coefficients.clear();
    QMetaObject::invokeMethod(core.get(), "setTxFreq", Qt::DirectConnection, Q_ARG(double, 14.1e6));
    QMetaObject::invokeMethod(core.get(), "setTxFreq", Qt::DirectConnection, Q_ARG(double, 7.05e6));
    ASSERT_EQ(sensors.coefficients.size(), 2u);
    EXPECT_FLOAT_EQ(sensors.coefficients[0], 0.7f);
    EXPECT_FLOAT_EQ(sensors.coefficients[1], 0.3f);
}

// 50 then 70 MHz re-routes the antennas once, 75 MHz does not, 85 MHz sends the preamplifier again
// with the LNA bit.
TEST_F(ControlTrx, ReceiveFrequencyRoutesAntennasAndPreamp)
{
    host->options.ui.cbVhfLna->setChecked(true);
    core->Open(true);
    core->setRxFreq(0, 50e6);
    core->setRxFreq(0, 70e6);
    core->setRxFreq(0, 75e6);
    ASSERT_TRUE(waitRequests(0x08, 3));
    EXPECT_EQ(radio.count(kRunning, 0x1E), 1);
    EXPECT_EQ(radio.count(kRunning, 0x15), 1);
    const int preamps = radio.count(kRunning, 0x05);
    core->setRxFreq(0, 85e6);
    ASSERT_TRUE(waitRequests(0x05, preamps + 1));
    EXPECT_EQ(values(0x05).last(), 0x80u);
    EXPECT_EQ(radio.count(kRunning, 0x1E), 1);
}

// The folder and the tuner memory come from the settings the device object reads.
TEST_F(ControlTrx, SettingsPathAndTunerMemory)
{
    {
        QSettings memory(configDirectory() + QStringLiteral("/atu_base_dx.ini"), QSettings::IniFormat);
        memory.clear();
        memory.setValue(QStringLiteral("Marlet2DX_ATU/cell_3/L"), 77);
        memory.setValue(QStringLiteral("Marlet2DX_ATU/cell_3/C"), 88);
        memory.setValue(QStringLiteral("Marlet2DX_ATU/cell_3/D"), true);
    }
    QSettings settings(vtr::test::freshDir(QStringLiteral("corepath")) + QStringLiteral("/s.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ControlMarlet2/path"), QByteArray("/some/folder"));
    core->readAtuMemoryPath(&settings);
    EXPECT_EQ(core->path(), QStringLiteral("/some/folder"));
    core->setAtuEnable(true);
    core->atuMemory()->setFrequency(3 * 50000 + 10);
    const auto cell = core->atuMemory()->lookup();
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->L, 77);
    EXPECT_EQ(cell->C, 88);
    EXPECT_EQ(cell->D, 1);
    core->setAtuEnable(false);
}
