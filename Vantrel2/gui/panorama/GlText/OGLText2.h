#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <qopengl.h>

#include <array>
#include <memory>
#include <vector>

class QOpenGLFunctions_1_5;

// A glyph in the atlas: its page, its size in pixels and its texture rectangle (t0 the bottom
// row, t1 the top row).
struct AtlasGlyph
{
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    float s0 = 0, s1 = 0;
    float t0 = 0, t1 = 0;
};

// Draws text of any UTF-16 character in the current GL colour. Glyphs are rasterised on first use
// into 256 x 256 alpha pages, packed left to right in rows, and cached by code. Texts can be
// queued, each in a colour of its own, and drawn together: one draw call per page. All calls need
// the GL context current; the destructor too.
class OGLText2
{
public:
    static constexpr int PageSize = 256;

    OGLText2(QOpenGLFunctions_1_5* gl, const QFont& font);
    virtual ~OGLText2();

    OGLText2(const OGLText2&) = delete;
    OGLText2& operator=(const OGLText2&) = delete;

    // Top-left corner of the first glyph box at (x, y) in the current modelview coordinates
    // (y growing downward), depth z. GL state is restored afterwards, except the blend function.
    void renderText(float x, float y, float z, const QString& text);
    // As renderText in the given colour (red, green, blue, alpha from 0 to 1), but only noted;
    // drawQueued draws the noted texts, restoring GL state as renderText does.
    void queueText(float x, float y, float z, const QString& text, const std::array<GLfloat, 4>& rgba);
    void drawQueued();
    // The cached glyph, rasterised into the atlas first when missing.
    AtlasGlyph glyph(ushort code);
    void addPage();

    int pageCount() const;
    QList<GLuint> pages() const;
    int cachedGlyphs() const;
    bool isCached(ushort code) const;
    // Where the next glyph goes in the last page.
    QPoint nextPosition() const;

private:
    // Queued quads of one page: s, t, r, g, b, a, x, y, z per corner.
    struct PageRun
    {
        GLuint texture = 0;
        std::vector<GLfloat> vertices;
    };

    struct Private;
    std::unique_ptr<Private> d;
    QOpenGLFunctions_1_5* m_gl;
    std::vector<PageRun> m_runs;
};
