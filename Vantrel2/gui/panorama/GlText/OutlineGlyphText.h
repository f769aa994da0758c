#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <qopengl.h>

#include <array>

class QOpenGLFunctions_1_5;

// Texture of one character code; 0 when the code has no glyph.
struct OutlineGlyph
{
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

// Draws short labels with one outlined texture per character code 0 .. 255: the character in the
// text colour over a one-pixel outline in the outline colour. All calls need the GL context
// current; drawing is one textured quad per character, blending left to the caller.
class OutlineGlyphText
{
public:
    explicit OutlineGlyphText(QOpenGLFunctions_1_5* gl);
    ~OutlineGlyphText();

    OutlineGlyphText(const OutlineGlyphText&) = delete;
    OutlineGlyphText& operator=(const OutlineGlyphText&) = delete;

    // (Re)creates all 256 glyph textures.
    void buildGlyphs(QFont font, QColor textColor, QColor outlineColor);
    // Draws the text with its box ending at y (y growing downward). With replaceSeparators, ","
    // and "'" are drawn as spaces.
    void renderText(int x, int y, int z, const QString& text, bool replaceSeparators);
    // Horizontal advance of renderText without separator replacement.
    int textWidth(const QString& text) const;
    // Font height + 2: the height of every glyph quad.
    int lineHeight() const { return m_lineHeight; }

    const OutlineGlyph& glyph(int code) const { return m_glyphs[static_cast<std::size_t>(code & 0xFF)]; }
    const QImage& workImage() const { return m_workImage; }

    // The glyph code drawn for a UTF-16 code unit: codes 0 .. 127 as themselves, 128 .. 255 as a
    // space, anything above as glyph 0.
    static int glyphCode(ushort unit);

    // The source in ARGB32, in the layout of an RGBA texture (bottom row first).
    static QImage toGlTextureImage(const QImage& source);

private:
    QOpenGLFunctions_1_5* m_gl;
    QImage m_workImage;
    QFont m_font;
    QColor m_textColor;
    QColor m_outlineColor;
    std::array<OutlineGlyph, 256> m_glyphs{};
    int m_lineHeight = 0;
};
