// What the panorama's passes draw, computed without GL: trace points, level and frequency lines,
// band brackets, station points and hover, waterfall quads, the level range, the picture's place
// and the notch markers (offscreen).
#include "PanoramaDrawPeer.h"

#include <QLocale>

#include <cmath>
#include <random>

namespace {

// Ring row shown at screen row r (its middle), from the quads of one column.
int ringRowAt(const std::array<Panorama::WfQuad, 3>& quads, int count, int r)
{
    const float y = r + 0.5f;
    for (int i = 0; i < count; ++i) {
        const Panorama::WfQuad& q = quads[std::size_t(i)];
        if (y < q.rowTop || y >= q.rowBottom)
            continue;
        const float t = q.tTop + (y - q.rowTop) / (q.rowBottom - q.rowTop) * (q.tBottom - q.tTop);
        return q.set * 512 + int(std::floor(t * 512.0f));
    }
    return -1;
}

} // namespace

TEST_F(PanoramaTest, TracePointsHoldTheHighestBinOfTheirStretch)
{
    PanoramaDrawPeer d(*pan);
    struct Case
    {
        int bins;
        int width;
        float zoom;
    };
    for (const Case c : {Case{8192, 1000, 1.0f}, Case{8192, 1920, 1.0f}, Case{8192, 1920, 8.0f},
                         Case{1024, 2000, 1.0f}, Case{4096, 1, 1.0f}, Case{512, 1920, 32.0f}}) {
        d.binCount() = c.bins;
        d.widthPx() = c.width;
        d.zoomScale() = c.zoom;
        for (int i = 0; i < Panorama::maxBins; ++i)
            d.rxSpectrum()[std::size_t(i)] = i < c.bins ? -120.0f + float(i % 7) : 50.0f;
        const double bin = 2.0 / c.bins;
        const double step = std::max(bin, 2.2 / (double(c.width) * c.zoom));
        // The point that takes bin n - 1 is the first with k * step >= (n - 1) * bin.
        const int expected = int(std::ceil((2.0 - bin) / step - 1e-9)) + 1;
        const int k = d.reduceTrace();
        EXPECT_EQ(k, expected) << c.bins << " bins, " << c.width << " px, zoom " << c.zoom;
        EXPECT_LE(k, c.bins);
        float highest = -1000.0f;
        for (int i = 0; i < k; ++i)
            highest = std::max(highest, d.tracePoints()[std::size_t(i)]);
        EXPECT_LE(highest, -114.0f) << "read past the last bin";
    }
    // 8192 bins on 1000 px: about 910 points; a peak lands in its point.
    d.binCount() = 8192;
    d.widthPx() = 1000;
    d.zoomScale() = 1.0f;
    std::fill_n(d.rxSpectrum().data(), 8192, -130.0f);
    d.rxSpectrum()[5000] = -20.0f;
    EXPECT_EQ(d.reduceTrace(), 910);
    // Point k takes the bins j with (k - 1) * step < j * bin <= k * step.
    const int point = int(std::ceil(5000 * (2.0 / 8192) / 0.0022));
    EXPECT_FLOAT_EQ(d.tracePoints()[std::size_t(point)], -20.0f);
}

TEST_F(PanoramaTest, TracePointsAreTheMaximaOfTheirStretches)
{
    PanoramaDrawPeer d(*pan);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> level(-140.0f, -20.0f);
    struct Case
    {
        int bins;
        int width;
        float zoom;
    };
    // Stretches of 1-2, 3, 4-5, 9-10 and hundreds of bins; shapes that change between calls.
    for (const Case c : {Case{8192, 1920, 1.0f}, Case{8192, 1000, 1.0f}, Case{8192, 6000, 1.0f},
                         Case{8192, 1920, 2.5f}, Case{4096, 1501, 1.3f}, Case{8192, 100, 1.0f},
                         Case{8192, 1920, 1.0f}, Case{2048, 7, 1.0f}}) {
        d.binCount() = c.bins;
        d.widthPx() = c.width;
        d.zoomScale() = c.zoom;
        for (int i = 0; i < c.bins; ++i)
            d.rxSpectrum()[std::size_t(i)] = level(gen);
        const int k = d.reduceTrace();
        // Point p takes the bins j with (p - 1) * step < j * bin <= p * step.
        const double perPoint = std::max(1.0, 2.2 / (double(c.width) * c.zoom) / (2.0 / c.bins));
        int mismatches = 0;
        int from = 0;
        for (int p = 0; p < k; ++p) {
            const int to = std::min(c.bins - 1, int(std::floor(p * perPoint)));
            float highest = d.rxSpectrum()[std::size_t(from)];
            for (int j = from; j <= to; ++j)
                highest = std::max(highest, d.rxSpectrum()[std::size_t(j)]);
            mismatches += d.tracePoints()[std::size_t(p)] != highest;
            from = to + 1;
        }
        EXPECT_EQ(from, c.bins) << "every bin in one point";
        EXPECT_EQ(mismatches, 0) << c.bins << " bins, " << c.width << " px, zoom " << c.zoom;
    }
}

TEST_F(PanoramaTest, TraceBelowTheBottomEdgeInBothModes)
{
    PanoramaDrawPeer d(*pan);
    d.binCount() = 1024;
    d.widthPx() = 2000;
    d.dbmOffset() = 140.0f;
    std::fill_n(d.rxSpectrum().data(), 1024, -200.0f);
    d.rxSpectrum()[10] = -90.0f;
    d.spectrMode() = 0;
    const int k = d.reduceTrace();
    ASSERT_EQ(d.fillTraceVertices(), k);
    // The top vertex of each point (the line joins them), levels under the edge just below it.
    const float* v = d.traceVertices().data();
    EXPECT_FLOAT_EQ(v[1], -141.0f);
    EXPECT_FLOAT_EQ(v[6 * 10 + 1], -90.0f);
    EXPECT_FLOAT_EQ(v[6 * (k - 2) + 1], -141.0f);
    EXPECT_FLOAT_EQ(d.traceFloor(), -141.0f);
    // x of point i: -zoomPos - span/2 + i * span / k.
    EXPECT_FLOAT_EQ(v[6 * 512], -240000.0f + 512.0f * 480000.0f / k);
    d.spectrMode() = 1;
    ASSERT_EQ(d.fillTraceVertices(), 1024);
    EXPECT_FLOAT_EQ(v[1], -140.0f);
    EXPECT_FLOAT_EQ(v[4], -140.0f);
    EXPECT_FLOAT_EQ(v[6 * 10 + 1], -90.0f);

    // Every level above the edge: the floor is the lowest top.
    std::fill_n(d.rxSpectrum().data(), 1024, -100.0f);
    d.rxSpectrum()[700] = -130.0f;
    d.spectrMode() = 0;
    d.reduceTrace();
    ASSERT_EQ(d.fillTraceVertices(), k);
    EXPECT_FLOAT_EQ(d.traceFloor(), -130.0f);
}

// The fill between the lowest top and the tops: per stretch a rectangle up to the lower top and a
// triangle up to the higher one, together the stretch's whole area; a run of equal tops is one
// rectangle, and a stretch on the floor adds no rectangle.
TEST_F(PanoramaTest, TraceFillPiecesCoverTheAreaUnderTheTops)
{
    PanoramaDrawPeer d(*pan);
    d.widthPx() = 2000;
    d.dbmOffset() = 140.0f; // -200 lies under the bottom edge and is drawn at -141
    d.spectrMode() = 0;
    const struct
    {
        std::array<float, 8> levels;
        int rects;
        int triangles;
    } cases[] = {
        {{-200, -200, -200, -200, -200, -200, -200, -200}, 0, 0},
        {{-200, -210, -200, -90, -200, -300, -200, -200}, 0, 2},
        {{-90, -80, -90, -80, -90, -80, -90, -80}, 0, 6},
        {{-90, -90, -80, -80, -80, -80, -90, -90}, 1, 2},
        {{-120, -100, -100, -100, -100, -110, -130, -130}, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels[3]);
        d.binCount() = 8;
        std::copy(c.levels.begin(), c.levels.end(), d.rxSpectrum().data());
        const int k = d.reduceTrace();
        ASSERT_EQ(k, 8);
        ASSERT_EQ(d.fillTraceVertices(), k);
        d.fillTracePieces(k);
        const std::vector<float>& r = d.traceRects();
        const std::vector<float>& t = d.traceTriangles();
        EXPECT_EQ(int(r.size()) / 12, c.rects);
        EXPECT_EQ(int(t.size()) / 9, c.triangles);
        // The trapezoids of the fill's points 0 .. 6 over the floor.
        const float* v = d.traceVertices().data();
        const float floor = d.traceFloor();
        double expected = 0.0;
        for (int i = 0; i + 2 < k; ++i)
            expected += (v[6 * (i + 1)] - v[6 * i]) * ((v[6 * i + 1] - floor) + (v[6 * (i + 1) + 1] - floor)) / 2.0;
        double area = 0.0;
        for (std::size_t q = 0; q + 12 <= r.size(); q += 12) {
            EXPECT_FLOAT_EQ(r[q + 1], floor);
            area += (r[q + 3] - r[q]) * (r[q + 7] - r[q + 1]);
        }
        for (std::size_t q = 0; q + 9 <= t.size(); q += 9)
            area += (t[q + 3] - t[q]) * (t[q + 7] - t[q + 1]) / 2.0;
        EXPECT_NEAR(area, expected, 1e-6 * std::max(1.0, std::abs(expected)));
    }
}

TEST_F(PanoramaTest, LevelLinesAndTheirLabels)
{
    PanoramaDrawPeer d(*pan);
    d.rulePos() = 400;
    d.scaleBarHeight() = 20;
    d.levelGridStep() = 10;
    d.dbmOffset() = 140.0f;
    d.scaleOffset() = 80.0f;
    std::vector<Panorama::LevelMark> marks;
    d.levelMarks(marks);
    ASSERT_EQ(marks.size(), 9u);
    const double b = 380.0;
    const double h = d.lineHeight();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const int level = -140 + 10 * int(i);
        EXPECT_EQ(marks[i].level, level);
        const double y = b - (level + 140.0) * b / 80.0;
        EXPECT_DOUBLE_EQ(marks[i].y, y);
        EXPECT_EQ(marks[i].labelled, y <= b - h / 2 && y + h / 2 - 12 > 10) << level;
    }
    EXPECT_FALSE(marks.front().labelled); // on the bottom edge
    EXPECT_FALSE(marks.back().labelled);  // at the top
    EXPECT_TRUE(marks[4].labelled);
    // 25 dB steps fall on -220 + multiples of 25.
    d.levelGridStep() = 25;
    d.levelMarks(marks);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front().level, -120);
}

TEST_F(PanoramaTest, FrequencyLinesAndLabels)
{
    PanoramaDrawPeer d(*pan);
    d.widthPx() = 1200;
    pan->setSampleRate(48000);
    pan->setCenterFreq(14074000, false);
    std::vector<Panorama::FreqMark> marks;
    auto labels = [&] {
        QStringList out;
        for (const auto& m : marks)
            out << m.label;
        return out;
    };
    struct Case
    {
        uint step;
        QStringList present;
    };
    const QString group = QLocale().toString(qlonglong(14073500));
    for (const Case& c : {Case{50000, {"14.070", "14.075", "14.080"}}, Case{25000, {"14.072.5", "14.075.0"}},
                          Case{5000, {group}}}) {
        d.freqGridStep() = c.step;
        d.freqMarks(marks);
        for (const QString& s : c.present)
            EXPECT_TRUE(labels().contains(s)) << s.toStdString() << " in " << labels().join(' ').toStdString();
        for (const auto& m : marks) {
            EXPECT_EQ(m.frequency % c.step, 0);
            const double x = 600.0 + 1200.0 / 480000.0 * double(m.frequency - 140740000);
            EXPECT_EQ(m.x, int(std::floor(x)));
            EXPECT_GE(m.x, 0);
            EXPECT_LT(m.x, 1200);
        }
    }
    // 5 kHz over 48 kHz: 14.055 .. 14.095; 14.050 falls on x 0, which a line left of the centre
    // must be right of.
    d.freqGridStep() = 50000;
    d.freqMarks(marks);
    EXPECT_EQ(marks.size(), 9u);
}

TEST_F(PanoramaTest, BandBracketsInsideTheSpanAndTheirLabels)
{
    PanoramaDrawPeer d(*pan);
    ui()->chbRenderBands->setChecked(true);
    ui()->chbRenderBroadcastBands->setChecked(false);
    d.widthPx() = 1000;
    pan->setSampleRate(48000);
    pan->setCenterFreq(7100000, false);
    using Band = DeviceFunctionsAbstract::AmatureBand;
    pan->setBandList({Band{7124000, 7130000, "low edge at the right end"},
                      Band{7124001, 7130000, "one hertz beyond"}, Band{7070000, 7076000, "upper at the left end"},
                      Band{7070000, 7075999, "one hertz short"}});
    std::vector<Panorama::BandMark> marks;
    d.bandMarks(marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].index, 0);
    EXPECT_EQ(marks[1].index, 2);
    EXPECT_DOUBLE_EQ(marks[0].xLow, 240000.0);
    EXPECT_DOUBLE_EQ(marks[1].xHigh, -240000.0);

    // A band that starts left of the view: its name after the level column; a narrow one: its name
    // ends at the upper edge.
    const int w = d.textWidth("40M");
    pan->setBandList({Band{7000000, 7200000, "40M"}, Band{7100000, 7100100, "40M"}});
    d.bandMarks(marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].labelX, d.levelLabelWidth() + 3);
    const double pH = 500.0 + 1000.0 / 480000.0 * 1000.0;
    EXPECT_EQ(marks[1].labelX, int(std::min(std::max(503.0, d.levelLabelWidth() + 3.0), pH - w)));
    EXPECT_LT(marks[1].labelX, 503);

    // Broadcast bands only with their own box.
    pan->setCenterFreq(7300000, false);
    d.bandMarks(marks);
    EXPECT_TRUE(marks.empty());
    ui()->chbRenderBroadcastBands->setChecked(true);
    d.bandMarks(marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0].broadcast);
    EXPECT_EQ(d.broadcastBands()[marks[0].index].name, "41M");
}

TEST_F(PanoramaTest, StationHover)
{
    PanoramaDrawPeer d(*pan);
    d.widthPx() = 1000;
    pan->setSampleRate(48000);
    pan->setCenterFreq(7100000, false);
    // 480000 tenths over 1000 px: 48 Hz per pixel; 7 100 000 Hz at x 500.
    auto at = [](double px) { return 7100000.0 + (px - 500.0) * 48.0; };
    d.mouseInside() = true;
    d.mousePos() = QPoint(500, 40);
    struct Case
    {
        const char* what;
        QList<Station> stations;
        int activeObject;
        bool cursor;
        double hovered; // frequency, 0 for none
    };
    const Case cases[] = {
        {"at the mouse", {{at(500), "A"}}, 0, true, at(500)},
        {"2 px right", {{at(502), "A"}}, 0, true, at(502)},
        {"3 px right", {{at(503), "A"}}, 0, true, 0.0},
        {"3 px left", {{at(497), "A"}}, 0, true, 0.0},
        {"cursor hidden", {{at(500), "A"}}, 0, false, 0.0},
        {"spectrum area active", {{at(500), "A"}}, 3, true, at(500)},
        {"waterfall active", {{at(500), "A"}}, 12, true, at(500)},
        {"a VFO line active", {{at(500), "A"}}, 5, true, 0.0},
        {"two within 3 px", {{at(499), "A"}, {at(501), "B"}}, 0, true, at(501)},
        {"outside the span", {{7200000.0, "A"}}, 0, true, 0.0},
        {"none", {}, 0, true, 0.0},
    };
    for (const Case& c : cases) {
        d.activeObject() = c.activeObject;
        d.cursorVisible() = c.cursor;
        pan->eibiStations = c.stations;
        pan->memoryStations = c.stations;
        d.updateStationHover(false);
        d.updateStationHover(true);
        EXPECT_DOUBLE_EQ(d.hoverBroadcastFreq(), c.hovered) << c.what;
        EXPECT_DOUBLE_EQ(d.hoverMemoryFreq(), c.hovered) << c.what;
        EXPECT_EQ(d.hoverMemoryName().isEmpty(), c.hovered == 0.0) << c.what;
    }
    pan->memoryStations = {{at(500), "A"}};
    d.activeObject() = 0;
    d.cursorVisible() = true;
    d.updateStationHover(true);
    EXPECT_EQ(d.hoverMemoryName(), "A");
    pan->memoryStations.clear();
    d.updateStationHover(true);
    EXPECT_TRUE(d.hoverMemoryName().isEmpty());
    EXPECT_EQ(d.hoverMemoryFreq(), 0.0);
}

TEST_F(PanoramaTest, WaterfallRingOnScreen)
{
    std::array<Panorama::WfQuad, 3> quads;
    for (int row : {0, 1, 300, 511, 512, 513, 700, 1023}) {
        const int count = PanoramaDrawPeer::waterfallQuads(row, quads);
        for (int r = 0; r < 1024; ++r)
            ASSERT_EQ(ringRowAt(quads, count, r), ((row - 1 - r) % 1024 + 1024) % 1024) << "wfRow " << row << " r " << r;
        EXPECT_FLOAT_EQ(quads[std::size_t(count - 1)].rowBottom, 1024.0f);
    }
    const int count = PanoramaDrawPeer::waterfallQuads(300, quads);
    EXPECT_EQ(ringRowAt(quads, count, 0), 299);
    EXPECT_EQ(ringRowAt(quads, count, 300), 1023);
}

TEST_F(PanoramaTest, WaterfallLevelRange)
{
    PanoramaDrawPeer d(*pan);
    d.wfLevelMode() = 1;
    d.noiseFloor() = -120.0f;
    d.wfOffsetBottom() = -6;
    d.wfOffsetTop() = 0;
    d.wfTopLevel() = -60.0f;
    d.wfBottomLevel() = -120.0f;
    auto range = d.waterfallLevels();
    EXPECT_FLOAT_EQ(range.first, -128.0f);
    EXPECT_FLOAT_EQ(range.second, -53.0f);
    // The lower estimate holds the top 15 dB above it.
    d.wfTopLevel() = -120.0f;
    EXPECT_FLOAT_EQ(d.waterfallLevels().second, -6.0f - 120.0f + 7.0f + 15.0f);
    // Transmitting or synchronous: the spectrum's range.
    d.dbmOffset() = 140.0f;
    d.scaleOffset() = 20.0f;
    d.txEnabled() = true;
    range = d.waterfallLevels();
    EXPECT_FLOAT_EQ(range.first, -140.0f);
    EXPECT_FLOAT_EQ(range.second, -120.0f);
    d.txEnabled() = false;
    d.wfLevelMode() = 0;
    EXPECT_EQ(d.waterfallLevels(), range);
}

TEST_F(PanoramaTest, PictureCoversTheWidgetCentred)
{
    PanoramaDrawPeer d(*pan);
    d.backgroundImage() = QImage(1920, 1080, QImage::Format_RGB32);
    struct Case
    {
        int w, h;
        int quadW, quadH;
        double shiftX, shiftY;
    };
    for (const Case c : {Case{1000, 800, 1422, 800, (1000 - 1920 * 800.0 / 1080) / 2, 0.0},
                         Case{1000, 1000, 1777, 1000, (1000 - 1920 * 1000.0 / 1080) / 2, 0.0},
                         Case{1000, 400, 1000, 562, 0.0, (400 - 1080 * 1000.0 / 1920) / 2}}) {
        d.widthPx() = c.w;
        d.heightPx() = c.h;
        const auto p = d.picturePlacement();
        EXPECT_EQ(p.quadWidth, c.quadW) << c.w << "x" << c.h;
        EXPECT_EQ(p.quadHeight, c.quadH) << c.w << "x" << c.h;
        EXPECT_NEAR(p.shiftX, c.shiftX, 1e-9);
        EXPECT_NEAR(p.shiftY, c.shiftY, 1e-9);
    }
    d.widthPx() = 1000;
    d.heightPx() = 800;
    EXPECT_NEAR(d.picturePlacement().shiftX, -211.1, 0.1);
    d.heightPx() = 1000;
    EXPECT_NEAR(d.picturePlacement().shiftX, -388.9, 0.1);
    d.backgroundImage() = QImage();
    EXPECT_EQ(d.picturePlacement().quadWidth, 0);
}

TEST_F(PanoramaTest, NotchMarkersForSelectedNotchesEnabledOrNot)
{
    PanoramaDrawPeer d(*pan);
    d.widthPx() = 1000;
    pan->setSampleRate(48000);
    pan->setCenterFreq(7100000, false);
    std::vector<int> xs;
    d.notchMarkerXs(xs);
    EXPECT_TRUE(xs.empty());
    d.notchFilters()[3].frequency = 71012000; // 1.2 kHz above the centre: 25 px right
    d.notchFilters()[3].selected = true;
    d.notchFilters()[3].enabled = false;
    d.notchMarkerXs(xs);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_EQ(xs[0], 525 + 10);
}
