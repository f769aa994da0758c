// Mouse input on the panorama: picking, drags, click to tune, the wheel and the cursor's hiding.
#include "Panorama.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "RpxManager.h"
#include "RpxTrxState.h"
#include "Clock.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// In these modes limitOffset takes the filter edges into account as well.
bool sidebandMode(int mode)
{
    return mode == Modulation::LSB || mode == Modulation::USB || mode == Modulation::DIGL ||
           mode == Modulation::DIGU;
}

// A vertical extent in widget pixels (y downward).
struct Extent
{
    double top = 0.0;
    double bottom = 0.0;
};

// The 3 x 3 pixel box around the pick point and the tests against it.
struct PickBox
{
    // The upper bounds lie one past the last pixel: a pick at (10, 10) covers 9 to 12 in both
    // directions, three pixels each way.
    double x0, x1, y0, y1;
    explicit PickBox(QPoint p)
        : x0(p.x() - 1.0)
        , x1(p.x() + 2.0)
        , y0(p.y() - 1.0)
        , y1(p.y() + 2.0)
    {
    }
    // Accepts the sides in either order, which callers need because filter edges may come out
    // swapped. Mere touching is no hit: with x1 = 12, an area that starts at 12 is missed.
    bool rect(double left, double right, double top, double bottom) const
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return left < x1 && x0 < right && top < y1 && y0 < bottom;
    }
    bool line(double x, double width, double top, double bottom) const
    {
        // A line thinner than a pixel is tested as one pixel wide. A line of width 2 at 12.5
        // covers 11.5 to 13.5 and is hit by a box that ends at 12.
        const double half = std::max(width, 1.0) / 2.0;
        return rect(x - half, x + half, top, bottom);
    }
};

// A cursor image with its hot spot at (12, 10); the given shape while the image is missing.
QCursor imageCursor(const QString& path, Qt::CursorShape fallback)
{
    QPixmap pixmap;
    // Only a loaded image enters the cache, so a missing one is tried again on the next call.
    if (!QPixmapCache::find(path, &pixmap)) {
        if (!pixmap.load(path))
            return QCursor(fallback);
        QPixmapCache::insert(path, pixmap);
    }
    return QCursor(pixmap, 12, 10);
}

} // namespace

qint64 Panorama::tuningStep() const
{
    // The index is not checked here, so whoever sets stepIndex has to keep it within tuningSteps.
    return tuningSteps[static_cast<std::size_t>(stepIndex)];
}

qint64 Panorama::dragDistance() const
{
    // The way since the press in tenths of a hertz, at the current zoom: 100 pixels at zoom 2,
    // width 1000 and sampleRate 1920000 are 96000, which is 9.6 kHz. It is measured from pressPos
    // each time, so rounding errors don't add up over a drag.
    const float px = static_cast<float>(mousePos.x() - pressPos.x());
    return static_cast<qint64>(std::trunc(px / zoomScale * static_cast<float>(sampleRate) /
                                          static_cast<float>(std::max(widthPx, 1))));
}

qint64 Panorama::clickOffset(int x) const
{
    // The inverse of pixelX, giving the offset from the centre. With width 1000, sampleRate
    // 1000000, zoomPos 100000 and zoom 2, zoomPos lies at column 600, so x = 800 gives 100000 +
    // 200 * 1000 / 2 = 200000.
    const float w = static_cast<float>(std::max(widthPx, 1));
    const float sr = static_cast<float>(sampleRate);
    const float zoomColumn = static_cast<float>(zoomPos * widthPx) / sr + static_cast<float>(widthPx / 2);
    return zoomPos + static_cast<qint64>(std::floor((static_cast<float>(x) - zoomColumn) * sr / w / zoomScale));
}

void Panorama::clampCentreDelta()
{
    // The same limits as in onTimeout, but here the delta gives way and the base stays, so base
    // plus delta lands on the limit and the release commits exactly that.
    const qint64 half = sampleRate / 2;
    const qint64 upper = -half - minFreq;
    const qint64 lower = half - maxFreq;
    if (ddsPosBase + ddsPosDelta > upper)
        ddsPosDelta = upper - ddsPosBase;
    else if (ddsPosBase + ddsPosDelta < lower)
        ddsPosDelta = lower - ddsPosBase;
}

qint64 Panorama::limitOffset(qint64 value, bool xit) const
{
    // Offsets reach 50 kHz either way. In the sideband modes the filter edge is taken off, so the
    // passband stays inside that reach too: a filter from 1000 to 27000 leaves -500000 to 473000.
    qint64 low = -500000;
    qint64 high = 500000;
    if (sidebandMode(mode)) {
        low -= std::min<qint64>(xit ? vfoA.txFilterLow : vfoA.filterLow, 0);
        high -= std::max<qint64>(xit ? vfoA.txFilterHigh : vfoA.filterHigh, 0);
    }
    return std::max(low, std::min(high, value));
}

QRect Panorama::rxTxTagBox(bool filterB) const
{
    // The box the overlay pass draws the tag in (empty while it draws none).
    OverlayLayout layout;
    // The layout is computed by the same code the overlay uses, so the area that can be clicked
    // moves with the drawn tag.
    if (filterB)
        vfoBLayout(layout);
    else
        vfoALayout(layout);
    if (layout.tag < 0)
        return QRect();
    const OverlayText& t = layout.texts[static_cast<std::size_t>(layout.tag)];
    const int h = lineHeightOf(*t.role);
    // The text's y is the bottom of its line, so the box reaches up from it by one line height.
    return QRect(t.x, t.y - h, textWidthOf(*t.role, t.text), h);
}

bool Panorama::vfoAOverlayShown() const
{
    // While transmitting on B, A's overlay is not drawn, and picking has to leave it out as well.
    return vfoA.visible && !(txEnabled && vfoB.carriesTx);
}

// ---- Picking -------------------------------------------------------------------------------------

int Panorama::pickObjectAt(QPoint pos)
{
    // The order of the tests is the priority. Names: 1 scale bar, 2 level scale, 3 spectrum, 12
    // waterfall, 13 zoom handle, 15 and 16 the tags, 4 to 7 VFO A's line, body, low and high edge,
    // 8 to 11 the same for B, 17 the RIT and XIT reach, 18 and 19 the XIT line and filter, from 20
    // notch bodies, from 30 notch edges, from 100 spot labels. The press, move, wheel and cursor
    // code all depend on these numbers.
    const PickBox box(pos);
    const double w = std::max(widthPx, 1);
    const double spectrumTop = 9.0;
    const double scaleTop = static_cast<double>(rulePos - scaleBarHeight);
    const double h3 = (3 * scaleBarHeight) / 2;
    const Extent spectrumBand{spectrumTop, scaleTop};
    const Extent waterfallBand{static_cast<double>(rulePos) + h3, heightPx + 1.0};
    // With the rule at 49 or higher up there is hardly any spectrum left, so a filter shown in one
    // band is picked below the rule instead.
    const Extent singleBand =
        rulePos > 49 ? spectrumBand : Extent{static_cast<double>(rulePos) + h3, static_cast<double>(heightPx)};
    // The zoom handle lives on the full, unzoomed span, while everything tied to a frequency uses
    // the zoomed column.
    const auto unzoomed = [&](qint64 f) { return w / 2.0 + static_cast<double>(f) * w / sampleRate; };
    const auto column = [&](qint64 f) { return pixelXOf(static_cast<double>(f)); };

    // Zoom handle, scale bar, spot labels, level scale.
    const qint64 k = sampleRate * 9 / std::max(widthPx, 1);
    // The handle reaches nine pixels to each side of zoomPos. It lies inside the scale bar and
    // would never be hit if the bar were tested first.
    if (box.rect(unzoomed(zoomPos - k), unzoomed(zoomPos + k), scaleTop, rulePos))
        return 13;
    if (box.rect(0.0, w, scaleTop, rulePos))
        return 1;
    for (int i = 0; i < spotRects.size(); ++i) {
        const QRect& r = spotRects[i].rect;
        if (box.rect(r.x(), r.x() + r.width(), r.y(), r.y() + r.height()))
            return 100 + i;
    }
    if (box.rect(0.0, levelLabelWidth, 10.0, scaleTop))
        return 2;

    // Notch filters: enabled items keep their list position as name.
    if (notchFiltersEnabled || !page->ui->chbHideDisabledNF->isChecked()) {
        const double bottom = scaleTop + 1.0;
        // Centre line, edges, then body. The edges lie on the border of the body and have to be
        // asked before it, and on a very narrow notch the centre line wins, so it can still be
        // moved. Item 2 answers as 22, or as 34 and 35 for its edges.
        for (std::size_t j = 0; j < notchFilters.size(); ++j) {
            const NotchFilterItem& item = notchFilters[j];
            if (!item.enabled)
                continue;
            const int jj = static_cast<int>(j);
            // Notch frequencies are absolute; adding ddsPos makes them offsets from the centre, as
            // column expects.
            const qint64 n = item.frequency + ddsPos;
            const qint64 half = item.width / 2;
            const double low = column(n - half);
            const double high = column(n + half);
            if (box.line(column(n), 2.0, spectrumTop, bottom))
                return 20 + jj;
            if (box.line(low, 1.0, spectrumTop, bottom))
                return 30 + 2 * jj;
            if (box.line(high, 1.0, spectrumTop, bottom))
                return 31 + 2 * jj;
            if (box.rect(low, high, spectrumTop, bottom))
                return 20 + jj;
        }
    }

    // RX/TX tags, only where their overlay draws them.
    const bool filterBShown = vfoB.visible || vfoB.carriesTx;
    if (!lockTrxFilter && rxTxSwitcherVisible) {
        // The right and bottom sides are built from left plus width and top plus height, because
        // QRect::right and QRect::bottom lie one pixel short of that.
        const QRect tagA = rxTxTagBox(false);
        if (vfoA.filterText && filterBShown && vfoAOverlayShown() && !tagA.isEmpty() &&
            box.rect(tagA.left(), tagA.left() + tagA.width(), tagA.top(), tagA.top() + tagA.height()))
            return 15;
        const QRect tagB = rxTxTagBox(true);
        if (vfoB.filterText && filterBShown && !tagB.isEmpty() &&
            box.rect(tagB.left(), tagB.left() + tagB.width(), tagB.top(), tagB.top() + tagB.height()))
            return 16;
    }

    // The VFO groups: B first exactly when a click tunes VFO B.
    const bool bFirst = filterBShown && !clickTunesA;
    // In the two digital modes the filter is shifted against the VFO by this offset. It goes into
    // the edges and bodies below, but not into the VFO lines.
    const qint64 d = mode == Modulation::DIGL ? -static_cast<qint64>(vfoA.digOffsetLow)
                     : mode == Modulation::DIGU ? -static_cast<qint64>(vfoA.digOffsetHigh)
                                                : 0;
    const auto bandsOf = [&](const VfoRecord& v, Extent (&out)[2]) {
        if (v.filterOnWaterfall) {
            out[0] = spectrumBand;
            out[1] = waterfallBand;
            return 2;
        }
        out[0] = singleBand;
        return 1;
    };
    const auto lineHit = [&](double x, double width, const Extent* bands, int count) {
        for (int i = 0; i < count; ++i)
            if (box.line(x, width, bands[i].top, bands[i].bottom))
                return true;
        return false;
    };
    const auto bodyHit = [&](double left, double right, const Extent* bands, int count) {
        for (int i = 0; i < count; ++i)
            if (box.rect(left, right, bands[i].top, bands[i].bottom))
                return true;
        return false;
    };

    const auto groupA = [&]() -> int {
        // A's position is already an offset from the centre, so RIT is added but ddsPos is not.
        if (!vfoAOverlayShown())
            return 0;
        Extent bands[2];
        const int count = bandsOf(vfoA, bands);
        const qint64 a = vfoA.pos + (vfoA.ritEnabled ? vfoA.rit : 0);
        const double low = column(a + d + vfoA.filterLow);
        const double high = column(a + d + vfoA.filterHigh);
        // While the body is the active object, the edges come before the centre line; otherwise
        // the line comes first. This decides what is found on a filter so narrow that they
        // overlap.
        if (activeObject == 5) {
            if (lineHit(low, 3.0, bands, count))
                return 6;
            if (lineHit(high, 3.0, bands, count))
                return 7;
        }
        if (lineHit(column(a), 2.0, bands, count))
            return 4;
        if (activeObject != 5) {
            if (lineHit(low, 3.0, bands, count))
                return 6;
            if (lineHit(high, 3.0, bands, count))
                return 7;
        }
        if (bodyHit(low, high, bands, count))
            return 5;
        // The XIT marks can be picked when A transmits, or when B is in front and A is shown in
        // one band.
        const bool xitShown = vfoA.xitEnabled && (vfoA.carriesTx || (bFirst && count == 1));
        if (xitShown) {
            const qint64 x = vfoA.pos + vfoA.xit;
            if (lineHit(column(x), 4.0, bands, count))
                return 18;
            if (bodyHit(column(x + d + vfoA.txFilterLow), column(x + d + vfoA.txFilterHigh), bands, count))
                return 19;
        }
        // The same 50 kHz to each side that limitOffset allows. It is asked last in the group
        // because it covers all the others.
        if ((vfoA.ritEnabled || xitShown) &&
            bodyHit(column(vfoA.pos - 500000), column(vfoA.pos + 500000), bands, count))
            return 17;
        return 0;
    };
    const auto groupB = [&]() -> int {
        Extent bands[2];
        const int count = bandsOf(vfoB, bands);
        const bool single = count == 1;
        if (!(vfoB.visible || (bFirst && single && vfoB.carriesTx)))
            return 0;
        // B's position is absolute, so ddsPos turns it into an offset from the centre.
        const qint64 b = vfoB.pos + ddsPos;
        const double low = column(b + d + vfoB.filterLow);
        const double high = column(b + d + vfoB.filterHigh);
        if (activeObject == 9) {
            if (lineHit(low, 3.0, bands, count))
                return 10;
            if (lineHit(high, 3.0, bands, count))
                return 11;
        }
        if (lineHit(column(b), 2.0, bands, count))
            return 8;
        // With B in front and transmitting, its receive edges are left out, and in a single band
        // the body test below uses the transmit filter.
        if (activeObject != 9 && !(bFirst && vfoB.carriesTx)) {
            if (lineHit(low, 3.0, bands, count))
                return 10;
            if (lineHit(high, 3.0, bands, count))
                return 11;
        }
        if (bFirst && single && vfoB.carriesTx) {
            if (bodyHit(column(b + d + vfoB.txFilterLow), column(b + d + vfoB.txFilterHigh), bands, count))
                return 9;
        } else if (bodyHit(low, high, bands, count)) {
            return 9;
        }
        return 0;
    };
    // The group in front gets the first say, and the other one is asked only if it finds nothing.
    int name = bFirst ? groupB() : groupA();
    if (name == 0)
        name = bFirst ? groupA() : groupB();
    if (name != 0)
        return name;

    // The plain areas come last, as they lie under everything else.
    if (box.rect(0.0, w, 10.0, scaleTop))
        return 3;
    if (box.rect(0.0, w, scaleTop, heightPx))
        return 12;
    return 0;
}

// ---- Press ---------------------------------------------------------------------------------------

void Panorama::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during a drag changes nothing; the first drag keeps its mode until
    // the release.
    if (dragMode != 0)
        return;
    cursorVisible = true;
    hideCursorTimer->start(2000);
    pressGlobalPos = event->globalPos();
    pressPos = event->pos();
    // What lies under the press now, not what the last frame saw under the pointer.
    mousePos = event->pos();
    hoverObject = pickObjectAt(mousePos);
    // The active object is fixed here for the whole drag. The hover updates below read the new
    // mousePos, and clickToTune depends on their results.
    activeObject = hoverObject;
    updateStationHover(false);
    updateStationHover(true);
    updateSpotHover();

    const qint64 s = tuningStep();
    const qint64 h = sampleRate / 2;
    const int o = activeObject;
    const Qt::MouseButtons buttons = event->buttons();
    // Brings body and edge names to one index: 22, 34 and 35 all mean item 2.
    const auto notchIndex = [&](int name) -> std::size_t {
        return static_cast<std::size_t>(name < 30 ? name - 20 : (name - 30) / 2);
    };
    const auto isNotch = [&](int name) {
        return name >= 20 && name <= 45 && notchIndex(name) < notchFilters.size();
    };
    // Remembers the frequency or width at the press, and the move handler works from that value.
    // Item 2 gets mode 49 for its body and 69 or 70 for its low or high edge.
    const auto notchPress = [&](int name) {
        const std::size_t j = notchIndex(name);
        if (name < 30) {
            dragMode = 45 + 2 * static_cast<int>(j);
            notchPressValue = notchFilters[j].frequency;
        } else {
            dragMode = 65 + 2 * static_cast<int>(j) + ((name - 30) % 2);
            notchPressValue = notchFilters[j].width;
        }
    };

    if (buttons & Qt::LeftButton) {
        if (o == 0) {
            if (lockDds || lockFilter)
                return;
            // A broadcast frequency is absolute and in hertz: times ten plus ddsPos makes it an
            // offset in tenths, which is then rounded to the tuning step.
            if (eiBiEnabled && hoverBroadcastFreq != 0.0 && !spect && !vfoA.ritEnabled) {
                vfoA.posDelta = 0;
                vfoA.posBase = vfoA.pos =
                    roundToStep(static_cast<qint64>(std::trunc(hoverBroadcastFreq * 10.0 + ddsPos)), s);
            }
        } else if (o == 1) {
            dragMode = 85;
        } else if (o == 2) {
            dragMode = 88;
            // Stops the glide in onTimeout while the mouse sets the level. The release reads the
            // same flag to decide whether to announce the new levels, and the zoom flag below
            // works alike.
            levelGlideAllowed = false;
        } else if (o == 13) {
            dragMode = 127;
            zoomGlideAllowed = false;
        } else if (o == 3 || o == 12 || o == 17) {
            if (!clickToTune())
                return;
        } else if (o == 15) {
            dragMode = 133;
            // The two flags are switched together so that one VFO transmits, and the signal
            // carries its number, 0 for A and 1 for B.
            vfoA.carriesTx = true;
            vfoB.carriesTx = false;
            emit changedTxFilter(0);
        } else if (o == 16) {
            dragMode = 136;
            vfoA.carriesTx = false;
            vfoB.carriesTx = true;
            emit changedTxFilter(1);
        } else if (isNotch(o)) {
            notchPress(o);
        } else if (o >= 4 && o <= 11) {
            // An object's modes follow one another for the left, right and middle button: 94, 95
            // and 96 for A's line, 100, 101 and 102 for A's body. The left code is therefore one
            // below what rightCode returns.
            dragMode = (o <= 7 ? (o == 4 ? 94 : o == 5 ? 100 : o == 6 ? 106 : 109)
                               : (o == 8 ? 97 : o == 9 ? 103 : o == 10 ? 112 : 115));
        } else if (o == 18) {
            dragMode = 136;
        } else if (o == 19) {
            dragMode = 145;
        } else if (o >= 100 && o <= 5000 && o - 100 < spotRects.size()) {
            const SpotRect& spot = spotRects[o - 100];
            emit RpxManager::instance()->trxState()->clickedOnSpot(spot.call, spot.frequency);
            vfoA.posDelta = 0;
            // Taken as it is, without rounding to the tuning step: a spot at 7100500 Hz with a
            // ddsPos of -71000000 gives an offset of 5000.
            vfoA.posBase = vfoA.pos = ddsPos + 10 * static_cast<qint64>(spot.frequency);
        }
    } else if (buttons & Qt::RightButton) {
        if (o == 1) {
            dragMode = 86;
            zoomGlideAllowed = false;
        } else if (o == 2) {
            dragMode = 89;
            levelGlideAllowed = false;
        } else if (o == 3 || o == 12) {
            if (lockDds)
                return;
            dragMode = 92;
            // Notes where and when the drag began, which flingSpeed needs at the release.
            markMoveStart();
            ddsPosDelta = dragDistance();
            // Base and delta are rounded separately, so that both lie on the tuning step before
            // the limits are applied.
            ddsPosBase = roundToStep(ddsPosBase, s);
            ddsPosDelta = roundToStep(ddsPosDelta, s);
            clampCentreDelta();
            ddsPos = ddsPosBase + ddsPosDelta;
        } else if (isNotch(o)) {
            notchPress(o);
        } else if (o >= 1 && o <= 49) {
            dragMode = rightCode(o);
        }
    } else if (buttons & Qt::MiddleButton) {
        if (o == 1) {
            dragMode = 87;
            const qint64 t = std::max(-h, std::min(h, clickOffset(mousePos.x()) - s / 2));
            // With animation only the target is set; onTimeout glides there and reports the
            // position. Without it, value, base and target are set together, so there is nothing
            // left to glide.
            if (page->ui->chbAnimation->isChecked()) {
                zoomPosGlideNotify = true;
                zoomPosTarget = t;
            } else {
                zoomPosBase = zoomPos = zoomPosTarget = t;
                zoomPosDelta = 0;
            }
            zoomGlideAllowed = false;
        } else if (o == 3 || o == 12) {
            dragMode = 93;
            // With B in use, the middle button chooses which VFO a click tunes, and that also
            // decides which group is picked first. Otherwise it steps through the four cursor
            // modes.
            if (vfoB.visible || vfoB.carriesTx)
                clickTunesA = !clickTunesA;
            else
                cursorMode = (cursorMode + 1) % 4;
        } else if (o == 17) {
            dragMode = 141;
            // If both are on, RIT is reset and XIT stays as it is.
            if (vfoA.ritEnabled)
                emit resetRit();
            else if (vfoA.xitEnabled)
                emit resetXit();
        } else if (o >= 20 && o <= 29) {
            const std::size_t j = static_cast<std::size_t>(o - 20);
            if (j < notchFilters.size()) {
                dragMode = 45 + 2 * (o - 20);
                NotchFilterItem& item = notchFilters[j];
                if (item.selected) {
                    item.selected = false;
                    selectedNotch = -1;
                }
                // The entry's enabled flag is not changed here; the request to switch the filter
                // off goes out in the signal alone. mouseDoubleClickEvent changes the entry
                // itself.
                emit notchFilterChanged(j, false, item.frequency * 0.1, item.width * 0.1);
            }
        } else if (o >= 2 && o <= 29 && rightCode(o) != 0) {
            dragMode = rightCode(o) + 1;
        }
    }
    needsRepaint = true;
    DirectGlWidget::mousePressEvent(event);
}

// Spectrum and waterfall share their codes, so both drag the centre alike. Objects without a
// right-button action give 0, which the middle-button branch tests before it adds one.
int Panorama::rightCode(int name)
{
    // The right-button code of an object; the middle one follows it.
    switch (name) {
    case 1: return 86;
    case 2: return 89;
    case 3:
    case 12: return 92;
    case 4: return 95;
    case 5: return 101;
    case 6: return 107;
    case 7: return 110;
    case 8: return 98;
    case 9: return 104;
    case 10: return 113;
    case 11: return 116;
    case 13: return 128;
    case 15: return 134;
    case 16:
    case 18: return 137;
    case 17: return 140;
    case 19: return 146;
    default: return 0;
    }
}

bool Panorama::clickToTune()
{
    // Returning false before dragMode is set makes the press end without starting anything. The
    // filter lock stops a click from moving a VFO, but RIT may still be set.
    if (spect || (lockFilter && !vfoA.ritEnabled))
        return false;
    dragMode = 91;
    const qint64 s = tuningStep();
    const Ui_PanoramaOptions* form = page->ui;
    const int y = mousePos.y();
    // The strip where station names react, y from 13 to 21. cursorForObject shows the pointing
    // hand for the same rows, so the two ranges have to stay alike.
    if (form->chbShowStationsfromMem->isChecked() && !vfoA.ritEnabled && !hoverMemoryName.isEmpty() && y >= 13 &&
        y <= 21) {
        vfoA.posDelta = 0;
        vfoA.posBase = vfoA.pos = roundToStep(static_cast<qint64>(std::trunc(hoverMemoryFreq * 10.0 + ddsPos)), s);
        return true;
    }
    // The strip around the spot points, which are drawn at y = 31. The cursor code repeats this
    // range too.
    if (form->chbShowSpots->isChecked() && !vfoA.ritEnabled && !hoverSpotCall.isEmpty() && y >= 27 && y <= 36) {
        vfoA.posDelta = 0;
        vfoA.posBase = vfoA.pos =
            roundToStep(static_cast<qint64>(std::trunc(static_cast<double>(hoverSpotFreq) * 10.0 + ddsPos)), s);
        return true;
    }
    const qint64 k = clickOffset(mousePos.x());
    if ((vfoB.visible || vfoB.carriesTx) && !clickTunesA) {
        // Subtracting ddsPos turns the offset into the absolute frequency B holds: 100000 with a
        // ddsPos of -71000000 is 71100000, before the half step and the rounding.
        vfoB.posBase = vfoB.pos = roundToStep(k - s / 2 - ddsPos, s);
        vfoB.posDelta = 0;
    } else if (vfoA.ritEnabled) {
        const qint64 r = k - vfoA.pos;
        // A click more than 50 kHz from the VFO leaves the offset alone and starts the warning
        // flash. Inside that reach limitOffset may still shorten it for the filter's sake.
        if (std::llabs(r) <= 500000) {
            vfoA.rit = vfoA.ritBase = static_cast<qint32>(limitOffset(r, false));
            vfoA.ritDelta = 0;
        } else {
            vfoA.warnAlpha = 1.0f;
        }
    } else if (!(vfoA.xitEnabled && vfoA.carriesTx)) {
        vfoA.posBase = vfoA.pos = roundToStep(k - s / 2, s);
        vfoA.posDelta = 0;
    } else {
        const qint64 r = k - vfoA.pos;
        if (std::llabs(r) <= 500000) {
            vfoA.xit = vfoA.xitBase = static_cast<qint32>(limitOffset(r, true));
            vfoA.xitDelta = 0;
        } else {
            vfoA.warnAlpha = 1.0f;
        }
    }
    // Ends a running fling, which onTimeout would otherwise keep adding to the centre after the
    // click.
    flingVelocity = 0;
    return true;
}

// ---- Move ----------------------------------------------------------------------------------------

void Panorama::dragFilterEdge(VfoRecord& v, VfoRecord& other, bool high)
{
    // Filter edges move in the fixed step at index 3, whatever tuning step is selected.
    const qint64 f = tuningSteps[3];
    qint32& base = high ? v.filterHighBase : v.filterLowBase;
    qint32& delta = high ? v.filterHighDelta : v.filterLowDelta;
    delta = static_cast<qint32>(dragDistance());
    base = static_cast<qint32>(roundToStep(base, f));
    delta = static_cast<qint32>(roundToStep(delta, f));
    qint64 edge = static_cast<qint64>(base) + delta;
    if (!high) {
        // The low edge stays at least 100 units, 10 Hz, below the high one: with a high edge of
        // 27000 it stops at 26900. A symmetric filter stops at 0 instead.
        const qint64 u = v.filterSymmetric ? 0 : static_cast<qint64>(v.filterHigh) - 100;
        if (edge < v.filterLimitLow)
            edge = v.filterLimitLow;
        else if (edge >= u)
            edge = u;
        v.filterLow = static_cast<qint32>(edge);
        // The delta is worked out again from the limited edge, so the release, which adds it to
        // the base, arrives at the same value.
        delta = v.filterLow - base;
        // Both VFOs keep the same filter. The other one gets the value as its new base with no
        // delta, so the commit at the release leaves it unchanged.
        other.filterLow = other.filterLowBase = v.filterLow;
        other.filterLowDelta = 0;
    } else {
        const qint64 u = v.filterSymmetric ? 0 : static_cast<qint64>(v.filterLow) + 100;
        if (edge > v.filterLimitHigh)
            edge = v.filterLimitHigh;
        else if (edge <= u)
            edge = u;
        v.filterHigh = static_cast<qint32>(edge);
        delta = v.filterHigh - base;
        other.filterHigh = other.filterHighBase = v.filterHigh;
        other.filterHighDelta = 0;
    }
}

void Panorama::dragSymmetricEdge(bool high)
{
    const qint64 f = tuningSteps[3];
    qint32& base = high ? vfoA.filterHighBase : vfoA.filterLowBase;
    qint32& delta = high ? vfoA.filterHighDelta : vfoA.filterLowDelta;
    delta = static_cast<qint32>(dragDistance());
    base = static_cast<qint32>(roundToStep(base, f));
    delta = static_cast<qint32>(roundToStep(delta, f));
    const qint64 edge = static_cast<qint64>(base) + delta;
    // The dragged side leads and the other becomes its negative, so a high edge of 30000 gives
    // -30000 to 30000. Each side keeps at least 100 units from the middle, and only the dragged
    // side's limit is applied.
    qint32 low;
    qint32 highEdge;
    if (high) {
        highEdge = static_cast<qint32>(std::max<qint64>(100, std::min<qint64>(vfoA.filterLimitHigh, edge)));
        low = -highEdge;
    } else {
        low = static_cast<qint32>(std::max<qint64>(vfoA.filterLimitLow, std::min<qint64>(-100, edge)));
        highEdge = -low;
    }
    delta = (high ? highEdge : low) - base;
    if (high) {
        vfoA.filterHigh = highEdge;
        vfoA.filterLowBase = vfoA.filterLow = low;
        vfoA.filterLowDelta = 0;
    } else {
        vfoA.filterLow = low;
        vfoA.filterHighBase = vfoA.filterHigh = highEdge;
        vfoA.filterHighDelta = 0;
    }
    // B follows as in dragFilterEdge, here with both edges.
    vfoB.filterLow = vfoB.filterLowBase = low;
    vfoB.filterHigh = vfoB.filterHighBase = highEdge;
    vfoB.filterLowDelta = vfoB.filterHighDelta = 0;
}

void Panorama::dragOffset(bool xit)
{
    const qint64 s = tuningStep();
    const qint64 h = sampleRate / 2;
    // One routine serves both offsets through references, and only the limits depend on which one
    // it is.
    qint32& base = xit ? vfoA.xitBase : vfoA.ritBase;
    qint32& delta = xit ? vfoA.xitDelta : vfoA.ritDelta;
    qint32& value = xit ? vfoA.xit : vfoA.rit;
    delta = static_cast<qint32>(dragDistance());
    base = static_cast<qint32>(roundToStep(base, s));
    delta = static_cast<qint32>(roundToStep(delta, s));
    qint64 v = limitOffset(static_cast<qint64>(base) + delta, xit);
    // The shifted frequency also has to stay within the received span: with half a span of 960000
    // and A at 900000, the offset stops at 60000.
    if (vfoA.pos + v > h)
        v = h - vfoA.pos;
    else if (vfoA.pos + v < -h)
        v = -h - vfoA.pos;
    value = static_cast<qint32>(v);
    delta = value - base;
}

void Panorama::mouseMoveEvent(QMouseEvent* event)
{
    mousePos = event->pos();
    // Outside a drag the active object follows the hover. During one it stays as pressed, even
    // when the pointer runs off it.
    if (dragMode == 0)
        activeObject = hoverObject;
    cursorVisible = true;
    hideCursorTimer->start(2000);

    const qint64 s = tuningStep();
    const qint64 h = sampleRate / 2;
    const int o = activeObject;
    const Qt::MouseButtons buttons = event->buttons();
    // Holds tenths of a hertz per pixel at zoom 1: 1920000 over 1000 pixels is 1920.
    const double pxPerTenth = static_cast<double>(sampleRate) / std::max(widthPx, 1);
    const auto dragNotch = [&](int name) {
        const bool edge = name >= 30;
        const std::size_t j = static_cast<std::size_t>(edge ? (name - 30) / 2 : name - 20);
        if (j >= notchFilters.size())
            return;
        const double moved = (mousePos.x() - pressPos.x()) / static_cast<double>(zoomScale) * pxPerTenth;
        NotchFilterItem& item = notchFilters[j];
        if (!edge) {
            const double f = std::trunc(static_cast<double>(notchPressValue) + moved);
            // The centre of the notch stays within the received span, written here in absolute
            // frequency.
            item.frequency = static_cast<qint64>(
                std::max(static_cast<double>(-ddsPos - h), std::min(static_cast<double>(h - ddsPos), f)));
        } else {
            const bool low = (name - 30) % 2 == 0;
            // The middle stays put, so the width changes by twice the way: the high edge moved out
            // by 1000 widens the notch by 2000, and the low edge works in reverse. The absolute
            // value lets the pointer cross the middle. The result is kept between 50 Hz and 5 kHz.
            const double width = std::fabs(static_cast<double>(notchPressValue) + (low ? -2.0 : 2.0) * moved);
            item.width = static_cast<qint64>(std::max(500.0, std::min(50000.0, width)));
        }
        // The drag itself sends nothing; updateFreq publishes the flagged filters on its next
        // pass.
        notchChanged[j] = true;
    };
    const auto moveSpectrum = [&]() {
        ddsPosDelta = dragDistance();
        ddsPosBase = roundToStep(ddsPosBase, s);
        ddsPosDelta = roundToStep(ddsPosDelta, s);
        clampCentreDelta();
        ddsPos = ddsPosBase + ddsPosDelta;
    };

    if (buttons & Qt::LeftButton) {
        if (o == 1) {
            ruleFollowsHeight = false;
            // If the rule has been moved up since the last drag, the base is brought down to where
            // it stands now, so the drag doesn't start with a jump.
            if (rulePosBase + rulePosDelta > rulePos)
                rulePosBase = rulePos;
            const qint64 lowest = scaleBarHeight + 10;
            const qint64 target = std::max(lowest, std::min<qint64>(heightPx, rulePosBase + mousePos.y() - pressPos.y()));
            rulePosDelta = target - rulePosBase;
            rulePos = target;
            updateLevelGrid();
        } else if (o == 2) {
            // The span is negative, so dragging down lowers the offset. With the rule at 420, a
            // bar of 20 and a scale of 120, 100 pixels down give 100 * 120 / -400 = -30. An empty
            // span moves nothing.
            const float span = static_cast<float>(scaleBarHeight - rulePos);
            float delta = span != 0.0f ? (mousePos.y() - pressPos.y()) * scaleOffsetBase / span : 0.0f;
            const float sum = std::max(0.0f, std::min(220.0f, dbmOffsetBase + delta));
            dbmOffsetDelta = sum - dbmOffsetBase;
            dbmOffset = dbmOffsetTarget = sum;
            // In this mode the waterfall uses the range of the level scale: an offset of 130 and a
            // scale of 100 give -130 to -30.
            if (wfLevelMode == 0) {
                wfBottomLevel = -dbmOffset;
                wfTopLevel = -dbmOffset + scaleOffset;
            }
        } else if (o == 4 || o == 5) {
            if (lockFilter) {
                needsRepaint = true;
                return;
            }
            if (spect)
                return;
            // With RIT on, dragging A's line or body moves the offset and leaves the VFO where it
            // is.
            if (vfoA.ritEnabled) {
                dragOffset(false);
            } else {
                vfoA.posDelta = dragDistance();
                vfoA.posBase = roundToStep(vfoA.posBase, s);
                vfoA.posDelta = roundToStep(vfoA.posDelta, s);
                vfoA.pos = std::max(-h, std::min(h, vfoA.posBase + vfoA.posDelta));
                vfoA.posDelta = vfoA.pos - vfoA.posBase;
            }
        } else if (o == 6 || o == 7) {
            if (spect)
                return;
            dragFilterEdge(vfoA, vfoB, o == 7);
        } else if (o == 8 || o == 9) {
            if (lockFilter) {
                needsRepaint = true;
                return;
            }
            if (spect)
                return;
            vfoB.posDelta = dragDistance();
            vfoB.posBase = roundToStep(vfoB.posBase, s);
            vfoB.posDelta = roundToStep(vfoB.posDelta, s);
            vfoB.pos = vfoB.posBase + vfoB.posDelta;
        } else if (o == 10 || o == 11) {
            if (spect)
                return;
            dragFilterEdge(vfoB, vfoA, o == 11);
        } else if (o == 13) {
            // Holds the pointer at the height of the press. The handle moves on the unzoomed span,
            // so the distance is not divided by the zoom as dragDistance does.
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            const qint64 delta = sampleRate * (mousePos.x() - pressPos.x()) / std::max(widthPx, 1);
            zoomPos = zoomPosTarget = std::max(-h, std::min(h, zoomPosBase + delta));
            zoomPosDelta = zoomPos - zoomPosBase;
        } else if (o == 18 || o == 19) {
            if (lockFilter) {
                needsRepaint = true;
                return;
            }
            // With XIT off there is no offset to drag.
            if (vfoA.xitEnabled)
                dragOffset(true);
        } else if (o >= 20 && o <= 45) {
            dragNotch(o);
        }
    } else if (buttons & Qt::RightButton) {
        if (o == 1) {
            QCursor::setPos(event->globalPos().x(), pressGlobalPos.y());
            // Thirty pixels change the zoom by one, within 1 to 32: 60 pixels to the right take 4
            // to 6.
            const float sum =
                std::max(1.0f, std::min(32.0f, zoomScaleBase + (mousePos.x() - pressPos.x()) / 30.0f));
            zoomScaleDelta = sum - zoomScaleBase;
            // The target moves along, so no glide starts when the button is released.
            zoomScale = zoomScaleTarget = sum;
            updateFreqGrid();
        } else if (o == 2) {
            const float sum =
                std::max(30.0f, std::min(200.0f, scaleOffsetBase + (mousePos.y() - pressPos.y()) / 5.0f));
            scaleOffsetDelta = sum - scaleOffsetBase;
            scaleOffset = scaleOffsetTarget = sum;
            if (wfLevelMode == 0) {
                wfBottomLevel = -dbmOffset;
                wfTopLevel = scaleOffset - dbmOffset;
            }
            updateLevelGrid();
        } else if (o == 3 || o == 12) {
            if (lockDds) {
                needsRepaint = true;
                return;
            }
            // Lets a drag go on past the edge of the widget. The pointer is put on the opposite
            // side, the way so far goes into the base, and pressPos moves there too, so the next
            // distance starts near zero instead of a full width.
            const auto jump = [&](int dx, int newPressX) {
                QCursor::setPos(event->globalPos().x() + dx, event->globalPos().y());
                pressPos.setX(newPressX);
                ddsPosBase += ddsPosDelta;
                ddsPosDelta = 0;
                ddsPos = ddsPosBase;
            };
            if (event->pos().x() > width() - 2) {
                jump(-widthPx, 2);
                return;
            }
            if (event->pos().x() < 1) {
                jump(widthPx, widthPx);
                return;
            }
            moveSpectrum();
        } else if (o == 4 || o == 5 || o == 8 || o == 9) {
            if (lockFilter || lockDds) {
                needsRepaint = true;
                return;
            }
            if (spect)
                return;
            // Moves A and the centre by the same distance. A's absolute frequency is its position
            // minus ddsPos, so the VFO stays tuned while the picture slides beneath, as long as
            // neither limit is reached.
            const qint64 delta = dragDistance();
            vfoA.posDelta = delta;
            vfoA.posBase = roundToStep(vfoA.posBase, s);
            vfoA.posDelta = roundToStep(vfoA.posDelta, s);
            qint64 lo = -h;
            qint64 hi = h;
            // With RIT on, the position plus the offset has to stay within the span, so the limits
            // shift by the offset.
            if (vfoA.ritEnabled && (o == 4 || o == 5)) {
                lo = std::max(lo, -h - vfoA.rit);
                hi = std::min(hi, h - vfoA.rit);
            }
            vfoA.pos = std::max(lo, std::min(hi, vfoA.posBase + vfoA.posDelta));
            vfoA.posDelta = vfoA.pos - vfoA.posBase;
            ddsPosDelta = delta;
            ddsPosBase = roundToStep(ddsPosBase, s);
            ddsPosDelta = roundToStep(ddsPosDelta, s);
            clampCentreDelta();
            ddsPos = ddsPosBase + ddsPosDelta;
        } else if (o == 6 || o == 10 || o == 7 || o == 11) {
            // The right button moves both edges together, which only makes sense for a symmetric
            // filter.
            if (!vfoA.filterSymmetric || lockFilter) {
                needsRepaint = true;
                return;
            }
            if (spect)
                return;
            dragSymmetricEdge(o == 7 || o == 11);
        } else if (o >= 20 && o <= 45) {
            dragNotch(o);
        }
    }
    needsRepaint = true;
    DirectGlWidget::mouseMoveEvent(event);
}

// ---- Release, double click, wheel ----------------------------------------------------------------

qint64 Panorama::flingSpeed(qint64 startPos, qint64 endPos, double startMs, double endMs, float zoom)
{
    const double dt = endMs - startMs;
    // The negated test also catches NaN. A release more than 300 ms into the movement is taken as
    // a plain drag without a fling.
    if (!(dt > 0.0) || endMs > 300.0)
        return 0;
    // The way per 10 ms, divided by the zoom: 96000 in 100 ms at zoom 1 is 9600. Less than 10
    // counts as standing still, and the upper bound keeps the conversion to 64 bits valid.
    const double v = std::trunc(static_cast<double>(endPos - startPos) / dt * 10.0 / zoom);
    if (!std::isfinite(v) || std::fabs(v) < 10.0 || std::fabs(v) > 9.0e18)
        return 0;
    return static_cast<qint64>(v);
}

void Panorama::mouseReleaseEvent(QMouseEvent* event)
{
    // This has to be read before dragMode is cleared below, as the mode is what tells a centre
    // drag from the others.
    if (dragMode == 92) {
        const qint64 h = sampleRate / 2;
        moveEndPos = static_cast<qint64>(std::trunc(static_cast<double>(sampleRate) * event->pos().x() /
                                                        std::max(widthPx, 1) +
                                                    static_cast<double>(ddsPos - h)));
        moveEndTime = static_cast<double>(vtr::currentClock().monotonicMs() - moveTimer);
        flingVelocity = flingSpeed(moveStartPos, moveEndPos, moveStartTime, moveEndTime, zoomScale);
    }
    cursorVisible = true;
    hideCursorTimer->start(2000);

    // Each value equals its base plus its delta. The release moves the delta into the base;
    // without a drag the delta is zero and the value falls back to the base. Code that changes
    // such a value elsewhere has to set the base as well, or the next release undoes it.
    rulePosBase += rulePosDelta;
    rulePosDelta = 0;
    rulePos = rulePosBase;
    ddsPosBase += ddsPosDelta;
    ddsPosDelta = 0;
    ddsPos = ddsPosBase;
    dbmOffsetBase += dbmOffsetDelta;
    dbmOffsetDelta = 0.0f;
    dbmOffset = dbmOffsetBase;
    scaleOffsetBase += scaleOffsetDelta;
    scaleOffsetDelta = 0.0f;
    scaleOffset = scaleOffsetBase;
    dragMode = 0;

    // The flags are off only after a press on the level scale or the zoom, so the final values are
    // announced once at the end of such a drag. They are turned on again further down, after both
    // tests.
    if (!levelGlideAllowed) {
        emit panOffsetChanged(dbmOffset);
        emit panScaleChanged(scaleOffset);
    }
    if (!zoomGlideAllowed) {
        emit zoomPosChanged(zoomPos);
        emit zoomScaleChanged(zoomScale);
    }

    // Generic because the positions are 64-bit and the filter edges and offsets 32-bit.
    const auto commit = [](auto& base, auto& delta, auto& value) {
        base += delta;
        delta = 0;
        value = base;
    };
    commit(zoomPosBase, zoomPosDelta, zoomPos);
    for (VfoRecord* v : {&vfoA, &vfoB}) {
        commit(v->posBase, v->posDelta, v->pos);
        commit(v->filterLowBase, v->filterLowDelta, v->filterLow);
        commit(v->filterHighBase, v->filterHighDelta, v->filterHigh);
    }
    commit(vfoA.ritBase, vfoA.ritDelta, vfoA.rit);
    commit(vfoA.xitBase, vfoA.xitDelta, vfoA.xit);
    zoomScaleBase += zoomScaleDelta;
    zoomScaleDelta = 0.0f;
    zoomScale = zoomScaleBase;

    levelGlideAllowed = zoomGlideAllowed = true;
    needsRepaint = true;
    DirectGlWidget::mouseReleaseEvent(event);
}

void Panorama::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::RightButton))
        return;
    if (activeObject < 20 || activeObject > 29)
        return;
    const std::size_t j = static_cast<std::size_t>(activeObject - 20);
    if (j >= notchFilters.size())
        return;
    // Changes the entry and flags it, and updateFreq then publishes it as disabled. The name comes
    // from the press that went before.
    notchFilters[j].enabled = false;
    notchChanged[j] = true;
}

int Panorama::wheelSteps(const QPoint& angleDelta)
{
    // The axis with the larger movement counts, the vertical one on a tie. Only the sign is used,
    // so any amount turned in one event is a single step.
    const int delta = std::abs(angleDelta.x()) > std::abs(angleDelta.y()) ? angleDelta.x() : angleDelta.y();
    return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

void Panorama::wheelEvent(QWheelEvent* event)
{
    const int step = wheelSteps(event->angleDelta());
    const int o = activeObject;
    if (step != 0) {
        const qint64 s = tuningStep();
        const qint64 h = sampleRate / 2;
        if (o == 3 || o == 4 || o == 5 || o == 8 || o == 9 || o == 12) {
            if (spect)
                return;
            // B is tuned when clicks go to it and the pointer is not on A's line or body. Its
            // position is absolute, so the limits are minFreq and maxFreq, while A below is held
            // within half a span.
            if (vfoB.visible && o != 4 && o != 5 && !clickTunesA) {
                const qint64 v = std::max(minFreq, std::min(maxFreq, vfoB.posBase + step * s));
                vfoB.pos = vfoB.posBase = roundToStep(v, s);
                snapDdsPos();
            } else {
                if (lockFilter)
                    return;
                if (vfoA.ritEnabled) {
                    // Here the reach is the plain 50 kHz in each mode, without the filter
                    // correction limitOffset makes.
                    vfoA.ritBase = static_cast<qint32>(
                        std::max<qint64>(-500000, std::min<qint64>(500000, vfoA.ritBase + step * s)));
                    vfoA.rit = vfoA.ritBase;
                } else {
                    const qint64 v = std::max(-h, std::min(h, vfoA.posBase + step * s));
                    vfoA.pos = vfoA.posBase = roundToStep(v, s);
                    snapDdsPos();
                }
            }
        } else if (o >= 20 && o <= 29) {
            const std::size_t j = static_cast<std::size_t>(o - 20);
            if (j < notchFilters.size() && notchFilters[j].enabled) {
                const NotchFilterItem& item = notchFilters[j];
                // One wheel step is one hertz, sent in the signal alone; the entry in the list
                // keeps its frequency here.
                emit notchFilterChanged(j, true, item.frequency * 0.1 + step, item.width * 0.1);
            }
        }
    }
    needsRepaint = true;
    DirectGlWidget::wheelEvent(event);
}

// ---- Enter and leave -----------------------------------------------------------------------------

void Panorama::enterEvent(QEvent* event)
{
    // During a drag the pointer may leave and come back. Hover and highlight state are left alone
    // until the drag is over, both here and in leaveEvent.
    if (dragMode == 0) {
        hoverObject = pickObjectAt(pressPos);
        mouseInside = true;
        needsRepaint = true;
    }
    DirectGlWidget::enterEvent(event);
}

void Panorama::leaveEvent(QEvent* event)
{
    if (dragMode == 0) {
        // updateAlpha sees mouseInside off and fades the highlights out over the next calls.
        mouseInside = false;
        hoverObject = activeObject = 0;
        needsRepaint = true;
    }
    DirectGlWidget::leaveEvent(event);
}

// ---- Cursor shapes -------------------------------------------------------------------------------

QCursor Panorama::cursorForObject(int o) const
{
    const Ui_PanoramaOptions* form = page->ui;
    const int y = mousePos.y();
    switch (o) {
    case 1:
        // The same object has several shapes depending on the button held: a closed hand for left
        // and middle, the zoom shape for right, an open hand when nothing is held.
        if (dragMode == 85 || dragMode == 87)
            return Qt::ClosedHandCursor;
        if (dragMode == 86)
            return imageCursor(QStringLiteral(":resource/Panorama/zoomScaleCursor.png"), Qt::SizeHorCursor);
        return Qt::OpenHandCursor;
    case 2:
        return dragMode == 88 || dragMode == 89 ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    case 3:
    case 12:
    case 17: {
        const bool memoryRow =
            form->chbShowStationsfromMem->isChecked() && !hoverMemoryName.isEmpty() && y >= 13 && y <= 21;
        const bool spotRow = form->chbShowSpots->isChecked() && !hoverSpotCall.isEmpty() && y >= 27 && y <= 36;
        // Over the plain areas the system cursor is hidden unless a click would take a station or
        // spot, by the same rows as in clickToTune.
        return memoryRow || spotRow ? Qt::PointingHandCursor : Qt::BlankCursor;
    }
    case 13:
    case 15:
    case 16:
        return Qt::PointingHandCursor;
    default:
        break;
    }
    if ((o >= 4 && o <= 5) || (o >= 8 && o <= 9) || o == 18 || o == 19 || (o >= 20 && o <= 29))
        return imageCursor(QStringLiteral(":resource/Panorama/FilterCursor.png"), Qt::SizeAllCursor);
    if ((o >= 6 && o <= 7) || (o >= 10 && o <= 11) || (o >= 30 && o <= 49))
        return imageCursor(QStringLiteral(":resource/Panorama/BandCursor.png"), Qt::SizeHorCursor);
    if (o >= 100 && o <= 5000)
        return Qt::PointingHandCursor;
    // Reached for names without a shape of their own, 0 among them; the hand then marks a
    // broadcast station that a click can tune to.
    return eiBiEnabled && hoverBroadcastFreq != 0.0 ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void Panorama::updateMouseCursor()
{
    // During a drag the shape belongs to the held object, so it doesn't flicker as the pointer
    // crosses others.
    changeCursor(cursorForObject(dragMode != 0 ? activeObject : hoverObject));
}
