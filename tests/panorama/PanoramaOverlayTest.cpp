// The VFO overlays' texts and their places, the RX/TX tags as picking sees them, the S-meter bar
// and the cursor readout (offscreen: text widths from the label font, no GL context).
#include "PanoramaFixture.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>

#include <algorithm>
#include <utility>

namespace {

// 960 px for a 48 kHz span (480000 tenths): 500 tenths per pixel, the centre at x = 480.
constexpr int kWidth = 960;
constexpr int kCentreX = 480;

using Layout = PanoramaPeer::Layout;

QStringList textsOf(const Layout& l)
{
    QStringList out;
    for (const auto& t : l.texts)
        out << t.text;
    return out;
}

const PanoramaPeer::Text* find(const Layout& l, const QString& prefix)
{
    for (const auto& t : l.texts)
        if (t.text.startsWith(prefix))
            return &t;
    return nullptr;
}

} // namespace

class PanoramaOverlayTest : public PanoramaTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        PanoramaTest::SetUp();
        peer().stopTimers();
        tune(7050000.0, 0.0, 48000.0);
        PanoramaPeer p = peer();
        p.widthPx() = kWidth;
        p.heightPx() = 600;
        p.rulePos() = p.rulePosBase() = 320;
        p.rulePosDelta() = 0;
        p.scaleBarHeight() = 20;
        pan->vfoA.visible = true;
    }
    void TearDown() override
    {
        PanoramaTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    // VFO B at an offset (0.1 Hz) from the centre.
    void placeB(qint64 offset, bool visible = true)
    {
        pan->vfoB.pos = offset - pan->ddsPos;
        pan->vfoB.visible = visible;
    }
    // The width the offscreen panorama measures a text with.
    int width(const QString& text) { return QFontMetrics(peer().labelFont()).horizontalAdvance(text); }
};

TEST_F(PanoramaOverlayTest, TextsWithTheLocalesGrouping)
{
    pan->vfoA.pos = 70500005 + pan->ddsPos; // 7 050 000.5 Hz
    pan->vfoA.filterLow = 27000;
    pan->vfoA.filterHigh = 123456;
    pan->vfoA.ritEnabled = true;
    pan->vfoA.rit = -12345;
    peer().activeObject() = 6; // the low edge: the edge texts show
    peer().smeterText()[0] = QStringLiteral("S 9");
    EXPECT_EQ(textsOf(peer().vfoALayout()),
              (QStringList{"A: 7,050,000.5 Hz", "RIT: -1,234 Hz", "S 9", "L: 2,700 Hz", "H: 12,345 Hz",
                           textsOf(peer().vfoALayout()).last()}));
    EXPECT_TRUE(textsOf(peer().vfoALayout()).last().startsWith("O: "));

    // VFO B: the figure after the point is always 0; edges in the general floating format.
    placeB(0);
    pan->vfoB.pos = 142000007;
    pan->vfoB.filterLow = 27000;
    pan->vfoB.filterHigh = 123456;
    peer().activeObject() = 9;
    const QStringList b = textsOf(peer().vfoBLayout());
    EXPECT_TRUE(b.contains("B: 14,200,000.0 Hz")) << b.join('|').toStdString();
    EXPECT_TRUE(b.contains("L: 2,700 Hz"));
    EXPECT_TRUE(b.contains("H: 12,345.6 Hz"));
    // Hidden but transmitting: the edges are the transmit filter's.
    pan->vfoB.visible = false;
    pan->vfoB.carriesTx = true;
    pan->vfoB.txFilterLow = 3000;
    EXPECT_TRUE(textsOf(peer().vfoBLayout()).contains("L: 300 Hz"));
}

TEST_F(PanoramaOverlayTest, BlocksChooseTheirSide)
{
    const int u = kCentreX;
    const auto leftOf = [&](const Layout& l, const QString& prefix) {
        const auto* t = find(l, prefix);
        return t && t->x == u - width(t->text) - 5;
    };
    const auto rightOf = [&](const Layout& l, const QString& prefix, int at) {
        const auto* t = find(l, prefix);
        return t && t->x == at + 5;
    };
    // VFO A alone: right of its line.
    EXPECT_TRUE(rightOf(peer().vfoALayout(), "A: ", u));
    // VFO B to the right of A with room: A's block goes left, B's right.
    placeB(100000); // +10 kHz: 200 px right
    EXPECT_TRUE(leftOf(peer().vfoALayout(), "A: "));
    EXPECT_TRUE(rightOf(peer().vfoBLayout(), "B: ", u + 200));
    // VFO A near the right edge: left in any case.
    placeB(0, false);
    pan->vfoA.pos = 235000; // x = 950
    const Layout la = peer().vfoALayout();
    const auto* a = find(la, "A: ");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 950 - width(a->text) - 5);
    // B exactly at A: with filter texts B goes left, its hover texts without them go right.
    pan->vfoA.pos = 0;
    placeB(0);
    EXPECT_TRUE(leftOf(peer().vfoBLayout(), "B: "));
    pan->vfoB.filterText = false;
    peer().hoverObject() = 10;
    EXPECT_TRUE(rightOf(peer().vfoBLayout(), "L: ", u));
    // A short spectrum area: the first line sits under the divider.
    peer().rulePos() = 40;
    const Layout lb = peer().vfoBLayout();
    const auto* s = find(lb, "S ");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->y, 40 + 30 + QFontMetrics(peer().labelFont()).height());
}

// Near an edge both read-outs would stand on the same side of their lines, one over the other: VFO
// B's moves past VFO A's, whole, and stays in the panorama.
TEST_F(PanoramaOverlayTest, ReadoutsNearAnEdgeNeverMeet)
{
    const auto extent = [&](const Layout& l) {
        int left = kWidth, right = 0;
        for (const auto& t : l.texts) {
            left = std::min(left, t.x);
            right = std::max(right, t.x + width(t.text));
        }
        if (l.bar) {
            left = std::min(left, l.barX);
            right = std::max(right, l.barX + 116);
        }
        return std::make_pair(left, right);
    };
    // x = 10 and x = 40: no room left of A's line, and B right of A.
    pan->vfoA.pos = -235000;
    placeB(-220000);
    Layout a = peer().vfoALayout();
    Layout b = peer().vfoBLayout();
    ASSERT_FALSE(a.texts.empty());
    ASSERT_FALSE(b.texts.empty());
    EXPECT_EQ(find(a, "A: ")->x, 15);
    EXPECT_GE(extent(b).first, extent(a).second + 4);
    EXPECT_LE(extent(b).second, kWidth);
    // x = 950 and x = 920 at the right edge: both left of their lines, B's moves further left.
    pan->vfoA.pos = 235000;
    placeB(220000);
    a = peer().vfoALayout();
    b = peer().vfoBLayout();
    EXPECT_LE(extent(b).second + 4, extent(a).first);
    EXPECT_GE(extent(b).first, 0);
}

TEST_F(PanoramaOverlayTest, TagsArePickedOnlyWhereTheyAreDrawn)
{
    placeB(100000);
    const QRect tagA = peer().rxTxTagBox(false);
    const QRect tagB = peer().rxTxTagBox(true);
    ASSERT_FALSE(tagA.isEmpty());
    ASSERT_FALSE(tagB.isEmpty());
    EXPECT_LT(tagA.right(), kCentreX) << "A's block left of its line";
    EXPECT_GT(tagB.left(), kCentreX + 200);
    EXPECT_EQ(peer().pickObjectAt(tagA.center()), 15);
    EXPECT_EQ(peer().pickObjectAt(tagB.center()), 16);

    struct Row
    {
        const char* what;
        bool aVisible;
        bool txOnB;
        bool bVisible;
        int nameA; // picked at A's tag box
        int nameB;
    };
    const Row rows[] = {
        {"VFO A hidden", false, false, true, 3, 16},
        {"transmitting on B", true, true, true, 3, 16},
        {"VFO B hidden, not transmitting", true, false, false, 3, 3},
    };
    for (const Row& r : rows) {
        pan->vfoA.visible = r.aVisible;
        pan->vfoB.visible = r.bVisible;
        pan->vfoB.carriesTx = r.txOnB;
        pan->vfoA.carriesTx = !r.txOnB;
        peer().txEnabled() = r.txOnB;
        EXPECT_EQ(peer().pickObjectAt(tagA.center()), r.nameA) << r.what;
        EXPECT_EQ(peer().pickObjectAt(tagB.center()), r.nameB) << r.what;
    }

    // A press on B's tag moves the transmit filter to B.
    pan->vfoA.visible = pan->vfoB.visible = true;
    pan->vfoB.carriesTx = false;
    peer().txEnabled() = false;
    QSignalSpy spy(pan.get(), &Panorama::changedTxFilter);
    const QPoint at = peer().rxTxTagBox(true).center();
    peer().mousePos() = at;
    peer().hoverObject() = peer().pickObjectAt(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, pan->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pan.get(), &press);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(pan->vfoB.carriesTx);
    // The tag now reads TX.
    const Layout b = peer().vfoBLayout();
    ASSERT_GE(b.tag, 0);
    EXPECT_EQ(b.texts[std::size_t(b.tag)].text, "TX");
}

TEST_F(PanoramaOverlayTest, SmeterBarLength)
{
    struct Row
    {
        double dbm;
        double vfoHz;
        int px;
    };
    // 1.1111 px per dB from -127 dBm, at most 115 px; 20 dB more from 60 MHz up.
    const Row rows[] = {{-23, 7e6, 115}, {-24, 7e6, 114}, {-127, 7e6, 0}, {-200, 7e6, 0},
                        {-73, 7e6, 59},  {-93, 70e6, 59}, {0, 7e6, 115}};
    for (const Row& r : rows) {
        tune(r.vfoHz, 0.0, 48000.0);
        peer().smeterDbm() = {r.dbm, r.dbm};
        EXPECT_EQ(peer().smeterBarLength(0), r.px) << r.dbm << " dBm at " << r.vfoHz;
        EXPECT_EQ(peer().smeterBarLength(1), r.px);
    }
}

TEST_F(PanoramaOverlayTest, CursorReadout)
{
    ui()->chbShowCursorInfo->setChecked(true);
    ui()->chbShowDiffVfoaVfob->setChecked(false);
    PanoramaPeer p = peer();
    const int lh = QFontMetrics(p.labelFont()).height();
    // Over the spectrum at +12 kHz, half way down the level area (300 px: -100 dBm of 80 dB from -140).
    p.hoverObject() = 3;
    p.mousePos() = QPoint(720, 150);
    EXPECT_EQ(p.cursorFreqHz(), 7062000);
    EXPECT_NEAR(p.cursorLevel(), -100.0, 1e-9);
    Layout l = p.hoverLayout();
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.texts[0].text, "VFO: 7 062 000 Hz");
    EXPECT_EQ(l.texts[0].x, 725);
    EXPECT_EQ(l.texts[0].y, 145);
    EXPECT_EQ(l.texts[1].text, "-100.0 dBm");
    EXPECT_EQ(l.texts[1].x, 725);
    EXPECT_EQ(l.texts[1].y, 155 + lh);

    // Near the right edge both flip to the left of the cursor.
    p.mousePos() = QPoint(950, 150);
    l = p.hoverLayout();
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.texts[0].x, 950 - width(l.texts[0].text) - 5);
    EXPECT_EQ(l.texts[1].x, 950 - width(l.texts[1].text + "  ") + 5);

    // Over the waterfall: no level; the A-B difference one line down, negative with B above A.
    ui()->chbShowDiffVfoaVfob->setChecked(true);
    placeB(20000); // +2 kHz
    p.hoverObject() = 12;
    p.mousePos() = QPoint(300, 400);
    l = p.hoverLayout();
    EXPECT_EQ(textsOf(l), (QStringList{"VFO: 7 041 000 Hz", "A-B: -2,000 Hz"}));
    EXPECT_EQ(l.texts[1].y, 405 + lh);

    // Info off: nothing; a memory label row: a pointing hand and nothing drawn.
    ui()->chbShowCursorInfo->setChecked(false);
    EXPECT_TRUE(p.hoverLayout().texts.empty());
    ui()->chbShowCursorInfo->setChecked(true);
    ui()->chbShowStationsfromMem->setChecked(true);
    p.hoverMemoryName() = QStringLiteral("Memory");
    p.hoverObject() = 3;
    p.mousePos() = QPoint(300, 15);
    EXPECT_TRUE(p.hoverLayout().texts.empty());

    // The zoom handle's label stays inside the widget at the left end.
    p.hoverObject() = 13;
    pan->zoomPos = -240000;
    l = p.hoverLayout();
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "Zoom position");
    EXPECT_EQ(l.texts[0].x, 0);
}

TEST_F(PanoramaOverlayTest, CrossColourTellsWhichVfoAClickTunes)
{
    PanoramaPeer p = peer();
    pan->vfoA.filterColor = Qt::green;
    pan->vfoA.txFilterColor = Qt::red;
    pan->vfoB.filterColor = Qt::blue;
    EXPECT_EQ(p.crossColor(), QColor(Qt::white)) << "VFO B not shown";
    placeB(10000);
    p.clickTunesA() = false;
    EXPECT_EQ(p.crossColor(), QColor(Qt::blue));
    pan->vfoB.carriesTx = true;
    EXPECT_EQ(p.crossColor(), QColor(Qt::red));
    p.txAvailable() = false;
    EXPECT_EQ(p.crossColor(), QColor(Qt::blue));
    p.clickTunesA() = true;
    EXPECT_EQ(p.crossColor(), QColor(Qt::green));
    pan->vfoA.carriesTx = true;
    p.txAvailable() = true;
    EXPECT_EQ(p.crossColor(), QColor(Qt::red));
}

TEST_F(PanoramaOverlayTest, NotchReadoutOnlyForExistingItems)
{
    auto& item = peer().notchFilters()[1];
    item.frequency = 140770000;
    item.width = 8000;
    EXPECT_EQ(peer().notchReadout(21), (QStringList{" F: 14 077 000 Hz", " W: 800 Hz"}));
    EXPECT_EQ(peer().notchReadout(33), peer().notchReadout(21)) << "its high edge";
    EXPECT_TRUE(peer().notchReadout(20 + int(peer().notchFilters().size())).isEmpty());
    EXPECT_TRUE(peer().notchReadout(3).isEmpty());
}
