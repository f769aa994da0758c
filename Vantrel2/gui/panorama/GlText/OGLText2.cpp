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
    QImage empty(PageSize, PageSize, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QImage page(PageSize, PageSize, QImage::Format_ARGB32);
    convertToGLFormat(page, empty);
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, PageSize, PageSize, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, page.constBits());
    d->pages.append(texture);
}

AtlasGlyph OGLText2::glyph(ushort code)
{
    m_gl->glEnable(GL_TEXTURE_2D);
    const auto cached = d->glyphs.constFind(code);
    if (cached != d->glyphs.constEnd())
        return *cached;

    if (d->pages.isEmpty())
        addPage();
    const GLuint page = d->pages.last();
    const QString text{QChar(code)};
    const int w = d->metrics.horizontalAdvance(text);
    const int h = d->metrics.height();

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
    g.s0 = static_cast<float>(d->x) * texel;
    g.s1 = static_cast<float>(d->x + w) * texel;
    g.t0 = static_cast<float>(d->y) * texel;
    g.t1 = static_cast<float>(d->y + h) * texel;
    d->glyphs.insert(code, g);

    d->x += w;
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
    const GLboolean textureWasOn = m_gl->glIsEnabled(GL_TEXTURE_2D);
    GLint boundTexture = 0;
    m_gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLint shadeModel = GL_SMOOTH;
    m_gl->glGetIntegerv(GL_SHADE_MODEL, &shadeModel);

    m_gl->glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    m_gl->glPushMatrix();
    m_gl->glEnable(GL_TEXTURE_2D);
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (shadeModel != GL_FLAT)
        m_gl->glShadeModel(GL_FLAT);
    m_gl->glTranslatef(x, y, 0);

    // The quads of consecutive glyphs on one page go in one batch: a state change between glyphs
    // would cost the driver a draw per glyph.
    GLuint bound = 0;
    bool open = false;
    GLfloat left = 0;
    for (const QChar unit : text) {
        AtlasGlyph g;
        const auto cached = d->glyphs.constFind(unit.unicode());
        if (cached != d->glyphs.constEnd()) {
            g = *cached;
        } else {
            // Rasterising a glyph binds pages of its own.
            if (open) {
                m_gl->glEnd();
                open = false;
            }
            g = glyph(unit.unicode());
            bound = 0;
        }
        if (g.texture != bound) {
            if (open) {
                m_gl->glEnd();
                open = false;
            }
            m_gl->glBindTexture(GL_TEXTURE_2D, g.texture);
            bound = g.texture;
        }
        if (!open) {
            m_gl->glBegin(GL_QUADS);
            open = true;
        }
        const GLfloat w = static_cast<GLfloat>(g.width);
        const GLfloat h = static_cast<GLfloat>(g.height);
        const GLfloat right = left + w;
        m_gl->glTexCoord2f(g.s0, g.t0);
        m_gl->glVertex3f(left, h, z);
        m_gl->glTexCoord2f(g.s1, g.t0);
        m_gl->glVertex3f(right, h, z);
        m_gl->glTexCoord2f(g.s1, g.t1);
        m_gl->glVertex3f(right, 0, z);
        m_gl->glTexCoord2f(g.s0, g.t1);
        m_gl->glVertex3f(left, 0, z);
        left = right;
    }
    if (open)
        m_gl->glEnd();

    m_gl->glShadeModel(static_cast<GLenum>(shadeModel));
    m_gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    if (!textureWasOn)
        m_gl->glDisable(GL_TEXTURE_2D);
    m_gl->glPopMatrix();
    m_gl->glPopAttrib();
}
