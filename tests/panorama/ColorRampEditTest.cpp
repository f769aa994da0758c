/*
 * Drives the ramp editor and the colour swatch with hand-made mouse events and checks the markers,
 * colours, signals and stored settings that result. The fixture fixes the editor's size, so that a
 * marker position maps to a known pixel; its helpers send events there, and the widget has handled
 * them on return. Colour choices are scripted, and a test supplies the answer before the click
 * that opens the dialog. The colour table is brought up to date by painting, so tests grab the
 * editor before reading it.
 */
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Stop
{
    double position;
    int r, g, b;
};

// The presets' markers with their 8-bit colours.
const std::vector<std::vector<Stop>> presets = {
    {{0.0, 0, 0, 0}, {0.142, 0, 0, 127}, {0.45, 216, 0, 162}, {0.65, 255, 184, 61},
     {0.867, 255, 255, 0}, {1.0, 255, 255, 255}},
    {{0.083, 0, 4, 56}, {0.3, 30, 70, 182}, {0.508, 77, 255, 68}, {0.742, 255, 102, 0},
     {1.0, 255, 212, 39}},
    {{0.117, 0, 4, 56}, {0.3, 0, 122, 179}, {0.492, 75, 255, 228}, {0.758, 255, 240, 29}},
};

// The gradient's colour table has a finite resolution: a colour counts as shown at a column when
// one of the three columns to either side shows it. The last column lies short of a stop at the
// right end, where the steepest preset still climbs 2 per column.
::testing::AssertionResult nearColumn(const QVector<QRgb>& table, int column, int r, int g, int b)
{
    const int tolerance = column >= table.size() - 1 ? 8 : 4;
    for (int c = std::max(0, column - 3); c <= std::min(table.size() - 1, column + 3); ++c) {
        const QRgb v = table[c];
        if (std::abs(qRed(v) - r) <= tolerance && std::abs(qGreen(v) - g) <= tolerance
            && std::abs(qBlue(v) - b) <= tolerance)
            return ::testing::AssertionSuccess();
    }
    const QRgb v = table[column];
    return ::testing::AssertionFailure() << "(" << qRed(v) << ", " << qGreen(v) << ", " << qBlue(v)
                                         << ") at column " << column << ", expected near (" << r
                                         << ", " << g << ", " << b << ")";
}

::testing::AssertionResult within(QRgb actual, int r, int g, int b, int tolerance)
{
    if (std::abs(qRed(actual) - r) <= tolerance && std::abs(qGreen(actual) - g) <= tolerance
        && std::abs(qBlue(actual) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << qRed(actual) << ", " << qGreen(actual) << ", "
                                         << qBlue(actual) << ") expected near (" << r << ", " << g
                                         << ", " << b << ")";
}

int columnOf(double position)
{
    // Truncates to a column and keeps position 1.0 inside the table: with 1000 columns 0.45 gives
    // 450, while 1.0 gives 1000 and is cut to 999.
    return std::min(static_cast<int>(position * ColorRampEdit::RampWidth), ColorRampEdit::RampWidth - 1);
}

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack. In Qt
    // a press counts its own button among those held, a release does not.
    QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Widget 220 wide: the ramp spans 200 pixels from x = 10; handles sit at y = height - 10.
class RampFixture : public ::testing::Test
{
protected:
    void SetUp() override { editor.resize(220, 60); }

    // Cut to whole pixels: 0.45 gives 200 * 0.45 + 10 = 100, and 0.142 gives 38.4, so 38.
    int handleX(double position) const { return static_cast<int>(200 * position + 10); }
    QPoint handle(double position) const { return QPoint(handleX(position), 50); }

    void drag(double position, int dx)
    {
        const QPoint from = handle(position);
        mouse(editor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(editor, QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        mouse(editor, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    }

    void doubleClick(int x, Qt::MouseButton button)
    {
        mouse(editor, QEvent::MouseButtonDblClick, QPoint(x, 30), button, button);
    }

    std::vector<double> positions() const
    {
        std::vector<double> result;
        for (const ColorRampMarker& m : editor.markers())
            result.push_back(m.effectivePosition());
        return result;
    }

    ColorRampEdit editor;
    vtr::test::ScriptedPrompts& prompts = vtr::test::scriptedPrompts();
};

QString settingsFile(const QTemporaryDir& dir)
{
    return dir.path() + QStringLiteral("/options.ini");
}

} // namespace

TEST_F(RampFixture, PresetTablesFollowTheirMarkers)
{
    EXPECT_EQ(editor.modeNames(), QStringList({"1", "2", "3", "User"}));
    EXPECT_EQ(editor.mode(), 0);
    for (int mode = 0; mode < 3; ++mode) {
        editor.setColorMode(mode);
        // Painting fills the table from the markers of the new mode; without the grab the checks
        // below could read the previous preset's colours.
        editor.grab();
        EXPECT_EQ(editor.mode(), mode);
        const std::vector<Stop>& stops = presets[static_cast<std::size_t>(mode)];
        ASSERT_EQ(editor.markers().size(), static_cast<int>(stops.size()));
        const QVector<QRgb>& table = editor.colorTable();
        ASSERT_EQ(table.size(), 1000);
        for (std::size_t k = 0; k < stops.size(); ++k) {
            const Stop& s = stops[k];
            EXPECT_TRUE(nearColumn(table, columnOf(s.position), s.r, s.g, s.b))
                << "preset " << mode << " marker " << k;
            // Halfway between two stops the colour has to be their mean, which pins linear
            // blending. Preset 0 between 0.0 and 0.142: around column 71, near (0, 0, 63).
            if (k + 1 < stops.size()) {
                const Stop& t = stops[k + 1];
                EXPECT_TRUE(nearColumn(table, columnOf((s.position + t.position) / 2), (s.r + t.r) / 2,
                                       (s.g + t.g) / 2, (s.b + t.b) / 2))
                    << "preset " << mode << " between " << k << " and " << k + 1;
            }
        }
        // Ends beyond the first and last marker take their colours.
        EXPECT_TRUE(nearColumn(table, 0, stops.front().r, stops.front().g, stops.front().b));
        EXPECT_TRUE(nearColumn(table, 999, stops.back().r, stops.back().g, stops.back().b));
    }
}

TEST_F(RampFixture, DragsStopAtBothEndsAndSurviveTheSettings)
{
    QSignalSpy modes(&editor, &ColorRampEdit::modeChanged);
    drag(0.45, 1000);
    EXPECT_EQ(editor.mode(), 3);
    ASSERT_GE(modes.count(), 1);
    EXPECT_EQ(modes.last().at(0).toInt(), 3);
    // Still index 2, although the marker now lies beyond its right-hand neighbours: a drag leaves
    // the list order alone.
    EXPECT_DOUBLE_EQ(editor.markers().at(2).position(), 1.0);
    EXPECT_EQ(editor.markers().at(2).offset(), 0.0);

    // Choosing the mode sorts the markers: 0, 0.142, 0.65, 0.867, 1.0, 1.0. The marker from 0.65
    // therefore comes to index 2, where it is read after its own drag.
    editor.setColorMode(3);
    drag(0.142, -1000);
    EXPECT_DOUBLE_EQ(editor.markers().at(0).position(), 0.0);
    EXPECT_DOUBLE_EQ(editor.markers().at(1).position(), 0.0);
    drag(0.65, 20); // 20 of 200 pixels
    const double dropped = editor.markers().at(2).position();
    EXPECT_NEAR(dropped, 0.75, 1e-6);

    QTemporaryDir dir;
    {
        QSettings settings(settingsFile(dir), QSettings::IniFormat);
        settings.beginGroup("Options");
        editor.writeSettings(&settings);
    }
    ColorRampEdit restored;
    QSettings settings(settingsFile(dir), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Options/ColorRampEdit/Markers").toInt(), 6);
    settings.beginGroup("Options");
    restored.readSettings(&settings);
    restored.setColorMode(3);
    ASSERT_EQ(restored.markers().size(), editor.markers().size());
    for (const ColorRampMarker& marker : editor.userMarkers())
        EXPECT_TRUE(restored.markers().contains(marker)) << marker.position();
}

TEST_F(RampFixture, DoubleClicksAddUpToSixAndRemoveDownToTwo)
{
    QSignalSpy modes(&editor, &ColorRampEdit::modeChanged);
    // Pixel 60 is position (60 - 10) / 200 = 0.25, which lies between two markers both here and in
    // preset 1.
    doubleClick(60, Qt::LeftButton); // empty ramp, but six markers already
    EXPECT_EQ(editor.markers().size(), 6);
    EXPECT_EQ(modes.count(), 0);

    editor.setColorMode(1);
    editor.grab();
    // Column 250 of 1000 is the same place as pixel 60 of the widget. Taken before the click,
    // because the new marker must adopt the colour shown there.
    const QRgb shown = editor.rampImage().pixel(250, 0);
    doubleClick(60, Qt::LeftButton);
    ASSERT_EQ(editor.markers().size(), 6);
    // The one signal comes from the added marker; setColorMode itself stays silent.
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(editor.mode(), 3);
    EXPECT_EQ(editor.markers().at(1).position(), 0.25);
    EXPECT_EQ(editor.markers().at(1).color.rgb(), shown);
    EXPECT_EQ(editor.userMarkers().size(), 6);

    editor.setColorMode(2);
    doubleClick(handleX(0.3), Qt::RightButton);
    EXPECT_EQ(positions(), std::vector<double>({0.117, 0.492, 0.758}));
    doubleClick(handleX(0.492), Qt::RightButton);
    EXPECT_EQ(positions(), std::vector<double>({0.117, 0.758}));
    // Two markers are the minimum, so this removal is refused and sends no signal. The total of 3
    // is one addition and two removals, the second of them made when the mode was 3 already.
    doubleClick(handleX(0.117), Qt::RightButton);
    EXPECT_EQ(positions(), std::vector<double>({0.117, 0.758}));
    EXPECT_EQ(modes.count(), 3);

    // In a margin beside the ramp the new marker goes to the nearer end.
    doubleClick(2, Qt::LeftButton);
    doubleClick(218, Qt::LeftButton);
    // Pixel 2 would be -0.04 and pixel 218 would be 1.04; both are limited to the ends, giving
    // exactly 0.0 and 1.0.
    EXPECT_EQ(positions(), std::vector<double>({0.0, 0.117, 0.758, 1.0}));
}

TEST_F(RampFixture, MarkerColourComesFromTheDialog)
{
    QSignalSpy modes(&editor, &ColorRampEdit::modeChanged);
    const QColor before = editor.markers().at(2).color;

    prompts.answerColor(QColor()); // cancelled
    // A left double click on a marker opens the dialog for it instead of adding one. The invalid
    // colour stands for cancel, after which neither the marker nor the mode may change.
    doubleClick(handleX(0.45), Qt::LeftButton);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked().back().initial, before);
    EXPECT_EQ(editor.markers().at(2).color, before);
    EXPECT_EQ(editor.mode(), 0);
    EXPECT_EQ(modes.count(), 0);

    prompts.answerColor(Qt::cyan);
    doubleClick(handleX(0.45), Qt::LeftButton);
    EXPECT_EQ(editor.markers().at(2).color, QColor(Qt::cyan));
    EXPECT_EQ(editor.userMarkers().at(2).color, QColor(Qt::cyan));
    EXPECT_EQ(editor.mode(), 3);
    EXPECT_EQ(modes.count(), 1);
    editor.grab();
    EXPECT_TRUE(within(editor.colorTable()[450], 0, 255, 255, 4));
}

TEST_F(RampFixture, StoredMarkersAreReadWithinLimits)
{
    struct Case
    {
        const char* name;
        QVariant count;
        bool replaces;
    };
    // A count below two leaves the markers as they were; the text converts to 0 and falls under
    // the same rule.
    const Case cases[] = {{"one", 1, false}, {"zero", 0, false}, {"text", QStringLiteral("x"), false},
                          {"two", 2, true}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QSettings settings(settingsFile(dir), QSettings::IniFormat);
        settings.setValue("ColorRampEdit/Markers", c.count);
        // Both positions lie outside the ramp: x is limited to 0..1, giving 1.0 and 0.0, and y is
        // dropped to 0. The second marker has no stored colour and must still get a valid, opaque
        // one.
        settings.setValue("ColorRampEdit/MarkerPos0", QPointF(1.7, 0.3));
        settings.setValue("ColorRampEdit/MarkerColor0", QColor(Qt::red));
        settings.setValue("ColorRampEdit/MarkerPos1", QPointF(-0.2, 0));
        ColorRampEdit fresh;
        const QList<ColorRampMarker> before = fresh.userMarkers();
        fresh.readSettings(&settings);
        if (!c.replaces) {
            EXPECT_EQ(fresh.userMarkers(), before) << c.name;
            continue;
        }
        ASSERT_EQ(fresh.userMarkers().size(), 2) << c.name;
        EXPECT_EQ(fresh.userMarkers().at(0).point, QPointF(1.0, 0.0));
        EXPECT_EQ(fresh.userMarkers().at(0).color, QColor(Qt::red));
        EXPECT_EQ(fresh.userMarkers().at(1).point, QPointF(0.0, 0.0));
        EXPECT_TRUE(fresh.userMarkers().at(1).color.isValid());
        EXPECT_EQ(fresh.userMarkers().at(1).color.alpha(), 255);
        EXPECT_EQ(fresh.mode(), 0) << "a preset stays shown";
        // Mode 7 is limited to the last one, 3. The stored order 1.0, 0.0 was still in place
        // above; after the switch markers() starts with 0.0.
        fresh.setColorMode(7);
        EXPECT_EQ(fresh.mode(), 3);
        EXPECT_EQ(fresh.markers().size(), 2);
        EXPECT_EQ(fresh.markers().at(0).position(), 0.0) << "sorted";
    }

    QTemporaryDir dir;
    QSettings settings(settingsFile(dir), QSettings::IniFormat);
    settings.setValue("ColorRampEdit/Markers", 1000000000);
    ColorRampEdit fresh;
    QElapsedTimer clock;
    clock.start();
    fresh.readSettings(&settings);
    // The time limit shows that the huge count is cut before the markers are read. None are stored
    // here, yet the list is filled up to the maximum.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(fresh.userMarkers().size(), ColorRampEdit::MaxStoredMarkers);
}

TEST(ColorWgt, AnnouncesOnlyRealChangesAndDialogPicks)
{
    vtr::test::ScriptedPrompts& prompts = vtr::test::scriptedPrompts();
    ColorWgt swatch(nullptr);
    EXPECT_FALSE(swatch.color().isValid());
    QSignalSpy withColor(&swatch, qOverload<QColor>(&ColorWgt::ColorChanged));
    QSignalSpy plain(&swatch, qOverload<>(&ColorWgt::ColorChanged));

    // The first call turns an invalid colour into red and signals; the second sets the same colour
    // and stays silent. The signal without an argument is kept for picks made in the dialog.
    swatch.setColor(Qt::red);
    swatch.setColor(Qt::red);
    EXPECT_EQ(withColor.count(), 1);
    EXPECT_EQ(plain.count(), 0);

    prompts.answerColor(QColor()); // cancelled
    // The right button opens the dialog too, as the count of two questions at the end confirms.
    mouse(swatch, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(swatch.color(), QColor(Qt::red));
    EXPECT_EQ(withColor.count(), 1);

    prompts.answerColor(Qt::green);
    mouse(swatch, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(swatch.color(), QColor(Qt::green));
    EXPECT_EQ(withColor.count(), 2);
    EXPECT_EQ(withColor.last().at(0).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(plain.count(), 1);
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked().back().initial, QColor(Qt::red));

    swatch.resize(20, 10);
    const QImage shown = swatch.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 5), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(200, 200, 200));
}
