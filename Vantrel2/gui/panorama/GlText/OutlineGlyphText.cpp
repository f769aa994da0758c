#include "OutlineGlyphText.h"

#include "ConvertToGLFormat.h"

#include <QFontMetrics>
#include <QOpenGLFunctions_1_5>
#include <QPainter>
#include <QRegularExpression>

OutlineGlyphText::OutlineGlyphText(QOpenGLFunctions_1_5* gl) : m_gl(gl) {}

OutlineGlyphText::~OutlineGlyphText()
{
    for (OutlineGlyph& g : m_glyphs) {
        if (g.texture)
            m_gl->glDeleteTextures(1, &g.texture);
    }
}

QImage OutlineGlyphText::toGlTextureImage(const QImage& source)
{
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
    const QFontMetrics metrics(m_font);
    m_lineHeight = metrics.height() + 2;
    m_gl->glEnable(GL_TEXTURE_2D);

    static const QPoint offsets[] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                                     {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
    for (int c = 0; c < 256; ++c) {
        OutlineGlyph& g = m_glyphs[static_cast<std::size_t>(c)];
        m_gl->glDeleteTextures(1, &g.texture);
        g.texture = 0;
        const QString text(QChar(static_cast<ushort>(c)));
        g.width = metrics.horizontalAdvance(text);
        g.height = metrics.height();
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
            painter.setFont(m_font);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            painter.setPen(m_outlineColor);
            for (const QPoint& offset : offsets)
                painter.drawText(image.rect().translated(offset), flags, text);
            painter.setPen(m_textColor);
            painter.drawText(image.rect(), flags, text);
        }
        m_workImage = toGlTextureImage(image);

        m_gl->glGenTextures(1, &g.texture);
        m_gl->glBindTexture(GL_TEXTURE_2D, g.texture);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, m_workImage.constBits());
    }
    m_gl->glDisable(GL_TEXTURE_2D);
}

void OutlineGlyphText::renderText(int x, int y, int z, const QString& text, bool replaceSeparators)
{
    QString shown = text;
    if (replaceSeparators) {
        static const QRegularExpression separators(QStringLiteral("[,']"));
        shown.replace(separators, QStringLiteral(" "));
    }
    m_gl->glPushMatrix();
    m_gl->glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y - m_lineHeight),
                       static_cast<GLfloat>(z));
    m_gl->glEnable(GL_TEXTURE_2D);
    // Places come from the running advance, not from a matrix change per glyph, and a repeated
    // glyph stays in the batch: every state change between glyphs costs the driver a draw.
    GLfloat left = 0;
    GLuint bound = 0;
    bool open = false;
    for (const QChar unit : qAsConst(shown)) {
        const OutlineGlyph& g = m_glyphs[static_cast<std::size_t>(glyphCode(unit.unicode()))];
        const GLfloat w = static_cast<GLfloat>(g.width);
        const GLfloat h = static_cast<GLfloat>(g.height);
        if (!open || g.texture != bound) {
            if (open)
                m_gl->glEnd();
            m_gl->glBindTexture(GL_TEXTURE_2D, g.texture);
            bound = g.texture;
            m_gl->glBegin(GL_QUADS);
            open = true;
        }
        const GLfloat right = left + w;
        m_gl->glTexCoord2f(0, 1);
        m_gl->glVertex3f(left, 0, 0);
        m_gl->glTexCoord2f(1, 1);
        m_gl->glVertex3f(right, 0, 0);
        m_gl->glTexCoord2f(1, 0);
        m_gl->glVertex3f(right, h, 0);
        m_gl->glTexCoord2f(0, 0);
        m_gl->glVertex3f(left, h, 0);
        left = right;
    }
    if (open)
        m_gl->glEnd();
    m_gl->glDisable(GL_TEXTURE_2D);
    m_gl->glPopMatrix();
}

int OutlineGlyphText::textWidth(const QString& text) const
{
    int width = 0;
    for (const QChar unit : text)
        width += m_glyphs[static_cast<std::size_t>(glyphCode(unit.unicode()))].width;
    return width;
}
