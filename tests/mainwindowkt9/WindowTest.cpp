// The KT9-style window offscreen with a real manager (two transceivers), the RPX state mirror and
// the manual clock: its slots against the radio state, the pane and the function buttons.
#include "MainWindowKT9.h"

#include "AntSaver.h"
#include "AntSwitchControl.h"
#include "AtuControl.h"
#include "CentralWidgetKT9.h"
#include "Manager.h"
#include "KnobControl.h"
#include "ManagerLoader.h"
#include "ManualClock.h"
#include "NumPadKT9.h"
#include "Panorama.h"
#include "RpxTrxState.h"
#include "ScriptedPrompts.h"
#include "SettingsControlKT9.h"
#include "SmeterKT9.h"
#include "RecordingInjector.h"
#include "TestEnv.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <X11/XF86keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Mode numbers as Manager::setMode takes them. The AGC and filter label tests below need both,
// since the results differ by mode.
constexpr int modeCw = 5;
constexpr int modeUsb = 4;

// Builds a window on a real manager and state mirror without command, options or loader. Members
// are destroyed in reverse order, so the window goes first, while the manager, mirror and clock it
// was built on still exist. Keep it declared last.
class Kt9Window : public ::testing::Test
{
protected:
    Kt9Window() : scoped(&clock), rpx(false)
    {
        manager.setTranceivers(2);
        // Five AGC settings, 0 to 4, so the cycling test wraps after 4.
        manager.setAgcCount(5);
        manager.setPreampCount(3);
        rpx.setTrxCount(2);
        rpx.setTxEnable(0, true); // as the receiver windows report MOX enabled
        rpx.setVfoLimits(0, 200000000);
        window = std::make_unique<MainWindowKT9>(&manager, nullptr, nullptr, nullptr, &rpx);
        // The position in this list is the band id: "160M" is 0 and "40M" is 3. Changing the order
        // changes the ids expected below.
        window->setBandNames({"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M",
                              "10M", "6M", "2M"});
    }

    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped;
    Manager manager;
    Korvane::RpxTrxState rpx;
    std::unique_ptr<MainWindowKT9> window;
};

} // namespace

TEST_F(Kt9Window, AgcCyclesPastZeroAndOffDependsOnTheMode)
{
    // From 4, the last of the five, the key wraps to 1 and not to 0, because 0 means off and has
    // its own key.
    manager.setAgc(0, 4);
    window->switchAgc(0);
    EXPECT_EQ(manager.agc(0), 1);
    window->switchAgc(0);
    EXPECT_EQ(manager.agc(0), 2);
    EXPECT_EQ(window->agcBox()->currentIndex(), 2);

    window->switchOffAgc(0);
    EXPECT_EQ(manager.agc(0), 0);
    // Pressed while AGC is already 0, the off key turns it on again: to 4 in CW and to 1 in USB.
    manager.setMode(0, modeCw);
    window->switchOffAgc(0);
    EXPECT_EQ(manager.agc(0), 4);
    // Back to 0 first, since the key would otherwise switch off instead of choosing a setting.
    manager.setAgc(0, 0);
    manager.setMode(0, modeUsb);
    window->switchOffAgc(0);
    EXPECT_EQ(manager.agc(0), 1);
}

TEST_F(Kt9Window, StepCyclingEmitsTheStepInHertz)
{
    // Cycling lands only on ids 1, 3, 5 and 6. Ids 2 and 4 move up to the next of these, while 6
    // and the unknown 9 go back to 1. The emitted hertz belong to the id reached: 1 for ids 1 and
    // 3, 10 for 5, 50 for 6.
    struct Case { uint from; uint to; int hz; };
    const Case cases[] = {{0, 1, 1}, {1, 3, 1}, {2, 3, 1}, {3, 5, 10},
                          {4, 5, 10}, {5, 6, 50}, {6, 1, 1}, {9, 1, 1}};
    QSignalSpy step(window.get(), &MainWindowKT9::vfoStepChanged);
    for (const Case& c : cases) {
        manager.setVfoStepId(0, c.from);
        window->switchStep(0);
        EXPECT_EQ(manager.vfoStepId(0), c.to) << c.from;
        ASSERT_FALSE(step.isEmpty());
        // takeLast removes the emission it reads, so it cannot stand in for a missing one in the
        // next case.
        EXPECT_EQ(step.takeLast().at(0).toInt(), c.hz) << c.from;
    }
}

TEST_F(Kt9Window, TxBSetsSplitAndSubReceiverTogether)
{
    // The two flags start out different. If each were simply inverted they would stay different,
    // but one press must bring both on and the next both off.
    manager.setSplit(0, true);
    manager.setSubRx(0, false);
    window->switchTxB(0);
    EXPECT_TRUE(manager.split(0));
    EXPECT_TRUE(manager.subRx(0));
    window->switchTxB(0);
    EXPECT_FALSE(manager.split(0));
    EXPECT_FALSE(manager.subRx(0));
}

TEST_F(Kt9Window, FilterLabelWidthAndPrefix)
{
    manager.setMode(0, modeUsb);
    window->setBandFilter(0, 0, 2400);
    EXPECT_EQ(window->filterLabel()->text(),
              QStringLiteral("FLTR: ") + QString("%1").arg(2400 / 1000.0) + " kHz");
    manager.setMode(0, modeCw);
    // The width is the upper edge minus the lower one: 250 - (-250) = 500.
    window->setBandFilter(0, -250, 250);
    EXPECT_EQ(window->filterLabel()->text(), QStringLiteral("FLTR: 500 Hz"));
    manager.setUserFilter(0, true);
    window->setBandFilter(0, -250, 250);
    EXPECT_EQ(window->filterLabel()->text(), QStringLiteral("FLTR U: 500 Hz"));
    window->setBandFilter(0, 0, 0); // both edges zero: left as it is
    window->setBandFilter(1, -1000, 1000); // transceiver 1: ignored
    EXPECT_EQ(window->filterLabel()->text(), QStringLiteral("FLTR U: 500 Hz"));
}

TEST_F(Kt9Window, StepLabelAndTheSnappingGrid)
{
    const char* texts[] = {"STEP: AUTO", "STEP: 1 Hz", "STEP: 10 Hz", "STEP: 50 Hz",
                           "STEP: 100 Hz"};
    for (int i = 0; i < 5; ++i) {
        window->setCurrentVfoStep(i);
        EXPECT_EQ(window->stepLabel()->text(), QString::fromLatin1(texts[i]));
    }
    // An index past the five texts must neither read beyond them nor show anything but the last
    // step.
    window->setCurrentVfoStep(7);
    EXPECT_EQ(window->stepLabel()->text(), QStringLiteral("STEP: 100 Hz"));

    // Knob mode 3 has a grid of 500 Hz. A mode that is not known, such as 9, falls back to 10 Hz.
    EXPECT_EQ(MainWindowKT9::knobGrid(1), 10);
    EXPECT_EQ(MainWindowKT9::knobGrid(3), 500);
    EXPECT_EQ(MainWindowKT9::knobGrid(9), 10);
    // f - (f mod g), plus g above half a grid.
    EXPECT_DOUBLE_EQ(MainWindowKT9::snapToGrid(7050249, 500), 7050000);
    // 7050250 leaves 250, exactly half the grid, and goes down. One hertz more leaves 251 and goes
    // up to 7050500.
    EXPECT_DOUBLE_EQ(MainWindowKT9::snapToGrid(7050250, 500), 7050000);
    EXPECT_DOUBLE_EQ(MainWindowKT9::snapToGrid(7050251, 500), 7050500);
    EXPECT_DOUBLE_EQ(MainWindowKT9::snapToGrid(14000006, 10), 14000010);
}

TEST_F(Kt9Window, VfoAAtSixtyMegahertzSwitchesToVhf)
{
    // The limit itself already counts as VHF, and one hertz less must bring the meter and the
    // antenna switch back to HF.
    window->setVfoA(60000000);
    EXPECT_TRUE(window->meter()->vhf());
    EXPECT_EQ(window->antSwitch()->rxRange(), AntSwitchControl::Vhf);
    EXPECT_EQ(window->antSwitch()->txRange(), AntSwitchControl::Vhf);
    window->setVfoA(59999999);
    EXPECT_FALSE(window->meter()->vhf());
    EXPECT_EQ(window->antSwitch()->rxLabel()->text(), QStringLiteral("HF RX"));
}

TEST_F(Kt9Window, VfoBReachesTheMirrorOnlyAsAWholeFiniteNumber)
{
    QSignalSpy vfo(&rpx, &Korvane::RpxTrxState::vfoChanged);
    // 1e19 is finite but beyond the signed 64-bit range of about 9.22e18, so a check for NaN and
    // infinity alone would let it through to an undefined conversion.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -1e300, 1e19})
        window->setVfoB(bad);
    window->changedVfoB(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(vfo.count(), 0);
    clock.advance(Korvane::RpxTrxState::vfoHoldOffMs); // past the mirror's start-up hold-off
    // The fraction is dropped, so the mirror reports 7100000 for VFO index 1.
    window->setVfoB(7100000.4);
    ASSERT_EQ(vfo.count(), 1);
    EXPECT_EQ(vfo.at(0).at(1).toUInt(), 1u);
    EXPECT_EQ(vfo.at(0).at(2).toLongLong(), 7100000);
}

TEST_F(Kt9Window, TransmitGroupAgainstTheMirrorAndTheTone)
{
    // Button 2 is tune: it keys the tone, turns the meter to transmit and locks the mode box.
    // Going back to 0 must undo all three.
    window->trxChanged(2);
    EXPECT_TRUE(manager.tone(0));
    EXPECT_TRUE(window->meter()->trxMode());
    EXPECT_FALSE(window->modeBox()->isEnabled());
    window->trxChanged(0);
    EXPECT_FALSE(manager.tone(0));
    EXPECT_FALSE(rpx.trx(0));
    EXPECT_TRUE(window->modeBox()->isEnabled());

    // Button 1 transmits without the tone.
    window->trxChanged(1);
    EXPECT_TRUE(rpx.trx(0));
    EXPECT_FALSE(manager.tone(0));
    // An SWR of 3.5 raises the warning during transmission, and returning to receive must clear it
    // together with the transmit display.
    window->meter()->setSwr(3.5f);
    EXPECT_TRUE(window->meter()->warning());
    window->trxChanged(0);
    EXPECT_FALSE(rpx.trx(0));
    EXPECT_FALSE(window->meter()->trxMode());
    EXPECT_FALSE(window->meter()->warning());
}

TEST_F(Kt9Window, EqualizerKeyWalksReceiveTransmitHidden)
{
    SettingsControlKT9* pane = window->settings();
    // The same call is made three times, so the next page follows from what the pane shows now.
    // isHidden() is used because the window itself is never shown here, and isVisible() would be
    // false for its children in any case.
    window->showEQ(true);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_EQ(pane->currentIndex(), SettingsControlKT9::RxEqualizer);
    window->showEQ(true);
    EXPECT_EQ(pane->currentIndex(), SettingsControlKT9::TxEqualizer);
    window->showEQ(true);
    EXPECT_TRUE(pane->isHidden());
}

TEST_F(Kt9Window, PageTogglesAndFrequencyEntry)
{
    SettingsControlKT9* pane = window->settings();
    QSignalSpy hide(window.get(), &MainWindowKT9::hideTxProc);
    window->showMicCwOptChanged();
    EXPECT_EQ(pane->currentIndex(), SettingsControlKT9::MicCw);
    EXPECT_EQ(pane->focusedItem(), 0); // reset on show
    // Another page's key changes the page and leaves the pane open, while the key of the page on
    // show closes it.
    window->showDspOptChanged();
    EXPECT_EQ(pane->currentIndex(), SettingsControlKT9::DspOptions);
    window->showDspOptChanged();
    EXPECT_TRUE(pane->isHidden());
    // Each of the three page key calls emits hideTxProc, the one that closes the pane included.
    EXPECT_EQ(hide.count(), 3);

    QSignalSpy a(window.get(), &MainWindowKT9::vfoAFromNumPadChanged);
    window->onEnterFreq(); // hidden: opens the keypad
    EXPECT_EQ(pane->currentIndex(), SettingsControlKT9::FrequencyEntry);
    window->numPad()->entry()->setText("nan");
    window->onEnterFreq();
    EXPECT_EQ(a.count(), 0);
    window->numPad()->entry()->setText("14074000");
    window->onEnterFreq();
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.at(0).at(0).toDouble(), 14074000.0);
    EXPECT_TRUE(pane->isHidden()); // a frequency was entered
}

TEST_F(Kt9Window, BandKeysTypeDigitsOnTheKeypadPage)
{
    window->showSetFreqOptChanged();
    QLineEdit* entry = window->numPad()->entry();
    QSignalSpy band(&manager, &DeviceManagerAbstract::switchBand);
    // With the keypad page open, these four band keys type 1, 9, a point and 0, and no band change
    // reaches the manager.
    window->switchBand(0, MainWindowKT9::B160M);
    window->switchBand(0, MainWindowKT9::B10M);
    window->switchBand(0, MainWindowKT9::B6M);
    window->switchBand(0, MainWindowKT9::B2M);
    EXPECT_EQ(entry->text(), QStringLiteral("19.0"));
    EXPECT_EQ(band.count(), 0);
    const bool nb1 = manager.nb1(0);
    // On this page the NB1 key clears the entry and leaves the noise blanker as it was.
    window->switchNb1(0);
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_EQ(manager.nb1(0), nb1);

    // Once the pane is hidden, the same keys select bands again.
    window->settings()->hide();
    window->switchBand(0, MainWindowKT9::B40M);
    ASSERT_EQ(band.count(), 1);
    EXPECT_EQ(band.at(0).at(1).toUInt(), 3u); // "40M" in the band list
    // A locked transceiver ignores the band key, so the count stays at 1.
    manager.setLock(0, true);
    window->switchBand(0, MainWindowKT9::B20M);
    EXPECT_EQ(band.count(), 1);
    EXPECT_EQ(window->getBandId("99M"), -1);
}

TEST_F(Kt9Window, FunctionButtonsRelabelAndRunByPanelId)
{
    EXPECT_EQ(window->functionButton(0)->text(), QStringLiteral("START"));
    EXPECT_EQ(window->assignedFunction(20), int(MainWindowKT9::NF_REMOVE));
    // The keyboard function is shown as an icon without text. Choosing a text function afterwards
    // has to remove the icon, or both would appear.
    window->doFunction(1, MainWindowKT9::KEYBOARD);
    EXPECT_TRUE(window->functionButton(1)->text().isEmpty());
    EXPECT_FALSE(window->functionButton(1)->icon().isNull());
    // The function's enum value is used as the index into the menu, so the menu order has to
    // follow the enum.
    window->functionMenu(1)->actions().at(MainWindowKT9::PROFILES)->trigger();
    EXPECT_EQ(window->functionButton(1)->text(), QStringLiteral("PROF."));
    EXPECT_TRUE(window->functionButton(1)->icon().isNull());
    EXPECT_EQ(MainWindowKT9::functionText(99), QStringLiteral("OFF"));

    QSignalSpy start(window.get(), &MainWindowKT9::switchStart);
    QSignalSpy add(window.get(), &MainWindowKT9::nfAddChanged);
    QSignalSpy remove(window.get(), &MainWindowKT9::nfRemoveChanged);
    QSignalSpy sw(window.get(), &MainWindowKT9::nfSwitchChanged);
    window->setFunctionFromKt9Panel(0, true);
    EXPECT_EQ(start.count(), 1);
    window->setFunctionFromKt9Panel(20, true);
    EXPECT_EQ(remove.count(), 1);
    // Panel ids 0 to 20 run the first functions and 21 to 41 the second ones of the same buttons:
    // second slot 0 is id 21 and second slot 20 is id 41.
    window->setSecondFunction(0, MainWindowKT9::NF_ADD);
    window->setSecondFunction(20, MainWindowKT9::NF_SWITCH);
    window->setFunctionFromKt9Panel(21, true);
    EXPECT_EQ(add.count(), 1);
    window->setFunctionFromKt9Panel(41, true);
    EXPECT_EQ(sw.count(), 1);
    // Ids 42 and 1000 lie past both sets and must do nothing, so the sum stays at one emission for
    // each of the four signals.
    window->setFunctionFromKt9Panel(42, true);
    window->executeFunction(1000);
    EXPECT_EQ(start.count() + add.count() + remove.count() + sw.count(), 4);
}

TEST_F(Kt9Window, MoxOrTuneBlocksStartAndMemoryKeys)
{
    QSignalSpy start(window.get(), &MainWindowKT9::switchStart);
    QSignalSpy undo(&manager, &DeviceManagerAbstract::qMemUndo);
    window->doFunction(2, MainWindowKT9::QMEM_UNDO);
    // With the MOX button checked, neither start nor memory undo may run. The same two presses
    // work once button 0 is checked again.
    window->trxGroup()->button(1)->setChecked(true);
    window->setFunctionFromKt9Panel(0, true);
    window->setFunctionFromKt9Panel(2, true);
    EXPECT_EQ(start.count() + undo.count(), 0);
    window->trxGroup()->button(0)->setChecked(true);
    window->setFunctionFromKt9Panel(0, true);
    window->setFunctionFromKt9Panel(2, true);
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(undo.count(), 1);

    // MOX from the panel needs the power on and transmit enabled.
    window->switchMox(0);
    EXPECT_FALSE(rpx.trx(0));
    window->setPower(true);
    EXPECT_EQ(start.count(), 1); // setting the power does not run startChanged
    window->central()->trxButton()->setChecked(true);
    window->switchMox(0);
    EXPECT_TRUE(rpx.trx(0));
    EXPECT_TRUE(window->trxGroup()->button(1)->isChecked());
    // The key toggles: it switched MOX on above and now switches it off.
    window->switchMox(0);
    EXPECT_FALSE(rpx.trx(0));
    // After this call the key that worked before no longer starts a transmission, though power and
    // the transmit button are still on.
    window->moxLockChanged(0, false);
    window->switchMox(0);
    EXPECT_FALSE(rpx.trx(0));
}

TEST_F(Kt9Window, MirrorsActForTransceiverZeroOnly)
{
    // The window shows transceiver 0. A call for 1 must change neither the button nor the radio
    // state, which the check of nr(1) below confirms.
    window->setNr(1, true);
    EXPECT_FALSE(window->button("NR")->isChecked());
    window->setNr(0, true);
    EXPECT_TRUE(window->button("NR")->isChecked());
    EXPECT_TRUE(manager.nr(0)); // the button went on to the radio
    EXPECT_FALSE(manager.nr(1));

    // NB2 is set on the manager rather than on the window, so this covers the way from the radio
    // state back to the button.
    manager.setNb2(1, true);
    EXPECT_FALSE(window->button("NB2")->isChecked());
    manager.setNb2(0, true);
    EXPECT_TRUE(window->button("NB2")->isChecked());

    window->setMode(1, 9);
    EXPECT_NE(window->modeBox()->currentIndex(), 9);
    window->setRf(1, 12);
    // RF gain is cut towards zero, so -7.9 shows as -7, while a drive of 0.255 is 25.5 percent and
    // is rounded to 26.
    window->setRf(0, -7.9);
    EXPECT_EQ(window->rfLabel()->text(), QStringLiteral("RF: -7 dB"));
    window->setDrive(0, 0.255);
    EXPECT_EQ(window->driveLabel()->text(), QStringLiteral("PWR: 26 %"));
    window->setSqlLevel(1, -50);
    EXPECT_NE(window->meter()->sqlLevel(), -50);
}

TEST_F(Kt9Window, AntennaFunctionsSelectRecentReceiveAntennas)
{
    AntSwitchControl* ant = window->antSwitch();
    QList<int> chosen;
    window->setRxA1();
    // Button ids count from 0 and antenna numbers from 1. Pressing A2 again and again swaps
    // between the two antennas used last, which gives 1, 2, 1, 2.
    chosen << ant->rxHfGroup()->checkedId() + 1;
    for (int i = 0; i < 3; ++i) {
        window->setRxA2();
        chosen << ant->rxHfGroup()->checkedId() + 1;
    }
    EXPECT_EQ(chosen, (QList<int>{1, 2, 1, 2}));

    // The next enabled transmit antenna, skipping a disabled one.
    window->central()->trxButton()->setChecked(true);
    window->central()->onTxHfEnableChanged(1, false);
    window->txAntSw(true);
    EXPECT_EQ(ant->txHfGroup()->checkedId(), 2);
    window->txAntSw(true);
    // Two more steps from id 2 pass the end of the row and start over at 0.
    window->txAntSw(true);
    EXPECT_EQ(ant->txHfGroup()->checkedId(), 0);
}

TEST_F(Kt9Window, VolumeKeysThroughTheInjectionLayer)
{
    // Has to exist before the first press, so that the key events are recorded in it.
    vtr::test::RecordingInjector keys;
    window->doFunction(3, MainWindowKT9::SYS_MUTE);
    window->doFunction(4, MainWindowKT9::SYS_VOLUME_UP);
    window->doFunction(5, MainWindowKT9::SYS_VOLUME_DOWN);
    // Press and release are passed on as separate events. A lost release would leave the system
    // key held down.
    for (uint id : {3u, 4u, 5u}) {
        window->setFunctionFromKt9Panel(id, true);
        window->setFunctionFromKt9Panel(id, false);
    }
    using Key = vtr::test::RecordingInjector::Key;
    const std::vector<Key> expected = {
        {XF86XK_AudioMute, true},         {XF86XK_AudioMute, false},
        {XF86XK_AudioRaiseVolume, true},  {XF86XK_AudioRaiseVolume, false},
        {XF86XK_AudioLowerVolume, true},  {XF86XK_AudioLowerVolume, false}};
    EXPECT_EQ(keys.take(), expected);
}

TEST_F(Kt9Window, TouchKeyboardWithoutABusWarnsOnce)
{
    if (!qEnvironmentVariableIsEmpty("VTR_FAKE_ONBOARD"))
        GTEST_SKIP() << "a keyboard service runs here";
    // Without the service the press warns and the release must stay quiet, so one prompt is
    // expected and not two.
    window->doFunction(6, MainWindowKT9::KEYBOARD);
    window->setFunctionFromKt9Panel(6, true);
    window->setFunctionFromKt9Panel(6, false);
    const auto asked = vtr::test::scriptedPrompts().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, vtr::PromptService::Kind::Warning);
    EXPECT_EQ(asked[0].text, QStringLiteral("The touch keyboard is not available!"));
}

TEST_F(Kt9Window, MeterPollRendersTheFaceWhenDirty)
{
    window->setDbmMeter(0, 0, -73);
    // If this channel were not filtered out, -20 would replace the -73 set just before.
    window->setDbmMeter(0, 1, -20); // the second channel is not shown
    EXPECT_DOUBLE_EQ(window->meter()->smeterLevel(), -73);
    window->pollMeter();
    EXPECT_FALSE(window->meter()->dirty());
    EXPECT_FALSE(window->meter()->meterPixmap().isNull());
}

TEST_F(Kt9Window, PopupShowsAndHidesAfterItsInterval)
{
    window->popup()->setHideInterval(10);
    window->showUnavailableFunction();
    EXPECT_EQ(window->popup()->text(), QStringLiteral("This function will soon be available."));
    EXPECT_TRUE(window->popup()->isVisible());
    // The limit is far above the 10 ms interval, so a slow machine does not fail the test.
    EXPECT_TRUE(vtr::test::waitFor([&] { return !window->popup()->isVisible(); }, 10000));
}

// Uses its own window, as the fixture passes no command, options or loader and the panorama marks
// are needed here. Positions are in tenths of a hertz, so the 10 Hz grid of knob mode 1 is 100
// units.
TEST(Kt9WindowWithPanorama, StepChangeSnapsBothMarksToTheKnobGrid)
{
    vtrCommand command(true, false);
    ManagerLoader loader;
    loader.setManager(new Manager);
    loader.manager()->setTranceivers(2);
    vtrOptions options(&command, false);
    Korvane::RpxTrxState rpx(false);
    MainWindowKT9 window(loader.manager(), &command, &options, &loader, &rpx);
    ASSERT_NE(window.panorama(), nullptr);

    struct Case { int knobMode; qint64 gridTenths; };
    const Case cases[] = {{1, 100}, {2, 1000}, {3, 5000}, {4, 10000}, {0, 100}};
    for (const Case& c : cases) {
        // The grid comes from this shared knob setting. The argument of setCurrentVfoStep below
        // stays 2 in every case, yet the expected grid changes.
        KnobControl::instance()->setCurrentStepId(c.knobMode);
        Panorama* pan = window.panorama();
        const qint64 a = 70502517 + 3 * c.gridTenths / 4; // above half a grid: rounds up
        const qint64 b = 10000000 + c.gridTenths / 4;      // below: rounds down
        pan->vfoA.pos = pan->vfoA.posBase = a;
        // Leftover deltas must be cleared by the snap, or they would push the marks off the grid
        // again.
        pan->vfoA.posDelta = 33;
        pan->vfoB.pos = pan->vfoB.posBase = b;
        pan->vfoB.posDelta = -5;
        window.setCurrentVfoStep(2);
        // Works out the direction for each case, since the base frequency has a remainder of its
        // own. In mode 1, a is 70502592, 92 above a grid line, and goes up to 70502600. In mode 2
        // it is 70503267, only 267 above, and goes down to 70503000.
        const qint64 wantA = a - a % c.gridTenths + (a % c.gridTenths > c.gridTenths / 2 ? c.gridTenths : 0);
        const qint64 wantB = b - b % c.gridTenths + (b % c.gridTenths > c.gridTenths / 2 ? c.gridTenths : 0);
        EXPECT_EQ(pan->vfoA.posBase, wantA) << c.knobMode;
        EXPECT_EQ(pan->vfoA.pos, wantA) << c.knobMode;
        EXPECT_EQ(pan->vfoA.posDelta, 0);
        EXPECT_EQ(pan->vfoB.posBase, wantB) << c.knobMode;
        EXPECT_EQ(pan->vfoB.pos, wantB) << c.knobMode;
        EXPECT_EQ(pan->vfoB.posDelta, 0);
    }
    // The knob control is shared by the whole process, so later tests need the default step back.
    KnobControl::instance()->setCurrentStepId(0);
}

TEST_F(Kt9Window, BandKeyBringsBackTheRememberedTransmitAntenna)
{
    AntSaver* saver = AntSaver::instance();
    saver->setBandCount(12);
    saver->setTxAnt(0, 2); // the band the memory is on
    window->central()->trxButton()->setChecked(true);
    window->switchBand(0, MainWindowKT9::B80M);
    // The antenna button and the checked id of the HF group must both follow the stored antenna.
    EXPECT_TRUE(window->central()->txAntButton(2)->isChecked());
    EXPECT_EQ(window->antSwitch()->txHfGroup()->checkedId(), 2);
    // AntSaver is shared as well, so the stored antenna is reset for later tests.
    saver->setTxAnt(0, 0);
}

TEST_F(Kt9Window, TunerEnableShowsItsControls)
{
    window->onAtuEnable(true);
    EXPECT_FALSE(window->central()->atuControls()->isHidden());
    EXPECT_TRUE(window->central()->atuHiddenControl()->isHidden());
    // There is a single tuner widget, and enabling the tuner places it inside this window.
    EXPECT_EQ(AtuControl::instance()->widget()->window(), window.get());
    EXPECT_FALSE(AtuControl::instance()->widget()->isHidden());
    window->onAtuEnable(false);
    EXPECT_TRUE(AtuControl::instance()->widget()->isHidden());
    // A QWidget deletes its children, so the window has to release the tuner widget before it is
    // destroyed. The null parent shows that it did.
    window.reset(); // the tuner's controls outlive the window
    EXPECT_EQ(AtuControl::instance()->widget()->parentWidget(), nullptr);
}
