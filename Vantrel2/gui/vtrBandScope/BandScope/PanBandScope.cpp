// The band scope's construction and its OpenGL life: the GL objects, the text renderers and the
// size modes that pick among them.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include "CheckedConnect.h"
#include "Clock.h"
#include "ColorRampEdit.h"
#include "DbmToRgb.h"
#include "FontManager.h"
#include "OutlineGlyphText.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "vtrOptions.h"

#include <spdlog/spdlog.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_5>
#include <QOpenGLTexture>
#include <QPixmap>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstring>

using vtr::toInt64;

namespace {

// Edges are whole hertz, whereas the widget's spans and offsets are tenths of a hertz: the edge
// 7200000 corresponds to 72000000 on the display's scale. Anything that compares the two has to
// multiply by ten first.
const BroadcastBand broadcastList[] = {
    {2300000, 2495000, QStringLiteral("120M")},   {3200000, 3400000, QStringLiteral("90M")},
    {3900000, 4000000, QStringLiteral("75M")},    {4750000, 5060000, QStringLiteral("60M")},
    {5900000, 6200000, QStringLiteral("49M")},    {7200000, 7600000, QStringLiteral("41M")},
    {9400000, 9900000, QStringLiteral("31M")},    {11600000, 12200000, QStringLiteral("25M")},
    {13570000, 13870000, QStringLiteral("22M")},  {15100000, 15800000, QStringLiteral("19M")},
    {17480000, 17900000, QStringLiteral("16M")},  {18900000, 19020000, QStringLiteral("15M")},
    {21450000, 21850000, QStringLiteral("13M")},  {25600000, 26100000, QStringLiteral("11M")},
};

// A null options dialog gives a null page, so the constructor tests only m_page before it connects
// to the page's controls.
PanoramaOptions* pageOf(vtrOptions* options)
{
    return options ? options->panoramaOptions : nullptr;
}

} // namespace

// Sets up everything that needs no OpenGL context: model defaults, buffers, converter, markers and
// timers. Textures and text renderers wait for initializeGL, so gl stays null and
// renderersBuildable false until then.
PanBandScope::PanBandScope(vtrCommand* command_, vtrOptions* options_,
                           DeviceFunctionsAbstract* device_, QWidget* parent, WorkerPool* pool)
    : DirectGlWidget(nullptr),
      command(command_),
      options(options_),
      device(device_),
      m_page(pageOf(options_))
{
    // The base class receives nullptr instead of the parent. Passing a parent here therefore
    // neither places the widget in it nor gives it ownership; the creator has to see to both.
    Q_UNUSED(parent)
    m_clockOrigin = vtr::currentClock().monotonicMs();

    setFont(FontManager::instance()->fitFontHeight(font()));

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The drawing relies on fixed-function calls such as glMatrixMode, glShadeModel and glOrtho,
    // which a core profile does not have.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);
    setFormat(format);
    setMouseTracking(true);

    deviceBandwidth = device ? device->bandScopeBandwidth() : DefaultBandwidth;

    for (const BroadcastBand& band : broadcastList)
        broadcastBands.append(band);

    // Hertz to tenths: the default bandwidth of 80000000 Hz becomes a span of 800000000, while
    // spanLabel keeps plain hertz.
    span = toInt64(deviceBandwidth * 10);
    spanLabel = static_cast<int>(deviceBandwidth);
    // The offset is the negated centre frequency. With the default span it is -400000000, so
    // centerFreq() gives 400000000, which is 40 MHz, the middle of a range that starts at zero.
    displayOffset.set(-(span / 2));
    zoomPos.set(0);
    lastReportedOffset = displayOffset.value;
    upperLimit = DefaultUpperLimit;
    lowerLimit = 0;
    freqGridStep = 1;
    widgetWidth = std::max(1, width());
    widgetHeight = std::max(1, height());
    rulerPos.set(widgetHeight / 2);

    rxOffset.set(140.0f);
    rxRange.set(80.0f);
    txOffset.set(140.0f);
    txRange.set(80.0f);

    spectrum.reset(new float[BufferSize]());
    waterfallLine.reset(new float[BufferSize]());
    // Only the first MaxBins values are lowered to -150, the converter's LowestLevel; the upper
    // half of each buffer stays at zero. Without this the bins would start at 0 dB, far up the
    // scale, before any data arrives.
    std::fill_n(spectrum.get(), MaxBins, -150.0f);
    std::fill_n(waterfallLine.get(), MaxBins, -150.0f);
    takenBins.reset(new int[MaxBins]());
    reducedTrace.reset(new float[BufferSize]());
    vertices.reset(new std::uint8_t[VertexBytes]());
    m_gridColumns.reserve(256);
    // 32 tiles of 128 texels make 4096 columns, one for each of MaxBins, at three bytes each:
    // 12288 bytes a row. The pending buffer below holds four such rows.
    m_rowPixels.reset(new std::uint8_t[std::size_t(Tiles) * TileSize * 3]());
    m_pendingPixels.reset(new std::uint8_t[std::size_t(PendingCapacity) * Tiles * TileSize * 3]());
    binCount = MaxBins;
    pointCount = widgetWidth;

    // Without an options page there is no ramp editor, and the custom palette then yields no
    // colours. The pool is handed on as it came, since the converter itself replaces null by the
    // process-wide one.
    converter = std::make_unique<DbmToRgb>(m_page ? m_page->rampEditor : nullptr, pool);
    converter->setRunning(true);

    markers.reserve(MarkerCount);
    for (int i = 0; i < MarkerCount; ++i)
        markers.push_back(std::make_unique<ReceiverMarker>());
    markers[0]->mainEnabled = true;

    labelWidthFont = QApplication::font();
    labelWidthFont.setPointSize(labelWidthFont.pointSize() + 1);
    labelWidthFont.setWeight(50);
    // A provisional width from the application font; setSizeMode measures it again once the
    // renderers exist.
    minLabelWidth = QFontMetrics(labelWidthFont).horizontalAdvance(QStringLiteral("  000 000 000  "));

    if (m_page) {
        CHECKED_CONNECT(m_page, SIGNAL(spectrLineColor(QColor)), this, SLOT(setOptLineColor(QColor)));
        CHECKED_CONNECT(m_page, SIGNAL(spectrFillColor(QColor)), this, SLOT(setOptFillColor(QColor)));
        CHECKED_CONNECT(m_page, SIGNAL(spectrFillTransparent(int)), this,
                        SLOT(setOptFillTransparent(int)));
    }
    // Both slots hang on one timer and run in the order they are connected, so updateAlpha comes
    // before updateFreq on each timeout.
    CHECKED_CONNECT(&m_alphaTimer, SIGNAL(timeout()), this, SLOT(updateAlpha()));
    CHECKED_CONNECT(&m_alphaTimer, SIGNAL(timeout()), this, SLOT(updateFreq()));
    m_alphaTimer.start(30);
    if (m_page) {
        CHECKED_CONNECT(m_page->ui->chbDisplay4K, SIGNAL(toggled(bool)), this, SLOT(on4K(bool)));
        CHECKED_CONNECT(m_page->ui->chbStopInTxMode, SIGNAL(toggled(bool)), this,
                        SLOT(setStopWfFlag(bool)));
        // Assigning to dirty does more than set a flag: it also wakes the ticks if they sleep, so
        // the changed option shows without waiting for other input.
        connect(m_page->ui->chbRenderBroadcastBands, &QCheckBox::toggled, this, [this] { dirty = true; });
        connect(m_page->ui->chbShowSmOnBS, &QCheckBox::toggled, this, [this] { dirty = true; });
    }

    m_zoomScaleCursor = QCursor(QPixmap(QStringLiteral(":resource/Panorama/zoomScaleCursor.png")), 12, 10);
    m_tickTimer.start(22, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

PanBandScope::~PanBandScope()
{
    // The context must be current before releaseGl, which deletes textures and drops the text
    // renderers.
    makeCurrent();
    m_tickTimer.stop();
    converter->setRunning(false);
    m_alphaTimer.stop();
    // The level buffers may go while a conversion is still in flight, because the converter works
    // on its own copy of the pushed row.
    spectrum.reset();
    waterfallLine.reset();
    takenBins.reset();
    reducedTrace.reset();
    vertices.reset();
    releaseGl();
    // Cleared only after releaseGl, which walks the markers to drop their shares of the renderers.
    markers.clear();
    doneCurrent();
    // Waits for a conversion that is queued or running, so it may block for a moment; it needs no
    // context and comes after doneCurrent.
    converter.reset();
}

// ---- surface -----------------------------------------------------------------------------------

void PanBandScope::releaseGl()
{
    // Runs first so that a context destroyed later cannot call the lambda from initializeGL on
    // members that no longer exist.
    if (m_contextGone)
        disconnect(m_contextGone);
    // All markers share the same renderers through shared pointers. A renderer dies only with its
    // last share, so every marker has to let go here, while the context is still current.
    for (const auto& marker : markers) {
        for (MarkerRenderer& slot : marker->text)
            slot = MarkerRenderer{};
    }
    for (auto& r : m_littleText)
        r.reset();
    for (auto& r : m_bigText)
        r.reset();
    // These are plain pointers into the two arrays just emptied and would dangle otherwise.
    m_text.fill(nullptr);
    delete zoomHandleTexture;
    zoomHandleTexture = nullptr;
    if (gl) {
        for (auto& bank : m_banks) {
            gl->glDeleteTextures(Tiles, bank.data());
            // Zeroed names make a repeated release harmless to new textures, since
            // glDeleteTextures ignores the name 0.
            bank.fill(0);
        }
        gl->glDeleteTextures(Tiles, m_rowTextures.data());
        m_rowTextures.fill(0);
        m_lines.release(glx);
    }
    // Null marks the time without a context: resizeGL then skips its GL calls, and a second
    // releaseGl skips the deletions. It has to come after the block above, which still uses both
    // pointers.
    gl = nullptr;
    glx = nullptr;
}

void PanBandScope::initializeGL()
{
    // A context replaced (the widget moved to another window) was cleaned when it went away.
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // Null when the context cannot offer the 1.5 functions. The method then returns before
    // creating anything and logs this once per widget, not once per context.
    gl = ctx ? ctx->versionFunctions<QOpenGLFunctions_1_5>() : nullptr;
    if (!gl) {
        if (!m_loggedNoFunctions) {
            m_loggedNoFunctions = true;
            spdlog::warn("band scope: the OpenGL context offers no 1.5 functions, nothing is drawn");
        }
        return;
    }
    gl->initializeOpenGLFunctions();
    const QSurfaceFormat format = ctx->format();
    // Pairs compare major version first, so 2.1 fails and 3.0 or 3.3 passes. OpenGL ES is ruled
    // out whatever its version.
    glx = !ctx->isOpenGLES() && format.version() >= qMakePair(3, 0) ? ctx->extraFunctions() : nullptr;
    m_lines.release(nullptr);
    // Forces the pixel lines to be filled anew from the tiles, as nothing drawn in an earlier
    // context can be reused.
    m_linesRow = -1;
    m_contextGone = connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGl();
        doneCurrent();
    });

    setFont(FontManager::instance()->fitFontHeight(font()));

    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glEnable(GL_NORMALIZE);
    gl->glShadeModel(GL_SMOOTH);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glClearColor(0, 0, 0, 1);

    // Mirrored because QImage stores its top line first, while OpenGL takes the first line of a
    // texture as its bottom.
    zoomHandleTexture = new QOpenGLTexture(QImage(QStringLiteral(":resource/Panorama/zoomCursor.png")).mirrored());
    zoomHandleTexture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    zoomHandleTexture->setWrapMode(QOpenGLTexture::ClampToEdge);

    const std::size_t tileBytes = std::size_t(TileSize) * TileSize * 3;
    if (!m_tilePixels)
        m_tilePixels.reset(new std::uint8_t[tileBytes]);
    std::memset(m_tilePixels.get(), 0, tileBytes);
    std::memset(m_rowPixels.get(), 0, std::size_t(Tiles) * TileSize * 3);
    // The stride is the byte distance between the pixels of neighbouring tiles. Zero gives every
    // tile the same black image; 384 (128 x 3) cuts one long row into pieces, so tile 5 starts at
    // byte 1920.
    auto makeTiles = [&](unsigned int* names, int rows, const std::uint8_t* pixels, std::size_t stride) {
        gl->glGenTextures(Tiles, names);
        for (int i = 0; i < Tiles; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, names[i]);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, TileSize, rows, 0, GL_RGB, GL_UNSIGNED_BYTE,
                             pixels + stride * static_cast<std::size_t>(i));
            gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
    };
    // Pixel rows are packed without padding. Whole tiles have 384 bytes a row and would also suit
    // the default alignment of 4, but a narrower upload, say 127 columns or 381 bytes, would be
    // read skewed.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto& bank : m_banks)
        makeTiles(bank.data(), TileSize, m_tilePixels.get(), 0);
    makeTiles(m_rowTextures.data(), 1, m_rowPixels.get(), std::size_t(TileSize) * 3);

    updateFreqStep();
    updateScale();
    dirty = true;
    renderersBuildable = true;
    buildTextRenderers();
    // Forced, because bigMode is not changing and the call would otherwise return at once, leaving
    // the little renderers that buildTextRenderers has just selected.
    setSizeMode(bigMode, true);
    gl->glDisable(GL_TEXTURE_2D);
    resizeGL(width(), height());
}

void PanBandScope::resizeGL(int w, int h)
{
    // Sizes of 0 and 1 both become 1, so the stored width and height are never zero.
    widgetWidth = w < 2 ? 1 : w;
    widgetHeight = h < 2 ? 1 : h;
    if (gl) {
        // The viewport counts device pixels while the widget's fields count logical ones: at a
        // ratio of 1.5, a width of 800 gives 1200.
        const qreal ratio = devicePixelRatioF();
        gl->glViewport(0, 0, static_cast<int>(w * ratio), static_cast<int>(h * ratio));
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glOrtho(-1, 1, -1, 1, 0, 100);
        gl->glMatrixMode(GL_MODELVIEW);
    }
    // Only the effective position is limited, not the base. A ruler at 300 moves to 200 when the
    // height shrinks to 200, and returns to 300 when the widget grows again.
    rulerPos.value = std::min<qint64>(widgetHeight, rulerPos.base + rulerPos.delta);
    updateFreqStep();
    updateScale();
    update();
}

void PanBandScope::showEvent(QShowEvent* event)
{
    updateScale();
    updateFreqStep();
    DirectGlWidget::showEvent(event);
}

// ---- text renderers ----------------------------------------------------------------------------

void PanBandScope::buildTextRenderers()
{
    // Pixel sizes for the two size modes, and the colours of the glyphs and their outline. Where
    // weight is false the widget font's own weight stays.
    struct TextRole
    {
        int little;
        int big;
        bool weight;
        QColor text;
        QColor outline;
    };
    // The order matters: the first RoleCount entries (four) follow the Role enum, and the
    // remaining three are the marker blocks, read as roles[RoleCount + b].
    const TextRole roles[7] = {
        {13, 20, false, QColor(235, 245, 255), QColor(0, 0, 0)},
        {13, 20, false, QColor(235, 245, 255), QColor(0, 0, 0)},
        {13, 20, true, QColor(85, 213, 255), QColor(0, 0, 0)},
        {13, 20, true, QColor(0, 227, 11), QColor(0, 0, 0)},
        {13, 20, true, QColor(235, 245, 255), QColor(0, 0, 0)},
        {10, 12, true, QColor(14, 255, 126), QColor(4, 81, 40)},
        {10, 12, true, QColor(255, 0, 0), QColor(100, 0, 0)},
    };
    // Uses labelWidthFont as scratch space, so the member has to be set again after the last call,
    // as the end of this method does.
    auto make = [&](const TextRole& role, bool big) {
        labelWidthFont = font();
        labelWidthFont.setFamily(QStringLiteral("Tahoma"));
        labelWidthFont.setPixelSize(big ? role.big : role.little);
        if (role.weight)
            labelWidthFont.setWeight(50);
        auto r = std::make_shared<OutlineGlyphText>(gl);
        r->buildGlyphs(labelWidthFont, role.text, role.outline);
        return r;
    };
    for (int i = 0; i < RoleCount; ++i) {
        const auto ri = static_cast<std::size_t>(i);
        m_littleText[ri] = make(roles[i], false);
        m_bigText[ri] = make(roles[i], true);
        m_text[ri] = m_littleText[ri].get();
    }
    std::array<MarkerRenderer, 3> blocks;
    for (int b = 0; b < 3; ++b) {
        MarkerRenderer& slot = blocks[static_cast<std::size_t>(b)];
        slot.little = make(roles[RoleCount + b], false);
        slot.big = make(roles[RoleCount + b], true);
        slot.current = slot.little.get();
    }
    // Copies the shared pointers, not the renderers: all eight markers use the same three little
    // and three big ones.
    for (const auto& marker : markers)
        marker->text = blocks;
    labelWidthFont = font();
    labelWidthFont.setFamily(QStringLiteral("Tahoma"));
    labelWidthFont.setPixelSize(12);
    labelWidthFont.setWeight(50);
}

// Selects among renderers that already exist and builds none, so switching modes is cheap. Without
// force, a call that changes nothing returns at once.
void PanBandScope::setSizeMode(bool big, bool force)
{
    if (big == bigMode && !force)
        return;
    bigMode = big;
    // Before the renderers exist only the wish is recorded; initializeGL later applies it with
    // force.
    if (!renderersBuildable && !force)
        return;

    // The 4K option selects the large text even in little mode.
    const bool large = big || is4K;
    labelFont = font();
    labelFont.setFamily(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(large ? 22 : 12);
    for (int r = 0; r < RoleCount; ++r)
        m_text[static_cast<std::size_t>(r)] = (large ? m_bigText : m_littleText)[static_cast<std::size_t>(r)].get();
    for (const auto& marker : markers) {
        for (MarkerRenderer& slot : marker->text)
            slot.current = large ? slot.big.get() : slot.little.get();
    }
    rulerHeight = QFontMetrics(labelFont).height() + 9;
    levelLabelWidth = big ? 68 : 45;
    // Measured with the 12 pixel font left by buildTextRenderers rather than labelFont, so the
    // width does not depend on the size mode.
    minLabelWidth = QFontMetrics(labelWidthFont).horizontalAdvance(QStringLiteral("000 000 000 000 000"));
    updateScale();
    updateFreqStep();
    dirty = true;
    if (QWidget* parent = parentWidget())
        resize(parent->width(), parent->height());
}
