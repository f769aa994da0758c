/*
 * Builds a real receiver window on top of stand-alone command objects, a test radio and the
 * program's shared singletons, then calls its slots by name and checks what they leave behind in
 * widgets, shared state and sent commands. What the window sends through the fixture's command
 * object is passed on to a second one, radio, where signal spies catch it; the manager and the
 * shared state are looked at directly. Time is partly the manual clock, which a test moves on
 * itself, and partly real event-loop waiting. A warning logged while a test runs fails it at the
 * end, even if all its own checks hold.
 */
#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandStack.h"
#include "BandWidget.h"
#include "FiltersWidgets.h"
#include "Scale.h"
#include "CwSync.h"
#include "DriveControl.h"
#include "FreeTx.h"
#include "Manager.h"
#include "ManagerLoader.h"
#include "ManualClock.h"
#include "Modulation.h"
#include "NfmSync.h"
#include "Panorama.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "SmallRadio.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "SyncRelay.h"
#include "Transmitter.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QVariant>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

using Korvane::RpxTrxState;

// The getters return references into the live window, so a test can overwrite a field as well as
// read it, and must copy a table if it wants a picture of it from before a call. Writing
// currentBand this way moves only the index: none of the work of a real band change is done.
struct ReceiverWindowTestAccess
{
    static QVector<float>& panOffsets(vtrReceiverWindow& w) { return w.bandPanOffset; }
    static float& txPanOffset(vtrReceiverWindow& w) { return w.txPanOffset; }
    static QVector<QVector<float>>& modeDrives(vtrReceiverWindow& w) { return w.bandModeDrive; }
    static int& currentBand(vtrReceiverWindow& w) { return w.currentBand; }
    // Only the pointer is stored, so a test that passes a local object must put null back before
    // that object dies; the window itself lives on until TearDown.
    static void setCat(vtrReceiverWindow& w, vtrCommand* cat) { w.catCommand = cat; }
    static QVector<float>& zoomScales(vtrReceiverWindow& w) { return w.bandZoomScale; }
    static BandStack& stack(vtrReceiverWindow& w) { return *w.bandStack; }
};

namespace {

// Global because a Qt message handler is a plain function pointer and has no fixture to write to.
QStringList syncWarnings;

// Collected messages are not printed when they come in. They show up only in the text of the
// failure that TearDown raises.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        syncWarnings << text;
}

// The small radio with a band scope of a chosen width.
class ScopeRadio : public SmallRadio
{
public:
    bool hasBandScope() override { return true; }
    double bandScopeBandwidth() override { return scopeWidth; }
    // Read afresh on each call of bandScopeBandwidth(), so a test can change the width after the
    // window is built.
    double scopeWidth = 80000000.0;
};

using Access = ReceiverWindowTestAccess;

// The window gets raw pointers to the command object, the options, the loader and the radio
// description held here, so it has to be destroyed before them. TearDown does this explicitly, and
// the member order, with the window last, would give the same result.
class ReceiverWindowSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives the fixture, so leftovers from an earlier test would be blamed on this
        // one.
        syncWarnings.clear();
        previous = qInstallMessageHandler(collect);
        // A static of the window class: it is set before build() and stays in force for later
        // tests too.
        vtrReceiverWindow::delays = {5, 10, 5, 5};
        scopedClock = std::make_unique<vtr::test::ScopedClock>(&clock);
        // The shared state is a singleton, so each test sets it up again. Two transceivers make
        // index 1 a valid "other" one, and the upper VFO limit of 160000000 is what the sync test
        // oversteps by one with 160000001.
        rpx()->setTrxCount(2);
        rpx()->setVfoLimits(0, 160000000);
        manager = new Manager;
        manager->setTranceivers(2);
        // Four bands have the ids 0 to 3. The panel test counts on 3 being the last, from which
        // one step up leads to 0.
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        // Joins the two ends: a command sent by the window arrives at radio, which turns it into
        // typed signals such as sRxRit or sRxNR. Spies on radio therefore see what a real receiver
        // of the commands would see.
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
        // A process-wide flag that several tests switch on. It is cleared both here and in
        // TearDown, so no test starts with free transmission left over.
        FreeTx::instance()->genTx = false;
    }
    void TearDown() override
    {
        // The window goes first because it was given the options, and the message handler is put
        // back only after both are gone. Warnings raised in their destructors are therefore still
        // collected and counted below.
        window.reset();
        options.reset();
        scopedClock.reset();
        FreeTx::instance()->genTx = false;
        qInstallMessageHandler(previous);
        EXPECT_TRUE(syncWarnings.isEmpty()) << syncWarnings.join('\n').toStdString();
    }

    static RpxTrxState* rpx() { return RpxManager::instance()->trxState(); }

    // The index given here is the transceiver the window answers to; slots called with another one
    // are meant to leave it alone. Calling this twice in a test would construct the new window
    // while the old one still exists, since the assignment destroys the old one last.
    vtrReceiverWindow& build(uint trx = 0)
    {
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx, nullptr);
        window->reinitGui(&functions);
        // Leaves a gap of 1000 between set-up and the first call of the test. The tests of VFO
        // syncing leave the same gap before a change they expect to be followed.
        clock.advance(1000);
        return *window;
    }
    // Goes through the meta-object, so the slot name and the type names in Q_ARG must match the
    // declaration exactly; a mismatch shows up at run time, not when compiling. The direct
    // connection makes the slot finish before this returns. ASSERT_TRUE leaves only this helper,
    // so the test itself goes on after a failed call.
    template<typename... Args>
    void call(const char* slot, Args... args)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection, args...)) << slot;
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
    // wrong name is reported here first, and the null pointer then goes back to the caller.
    template<typename T = QPushButton>
    T* child(const char* name)
    {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Panorama* panorama() { return window->findChild<Panorama*>(); }
    BandWidget* bands() { return window->findChild<BandWidget*>(); }
    // The object name is shared by more than one combo box, so the AGC list is told apart by its
    // position among the children. value(0) gives null instead of failing when there is none.
    QComboBox* agcBox() { return window->findChildren<QComboBox*>("ComboBoxAgc").value(0); }
    QComboBox* stepBox() { return window->findChildren<QComboBox*>("ComboBoxAgc").value(1); }
    QSpinBox* ctcssLevel() { return child<QSpinBox>("SpinBoxCTCSS_Level"); }
    QSpinBox* ritBox() { return child<QSpinBox>("SpinBoxRitOffset"); }

    QtMessageHandler previous = nullptr;
    vtr::test::ManualClock clock;
    std::unique_ptr<vtr::test::ScopedClock> scopedClock;
    ScopeRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false};
    // The options page gets a command object of its own. Nothing here joins it to radio, so what
    // the page sends does not count in the spies there.
    vtrCommand pageCommand{true, false};
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<vtrReceiverWindow> window;
};

// Everything a slot of the wrong window could disturb, as text.
QStringList snapshot(QWidget* window)
{
    // Entries are compared by position, which works because findChildren walks the tree in a fixed
    // order as long as no widget is added or removed. Widgets without an object name are covered
    // too, as their place in the list identifies them.
    QStringList state;
    for (auto* b : window->findChildren<QAbstractButton*>())
        state << QString("%1 %2 %3").arg(b->objectName()).arg(b->isChecked()).arg(b->isEnabled());
    for (auto* s : window->findChildren<QAbstractSlider*>())
        state << QString("%1 %2").arg(s->objectName()).arg(s->value());
    // The abstract spin box has no value(), so its text is taken; that covers whole-number and
    // decimal boxes alike.
    for (auto* s : window->findChildren<QAbstractSpinBox*>())
        state << QString("%1 %2").arg(s->objectName(), s->text());
    for (auto* c : window->findChildren<QComboBox*>())
        state << QString("%1 %2").arg(c->objectName()).arg(c->currentIndex());
    for (auto* l : window->findChildren<QLabel*>())
        state << QString("%1 %2").arg(l->objectName(), l->text());
    return state;
}

// Instead of listing slots by hand, this walks the window's meta-object and calls the slots whose
// first parameter looks like a transceiver index, passing 1 to a window built for 0. A newly added
// slot is thus checked without a change here, provided its parameter carries one of the known
// names.
TEST_F(ReceiverWindowSyncTest, SlotsForAnotherTransceiverChangeNothing)
{
    build(0);
    // Slots that act in every window, or that hand the index on to a slot that guards itself.
    const QStringList exempt = {"getParams", "onRitOffsetValue", "onXitOffsetValue", "panelKt9Vfo",
                                "setDbmMeter", "setRxDbm", "setPowerMeter", "setSwrMeter", "setMicMeter",
                                "setToneDriver", "setDriver",
                                "changedTxFilter"}; // its id is the transmit VFO
    // These are compared letter by letter with the names in the slot declarations, odd spellings
    // included. Renaming such a parameter to something not in this set silently takes the slot out
    // of the test.
    const QSet<QByteArray> guardNames = {"receiver", "tranceiver", "trx", "transmitter", "transcever", "rx", "id"};
    const QMetaObject* meta = window->metaObject();
    QSignalSpy traffic(&radio, &vtrCommand::sCommand);
    QSignalSpy managerTraffic(manager, &Manager::rfChanged);
    const QStringList before = snapshot(window.get());
    const double vfoBefore = rpx()->vfo(0, 0);
    int called = 0;
    QStringList culprits; // the first slot that disturbed the window
    // Starting at methodOffset() leaves out the slots inherited from QWidget and QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot || m.parameterCount() == 0)
            continue;
        if (!guardNames.contains(m.parameterNames().first()) || exempt.contains(QString(m.name())))
            continue;
        // Default values of every argument, the other window's index first.
        // (QVariant value-initialises plain types; QMetaType::create leaves them undefined.)
        QVector<QVariant> values(m.parameterCount());
        // A parameter type the meta-type system does not know cannot be built by name, so the
        // whole slot is skipped and not counted in called.
        bool known = true;
        for (int p = 0; p < m.parameterCount(); ++p) {
            const int type = m.parameterType(p);
            if (type == QMetaType::UnknownType) {
                known = false;
                break;
            }
            values[p] = QVariant(type, nullptr);
        }
        // The pointers lead into the variants' own storage, so they are taken only after every
        // value has been assigned. Assigning to values again afterwards could leave them dangling.
        QVector<void*> data;
        for (QVariant& value : values)
            data << value.data();
        if (known) {
            const int first = m.parameterType(0);
            if (first == QMetaType::UInt)
                *static_cast<uint*>(data[0]) = 1;
            else if (first == QMetaType::Int)
                *static_cast<int*>(data[0]) = 1;
            // QMetaMethod::invoke takes at most ten arguments. The entries not filled in stay
            // empty, which marks the end of the argument list.
            QGenericArgument args[10];
            for (int p = 0; p < data.size(); ++p)
                args[p] = QGenericArgument(QMetaType::typeName(m.parameterType(p)), data[p]);
            EXPECT_TRUE(m.invoke(window.get(), Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4],
                                 args[5], args[6], args[7], args[8], args[9]))
                << m.methodSignature().constData();
            ++called;
            // Once a culprit is known no further snapshots are taken, so the first slot named is
            // the one that caused the change. Later slots are still called, and their effects show
            // in the final comparison.
            if (culprits.isEmpty() && snapshot(window.get()) != before)
                culprits << m.methodSignature();
        }
    }
    // Without this the test would also pass if the filters above let hardly any slot through.
    EXPECT_GT(called, 100);
    const QStringList after = snapshot(window.get());
    QStringList changed;
    for (int i = 0; i < std::min(after.size(), before.size()); ++i)
        if (after[i] != before[i])
            changed << before[i] + " -> " + after[i];
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(changed.isEmpty()) << culprits.join(' ').toStdString() << '\n' << changed.join('\n').toStdString();
    EXPECT_EQ(traffic.count(), 0);
    EXPECT_EQ(managerTraffic.count(), 0);
    EXPECT_EQ(rpx()->vfo(0, 0), vfoBefore);
}

// Casting a double that does not fit into an int is undefined in C++, so the function has to
// settle these results itself. INT_MIN has two roles here: it is the true result for
// -2147483648.0, and the answer for anything too large, too small, infinite or not a number.
// Inside the range the fraction is dropped towards zero, so -2.9 gives -2 and not -3.
TEST_F(ReceiverWindowSyncTest, TruncationGivesTheMostNegativeIntOutsideTheRange)
{
    struct Case { double in; int out; };
    const Case cases[] = {{2.9, 2}, {-2.9, -2}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
                          {2147483648.0, INT_MIN}, {-2147483649.0, INT_MIN},
                          {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
                          {std::numeric_limits<double>::infinity(), INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(vtrReceiverWindow::truncated(c.in), c.out) << c.in;
}

TEST_F(ReceiverWindowSyncTest, ManagerFollowersCompareFirst)
{
    build(0);
    QSignalSpy traffic(&radio, &vtrCommand::sCommand);
    // The current modulation again: no command, not even the filter.
    const uint mode = uint(manager->mode(0));
    call("setModeFromManager", Q_ARG(uint, 0), Q_ARG(uint, mode));
    EXPECT_EQ(traffic.count(), 0);

    // AGC past the list or negative: the last entry.
    const int last = agcBox()->count() - 1;
    // uint(-1) is how a negative index looks after the conversion, 4294967295. It must be caught
    // as too large before it is used as a list position.
    for (uint index : {99u, uint(-1)}) {
        // Back to the first entry each time, so the second pass has to move the box again instead
        // of finding it already at the end.
        agcBox()->setCurrentIndex(0);
        call("setAgcFromManager", Q_ARG(uint, 0), Q_ARG(uint, index));
        EXPECT_EQ(agcBox()->currentIndex(), last) << index;
    }

    // A third volume channel does nothing; the same RF value sends nothing.
    traffic.clear();
    call("setVolumeFromManager", Q_ARG(uint, 0), Q_ARG(uint, 2), Q_ARG(double, -10.0));
    // The added 0.7 shows that whole numbers are compared after the fraction is dropped: with the
    // slider at 25, an incoming 25.7 counts as 25 and nothing is sent. Rounding would make it 26
    // and send a command.
    call("setRfFromManager", Q_ARG(uint, 0), Q_ARG(double, double(child<VtrSlider>("SliderRf")->value()) + 0.7));
    EXPECT_EQ(traffic.count(), 0);

    // MOX disabled: the manager cannot key it.
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, false));
    call("setTrxFromManager", Q_ARG(uint, 0), Q_ARG(bool, true));
    EXPECT_FALSE(child("ButtonMox")->isChecked());

    // The IQ switch toggles whatever the state says.
    QPushButton* iq = child("ButtonIQ");
    iq->setChecked(true);
    call("setRecIQ_SW_FromManager", Q_ARG(uint, 0), Q_ARG(bool, true));
    EXPECT_FALSE(iq->isChecked());
}

// Covers the limits 10 and 100 and the way back. The corrected value, not the requested one, must
// reach the box, the radio and the shared settings, otherwise the three would disagree: 5 becomes
// 10 and 150 becomes 100 in each place checked.
TEST_F(ReceiverWindowSyncTest, CtcssLevelPublishedClampedAndEndsAfterOneRound)
{
    build(0);
    QSignalSpy radioLevel(&radio, &vtrCommand::sCtcssLevel);
    QSignalSpy shared(NfmSync::instance(), &NfmSync::ctcssLevelChanged);
    call("changedCtcssLevel", Q_ARG(int, 5));
    EXPECT_EQ(ctcssLevel()->value(), 10);
    ASSERT_FALSE(radioLevel.isEmpty());
    EXPECT_EQ(radioLevel.last().at(0).toInt(), 10);
    EXPECT_EQ(NfmSync::instance()->ctcssTxLevel(0), 10);

    call("setCTCSS_Level", Q_ARG(int, 150));
    EXPECT_EQ(radioLevel.last().at(0).toInt(), 100);
    EXPECT_EQ(NfmSync::instance()->ctcssTxLevel(0), 100);

    // A change from the shared settings comes back once and stops.
    shared.clear();
    // The shared settings tell the window, whose box changes and may report back. The circle ends
    // only because a value that is already stored is not announced again, so exactly one signal is
    // expected.
    NfmSync::instance()->setCtcssLevel(0, 40);
    EXPECT_EQ(ctcssLevel()->value(), 40);
    EXPECT_EQ(shared.count(), 1);
}

// While MOX is keyed, a frequency from another program must not move the transmitting VFO. The
// same call is made twice with the same value, so only the state in between can account for the
// different result.
TEST_F(ReceiverWindowSyncTest, SyncSlotsIgnoredWhileTransmitting)
{
    build(0);
    FreeTx::instance()->genTx = true;
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, true));
    const double before = rpx()->vfo(0, 0);
    child("ButtonMox")->setChecked(true);
    call("syncVfoA", Q_ARG(uint, 0), Q_ARG(double, before + 5000));
    EXPECT_EQ(rpx()->vfo(0, 0), before);
    child("ButtonMox")->setChecked(false);
    clock.advance(1000);
    call("syncVfoA", Q_ARG(uint, 0), Q_ARG(double, before + 5000));
    EXPECT_EQ(rpx()->vfo(0, 0), before + 5000);
}

// The rows amount to this rule: transmission is allowed when the radio permits it or free
// transmission is on, and the lock is off. Tune and the burst tone follow that directly, while MOX
// also needs Tune to be released. In the last row Tune and the burst tone stay usable and only MOX
// is held back.
TEST_F(ReceiverWindowSyncTest, TransmitPermissionMatrix)
{
    struct Case { bool mox; bool genTx; bool locked; bool tuneChecked; bool moxOn; bool tuneOn; bool btOn; };
    const Case cases[] = {
        {true, false, false, false, true, true, true},
        {false, true, false, false, true, true, true},
        {false, false, false, false, false, false, false},
        {true, false, true, false, false, false, false},
        {true, false, false, true, false, true, true}, // Tune keyed: MOX waits
    };
    build(0);
    QPushButton* mox = child("ButtonMox");
    QPushButton* tune = child("ButtonTone");
    QPushButton* bt = child("ButtonBurstToneEnable");
    for (const Case& c : cases) {
        call("setTrxLock", Q_ARG(uint, 0), Q_ARG(bool, c.locked));
        FreeTx::instance()->genTx = c.genTx;
        tune->blockSignals(true); // only the button state matters here
        tune->setChecked(c.tuneChecked);
        tune->blockSignals(false);
        // The spies are created after the lock and the Tune button have been set, so the single
        // signal expected below comes from setMoxEnable alone.
        QSignalSpy moxLock(window.get(), &vtrReceiverWindow::moxLockChanged);
        QSignalSpy tunLock(window.get(), &vtrReceiverWindow::tunLockChanged);
        call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, c.mox));
        // The loop variable is a reference into the array, so the distance from its start is the
        // row number, shown when a check fails.
        const int line = int(&c - cases);
        EXPECT_EQ(mox->isEnabled(), c.moxOn) << line;
        EXPECT_EQ(tune->isEnabled(), c.tuneOn) << line;
        EXPECT_EQ(bt->isEnabled(), c.btOn) << line;
        ASSERT_EQ(moxLock.count(), 1);
        EXPECT_EQ(moxLock.last().at(1).toBool(), c.moxOn) << line;
        EXPECT_EQ(tunLock.last().at(1).toBool(), c.tuneOn) << line;
        // The shared state gets the same answer as the MOX button, not the wider permission that
        // Tune follows.
        EXPECT_EQ(rpx()->txEnable(0), c.moxOn) << line;
        tune->blockSignals(true);
        tune->setChecked(false);
        tune->blockSignals(false);
    }
    // Unlocking with Tune keyed enables both.
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, true));
    call("setTrxLock", Q_ARG(uint, 0), Q_ARG(bool, false));
    EXPECT_TRUE(mox->isEnabled());
    EXPECT_TRUE(tune->isEnabled());
    // Disabled MOX whatever the radio allows.
    call("setDisableMox", Q_ARG(bool, true));
    EXPECT_FALSE(mox->isEnabled());
    EXPECT_FALSE(bt->isEnabled());
    EXPECT_FALSE(rpx()->txEnable(0));
}

// The readings are limited before they are shown: SWR to 1 to 11, the microphone level to at most
// 3, and the ADC levels to -120 to 0. An SWR of 15 thus shows as 11 and one of 0.5 as 1.
TEST_F(ReceiverWindowSyncTest, MetersClampTheirReadings)
{
    build(0);
    SMeter* meter = window->findChild<SMeter*>();
    ASSERT_NE(meter, nullptr);
    struct Case { float in; float shown; };
    for (const Case& c : {Case{15.0f, 11.0f}, Case{0.5f, 1.0f}, Case{3.0f, 3.0f}}) {
        call("setSwr", Q_ARG(float, c.in));
        EXPECT_FLOAT_EQ(meter->swr(), c.shown) << c.in;
    }
    call("setMicMeter", Q_ARG(uint, 0), Q_ARG(uint, 0), Q_ARG(double, 10.0));
    EXPECT_FLOAT_EQ(meter->micLevel(), 3.0f);
    call("setAdcMeter", Q_ARG(uint, 0), Q_ARG(uint, 0), Q_ARG(double, 5.0), Q_ARG(double, -130.0));
    EXPECT_FLOAT_EQ(meter->adcLeft(), 0.0f);
    EXPECT_FLOAT_EQ(meter->adcRight(), -120.0f);
    // A reading with 1 as the second index is not taken over, so the left level keeps the 0 from
    // the call before.
    call("setAdcMeter", Q_ARG(uint, 0), Q_ARG(uint, 1), Q_ARG(double, -50.0), Q_ARG(double, -50.0));
    EXPECT_FLOAT_EQ(meter->adcLeft(), 0.0f);
    // The dBm reading reaches the manager for any receiver.
    call("setRxDbm", Q_ARG(uint, 1), Q_ARG(uint, 0), Q_ARG(float, -73.0f));
    EXPECT_DOUBLE_EQ(manager->sensorSMeter(1, 0), -73.0);
}

// Switching RIT off must not lose the operator's offset. The radio is sent 0 in its place, while
// the box keeps 120 for the next time it is switched on.
TEST_F(ReceiverWindowSyncTest, RitOffMeansZeroToTheRadioAndKeepsTheBox)
{
    build(0);
    vtrCommand cat{true, false};
    Access::setCat(*window, &cat);
    ritBox()->setValue(120);
    // Set up after the box has its value, so a command caused by typing the offset is not counted
    // among the two expected.
    QSignalSpy rit(&radio, &vtrCommand::sRxRit);
    QSignalSpy catEnable(&cat, &vtrCommand::sCommand);
    // As the operator switches it: the button's toggle reaches the slot.
    auto* ritButton = window->findChild<QPushButton*>("ButtonRit");
    ASSERT_TRUE(ritButton);
    ritButton->setChecked(true);
    ritButton->setChecked(false);
    ASSERT_EQ(rit.count(), 2);
    EXPECT_EQ(rit.at(0).at(2).toInt(), 120);
    EXPECT_EQ(rit.at(1).at(2).toInt(), 0);
    EXPECT_EQ(ritBox()->value(), 120);
    EXPECT_EQ(catEnable.count(), 2);
    EXPECT_FALSE(manager->rit(0));
    Access::setCat(*window, nullptr);
}

// With a length of 1000 ms, the first tone would end at 1000. It is restarted at about 500, so the
// new one ends at about 1500. The check at about 1200 falls between the two: a timer left over
// from the first tone would already have switched the button off.
TEST_F(ReceiverWindowSyncTest, BurstToneRestartRunsItsFullTime)
{
    build(0);
    FreeTx::instance()->genTx = true;
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, true));
    QPushButton* bt = child("ButtonBurstToneEnable");
    QPushButton* mox = child("ButtonMox");
    QSpinBox* timeout = nullptr;
    // The duration box is recognised by its range, 100 to 3000, so changing those limits in the
    // window means changing them here as well.
    for (auto* box : window->findChildren<QSpinBox*>())
        if (box->minimum() == 100 && box->maximum() == 3000)
            timeout = box;
    ASSERT_NE(timeout, nullptr);
    timeout->setValue(1000);
    bt->setChecked(true);
    EXPECT_TRUE(mox->isChecked());
    QTest::qWait(500);
    bt->setChecked(false);
    bt->setChecked(true); // within the first tone's time: runs its own full second
    QTest::qWait(700);
    EXPECT_TRUE(bt->isChecked());
    EXPECT_TRUE(mox->isChecked());
    // This waits in real time with a generous limit, since a busy machine may deliver the timer
    // late. The manual clock plays no part in it.
    QTRY_VERIFY_WITH_TIMEOUT(!bt->isChecked(), 10000);
    EXPECT_FALSE(mox->isChecked());

    // Remain in TX: the tone ends, MOX stays.
    QCheckBox* remain = nullptr;
    // The check box carries no text of its own, so it is found as the unlabelled one beside the
    // duration box.
    for (auto* box : window->findChildren<QCheckBox*>())
        if (box->text().isEmpty() && box->parent() == timeout->parent())
            remain = box;
    ASSERT_NE(remain, nullptr);
    remain->setChecked(true);
    bt->setChecked(true);
    // Calls the slot for the end of the tone directly instead of waiting out another second.
    call("timeoutBurstTone");
    EXPECT_FALSE(bt->isChecked());
    EXPECT_TRUE(mox->isChecked());
}

TEST_F(ReceiverWindowSyncTest, PanelsWrapAndClamp)
{
    build(0);
    call("changedBand", Q_ARG(int, 3), Q_ARG(bool, false));
    call("panelBandUp", Q_ARG(uint, 0));
    EXPECT_EQ(bands()->checkedId(), 0);
    call("panelBandDown", Q_ARG(uint, 0));
    EXPECT_EQ(bands()->checkedId(), 3);

    call("changedMode", Q_ARG(int, int(AM)));
    call("panelModeDown", Q_ARG(uint, 0));
    EXPECT_EQ(manager->mode(0), int(DRM));

    // Tones 0..41; 42 and -1 change nothing.
    QComboBox* rxTone = window->findChildren<QComboBox*>("CTCSS_ToneId").value(0);
    ASSERT_NE(rxTone, nullptr);
    call("setToneCTCSS", Q_ARG(uint, 0), Q_ARG(int, 41));
    EXPECT_EQ(rxTone->currentIndex(), 41);
    for (int bad : {42, -1}) {
        call("setToneCTCSS", Q_ARG(uint, 0), Q_ARG(int, bad));
        EXPECT_EQ(rxTone->currentIndex(), 41) << bad;
    }

    // CW speed from the panel window: clamped to 1..60.
    for (auto [start, step, expected] : {std::tuple{3, -5, 1}, std::tuple{58, 5, 60}}) {
        SDR::CwParam param;
        param.speed = quint16(start);
        CwSync::instance()->setCwParam(param);
        QSignalSpy cw(CwSync::instance(), &CwSync::cwParamChanged);
        call("setStepsCwChanged", Q_ARG(int, step));
        ASSERT_EQ(cw.count(), 1);
        EXPECT_EQ(cw.last().at(0).value<SDR::CwParam>().speed, expected);
    }
}

// A step of -100 moves both edges inwards by 100: LSB goes from -3000..-300 to -2900..-400, and AM
// from ±3000 to ±2900. The panorama keeps the edges in tenths of a hertz, hence the factor 0.1 in
// the checks.
TEST_F(ReceiverWindowSyncTest, FilterEdgesMoveByThePanel)
{
    build(0);
    struct Case { int mode; double low, high; int step; double newLow, newHigh; };
    const Case cases[] = {{int(LSB), -3000, -300, -100, -2900, -400}, {int(AM), -3000, 3000, -100, -2900, 2900}};
    for (const Case& c : cases) {
        call("changedMode", Q_ARG(int, c.mode));
        panorama()->setSimmetricVaribleFilterA(false); // the test radio's presets are symmetric
        panorama()->setBandFilterAFreq(c.low, c.high, true);
        ASSERT_DOUBLE_EQ(panorama()->vfoA.filterHigh * 0.1, c.high);
        call("panelFilterWidth", Q_ARG(uint, 0), Q_ARG(int, c.step));
        EXPECT_DOUBLE_EQ(panorama()->vfoA.filterLow * 0.1, c.newLow) << c.mode;
        EXPECT_DOUBLE_EQ(panorama()->vfoA.filterHigh * 0.1, c.newHigh) << c.mode;
    }
    // The low edge stops one hertz below the high one.
    panorama()->setBandFilterAFreq(-3000, 3000, true);
    // -3000 + 7000 would be 4000, beyond the high edge at 3000, so the low edge is held at 2999
    // and the filter never turns inside out.
    call("panelFilterLow", Q_ARG(uint, 0), Q_ARG(int, 7000));
    EXPECT_DOUBLE_EQ(panorama()->vfoA.filterLow * 0.1, 2999.0);
}

TEST_F(ReceiverWindowSyncTest, PanStateHeldApartWhileTransmittingAndOutsideTheBands)
{
    build(0);
    FreeTx::instance()->genTx = true;
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, true));
    // A copy, because the accessor returns the live table and a reference would always equal
    // itself.
    const QVector<float> before = Access::panOffsets(*window);
    child("ButtonMox")->setChecked(true);
    call("changedPanoffset", Q_ARG(float, 33.0f));
    EXPECT_EQ(Access::panOffsets(*window), before);
    EXPECT_FLOAT_EQ(Access::txPanOffset(*window), 33.0f);
    child("ButtonMox")->setChecked(false);
    // General coverage lies outside the radio's band list.
    Access::currentBand(*window) = 3;
    call("changedPanoffset", Q_ARG(float, 44.0f));
    EXPECT_EQ(Access::panOffsets(*window), before);
    // The same value is now stored for a band inside the list, which shows that it was the index
    // that held it back before.
    Access::currentBand(*window) = 1;
    call("changedPanoffset", Q_ARG(float, 44.0f));
    EXPECT_FLOAT_EQ(Access::panOffsets(*window)[1], 44.0f);
}

// The zone is the number of whole scope widths below the frequency: 14100000 / 80000000 gives 0,
// and 14100000 / 1000000 gives 14. With a width of 0.5 no zone is reported, but the request to
// tune is still sent, so both signals are counted separately. The index in that last row is not
// used.
TEST_F(ReceiverWindowSyncTest, BandScopeZones)
{
    struct Case { double width; double freq; bool zone; int index; };
    const Case cases[] = {{80000000.0, 14100000.0, true, 0}, {1000000.0, 14100000.0, true, 14}, {0.5, 14100000.0, false, 0}};
    build(0);
    for (const Case& c : cases) {
        functions.scopeWidth = c.width;
        QSignalSpy zone(window.get(), &vtrReceiverWindow::changedZone);
        QSignalSpy qsy(window.get(), &vtrReceiverWindow::changedQsy);
        call("setFrZone", Q_ARG(double, c.freq));
        EXPECT_EQ(qsy.count(), 1) << c.width;
        ASSERT_EQ(zone.count(), c.zone ? 1 : 0) << c.width;
        if (c.zone) {
            EXPECT_EQ(zone.last().at(0).toInt(), c.index) << c.width;
        }
    }
}

// setDrive gets the sender, band, mode and value, and decides in that order: its own message is
// dropped, indexes outside the table are dropped, and the rest goes either into the table or, with
// shared drives, to the slider. The sharing switch is a singleton, so it is turned off again at
// the end.
TEST_F(ReceiverWindowSyncTest, SharedDrivesFollowOthersOnly)
{
    build(0);
    DriveControl::instance()->setSync(false);
    VtrSlider* drive = child<VtrSlider>("SliderDrive");
    drive->setValue(20);
    const int mode = manager->mode(0);
    const int band = bands()->checkedId();
    // Its own emission is ignored.
    call("setDrive", Q_ARG(QObject*, window.get()), Q_ARG(uint, uint(band)), Q_ARG(uint, uint(mode)), Q_ARG(double, 70.0));
    EXPECT_EQ(drive->value(), 20);
    // Another band: only the table.
    QObject other;
    const int otherBand = band == 0 ? 1 : 0;
    call("setDrive", Q_ARG(QObject*, &other), Q_ARG(uint, uint(otherBand)), Q_ARG(uint, uint(mode)), Q_ARG(double, 70.0));
    EXPECT_EQ(drive->value(), 20);
    EXPECT_FLOAT_EQ(Access::modeDrives(*window)[otherBand][mode], 70.0f);
    // Out of the table: stores nothing, no crash.
    call("setDrive", Q_ARG(QObject*, &other), Q_ARG(uint, 99u), Q_ARG(uint, 99u), Q_ARG(double, 70.0));
    // The current band and mode while not shared: the table, not the slider.
    call("setDrive", Q_ARG(QObject*, &other), Q_ARG(uint, uint(band)), Q_ARG(uint, uint(mode)), Q_ARG(double, 60.0));
    EXPECT_EQ(drive->value(), 20);
    EXPECT_FLOAT_EQ(Access::modeDrives(*window)[band][mode], 60.0f);
    // Shared drives: the slider, whatever the band.
    DriveControl::instance()->setSync(true);
    // 55.9 arrives as 55, so the slider takes the value with its fraction cut off and not rounded.
    // The band given is not the current one, which no longer matters when drives are shared.
    call("setDrive", Q_ARG(QObject*, &other), Q_ARG(uint, uint(otherBand)), Q_ARG(uint, uint(mode)), Q_ARG(double, 55.9));
    EXPECT_EQ(drive->value(), 55);
    DriveControl::instance()->setSync(false);
}

// The button has to follow the outside state without sending the command back. Blocking its
// signals would do that but would also silence everyone else connected to it, so the test demands
// that toggled is still emitted while the window's handler stays quiet. The click afterwards shows
// that the handler is connected again.
TEST_F(ReceiverWindowSyncTest, EchoFreeIqSetKeepsOtherListeners)
{
    build(0);
    QPushButton* iq = child("ButtonIQ");
    QSignalSpy toggled(iq, &QPushButton::toggled);
    QSignalSpy writer(&radio, &vtrCommand::sIqWriter);
    call("setIQWrite", Q_ARG(bool, true), Q_ARG(int, 0));
    EXPECT_TRUE(iq->isChecked());
    EXPECT_EQ(toggled.count(), 1); // other listeners still see it
    EXPECT_EQ(writer.count(), 0); // the handler did not run
    iq->click();
    EXPECT_EQ(writer.count(), 1);
}

TEST_F(ReceiverWindowSyncTest, BandAndModeByName)
{
    build(0);
    call("setCurrentBand", Q_ARG(uint, 0), Q_ARG(QString, "20M"));
    EXPECT_EQ(bands()->checkedId(), 2);
    // This radio has no such band, so the name finds no button and the choice made before stays.
    call("setCurrentBand", Q_ARG(uint, 0), Q_ARG(QString, "6M"));
    EXPECT_EQ(bands()->checkedId(), 2);
}

// setParams waits inside itself while events go on being handled, so other calls, or even the
// destruction of the window, can happen before it continues. After the wait it must therefore
// check that the window still exists and that no newer call has come in, before it touches
// anything.
TEST_F(ReceiverWindowSyncTest, SetParamsSurvivesACloseAndYieldsToANewerCall)
{
    vtrReceiverWindow::paramsWaitMs = 30;
    build(0);
    // A newer call during the wait: its mode holds.
    QTimer::singleShot(5, window.get(), [this] {
        call("setParams", Q_ARG(uint, 0), Q_ARG(double, 14100000.0), Q_ARG(uint, uint(CW)));
    });
    call("setParams", Q_ARG(uint, 0), Q_ARG(double, 14050000.0), Q_ARG(uint, uint(AM)));
    // Twice the wait, so a late change by either call would have happened before the mode is read.
    QTest::qWait(60);
    EXPECT_EQ(manager->mode(0), int(CW));
    // A close during the wait.
    QTimer::singleShot(5, [this] { window.reset(); });
    QMetaObject::invokeMethod(window.get(), "setParams", Qt::DirectConnection, Q_ARG(uint, 0),
                              Q_ARG(double, 14060000.0), Q_ARG(uint, uint(USB)));
    EXPECT_EQ(window, nullptr);
    vtrReceiverWindow::paramsWaitMs = 70;
}

} // namespace

namespace {

TEST_F(ReceiverWindowSyncTest, HoverLabelsAndLock)
{
    build(0);
    child<VtrSlider>("SliderRf")->setValue(25);
    call("enterRf");
    EXPECT_EQ(child<QLabel>("LabelRf")->text(), "25dB");
    child<VtrSlider>("SliderDrive")->setValue(40);
    call("enterDrive");
    EXPECT_EQ(child<QLabel>("LabelDrive")->text(), "40%");
    // The spelling is the slot's real name. It is looked up as text, so correcting it only here
    // would make the call fail at run time.
    call("leaeveDrive");
    EXPECT_EQ(child<QLabel>("LabelDrive")->text(), "Drive:");

    child("ButtonLockAll")->setChecked(true);
    EXPECT_FALSE(child("ButtonVfoAToVfoB")->isEnabled());
    EXPECT_FALSE(bands()->isEnabled());
    EXPECT_TRUE(manager->lock(0));
    child("ButtonLockAll")->setChecked(false);
    EXPECT_TRUE(child("ButtonVfoAToVfoB")->isEnabled());
}

// A change from outside sets the button, and a button change is normally reported to the manager
// as well. Exactly one report is allowed, so the slot and the button's handler must not both send
// one.
TEST_F(ReceiverWindowSyncTest, DseFromOutsideSetsTheButtonOnceAndReports)
{
    build(0);
    QPushButton* dse = child("ButtonDspDse");
    QSignalSpy reported(manager, &Manager::dseChanged);
    call("changedDse", Q_ARG(bool, true));
    EXPECT_TRUE(dse->isChecked());
    ASSERT_EQ(reported.count(), 1);
    EXPECT_TRUE(reported.last().at(1).toBool());
}

} // namespace

namespace {

// One command of each family through the connections the window makes itself.
TEST_F(ReceiverWindowSyncTest, OnePathPerFamilyThroughTheRealConnections)
{
    build(0);
    // Each pair works in one direction only: the peer plays the outside program or panel, and its
    // partner is the object the window listens to.
    vtrCommand cat{true, false}, catPeer{true, false}, panel{true, false}, panelPeer{true, false};
    QObject::connect(&catPeer, &vtrCommand::sCommand, &cat, &vtrCommand::setCommand);
    QObject::connect(&panelPeer, &vtrCommand::sCommand, &panel, &vtrCommand::setCommand);
    // Unlike the accessor, which only swaps the pointer, this makes the window's own connections,
    // and those are what is being tested here.
    window->setCatCmd(&cat);
    window->setVelkorCmd(&panel);

    // CAT: NB1 on for this transceiver, and one for the other changes nothing here.
    catPeer.rxNB1(1, true);
    EXPECT_FALSE(child("ButtonDspNb1")->isChecked());
    catPeer.rxNB1(0, true);
    EXPECT_TRUE(child("ButtonDspNb1")->isChecked());

    // Panel: band up from the first band.
    const int band = bands()->checkedId();
    panelPeer.panelBandUp(0);
    EXPECT_EQ(bands()->checkedId(), band + 1);

    // Manager: NR switched elsewhere sets the button, which sends the command once.
    QSignalSpy nr(&radio, &vtrCommand::sRxNR);
    // The value goes from the manager to the button and from there to the radio. A second command
    // would mean that the window had also sent one on its own besides the button's handler.
    manager->setNr(0, true);
    EXPECT_TRUE(child("ButtonDspNr")->isChecked());
    EXPECT_EQ(nr.count(), 1);

    // Instance sync: another program's RIT switch.
    emit SyncControl::instance()->changedRitEnable(0, true);
    EXPECT_TRUE(child("ButtonRit")->isChecked());

    // The four command objects are locals and die at the end of the test, before TearDown destroys
    // the window.
    window->setCatCmd(nullptr);
    window->setVelkorCmd(nullptr);
}

} // namespace

// Uses the window of the second transceiver, which is why the index in setRxEnable is 1. Each step
// arranges the combo box so that the expected antenna differs from the one selected, or, where
// nothing may happen, from the one handed back.
TEST_F(ReceiverWindowSyncTest, RxAntennaKeyRestoresTheGivenOrTheBandsAntenna)
{
    build(1);
    AntSwitcher* switcher = AntSwitcher::instance();
    QComboBox* rxHf = switcher->rxHfCombo;
    ASSERT_TRUE(rxHf);
    if (rxHf->count() < 2) // the main window builds the switcher's lists
        rxHf->addItems({"A1", "A2", "A3"});
    // At least 1, as the list holds two or more entries here, so it can be told apart from the
    // starting entry 0.
    const int last = rxHf->count() - 1;
    manager->setRxAntCount(uint(rxHf->count()));
    AntSaver::instance()->setBandCount(16);
    rxHf->setCurrentIndex(0);
    manager->setRxAntSw(0);

    // A receiver switched off in the shared state keeps its antenna.
    rpx()->setRxEnable(1, false);
    call("onRestoreHfAnt", Q_ARG(int, last));
    EXPECT_EQ(rxHf->currentIndex(), 0);
    EXPECT_EQ(manager->rxAntSw(), 0u);
    rpx()->setRxEnable(1, true);

    // Not kept per band: the antenna the key hands back.
    switcher->savePerBandBox->setChecked(false);
    call("onRestoreHfAnt", Q_ARG(int, last));
    EXPECT_EQ(rxHf->currentIndex(), last);
    EXPECT_EQ(manager->rxAntSw(), uint(last));

    // Kept per band: the band's own antenna, whatever the key hands back.
    switcher->savePerBandBox->setChecked(true);
    AntSaver::instance()->setRxAnt(uint(bands()->checkedId()), 0);
    // Moves the box away from the band's antenna first, so that a return to 0 can only come from
    // the slot.
    rxHf->setCurrentIndex(last);
    call("onRestoreHfAnt", Q_ARG(int, last));
    EXPECT_EQ(rxHf->currentIndex(), 0);
    EXPECT_EQ(manager->rxAntSw(), 0u);
    switcher->savePerBandBox->setChecked(false);
}

TEST_F(ReceiverWindowSyncTest, CompressorFollowsTheManager)
{
    build(0);
    auto* transmitter = window->findChild<Transmitter*>();
    ASSERT_TRUE(transmitter);
    // On, off and on again, so a slot that only ever switched one way, or worked just once, would
    // be noticed.
    for (bool state : {true, false, true}) {
        call("setCompManager", Q_ARG(bool, state));
        EXPECT_EQ(transmitter->ui.chbCompressorEnable->isChecked(), state);
    }
}

// Up multiplies the zoom by 1.5 and down divides by it, within 1 to 32: 2 becomes 3 and 3 becomes
// 2 again, 30 would become 45 and stops at 32, and 1.2 would become 0.8 and stops at 1. The result
// is stored for the current band, so the band index must be valid.
TEST_F(ReceiverWindowSyncTest, PanelZoomStepsByHalfAndStaysInRange)
{
    build(0);
    Panorama* pan = panorama();
    ASSERT_GE(Access::currentBand(*window), 0);
    struct Case { float from; const char* slot; float to; };
    const Case cases[] = {{30.0f, "panelZoomUp", 32.0f}, {2.0f, "panelZoomUp", 3.0f},
                          {3.0f, "panelZoomDown", 2.0f}, {1.2f, "panelZoomDown", 1.0f}};
    for (const Case& c : cases) {
        pan->placeZoomScale(c.from);
        call(c.slot, Q_ARG(uint, 0));
        EXPECT_FLOAT_EQ(Access::zoomScales(*window)[Access::currentBand(*window)], c.to) << c.slot << ' ' << c.from;
        EXPECT_TRUE(pan->zoomScaleGlideForced());
    }

    // Outside the band list only the panorama is told.
    const QVector<float> table = Access::zoomScales(*window);
    // Far past the end of the table. The comparison also shows that the table has not grown to
    // make room for it.
    Access::currentBand(*window) = 1000;
    pan->placeZoomScale(4.0f);
    call("panelZoomUp", Q_ARG(uint, 0));
    EXPECT_EQ(Access::zoomScales(*window), table);
}

// Play and record shut each other out, and the same key that starts one stops it. The steps run as
// one sequence, each relying on the button states left by the step before.
TEST_F(ReceiverWindowSyncTest, PanelVoiceKeysNeedPowerAndTheOtherButtonReleased)
{
    build(0);
    QPushButton power;
    power.setCheckable(true);
    manager->powerButton = &power;
    QPushButton* play = child("ButtonVoicePlay");
    QPushButton* rec = child("ButtonVoiceRec");
    QSignalSpy plays(manager, &DeviceManagerAbstract::voicePlay);
    QSignalSpy recs(manager, &DeviceManagerAbstract::voiceRec);

    // Power off: nothing.
    call("panelVoicePlay", Q_ARG(uint, 0));
    call("panelVoiceRecord", Q_ARG(uint, 0));
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(rec->isChecked());
    EXPECT_EQ(plays.count() + recs.count(), 0);

    power.setChecked(true);
    call("panelVoiceRecord", Q_ARG(uint, 0));
    EXPECT_TRUE(rec->isChecked());
    ASSERT_EQ(recs.count(), 1);
    call("panelVoicePlay", Q_ARG(uint, 0)); // recording: no play
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(plays.count(), 0);
    call("panelVoiceRecord", Q_ARG(uint, 0));
    EXPECT_FALSE(rec->isChecked());

    call("panelVoicePlay", Q_ARG(uint, 0));
    EXPECT_TRUE(play->isChecked());
    ASSERT_EQ(plays.count(), 1);
    EXPECT_TRUE(plays.last().at(1).toBool());
    call("panelVoiceRecord", Q_ARG(uint, 0)); // playing: no recording
    EXPECT_FALSE(rec->isChecked());
    call("panelVoicePlay", Q_ARG(uint, 0));
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(plays.last().at(1).toBool());

    // Transmitted play waits for a MOX button that can be used.
    call("setMoxEnable", Q_ARG(uint, 0), Q_ARG(bool, false));
    call("panelMoxVoicePlay", Q_ARG(uint, 0));
    EXPECT_FALSE(play->isChecked());

    // Without a power button the keys work.
    manager->powerButton = nullptr;
    call("panelVoicePlay", Q_ARG(uint, 0));
    EXPECT_TRUE(play->isChecked());
}

TEST_F(ReceiverWindowSyncTest, KnobTunesTheChosenVfoAndStereoIsShownOnce)
{
    build(0);
    Scale* a = child<Scale>("ScaleVFOA");
    Scale* b = child<Scale>("ScaleVFOB");
    // Gives the second VFO a frequency well above zero, so the step of -250 has room to go down.
    b->setFreq(7000000.0);
    const qint64 fromA = a->frequency();
    const qint64 fromB = b->frequency();
    call("panelKt9Vfo", Q_ARG(uint, 0), Q_ARG(uint, 0), Q_ARG(int, 100));
    EXPECT_EQ(a->frequency(), fromA + 100);
    call("panelKt9Vfo", Q_ARG(uint, 0), Q_ARG(uint, 1), Q_ARG(int, -250));
    EXPECT_EQ(b->frequency(), fromB - 250);
    EXPECT_EQ(a->frequency(), fromA + 100);

    Panorama* pan = panorama();
    call("setWfmStereo", Q_ARG(uint, 0), Q_ARG(bool, true));
    EXPECT_TRUE(pan->wfmStereoShown());
    // Cleared by hand, as the flag would otherwise still be set from the change just before and
    // say nothing about the next call.
    pan->needsRepaint = false;
    call("onWfmStereo", Q_ARG(uint, 0), Q_ARG(bool, true)); // no change, no repaint
    EXPECT_FALSE(pan->needsRepaint);
    call("onWfmStereo", Q_ARG(uint, 0), Q_ARG(bool, false));
    EXPECT_FALSE(pan->wfmStereoShown());
    EXPECT_TRUE(pan->needsRepaint);
}

TEST_F(ReceiverWindowSyncTest, FixedCentreLocksTuningAndResetsTheZoom)
{
    build(0);
    Panorama* pan = panorama();
    // Zoom and position are moved away from their resting values first, so the reset to 1 and 0
    // can be seen.
    pan->placeZoomScale(8.0f);
    pan->placeZoomPos(20000);
    call("setFixedDdsFreq", Q_ARG(bool, true), Q_ARG(double, 7100000.0));
    EXPECT_DOUBLE_EQ(pan->centerFreq(), 7100000.0);
    EXPECT_FLOAT_EQ(pan->zoomScaleValue(), 1.0f);
    EXPECT_EQ(pan->zoomPos, 0);
    for (const char* name : {"ButtonLockAll", "ButtonVfoAToVfoB", "ButtonVfoAFromVfoB", "ButtonVfoAReplaceVfoB"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    call("setFixedDdsFreq", Q_ARG(bool, false), Q_ARG(double, 7100000.0));
    for (const char* name : {"ButtonLockAll", "ButtonVfoAToVfoB", "ButtonVfoAFromVfoB", "ButtonVfoAReplaceVfoB"})
        EXPECT_TRUE(child(name)->isEnabled()) << name;
}

// The stack entry is written only if the band shown by the window is also the one selected in the
// stack; otherwise one band's view would end up in another band's entry.
TEST_F(ReceiverWindowSyncTest, BandStackTakesThePanoramaOnlyOnItsCurrentBand)
{
    build(0);
    Panorama* pan = panorama();
    BandStack& stack = Access::stack(*window);
    const int band = bands()->checkedId();
    ASSERT_GE(band, 0);
    stack.selectBand(band);
    BandStackItem* item = stack.item(band);
    ASSERT_NE(item, nullptr);
    pan->setCenterFreq(7050000.0, false);
    // The panorama counts the position in tenths, the stack entry in whole units, so 12340 is
    // stored as 1234.
    pan->placeZoomPos(12340);
    pan->placeZoomScale(4.0f);
    call("updateBandStack");
    const BandStackParam& entry = item->entries()[item->current()];
    EXPECT_DOUBLE_EQ(entry.centerFreq, 7050000.0);
    EXPECT_DOUBLE_EQ(entry.zoomPos, 1234.0);
    EXPECT_DOUBLE_EQ(entry.zoomScale, 4.0);

    // Another band current in the stack: nothing is written.
    const int other = band == 0 ? 1 : 0;
    stack.selectBand(other);
    // A value that neither entry holds: the first has 4 and the other still has 1, so a stray
    // write to either would show.
    pan->placeZoomScale(2.0f);
    call("updateBandStack");
    EXPECT_DOUBLE_EQ(item->entries()[item->current()].zoomScale, 4.0);
    EXPECT_DOUBLE_EQ(stack.item(other)->entries()[stack.item(other)->current()].zoomScale, 1.0);
}

// proffileChanged does two jobs: a name not yet known stores the present state, and a known one
// recalls it. addPofile stores without looking for the name, which is how a second "dx" comes
// about. Recalling searches from the front, so the later entry stays hidden behind the first.
TEST_F(ReceiverWindowSyncTest, QuickProfilesStoreAndRecallByFirstName)
{
    build(0);
    Panorama* pan = panorama();
    QPushButton* nr = child("ButtonDspNr");
    pan->spect = false;
    pan->setCenterFreq(7050000.0, false);
    pan->placeZoomScale(4.0f);
    pan->placeZoomPos(pan->sampleRate / 4);
    pan->placeLevelOffset(120.0f);
    agcBox()->setCurrentIndex(1);
    nr->setChecked(true);
    call("proffileChanged", Q_ARG(QString, "dx"));

    // A later state under the same name is a second entry; the first one wins.
    pan->setCenterFreq(14200000.0, false);
    pan->placeZoomScale(2.0f);
    pan->placeLevelOffset(90.0f);
    agcBox()->setCurrentIndex(2);
    nr->setChecked(false);
    call("addPofile", Q_ARG(QString, "dx"));

    // Recalled at twice the span: the zoom stays at the same fraction of the display.
    pan->sampleRate *= 2;
    call("proffileChanged", Q_ARG(QString, "dx"));
    EXPECT_DOUBLE_EQ(pan->centerFreq(), 7050000.0);
    EXPECT_FLOAT_EQ(pan->zoomScaleValue(), 4.0f);
    EXPECT_EQ(pan->zoomPos, pan->sampleRate / 4);
    EXPECT_FLOAT_EQ(pan->levelOffsetValue(), 120.0f);
    EXPECT_EQ(agcBox()->currentIndex(), 1);
    EXPECT_TRUE(nr->isChecked());

    // An unknown name changes nothing.
    pan->placeZoomScale(3.0f);
    // Differs from the stored name only in its capitals, so names are compared exactly.
    call("changeProfile", Q_ARG(QString, "DX"));
    EXPECT_FLOAT_EQ(pan->zoomScaleValue(), 3.0f);
}

// With spect on, VFO A counts as sitting at the centre, so an offset of 0 is stored whatever was
// last reported. With it off, the reported 30000 tenths of a hertz are stored.
TEST_F(ReceiverWindowSyncTest, QuickProfileWithVfoAHeldAtTheCentreStoresNoOffset)
{
    build(0);
    Panorama* pan = panorama();
    pan->setCenterFreq(7050000.0, false);
    pan->vfoA.reportedPos = 30000; // VFO A 3 kHz above the centre, as the panorama last reported
    pan->spect = true;
    call("addPofile", Q_ARG(QString, "centre"));
    pan->spect = false;
    call("addPofile", Q_ARG(QString, "offset"));

    // Moves the VFO to a third place, so neither recall can succeed just by leaving it where it
    // was.
    pan->setFilterAFreq(5000.0, false);
    call("changeProfile", Q_ARG(QString, "centre"));
    EXPECT_EQ(pan->vfoA.pos, 0);
    EXPECT_DOUBLE_EQ(pan->centerFreq(), 7050000.0);
    call("changeProfile", Q_ARG(QString, "offset"));
    EXPECT_EQ(pan->vfoA.pos, 30000);
}

// Another program's VFOs pass the sync server whatever they are: those outside this radio's range
// leave the window's VFOs alone, one inside is followed.
TEST_F(ReceiverWindowSyncTest, SyncedVfosOutsideTheRadiosRangeAreRefused)
{
    build(0);
    vtr::test::SyncRelay relay;
    ASSERT_TRUE(relay.start());
    SyncControl* sync = SyncControl::instance();
    sync->setReceivers(2);
    SyncOptions* page = sync->options();
    ASSERT_GE(page->receiverBoxes().size(), 1);
    page->receiverBoxes().at(0)->setChecked(true);
    page->leAddr->setText(QStringLiteral("127.0.0.1"));
    page->sbPort->setValue(relay.port());
    page->pbStart->setChecked(true);
    // Waits until the window's own state has reached the relay. Only then is the link known to be
    // up, and a record sent the other way can be expected to arrive.
    ASSERT_TRUE(relay.waitFor([&] { return !relay.records(1).isEmpty(); }));
    // Every state that arrives carries a mode, whatever becomes of its VFOs.
    QSignalSpy arrived(sync, SIGNAL(changedModulation(uint, int)));

    const double a = rpx()->vfo(0, 0), b = rpx()->vfo(0, 1);
    // The values fail in different ways: 1e19 is finite but too large for a 64-bit integer, -5 is
    // below the lower limit of 0, and 160000001 is just one above the upper one. The range must
    // therefore be checked while the value is still a double.
    for (const double hz : {1e300, -1e300, 1e19, -5.0, 160000001.0, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(hz);
        // Done before each record, as also before the accepted one below, so a refusal cannot be
        // put down to timing.
        clock.advance(1000);
        // Emptied before sending, so the wait ends with this record and not with an earlier one.
        arrived.clear();
        ASSERT_TRUE(relay.inject(1, vtr::test::bytesOf(vtr::test::stateRecord(0, hz, hz))));
        ASSERT_TRUE(relay.waitFor([&] { return !arrived.isEmpty(); }, 10000));
        EXPECT_EQ(rpx()->vfo(0, 0), a);
        EXPECT_EQ(rpx()->vfo(0, 1), b);
    }
    clock.advance(1000);
    arrived.clear();
    // A valid frequency over the same link must be followed. Without this the test would also pass
    // if synced VFOs were ignored altogether.
    ASSERT_TRUE(relay.inject(1, vtr::test::bytesOf(vtr::test::stateRecord(0, a + 5000.0, b))));
    ASSERT_TRUE(relay.waitFor([&] { return !arrived.isEmpty(); }, 10000));
    EXPECT_EQ(rpx()->vfo(0, 0), a + 5000.0);
    // The sync page belongs to a singleton that outlives the test, whereas the relay is local, so
    // syncing is stopped before the relay goes away.
    page->pbStart->setChecked(false);
}
