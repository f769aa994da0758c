/*
 * Drives an Equalizer through its sliders, preset box and buttons and compares what it emits,
 * shows and stores, then feeds it settings files, well-formed and malformed. A QSignalSpy on
 * changedValueRxEq counts the level reports, and clearing it before a step makes the count belong
 * to that step. EqualizerTest shows the dialog first because its tests type and click, while
 * EqualizerSettings writes small ini sections and passes them to readSettings(). Throughout,
 * preset 0 is "Custom" with the manual curve, and named presets follow by position. A separate
 * case covers the life of the EqSync instance.
 */
#include "EqSync.h"
#include "Equalizer.h"
#include "IniText.h"
#include "Printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextCodec>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// One entry for each band. The length matters, because setRxEqValue() ignores a list of any other
// size.
QList<int> flat(int level)
{
    QList<int> levels;
    for (int i = 0; i < Equalizer::kBands; ++i)
        levels << level;
    return levels;
}

// 18 distinct levels, -15 + offset ... counting up by one (clamped at 15).
QList<int> ramp(int offset)
{
    // ramp(0) runs from -15 to 2 and ramp(12) from -3 to 14. An offset above 13 would repeat 15 at
    // the end, and a mix-up of the last bands could then go unseen.
    QList<int> levels;
    for (int i = 0; i < Equalizer::kBands; ++i)
        levels << qMin(15, -15 + offset + i);
    return levels;
}

QStringList items(QComboBox* box)
{
    QStringList t;
    for (int i = 0; i < box->count(); ++i)
        t << box->itemText(i);
    return t;
}

QStringList presetNames(const Equalizer& eq)
{
    QStringList names;
    for (const EqPreset& p : eq.presets())
        names << p.name;
    return names;
}

// The level list carried by report i. The caller has to make sure that this report exists, which
// is why the tests assert the spy's size first.
QList<int> emitted(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<QList<int>>();
}

// A right-button click the way the window system delivers it.
void rightClick(QWidget* w)
{
    const QPointF pos(w->width() / 2, w->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On a release, button() still names the right button, while buttons() no longer holds it.
        // A handler that looks at buttons() would see nothing in the second event.
        QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
}

// A name typed into the preset box and confirmed.
void typePreset(Equalizer& eq, const QString& name)
{
    // Return makes the editable combo box take the text: an unknown name becomes a new item and a
    // known one is selected. A new preset gets the levels on the sliders at that moment, so tests
    // set the curve before they call this.
    QLineEdit* edit = eq.cbRxEqProfile->lineEdit();
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Gives each test a new, visible dialog with a spy on its level reports. The spy is declared after
// the dialog because its initialiser uses it, and so it is also destroyed first.
class EqualizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eq.show();
        // A failed assertion in SetUp() keeps the test body from running, so no keys or clicks go
        // to a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&eq));
    }
    Equalizer eq;
    QSignalSpy levels{&eq, &Equalizer::changedValueRxEq};
};

// What one column of the grid should hold: the object names of the slider and of its value label,
// and the text of the band label.
struct BandRow
{
    const char* slider;
    const char* value;
    const char* band;
};

// The order is that of the columns and of sliders(), so row i describes level i. Names must match
// the form letter by letter, including "slRxk2kHz".
const BandRow kBands[] = {
    {"slRx31Hz", "lbRxValue31", "31"},           {"slRx63Hz", "lbRxValue63", "63"},
    {"slRx87Hz", "lbRxValue87", "87"},           {"slRx125Hz", "lbRxValue125", "125"},
    {"slRx175Hz", "lbRxValue175", "175"},        {"slRx250Hz", "lbRxValue250", "250"},
    {"slRx350Hz", "lbRxValue350", "350"},        {"slRx500Hz", "lbRxValue500", "500"},
    {"slRx700Hz", "lbRxValue700", "700"},        {"slRx1kHz", "lbRxValue1k", "1.0k"},
    {"slRx1_4kHz", "lbRxValue1_4k", "1.4k"},     {"slRxk2kHz", "lbRxValue2k", "2.0k"},
    {"slRx2_8kHz", "lbRxValue2_8k", "2.8k"},     {"slRx4kHz", "lbRxValue4k", "4.0k"},
    {"slRx5_6kHz", "lbRxValue5_6k", "5.6k"},     {"slRx8kHz", "lbRxValue8k", "8.0k"},
    {"slRx11_2kHz", "lbRxValue11_2k", "11k"},    {"slRx16kHz", "lbRxValue16k", "16k"},
};

// Gives null for an empty cell and also for a cell holding a layout or a spacer, so a caller can
// tell a missing widget without a crash.
QWidget* at(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

} // namespace

TEST(EqualizerForm, BandsInTheGrid)
{
    Equalizer eq;
    auto* grid = eq.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(eq.sliders().size(), 18);
    // Bands start in column 2, so band 17 stands in column 19 and the grid has 20 columns. Value
    // labels are in row 1, sliders in row 2 and band labels in row 3.
    for (int i = 0; i < 18; ++i) {
        const BandRow& row = kBands[i];
        SCOPED_TRACE(row.slider);
        auto* slider = qobject_cast<QSlider*>(at(grid, 2, i + 2));
        auto* value = qobject_cast<QLabel*>(at(grid, 1, i + 2));
        auto* band = qobject_cast<QLabel*>(at(grid, 3, i + 2));
        // An empty cell or a widget of another type gives null in the casts above. The test stops
        // here then, before the pointers are used.
        ASSERT_TRUE(slider && value && band);
        EXPECT_EQ(slider->objectName(), QLatin1String(row.slider));
        EXPECT_EQ(eq.sliders().at(i), slider);
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
        EXPECT_EQ(slider->minimum(), -15);
        EXPECT_EQ(slider->maximum(), 15);
        EXPECT_EQ(slider->pageStep(), 1);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(slider->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(value->objectName(), QLatin1String(row.value));
        EXPECT_EQ(value->text(), QStringLiteral("0"));
        EXPECT_EQ(value->alignment(), Qt::AlignCenter);
        EXPECT_EQ(band->text(), QLatin1String(row.band));
        EXPECT_EQ(band->alignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(grid->columnCount(), 20);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(at(grid, 1, 0), nullptr);
    EXPECT_EQ(at(grid, 2, 1), nullptr);
}

TEST(EqualizerForm, DialogAndTopRow)
{
    Equalizer eq;
    EXPECT_EQ(eq.objectName(), QStringLiteral("DialogEqualizer"));
    EXPECT_EQ(eq.size(), QSize(667, 307));
    EXPECT_EQ(eq.minimumSize(), QSize(553, 200));
    EXPECT_EQ(eq.windowTitle(), QStringLiteral("Form"));
    auto* outer = qobject_cast<QHBoxLayout*>(eq.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->objectName(), QStringLiteral("horizontalLayout_3"));
    EXPECT_EQ(outer->spacing(), 6);
    EXPECT_EQ(outer->contentsMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(eq.tbEqualizer->objectName(), QStringLiteral("tbEqualizer"));
    EXPECT_EQ(eq.tbEqualizer->minimumWidth(), 553);
    ASSERT_EQ(eq.tbEqualizer->count(), 1);
    EXPECT_EQ(eq.tbEqualizer->widget(0)->objectName(), QStringLiteral("tab"));
    EXPECT_EQ(eq.tbEqualizer->tabText(0), QStringLiteral("Receiver"));

    auto* grid = eq.findChild<QGridLayout*>("gridLayout");
    auto* top = eq.findChild<QHBoxLayout*>("horizontalLayout");
    ASSERT_TRUE(grid && top);
    int row, column, rowSpan, columnSpan;
    // The top row is a layout nested in the grid, so its cell is looked up by its index. Starting
    // at column 2 and spanning 18, it lies exactly above the sliders.
    grid->getItemPosition(grid->indexOf(top), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ((QList<int>{row, column, rowSpan, columnSpan}), (QList<int>{0, 2, 1, 18}));
    ASSERT_EQ(top->count(), 5);
    EXPECT_EQ(top->itemAt(0)->widget(), eq.chbRxEnable);
    // The second item is a spacer, not a widget. It takes the spare width between the check box
    // and the preset controls.
    ASSERT_NE(top->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(top->itemAt(1)->sizeHint(), QSize(40, 20));
    EXPECT_EQ(top->itemAt(1)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(top->itemAt(2)->widget(), eq.cbRxEqProfile);
    EXPECT_EQ(top->itemAt(3)->widget(), eq.pbRxEqRemove);
    EXPECT_EQ(top->itemAt(4)->widget(), eq.pbEqRxReset);

    EXPECT_EQ(eq.chbRxEnable->objectName(), QStringLiteral("chbRxEnable"));
    EXPECT_EQ(eq.chbRxEnable->text(), QStringLiteral("Enable"));
    EXPECT_FALSE(eq.chbRxEnable->isChecked());
    QComboBox* box = eq.cbRxEqProfile;
    EXPECT_EQ(box->objectName(), QStringLiteral("cbRxEqProfile"));
    EXPECT_EQ(box->minimumSize(), QSize(80, 22));
    EXPECT_EQ(box->maximumHeight(), 22);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->maxVisibleItems(), 15);
    EXPECT_EQ(box->insertPolicy(), QComboBox::InsertAtBottom);
    EXPECT_EQ(box->sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);
    EXPECT_EQ(items(box), QStringList{"Custom"});
    EXPECT_EQ(eq.pbRxEqRemove->objectName(), QStringLiteral("pbRxEqRemove"));
    EXPECT_EQ(eq.pbRxEqRemove->minimumSize(), QSize(28, 22));
    EXPECT_EQ(eq.pbRxEqRemove->maximumSize(), QSize(28, 22));
    EXPECT_TRUE(eq.pbRxEqRemove->text().isEmpty());
    EXPECT_FALSE(eq.pbRxEqRemove->icon().pixmap(16, 16).isNull()); // the picture is there
    EXPECT_EQ(eq.pbEqRxReset->objectName(), QStringLiteral("pbEqRxReset"));
    EXPECT_EQ(eq.pbEqRxReset->minimumSize(), QSize(22, 22));
    EXPECT_EQ(eq.pbEqRxReset->maximumHeight(), 22);
    EXPECT_EQ(eq.pbEqRxReset->text(), QStringLiteral("Reset"));

    // "Custom" exists from construction on. The other tests rely on finding it at position 0 and
    // on all its levels being 0.
    ASSERT_EQ(eq.presets().size(), 1);
    EXPECT_EQ(eq.presets()[0].name, QStringLiteral("Custom"));
    EXPECT_EQ(eq.presets()[0].levels, flat(0));
    EXPECT_EQ(eq.updateDelay(), 300);
}

TEST_F(EqualizerTest, MovingOneSliderReportsAllLevelsOnceAndSelectsCustom)
{
    QList<int> start = ramp(3);
    eq.setRxEqValue(start);
    // Naming the curve also selects it, so the key press below starts from a named preset and must
    // switch back to "Custom".
    typePreset(eq, "Rock");
    ASSERT_EQ(eq.cbRxEqProfile->currentText(), QStringLiteral("Rock"));
    levels.clear();

    // Key_Up raises the slider by one step: level 4 of ramp(3) is -15 + 3 + 4 = -8 and becomes -7.
    // The report carries all 18 levels, not just the moved one.
    QTest::keyClick(eq.sliders()[4], Qt::Key_Up);
    ASSERT_EQ(levels.size(), 1);
    QList<int> expected = start;
    expected[4] += 1;
    EXPECT_EQ(emitted(levels, 0), expected);
    EXPECT_EQ(eq.rxLevels(), expected);
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    EXPECT_EQ(eq.presets()[0].levels, expected);
    // The manual change went to "Custom"; the named preset still holds the curve it was stored
    // with.
    EXPECT_EQ(eq.presets()[1].levels, start);
    EXPECT_EQ(eq.lbRxValue175->text(), QString::number(expected[4]));
    EXPECT_EQ(eq.lbRxValue31->text(), QString::number(expected[0]));
}

TEST_F(EqualizerTest, LevelListsOfTheWrongSizeAreIgnored)
{
    // One level too few, one too many and none at all. A list of the wrong size is dropped as a
    // whole, so not even the bands it does cover are set.
    for (int size : {17, 19, 0}) {
        SCOPED_TRACE(size);
        QList<int> list;
        for (int i = 0; i < size; ++i)
            list << 5;
        eq.setRxEqValue(list);
        EXPECT_EQ(levels.size(), 0);
        EXPECT_EQ(eq.rxLevels(), flat(0));
    }
    // Out-of-range levels are clamped by the sliders.
    QList<int> list = ramp(0);
    list[0] = -40;
    list[17] = 16;
    eq.setRxEqValue(list);
    // Setting a whole list gives one report, however many sliders move. "Custom" stores what the
    // sliders accepted, so -40 is kept as -15 and 16 as 15.
    ASSERT_EQ(levels.size(), 1);
    QList<int> expected = ramp(0);
    expected[0] = -15;
    expected[17] = 15;
    EXPECT_EQ(emitted(levels, 0), expected);
    EXPECT_EQ(eq.presets()[0].levels, expected);
    EXPECT_EQ(eq.lbRxValue16k->text(), QStringLiteral("15"));
}

TEST_F(EqualizerTest, SetRxLevelReportsThroughTheSliderAndDirectly)
{
    struct Row
    {
        uint index;
        int value;
        int emissions;
    };
    // A new level on a valid band reports twice, once through the slider's change and once from
    // setRxLevel() itself. If the slider already has the value, or the index is above 17, just the
    // direct report is left. uint(-1) is the largest uint, so it counts as an index beyond the
    // last band.
    const Row rows[] = {{3, 7, 2}, {3, 7, 1}, {17, -15, 2}, {18, 4, 1}, {uint(-1), 4, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        levels.clear();
        eq.setRxLevel(row.index, row.value);
        EXPECT_EQ(levels.size(), row.emissions);
        // Whatever the number of reports, the last one must match the levels in force after the
        // call.
        EXPECT_EQ(emitted(levels, levels.size() - 1), eq.rxLevels());
    }
    EXPECT_EQ(eq.rxLevel(3), 7);
    EXPECT_EQ(eq.rxLevel(17), -15);
    // Reading outside 0 to 17 gives 0, which a caller cannot tell from a band that is really at 0.
    EXPECT_EQ(eq.rxLevel(-1), 0);
    EXPECT_EQ(eq.rxLevel(18), 0);
    EXPECT_EQ(eq.presets()[0].levels, eq.rxLevels());
}

TEST_F(EqualizerTest, ARightReleaseResetsOnlyItsBand)
{
    QList<int> start = ramp(5);
    eq.setRxEqValue(start);
    typePreset(eq, "Speech");
    levels.clear();
    // Band 2 of ramp(5) is at -15 + 5 + 2 = -8, so the reset is a real change. Press and release
    // together give one report.
    rightClick(eq.sliders()[2]);
    ASSERT_EQ(levels.size(), 1);
    QList<int> expected = start;
    expected[2] = 0;
    EXPECT_EQ(emitted(levels, 0), expected);
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    EXPECT_EQ(eq.presets()[0].levels, expected);
    EXPECT_EQ(eq.presets()[1].levels, start);
    // Band 9 is at -1. Band 10 of this ramp would be no use here, since it is at 0 already.
    rightClick(eq.sliders()[9]);
    expected[9] = 0;
    EXPECT_EQ(eq.rxLevels(), expected);
    // A band already at 0 reports nothing.
    levels.clear();
    rightClick(eq.sliders()[9]);
    EXPECT_EQ(levels.size(), 0);
}

TEST_F(EqualizerTest, ATypedNameKeepsTheCurveAndSelectingItRestoresIt)
{
    QList<int> saved = ramp(2);
    eq.setRxEqValue(saved);
    levels.clear();
    typePreset(eq, "Rock");
    // Storing the curve moves no slider, so there is nothing to report.
    EXPECT_EQ(levels.size(), 0);
    EXPECT_EQ(items(eq.cbRxEqProfile), (QStringList{"Custom", "Rock"}));
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", "Rock"}));
    EXPECT_EQ(eq.presets()[1].levels, saved);

    QList<int> other = flat(-4);
    eq.setRxEqValue(other);
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    levels.clear();
    eq.cbRxEqProfile->setCurrentIndex(1);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(emitted(levels, 0), saved);
    EXPECT_EQ(eq.rxLevels(), saved);
    // Applying a preset moves the sliders too, but these moves must not count as manual ones. If
    // they did, the box would jump back to "Custom" and the manual curve would be overwritten.
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 1);
    EXPECT_EQ(eq.presets()[0].levels, other); // "Custom" keeps the manual curve

    // Typing a known name selects that preset instead of adding one.
    eq.cbRxEqProfile->setCurrentIndex(0);
    // Going back to "Custom" reported its own curve. Clearing the spy leaves the single report
    // that typing the known name causes.
    levels.clear();
    typePreset(eq, "Rock");
    EXPECT_EQ(items(eq.cbRxEqProfile), (QStringList{"Custom", "Rock"}));
    EXPECT_EQ(levels.size(), 1);
    EXPECT_EQ(eq.rxLevels(), saved);

    // "Custom" holds the manual curve.
    levels.clear();
    eq.cbRxEqProfile->setCurrentIndex(0);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(eq.rxLevels(), other);
}

TEST_F(EqualizerTest, ResetAndEnable)
{
    QList<int> start = ramp(1);
    eq.setRxEqValue(start);
    typePreset(eq, "Loud");
    levels.clear();
    QTest::mouseClick(eq.pbEqRxReset, Qt::LeftButton);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(emitted(levels, 0), flat(0));
    // Reset counts as a manual change: "Custom" is selected and gets the zeros, while the named
    // preset keeps its curve.
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    EXPECT_EQ(eq.presets()[0].levels, flat(0));
    EXPECT_EQ(eq.presets()[1].levels, start);

    QSignalSpy enable(&eq, &Equalizer::changedEnableRxEq);
    eq.setRxEqEnable(true);
    eq.setRxEqEnable(true);
    QTest::mouseClick(eq.chbRxEnable, Qt::LeftButton);
    // The second setRxEqEnable(true) changes nothing and is silent. The click then turns the box
    // off, so the two signals are true and false.
    ASSERT_EQ(enable.size(), 2);
    EXPECT_TRUE(enable.at(0).at(0).toBool());
    EXPECT_FALSE(enable.at(1).at(0).toBool());

    QSignalSpy closed(&eq, &Equalizer::sClose);
    eq.close();
    ASSERT_EQ(closed.size(), 1);
    // Closing emits sClose with false and hides the dialog. The object itself stays usable, as the
    // call of set4K() below shows.
    EXPECT_FALSE(closed.at(0).at(0).toBool());
    EXPECT_FALSE(eq.isVisible());

    eq.set4K(true);
    EXPECT_EQ(eq.tbEqualizer->tabText(0), QStringLiteral("Receiver"));
}

TEST_F(EqualizerTest, RemovingPresets)
{
    // Only "Custom": nothing to remove.
    QTest::mouseClick(eq.pbRxEqRemove, Qt::LeftButton);
    EXPECT_EQ(presetNames(eq), QStringList{"Custom"});
    EXPECT_EQ(levels.size(), 0);

    QList<int> a = ramp(0), b = ramp(8), custom = flat(2);
    // Each curve is set before its name is typed, because the name stores the levels then in
    // force. The last call selects "Custom" again and leaves flat(2) in it.
    eq.setRxEqValue(a);
    typePreset(eq, "A");
    eq.setRxEqValue(b);
    typePreset(eq, "B");
    eq.setRxEqValue(custom);
    // "Custom" selected: nothing.
    levels.clear();
    QTest::mouseClick(eq.pbRxEqRemove, Qt::LeftButton);
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", "A", "B"}));
    EXPECT_EQ(levels.size(), 0);

    // A named preset: it goes, and "Custom" is shown and applied once.
    eq.cbRxEqProfile->setCurrentIndex(1);
    // Selecting "A" applied its curve and reported it; that report is not part of the removal.
    levels.clear();
    QTest::mouseClick(eq.pbRxEqRemove, Qt::LeftButton);
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", "B"}));
    EXPECT_EQ(items(eq.cbRxEqProfile), (QStringList{"Custom", "B"}));
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    EXPECT_EQ(eq.cbRxEqProfile->currentText(), QStringLiteral("Custom"));
    // Removing the item and showing "Custom" again could easily apply levels twice. One report
    // with the manual curve is expected.
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(emitted(levels, 0), custom);

    // The last named one, too.
    eq.cbRxEqProfile->setCurrentIndex(1);
    // "B" has moved from position 2 to 1. Presets and combo box items have to shift together, or
    // this position would bring up another curve.
    EXPECT_EQ(eq.rxLevels(), b);
    levels.clear();
    QTest::mouseClick(eq.pbRxEqRemove, Qt::LeftButton);
    EXPECT_EQ(presetNames(eq), QStringList{"Custom"});
    ASSERT_EQ(levels.size(), 1);
    EXPECT_EQ(eq.rxLevels(), custom);
}

namespace {

// A preset group's lines: a name given as the file holds it and 18 levels.
QByteArray presetLines(int n, const QByteArray& name, const QList<QByteArray>& levels)
{
    QByteArray text;
    // Inside a section, an ini file separates nested groups with backslashes, so the name of
    // preset 1 stands under RxEqPresets\preset1\Name.
    const QByteArray prefix = "RxEqPresets\\preset" + QByteArray::number(n) + "\\";
    text += prefix + "Name=" + name + "\n";
    // A shorter list leaves out the last level keys, and an empty one gives just the name line.
    // The malformed cases make use of both.
    for (int i = 0; i < levels.size(); ++i)
        text += prefix + "Level" + QByteArray::number(i) + "=" + levels[i] + "\n";
    return text;
}

QList<QByteArray> textLevels(const QList<int>& levels)
{
    QList<QByteArray> t;
    for (int l : levels)
        t << QByteArray::number(l);
    return t;
}

// How the file shows a byte array: bytes from 0x80 up as \x escapes.
QString fileForm(const QByteArray& bytes)
{
    QString text = QStringLiteral("@ByteArray(");
    // The loop takes the bytes as unsigned, because with a signed char a byte such as 0xd0 would
    // be negative and never reach 0x80. That byte comes out as \xd0, always with two digits.
    for (unsigned char c : bytes)
        text += c >= 0x80 ? QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0')) : QString(QChar(c));
    return text + QLatin1Char(')');
}

// Changes the codec Qt uses for local 8-bit text for the length of a scope. The destructor passes
// null, which brings back the system's default and not a codec that was set earlier, so two of
// these should not be nested.
class LocaleCodec
{
public:
    explicit LocaleCodec(const char* name) { QTextCodec::setCodecForLocale(QTextCodec::codecForName(name)); }
    ~LocaleCodec() { QTextCodec::setCodecForLocale(nullptr); }
};

class EqualizerSettings : public ::testing::Test
{
protected:
    // Reads a hand-written "[Receiver0]" section into 'eq'.
    void read(Equalizer& eq, const QByteArray& lines)
    {
        // A new file name for each call, so a second read() in the same test cannot pick up lines
        // of the first.
        const QString file = ini::freshFile(QStringLiteral("eq-read-%1").arg(m_files++));
        ini::write(file, "[Receiver0]\n" + lines);
        QSettings settings(file, QSettings::IniFormat);
        // The caller opens the receiver's group, and readSettings() uses keys relative to it.
        settings.beginGroup("Receiver0");
        eq.readSettings(&settings);
        settings.endGroup();
    }
    int m_files = 0;
};

} // namespace

TEST_F(EqualizerSettings, RoundTripWithANameOutsideTheLocalEncoding)
{
    // Latin-1 has no Cyrillic letters, so the name survives only if it is stored independently of
    // the local encoding.
    LocaleCodec latin1("ISO-8859-1");
    const QString cyrillic = QStringLiteral("Рок");
    Equalizer written;
    QList<int> a = ramp(4), b = flat(-7), custom = ramp(12);
    written.setRxEqValue(a);
    typePreset(written, cyrillic);
    written.setRxEqValue(b);
    typePreset(written, "Jazz");
    written.setRxEqValue(custom);
    written.cbRxEqProfile->setCurrentIndex(1);

    const QString file = ini::freshFile(QStringLiteral("eq-round-trip"));
    {
        // The settings object lives in a block of its own because its destructor writes the
        // pending values out. The file is read right after it.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("Receiver0");
        written.writeSettings(&settings);
    }
    // The count includes "Custom", so two named presets give 3. CurrentPresets is the position in
    // the same list.
    QMap<QString, QString> expected{{"Receiver0/RxEqPresets\\Presets", "3"},
                                    {"Receiver0/RxEqPresets\\CurrentPresets", "1"}};
    // "Custom" keeps the last manual curve when a named preset is applied by selection.
    const QList<QPair<QString, QList<int>>> presets{{"Custom", custom}, {cyrillic, a}, {"Jazz", b}};
    for (int n = 0; n < 3; ++n) {
        const QString group = QStringLiteral("Receiver0/RxEqPresets\\preset%1\\").arg(n);
        expected.insert(group + "Name", fileForm(presets[n].first.toUtf8()));
        for (int band = 0; band < 18; ++band)
            expected.insert(group + "Level" + QString::number(band), QString::number(presets[n].second[band]));
    }
    QMap<QString, QString> found = ini::read(file);
    // Written out by hand, so it does not lean on fileForm(): three letters with two UTF-8 bytes
    // each.
    EXPECT_EQ(found.value("Receiver0/RxEqPresets\\preset1\\Name"),
              QStringLiteral("@ByteArray(\\xd0\\xa0\\xd0\\xbe\\xd0\\xba)"));
    // Comparing the whole map also catches keys that should not be there. It has 2 general keys
    // and 3 presets of 19 keys, 59 in all.
    EXPECT_EQ(found, expected);

    Equalizer read;
    // Set before reading, so that the delayed update comes after 10 ms instead of the default 300.
    read.setUpdateDelay(10);
    QSignalSpy applied(&read, &Equalizer::changedValueRxEq);
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("Receiver0");
    read.readSettings(&settings);
    EXPECT_EQ(presetNames(read), (QStringList{"Custom", cyrillic, "Jazz"}));
    EXPECT_EQ(items(read.cbRxEqProfile), (QStringList{"Custom", cyrillic, "Jazz"}));
    EXPECT_EQ(read.presets()[0].levels, custom);
    EXPECT_EQ(read.presets()[1].levels, a);
    EXPECT_EQ(read.presets()[2].levels, b);
    EXPECT_EQ(read.cbRxEqProfile->currentIndex(), 1);
    // The selected preset reaches the sliders after the delay, with one report.
    EXPECT_EQ(applied.size(), 0);
    ASSERT_TRUE(applied.wait(10000));
    // wait() returns at the first report. Another 30 ms, three times the delay, gives an unwanted
    // second one time to show up.
    QTest::qWait(30);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(read.rxLevels(), a);
}

TEST_F(EqualizerSettings, NamesInTheLocalEightBitEncodingStillRead)
{
    LocaleCodec latin1("ISO-8859-1");
    Equalizer eq;
    // The byte e9 followed by no further bytes is not valid UTF-8, but it is é in Latin-1, so the
    // reader has to fall back to the local codec. "Plain" has no @ByteArray wrapper and must be
    // read as well.
    read(eq, "RxEqPresets\\Presets=3\n" + presetLines(1, "@ByteArray(Caf\\xe9)", textLevels(flat(1)))
                 + presetLines(2, "Plain", textLevels(flat(2))));
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", QStringLiteral("Café"), "Plain"}));
}

TEST_F(EqualizerSettings, ReadingAgainReplacesThePresets)
{
    const QByteArray fixture = "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=2\n"
                             + presetLines(0, "@ByteArray(Custom)", textLevels(flat(1)))
                             + presetLines(1, "@ByteArray(Rock)", textLevels(ramp(0)))
                             + presetLines(2, "@ByteArray(Pop)", textLevels(ramp(9)));
    Equalizer eq;
    eq.setUpdateDelay(0);
    read(eq, fixture);
    // Reading the same lines twice must leave three presets. Appending instead of replacing would
    // show "Rock" and "Pop" twice.
    read(eq, fixture);
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", "Rock", "Pop"}));
    EXPECT_EQ(items(eq.cbRxEqProfile), (QStringList{"Custom", "Rock", "Pop"}));
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 2);

    // A file of another device with one preset less.
    read(eq, "RxEqPresets\\Presets=2\n" + presetLines(1, "@ByteArray(Folk)", textLevels(flat(3))));
    EXPECT_EQ(presetNames(eq), (QStringList{"Custom", "Folk"}));
    EXPECT_EQ(items(eq.cbRxEqProfile), (QStringList{"Custom", "Folk"}));
    // The file names no current preset, so the selection returns to 0 and does not stay at 2, a
    // position that no longer exists.
    EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), 0);
    EXPECT_EQ(eq.presets()[0].levels, flat(1)); // no group 0: "Custom" keeps its curve
}

TEST_F(EqualizerSettings, TwoPresetsOfOneNameActByPosition)
{
    Equalizer eq;
    read(eq, "RxEqPresets\\Presets=3\n" + presetLines(1, "@ByteArray(Same)", textLevels(flat(3)))
                 + presetLines(2, "@ByteArray(Same)", textLevels(flat(-3))));
    QSignalSpy levels(&eq, &Equalizer::changedValueRxEq);
    // A search by name would stop at the first "Same" and bring levels of 3. Getting -3 shows that
    // the position decides.
    eq.cbRxEqProfile->setCurrentIndex(2);
    EXPECT_EQ(eq.rxLevels(), flat(-3));
    eq.cbRxEqProfile->setCurrentIndex(1);
    EXPECT_EQ(eq.rxLevels(), flat(3));
    // The event loop does not run in this test, so the delayed update started by read() cannot add
    // a third report.
    EXPECT_EQ(levels.size(), 2);
}

// The number of presets read is bounded both by Presets, which counts "Custom", and by the groups
// present. With Presets=2 the second named group is left out, and a count of 10^9 with two groups
// still ends at three presets. A count that is zero, negative, missing or no number means that
// nothing is read.
TEST_F(EqualizerSettings, MalformedValuesFallBack)
{
    // One settings text and the state expected after reading it. 'what' labels a failure, and
    // level1 is compared just when a named preset is expected.
    struct Case
    {
        const char* what;
        QByteArray lines;
        QStringList names;
        int current;
        QList<int> level1; // preset 1's levels, when there is one
    };
    QList<QByteArray> odd = textLevels(ramp(0));
    odd[0] = "16";
    odd[1] = "x";
    odd[2] = "-16";
    odd[3] = "15";
    odd[4] = "-15";
    odd[5] = "2.5";
    odd.removeLast(); // Level17 missing
    // A level is taken if it is a whole number from -15 to 15, both ends included. Anything else
    // becomes 0 and is neither clamped nor rounded: 16 gives 0, not the 15 a slider would make of
    // it. The missing Level17 gives 0 too.
    QList<int> oddRead = ramp(0);
    oddRead[0] = oddRead[1] = oddRead[2] = oddRead[5] = 0;
    oddRead[3] = 15;
    oddRead[4] = -15;
    oddRead[17] = 0;
    // Groups 1 and 2 without a group 0, so "Custom" keeps its initial zeros next to them.
    const QByteArray two = presetLines(1, "@ByteArray(One)", textLevels(flat(1)))
                         + presetLines(2, "@ByteArray(Two)", textLevels(flat(2)));
    // With three presets the highest valid CurrentPresets is 2; 3, 5, -1 and x all select
    // "Custom". In the last case "preset01" and "preset+2" would convert to the numbers 1 and 2,
    // yet they must not be taken for those groups, so "One" stays the sole named preset.
    const Case cases[] = {
        {"CurrentPresets 5 with three presets", "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=5\n" + two,
         {"Custom", "One", "Two"}, 0, flat(1)},
        {"CurrentPresets 2", "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=2\n" + two,
         {"Custom", "One", "Two"}, 2, flat(1)},
        {"CurrentPresets 3", "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=3\n" + two,
         {"Custom", "One", "Two"}, 0, flat(1)},
        {"CurrentPresets -1", "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=-1\n" + two,
         {"Custom", "One", "Two"}, 0, flat(1)},
        {"CurrentPresets x", "RxEqPresets\\Presets=3\nRxEqPresets\\CurrentPresets=x\n" + two,
         {"Custom", "One", "Two"}, 0, flat(1)},
        {"levels 16, x, -16, 2.5 and a missing one", "RxEqPresets\\Presets=2\n" + presetLines(1, "Odd", odd),
         {"Custom", "Odd"}, 0, oddRead},
        {"Presets 0", "RxEqPresets\\Presets=0\nRxEqPresets\\CurrentPresets=1\n" + two, {"Custom"}, 0, {}},
        {"Presets x", "RxEqPresets\\Presets=x\nRxEqPresets\\CurrentPresets=1\n" + two, {"Custom"}, 0, {}},
        {"Presets -2", "RxEqPresets\\Presets=-2\n" + two, {"Custom"}, 0, {}},
        {"Presets missing", two, {"Custom"}, 0, {}},
        {"Presets 2 of three groups", "RxEqPresets\\Presets=2\n" + two, {"Custom", "One"}, 0, flat(1)},
        {"a count of 10^9 and two groups", "RxEqPresets\\Presets=1000000000\nRxEqPresets\\CurrentPresets=2\n" + two,
         {"Custom", "One", "Two"}, 2, flat(1)},
        {"group names that are not plain numbers",
         "RxEqPresets\\Presets=9\n" + presetLines(1, "One", textLevels(flat(1))) + presetLines(1, "x", {})
             .replace("preset1", "preset01") + "RxEqPresets\\preset+2\\Name=y\n",
         {"Custom", "One"}, 0, flat(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Equalizer eq;
        eq.setUpdateDelay(0);
        // Connected before read(), so a report sent during the reading itself would be counted as
        // well.
        QSignalSpy levels(&eq, &Equalizer::changedValueRxEq);
        read(eq, c.lines);
        EXPECT_EQ(presetNames(eq), c.names);
        EXPECT_EQ(items(eq.cbRxEqProfile), c.names);
        EXPECT_EQ(eq.cbRxEqProfile->currentIndex(), c.current);
        // Guards the access below, since position 1 does not exist when "Custom" is alone.
        if (c.names.size() > 1) {
            EXPECT_EQ(eq.presets()[1].levels, c.level1);
        }
        // Even with a delay of 0 the update waits for the event loop, which qWait() runs.
        QTest::qWait(5);
        // Nothing read: nothing applied.
        EXPECT_EQ(levels.size(), c.names.size() > 1 ? 1 : 0);
    }
}

TEST(EqSync, OneInstanceAtATime)
{
    // A QPointer does not own the object but turns null when it is deleted. With no parent to do
    // it, the test has to delete the instance itself.
    QPointer<EqSync> first = EqSync::instance();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(EqSync::instance(), first.data());
    EXPECT_FALSE(first->sync());
    EXPECT_EQ(first->parent(), nullptr);
    QSignalSpy values(first.data(), &EqSync::txEqValues);
    // Qt signals are public member functions, so the test can emit this one from outside.
    emit first->txEqValues(1, flat(2));
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), 1);
    delete first.data();
    EXPECT_TRUE(first.isNull());
    std::unique_ptr<EqSync> second(EqSync::instance());
    // Comparing addresses with the first instance would prove nothing, as the new object may land
    // in the same memory. The test therefore checks that it exists and answers sync(). The
    // unique_ptr deletes it at the end, so no instance is left behind for other tests.
    EXPECT_NE(second.get(), nullptr);
    EXPECT_FALSE(second->sync());
}

namespace {

// Marks every text it is asked for, so a test sees which texts go through translation and in which
// context.
class MarkingTranslator : public QTranslator
{
public:
    // Without a loaded file a QTranslator counts as empty, so this has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // The context comes first: "Form" asked for in "Equalizer" gives "Equalizer:Form".
        return QStringLiteral("%1:%2").arg(QLatin1String(context), QLatin1String(source));
    }
};

} // namespace

TEST(EqualizerForm, TextsAreTranslatedInTheirContext)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    Equalizer eq;
    // The texts were set in the constructor and keep their marks. Taking the translator out before
    // the checks stops it from reaching later tests.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(eq.windowTitle(), QStringLiteral("Equalizer:Form"));
    EXPECT_EQ(eq.tbEqualizer->tabText(0), QStringLiteral("Equalizer:Receiver"));
    EXPECT_EQ(eq.chbRxEnable->text(), QStringLiteral("Equalizer:Enable"));
    EXPECT_EQ(eq.pbEqRxReset->text(), QStringLiteral("Equalizer:Reset"));
    EXPECT_EQ(eq.lbRxBand1_4k->text(), QStringLiteral("Equalizer:1.4k"));
    EXPECT_EQ(eq.lbRxValue1_4k->text(), QStringLiteral("0")); // a number, not a text
    EXPECT_EQ(eq.cbRxEqProfile->itemText(0), QStringLiteral("Custom")); // a preset name
}
