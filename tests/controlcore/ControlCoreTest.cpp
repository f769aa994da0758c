// The control core: construction and wiring, the link and the probe, and the bytes of every radio
// command as the simulated radio receives them.
#include "ControlCoreFixture.h"

#include "ButtonPanel.h"
#include "ExtControl.h"
#include "StreamMarlet2.h"
#include "UdpCmd2.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using coretest::Core;
using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

namespace {

quint64 u64(const QByteArray& p, int at = 0)
{
    return qFromLittleEndian<quint64>(p.constData() + at);
}

qint64 s64(const QByteArray& p, int at = 0)
{
    return qFromLittleEndian<qint64>(p.constData() + at);
}

quint32 u32(const QByteArray& p, int at)
{
    return qFromLittleEndian<quint32>(p.constData() + at);
}

} // namespace

// The page as the core leaves it, and the boxes it connects among themselves.
TEST(ControlCore, ConstructionHidesAndWiresThePage)
{
    for (bool admin : {false, true}) {
        Core c("127.0.0.90", 28400, admin);
        Ui_Options& ui = c.options.ui;
        EXPECT_TRUE(ui.wgtAntSwitch->isHidden());
        EXPECT_TRUE(ui.pbAtuUpdate->isHidden());
        EXPECT_EQ(ui.pbAmpFirmware->isHidden(), !admin);
        for (int i = 1; i <= 7; ++i)
            EXPECT_TRUE(c.options.findChild<QCheckBox*>(QStringLiteral("chbExtCtrlTxGen_%1").arg(i))->isHidden()) << i;

        ButtonPanel* panel = c.core->buttonsWindow();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Marlet2 buttons"));
        EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
        ui.pbButtons->click();
        EXPECT_TRUE(panel->isVisible());
        panel->hide();

        ui.chbAuto->setChecked(true);
        EXPECT_FALSE(ui.chbLpf->isEnabled());
        ui.chbAuto->setChecked(false);
        EXPECT_TRUE(ui.chbLpf->isEnabled());

        ui.sbSwrThreshold->setValue(2.5);
        EXPECT_TRUE(c.core->isAdmin() == admin);
        EXPECT_FALSE(c.core->isOpened());
        EXPECT_FALSE(c.core->isStarted());
        EXPECT_EQ(c.core->activeReceivers(), 1);
        EXPECT_EQ(c.core->rxFreq(0), 1800000.0);
    }
}

// Open twice opens once; an empty or foreign address field never opens; closing twice is harmless.
TEST(ControlCore, OpenAndCloseTheLink)
{
    Core c("127.0.0.91", 28402);
    QSignalSpy closed(c.core.get(), &ControlMarlet2::forceClose);
    c.core->Open(true);
    ASSERT_TRUE(c.core->isOpened());
    EXPECT_TRUE(c.core->udp()->isBound());
    EXPECT_TRUE(c.core->protection()->isRunning()) << "the protection ticks while the link is open";
    c.core->Open(true);
    EXPECT_TRUE(c.core->isOpened());
    c.core->Open(false);
    EXPECT_FALSE(c.core->isOpened());
    EXPECT_FALSE(c.core->udp()->isBound());
    EXPECT_FALSE(c.core->protection()->isRunning());
    c.core->Open(false);
    EXPECT_EQ(closed.count(), 0);

    // The field's mask turns every text into digits and dots: "..." when empty.
    for (const char* text : {"", "abc", "300.1.1.1", "1.2.3"}) {
        c.options.ui.leSdrAddr->setText(QString::fromLatin1(text));
        c.core->Open(true);
        EXPECT_FALSE(c.core->isOpened()) << text << " shown as " << c.options.ui.leSdrAddr->text().toStdString();
    }
    EXPECT_EQ(closed.count(), 4);
}

// The probe leaves the link as it found it when the radio answers, and closed otherwise.
TEST(ControlCore, ProbeLeavesTheLinkAsTheAnswerSays)
{
    Core c("127.0.0.92", 28404);
    EXPECT_TRUE(c.core->isDeviceAvalible());
    EXPECT_FALSE(c.core->isOpened());
    c.core->Open(true);
    EXPECT_TRUE(c.core->isDeviceAvalible());
    EXPECT_TRUE(c.core->isOpened());
    ASSERT_EQ(c.radio.count(coretest::kRunning, 0x1A), 2);
    EXPECT_EQ(c.radio.requests(coretest::kRunning, 0x1A).first().data.size(), 1042);

    // Only the boot loader answers: true, and the link is closed although it was open.
    c.radio.setInBootLoader(true);
    EXPECT_TRUE(c.core->isDeviceAvalible());
    EXPECT_FALSE(c.core->isOpened());
    const auto probes = c.radio.requests(vtr::sim::SimRadio::kProbe, 5);
    ASSERT_FALSE(probes.isEmpty());
    EXPECT_EQ(probes.first().data.size(), 1218);
    EXPECT_EQ(probes.first().data.left(4), QByteArray::fromHex("00ff0500"));
}

// No radio at the address: the probe gives up after the version query's 200 ms and the boot
// loader's 20 ms.
TEST(ControlCore, NoRadioProbeFailsAfterAQuarterSecond)
{
    Core c("127.0.0.93", 28406);
    c.options.ui.leSdrAddr->setText(QStringLiteral("127.0.0.199"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(c.core->isDeviceAvalible());
    const qint64 ms = timer.elapsed();
    EXPECT_GE(ms, 220);
    EXPECT_LT(ms, 10000);
    EXPECT_FALSE(c.core->isOpened());
}

// The frequency payloads: 0.1 Hz units, 160 MHz at most; everything that is not a frequency from
// 0 to the limit is sent as the limit.
TEST(ControlCoreCommands, ReceiveAndTransmitFrequencies)
{
    Core c("127.0.0.94", 28408);
    c.core->Open(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        int receiver;
        double hz;
        quint64 word;
    };
    const Case rx[] = {{0, 14074000.5, 140740005}, {1, 7100000.0, 71000000}, {0, 200e6, 1600000000},
                       {0, -5.0, 1600000000},      {0, nan, 1600000000},     {1, inf, 1600000000},
                       {1, -inf, 1600000000},      {0, 0.0, 0}};
    for (const Case& k : rx)
        c.core->setRxFreq(k.receiver, k.hz, true);
    c.core->setRxFreq(2, 1e6, true); // no such receiver
    ASSERT_TRUE(c.waitRequests(0x08, int(std::size(rx))));
    const auto sent = c.radio.requests(coretest::kRunning, 0x08);
    ASSERT_EQ(sent.size(), int(std::size(rx)));
    for (int i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].data.size(), 26);
        EXPECT_EQ(u32(sent[i].data, 6), quint32(rx[i].receiver)) << i;
        EXPECT_EQ(u64(sent[i].data, 18), rx[i].word) << i;
    }

    // Transmit: signed, only values above the limit are cut; NaN and infinities as the limit.
    struct TxCase
    {
        double hz;
        qint64 word;
    };
    const TxCase tx[] = {{14000000.0, 140000000}, {-5e6, -50000000}, {170e6, 1600000000},
                         {nan, 1600000000},       {inf, 1600000000}, {-inf, 1600000000}};
    for (const TxCase& k : tx)
        c.invoke("setTxFreq", Q_ARG(double, k.hz));
    ASSERT_TRUE(c.waitRequests(0x09, int(std::size(tx))));
    const auto txSent = c.payloads(0x09);
    for (int i = 0; i < int(std::size(tx)); ++i)
        EXPECT_EQ(s64(txSent[i]), tx[i].word) << i;
}

// Drive, monitor, preamplifier and amplifier values, the receive frequency's follow-ups, and what
// a closed link or the tune carrier holds back.
TEST(ControlCoreCommands, DriveMonitorPreampAndAmplifier)
{
    Core c("127.0.0.95", 28410);
    c.core->setDrive(40); // closed: stored only
    c.core->Open(true);
    for (int p : {100, 50, 0, 150, -5})
        c.core->setDrive(p, true);
    c.core->setDrive(-5); // unchanged
    for (int m : {100, 40, 1, 200, -3})
        c.core->setMonValue(m, true);
    ASSERT_TRUE(c.waitRequests(0x17, 5));
    ASSERT_TRUE(c.waitRequests(0x19, 5));
    EXPECT_EQ(c.values(0x17), (QList<quint32>{255, 127, 0, 255, 0}));
    EXPECT_EQ(c.values(0x19), (QList<quint32>{254, 102, 2, 255, 0}));

    // Preamplifier: 4 does nothing; 3 with the LNA at 145 MHz carries bit 7.
    c.core->setPreamp(4, true);
    c.options.ui.cbVhfLna->setChecked(true); // sends the stored preamp (0) without the bit at 1.8 MHz
    c.core->setRxFreq(0, 145e6);             // crosses 80 MHz: the preamp again, now with the bit
    c.core->setPreamp(3, true);
    ASSERT_TRUE(c.waitRequests(0x05, 3));
    EXPECT_EQ(c.values(0x05), (QList<quint32>{0x00, 0x80, 0x83}));

    // The tune carrier holds the drive back and keeps the amplifier off without the option.
    c.options.ui.chbEnablePaInTone->setChecked(false);
    c.invoke("setTone", Q_ARG(bool, true));
    ASSERT_TRUE(c.waitRequests(0x09, 1)); // the last command of the switch
    c.radio.clearReceived();
    c.core->setDrive(100);
    c.core->setPA(true);
    c.options.ui.chbEnablePaInTone->setChecked(true);
    ASSERT_TRUE(c.waitRequests(0x24, 2));
    EXPECT_EQ(c.values(0x24), (QList<quint32>{0, 1}));
    EXPECT_EQ(c.radio.count(coretest::kRunning, 0x17), 0);
    // Transmit frequency in tone mode: 700 Hz above.
    c.invoke("setTxFreq", Q_ARG(double, 14e6));
    ASSERT_TRUE(c.waitRequests(0x09, 1));
    EXPECT_EQ(s64(c.payloads(0x09).last()), 140007000);
    // Leaving tone mode re-sends the amplifier and the stored drive.
    c.invoke("setTone", Q_ARG(bool, false));
    ASSERT_TRUE(c.waitRequests(0x17, 1));
    EXPECT_EQ(c.values(0x17).last(), 255u);
    EXPECT_EQ(c.values(0x06), (QList<quint32>{0}));
}

// Keyer, CW parameters, VOX thresholds, band scope, external-control bits and the tuner requests.
TEST(ControlCoreCommands, KeyerCwVoxBandScopeAndExternalControl)
{
    Core c("127.0.0.96", 28412);
    c.core->Open(true);
    c.core->setKeyer(quint32(1), true); // transceiver 1 with one receiver: nothing
    c.core->setKeyer(true);
    c.core->setKeyer(true, true);
    c.core->setKeyer(quint32(0), false, true);
    ASSERT_TRUE(c.waitRequests(0x23, 3));
    EXPECT_EQ(c.values(0x23), (QList<quint32>{8, 3, 2}));

    SDR::CwParam cw; // the construction values
    cw.state = true;
    cw.breakIn = true;
    cw.typeB = true;
    c.invoke("setCw", Q_ARG(SDR::CwParam, cw));
    ASSERT_TRUE(c.waitRequests(0x20, 1));
    const QByteArray p = c.payloads(0x20).first();
    ASSERT_EQ(p.size(), 52);
    const quint32 expected[13] = {1, 1, 0, 1, 100, 0, 1, 30, 700, 7, 100, 300, 100};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(u32(p, 4 * i), expected[i]) << "value " << i;

    QSignalSpy mic1(c.options.ui.sbVoxThresholdMic1, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    QSignalSpy mic2(c.options.ui.sbVoxThresholdMic2, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    c.options.ui.sbVoxThresholdMic1->setValue(-20.0);
    c.options.ui.sbVoxThresholdMic2->setValue(-40.0);
    c.invoke("changedVoxThreshold", Q_ARG(double, 0.0));
    ASSERT_TRUE(c.waitRequests(0x27, mic1.count() + mic2.count() + 1));
    const QByteArray v = c.payloads(0x27).last();
    ASSERT_EQ(v.size(), 16);
    const double levels[4] = {-20.0, -32.0, -40.0, -52.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(qint32(u32(v, 4 * i)), qint32(std::pow(10.0, levels[i] / 20.0) * 2147483647.0)) << i;

    c.core->setBandScope(true, 7100000, 0x1234, false);
    c.core->setBandScope(true, 7100000, 0x1234, false); // unchanged
    ASSERT_TRUE(c.waitRequests(0x22, 1));
    const QByteArray b = c.payloads(0x22).first();
    ASSERT_EQ(b.size(), 12);
    EXPECT_EQ(b.left(4), QByteArray::fromHex("01340000"));
    EXPECT_EQ(u64(b, 4), 71000000u);
    EXPECT_EQ(c.radio.count(coretest::kRunning, 0x22), 1);

    QVector<quint8> bits(26, 0);
    bits[3] = 0x45;
    c.invoke("setExtCtrl", Q_ARG(QVector<quint8>, bits));
    c.invoke("offExtCtrl");
    ASSERT_TRUE(c.waitRequests(0x07, 2));
    EXPECT_EQ(c.payloads(0x07)[0], QByteArray(reinterpret_cast<const char*>(bits.constData()), 26));
    EXPECT_EQ(c.payloads(0x07)[1], QByteArray(26, '\0'));

    // The tuner: setting write, run flag (length 1), indicator, sensors into the page.
    EXPECT_TRUE(c.core->writeAtuParam({300, 1200, 1, 0}));
    const auto param = c.core->readAtuParam();
    ASSERT_TRUE(param.has_value());
    EXPECT_EQ(param->L, 300);
    EXPECT_EQ(param->C, 1200);
    EXPECT_EQ(param->D, 1);
    const auto write = c.radio.requests(coretest::kRunning, 0x5F).first().data;
    EXPECT_EQ(write.size(), 24);
    EXPECT_EQ(u32(write, 10), 0u) << "accessory header";
    c.invoke("setAtu", Q_ARG(bool, true));
    const auto run = c.radio.requests(coretest::kRunning, 0x61).last().data;
    EXPECT_EQ(run.size(), 22);
    EXPECT_EQ(qFromLittleEndian<quint16>(run.constData() + 4), 1);
    EXPECT_EQ(u32(run, 18), 1u);
    QSignalSpy status(c.core.get(), &ControlMarlet2::atuStatus);
    auto id = c.radio.identity();
    id.atuStatus = 0x55;
    c.radio.setIdentity(id);
    c.core->readAtuIndicator();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().first().toUInt(), 0x55u);
    c.invoke("onAuReadPower");
    EXPECT_DOUBLE_EQ(c.options.ui.dsbAtuPower->value(), 45.0);
    EXPECT_DOUBLE_EQ(c.options.ui.dsbAtuSwr->value(), 1.3);
}

// The version table, read from the 0x1A answer.
TEST(ControlCoreCommands, VersionTable)
{
    Core c("127.0.0.97", 28414);
    EXPECT_EQ(c.core->checkVersion(), -2) << "closed";
    c.core->Open(true);
    struct Case
    {
        quint16 a, b;
        int result;
    };
    const Case cases[] = {{72, 8, 0}, {72, 7, 2}, {72, 9, 3}, {71, 9, 1}, {71, 8, 1}, {71, 7, 3},
                          {73, 7, 2}, {73, 8, 3}, {73, 9, -1}};
    for (const Case& k : cases) {
        auto id = c.radio.identity();
        id.firmwareMajor = k.a;
        id.firmwareMinor = k.b;
        c.radio.setIdentity(id);
        EXPECT_EQ(c.core->checkVersion(), k.result) << k.a << "." << k.b;
        EXPECT_EQ(c.core->radioVersion().value_or(0), k.a);
    }
    c.radio.setSilent(coretest::kRunning, 0x1A);
    EXPECT_EQ(c.core->checkVersion(), -2);
    EXPECT_FALSE(c.core->radioVersion().has_value());
}

// The remaining single-value commands, each from the control that drives it.
TEST(ControlCoreCommands, SingleValueCommands)
{
    Core c("127.0.0.98", 28416);
    c.core->setManager(&c.manager);
    c.core->Open(true);
    Ui_Options& ui = c.options.ui;

    // Antennas at HF: bit 0 from the receive box above 1, bit 1 from the transmit box above 1;
    // the switch from the receive box at 1 or more (the switcher, not there yet, reads 0).
    ui.cbRxHfAntSw->setCurrentIndex(2);
    ui.cbTxHfAntSw->setCurrentIndex(2);
    ui.cbRxHfAntSw->setCurrentIndex(0);
    ASSERT_TRUE(c.waitRequests(0x1E, 3));
    ASSERT_TRUE(c.waitRequests(0x15, 3));
    EXPECT_EQ(c.values(0x1E), (QList<quint32>{1, 3, 2}));
    EXPECT_EQ(c.values(0x15), (QList<quint32>{3, 3, 1}));

    ui.chbSoundOut->setChecked(!ui.chbSoundOut->isChecked());
    ASSERT_TRUE(c.waitRequests(0x04, 1));
    EXPECT_EQ(c.values(0x04).last(), ui.chbSoundOut->isChecked() ? 1u : 0u);
    EXPECT_EQ(c.core->stream()->radioMute.load(), ui.chbSoundOut->isChecked());

    c.core->setMic(1);
    c.core->setMic(1);  // unchanged
    c.core->setMic(3);  // the sound card's microphone: nothing for the radio
    c.core->setMic(0);
    ASSERT_TRUE(c.waitRequests(0x21, 2));
    EXPECT_EQ(c.values(0x21), (QList<quint32>{1, 0}));

    c.invoke("changeMonEnable", Q_ARG(bool, true));
    c.invoke("setDevLpf", Q_ARG(bool, true));
    ui.chbVoxEnable->setChecked(!ui.chbVoxEnable->isChecked());
    ASSERT_TRUE(c.waitRequests(0x18, 1));
    ASSERT_TRUE(c.waitRequests(0x1B, 1));
    ASSERT_TRUE(c.waitRequests(0x26, 1));
    EXPECT_EQ(c.values(0x18).last(), 1u);
    EXPECT_EQ(c.values(0x1B).last(), 1u);
    EXPECT_EQ(c.values(0x26).last(), ui.chbVoxEnable->isChecked() ? 1u : 0u);

    c.core->finishUpdate();
    ASSERT_TRUE(c.waitRequests(0x3C, 1));
    EXPECT_EQ(c.radio.requests(coretest::kRunning, 0x3C).first().data.size(), 18);
}
