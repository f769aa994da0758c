#include "WaterfallLines.h"

#include <QOpenGLExtraFunctions>

#include <algorithm>

WaterfallLines::Ring WaterfallLines::ensure(QOpenGLExtraFunctions& f, int width, int height)
{
    if (m_texture != 0 && width == m_width && height == m_height)
        return Ring::Kept;
    GLint drawFbo = 0;
    GLint readFbo = 0;
    f.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    f.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    if (m_texture == 0) {
        f.glGenTextures(1, &m_texture);
        f.glGenFramebuffers(1, &m_fbo);
    }
    f.glBindTexture(GL_TEXTURE_2D, m_texture);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized, with BGRA pixels: the window's own layout in software drivers, so that a copy
    // into the frame stays a copy of rows.
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    const bool complete = f.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    if (!complete) {
        release(&f);
        return Ring::Failed;
    }
    m_width = width;
    m_height = height;
    m_top = height - 1;
    m_carry = 0.0f;
    return Ring::Made;
}

void WaterfallLines::release(QOpenGLExtraFunctions* f)
{
    if (f && m_fbo != 0)
        f->glDeleteFramebuffers(1, &m_fbo);
    if (f && m_texture != 0)
        f->glDeleteTextures(1, &m_texture);
    *this = WaterfallLines{};
}

void WaterfallLines::place(int row, int top, int lines, std::vector<Strip>& out) const
{
    // Ring line y is kept on the texture's line m_height - 1 - y (see present).
    const auto stored = [&](int y0, int y1) { out.push_back({row, m_height - y1, m_height - y0}); };
    const int y1 = top + 1;
    const int y0 = y1 - lines;
    if (y0 >= 0) {
        stored(y0, y1);
    } else {
        stored(0, y1);
        stored(y0 + m_height, m_height);
    }
}

void WaterfallLines::layOut(int newRows, int building, int ringRows, float rowLines, float phase,
                            std::vector<Strip>& out)
{
    if (m_height <= 0)
        return;
    const auto rowOfAge = [&](int age) { return ((building - 1 - age) % ringRows + ringRows) % ringRows; };
    const auto linesOfRow = [&] {
        const float p = m_carry + rowLines;
        const int lines = static_cast<int>(p);
        m_carry = p - static_cast<float>(lines);
        return lines;
    };
    if (newRows < 0) {
        m_carry = phase;
        m_top = m_height - 1;
        for (int age = 0, s = 0; s < m_height && age < ringRows - 1; ++age) {
            const int lines = std::min(linesOfRow(), m_height - s);
            if (lines > 0)
                place(rowOfAge(age), m_top - s, lines, out);
            s += lines;
        }
        m_carry = phase;
        return;
    }
    for (int age = newRows - 1; age >= 0; --age) {
        const int lines = std::min(linesOfRow(), m_height);
        if (lines <= 0)
            continue;
        m_top = (m_top + lines) % m_height;
        place(rowOfAge(age), m_top, lines, out);
    }
}

void WaterfallLines::placeAbove(int row, int lines, std::vector<Strip>& out) const
{
    if (m_height > 0)
        place(row, (m_top + lines) % m_height, std::min(lines, m_height), out);
}

void WaterfallLines::present(QOpenGLExtraFunctions& f, int topLine, GLuint readFbo, int from, int to) const
{
    // Ring lines 0 .. top hold the shown lines top .. 0, the lines above top the rest below.
    // The texture holds them upside down and is copied flipped: software drivers keep a window's
    // lines top first, so there the flip cancels theirs and the blit is a plain copy of rows.
    const int t = m_top;
    const int h = m_height;
    // Texture lines from 'source' downwards onto the frame's lines [y0, y1) upwards.
    const auto copy = [&](int source, int y0, int y1) {
        const int a = std::max(y0, from);
        const int b = std::min(y1, to);
        if (a < b)
            f.glBlitFramebuffer(0, source - (a - y0), m_width, source - (b - y0), 0, a, m_width, b,
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
    };
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    copy(h, topLine - t, topLine + 1);
    if (t + 1 < h)
        copy(h - t - 1, topLine + 1 - h, topLine - t);
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
}
