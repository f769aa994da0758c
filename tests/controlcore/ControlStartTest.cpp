// The control core's start and stop against the simulated radio: the firmware checks and their
// questions, the start command, the main road with the stream and the DSP host, the status word and
// a tuning cycle driven by the radio's readings.
#include "ControlCoreFixture.h"

#include "AtuContext.h"
#include "AtuMemory.h"
#include "CalibrationRecord.h"
#include "SimStream.h"
#include "StreamMarlet2.h"
#include "vtrReceiverMarlet2.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using coretest::Core;
using coretest::kRunning;
using vtr::sim::SimSignal;
using vtr::sim::SimStream;
using vtr::test::scriptedPrompts;
using vtr::test::waitFor;

namespace {

constexpr quint16 kRx = 0xFFFE;
constexpr quint16 kTx = 0xFFFD;

// A radio whose calibration records are whole, and the stream that follows its commands.
struct Running : Core
{
    Running(const char* address, quint16 port) : Core(address, port)
    {
        radio.setUserCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultUser()).mid(18));
        radio.setAdminCalibration(marlet2::calibration::writeRequest(marlet2::calibration::defaultAdmin()).mid(18));
        EXPECT_TRUE(stream.start(QHostAddress(QString::fromLatin1(address)), quint16(this->port + 1)));
        stream.setSignal(0, {SimSignal::Silence, 0.0, 0.0});
        radio.setCommandObserver(vtr::sim::followCommands(stream));
        core->setManager(&manager);
    }
    ~Running() override
    {
        radio.setCommandObserver(nullptr);
        stream.setStreaming(false);
        stream.setTransmitting(false);
        core.reset();
        stream.stop();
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
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const auto& a : scriptedPrompts().asked())
            texts << a.text;
        return texts;
    }

    SimStream stream;
};

} // namespace

// The start command's 68 bytes, the settings sent around it, and the stop.
TEST(ControlStart, StartAndStopCommands)
{
    Running c("127.0.0.100", 28420);
    c.options.ui.cbSampleRate->setCurrentIndex(2);
    ASSERT_TRUE(c.start());
    EXPECT_TRUE(c.askedTexts().isEmpty()) << c.askedTexts().join(" | ").toStdString();
    ASSERT_GE(c.radio.count(kRunning, 0x01), 1);
    const QByteArray start = c.radio.requests(kRunning, 0x01).last().data;
    ASSERT_EQ(start.size(), 68);
    const qint32 params[8] = {8, 6, 6, 6, 3, 3, 3, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(qFromLittleEndian<qint32>(start.constData() + 18 + 4 * i), params[i]) << i;
    EXPECT_EQ(qFromLittleEndian<quint16>(start.constData() + 54), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(start.constData() + 56), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(start.constData() + 58), 2);
    EXPECT_EQ(start.mid(60), QByteArray(8, '\0'));

    // Before the start command: the probe, version, amplifier, tuner, settings and both records;
    // after it: receive first, then VOX, thresholds, band scope, both frequencies, transmit
    // frequency, external bits.
    for (quint16 code : {0x1A, 0x54, 0x5A, 0x05, 0x04, 0x19, 0x24, 0x1D, 0x0E, 0x10, 0x1F, 0x06, 0x26, 0x27, 0x22, 0x09})
        EXPECT_TRUE(c.waitRequests(code, 1)) << std::hex << code;
    ASSERT_TRUE(c.waitRequests(0x08, 2));
    ASSERT_TRUE(c.waitRequests(0x07, 1));
    const auto received = c.radio.received();
    qint64 startAt = -1, recordsAt = -1, receiveAt = -1, vox = -1;
    for (int i = 0; i < received.size(); ++i) {
        const quint16 code = qFromLittleEndian<quint16>(received[i].data.constData() + 2);
        if (code == 0x01)
            startAt = i;
        if (code == 0x10)
            recordsAt = i;
        if (code == 0x06 && receiveAt < 0)
            receiveAt = i;
        if (code == 0x26)
            vox = i;
    }
    EXPECT_LT(recordsAt, startAt);
    EXPECT_GT(receiveAt, startAt);
    EXPECT_LT(receiveAt, vox);
    EXPECT_EQ(c.values(0x06), (QList<quint32>{0}));

    c.core->setStart(false);
    ASSERT_TRUE(c.waitRequests(0x02, 1));
    EXPECT_FALSE(c.core->isStarted());
    EXPECT_TRUE(c.core->isOpened());
    EXPECT_FALSE(c.core->stream()->running());
    c.core->Open(false);
    c.core->setStart(false); // already stopped
}

namespace {

struct Branch
{
    const char* name;
    quint16 major, minor;
    quint8 paFirmware, paBoot, atuId, atuBoot;
    bool bootLoader;
    QMessageBox::StandardButton answer; // NoButton: no question expected
    const char* box;                     // a text the core shows, or null
    bool ran;                            // the start command went out
    bool flagged;                        // the started flag afterwards
    bool opened;                         // the link is left open
};

class StartBranches : public testing::TestWithParam<Branch>
{
};

} // namespace

TEST_P(StartBranches, FirmwareChecksDecide)
{
    const Branch b = GetParam();
    // Each case on its own address and port: CTest runs them side by side.
    const QStringList names = {"Current", "BootLoader", "Ignore", "No", "YesOldRadioNotInBootLoader", "TooNew",
                               "OldAmplifier", "NoTuner", "TunerInBootLoader"};
    const int slot = int(names.indexOf(QString::fromLatin1(b.name)));
    ASSERT_GE(slot, 0);
    Running c(QStringLiteral("127.0.0.%1").arg(110 + slot).toLatin1().constData(), quint16(28440 + 2 * slot));
    auto id = c.radio.identity();
    id.firmwareMajor = b.major;
    id.firmwareMinor = b.minor;
    id.paFirmware = b.paFirmware;
    id.paBootLoader = b.paBoot;
    id.atuId = b.atuId;
    id.atuBootLoader = b.atuBoot;
    c.radio.setIdentity(id);
    c.radio.setInBootLoader(b.bootLoader);
    if (b.answer != QMessageBox::NoButton)
        scriptedPrompts().answer(b.answer);
    if (b.bootLoader)
        scriptedPrompts().answer(QMessageBox::Cancel); // the updater's error box: no cipher
    QSignalSpy closed(c.core.get(), &ControlMarlet2::forceClose);
    QSignalSpy atu(c.core.get(), &ControlMarlet2::atuAvalibleChanged);

    c.core->Open(true);
    c.core->setStart(true);
    if (b.bootLoader) {
        ASSERT_TRUE(waitFor([&] { return c.askedTexts().contains(QStringLiteral("Firmware update error!")); }, 10000));
        EXPECT_EQ(c.radio.count(kRunning, 0x1A), 0);
    }
    EXPECT_EQ(c.core->isStarted(), b.flagged) << b.name;
    EXPECT_EQ(c.core->isOpened(), b.opened) << b.name;
    EXPECT_EQ(c.radio.count(kRunning, 0x01), b.ran ? 1 : 0) << b.name;
    EXPECT_EQ(closed.isEmpty(), b.ran) << b.name;
    if (b.box) {
        EXPECT_TRUE(c.askedTexts().contains(QString::fromUtf8(b.box))) << c.askedTexts().join(" | ").toStdString();
    }
    if (b.ran) {
        ASSERT_FALSE(atu.isEmpty());
        EXPECT_EQ(atu.last().first().toBool(), b.atuId != 255);
        EXPECT_EQ(c.options.ui.pbAtuUpdate->isHidden(), b.atuId == 255);
    }
    c.core->setStart(false);
}

INSTANTIATE_TEST_SUITE_P(
    Branches, StartBranches,
    testing::Values(
        Branch{"Current", 72, 8, 13, 0, 2, 0, false, QMessageBox::NoButton, nullptr, true, true, true},
        Branch{"BootLoader", 72, 8, 13, 0, 2, 0, true, QMessageBox::NoButton, nullptr, false, false, false},
        Branch{"Ignore", 72, 7, 13, 0, 2, 0, false, QMessageBox::Ignore,
               "You need update the Marlet2DX firmware.\nDo you want update the Marlet2DX firmware?", true, true, true},
        Branch{"No", 72, 9, 13, 0, 2, 0, false, QMessageBox::No,
               "You need update the Marlet2DX firmware.\nDo you want update the Marlet2DX firmware?", false, true, false},
        Branch{"YesOldRadioNotInBootLoader", 70, 8, 13, 0, 2, 0, false, QMessageBox::Yes,
               "The transceiver is not in boot-loader mode!", false, true, true},
        Branch{"TooNew", 73, 9, 13, 0, 2, 0, false, QMessageBox::NoButton,
               "The current Vantrel2 version is old.\nPlease download the latest version.", false, true, false},
        Branch{"OldAmplifier", 72, 8, 12, 0, 2, 0, false, QMessageBox::NoButton, "The firmware image is not included.",
               false, false, false},
        Branch{"NoTuner", 72, 8, 13, 0, 255, 1, false, QMessageBox::NoButton, nullptr, true, true, true},
        Branch{"TunerInBootLoader", 72, 8, 13, 0, 2, 1, false, QMessageBox::NoButton,
               "The firmware image is not included.", false, false, false}),
    [](const testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

// Open, start, tune, hear the tone, key the radio, stop and close: the simulated radio streams at
// the start command, measures the program's audio in its answers and transmits on 0x06.
TEST(ControlStart, MainRoadEndToEnd)
{
    Running c("127.0.0.130", 28470);
    c.host.host->setDspMode(0, 4);
    c.host.host->receiver(0).lock()->setBandFilter(60.0, 3000.0);
    c.stream.setSignal(0, {SimSignal::Tone, 1000.0, 0.01});
    ASSERT_TRUE(c.start());
    c.core->setRxFreq(0, 14074000.0);
    ASSERT_TRUE(c.waitRequests(0x08, 3));
    ASSERT_TRUE(waitFor([&] { return c.stream.answers(kRx).size() >= 400; }, 20000));
    const SimStream::AudioTone tone = c.stream.audioTone(1000.0, 100);
    ASSERT_EQ(tone.answers, 100);
    EXPECT_GT(tone.share, 0.9) << "mean share of the 1 kHz tone in the audio power";

    // PTT: the radio transmits and the program answers its transmit datagrams.
    const int receive = c.radio.count(kRunning, 0x06); // the start's
    c.invoke("setMox", Q_ARG(bool, true));
    ASSERT_TRUE(c.waitRequests(0x06, receive + 1));
    EXPECT_EQ(c.values(0x06).last(), 1u);
    ASSERT_TRUE(waitFor([&] { return c.stream.answers(kTx).size() >= 50; }, 10000));
    c.invoke("setMox", Q_ARG(bool, false));
    ASSERT_TRUE(c.waitRequests(0x06, receive + 2));
    EXPECT_EQ(c.values(0x06).last(), 0u);

    c.core->setStart(false);
    ASSERT_TRUE(c.waitRequests(0x02, 1));
    EXPECT_FALSE(c.core->stream()->running());
    c.core->Open(false);
    EXPECT_FALSE(c.core->isOpened());
}

namespace {

QByteArray statusPacket(quint32 word)
{
    QByteArray d(34, '\0');
    qToLittleEndian<quint32>(word, d.data() + 18);
    return d;
}

} // namespace

// The status word: alarms force receive with their text, once each, the tuner flag reaches the
// page, paddle changes are reported once; nothing while the radio is not started.
TEST(ControlStart, StatusWord)
{
    Running c("127.0.0.131", 28472);
    QSignalSpy toRx(&c.manager, &DeviceManagerAbstract::forceToRx);
    QSignalSpy paddles(c.core.get(), &ControlMarlet2::cwDashDotChanged);
    c.core->setButtons(statusPacket(3u << 24));
    EXPECT_TRUE(toRx.isEmpty()) << "not started";

    ASSERT_TRUE(c.start());
    // Once per alarm: the radio repeats it in every status word until it clears.
    for (const quint32 alarm : {3u, 3u, 3u, 0u, 3u, 12u, 12u})
        c.core->setButtons(statusPacket(alarm << 24));
    ASSERT_EQ(toRx.size(), 3);
    EXPECT_EQ(toRx[0].first().toString(), QStringLiteral("SWR exceeds allowed value!"));
    EXPECT_EQ(toRx[1].first().toString(), QStringLiteral("SWR exceeds allowed value!"));
    EXPECT_EQ(toRx[2].first().toString(), QStringLiteral("Unknown"));

    c.core->setButtons(statusPacket((1u << 11) | (1u << 1)));
    EXPECT_TRUE(c.options.ui.chbAtuIndicator->isChecked());
    c.core->setButtons(statusPacket(1u << 1));
    EXPECT_FALSE(c.options.ui.chbAtuIndicator->isChecked());
    ASSERT_EQ(paddles.size(), 1);
    EXPECT_EQ(paddles[0], (QList<QVariant>{true, false}));

    // The radio's own button datagrams reach the core from the stream's thread.
    c.stream.setStatusWord(4u << 24);
    c.stream.sendButtons();
    ASSERT_TRUE(waitFor([&] { return toRx.size() >= 4; }));
    EXPECT_EQ(toRx[3].first().toString(), QStringLiteral("Current consumption exceeds allowed value!"));
    c.core->setStart(false);
}

// A sample-rate change restarts only a running radio; the external reference starts an open one.
TEST(ControlStart, RestartsOnSampleRateAndReference)
{
    Running c("127.0.0.132", 28474);
    QSignalSpy rate(&c.manager, &DeviceManagerAbstract::sampleRateIndexChanged);
    c.core->Open(true);
    c.options.ui.cbSampleRate->setCurrentIndex(1);
    EXPECT_EQ(c.radio.count(kRunning, 0x01), 0);
    EXPECT_TRUE(rate.isEmpty());

    c.options.ui.chbPll->setChecked(true); // open, not started: the reference, then a start
    EXPECT_TRUE(c.core->isStarted());
    ASSERT_EQ(c.radio.count(kRunning, 0x01), 1);
    EXPECT_EQ(c.values(0x1D).first(), 1u);

    c.core->onDisconnect();
    c.options.ui.cbSampleRate->setCurrentIndex(3);
    EXPECT_EQ(c.radio.count(kRunning, 0x01), 1) << "detached";
    c.core->onConnect();
    c.core->onConnect();
    c.options.ui.cbSampleRate->setCurrentIndex(0);
    ASSERT_TRUE(c.waitRequests(0x02, 1));
    EXPECT_EQ(c.radio.count(kRunning, 0x01), 2) << "one restart, however often attached";
    EXPECT_EQ(qFromLittleEndian<quint16>(c.radio.requests(kRunning, 0x01).last().data.constData() + 56), 0);
    c.core->setStart(false);
}

// The second receiver restarts a running radio with two receivers in the start command.
TEST(ControlStart, SecondReceiverRestartsTheRadio)
{
    Running c("127.0.0.133", 28476);
    c.core->receiverEnabled(1, true); // closed: the channel opens and closes again
    EXPECT_FALSE(c.core->isOpened());
    EXPECT_EQ(c.core->activeReceivers(), 2);
    ASSERT_TRUE(c.start());
    const int starts = c.radio.count(kRunning, 0x01);
    EXPECT_EQ(qFromLittleEndian<quint16>(c.radio.requests(kRunning, 0x01).last().data.constData() + 54), 2);
    // The count it runs with already: no stop, no second start.
    const int stops = c.radio.count(kRunning, 0x02);
    c.core->receiverEnabled(1, true);
    EXPECT_EQ(c.radio.count(kRunning, 0x01), starts);
    EXPECT_EQ(c.radio.count(kRunning, 0x02), stops);
    c.core->receiverEnabled(1, false);
    EXPECT_TRUE(c.core->isStarted());
    ASSERT_EQ(c.radio.count(kRunning, 0x01), starts + 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(c.radio.requests(kRunning, 0x01).last().data.constData() + 54), 1);
    c.core->setStart(false);
}

// A whole tuning cycle on the radio's readings: observation, power down, power up, the tuner's
// flag through the status word, the result box and the setting read back into the memory.
TEST(ControlStart, RadioDrivenTuningCycle)
{
    Running c("127.0.0.134", 28478);
    ASSERT_TRUE(c.start());
    c.core->setAtuEnable(true);
    kv::atu::AtuContext* atu = c.core->atuContext();
    auto state = [&] { return std::string(atu->currentStateName()); };
    auto sensors = [&](float peak, float swr) {
        vtr::sim::SimSensors s;
        s.peakPower = peak;
        s.swr = swr;
        c.stream.setSensors(s);
        c.stream.sendSensors();
    };
    auto word = [&](quint32 w) {
        c.stream.setStatusWord(w);
        c.stream.sendButtons();
    };
    sensors(5.0f, 1.2f);
    QSignalSpy lock(atu, &kv::atu::AtuContext::lock);
    QSignalSpy status(atu, &kv::atu::AtuContext::status);
    c.invoke("setTone", Q_ARG(bool, true));
    EXPECT_EQ(lock.size(), 1);
    ASSERT_TRUE(waitFor([&] { return state() == std::string("WaitPowerDownState"); }, 10000))
        << state();
    sensors(0.5f, 1.2f);
    ASSERT_TRUE(waitFor([&] { return state() == std::string("PowerUpState"); }, 10000));
    sensors(15.0f, 1.2f);
    ASSERT_TRUE(waitFor([&] { return state() == std::string("TunningState"); }, 10000));
    ASSERT_TRUE(waitFor([&] { return c.radio.count(kRunning, 0x61) >= 1; }));
    word(1u << 11);
    word(0);
    ASSERT_TRUE(waitFor([&] { return state() == std::string("WaitStatusState"); }, 10000));
    word(1u << 11);
    ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }, 10000));
    EXPECT_EQ(status.first().first().value<kv::atu::AtuContext::Status>(), kv::atu::AtuContext::Tuned);
    EXPECT_TRUE(c.askedTexts().contains(QStringLiteral("Tuning successfuly done. \nSWR: 1.2")))
        << c.askedTexts().join(" | ").toStdString();
    // Begin and end of the tuner run, and the setting read back 100 ms after the result.
    const auto runs = c.values(0x61);
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0], 1u);
    EXPECT_EQ(runs[1], 0u);
    auto reads = [&] {
        int n = 0;
        for (const auto& r : c.radio.requests(kRunning, 0x5F))
            n += r.data.size() == 18;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return reads() == 1; }, 10000));
    EXPECT_TRUE(c.core->atuMemory()->lookup().has_value());
    c.invoke("setTone", Q_ARG(bool, false));
    c.core->setStart(false);
}

// Closing waits for the stream's threads while the radio keeps sending button datagrams: the
// packets reach the GUI thread queued, so neither side waits for the other.
TEST(ControlStart, ClosingWhileButtonsArriveDoesNotHang)
{
    Running c("127.0.0.135", 28480);
    c.stream.setButtonPeriod(1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(c.start()) << cycle;
        c.stream.setStatusWord(quint32(cycle) << 1);
        QThread::msleep(30); // the stream thread emits while the GUI thread is busy
        QElapsedTimer timer;
        timer.start();
        c.core->setStart(false);
        c.core->Open(false);
        EXPECT_LT(timer.elapsed(), 10000) << cycle;
        EXPECT_FALSE(c.core->stream()->running());
    }
}

// A stream the watchdog gives up on: the radio gets its stop and the core says stopped and closed.
// A power-off after the link was closed under a running radio still sends the stop.
TEST(ControlStart, LostStreamStopsTheRadio)
{
    Running c("127.0.0.136", 28482);
    QSignalSpy closed(c.core.get(), &ControlMarlet2::forceClose);
    QSignalSpy lost(c.core.get(), &ControlMarlet2::streamLost);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(waitFor([&] { return c.stream.answers(kRx).size() >= 10; }, 20000));
    const int stops = c.radio.count(kRunning, 0x02);
    c.stream.setStreaming(false);
    ASSERT_TRUE(waitFor([&] { return closed.count() >= 1; }, 10000));
    EXPECT_EQ(lost.count(), 1) << "the loss is announced as such";
    EXPECT_TRUE(c.waitRequests(0x02, stops + 1));
    EXPECT_FALSE(c.core->isStarted());
    EXPECT_FALSE(c.core->isOpened());
    EXPECT_FALSE(c.core->stream()->running());

    ASSERT_TRUE(c.start());
    c.core->Open(false);
    const int before = c.radio.count(kRunning, 0x02);
    c.core->setStart(false);
    EXPECT_TRUE(c.waitRequests(0x02, before + 1));
    EXPECT_FALSE(c.core->isStarted());
    EXPECT_FALSE(c.core->isOpened());
    EXPECT_EQ(lost.count(), 1) << "a power-off is no loss";
}
