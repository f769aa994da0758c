// The band scope's OpenGL frame: the pixel mappings, the pick pass, the draw passes and the
// waterfall rows.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include "DbmToRgb.h"
#include "LabelPlacement.h"
#include "FreqText.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"

#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>

using vtr::toInt64;

// ---- mappings ----------------------------------------------------------------------------------

double PanBandScope::freqToPixel(qint64 f) const
{
    // The frequency at centre plus zoomPos keeps its pixel whatever the residual zoom; everything
    // else spreads away from it. With 1000 pixels, a span of 400000000 and zoomPos 0, a frequency
    // 100000000 above the centre lies at 750, and at 875 with a residual zoom of 1.5.
    const double w = widgetWidth;
    const double c = static_cast<double>(centerFreq());
    const double z = static_cast<double>(zoomPos.value);
    return w / 2 + w * (z + residualZoom * (static_cast<double>(f) - c - z)) / static_cast<double>(span);
}

// The inverse of freqToPixel, so the two must change together: with the numbers there, pixel 875
// leads back to 100000000 above the centre.
qint64 PanBandScope::pixelToFreq(double x) const
{
    const double w = widgetWidth;
    const double z = static_cast<double>(zoomPos.value);
    return centerFreq() + zoomPos.value
        + toInt64(((x - w / 2) * static_cast<double>(span) / w - z) / residualZoom);
}

// The bottom of the spectrum stands for -offset and its top for range - offset. With 400 pixels,
// offset 140 and range 160, -140 dBm lies at 400, -60 at 200 and 20 at 0.
double PanBandScope::levelToPixel(double dbm) const
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const DragValue<float>& offset = txMode ? txOffset : rxOffset;
    const DragValue<float>& range = txMode ? txRange : rxRange;
    return a - (dbm + offset.value) * a / range.value;
}

// ---- frame -------------------------------------------------------------------------------------

void PanBandScope::pixelSpace()
{
    // Sets up widget pixels with the origin at the top left and y growing downwards. It replaces
    // the current matrix instead of multiplying onto it, so callers push the matrix first and pop
    // it afterwards.
    gl->glLoadIdentity();
    gl->glTranslatef(-1, 1, 0);
    gl->glScalef(2.0f / static_cast<float>(widgetWidth), -2.0f / static_cast<float>(widgetHeight), 1);
}

void PanBandScope::rect(double x0, double y0, double x1, double y1, double depth)
{
    // A depth is given as a positive distance and negated here; in the pick pass it has to lie
    // between the 0 and 100 of the projection.
    const auto z = static_cast<GLfloat>(-depth);
    gl->glBegin(GL_QUADS);
    gl->glVertex3f(static_cast<GLfloat>(x0), static_cast<GLfloat>(y0), z);
    gl->glVertex3f(static_cast<GLfloat>(x1), static_cast<GLfloat>(y0), z);
    gl->glVertex3f(static_cast<GLfloat>(x1), static_cast<GLfloat>(y1), z);
    gl->glVertex3f(static_cast<GLfloat>(x0), static_cast<GLfloat>(y1), z);
    gl->glEnd();
}

// Holds the values the pick regions and the pick box are computed from. A new input to
// drawPickAreas has to be added here too, or paintGL would keep an outdated hover area. The pixel
// ratio is stored in hundredths, 1.25 as 125, so that keys compare as integers.
PanBandScope::PickKey PanBandScope::pickKey() const
{
    return {lastPointer.x(), lastPointer.y(), widgetWidth, widgetHeight, rulerPos.value, rulerHeight,
            levelLabelWidth, span, zoomPos.value, is4K, qRound(devicePixelRatioF() * 100)};
}

void PanBandScope::pickArea()
{
    // Selection pass: the first area drawn under the 3 x 3 box round the pointer.
    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint hits[512];
    gl->glSelectBuffer(512, hits);
    gl->glRenderMode(GL_SELECT);
    gl->glInitNames();
    // glLoadName replaces the top of the name stack and is an error on an empty one, so one name
    // is pushed first.
    gl->glPushName(0);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    const qreal ratio = devicePixelRatioF();
    // The viewport counts physical pixels from the bottom, the pointer logical ones from the top,
    // hence the ratio and the flip. The pick matrix must be multiplied in before the projection it
    // narrows.
    gluPickMatrix(lastPointer.x() * ratio, viewport[3] - lastPointer.y() * ratio, 3, 3, viewport);
    gl->glOrtho(-1, 1, -1, 1, 0, 100);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    pixelSpace();
    drawPickAreas();
    gl->glPopMatrix();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    // Leaving selection mode returns the number of hit records, or a negative number if the buffer
    // overflowed. A record holds its name count, two depths and then the names, so hits[3] is the
    // name of the first hit.
    const GLint count = gl->glRenderMode(GL_RENDER);
    hoverArea = count > 0 && hits[0] > 0 ? static_cast<int>(hits[3]) : AreaNone;
}

void PanBandScope::paintGL()
{
    if (!gl)
        return;
    // The same pointer over the same regions finds the same area: while receiving with the pointer
    // still, no pass.
    const PickKey picking = pickKey();
    // Until m_picked is set there is no earlier result to reuse, whatever the key says.
    if (!m_picked || picking != m_pickedFor) {
        pickArea();
        m_pickedFor = picking;
        m_picked = true;
    }

    // The spectrum's background is the clear colour, so that a software rasteriser shades no quad
    // over it; the waterfall's pass makes what its lines leave of its own area black.
    gl->glClearColor(static_cast<GLfloat>(backgroundColor.redF()), static_cast<GLfloat>(backgroundColor.greenF()),
                     static_cast<GLfloat>(backgroundColor.blueF()), 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glLoadIdentity();
    // Brings the waterfall textures up to date before drawWaterfall, and leaves texturing off for
    // the plain quads that follow.
    updateSubWaterfall();

    placeReadouts(); // the band names keep off the read-outs
    gl->glPushMatrix();
    pixelSpace();
    drawBackground();
    drawWaterfall();
    drawSpectrum();
    drawReceivers();
    drawLevelScale();
    drawRuler();
    drawFreqGrid();
    if (pointerInside)
        drawCursorOverlay();
    gl->glPopMatrix();

    OutlineGlyphText* readout = m_text[Readouts];
    if (!readout)
        return;
    gl->glColor4f(1, 1, 1, 1);
    gl->glPushMatrix();
    pixelSpace();
    // A device may offer less bandwidth than the last label says; the label is cut to it for good.
    if (device && spanLabel > deviceBandwidth)
        spanLabel = static_cast<int>(deviceBandwidth);
    const auto v = static_cast<quint32>(spanLabel);
    QString text;
    // The visible width is the span divided by the residual zoom: 2500000 Hz at 1.25 reads 2000
    // kHz, with the locale's digit grouping, and 20000000 Hz at 1.5 reads 13.3 MHz. %L2 is the
    // sole marker in its string, so the first arg fills it.
    if (v < 5000000)
        text = QStringLiteral("Bandwidth: %L2 kHz")
                   .arg(static_cast<qint64>(static_cast<float>(v / 1000) / residualZoom), 0, 10);
    else
        text = QStringLiteral("Bandwidth: %1 MHz")
                   .arg(static_cast<double>(static_cast<float>(v / 1000000) / residualZoom), 0, 'f', 1);
    readout->renderText(widgetWidth - readout->textWidth(text), readout->lineHeight(), -1, text, false);
    gl->glPopMatrix();
}

// ---- drawing -----------------------------------------------------------------------------------

void PanBandScope::drawPickAreas()
{
    // The order here is the priority of the areas, since pickArea takes the first hit: the zoom
    // handle lies on the ruler, the level column on the spectrum, and the waterfall's rectangle
    // starts at the ruler's top edge.
    const double w = widgetWidth;
    const double r = static_cast<double>(rulerPos.value);
    const double a = r - rulerHeight;
    const qint64 s = std::max<qint64>(span, 1);
    // Nine pixels to either side in span units, doubled for 4K: 1000 pixels and a span of
    // 400000000 give 3600000. drawRuler uses the same expression, so the handle is picked where it
    // is drawn.
    const qint64 half = (is4K ? 2 : 1) * (9 * s / widgetWidth);
    // The residual zoom is left out on purpose: the handle shows a position within the span, not a
    // frequency.
    auto xu = [&](qint64 u) { return w / 2 + w * static_cast<double>(u) / static_cast<double>(s); };
    gl->glLoadName(AreaZoomHandle);
    rect(xu(zoomPos.value - half), a, xu(zoomPos.value + half), r, 1);
    gl->glLoadName(AreaRuler);
    rect(0, a, w, r, 1);
    gl->glLoadName(AreaLevels);
    rect(0, 10, levelLabelWidth, a, 1);
    gl->glLoadName(AreaSpectrum);
    rect(0, 10, w, a, 1);
    gl->glLoadName(AreaWaterfall);
    rect(0, a, w, widgetHeight, 1);
}

void PanBandScope::drawBackground()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);

    // Draws one list of bands, given in hertz, hence the factor of 10 before freqToPixel. The
    // names are queued while the overlays are drawn and sit just in front of them, at 34 against
    // 35.
    auto bands = [&](const auto& list, OutlineGlyphText* text, int rows, float r, float g, float b, float alpha) {
        // A name that would run into one drawn before it, or into a receiver's read-out, is left
        // out (at the whole range the narrow bands lie a few pixels apart); its band's overlay
        // stays.
        m_nameRow.clear();
        for (const auto& band : list) {
            const auto lo = static_cast<qint64>(band.lower);
            const auto hi = static_cast<qint64>(band.upper);
            gl->glColor4f(r, g, b, alpha);
            rect(freqToPixel(10 * lo), 9, freqToPixel(10 * hi), a + 1, 35);
            if (!text)
                continue;
            const auto xm = static_cast<int>(freqToPixel(10 * ((lo + hi) / 2)));
            // The name is centred on the middle of its band; the box covers one line of text above
            // the baseline.
            const int width = text->textWidth(band.name);
            const int left = xm - width / 2 + 2;
            const int bottom = rows * text->lineHeight() + 10;
            const labels::Box box{left, bottom - text->lineHeight(), left + width, bottom};
            // The first row lies above the read-outs' rows; the broadcast names' row runs through
            // their first.
            if ((rows == 1 || !m_readouts.meets(box)) && m_nameRow.take(box))
                text->queueText(left, bottom, -34, band.name, false);
        }
        // The names over every overlay, in one draw.
        if (text) {
            gl->glColor4f(1, 1, 1, 1);
            text->drawQueued();
        }
    };
    bands(amateurBands, m_text[BandNames], 1, 0.20784314f, 0.5254902f, 0.627451f, 0.23529412f);
    // Without an options page the broadcast bands are not drawn, while the S-meters in
    // drawReceivers then are.
    if (m_page && m_page->ui->chbRenderBroadcastBands->isChecked())
        bands(broadcastBands, m_text[BroadcastNames], 2, 0.0f, 0.89f, 0.04f, 0.18f);
}

// Reduces the bins to about one point per 1.1 pixels, keeping the maximum of the bins a point
// stands for so that narrow peaks survive, and writes the vertices drawSpectrum draws. Returns the
// number of points, 0 without bins.
int PanBandScope::reduceTrace()
{
    const int n = std::clamp(binCount, 0, MaxBins);
    if (n == 0)
        return 0;
    const float* in = spectrum.get();
    float* out = reducedTrace.get();
    // In a width of 2, a point covers one bin or 1.1 zoomed pixels, whichever is larger. With 4096
    // bins, 1000 pixels and zoom 1 the step is 0.0022, or 4.5056 bins: point 0 takes bin 0, point
    // 1 bins 1 to 4, point 2 bins 5 to 9, and 910 points result.
    const double step = std::max(2.0 / n, 2.2 / (widgetWidth * static_cast<double>(residualZoom)));
    // Point i takes the untaken bins starting at or before -1 + i * step: bins up to i * step * n / 2.
    const double binsPerPoint = step * n / 2;
    int m = 0;
    int next = 0;
    while (next < n && m < MaxBins) {
        // A hair of slack, so that one bin per point never lags a point behind by rounding.
        const int end = std::min(n, static_cast<int>(m * binsPerPoint + 1e-6) + 1);
        float v;
        if (next < end) {
            v = in[next];
            for (int j = next + 1; j < end; ++j)
                v = std::max(v, in[j]);
            next = end;
        } else {
            v = in[next];
        }
        out[m++] = v;
    }

    // Trace (x, y, z per point) then the fill's quad strip (two points per column). The strip's
    // bottoms stand on the trace's lowest top, so that its thin quads cover only what lies above
    // it (a software rasteriser pays for every pixel of their edges); one quad fills the rest.
    const float w = static_cast<float>(widgetWidth);
    // At least 1, as the span is a divisor below.
    const float s = static_cast<float>(std::max<qint64>(span, 1));
    const float k = residualZoom;
    const float z = static_cast<float>(zoomPos.value);
    // This is freqToPixel for the left end of the span, which keeps the trace in line with the
    // markers and the grid. With zoomPos 0, 1000 pixels and a residual zoom of 1.5 the trace
    // starts at -250 and is 1500 pixels wide.
    const float x0 = w / 2 + w * z * (1 - k) / s - k * w / 2;
    const float dx = k * w / static_cast<float>(m);
    const float a = static_cast<float>(rulerPos.value - rulerHeight);
    const float d = txMode ? txOffset.value : rxOffset.value;
    const float g = txMode ? txRange.value : rxRange.value;
    const float perDb = a / g;
    auto* trace = reinterpret_cast<float*>(vertices.get());
    // The fill starts behind room for MaxBins trace points however many there are; drawSpectrum
    // relies on the same distance.
    float* fill = trace + 3 * MaxBins;
    const auto put = [&](int j) {
        const float x = x0 + static_cast<float>(j) * dx;
        // Levels below the scale are raised to its lower end, so the trace runs along the bottom
        // edge instead of into the ruler.
        const float y = a - (std::max(out[j], -d) + d) * perDb;
        trace[3 * j] = x;
        trace[3 * j + 1] = y;
        trace[3 * j + 2] = -13.0f;
        fill[6 * j] = x;
        fill[6 * j + 1] = y;
        fill[6 * j + 2] = -21.0f;
        // The height of this lower vertex is left open: it is the lowest top of the strip, known
        // once the points have been placed.
        fill[6 * j + 3] = x;
        fill[6 * j + 5] = -21.0f;
        return y;
    };
    // The strip takes the first m - 1 points; y grows downwards.
    float lowest = m < 2 ? a : std::numeric_limits<float>::lowest();
    for (int j = 0; j + 1 < m; ++j)
        lowest = std::max(lowest, put(j));
    // The last point gets its vertices but does not count towards the floor, as the strip ends one
    // column earlier.
    put(m - 1);
    for (int j = 0; j < m; ++j)
        fill[6 * j + 4] = lowest;
    traceFloor = lowest;
    pointCount = m;
    return m;
}

void PanBandScope::drawSpectrum()
{
    const int m = reduceTrace();
    // Line and strip use m - 1 points, so a single point leaves nothing to draw.
    if (m < 2)
        return;
    const auto* trace = reinterpret_cast<const float*>(vertices.get());
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glLineWidth(1);
    gl->glColor4ub(static_cast<GLubyte>(lineColor.red()), static_cast<GLubyte>(lineColor.green()),
                   static_cast<GLubyte>(lineColor.blue()), static_cast<GLubyte>(lineColor.alpha()));
    // The pointer leads into client memory, so no buffer object may be bound to GL_ARRAY_BUFFER
    // here, and the vertices must stay untouched until the draw call has returned.
    gl->glVertexPointer(3, GL_FLOAT, 0, trace);
    gl->glDrawArrays(GL_LINE_STRIP, 0, m - 1);
    gl->glColor4ub(static_cast<GLubyte>(fillColor.red()), static_cast<GLubyte>(fillColor.green()),
                   static_cast<GLubyte>(fillColor.blue()), static_cast<GLubyte>(fillColor.alpha()));
    const float a = static_cast<float>(rulerPos.value - rulerHeight);
    // With y growing downwards, a floor above the bottom edge leaves a gap below the strip. One
    // quad from its first to its last column closes it; if some point lies on the edge, there is
    // no gap.
    if (traceFloor < a) {
        const float* fill = trace + 3 * MaxBins;
        const float x0 = fill[0];
        const float x1 = fill[6 * (m - 2)];
        gl->glBegin(GL_QUADS);
        gl->glVertex3f(x0, traceFloor, -21.0f);
        gl->glVertex3f(x1, traceFloor, -21.0f);
        gl->glVertex3f(x1, a, -21.0f);
        gl->glVertex3f(x0, a, -21.0f);
        gl->glEnd();
    }
    gl->glVertexPointer(3, GL_FLOAT, 0, trace + 3 * MaxBins);
    // Two vertices per column, a top and a floor, for the m - 1 columns reduceTrace laid out.
    gl->glDrawArrays(GL_QUAD_STRIP, 0, 2 * (m - 1));
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

void PanBandScope::drawSmeter(const ReceiverMarker& marker, int x0, int y, double level, double depth,
                              double textDepth)
{
    // The scale starts at -127 dBm and has 1.1111 pixels per dB: S9 at -73 dBm lies 54 * 1.1111 =
    // 60 pixels in, where the green part ends. The ticks from -121 to -73 are 12 dB apart, two S
    // units.
    const auto z = static_cast<GLfloat>(-depth);
    const auto fx = static_cast<GLfloat>(x0);
    const auto fy = static_cast<GLfloat>(y);
    auto tick = [&](GLfloat x) {
        gl->glVertex3f(x, fy - 1, z);
        gl->glVertex3f(x, fy + 6, z);
    };
    gl->glLineWidth(2);
    gl->glColor4ub(14, 255, 126, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx, fy, z);
    gl->glVertex3f(fx + 60, fy, z);
    for (int d : {-121, -109, -97, -85, -73})
        tick(static_cast<GLfloat>(x0 + (d + 127) * 1.1111));
    gl->glEnd();
    gl->glColor4ub(255, 0, 0, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx + 62, fy, z);
    gl->glVertex3f(fx + 115, fy, z);
    // 20 and 40 dB above S9, at about 82 and 104 pixels in the red part.
    for (int d : {-53, -33})
        tick(static_cast<GLfloat>(static_cast<int>(x0 + (d + 127) * 1.1111)));
    gl->glEnd();

    const int tz = -static_cast<int>(textDepth);
    OutlineGlyphText* block2 = marker.text[1].current;
    OutlineGlyphText* block3 = marker.text[2].current;
    // The labels need both renderers; without them the scale and the bar are still drawn. The
    // subtracted 9 and 15 pixels move each text left so that it sits about its tick.
    if (block2 && block3) {
        const int ty = y + 6 + block3->lineHeight();
        gl->glColor4f(1, 1, 1, 1);
        // Drawn with the read-outs' texts at the end of drawReceivers.
        block2->queueText(static_cast<int>(x0 + 59.9994 - 9), ty, tz, QStringLiteral("S9"), false);
        block2->queueText(static_cast<int>(x0 + 33.333 - 9), ty, tz, QStringLiteral("S5"), false);
        block3->queueText(static_cast<int>(x0 + 82.2214 - 15), ty, tz, QStringLiteral(" 20"), false);
        block3->queueText(static_cast<int>(x0 + 104.4434 - 15), ty, tz, QStringLiteral(" 40"), false);
    }

    // smeterBarLength is also what setSmeter compares to decide whether a reading changes the
    // picture, so the bar must go on being drawn from it.
    const int b = smeterBarLength(level);
    gl->glLineWidth(4);
    gl->glColor4ub(255, 0, 0, 255);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(fx, fy - 5, z);
    gl->glVertex3f(fx + static_cast<GLfloat>(b), fy - 5, z);
    gl->glEnd();
}

void PanBandScope::drawReceivers()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const bool showMeters = !m_page || m_page->ui->chbShowSmOnBS->isChecked();
    auto line = [&](qint64 f, const QColor& color, double depth) {
        const auto x = static_cast<GLfloat>(freqToPixel(f));
        gl->glColor4ub(static_cast<GLubyte>(color.red()), static_cast<GLubyte>(color.green()),
                       static_cast<GLubyte>(color.blue()), static_cast<GLubyte>(color.alpha()));
        gl->glBegin(GL_LINES);
        gl->glVertex3f(x, 9, static_cast<GLfloat>(-depth));
        gl->glVertex3f(x, static_cast<GLfloat>(a + 1), static_cast<GLfloat>(-depth));
        gl->glEnd();
    };
    auto passband = [&](const ReceiverMarker& m, qint64 f, double depth) {
        gl->glColor4ub(static_cast<GLubyte>(m.filterColor.red()), static_cast<GLubyte>(m.filterColor.green()),
                       static_cast<GLubyte>(m.filterColor.blue()), static_cast<GLubyte>(m.filterColor.alpha()));
        rect(freqToPixel(f + m.filterLow), 9, freqToPixel(f + m.filterHigh), a + 1, depth);
    };

    for (int i = 0; i < MarkerCount; ++i) {
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        // The depths keep a receiver's lines in front of its passbands: receiver 0 has its lines
        // at 16 and 16.05 and its passbands at 17 and 17.1. The next receiver lies 0.5 further
        // back.
        const double p = 16 + 0.5 * i;
        if (!m.mainEnabled)
            continue;
        // Set again for each receiver, because drawSmeter leaves the width at 4.
        gl->glLineWidth(2);
        line(m.freq0, m.color0, p);
        passband(m, m.freq0, p + 1);
        if (m.subEnabled) {
            gl->glLineWidth(2);
            line(m.freq1, m.color1, p + 0.05);
            passband(m, m.freq1, p + 1.1);
        }

        const ReadoutGeometry r = readoutGeometry(i);
        if (!r.text)
            continue;
        // The cast cuts 15.99 to 15, which puts the text in front of the line at 16; for the next
        // receiver 16.49 becomes 16, in front of 16.5.
        const int tz = -static_cast<int>(p - 0.01);
        // Worked out by placeReadouts earlier in the same frame, from the same geometry.
        const labels::Readouts::Place& place = m_readoutPlaces[static_cast<std::size_t>(i)];
        const int down = place.rows * r.pitch;
        // Right of the line, or mirrored to its left: each part ends 5 pixels before it.
        const auto at = [&](int channel, int width) {
            return place.left ? r.lines[channel] - 5 - width : r.lines[channel] + 5 + place.shift;
        };
        r.text->queueText(at(0, r.wrx), r.rowA + down, tz, r.rx, false);
        r.text->queueText(at(0, r.wa), r.rowA + r.lh + down, tz, r.textA, true);
        if (showMeters)
            drawSmeter(m, at(0, r.meterWidth), r.y + down, m.smeter0, p, p - 0.01);
        if (!m.subEnabled)
            continue;
        r.text->queueText(at(1, r.wrx), r.y0 + r.lh + down, tz, r.rx, false);
        r.text->queueText(at(1, r.wb), r.y0 + 2 * r.lh + down, tz, r.textB, true);
        // The second box in readoutGeometry ends 6 pixels plus a label line below this height. If
        // one of the two expressions changes, the other must follow, or the meter leaves the room
        // reserved for it.
        if (showMeters)
            drawSmeter(m, at(1, r.meterWidth), r.y0 + r.y - r.lh - 7 + down, m.smeter1, p, p - 0.01);
    }
    // The texts over the markers' lines and passbands, one draw per renderer (an empty queue draws
    // nothing).
    gl->glColor4f(1, 1, 1, 1);
    // Runs over the disabled receivers too, whose queues received nothing in this pass.
    for (const auto& m : markers)
        for (const MarkerRenderer& r : m->text)
            if (r.current)
                r.current->drawQueued();
}

// Measures receiver i's read-outs without drawing. placeReadouts reserves room from the boxes and
// drawReceivers draws from the rows, so both have to get their numbers here. Without a renderer
// the text member stays null, and callers must test it before using the rest.
PanBandScope::ReadoutGeometry PanBandScope::readoutGeometry(int i) const
{
    ReadoutGeometry r;
    const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
    r.text = m.text[0].current;
    if (!r.text)
        return r;
    const bool showMeters = !m_page || m_page->ui->chbShowSmOnBS->isChecked();
    const int bandHeight = m_text[BandNames] ? m_text[BandNames]->lineHeight() : 0;
    const int lh = r.lh = r.text->lineHeight();
    const int oh = m.text[2].current ? m.text[2].current->lineHeight() : 0;
    r.rx = QStringLiteral("RX %1").arg(i + 1);
    // Frequencies are in tenths of a hertz, so the division drops the last digit.
    r.textA = QStringLiteral("A: %L1 Hz").arg(m.freq0 / 10);
    r.textB = QStringLiteral("B: %L1 Hz").arg(m.freq1 / 10);
    r.wrx = r.text->textWidth(r.rx);
    r.wa = r.text->textWidth(r.textA);
    r.wb = r.text->textWidth(r.textB);
    // The S-meter's scale and labels, from its left end.
    r.meterWidth = showMeters ? 116 : 0;

    // Channel 0's read-out, and channel 1's beside it or, where their texts would meet, below
    // channel 0's S-meter.
    r.lines = {static_cast<int>(freqToPixel(m.freq0)), static_cast<int>(freqToPixel(m.freq1))};
    const int x0 = r.lines[0] + 5;
    const int xb = r.lines[1] + 5;
    r.y = static_cast<int>(2.5 * lh + bandHeight + 7);
    // Two ranges meet if each one ends at or after the start of the other. With A from 100 to 220
    // and B from 180 to 300, 300 >= 100 and 220 >= 180, so B goes below.
    const bool overlap = xb + r.wb >= x0 && x0 + r.wa >= xb;
    // Side by side, y0 + lh equals rowA, so the texts of both channels stand on the same rows.
    r.y0 = overlap ? static_cast<int>(lh / 3 + 2.5 * lh + bandHeight + 10 + oh) : static_cast<int>(0.5 * lh + bandHeight);
    r.rowA = static_cast<int>(1.5 * lh + bandHeight);
    const int bottomA = showMeters ? r.y + 6 + oh : static_cast<int>(2.5 * lh + bandHeight);
    // The text is placed by its baseline, so the box begins one line above the first row.
    r.boxes[0] = {x0, r.rowA - lh, x0 + std::max({r.wrx, r.wa, r.meterWidth}), bottomA};
    r.boxes[1] = {xb, r.y0, xb + std::max({r.wrx, r.wb, r.meterWidth}), showMeters ? r.y0 + r.y - lh - 1 + oh : r.y0 + 2 * lh};
    // The distance by which a read-out moves down per row: two text lines, the meter's labels and
    // a gap. With lines of 15 and labels of 12 pixels it is 5 + 30 + 10 + 12 = 57.
    r.pitch = lh / 3 + 2 * lh + 10 + oh;
    return r;
}

void PanBandScope::placeReadouts()
{
    // Another receiver's read-outs are not drawn over: each one's move aside or down as they must.
    const int a = static_cast<int>(rulerPos.value - rulerHeight);
    // Rebuilt for the frame in receiver order, so a lower receiver is placed first and later ones
    // have to find room beside it. This must run before drawBackground, which asks m_readouts
    // whether a band name meets a read-out.
    m_readouts.clear();
    for (int i = 0; i < MarkerCount; ++i) {
        const ReceiverMarker& m = *markers[static_cast<std::size_t>(i)];
        labels::Readouts::Place& place = m_readoutPlaces[static_cast<std::size_t>(i)];
        // Reset before the test, so a disabled receiver does not keep the place of an earlier
        // frame.
        place = {};
        if (!m.mainEnabled)
            continue;
        const ReadoutGeometry r = readoutGeometry(i);
        if (r.text)
            place = m_readouts.place(r.boxes.data(), r.lines.data(), m.subEnabled ? 2 : 1, r.pitch, widgetWidth, a);
    }
}

void PanBandScope::drawLevelScale()
{
    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    // At least 1: a step of 0 would keep the loops below from ending.
    const int step = std::max(1, txMode ? txLevelStep : rxLevelStep);
    const double d = txMode ? txOffset.value : rxOffset.value;
    const double g = txMode ? txRange.value : rxRange.value;
    const double w = widgetWidth;
    const double cw = levelLabelWidth;
    auto y = [&](int level) { return static_cast<GLfloat>(a - (level + d) * a / g); };

    gl->glLineWidth(1);
    gl->glBegin(GL_LINES);
    // Lines stand at -220 plus multiples of the step, so they keep their dBm values while the
    // scale is dragged.
    for (int level = -220; level < 200; level += step) {
        if (level < -d || level > g)
            continue;
        // The short tick in the label column is opaque, while the line across the spectrum takes
        // the grid colour's own alpha.
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), 255);
        gl->glVertex3f(static_cast<GLfloat>(cw - 10), y(level), -5);
        gl->glVertex3f(static_cast<GLfloat>(cw - 3), y(level), -5);
        gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                       static_cast<GLubyte>(gridColor.blue()), static_cast<GLubyte>(gridColor.alpha()));
        gl->glVertex3f(static_cast<GLfloat>(cw), y(level), -5);
        gl->glVertex3f(static_cast<GLfloat>(w), y(level), -5);
    }
    gl->glEnd();

    // The label column is tinted with the hover opacity over its whole height, below the 10 pixel
    // bar at the top.
    gl->glColor4f(1, 1, 1, hoverAlpha);
    rect(0, 10, cw, a, 5);

    OutlineGlyphText* text = m_text[GridLabels];
    if (!text)
        return;
    const int lh = text->lineHeight();
    gl->glColor4f(1, 1, 1, 1);
    for (int level = -220; level < 200; level += step) {
        if (level < -d || level > g)
            continue;
        const double t = a - (level + d) * a / g;
        // Leaves out labels that would reach below the spectrum or into the top bar. With lines of
        // 16 pixels and a bottom of 400, those beyond 392 and those at 14 or less are dropped.
        if (t > a - lh / 2.0 || lh / 2 + t - 12 <= 10)
            continue;
        const QString label = QString::number(level);
        // Right-aligned to end 12 pixels before the column's edge, clear of the tick that begins
        // 10 pixels before it.
        text->queueText(static_cast<int>(cw) - text->textWidth(label) - 12, static_cast<int>(lh / 2 + t), -4,
                        label, false);
    }
    text->drawQueued();
}

void PanBandScope::drawRuler()
{
    const auto w = static_cast<GLfloat>(widgetWidth);
    const auto r = static_cast<GLfloat>(rulerPos.value);
    const GLfloat a = r - static_cast<GLfloat>(rulerHeight);
    // Top and bottom vertices have different colours, and OpenGL blends between them to form the
    // gradient.
    gl->glBegin(GL_QUADS);
    gl->glColor4ub(static_cast<GLubyte>(rulerTopColor.red()), static_cast<GLubyte>(rulerTopColor.green()),
                   static_cast<GLubyte>(rulerTopColor.blue()), 255);
    gl->glVertex3f(0, a, -4);
    gl->glVertex3f(w, a, -4);
    gl->glColor4ub(static_cast<GLubyte>(rulerBottomColor.red()), static_cast<GLubyte>(rulerBottomColor.green()),
                   static_cast<GLubyte>(rulerBottomColor.blue()), 255);
    gl->glVertex3f(w, r, -4);
    gl->glVertex3f(0, r, -4);
    gl->glEnd();
    gl->glColor4f(0, 0, 0, 0.8f);
    rect(0, 0, w, 10, 4);

    const qint64 s = std::max<qint64>(span, 1);
    const qint64 half = (is4K ? 2 : 1) * (9 * s / widgetWidth);
    auto xu = [&](qint64 u) {
        return static_cast<GLfloat>(w / 2 + static_cast<double>(w) * static_cast<double>(u) / static_cast<double>(s));
    };
    if (zoomHandleTexture) {
        gl->glEnable(GL_TEXTURE_2D);
        // Modulate lets the texture take the current colour, set to white below. Replace mode and
        // disabled texturing are restored afterwards, because the plain quads drawn later set
        // neither.
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        zoomHandleTexture->bind();
        gl->glColor4f(1, 1, 1, 1);
        const GLfloat x0 = xu(zoomPos.value - half);
        const GLfloat x1 = xu(zoomPos.value + half);
        gl->glBegin(GL_QUADS);
        gl->glTexCoord2f(0, 1);
        gl->glVertex3f(x0, a + 1, -3);
        gl->glTexCoord2f(1, 1);
        gl->glVertex3f(x1, a + 1, -3);
        gl->glTexCoord2f(1, 0);
        gl->glVertex3f(x1, r - 2, -3);
        gl->glTexCoord2f(0, 0);
        gl->glVertex3f(x0, r - 2, -3);
        gl->glEnd();
        zoomHandleTexture->release();
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl->glDisable(GL_TEXTURE_2D);
    }

    if ((activeArea == AreaZoomHandle || activeArea == AreaRuler) && (dragMode == 57 || dragMode == 16)) {
        // The guide line is drawn in two pieces, above and below the ruler, so that it does not
        // cross the ruler's labels.
        const GLfloat x = xu(zoomPos.value);
        gl->glLineWidth(1);
        gl->glColor4f(1, 1, 1, 0.4f);
        gl->glBegin(GL_LINES);
        gl->glVertex3f(x, 11, -4);
        gl->glVertex3f(x, a, -4);
        gl->glVertex3f(x, r, -4);
        gl->glVertex3f(x, static_cast<GLfloat>(widgetHeight), -4);
        gl->glEnd();
    }
}

void PanBandScope::drawFreqGrid()
{
    // Walks outwards from the multiple of the step next to the centre, one line up and one line
    // down per turn, and collects the columns for the lines and dots drawn at the end.
    const qint64 st = freqGridStep;
    const double w = widgetWidth;
    const double s = static_cast<double>(std::max<qint64>(span, 1));
    gl->glPointSize(4);
    gl->glEnable(GL_POINT_SMOOTH);
    gl->glLineWidth(1);
    // A step kept from a wider span would put lines closer than a pixel: nothing worth drawing.
    if (st <= 0 || static_cast<double>(st) * w * residualZoom / s < 1.0)
        return;

    const double a = static_cast<double>(rulerPos.value - rulerHeight);
    const qint64 c = centerFreq();
    // Brings the start onto a multiple of the step: a centre of 71234567 with a step of 10000
    // gives -4567 and a first line at 71230000, so the lines stay on round frequencies while the
    // view moves.
    const qint64 rem = (-c) % st;
    const qint64 f0 = c + rem;
    qint64 u = rem - zoomPos.value;
    qint64 e = u;
    qint64 fu = f0;
    qint64 fd = f0;
    OutlineGlyphText* text = m_text[GridLabels];
    const int lh = text ? text->lineHeight() : 0;
    const int labelY = static_cast<int>(a) + lh + (st < 10000 ? 5 : (is4K ? 9 : 5));

    auto label = [&](qint64 f, int p) {
        if (!text)
            return;
        // Steps are in tenths of a hertz. Below 1 kHz the label shows grouped hertz; at 2.5 kHz
        // the last two digits go, leaving kilohertz with one decimal; otherwise it shows
        // megahertz, so 142000000 reads 14.200.
        const qint64 hz = f / 10;
        QString t;
        if (st < 10000)
            t = QStringLiteral("%L1").arg(hz);
        else if (st == 25000)
            t = QStringLiteral("%L1").arg(hz).chopped(2);
        else
            t = QString::number(static_cast<double>(hz) * 1e-6, 'f', 3);
        text->queueText(p - text->textWidth(t) / 2 + 1, labelY, -2, t, true);
    };
    // The lines, their dots on the ruler and their labels, each kind in one draw.
    m_gridColumns.clear();
    auto gridLine = [&](int p) { m_gridColumns.push_back(static_cast<GLfloat>(p)); };

    for (qint64 i = 0;; ++i) {
        if (static_cast<double>(u) >= 1.2 * s && e <= -static_cast<qint64>(s / 2))
            break;
        // Rounded down rather than towards zero, so a line at -0.5 becomes -1 and counts as
        // outside.
        const double pu = std::floor(freqToPixel(fu));
        const double pd = std::floor(freqToPixel(fd));
        // Both directions have left the window, and further steps would lead still further away.
        if (pu > w && pd < 0)
            break;
        // pd is not above pu, so once both lying on the same side outside is ruled out, one bound
        // is enough for each below.
        if (!((pu < 0 && pd < 0) || (pu > w && pd > w))) {
            if (pu < w) {
                gridLine(static_cast<int>(pu));
                label(fu, static_cast<int>(pu));
            }
            // On the first turn both directions stand on the same line, which is already drawn.
            if (i > 0 && pd > 0) {
                gridLine(static_cast<int>(pd));
                label(fd, static_cast<int>(pd));
            }
        }
        u += st;
        fu += st;
        e -= st;
        fd -= st;
    }
    gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                   static_cast<GLubyte>(gridColor.blue()), static_cast<GLubyte>(gridColor.alpha()));
    gl->glBegin(GL_LINES);
    for (const GLfloat p : m_gridColumns) {
        gl->glVertex3f(p, 10, -11);
        gl->glVertex3f(p, static_cast<GLfloat>(a), -11);
    }
    gl->glEnd();
    gl->glColor4ub(static_cast<GLubyte>(gridColor.red()), static_cast<GLubyte>(gridColor.green()),
                   static_cast<GLubyte>(gridColor.blue()), 255);
    gl->glBegin(GL_POINTS);
    for (const GLfloat p : m_gridColumns)
        gl->glVertex3f(p, static_cast<GLfloat>(a + 4), -2);
    gl->glEnd();
    if (text) {
        gl->glColor4f(1, 1, 1, 1);
        text->drawQueued();
    }
}

void PanBandScope::drawCursorOverlay()
{
    // During a drag the area it began in counts, so the cursor does not change when the pointer
    // crosses into another one.
    const int area = dragMode != 0 ? activeArea : hoverArea;
    applyCursor(cursorFor(area));
    OutlineGlyphText* text = m_text[Readouts];
    const int mx = lastPointer.x();
    const int my = lastPointer.y();

    if (area == AreaSpectrum || area == AreaWaterfall) {
        // The member's alpha is switched as it is used: opaque for the copy the small cross takes,
        // 90 for the long lines.
        crosshairColor.setAlpha(255);
        QColor small = crosshairColor;
        // With two or more channels enabled, the small cross tells main from sub by colour: an
        // even channel takes color0, an odd one color1.
        if (enabledChannelCount() >= 2)
            small = currentChannel % 2 ? markers[0]->color1 : markers[0]->color0;
        auto color = [&](const QColor& c) {
            gl->glColor4ub(static_cast<GLubyte>(c.red()), static_cast<GLubyte>(c.green()),
                           static_cast<GLubyte>(c.blue()), static_cast<GLubyte>(c.alpha()));
        };
        const auto fx = static_cast<GLfloat>(mx);
        const auto fy = static_cast<GLfloat>(my);
        color(small);
        gl->glBegin(GL_LINES);
        gl->glVertex3f(fx - 15, fy, -2);
        gl->glVertex3f(fx + 15, fy, -2);
        gl->glVertex3f(fx, fy - 15, -2);
        gl->glVertex3f(fx, fy + 15, -2);
        gl->glEnd();
        crosshairColor.setAlpha(90);
        color(crosshairColor);
        gl->glBegin(GL_LINES);
        // Style 1 draws both long lines, 2 the horizontal one and 3 the vertical one; other values
        // leave just the small cross.
        if (crosshairStyle == 1 || crosshairStyle == 2) {
            gl->glVertex3f(0, fy, -2);
            gl->glVertex3f(static_cast<GLfloat>(widgetWidth), fy, -2);
        }
        if (crosshairStyle == 1 || crosshairStyle == 3) {
            gl->glVertex3f(fx, 0, -2);
            gl->glVertex3f(fx, static_cast<GLfloat>(widgetHeight), -2);
        }
        gl->glEnd();

        if (!text || (m_page && !m_page->ui->chbShowCursorInfo->isChecked()))
            return;
        const int rh = text->lineHeight();
        const qint64 fc = pixelToFreq(mx);
        const QString vfo = QStringLiteral("VFO: ") + formatFreq(static_cast<double>(fc / 10), false, false)
            + QStringLiteral(" Hz");
        const int wv = text->textWidth(vfo);
        QString dbm;
        int wd = 0;
        if (activeArea == AreaSpectrum) {
            const double a = static_cast<double>(rulerPos.value - rulerHeight);
            const double d = txMode ? txOffset.value : rxOffset.value;
            const double g = txMode ? txRange.value : rxRange.value;
            // The inverse of levelToPixel: with 400 pixels, offset 140 and range 160, y = 200
            // gives 200 * 160 / 400 - 140 = -60 dBm. The lower bound of 1 avoids a division by
            // zero.
            const double v = (a - my) * g / std::max(a, 1.0) - d;
            dbm = QStringLiteral("%1 dBm").arg(v, 0, 'f', 1);
            wd = text->textWidth(dbm + QStringLiteral("  "));
        }
        // Channel 3 reads RX 2B: 3 / 2 + 1 = 2, and odd numbers are the B channels.
        const QString tune = QStringLiteral("CLICK TUNE RX %1%2")
                                 .arg(currentChannel / 2 + 1)
                                 .arg(currentChannel % 2 ? QStringLiteral("B") : QStringLiteral("A"));
        gl->glColor4f(1, 1, 1, 1);
        // If the frequency text would run past the right edge, the texts move to the left of the
        // pointer.
        if (mx + 10 + wv < widgetWidth) {
            text->renderText(mx + 5, my - rh - 5, -2, tune, false);
            text->renderText(mx + 5, my - 5, -2, vfo, true);
            if (!dbm.isEmpty())
                text->renderText(mx + 5, my + rh + 5, -2, dbm, false);
        } else {
            text->renderText(mx - text->textWidth(tune) - 5, my - rh - 5, -2, tune, false);
            text->renderText(mx - wv - 5, my - 5, -2, vfo, false);
            if (!dbm.isEmpty())
                text->renderText(mx - wd + 5, my + rh + 5, -2, dbm, false);
        }
    } else if (area == AreaZoomHandle && text) {
        const QString label = QStringLiteral("Zoom position");
        const int tw = text->textWidth(label);
        const qint64 s = std::max<qint64>(span, 1);
        const auto centre = static_cast<int>((s / 2 + zoomPos.value) * widgetWidth / s);
        // The minimum is applied first, so a label wider than the widget starts at 0 instead of
        // left of the edge.
        const int x = std::max(0, std::min(centre - tw / 2, widgetWidth - tw));
        gl->glColor4f(1, 1, 1, 1);
        text->renderText(x, static_cast<int>(rulerPos.value) + 2 * text->lineHeight() + 4, -2, label, false);
    }
}

// ---- waterfall rows ----------------------------------------------------------------------------

void PanBandScope::uploadWaterfallRow(int row, const std::uint8_t* rgb, int columns)
{
    // The rows form a ring of 256: row 256 overwrites row 0. Rows from TileSize on belong to the
    // second bank, and the remainder gives the line within the tile.
    const int q = row & 255;
    const auto& bank = m_banks[q >= TileSize ? 1 : 0];
    for (int c = 0; c < columns; ++c) {
        gl->glBindTexture(GL_TEXTURE_2D, bank[static_cast<std::size_t>(c)]);
        // The pixels of a row lie side by side at three bytes each, so tile c begins at c *
        // TileSize * 3. With one line per call the unpack alignment between lines does not matter.
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, q % TileSize, TileSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                            rgb + static_cast<std::size_t>(c) * TileSize * 3);
    }
}

void PanBandScope::completeWaterfallRow()
{
    if (!gl)
        return;
    // Converts the finished row into the next free slot without touching a texture;
    // updateSubWaterfall uploads it in the next frame. The row number goes under the same index,
    // since waterfallRow may have moved on by then.
    takeWaterfallRow(m_pendingPixels.get() + std::size_t(m_pendingCount) * Tiles * TileSize * 3);
    m_pendingRows[std::size_t(m_pendingCount)] = waterfallRow;
    ++m_pendingCount;
}

void PanBandScope::updateSubWaterfall()
{
    if (!gl)
        return;
    // Whole tiles only: bins left over after the last full tile are not uploaded, matching the
    // rounding in takeWaterfallRow.
    const int columns = std::min(binCount, MaxBins) / TileSize;
    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The rows completed since the last frame, then the row being built.
    for (int i = 0; i < m_pendingCount; ++i)
        uploadWaterfallRow(m_pendingRows[std::size_t(i)],
                           m_pendingPixels.get() + std::size_t(i) * Tiles * TileSize * 3, columns);
    // Frees the slots for completeWaterfallRow, which fills them from the start again.
    m_pendingCount = 0;
    uploadWaterfallRow(waterfallRow, m_rowPixels.get(), columns);
    gl->glDisable(GL_TEXTURE_2D);
    takeWaterfallRow();
}

void PanBandScope::takeWaterfallRow(std::uint8_t* out)
{
    // Rounded down to whole tiles, so out needs room for three bytes per rounded bin.
    const int bins = std::min(binCount, MaxBins) / TileSize * TileSize;
    DbmToRgb& c = *converter;
    // Held over the levels and the whole loop, so that a row is coloured from one state of the
    // converter; there is no return before the unlock.
    c.lock();
    // The receive pair whatever the transmit flag; the converter keeps 30 dB at least.
    c.setLevels(-rxOffset.value, rxRange.value - rxOffset.value);
#pragma GCC ivdep
    for (int i = 0; i < bins; ++i) {
        const QRgb rgb = c.takeColor(i);
        // A QRgb holds red above green above blue, and the bytes are written in the order GL_RGB
        // expects.
        out[3 * i] = static_cast<std::uint8_t>(rgb >> 16);
        out[3 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(rgb);
    }
    c.unlock();
}
