// The panorama's OpenGL frame: GL objects, text renderers, the draw passes and the plain geometry
// they draw (computed without GL, so tests and picking can call it).
#include "Panorama.h"

#include "DbmToRgb.h"
#include "FontManager.h"
#include "FreqText.h"
#include "OGLText2.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "StyleSheetControl.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Computes the panorama's marks, trace and waterfall quads and draws them with fixed-function GL.
// initializeGL makes the textures and texts, paintGL runs the passes, and releaseGl frees the
// objects when the context goes; the gl pointer and glReady show which state holds. A typical pass
// lets a geometry method fill a reused buffer from the view state, then draws it in a frame of
// pixels or of frequency offsets. Passes overlap by depth, so z values matter as much as call
// order. Waterfall rows go into two texture sets that form one ring.
constexpr int wfRingRows = 1024;

// The style strategy for fonts of GL text (deprecated name, same value; Qt ignores it today).
constexpr auto glFontStrategy = static_cast<QFont::StyleStrategy>(0x0200);

// A texture of an image, mirrored for GL's bottom-up rows, with mipmaps; null for a null image.
QOpenGLTexture* makeTexture(const QImage& image)
{
    // The draw passes test the pointer, so a missing image just leaves its quad out. Otherwise the
    // caller owns the texture and must delete it while the context is current.
    if (image.isNull())
        return nullptr;
    // Drawn with linear filtering only: no mipmaps to make.
    auto* texture = new QOpenGLTexture(image.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
    // GL's default minification filter reads mipmaps, and a texture without them would then count
    // as incomplete and not be sampled.
    texture->setMinificationFilter(QOpenGLTexture::Linear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    return texture;
}

void setColor(QOpenGLFunctions_1_5* gl, const QColor& c, double alpha)
{
    gl->glColor4d(c.redF(), c.greenF(), c.blueF(), alpha);
}

// `top` at its alpha over an opaque `under`, as the blend function makes it.
QColor blendedOver(const QColor& top, const QColor& under)
{
    // The weights match glBlendFunc in initializeGL. White at alpha 0.25 over black gives 0.25 in
    // each channel, and the result itself has full alpha, so it can be drawn with blending off.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1.0 - a), top.greenF() * a + under.greenF() * (1.0 - a),
                            top.blueF() * a + under.blueF() * (1.0 - a));
}

// Font of a text role: the normal set from the label font, the large one from Roboto.
QFont roleFont(bool large, int pixelSize, bool bold)
{
    // prepareTextRenderers and buildTextRenderers both get their fonts here, so a role asks for
    // the same font in both. Sizes are in pixels and do not follow the screen's DPI.
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleStrategy(QFont::PreferQuality);
    if (large) {
        f.setFamily(QStringLiteral("Roboto"));
        f.setStyleStrategy(glFontStrategy);
    }
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Sizes, weight and colours of the text roles, in the order buildTextRenderers lists them.
struct RoleStyle
{
    int normalSize;
    int largeSize;
    bool bold;
    QColor text;
    QColor outline;
};
// Rows are matched to renderers by position alone. The static_assert in buildTextRenderers
// compares the counts, so two swapped rows still compile and give two roles each other's look.
const RoleStyle roleStyles[] = {
    {11, 22, false, QColor(235, 245, 255), Qt::black}, // grid
    {13, 26, false, QColor(235, 245, 255), Qt::black}, // cursor
    {11, 22, false, Qt::white, Qt::black},             // VFO A
    {11, 22, false, Qt::white, Qt::black},             // VFO B
    {12, 22, false, QColor(255, 167, 111), Qt::black}, // broadcast schedule
    {12, 22, false, QColor(93, 214, 98), Qt::black},   // stereo
    {13, 26, true, QColor(150, 150, 150), Qt::black},  // RX label
    {13, 26, true, QColor(200, 0, 0), Qt::black},      // TX label
    {11, 23, true, QColor(0, 216, 255), Qt::black},    // band
    {11, 23, true, QColor(0, 227, 11), Qt::black},     // broadcast band
    {10, 12, false, QColor(14, 255, 126), QColor(4, 81, 40)}, // S-meter scale
    {10, 12, false, QColor(255, 0, 0), QColor(100, 0, 0)},    // S-meter over
};

} // namespace

// Collects the style of each role in one size and hands the whole list to prepareGlyphs at once.
// It reads no member of the panorama, only roleStyles; applyTextSize calls it just before
// switching to the large set.
void Panorama::prepareTextRenderers(bool large)
{
    std::vector<OutlineGlyphText::Style> styles;
    for (const RoleStyle& s : roleStyles)
        styles.push_back({roleFont(large, large ? s.largeSize : s.normalSize, s.bold), s.text, s.outline});
    OutlineGlyphText::prepareGlyphs(styles);
}

// ---- GL objects ----------------------------------------------------------------------------------

void Panorama::initializeGL()
{
    // versionFunctions gives null where the context cannot offer the 1.5 functions, as on OpenGL
    // ES. Then just the common state below is set, no textures or texts are made, and paintGL does
    // no more than clear.
    initializeOpenGLFunctions();
    gl = context()->versionFunctions<QOpenGLFunctions_1_5>();
    if (gl)
        gl->initializeOpenGLFunctions();
    // Objects of an earlier context went with it.
    wfLines.release(nullptr);
    wfLinesRow = -1;
    const QSurfaceFormat format = context()->format();
    // The pair compares major version first: 2.1 is below (3, 0) and leaves glx null, 3.3 is above
    // it. Users of glx must therefore cope with null even when gl is set.
    glx = !context()->isOpenGLES() && format.version() >= qMakePair(3, 0) ? context()->extraFunctions() : nullptr;

    // The passes rely on depth to overlap: a larger z lies nearer, and something drawn late can
    // still end up behind what is already there.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (gl) {
        gl->glEnable(GL_NORMALIZE);
        gl->glShadeModel(GL_SMOOTH);
        gl->glEnable(GL_MULTISAMPLE);
    }
    // blendedOver computes this same formula on the CPU for the trace's fill. Change the two
    // together, or the fill's colour will differ between plain and other backgrounds.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    if (gl) {
        // The context goes away when the widget moves to another window: its objects go with it
        // and the next initializeGL makes them again.
        QObject::disconnect(contextGoneConnection);
        // Direct, so releaseGl runs inside the signal while the context can still be made current;
        // a queued call would come after it is gone. The connection is kept in a member so that it
        // can be cut before a new context is connected, and releaseGl does not run for the old
        // one.
        contextGoneConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                                        &Panorama::releaseGl, Qt::DirectConnection);

        backgroundTexture = makeTexture(backgroundImage);
        // The texture was just made from the current image, so the first paintGL need not build it
        // again.
        backgroundImageChanged = false;
        zoomCursorTexture = makeTexture(QImage(QStringLiteral(":resource/Panorama/zoomCursor.png")));

        wfRowRgb.fill(0);
        // Black for one whole texture at three bytes a pixel. Ring rows that have not been
        // received yet show as black instead of undefined memory.
        const std::vector<std::uint8_t> black(std::size_t(wfTextureSize) * wfTextureSize * 3, 0);
        for (auto& set : wfTextureIds) {
            gl->glGenTextures(wfTexturesPerSet, set.data());
            // Four bytes a texel, which a software rasteriser samples faster than three.
            for (GLuint id : set) {
                gl->glBindTexture(GL_TEXTURE_2D, id);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                // The textures of a set lie side by side across the spectrum. With wrapping,
                // linear filtering would mix the opposite edge of a texture into the seam to its
                // neighbour.
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // Storage is allocated here once; uploadWaterfallRow later replaces single rows in
                // it. The source has no alpha, so GL sets it to 1 in the RGBA texels.
                gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, wfTextureSize, wfTextureSize, 0, GL_RGB,
                                 GL_UNSIGNED_BYTE, black.data());
                // The texel replaces the current colour. This setting belongs to the texture unit
                // and not to the bound texture, so it stays in force after the loop.
                gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            }
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);

        setFont(FontManager::instance()->fitFontHeight(font()));
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

        buildTextRenderers();
        updateFreqGrid();
        updateLevelGrid();

        // The mark buffers are cleared and refilled at each use, so the capacity reserved here
        // saves allocations while painting.
        levelMarkBuffer.reserve(512);
        freqMarkBuffer.reserve(256);
        bandMarkBuffer.reserve(64);
        stationMarkBuffer.reserve(1024);
        notchMarkerBuffer.reserve(16);
        // Room for the worst case: a rectangle is 4 corners of 3 floats and a triangle is 3 of
        // them, and fillTracePieces adds at most one of each per pair of neighbouring points.
        traceRects.reserve(12 * maxBins);
        traceTriangles.reserve(9 * maxBins);

        needsRepaint = true;
        wfStep = 0.9f;
        // Must be set before applyTextSize, which otherwise just stores the request and returns,
        // leaving the metrics and strip height of the chosen size unset.
        glReady = true;
        applyTextSize(largeText);
    }

    resizeGL(width(), height());
}

// Runs while the context is about to be destroyed. Texts and textures are dropped between
// makeCurrent and doneCurrent, because GL names can be deleted only with their context current. A
// second call finds gl null and returns at once, so it does no harm.
void Panorama::releaseGl()
{
    QObject::disconnect(contextGoneConnection);
    contextGoneConnection = {};
    if (!gl)
        return;
    makeCurrent();
    for (TextRole<OutlineGlyphText>* role : {&gridText, &cursorText, &vfoA.text, &vfoB.text, &eibiText,
                                             &stereoText, &rxLabelText, &txLabelText, &bandText,
                                             &broadcastBandText, &smeterScaleText, &smeterOverText})
        role->reset();
    stationText.reset();
    delete backgroundTexture;
    backgroundTexture = nullptr;
    delete zoomCursorTexture;
    zoomCursorTexture = nullptr;
    for (auto& set : wfTextureIds) {
        // glGenTextures does not hand out 0, so a zero first name means the set was not made.
        // Filling with 0 afterwards keeps stale names from being deleted twice.
        if (set[0] != 0)
            gl->glDeleteTextures(wfTexturesPerSet, set.data());
        set.fill(0);
    }
    wfLines.release(glx);
    doneCurrent();
    // Cleared last, as the deletions above still use it. From now on paintGL just clears the
    // window and applyTextSize just remembers the size, until initializeGL runs again.
    gl = nullptr;
    glReady = false;
}

void Panorama::buildTextRenderers()
{
    setFont(FontManager::instance()->fitFontHeight(font()));

    TextRole<OutlineGlyphText>* const roles[] = {&gridText,    &cursorText,        &vfoA.text,       &vfoB.text,
                                                 &eibiText,    &stereoText,        &rxLabelText,     &txLabelText,
                                                 &bandText,    &broadcastBandText, &smeterScaleText, &smeterOverText};
    // Guards the lengths, not the order: the loop pairs roles[i] with roleStyles[i].
    static_assert(std::size(roles) == std::size(roleStyles));
    for (std::size_t i = 0; i < std::size(roles); ++i) {
        const RoleStyle& s = roleStyles[i];
        TextRole<OutlineGlyphText>* role = roles[i];
        role->reset();
        role->normal = std::make_unique<OutlineGlyphText>(gl);
        role->large = std::make_unique<OutlineGlyphText>(gl);
        role->normal->buildGlyphs(roleFont(false, s.normalSize, s.bold), s.text, s.outline);
        role->large->buildGlyphs(roleFont(true, s.largeSize, s.bold), s.text, s.outline);
        // active is a plain pointer into normal or large, which own the renderers. It has to be
        // set again whenever they are replaced; applyTextSize may then point it at the large one.
        role->active = role->normal.get();
    }
    stationText.reset();
    buildStationText();
    scratchFont = roleFont(false, 10, false);
    if (gl)
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Starting values in the large size, so that the grid updates in initializeGL have metrics to
    // work with. applyTextSize then replaces font, metrics and label width by those of the size in
    // use.
    labelFont = roleFont(true, 22, false);
    labelMetrics = std::make_unique<QFontMetrics>(labelFont);
    freqLabelWidth = labelMetrics->horizontalAdvance(QStringLiteral("  000 000 000  "));
}

void Panorama::applyTextSize(bool large)
{
    // Until the renderers exist (glReady) only the request is kept; initializeGL applies it.
    largeText = large;
    if (!glReady)
        return;
    // A 4K display gets the large set even when large text was not asked for; largeText still
    // keeps what was asked.
    const bool big = large || display4K;
    if (big)
        prepareTextRenderers(true); // drawn at their first use, until then on the pool
    labelFont = font();
    labelFont.setFamily(big ? QStringLiteral("Roboto") : QStringLiteral("Tahoma"));
    labelFont.setPixelSize(big ? 22 : 12);
    labelFont.setStyleStrategy(big ? glFontStrategy : QFont::PreferQuality);
    for (TextRole<OutlineGlyphText>* role : {&gridText, &cursorText, &vfoA.text, &vfoB.text, &eibiText,
                                             &stereoText, &rxLabelText, &txLabelText, &bandText,
                                             &broadcastBandText, &smeterScaleText, &smeterOverText})
        role->active = big ? role->large.get() : role->normal.get();
    stationText.active = big ? stationText.large.get() : stationText.normal.get();

    // The order matters from here on. The metrics come from the new labelFont, the widths and the
    // strip's height come from the metrics (a text height of 15 gives a strip of 22), and the
    // grids, waterfall step and view size are updated after that.
    labelMetrics = std::make_unique<QFontMetrics>(labelFont);
    freqLabelWidth = labelMetrics->horizontalAdvance(QStringLiteral("  000 000 000  "));
    scaleBarHeight = labelMetrics->height() + 7;
    levelLabelWidth = labelMetrics->horizontalAdvance(QStringLiteral("-200__-"));

    updateLevelGrid();
    updateFreqGrid();
    updateWfStep();
    if (leastHeightKept)
        setHeightShared(heightShared); // the least heights follow the texts
    setViewSize(widthPx, heightPx);
    update();
}

// ---- Frame ---------------------------------------------------------------------------------------

void Panorama::flushWindowUpdate()
{
    // Delivers a repaint that is already posted to the top-level window now, instead of waiting
    // for the event loop. With none posted it does nothing. Painting happens inside this call, so
    // do not call it from a paint.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

// Renews textures first, then draws. Draw order and depth work together: band marks at z -25 come
// after the trace at -21 and so stay hidden behind its fill, while translucent parts need what
// shows through them drawn earlier. Check both before moving a pass or changing a z value.
void Panorama::paintGL()
{
    if (!gl) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        framePainted = true;
        glFlush();
        return;
    }
    // Picked anew in each frame, since the view can move under a mouse that stands still.
    hoverObject = pickObjectAt(mousePos);

    // A plain background is the clear colour: the strip and the waterfall cover the rest, and a
    // software rasteriser then shades no quad over the spectrum.
    if (backgroundType == 0)
        glClearColor(float(backgroundFillColor.redF()), float(backgroundFillColor.greenF()),
                     float(backgroundFillColor.blueF()), 1.0f);
    else
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The waterfall's lines are copied over every pixel of their area: only what lies above it is
    // cleared (a depth buffer, where the target has one, is cleared whole).
    const int below = waterfallLinesHeight();
    // waterfallLinesHeight gives the height of the area at the bottom that the copied lines will
    // fill; 0 means nothing will cover it and the whole window has to be cleared.
    wfAreaCleared = below == 0;
    if (wfAreaCleared) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Depth is cleared before the scissor test goes on, because the scissor limits glClear as
        // well and old depths would remain in the waterfall's area.
        glClear(GL_DEPTH_BUFFER_BIT);
        // GL counts rows from the bottom. With a height of 800 and 300 rows of waterfall this
        // clears the 500 rows from 300 up. The height is kept at 0 or more because glScissor
        // rejects negative sizes.
        glScissor(0, below, widthPx, std::max(static_cast<int>(heightPx) - below, 0));
        glEnable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        // Off again at once, or the passes below would be cut off at the waterfall.
        glDisable(GL_SCISSOR_TEST);
    }
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);

    // While transmitting with stopWfInTx set, no rows are uploaded and no new colours are taken;
    // drawWaterfall below still runs.
    if (!(stopWfInTx && txEnabled))
        updateSubWaterfall();

    framePainted = true;
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Whoever changes the image just sets the flag. The texture is swapped here, where the context
    // is sure to be current.
    if (backgroundImageChanged)
        rebuildBackgroundTexture();
    drawBackground();
    drawWaterfall();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawSpectrum();
    drawBandMarks();
    if (eiBiEnabled)
        drawEibiStations();
    const Ui_PanoramaOptions* form = page->ui;
    if (form->chbShowStationsfromMem->isChecked())
        drawMemoryStations();
    // With the filters switched off as a whole, they are still shown unless the option hides them.
    if (notchFiltersEnabled || !form->chbHideDisabledNF->isChecked())
        drawNotchFilters();
    drawVfoBOverlay();
    drawVfoAOverlay();
    drawLevelGrid();
    drawFreqStrip();
    drawFreqGrid();
    if (form->chbShowSpots->isChecked())
        drawSpots();
    if (mouseInside && cursorVisible)
        drawHoverFeedback();

    glFlush();
}

void Panorama::setFrequencyFrame()
{
    // GL applies these to a vertex from last to first: x is scaled by the zoom, shifted by zoomPos
    // and divided by half the sample rate; y turns from pixels down into 1 to -1. So x must be an
    // offset minus zoomPos. With sampleRate 1000, zoomPos 0 and zoom 2, x = 250 lands on 1, the
    // right edge. The caller pushes and pops the matrix, and sampleRate must not be 0.
    gl->glTranslatef(0.0f, 1.0f, 0.0f);
    gl->glScalef(2.0f / static_cast<float>(sampleRate), -2.0f / heightPx, 1.0f);
    gl->glTranslatef(static_cast<float>(zoomPos), 0.0f, 0.0f);
    gl->glScalef(zoomScale, 1.0f, 1.0f);
}

// ---- Geometry --------------------------------------------------------------------------------------

double Panorama::pixelXOf(double offset) const
{
    // An offset is a frequency plus ddsPos, in tenths of a hertz, so the centre of the span is at
    // frequency -ddsPos. With ddsPos = -71000000, 7.1 MHz is 71000000 tenths and has offset 0.
    // Fractions are cut off before the conversion.
    return pixelX(static_cast<qint64>(offset) - ddsPos);
}

double Panorama::spectrumBottom() const
{
    // The y, in pixels from the top, where the spectrum ends and the frequency strip begins; the
    // strip reaches from here to rulePos.
    return static_cast<double>(rulePos - scaleBarHeight);
}

int Panorama::textWidthOf(const TextRole<OutlineGlyphText>& role, const QString& text) const
{
    // Without renderers the label font's metrics stand in, and before those exist the width is 0.
    // That lets the mark geometry run without GL.
    if (role.active)
        return role.active->textWidth(text);
    return labelMetrics ? labelMetrics->horizontalAdvance(text) : 0;
}

int Panorama::lineHeightOf(const TextRole<OutlineGlyphText>& role) const
{
    if (role.active)
        return role.active->lineHeight();
    return labelMetrics ? labelMetrics->height() : 0;
}

namespace {

// dst[i] = max(src[i], src[i + shift]) for i < count. Separate arrays and blocks of a fixed length,
// so the compiler turns each block into a few vector instructions; wider ones where the processor
// has them (not in the checked builds: the clone is picked before the thread checker is set up).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void maxOfShifted(float* __restrict dst, const float* __restrict src, int shift, int count)
{
    // Reads src up to index count + shift - 1, so the caller must keep that inside the array. dst
    // and src must not overlap: __restrict promises this to the compiler.
    constexpr int block = 16;
    int i = 0;
    for (; i + block <= count; i += block) {
        const float* a = src + i;
        const float* b = src + i + shift;
        float* d = dst + i;
        for (int j = 0; j < block; ++j)
            d[j] = std::max(a[j], b[j]);
    }
    // The up to 15 values left over when count is not a multiple of the block.
    for (; i < count; ++i)
        dst[i] = std::max(src[i], src[i + shift]);
}

// 0, 2, 4, ...: the tops of the trace's fill, which the line joins.
const std::array<GLushort, Panorama::maxBins>& traceLineIndices()
{
    // Built at the first call and shared afterwards. The largest index is 2 * (maxBins - 1), which
    // has to fit into 16 bits.
    static const std::array<GLushort, Panorama::maxBins> indices = [] {
        std::array<GLushort, Panorama::maxBins> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<GLushort>(2 * i);
        return a;
    }();
    return indices;
}

// Needs from < to, as the first value is read without a check. The stretches from
// layOutTraceStretches fulfil this: while binsPerPoint is at least 1, each start lies beyond the
// one before.
float maxOf(const float* values, int from, int to)
{
    float m = values[from];
    for (int i = from + 1; i < to; ++i)
        m = std::max(m, values[i]);
    return m;
}

} // namespace

void Panorama::layOutTraceStretches(int n, double binsPerPoint)
{
    // The stretches depend on these two numbers alone, so most frames can keep the last layout and
    // return here.
    const std::array<double, 2> layout{double(n), binsPerPoint};
    if (layout == traceStretchLayout)
        return;
    traceStretchLayout = layout;
    // Point k's last bin is floor(k * binsPerPoint), computed from k rather than summed, so it cannot
    // drift past the last bin.
    int* starts = traceStarts.data();
    starts[0] = 0;
    int k = 0;
    while (starts[k] < n && k < maxBins) {
        // With 10 bins and 2.5 bins per point the starts become 0, 1, 3, 6, 8, 10, which makes
        // five points: bin 0 alone, then bins 1-2, 3-5, 6-7 and 8-9. The min stops the last
        // stretch at n, and that ends the loop.
        starts[k + 1] = std::min(n, static_cast<int>(k * binsPerPoint) + 1);
        ++k;
    }
    traceStretchCount = k;
    // The first stretch is a single bin and the last may be cut short, so neither counts here;
    // reduceTrace scans both directly. In the example above the inner lengths are 2, 3 and 2, so
    // the window is 2. A window of 0 means the shortcut cannot be used.
    int shortest = n;
    int longest = 0;
    for (int i = 1; i + 1 < k; ++i) {
        shortest = std::min(shortest, starts[i + 1] - starts[i]);
        longest = std::max(longest, starts[i + 1] - starts[i]);
    }
    // Two windows of the shortest length, one at each end, cover every inner stretch.
    traceWindow = k > 2 && longest <= 2 * shortest ? shortest : 0;
}

int Panorama::reduceTrace()
{
    const int n = std::clamp(binCount, 0, maxBins);
    if (n <= 0 || sampleRate <= 0) {
        tracePointCount = 0;
        return 0;
    }
    // Widths in GL's units, where the window is 2 wide. A point covers a whole bin or at least 1.1
    // pixels, whichever is more. With 4096 bins on 1000 pixels at zoom 1 that is about 4.5 bins a
    // point; at zoom 8 a bin is already wider than that and each bin becomes a point.
    const double bin = 2.0 / n;
    const double step = std::max(bin, 2.2 / (static_cast<double>(widthPx) * zoomScale));
    const float* rx = rxSpectrum.data();
    float* out = tracePoints.data();
    // The exact comparison is sound, as std::max returns one of its two arguments unchanged.
    if (step == bin) {
        // One point per bin.
        std::copy_n(rx, n, out);
        tracePointCount = n;
        return n;
    }
    layOutTraceStretches(n, step / bin);
    const int k = traceStretchCount;
    const int* starts = traceStarts.data();
    const int w = traceWindow;
    // No usable window, so each stretch is scanned bin by bin. The result is the same, just
    // slower.
    if (w == 0) {
        for (int i = 0; i < k; ++i)
            out[i] = maxOf(rx, starts[i], starts[i + 1]);
        tracePointCount = k;
        return k;
    }
    // Maxima of every window of w bins, by doubling widths (then one overlapping step for the rest):
    // after each pass, windowMax[i] is the maximum of bins i .. i + width - 1.
    const float* windowMax = rx;
    float* spare[2] = {traceMaxA.data(), traceMaxB.data()};
    int width = 1;
    int pass = 0;
    while (width < w) {
        // For a window of 6 the widths go 1, 2, 4, 6, the last step being a shift of 2 that
        // overlaps. The count is the number of wider windows that fit: with 10 bins, width 4 and
        // shift 2 it is 5. The two spare arrays take turns because maxOfShifted must not write
        // into its source.
        const int shift = std::min(width, w - width);
        maxOfShifted(spare[pass & 1], windowMax, shift, n - width - shift + 1);
        windowMax = spare[pass & 1];
        width += shift;
        ++pass;
    }
    // An inner stretch [a, b) is the two windows starting at a and at b - w.
    out[0] = maxOf(rx, starts[0], starts[1]);
    // The two windows may overlap, which does not change a maximum. Stretch [3, 6) with w = 2
    // takes the windows at 3 and at 4, so bins 3 to 5 are covered.
    for (int i = 1; i + 1 < k; ++i)
        out[i] = std::max(windowMax[starts[i]], windowMax[starts[i + 1] - w]);
    // With a single stretch the first point is also the last and is already done.
    if (k > 1)
        out[k - 1] = maxOf(rx, starts[k - 1], starts[k]);
    tracePointCount = k;
    return k;
}

// Writes a top and a bottom vertex for each bin in mode 1, or the tops of the reduced points
// otherwise, and returns the bin or point count. In the second case reduceTrace must have run
// before in the same frame. x is relative to zoomPos, as setFrequencyFrame expects, and y is a
// level, not a pixel.
int Panorama::fillTraceVertices()
{
    float* v = traceVertices.data();
    const double s = static_cast<double>(sampleRate);
    const double left = -static_cast<double>(zoomPos) - s / 2.0;
    const float bottom = -dbmOffset;
    if (spectrMode == 1) {
        // This mode overwrites the x values that the other one keeps between frames. The zeroed
        // layout cannot match a real one, whose point count is at least 2, so a switch back writes
        // them again.
        traceLayout = {};
        const int n = std::clamp(binCount, 0, maxBins);
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(left + j * s / n);
            v[6 * j + 0] = x;
            v[6 * j + 1] = std::max(rxSpectrum[std::size_t(j)], bottom);
            v[6 * j + 2] = -21.0f;
            v[6 * j + 3] = x;
            v[6 * j + 4] = bottom;
            v[6 * j + 5] = -21.0f;
        }
        return n;
    }
    const int k = tracePointCount;
    // Too few points for a line. traceFloor keeps its old value here, so the caller has to check
    // the count before using it.
    if (k < 2)
        return k;
    // The tops of every point but the last, in the vertex layout the bins' fill shares (a top and a
    // bottom a point); the line is drawn through them and the fill's pieces are made from them.
    // x and z change only with the point count, the span, the zoom centre or the level offset, so a
    // frame writes the y of a point's top, and finds the lowest top: the pieces cover only what lies
    // above it (a software rasteriser pays for every pixel of their edges), one quad the rest.
    const std::array<double, 4> layout{double(k), s, double(zoomPos), double(dbmOffset)};
    if (layout != traceLayout) {
        traceLayout = layout;
        // Stops one short of k, so vertices exist for k - 1 points. drawSpectrum and
        // fillTracePieces count on the same limit.
        for (int i = 0; i + 1 < k; ++i) {
            const float x = static_cast<float>(left + i * s / k);
            v[6 * i + 0] = x;
            v[6 * i + 2] = -21.0f;
        }
    }
    // Levels under the bottom edge go just below it; in blocks of a fixed length, so the choice is
    // a vector blend rather than a branch that noise at the edge keeps mispredicting.
    const float* points = tracePoints.data();
    // One level unit below the edge is a few pixels into the frequency strip, whose opaque quad is
    // drawn later and nearer and covers the line there.
    const float under = bottom - 1.0f;
    constexpr int block = 16;
    float floor = std::numeric_limits<float>::max();
    int i = 0;
    // The strict comparison leaves out the last point, as in the loop for the rest: k = 17 gives
    // one block, points 0 to 15, and nothing more.
    for (; i + block < k; i += block) {
        float y[block];
        for (int j = 0; j < block; ++j)
            y[j] = points[i + j] < bottom ? under : points[i + j];
        for (int j = 0; j < block; ++j) {
            v[6 * (i + j) + 1] = y[j];
            floor = std::min(floor, y[j]);
        }
    }
    for (; i + 1 < k; ++i) {
        v[6 * i + 1] = points[i] < bottom ? under : points[i];
        floor = std::min(floor, v[6 * i + 1]);
    }
    traceFloor = floor;
    return k;
}

// Splits the fill between neighbouring tops into a rectangle from traceFloor to the lower top and
// a triangle up to the higher one. With a floor of -120 and tops of -100 and -90, the rectangle
// ends at -100 and the triangle rises from there to -90. What lies under the floor is left to a
// quad in drawSpectrum. Call it after fillTraceVertices, with the k that it returned.
void Panorama::fillTracePieces(int k)
{
    traceRects.clear();
    traceTriangles.clear();
    const float* v = traceVertices.data();
    const float floor = traceFloor;
    for (int i = 0; i + 2 < k; ++i) {
        const float x0 = v[6 * i];
        const float y0 = v[6 * i + 1];
        const float x1 = v[6 * (i + 1)];
        const float y1 = v[6 * (i + 1) + 1];
        const float low = std::min(y0, y1);
        if (low > floor) {
            const std::size_t n = traceRects.size();
            // Counted back from the end of the last rectangle, -9 and -6 are the x of its two
            // right corners and -5 is the height of its top. Comparing floats exactly works
            // because both sides were copied from the same vertices.
            if (n >= 12 && traceRects[n - 9] == x0 && traceRects[n - 5] == low) {
                // A run of equal tops: the last rectangle reaches on.
                traceRects[n - 9] = x1;
                traceRects[n - 6] = x1;
            } else {
                traceRects.insert(traceRects.end(),
                                  {x0, floor, -21.0f, x1, floor, -21.0f, x1, low, -21.0f, x0, low, -21.0f});
            }
        }
        if (y0 != y1) {
            const float topX = y0 > y1 ? x0 : x1;
            traceTriangles.insert(traceTriangles.end(),
                                  {x0, low, -21.0f, x1, low, -21.0f, topX, std::max(y0, y1), -21.0f});
        }
    }
}

void Panorama::levelMarks(std::vector<LevelMark>& out) const
{
    out.clear();
    // A step of 0 would keep the loop below from ending, and scaleOffset is a divisor.
    if (levelGridStep == 0 || scaleOffset <= 0.0f)
        return;
    const double b = spectrumBottom();
    const double h = lineHeightOf(gridText);
    const double top = scaleOffset - dbmOffset;
    // Counting starts from a fixed level and not from the bottom of the view, so the marks keep
    // their levels while the view is shifted.
    for (int level = -220; level < 200; level += static_cast<int>(levelGridStep)) {
        if (level < -dbmOffset || level > top)
            continue;
        LevelMark m;
        m.level = level;
        // Level -dbmOffset lies at b and level top at 0. With b = 400, dbmOffset = 140 and
        // scaleOffset = 100, level -90 is 50 above the bottom and gets y = 200. drawSpectrum
        // builds the same mapping from matrices; the grid fits the trace only while both agree.
        m.y = b - (level + dbmOffset) * b / scaleOffset;
        // Leaves out labels that would run into the strip below or the dark bar over the top 10
        // pixels. With a line height of 14, y has to be above 15 and at most b - 7.
        m.labelled = m.y <= b - h / 2.0 && m.y + h / 2.0 - 12.0 > 10.0;
        out.push_back(m);
    }
}

void Panorama::freqMarks(std::vector<FreqMark>& out) const
{
    out.clear();
    const qint64 step = freqGridStep;
    if (step <= 0 || sampleRate <= 0)
        return;
    const qint64 s = sampleRate;
    // Makes the marks fall on round frequencies. With ddsPos = -71000050 and a step of 1000 the
    // remainder is -50, so the mark at offset -50 has frequency 71000000, a multiple of the step.
    const qint64 r = ddsPos % step;
    auto add = [&](qint64 offset, double x) {
        FreqMark m;
        m.x = static_cast<int>(x);
        m.frequency = offset - ddsPos;
        const qint64 hz = m.frequency / 10;
        // Fine steps show whole hertz with the locale's group separators. The coarser ones show
        // megahertz with three decimals, so 7100000 Hz reads 7.100, except for the step of 25000,
        // which needs more digits and goes through formatFreq.
        if (step < 10000)
            m.label = QStringLiteral("%L1").arg(hz);
        else if (step == 25000)
            m.label = formatFreq(static_cast<double>(hz), false, true).chopped(2);
        else
            m.label = QString::number(static_cast<double>(hz) / 1e6, 'f', 3);
        m.labelX = m.x - (textWidthOf(gridText, m.label) / 2 - 1);
        out.push_back(m);
    };
    // Walks outwards from the middle, one step to the right and one to the left per round. The
    // loop ends once both sides are past the span or past the window's edges.
    for (qint64 k = 0;; ++k) {
        const qint64 right = r + k * step;
        const qint64 left = r - k * step;
        if (right >= 1.2 * s && left <= -s / 2)
            break;
        const double xr = std::floor(pixelXOf(static_cast<double>(right)));
        const double xl = std::floor(pixelXOf(static_cast<double>(left)));
        if (xr >= widthPx && xl < 0)
            break;
        // When the zoomed view lies to one side of the middle, the first rounds miss it on the
        // same side. They are skipped, not taken as the end, because one of the two is still
        // moving towards the window.
        if ((xr < 0 && xl < 0) || (xr >= widthPx && xl >= widthPx))
            continue;
        if (xr < widthPx)
            add(right, xr);
        // In round 0 left and right are the same mark, which has been added above.
        if (k > 0 && xl > 0)
            add(left, xl);
    }
}

bool Panorama::bandInSpan(qint64 lowHz, qint64 highHz) const
{
    // The band is in hertz, the span in tenths. With ddsPos = -71000000 and sampleRate = 2000000
    // the span is 7000000 to 7200000 Hz. A band that reaches in from outside or just touches an
    // end counts as inside.
    return !(highHz < (-ddsPos - sampleRate / 2) / 10 || lowHz > (sampleRate / 2 - ddsPos) / 10);
}

int Panorama::bandLabelX(qint64 lowHz, qint64 highHz, int textWidth) const
{
    // The label starts 3 pixels into the band but not over the level scale, and its end must not
    // pass the band's right edge, which wins over the other two. A left edge at 7, a scale 50
    // wide, a right edge at 90 and a text of 60 give min(max(10, 53), 30) = 30.
    const double pL = 3.0 + pixelXOf(static_cast<double>(lowHz * 10 + ddsPos));
    const double pH = pixelXOf(static_cast<double>(highHz * 10 + ddsPos));
    return static_cast<int>(std::min(std::max(pL, levelLabelWidth + 3.0), pH - textWidth));
}

void Panorama::bandMarks(std::vector<BandMark>& out) const
{
    out.clear();
    const Ui_PanoramaOptions* form = page->ui;
    auto add = [&](qint64 low, qint64 high, const QString& name, bool broadcast, int index) {
        if (!bandInSpan(low, high))
            return;
        BandMark m;
        // The edges are frequency offsets from zoomPos for the zoomed frame, while labelX is in
        // pixels. drawBandMarks switches frames between the two.
        m.xLow = static_cast<double>(low * 10 + ddsPos - zoomPos);
        m.xHigh = static_cast<double>(high * 10 + ddsPos - zoomPos);
        // Broadcast names are measured with bandText as well, which fits because both roles have
        // the same sizes and weight in roleStyles.
        m.labelX = bandLabelX(low, high, textWidthOf(bandText, name));
        m.broadcast = broadcast;
        // An index and not the name: it points into bandList or broadcastBands depending on the
        // broadcast flag, and holds only as long as that list is unchanged.
        m.index = index;
        out.push_back(m);
    };
    if (form->chbRenderBands->isChecked()) {
        for (int i = 0; i < bandList.size(); ++i) {
            const auto& b = bandList[i];
            add(static_cast<qint64>(b.lower), static_cast<qint64>(b.upper), b.name, false, i);
        }
    }
    if (form->chbRenderBroadcastBands->isChecked()) {
        for (int i = 0; i < broadcastBands.size(); ++i) {
            const BroadcastBand& b = broadcastBands[i];
            add(b.low, b.high, b.name, true, i);
        }
    }
}

bool Panorama::stationHoverAllowed() const
{
    return activeObject == 3 || activeObject == 12 || (activeObject == 0 && mouseInside);
}

void Panorama::stationMarks(const QList<Station>& stations, std::vector<StationMark>& out) const
{
    out.clear();
    const bool allowed = stationHoverAllowed() && cursorVisible;
    // The ends of the span in hertz, the unit of a station's frequency.
    const double low = (-ddsPos - sampleRate / 2) * 0.1;
    const double high = (sampleRate / 2 - ddsPos) * 0.1;
    for (int i = 0; i < stations.size(); ++i) {
        const double f = stations[i].frequency;
        if (low > f || high < f)
            continue;
        StationMark m;
        m.x = pixelXOf(std::trunc(f * 10.0 + static_cast<double>(ddsPos)));
        // Both ends are exclusive: with the mouse at 100, a mark has to lie between 97 and 103.
        m.hovered = allowed && mousePos.x() - 3 < m.x && m.x < mousePos.x() + 3;
        m.index = i;
        out.push_back(m);
    }
}

void Panorama::updateStationHover(bool memory)
{
    // Cleared first, so that the values vanish when the mouse leaves a station. If several marks
    // are within reach, the last in the list stays.
    if (memory) {
        hoverMemoryFreq = 0.0;
        hoverMemoryName.clear();
    } else {
        hoverBroadcastFreq = 0.0;
    }
    const QList<Station>& list = memory ? memoryStations : eibiStations;
    // Both station lists share this buffer. drawStations has to use it before the other list is
    // laid out.
    stationMarks(list, stationMarkBuffer);
    for (const StationMark& m : stationMarkBuffer) {
        if (!m.hovered)
            continue;
        if (memory) {
            hoverMemoryFreq = list[m.index].frequency;
            hoverMemoryName = list[m.index].name;
        } else {
            hoverBroadcastFreq = list[m.index].frequency;
        }
    }
}

int Panorama::waterfallQuads(int wfRow, std::array<WfQuad, 3>& out)
{
    const int half = wfRingRows / 2;
    // The double remainder also brings negative rows into range: -1 becomes 1023.
    const int a = ((wfRow % wfRingRows) + wfRingRows) % wfRingRows;
    if (a == 0) {
        // At a set's first row the ring falls into two whole textures. Handled apart, as the
        // general case would give a quad of no height.
        out[0] = {1, 0.0f, 512.0f, 1.0f, 0.0f};
        out[1] = {0, 512.0f, 1024.0f, 1.0f, 0.0f};
        return 2;
    }
    if (a == half) {
        out[0] = {0, 0.0f, 512.0f, 1.0f, 0.0f};
        out[1] = {1, 512.0f, 1024.0f, 1.0f, 0.0f};
        return 2;
    }
    const int first = a < half ? 0 : 1;
    const int r = a < half ? a : a - half;
    const float t = static_cast<float>(r) / half;
    // Going down, the rows run backwards from wfRow through the ring. For row 100: set 0 from t =
    // 0.195 to 0 over rows 0 to 100, then all of set 1 to 612, then the rest of set 0, from t = 1
    // back to 0.195, to 1024. The pieces join without gaps.
    out[0] = {first, 0.0f, static_cast<float>(r), t, 0.0f};
    out[1] = {1 - first, static_cast<float>(r), static_cast<float>(r + half), 1.0f, 0.0f};
    out[2] = {first, static_cast<float>(r + half), 1024.0f, 1.0f, t};
    return 3;
}

std::pair<float, float> Panorama::waterfallLevels() const
{
    if (wfLevelMode == 1 && !txEnabled) {
        // The lower level follows the noise floor. The upper one stays at least 15 above the
        // bottom estimate plus its margin, so a quiet band does not squeeze the colours: with zero
        // offsets, a top of -120 and a bottom of -130 it is max(-113, -108) = -108.
        const float lo = wfOffsetBottom + noiseFloor - 2.0f;
        const float hi = std::max(wfOffsetTop + wfTopLevel + 7.0f, wfOffsetBottom + wfBottomLevel + 7.0f + 15.0f);
        return {lo, hi};
    }
    // In manual mode and while transmitting, the colours span the same levels as the spectrum's
    // scale.
    return {-dbmOffset, scaleOffset - dbmOffset};
}

Panorama::PicturePlacement Panorama::picturePlacement() const
{
    PicturePlacement p;
    const double w = backgroundImage.width();
    const double h = backgroundImage.height();
    const double ww = widthPx;
    const double wh = heightPx;
    if (w <= 0.0 || h <= 0.0)
        return p;
    // Fills the window and keeps the proportions; what is too much hangs over equally on both
    // sides. A 400 x 300 picture in an 800 x 400 window gets scale 2, a height of 600 and shiftY =
    // -100. The shifts are therefore zero or negative.
    if (h / w >= wh / ww) {
        p.scale = ww / w;
        p.shiftY = (wh - h * p.scale) / 2.0;
        p.quadWidth = static_cast<int>(ww);
        p.quadHeight = static_cast<int>(wh - 2.0 * p.shiftY);
    } else {
        p.scale = wh / h;
        p.shiftX = (ww - w * p.scale) / 2.0;
        p.quadWidth = static_cast<int>(ww - 2.0 * p.shiftX);
        p.quadHeight = static_cast<int>(wh);
    }
    return p;
}

void Panorama::notchMarkerXs(std::vector<int>& out) const
{
    out.clear();
    for (const NotchFilterItem& n : notchFilters) {
        if (n.selected)
            out.push_back(static_cast<int>(pixelXOf(static_cast<double>(n.frequency + ddsPos))) + 10);
    }
}

// ---- Background, waterfall, notches -----------------------------------------------------------------

void Panorama::rebuildBackgroundTexture()
{
    // Needs the current context. A null image leaves a null texture, and drawBackground then skips
    // the picture.
    delete backgroundTexture;
    backgroundTexture = makeTexture(backgroundImage);
    backgroundImageChanged = false;
}

void Panorama::drawBackground()
{
    if (backgroundType == 0)
        return; // the clear colour (paintGL)
    // The gradient ends where the strip begins, so its lower colour is reached at the spectrum's
    // bottom edge.
    const int b = static_cast<int>(rulePos - scaleBarHeight);
    gl->glPushMatrix();
    gl->glTranslatef(0.0f, 1.0f, 0.0f);
    gl->glScalef(1.0f, -2.0f / heightPx, 1.0f);
    if (backgroundType == 1) {
        // Here x is in GL's units and y in pixels. The corners go bottom left, top left, top
        // right, bottom right, and the colours must keep that order.
        const GLint quad[] = {-1, b, -1, 0, 1, 0, 1, b};
        const QColor& top = backgroundGradientTop;
        const QColor& bottom = backgroundGradientBottom;
        const GLfloat colors[] = {
            float(bottom.redF()), float(bottom.greenF()), float(bottom.blueF()), 1.0f,
            float(top.redF()),    float(top.greenF()),    float(top.blueF()),    1.0f,
            float(top.redF()),    float(top.greenF()),    float(top.blueF()),    1.0f,
            float(bottom.redF()), float(bottom.greenF()), float(bottom.blueF()), 1.0f,
        };
        gl->glTranslatef(0.0f, 0.0f, -40.0f);
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        gl->glEnableClientState(GL_COLOR_ARRAY);
        gl->glVertexPointer(2, GL_INT, 0, quad);
        gl->glColorPointer(4, GL_FLOAT, 0, colors);
        gl->glDrawArrays(GL_QUADS, 0, 4);
        gl->glDisableClientState(GL_COLOR_ARRAY);
        gl->glDisableClientState(GL_VERTEX_ARRAY);
        gl->glPopMatrix();
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    gl->glPopMatrix();
    pushPixelFrame();
    const PicturePlacement p = picturePlacement();
    if (backgroundTexture && p.quadWidth > 0) {
        glEnable(GL_TEXTURE_2D);
        backgroundTexture->bind();
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl->glTranslated(p.shiftX, p.shiftY, 0.0);
        gl->glBegin(GL_QUADS);
        // makeTexture mirrored the image, so t = 1 is its top row.
        gl->glTexCoord2f(0.0f, 1.0f);
        gl->glVertex3i(0, 0, -50);
        gl->glTexCoord2f(0.0f, 0.0f);
        gl->glVertex3i(0, p.quadHeight, -50);
        gl->glTexCoord2f(1.0f, 0.0f);
        gl->glVertex3i(p.quadWidth, p.quadHeight, -50);
        gl->glTexCoord2f(1.0f, 1.0f);
        gl->glVertex3i(p.quadWidth, 0, -50);
        gl->glEnd();
        backgroundTexture->release();
        glDisable(GL_TEXTURE_2D);
    }
    gl->glPopMatrix();

    // Darkening: brightness 1 leaves the picture as it is, 0 hides it.
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f - backgroundBrightness);
    gl->glBegin(GL_QUADS);
    // One step nearer than the picture at -50 and behind everything else drawn here, so that it
    // darkens the picture alone.
    gl->glVertex3f(-1.0f, -1.0f, -49.0f);
    gl->glVertex3f(-1.0f, 1.0f, -49.0f);
    gl->glVertex3f(1.0f, 1.0f, -49.0f);
    gl->glVertex3f(1.0f, -1.0f, -49.0f);
    gl->glEnd();
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::drawNotchFilters()
{
    const float top = 9.0f;
    const float bottom = static_cast<float>(rulePos - scaleBarHeight + 1);
    gl->glPushMatrix();
    setFrequencyFrame();
    // Each layer of all notches in one batch: bands, edges, the black centre lines, the centre
    // lines; each layer lies nearer than the one before.
    const auto eachNotch = [this](auto&& draw) {
        for (const NotchFilterItem& n : notchFilters) {
            if (n.enabled)
                draw(n, static_cast<float>(n.frequency + ddsPos - zoomPos), static_cast<float>(n.width / 2));
        }
    };
    gl->glLineWidth(1.0f);
    gl->glBegin(GL_QUADS);
    eachNotch([&](const NotchFilterItem& n, float x, float half) {
        setColor(gl, n.color, 0.15);
        gl->glVertex3f(x + half, top, -15.35f);
        gl->glVertex3f(x + half, bottom, -15.35f);
        gl->glVertex3f(x - half, bottom, -15.35f);
        gl->glVertex3f(x - half, top, -15.35f);
    });
    gl->glEnd();
    gl->glBegin(GL_LINES);
    eachNotch([&](const NotchFilterItem& n, float x, float half) {
        setColor(gl, n.edgeColor, n.edgeColor.alphaF());
        gl->glVertex3f(x + half, top, -15.34f);
        gl->glVertex3f(x + half, bottom, -15.34f);
        gl->glVertex3f(x - half, bottom, -15.34f);
        gl->glVertex3f(x - half, top, -15.34f);
    });
    gl->glEnd();
    // Line width cannot change between glBegin and glEnd, so the black lines and the coloured ones
    // are separate batches. 4 pixels of black under 2 of colour leave a dark edge of 1 on each
    // side.
    gl->glLineWidth(4.0f);
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glBegin(GL_LINES);
    eachNotch([&](const NotchFilterItem&, float x, float) {
        gl->glVertex3f(x, top, -15.21f);
        gl->glVertex3f(x, bottom, -15.21f);
    });
    gl->glEnd();
    gl->glLineWidth(2.0f);
    gl->glBegin(GL_LINES);
    eachNotch([&](const NotchFilterItem& n, float x, float) {
        setColor(gl, n.color, n.color.alphaF());
        gl->glVertex3f(x, top, -15.2f);
        gl->glVertex3f(x, bottom, -15.2f);
    });
    gl->glEnd();
    gl->glLineWidth(1.0f);
    gl->glPopMatrix();

    notchMarkerXs(notchMarkerBuffer);
    if (!notchMarkerBuffer.empty() && !notchFilters.empty()) {
        pushPixelFrame();
        gl->glPointSize(8.0f);
        // One colour for all the markers, that of the first notch.
        const QColor& c = notchFilters.front().color;
        setColor(gl, c, c.alphaF());
        gl->glBegin(GL_POINTS);
        for (int x : notchMarkerBuffer)
            gl->glVertex3i(x, 20, -2);
        gl->glEnd();
        gl->glPopMatrix();
    }
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- Waterfall rows ----------------------------------------------------------------------------------

void Panorama::uploadWaterfallRow(int row, const std::uint8_t* rgb, int textures)
{
    const auto& set = wfTextureIds[row < wfTextureSize ? 0 : 1];
    const int line = row % wfTextureSize;
    for (int j = 0; j < textures; ++j) {
        gl->glBindTexture(GL_TEXTURE_2D, set[std::size_t(j)]);
        // The row holds the textures' pixels one after another, 3 bytes each; texture 2 of 512
        // pixels starts at byte 3072. rgb must have room for as many blocks as are asked for.
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, line, wfTextureSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                            rgb + std::size_t(j) * wfTextureSize * 3);
    }
}

void Panorama::takeWaterfallColors(std::uint8_t* out, int pixels)
{
    // The caller holds dbmToRgb's lock, as updateSubWaterfall does, while the colours are fetched
    // and copied.
    const QRgb* colors = dbmToRgb->takeColors(pixels);
#pragma GCC ivdep
    for (int i = 0; i < pixels; ++i) {
        const QRgb c = colors[i];
        // A QRgb is 0xAARRGGBB and the cast keeps the lowest byte, so 0xFF204060 becomes 20, 40,
        // 60 in hex. Alpha is dropped.
        out[3 * i + 0] = static_cast<std::uint8_t>(c >> 16);
        out[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(c);
    }
}

// Uploads what is ready, then takes the colours of the row being built. Those colours go into
// wfRowRgb after the upload, so they reach a texture in a later call. While wfSuspended is set,
// neither step happens and the queue stays as it is.
void Panorama::updateSubWaterfall()
{
    if (wfSuspended)
        return;
    const int textures = waterfallTextures();
    if (gl && textures > 0) {
        glEnable(GL_TEXTURE_2D);
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // The rows completed since the last frame, then the row being built.
        for (int i = 0; i < wfPendingCount; ++i)
            uploadWaterfallRow(wfPendingRows[std::size_t(i)], wfPendingRgb.data() + std::size_t(i) * wfRowRgb.size(),
                               textures);
        uploadWaterfallRow(wfRow, wfRowRgb.data(), textures);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    // Emptied even when nothing could be uploaded, so that rows do not pile up without GL.
    wfPendingCount = 0;

    // Mode, colour, levels and the taking of the colours stay under one lock, so nobody else who
    // takes it can change the settings halfway.
    dbmToRgb->lock();
    dbmToRgb->setRenderMode(wfRenderMode);
    dbmToRgb->setMonochromeColor(wfMonohromeColor);
    // While the count runs, the levels set earlier stay in force; it drops by one with each call,
    // and after that they follow waterfallLevels again.
    if (wfLevelHoldFrames > 0) {
        --wfLevelHoldFrames;
    } else {
        const auto [lo, hi] = waterfallLevels();
        dbmToRgb->setLevels(lo + 6.0f, hi);
    }
    takeWaterfallColors(wfRowRgb.data(), std::max(textures, 0) * wfTextureSize);
    dbmToRgb->unlock();
}

void Panorama::updateTextures()
{
    QTimer::singleShot(3000, Qt::CoarseTimer, this, &Panorama::updateTexturesTimeout);
}

void Panorama::updateTexturesTimeout()
{
}

// ---- Trace, grids, strip -------------------------------------------------------------------------------

void Panorama::drawSpectrum()
{
    // Writes the limited zoom back to the member, because setFrequencyFrame and reduceTrace read
    // it from there.
    zoomScale = std::clamp(zoomScale, 1.0f, 32.0f);
    if (sampleRate <= 0 || scaleOffset <= 0.0f)
        return;
    const float b = static_cast<float>(spectrumBottom());
    gl->glPushMatrix();
    setFrequencyFrame();
    // Turns levels into pixels, applied to a vertex from last to first: add dbmOffset, scale,
    // shift down to b. With the numbers used in levelMarks, -90 becomes 50, then -200, then 200.
    gl->glTranslatef(0.0f, b, 0.0f);
    gl->glScalef(1.0f, -b / scaleOffset, 1.0f);
    gl->glTranslatef(0.0f, dbmOffset, 0.0f);

    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(3, GL_FLOAT, 0, traceVertices.data());
    if (spectrMode == 1) {
        const int n = fillTraceVertices();
        const float* v = traceVertices.data();
        // Even vertices are tops and odd ones bottoms, so smooth shading runs from one colour to
        // the other down each bar.
        gl->glBegin(GL_QUAD_STRIP);
        for (int i = 0; i < 2 * n; ++i) {
            const QColor& c = (i % 2 == 0) ? spectrColorTop : spectrColorBottom;
            setColor(gl, c, c.alphaF());
            gl->glVertex3fv(v + 3 * i);
        }
        gl->glEnd();
    } else {
        // The order is fixed: reduceTrace fills the points, fillTraceVertices makes tops and the
        // floor from them, and fillTracePieces cuts the fill from those.
        reduceTrace();
        const int k = fillTraceVertices();
        if (k >= 2) {
            // Over a plain background the fill is that background seen through it, so it is drawn
            // opaque in the colour blending would give: a software rasteriser then writes its
            // pixels without reading them. Colours of full alpha look the same unblended.
            const bool opaqueFill = backgroundType == 0;
            if (opaqueFill) {
                glDisable(GL_BLEND);
                setColor(gl, blendedOver(spectrFillColor, backgroundFillColor), 1.0);
            } else {
                setColor(gl, spectrFillColor, spectrFillColor.alphaF());
            }
            const float under = -dbmOffset - 1.0f;
            // One quad covers the full width below the lowest top. If some top is under the
            // visible range, the floor equals this lower edge and there is nothing to cover.
            if (traceFloor > under) {
                const float x0 = traceVertices[0];
                const float x1 = traceVertices[std::size_t(6 * (k - 2))];
                gl->glBegin(GL_QUADS);
                gl->glVertex3f(x0, under, -21.0f);
                gl->glVertex3f(x1, under, -21.0f);
                gl->glVertex3f(x1, traceFloor, -21.0f);
                gl->glVertex3f(x0, traceFloor, -21.0f);
                gl->glEnd();
            }
            fillTracePieces(k);
            // Set after fillTracePieces has filled the vectors, since growing could move their
            // data. The pointer goes back to traceVertices for the line below.
            gl->glVertexPointer(3, GL_FLOAT, 0, traceRects.data());
            gl->glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(traceRects.size() / 3));
            gl->glVertexPointer(3, GL_FLOAT, 0, traceTriangles.data());
            gl->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(traceTriangles.size() / 3));
            gl->glVertexPointer(3, GL_FLOAT, 0, traceVertices.data());

            // The line through the fill's tops, over the fill.
            glDisable(GL_BLEND);
            gl->glLineWidth(1.0f);
            setColor(gl, spectrLineColor, 1.0);
            gl->glPushMatrix();
            gl->glTranslatef(0.0f, 0.0f, 8.0f);
            // k - 1 tops, with indices 0 to 2k - 4: for k = 5 these are 0, 2, 4 and 6. The shift
            // of 8 above brings the line to z -13, in front of the notches as well, which are
            // drawn later at about -15.
            gl->glDrawRangeElements(GL_LINE_STRIP, 0, GLuint(2 * k - 4), k - 1, GL_UNSIGNED_SHORT,
                                    traceLineIndices().data());
            gl->glPopMatrix();
            // Both ways of drawing the fill arrive here with blending off, and later passes need
            // it for their translucent parts.
            glEnable(GL_BLEND);
        }
    }
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Draws lines, then the panel behind the labels, then the labels one step nearer.
void Panorama::drawLevelGrid()
{
    const double b = spectrumBottom();
    levelMarks(levelMarkBuffer);
    pushPixelFrame();
    gl->glLineWidth(1.0f);
    // Ticks and lines of all levels in one batch: none of them cross.
    gl->glBegin(GL_LINES);
    for (const LevelMark& m : levelMarkBuffer) {
        const float y = static_cast<float>(m.y);
        setColor(gl, gridColor, 1.0);
        gl->glVertex3f(levelLabelWidth - 10.0f, y, -5.0f);
        gl->glVertex3f(levelLabelWidth - 3.0f, y, -5.0f);
        setColor(gl, gridColor, gridColor.alphaF());
        gl->glVertex3f(static_cast<float>(levelLabelWidth), y, -5.0f);
        gl->glVertex3f(static_cast<float>(widthPx), y, -5.0f);
    }
    gl->glEnd();
    // The panel has the same z as the ticks. GL's default depth function rejects equal depth, so
    // the ticks drawn before stay visible on it. It also writes its depth, which later hides the
    // frequency lines at -11 beneath the scale.
    gl->glColor4f(1.0f, 1.0f, 1.0f, levelScaleAlpha);
    gl->glBegin(GL_QUADS);
    gl->glVertex3f(0.0f, 10.0f, -5.0f);
    gl->glVertex3f(0.0f, static_cast<float>(b), -5.0f);
    gl->glVertex3f(static_cast<float>(levelLabelWidth), static_cast<float>(b), -5.0f);
    gl->glVertex3f(static_cast<float>(levelLabelWidth), 10.0f, -5.0f);
    gl->glEnd();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (gridText.active) {
        const int h = gridText.active->lineHeight();
        for (const LevelMark& m : levelMarkBuffer) {
            if (!m.labelled)
                continue;
            const QString text = QString::number(m.level);
            // Right-aligned: the text ends 12 pixels before the scale's edge and the tick starts
            // at 10, which leaves a gap of 2.
            gridText.active->queueText(levelLabelWidth - gridText.active->textWidth(text) - 12,
                                       static_cast<int>(m.y + h / 2.0), -4, text, false);
        }
        gridText.active->drawQueued();
        if (mode == Modulation::WFM && stereoText.active) {
            gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            stereoText.active->renderText(levelLabelWidth + 10, 2 * h, -3,
                                          wfmStereo ? QStringLiteral("Stereo") : QStringLiteral("Mono"), false);
        }
    }
    glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
}

void Panorama::drawFreqStrip()
{
    const StyleSheetControl* style = StyleSheetControl::instance();
    // Read in each frame, so a change of style shows at the next repaint.
    stripColorTop = style->firstColor();
    stripColorBottom = style->secondColor();
    const float b = static_cast<float>(spectrumBottom());
    const float rule = static_cast<float>(rulePos);
    const float w = static_cast<float>(widthPx);
    pushPixelFrame();
    glDisable(GL_BLEND); // opaque
    gl->glBegin(GL_QUADS);
    setColor(gl, stripColorTop, 1.0);
    gl->glVertex3f(0.0f, b, -4.0f);
    gl->glVertex3f(w, b, -4.0f);
    setColor(gl, stripColorBottom, 1.0);
    gl->glVertex3f(w, rule, -4.0f);
    gl->glVertex3f(0.0f, rule, -4.0f);
    gl->glEnd();
    glEnable(GL_BLEND);
    gl->glBegin(GL_QUADS);
    // The dark bar along the top 10 pixels. Frequency lines and the level panel begin just below
    // it.
    gl->glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
    gl->glVertex3f(0.0f, 0.0f, -4.0f);
    gl->glVertex3f(w, 0.0f, -4.0f);
    gl->glVertex3f(w, 10.0f, -4.0f);
    gl->glVertex3f(0.0f, 10.0f, -4.0f);
    gl->glEnd();

    const float zx = static_cast<float>(pixelXOf(static_cast<double>(zoomPos)));
    // Keeps the marker about as wide as it is high: a strip of 24 gives half = 11, so 22 wide and
    // 21 high between the margins.
    const float half = scaleBarHeight / 2.0f - 1.0f;
    if (zoomCursorTexture) {
        glEnable(GL_TEXTURE_2D);
        zoomCursorTexture->bind();
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl->glBegin(GL_QUADS);
        gl->glTexCoord2f(0.0f, 1.0f);
        gl->glVertex3f(zx - half, b + 1.0f, -3.0f);
        gl->glTexCoord2f(1.0f, 1.0f);
        gl->glVertex3f(zx + half, b + 1.0f, -3.0f);
        gl->glTexCoord2f(1.0f, 0.0f);
        gl->glVertex3f(zx + half, rule - 2.0f, -3.0f);
        gl->glTexCoord2f(0.0f, 0.0f);
        gl->glVertex3f(zx - half, rule - 2.0f, -3.0f);
        gl->glEnd();
        zoomCursorTexture->release();
        glDisable(GL_TEXTURE_2D);
    }
    if ((activeObject == 13 || activeObject == 1) && (dragMode == 127 || dragMode == 86)) {
        gl->glLineWidth(1.0f);
        gl->glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
        gl->glBegin(GL_LINES);
        // Two pieces, above and below the strip, so the guide line does not cross the frequency
        // labels.
        gl->glVertex3f(zx, 11.0f, -3.0f);
        gl->glVertex3f(zx, b, -3.0f);
        gl->glVertex3f(zx, rule, -3.0f);
        gl->glVertex3f(zx, static_cast<float>(heightPx), -3.0f);
        gl->glEnd();
    }
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::drawFreqGrid()
{
    const float b = static_cast<float>(spectrumBottom());
    freqMarks(freqMarkBuffer);
    pushPixelFrame();
    gl->glLineWidth(1.0f);
    gl->glPointSize(4.0f);
    // The labels sit in the strip, one line height and 5 pixels below its upper edge, under the
    // points.
    const int labelY = lineHeightOf(gridText) + static_cast<int>(b) + 5;
    // Lines, points and labels each in one batch: a mark's line, point and label do not reach
    // another mark's.
    setColor(gl, gridColor, gridColor.alphaF());
    // Drawn after the level scale but farther away, so the lines do not show through its panel.
    gl->glBegin(GL_LINES);
    for (const FreqMark& m : freqMarkBuffer) {
        gl->glVertex3f(static_cast<float>(m.x), 10.0f, -11.0f);
        gl->glVertex3f(static_cast<float>(m.x), b, -11.0f);
    }
    gl->glEnd();
    setColor(gl, gridColor, 1.0);
    // The points lie 4 pixels inside the strip and need a z in front of its -4.
    gl->glBegin(GL_POINTS);
    for (const FreqMark& m : freqMarkBuffer)
        gl->glVertex3f(static_cast<float>(m.x), b + 4.0f, -2.0f);
    gl->glEnd();
    if (gridText.active) {
        gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        for (const FreqMark& m : freqMarkBuffer)
            gridText.active->queueText(m.labelX, labelY, -2, m.label, true);
        gridText.active->drawQueued();
        glDisable(GL_TEXTURE_2D);
    }
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- Bands and stations ----------------------------------------------------------------------------

void Panorama::drawBandMarks()
{
    bandMarks(bandMarkBuffer);
    if (bandMarkBuffer.empty() || sampleRate <= 0)
        return;
    const int lh = lineHeightOf(bandText);
    // The matrix below changes x alone, so pixels are turned into GL's y by hand: 11 pixels in a
    // window 800 high give 1 - 22 / 800 = 0.9725.
    const float yTop = 1.0f - 2.0f * 11.0f / heightPx;
    const float yBottom = 1.0f - 2.0f * (lh + 11.0f) / heightPx;
    for (const BandMark& m : bandMarkBuffer) {
        gl->glPushMatrix();
        gl->glScalef(2.0f / static_cast<float>(sampleRate), 1.0f, 1.0f);
        gl->glTranslatef(static_cast<float>(zoomPos), 0.0f, 0.0f);
        gl->glScalef(zoomScale, 1.0f, 1.0f);
        gl->glLineWidth(1.0f);
        if (m.broadcast)
            gl->glColor4f(0.0f, 0.89f, 0.04f, 0.7f);
        else
            gl->glColor4f(0.0f, 0.85f, 1.0f, 0.67f);
        const float xl = static_cast<float>(m.xLow);
        const float xh = static_cast<float>(m.xHigh);
        gl->glBegin(GL_LINES);
        // Three segments form a bracket that is open at the bottom: left side, top, right side.
        gl->glVertex3f(xl, yTop, -25.0f);
        gl->glVertex3f(xl, yBottom, -25.0f);
        gl->glVertex3f(xl, yTop, -25.0f);
        gl->glVertex3f(xh, yTop, -25.0f);
        gl->glVertex3f(xh, yTop, -25.0f);
        gl->glVertex3f(xh, yBottom, -25.0f);
        gl->glEnd();
        gl->glPopMatrix();

        OutlineGlyphText* text = m.broadcast ? broadcastBandText.active : bandText.active;
        if (text) {
            pushPixelFrame();
            gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            // The flag chooses the list that the index belongs to, as set in bandMarks.
            const QString& name = m.broadcast ? broadcastBands[m.index].name : bandList[m.index].name;
            text->renderText(m.labelX, lh + 11, -26, name, false);
            glDisable(GL_TEXTURE_2D);
            gl->glPopMatrix();
        }
    }
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Panorama::drawEibiStations()
{
    drawStations(false);
}

void Panorama::drawMemoryStations()
{
    drawStations(true);
}

// Also renews the hover frequency and name through updateStationHover, even if no station is in
// the span. The hover values of a list that is not drawn are therefore not renewed here.
void Panorama::drawStations(bool memory)
{
    updateStationHover(memory);
    if (stationMarkBuffer.empty())
        return;
    const QList<Station>& list = memory ? memoryStations : eibiStations;
    pushPixelFrame();
    gl->glPointSize(7.0f);
    const int lh = lineHeightOf(eibiText);
    // Station names are measured with the font of the set in use, the second one being the large,
    // so that they are centred properly.
    const QFontMetrics stationMetrics(stationText.active == stationText.large.get() ? stationFonts[1]
                                                                                    : stationFonts[0]);
    for (const StationMark& m : stationMarkBuffer) {
        if (memory) {
            if (m.hovered)
                gl->glColor4f(1.0f, 0.92f, 0.23f, 1.0f);
            else
                gl->glColor4f(0.27f, 0.87f, 0.41f, 1.0f);
        } else {
            if (m.hovered)
                gl->glColor4f(1.0f, 0.65f, 0.44f, 1.0f);
            else
                gl->glColor4f(0.28f, 0.53f, 0.92f, 1.0f);
        }
        gl->glBegin(GL_POINTS);
        // Memory stations sit lower than broadcast ones. With points of 7 pixels, the two rows
        // stay apart even at the same frequency.
        gl->glVertex3f(static_cast<float>(m.x), memory ? 18.0f : 5.0f, -1.5f);
        gl->glEnd();
        // Names are drawn just for stations under the mouse; the others end with their point.
        if (!m.hovered) {
            gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            continue;
        }
        const QString& name = list[m.index].name;
        if (memory) {
            if (stationText.active) {
                const int w = stationMetrics.horizontalAdvance(name);
                const int h = stationMetrics.height();
                // Centred over the mark. With an active object the name moves back to -18.9,
                // behind the notches and the trace's line but still in front of the fill at -21.
                stationText.active->renderText(std::trunc(static_cast<float>(m.x - w / 2)),
                                               static_cast<float>(h + 25), activeObject != 0 ? -18.9f : -2.0f,
                                               name);
            }
            glDisable(GL_TEXTURE_2D);
            gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            if (eibiText.active) {
                const int w = eibiText.active->textWidth(name);
                eibiText.active->renderText(static_cast<int>(m.x - w / 2), 2 * lh + 20, activeObject != 0 ? -18 : -2,
                                            name, false);
            }
        }
    }
    glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
