// The device loader and selection, and the loading table of all three loaders: recording
// plug-ins in a temporary program folder, the manager filled as the main window fills it.
#include "ProgramAround.h"

#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrCommand.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

using namespace loadertest;

namespace {

// Also checks that no entry carries user data: the entries are plain texts, so nothing may look up
// a plug-in through itemData.
QStringList entries(QComboBox* box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i) {
        names << box->itemText(i);
        EXPECT_FALSE(box->itemData(i).isValid());
    }
    return names;
}

// Lists the pages by their position in the stack, so that gaps in the numbers of their names show
// up.
QStringList pageNames(QStackedWidget* stack)
{
    QStringList names;
    for (int i = 0; i < stack->count(); ++i)
        names << stack->widget(i)->objectName();
    return names;
}

// Turns each recorded command into text, code first and then its arguments, as in "70 0 50". It
// suits spies on signals whose first argument is the packed command, such as DeviceControl::cmd.
QStringList codes(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << packed(call.at(0));
    return out;
}

// One row of the loading table: which folder a loader reads, which recording plug-ins go into it,
// and the object names under which its widgets are found.
struct Kind
{
    const char* folder;
    const char* recording;
    const char* other; // a recording plug-in of another kind
    const char* combo;
    const char* stack;
    const char* pagePrefix;
};

} // namespace

// For each loader: a text file does not count, a foreign Qt plug-in and one of another kind count
// but are never called, a plain library yields no instance; entries follow the file names with
// letter case ignored.
TEST(LoaderTables, EntriesAndPagesFollowTheFileNames)
{
    // The "other" kind goes round in a ring: a CAT plug-in among the devices, a panel among the
    // CAT plug-ins, a device among the panels. So each loader meets a plug-in that is valid for a
    // different loader.
    const Kind kinds[] = {
        {"device", "RecordingDevice", "RecordingCat", "DeviceControl::ComboBoxDevice", "DeviceControl::StackWidget",
         "DeviceControl::pW"},
        {"cat", "RecordingCat", "RecordingPanel", "CatLoader::ComboBoxDevice", "CatLoader::StackWidget",
         "CatLoader::pW"},
        {"velkor", "RecordingPanel", "RecordingDevice", "VelkorLoader_ComboBoxDevice", "VelkorLoader_StackWidget",
         "VelkorLoader_pW"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.folder);
        ProgramFolder program(ProgramFolder::currentTestName() + QLatin1Char('-') + QLatin1String(kind.folder));
        const QString folder = QLatin1String(kind.folder);
        // The files are created out of order and in mixed case, so the expected order cannot come
        // from creation. A case-sensitive sort would give A, C, E, b, d, f and so different page
        // numbers.
        program.text(folder, "a_notes.txt");
        program.recording(folder, kind.recording, "b_Second");
        program.foreign(folder, "C_foreign");
        program.plain(folder, "d_plain");
        program.recording(folder, kind.other, "E_other");
        program.recording(folder, kind.recording, "f_third");
        program.recording(folder, kind.recording, "A_first");

        ProgramAround around;
        // The three loaders share no more than QWidget here; all later checks go through findChild
        // and the names in the row.
        std::unique_ptr<QWidget> loader;
        if (folder == "device") {
            auto* control = new DeviceControl(false, false, &around.managerLoader, nullptr, program.root());
            loader.reset(control);
            EXPECT_EQ(control->deviceNames(), QStringList({"A_first", "b_Second", "f_third"}));
        } else if (folder == "cat") {
            loader.reset(new CatLoader(program.root()));
        } else {
            loader.reset(new VelkorLoader(program.root()));
        }
        auto* combo = loader->findChild<QComboBox*>(QLatin1String(kind.combo));
        auto* stack = loader->findChild<QStackedWidget*>(QLatin1String(kind.stack));
        // Both pointers are used right after this. A failure ends the whole test, so the remaining
        // kinds are not tried.
        ASSERT_TRUE(combo && stack);
        EXPECT_EQ(entries(combo), QStringList({"A_first", "b_Second", "f_third"}));
        const QString prefix = QLatin1String(kind.pagePrefix);
        // A_first 0, b_Second 1, C_foreign 2, E_other 3, f_third 4.
        EXPECT_EQ(pageNames(stack), QStringList({prefix + "0", prefix + "1", prefix + "4"}));

        // The plug-in of the other kind was made by its loader and never called.
        QPluginLoader otherLoader(program.folder(folder) + QStringLiteral("/E_other.so"));
        // Within one process, QPluginLoader returns the same root object for the same library, so
        // this reaches the very object that the loader under test met, along with its record.
        ASSERT_NE(otherLoader.instance(), nullptr);
        EXPECT_TRUE(peekCalls(otherLoader.instance()).isEmpty());
        // Deleted while its library is still loaded, since the destructor's code lives there.
        delete otherLoader.instance();
    }
}

// No device folder, or an empty one: nothing is selected, relayed or handed out.
TEST(DeviceControlLoading, EmptyOrMissingFolderSelectsNothing)
{
    // Runs the same checks twice: first with an empty device folder, then with the folder removed.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        ProgramFolder program(ProgramFolder::currentTestName() + (missing ? "-missing" : "-empty"));
        if (missing)
            QDir(program.folder("device")).removeRecursively();
        ProgramAround around;
        DeviceControl control(false, false, &around.managerLoader, nullptr, program.root());
        QList<DeviceFunctionsAbstract*> changed;
        QObject::connect(&control, &DeviceControl::changedDevice, [&](DeviceFunctionsAbstract* f) { changed << f; });
        QSignalSpy out(&control, &DeviceControl::cmd);
        QSignalSpy stopped(&control, &DeviceControl::stop);

        EXPECT_EQ(control.selector()->count(), 0);
        EXPECT_EQ(control.findChild<QLabel*>("DeviceControl::LabelDevice")->text(), "Device:");
        // Index 0 is already out of range when there are no devices, so this must be ignored like
        // any other bad index.
        control.setDevice(0);
        control.emitInitSignals();
        // A separate command object plays the rest of the program: its commands enter the control
        // through setCmd and find no device to go to.
        vtrCommand program2;
        QObject::connect(&program2, &vtrCommand::sCommand, &control, &DeviceControl::setCmd);
        program2.open(true);
        program2.rxOscFreq(0, 7.0e6);
        program2.txDrive(0, 50);
        control.setCwParam(SDR::CwParam{});
        control.retranslate();
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(stopped.isEmpty());
        // Without a device the result is null, so callers have to check it before use.
        EXPECT_EQ(control.deviceFunctions(), nullptr);
        EXPECT_TRUE(control.deviceNames().isEmpty());
    }
}

// The device is handed the program's services in order, is told both modes, and after
// construction each notification leaves as exactly one command.
TEST(DeviceControlLoading, ServicesInOrderAndOneCommandPerNotification)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "Radio");
    ProgramAround around;
    // The two true flags reach the device as the trailing "1,1" of init; the selection test passes
    // false twice and expects "0,0".
    DeviceControl control(true, true, &around.managerLoader, nullptr, program.root());
    ASSERT_EQ(control.devices().size(), 1);
    QObject* device = control.devices().first();
    EXPECT_EQ(device->parent(), &control);
    EXPECT_EQ(control.command()->objectName(), "DeviceControlCommand");
    EXPECT_EQ(control.command()->cwKeyObject, CwKeyControl::instance());
    // The services come before the first state request. The pair of emitInitState and setManager
    // is expected twice during construction, and since the whole list is compared, a change in
    // number or order fails.
    EXPECT_EQ(takeCalls(device), QStringList({"init(set,set,1,1)", "setIqRecorder(set)", "setIqServer(set)",
                                              "setAudioServer(set)", "emitInitState", "setManager(set)",
                                              "emitInitState", "setManager(set)"}));
    EXPECT_EQ(control.findChild<QStackedWidget*>("DeviceControl::StackWidget")->currentIndex(), 0);
    EXPECT_NE(control.findChild<QWidget*>("DeviceControl::pW0")->findChild<QLabel*>("RecordingDeviceForm"), nullptr);
    EXPECT_EQ(control.deviceFunctions(), control.devices().first()->functions());

    // Attached after construction, so commands sent while the device was being set up are not
    // counted.
    QSignalSpy out(&control, &DeviceControl::cmd);
    ASSERT_TRUE(emitSignal(device, "dBmMeter", 0u, 1u, -73.5));
    ASSERT_TRUE(emitSignal(device, "txDrive", 0u, 50u));
    ASSERT_TRUE(emitSignal(device, "txVoxEnable", 1u, true));
    ASSERT_TRUE(emitSignal(device, "fanEnable", true));
    // Four signals must give four commands: a second connection for one of them would add an
    // entry. Bools are written as 1 or 0, so txVoxEnable(1, true) becomes "80 1 1".
    EXPECT_EQ(codes(out), QStringList({"99 0 1 -73.5", "70 0 50", "80 1 1", "106 1"}));

    // Spectra from the first device reach the owner.
    QSignalSpy spectra(&control, &DeviceControl::rxSpectrum);
    // Spectra leave through a signal of their own, not as packed commands through cmd.
    ASSERT_TRUE(emitSignal(device, "rxSpectrum", 1u));
    ASSERT_EQ(spectra.size(), 1);
    EXPECT_EQ(spectra.first().at(0).toUInt(), 1u);
}

// Selecting the second device moves every row of the wiring table to it; the spectra stay with
// the first; it is asked for its state, its buffers go out as codes 97 and 177, it gets the manager.
TEST(DeviceControlSelection, SecondDeviceTakesEveryRow)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "One");
    program.recording("device", "RecordingDevice", "Two");
    ProgramAround around;
    DeviceControl control(false, false, &around.managerLoader, nullptr, program.root());
    ASSERT_EQ(control.deviceNames(), QStringList({"One", "Two"}));
    DeviceAbstract* one = control.devices().at(0);
    DeviceAbstract* two = control.devices().at(1);
    // The second device is loaded but not selected: it got no state request and no manager.
    EXPECT_EQ(takeCalls(two), QStringList({"init(set,set,0,0)", "setIqRecorder(set)", "setIqServer(set)",
                                           "setAudioServer(set)"}));
    takeCalls(one);

    QList<DeviceFunctionsAbstract*> changed;
    QObject::connect(&control, &DeviceControl::changedDevice, [&](DeviceFunctionsAbstract* f) { changed << f; });
    QSignalSpy out(&control, &DeviceControl::cmd);
    // With two devices the valid indexes are 0 and 1, so these are the nearest values on either
    // side. Both must leave the selection alone and send nothing.
    for (int ignored : {-1, 2}) {
        control.setDevice(ignored);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_TRUE(out.isEmpty());
    }

    control.setDevice(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first(), two->functions());
    // Without this the check above would prove little: if both devices returned the same object,
    // the wrong one would pass as well.
    EXPECT_NE(one->functions(), two->functions());
    // The change came through setDevice, so the combo box and the page stack have to follow it.
    EXPECT_EQ(control.selector()->currentIndex(), 1);
    EXPECT_EQ(control.findChild<QStackedWidget*>("DeviceControl::StackWidget")->currentIndex(), 1);
    EXPECT_EQ(control.deviceFunctions(), two->functions());
    // A selection asks for the state and hands over the manager, once each; init and the services
    // are not repeated.
    EXPECT_EQ(takeCalls(two), QStringList({"emitInitState", "setManager(set)"}));
    EXPECT_TRUE(takeCalls(one).isEmpty());
    // An ASSERT, because both entries are read by index next. The ring buffer comes first, the
    // line outputs second.
    ASSERT_EQ(out.size(), 2);
    const QVariantList ring = out.at(0).at(0).toList();
    const QVariantList lineOuts = out.at(1).at(0).toList();
    EXPECT_EQ(ring.value(0).toInt(), 97);
    // Buffers travel as addresses written as integers, so the pointer is converted to an integer
    // too before comparing.
    EXPECT_EQ(ring.value(1).toULongLong(), quintptr(two->ringBuffer()));
    EXPECT_EQ(lineOuts.value(0).toInt(), 177);
    const QList<void*> buffers = two->lineOutBuffers();
    // Here the value after the code is itself a list, with one address for each of the two buffers
    // in the order of lineOutBuffers().
    ASSERT_EQ(lineOuts.value(1).toList().size(), 2);
    EXPECT_EQ(lineOuts.value(1).toList().at(0).toULongLong(), quintptr(buffers.at(0)));
    EXPECT_EQ(lineOuts.value(1).toList().at(1).toULongLong(), quintptr(buffers.at(1)));
    // Drops the two buffer commands, so that the row checks below start from an empty spy.
    out.clear();

    // Every row, from the device that no longer is selected: nothing; from the selected one: once.
    QSignalSpy rx(&control, &DeviceControl::rxSpectrum);
    QSignalSpy tx(&control, &DeviceControl::txSpectrum);
    QSignalSpy bs(&control, &DeviceControl::bsSpectrum);
    // Sends the signals in the same order as the entries of everyRow, with the three spectra last
    // because they make no command. A new signal needs its line here and its text at the same
    // place there, as the lists are compared in order.
    auto emitAll = [](QObject* d) {
        EXPECT_TRUE(emitSignal(d, "changedSampleRate", 78125.0));
        EXPECT_TRUE(emitSignal(d, "dBmMeter", 1u, 0u, -90.0));
        EXPECT_TRUE(emitSignal(d, "adcMeter", 0u, 0u, 0.25, -0.5));
        EXPECT_TRUE(emitSignal(d, "powerMeter", 0u, 0u, 50.0));
        EXPECT_TRUE(emitSignal(d, "swrMeter", 0u, 0u, 1.5));
        EXPECT_TRUE(emitSignal(d, "micMeter", 0u, 0u, -12.0));
        EXPECT_TRUE(emitSignal(d, "temperatureMeter", 41.5));
        EXPECT_TRUE(emitSignal(d, "UpitMeter", 13.8));
        EXPECT_TRUE(emitSignal(d, "IpitMeter", 2.5));
        EXPECT_TRUE(emitSignal(d, "trxLock", 0u, true));
        EXPECT_TRUE(emitSignal(d, "moxChacked", 0u, true));
        EXPECT_TRUE(emitSignal(d, "moxEnable", 1u, false));
        EXPECT_TRUE(emitSignal(d, "txDrive", 0u, 50u));
        EXPECT_TRUE(emitSignal(d, "txToneDrive", 0u, 20u));
        EXPECT_TRUE(emitSignal(d, "txMicId", 0u, 2u));
        EXPECT_TRUE(emitSignal(d, "txMicValue", 0u, 12));
        // Invoked by name with a direct connection, so it runs at once and its command keeps its
        // place between the neighbouring rows.
        EXPECT_TRUE(QMetaObject::invokeMethod(d, "txEqualizer", Qt::DirectConnection, Q_ARG(uint, 0u), Q_ARG(bool, true)));
        EXPECT_TRUE(emitSignal(d, "txMicAgcEnable", 0u, true));
        EXPECT_TRUE(emitSignal(d, "sVacEnable", 1u, true));
        EXPECT_TRUE(emitSignal(d, "sTxComp", 0u, true));
        EXPECT_TRUE(emitSignal(d, "sTxCompValue", 0u, 6));
        EXPECT_TRUE(emitSignal(d, "sTxCompThr", 0u, -20));
        EXPECT_TRUE(emitSignal(d, "txVoxEnable", 0u, true));
        EXPECT_TRUE(emitSignal(d, "sVoicePlay", 1u, true));
        EXPECT_TRUE(emitSignal(d, "sVoiceRec", 0u, true));
        EXPECT_TRUE(emitSignal(d, "sTxBandFilter", 0u, 100, 2900));
        EXPECT_TRUE(emitSignal(d, "updatePreamp"));
        EXPECT_TRUE(emitSignal(d, "sDigOffset", 1500, 1200));
        EXPECT_TRUE(emitSignal(d, "sCwKeyProg", 0u, true));
        EXPECT_TRUE(emitSignal(d, "sCwKeyProgDashDot", 0u, true, false));
        EXPECT_TRUE(emitSignal(d, "sWriteIQ", true, 1));
        EXPECT_TRUE(emitSignal(d, "sIqFixedFreqDds", true, 7.0e6));
        EXPECT_TRUE(emitSignal(d, "fanEnable", false));
        EXPECT_TRUE(emitSignal(d, "devClosed"));
        EXPECT_TRUE(emitSignal(d, "rxSpectrum", 0u));
        EXPECT_TRUE(emitSignal(d, "txSpectrum", 0u));
        EXPECT_TRUE(emitSignal(d, "bsSpectrum"));
    };
    // Shows how the values are written: bools as 0 or 1, whole doubles without a fraction (7.0e6
    // becomes 7000000), and a lone code where the signal has no arguments, as for updatePreamp.
    // devClosed has none either, yet its command carries a 0.
    const QStringList everyRow{"11 78125", "99 1 0 -90", "100 0 0 0.25 -0.5", "101 0 0 50", "102 0 0 1.5",
        "103 0 0 -12", "104 41.5", "105 13.8", "187 2.5", "10 0 1", "8 0 1", "9 1 0", "70 0 50", "71 0 20",
        "64 0 2", "65 0 12", "77 0 1", "66 0 1", "98 1 1", "73 0 1", "74 0 6", "75 0 -20", "80 0 1", "165 1 1",
        "164 0 1", "81 0 100 2900", "167", "60 1500 1200", "90 0 1", "91 0 1 0", "162 1 1", "163 1 7000000",
        "106 0", "0 0"};
    emitAll(one);
    EXPECT_TRUE(out.isEmpty()) << codes(out).join(" | ").toStdString();
    // The deselected first device still delivers its three spectra, although none of its commands
    // gets through.
    EXPECT_EQ(rx.size() + tx.size() + bs.size(), 3);
    emitAll(two);
    EXPECT_EQ(codes(out), everyRow);
    // Still 3 after the second device has sent its own: being selected does not give a device the
    // spectrum connections.
    EXPECT_EQ(rx.size() + tx.size() + bs.size(), 3);

    // Back to the first by the combo box, as the user picks it: one notice, rows back, no echo.
    out.clear();
    changed.clear();
    // Goes in by the combo box instead of setDevice. Exactly one notice shows that the two ways in
    // do not set each other off and select twice.
    control.selector()->setCurrentIndex(0);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(takeCalls(one), QStringList({"emitInitState", "setManager(set)"}));
    // The switch itself may have sent commands, which must not mix with the rows checked next.
    out.clear();
    emitAll(two);
    EXPECT_TRUE(out.isEmpty());
    emitAll(one);
    // Comparing the full list also catches doubled rows: a connection left over from the device's
    // first selection would send its command twice.
    EXPECT_EQ(codes(out), everyRow);
}

// The lock governs whether the selector is enabled. The remaining checks show calls on the control
// being passed on to the selected device.
TEST(DeviceControlSelection, LockUnlockAndRetranslate)
{
    ProgramFolder program;
    program.recording("device", "RecordingDevice", "Radio");
    ProgramAround around;
    DeviceControl control(false, false, &around.managerLoader, nullptr, program.root());
    QObject* device = control.devices().first();
    control.setLock(true);
    EXPECT_FALSE(control.selector()->isEnabled());
    control.setLock(false);
    EXPECT_TRUE(control.selector()->isEnabled());
    // Locks again so that setUnlock has something to undo; without this the selector would already
    // be enabled and the check would prove nothing.
    control.setLock(true);
    control.setUnlock();
    EXPECT_TRUE(control.selector()->isEnabled());

    // Clears the start-up calls, so that each list below holds just the one call under test.
    takeCalls(device);
    control.retranslate();
    EXPECT_EQ(takeCalls(device), QStringList({"retranslate"}));
    SDR::CwParam param;
    // The record shows the speed, so a value set here proves that the caller's parameters arrive.
    param.speed = 27;
    control.setCwParam(param);
    EXPECT_EQ(takeCalls(device), QStringList({"setCwParam(27)"}));
}
