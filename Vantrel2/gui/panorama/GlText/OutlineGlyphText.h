#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <qopengl.h>

#include <array>
#include <memory>
#include <vector>

class QOpenGLFunctions_1_5;
struct OutlineGlyphAtlas;

// One character code's place in the atlas: the atlas texture (0 when the code has no glyph), the
// size in pixels and the texture rectangle (t0 the bottom row, t1 the top row).
struct OutlineGlyph
{
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    float s0 = 0, s1 = 0;
    float t0 = 0, t1 = 0;
};

// Draws short labels from one atlas texture of the character codes 0 .. 127: the character in the
// text colour over a one-pixel outline in the outline colour. All calls need the GL context
// current; drawing is one textured quad per character, blending left to the caller. Labels can be
// queued and drawn together: one draw call for all of them.
class OutlineGlyphText
{
public:
    explicit OutlineGlyphText(QOpenGLFunctions_1_5* gl);
    ~OutlineGlyphText();

    OutlineGlyphText(const OutlineGlyphText&) = delete;
    OutlineGlyphText& operator=(const OutlineGlyphText&) = delete;

    // (Re)sets the atlas of the glyphs glyphCode draws. It is made at its first use (the metrics
    // below) and uploaded at the first text drawn; one prepared for the same font and colours is
    // only uploaded.
    void buildGlyphs(QFont font, QColor textColor, QColor outlineColor);

    struct Style
    {
        QFont font;
        QColor text;
        QColor outline;
    };
    // Starts drawing the atlases of these styles on Qt's global thread pool and keeps them for the
    // life of the process. GUI thread.
    static void prepareGlyphs(const std::vector<Style>& styles);
    // Returns once no prepared atlas is still being drawn.
    static void waitForPreparedGlyphs();
    // Draws the text with its box ending at y (y growing downward). With replaceSeparators, ","
    // and "'" are drawn as spaces.
    void renderText(int x, int y, int z, const QString& text, bool replaceSeparators);
    // As renderText, but only noted; drawQueued draws all noted texts in the order noted.
    void queueText(int x, int y, int z, const QString& text, bool replaceSeparators);
    void drawQueued();
    // Horizontal advance of renderText without separator replacement.
    int textWidth(const QString& text) const;
    // Font height + 2: the height of every glyph quad.
    int lineHeight() const;

    const OutlineGlyph& glyph(int code) const;
    // The atlas texture, uploaded first if no text was drawn yet.
    GLuint atlas();

    // The glyph code drawn for a UTF-16 code unit: codes 0 .. 127 as themselves, 128 .. 255 as a
    // space, anything above as glyph 0.
    static int glyphCode(ushort unit);

    // The source in ARGB32, in the layout of an RGBA texture (bottom row first).
    static QImage toGlTextureImage(const QImage& source);

private:
    // The atlas's glyphs from the prepared atlas or one drawn here, once per buildGlyphs.
    void takeGlyphs() const;
    void uploadAtlas();

    QOpenGLFunctions_1_5* m_gl;
    QFont m_font;
    QColor m_textColor;
    QColor m_outlineColor;
    mutable std::array<OutlineGlyph, 256> m_glyphs{};
    GLuint m_atlas = 0;
    mutable int m_lineHeight = 0;
    mutable bool m_glyphsTaken = true; // nothing to take before buildGlyphs
    mutable std::shared_ptr<const OutlineGlyphAtlas> m_toUpload;
    // Queued quads: s, t, x, y, z per corner.
    std::vector<GLfloat> m_queue;
};
