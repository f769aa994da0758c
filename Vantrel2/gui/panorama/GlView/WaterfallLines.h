#pragma once

#include <QtGui/qopengl.h>

#include <limits>
#include <vector>

class QOpenGLExtraFunctions;

// A waterfall as it is shown, at the frame's own resolution: a ring of pixel lines in a
// framebuffer object. Each completed row is drawn into it once, as the whole lines its height
// comes to (the part of a line left over goes to the next row), and the ring is copied into each
// frame, so that a software rasteriser does not sample the row textures over the whole area
// every frame. The owner draws the rows into the strips laid out here; GL thread only, with the
// owner's context current.
class WaterfallLines
{
public:
    // A row on the ring lines [y0, y1).
    struct Strip
    {
        int row;
        int y0;
        int y1;
    };
    enum class Ring
    {
        Kept,  // as it was
        Made,  // made anew for a new size: to be filled
        Failed // no framebuffer object here: the lines are released
    };

    // The ring for width x height lines; the framebuffer bindings are left as they were.
    Ring ensure(QOpenGLExtraFunctions& f, int width, int height);
    // Frees the GL objects (f null: their context is gone) and forgets the ring.
    void release(QOpenGLExtraFunctions* f);

    // Lays out the rows of a ring of 'ringRows' rows whose row 'building' is being built, each
    // 'rowLines' lines high: newRows < 0 all of them anew, the newest completed row on the top
    // line and older rows below until the ring is full, the rows' phase starting at 'phase';
    // else the newRows completed last, above what the ring holds. Appends their strips.
    void layOut(int newRows, int building, int ringRows, float rowLines, float phase, std::vector<Strip>& out);
    // Appends the strips of 'row' on the 'lines' lines above the newest row, leaving the ring as
    // it is (a row being built, shown until the next layOut).
    void placeAbove(int row, int lines, std::vector<Strip>& out) const;
    // Copies the ring into the bound draw framebuffer, the newest line on the frame's line
    // 'topLine' (counted upwards, as GL does) and the rest below it, onto the frame's lines
    // [from, to) only; the read binding goes back to 'readFbo'.
    void present(QOpenGLExtraFunctions& f, int topLine, GLuint readFbo, int from = std::numeric_limits<int>::min(),
                 int to = std::numeric_limits<int>::max()) const;

    GLuint framebuffer() const { return m_fbo; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void place(int row, int top, int lines, std::vector<Strip>& out) const;

    GLuint m_fbo = 0;
    GLuint m_texture = 0;
    int m_width = 0;
    int m_height = 0;
    int m_top = 0;        // the ring line of the newest row's top line
    float m_carry = 0.0f; // the part of a line the rows so far have left over
};
