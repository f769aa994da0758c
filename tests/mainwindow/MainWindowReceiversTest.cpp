/*
 * Builds the main window on a chosen device and checks how that device's capabilities shape the
 * receiver windows, menus, option pages, plug-ins and shared services. A recording device is
 * loaded and given its capabilities before the window is built, so the window starts with them.
 * The parameterised case compares the window after its start with the same window after a second
 * set-up pass. The other cases switch between two devices through the selector: one follows the
 * receiver windows, the other the capture parts. Signal connections are counted before and after,
 * so one made twice or lost shows as a changed number.
 */
#include "MainWindowFixture.h"

#include "AntSaver.h"
#include "AntSwitcher.h"
#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceControl.h"
#include "DeviceFunctionsAbstract.h"
#include "KeySequence.h"
#include "Manager.h"
#include "MemoryPanel.h"
#include "MicSync.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RadioNotchFilterControl.h"
#include "RenderArea.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SkimmerControl.h"
#include "SoundOut.h"
#include "SoundOutOptions.h"
#include "SoundOutStatusbar.h"
#include "StreamServers.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "VacChannel.h"
#include "VacChannelOptions.h"
#include "VacManager.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "vtrBandScope.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QMenu>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>

#include <map>

using mainwindowtest::MainWindowTest;
using mainwindowtest::clearSettings;

namespace {

// Connections of one signal of another object (QObject::receivers is for the sender itself).
struct Receivers : QObject
{
    static int of(const QObject* sender, const char* signal)
    {
        // QObject::receivers is protected. Naming it through the derived struct is allowed, and
        // the resulting pointer has the type of a QObject member, so it can be called on a sender
        // of any class.
        int (QObject::*count)(const char*) const = &Receivers::receivers;
        return (sender->*count)(signal);
    }
};

// The receiver window's signals that the main window wires, with the band scope's one back.
const char* const windowSignals[] = {
    SIGNAL(changedZone(int)),
    SIGNAL(sClose()),
    SIGNAL(addMainVolume(int)),
    SIGNAL(currentVfoChanged(uint, uint, double)),
    SIGNAL(subRxEnabledChanged(uint, bool)),
    SIGNAL(changedBandFilter(uint, double, double)),
    SIGNAL(changedQsy(uint, double)),
    SIGNAL(changedSkimmerFreq(uint, double)),
    SIGNAL(preampChanged(int)),
    SIGNAL(addToMem(uint)),
    SIGNAL(cwWarningChanged(uint)),
};
// Removed from a window that goes away, before it is deleted.
const char* const detachedSignals[] = {SIGNAL(changedZone(int)), SIGNAL(sClose()), SIGNAL(addMainVolume(int)),
                                       SIGNAL(changedSkimmerFreq(uint, double))};

using Counts = std::map<std::string, int>;

// Takes a snapshot that can be compared as a whole. The window entries are keyed by transceiver
// number and signal text, not by pointer, so a window created anew for transceiver 1 compares
// equal to the one it replaced. A window that is gone leaves its keys out of the map, which also
// makes two snapshots differ.
Counts connectionCounts(vtrMainWindow& w)
{
    Counts counts;
    for (vtrReceiverWindow* window : w.receiverWindows())
        for (const char* signal : windowSignals)
            counts[std::to_string(window->transceiver()) + signal] = Receivers::of(window, signal);
    // The band scope and the memory panel are not per receiver, so a set-up pass that connected
    // them again for each window or each device would raise these numbers.
    counts["bandScope.changedVfo"] = Receivers::of(w.bandScope(), SIGNAL(changedVfo(uint, uint, double)));
    counts["memory.getParams"] = Receivers::of(MemoryPanel::instance(), SIGNAL(getParams(quint32, double&, quint32&)));
    counts["memory.sendParams"] = Receivers::of(MemoryPanel::instance(), SIGNAL(sendParams(quint32, double, quint32)));
    return counts;
}

// Loads the recording device of 'file' ahead of the window (the window's loader then gets the same
// instance) and sets its capabilities.
void prepareRecordingDevice(const QString& file, int receivers, int transmitters, bool bandScope,
                            const QStringList& preamps)
{
    // The loader going out of scope does not unload the library, so the instance and the values
    // set on it are still there when the window loads the same file.
    QPluginLoader loader(file);
    QObject* device = loader.instance();
    ASSERT_NE(device, nullptr) << loader.errorString().toStdString();
    // The setters are reached by name, as the plug-in's class is not linked here. invokeMethod
    // returns false for a name or argument type it cannot match, so a mismatch fails at once and
    // does not leave the device on its default values.
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setReceiverCount", Q_ARG(int, receivers)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setTransmitterCount", Q_ARG(int, transmitters)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setBandScope", Q_ARG(bool, bandScope)));
    ASSERT_TRUE(QMetaObject::invokeMethod(device, "setPreampNames", Q_ARG(QStringList, preamps)));
}

// One row of the table. With 'radio' set, the device answers for itself and the values after it
// are not read. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct Capabilities
{
    const char* name;
    bool radio; // the built device plug-in; otherwise the recording device with the values below
    int receivers;
    int transmitters;
    bool bandScope;
    QStringList preamps;
};

class ReceiversTable : public MainWindowTest, public ::testing::WithParamInterface<Capabilities>
{
};

} // namespace

// Everything the selected device's capabilities decide, after the window's start and after a
// second pass with the same device.
TEST_P(ReceiversTable, CapabilitiesShapeTheWindowTheServicesAndThePlugIns)
{
    const Capabilities& c = GetParam();
    clearSettings();
    if (c.radio) {
        folder.built("device", "Marlet2dx");
    } else {
        folder.recording("device", "RecordingDevice", "Device0");
        // This has to come before build(), since the window asks for the capabilities while it
        // starts.
        prepareRecordingDevice(folder.folder("device") + "/Device0.so", c.receivers, c.transmitters, c.bandScope,
                               c.preamps);
    }
    folder.recording("cat", "RecordingCat", "Cat0");
    folder.recording("velkor", "RecordingPanel", "Panel0");

    Korvane::RpxTrxState* rpx = RpxManager::instance()->trxState();
    rpx->setVfoLimits(0, 30000000); // the state's own limits, whatever an earlier case of this process set
    // Created after the limits are put back, so that change is not counted, and before build(), so
    // the start's announcement is.
    QSignalSpy limits(rpx, &Korvane::RpxTrxState::vfoLimitsChanged);
    vtrMainWindow& w = build();
    DeviceFunctionsAbstract* f = w.deviceControl()->deviceFunctions();
    ASSERT_NE(f, nullptr);
    // The counts are taken from the device and not from the row, because the radio's row holds
    // zeros. The expectations further down are worked out from these two numbers, which the
    // branches below check first.
    const int r = f->receiverCount();
    const int t = f->transmitterCount();
    if (c.radio) {
        // The radio's own answers.
        EXPECT_EQ(r, 2);
        EXPECT_EQ(t, 1);
        EXPECT_EQ(f->preampNames(), QStringList({"-20dB", "-10dB", "0dB", "+10dB"}));
        EXPECT_TRUE(f->hasBandScope());
        EXPECT_TRUE(f->hasFan());
        EXPECT_DOUBLE_EQ(f->rxSampleRate(), 39062.5);
        EXPECT_EQ(f->microphones().size(), 3);
    } else {
        EXPECT_EQ(r, c.receivers);
        EXPECT_EQ(t, c.transmitters);
    }
    // The program keeps one band more than the device lists, so the manager, the notches and the
    // antenna memory are each expected to hold bands + 1.
    const int bands = f->amateurBands().size();

    // A second pass with the same device changes nothing and doubles nothing.
    ASSERT_EQ(w.catLoader()->plugins().size(), 1);
    ASSERT_EQ(w.velkorLoader()->plugins().size(), 1);
    QObject* cat = w.catLoader()->plugins().first();
    QObject* panel = w.velkorLoader()->plugins().first();
    loadertest::takeCalls(cat);
    loadertest::takeCalls(panel);
    const Counts before = connectionCounts(w);
    QTabWidget* tabs = w.optionsDialog()->panoramaOptions->ui->tbWgtMainTab;
    const int tabCount = tabs->count();
    // The spy starts after the window's own start, so it holds only the commands of the second
    // pass.
    QSignalSpy catCommands(w.catLoader()->command(), &vtrCommand::sCommand);
    // The window pointers are kept to show that the second pass reuses the windows and does not
    // build equal-looking new ones.
    const QList<vtrReceiverWindow*> first = w.receiverWindows();
    w.reinitGui(f);
    EXPECT_EQ(w.receiverWindows(), first);
    EXPECT_EQ(connectionCounts(w), before);
    EXPECT_EQ(tabs->count(), tabCount);

    // Receiver windows: one per receiver, in transceiver order, in the splitter, the first shown.
    QSplitter* splitter = child<QSplitter>("SplitterItems");
    ASSERT_EQ(w.receiverWindows().size(), r);
    for (int i = 0; i < r; ++i) {
        vtrReceiverWindow* window = w.receiverWindows().at(i);
        EXPECT_EQ(window->transceiver(), uint(i));
        EXPECT_EQ(splitter->indexOf(window), i);
        EXPECT_EQ(window->objectName(), QStringLiteral("ReceiverGui"));
        EXPECT_EQ(window->isHidden(), i != 0) << i;
        for (const char* signal : windowSignals) {
            // Only window 0 has to have its preampChanged connected. For i = 1 the minimum is 0
            // for that signal and 1 for the others. These are lower bounds only; that nothing was
            // connected twice is shown by the comparison of the counts above.
            const bool firstOnly = QByteArray(signal).contains("preampChanged");
            EXPECT_GE(Receivers::of(window, signal), firstOnly && i > 0 ? 0 : 1) << signal;
        }
    }
    // The two conditions differ: the second receiver's controls need exactly two receivers, while
    // the key table's column 3 goes only with exactly one.
    EXPECT_EQ(child("WidgetRx2")->isHidden(), r != 2);
    EXPECT_EQ(KeySequence::instance()->ui.twKeySequence->isColumnHidden(3), r == 1);
    EXPECT_EQ(child("LabelFan")->isHidden(), !f->hasFan());

    // Per-receiver counts of the plug-ins and services; the CAT command object's transmitters.
    const QString channels = QStringLiteral("setChannels(%1)").arg(r);
    // Comparing with a list of one entry checks the value and also that it was sent once. With two
    // receivers it is the single text "setChannels(2)".
    EXPECT_EQ(loadertest::peekCalls(cat).filter(QStringLiteral("setChannels")), QStringList{channels});
    EXPECT_EQ(loadertest::peekCalls(panel).filter(QStringLiteral("setChannels")), QStringList{channels});
    // The skimmer control keeps at least one item, even for a device that reports no receivers.
    EXPECT_EQ(w.skimmerControl()->items.size(), qMax(r, 1));
    EXPECT_EQ(SyncControl::instance()->options()->receiverBoxes().size(), r);
    QStringList txChannels;
    // The blank after 185 keeps out commands whose number merely begins with those digits. With
    // one transmitter the list must be exactly "185 1".
    for (const QList<QVariant>& args : qAsConst(catCommands))
        if (loadertest::packed(args.at(0)).startsWith(QLatin1String("185 ")))
            txChannels << loadertest::packed(args.at(0));
    EXPECT_EQ(txChannels, QStringList{QStringLiteral("185 %1").arg(t)});
    EXPECT_EQ(IqServer::instance()->receiverCount(), r);
    EXPECT_EQ(AudioServer::instance()->receiverCount(), r);

    // The manager.
    Manager* m = w.manager();
    EXPECT_EQ(m->variablePreamp, f->hasPreampValue());
    EXPECT_EQ(m->receiveOnly, t == 0);
    EXPECT_EQ(m->tranceivers(), uint(r));
    EXPECT_EQ(m->rxAntCount(), uint(f->rxAntennaCount()));
    EXPECT_EQ(m->txAntCount(), uint(f->txAntennaCount()));
    EXPECT_EQ(m->rxVhfAntCount(), uint(f->rxVhfAntennaCount()));
    EXPECT_EQ(m->txVhfAntCount(), uint(f->txVhfAntennaCount()));
    EXPECT_EQ(m->preampCount(), uint(f->preampNames().size()));
    EXPECT_EQ(m->bands(), uint(bands + 1));
    EXPECT_EQ(m->agcCount(), uint(f->agcNames().size()));
    EXPECT_EQ(m->sampleRateCount(), uint(f->sampleRates().size()));
    EXPECT_EQ(m->extCtrlBitCount(), uint(f->extCtrlBitCount()));
    if (c.radio) {
        // Compared as one tuple, so a mismatch prints the four antenna counts together.
        EXPECT_EQ(std::make_tuple(m->rxAntCount(), m->txAntCount(), m->rxVhfAntCount(), m->txVhfAntCount()),
                  std::make_tuple(3u, 3u, 2u, 2u));
        EXPECT_EQ(m->extCtrlBitCount(), 7u);
        EXPECT_EQ(m->agcCount(), 6u);
    }

    // The RPX state: the range announced once over both passes.
    EXPECT_EQ(rpx->trxCount(), uint(r));
    // The limits were set to 30000000 before the window was built, so the move to 160000000 is a
    // real change even when an earlier case had left the state at the final range. One signal over
    // both passes means the second did not announce it again.
    ASSERT_EQ(limits.size(), 1);
    EXPECT_EQ(limits.at(0).at(0).toULongLong(), 0u);
    EXPECT_EQ(limits.at(0).at(1).toULongLong(), 160000000u);
    EXPECT_EQ(rpx->receiveOnly(), t == 0);
    EXPECT_DOUBLE_EQ(rpx->sampleRate(), f->rxSampleRate());

    // Notches: eight per band 5 kHz apart around the band's centre, all off; the extra band from
    // 1 MHz, 200 Hz wide: the settings read after the set-up, with no width stored, keeps them.
    RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    ASSERT_EQ(notches->bandCount(), size_t(bands + 1));
    // The last round, b == bands, is the extra band. It has no entry in amateurBands(), so its
    // centre is given as a number and the list is not read past its end. For a band from 14000000
    // to 14350000 Hz the centre is 14175000, and the notches run from there to 14210000 for n = 7.
    for (int b = 0; b <= bands; ++b) {
        const double centre = b < bands
            ? (double(f->amateurBands().at(b).lower) + double(f->amateurBands().at(b).upper)) / 2.0
            : 1000000.0;
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(notches->param(size_t(b), size_t(n)), std::make_tuple(false, centre + 5000.0 * n, 200.0))
                << b << " " << n;
    }

    // The list holds one entry besides the device's microphones, and that first position is the
    // one selected. The radio's three microphones give four.
    EXPECT_EQ(MicSync::instance()->count(), f->microphones().size() + 1);
    EXPECT_EQ(MicSync::instance()->currentIndex(), 0u);
    AntSwitcher* switcher = AntSwitcher::instance();
    EXPECT_EQ(switcher->trxCount, r);
    EXPECT_EQ(switcher->rxHfAntennas, f->rxHfAntennas());
    EXPECT_EQ(switcher->txHfAntennas, f->txHfAntennas());
    EXPECT_EQ(switcher->rxVhfAntennas, f->rxVhfAntennas());
    EXPECT_EQ(switcher->txVhfAntennas, f->txVhfAntennas());
    EXPECT_EQ(AntSaver::instance()->bandCount(), bands + 1);

    // The display page: band-scope and transmit controls; the indicators tab gone without a
    // transmitter (once: the second pass above removed nothing more).
    Ui_PanoramaOptions* page = w.optionsDialog()->panoramaOptions->ui;
    EXPECT_EQ(page->chbShowSmOnBS->isHidden(), !f->hasBandScope());
    EXPECT_EQ(page->chbSplitAutoDisable->isHidden(), t == 0);
    EXPECT_EQ(page->chbStopInTxMode->isHidden(), t == 0);
    EXPECT_EQ(page->gbTxFilterA->isHidden(), t == 0);
    // The tab is taken out of the tab widget and not just hidden, so indexOf gives -1 without a
    // transmitter. Position 6 depends on the tabs before it: adding or moving one there changes
    // this number.
    EXPECT_EQ(tabs->indexOf(page->tabIndicators), t == 0 ? -1 : 6);
    EXPECT_EQ(child("ButtonBandScope")->isHidden(), !f->hasBandScope());
    // Disconnecting serves as the probe: it returns true only when there was such a connection to
    // break. It also really breaks it, so from here on the button no longer reaches the window,
    // and a check that needs it must come earlier.
    EXPECT_EQ(QObject::disconnect(child<QPushButton>("ButtonBandScope"), &QPushButton::toggled, &w,
                                  &vtrMainWindow::setEnableBandScope),
              f->hasBandScope());

    // Preamplifier actions, in the device's order, the first checked; the receivers menu.
    QStringList texts;
    for (QAction* action : w.preampActions()) {
        texts << action->text();
        EXPECT_EQ(action->statusTip(), action->text());
        EXPECT_NE(action->actionGroup(), nullptr);
    }
    EXPECT_EQ(texts, f->preampNames());
    // The first is checked as the menu is built; the settings read and the receiver windows'
    // band memory that follow pick the step shown at the end: one of them.
    if (!w.preampActions().isEmpty()) {
        ASSERT_NE(w.preampActions().first()->actionGroup(), nullptr);
        // checkedAction() is null when nothing in the group is checked. The list holds no null, so
        // that case fails here too.
        EXPECT_TRUE(w.preampActions().contains(w.preampActions().first()->actionGroup()->checkedAction()));
    }
    EXPECT_EQ(child<QMenu>("MenuPreamp")->actions().size(), w.preampActions().size() + 1); // and the gain
    if (r >= 2) {
        ASSERT_NE(w.receiverMenu(), nullptr);
        QStringList menu;
        for (QAction* action : w.receiverActions())
            menu << action->text();
        EXPECT_EQ(menu, QStringList({"Receiver 1", "Receiver 2"}));
    } else {
        EXPECT_EQ(w.receiverMenu(), nullptr);
        EXPECT_TRUE(w.receiverActions().isEmpty());
    }
}

// The rows vary one capability or a few at a time: the built radio, no transmitter with a single
// receiver, no band scope, and no preamplifier steps. The last gives an empty action list, for
// which the check of the checked step is skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiversTable,
    ::testing::Values(Capabilities{"Radio", true, 0, 0, false, {}},
                      Capabilities{"OneReceiverNoTransmitter", false, 1, 0, true, {"0 dB", "+10 dB"}},
                      Capabilities{"NoBandScope", false, 2, 1, false, {"0 dB"}},
                      Capabilities{"NoPreampNames", false, 2, 1, true, {}}),
    [](const ::testing::TestParamInfo<Capabilities>& info) { return std::string(info.param.name); });

// Device changes through the device page: surplus windows go, missing ones come, the rest stay.
TEST_F(MainWindowTest, DeviceChangesKeepWindowZeroAndEveryConnectionSingle)
{
    clearSettings();
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    // Only Device1 is set up here. Device0 keeps the values it comes with, which must give two
    // receivers for the checks below.
    prepareRecordingDevice(folder.folder("device") + "/Device1.so", 1, 1, false, {"0 dB"});
    vtrMainWindow& w = build();
    QComboBox* selector = w.deviceControl()->selector();
    ASSERT_EQ(selector->currentIndex(), 0);
    ASSERT_EQ(w.receiverWindows().size(), 2);
    // A QPointer turns null when its object is deleted, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<vtrReceiverWindow> window0 = w.receiverWindows().at(0);
    QPointer<vtrReceiverWindow> window1 = w.receiverWindows().at(1);
    const Counts atStart = connectionCounts(w);
    std::map<std::string, int> detachedBefore;
    for (const char* signal : detachedSignals)
        detachedBefore[signal] = Receivers::of(window1, signal);

    selector->setCurrentIndex(1);
    EXPECT_EQ(w.selectedDevice(), 1);
    ASSERT_EQ(w.receiverWindows().size(), 1);
    EXPECT_EQ(w.receiverWindows().at(0), window0.data());
    EXPECT_EQ(window0->transceiver(), 0u);
    ASSERT_FALSE(window1.isNull()); // deleted later
    EXPECT_EQ(window1->parent(), nullptr);
    // One connection fewer, not zero: the main window's own goes, and those that others made to
    // the same signal stay. It is checked while the window still exists, as deletion would drop
    // them all anyway.
    for (const char* signal : detachedSignals)
        EXPECT_EQ(Receivers::of(window1, signal), detachedBefore[signal] - 1) << signal;
    EXPECT_EQ(child<QSplitter>("SplitterItems")->count(), 1);
    // deleteLater() only posts an event, and no event loop runs here to deliver it. Sending the
    // deferred deletions by hand lets the next line see the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window1.isNull());

    selector->setCurrentIndex(0);
    ASSERT_EQ(w.receiverWindows().size(), 2);
    EXPECT_EQ(w.receiverWindows().at(0), window0.data());
    EXPECT_EQ(w.receiverWindows().at(1)->transceiver(), 1u);
    // Window 1 is a new object here, and it must be wired exactly as the first one was, while
    // window 0, which stayed throughout, must not have gained connections.
    EXPECT_EQ(connectionCounts(w), atStart);

    // A null interface changes nothing.
    const QList<vtrReceiverWindow*> windows = w.receiverWindows();
    const QList<QAction*> preamps = w.preampActions();
    w.reinitGui(nullptr);
    w.initReceivers(nullptr);
    EXPECT_EQ(w.receiverWindows(), windows);
    EXPECT_EQ(w.preampActions(), preamps);
    EXPECT_EQ(connectionCounts(w), atStart);
}

// A device without a transmitter: no capture device for the sound card or the virtual cables,
// and their capture parts hidden; a device with one brings them all back.
TEST_F(MainWindowTest, AReceiveOnlyDeviceDisablesEveryCaptureDevice)
{
    clearSettings();
    folder.recording("device", "RecordingDevice", "Device0");
    folder.recording("device", "RecordingDevice", "Device1");
    // The two devices differ only in the transmitter count, so a change seen on switching comes
    // from that alone.
    prepareRecordingDevice(folder.folder("device") + "/Device0.so", 1, 0, false, {"0 dB"});
    prepareRecordingDevice(folder.folder("device") + "/Device1.so", 1, 1, false, {"0 dB"});
    VacManager* vac = VacManager::instance();
    // The cables are created before the window, so its start has to reach channels that already
    // exist. One added later is tried at the end.
    vac->setChannelCount(2);
    SoundOut* sound = SoundOut::instance();
    vtrMainWindow& w = build();
    ASSERT_NE(sound->options(), nullptr);
    ASSERT_NE(sound->statusbar(), nullptr);
    QComboBox* selector = w.deviceControl()->selector();
    ASSERT_EQ(selector->currentIndex(), 0);

    // Checks the whole state for either kind of device. The fatal assertions inside need a
    // function that returns nothing, and they leave only this lambda, not the test.
    const auto expectReceiveOnly = [&](bool receiveOnly) {
        EXPECT_EQ(sound->inputDisabled, receiveOnly);
        SoundOutOptions* page = sound->options();
        EXPECT_EQ(page->inputDisabled, receiveOnly);
        // isHidden() tells whether a widget was itself hidden. isVisible() would be false for both
        // kinds of device as long as the page is not open. The list names its type because the
        // widgets are of different classes.
        for (QWidget* widget : std::initializer_list<QWidget*>{page->ui.cbDevicesIn, page->ui.lbStatusIn, page->inputMeter,
                                                              sound->statusbar()->lbMic})
            EXPECT_EQ(widget->isHidden(), receiveOnly) << widget->objectName().toStdString();
        if (receiveOnly) {
            // Hiding the list is not enough: it must also stand on its first entry, with no input
            // device selected behind it.
            EXPECT_EQ(page->ui.cbDevicesIn->currentIndex(), 0);
            EXPECT_EQ(page->selectedInput(), nullptr);
        }
        EXPECT_EQ(vac->inputDisabled, receiveOnly);
        ASSERT_EQ(vac->channelCount(), 2);
        for (uint i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const std::shared_ptr<VacChannel> channel = vac->vacChannel(i);
            EXPECT_EQ(channel->inputDisabled, receiveOnly);
            VacChannelOptions* vacPage = channel->options();
            ASSERT_NE(vacPage, nullptr);
            for (QWidget* widget : std::initializer_list<QWidget*>{vacPage->ui.cbDevicesTx, vacPage->ui.lbStatus,
                                                                  vacPage->ui.lbStatusTx, vacPage->ui.label_5,
                                                                  vacPage->ui.sbTxGain, vacPage->txMeter})
                EXPECT_EQ(widget->isHidden(), receiveOnly) << widget->objectName().toStdString();
            // The receive side of a cable stays available with either device.
            EXPECT_FALSE(vacPage->ui.cbDevicesRx->isHidden());
        }
    };
    {
        SCOPED_TRACE("no transmitter");
        expectReceiveOnly(true);
    }
    selector->setCurrentIndex(1);
    {
        SCOPED_TRACE("a transmitter");
        expectReceiveOnly(false);
    }
    // A cable added while receive only starts without its TX capture too.
    selector->setCurrentIndex(0);
    // The third channel did not exist when the device was chosen, so it must take the receive-only
    // state from the manager as it is created.
    vac->setChannelCount(3);
    EXPECT_TRUE(vac->vacChannel(2)->inputDisabled);
    EXPECT_TRUE(vac->vacChannel(2)->options()->ui.cbDevicesTx->isHidden());
    // Back to two, as the check below asserts exactly that many channels.
    vac->setChannelCount(2);
    {
        SCOPED_TRACE("no transmitter again");
        expectReceiveOnly(true);
    }
}
