// The control core with the transmit control and the monitor control: the key sink, PTT from the
// radio's status word, the drive store, the alarm's transmit permission and the options the core
// hands on.
#include "BandPlanFixture.h"
#include "CalibrationRecord.h"
#include "ControlMarlet2.h"
#include "DspHostFixture.h"
#include "Manager.h"
#include "MonControl.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "SimStream.h"
#include "StreamMarlet2.h"
#include "TestEnv.h"
#include "TrxControl.h"
#include "TrxEnableControl.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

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
        options.ui.leSdrAddr->setText(QStringLiteral("127.0.0.150"));
        options.ui.sbPort->setValue(28530);
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        ASSERT_TRUE(radio.start(QHostAddress(QStringLiteral("127.0.0.150")), 28530));
        ASSERT_TRUE(stream.start(QHostAddress(QStringLiteral("127.0.0.150")), 28531));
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
        return waitFor([&] { return radio.count(kRunning, code) >= count; }, 3000);
    }
    // The start command waits only 30 ms for its answer: on a busy machine a start that misses it
    // gets another try (a fault of the core fails every try).
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            core->Open(true);
            core->setStart(true);
            if (core->isStarted() && core->isOpened() && core->stream()->running())
                return true;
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
    ASSERT_TRUE(waitRequests(0x09, 1));
    EXPECT_EQ(qFromLittleEndian<qint64>(radio.requests(kRunning, 0x09).last().data.constData() + 18),
              qint64((trx->currentTxFreq() + 700.0) * 10.0));
    trx->setTone_GUI(0, false);
    ASSERT_TRUE(waitRequests(0x06, 2));
    EXPECT_EQ(values(0x06).last(), 0u);
    core->setStart(false);
}
