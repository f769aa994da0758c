/*
 * Drives the Marlet2DX device through its device interface and checks what comes back: return
 * values, signals, option widgets, recorded files and the commands a simulated radio receives. A
 * Plugin holds the device without a link, while a Radio adds the simulated radio on its own
 * loopback address and port, so two tests never share an endpoint. Tests that run the radio hand
 * over the manager first, then open and start, act, and finish with stop before close. What the
 * radio does arrives asynchronously, so it is polled with waitFor, while direct calls are checked
 * at once. The clock and the scripted prompts are process-wide, so the tests using them set, clear
 * or restore them around the step they check.
 */
#include "SimRadioFixture.h"

#include "AntSwitcher.h"
#include "DeviceFunctionsAbstract.h"
#include "FullDisk.h"
#include "IQRecorderConfigure.h"
#include "ManualClock.h"
#include "Manager.h"
#include "ScriptedPrompts.h"
#include "SimRadio.h"
#include "SimStream.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>

using namespace devicetest;
using vtr::test::waitFor;

TEST(Marlet2dxBehaviour, StartBeforeOpenAndBadIndicesAreRefused)
{
    Plugin p;
    p.init();
    // Without an open link start() has to refuse, and the refusal must not leave the started state
    // behind.
    EXPECT_FALSE(p.device->start());
    EXPECT_FALSE(p.device->isStart());
    // The receivers are 0 and 1, so 2 and -1 are the nearest indices outside the range on either
    // side.
    EXPECT_FALSE(p.device->setRxFreq(2, 7.1e6));
    EXPECT_FALSE(p.device->setRxFreq(-1, 7.1e6));
    // Index 1 is valid for the transmit frequency although functions() reports a single
    // transmitter; the first index refused is 2, as for the receivers.
    EXPECT_TRUE(p.device->setTxFreq(1, 7100000));
    EXPECT_FALSE(p.device->setTxFreq(2, 7100000));
    EXPECT_EQ(p.device->receiverBuffer(2), nullptr);
    // Different pointers show that the receivers do not share one buffer.
    EXPECT_NE(p.device->receiverBuffer(0), p.device->receiverBuffer(1));
}

TEST(Marlet2dxBehaviour, ManagerGetsTheMenuLaterAndTheSampleRate)
{
    Radio r("127.0.0.61", 50041);
    QSignalSpy rates(r.device, &DeviceAbstract::changedSampleRate);
    QSignalSpy menus(&r.manager, &DeviceManagerAbstract::deviceMenuChanged);
    r.device->setManager(&r.manager);
    // The second call with the same manager must not produce a second menu; the count at the end
    // of the menu part checks this.
    r.device->setManager(&r.manager);
    // The menu must not be sent from inside setManager(): it may come only once the event loop
    // runs, which the wait() below does.
    EXPECT_TRUE(menus.isEmpty());
    ASSERT_TRUE(menus.wait(10000));
    // The host owns the menu and its action from here on.
    auto* menu = menus.first().at(0).value<QMenu*>();
    ASSERT_NE(menu, nullptr);
    std::unique_ptr<QMenu> ownedMenu(menu);
    // Declared after the menu and so destroyed before it: the action takes itself out of a menu
    // that still exists.
    std::unique_ptr<QAction> ownedAction(menu->actions().value(0));
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 39062.5);

    // The options' check boxes report to the manager, once connected and only once.
    auto* wide = r.find<QCheckBox>("chbLpf");
    // Compared with the box and not with a fixed value, so the test holds whatever state the box
    // starts in.
    EXPECT_EQ(r.manager.wideFilter(), wide->isChecked());
    wide->toggle();
    EXPECT_EQ(r.manager.wideFilter(), wide->isChecked());
    // Gives a late second menu, caused by the repeated setManager(), time to show up before the
    // count is checked.
    QTest::qWait(600);
    EXPECT_EQ(menus.size(), 1);

    // Hiding the slopes makes the reported rate the usable part of the real one: 39062.5 becomes
    // 36000, a factor of 0.9216, and by the same factor 78125 becomes 72000 below.
    r.manager.setHideSpectrumSlopes(true);
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 36000.0);
    // Emptied so that the next size check counts just the signals of the combo box: one change,
    // one signal.
    rates.clear();
    r.find<QComboBox>("cbSampleRate")->setCurrentIndex(1);
    ASSERT_EQ(rates.size(), 1);
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 72000.0);
    // At this setting the transmit bandwidth is half the reported rate and follows the slopes
    // option too: 72000 / 2 = 36000, and 78125 / 2 = 39062.5 once the slopes are shown again.
    EXPECT_DOUBLE_EQ(r.device->functions()->txBandwidth(), 36000.0);
    r.manager.setHideSpectrumSlopes(false);
    EXPECT_DOUBLE_EQ(rates.last().at(0).toDouble(), 78125.0);
    EXPECT_DOUBLE_EQ(r.device->functions()->txBandwidth(), 39062.5);
}

TEST(Marlet2dxBehaviour, OpenStartTuneStopClose)
{
    Radio r("127.0.0.62", 50051);
    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    EXPECT_TRUE(r.device->isOpen());
    EXPECT_TRUE(r.device->isStart());

    // Starting may already have tuned the radio, so the count is taken here and has to grow after
    // the call.
    const int before = r.tunings();
    EXPECT_TRUE(r.device->setRxFreq(0, 7074000.0));
    EXPECT_TRUE(waitFor([&] { return r.tunings() > before; }, 10000));

    // A carrier 1 kHz above the tuned frequency, heard in USB as a 1 kHz tone on the radio's speaker.
    r.device->setDspMode(0, 0, 4);
    // The passband from 60 to 3000 Hz lets the 1000 Hz tone through; a filter that excluded it
    // would leave nothing to measure.
    r.device->setBandFilterIf(0, 0, 60.0, 3000.0);
    r.stream.setSignal(0, {vtr::sim::SimSignal::Tone, 1000.0, 0.01});
    EXPECT_TRUE(waitFor(
        [&] {
            const auto tone = r.stream.audioTone(1000.0, 100);
            // Fewer than 100 answers means there is not yet enough audio to judge. The amplitude
            // limit rules out silence, and the share above 0.9 rules out a tone buried in other
            // output, such as what is left from before the mode change.
            return tone.answers == 100 && tone.amplitude > 1e-3 && tone.share > 0.9;
        },
        20000));

    r.device->stop();
    EXPECT_FALSE(r.device->isStart());
    r.device->close();
    EXPECT_FALSE(r.device->isOpen());
}

TEST(Marlet2dxBehaviour, TuningDuringTransmitIsAppliedWhenItEnds)
{
    Radio r("127.0.0.64", 50071);
    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    ASSERT_TRUE(r.device->setRxFreq(0, 7074000.0));
    // The first tuning must have reached the radio before transmitting begins, so that the one
    // made during transmit is the only one still outstanding.
    ASSERT_TRUE(waitFor([&] { return r.toldToTune(7074000.0); }, 10000));

    // The operator's transmit button: transmitting at once.
    r.device->setGenTX(true);
    r.device->setTrxMode(0, 0, true);
    // Lets queued events of the switch to transmit run, so that the next tuning meets a device
    // that is already transmitting.
    QCoreApplication::processEvents();
    // The call reports success although the radio is not told yet: the frequency is accepted and
    // kept for later.
    EXPECT_TRUE(r.device->setRxFreq(0, 7100000.0));
    // This wait is meant to run out: 300 ms have to pass without the new frequency reaching the
    // radio.
    EXPECT_FALSE(waitFor([&] { return r.toldToTune(7100000.0); }, 300));

    r.device->setTrxMode(0, 0, false);
    // No second setRxFreq() is made, so the command that arrives now can only come from the
    // frequency kept during transmit.
    EXPECT_TRUE(waitFor([&] { return r.toldToTune(7100000.0); }, 10000));
    r.device->stop();
    r.device->close();
}

TEST(Marlet2dxBehaviour, DiscoveryAsksTheTargetsOfTheSettings)
{
    Radio r("127.0.0.65", 50081);
    QSettings settings(vtr::test::freshDir("settings") + "/options.ini", QSettings::IniFormat);
    // The one target is the simulated radio's address, which is why exactly one entry is expected
    // in the dialog.
    settings.setValue("Marlet2/search_targets", QStringList{"127.0.0.65"});
    r.device->readSettings(&settings);
    // Discovery has to ask on the port this radio listens on. The box is set after readSettings(),
    // which could otherwise overwrite it.
    r.find<QSpinBox>("sbPort")->setValue(50081);

    // Stays -1 if no dialog appears, which tells that failure apart from a dialog without entries,
    // which gives 0.
    int items = -1;
    // The click below does not return while the modal dialog is open, so a timer running in the
    // dialog's own event loop has to count the entries and close it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            items = 0;
            // The entries are recognised by their class name through the meta-object, so the test
            // needs no header of the plug-in's widget.
            for (QWidget* w : dialog->findChildren<QWidget*>())
                items += QByteArray(w->metaObject()->className()) == "SearchDialogItem";
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    closer.start(20);
    r.find<QPushButton>("pbSearch")->click();
    closer.stop();
    EXPECT_EQ(items, 1);
    EXPECT_FALSE(r.radio.discoveryRequests().isEmpty());
}

TEST(Marlet2dxBehaviour, IqRecordingNamesFollowTheClock)
{
    // With this fixed time, 5 March 2024 at 07:08:09, the file name must contain
    // 20240305_07-08-09.
    vtr::test::ManualClock clock(0, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    vtr::setClock(&clock);
    const QString folder = vtr::test::freshDir("iq");
    // Declared before the radio, so it outlives the device that reaches it through the bridge's
    // pointer.
    IQRecorderConfigure config(folder);
    config.format = kv::file::IQFileFormat::Hdsdr;

    Radio r("127.0.0.66", 50091);
    r.bridge.iqRecorder = &config;
    QSignalSpy writes(r.device, &DeviceAbstract::sWriteIQ);
    // Stopped: refused, no file.
    r.device->writeIQ(true, 0);
    ASSERT_EQ(writes.size(), 1);
    // The refusal is reported as a signal with false, so the program learns that the recording it
    // asked for is not running.
    EXPECT_FALSE(writes.first().at(0).toBool());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    // Switching off straight away still leaves a file: it is created when the recording starts,
    // not when the first samples arrive.
    r.device->writeIQ(true, 0);
    r.device->writeIQ(false, 0);
    // The application name is read at run time because it is the test program's own and not a
    // fixed text.
    const QString expected =
        QCoreApplication::applicationName() + "_Marlet2DX_20240305_07-08-09_hd.wav";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{expected});
    r.device->stop();
    r.device->close();
    // The process-wide pointer refers to a local object, so it is cleared before that object goes
    // away.
    vtr::setClock(nullptr);
}

// A recording whose disk fills up ends, and the program hears it: the record button goes off and
// the operator is told.
TEST(Marlet2dxBehaviour, AnIqRecordingThatCannotBeWrittenIsReportedOff)
{
    const QString folder = vtr::test::freshDir("iqfull");
    vtr::test::FullDisk disk(folder, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "a small tmpfs needs root";
    IQRecorderConfigure config(folder);
    config.format = kv::file::IQFileFormat::Wave;

    Radio r("127.0.0.73", 50151);
    r.bridge.iqRecorder = &config;
    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    // Cleared after the start and before the recording, so that the prompts counted later belong
    // to the recording alone.
    vtr::test::scriptedPrompts().clear();
    QSignalSpy writes(r.device, &DeviceAbstract::sWriteIQ);
    r.device->writeIQ(true, 0);
    // The recording starts normally: its file exists and nothing is reported yet. The failure
    // comes later, when the samples no longer fit on the disk.
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(writes.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !writes.isEmpty(); }, 10000));
    // The arguments are the recording state and the index given to writeIQ(), here off for 0.
    EXPECT_EQ(writes.first(), (QList<QVariant>{false, 0}));
    const auto asked = vtr::test::scriptedPrompts().asked();
    // One failed recording gives exactly one notice, however many blocks of samples follow.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].text, "The IQ recording cannot be written: disk full.\nFolder: " + folder);
    r.device->stop();
    r.device->close();
}

TEST(Marlet2dxBehaviour, OperationsTellTheOtherTransceiversAndThePreampChoice)
{
    Plugin p;
    p.init();
    QSignalSpy toneDrive(p.device, &DeviceAbstract::txToneDrive);
    QSignalSpy drive(p.device, &DeviceAbstract::txDrive);
    QSignalSpy micValue(p.device, &DeviceAbstract::txMicValue);
    QSignalSpy micId(p.device, &DeviceAbstract::txMicId);
    // A setting made on one transceiver is announced with the index of the other: a change on 0 is
    // reported for 1, and the microphone gain set on 1 is reported for 0.
    EXPECT_TRUE(p.device->setToneDrive(0, 50));
    EXPECT_TRUE(p.device->setDrive(0, 50));
    EXPECT_TRUE(p.device->setMicGain(1, -70));
    EXPECT_TRUE(p.device->setMicId(0, 2));
    ASSERT_EQ(toneDrive.size(), 1);
    EXPECT_EQ(toneDrive.first(), (QList<QVariant>{1u, 50u}));
    // The drive is the exception: setDrive() succeeds but sends no signal.
    EXPECT_TRUE(drive.isEmpty());
    ASSERT_EQ(micValue.size(), 1);
    EXPECT_EQ(micValue.first(), (QList<QVariant>{0u, -70}));
    ASSERT_EQ(micId.size(), 1);
    EXPECT_EQ(micId.first(), (QList<QVariant>{1u, 2u}));

    // The preamplifier is common to both receivers: by the wide-filter box, or automatically
    // while the band scope runs.
    QSignalSpy preamp(p.device, &DeviceAbstract::updatePreamp);
    auto* automatic = p.find<QCheckBox>("chbAuto");
    auto* wide = p.find<QCheckBox>("chbLpf");
    // With the automatic box off, the wide-filter box alone decides, in both directions.
    automatic->setChecked(false);
    wide->setChecked(true);
    EXPECT_TRUE(p.device->functions()->preampCommon());
    wide->setChecked(false);
    EXPECT_FALSE(p.device->functions()->preampCommon());
    // The automatic rule finds no reason for a common preamplifier yet; starting the band scope
    // below supplies one while the wide-filter box stays off.
    automatic->setChecked(true);
    EXPECT_FALSE(p.device->functions()->preampCommon());
    p.device->setBandScope(true, 14000000, 4);
    EXPECT_TRUE(p.device->functions()->preampCommon());
    EXPECT_FALSE(preamp.isEmpty());

    // DIG offsets: the host gets minus DIGL and DIGU, the program both.
    QSignalSpy offsets(p.device, &DeviceAbstract::sDigOffset);
    // The sign changes on the way to the host: 2000 in the DIGL box arrives as -2000, while the
    // DIGU value is passed as it is.
    p.find<QSpinBox>("sbDspDiglOffset")->setValue(2000);
    ASSERT_FALSE(offsets.isEmpty());
    EXPECT_EQ(offsets.last().at(0).toInt(), -2000);
    EXPECT_EQ(offsets.last().at(1).toInt(), p.find<QSpinBox>("sbDspDiguOffset")->value());
}

// With the automatic box on, every tuning decides again whether the two receivers share one
// preamplifier: receivers on different bands need the common filter, on one band they do not.
TEST(Marlet2dxBehaviour, TuningDecidesTheCommonPreampAgain)
{
    Plugin p;
    p.init();
    // The wide-filter box is off, so a common preamplifier can only come from the automatic rule.
    p.find<QCheckBox>("chbLpf")->setChecked(false);
    p.find<QCheckBox>("chbAuto")->setChecked(true);
    p.device->receiverEnabled(1, true);
    QSignalSpy preamp(p.device, &DeviceAbstract::updatePreamp);
    struct Step
    {
        int receiver;
        double hz;
        bool common;
    };
    // Receiver 1 starts untuned (no band).
    const Step steps[] = {{0, 7074000.0, true},   {1, 7030000.0, false}, {1, 14074000.0, true},
                          {0, 14010000.0, false}, {0, 21074000.0, true}};
    for (const Step& s : steps) {
        // Cleared for each step, so every tuning has to send its own update.
        preamp.clear();
        ASSERT_TRUE(p.device->setRxFreq(s.receiver, s.hz));
        EXPECT_EQ(p.device->functions()->preampCommon(), s.common) << s.receiver << " " << s.hz;
        EXPECT_FALSE(preamp.isEmpty()) << s.receiver << " " << s.hz;
    }
}

TEST(Marlet2dxBehaviour, SettingsKeepTheOptionsAndTheTunerFolder)
{
    Plugin p;
    p.init();
    const QString dir = vtr::test::freshDir("settings");
    {
        // The block ends this object's life, and its destructor writes pending changes to the file
        // before the second one reads it.
        QSettings settings(dir + "/options.ini", QSettings::IniFormat);
        p.device->writeSettings(&settings);
    }
    QSettings back(dir + "/options.ini", QSettings::IniFormat);
    // The folder is stored with its closing slash, as Latin-1 bytes and not as a string.
    EXPECT_EQ(back.value("ControlMarlet2/path").toByteArray(), (configDirectory() + "/").toLatin1());
    EXPECT_TRUE(back.childGroups().contains("Marlet2"));
    // Nothing is expected of the result: reading back what was just written simply has to run
    // through.
    p.device->readSettings(&back);
}

namespace {

// One radio that must fail to start, and the answer start() and isStart() both give for it.
struct StartCase
{
    const char* name;
    quint16 major, minor;
    quint8 paFirmware;
    bool started; // what start() returns
};

class StartOutcome : public testing::TestWithParam<StartCase>
{
};

} // namespace

// A radio that cannot start: an old amplifier clears the core's started flag, so start() gives
// false (and rolls back); a firmware too new for the program leaves the flag set, so start() gives
// true and the program hears devClosed. Both close the link.
TEST_P(StartOutcome, FailedStartsAreReported)
{
    const StartCase c = GetParam();
    const bool oldAmplifier = c.paFirmware < 13;
    Radio r(oldAmplifier ? "127.0.0.67" : "127.0.0.68", oldAmplifier ? 50101 : 50111);
    // The simulator's own identity is changed in just the fields under test and set before open(),
    // so the device meets it from the first contact.
    auto id = r.radio.identity();
    id.firmwareMajor = c.major;
    id.firmwareMinor = c.minor;
    id.paFirmware = c.paFirmware;
    r.radio.setIdentity(id);
    // Prepared before start(), so a question asked during the attempt is answered without an
    // operator.
    vtr::test::scriptedPrompts().answer(QMessageBox::Ok);
    r.device->setManager(&r.manager);
    QSignalSpy closed(r.device, &DeviceAbstract::devClosed);
    ASSERT_TRUE(r.device->open());
    EXPECT_EQ(r.device->start(), c.started) << c.name;
    EXPECT_EQ(r.device->isStart(), c.started) << c.name;
    EXPECT_TRUE(waitFor([&] { return !closed.isEmpty(); }, 10000)) << c.name;
    // In neither case may the radio ever have been told to run.
    EXPECT_EQ(r.radio.count(vtr::sim::SimRadio::kRunning, 0x01), 0) << c.name;
    if (oldAmplifier) {
        // The amplifier update it tries cannot run (no image comes with the program) and leaves
        // the radio closed, as the program shows it.
        EXPECT_FALSE(r.device->isOpen());
        const auto asked = vtr::test::scriptedPrompts().asked();
        // Other prompts may be asked on the way, so the notice is looked for among them and not at
        // a fixed place.
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& a) {
            return a.text == QLatin1String("The firmware image is not included.");
        }));
    }
    r.device->close();
}

// Each case has one defect: the old amplifier (12, below 13) comes with firmware 72.8, and the too
// new firmware 73.9 comes with an amplifier at 13.
INSTANTIATE_TEST_SUITE_P(Radios, StartOutcome,
    testing::Values(StartCase{"OldAmplifier", 72, 8, 12, false}, StartCase{"TooNew", 73, 9, 13, true}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The radio's paddle keys the sound card's CW core and, while nothing transmits, line-out 0's two.
TEST(Marlet2dxBehaviour, RadioPaddleKeysTheSidetoneCores)
{
    Radio r("127.0.0.69", 50121);
    r.device->setManager(&r.manager);
    ASSERT_TRUE(r.openAndStart());
    // Bits 1 and 2 together close both paddle contacts, so dashes and dots are expected at the
    // same time.
    r.stream.setStatusWord(1u << 1 | 1u << 2);
    EXPECT_TRUE(waitFor([&] { return r.sound.core->dashes > 0 && r.sound.core->dots > 0; }, 10000));
    EXPECT_TRUE(waitFor([&] { return r.lineOuts.list[0]->sc->dashes > 0 && r.lineOuts.list[0]->wave->dots > 0; }, 10000));
    // Line-out 1 must stay untouched by the radio's paddle.
    EXPECT_EQ(r.lineOuts.list[1]->sc->dashes, 0);
    EXPECT_EQ(r.lineOuts.list[1]->wave->dots, 0);
    r.stream.setStatusWord(0);
    r.device->stop();
    r.device->close();
}

// Keying from a serial port reaches the sidetone: key set 1's key line keys the sound card's CW
// core and line-out 0's two, key set 2's paddles the sound card's core and line-out 1's.
TEST(Marlet2dxBehaviour, SerialKeyerKeysTheSidetoneCores)
{
    Plugin p;
    p.init();
    QObject* keyer = nullptr;
    // The keyer is found by class name and its slots are called by name, so no serial port is
    // needed. invokeMethod() gives false if a slot of that name does not exist, hence the
    // assertions around the calls.
    for (QObject* child : p.root->findChildren<QObject*>())
        if (QByteArray(child->metaObject()->className()) == "CwKeyer")
            keyer = child;
    ASSERT_NE(keyer, nullptr);
    ASSERT_EQ(p.lineOuts.list.size(), 2u);
    LineOutChannel& line0 = *p.lineOuts.list[0];
    LineOutChannel& line1 = *p.lineOuts.list[1];

    p.find<QComboBox>("cbKeyLine")->setCurrentIndex(2); // CTS
    ASSERT_TRUE(QMetaObject::invokeMethod(keyer, "onCtsSecond1", Q_ARG(bool, true)));
    EXPECT_EQ(p.sound.core->keys, 1);
    EXPECT_EQ(line0.sc->keys, 1);
    EXPECT_EQ(line0.wave->keys, 1);
    EXPECT_EQ(line1.sc->keys + line1.wave->keys, 0);
    // Key set 1 is released before key set 2 is tried, so the two do not overlap.
    ASSERT_TRUE(QMetaObject::invokeMethod(keyer, "onCtsSecond1", Q_ARG(bool, false)));

    p.find<QComboBox>("cbDashDotMode_2")->setCurrentIndex(0); // dash on DSR
    ASSERT_TRUE(QMetaObject::invokeMethod(keyer, "onDsrAdd2", Q_ARG(bool, true)));
    EXPECT_EQ(p.sound.core->dashes, 1);
    EXPECT_EQ(line1.sc->dashes, 1);
    EXPECT_EQ(line1.wave->dashes, 1);
    // Line-out 0 was keyed before, but by the key line, which counts as keys and not as dashes;
    // zero here still shows that key set 2 does not reach it.
    EXPECT_EQ(line0.sc->dashes + line0.wave->dashes, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(keyer, "onDsrAdd2", Q_ARG(bool, false)));
}

TEST(Marlet2dxBehaviour, RadioControlFollowsTheAntennaSwitchersVhfChoices)
{
    Radio r("127.0.0.70", 50131);
    AntSwitcher sw;
    DeviceFunctionsAbstract* functions = r.device->functions();
    sw.setTrxCount(1);
    // The switcher gets the device's own antenna lists before build(), so an index means the same
    // antenna in its boxes and in the options.
    sw.rxHfAntennas = functions->rxHfAntennas();
    sw.txHfAntennas = functions->txHfAntennas();
    sw.rxVhfAntennas = functions->rxVhfAntennas();
    sw.txVhfAntennas = functions->txVhfAntennas();
    sw.build();
    // Set before the manager is handed over, so the device finds the switcher as soon as it has a
    // manager.
    r.manager.antennaSwitcher = &sw;
    r.device->setManager(&r.manager);

    auto* rxVhf = r.find<QComboBox>("cbRxVhfAntSw");
    auto* txVhf = r.find<QComboBox>("cbTxVhfAntSw");
    // Without a second entry, index 1 could not be selected and the checks below would prove
    // nothing.
    ASSERT_GE(sw.rxVhfCombo->count(), 2);
    ASSERT_GE(sw.txVhfCombo->count(), 2);
    sw.rxVhfCombo->setCurrentIndex(1);
    EXPECT_EQ(rxVhf->currentIndex(), 1);
    sw.txVhfCombo->setCurrentIndex(1);
    EXPECT_EQ(txVhf->currentIndex(), 1);
    sw.rxVhfCombo->setCurrentIndex(0);
    EXPECT_EQ(rxVhf->currentIndex(), 0);
    // The switcher is declared after the radio and so destroyed first; the manager must not keep a
    // pointer to it.
    r.manager.antennaSwitcher = nullptr;
}
