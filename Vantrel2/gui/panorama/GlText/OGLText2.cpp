/*
 * Draws text as textured quads from alpha-only glyph pages that fill up as new characters turn up.
 * queueText looks up each UTF-16 unit, has glyph() rasterise it when missing, and appends a quad
 * to the run of the page that holds it; drawQueued then issues one draw call per run that has
 * quads and empties it. The packing position, page list and glyph cache live in Private and grow
 * until the destructor deletes the textures.
 */
#include "OGLText2.h"

#include "ConvertToGLFormat.h"
#include "OutlineGlyphText.h"

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QOpenGLFunctions_1_5>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// x and y are the next free texel in the last page; glyph() writes no texels to earlier pages.
struct OGLText2::Private
{
    explicit Private(const QFont& f) : font(f), metrics(f) {}

    QFont font;
    QFontMetrics metrics;
    QHash<ushort, AtlasGlyph> glyphs;
    QList<GLuint> pages;
    int x = 0;
    int y = 0;
    // Only its coverage reaches the page.
    QColor pen = QColor(68, 223, 105);
};

OGLText2::OGLText2(QOpenGLFunctions_1_5* gl, const QFont& font)
    : d(std::make_unique<Private>(font)), m_gl(gl)
{
}

OGLText2::~OGLText2()
{
    for (GLuint page : qAsConst(d->pages))
        m_gl->glDeleteTextures(1, &page);
}

int OGLText2::pageCount() const
{
    return d->pages.size();
}

QList<GLuint> OGLText2::pages() const
{
    return d->pages;
}

int OGLText2::cachedGlyphs() const
{
    return d->glyphs.size();
}

bool OGLText2::isCached(ushort code) const
{
    return d->glyphs.contains(code);
}

QPoint OGLText2::nextPosition() const
{
    return QPoint(d->x, d->y);
}

void OGLText2::addPage()
{
    GLuint texture = 0;
    m_gl->glGenTextures(1, &texture);
    m_gl->glBindTexture(GL_TEXTURE_2D, texture);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The page starts transparent, so linear filtering at a glyph's edge does not pick up
    // undefined texels.
    QImage empty(PageSize, PageSize, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QImage page(PageSize, PageSize, QImage::Format_ARGB32);
    convertToGLFormat(page, empty);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storing GL_ALPHA drops the uploaded colours; GL_MODULATE then takes the colour from the
    // vertices and multiplies their alpha by the glyph's coverage.
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, PageSize, PageSize, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, page.constBits());
    d->pages.append(texture);
}

// Leaves GL_TEXTURE_2D enabled and, after rasterising, a page bound; queueText saves and restores
// that state around the call.
AtlasGlyph OGLText2::glyph(ushort code)
{
    m_gl->glEnable(GL_TEXTURE_2D);
    const auto cached = d->glyphs.constFind(code);
    if (cached != d->glyphs.constEnd())
        return *cached;

    if (d->pages.isEmpty())
        addPage();
    // Taken before the packing position moves on: addPage below may append a new last page, but
    // this glyph lies in the present one.
    const GLuint page = d->pages.last();
    const QString text{QChar(code)};
    const int w = d->metrics.horizontalAdvance(text);
    const int h = d->metrics.height();

    // A code without advance gets no texels but is still cached with an empty rectangle, so it is
    // not measured again.
    if (w > 0 && h > 0) {
        QPixmap pixmap(w, h);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.setFont(d->font);
            painter.setPen(d->pen);
            painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                             text);
        }
        const QImage texels = OutlineGlyphText::toGlTextureImage(pixmap.toImage());
        m_gl->glBindTexture(GL_TEXTURE_2D, page);
        m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, d->x, d->y, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                              texels.constBits());
    }

    constexpr float texel = 1.0f / PageSize;
    AtlasGlyph g;
    g.texture = page;
    g.width = w;
    g.height = h;
    // Rows are uploaded bottom first, so t0 at d->y is the glyph's bottom row. A glyph 7 wide at x
    // = 10 gets s0 = 10/256 and s1 = 17/256.
    g.s0 = static_cast<float>(d->x) * texel;
    g.s1 = static_cast<float>(d->x + w) * texel;
    g.t0 = static_cast<float>(d->y) * texel;
    g.t1 = static_cast<float>(d->y + h) * texel;
    d->glyphs.insert(code, g);

    d->x += w;
    // Room is kept for the font's widest glyph, as the next one is not known yet. With height 20,
    // the first page's rows start at 0, 20 and so on to 220; at 240, 240 + 20 >= 256 opens a new
    // page, whose first row starts at 1.
    if (d->metrics.maxWidth() + d->x >= PageSize) {
        d->x = 1;
        d->y += h;
    }
    if (d->metrics.height() + d->y >= PageSize) {
        addPage();
        d->y = 1;
    }
    return g;
}

void OGLText2::renderText(float x, float y, float z, const QString& text)
{
    std::array<GLfloat, 4> current{};
    m_gl->glGetFloatv(GL_CURRENT_COLOR, current.data());
    // Texts queued earlier are drawn along with this one, since drawQueued empties all runs.
    queueText(x, y, z, text, current);
    drawQueued();
}

void OGLText2::queueText(float x, float y, float z, const QString& text, const std::array<GLfloat, 4>& rgba)
{
    const auto [r, g, b, a] = rgba;
    GLfloat left = x;
    PageRun* run = nullptr;
    for (const QChar unit : text) {
        const auto cached = d->glyphs.constFind(unit.unicode());
        AtlasGlyph glyph;
        if (cached != d->glyphs.constEnd()) {
            glyph = *cached;
        } else {
            // Rasterising binds pages and sets their texture environment: the caller's state stays.
            GLint bound = 0;
            m_gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            m_gl->glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
            glyph = this->glyph(unit.unicode());
            m_gl->glPopAttrib();
            m_gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        }
        // The run is looked up again only when the page changes. emplace_back may move the
        // vector's elements, so the pointer is taken from its result and not kept across it.
        if (!run || run->texture != glyph.texture) {
            const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                            [&glyph](const PageRun& p) { return p.texture == glyph.texture; });
            run = found != m_runs.end() ? &*found : &m_runs.emplace_back(PageRun{glyph.texture, {}});
        }
        const GLfloat right = left + static_cast<GLfloat>(glyph.width);
        const GLfloat bottom = y + static_cast<GLfloat>(glyph.height);
        // y grows downward, so the texture's bottom row t0 goes with y + height and t1 with y.
        run->vertices.insert(run->vertices.end(), {glyph.s0, glyph.t0, r, g, b, a, left, bottom, z,   //
                                                   glyph.s1, glyph.t0, r, g, b, a, right, bottom, z,  //
                                                   glyph.s1, glyph.t1, r, g, b, a, right, y, z,       //
                                                   glyph.s0, glyph.t1, r, g, b, a, left, y, z});
        left = right;
    }
}

void OGLText2::drawQueued()
{
    const GLboolean textureWasOn = m_gl->glIsEnabled(GL_TEXTURE_2D);
    GLint boundTexture = 0;
    m_gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLint shadeModel = GL_SMOOTH;
    m_gl->glGetIntegerv(GL_SHADE_MODEL, &shadeModel);

    // GL_CURRENT_BIT is saved because drawing with a colour array leaves the current colour
    // undefined. These bits cover neither the shade model nor the client arrays, so the one is put
    // back and the others are disabled by hand.
    m_gl->glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    m_gl->glEnable(GL_TEXTURE_2D);
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (shadeModel != GL_FLAT)
        m_gl->glShadeModel(GL_FLAT);

    constexpr GLsizei stride = 9 * sizeof(GLfloat);
    m_gl->glEnableClientState(GL_VERTEX_ARRAY);
    m_gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    m_gl->glEnableClientState(GL_COLOR_ARRAY);
    for (PageRun& run : m_runs) {
        // Runs stay in m_runs between draws to reuse their buffers, so a page without text this
        // time has an empty one.
        if (run.vertices.empty())
            continue;
        m_gl->glBindTexture(GL_TEXTURE_2D, run.texture);
        m_gl->glTexCoordPointer(2, GL_FLOAT, stride, run.vertices.data());
        m_gl->glColorPointer(4, GL_FLOAT, stride, run.vertices.data() + 2);
        m_gl->glVertexPointer(3, GL_FLOAT, stride, run.vertices.data() + 6);
        // Nine floats per corner: 10 characters on one page are 360 floats, 40 corners, 10 quads.
        m_gl->glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(run.vertices.size() / 9));
        run.vertices.clear();
    }
    m_gl->glDisableClientState(GL_COLOR_ARRAY);
    m_gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    m_gl->glDisableClientState(GL_VERTEX_ARRAY);

    m_gl->glShadeModel(static_cast<GLenum>(shadeModel));
    m_gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    if (!textureWasOn)
        m_gl->glDisable(GL_TEXTURE_2D);
    m_gl->glPopAttrib();
}
