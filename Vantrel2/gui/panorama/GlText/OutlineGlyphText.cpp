/*
 * Draws outlined labels from one RGBA atlas per font and pair of colours. The atlas is painted on
 * plain images, either ahead of time on pool threads by prepareGlyphs or on demand by takeGlyphs;
 * the two meet in the Prepared map. Control then goes in stages: buildGlyphs only resets,
 * takeGlyphs fetches sizes and texels, uploadAtlas makes the texture, queueText collects quads and
 * drawQueued sends them in one call. buildGlyphs has to come first; before it all sizes are zero
 * and nothing is drawn.
 */
#include "OutlineGlyphText.h"

#include "ConvertToGLFormat.h"

#include <QFontMetrics>
#include <QOpenGLFunctions_1_5>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

// What an atlas texture is made of: the texels in GL's layout and each glyph's place (texture 1
// where the glyph has one).
struct OutlineGlyphAtlas
{
    // Null when the atlas image could not be allocated; the glyph sizes and lineHeight are set
    // even then.
    QImage texels;
    std::array<OutlineGlyph, 256> glyphs{};
    int lineHeight = 0;
};

namespace {

using GlyphAtlas = OutlineGlyphAtlas;

constexpr int atlasWidth = 1024;
// glyphCode draws nothing above 127, so the atlas holds only the codes below.
constexpr int drawnCodes = 128;

int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Copies the image into the atlas with its top-left corner at (x, y), and repeats its edge texels
// one texel further out on every side.
void placeWithBorder(QImage& atlas, const QImage& image, int x, int y)
{
    const int w = image.width();
    const int h = image.height();
    // The loops run one texel past each edge and clamp the source: for height 16, row -1 reads row
    // 0 and row 16 reads row 15. The place given must leave one free texel on every side, or the
    // border would overwrite a neighbour or leave the atlas.
    for (int row = -1; row <= h; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(row, 0, h - 1)));
        auto* out = reinterpret_cast<QRgb*>(atlas.scanLine(y + row));
        for (int col = -1; col <= w; ++col)
            out[x + col] = in[std::clamp(col, 0, w - 1)];
    }
}

// The atlas of one font and pair of colours, drawn on images only: any thread.
GlyphAtlas drawAtlas(const QFont& font, QColor textColor, QColor outlineColor)
{
    GlyphAtlas result;
    const QFontMetrics metrics(font);
    result.lineHeight = metrics.height() + 2;

    // Each glyph gets a cell one texel larger than its image on every side, the border repeating
    // the image's edge: linear filtering at a glyph's edge reads what a texture of its own would.
    static const QPoint offsets[] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                                     {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
    std::array<QImage, 256> images;
    std::array<QPoint, 256> places;
    // Font height plus 2 for the outline plus 2 for the repeated border: a height of 14 gives
    // glyphs of 16 and cells of 18.
    const int cellHeight = metrics.height() + 4;
    int x = 0, y = 0;
    for (int c = 0; c < drawnCodes; ++c) {
        OutlineGlyph& g = result.glyphs[static_cast<std::size_t>(c)];
        g = OutlineGlyph{};
        const QString text(QChar(static_cast<ushort>(c)));
        g.width = metrics.horizontalAdvance(text);
        g.height = metrics.height();
        // Such a code keeps texture 0 and gets no cell, so queueText adds no quad for it.
        if (g.width <= 0 || g.height <= 0)
            continue;
        g.width += 2;
        g.height += 2;

        QImage image(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            continue;
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            painter.setPen(outlineColor);
            // The outline is the text drawn eight times, shifted by one pixel in each direction;
            // the text proper must come last to cover the middle.
            for (const QPoint& offset : offsets)
                painter.drawText(image.rect().translated(offset), flags, text);
            painter.setPen(textColor);
            painter.drawText(image.rect(), flags, text);
        }
        // Painting is done premultiplied; the conversion gives straight alpha and the atlas's own
        // format, which placeWithBorder needs because it copies raw pixels.
        images[static_cast<std::size_t>(c)] = image.convertToFormat(QImage::Format_ARGB32);
        // An advance of 8 gives a cell of 12: 85 of them fill 1020 texels, and the next would end
        // at 1032, so it starts a new row.
        if (x + g.width + 2 > atlasWidth) {
            x = 0;
            y += cellHeight;
        }
        places[static_cast<std::size_t>(c)] = QPoint(x + 1, y + 1);
        x += g.width + 2;
    }

    const int height = powerOfTwoAtLeast(y + cellHeight);
    QImage atlas(atlasWidth, height, QImage::Format_ARGB32);
    // The glyphs still have texture 0 here, so text can be measured but draws nothing.
    if (atlas.isNull())
        return result;
    atlas.fill(Qt::transparent);
    const float w = atlasWidth;
    const float h = static_cast<float>(height);
    for (std::size_t c = 0; c < images.size(); ++c) {
        if (images[c].isNull())
            continue;
        const QPoint at = places[c];
        placeWithBorder(atlas, images[c], at.x(), at.y());
        OutlineGlyph& g = result.glyphs[c];
        // GL's rows run bottom-up: the image's top row is the rectangle's top.
        g.s0 = static_cast<float>(at.x()) / w;
        g.s1 = static_cast<float>(at.x() + g.width) / w;
        // An image 16 high at y = 1 in an atlas 64 high gets t1 = 63/64 and t0 = 47/64.
        g.t1 = static_cast<float>(height - at.y()) / h;
        g.t0 = static_cast<float>(height - at.y() - g.height) / h;
        g.texture = 1; // the atlas's name once uploaded
    }
    result.texels = OutlineGlyphText::toGlTextureImage(atlas);
    return result;
}

// The style strategy holds the antialiasing preference, so fonts that differ only there get
// atlases of their own; the colours count with their alpha.
QString atlasKey(const QFont& font, QColor textColor, QColor outlineColor)
{
    return font.key() + QLatin1Char('/') + QString::number(font.styleStrategy()) + QLatin1Char('/')
           + QString::number(textColor.rgba(), 16) + QLatin1Char('/') + QString::number(outlineColor.rgba(), 16);
}

// Atlases drawn ahead of their first use, by key.
struct Prepared
{
    static Prepared& instance()
    {
        static Prepared prepared;
        return prepared;
    }
    // Guards the map, not the drawing. The shared futures let several objects wait for and use the
    // same atlas.
    std::mutex mutex;
    std::map<QString, std::shared_future<std::shared_ptr<const GlyphAtlas>>> atlases;
};

// Returns null when nothing was prepared under the key; otherwise waits for a job that is still
// drawing.
std::shared_ptr<const GlyphAtlas> preparedAtlas(const QString& key)
{
    std::shared_future<std::shared_ptr<const GlyphAtlas>> atlas;
    {
        Prepared& prepared = Prepared::instance();
        std::lock_guard<std::mutex> lock(prepared.mutex);
        const auto it = prepared.atlases.find(key);
        if (it == prepared.atlases.end())
            return nullptr;
        atlas = it->second;
    }
    // Waits without the mutex, so an unfinished atlas does not hold up lookups of finished ones.
    return atlas.get();
}

} // namespace

OutlineGlyphText::OutlineGlyphText(QOpenGLFunctions_1_5* gl) : m_gl(gl) {}

OutlineGlyphText::~OutlineGlyphText()
{
    if (m_atlas)
        m_gl->glDeleteTextures(1, &m_atlas);
}

QImage OutlineGlyphText::toGlTextureImage(const QImage& source)
{
    // With 32 bits per pixel the rows need no padding, which fits the unpack alignment of 4 used
    // for the uploads.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(argb.size(), QImage::Format_ARGB32);
    convertToGLFormat(result, argb);
    return result;
}

int OutlineGlyphText::glyphCode(ushort unit)
{
    if (unit > 255)
        return 0;
    return unit >= 128 ? 32 : unit;
}

void OutlineGlyphText::buildGlyphs(QFont font, QColor textColor, QColor outlineColor)
{
    m_textColor = textColor;
    m_outlineColor = outlineColor;
    m_font = font;
    if (m_atlas) {
        m_gl->glDeleteTextures(1, &m_atlas);
        m_atlas = 0;
    }
    // Queued quads hold texture coordinates of the old atlas, so they go with it.
    m_queue.clear();
    m_glyphs = {};
    m_lineHeight = 0;
    m_toUpload.reset();
    m_glyphsTaken = false;
}

// Makes no GL call, so measuring text uploads nothing. It blocks while a prepared atlas is being
// finished, and draws the atlas on the calling thread when none was prepared.
void OutlineGlyphText::takeGlyphs() const
{
    if (m_glyphsTaken)
        return;
    m_glyphsTaken = true;
    std::shared_ptr<const GlyphAtlas> atlas = preparedAtlas(atlasKey(m_font, m_textColor, m_outlineColor));
    if (!atlas)
        atlas = std::make_shared<const GlyphAtlas>(drawAtlas(m_font, m_textColor, m_outlineColor));
    m_lineHeight = atlas->lineHeight;
    // Copied because uploadAtlas writes this object's texture name into the glyphs, while the
    // atlas itself may be shared.
    m_glyphs = atlas->glyphs;
    if (!atlas->texels.isNull())
        m_toUpload = std::move(atlas);
}

void OutlineGlyphText::uploadAtlas()
{
    takeGlyphs();
    if (!m_toUpload)
        return;
    // Emptying m_toUpload makes later calls return early; the texels are freed on return unless
    // the Prepared map still holds them.
    const std::shared_ptr<const GlyphAtlas> atlas = std::move(m_toUpload);
    m_toUpload.reset();
    m_gl->glGenTextures(1, &m_atlas);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_atlas);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas->texels.width(), atlas->texels.height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, atlas->texels.constBits());
    // The texture 1 set by drawAtlas only marks glyphs that have a place; those with 0 stay
    // undrawn.
    for (OutlineGlyph& g : m_glyphs) {
        if (g.texture)
            g.texture = m_atlas;
    }
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint OutlineGlyphText::atlas()
{
    uploadAtlas();
    return m_atlas;
}

void OutlineGlyphText::prepareGlyphs(const std::vector<Style>& styles)
{
    using Job = std::pair<std::shared_ptr<std::promise<std::shared_ptr<const GlyphAtlas>>>, Style>;
    // Drawing takes Qt's font locks all the time: more than two threads mostly wait on each other.
    constexpr std::size_t threads = 2;
    std::array<std::vector<Job>, threads> shares;
    Prepared& prepared = Prepared::instance();
    std::lock_guard<std::mutex> lock(prepared.mutex);
    std::size_t next = 0;
    for (const Style& style : styles) {
        const QString key = atlasKey(style.font, style.text, style.outline);
        if (prepared.atlases.count(key))
            continue;
        // A promise cannot be copied, but the function object handed to the thread pool must be,
        // hence the shared_ptr.
        auto promise = std::make_shared<std::promise<std::shared_ptr<const GlyphAtlas>>>();
        // Entered before its job starts, so a lookup from now on waits instead of drawing a second
        // atlas, and a style listed twice is skipped.
        prepared.atlases.emplace(key, promise->get_future().share());
        // Only new styles advance the counter: five of them are split three and two.
        shares[next++ % threads].emplace_back(std::move(promise), style);
    }
    for (std::vector<Job>& share : shares) {
        if (share.empty())
            continue;
        QThreadPool::globalInstance()->start([share = std::move(share)] {
            for (const Job& job : share)
                job.first->set_value(std::make_shared<const GlyphAtlas>(
                    drawAtlas(job.second.font, job.second.text, job.second.outline)));
        });
    }
}

void OutlineGlyphText::waitForPreparedGlyphs()
{
    Prepared& prepared = Prepared::instance();
    // The jobs do not take this mutex, so waiting while holding it cannot deadlock; that must stay
    // so if drawAtlas changes.
    std::lock_guard<std::mutex> lock(prepared.mutex);
    for (const auto& entry : prepared.atlases)
        entry.second.wait();
}

void OutlineGlyphText::renderText(int x, int y, int z, const QString& text, bool replaceSeparators)
{
    queueText(x, y, z, text, replaceSeparators);
    drawQueued();
}

void OutlineGlyphText::queueText(int x, int y, int z, const QString& text, bool replaceSeparators)
{
    uploadAtlas();
    // Places come from the running advance.
    const GLfloat top = static_cast<GLfloat>(y - m_lineHeight);
    const GLfloat depth = static_cast<GLfloat>(z);
    GLfloat left = static_cast<GLfloat>(x);
    for (const QChar unit : text) {
        const ushort u = unit.unicode();
        const int code = replaceSeparators && (u == ',' || u == '\'') ? ' ' : glyphCode(u);
        const OutlineGlyph& g = m_glyphs[static_cast<std::size_t>(code)];
        const GLfloat right = left + static_cast<GLfloat>(g.width);
        // A code without an image adds no quad but still advances by its width.
        if (g.texture) {
            const GLfloat bottom = top + static_cast<GLfloat>(g.height);
            // With y = 100 and a line height of 16 the quad runs from 84 to 100, its upper edge
            // taking t1.
            m_queue.insert(m_queue.end(), {g.s0, g.t1, left, top, depth,      //
                                           g.s1, g.t1, right, top, depth,     //
                                           g.s1, g.t0, right, bottom, depth,  //
                                           g.s0, g.t0, left, bottom, depth});
        }
        left = right;
    }
}

// Blending, current colour and texture environment are the caller's. After drawing, GL_TEXTURE_2D
// is off, whatever it was before, and the atlas stays bound.
void OutlineGlyphText::drawQueued()
{
    if (m_queue.empty())
        return;
    constexpr GLsizei stride = 5 * sizeof(GLfloat);
    m_gl->glEnable(GL_TEXTURE_2D);
    m_gl->glBindTexture(GL_TEXTURE_2D, m_atlas);
    m_gl->glEnableClientState(GL_VERTEX_ARRAY);
    m_gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    m_gl->glTexCoordPointer(2, GL_FLOAT, stride, m_queue.data());
    m_gl->glVertexPointer(3, GL_FLOAT, stride, m_queue.data() + 2);
    m_gl->glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_queue.size() / 5));
    m_gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    m_gl->glDisableClientState(GL_VERTEX_ARRAY);
    m_gl->glDisable(GL_TEXTURE_2D);
    m_queue.clear();
}

// Sums the widths queueText advances by, outline pixels included: three characters with an advance
// of 8 give 30.
int OutlineGlyphText::textWidth(const QString& text) const
{
    takeGlyphs();
    int width = 0;
    for (const QChar unit : text)
        width += m_glyphs[static_cast<std::size_t>(glyphCode(unit.unicode()))].width;
    return width;
}

int OutlineGlyphText::lineHeight() const
{
    takeGlyphs();
    return m_lineHeight;
}

// Does not upload: until that has happened, a nonzero texture only says that the glyph has a
// place. The mask keeps the index in range, so 321 gives glyph 65.
const OutlineGlyph& OutlineGlyphText::glyph(int code) const
{
    takeGlyphs();
    return m_glyphs[static_cast<std::size_t>(code & 0xFF)];
}
