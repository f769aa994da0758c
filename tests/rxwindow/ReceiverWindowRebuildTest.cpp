/*
 * Checks how a receiver window behaves after its controls are rebuilt for a radio. The fixture
 * wires a command object to a second one that stands for the radio, so a test acts on the window
 * through named slots, widgets or panorama signals, then reads the result from the widgets, the
 * manager, the RPX state and the radio-side signals. A test that needs another kind of radio
 * alters the device description first and builds afterwards, since the rebuild is what reads it.
 * Several collaborators are singletons that outlive a test, so tests that change them set them up
 * first or put them back at the end. Qt warnings are gathered from set-up to tear-down and fail
 * the test.
 */
#include "AmateurRegion.h"
#include "AntSaver.h"
#include "AntSwitcher.h"
#include "BandStack.h"
#include "BandStackItem.h"
#include "BandStackParam.h"
#include "BandWidget.h"
#include "SmallRadio.h"
#include "ConfigDirectory.h"
#include "DriveControl.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "ExtMeter.h"
#include "FiltersWidgets.h"
#include "FunctionsMarlet2DX.h"
#include "Manager.h"
#include "ManualClock.h"
#include "ManagerLoader.h"
#include "Modulation.h"
#include "NumPad.h"
#include "Panorama.h"
#include "RadioNotchFilterControl.h"
#include "RadioNotchFilterWidget.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "SMeter.h"
#include "Scale.h"
#include "VtrSlider.h"
#include "vtrCommand.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"
#include "vtrVolumeControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

// The window's private parts these tests drive or read.
struct ReceiverWindowTestAccess
{
    static void enableBandStack(vtrReceiverWindow& w) { w.bandStackEnabled = true; }
    // Qt's value() gives a default-constructed 0 for a band with no entry, so an expected 0 proves
    // something only where a non-zero value was stored before.
    static qint64 zoomPos(const vtrReceiverWindow& w, int band) { return w.bandZoomPos.value(band); }
    static float zoomScale(const vtrReceiverWindow& w, int band) { return w.bandZoomScale.value(band); }
    static RadioNotchFilterWidget* notches(const vtrReceiverWindow& w) { return w.radioNotchFilterWidget; }
    static NumPad* keypad(const vtrReceiverWindow& w) { return w.numPad; }
    static SMeter* meter(const vtrReceiverWindow& w) { return w.smeter; }
    static BandStack* stack(const vtrReceiverWindow& w) { return w.bandStack.get(); }
    // Break-in menu: the boxes a receive-only radio disables, then Pitch and Type B.
    static QList<QWidget*> breakInBoxes(const vtrReceiverWindow& w)
    {
        // The order of this list carries no meaning for the test, which expects one enabled state
        // for the whole group. Pitch and Type B are kept out because they must stay enabled
        // without a transmitter.
        const auto& b = w.breakInMenuBoxes;
        return {b.speed, b.breakInValue, b.pttDelay, b.dot, b.dash, b.pause, b.ramp, b.iambic, b.revPaddle};
    }
    static QList<QWidget*> breakInBoxesKept(const vtrReceiverWindow& w)
    {
        return {w.breakInMenuBoxes.pitch, w.breakInMenuBoxes.typeB};
    }
};

namespace {

using Access = ReceiverWindowTestAccess;

// Every manual notch of every band off, shown so in the window's panel.
void clearNotches()
{
    RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    // The control is a singleton, so notches set by an earlier test are still there. The band
    // count is fixed at 4 to match the manager's before the loops clear the switch and the
    // parameters of each band.
    notches->setBandCount(4);
    for (size_t band = 0; band < notches->bandCount(); ++band) {
        notches->setEnableFilters(band, false);
        for (size_t id = 0; id < notches->filterCount(); ++id)
            notches->setParam(band, id, false, 0, 0);
    }
}

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// carry the fixture with it. SetUp empties the list, so one test does not inherit another's
// messages.
QStringList rebuildWarnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Debug and info messages are ignored; warnings and more serious types are kept and make
    // TearDown fail. A rebuild that makes Qt complain, for example about a connection it cannot
    // resolve, is caught this way even if the test body passes.
    if (type != QtDebugMsg && type != QtInfoMsg)
        rebuildWarnings << text;
}

class ReceiverWindowRebuildTest : public ::testing::Test
{
protected:
    // The message handler goes in before the objects are created, so warnings from their
    // construction count too. No window is made here: tests can still change the device
    // description before they call build().
    void SetUp() override
    {
        rebuildWarnings.clear();
        previous = qInstallMessageHandler(collect);
        // The delays are static members shared by all windows, so they are set before one is
        // built. Tests that wait on a timer wait in multiples of these values, and small numbers
        // keep the run short.
        vtrReceiverWindow::delays = {5, 10, 5, 5};
        // The RPX state ignores VFO sets within its hold-off after a publication; the clock moves
        // only when a test says so.
        scopedClock = std::make_unique<vtr::test::ScopedClock>(&clock);
        // Two transceivers are declared here and again in the manager, because some tests build
        // the window for index 1. The upper VFO limit of 160 MHz leaves room for the 70 MHz steps
        // further down.
        RpxManager::instance()->trxState()->setTrxCount(2);
        RpxManager::instance()->trxState()->setVfoLimits(0, 160000000);
        manager = new Manager;
        manager->setTranceivers(2);
        // Four bands are the three amateur bands at indexes 0 to 2 plus general coverage at index
        // 3, which comes last.
        manager->setBands(4);
        loader.setManager(manager);
        options = std::make_unique<vtrOptions>(&pageCommand, false);
        // Commands flow one way, from the window to the radio's end. The second object turns each
        // forwarded command back into typed signals such as sRxMode, and those are what the tests
        // spy on; nothing is sent back to the window.
        QObject::connect(&command, &vtrCommand::sCommand, &radio, &vtrCommand::setCommand);
    }
    // The window goes first because it was given raw pointers to the options, the loader and the
    // command object. The handler is put back only after these objects are gone, so warnings
    // raised during their destruction are also counted.
    void TearDown() override
    {
        window.reset();
        options.reset();
        scopedClock.reset();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(rebuildWarnings.isEmpty()) << rebuildWarnings.join('\n').toStdString();
    }

    // Builds a fresh window for the given transceiver and rebuilds it from the current device
    // description. Calling it again replaces the previous window, so references and child pointers
    // taken earlier are dead. Manager and singleton state carries over into the new window.
    vtrReceiverWindow& build(uint trx = 0)
    {
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx, nullptr);
        window->reinitGui(&functions);
        clock.advance(1000); // past the RPX hold-off of what the rebuild published
        return *window;
    }
    // Runs a slot by name, synchronously, so its effects can be checked on the next line. The
    // argument types given with Q_ARG must match the slot's signature or the lookup fails. ASSERT
    // returns from this helper only, so the calling test goes on after a failure.
    template<typename... Args>
    void call(const char* slot, Args... args)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection, args...)) << slot;
    }
    // Finds a named widget anywhere below the window. ASSERT cannot be used in a function that
    // returns a value, so a missing widget is recorded as a failure and null is returned; callers
    // that use the result directly depend on the widget being there.
    template<typename T = QPushButton>
    T* child(const char* name)
    {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Panorama* panorama() { return window->findChild<Panorama*>(); }
    BandWidget* bands() { return window->findChild<BandWidget*>(); }

    QtMessageHandler previous = nullptr;
    // Declared before the scoped clock that points to it. Members are destroyed in reverse order,
    // so the clock outlives its user even if TearDown has not run.
    vtr::test::ManualClock clock;
    std::unique_ptr<vtr::test::ScopedClock> scopedClock;
    SmallRadio functions;
    vtrCommand command{true, false};
    vtrCommand radio{true, false}; // the radio's end of the window's command pair
    // A separate command object for the options page: its traffic is not connected to the radio's
    // end, so it cannot add to the counts taken there.
    vtrCommand pageCommand{true, false};
    // The same object the loader hands to the window. Tests read the stored state through this
    // pointer and sometimes write to it directly.
    Manager* manager = nullptr;
    ManagerLoader loader;
    std::unique_ptr<vtrOptions> options;
    std::unique_ptr<vtrReceiverWindow> window;
};

// Pins the state right after a rebuild, before any user action: band 0 is checked and the panorama
// sits in the middle of it, (1800000 + 2000000) / 2 = 1900000 Hz.
TEST_F(ReceiverWindowRebuildTest, RebuildSelectsTheFirstBandWithItsDefaults)
{
    build();
    EXPECT_EQ(bands()->checkedId(), 0);
    EXPECT_DOUBLE_EQ(panorama()->centerFreq(), (1800000 + 2000000) / 2);
    EXPECT_EQ(manager->band(0), 0);
    EXPECT_EQ(child<QComboBox>("ComboBoxAgc")->count() >= 6, true);
    // Two microphones: the button and three sliders.
    EXPECT_TRUE(child("ButtonMic")->isVisibleTo(window.get()));
    // With two microphones the sliders are numbered 0 to 2, one more than there are microphones,
    // so micSlider2 must exist and micSlider3 must not. With a single microphone there is just
    // micSlider0.
    EXPECT_NE(window->findChild<VtrSlider*>("micSlider2"), nullptr);
    EXPECT_EQ(window->findChild<VtrSlider*>("micSlider3"), nullptr);
    // The fixture does not call show(), so isVisible() would be no use here. isVisibleTo(window)
    // tells whether the widget would appear if the window were shown, which depends on the
    // explicit hide and show calls below the window.
    EXPECT_TRUE(child("ButtonVox")->isVisibleTo(window.get()));
}

TEST_F(ReceiverWindowRebuildTest, GeneralCoverageBandIsAmAtOnePointFiveMegahertz)
{
    build();
    QSignalSpy modes(&radio, &vtrCommand::sRxMode);
    // Index 3 is one past the three amateur bands. It has no band edges to take a middle from, so
    // the centre is the fixed 1.5 MHz and the mode is AM.
    call("changedBand", Q_ARG(int, 3), Q_ARG(bool, false));
    EXPECT_DOUBLE_EQ(panorama()->centerFreq(), 1500000);
    ASSERT_FALSE(modes.isEmpty());
    // The spies are read by argument position: the mode is argument 2 of sRxMode, the switch is
    // argument 1 of sRxNB1, and the filter edges are arguments 2 and 3 of sRxFilter.
    EXPECT_EQ(modes.last().at(2).toUInt(), uint(AM));
    EXPECT_EQ(manager->band(0), 3);
}

// A general-coverage receiver with no amateur band: the window keeps its one band and tunes.
TEST_F(ReceiverWindowRebuildTest, DeviceWithoutAmateurBandsHasOneGeneralCoverageBand)
{
    // With the amateur list empty, general coverage moves from index 3 to index 0 and is the sole
    // valid index.
    functions.bands.clear();
    build();
    EXPECT_EQ(manager->band(0), 0);
    QSignalSpy modes(&radio, &vtrCommand::sRxMode);
    call("changedBand", Q_ARG(int, 0), Q_ARG(bool, true));
    EXPECT_EQ(manager->band(0), 0);
    EXPECT_FALSE(modes.isEmpty());
    // Index 1 would fit the manager's four bands but not the window's table of one, so the
    // window's own table must decide.
    call("changedBand", Q_ARG(int, 1), Q_ARG(bool, true));
    EXPECT_EQ(manager->band(0), 0);
}

TEST_F(ReceiverWindowRebuildTest, BandOutsideTheTableChangesNothing)
{
    build();
    // Starts from band 2, not 0, so that a wrong fallback to the first band would show up as a
    // change.
    call("changedBand", Q_ARG(int, 2), Q_ARG(bool, false));
    QSignalSpy modes(&radio, &vtrCommand::sRxMode);
    // One index below the table and one above it. The spy was created after the change to band 2,
    // so it must stay empty through both calls.
    for (int bad : {-1, 5}) {
        call("changedBand", Q_ARG(int, bad), Q_ARG(bool, false));
        EXPECT_TRUE(modes.isEmpty()) << bad;
        EXPECT_EQ(manager->band(0), 2) << bad;
        EXPECT_EQ(bands()->checkedId(), 2) << bad;
    }
}

// Band memory is tested by a round trip: NB1 and CW are set on band 0, band 2 starts with NB1 off,
// and the return to band 0 must restore both in the button, in the manager and at the radio.
TEST_F(ReceiverWindowRebuildTest, BandChangeRestoresModeAndNoiseBlankers)
{
    build();
    call("changedNb1", Q_ARG(bool, true));
    call("changedMode", Q_ARG(int, int(CW)));
    call("changedBand", Q_ARG(int, 2), Q_ARG(bool, false));
    EXPECT_FALSE(child("ButtonDspNb1")->isChecked());
    // Created after leaving band 0, so what it records comes from the way back and not from the
    // first time NB1 was switched on.
    QSignalSpy nb1(&radio, &vtrCommand::sRxNB1);
    QSignalSpy modes(&radio, &vtrCommand::sRxMode);
    call("changedBand", Q_ARG(int, 0), Q_ARG(bool, false));
    EXPECT_TRUE(child("ButtonDspNb1")->isChecked());
    EXPECT_TRUE(manager->nb1(0));
    ASSERT_FALSE(nb1.isEmpty());
    EXPECT_TRUE(nb1.last().at(1).toBool());
    ASSERT_FALSE(modes.isEmpty());
    EXPECT_EQ(modes.last().at(2).toUInt(), uint(CW));
}

TEST_F(ReceiverWindowRebuildTest, SecondRebuildSendsOneFilterPerClick)
{
    build();
    // The rebuild must not leave a second connection on the filter buttons. If it did, the single
    // click below would send two filter commands and the count of 1 would fail.
    window->reinitGui(&functions);
    QSignalSpy filters(&radio, &vtrCommand::sRxFilter);
    QAbstractButton* preset = window->findChild<QAbstractButton*>("ReceiverWindowButtonFilter3");
    ASSERT_NE(preset, nullptr);
    preset->click();
    ASSERT_EQ(filters.size(), 1);
    EXPECT_DOUBLE_EQ(filters[0].at(2).toDouble(), -2000);
    EXPECT_DOUBLE_EQ(filters[0].at(3).toDouble(), 2000);
}

TEST_F(ReceiverWindowRebuildTest, NullDeviceLeavesTheControlsAlone)
{
    build();
    call("changedNb1", Q_ARG(bool, true));
    // A null device must return early without tearing down what the last rebuild made: connections
    // stay and stored values stay. NB1 was switched on before, so unchecking the button is a real
    // toggle and gives exactly one command.
    window->reinitGui(nullptr);
    QSignalSpy nb1(&radio, &vtrCommand::sRxNB1);
    child("ButtonDspNb1")->setChecked(false);
    EXPECT_EQ(nb1.size(), 1); // the button still reaches its slot
    call("changedBand", Q_ARG(int, 1), Q_ARG(bool, false)); // no device: no band change
    EXPECT_EQ(manager->band(0), 0);
}

TEST_F(ReceiverWindowRebuildTest, DraggedEdgesSelectUserAndAreKeptPerBandAndMode)
{
    build();
    call("changedMode", Q_ARG(int, int(USB)));
    // Stands for the user dragging the filter edges in the panorama. Button 9 is the user filter,
    // and it must become checked although nobody clicked it.
    emit panorama()->changedBandFilterA(100.0, 2700.0);
    EXPECT_TRUE(manager->userFilter(0));
    QAbstractButton* user = window->findChild<QAbstractButton*>("ReceiverWindowButtonFilter9");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->isChecked());

    QSignalSpy filters(&radio, &vtrCommand::sRxFilter);
    // Leaves the user filter for preset 1 and comes back. The first command carries the preset's
    // low edge of -1000, the second the dragged 100 and 2700, which shows that choosing a preset
    // does not overwrite the user edges.
    call("changedFilter2", Q_ARG(int, 1), Q_ARG(bool, true));
    EXPECT_FALSE(manager->userFilter(0));
    call("changedFilter2", Q_ARG(int, 9), Q_ARG(bool, true));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_DOUBLE_EQ(filters[0].at(2).toDouble(), -1000);
    EXPECT_DOUBLE_EQ(filters[1].at(2).toDouble(), 100);
    EXPECT_DOUBLE_EQ(filters[1].at(3).toDouble(), 2700);

    // Another band in the same mode has its own edges: preset 0 of the mode.
    call("changedBand", Q_ARG(int, 1), Q_ARG(bool, false));
    call("changedMode", Q_ARG(int, int(USB)));
    // Drops what the band and mode changes sent, so that the one remaining entry is the user
    // filter of band 1. Its low edge is -500 and not the 100 dragged on band 0, so the memory is
    // keyed by band as well as by mode.
    filters.clear();
    call("changedFilter2", Q_ARG(int, 9), Q_ARG(bool, true));
    ASSERT_EQ(filters.size(), 1);
    EXPECT_DOUBLE_EQ(filters[0].at(2).toDouble(), -500);
}

TEST_F(ReceiverWindowRebuildTest, TuningAcrossABandEdgeSwitchesBand)
{
    build();
    call("changedMode", Q_ARG(int, int(CW)));
    // 14.1 MHz lies outside band 0 and inside band 2. The band buttons, the VFO-A scale and the
    // RPX state must all follow from this one panorama signal.
    emit panorama()->changedVfoA(14100000.0);
    EXPECT_EQ(bands()->checkedId(), 2);
    EXPECT_EQ(child<Scale>("ScaleVFOA")->frequency(), 14100000);
    EXPECT_EQ(RpxManager::instance()->trxState()->vfo(0, 0), 14100000.0);
}

TEST_F(ReceiverWindowRebuildTest, VhfFlagStartsAboveSixtyMegahertz)
{
    build();
    ExtMeter* meter = window->findChild<ExtMeter*>();
    ASSERT_NE(meter, nullptr);
    // The limit itself does not count as VHF: 60000000 Hz gives false and 1 Hz more gives true.
    // The last step goes back to 7 MHz to show that the flag is cleared again and does not stick.
    const std::pair<double, bool> cases[] = {{60000000.0, false}, {60000001.0, true}, {7000000.0, false}};
    for (const auto& [hz, vhf] : cases) {
        emit panorama()->changedVfoA(hz);
        EXPECT_EQ(meter->vhf(), vhf) << hz;
        EXPECT_EQ(AntSaver::instance()->isVhf(), vhf) << hz;
    }
}

TEST_F(ReceiverWindowRebuildTest, ReplaceVfoExchangesBothFrequencies)
{
    build();
    child<Scale>("ScaleVFOA")->setFreq(7050000);
    child<Scale>("ScaleVFOB")->setFreq(3600000);
    // Both old values are needed for the exchange. Copying A to B first and then B to A would
    // leave 7050000 in both, and the first check would fail.
    call("replaceVfo");
    EXPECT_EQ(RpxManager::instance()->trxState()->vfo(0, 0), 3600000.0);
    EXPECT_EQ(RpxManager::instance()->trxState()->vfo(0, 1), 7050000.0);
}

TEST_F(ReceiverWindowRebuildTest, SplitFollowsTheTransmitVfo)
{
    build();
    QSignalSpy split(&radio, &vtrCommand::sRxSplit);
    // Transmitting on VFO B, index 1, means split; returning to VFO A, index 0, ends it. Each call
    // must send one command, hence the count of 2 below.
    call("changedTxFilter", Q_ARG(int, 1));
    EXPECT_TRUE(manager->split(0));
    call("changedTxFilter", Q_ARG(int, 0));
    EXPECT_FALSE(manager->split(0));
    ASSERT_EQ(split.size(), 2);
    EXPECT_TRUE(split[0].at(1).toBool());
    // The sub-receiver is switched by a click and not by a slot call, so the button's own
    // connection is covered too.
    QSignalSpy subRx(window.get(), &vtrReceiverWindow::subRxEnabledChanged);
    child("ButtonRx2")->click();
    EXPECT_TRUE(manager->subRx(0));
    EXPECT_EQ(subRx.size(), 1);
}

// A call from outside sets the button once, stores, sends and reports.
TEST_F(ReceiverWindowRebuildTest, DspSwitchesFromOutside)
{
    struct Case
    {
        const char* slot;
        const char* button;
        // A pointer to the manager's getter lets one loop check four switches. It is called with
        // transceiver 0 below.
        bool (Manager::*get)(uint);
    };
    const Case cases[] = {
        {"changedNb1", "ButtonDspNb1", &Manager::nb1},
        {"changedNb2", "ButtonDspNb2", &Manager::nb2},
        {"changedAnf", "ButtonDspAnf", &Manager::anf},
        {"changedNr", "ButtonDspNr", &Manager::nr},
    };
    build();
    for (const Case& c : cases) {
        // Spies on the raw outgoing signal, so any extra command counts and not just the one that
        // belongs to this switch.
        QSignalSpy sent(&command, &vtrCommand::sCommand);
        call(c.slot, Q_ARG(bool, true));
        EXPECT_TRUE(child(c.button)->isChecked()) << c.slot;
        EXPECT_TRUE((manager->*c.get)(0)) << c.slot;
        EXPECT_EQ(sent.size(), 1) << c.slot; // the button did not run the slot a second time
    }
}

TEST_F(ReceiverWindowRebuildTest, AnfIsKeptPerMode)
{
    // Starts in USB with ANF on, passes through CW where it must be off, and returns. Both modes
    // are on the same band, so only the mode can explain the difference.
    build();
    call("changedMode", Q_ARG(int, int(USB)));
    call("changedAnf", Q_ARG(bool, true));
    call("changedMode", Q_ARG(int, int(CW)));
    EXPECT_FALSE(child("ButtonDspAnf")->isChecked());
    call("changedMode", Q_ARG(int, int(USB)));
    EXPECT_TRUE(child("ButtonDspAnf")->isChecked());
}

TEST_F(ReceiverWindowRebuildTest, StepIndexIsBoundByTheComboBox)
{
    build();
    // Two combo boxes carry the same object name, so the step box is taken as the second match.
    // value(1) gives null if there is no second one, which the next line catches.
    QComboBox* steps = window->findChildren<QComboBox*>("ComboBoxAgc").value(1);
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->count(), 20);
    // With 20 entries the valid indexes are 0 to 19. The last valid one is accepted and 20 is
    // refused, leaving the selection at 19 instead of clearing it.
    call("changedVfoStep", Q_ARG(int, 19));
    EXPECT_EQ(steps->currentIndex(), 19);
    call("changedVfoStep", Q_ARG(int, 20));
    EXPECT_EQ(steps->currentIndex(), 19);
}

TEST_F(ReceiverWindowRebuildTest, ToneDriveEqualToTheManagersSendsButDoesNotAnnounce)
{
    build();
    manager->blockSignals(true); // the window would follow it at once
    manager->setToneDrive(0, 0.25);
    manager->blockSignals(false);
    QSignalSpy tone(&radio, &vtrCommand::sTxToneDrive);
    // The slider works in percent, so 25 equals the 0.25 already in the manager. The radio must
    // still get its command even though the stored value does not change. Moving on to 40 then
    // stores 0.40.
    child<VtrSlider>("SliderToneDrive")->setValue(25);
    EXPECT_EQ(tone.size(), 1);
    EXPECT_DOUBLE_EQ(manager->toneDrive(0), 0.25);
    child<VtrSlider>("SliderToneDrive")->setValue(40);
    EXPECT_DOUBLE_EQ(manager->toneDrive(0), 0.40);
}

TEST_F(ReceiverWindowRebuildTest, MixerPresetBalancesByTransceiver)
{
    for (uint trx : {0u, 1u}) {
        build(trx);
        // The same preset gives opposite balance on the two windows, 40 for transceiver 0 and -40
        // for transceiver 1, so both indexes are run.
        call("onMixerMode", Q_ARG(MixerControl::MixerMode, MixerControl::MixerMode(3)));
        auto* volume = window->findChild<VtrSlider*>("SliderMixerBalanceA");
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->value(), trx == 1 ? -40 : 40) << trx;
    }
}

// Transmit controls, FM buttons, RF and stereo by mode, radio kind and display size; with a
// transmitter the IQ/mixer/EQ group sits in the slider row after the record button.
TEST_F(ReceiverWindowRebuildTest, ToolStripByMode)
{
    struct Case
    {
        int transmitters;
        bool remote;
        bool large;
        Modulation mode;
        bool fm, rf, stereo, txControls;
        int height;
    };
    // Each row gives the radio, the display and the mode, then the expected widgets and strip
    // height. NFM with a transmitter is 48 high, or 70 on the large display; without one it drops
    // to 26 and loses its FM buttons. A remote radio without a transmitter still gets the transmit
    // controls in USB, but not in WFM. Mode 11 is unknown.
    const Case cases[] = {
        {1, false, false, NFM, true, false, false, true, 48},  {1, false, true, NFM, true, false, false, true, 70},
        {0, false, false, NFM, false, false, false, false, 26}, {1, false, false, USB, false, true, false, true, 48},
        {1, false, false, WFM, false, false, true, false, 26}, {0, true, false, WFM, false, false, false, false, 26},
        {0, true, false, USB, false, true, false, true, 48},   {1, false, false, DRM, false, true, false, false, 26},
        {1, false, true, DRM, false, true, false, false, 36},  {0, false, false, CW, false, true, false, false, 26},
        {1, false, false, Modulation(11), false, true, false, true, 26},
    };
    for (const Case& c : cases) {
        // The device description is changed before build() because the rebuild reads it. The
        // display size is set after it, and the strip picks it up in the onControlsVisible call
        // that follows.
        functions.transmitters = c.transmitters;
        functions.remote = c.remote;
        build();
        options->panoramaOptions->ui->chbDisplay4K->setChecked(c.large);
        if (int(c.mode) == 11) // an unknown mode sets only the height: start from USB's strip
            call("onControlsVisible", Q_ARG(Modulation, USB));
        call("onControlsVisible", Q_ARG(Modulation, c.mode));
        const std::string what = std::to_string(int(c.mode)) + " tx " + std::to_string(c.transmitters) +
                                 (c.remote ? " remote" : "") + (c.large ? " 4K" : "");
        EXPECT_EQ(child("ButtonRPTREnable")->isVisibleTo(window.get()), c.fm) << what;
        EXPECT_EQ(child("ButtonCTCSSEnable")->isVisibleTo(window.get()), c.fm) << what;
        EXPECT_EQ(child("ButtonBurstToneMenu")->isVisibleTo(window.get()), c.fm) << what;
        EXPECT_EQ(child<VtrSlider>("SliderRf")->isVisibleTo(window.get()), c.rf) << what;
        EXPECT_EQ(window->findChild<QWidget*>("WidgetManageTools")->height(), c.height) << what;
        EXPECT_EQ(child<VtrSlider>("SliderDrive")->isVisibleTo(window.get()), c.txControls) << what;
        QPushButton* stereo = nullptr;
        // The stereo button is found by its text. If several matched, the last would win; if none
        // does, the assertion below stops the test before the pointer is used.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == "Stereo")
                stereo = b;
        ASSERT_NE(stereo, nullptr);
        EXPECT_EQ(stereo->isVisibleTo(window.get()), c.stereo) << what;
        if (c.transmitters > 0 && (c.mode == USB || c.mode == NFM)) {
            auto* row = window->findChild<QHBoxLayout*>("LayoutManageToolsSliders");
            ASSERT_NE(row, nullptr);
            // Positions are checked relative to the record button, so widgets placed before it do
            // not matter. If it sits at 4, IQ must be at 5, EQ at 7 and the RF slider at 10.
            const int rec = row->indexOf(child("ButtonVoiceRec"));
            EXPECT_EQ(row->indexOf(child("ButtonIQ")), rec + 1) << what;
            EXPECT_EQ(row->indexOf(child("ButtonEq")), rec + 3) << what;
            EXPECT_EQ(row->indexOf(child<VtrSlider>("SliderRf")), rec + 6) << what;
        }
    }
}

TEST_F(ReceiverWindowRebuildTest, GlobalBandButtonsFollowTheTuningRanges)
{
    build();
    // The device description has no separate ranges at this point, so there is nothing to choose
    // between: the group is empty and its container hidden. The second build below has three
    // ranges.
    EXPECT_TRUE(window->findChild<QButtonGroup*>("ReceiverWindowGroupGlobalBand")->buttons().isEmpty());
    EXPECT_FALSE(window->findChild<QWidget*>("ReceiverWindowWidgetGlobalBand")->isVisibleTo(window.get()));

    functions.ranges = {{0, 30000000, "HF"}, {30000000, 80000000, "VHF"}, {80000000, 160000000, "UHF"}};
    build();
    for (const char* group : {"ReceiverWindowGroupGlobalBand", "ReceiverWindowGroupGlobalBandVfoB"}) {
        // The button id is the index of the range, so id 2 is the third range, UHF, and id 0 is
        // checked after the rebuild.
        auto* buttons = window->findChild<QButtonGroup*>(group);
        ASSERT_EQ(buttons->buttons().size(), 3) << group;
        EXPECT_EQ(buttons->checkedId(), 0) << group;
        EXPECT_EQ(buttons->button(2)->text(), "UHF") << group;
    }
    EXPECT_TRUE(window->findChild<QWidget*>("ReceiverWindowWidgetGlobalBandVfoB")->isVisibleTo(window.get()));
    // Three bands give no VFO-B memory: choosing a VFO-B range keeps the scale where it is.
    Scale* vfoB = child<Scale>("ScaleVFOB");
    vfoB->setFreq(3600000);
    // The choice itself must still register: the button for range 1 becomes checked while the
    // frequency stays at 3600000.
    call("changedGlobalBandB", Q_ARG(int, 1));
    EXPECT_EQ(vfoB->frequency(), 3600000);
    EXPECT_EQ(window->findChild<QButtonGroup*>("ReceiverWindowGroupGlobalBandVfoB")->checkedId(), 1);
}

TEST_F(ReceiverWindowRebuildTest, LoneReceiverMuteDrivesTheMainMute)
{
    // One receiver and no transmitter: the receiver's mute button is hidden but still works, and
    // toggling it sets the main mute in the manager.
    functions.receivers = 1;
    functions.transmitters = 0;
    build();
    QPushButton* mute = child("ButtonMuteRx");
    EXPECT_FALSE(mute->isVisibleTo(window.get()));
    EXPECT_FALSE(child("ButtonMox")->isVisibleTo(window.get()));
    mute->setChecked(true);
    EXPECT_TRUE(manager->mainMute());
    // A second rebuild does not connect it twice: one toggle, one change.
    window->reinitGui(&functions);
    QSignalSpy changes(manager, &DeviceManagerAbstract::mainMuteChanged);
    mute->setChecked(false);
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ReceiverWindowRebuildTest, OneMicrophoneGetsOneWideSliderAndNoButton)
{
    functions.mics = {{0, "Mic 1"}};
    build();
    auto* slider = window->findChild<VtrSlider*>("micSlider0");
    ASSERT_NE(slider, nullptr);
    // The lone slider runs from -10 to 70.
    EXPECT_EQ(slider->minimum(), -10);
    EXPECT_EQ(slider->maximum(), 70);
    EXPECT_EQ(window->findChild<VtrSlider*>("micSlider1"), nullptr);
    EXPECT_FALSE(child("ButtonMic")->isVisibleTo(window.get()));
}

TEST_F(ReceiverWindowRebuildTest, AntennaRefillKeepsAValidChoiceSilently)
{
    build();
    // value(0) gives null on an empty result, and the assertion after the two look-ups guards
    // against that.
    QComboBox* rx = window->findChildren<QComboBox*>("CbRxAntWindow").value(0);
    QComboBox* tx = window->findChildren<QComboBox*>("CbTxAntWindow").value(0);
    ASSERT_TRUE(rx && tx);
    rx->setCurrentIndex(2);
    tx->setCurrentIndex(1);
    // Both spies are created after the choices above, so what they count can only come from the
    // rebuild. The refill must restore the selection without emitting, or a mere rebuild would
    // look like the user choosing an antenna.
    QSignalSpy rxChanges(rx, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy txChanges(tx, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // The transmit list shrinks to one entry, so the old transmit index 1 no longer exists and
    // falls back to 0. The receive list is unchanged and keeps index 2.
    functions.txHf = QStringList{QStringLiteral("B1")};
    window->reinitGui(&functions);
    EXPECT_EQ(rx->currentIndex(), 2);
    EXPECT_EQ(tx->currentIndex(), 0);
    EXPECT_EQ(rxChanges.size() + txChanges.size(), 0);
    EXPECT_TRUE(rx->isVisibleTo(window.get()));
}

TEST_F(ReceiverWindowRebuildTest, OnlyTheSelectedMicrophonesSliderSends)
{
    build();
    // Selects microphone 0 for transceiver 0. Moving slider 1 must then send nothing, while slider
    // 0 sends its value, stores it and updates the button text.
    call("setMicId", Q_ARG(uint, 0), Q_ARG(uint, 0));
    QSignalSpy mic(&radio, &vtrCommand::sTxMicGain);
    window->findChild<VtrSlider*>("micSlider1")->setValue(12);
    EXPECT_TRUE(mic.isEmpty());
    window->findChild<VtrSlider*>("micSlider0")->setValue(20);
    ASSERT_EQ(mic.size(), 1);
    EXPECT_EQ(mic[0].at(1).toInt(), 20);
    EXPECT_DOUBLE_EQ(manager->micGain(0), 20);
    EXPECT_EQ(child("ButtonMic")->text(), "20dB");
}

TEST_F(ReceiverWindowRebuildTest, ModeChangeSendsOnceAndAnnouncesIt)
{
    build();
    QSignalSpy modes(&radio, &vtrCommand::sRxMode);
    QSignalSpy warning(window.get(), &vtrReceiverWindow::cwWarningChanged);
    call("changedMode", Q_ARG(int, int(CW)));
    EXPECT_EQ(modes.size(), 1);
    EXPECT_EQ(warning.size(), 1);
    EXPECT_EQ(RpxManager::instance()->trxState()->modulation(0), "cw");
    EXPECT_EQ(manager->mode(0), int(CW));
    // 11 is not a known mode. The count stays at 1 from the change to CW, so nothing was sent for
    // it.
    call("changedMode", Q_ARG(int, 11));
    EXPECT_EQ(modes.size(), 1);
}

TEST_F(ReceiverWindowRebuildTest, AutomaticSplitOffSparesTheRepeater)
{
    build();
    options->panoramaOptions->ui->chbSplitAutoDisable->setChecked(true);
    struct Case
    {
        Modulation mode;
        bool repeater;
        bool splitAfter;
    };
    for (const Case& c : {Case{NFM, true, true}, Case{USB, false, false}}) {
        // Sets the mode on both bands, because a band change restores the mode stored for the
        // target band. It ends on band 0, so the later change to band 1 is a real one and arrives
        // in the same mode.
        for (int band : {1, 0}) {
            call("changedBand", Q_ARG(int, band), Q_ARG(bool, false));
            call("changedMode", Q_ARG(int, int(c.mode)));
        }
        // Lets a split-off timer started by the band changes above run out, so it cannot switch
        // off the split that is set next.
        QTest::qWait(4 * vtrReceiverWindow::delays.splitOff);
        child("ButtonRPTREnable")->setChecked(c.repeater);
        manager->setSplit(0, true);
        call("changedBand", Q_ARG(int, 1), Q_ARG(bool, false));
        // The split goes off after its delay; a kept split is checked after ten of them.
        if (c.splitAfter)
            QTest::qWait(10 * vtrReceiverWindow::delays.splitOff);
        // Polls for up to 200 times 10 ms, about 2 s, so a slow machine does not fail the test and
        // a fast one does not wait. The kept split already has the expected value, which is why it
        // needs the fixed wait before this.
        for (int k = 0; k < 200 && manager->split(0) != c.splitAfter; ++k)
            QTest::qWait(10);
        EXPECT_EQ(manager->split(0), c.splitAfter) << c.mode;
    }
}

TEST_F(ReceiverWindowRebuildTest, SharedDriveIgnoresOtherTransmitters)
{
    build();
    // With drive shared, a report for transmitter 1 must not move this window's slider, while one
    // for transmitter 0 must. The switch lives in a singleton and is turned off again at the end
    // for later tests.
    DriveControl::instance()->setSync(true);
    VtrSlider* drive = child<VtrSlider>("SliderDrive");
    const int before = drive->value();
    call("setDriver", Q_ARG(uint, 1), Q_ARG(uint, 70));
    EXPECT_EQ(drive->value(), before);
    call("setDriver", Q_ARG(uint, 0), Q_ARG(uint, 70));
    EXPECT_EQ(drive->value(), 70);
    EXPECT_DOUBLE_EQ(manager->drive(0), 0.70);
    DriveControl::instance()->setSync(false);
}

} // namespace

TEST_F(ReceiverWindowRebuildTest, ReceiveOnlyRadioDropsTheTransmitPartsOfMenusAndLimits)
{
    functions.ranges = {{100000, 30000000, "HF"}, {30000000, 60000000, "6M"}, {60000000, 160000000, "VHF"}};
    functions.transmitters = 0;
    build();
    // Keypad from the first range's lower edge to the last one's upper; notches within the first.
    EXPECT_EQ(Access::keypad(*window)->minimum(), 100000.0);
    // The keypad spans the whole list, 100 kHz to 160 MHz, while the notch boxes stop at the 30
    // MHz end of the first range. Using the same limits for both would fail one of these checks.
    EXPECT_EQ(Access::keypad(*window)->maximum(), 160000000.0);
    EXPECT_EQ(Access::notches(*window)->frequencyBox(0)->minimum(), 100000);
    EXPECT_EQ(Access::notches(*window)->frequencyBox(7)->maximum(), 30000000);

    // Runs without a transmitter first and with one second, on the same window, to show that the
    // rebuild also enables again what it disabled before.
    for (const int transmitters : {0, 1}) {
        functions.transmitters = transmitters;
        window->reinitGui(&functions);
        const bool tx = transmitters != 0;
        EXPECT_EQ(Access::meter(*window)->txMenuAction()->isVisible(), tx) << transmitters;
        for (QWidget* box : Access::breakInBoxes(*window))
            EXPECT_EQ(box->isEnabled(), tx) << transmitters << " " << box->metaObject()->className();
        for (QWidget* box : Access::breakInBoxesKept(*window))
            EXPECT_TRUE(box->isEnabled()) << transmitters;
    }
}

TEST_F(ReceiverWindowRebuildTest, NotchPanelShowsTheNotchesOfTheBand)
{
    clearNotches();
    RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    // Puts one notch, number 2, on band 1 and leaves band 0 empty, so the two bands can be told
    // apart in the panel.
    notches->setParam(1, 2, true, 3600000, 300);
    notches->setEnableFilters(1, true);
    build();
    RadioNotchFilterWidget* panel = Access::notches(*window);
    // Created after the build, so the first signal counted is the one for band 1, whose notches
    // are switched on. Going back to band 0 must give a second signal with the switch off.
    QSignalSpy group(panel, &RadioNotchFilterWidget::enableFiltersChanged);

    call("changedBand", Q_ARG(int, 1), Q_ARG(bool, false));
    EXPECT_EQ(panel->band, 1u);
    EXPECT_TRUE(panel->checkBox(2)->isChecked());
    EXPECT_EQ(panel->frequencyBox(2)->value(), 3600000);
    EXPECT_EQ(panel->widthBox(2)->value(), 300);
    ASSERT_EQ(group.size(), 1);
    EXPECT_TRUE(group.last().at(0).toBool());

    call("changedBand", Q_ARG(int, 0), Q_ARG(bool, false));
    EXPECT_EQ(panel->band, 0u);
    EXPECT_FALSE(panel->checkBox(2)->isChecked());
    ASSERT_EQ(group.size(), 2);
    EXPECT_FALSE(group.last().at(0).toBool());
    // Showing band 0 wrote nothing into band 1.
    EXPECT_EQ(notches->param(1, 2), std::make_tuple(true, 3600000.0, 300.0));
    EXPECT_TRUE(notches->enableFilters(1));
}

// A notch goes where the passband of the mode lies, from the user edges of band and mode.
TEST_F(ReceiverWindowRebuildTest, NotchAddPlacesTheNotchByMode)
{
    // Edges chosen so that the rules give different results: the middle of the passband is (200 +
    // 2800) / 2 = 1500 Hz, twice the upper edge is 5600 Hz and half of it is 1400 Hz.
    constexpr double low = 200, high = 2800;
    struct Case
    {
        Modulation mode;
        double offset; // from VFO A; NaN: no notch
    };
    // NaN marks a mode that must place no notch. It does not compare equal even to itself, so the
    // loop has to test for it with isnan.
    const double none = std::nan("");
    const Case cases[] = {
        {USB, (low + high) / 2}, {LSB, (low + high) / 2}, {DIGU, (low + high) / 2}, {CW, 2 * high},
        {WFM, high / 2},         {DRM, high / 2},         {AM, high / 2},           {DSB, high / 2},
        {NFM, none},
    };
    clearNotches();
    build();
    RadioNotchFilterControl* notches = RadioNotchFilterControl::instance();
    for (const Case& c : cases) {
        clearNotches();
        call("changedMode", Q_ARG(int, int(c.mode)));
        // Comes after the mode change because user edges are stored per band and mode; set
        // earlier, they would belong to the previous mode.
        call("changedBandFilter", Q_ARG(double, low), Q_ARG(double, high));
        call("onNotchFilterAdd");
        const double vfo = double(child<Scale>("ScaleVFOA")->frequency());
        if (std::isnan(c.offset))
            EXPECT_FALSE(std::get<0>(notches->param(0, 0))) << modulationToName(c.mode).toStdString();
        else
            EXPECT_EQ(notches->param(0, 0), std::make_tuple(true, vfo + c.offset, 200.0))
                << modulationToName(c.mode).toStdString();
    }

    // Eight in use: the next one finds no room and changes nothing.
    clearNotches();
    call("changedMode", Q_ARG(int, int(USB)));
    for (int i = 0; i < 8; ++i) {
        // VFO A moves up by 1 kHz each time, so the eight requests ask for eight different places,
        // from 1850000 to 1857000 plus the same offset.
        child<Scale>("ScaleVFOA")->setFreq(1850000 + 1000 * i);
        call("onNotchFilterAdd");
    }
    for (size_t id = 0; id < 8; ++id)
        EXPECT_TRUE(Access::notches(*window)->checkBox(int(id))->isChecked()) << id;
    // Watches the control itself, not the panel. The VFO is moved to a new place first, so an
    // empty spy means there was no free slot and not that the notch was already there.
    QSignalSpy changes(notches, &RadioNotchFilterControlAbstract::paramChanged);
    child<Scale>("ScaleVFOA")->setFreq(1950000);
    call("onNotchFilterAdd");
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(ReceiverWindowRebuildTest, PerBandAntennaMemoryFollowsTheBandOfTransceiverZero)
{
    AntSaver* saver = AntSaver::instance();
    // The saver is a singleton that keeps its state between tests, so the count goes through 0
    // before the four bands of this test are set.
    saver->setBandCount(0);
    saver->setBandCount(4);
    AntSwitcher::instance()->savePerBandBox->setChecked(true);
    build();
    // Park the general-coverage band at 70 MHz.
    panorama()->setCenterFreq(70000000.0, true);
    panorama()->setFilterAFreq(0.0, true);
    // The centre and the offset are set directly first, so the tuning signal meets a panorama
    // already at 70 MHz. No amateur band holds that frequency, so the window must end up on band
    // 3.
    emit panorama()->changedVfoA(70000000.0);
    ASSERT_EQ(bands()->checkedId(), 3);

    // Band 3 is the one parked at 70 MHz, above the 60 MHz limit, so it is the only step that
    // expects the VHF flag. The walk ends on band 0, which the next check relies on.
    const std::pair<int, bool> steps[] = {{2, false}, {3, true}, {0, false}};
    for (const auto& [band, vhf] : steps) {
        call("changedBand", Q_ARG(int, band), Q_ARG(bool, false));
        EXPECT_EQ(saver->currentBand(), band);
        EXPECT_EQ(saver->isVhf(), vhf) << band;
    }
    // With the option off the window does change to band 2, but the saver must stay at band 0,
    // where the loop left it.
    AntSwitcher::instance()->savePerBandBox->setChecked(false);
    call("changedBand", Q_ARG(int, 2), Q_ARG(bool, false));
    EXPECT_EQ(saver->currentBand(), 0);

    // Window 1 leaves the memory to window 0.
    AntSwitcher::instance()->savePerBandBox->setChecked(true);
    build(1);
    const int kept = saver->currentBand();
    // Picks a band that differs from the saver's current one, 2 if it is on 3 and 3 otherwise.
    // With the same band the check would pass even if window 1 wrote to the saver.
    call("changedBand", Q_ARG(int, kept == 3 ? 2 : 3), Q_ARG(bool, false));
    EXPECT_EQ(saver->currentBand(), kept);
    AntSwitcher::instance()->savePerBandBox->setChecked(false);
}

TEST_F(ReceiverWindowRebuildTest, BandStackEntryIsClampedAndRecentredAtHalfTheSampleRate)
{
    build();
    Access::enableBandStack(*window);
    // An offset that reaches half the sample rate falls at the edge of what the panorama can show,
    // so the window must move the centre there and bring the offset to 0.
    const double half = functions.rxSampleRate() / 2;
    struct Case
    {
        BandStackParam param;
        double centre, offset; // expected panorama centre and VFO-A offset, Hz
        qint64 zoomPos; // expected band memory
        float zoomScale;
    };
    // The zoom position is stored in tenths of a hertz, so 12 becomes 120. The scale is kept
    // between 1 and 32: 0.5 becomes 1 and 50 becomes 32. In the last two rows the offset is moved
    // into the centre and the zoom position goes to 0, which replaces the 120 left by the row
    // before.
    const Case cases[] = {
        {{1850000, 1000, int(CW), 12, 0.5}, 1850000, 1000, 120, 1.0f},
        {{1850000, -20000, int(USB), 12, 50}, 1850000, -20000, 120, 32.0f},
        {{1850000, half, int(LSB), 12, 4}, 1850000 + half, 0, 0, 4.0f},
        {{1950000, -half, int(AM), 7, 2}, 1950000 - half, 0, 0, 2.0f},
    };
    for (const Case& c : cases) {
        QSignalSpy modes(&radio, &vtrCommand::sRxMode);
        call("popBandStack", Q_ARG(BandStackParam, c.param));
        const QString what = QString::number(c.param.filterFreq);
        EXPECT_DOUBLE_EQ(panorama()->centerFreq(), c.centre) << what.toStdString();
        // The panorama keeps the VFO offset in tenths of a hertz, so 10000 stands for 1000 Hz.
        EXPECT_DOUBLE_EQ(panorama()->vfoA.pos * 0.1, c.offset) << what.toStdString();
        EXPECT_EQ(Access::zoomPos(*window, 0), c.zoomPos) << what.toStdString();
        EXPECT_EQ(Access::zoomScale(*window, 0), c.zoomScale) << what.toStdString();
        EXPECT_EQ(modes.size(), 1) << what.toStdString();
        if (!modes.isEmpty()) {
            EXPECT_EQ(modes.last().at(2).toInt(), c.param.modulation);
        }
    }
}

// The radio's own capabilities on a fixed band plan (60 m and 11 m allowed), in both windows.
TEST_F(ReceiverWindowRebuildTest, RadioBandPlanSeedsTablesAndStackInBothWindows)
{
    const QString itu = configDirectory() + QStringLiteral("/itu.ini");
    QDir().mkpath(configDirectory());
    {
        // The inner block ends the life of this object, and QSettings writes its pending changes
        // to disk when it is destroyed. Without the block the file might not be complete when the
        // band plan is read.
        QSettings settings(itu, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("ITU"));
        settings.setValue(QStringLiteral("Country"), int(QLocale::RussianFederation));
        settings.setValue(QStringLiteral("Band11M"), true);
        settings.setValue(QStringLiteral("Band60M"), true);
    }
    // Drops the existing instance once the file is written, so that the next call to instance()
    // creates one that can see these settings and not those loaded earlier.
    delete AmateurRegion::instance();
    const std::shared_ptr<FunctionsMarlet2DX> marlet = FunctionsMarlet2DX::create();
    const QList<DeviceFunctionsAbstract::AmatureBand> list = marlet->amateurBands();
    auto indexOf = [&](const char* name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].name == QLatin1String(name))
                return i;
        // A band that is not in the plan gives -1. The assertions below stop the test before such
        // an index is used on the list or the stack.
        return -1;
    };
    const int band20 = indexOf("20M");
    const int band60 = indexOf("60M");
    ASSERT_GE(band20, 0);
    ASSERT_GE(band60, 0);
    ASSERT_GE(indexOf("11M"), 0);
    const AmateurRegion::BandInfo plan60 = AmateurRegion::instance()->band(AmateurRegion::Band60M);
    // Goes through an integer, so an odd sum loses its half hertz, as the expected stack entries
    // and panorama centres do.
    const double middle60 = double(qint64((plan60.lower + plan60.upper) / 2));
    manager->setBands(uint(list.size() + 1));

    for (uint trx : {0u, 1u}) {
        SCOPED_TRACE(trx);
        // Does by hand what build() does, because build() always passes the small test radio and
        // this test needs the Marlet description.
        window = std::make_unique<vtrReceiverWindow>(nullptr, &command, options.get(), &loader, trx, nullptr);
        window->reinitGui(marlet.get());
        clock.advance(1000);

        // The stack: one item per band and "GEN" over the whole tuning range.
        BandStack* stack = Access::stack(*window);
        ASSERT_EQ(stack->count(), list.size() + 1);
        // General coverage follows the amateur bands, so its index equals the length of the list.
        const BandStackItem* general = stack->item(list.size());
        EXPECT_EQ(general->name(), QStringLiteral("GEN"));
        EXPECT_EQ(general->upper(), marlet->tuningRanges().last().upper);
        const QList<BandStackParam>& e20 = stack->item(band20)->entries();
        // The 20 m band gets three entries. The first is for CW, 1 kHz above 14 MHz, and the last
        // for USB at 14.2 MHz, while the entries of the 60 m band share the middle of the band.
        ASSERT_EQ(e20.size(), 3);
        EXPECT_EQ(std::make_tuple(e20[0].centerFreq, e20[0].modulation), std::make_tuple(14001000.0, int(CW)));
        EXPECT_EQ(std::make_tuple(e20[2].centerFreq, e20[2].modulation), std::make_tuple(14200000.0, int(USB)));
        for (const BandStackParam& entry : stack->item(band60)->entries())
            EXPECT_EQ(entry.centerFreq, middle60);

        // One range: no global-band buttons; a band change restores its middle and mode.
        EXPECT_EQ(window->findChild<QPushButton*>("ReceiverWindowButtonGlobalBand0"), nullptr);
        QSignalSpy modes(&radio, &vtrCommand::sRxMode);
        call("changedBand", Q_ARG(int, band20), Q_ARG(bool, true));
        EXPECT_DOUBLE_EQ(panorama()->centerFreq(), double(qint64((list[band20].lower + list[band20].upper) / 2)));
        ASSERT_FALSE(modes.isEmpty());
        EXPECT_EQ(modes.last().at(2).toInt(), marlet->defaultModulation(uint(band20)));
        // Going from the 20 m band to the index after the last amateur band must give the same 1.5
        // MHz and AM as on the small radio, here with a longer table and in both windows.
        call("changedBand", Q_ARG(int, list.size()), Q_ARG(bool, true));
        EXPECT_DOUBLE_EQ(panorama()->centerFreq(), 1500000);
        EXPECT_EQ(modes.last().at(2).toInt(), int(AM));
        EXPECT_EQ(manager->band(trx), list.size());
    }
    // The window goes before the region object is deleted. Removing the instance and the file
    // keeps this band plan from reaching later tests.
    window.reset();
    delete AmateurRegion::instance();
    QFile::remove(itu);
}
