// The VFO overlays, the small S-meter bars and the hover feedback (cross-hair, readouts, labels).
// Text placement is plain code (no GL) so picking and tests see the boxes the passes draw.
#include "Panorama.h"

#include "FreqText.h"
#include "OGLText2.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"

#include <QOpenGLFunctions_1_5>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// A vertical span in pixels (y downward) an overlay shape is drawn on.
struct Band
{
    float top = 0.0f;
    float bottom = 0.0f;
};

// Pixels per dB of the small S-meter bar; its zero lies at -127 dBm.
constexpr double smeterPxPerDb = 1.1111;

// %L1 groups the digits as the default QLocale does, so the separator follows the locale. Callers
// divide by 10 first, because positions and offsets are held in tenths of a hertz.
QString grouped(qint64 v)
{
    return QStringLiteral("%L1").arg(v);
}

// Object ids 5 to 7 belong to VFO A's filter and 9 to 11 (isFilterB) to VFO B's. The layouts and
// the draw passes share these tests, so a change of ids affects both.
bool isFilterA(int o)
{
    return o >= 5 && o <= 7;
}

bool isFilterB(int o)
{
    return o >= 9 && o <= 11;
}

// The alpha stored in the QColor is ignored. A caller that wants it passes c.alphaF() itself, as
// the line cores do.
void setColor(QOpenGLFunctions_1_5* gl, const QColor& c, double alpha)
{
    gl->glColor4d(c.redF(), c.greenF(), c.blueF(), alpha);
}

// Shapes in the frequency frame (x = offset - zoomPos), once per band.
void quads(QOpenGLFunctions_1_5* gl, float x0, float x1, const Band* bands, int count, float z)
{
    gl->glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        gl->glVertex3f(x0, bands[i].top, z);
        gl->glVertex3f(x1, bands[i].top, z);
        gl->glVertex3f(x1, bands[i].bottom, z);
        gl->glVertex3f(x0, bands[i].bottom, z);
    }
    gl->glEnd();
}

void outlines(QOpenGLFunctions_1_5* gl, float x0, float x1, const Band* bands, int count, float z)
{
    // A line loop closes on its own first vertex, so every band needs its own begin/end pair,
    // while quads() can batch its bands in one.
    for (int i = 0; i < count; ++i) {
        gl->glBegin(GL_LINE_LOOP);
        gl->glVertex3f(x0, bands[i].top, z);
        gl->glVertex3f(x1, bands[i].top, z);
        gl->glVertex3f(x1, bands[i].bottom, z);
        gl->glVertex3f(x0, bands[i].bottom, z);
        gl->glEnd();
    }
}

void verticals(QOpenGLFunctions_1_5* gl, std::initializer_list<float> xs, const Band* bands, int count, float z)
{
    // The line width cannot change between glBegin and glEnd, so callers set it before the call.
    gl->glBegin(GL_LINES);
    for (float x : xs) {
        for (int i = 0; i < count; ++i) {
            gl->glVertex3f(x, bands[i].top, z);
            gl->glVertex3f(x, bands[i].bottom, z);
        }
    }
    gl->glEnd();
}

// The bands a VFO's shapes are drawn on: the spectrum band (or, with a short spectrum area, the
// waterfall), and the waterfall band as well when the filter is shown there.
int overlayBands(bool onWaterfall, int rulePos, int scaleBarHeight, int heightPx, Band (&out)[2])
{
    // With rulePos 300 and scaleBarHeight 20 the waterfall band starts at 300 + 30 = 330, while
    // the spectrum band ends at 300 - 20 + 1 = 281. The strip between them stays free of overlay
    // shapes.
    const float wfTop = static_cast<float>(rulePos + (scaleBarHeight * 3) / 2);
    const Band spectrum{9.0f, static_cast<float>(rulePos - scaleBarHeight + 1)};
    const Band waterfall{wfTop, static_cast<float>(heightPx + 1)};
    if (onWaterfall) {
        out[0] = spectrum;
        out[1] = waterfall;
        return 2;
    }
    // Below a rulePos of 50 the spectrum is too short, so the waterfall stands in for it. That
    // Band has its ends swapped (top holds the lower edge), so code that reads a Band must not
    // assume top < bottom.
    out[0] = rulePos < 50 ? Band{static_cast<float>(heightPx), wfTop} : spectrum;
    return 1;
}

} // namespace

// ---- Geometry ---------------------------------------------------------------------------------------

qint64 Panorama::mouseOffset() const
{
    // Inverts the frequency-to-pixel mapping; the result is an offset in the frame of vfoA.pos, in
    // tenths of a hertz. The offset zoomPos lies at pixel shift whatever the zoom. With width
    // 1000, sampleRate 1920000, zoomPos 0 and zoomScale 2, x = 750 gives 250 * 1920 / 2 = 240000.
    // Width and rate are held at 1 or more so that the divisions are defined.
    const double w = std::max(widthPx, 1);
    const double sr = static_cast<double>(std::max<qint64>(sampleRate, 1));
    const double shift = w * static_cast<double>(zoomPos) / sr + static_cast<double>(widthPx / 2);
    return zoomPos + static_cast<qint64>(std::floor((mousePos.x() - shift) * sr / w / zoomScale));
}

qint64 Panorama::cursorFreqHz() const
{
    // Maps the pointer much as mouseOffset does, then subtracts ddsPos to get from the view's
    // frame to a real frequency. The last division turns tenths into whole hertz.
    const double w = std::max(widthPx, 1);
    const double sr = static_cast<double>(std::max<qint64>(sampleRate, 1));
    const double shift = w / 2.0 + static_cast<double>(zoomPos) * w / sr;
    const qint64 f =
        -ddsPos + static_cast<qint64>(std::floor((mousePos.x() - shift) * sr / (w * zoomScale))) + zoomPos;
    return f / 10;
}

double Panorama::cursorLevel() const
{
    // Works in a vertical scale running from 1 at the top to -1 at the bottom, where p is the
    // lower edge of the spectrum. That edge reads -dbmOffset and the top reads scaleOffset -
    // dbmOffset. With height 800, edge at 400, scaleOffset 80 and dbmOffset 140, y = 200 gives 0.5
    // * 80 - 140 = -100. rulePos must differ from scaleBarHeight, or 1 - p is zero.
    const double h = std::max(heightPx, 1);
    const double p = 1.0 - 2.0 * (rulePos - scaleBarHeight) / h;
    return (1.0 - 2.0 * mousePos.y() / h - p) * scaleOffset / (1.0 - p) - dbmOffset;
}

int Panorama::smeterBarLength(int channel) const
{
    // The mask keeps the index at 0 or 1. Once VFO A is at 60 MHz or above, 20 dB are added for
    // either channel. A level of -73 gives 54 * 1.1111, cut to 59 px, or 82 px with the extra 20
    // dB; the clamp holds the bar within its 115 px scale.
    double level = smeterDbm[static_cast<std::size_t>(channel & 1)];
    if (vfoA.pos - ddsPos > 599999999)
        level += 20.0;
    return std::clamp(static_cast<int>((level + 127.0) * smeterPxPerDb), 0, 115);
}

// ---- Texts -----------------------------------------------------------------------------------------

QString Panorama::vfoAFreqText() const
{
    // vfoA.pos includes ddsPos, so it is taken off to get the real frequency. The last digit is
    // the tenth: 141234567 shows 14123456 (grouped), then .7. The remainder of a negative value is
    // negative too, hence std::abs, or a second minus sign would follow the point.
    const qint64 a = vfoA.pos - ddsPos;
    return QStringLiteral("A: ") + grouped(a / 10) + QLatin1Char('.') + QString::number(std::abs(a % 10)) +
           QStringLiteral(" Hz");
}

QString Panorama::vfoBFreqText() const
{
    // vfoB.pos does not include ddsPos, unlike vfoA.pos. Code that compares the two or places B on
    // screen therefore uses vfoB.pos + ddsPos.
    return QStringLiteral("B: ") + grouped(vfoB.pos / 10) + QStringLiteral(".0 Hz");
}

QString Panorama::vfoBEdgeText(bool high) const
{
    // While B is shown as a receiver its receive edges are given; when it is there just to carry
    // the transmitter, the transmit edges take their place. Dividing by 10.0 keeps the tenth, so
    // 1505 reads 150.5.
    const qint32 edge = vfoB.visible ? (high ? vfoB.filterHigh : vfoB.filterLow)
                                     : (high ? vfoB.txFilterHigh : vfoB.txFilterLow);
    return (high ? QStringLiteral("H: ") : QStringLiteral("L: ")) + QStringLiteral("%L1").arg(edge / 10.0) +
           QStringLiteral(" Hz");
}

void Panorama::vfoALayout(OverlayLayout& out) const
{
    // The caller's layout object is reused from pass to pass, so it is emptied before the early
    // return; a hidden overlay then leaves no old texts behind.
    out.clear();
    if (!vfoAOverlayShown())
        return;
    const TextRole<OutlineGlyphText>& role = vfoA.text;
    const int u = static_cast<int>(pixelXOf(static_cast<double>(vfoA.pos)));
    const int lh = lineHeightOf(role);
    // A text's y is the bottom of its row. Rows start at the top of the spectrum, or under the
    // scale bar when the spectrum is too short, at the same limit of 50 that overlayBands uses.
    const int y0 = rulePos > 49 ? lh + 10 : static_cast<int>(rulePos) + lh + (scaleBarHeight * 3) / 2;
    const qint64 a = vfoA.pos + (vfoA.ritEnabled ? vfoA.rit : 0);
    const bool bShown = vfoB.visible || vfoB.carriesTx;

    const QString freq = vfoAFreqText();
    const QString rit = QStringLiteral("RIT: ") + grouped(vfoA.rit / 10) + QStringLiteral(" Hz");
    const QString xit = QStringLiteral("XIT: ") + grouped(vfoA.xit / 10) + QStringLiteral(" Hz");
    const QString low = QStringLiteral("L: ") + grouped(vfoA.filterLow / 10) + QStringLiteral(" Hz");
    const QString high = QStringLiteral("H: ") + grouped(vfoA.filterHigh / 10) + QStringLiteral(" Hz");

    // The lambdas below capture left by reference, so chooseSide has to run before a text or the
    // bar is placed. Whatever is already in the layout keeps the side it was given.
    bool left = false;
    const auto chooseSide = [&](int w) {
        // A goes left of its line when B lies above it and there is room, which keeps the two
        // read-outs apart. It also goes left when the text would leave the panorama: with width
        // 1000, u = 950 and w = 80, the end at 1030 is too far.
        left = (bShown && vfoA.pos < vfoB.pos + ddsPos && u - w + 5 > 0) || widthPx < u + w;
    };
    const auto put = [&](const TextRole<OutlineGlyphText>& r, const QString& text, int y, int measured) {
        // The layout stores the address of the role, not a copy, so the role must outlive the
        // layout. On the left each row is right-aligned to u - 5 by its own measured width.
        out.texts.push_back({&r, left ? u - measured - 5 : u + 5, y, -13, text, false});
    };
    const auto text = [&](const QString& t, int y) { put(role, t, y, textWidthOf(role, t)); };
    const auto bar = [&](int y) {
        out.bar = true;
        // The scale is 115 px long, so starting at u - 120 leaves the same 5 px gap to the line as
        // on the right.
        out.barX = left ? u - 120 : u + 5;
        out.barY = y + 10;
    };

    if (vfoA.filterText) {
        int w = 0;
        // The widest of the possible rows decides, including RIT, XIT and edge rows that may not
        // be shown, so the read-out does not change sides just because one of them appears.
        for (const QString* t : {&freq, &low, &high, &rit, &xit})
            w = std::max(w, textWidthOf(role, *t));
        chooseSide(w);
        int y = y0;
        if (bShown && rxTxSwitcherVisible) {
            const QString tag = vfoA.carriesTx ? QStringLiteral("TX") : QStringLiteral("RX");
            // Records the index the tag is about to get, so this must come before put appends the
            // text.
            out.tag = static_cast<int>(out.texts.size());
            put(vfoA.carriesTx ? txLabelText : rxLabelText, tag, y0 + 5, textWidthOf(rxLabelText, tag));
            y = y0 + 5 + lineHeightOf(rxLabelText);
        }
        text(freq, y);
        y += lh;
        if (vfoA.ritEnabled) {
            text(rit, y);
            y += lh;
        }
        if (vfoA.xitEnabled) {
            text(xit, y);
            y += lh;
        }
        text(smeterText[0], y);
        // The bar is flagged even when the S-meter is off; overlayBox and drawSmeterBar both test
        // smeterVisible themselves.
        bar(y);
        if (smeterVisible)
            y += 30;
        if (isFilterA(activeObject)) {
            // y still stands on the S-meter row here. With lh 14 and the meter shown, the low edge
            // lands 30 + 21 = 51 px below it, clear of the bar and its labels.
            y += static_cast<int>(1.5 * lh);
            text(low, y);
            y += lh;
            text(high, y);
            y += lh;
            // The pointer's distance is taken from a, which includes RIT, because the receive
            // filter is drawn around that point.
            text(QStringLiteral("O: ") + grouped((mouseOffset() - a) / 10) + QStringLiteral(" Hz"), y);
        }
        return;
    }

    // Without filterText the read-out is compact: the S-meter if shown, and the filter edges while
    // the filter is hovered or dragged.
    int y = y0;
    if (smeterVisible) {
        chooseSide(textWidthOf(role, freq));
        text(smeterText[0], y);
        bar(y);
        y += lh + 30;
    }
    // During a drag the grabbed object counts, not the one under the pointer, so the edges stay
    // shown when the pointer leaves the filter.
    if (!isFilterA(dragMode != 0 ? activeObject : hoverObject))
        return;
    // The side is chosen again for the narrower edge rows. The S-meter text and bar placed above
    // do not move with it.
    chooseSide(std::max(textWidthOf(role, low), textWidthOf(role, high)));
    if (left) {
        if (vfoA.ritEnabled) {
            text(rit, y);
            y += lh;
        }
        if (vfoA.xitEnabled) {
            text(xit, y);
            y += lh;
        }
    }
    text(low, y);
    text(high, y + lh);
}

QRect Panorama::overlayBox(const OverlayLayout& layout) const
{
    // Uniting with a null rectangle yields the other one, so the box starts null, and a layout
    // with nothing to show returns an empty box that vfoBLayout can test.
    QRect box;
    for (const OverlayText& t : layout.texts) {
        const int h = lineHeightOf(*t.role);
        box |= QRect(t.x, t.y - h, textWidthOf(*t.role, t.text), h);
    }
    // drawSmeterBar: the bar 5 px above its row, the scale to 115 px right, the labels a line below.
    if (layout.bar && smeterVisible)
        box |= QRect(layout.barX, layout.barY - 7, 116, 13 + lineHeightOf(smeterOverText));
    return box;
}

void Panorama::vfoBLayout(OverlayLayout& out) const
{
    // B is first laid out as if A's read-out were not there, then the whole block is shifted
    // sideways if the two collide. A's layout goes into overlayScratch, so out must not be that
    // same object.
    vfoBLayoutBeside(out);
    if (out.texts.empty())
        return;
    vfoALayout(overlayScratch);
    const QRect a = overlayBox(overlayScratch);
    const QRect b = overlayBox(out);
    constexpr int gap = 4;
    // Only a read-out wholly on one side of its line moves (hover texts may stand on the other).
    const int line = static_cast<int>(pixelXOf(static_cast<double>(vfoB.pos + ddsPos)));
    // A's box is widened by the gap on both sides but not in height, so read-outs that merely
    // stand above one another are left alone.
    if (a.isEmpty() || !a.adjusted(-gap, 0, gap, 0).intersects(b) || (b.left() <= line && b.right() >= line))
        return;
    // Past A's read-out, on the side that keeps it in the panorama, the nearer one first.
    const int toRight = a.right() + 1 + gap - b.left();
    // toLeft is negative for a shift to the left. With A at 100 to 199 and B at 180 to 259,
    // toRight is 200 + 4 - 180 = 24 and toLeft is 96 - 260 = -164; either way 4 px stay free
    // between them.
    const int toLeft = a.left() - gap - (b.right() + 1);
    const bool rightFits = b.right() + toRight < widthPx;
    const bool leftFits = b.left() + toLeft >= 0;
    // The shorter shift wins if both fit, here 24. If one side fits it is taken, and if neither
    // does the block goes right.
    const int dx = rightFits && (!leftFits || toRight <= -toLeft) ? toRight : leftFits ? toLeft : toRight;
    for (OverlayText& t : out.texts)
        t.x += dx;
    // The bar has its own x outside the texts and must take the same shift, or it would part from
    // its row.
    out.barX += dx;
}

void Panorama::vfoBLayoutBeside(OverlayLayout& out) const
{
    out.clear();
    if (!vfoB.visible && !vfoB.carriesTx)
        return;
    const TextRole<OutlineGlyphText>& role = vfoB.text;
    const qint64 r = vfoB.pos + ddsPos;
    const int u = static_cast<int>(pixelXOf(static_cast<double>(r)));
    const int lh = lineHeightOf(role);
    const int y0 = rulePos > 49 ? lh + 10 : static_cast<int>(rulePos) + (scaleBarHeight * 3) / 2 + lh;

    const QString freq = vfoBFreqText();
    const QString low = vfoBEdgeText(false);
    const QString high = vfoBEdgeText(true);
    const int w = std::max({textWidthOf(role, freq), textWidthOf(role, low), textWidthOf(role, high)});
    // Mirrors A's rule, but with >= where A has <. When both VFOs sit on the same frequency, B
    // goes left if there is room while A stays right, so they do not both choose one side.
    bool left = (vfoA.pos >= r && u - w + 5 > 0) || widthPx < u + w;

    const auto put = [&](const TextRole<OutlineGlyphText>& ro, const QString& text, int y, int z, int measured) {
        out.texts.push_back({&ro, left ? u - measured - 5 : u + 5, y, z, text, false});
    };
    // B's rows default to z -15 against A's -13. The offset row and the left-hand RX tag are
    // raised to -13.
    const auto text = [&](const QString& t, int y, int z = -15) { put(role, t, y, z, textWidthOf(role, t)); };
    const auto bar = [&](int y) {
        out.bar = true;
        out.barX = left ? u - 120 : u + 5;
        out.barY = y + 10;
    };

    if (vfoB.filterText) {
        int y = y0;
        if (rxTxSwitcherVisible) {
            const QString tag = vfoB.carriesTx ? QStringLiteral("TX") : QStringLiteral("RX");
            out.tag = static_cast<int>(out.texts.size());
            put(vfoB.carriesTx ? txLabelText : rxLabelText, tag, y0 + 5, left && !vfoB.carriesTx ? -13 : -15,
                textWidthOf(rxLabelText, tag));
            y = y0 + 5 + lineHeightOf(rxLabelText);
        }
        text(freq, y);
        text(smeterText[1], y + lh);
        y += lh;
        bar(y);
        if (smeterVisible)
            y += 30;
        if (isFilterB(activeObject)) {
            y += static_cast<int>(1.5 * lh);
            text(low, y);
            text(high, y + lh);
            text(QStringLiteral("O: ") + grouped((mouseOffset() - vfoB.pos - ddsPos) / 10) + QStringLiteral(" Hz"),
                 y + 2 * lh, -13);
        }
        return;
    }

    int y = y0;
    if (smeterVisible) {
        text(smeterText[1], y);
        bar(y);
        y += lh + 30;
    }
    if (!isFilterB(dragMode != 0 ? activeObject : hoverObject))
        return;
    // The edge rows choose again with a stricter test: B must be visible and strictly below A to
    // go left for A's sake. The S-meter row above keeps the first choice.
    left = (vfoB.visible && r < vfoA.pos && u - w + 5 > 0) || widthPx < u + w;
    text(low, y);
    text(high, y + lh);
}

void Panorama::hoverLayout(OverlayLayout& out) const
{
    out.clear();
    const int o = dragMode != 0 ? activeObject : hoverObject;
    const int w = widthPx;
    const int lh = lineHeightOf(cursorText);
    if (o == 13) {
        const QString label = QStringLiteral("Zoom position");
        const int tw = textWidthOf(cursorText, label);
        const double sr = static_cast<double>(std::max<qint64>(sampleRate, 1));
        // Object 13 maps zoomPos over the full sample rate, without zoomScale: zoomPos 0 puts the
        // label's centre at half the width.
        const double centre = static_cast<double>(zoomPos + sampleRate / 2) * w / sr;
        // std::clamp needs an upper bound no lower than the lower one, so a label wider than the
        // panorama gets the range 0 to 0 and starts at the left edge.
        const int x = std::clamp(static_cast<int>(centre - tw / 2.0), 0, std::max(0, w - tw));
        out.texts.push_back({&cursorText, x, static_cast<int>(rulePos) + 4 + 2 * lh, -2, label, false});
        return;
    }
    // The object ids and the hand-cursor test match those in drawHoverFeedback, so texts and
    // cross-hair appear over the same objects.
    if ((o != 3 && o != 12 && o != 17) || !page->ui->chbShowCursorInfo->isChecked() ||
        cursorForObject(o).shape() == Qt::PointingHandCursor)
        return;
    const int x = mousePos.x();
    const int y = mousePos.y();
    const QString a =
        QStringLiteral("VFO: ") + formatFreq(static_cast<double>(cursorFreqHz()), false, false) + QStringLiteral(" Hz");
    const int aw = textWidthOf(cursorText, a);
    const bool right = x + 10 + aw < w;
    out.texts.push_back({&cursorText, right ? x + 5 : x - aw - 5, y - 5, -2, a, true});
    // cursorLevel is built on the spectrum's dB scale, so just object 3 gets a level row. For the
    // other two the A-B row moves up one line into its place.
    const bool level = o == 3;
    if (level) {
        const QString b = QStringLiteral("%1").arg(cursorLevel(), 0, 'f', 1) + QStringLiteral(" dBm");
        const int bx = right ? x + 5 : x - textWidthOf(cursorText, b + QStringLiteral("  ")) + 5;
        out.texts.push_back({&cursorText, bx, y + 5 + lh, -2, b, false});
    }
    if (page->ui->chbShowDiffVfoaVfob->isChecked()) {
        const QString c = QStringLiteral("A-B: ") + grouped((vfoA.pos - vfoB.pos - ddsPosBase) / 10) +
                          QStringLiteral(" Hz");
        out.texts.push_back({&cursorText, x + 5, y + 5 + (level ? 2 : 1) * lh, -2, c, true});
    }
}

QColor Panorama::crossColor() const
{
    // With B out of play there is nothing to tell apart, so the cross is white. Otherwise it takes
    // the colour of the VFO that clickTunesA selects, or the transmit colour, which both VFOs
    // share from vfoA, if that one carries TX and txAvailable is set.
    if (!vfoB.visible && !vfoB.carriesTx)
        return Qt::white;
    if (clickTunesA)
        return vfoA.carriesTx && txAvailable ? vfoA.txFilterColor : vfoA.filterColor;
    return vfoB.carriesTx && txAvailable ? vfoA.txFilterColor : vfoB.filterColor;
}

QStringList Panorama::notchReadout(int name) const
{
    // Starting at size() means "no notch". Ids 20 to 29 stand for one notch each, while 30 to 49
    // come in pairs, so 34 and 35 both give index 2. An id past the end of the list also returns
    // an empty list.
    std::size_t j = notchFilters.size();
    if (name >= 20 && name <= 29)
        j = static_cast<std::size_t>(name - 20);
    else if (name >= 30 && name <= 49)
        j = static_cast<std::size_t>((name - 30) / 2);
    if (j >= notchFilters.size())
        return {};
    const NotchFilterItem& n = notchFilters[j];
    return {QStringLiteral(" F: ") + formatFreq(static_cast<double>(n.frequency / 10), false, false) +
                QStringLiteral(" Hz"),
            QStringLiteral(" W: ") + formatFreq(static_cast<double>(n.width / 10), false, false) +
                QStringLiteral(" Hz")};
}

// ---- Passes ----------------------------------------------------------------------------------------

// Glyph quads leave their clear texels out of the depth buffer, so shapes drawn later behind a
// text still show between its letters.
void Panorama::beginOverlayText()
{
    gl->glEnable(GL_ALPHA_TEST);
    gl->glAlphaFunc(GL_GREATER, 0.0f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::endOverlayText()
{
    // Texturing has to be off before plain lines and quads are drawn again, as it would apply to
    // them too. Each beginOverlayText needs this call after it.
    glDisable(GL_TEXTURE_2D);
    gl->glDisable(GL_ALPHA_TEST);
}

// Expects the pixel frame to be current, since the layout's positions are in pixels.
void Panorama::drawOverlayTexts(const OverlayLayout& layout)
{
    beginOverlayText();
    // Texts in the layout's order; a run of texts of one renderer goes in one draw.
    OutlineGlyphText* queued = nullptr;
    for (const OverlayText& t : layout.texts) {
        // A role without an active renderer is skipped, so its text is left out and the rest still
        // draw.
        OutlineGlyphText* text = t.role->active;
        if (!text)
            continue;
        if (queued && queued != text)
            queued->drawQueued();
        text->queueText(t.x, t.y, t.z, t.text, t.replaceSeparators);
        queued = text;
    }
    if (queued)
        queued->drawQueued();
    endOverlayText();
}

void Panorama::drawVfoAOverlay()
{
    if (!gl || !vfoAOverlayShown())
        return;
    Band bands[2];
    const int n = overlayBands(vfoA.filterOnWaterfall, static_cast<int>(rulePos), scaleBarHeight, heightPx, bands);
    // In the digital modes the filter bands are shifted by -d's source offset, low for DIGL and
    // high for DIGU. The VFO line itself is not shifted.
    const qint64 d = mode == Modulation::DIGL ? -static_cast<qint64>(vfoA.digOffsetLow)
                     : mode == Modulation::DIGU ? -static_cast<qint64>(vfoA.digOffsetHigh)
                                                : 0;
    const qint64 a = vfoA.pos + (vfoA.ritEnabled ? vfoA.rit : 0);
    // The subtraction is done in 64 bits before the cast. A float holds whole numbers exactly up
    // to 16777216, so casting a position like 141234567 first would lose its last digits.
    const auto fx = [&](qint64 offset) { return static_cast<float>(offset - zoomPos); };

    gl->glPushMatrix();
    setFrequencyFrame();
    gl->glLineWidth(1.0f);
    // The zone reaches 500000 tenths of a hertz to either side, 100 kHz in all, around the VFO
    // frequency without RIT.
    const auto zone = [&](float x0) {
        setColor(gl, vfoA.ritColor, vfoA.ritAlpha / 255.0);
        quads(gl, x0 - 500000.0f, x0 + 500000.0f, bands, n, -14.4f);
        setColor(gl, vfoA.filterColor, vfoA.warnAlpha);
        verticals(gl, {x0 - 500000.0f, x0 + 500000.0f}, bands, n, -14.37f);
    };
    const auto dashed = [&](float x) {
        gl->glEnable(GL_LINE_STIPPLE);
        gl->glLineStipple(1, 0xAAAA);
        setColor(gl, vfoA.filterColor, 1.0);
        verticals(gl, {x}, bands, n, -14.35f);
        // Stippling is GL state and would dash the solid lines drawn afterwards if it stayed on.
        gl->glDisable(GL_LINE_STIPPLE);
    };
    if (vfoA.ritEnabled) {
        zone(fx(vfoA.pos));
        dashed(fx(vfoA.pos));
    }
    // XIT moves the transmit frequency, so it is shown just when A carries the transmitter. The
    // zone is skipped if RIT has drawn it already, or the two translucent fills would add up.
    const bool xitShown = vfoA.xitEnabled && vfoA.carriesTx;
    if (xitShown) {
        if (!vfoA.ritEnabled)
            zone(fx(vfoA.pos));
        dashed(fx(a));
    }

    // Transmit filter band and its mark.
    if (vfoA.carriesTx) {
        // The transmit band follows XIT but not RIT; the receive band further down starts from a
        // and so does the reverse.
        const qint64 base = vfoA.pos + d + (xitShown ? vfoA.xit : 0);
        const float l = fx(base + vfoA.txFilterLow);
        const float h = fx(base + vfoA.txFilterHigh);
        setColor(gl, vfoA.bandTxFilterColor, vfoA.txFilterAlpha > 0.0f && txAvailable ? 0.5 : 0.0);
        outlines(gl, l, h, bands, n, -14.31f);
        setColor(gl, vfoA.bandTxFilterColor, txAvailable ? vfoA.txFilterAlpha : 0.0);
        quads(gl, l, h, bands, n, -14.31f);
        // With RIT or XIT shown, the transmit frequency can leave the VFO line, so it gets its own
        // mark: a 4 px black border under a 2 px core. The core's z of -13.99 is just above the
        // VFO line's -14.0.
        if (xitShown || vfoA.ritEnabled) {
            const float m = fx(vfoA.pos + (xitShown ? vfoA.xit : 0));
            gl->glLineWidth(4.0f);
            gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            verticals(gl, {m}, bands, n, -14.305f);
            gl->glLineWidth(2.0f);
            setColor(gl, vfoA.txFilterColor, vfoA.txFilterColor.alphaF());
            verticals(gl, {m}, bands, n, -13.99f);
            gl->glLineWidth(1.0f);
        }
    }

    // Receive filter band with its edges.
    const float low = fx(a + d + vfoA.filterLow);
    const float high = fx(a + d + vfoA.filterHigh);
    setColor(gl, vfoA.bandFilterColor, vfoA.filterAlpha / 255.0);
    quads(gl, low, high, bands, n, -14.3f);
    setColor(gl, vfoA.filterEdgeColor, vfoA.edgeAlpha);
    outlines(gl, low, high, bands, n, -14.2f);

    if (isFilterA(activeObject)) {
        gl->glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        verticals(gl, {fx(mouseOffset())}, bands, n, -14.15f);
    }

    // The VFO line: a black border, the hover glow, the colour core.
    const float x = fx(a);
    gl->glLineWidth(4.0f);
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    verticals(gl, {x}, bands, n, -14.1f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, vfoA.lineAlpha);
    verticals(gl, {x}, bands, n, -14.05f);
    gl->glLineWidth(2.0f);
    // The line takes the transmit colour just while RIT and XIT are both off, when it stands for
    // both directions. Otherwise the separate mark above carries that colour.
    const QColor& core = txAvailable && vfoA.carriesTx && !vfoA.ritEnabled && !vfoA.xitEnabled ? vfoA.txFilterColor
                                                                                               : vfoA.filterColor;
    setColor(gl, core, core.alphaF());
    verticals(gl, {x}, bands, n, -14.0f);
    gl->glPopMatrix();
    gl->glLineWidth(1.0f);

    // overlayLayout is shared with VFO B and the hover pass, so it has to be filled and drawn
    // before another pass overwrites it. pushPixelFrame is balanced by the glPopMatrix below.
    vfoALayout(overlayLayout);
    pushPixelFrame();
    drawOverlayTexts(overlayLayout);
    if (overlayLayout.bar)
        drawSmeterBar(0, overlayLayout.barX, overlayLayout.barY, -13.95f);
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::drawVfoBOverlay()
{
    // B is also drawn when it is not visible but carries the transmitter; its band then shows the
    // transmit filter.
    if (!gl || (!vfoB.visible && !vfoB.carriesTx))
        return;
    Band bands[2];
    const int n = overlayBands(vfoB.filterOnWaterfall, static_cast<int>(rulePos), scaleBarHeight, heightPx, bands);
    const qint64 d = mode == Modulation::DIGL ? -static_cast<qint64>(vfoA.digOffsetLow)
                     : mode == Modulation::DIGU ? -static_cast<qint64>(vfoA.digOffsetHigh)
                                                : 0;
    const qint64 r = vfoB.pos + ddsPos;
    const auto fx = [&](qint64 offset) { return static_cast<float>(offset - zoomPos); };
    const qint32 el = vfoB.visible ? vfoB.filterLow : vfoB.txFilterLow;
    const qint32 eh = vfoB.visible ? vfoB.filterHigh : vfoB.txFilterHigh;

    // B's shapes use z values from -16.3 to -16.0 and A's from -14.4 to -13.99, so the two sets do
    // not interleave in depth.
    gl->glPushMatrix();
    setFrequencyFrame();
    gl->glLineWidth(1.0f);
    const float low = fx(r + d + el);
    const float high = fx(r + d + eh);
    if (vfoB.visible || !vfoB.carriesTx) {
        setColor(gl, vfoB.bandFilterColor, vfoB.filterAlpha / 255.0);
    } else {
        // A transmit-only B has no receive band to show, so its fill keeps a least opacity even if
        // txFilterAlpha is 0, unless txAvailable is off.
        const double floor = vfoB.filterOnWaterfall ? 0.3 : 0.15;
        setColor(gl, vfoA.bandTxFilterColor, txAvailable ? std::max<double>(vfoA.txFilterAlpha, floor) : 0.0);
    }
    quads(gl, low, high, bands, n, -16.3f);

    if (vfoB.carriesTx) {
        const float tl = fx(r + d + vfoB.txFilterLow);
        const float th = fx(r + d + vfoB.txFilterHigh);
        const double fill = vfoB.visible ? vfoA.txFilterAlpha : std::max<double>(vfoA.txFilterAlpha, 0.15);
        const double edge =
            vfoB.filterOnWaterfall ? (vfoA.txFilterAlpha > 0.0f && txAvailable ? 0.4 : 0.0) : fill;
        setColor(gl, vfoA.bandTxFilterColor, edge);
        outlines(gl, tl, th, bands, n, -16.25f);
        setColor(gl, vfoA.bandTxFilterColor, fill);
        quads(gl, tl, th, bands, n, -16.25f);
    }
    if (vfoB.visible) {
        setColor(gl, vfoB.filterEdgeColor, vfoB.edgeAlpha);
        outlines(gl, low, high, bands, n, -16.2f);
    }
    if (isFilterB(activeObject)) {
        gl->glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        verticals(gl, {fx(mouseOffset())}, bands, n, -16.15f);
    }

    const float x = fx(r);
    gl->glLineWidth(4.0f);
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    verticals(gl, {x}, bands, n, -16.1f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, vfoB.lineAlpha);
    verticals(gl, {x}, bands, n, -16.05f);
    gl->glLineWidth(2.0f);
    const bool txCore = vfoB.carriesTx && (!vfoB.filterOnWaterfall || txAvailable);
    const QColor& core = txCore ? vfoA.txFilterColor : vfoB.filterColor;
    setColor(gl, core, core.alphaF());
    verticals(gl, {x}, bands, n, -16.0f);
    gl->glPopMatrix();
    gl->glLineWidth(1.0f);

    vfoBLayout(overlayLayout);
    pushPixelFrame();
    drawOverlayTexts(overlayLayout);
    if (overlayLayout.bar)
        drawSmeterBar(1, overlayLayout.barX, overlayLayout.barY, -13.95f);
    gl->glPopMatrix();
    gl->glLineWidth(1.0f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::drawSmeterBar(int channel, int x, int y, float z)
{
    if (!gl || !smeterVisible)
        return;
    // Uses the same zero and factor as smeterBarLength, so a bar without the 20 dB correction ends
    // at the tick of its level: -73 lies 54 * 1.1111 = 59.9994 px from x, the place of the S9
    // label.
    const auto tickX = [x](int dbm) { return static_cast<float>((dbm + 127) * smeterPxPerDb + x); };
    const float fy = static_cast<float>(y);
    gl->glLineWidth(2.0f);
    gl->glBegin(GL_LINES);
    gl->glColor4f(0.05f, 1.0f, 0.49f, 1.0f);
    gl->glVertex3f(static_cast<float>(x), fy, z);
    gl->glVertex3f(static_cast<float>(x + 60), fy, z);
    for (int s : {-121, -109, -97, -85, -73}) {
        gl->glVertex3f(tickX(s), fy - 1.0f, z);
        gl->glVertex3f(tickX(s), fy + 6.0f, z);
    }
    // Colour may change inside glBegin, so the green part up to S9 and the red part above it share
    // one batch. The red ticks at -53 and -33 are 20 and 40 dB over S9.
    gl->glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    gl->glVertex3f(static_cast<float>(x + 62), fy, z);
    gl->glVertex3f(static_cast<float>(x + 115), fy, z);
    for (int s : {-53, -33}) {
        const float tx = std::trunc(tickX(s));
        gl->glVertex3f(tx, fy - 1.0f, z);
        gl->glVertex3f(tx, fy + 6.0f, z);
    }
    gl->glEnd();

    const int labelY = y + 6 + lineHeightOf(smeterOverText);
    // The text takes a whole z. The cast cuts toward zero, so -13.95 becomes -13, in front of the
    // scale lines rather than behind them.
    const int labelZ = static_cast<int>(z + 0.01f);
    beginOverlayText();
    const auto label = [&](OutlineGlyphText* text, double at, const char* s) {
        if (text)
            text->queueText(static_cast<int>(x + at), labelY, labelZ, QString::fromLatin1(s), false);
    };
    // The first number is the tick's distance from x, here (-73 + 127) * 1.1111, and the
    // subtracted one moves the label left so that it sits around its tick.
    label(smeterScaleText.active, 59.9994 - 9, "S9");
    label(smeterScaleText.active, 33.333 - 9, "S5");
    if (smeterScaleText.active)
        smeterScaleText.active->drawQueued();
    label(smeterOverText.active, 82.2214 - 15, " 20");
    label(smeterOverText.active, 104.4434 - 15, " 40");
    if (smeterOverText.active)
        smeterOverText.active->drawQueued();
    endOverlayText();

    // The level bar runs 5 px above the scale line, 4 px thick. Width is set before glBegin, where
    // it would not be accepted.
    gl->glLineWidth(4.0f);
    gl->glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    gl->glBegin(GL_LINES);
    gl->glVertex3f(static_cast<float>(x), fy - 5.0f, z);
    gl->glVertex3f(static_cast<float>(x + smeterBarLength(channel)), fy - 5.0f, z);
    gl->glEnd();
}

void Panorama::drawHoverFeedback()
{
    // The mouse cursor is updated before the GL test, so it works without a context as well.
    updateMouseCursor();
    if (!gl)
        return;
    const int o = dragMode != 0 ? activeObject : hoverObject;
    const float w = static_cast<float>(widthPx);
    const float h = static_cast<float>(heightPx);

    if (o == 3 || o == 12 || o == 17) {
        glDisable(GL_LINE_SMOOTH);
        gl->glDisable(GL_POLYGON_SMOOTH);
        gl->glLineWidth(1.0f);
        // Returns before pushPixelFrame, so there is no matrix left to pop.
        if (cursorForObject(o).shape() == Qt::PointingHandCursor)
            return; // over a label row the hand alone shows what a click does
        const float x = static_cast<float>(mousePos.x());
        const float y = static_cast<float>(mousePos.y());
        pushPixelFrame();
        const QColor cross = crossColor();
        setColor(gl, cross, cross.alphaF());
        gl->glBegin(GL_LINES);
        gl->glVertex3f(x - 15.0f, y, -2.0f);
        gl->glVertex3f(x + 15.0f, y, -2.0f);
        gl->glVertex3f(x, y - 15.0f, -2.0f);
        gl->glVertex3f(x, y + 15.0f, -2.0f);
        gl->glEnd();
        // The member's alpha is lowered for the full-length lines alone and put back to 255 below;
        // an early return between the two would leave it changed.
        crosshairColor.setAlpha(90);
        setColor(gl, crosshairColor, crosshairColor.alphaF());
        gl->glBegin(GL_LINES);
        // Mode 1 draws both lines, 2 the horizontal, 3 the vertical and 0 neither, which leaves an
        // empty and harmless batch. readSettings keeps the stored mode in this range.
        if (cursorMode == 1 || cursorMode == 2) {
            gl->glVertex3f(0.0f, y, -2.0f);
            gl->glVertex3f(w, y, -2.0f);
        }
        if (cursorMode == 1 || cursorMode == 3) {
            gl->glVertex3f(x, 0.0f, -2.0f);
            gl->glVertex3f(x, h, -2.0f);
        }
        gl->glEnd();
        crosshairColor.setAlpha(255);
        hoverLayout(overlayLayout);
        drawOverlayTexts(overlayLayout);
        gl->glPopMatrix();
    } else if (o == 13) {
        pushPixelFrame();
        hoverLayout(overlayLayout);
        drawOverlayTexts(overlayLayout);
        gl->glPopMatrix();
    } else {
        const QStringList readout = notchReadout(o);
        if (readout.size() == 2 && stationText.active) {
            // Repeats the id mapping of notchReadout and has to stay in step with it. The size
            // test above ensures that the index is within notchFilters.
            const std::size_t j = static_cast<std::size_t>(o < 30 ? o - 20 : (o - 30) / 2);
            const NotchFilterItem& item = notchFilters[j];
            // A notch frequency is held without ddsPos, like vfoB.pos, so ddsPos is added before
            // it is turned into a pixel.
            const float x = static_cast<float>(pixelXOf(static_cast<double>(item.frequency + ddsPos)));
            const int lh = lineHeightOf(vfoA.text);
            // Starts the two rows 3.5 line heights down, 49 px for a height of 14, cut to a whole
            // pixel.
            const float y = std::trunc(3.5f * static_cast<float>(lh));
            pushPixelFrame();
            const std::array<GLfloat, 4> rgba{GLfloat(item.color.redF()), GLfloat(item.color.greenF()),
                                              GLfloat(item.color.blueF()), 1.0f};
            stationText.active->queueText(x, y, -2.0f, readout[0], rgba);
            stationText.active->queueText(x, y + static_cast<float>(lh), -2.0f, readout[1], rgba);
            stationText.active->drawQueued();
            glDisable(GL_TEXTURE_2D);
            gl->glPopMatrix();
        }
    }
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
