// The VOX tab: the page's three VOX signals and the pairing of each threshold box with its slider.
#include "OptionsTestSupport.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest/QTest>

#include <cmath>

using vtr::test::control;
using vtr::test::makeOptions;

namespace {

enum class Action { SetBox, SetSlider, StepBox };

// One row sets the box to start, performs the action once and then compares both controls and the
// number of box signals.
struct PairCase
{
    const char *what;
    // Completes the object names: Mic1 gives sbVoxThresholdMic1 and hsVoxThresholdMic1.
    const char *pair; // Mic1, Mic2 or MicPC
    double start;     // the box's value before the action
    Action action;
    double argument;  // the value set, or the number of steps
    double box;       // the box's value afterwards
    // The slider holds whole numbers and takes the box's value cut toward zero, not rounded: -12.5
    // gives -12 and -29.9 gives -29.
    int slider;       // the slider's value afterwards
    // A count of 1 also shows that the other control's answer did not set the box a second time.
    int boxSignals;   // valueChanged(double) of the box caused by the action
};

// Rows with a tenth guard the way back. When the box goes from -30 to -12.5 the slider moves to
// -12, and if that move were written back the box would end at -12.0 with two signals.
const PairCase kPairs[] = {
    {"slider drag sets the box", "Mic2", -40, Action::SetSlider, -45, -45.0, -45, 1},
    {"typed tenth moves the slider only", "Mic1", -30, Action::SetBox, -12.5, -12.5, -12, 1},
    {"tenth within the same whole dB", "Mic1", -12, Action::SetBox, -12.5, -12.5, -12, 1},
    {"three steps down", "Mic1", -30, Action::StepBox, -3, -30.3, -30, 3},
    {"one step up keeps the tenth", "Mic1", -30, Action::StepBox, 1, -29.9, -29, 1},
    {"loaded half decibel survives", "Mic1", -30, Action::SetBox, -25.5, -25.5, -25, 1},
    {"loaded value below the slider", "Mic1", -30, Action::SetBox, -30.5, -30.5, -30, 1},
    {"same value changes nothing", "Mic2", -40, Action::SetBox, -40.0, -40.0, -40, 0},
    {"slider at its value changes nothing", "MicPC", -55, Action::SetSlider, -55, -55.0, -55, 0},
    {"box clamps at the top", "MicPC", -55, Action::SetBox, 3.0, -5.0, -5, 1},
    {"box clamps at the bottom", "Mic2", -40, Action::SetBox, -99.0, -70.0, -70, 1},
    {"slider move over a tenth value", "Mic1", -30, Action::SetSlider, -20, -20.0, -20, 1},
};

TEST(OptionsVox, SpinBoxAndSliderStayInStepWithoutRounding)
{
    for (const PairCase &c : kPairs) {
        SCOPED_TRACE(c.what);
        // A new form for each row keeps one row's values from reaching the next.
        auto options = makeOptions();
        auto *box = control<QDoubleSpinBox>(options.get(), QString("sbVoxThreshold") + c.pair);
        auto *slider = control<QSlider>(options.get(), QString("hsVoxThreshold") + c.pair);
        ASSERT_TRUE(box && slider);
        box->setValue(c.start);
        // The start values are whole, so the cast loses nothing; this confirms that the slider
        // followed the box before the action is measured.
        ASSERT_EQ(slider->value(), int(c.start));

        // Attached after the start value is set, so only signals caused by the action are counted.
        QSignalSpy boxSpy(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
        switch (c.action) {
        case Action::SetBox: box->setValue(c.argument); break;
        case Action::SetSlider: slider->setValue(int(c.argument)); break;
        case Action::StepBox:
            // Steps are made one at a time because each stepBy call gives its own signal: an
            // argument of -3 gives three, where a single stepBy(-3) would give one.
            for (int i = 0; i < std::abs(int(c.argument)); ++i)
                box->stepBy(c.argument > 0 ? 1 : -1);
            break;
        }
        // Tenths have no exact binary form and repeated steps add up the error, so the comparison
        // allows a tiny difference.
        EXPECT_NEAR(box->value(), c.box, 1e-9);
        EXPECT_EQ(slider->value(), c.slider);
        EXPECT_EQ(boxSpy.count(), c.boxSignals);
    }
}

TEST(OptionsVox, TypedThresholdKeepsItsTenth)
{
    auto options = makeOptions();
    QDoubleSpinBox *box = options->ui.sbVoxThresholdMic1;
    // Selecting the text makes the first key replace the old value instead of adding to it.
    box->selectAll();
    // With keyboard tracking on, an acceptable partial text such as -25 already passes through the
    // pairing, so a write back from the slider could disturb the text before the last keys arrive.
    QTest::keyClicks(box, "-25.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_NEAR(box->value(), -25.5, 1e-9);
    EXPECT_EQ(options->ui.hsVoxThresholdMic1->value(), -25);
}

// Follows one signal through the pairing from both ends, then checks that the other pairs stay
// apart from it.
TEST(OptionsVox, PcThresholdSignalCarriesTheValueOnce)
{
    auto options = makeOptions();
    QSignalSpy pc(options.get(), &Options::voxThreasholdPcChanged);
    // The slider moves to -5 as a result, yet the signal must come once and still carry -5.4.
    options->ui.sbVoxThresholdMicPC->setValue(-5.4);
    ASSERT_EQ(pc.count(), 1);
    EXPECT_NEAR(pc.at(0).at(0).toDouble(), -5.4, 1e-9);

    // A slider move reaches the box and so the signal, with the whole number.
    options->ui.hsVoxThresholdMicPC->setValue(-20);
    ASSERT_EQ(pc.count(), 2);
    EXPECT_DOUBLE_EQ(pc.at(1).at(0).toDouble(), -20.0);

    // The other two pairs never reach it.
    options->ui.sbVoxThresholdMic1->setValue(-10.2);
    // One box and one slider are moved, so both directions of the pairing are covered for the
    // other pairs.
    options->ui.hsVoxThresholdMic2->setValue(-11);
    EXPECT_EQ(pc.count(), 2);
}

TEST(OptionsVox, EnableAndTimeoutSignalsFollowTheirControls)
{
    auto options = makeOptions();
    QSignalSpy enable(options.get(), &Options::voxEnableChanged);
    QSignalSpy timeout(options.get(), &Options::voxTimeoutChanged);

    // click() toggles the unchecked box as a user would, which gives the single true signal
    // expected below.
    options->ui.chbVoxEnable->click();
    options->ui.chbVoxEnable->setChecked(true); // no change, no signal
    options->ui.sbVoxTimeouToRX->setValue(700);
    options->ui.sbVoxTimeouToRX->setValue(700);
    // The box holds 700 here, so the clamped 10 is a real change and is signalled; the signal
    // carries the limited value, not the 5 that was asked for.
    options->ui.sbVoxTimeouToRX->setValue(5); // clamps to 10

    ASSERT_EQ(enable.count(), 1);
    EXPECT_TRUE(enable.at(0).at(0).toBool());
    ASSERT_EQ(timeout.count(), 2);
    EXPECT_EQ(timeout.at(0).at(0).toInt(), 700);
    EXPECT_EQ(timeout.at(1).at(0).toInt(), 10);

    // setChecked alone is enough to raise the signal when the state really changes.
    options->ui.chbVoxEnable->setChecked(false);
    ASSERT_EQ(enable.count(), 2);
    EXPECT_FALSE(enable.at(1).at(0).toBool());
}

TEST(OptionsVox, TabStartsAsBuilt)
{
    auto options = makeOptions();
    EXPECT_FALSE(control<QCheckBox>(options.get(), "chbVoxEnable")->isChecked());
    EXPECT_EQ(control<QCheckBox>(options.get(), "chbVoxEnable")->text(), "VOX enable");
    for (const char *name : {"groupBox_55", "groupBox_56", "groupBox_57"})
        EXPECT_EQ(control<QGroupBox>(options.get(), name)->minimumWidth(), 180) << name;
    for (const char *name : {"hsVoxThresholdMic1", "hsVoxThresholdMic2", "hsVoxThresholdMicPC"}) {
        auto *slider = control<QSlider>(options.get(), name);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal) << name;
        // A fixed vertical policy keeps the slider at its hinted height when the group gets spare
        // room.
        EXPECT_EQ(slider->sizePolicy().verticalPolicy(), QSizePolicy::Fixed) << name;
    }
}

} // namespace

namespace {

// The pairing slots re-attach their own connection; one that went missing is a programming
// error that stops the program and names the slot and this unit.
TEST(OptionsVoxDeathTest, PairingSlotStopsWhenItsConnectionIsMissing)
{
    // The statement runs in a child process, so the broken form and the abort never touch this
    // one. Removing the connection first leaves the slot nothing to detach when it is invoked by
    // name. The pattern is matched against the child's error output and accepts any line number,
    // so edits to the unit do not break it.
    EXPECT_DEATH(
        {
            auto options = makeOptions();
            QObject::disconnect(options->ui.hsVoxThresholdMic2, SIGNAL(valueChanged(int)), options.get(),
                                SLOT(changedVoxMic2(int)));
            QMetaObject::invokeMethod(options.get(), "changedVoxMic2", Q_ARG(int, -20));
        },
        "Options::changedVoxMic2\\(int\\).*CHECKED_DISCONNECT failed.*"
        "Options/Options\\.cpp, line [0-9]+");
}

} // namespace
