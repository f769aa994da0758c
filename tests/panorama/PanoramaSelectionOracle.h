/*
 * Finds the panorama object near a pixel by replaying the objects through OpenGL selection and
 * reading back the first hit. pick sets up the matrices and hit buffer, and drawNames then sends
 * the geometry through rect, line and body. Hit records come back in drawing order, so the order
 * of calls in drawNames decides which of two overlapping objects wins. Positions are in tenths of
 * a hertz until X or U turns them into pixels. The legacy OpenGL context behind f must be current
 * when pick runs.
 */
#pragma once

// The panorama's pick names drawn in GL selection mode: an oracle for the CPU hit test (tests) and
// its baseline (benchmark). Peer reaches the panorama's private state (widthPx(), rulePos(), ...).
#include "Panorama.h"

#include <QOpenGLFunctions_1_5>
#include <QPoint>
#include <QRect>

#include <vector>

// The pick name pass in GL selection mode, written from the object list alone: names loaded in
// priority order, lines and bodies in widget pixels, one hit record per touched primitive.
template <typename Peer>
class SelectionOracle
{
public:
    SelectionOracle(Panorama& pan, QOpenGLFunctions_1_5* f)
        : pan(pan)
        , p(pan)
        , f(f)
    {
    }
    // The first name whose primitive touches the box of pixel (x, y). The box is the square
    // [x - 0.5, x + 1.5]: with every edge on a whole pixel it touches exactly the objects that
    // reach into pixels x - 1 .. x + 1 (a 3 x 3 pixel neighbourhood).
    int pick(QPoint at)
    {
        GLuint buffer[512];
        // The buffer has to be registered before GL_SELECT is entered, or glRenderMode reports an
        // error.
        f->glSelectBuffer(512, buffer);
        f->glRenderMode(GL_SELECT);
        f->glInitNames();
        // glLoadName replaces the top of the name stack and is an error on an empty one, so a
        // placeholder 0 goes in first.
        f->glPushName(0);
        f->glMatrixMode(GL_PROJECTION);
        f->glPushMatrix();
        f->glLoadIdentity();
        const double w = p.widthPx();
        const double h = p.heightPx();
        // A pick matrix around (cx, cy) of size 2 in pixel units, then the pixel frame (y down).
        const double cx = at.x() + 0.5;
        const double cy = at.y() + 0.5;
        // Together the three calls map x to x - cx and y to cy - y, and clipping at -1 .. 1 leaves
        // the box. For pixel x = 10, cx is 10.5 and the box runs from 9.5 to 11.5.
        f->glScaled(w / 2.0, h / 2.0, 1.0);
        f->glTranslated(-(2.0 * cx - w) / w, (2.0 * cy - h) / h, 0.0);
        f->glOrtho(0.0, w, h, 0.0, -1.0, 1.0);
        f->glMatrixMode(GL_MODELVIEW);
        f->glPushMatrix();
        f->glLoadIdentity();
        drawNames();
        f->glPopMatrix();
        f->glMatrixMode(GL_PROJECTION);
        f->glPopMatrix();
        f->glMatrixMode(GL_MODELVIEW);
        const GLint hits = f->glRenderMode(GL_RENDER);
        // A record holds the name count, the two depths and then the names, so with one name on
        // the stack buffer[3] is the first hit's name. No hit gives 0, and so does the -1 that
        // reports a full buffer.
        return hits > 0 ? static_cast<int>(buffer[3]) : 0;
    }

private:
    struct Span
    {
        double top, bottom;
    };
    double X(qint64 f0) const
    {
        const double w = p.widthPx();
        // Zoom stretches around zoomPos, whose own pixel stays put. With w = 1000, sampleRate =
        // 480000, zoomPos = 0 and scale 2, an offset of 48000 lands at 500 + 200 = 700; U, which
        // ignores zoom, gives 600.
        return w / 2.0 + (pan.zoomPos + (f0 - pan.zoomPos) * double(p.zoomScale())) * w / pan.sampleRate;
    }
    double U(qint64 f0) const { return p.widthPx() / 2.0 + double(f0) * p.widthPx() / pan.sampleRate; }
    void rect(int name, double l, double r, double t, double b)
    {
        f->glLoadName(GLuint(name));
        f->glBegin(GL_QUADS);
        f->glVertex2d(l, t);
        f->glVertex2d(r, t);
        f->glVertex2d(r, b);
        f->glVertex2d(l, b);
        f->glEnd();
    }
    void line(int name, double x, const std::vector<Span>& spans)
    {
        // One name covers all the spans, so a line crossing both areas still makes a single
        // record.
        f->glLoadName(GLuint(name));
        f->glBegin(GL_LINES);
        for (const Span& s : spans) {
            f->glVertex2d(x, s.top);
            f->glVertex2d(x, s.bottom);
        }
        f->glEnd();
    }
    void body(int name, double l, double r, const std::vector<Span>& spans)
    {
        for (const Span& s : spans)
            rect(name, l, r, s.top, s.bottom);
    }
    void drawNames()
    {
        const double w = p.widthPx();
        const double hPx = p.heightPx();
        const double rule = double(p.rulePos());
        const int sbh = p.scaleBarHeight();
        const double scaleTop = rule - sbh;
        // Integer division comes before the conversion to double: a bar height of 25 gives 37, not
        // 37.5.
        const double h3 = (3 * sbh) / 2;
        const Span spectrum{9.0, scaleTop};
        const Span waterfall{rule + h3, hPx + 1.0};
        const Span single = rule > 49 ? spectrum : Span{rule + h3, hPx};
        const auto bands = [&](const Panorama::VfoRecord& v) {
            return v.filterOnWaterfall ? std::vector<Span>{spectrum, waterfall} : std::vector<Span>{single};
        };

        // Nine pixels as a frequency offset: 480000 * 9 / 1000 = 4320, which U turns back into 9
        // pixels on each side of zoomPos. Name 13 goes before the whole scale strip, name 1, or it
        // could not win there.
        const qint64 k = pan.sampleRate * 9 / p.widthPx();
        rect(13, U(pan.zoomPos - k), U(pan.zoomPos + k), scaleTop, rule);
        rect(1, 0, w, scaleTop, rule);
        for (int i = 0; i < p.spotRects().size(); ++i) {
            const QRect& r = p.spotRects()[i].rect;
            // x + width is the true outer edge; QRect::right() would be one pixel short.
            rect(100 + i, r.x(), r.x() + r.width(), r.y(), r.y() + r.height());
        }
        rect(2, 0, p.levelLabelWidth(), 10, scaleTop);
        if (p.notchFiltersEnabled()) {
            const std::vector<Span> notchSpan{{9.0, scaleTop + 1}};
            for (std::size_t j = 0; j < p.notchFilters().size(); ++j) {
                const auto& item = p.notchFilters()[j];
                if (!item.enabled)
                    continue;
                const int jj = int(j);
                // ddsPos is the negated centre, so adding it turns an absolute frequency into an
                // offset from the centre.
                const qint64 n = item.frequency + pan.ddsPos;
                const qint64 hw = item.width / 2;
                // The middle line and the body share name 20 + j, while the edges take 30 + 2j and
                // 31 + 2j. Filter 7 uses 27, 44 and 45. The lines precede the body, which would
                // otherwise hide the edges.
                line(20 + jj, X(n), notchSpan);
                line(30 + 2 * jj, X(n - hw), notchSpan);
                line(31 + 2 * jj, X(n + hw), notchSpan);
                body(20 + jj, X(n - hw), X(n + hw), notchSpan);
            }
        }
        for (bool b : {false, true}) {
            const QRect tag = p.rxTxTagBox(b);
            if (!tag.isEmpty())
                rect(b ? 16 : 15, tag.left(), tag.left() + tag.width(), tag.top(), tag.top() + tag.height());
        }

        const Panorama::VfoRecord& A = pan.vfoA;
        const Panorama::VfoRecord& B = pan.vfoB;
        // Decides both the drawing order of the two groups and, further down, which transmit
        // passbands are drawn.
        const bool bFirst = (B.visible || B.carriesTx) && !p.clickTunesA();
        const qint64 d = p.mode() == Modulation::DIGL ? -qint64(A.digOffsetLow)
                         : p.mode() == Modulation::DIGU ? -qint64(A.digOffsetHigh)
                                                          : 0;
        const auto groupA = [&] {
            if (!A.visible || (p.txEnabled() && B.carriesTx))
                return;
            const auto s = bands(A);
            const qint64 a = A.pos + (A.ritEnabled ? A.rit : 0);
            const double lo = X(a + d + A.filterLow);
            const double hi = X(a + d + A.filterHigh);
            // Where the edges and the centre line meet, activeObject settles the winner. With
            // filterLow and d both 0, lo equals X(a): name 6 wins if activeObject is 5, otherwise
            // name 4.
            if (p.activeObject() == 5) {
                line(6, lo, s);
                line(7, hi, s);
            }
            line(4, X(a), s);
            if (p.activeObject() != 5) {
                line(6, lo, s);
                line(7, hi, s);
            }
            body(5, lo, hi, s);
            const bool tx = A.carriesTx || (bFirst && !A.filterOnWaterfall);
            if (A.xitEnabled && tx) {
                // Starts from A.pos rather than a, so RIT does not move the transmit passband.
                const qint64 x = A.pos + A.xit;
                line(18, X(x), s);
                body(19, X(x + d + A.txFilterLow), X(x + d + A.txFilterHigh), s);
            }
            if (A.ritEnabled || (A.xitEnabled && tx))
                body(17, X(A.pos - 500000), X(A.pos + 500000), s);
        };
        const auto groupB = [&] {
            const auto s = bands(B);
            const bool singleB = !B.filterOnWaterfall;
            if (!(B.visible || (bFirst && singleB && B.carriesTx)))
                return;
            // B.pos is an absolute frequency and needs ddsPos, unlike A.pos, which is already an
            // offset from the centre.
            const qint64 b = B.pos + pan.ddsPos;
            const double lo = X(b + d + B.filterLow);
            const double hi = X(b + d + B.filterHigh);
            if (p.activeObject() == 9) {
                line(10, lo, s);
                line(11, hi, s);
            }
            line(8, X(b), s);
            if (p.activeObject() != 9 && !(bFirst && B.carriesTx)) {
                line(10, lo, s);
                line(11, hi, s);
            }
            if (bFirst && singleB && B.carriesTx)
                body(9, X(b + d + B.txFilterLow), X(b + d + B.txFilterHigh), s);
            else
                body(9, lo, hi, s);
        };
        if (bFirst) {
            groupB();
            groupA();
        } else {
            groupA();
            groupB();
        }
        // The backgrounds come last, so they win only where nothing drawn earlier was touched.
        rect(3, 0, w, 10, scaleTop);
        rect(12, 0, w, scaleTop, hPx);
    }

    Panorama& pan;
    // Mutable so that the const X and U can call Peer accessors that are not const.
    mutable Peer p;
    QOpenGLFunctions_1_5* f;
};

