// The relays of the device loader: commands from the program's command object to the selected
// device, notifications back as commands, paired as the main window pairs them.
#include "ProgramAround.h"

#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace loadertest;

namespace {

// One recording device, the control around it, and the main window's command object paired with
// the control.
struct Relays
{
    // The plug-in is copied before the control is made, because the control gets the folder in its
    // constructor and its device list is read straight afterwards. With no device loaded, value(0)
    // gives null, which each test checks first.
    Relays()
    {
        program.recording("device", "RecordingDevice", "Radio");
        control = std::make_unique<DeviceControl>(false, false, &around.managerLoader, nullptr, program.root());
        device = control->devices().value(0);
        // The pair forms a loop: the window's commands go into setCmd, and what the control sends
        // goes back into the window. Tests therefore also check that nothing bounces round it.
        QObject::connect(&window, &vtrCommand::sCommand, control.get(), &DeviceControl::setCmd);
        QObject::connect(control.get(), &DeviceControl::cmd, &window, &vtrCommand::setCommand);
        // Calls made while the device was being set up are dropped, so each test starts with an
        // empty record.
        if (device)
            takeCalls(device);
        // Created last, so that it counts only what the control sends after the setup.
        out = std::make_unique<QSignalSpy>(control.get(), &DeviceControl::cmd);
    }
    // What the control sent the window since the last look.
    QStringList sent() { return take(*out); }
    // What the window sent the control since the last look.
    QStringList given() { return take(commands); }
    // Reads and empties the spy, one text per emission from its first argument: a command with
    // code 70 and arguments 0 and 50 becomes "70 0 50".
    static QStringList take(QSignalSpy& spy)
    {
        QStringList texts;
        for (const QList<QVariant>& call : spy)
            texts << packed(call.at(0));
        spy.clear();
        return texts;
    }

    // The folder is named after the running test, so a Relays can only be made inside a test body;
    // outside one there is no current test to ask.
    ProgramFolder program{ProgramFolder::currentTestName()};
    ProgramAround around;
    // Members are destroyed from the bottom up: spies and window go first, then the control, and
    // only then the surroundings, whose manager loader the control was given and whose timer is
    // still ticking until that point.
    std::unique_ptr<DeviceControl> control;
    // Borrowed from the control's list, so it must not be used once the control is gone.
    QObject* device = nullptr;
    vtrCommand window;
    QSignalSpy commands{&window, &vtrCommand::sCommand}; // what the window's object sends
    std::unique_ptr<QSignalSpy> out; // what the control sends the window
};

// One command and the exact calls it must cause. An empty list means that the device must see
// nothing at all.
struct CommandRow
{
    std::function<void(vtrCommand&)> send;
    QStringList calls;
};

} // namespace

// Every command the constructor connects, sent as the windows send it, reaches the device as the
// matching call, with the argument handling of its relay; none of them sends anything back.
TEST(DeviceRelays, CommandsReachTheSelectedDevice)
{
    Relays r;
    ASSERT_NE(r.device, nullptr);
    // All rows run in order on the same device. Some relays choose the call by argument:
    // rxVolume(1, -1, -12) becomes setMainVolume(-12) without the first number, while rxVolume(1,
    // 0, -12) keeps all three as setVolume(1,0,-12). txMon likewise drops its first number, and
    // its switch and its level lead to different calls. 18446744073709551616.0 is 2 to the power
    // of 64, one more than the largest unsigned 64-bit count.
    const CommandRow rows[] = {
        {[](vtrCommand& c) { c.open(true); }, {"open"}},
        {[](vtrCommand& c) { c.open(false); }, {"close"}},
        {[](vtrCommand& c) { c.start(true); }, {"start"}},
        {[](vtrCommand& c) { c.start(false); }, {"stop"}},
        {[](vtrCommand& c) { c.rxAntSwitch(2); }, {"rxAntSw(2)"}},
        {[](vtrCommand& c) { c.txAntSwitch(1); }, {"txAntSw(1)"}},
        {[](vtrCommand& c) { c.rxPreamp(3); }, {"setPreamp(3)"}},
        // 14 074 000.7 Hz: unchanged as a receive frequency, truncated as a transmit frequency.
        {[](vtrCommand& c) { c.rxOscFreq(0, 14074000.7); }, {"setRxFreq(0,14074000.7)"}},
        {[](vtrCommand& c) { c.txOscFreq(0, 14074000.7); }, {"setTxFreq(0,14074000)"}},
        {[](vtrCommand& c) { c.txOscFreq(1, 0.0); }, {"setTxFreq(1,0)"}},
        {[](vtrCommand& c) { c.rxDownConvert(1, 0, 12000.5); }, {"setDownConverter(1,0,12000.5)"}},
        {[](vtrCommand& c) { c.rxAgcGain(0, 1, 80); }, {"setAgcGain(0,1,80)"}},
        {[](vtrCommand& c) { c.rxAgcMode(0, 0, 2); }, {"setAgcMode(0,0,2)"}},
        {[](vtrCommand& c) { c.rxFilter(0, 1, 100.0, 2900.0); }, {"setBandFilterIf(0,1,100,2900)"}},
        {[](vtrCommand& c) { c.fftSize(4096); }, {"setFftSize(4096)"}},
        {[](vtrCommand& c) { c.fftAveragingType(1); }, {"setFftAveragingType(1)"}},
        {[](vtrCommand& c) { c.fftAveragingNum(4); }, {"setFftAveragingNum(4)"}},
        {[](vtrCommand& c) { c.fftUpdateTime(50); }, {"setFftUpdateTime(50)"}},
        {[](vtrCommand& c) { c.rxMode(0, 1, 4); }, {"setDspMode(0,1,4)"}},
        {[](vtrCommand& c) { c.receiverEnable(1, true); }, {"receiverEnabled(1,1)"}},
        {[](vtrCommand& c) { c.rxSplit(0, true); }, {"setSplit(0,1)"}},
        {[](vtrCommand& c) { c.monEnableInSsbForVac(true); }, {"setMonEnableInSsbForVac(1)"}},
        {[](vtrCommand& c) { c.monEnableInSsbForVoiceRecorder(true); }, {"setMonEnableInSsbForVoiceRecorder(1)"}},
        {[](vtrCommand& c) { c.burstToneEnable(0, true); }, {"setBurstToneEnable(0,1)"}},
        {[](vtrCommand& c) { c.burstToneParam(0, 1750.0, 5000.0); }, {"setBurstToneParam(0,1750,5000)"}},
        {[](vtrCommand& c) { c.genTX(true); }, {"setGenTX(1)"}},
        {[](vtrCommand& c) { c.lineOutEnable(1, true); }, {"setLineOutEnable(1,1)"}},
        {[](vtrCommand& c) { c.lineOutSampleRate(1, 48000.0); }, {"setLineOutSampleRate(1,48000)"}},
        {[](vtrCommand& c) { c.trxMode(0, 2, true); }, {"setTrxMode(0,2,1)"}},
        {[](vtrCommand& c) { c.tonMode(1, 1, true); }, {"setTonMode(1,1,1)"}},
        {[](vtrCommand& c) { c.receiverChannelEnable(0, 1, true); }, {"receiverChannelEnable(0,1,1)"}},
        {[](vtrCommand& c) { c.rxVolume(1, -1, -12); }, {"setMainVolume(-12)"}},
        {[](vtrCommand& c) { c.rxVolume(1, 0, -12); }, {"setVolume(1,0,-12)"}},
        {[](vtrCommand& c) { c.rxBalance(0, 1, -5); }, {"setBalance(0,1,-5)"}},
        {[](vtrCommand& c) { c.rxMute(0, -1, true); }, {"setMute(0,-1,1)"}},
        {[](vtrCommand& c) { c.rxRit(0, 0, 150); }, {"setRit(0,0,150)"}},
        {[](vtrCommand& c) { c.rxXit(1, 0, -20); }, {"setXit(1,0,-20)"}},
        {[](vtrCommand& c) { c.rxBin(0, true); }, {"setBin(0,1)"}},
        {[](vtrCommand& c) { c.rxNB1(0, true); }, {"setNb1(0,1)"}},
        {[](vtrCommand& c) { c.rxNB2(1, true); }, {"setNb2(1,1)"}},
        {[](vtrCommand& c) { c.rxNR(0, false); }, {"setNr(0,0)"}},
        {[](vtrCommand& c) { c.rxANF(1, true); }, {"setAnf(1,1)"}},
        {[](vtrCommand& c) { c.txVox(0, true); }, {"setVoxEnable(0,1)"}},
        {[](vtrCommand& c) { c.rxSql(0, 1, true); }, {"setSqlEnable(0,1,1)"}},
        {[](vtrCommand& c) { c.rxSqlValue(0, 0, -100); }, {"setSqlValue(0,0,-100)"}},
        {[](vtrCommand& c) { c.txDrive(0, 50); }, {"setDrive(0,50)"}},
        {[](vtrCommand& c) { c.txToneDrive(0, 20); }, {"setToneDrive(0,20)"}},
        {[](vtrCommand& c) { c.rxEqualizer(0, true); }, {"setEqualizerEnable(0,1)"}},
        {[](vtrCommand& c) { c.rxEqualizer(1, QList<int>{1, -2, 3}); }, {"setEqualizerGains(1,[1 -2 3])"}},
        {[](vtrCommand& c) { c.txEqualizer(0, true); }, {"setTxEqualizerEnable(0,1)"}},
        {[](vtrCommand& c) { c.txEqualizer(0, QList<int>{4, 5}); }, {"setTxEqualizerGains(0,[4 5])"}},
        {[](vtrCommand& c) { c.txPA(0, true); }, {"setPA(0,1)"}},
        {[](vtrCommand& c) { c.scEnable(true); }, {"setScEnable(1)"}},
        {[](vtrCommand& c) { c.scSampleRate(48000.0); }, {"setScSampleRate(48000)"}},
        {[](vtrCommand& c) { c.txMon(1, true); }, {"setMonEnable(1)"}},
        {[](vtrCommand& c) { c.txMon(1, -6); }, {"setMonValue(-6)"}},
        {[](vtrCommand& c) { c.txMic(0, 2); }, {"setMicId(0,2)"}},
        {[](vtrCommand& c) { c.txMicValue(0, 12); }, {"setMicGain(0,12)"}},
        {[](vtrCommand& c) { c.txMicAgcEnable(0, true); }, {"setMicAgcEnable(0,1)"}},
        {[](vtrCommand& c) { c.vacEnable(1, true); }, {"setVacEnable(1,1)"}},
        {[](vtrCommand& c) { c.txComp(0, true); }, {"setCompressorEnable(0,1)"}},
        {[](vtrCommand& c) { c.txCompVal(0, 6); }, {"setCompressorValue(0,6)"}},
        {[](vtrCommand& c) { c.txCompThr(0, -20); }, {"setCompressorThreshold(0,-20)"}},
        {[](vtrCommand& c) { c.txCompClip(0, 3); }, {"setCompressorClip(0,3)"}},
        {[](vtrCommand& c) { c.bandScope(true, 30000000, 4); }, {"setBandScope(1,30000000,4)"}},
        {[](vtrCommand& c) { c.setIqWriter(true, 1); }, {"writeIQ(1,1)"}},
        {[](vtrCommand& c) { c.voicePlay(1, true); }, {"setVoicePlay(1,1)"}},
        {[](vtrCommand& c) { c.voiceRec(0, true); }, {"setVoiceRec(0,1)"}},
        {[](vtrCommand& c) { c.ctcssEnable(0, true); }, {"setEnableCTCSS(0,1)"}},
        {[](vtrCommand& c) { c.ctcssTone(0, 5); }, {"setToneCTCSS(0,5)"}},
        {[](vtrCommand& c) { c.ctcssTxEnable(1, true); }, {"setEnableTxCTCSS(1,1)"}},
        {[](vtrCommand& c) { c.ctcssTxTone(1, 7); }, {"setToneTxCTCSS(1,7)"}},
        {[](vtrCommand& c) { c.wfmStereo(1, true); }, {"setWfmStereo(1,1)"}},
        {[](vtrCommand& c) { c.txKeyer(0, 2, true, false); }, {"setKeyer(0,2,1,0)"}},
        // Transmit frequencies no unsigned 64-bit count holds are not passed on.
        {[](vtrCommand& c) { c.txOscFreq(0, -1.0); }, {}},
        {[](vtrCommand& c) { c.txOscFreq(0, std::numeric_limits<double>::quiet_NaN()); }, {}},
        {[](vtrCommand& c) { c.txOscFreq(0, std::numeric_limits<double>::infinity()); }, {}},
        {[](vtrCommand& c) { c.txOscFreq(0, 18446744073709551616.0); }, {}},
        // Codes no relay takes.
        {[](vtrCommand& c) { c.rxVfo(0, 0, 7.0e6); }, {}},
        {[](vtrCommand& c) { c.cwKey(0, 1, true); }, {}},
    };
    for (const CommandRow& row : rows) {
        // Window, control and device are used on one thread here, so the calls are already
        // recorded when this returns and no waiting is needed.
        row.send(r.window);
        // Taken before the checks for two reasons: it labels a failure with the packed command,
        // and it empties the spy so that the next row shows only its own.
        const QString sentAs = r.given().join(" | ");
        // Whole lists are compared, so an extra call fails the row just as a missing one does.
        // Taking them also keeps one row's calls out of the next.
        EXPECT_EQ(takeCalls(r.device), row.calls) << sentAs.toStdString();
        EXPECT_TRUE(r.out->isEmpty()) << sentAs.toStdString();
        // Cleared even after a failure, so that one stray command is not reported again for each
        // later row.
        r.out->clear();
    }
}

// Called by name from anywhere but the command object: command-only relays do nothing, relays for
// any caller act, two-way relays send outward; power relays send only for the selected device.
TEST(DeviceRelays, CallersOtherThanTheCommandObject)
{
    Relays r;
    ASSERT_NE(r.device, nullptr);
    // The slots are reached by name through the base type. No signal of the window stands behind
    // these calls, which is the difference from the table above.
    QObject* control = r.control.get();
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setRxFreq", Q_ARG(quint32, 0), Q_ARG(double, 7.0e6)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setTxFreq", Q_ARG(quint32, 0), Q_ARG(double, 7.0e6)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setPA", Q_ARG(quint32, 0), Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setRit", Q_ARG(quint32, 0), Q_ARG(quint32, 0), Q_ARG(int, 10)));
    // The same four device calls were made in the table when the window sent the commands, so it
    // is the caller that stops them here.
    EXPECT_TRUE(takeCalls(r.device).isEmpty());

    ASSERT_TRUE(QMetaObject::invokeMethod(control, "rxAntSw", Q_ARG(quint32, 3)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setKeyer", Q_ARG(quint32, 0), Q_ARG(quint32, 1),
                                          Q_ARG(bool, true), Q_ARG(bool, false)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setCwKey", Q_ARG(quint32, 0), Q_ARG(quint32, 1), Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setCwPtt", Q_ARG(quint32, 1), Q_ARG(bool, true)));
    // setCwKey arrives as a setKeyer with three arguments, while the setKeyer relay passes four;
    // the record tells them apart by the argument count.
    EXPECT_EQ(takeCalls(r.device), QStringList({"rxAntSw(3)", "setKeyer(0,1,1,0)", "setKeyer(0,1,1)", "setCwPtt(1,1)"}));

    // These go outward as packed commands and not to the device: drive 50 on transceiver 0 leaves
    // as "70 0 50". The window receives them as well, and the empty call list shows that they do
    // not come back to the device.
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setDrive", Q_ARG(quint32, 0), Q_ARG(quint32, 50)));
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setTxMicId", Q_ARG(quint32, 0), Q_ARG(quint32, 2)));
    EXPECT_TRUE(takeCalls(r.device).isEmpty());
    EXPECT_EQ(r.sent(), QStringList({"70 0 50", "64 0 2"}));

    // Power from someone else: nothing is sent, but close and stop still free the selector.
    r.control->setLock(true);
    // invokeMethod finds a slot by name and argument types and returns false if none fits, so the
    // slots with a parameter need their own branches.
    for (const char* slot : {"setOpen", "setStart", "setPreamp", "setSampleRate"}) {
        if (QByteArray(slot) == "setPreamp")
            ASSERT_TRUE(QMetaObject::invokeMethod(control, slot, Q_ARG(quint32, 1)));
        else if (QByteArray(slot) == "setSampleRate")
            ASSERT_TRUE(QMetaObject::invokeMethod(control, slot, Q_ARG(double, 48000.0)));
        else
            ASSERT_TRUE(QMetaObject::invokeMethod(control, slot));
    }
    EXPECT_TRUE(r.sent().isEmpty());
    // Open and start from another caller leave the lock alone; close and stop below are the ones
    // that lift it.
    EXPECT_FALSE(r.control->selector()->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setClose"));
    EXPECT_TRUE(r.control->selector()->isEnabled());
    // Locked again, because the close has just freed the selector and the stop must be seen to
    // free it by itself.
    r.control->setLock(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "setStop"));
    EXPECT_TRUE(r.control->selector()->isEnabled());
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_TRUE(takeCalls(r.device).isEmpty());
}

// Open and start: a failure releases the owner's power button once and frees the selector; a
// success leaves both. The device closing on its own tells the program.
TEST(DeviceRelays, OpenStartFailuresAndTheDeviceClosing)
{
    Relays r;
    ASSERT_NE(r.device, nullptr);
    QSignalSpy stopped(r.control.get(), &DeviceControl::stop);
    // Sets what the device's open and start will report from now on, until the next call. An
    // ASSERT that fails in here leaves only the lambda, not the test.
    auto results = [&](bool open, bool start) {
        ASSERT_TRUE(QMetaObject::invokeMethod(r.device, "setResults", Q_ARG(bool, open), Q_ARG(bool, start)));
    };

    // Everything succeeds: no stop signal, and the selector stays locked while the device runs.
    results(true, true);
    r.control->setLock(true);
    r.window.open(true);
    r.window.start(true);
    EXPECT_TRUE(stopped.isEmpty());
    EXPECT_FALSE(r.control->selector()->isEnabled());

    results(false, true);
    r.window.open(true);
    // Exactly one signal, carrying false, so the owner's button is released once and not once per
    // layer.
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_FALSE(stopped.first().at(0).toBool());
    EXPECT_TRUE(r.control->selector()->isEnabled());

    // The spy is emptied so that the size check below counts this phase alone, and the lock is set
    // again because the failed open lifted it.
    stopped.clear();
    results(true, false);
    r.control->setLock(true);
    r.window.open(true);
    // Checked between the two commands, so that the single stop signal found afterwards must come
    // from the start and not from the open.
    EXPECT_TRUE(stopped.isEmpty());
    r.window.start(true);
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_FALSE(stopped.first().at(0).toBool());
    EXPECT_TRUE(r.control->selector()->isEnabled());
    // The record of all three phases: open and start succeed, then an open fails, then an open
    // succeeds and its start fails. No close or stop appears, so a failure does not make the
    // control call the device again.
    EXPECT_EQ(takeCalls(r.device), QStringList({"open", "start", "open", "open", "start"}));

    r.control->setLock(true);
    // Drops the commands sent so far, leaving the closing notice alone in the next look.
    r.sent();
    ASSERT_TRUE(emitSignal(r.device, "devClosed"));
    // Code 0 with argument 0, the command that the window's object receives when the device closes
    // by itself.
    EXPECT_EQ(r.sent(), QStringList({"0 0"}));
    EXPECT_TRUE(r.control->selector()->isEnabled());
    EXPECT_TRUE(takeCalls(r.device).isEmpty()); // not told to close again
}

// Notifications emitted on a device thread arrive on the GUI thread as commands, one each, in
// order, with their values unchanged.
TEST(DeviceRelays, NotificationsFromADeviceThread)
{
    Relays r;
    ASSERT_NE(r.device, nullptr);
    // Each round emits two signals, so 400 commands are expected in all.
    constexpr int count = 200;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (int i = 0; i < count; ++i) {
            // The argument types must be exact, since the signal is looked up by signature: a
            // plain 0 would be passed as int and match no uint parameter. The result is not looked
            // at here, but a lost emission shows up in the count below.
            emitSignal(r.device, "dBmMeter", 0u, uint(i % 2), -120.0 + i * 0.5);
            emitSignal(r.device, "txDrive", 0u, uint(i));
        }
    }));
    thread->start();
    // The GUI thread is blocked until the worker has finished, so the notifications queued for it
    // pile up and are delivered only by the wait that follows.
    ASSERT_TRUE(thread->wait(10000));
    // The wait ends at 400 or more. One further round of events then lets a surplus command
    // arrive, and the exact size check below would catch it.
    ASSERT_TRUE(vtr::test::waitFor([&] { return r.out->size() >= 2 * count; }));
    QCoreApplication::processEvents();
    const QStringList sent = r.sent();
    ASSERT_EQ(sent.size(), 2 * count);
    // Even places hold the meter and odd places the drive, which proves the order across both
    // signals. For i = 3, place 6 is "99 0 1 -118.5" and place 7 is "70 0 3". The 15 digits match
    // those that packed() writes.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(sent[2 * i], QStringLiteral("99 0 %1 %2").arg(i % 2).arg(-120.0 + i * 0.5, 0, 'g', 15));
        EXPECT_EQ(sent[2 * i + 1], QStringLiteral("70 0 %1").arg(i));
    }
}

// The CW key control's trx from another thread (a CAT worker, a panel reader) reaches setTrxMode
// on the GUI thread, in the order it was given.
TEST(DeviceRelays, TransmitSwitchFromAnotherThreadRunsOnTheGuiThreadInOrder)
{
    Relays r;
    ASSERT_NE(r.device, nullptr);
    constexpr int count = 100;
    // Built with the same formulas as the worker's calls: i = 0 gives setTrxMode(0,2,1), i = 1
    // gives setTrxMode(1,2,0) and i = 3 gives setTrxMode(1,2,1). Neighbours differ in the first
    // number, so two swapped calls are noticed.
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("setTrxMode(%1,2,%2)").arg(i % 2).arg(i % 3 == 0 ? 1 : 0);
    // The worker does not touch the control or the device. It uses only the key control, which
    // ProgramAround also hands to the manager.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (int i = 0; i < count; ++i)
            CwKeyControl::instance()->setTrx(uint(i % 2), 2, i % 3 == 0);
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    // Polls with peekCalls because it leaves the record in place; takeCalls would empty it on each
    // try and the count might never reach 100.
    ASSERT_TRUE(vtr::test::waitFor([&] { return peekCalls(r.device).size() >= count; }));
    EXPECT_EQ(takeCalls(r.device), expected);
    // Starts at -1 so that a value that was never filled in cannot pass for the expected 0.
    int offGuiThread = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(r.device, "offGuiThread", Q_RETURN_ARG(int, offGuiThread)));
    EXPECT_EQ(offGuiThread, 0);

    // On the GUI thread it is direct.
    CwKeyControl::instance()->setTrx(0, 0, true);
    // There is no wait before this check: the call has to be recorded by the time setTrx returns.
    EXPECT_EQ(takeCalls(r.device), QStringList({"setTrxMode(0,0,1)"}));
}
