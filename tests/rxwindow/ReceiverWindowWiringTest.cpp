/*
 * Checks how two receiver windows are wired to each other and to the objects they share: the RPX
 * state, NfmSync, the device manager, the options page and the CAT and panel commands. The fixture
 * builds the shared objects before the windows and removes them after, collecting Qt warnings all
 * the while. A test puts a value in at one end, by a setter, an emitted signal or a click, and
 * reads it at the other, often also asserting that the second window stayed as it was. Much of
 * this state lives in singletons that survive a test, so many tests put changed values back.
 */
#include "BandScopeTestSupport.h"
#include "BandWidget.h"
#include "CwSync.h"
#include "ExtMeter.h"
#include "KnobControl.h"
#include "LineOutManager.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "MicSync.h"
#include "MicrophoneControl.h"
#include "ModulationWidget.h"
#include "NfmSync.h"
#include "NumPad.h"
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "RpxManager.h"
#include "RpxTestPeer.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "ScriptedPrompts.h"
#include "SensorsControl.h"
#include "SyncControl.h"
#include "Transmitter.h"
#include "VacManager.h"
#include "VtrDockWidget.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMetaMethod>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

// The drop-down panels' controls: the menus hold them, so the window's children do not.
struct ReceiverWindowTestAccess
{
    // Borrowed pointers into one window, valid only while that window lives. The struct is filled
    // by position in panels(), so the order of the fields is part of the contract.
    struct Panels
    {
        NumPad* numPad;
        RadioNotchFilterWidget* notch;
        QSpinBox* ritOffset;
        QPushButton* ritReset;
        QSpinBox* xitOffset;
        QPushButton* xitReset;
        QComboBox* rxTone;
        QComboBox* txTone;
        QButtonGroup* ctcssMode;
        QSpinBox* ctcssLevel;
        QDoubleSpinBox* rptrShift;
        QSpinBox* burstFrequency;
        QSpinBox* burstDeviation;
        QSpinBox* burstTimeout;
        QSpinBox* macroSpeed;
        QSpinBox* macroDelay;
        QSpinBox* macroSpeedSecond;
        QSpinBox* macroDelaySecond;
        QCheckBox* breakIn;
        QSpinBox* breakInDelay; // of the first break-in menu
    };
    static Panels panels(const vtrReceiverWindow& w)
    {
        // Positional initialisation: many neighbours have the same type, so swapping for example
        // macroSpeed and macroDelay would still compile and make tests read the wrong box. A new
        // field must go in at the same place in both lists.
        return {w.numPad,           w.radioNotchFilterWidget, w.spinBoxRitOffset, w.buttonRitReset,
                w.spinBoxXitOffset, w.buttonXitReset,         w.ctcssRxTone,      w.ctcssTxTone,
                w.groupCtcssMode,   w.spinBoxCtcssLevel,      w.spinBoxRptrShift, w.burstToneFrequency,
                w.burstToneDeviation, w.burstToneTimeout,     w.macroSpeed,       w.macroDelay,
                w.macroSpeedSecond, w.macroDelaySecond,       w.checkBoxBreakIn,  w.keyerBoxes.breakInValue};
    }
};

// The panorama's notch filters as drawn.
class PanoramaPeer
{
public:
    // Returns a reference into the panorama's own container, so a test sees the filter as it is at
    // that moment and must not keep the reference beyond the panorama.
    static const Panorama::NotchFilterItem& notch(const Panorama& p, std::size_t id) { return p.notchFilters.at(id); }
    static bool notchesOn(const Panorama& p) { return p.notchFiltersEnabled; }
};

namespace {

using Access = ReceiverWindowTestAccess;

using Korvane::RpxTrxState;

// A global, because a Qt message handler is a plain function and cannot carry a pointer to the
// fixture. SetUp() empties it, so one test's warnings are not charged to the next.
QStringList qtWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Keeps warnings and the more severe types. Debug and info messages are dropped, and nothing
    // is printed while this handler is installed; the text shows up only in the failure message of
    // TearDown().
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings << text;
}

// Counts the connections of a signal, whatever their form.
struct Connections : QObject
{
    // Takes the signal in the form SIGNAL() gives. A signature the sender does not have counts as
    // 0, so a mistyped row shows up as a wrong difference and not as a pass.
    static int of(const QObject* sender, const char* signal)
    {
        // QObject::receivers() is protected. Naming it through the derived class is allowed and
        // yields a pointer to a member of QObject, which can then be called on an arbitrary
        // sender.
        const auto receivers = &Connections::receivers;
        return (sender->*receivers)(signal);
    }
    // Over every signal of the sender.
    static int total(const QObject* sender)
    {
        int sum = 0;
        const QMetaObject* meta = sender->metaObject();
        // Starts at method 0 and not at the class's own offset, so inherited signals such as
        // destroyed() are counted too. A total of 0 therefore means that nothing at all listens to
        // the sender.
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The "2" is the prefix SIGNAL() puts before a signature; receivers() needs it. The
            // signature sRxVolume(quint32,int,int) is thus asked for as
            // "2sRxVolume(quint32,int,int)".
            if (method.methodType() == QMetaMethod::Signal)
                sum += of(sender, QByteArray("2" + method.methodSignature()).constData());
        }
        return sum;
    }
};

// A device without a transmitter, for the rule that a CAT mute is obeyed only by a receive-only
// device.
class NoTransmitter : public FakeFunctions
{
public:
    int transmitterCount() override { return 0; }
};

// The same state object serves the whole program. A mute left on by one test would still be there
// when the next one builds its windows, hence the resets at the end of many tests.
RpxTrxState* rpx()
{
    return RpxManager::instance()->trxState();
}

// Windows 0 and 1 over the real shared objects, as in the window's other tests.
class ReceiverWindowWiringTest : public ::testing::Test
{
protected:
    // The handler goes in first, so that warnings raised while the shared objects are built are
    // collected as well. The transceiver count and the manager are set before a test creates its
    // windows, which use both.
    void SetUp() override
    {
        qtWarnings.clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
        rpx()->setTrxCount(2);
        loader.setManager(new Manager);
        // The options get a command object of their own. Their traffic and connections stay apart
        // from the command given to the windows, whose connections are counted.
        options = std::make_unique<vtrOptions>(&pageCommand, false);
    }
    // The windows hold raw pointers to the options, so they go first. The old handler comes back
    // only after that, which makes warnings from the destructors count too.
    void TearDown() override
    {
        windows[0].reset();
        windows[1].reset();
        options.reset();
        qInstallMessageHandler(previousHandler);
        // Qt reports a failed string-based connect only as a warning at run time. This line turns
        // such a warning, from a misspelt signal or slot for instance, into a failure of the test
        // that met it.
        EXPECT_TRUE(qtWarnings.isEmpty()) << qtWarnings.join('\n').toStdString();
    }

    // Both windows share the command, options and loader and differ only in their transceiver
    // number. Null functions mean a window without a device. Called again over living windows, it
    // would build each new one before the old one dies, so a test that loops resets them first.
    void makeBoth(DeviceFunctionsAbstract* functions = nullptr)
    {
        for (uint trx : {0u, 1u})
            windows[trx] = std::make_unique<vtrReceiverWindow>(functions, &command, options.get(), &loader, trx);
    }
    // Dereferences without a check: the window must have been made before, by makeBoth() or by the
    // test itself.
    vtrReceiverWindow& w(uint trx) { return *windows[trx]; }
    Manager* manager() { return loader.manager(); }
    Ui_PanoramaOptions* display() { return options->panoramaOptions->ui; }

    template<typename T = QPushButton>
    static T* get(vtrReceiverWindow& window, const char* name)
    {
        // Searches children at any depth. A missing one is reported by name, but EXPECT does not
        // stop the test and null is returned, so a caller that uses the result at once relies on
        // the child being there.
        T* child = window.findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }
    static QPushButton* vfoTx(vtrReceiverWindow& window, char vfo)
    {
        // Both VFO boxes contain a button named ButtonVfoTx, so the search has to start from the
        // right box. Anything but 'A' selects VFO B.
        const char* box = vfo == 'A' ? "WidgetVfoATx" : "WidgetVfoBTx";
        return window.findChild<QWidget*>(box)->findChild<QPushButton*>("ButtonVfoTx");
    }
    static QPushButton* notchEnable(vtrReceiverWindow& window)
    {
        // The object name is not enough to pick the switch, so the checkable button with that name
        // is taken. Null when the window has none.
        for (QPushButton* b : window.findChildren<QPushButton*>("ButtonDspNf"))
            if (b->isCheckable())
                return b;
        return nullptr;
    }

    QtMessageHandler previousHandler = nullptr;
    // The command, loader and options are declared before the windows that point to them, so even
    // the implicit destruction in reverse order would keep them alive long enough.
    vtrCommand command{true, false};
    vtrCommand pageCommand{true, false};
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    // The index is the transceiver number the window was built with. A test may fill only one of
    // them or reset one early; resetting an empty pointer in TearDown() does no harm.
    std::unique_ptr<vtrReceiverWindow> windows[2];
};

// Each shared object reaches each window once; with window 1 gone, window 0 still follows.
TEST_F(ReceiverWindowWiringTest, EachSharedObjectReachesEachWindowOnce)
{
    struct Row
    {
        QObject* sender;
        const char* signal;
        // How many connections a single window adds to the signal, counting those made by objects
        // that belong to the window.
        int perWindow;
    };
    Manager* m = manager();
    NfmSync* nfm = NfmSync::instance();
    const Row rows[] = {
        {m, SIGNAL(forceToRx(QString)), 1},
        {m, SIGNAL(powerMeterMax(int)), 1},
        {m, SIGNAL(paProtectionAlert(QString)), 1},
        {m, SIGNAL(showMixer(uint)), 1},
        {m, SIGNAL(switchNF(uint)), 1},
        {m, SIGNAL(panelTuneIF(uint,int)), 1},
        {m, SIGNAL(panelTuneVfo(uint,uint,int)), 1},
        {m, SIGNAL(vfoChanged(uint,uint,double)), 1},
        {m, SIGNAL(mixerVfoMode(uint,int)), 1},
        {m, SIGNAL(adcOverflow()), 1},
        {rpx(), SIGNAL(trxChanged(uint,bool)), 1},
        {rpx(), SIGNAL(rxMuteChanged(uint,bool)), 1},
        {rpx(), SIGNAL(sqlEnableChanged(uint,bool)), 1},
        {rpx(), SIGNAL(splitEnableChanged(uint,bool)), 1},
        {rpx(), SIGNAL(rxVolumeChanged(uint,uint,int)), 1},
        {rpx(), SIGNAL(modulationChanged(uint,QString)), 1},
        {rpx(), SIGNAL(ctcssEnableChanged(uint,bool)), 1},
        {rpx(), SIGNAL(ctcssLevelChanged(uint,int)), 1},
        {rpx(), SIGNAL(ritEnableChanged(uint,bool)), 1},
        {rpx(), SIGNAL(xitEnableChanged(uint,bool)), 1},
        {rpx(), SIGNAL(ritOffsetChanged(uint,int)), 1},
        {rpx(), SIGNAL(xitOffsetChanged(uint,int)), 1},
        {rpx(), SIGNAL(cwMakrosSpeedChanged(uint)), 1},
        {rpx(), SIGNAL(cwMakrosDelayChanged(uint)), 1},
        {m, SIGNAL(ritOffsetChanged(uint,double)), 1},
        {m, SIGNAL(xitOffsetChanged(uint,double)), 1},
        {nfm, SIGNAL(ctcssChanged(int,bool)), 2}, // the window's slot and the RPX binding
        {nfm, SIGNAL(ctcssLevelChanged(int,int)), 2},
        {KnobControl::instance(), SIGNAL(vfoChanged(quint32,quint32,int)), 1},
        {SensorsControl::instance(), SIGNAL(rxAdcChanged(uint,float,float)), 1},
        {SyncControl::instance(), SIGNAL(changedVFOA(uint,double)), 1},
        {MicSync::instance(), SIGNAL(currentIndexChanged(uint)), 2}, // and the microphone menu's
        {VacManager::instance(), SIGNAL(channelOpenChanged(uint,bool)), 1},
        {&command, SIGNAL(sMeterDbm(quint32,quint32,double)), 1},
        {display()->chbBothPowerMeters, SIGNAL(toggled(bool)), 2},
        {display()->chbCompactbandMode, SIGNAL(toggled(bool)), 1},
    };
    // Other objects may already listen to these shared senders, so the counts before the windows
    // exist are the baseline and only the differences are compared.
    std::vector<int> before;
    for (const Row& row : rows)
        before.push_back(Connections::of(row.sender, row.signal));

    makeBoth();
    // With two windows a row grows by twice its own number: by 2 for forceToRx, and by 4 for
    // ctcssChanged, which has two connections in each window.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Connections::of(rows[i].sender, rows[i].signal) - before[i], 2 * rows[i].perWindow)
            << rows[i].signal;

    // Destroying a window must take away its own share and no more: the ctcssChanged difference
    // falls from 4 to 2. More left over would be a connection that outlives its window, fewer
    // would mean window 0 had been cut off.
    windows[1].reset();
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Connections::of(rows[i].sender, rows[i].signal) - before[i], rows[i].perWindow)
            << rows[i].signal;
    // Counts alone do not prove that a slot still acts, so window 0 is driven once from the RPX
    // state and once from the manager. Transmitting has to be allowed before it is switched on.
    rpx()->setTxEnable(0, true);
    rpx()->setTrx(0, true);
    EXPECT_TRUE(get(w(0), "ButtonMox")->isChecked());
    emit manager()->powerMeterMax(45);
    EXPECT_EQ(w(0).findChild<SMeter*>()->meterType(), 1);
    // Ends transmitting in the shared state, which later tests use too.
    rpx()->setTrx(0, false);
}

// Widgets that drive each other, in both windows.
TEST_F(ReceiverWindowWiringTest, WidgetPairs)
{
    // Plays the far end of the link: what the windows send through their command arrives here as
    // raw data and comes out again as signals a spy can watch. Connected before the windows exist,
    // so that nothing sent while they are built is missed.
    vtrCommand radio{true, false};
    QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    makeBoth();
    struct Row
    {
        // Used in the trace message, so that a failure names the pair and the window.
        const char* name;
        std::function<void(vtrReceiverWindow&, uint)> check;
    };
    // The rows run one after another in the same windows, and some change shared settings. Several
    // therefore start from the opposite of the present value and not from a fixed one, or the
    // second window might see no change.
    const Row rows[] = {
        {"compact band and mode selectors",
         [this](vtrReceiverWindow& window, uint) {
             auto* tools = get<QWidget>(window, "WidgetBandModeTools");
             QWidget* bands = window.findChild<BandWidget*>()->comboBox();
             QWidget* modes = window.findChild<ModulationWidget*>()->comboWidget();
             display()->chbCompactbandMode->setChecked(true);
             // isHidden() and not isVisible(): these windows are never shown, so isVisible() would
             // be false for every child, whatever the selectors do.
             EXPECT_TRUE(tools->isHidden());
             EXPECT_FALSE(bands->isHidden());
             EXPECT_FALSE(modes->isHidden());
             display()->chbCompactbandMode->setChecked(false);
             EXPECT_FALSE(tools->isHidden());
             EXPECT_TRUE(bands->isHidden());
             EXPECT_TRUE(modes->isHidden());
         }},
        {"break-in warns with the transceiver",
         [](vtrReceiverWindow& window, uint trx) {
             QSignalSpy warnings(&window, &vtrReceiverWindow::cwWarningChanged);
             get(window, "ButtonBreakInEnable")->click();
             // Exactly one signal per click, carrying the window's own transceiver number. ASSERT
             // in a lambda leaves only this row; the remaining rows still run.
             ASSERT_EQ(warnings.size(), 1);
             EXPECT_EQ(warnings[0][0].toUInt(), trx);
         }},
        {"S-meter menu shows the meter dock, closing it unchecks the entry",
         [](vtrReceiverWindow& window, uint) {
             auto* dock = get<VtrDockWidget>(window, "DockSmeterKT9");
             QAction* entry = window.findChild<SMeter*>()->showSMeterAction();
             entry->trigger();
             EXPECT_FALSE(dock->isHidden());
             // Emitting closed() stands for the user closing the dock. It has to clear the menu
             // entry, or the next trigger would hide instead of show.
             emit dock->closed();
             EXPECT_FALSE(entry->isChecked());
             // The entry is unchecked here, so the first trigger checks it and the second unchecks
             // it, which must leave the dock hidden.
             entry->trigger();
             entry->trigger();
             EXPECT_TRUE(dock->isHidden());
         }},
        {"meter dock takes the meter's size floating and docked",
         [](vtrReceiverWindow& window, uint) {
             auto* dock = get<VtrDockWidget>(window, "DockSmeterKT9");
             auto* meter = window.findChild<ExtMeter*>();
             // Emits the signal without really floating the dock. Floating, minimum and maximum
             // both equal the meter's size, so the dock cannot be resized.
             emit dock->topLevelChanged(true);
             EXPECT_EQ(dock->minimumSize(), meter->size());
             EXPECT_EQ(dock->maximumSize(), meter->size());
             emit dock->topLevelChanged(false);
             // Docked, the minimum height is the meter's plus 30, so a meter 200 high would need
             // 230, and the maximum height is lifted again. Without that the dock would keep its
             // floating limit.
             EXPECT_EQ(dock->minimumHeight(), meter->height() + 30);
             EXPECT_EQ(dock->maximumHeight(), QWIDGETSIZE_MAX);
         }},
        {"analyzer dock follows the transmitter's switch in window 0 only",
         [](vtrReceiverWindow& window, uint trx) {
             auto* dock = window.findChild<VtrDockWidget*>("DockTxAnalyzer");
             // Window 1 must not have this dock at all, so the absence is part of the check and
             // the row ends there for it.
             ASSERT_EQ(dock != nullptr, trx == 0);
             if (!dock)
                 return;
             QCheckBox* box = window.findChild<Transmitter*>()->showAnalyzerBox();
             box->setChecked(true);
             EXPECT_FALSE(dock->isHidden());
             // Closing the dock clears the transmitter's check box, and it must end up hidden
             // although closed() was only emitted here.
             emit dock->closed();
             EXPECT_FALSE(box->isChecked());
             EXPECT_TRUE(dock->isHidden());
         }},
        {"microphone AGC both ways",
         [](vtrReceiverWindow& window, uint) {
             auto* mic = window.findChild<MicrophoneControl*>();
             auto* transmitter = window.findChild<Transmitter*>();
             QAction* agc = nullptr;
             // The microphone entries belong to an action group, in which one excludes the others.
             // The AGC entry is recognised as the checkable one outside a group, without depending
             // on its text.
             for (QAction* a : mic->menu()->actions())
                 if (a->isCheckable() && !a->actionGroup())
                     agc = a;
             ASSERT_TRUE(agc);
             // The opposite of the present value, so that the setter makes a real change. The menu
             // entry must follow it, and triggering the entry must then turn the box back.
             const bool next = !transmitter->ui.chbAgcEnable->isChecked();
             transmitter->setAgcEnable(next);
             EXPECT_EQ(agc->isChecked(), next);
             agc->trigger();
             EXPECT_EQ(transmitter->ui.chbAgcEnable->isChecked(), agc->isChecked());
         }},
        {"microphone choice names the button and goes to the radio",
         [&radio](vtrReceiverWindow& window, uint trx) {
             auto* mic = window.findChild<MicrophoneControl*>();
             QSignalSpy sent(&radio, &vtrCommand::sTxMic);
             // Picks a microphone that is not the current one: 2 when 1 is selected, otherwise 1.
             // Choosing the same one again might send nothing.
             const int id = mic->currentMic() == 1 ? 2 : 1;
             mic->setCurrentMic(id);
             QString checked;
             for (QAction* a : mic->menu()->actions())
                 if (a->actionGroup() && a->isChecked())
                     checked = a->text();
             EXPECT_FALSE(checked.isEmpty());
             EXPECT_EQ(get(window, "ButtonMic")->text(), checked);
             // The choice is shared: every window sends it for its own transceiver.
             QList<QVariantList> own;
             for (const QVariantList& args : sent)
                 if (args[0].toUInt() == trx)
                     own << args;
             // Both windows answer the shared choice, so the spy also holds the other
             // transceiver's message. Filtering by the first argument leaves one for this window,
             // and its second argument is the chosen id.
             ASSERT_EQ(own.size(), 1);
             EXPECT_EQ(own[0][1].toUInt(), uint(id));
         }},
        {"SQL reaches the RPX state",
         [](vtrReceiverWindow& window, uint trx) {
             get(window, "ButtonSql")->click();
             // Two clicks, on and off, check both directions and leave the squelch as the row
             // found it.
             EXPECT_TRUE(rpx()->sqlEnable(trx));
             get(window, "ButtonSql")->click();
             EXPECT_FALSE(rpx()->sqlEnable(trx));
         }},
        {"notch panel draws on the panorama; NF and the panel's switch agree",
         [](vtrReceiverWindow& window, uint) {
             RadioNotchFilterWidget* notch = Access::panels(window).notch;
             const Panorama& panorama = *window.findChild<Panorama*>();
             // The range comes first, because a box limits what is put into it to the range in
             // force at that moment.
             notch->setFrequencyRange(0.0, 30e6);
             notch->checkBox(2)->setChecked(true);
             notch->frequencyBox(2)->setValue(7050);
             notch->widthBox(2)->setValue(120);
             EXPECT_TRUE(PanoramaPeer::notch(panorama, 2).enabled);
             // The panorama stores ten times the panel's number: 7050 becomes 70500 and the width
             // 120 becomes 1200.
             EXPECT_EQ(PanoramaPeer::notch(panorama, 2).frequency, 70500); // tenths of a hertz
             EXPECT_EQ(PanoramaPeer::notch(panorama, 2).width, 1200);
             notch->checkBox(2)->setChecked(false);
             EXPECT_FALSE(PanoramaPeer::notch(panorama, 2).enabled);

             QPushButton* nf = notchEnable(window);
             // Works from the present position of the button, then goes back through the panel.
             // That way each side leads once, and the panorama has to agree with both.
             const bool on = !nf->isChecked();
             nf->click();
             EXPECT_EQ(PanoramaPeer::notchesOn(panorama), on);
             notch->setEnableFilters(!on);
             EXPECT_EQ(nf->isChecked(), !on);
             EXPECT_EQ(PanoramaPeer::notchesOn(panorama), !on);
         }},
        {"macro boxes with each other and the RPX state",
         [this](vtrReceiverWindow& window, uint trx) {
             const Access::Panels own = Access::panels(window);
             const Access::Panels other = Access::panels(w(1 - trx));
             // The macro speed and delay are single values for the whole radio, so they are
             // remembered here and written back at the end of the row.
             const uint speedBefore = rpx()->cwMakrosSpeed();
             const uint delayBefore = rpx()->cwMakrosDelay();
             auto expectAll = [&](int speed, int delay) {
                 // Each window has two boxes for the speed and two for the delay, so one change
                 // has to reach four boxes of its kind.
                 for (const Access::Panels& p : {own, other}) {
                     EXPECT_EQ(p.macroSpeed->value(), speed);
                     EXPECT_EQ(p.macroSpeedSecond->value(), speed);
                     EXPECT_EQ(p.macroDelay->value(), delay);
                     EXPECT_EQ(p.macroDelaySecond->value(), delay);
                 }
             };
             // The numbers depend on the window, 21 and 210 for window 0 but 22 and 211 for window
             // 1, so a value left from the first run cannot satisfy the second.
             const int speed = 21 + int(trx);
             const int delay = 210 + int(trx);
             // The speed enters through the first box and the delay through the second one, so
             // both members of a pair are shown to lead as well as follow.
             own.macroSpeed->setValue(speed);
             own.macroDelaySecond->setValue(delay);
             EXPECT_EQ(rpx()->cwMakrosSpeed(), uint(speed));
             EXPECT_EQ(rpx()->cwMakrosDelay(), uint(delay));
             expectAll(speed, delay);
             // Now the other direction, with values neither window has used, from the RPX state
             // into the eight boxes.
             rpx()->setCwMakrosSpeed(44);
             rpx()->setCwMakrosDelay(440);
             expectAll(44, 440);
             rpx()->setCwMakrosSpeed(speedBefore);
             rpx()->setCwMakrosDelay(delayBefore);
         }},
        {"hidden BreakIn box and the break-in button",
         [](vtrReceiverWindow& window, uint trx) {
             QCheckBox* box = Access::panels(window).breakIn;
             QPushButton* button = get(window, "ButtonBreakInEnable");
             QSignalSpy warnings(&window, &vtrReceiverWindow::cwWarningChanged);
             const bool on = !button->isChecked();
             box->setChecked(on);
             EXPECT_EQ(button->isChecked(), on);
             // The box and the button drive each other, so the change comes back to where it
             // began. It must still give one warning and not two.
             ASSERT_EQ(warnings.size(), 1);
             EXPECT_EQ(warnings[0][0].toUInt(), trx);
             button->click();
             EXPECT_EQ(box->isChecked(), !on);
         }},
    };
    // Window 0 runs through the whole table before window 1 starts, so window 1 meets the shared
    // settings as window 0 left them.
    for (uint trx : {0u, 1u})
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "window " << trx << ": " << row.name);
            row.check(w(trx), trx);
        }
}

// A change of the RPX state for transceiver t moves window t only; a change in window t reaches
// the state of t.
TEST_F(ReceiverWindowWiringTest, RpxStateBothWays)
{
    makeBoth();
    // Transmitting allowed, so that Tune can be keyed again once MOX has been released.
    for (uint t : {0u, 1u})
        QMetaObject::invokeMethod(&w(t), "setMoxEnable", Q_ARG(uint, t), Q_ARG(bool, true));
    // These helpers build readers that return text, so sliders, buttons and numbers fit in one
    // table. A checked button reads "1", an unchecked one "0".
    auto slider = [](const char* name) {
        return [name](vtrReceiverWindow& window) { return QString::number(get<VtrSlider>(window, name)->value()); };
    };
    auto checked = [](const char* name) {
        return [name](vtrReceiverWindow& window) { return QString::number(get(window, name)->isChecked()); };
    };
    // One value driven from the RPX state: set and reset act on the state for a transceiver, read
    // looks at a window, and expected is what that window must then show.
    struct FromState
    {
        const char* name;
        std::function<void(uint)> set;
        std::function<void(uint)> reset;
        std::function<QString(vtrReceiverWindow&)> read;
        QString expected;
    };
    // Two rows ask for more than the range allows: a volume of -75 must show as -60 and a balance
    // of 55 as 40, so the limit is tested together with the path.
    const FromState fromState[] = {
        {"MOX",
         [](uint t) {
             // The permission to transmit comes first, since the row needs the request that
             // follows it to be accepted.
             rpx()->setTxEnable(t, true);
             rpx()->setTrx(t, true);
         },
         [](uint t) { rpx()->setTrx(t, false); },
         checked("ButtonMox"), "1"},
        {"Tune", [](uint t) { rpx()->setTune(t, true); }, [](uint t) { rpx()->setTune(t, false); },
         checked("ButtonTone"), "1"},
        {"mute", [](uint t) { rpx()->setRxMute(t, true); }, [](uint t) { rpx()->setRxMute(t, false); },
         checked("ButtonMuteRx"), "1"},
        {"SQL", [](uint t) { rpx()->setSqlEnable(t, true); }, [](uint t) { rpx()->setSqlEnable(t, false); },
         checked("ButtonSql"), "1"},
        {"split", [](uint t) { rpx()->setSplitEnable(t, true); }, [](uint t) { rpx()->setSplitEnable(t, false); },
         [](vtrReceiverWindow& window) { return QString::number(vfoTx(window, 'B')->isChecked()); }, "1"},
        {"second channel", [](uint t) { rpx()->setChannelEnable(t, 1, true); },
         [](uint t) { rpx()->setChannelEnable(t, 1, false); }, checked("ButtonRx2"), "1"},
        {"squelch level", [](uint t) { rpx()->setSqlLevel(t, -57); }, [](uint t) { rpx()->setSqlLevel(t, -100); },
         [](vtrReceiverWindow& window) { return QString::number(window.findChild<SMeter*>()->getSqlValue()); },
         "-57"},
        {"volume -75 dB", [](uint t) { rpx()->setRxVolume(t, 0, -75); }, [](uint t) { rpx()->setRxVolume(t, 0, 0); },
         slider("SliderMixerVolumeA"), "-60"},
        {"balance 55", [](uint t) { rpx()->setRxBalance(t, 1, 55); }, [](uint t) { rpx()->setRxBalance(t, 1, 0); },
         slider("SliderMixerBalanceB"), "40"},
        {"RIT", [](uint t) { rpx()->setRitEnable(t, true); }, [](uint t) { rpx()->setRitEnable(t, false); },
         checked("ButtonRit"), "1"},
        {"XIT", [](uint t) { rpx()->setXitEnable(t, true); }, [](uint t) { rpx()->setXitEnable(t, false); },
         checked("ButtonXit"), "1"},
        {"RIT offset", [](uint t) { rpx()->setRitOffset(t, 120); }, [](uint t) { rpx()->setRitOffset(t, 0); },
         [](vtrReceiverWindow& window) { return QString::number(Access::panels(window).ritOffset->value()); },
         "120"},
        {"XIT offset", [](uint t) { rpx()->setXitOffset(t, -250); }, [](uint t) { rpx()->setXitOffset(t, 0); },
         [](vtrReceiverWindow& window) { return QString::number(Access::panels(window).xitOffset->value()); },
         "-250"},
        {"CTCSS level", [](uint t) { rpx()->setCtcssLevel(t, 40); }, [](uint t) { rpx()->setCtcssLevel(t, 100); },
         [](vtrReceiverWindow& window) { return QString::number(Access::panels(window).ctcssLevel->value()); },
         "40"},
        {"modulation Wfm", [](uint t) { rpx()->setModulation(t, "Wfm"); },
         [](uint t) { rpx()->setModulation(t, "usb"); },
         [](vtrReceiverWindow& window) {
             return QString::number(int(window.findChild<ModulationWidget*>()->modulation()));
         },
         QString::number(int(Modulation::WFM))},
    };
    for (const FromState& row : fromState)
        for (uint t : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << row.name << " for " << t);
            // Read before the change. The other window is compared with its own earlier value, not
            // with a fixed default, because its settings need not be at zero.
            const QString other = row.read(w(1 - t));
            // A new spy for each row and transceiver, placed before the change, so the mode signal
            // counted below belongs to this change alone.
            QSignalSpy modes(w(t).findChild<Panorama*>(), &Panorama::modeChanged);
            row.set(t);
            EXPECT_EQ(row.read(w(t)), row.expected);
            // The radio has one CTCSS level: the window that got it tells the manager and the others.
            EXPECT_EQ(row.read(w(1 - t)), QString(row.name) == "CTCSS level" ? row.expected : other);
            if (QString(row.name) == "modulation Wfm") {
                // One change of modulation must reach the panorama once. A second signal would
                // mean that the change had gone round between window and state.
                ASSERT_EQ(modes.size(), 1);
                EXPECT_EQ(modes[0][0].toInt(), 9);
            }
            // Undone before the other transceiver has its turn, so the two runs of a row do not
            // mix.
            row.reset(t);
        }

    // The opposite direction: act works on a widget of the window, read asks the RPX state, and
    // both are run for each transceiver.
    struct FromWindow
    {
        const char* name;
        std::function<void(vtrReceiverWindow&, bool)> act; // true: change, false: undo
        std::function<int(uint)> read;
        int expected;
    };
    // Ignores the flag, because the buttons toggle: the first click makes the change and the
    // second takes it back.
    auto click = [](const char* name) {
        return [name](vtrReceiverWindow& window, bool) { get(window, name)->click(); };
    };
    auto move = [](const char* name, int value) {
        // Undoing means going back to 0, so these rows count on 0 being the resting value of the
        // slider.
        return [name, value](vtrReceiverWindow& window, bool on) { get<VtrSlider>(window, name)->setValue(on ? value : 0); };
    };
    // Split has no button of its own here: choosing VFO B for transmitting turns it on and
    // choosing A turns it off. The squelch row sends -73.6 and expects -73, since the fraction is
    // cut towards zero and not rounded.
    const FromWindow fromWindow[] = {
        {"MOX", click("ButtonMox"), [](uint t) { return int(rpx()->transmittingTrx() == int(t)); }, 1},
        {"mute", click("ButtonMuteRx"), [](uint t) { return int(rpx()->rxMute(t)); }, 1},
        {"split", [](vtrReceiverWindow& window, bool on) { vfoTx(window, on ? 'B' : 'A')->click(); },
         [](uint t) { return int(rpx()->splitEnable(t)); }, 1},
        {"second channel", click("ButtonRx2"), [](uint t) { return int(rpx()->channelEnable(t, 1)); }, 1},
        {"volume", move("SliderMixerVolumeA", -31), [](uint t) { return rpx()->rxVolume(t, 0); }, -31},
        {"balance", move("SliderMixerBalanceB", -22), [](uint t) { return rpx()->rxBalance(t, 1); }, -22},
        {"squelch level",
         [](vtrReceiverWindow& window, bool on) { emit window.findChild<SMeter*>()->sql(on ? -73.6 : -100.0); },
         [](uint t) { return rpx()->sqlLevel(t); }, -73},
        {"RIT", click("ButtonRit"), [](uint t) { return int(rpx()->ritEnable(t)); }, 1},
        {"XIT", click("ButtonXit"), [](uint t) { return int(rpx()->xitEnable(t)); }, 1},
        {"RIT offset",
         [](vtrReceiverWindow& window, bool on) { Access::panels(window).ritOffset->setValue(on ? 300 : 0); },
         [](uint t) { return rpx()->ritOffset(t); }, 300},
        {"XIT offset",
         [](vtrReceiverWindow& window, bool on) { Access::panels(window).xitOffset->setValue(on ? -400 : 0); },
         [](uint t) { return rpx()->xitOffset(t); }, -400},
    };
    for (const FromWindow& row : fromWindow)
        for (uint t : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << row.name << " in window " << t);
            // The other transceiver's value must be the same after the change, which catches a
            // window that writes under the wrong number.
            const int other = row.read(1 - t);
            row.act(w(t), true);
            EXPECT_EQ(row.read(t), row.expected);
            EXPECT_EQ(row.read(1 - t), other);
            row.act(w(t), false);
        }

    // The state stores the clamped value; the same value again changes nothing.
    rpx()->setRxVolume(1, 0, -75);
    // The spy starts after the first -75 has been stored, so only the repeats are counted.
    QSignalSpy volumes(rpx(), &RpxTrxState::rxVolumeChanged);
    rpx()->setRxVolume(1, 0, -75);
    // The slider already stands at -60, the limited form of -75. Neither the repeated request nor
    // this write may signal a change, which is also what keeps state and slider from answering
    // each other endlessly.
    get<VtrSlider>(w(1), "SliderMixerVolumeA")->setValue(-60);
    EXPECT_EQ(volumes.size(), 0);
    rpx()->setRxVolume(1, 0, 0);
}

// The drives are one value for the radio: window 0 follows and drives it; window 1 only writes
// its sliders once, when it is built.
TEST_F(ReceiverWindowWiringTest, DrivesBelongToWindowZero)
{
    // Both start at 5, which is neither of the slider values 50 and 10 that a new window writes,
    // so that write can be seen.
    rpx()->setDrive(5);
    rpx()->setTuneDrive(5);
    // Window 1 is built alone and first. With window 0 present it would not be clear which of them
    // had written 50 and 10.
    windows[1] = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, 1);
    EXPECT_EQ(rpx()->drive(), 50);
    EXPECT_EQ(rpx()->tuneDrive(), 10);
    windows[0] = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, 0);

    rpx()->setDrive(33);
    rpx()->setTuneDrive(22);
    EXPECT_EQ(get<VtrSlider>(w(0), "SliderDrive")->value(), 33);
    EXPECT_EQ(get<VtrSlider>(w(0), "SliderToneDrive")->value(), 22);
    // Window 1 keeps what it had when built, although the state has moved on to 33 and 22.
    EXPECT_EQ(get<VtrSlider>(w(1), "SliderDrive")->value(), 50);
    EXPECT_EQ(get<VtrSlider>(w(1), "SliderToneDrive")->value(), 10);
    // Moving the slider of window 1 to 70 leaves the state at 33, while the same act in window 0
    // below sets it to 44.
    get<VtrSlider>(w(1), "SliderDrive")->setValue(70);
    EXPECT_EQ(rpx()->drive(), 33);
    get<VtrSlider>(w(0), "SliderDrive")->setValue(44);
    EXPECT_EQ(rpx()->drive(), 44);
}

// The CTCSS settings pass between the RPX state and NfmSync; changes from the RPX server thread
// are handled on the GUI thread.
TEST_F(ReceiverWindowWiringTest, CtcssBetweenRpxAndNfmSync)
{
    makeBoth();
    NfmSync* nfm = NfmSync::instance();
    // The lines alternate between the two sides and between transceivers 0 and 1, so a link that
    // works one way only, or that mixes up the numbers, is noticed.
    rpx()->setCtcssEnable(1, true);
    EXPECT_TRUE(nfm->ctcss(1));
    nfm->setCtcssRxId(0, 5);
    EXPECT_EQ(rpx()->ctcssRxTone(0), 5);
    rpx()->setCtcssTxTone(1, 7);
    EXPECT_EQ(nfm->ctcssTxId(1), 7);
    nfm->setCtcssMode(0, NfmSync::CtcssRx);
    EXPECT_EQ(rpx()->ctcssMode(0), int(NfmSync::CtcssRx));
    nfm->setCtcssLevel(1, 40);
    EXPECT_EQ(rpx()->ctcssLevel(1), 40);

    // From the server thread: the window and NfmSync act on the GUI thread.
    QThread* gui = QThread::currentThread();
    QList<QThread*> seen;
    QObject::connect(nfm, &NfmSync::ctcssChanged, [&seen] { seen << QThread::currentThread(); });
    QObject::connect(get(w(1), "ButtonMuteRx"), &QPushButton::toggled, [&seen] { seen << QThread::currentThread(); });
    // Both setters are called outside the GUI thread, as they are when the RPX server handles a
    // client's message.
    std::thread server([] {
        rpx()->setCtcssEnable(0, true);
        rpx()->setRxMute(1, true);
    });
    server.join();
    // The thread has ended by now, and this wait runs the event loop that delivers what it left in
    // the queue. Without a running loop the changes would not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.size() >= 2; }, 5000));
    // One entry from NfmSync and one from the mute button. More would mean that a change had been
    // handled twice.
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], gui);
    EXPECT_EQ(seen[1], gui);
    EXPECT_TRUE(get(w(1), "ButtonMuteRx")->isChecked());
    EXPECT_FALSE(get(w(0), "ButtonMuteRx")->isChecked());

    // The tones, mode and level of NfmSync outlive the test just as the RPX state does, so both
    // are put back.
    rpx()->setCtcssEnable(0, false);
    rpx()->setCtcssEnable(1, false);
    rpx()->setRxMute(1, false);
    nfm->setCtcssRxId(0, 1);
    nfm->setCtcssTxId(1, 1);
    nfm->setCtcssMode(0, NfmSync::CtcssRxTx);
    nfm->setCtcssLevel(1, 15);
}

// An alarm releases transmit in both windows; the window of transceiver 0 tells each alarm in a
// notice, which nothing waits for (an alarm may come while the radio starts).
TEST_F(ReceiverWindowWiringTest, ForceToRxReleasesBothWindowsAndTellsWithoutWaiting)
{
    auto& prompts = vtr::test::scriptedPrompts();
    makeBoth();
    for (uint t : {0u, 1u}) {
        get(w(t), "ButtonMox")->setChecked(true);
        get(w(t), "ButtonTone")->setChecked(true);
    }
    // Two alarms in a row, before the event loop runs, show that each gets a notice of its own and
    // that the second does not wait for an answer to the first.
    emit manager()->forceToRx("SWR 3.1");
    emit manager()->forceToRx("SWR 3.2");
    EXPECT_TRUE(get(w(0), "ButtonMox")->isChecked()) << "queued";
    // Delivers the queued alarms. Until here the buttons had to stay pressed, which proves that
    // emitting the signal returns before the windows act.
    QCoreApplication::processEvents();
    for (uint t : {0u, 1u}) {
        EXPECT_FALSE(get(w(t), "ButtonMox")->isChecked());
        EXPECT_FALSE(get(w(t), "ButtonTone")->isChecked());
    }
    const auto asked = prompts.asked();
    // Two alarms reached two windows, yet two notices are expected and not four, because window 1
    // releases its buttons without telling.
    ASSERT_EQ(asked.size(), 2u);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].dialog, vtr::test::ScriptedPrompts::Dialog::Notice);
        EXPECT_EQ(asked[i].kind, vtr::PromptService::Kind::Warning);
        EXPECT_EQ(asked[i].parent, &w(0));
        EXPECT_EQ(asked[i].title, QCoreApplication::applicationName());
        EXPECT_EQ(asked[i].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // The source text is the key of the translation, so it has to match the window's own string
    // letter by letter. The alarm's text is appended untranslated.
    EXPECT_EQ(asked[0].text, QCoreApplication::translate("vtrReceiverWindow", "Wraning!\nStatus: ") + "SWR 3.1");
    EXPECT_EQ(asked[1].text, QCoreApplication::translate("vtrReceiverWindow", "Wraning!\nStatus: ") + "SWR 3.2");
}

TEST_F(ReceiverWindowWiringTest, ManagerRows)
{
    makeBoth();
    // Pairs of a power limit and the meter type it must select. The edges are tried from both
    // sides: 19 still gives type 2, 20 and 39 give 0, 40 gives 1. The extremes 0 and 400 fall in
    // the outer groups.
    const std::pair<int, int> scales[] = {{19, 2}, {20, 0}, {39, 0}, {40, 1}, {0, 2}, {400, 1}};
    for (const auto& [watts, scale] : scales) {
        emit manager()->powerMeterMax(watts);
        for (uint t : {0u, 1u})
            EXPECT_EQ(w(t).findChild<SMeter*>()->meterType(), scale) << watts;
    }

    // The protection alarm only while transmitting.
    auto running = [](QPropertyAnimation* a) { return a->state() == QAbstractAnimation::Running; };
    // Nobody transmits yet, so the alarm must not start an animation in either window.
    emit manager()->paProtectionAlert("PA");
    for (uint t : {0u, 1u})
        EXPECT_FALSE(running(w(t).findChild<SMeter*>()->protectionAnimation()));
    get(w(1), "ButtonTone")->setChecked(true);
    emit manager()->paProtectionAlert("PA");
    // Only window 1 has Tune pressed. The alarm carries no transceiver number, so each window has
    // to decide by its own transmit state.
    EXPECT_FALSE(running(w(0).findChild<SMeter*>()->protectionAnimation()));
    EXPECT_TRUE(running(w(1).findChild<SMeter*>()->protectionAnimation()));
    EXPECT_TRUE(running(w(1).findChild<ExtMeter*>()->protectionAnimation()));
    get(w(1), "ButtonTone")->setChecked(false);

    for (uint t : {0u, 1u}) {
        // These signals switch over and do not set: the first one opens the mixer and turns the
        // notch on, and the repeat at the end of the loop undoes both before the other window's
        // turn.
        emit manager()->showMixer(t);
        emit manager()->switchNF(t);
        EXPECT_TRUE(get(w(t), "ButtonMixer")->isChecked());
        EXPECT_TRUE(notchEnable(w(t))->isChecked());
        EXPECT_FALSE(get(w(1 - t), "ButtonMixer")->isChecked());
        EXPECT_FALSE(notchEnable(w(1 - t))->isChecked());
        emit manager()->showMixer(t);
        emit manager()->switchNF(t);
    }

    // Offsets from the device manager: truncated, in their transceiver's window only, and not a
    // number ignored; the boxes hand their offsets to the device manager.
    manager()->setTranceivers(2);
    for (uint t : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "transceiver " << t);
        const Access::Panels own = Access::panels(w(t));
        const Access::Panels other = Access::panels(w(1 - t));
        // The fraction is cut towards zero for both signs: 12.7 becomes 12 and -7.9 becomes -7,
        // where rounding would give 13 and -8.
        emit manager()->ritOffsetChanged(t, 12.7);
        emit manager()->xitOffsetChanged(t, -7.9);
        EXPECT_EQ(own.ritOffset->value(), 12);
        EXPECT_EQ(own.xitOffset->value(), -7);
        EXPECT_EQ(other.ritOffset->value(), 0);
        EXPECT_EQ(other.xitOffset->value(), 0);
        // Not a number leaves the 12 in place, while 1e12 is a number and ends at the box's
        // maximum. The limit has to be applied before the conversion to int, which cannot hold
        // 1e12.
        emit manager()->ritOffsetChanged(t, std::nan(""));
        emit manager()->xitOffsetChanged(t, 1e12);
        EXPECT_EQ(own.ritOffset->value(), 12);
        EXPECT_EQ(own.xitOffset->value(), own.xitOffset->maximum());

        own.ritOffset->setValue(300);
        own.xitOffset->setValue(-400);
        // The boxes feed the device manager too, and under their own transceiver only: the other
        // one's offset stays 0.
        EXPECT_EQ(manager()->ritOffset(t), 300.0);
        EXPECT_EQ(manager()->xitOffset(t), -400.0);
        EXPECT_EQ(manager()->ritOffset(1 - t), 0.0);
        // Back to zero, because in the second run this window is the other one and its boxes are
        // expected to read 0.
        own.ritOffset->setValue(0);
        own.xitOffset->setValue(0);
    }
}

// A notch moved on the panorama is stored for the band the notch panel shows, only while that
// band is the one checked in the band buttons.
TEST_F(ReceiverWindowWiringTest, PanoramaNotchStoredForTheShownBand)
{
    makeBoth();
    RadioNotchFilterControl* store = RadioNotchFilterControl::instance();
    // The store is shared and needs room for the bands before a notch can be kept. It gets three,
    // one more than the two bands listed below.
    store->setBandCount(3);
    BandWidget* bands = w(0).findChild<BandWidget*>();
    const QList<DeviceFunctionsAbstract::AmatureBand> list = {{1800000, 2000000, "160M"}, {3500000, 3800000, "80M"}};
    bands->setBands(list);
    // The starting point both later cases rest on: 160M, the first in the list, has id 0, and the
    // notch panel shows the same band.
    ASSERT_EQ(bands->checkedId(), 0);
    ASSERT_EQ(Access::panels(w(0)).notch->band, 0u);

    // Notch 1 is enabled at 1850 with a width of 80. Checked band and shown band are both 0, so it
    // lands in the store under band 0, notch 1.
    emit w(0).findChild<Panorama*>()->notchFilterChanged(1, true, 1850.0, 80.0);
    EXPECT_EQ(store->param(0, 1), std::make_tuple(true, 1850.0, 80.0));

    const auto band1Before = store->param(1, 1);
    for (QPushButton* b : bands->findChildren<QPushButton*>())
        if (b->text() == "80M")
            b->setChecked(true);
    ASSERT_EQ(bands->checkedId(), 1);
    // With the two bands apart the change must be dropped, neither overwriting band 0 nor slipping
    // into band 1.
    emit w(0).findChild<Panorama*>()->notchFilterChanged(1, false, 3600.0, 60.0);
    EXPECT_EQ(store->param(0, 1), std::make_tuple(true, 1850.0, 80.0));
    EXPECT_EQ(store->param(1, 1), band1Before);

    // Window 1 has no band buttons, so no band is checked.
    const auto band0Before = store->param(0, 2);
    emit w(1).findChild<Panorama*>()->notchFilterChanged(2, true, 1900.0, 70.0);
    EXPECT_EQ(store->param(0, 2), band0Before);
    // Empties the shared store again, so the notch written above does not reach another test.
    store->setBandCount(0);
}

// The panels' controls reach their slots of the window, each once.
TEST_F(ReceiverWindowWiringTest, PanelControlsReachTheirSlots)
{
    makeBoth();
    for (uint t : {0u, 1u}) {
        const Access::Panels p = Access::panels(w(t));
        // Sender, signal and slot as strings, the form disconnect() needs to find a single
        // connection by name. The CTCSS level box appears twice because it feeds two slots, and
        // removing one must leave the other.
        const std::tuple<QObject*, const char*, const char*> rows[] = {
            {p.numPad, SIGNAL(changeVFOA(double)), SLOT(setVfoAFromNuPad(double))},
            {p.numPad, SIGNAL(changeVFOB(double)), SLOT(setVfoBFromNuPad(double))},
            {get(w(t), "ButtonRit"), SIGNAL(toggled(bool)), SLOT(setRitEnable(bool))},
            {p.ritOffset, SIGNAL(valueChanged(int)), SLOT(setRitValue(int))},
            {get(w(t), "ButtonXit"), SIGNAL(toggled(bool)), SLOT(setXitEnable(bool))},
            {p.xitOffset, SIGNAL(valueChanged(int)), SLOT(setXitValue(int))},
            {p.ritReset, SIGNAL(clicked()), SLOT(setRitReset())},
            {p.xitReset, SIGNAL(clicked()), SLOT(setXitReset())},
            {p.rxTone, SIGNAL(currentIndexChanged(int)), SLOT(setToneCTCSS(int))},
            {p.txTone, SIGNAL(currentIndexChanged(int)), SLOT(setTxToneCTCSS(int))},
            {p.ctcssMode, SIGNAL(buttonClicked(int)), SLOT(setCTCSS_Mode(int))},
            {p.ctcssLevel, SIGNAL(valueChanged(int)), SLOT(setCTCSS_Level(int))},
            {p.ctcssLevel, SIGNAL(valueChanged(int)), SLOT(changedCtcssLevel(int))},
            {p.rptrShift, SIGNAL(valueChanged(double)), SLOT(updateStateRPTR())},
            {p.burstFrequency, SIGNAL(valueChanged(int)), SLOT(changedBurstToneParam())},
            {p.burstDeviation, SIGNAL(valueChanged(int)), SLOT(changedBurstToneParam())},
            {p.burstTimeout, SIGNAL(valueChanged(int)), SLOT(onBurstToneTimeout(int))},
        };
        for (const auto& [sender, signal, slot] : rows) {
            SCOPED_TRACE(testing::Message() << "window " << t << ": " << signal << " -> " << slot);
            // Taking the row away removes exactly one connection.
            const int before = Connections::of(sender, signal);
            EXPECT_TRUE(QObject::disconnect(sender, signal, &w(t), slot));
            // disconnect() removes all matching connections at once, so a slot connected twice
            // would lower the count by 2 and fail here, while a missing one already fails on the
            // line above.
            EXPECT_EQ(Connections::of(sender, signal), before - 1);
        }
    }
}

// After setCatCmd / setVelkorCmd with another object or null, the previous one reaches nothing.
TEST_F(ReceiverWindowWiringTest, CatAndPanelObjectsReplaced)
{
    makeBoth();
    vtrCommand catA, catB, panelA, panelB;
    // 17 slots, 4 handlers of this window and the volume control's volume.
    const int catPerWindow = 22;
    // Both numbers are totals over all signals of the object. Adding or removing a CAT or panel
    // connection in the window means changing them here too.
    const int panelPerWindow = 45;
    for (uint t : {0u, 1u}) {
        w(t).setCatCmd(&catA);
        w(t).setVelkorCmd(&panelA);
    }
    // Two windows on one object: 44 connections for CAT and 90 for the panel.
    EXPECT_EQ(Connections::total(&catA), 2 * catPerWindow);
    EXPECT_EQ(Connections::total(&panelA), 2 * panelPerWindow);
    EXPECT_EQ(Connections::of(&catA, SIGNAL(sRxVolume(quint32,int,int))), 2);

    // Replacing the object must cut the old connections before or while making the new ones. The
    // totals below show 0 for the old pair and full numbers for the new pair.
    for (uint t : {0u, 1u}) {
        w(t).setCatCmd(&catB);
        w(t).setVelkorCmd(&panelB);
    }
    EXPECT_EQ(Connections::total(&catA), 0);
    EXPECT_EQ(Connections::total(&panelA), 0);
    EXPECT_EQ(Connections::total(&catB), 2 * catPerWindow);
    EXPECT_EQ(Connections::total(&panelB), 2 * panelPerWindow);

    emit catB.sCwSpeed(25);
    for (uint t : {0u, 1u})
        EXPECT_EQ(get<VtrSlider>(w(t), "SliderCwSpeed")->value(), 25);
    // The replaced object sends 12, and the slider has to stay at the 25 that came from its
    // successor.
    emit catA.sCwSpeed(12);
    EXPECT_EQ(get<VtrSlider>(w(0), "SliderCwSpeed")->value(), 25);

    // The break-in delay goes to the first break-in menu's box and from there into the record.
    emit catB.sCwBreakInValue(300);
    for (uint t : {0u, 1u})
        EXPECT_EQ(Access::panels(w(t)).breakInDelay->value(), 300);
    // The delay also reaches the CW record, which the windows share, so it is read once and not
    // per window.
    EXPECT_EQ(CwSync::instance()->cwParam().breakInValue, 300);
    // More than the box accepts: 5000 is limited to 1000. The old object's 200 after it must
    // change nothing.
    emit catB.sCwBreakInValue(5000);
    EXPECT_EQ(Access::panels(w(0)).breakInDelay->value(), 1000);
    emit catA.sCwBreakInValue(200);
    EXPECT_EQ(Access::panels(w(0)).breakInDelay->value(), 1000);
    // Writes a delay of 100 through the box, so that the shared record does not keep the test's
    // 1000.
    Access::panels(w(0)).breakInDelay->setValue(100);

    // The command objects are local and die before the windows do, so the windows are told to let
    // go of them first. Null is accepted and leaves no connection behind.
    for (uint t : {0u, 1u}) {
        w(t).setCatCmd(nullptr);
        w(t).setVelkorCmd(nullptr);
    }
    EXPECT_EQ(Connections::total(&catB), 0);
    EXPECT_EQ(Connections::total(&panelB), 0);
}

TEST_F(ReceiverWindowWiringTest, CatMuteOnlyWithoutTransmitter)
{
    NoTransmitter receiveOnly;
    FakeFunctions withTx;
    struct Row
    {
        // Null stands for a window without a device, which is expected to behave like one with a
        // transmitter: the mute is ignored.
        DeviceFunctionsAbstract* functions;
        quint32 trx;
        int channel;
        bool window0Muted;
    };
    // Only one combination mutes window 0: a device without transmitter, transceiver 0 and channel
    // 0. The rows after it change one of these conditions at a time.
    const Row rows[] = {
        {&receiveOnly, 0, 0, true}, {&receiveOnly, 0, 1, false}, {&receiveOnly, 1, 0, false},
        {&withTx, 0, 0, false},     {nullptr, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.trx << "/" << row.channel << " tx " << (row.functions == &withTx));
        // The device functions are handed over in the constructor, so each row needs new windows.
        makeBoth(row.functions);
        vtrCommand cat;
        w(0).setCatCmd(&cat);
        emit cat.sRxMute(row.trx, row.channel, true);
        EXPECT_EQ(get(w(0), "ButtonMuteRx")->isChecked(), row.window0Muted);
        EXPECT_FALSE(get(w(1), "ButtonMuteRx")->isChecked());
        // Cleared in the shared state, or the windows of the next row could start muted and hide a
        // wrong result.
        rpx()->setRxMute(0, false);
        // The windows go while the local CAT object is still alive, and before makeBoth() builds
        // the next pair, so old and new windows never exist together.
        windows[0].reset();
        windows[1].reset();
    }
}

// A CAT tune of transceiver 0 moves window 0's zoom with VFO A and leaves window 1's alone; a
// frequency that is not a usable number of hertz changes nothing.
TEST_F(ReceiverWindowWiringTest, CatTuneStaysInItsWindow)
{
    makeBoth();
    vtrCommand cat;
    for (uint t : {0u, 1u})
        w(t).setCatCmd(&cat);
    // This option makes the zoom follow VFO A, which gives the test a visible effect to look for.
    display()->chbZoomCenterVFOA->setChecked(true);
    Panorama* p0 = w(0).findChild<Panorama*>();
    Panorama* p1 = w(1).findChild<Panorama*>();
    // Not a number, both infinities and 2 to the power of 53, from where a double can no longer
    // tell every whole number from its neighbour. The zoom is set to 555 before each, so a move
    // would show.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 9007199254740992.0}) {
        p0->jumpZoomPos(555);
        emit cat.sRxVfo(0, 0, bad);
        EXPECT_EQ(p0->zoomPos, 555) << bad;
    }
    p1->jumpZoomPos(1234);
    // Guards the check that follows: if VFO A already stood at 555, an ignored tune would pass as
    // a followed one.
    ASSERT_NE(p0->vfoA.pos, 555);
    emit cat.sRxVfo(0, 0, 7074000.0);
    EXPECT_EQ(p0->zoomPos, p0->vfoA.pos);
    // Window 1 listens to the same CAT object, so only the transceiver number keeps its zoom at
    // 1234.
    EXPECT_EQ(p1->zoomPos, 1234);
}

// The line-out buttons follow the channel of their transceiver; without one they do nothing.
TEST_F(ReceiverWindowWiringTest, LineOutButtonsFollowTheirChannel)
{
    LineOutManager* lineOut = LineOutManager::instance();
    // The test depends on there being one channel: transceiver 0 has it and transceiver 1 has
    // none.
    ASSERT_EQ(lineOut->channelCount(), 1u);
    makeBoth();
    // Both buttons of a window have the same object name, so they are told apart by position, the
    // wave button first and the sound card second. The icon check below confirms that order.
    auto buttons = [](vtrReceiverWindow& window) { return window.findChildren<QPushButton*>("ButtonLineout"); };
    std::shared_ptr<LineOutAbstract> channel = lineOut->channel(0);
    QPushButton* wave = buttons(w(0)).value(0);
    QPushButton* card = buttons(w(0)).value(1);
    EXPECT_EQ(wave->icon().pixmap(24).toImage(), QIcon("://resource/mainWindow/audiowave.png").pixmap(24).toImage());
    wave->click();
    EXPECT_TRUE(channel->isOpenedWave());
    // Closed at the channel and not at the button, so the button can become unchecked only by
    // following the channel.
    channel->closeWave();
    EXPECT_FALSE(wave->isChecked());
    {
        // The sound card is not opened here: only the button's following is shown.
        const QSignalBlocker quiet(card);
        emit channel->openedSC();
        EXPECT_TRUE(card->isChecked());
        emit channel->closedSC();
        EXPECT_FALSE(card->isChecked());
    }
    // Window 0's channel has just gone through opening and closing, and none of it may show in
    // window 1.
    for (QPushButton* b : buttons(w(1)))
        EXPECT_FALSE(b->isChecked());

    // Window 1 has no channel: its buttons reach nothing.
    for (QPushButton* b : buttons(w(1)))
        b->click();
    // The channel of transceiver 0 must not be opened in place of the one window 1 lacks.
    EXPECT_FALSE(channel->isOpenedSC());
    EXPECT_FALSE(channel->isOpenedWave());
}

// A WebSocket client on loopback drives the windows through the RPX server, and a click in a
// window reaches the client.
TEST_F(ReceiverWindowWiringTest, RpxClientDrivesTheWindows)
{
    makeBoth();
    const rpxtest::PatientServer patient;
    RpxManager* server = RpxManager::instance();
    // Port 0 lets the system pick a free one, so parallel runs do not collide. The port really
    // used is asked for afterwards, when the client connects.
    server->onEnable(true, 0);
    ASSERT_TRUE(server->isServerRunning());
    std::unique_ptr<rpxtest::Peer> peer = rpxtest::openPeer(server->serverPort(), 2);

    peer->socket.sendTextMessage("rx_mute:1,true;");
    // The message travels through a socket and the event loop, so the result is polled for up to 5
    // seconds instead of being read at once.
    EXPECT_TRUE(vtr::test::waitFor([this] { return get(w(1), "ButtonMuteRx")->isChecked(); }, 5000));
    EXPECT_FALSE(get(w(0), "ButtonMuteRx")->isChecked());
    peer->socket.sendTextMessage("sql_enable:0,true;");
    EXPECT_TRUE(vtr::test::waitFor([this] { return get(w(0), "ButtonSql")->isChecked(); }, 5000));
    EXPECT_FALSE(get(w(1), "ButtonSql")->isChecked());

    // Remembers how many messages the client already has, so the wait below accepts only one that
    // came after the click.
    const int from = int(peer->texts.size());
    get(w(1), "ButtonSql")->click();
    EXPECT_TRUE(peer->waitText("sql_enable:1,true;", from));

    // The client goes before the server is stopped, and the state its messages changed is put back
    // last.
    peer.reset();
    server->onEnable(false, 0);
    rpx()->setRxMute(1, false);
    rpx()->setSqlEnable(0, false);
    rpx()->setSqlEnable(1, false);
}

} // namespace
