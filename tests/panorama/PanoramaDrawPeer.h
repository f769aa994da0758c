/*
 * Lets the drawing tests set a panorama's state directly and read back what its geometry functions
 * compute, without GL. A test writes inputs such as the bin count or width through the reference
 * accessors, calls one of the forwarding functions, then checks the returned value, the filled
 * vector or the panorama's own buffers. The trace functions build on one another: points first,
 * then vertices, then fill pieces.
 */
#pragma once

#include "PanoramaFixture.h"

#include "OutlineGlyphText.h"

#include <QFontMetrics>

// Reaches the panorama's drawing state and its geometry functions.
class PanoramaDrawPeer
{
public:
    explicit PanoramaDrawPeer(Panorama& p)
        : p(p)
    {
    }
    Panorama& p;

// Each accessor returns a reference to the panorama's own member, so d.widthPx() = 1000 writes
// straight into it. Such a write runs no setter, so the test must also set whatever depends on the
// value.
#define VTR_DRAW_PEER(member)                                                                                \
    auto& member() { return p.member; }
    VTR_DRAW_PEER(binCount)
    VTR_DRAW_PEER(widthPx)
    VTR_DRAW_PEER(heightPx)
    VTR_DRAW_PEER(zoomScale)
    VTR_DRAW_PEER(rxSpectrum)
    VTR_DRAW_PEER(tracePoints)
    VTR_DRAW_PEER(traceVertices)
    VTR_DRAW_PEER(spectrMode)
    VTR_DRAW_PEER(dbmOffset)
    VTR_DRAW_PEER(scaleOffset)
    VTR_DRAW_PEER(rulePos)
    VTR_DRAW_PEER(rulePosBase)
    VTR_DRAW_PEER(scaleBarHeight)
    VTR_DRAW_PEER(levelLabelWidth)
    VTR_DRAW_PEER(levelGridStep)
    VTR_DRAW_PEER(freqGridStep)
    VTR_DRAW_PEER(freqLabelWidth)
    VTR_DRAW_PEER(broadcastBands)
    VTR_DRAW_PEER(mouseInside)
    VTR_DRAW_PEER(mousePos)
    VTR_DRAW_PEER(activeObject)
    VTR_DRAW_PEER(cursorVisible)
    VTR_DRAW_PEER(hoverBroadcastFreq)
    VTR_DRAW_PEER(hoverMemoryFreq)
    VTR_DRAW_PEER(hoverMemoryName)
    VTR_DRAW_PEER(wfLevelMode)
    VTR_DRAW_PEER(noiseFloor)
    VTR_DRAW_PEER(wfOffsetBottom)
    VTR_DRAW_PEER(wfOffsetTop)
    VTR_DRAW_PEER(wfTopLevel)
    VTR_DRAW_PEER(wfBottomLevel)
    VTR_DRAW_PEER(txEnabled)
    VTR_DRAW_PEER(backgroundImage)
    VTR_DRAW_PEER(backgroundType)
    VTR_DRAW_PEER(backgroundFillColor)
    VTR_DRAW_PEER(backgroundGradientTop)
    VTR_DRAW_PEER(backgroundGradientBottom)
    VTR_DRAW_PEER(spectrFillColor)
    VTR_DRAW_PEER(spectrLineColor)
    VTR_DRAW_PEER(gridColor)
    VTR_DRAW_PEER(backgroundBrightness)
    VTR_DRAW_PEER(notchFilters)
    VTR_DRAW_PEER(notchFiltersEnabled)
    VTR_DRAW_PEER(wfRow)
    VTR_DRAW_PEER(wfRowPos)
    VTR_DRAW_PEER(wfPendingCount)
    VTR_DRAW_PEER(wfRowRgb)
    VTR_DRAW_PEER(wfTextureIds)
    VTR_DRAW_PEER(wfSuspended)
    VTR_DRAW_PEER(wfLevelHoldFrames)
    VTR_DRAW_PEER(dbmToRgb)
    VTR_DRAW_PEER(glReady)
    VTR_DRAW_PEER(labelFont)
    VTR_DRAW_PEER(gridText)
    VTR_DRAW_PEER(bandText)
    VTR_DRAW_PEER(stationText)
    VTR_DRAW_PEER(framePainted)
    VTR_DRAW_PEER(display4K)
    VTR_DRAW_PEER(dragMode)
    VTR_DRAW_PEER(backgroundTexture)
    VTR_DRAW_PEER(zoomCursorTexture)
    VTR_DRAW_PEER(zoomPos)
    VTR_DRAW_PEER(sampleRate)
    VTR_DRAW_PEER(wfRowHeight)
    VTR_DRAW_PEER(glx)
    VTR_DRAW_PEER(wfLines)
    VTR_DRAW_PEER(traceFloor)
    VTR_DRAW_PEER(frameCreditMs)
    VTR_DRAW_PEER(wholeFrame)
    VTR_DRAW_PEER(frameAreas)
#undef VTR_DRAW_PEER

    int reduceTrace() { return p.reduceTrace(); }
    // Six floats per point, the top vertex first: point 10 has its level at index 61. With
    // spectrMode 0 the count matches reduceTrace's, so that must run first; with 1 there is one
    // point per bin.
    int fillTraceVertices() { return p.fillTraceVertices(); }
    void fillTracePieces(int k) { p.fillTracePieces(k); }
    const std::vector<float>& traceRects() const { return p.traceRects; }
    const std::vector<float>& traceTriangles() const { return p.traceTriangles; }
    // The tests reuse one vector across calls and expect only the new marks in it, so old contents
    // must be replaced, not appended to.
    void levelMarks(std::vector<Panorama::LevelMark>& out) const { p.levelMarks(out); }
    void freqMarks(std::vector<Panorama::FreqMark>& out) const { p.freqMarks(out); }
    void bandMarks(std::vector<Panorama::BandMark>& out) const { p.bandMarks(out); }
    void notchMarkerXs(std::vector<int>& out) const { p.notchMarkerXs(out); }
    void updateStationHover(bool memory) { p.updateStationHover(memory); }
    // Only the first returned-count entries of out are valid. With row 300, screen row 0 shows
    // ring row 299, and screen row 300 wraps to 1023.
    static int waterfallQuads(int row, std::array<Panorama::WfQuad, 3>& out)
    {
        return Panorama::waterfallQuads(row, out);
    }
    std::pair<float, float> waterfallLevels() const { return p.waterfallLevels(); }
    Panorama::PicturePlacement picturePlacement() const { return p.picturePlacement(); }
    void updateSubWaterfall() { p.updateSubWaterfall(); }
    double pixelXOf(double offset) const { return p.pixelXOf(offset); }
    // The grid renderer's line height (the label metrics' before the renderers exist).
    int lineHeight() const { return p.lineHeightOf(p.gridText); }
    int textWidth(const QString& text) const { return p.textWidthOf(p.bandText, text); }
};
