// The KT9 settings pane: knob focus and value steps per page, the knob hold-off on the clock
// seam, the noise-blanker thresholds and the FM record of receiver 0.
#include "SettingsControlKT9.h"

#include "GlobalConstants.h"
#include "Manager.h"
#include "ManualClock.h"
#include "NfmSync.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using Pane = SettingsControlKT9;

// Checks every frame of the page, so an outline left behind on an item that lost the focus fails
// as well as a missing one. With a focused index of -1 no frame may have an outline.
void expectOutline(const Pane& pane, int page, int focused, const QString& colour)
{
    const Pane::FocusPage* f = pane.focusPage(page);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < f->frames.size(); ++i)
        EXPECT_EQ(f->frames[i]->styleSheet(), i == focused ? colour : focusFrameNone)
            << "page " << page << " item " << i;
}

} // namespace

TEST(SettingsControlKT9, FocusMovesWrapAndTakeThePageColours)
{
    Manager manager;
    Pane pane(&manager);
    pane.setCurrentIndex(Pane::MicCw);
    // No item has the focus until the first move, and -1 stands for that.
    EXPECT_EQ(pane.focusedItem(), -1);
    pane.switchFocus(-1); // backwards from none: the last item
    EXPECT_EQ(pane.focusedItem(), 9);
    expectOutline(pane, Pane::MicCw, 9, focusFrameYellow);
    // The page has ten items, so one step past 9 lands on 0, and one step back from 0 lands on 9
    // again.
    pane.switchFocus(1); // wraps to 0
    EXPECT_EQ(pane.focusedItem(), 0);
    expectOutline(pane, Pane::MicCw, 0, focusFrameLightBlue);
    pane.switchFocus(-1);
    EXPECT_EQ(pane.focusedItem(), 9);

    struct Case { int page; int item; const QString* colour; };
    // The colour depends on the page and, on some pages, on the item: on VoxComp item 4 is red
    // while item 3 is yellow. The table holds pointers to the shared style strings, so it follows
    // any change to them.
    const Case cases[] = {
        {Pane::Mixer, 0, &focusFrameBlue},           {Pane::RxEqualizer, 0, &focusFrameGreen},
        {Pane::DspOptions, 0, &focusFrameYellow},    {Pane::VoxComp, 4, &focusFrameRed},
        {Pane::VoxComp, 3, &focusFrameYellow},       {Pane::ModulationOptions, 0, &focusFrameRed},
        {Pane::ModulationOptions, 1, &focusFrameOrange},
        {Pane::ModulationOptions, 4, &focusFrameRed},
        {Pane::ModulationOptions, 2, &focusFrameYellow}, {Pane::Extra, 1, &focusFrameBlue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pane::focusStyle(c.page, c.item), *c.colour) << c.page << "/" << c.item;

    pane.setCurrentIndex(Pane::VoxComp);
    pane.switchFocus(1);
    pane.switchFocus(1);
    // A reset puts the focus on the first item and its outline there; it does not return to the
    // state without focus.
    pane.resetFocus();
    EXPECT_EQ(pane.focusedItem(), 0);
    expectOutline(pane, Pane::VoxComp, 0, focusFrameYellow);
}

TEST(SettingsControlKT9, ValueStepsPerPage)
{
    Manager manager;
    Pane pane(&manager);
    pane.setCurrentIndex(Pane::ModulationOptions);
    pane.resetFocus();
    QSlider* tone = pane.modulationSlider(0);
    // The step is checked relative to the starting value, so the test does not depend on the
    // slider's default. Item 0 moves by 50 per step and item 1 by 10.
    const int before = tone->value();
    pane.changeValue(1);
    EXPECT_EQ(tone->value(), before + 50);
    pane.switchFocus(1);
    QSlider* shift = pane.modulationSlider(1);
    const int shiftBefore = shift->value();
    pane.changeValue(-1);
    EXPECT_EQ(shift->value(), shiftBefore - 10);

    pane.setCurrentIndex(Pane::Tuner);
    // The tuner page needs no focus move first. Its slider goes by 2 per step: 10 + 2 = 12, then
    // 12 - 3 * 2 = 6.
    pane.tunerSlider()->setValue(10);
    pane.changeValue(1);
    EXPECT_EQ(pane.tunerSlider()->value(), 12);
    pane.changeValue(-3);
    EXPECT_EQ(pane.tunerSlider()->value(), 6);

    pane.setCurrentIndex(Pane::MicCw);
    // Starting from item 0 makes the four moves below end on item 4, whatever had the focus
    // before.
    pane.resetFocus();
    pane.switchFocus(1);
    pane.switchFocus(1);
    pane.switchFocus(1);
    pane.switchFocus(1); // item 4, break-in delay: 10 per step
    QSlider* bk = pane.micCwSlider(4);
    const int bkBefore = bk->value();
    pane.changeValue(2);
    EXPECT_EQ(bk->value(), bkBefore + 20);
}

TEST(SettingsControlKT9, KnobStepsHeldOffFor100Milliseconds)
{
    // The clock and its scope are declared before the pane, so they are destroyed after it.
    vtr::test::ManualClock clock;
    vtr::test::ScopedClock scoped(&clock);
    Manager manager;
    Pane pane(&manager);
    pane.setCurrentIndex(Pane::ModulationOptions);
    pane.resetFocus();
    pane.switchFocus(1);
    pane.switchFocus(1); // item 2: step 1
    QSlider* s = pane.modulationSlider(2);
    s->setValue(10);
    // Index 3 changes the value of the focused item. The step at 0 ms counts (10 to 11) and the
    // one at 50 ms is dropped. The one at 100 ms counts again (12), which shows that a dropped
    // step does not restart the hold-off and that exactly 100 ms is enough.
    pane.setMultiStep(3, 1);
    clock.advance(50);
    pane.setMultiStep(3, 1);
    EXPECT_EQ(s->value(), 11);
    clock.advance(50);
    pane.setMultiStep(3, 1);
    EXPECT_EQ(s->value(), 12);
    clock.advance(100);
    pane.setMultiStep(1, 1); // focus moves on
    EXPECT_EQ(pane.focusedItem(), 3);
    // Waiting out the hold-off first makes sure that the next call is ignored for its index and
    // not for its timing.
    clock.advance(100);
    pane.setMultiStep(2, 1); // other indices: nothing
    EXPECT_EQ(pane.focusedItem(), 3);
}

TEST(SettingsControlKT9, NoiseBlankerThresholds)
{
    Manager manager;
    Pane pane(&manager);
    // 25 is limited to 20.0. The slider counts hundredths, so it stands at 2000, and the manager
    // receives the limited value and not the 25.
    pane.setNb1Threshold(25);
    EXPECT_DOUBLE_EQ(pane.nb1Spin()->value(), 20.0);
    EXPECT_EQ(pane.nb1Slider()->value(), 2000);
    EXPECT_DOUBLE_EQ(manager.nb1Threshold(), 20.0);
    // The lower limit is 0.01, one slider step, so a threshold of 0 cannot be set.
    pane.setNb1Threshold(0);
    EXPECT_DOUBLE_EQ(pane.nb1Spin()->value(), 0.01);
    EXPECT_EQ(pane.nb1Slider()->value(), 1);
    // The coupling also runs from the slider: 350 hundredths reach the spin box and the manager as
    // 3.5.
    pane.nb2Slider()->setValue(350);
    EXPECT_DOUBLE_EQ(pane.nb2Spin()->value(), 3.5);
    EXPECT_DOUBLE_EQ(manager.nb2Threshold(), 3.5);
}

TEST(SettingsControlKT9, FmRecordOfReceiverZeroBothWays)
{
    Manager manager;
    Pane pane(&manager);
    // The FM record is a shared instance, so both receivers start from a known state here and the
    // switches are turned off again at the end.
    NfmSync* nfm = NfmSync::instance();
    nfm->setCtcss(0, false);
    nfm->setCtcss(1, false);
    pane.ctcssBox()->setChecked(true);
    EXPECT_TRUE(nfm->ctcss(0));
    EXPECT_FALSE(nfm->ctcss(1));
    pane.modulationSlider(0)->setValue(2000);
    EXPECT_EQ(nfm->burstToneFreq(0), 2000);

    // Now the other way round: a change in the record has to move the pane's controls, but only
    // when it is for receiver 0.
    nfm->setRptrShift(0, 600);
    EXPECT_EQ(pane.modulationSlider(1)->value(), 600);
    nfm->setRptrShift(1, -1200); // receiver 1 is not shown
    EXPECT_EQ(pane.modulationSlider(1)->value(), 600);
    nfm->setBurstTone(1, true);
    EXPECT_FALSE(pane.burstToneBox()->isChecked());
    nfm->setBurstTone(0, true);
    EXPECT_TRUE(pane.burstToneBox()->isChecked());
    nfm->setBurstTone(0, false);
    nfm->setBurstTone(1, false);
    nfm->setCtcss(0, false);
}

TEST(SettingsControlKT9, MixerShowsOneReceiverAndWritesItsChannels)
{
    Manager manager;
    manager.setTranceivers(2);
    // The two channels get different values before the pane exists, so a slider showing the wrong
    // channel or receiver would be noticed.
    manager.setVolume(1, 0, -30);
    manager.setVolume(1, 1, -12);
    manager.setBalance(1, 1, -20);
    Pane pane(&manager);
    pane.changedMixerRx(1);
    EXPECT_EQ(pane.mixerSlider(0)->value(), -30);
    // Slider 2 is the volume of channel 1 and slider 3 its balance, while slider 0 is the volume
    // of channel 0.
    EXPECT_EQ(pane.mixerSlider(2)->value(), -12);
    EXPECT_EQ(pane.mixerSlider(3)->value(), -20);
    EXPECT_DOUBLE_EQ(manager.volume(1, 0), -30); // loading wrote nothing back
    // Moving a slider writes to the receiver being shown, so receiver 0 must not take the -44.
    pane.mixerSlider(2)->setValue(-44);
    EXPECT_DOUBLE_EQ(manager.volume(1, 1), -44);
    EXPECT_NE(manager.volume(0, 1), -44);
}
