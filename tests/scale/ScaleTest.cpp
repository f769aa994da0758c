/*
 * Checks a nine-digit frequency display that is tuned by mouse and wheel and keeps a menu of
 * recently used frequencies. Digits are counted from the right: digit 0 is single hertz, digit 8
 * is 100 MHz. The tests send Qt events straight to the items and call timer-driven slots by name,
 * so they need not wait for real time, then read the result back from the widget, its signals and
 * a fake panorama. Each test builds its own Scale, but the locale and the style sheet are
 * application-wide and are set back afterwards.
 */
#include "Scale.h"
#include "ScaleItem.h"
#include "ScalePanoramaAbstract.h"

#include "AppearanceResources.h"
#include "FontManager.h"
#include "StyleSheetControl.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds the panorama state that the scale reads when it stores an entry, and logs what the scale
// writes when it recalls one. Both setters expect stopMove to be false. A recall must set the
// centre first and the offset second, because the two calls together fill one log record.
class FakePanorama : public ScalePanoramaAbstract
{
public:
    double centre = 14000000;
    double offset = 0;
    double viewSpan = 192000;
    bool spect = false;
    std::vector<std::pair<double, double>> calls; // (centre, offset) per recall

    double centerFreq() const override { return centre; }
    double filterAFreq() const override { return offset; }
    double span() const override { return viewSpan; }
    bool spectState() const override { return spect; }
    void setCenterFreq(double value, bool stopMove) override
    {
        EXPECT_FALSE(stopMove);
        centre = value;
        // Logged with the offset still in force; the setFilterAFreq() call that follows replaces
        // the second value.
        calls.push_back({value, offset});
    }
    void setFilterAFreq(double value, bool stopMove) override
    {
        EXPECT_FALSE(stopMove);
        offset = value;
        // Completes the record opened by setCenterFreq(), so at least one record must exist by
        // now: back() on an empty vector is undefined.
        calls.back().second = value;
    }
};

enum class Input { Left, Right, Middle, WheelUp, WheelDown, WheelSideways };

// Delivers one input to the middle of the item before returning. The mouse cases send a press with
// no release, so the scale has to react to the press itself.
void send(QWidget* item, Input input)
{
    const QPoint centre = item->rect().center();
    const auto wheel = [&](QPoint angle) {
        // The pixel delta is left empty, so the angle delta alone carries the turn. 120 is one
        // notch of an ordinary wheel.
        QWheelEvent e(centre, item->mapToGlobal(centre), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(item, &e);
    };
    switch (input) {
    case Input::Left: QTest::mousePress(item, Qt::LeftButton, {}, centre); break;
    case Input::Right: QTest::mousePress(item, Qt::RightButton, {}, centre); break;
    case Input::Middle: QTest::mousePress(item, Qt::MiddleButton, {}, centre); break;
    case Input::WheelUp: wheel({0, 120}); break;
    case Input::WheelDown: wheel({0, -120}); break;
    // The larger horizontal turn wins over a small upward vertical one.
    case Input::WheelSideways: wheel({-120, 15}); break;
    }
}

// Reads the digits from 100 MHz down to 1 Hz. A digit can hold 10 (see DigitsLitAndShown), which
// would make the text ten characters long instead of nine.
QString shown(const Scale& s)
{
    QString text;
    for (int i = Scale::digitCount - 1; i >= 0; --i)
        text += QString::number(s.digit(i)->number());
    return text;
}

// Same order as shown(), so a character here describes the digit at the same position there: 'L'
// lit, 'd' dim.
QString litPattern(const Scale& s)
{
    QString text;
    for (int i = Scale::digitCount - 1; i >= 0; --i)
        text += s.digit(i)->isLit() ? 'L' : 'd';
    return text;
}

// Runs the slot at once, by name, as if the stay on a frequency had lasted long enough. A failed
// ASSERT leaves only this helper; the calling test goes on.
void addFreqToMenu(Scale& s)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&s, "addFreqToMenu"));
}

// Fixes the default locale, because the menu texts are compared with their thousands separators,
// as in "14,076,000.0 Hz". Without this the result would depend on the machine's settings.
class ScaleTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// One input on one item per case. Digit n steps by 10 to the power n, and the carry or borrow runs
// through the whole number: 14099999 plus 1 gives 14100000.
TEST_F(ScaleTest, DigitInputSteps)
{
    struct Case
    {
        const char* name;
        qint64 start, minimum, maximum;
        int digit; // -1: point 0
        Input input;
        bool lock;
        qint64 expected;
        bool emitted;
    };
    // A step that would leave the limits is dropped, not clamped: 29990000 plus 100000 is
    // 30090000, above 30000000, so the frequency stays and no signal is sent. A middle click is
    // raised to the minimum instead: on digit 6, 1850000 becomes 1000000 and then 1800000.
    const Case cases[] = {
        {"carry through all places", 14099999, 0, 800000000, 0, Input::Left, false, 14100000, true},
        {"borrow on right click", 14100000, 0, 800000000, 0, Input::Right, false, 14099999, true},
        {"wheel up on 1 kHz", 14074000, 0, 800000000, 3, Input::WheelUp, false, 14075000, true},
        {"wheel down on 1 MHz", 14074000, 0, 800000000, 6, Input::WheelDown, false, 13074000, true},
        {"sideways wheel follows horizontal", 14074000, 0, 800000000, 3, Input::WheelSideways, false,
         14073000, true},
        {"step above maximum dropped", 29990000, 0, 30000000, 5, Input::Left, false, 29990000, false},
        {"step below minimum dropped", 1850000, 1800000, 30000000, 5, Input::Right, false, 1850000, false},
        {"middle click clears lower places", 14074321, 0, 800000000, 3, Input::Middle, false, 14074000, true},
        {"middle click kept above minimum", 1850000, 1800000, 30000000, 6, Input::Middle, false, 1800000, true},
        {"middle click on 100 MHz", 14074000, 100000, 30000000, 8, Input::Middle, false, 100000, true},
        {"locked click", 14074000, 0, 800000000, 3, Input::Left, true, 14074000, false},
        {"locked wheel", 14074000, 0, 800000000, 3, Input::WheelUp, true, 14074000, false},
        {"locked middle", 14074321, 0, 800000000, 3, Input::Middle, true, 14074321, false},
        {"point click inert", 14074000, 0, 800000000, -1, Input::Left, false, 14074000, false},
        {"point wheel inert", 14074000, 0, 800000000, -1, Input::WheelUp, false, 14074000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale s;
        // The limits go in before the frequency, since setFreq() clamps to them, and the lock
        // comes last, just before the input.
        s.setFreqMin(double(c.minimum));
        s.setFreqMax(double(c.maximum));
        s.setFreq(double(c.start));
        s.setLock(c.lock);
        // The spies are attached after the setup, so the signal sent by setFreq() above is not
        // counted.
        QSignalSpy freq(&s, &Scale::changedFreq);
        QSignalSpy freq2(&s, &Scale::changedFreq2);
        send(c.digit < 0 ? static_cast<QWidget*>(s.point(0)) : s.digit(c.digit), c.input);
        EXPECT_EQ(s.frequency(), c.expected);
        // Pads to nine places with zeros: 14074000 is compared as "014074000".
        EXPECT_EQ(shown(s), QString("%1").arg(c.expected, 9, 10, QChar('0')));
        // ASSERT rather than EXPECT, because first() below needs an entry in the spy.
        ASSERT_EQ(freq.size(), c.emitted ? 1 : 0);
        ASSERT_EQ(freq2.size(), c.emitted ? 1 : 0);
        if (c.emitted) {
            EXPECT_EQ(freq.first().first().toDouble(), double(c.expected));
            EXPECT_EQ(freq2.first().first().toDouble(), double(c.expected));
        }
    }
}

// Setting the frequency from code differs from user input: a value outside the limits is clamped,
// not dropped, and only changedFreq2 is sent, carrying the clamped value. Fractions of a hertz are
// cut off, so 14074000.9 becomes 14074000.
TEST_F(ScaleTest, SetFreqTruncatesClampsAndNeverSendsChangedFreq)
{
    struct Case
    {
        double input, minimum, maximum;
        qint64 expected;
    };
    const Case cases[] = {{14074000.9, 0, 800000000, 14074000},
                          {35000000, 0, 30000000, 30000000},
                          {100, 1800000, 30000000, 1800000},
                          {5000000, 2000000, 1000000, 2000000}}; // crossed limits: the minimum wins
    // With crossed limits, 5000000 ends at 2000000, as if it were first lowered to the maximum of
    // 1000000 and then raised to the minimum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Scale s;
        s.setFreqMin(c.minimum);
        s.setFreqMax(c.maximum);
        QSignalSpy freq(&s, &Scale::changedFreq);
        QSignalSpy freq2(&s, &Scale::changedFreq2);
        s.setFreq(c.input);
        EXPECT_EQ(s.frequency(), c.expected);
        EXPECT_TRUE(freq.isEmpty());
        ASSERT_EQ(freq2.size(), 1);
        EXPECT_EQ(freq2.first().first().toDouble(), double(c.expected));
    }
}

// Digits are lit from the highest non-zero one down, zeros in between included: 007050000 has two
// dim places and seven lit ones. At 0 every digit is dim, yet point 0 stays lit.
TEST_F(ScaleTest, DigitsLitAndShown)
{
    Scale s;
    // The maximum is raised first, or the clamp in setFreq() could cut the 1 GHz below.
    s.setFreqMax(2000000000);
    s.setFreq(1000000000);
    // The top digit takes everything from 100 MHz up, so 1000000000 / 100000000 shows as 10 in a
    // single item.
    EXPECT_EQ(s.digit(8)->number(), 10);
    EXPECT_EQ(litPattern(s), "LLLLLLLLL");

    s.setFreq(7050000);
    EXPECT_EQ(shown(s), "007050000");
    EXPECT_EQ(litPattern(s), "ddLLLLLLL");

    s.setFreq(0);
    EXPECT_EQ(litPattern(s), "ddddddddd");
    EXPECT_TRUE(s.point(0)->isLit());
}

// A tuning step draws again only the digits it changes, lit state included.
TEST_F(ScaleTest, OnlyChangedDigitsAreRepainted)
{
    // Counts paint events on their way to a digit. Returning false lets the event continue, so the
    // digit is still painted.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };
    Scale s;
    s.setFreqMax(2000000000);
    s.resize(400, 60);
    s.show();
    // The first full painting has to be over before the counters are installed, or it would be
    // counted as a repaint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    s.setFreq(7050000);
    QCoreApplication::processEvents();
    // Created at full size in one go: a QObject can be neither copied nor moved, and the digits
    // keep the counters' addresses.
    std::vector<PaintCounter> counters(Scale::digitCount);
    for (int i = 0; i < Scale::digitCount; ++i)
        s.digit(i)->installEventFilter(&counters[size_t(i)]);
    // Flushes pending repaints, reports which digits were painted since the last call, and resets
    // the counters for the next one. Several paints of one digit still give a single 'P'.
    auto painted = [&] {
        QCoreApplication::processEvents();
        QString text;
        for (int i = Scale::digitCount - 1; i >= 0; --i) {
            text += counters[size_t(i)].paints ? 'P' : '.';
            counters[size_t(i)].paints = 0;
        }
        return text;
    };
    s.setFreq(7050010);
    EXPECT_EQ(painted(), ".......P.");
    s.setFreq(7050010);
    EXPECT_EQ(painted(), ".........");
    // From 007050010 to 017049990 the digits 7, 4, 3, 2 and 1 change. Digit 7 also turns from dim
    // to lit, while the digits 6 and 5, though between changed ones, keep their value and must not
    // be drawn.
    s.setFreq(17049990);
    EXPECT_EQ(painted(), ".P..PPPP.");
    EXPECT_EQ(shown(s), "017049990");
    EXPECT_EQ(litPattern(s), "dLLLLLLLL");
}

TEST_F(ScaleTest, DecimalAndKt9HideTheirItems)
{
    Scale s;
    // isVisible() is true only when the parent is shown too, so the scale must be on screen before
    // the checks.
    s.show();
    s.setFreq(14074321);
    s.setEnableDec(false);
    EXPECT_FALSE(s.digit(0)->isVisible());
    EXPECT_FALSE(s.point(0)->isVisible());
    // Switching the decimal part off also zeroes the hidden digit, which held the 1 of 14074321.
    EXPECT_EQ(s.digit(0)->number(), 0);
    s.setEnableDec(true);
    EXPECT_TRUE(s.digit(0)->isVisible());
    EXPECT_TRUE(s.point(0)->isVisible());

    s.setEnableKT9(true);
    EXPECT_FALSE(s.digit(8)->isVisible());
    s.setEnableKT9(false);
    EXPECT_TRUE(s.digit(8)->isVisible());
}

// The large digits span both rows of the grid. The quick memory buttons take row 0 from column 9
// to 14, above point 0 and the small hertz digits in row 1.
TEST_F(ScaleTest, LayoutCellsAndToolTips)
{
    Scale s;
    auto* grid = qobject_cast<QGridLayout*>(s.layout());
    ASSERT_NE(grid, nullptr);
    // Returns row, column, row span and column span, in that order.
    const auto cell = [&](QWidget* w) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
        return QList<int>{row, column, rows, columns};
    };
    EXPECT_EQ(cell(s.digit(8)), QList<int>({0, 2, 2, 1}));
    EXPECT_EQ(cell(s.digit(6)), QList<int>({0, 4, 2, 1}));
    EXPECT_EQ(cell(s.point(1)), QList<int>({0, 5, 2, 1}));
    EXPECT_EQ(cell(s.digit(3)), QList<int>({0, 8, 2, 1}));
    EXPECT_EQ(cell(s.quickMemWidget()), QList<int>({0, 9, 1, 6}));
    EXPECT_EQ(cell(s.point(0)), QList<int>({1, 9, 1, 1}));
    EXPECT_EQ(cell(s.digit(0)), QList<int>({1, 12, 1, 1}));
    EXPECT_EQ(s.quickMemWidget()->objectName(), "WidgetQuickMem");

    const QStringList names{"ButtonQuickMemPrev", "ButtonQuickMemSw", "ButtonQuickMemNext"};
    const QStringList before{"Move to previous station.", "Quick memory list.", "Move to next station."};
    const QStringList after{"Quick Memory. Go back to previous frequency", "Quick Memory. Last 16 frequencies",
                            "Quick Memory. Go to next frequency"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.button(i)->objectName(), names[i]);
        EXPECT_EQ(s.button(i)->toolTip(), before[i]);
    }
    EXPECT_EQ(s.button(1)->menu(), s.quickMemMenu());
    // The tool tips given at construction are replaced by the second set only here.
    s.retranslate();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.button(i)->toolTip(), after[i]);

    // Small hertz digits at 0.67 of the pixel size.
    s.setDigitPixelSize(55);
    EXPECT_EQ(s.digit(3)->itemFont().pixelSize(), 55);
    // 0.67 of 55 is 36.85, and the fraction is cut off, not rounded.
    EXPECT_EQ(s.digit(2)->itemFont().pixelSize(), 36);
    EXPECT_EQ(s.point(1)->itemFont().pixelSize(), 36);
    s.setDigitsHeight(5);
    EXPECT_EQ(s.digit(8)->baselineOffset(), 5);
    EXPECT_EQ(s.point(0)->baselineOffset(), 5);
}

// Moves the fade by hand between alpha 180 and 255. Going up in tens, seven steps reach 250 and
// the eighth stops at 255; going down, seven reach 185 and the eighth stops at 180.
TEST_F(ScaleTest, HoverFadesInAndOutInEightSteps)
{
    // Takes the place of one timer tick. The test never runs the event loop, so real ticks cannot
    // add steps of their own.
    const auto step = [](ScaleItem* item) { ASSERT_TRUE(QMetaObject::invokeMethod(item, "colorUpdate")); };
    // The limit of 100 turns a fade that never ends into a failed count instead of a hang.
    const auto stepsUntilStopped = [&](ScaleItem* item) {
        int steps = 0;
        while (item->isFading() && steps < 100) {
            step(item);
            ++steps;
        }
        return steps;
    };
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    ScaleItem item(ScaleItem::Digit);
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_TRUE(item.isHovered());
    EXPECT_EQ(stepsUntilStopped(&item), 8);
    EXPECT_EQ(item.alpha(), 255);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_EQ(stepsUntilStopped(&item), 8);
    EXPECT_EQ(item.alpha(), 180);

    // Locked: never lights up, but a lit digit still fades out.
    QCoreApplication::sendEvent(&item, &enter);
    step(&item);
    step(&item);
    // Two steps have brought the alpha from 180 to 200. Locking now must not freeze the digit
    // there.
    item.setLocked(true);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_EQ(stepsUntilStopped(&item), 3); // 200 -> 190 -> 180 -> stop
    EXPECT_EQ(item.alpha(), 180);
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_FALSE(item.isHovered());
    EXPECT_FALSE(item.isFading());

    // Points do not react to the mouse at all, even when unlocked.
    ScaleItem point(ScaleItem::Point);
    QCoreApplication::sendEvent(&point, &enter);
    EXPECT_FALSE(point.isFading());
}

// Each setFreq() leaves the timer running, and only the state present when the slot runs is
// stored, so three quick changes give one entry.
TEST_F(ScaleTest, QuickMemoryStoresOneEntryPerStay)
{
    FakePanorama pan;
    Scale s;
    s.setPanorama(&pan);
    s.setFreq(14074000);
    s.setFreq(14075000);
    pan.offset = 3000;
    s.setFreq(14076000);
    EXPECT_TRUE(s.isQuickMemTimerActive());
    addFreqToMenu(s);
    EXPECT_FALSE(s.isQuickMemTimerActive());
    ASSERT_EQ(s.quickMemEntries().size(), 1);
    // Centre, offset and span come from the panorama, while the menu text below comes from the
    // scale's own frequency: 14,076,000, not 14000000 plus 3000.
    EXPECT_EQ(s.quickMemEntries()[0].centerFreq, 14000000);
    EXPECT_EQ(s.quickMemEntries()[0].offset, 3000);
    EXPECT_EQ(s.quickMemEntries()[0].span, 192000);
    EXPECT_EQ(s.quickMemActions()[0]->text(), "14,076,000.0 Hz");
    EXPECT_TRUE(s.quickMemActions()[0]->isChecked());

    // The same state again is not stored.
    addFreqToMenu(s);
    EXPECT_EQ(s.quickMemEntries().size(), 1);

    // With the spectrum state on, the offset is stored as 0.
    pan.spect = true;
    addFreqToMenu(s);
    // The panorama's offset is still 3000, but it is stored as 0, so the state differs from the
    // checked entry and a second one is added at the front.
    ASSERT_EQ(s.quickMemEntries().size(), 2);
    EXPECT_EQ(s.quickMemEntries()[0].offset, 0);

    // With nothing checked, only the newest is compared.
    s.quickMemActions()[0]->setChecked(false);
    ASSERT_EQ(s.quickMemMenu()->actions().size(), 2);
    addFreqToMenu(s);
    EXPECT_EQ(s.quickMemEntries().size(), 2);
}

// Twenty states are stored with i from 0 to 19. The three oldest drop out, so i = 19 is first and
// i = 3 last.
TEST_F(ScaleTest, QuickMemoryKeepsSeventeenNewestFirst)
{
    FakePanorama pan;
    Scale s;
    s.setPanorama(&pan);
    for (int i = 0; i < 20; ++i) {
        // The offset moves with the frequency, so that every round gives the panorama a new state;
        // a repeated one would not be stored.
        pan.offset = 1000.0 * i;
        s.setFreq(14000000 + 1000.0 * i);
        addFreqToMenu(s);
    }
    ASSERT_EQ(s.quickMemEntries().size(), 17);
    ASSERT_EQ(s.quickMemActions().size(), 17);
    // Entries, actions and menu must stay in the same order, because an index into one is used for
    // the others.
    EXPECT_EQ(s.quickMemMenu()->actions(), s.quickMemActions());
    EXPECT_EQ(s.quickMemActions().first()->text(), "14,019,000.0 Hz");
    EXPECT_TRUE(s.quickMemActions().first()->isChecked());
    EXPECT_EQ(s.quickMemActions().last()->text(), "14,003,000.0 Hz");
    EXPECT_EQ(s.quickMemEntries().last().offset, 3000);
}

// Index 0 is the newest entry, so "previous" raises the index and "next" lowers it; both stop at
// the ends without wrapping. After the loop, the entries 0, 1 and 2 hold the offsets 2000, 1000
// and 0.
TEST_F(ScaleTest, QuickMemoryPreviousNextAndRecall)
{
    FakePanorama pan;
    Scale s;
    s.setPanorama(&pan);
    for (int i = 0; i < 3; ++i) {
        pan.offset = 1000.0 * i;
        s.setFreq(14000000 + 1000.0 * i);
        addFreqToMenu(s);
    }
    // Newest checked: next does nothing.
    s.quickMemNext();
    EXPECT_TRUE(pan.calls.empty());

    // Moves from entry 0 to entry 1 and writes that entry's centre and offset to the panorama.
    s.quickMemPrev();
    EXPECT_TRUE(s.quickMemActions()[1]->isChecked());
    ASSERT_EQ(pan.calls.size(), 1u);
    EXPECT_EQ(pan.calls.back(), std::make_pair(14000000.0, 1000.0));

    // Staying on a recalled state stores nothing new.
    addFreqToMenu(s);
    EXPECT_EQ(s.quickMemEntries().size(), 3);

    s.quickMemPrev();
    EXPECT_TRUE(s.quickMemActions()[2]->isChecked());
    s.quickMemPrev(); // oldest checked
    // Still two calls: the third step back found no older entry and wrote nothing.
    EXPECT_EQ(pan.calls.size(), 2u);

    // A narrower view centres on the stored frequency.
    pan.viewSpan = 96000;
    // Entry 1 was stored with a span of 192000, and the view is now 96000. The recall therefore
    // centres on 14000000 plus 1000 and sets the offset to 0.
    s.quickMemNext();
    EXPECT_EQ(pan.calls.back(), std::make_pair(14001000.0, 0.0));

    // A menu choice recalls its entry.
    pan.viewSpan = 192000;
    // trigger() acts like a click in the menu, so it recalls as well as checks the entry.
    s.quickMemActions()[0]->trigger();
    EXPECT_EQ(pan.calls.back(), std::make_pair(14000000.0, 2000.0));
    EXPECT_TRUE(s.quickMemActions()[0]->isChecked());

    // Nothing checked: neither button moves.
    s.quickMemActions()[0]->setChecked(false);
    const size_t before = pan.calls.size();
    s.quickMemPrev();
    s.quickMemNext();
    EXPECT_EQ(pan.calls.size(), before);

    // The buttons are wired to the same slots.
    s.quickMemActions()[1]->setChecked(true);
    // Entry 1 is checked at this point, so button 0 goes back to entry 2 and button 2 returns to
    // entry 1.
    QTest::mouseClick(s.button(0), Qt::LeftButton);
    EXPECT_TRUE(s.quickMemActions()[2]->isChecked());
    QTest::mouseClick(s.button(2), Qt::LeftButton);
    EXPECT_TRUE(s.quickMemActions()[1]->isChecked());
}

// Without a panorama there is no centre, offset or span to store, so the slot adds nothing and the
// timer is not left running.
TEST_F(ScaleTest, NoPanoramaNoEntries)
{
    Scale s;
    s.setFreq(14074000);
    addFreqToMenu(s);
    EXPECT_TRUE(s.quickMemEntries().isEmpty());
    EXPECT_TRUE(s.quickMemMenu()->actions().isEmpty());
    EXPECT_FALSE(s.isQuickMemTimerActive());
}

TEST_F(ScaleTest, StyleSheetsGiveTheQuickMemoryButtonsTheirLook)
{
    // Comes before any ":/" path is used, since Qt finds such a path only when its resources are
    // registered.
    initAppearanceResources();
    const struct
    {
        const char* sheet;
        int largerThan;
    } cases[] = {{":/style/resource/stylesheet/dark.qss", 0},
                 {":/style/resource/stylesheet/gray.qss", 0},
                 {":/style/resource/stylesheet/dark_4k.qss", 20},
                 {":/style/resource/stylesheet/gray_4k.qss", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const QString sheet = StyleSheetControl::readStyleSheet(QString::fromLatin1(c.sheet));
        ASSERT_TRUE(sheet.contains("WidgetQuickMem"));
        // Set before the scale is built, so that the buttons take their sizes from this sheet by
        // the time they are shown.
        qApp->setStyleSheet(sheet);
        Scale s;
        s.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
        for (int i = 0; i < 3; ++i) {
            QPushButton* b = s.button(i);
            // Equal minimum and maximum sizes mean the sheet fixes the button's size.
            EXPECT_EQ(b->minimumSize(), b->maximumSize());
            EXPECT_GT(b->maximumWidth(), c.largerThan);
            EXPECT_LT(b->maximumWidth(), 40);
        }
    }
    // The sheet belongs to the application, so it would otherwise carry over into later tests.
    qApp->setStyleSheet(QString());
    for (const char* icon : {"QuickMemPrev", "QuickMemList", "QuickMemNext"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/resource/Scale/%1.png").arg(icon)).isNull()) << icon;
}

// The digits take the largest size that fits the scale's width, never more than asked for, and no
// two items overlap at a real frequency.
TEST_F(ScaleTest, DigitsShrinkToFitTheWidthWithoutOverlapping)
{
    // The widths below depend on font metrics, so the fonts are loaded before a Scale measures
    // anything.
    loadApplicationFonts();
    const struct
    {
        int pixelSize;
        int width;
        bool quickMem;
        double frequency;
    } cases[] = {{55, 216, true, 1904930}, {55, 216, true, 145500000}, {80, 300, true, 145500000},
                 {34, 150, false, 1904930}, {34, 600, false, 145500000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelSize << " px in " << c.width << " px");
        Scale s;
        if (!c.quickMem)
            s.hideQuickMemory();
        s.setDigitPixelSize(c.pixelSize);
        s.setFixedWidth(c.width);
        s.setFreq(c.frequency);
        s.show();
        // Lets the pending layout and resize events run, so that the digit size and geometry read
        // below are final.
        QCoreApplication::processEvents();

        EXPECT_LE(s.digitPixelSize(), c.pixelSize);
        // Together with the check on one pixel more, this shows that the chosen size is the
        // largest that fits. When the size asked for is reached, there is nothing larger to rule
        // out.
        EXPECT_LE(s.neededWidth(s.digitPixelSize()), c.width);
        if (s.digitPixelSize() < c.pixelSize) {
            EXPECT_GT(s.neededWidth(s.digitPixelSize() + 1), c.width);
        }
        QList<QWidget*> items;
        for (int i = 0; i < Scale::digitCount; ++i)
            items << s.digit(i);
        items << s.point(0) << s.point(1);
        // The separating points take room of their own (the font's point has no advance).
        EXPECT_GE(s.point(1)->width(), 3);
        EXPECT_GE(s.point(0)->width(), 3);
        // Starting j at i + 1 tests each pair once. The geometries are in the scale's own
        // coordinates, so they can be compared with its rect and with each other.
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(s.rect().contains(items[i]->geometry())) << i;
            for (int j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i]->geometry().intersects(items[j]->geometry())) << i << " " << j;
        }
    }
    // Wide enough: the size asked for.
    Scale wide;
    // Unlike the 600 px case in the table, the quick memory buttons stay visible here.
    wide.setDigitPixelSize(34);
    wide.setFixedWidth(600);
    wide.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wide.digitPixelSize(), 34);
}
