// The waterfall's pass: the row textures drawn over the area, or the pixel lines kept from them
// and copied into the frame.

#include "Panorama.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_1_5>

#include <algorithm>
#include <array>
#include <vector>

void Panorama::drawWaterfall()
{
    const int n = std::min(binCount / wfTextureSize, wfTexturesPerSet);
    if (n <= 0 || sampleRate <= 0)
        return;
    if (!drawWaterfallLines(n))
        drawWaterfallTextures(n);
}

void Panorama::drawWaterfallTextures(int n)
{
    const float e = 2.0f * static_cast<float>(zoomPos) / static_cast<float>(sampleRate);
    gl->glPushMatrix();
    gl->glTranslatef(0.0f, 1.0f - 2.0f * static_cast<float>(rulePos) / heightPx, 0.0f);
    gl->glScalef(1.0f, -2.0f / heightPx, 1.0f);
    gl->glTranslatef(e, 0.0f, 0.0f);
    gl->glScalef(zoomScale, 1.0f, 1.0f);
    // Whole rows: the newest completed row right under the divider.
    gl->glScalef(1.0f, wfRowHeight, 1.0f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);

    std::array<WfQuad, 3> quads;
    const int count = waterfallQuads(wfRow, quads);
    const float width = 2.0f / n;
    const float start = -1.0f - e - 1.0f / static_cast<float>(binCount);
    for (int i = 0; i < n; ++i) {
        const float x0 = start + i * width;
        const float x1 = x0 + width;
        // The quads of one texture set in one batch (they cover different rows).
        for (int set = 0; set < 2; ++set) {
            bool open = false;
            for (int q = 0; q < count; ++q) {
                const WfQuad& w = quads[std::size_t(q)];
                if (w.set != set)
                    continue;
                if (!open) {
                    gl->glBindTexture(GL_TEXTURE_2D, wfTextureIds[std::size_t(set)][std::size_t(i)]);
                    gl->glBegin(GL_QUADS);
                    open = true;
                }
                gl->glTexCoord2f(0.0f, w.tTop);
                gl->glVertex3f(x0, w.rowTop, -45.0f);
                gl->glTexCoord2f(1.0f, w.tTop);
                gl->glVertex3f(x1, w.rowTop, -45.0f);
                gl->glTexCoord2f(1.0f, w.tBottom);
                gl->glVertex3f(x1, w.rowBottom, -45.0f);
                gl->glTexCoord2f(0.0f, w.tBottom);
                gl->glVertex3f(x0, w.rowBottom, -45.0f);
            }
            if (open)
                gl->glEnd();
        }
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
}

void Panorama::releaseWaterfallLines()
{
    if (glx && wfLines.fbo != 0)
        glx->glDeleteFramebuffers(1, &wfLines.fbo);
    if (wfLines.texture != 0)
        glDeleteTextures(1, &wfLines.texture);
    wfLines = WfLines{};
}

bool Panorama::drawWaterfallLines(int textures)
{
    if (!glx)
        return false;
    WfLines& w = wfLines;
    const int width = widthPx;
    const int height = static_cast<int>(heightPx - rulePos);
    if (width <= 0 || height <= 0)
        return true;

    GLint drawFbo = 0;
    GLint readFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    if (w.width != width || w.height != height) {
        if (w.texture == 0) {
            glGenTextures(1, &w.texture);
            glx->glGenFramebuffers(1, &w.fbo);
        }
        glBindTexture(GL_TEXTURE_2D, w.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glx->glBindFramebuffer(GL_FRAMEBUFFER, w.fbo);
        glx->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, w.texture, 0);
        const bool complete = glx->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
        glx->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
        if (!complete) {
            releaseWaterfallLines();
            glx = nullptr;
            return false;
        }
        w.width = width;
        w.height = height;
        w.row = -1;
    }

    const int ring = wfRowLimit + 1;
    const bool sameView = w.row >= 0 && w.zoomPos == zoomPos && w.zoomScale == zoomScale &&
                          w.sampleRate == sampleRate && w.textures == textures && w.binCount == binCount &&
                          w.rowHeight == wfRowHeight;
    const int advanced = sameView ? ((wfRow - w.row) % ring + ring) % ring : -1;
    if (advanced != 0) {
        glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, w.fbo);
        fillWaterfallLines(textures, advanced <= wfPendingCapacity ? advanced : -1);
        glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
        w.row = wfRow;
        w.zoomPos = zoomPos;
        w.zoomScale = zoomScale;
        w.sampleRate = sampleRate;
        w.textures = textures;
        w.binCount = binCount;
        w.rowHeight = wfRowHeight;
    }

    // Ring lines 0 .. top hold the screen's lines top .. 0 (the frame counts its lines upwards),
    // the lines above top the rest down to the bottom edge.
    const int t = w.top;
    glx->glBindFramebuffer(GL_READ_FRAMEBUFFER, w.fbo);
    glx->glBlitFramebuffer(0, 0, width, t + 1, 0, height - 1 - t, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (t + 1 < height)
        glx->glBlitFramebuffer(0, t + 1, width, height, 0, 0, width, height - 1 - t, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
    glx->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    return true;
}

void Panorama::fillWaterfallLines(int textures, int newRows)
{
    WfLines& w = wfLines;
    const int ring = wfRowLimit + 1;
    const auto rowOfAge = [&](int age) { return ((wfRow - 1 - age) % ring + ring) % ring; };
    // The lines a row takes: the row height with the part of a line left over by the rows before.
    const auto linesOfRow = [&] {
        const float p = w.carry + wfRowHeight;
        const int lines = static_cast<int>(p);
        w.carry = p - static_cast<float>(lines);
        return lines;
    };
    // A row on the ring lines top - lines + 1 .. top, in one or two pieces.
    struct Strip
    {
        int row;
        int y0;
        int y1;
    };
    std::array<Strip, 2 * wfPendingCapacity> incremental;
    std::vector<Strip> all;
    Strip* strips = incremental.data();
    int count = 0;
    const auto place = [&](Strip* out, int row, int top, int lines) {
        const int y1 = top + 1;
        const int y0 = y1 - lines;
        if (y0 >= 0) {
            out[count++] = {row, y0, y1};
        } else {
            out[count++] = {row, 0, y1};
            out[count++] = {row, y0 + w.height, w.height};
        }
    };
    if (newRows < 0) {
        // All of it: the newest completed row at the top, older rows below until the area is full.
        w.carry = 0.0f;
        w.top = w.height - 1;
        all.resize(std::size_t(w.height));
        strips = all.data();
        for (int age = 0, s = 0; s < w.height && age < ring - 1; ++age) {
            const int lines = std::min(linesOfRow(), w.height - s);
            if (lines > 0)
                place(strips, rowOfAge(age), w.top - s, lines);
            s += lines;
        }
    } else {
        for (int age = newRows - 1; age >= 0; --age) {
            const int lines = std::min(linesOfRow(), w.height);
            if (lines <= 0)
                continue;
            w.top = (w.top + lines) % w.height;
            place(strips, rowOfAge(age), w.top, lines);
        }
    }
    if (count == 0)
        return;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, w.width, w.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    const auto lineY = [&](int y) { return -1.0f + 2.0f * static_cast<float>(y) / static_cast<float>(w.height); };

    // Black under every row, where the textures do not reach.
    glDisable(GL_TEXTURE_2D);
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glBegin(GL_QUADS);
    for (int k = 0; k < count; ++k) {
        gl->glVertex3f(-1.0f, lineY(strips[k].y0), -45.0f);
        gl->glVertex3f(1.0f, lineY(strips[k].y0), -45.0f);
        gl->glVertex3f(1.0f, lineY(strips[k].y1), -45.0f);
        gl->glVertex3f(-1.0f, lineY(strips[k].y1), -45.0f);
    }
    gl->glEnd();

    // Each row from the middle of its texture line, across as the textures are drawn.
    const float e = 2.0f * static_cast<float>(zoomPos) / static_cast<float>(sampleRate);
    gl->glTranslatef(e, 0.0f, 0.0f);
    gl->glScalef(zoomScale, 1.0f, 1.0f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float width = 2.0f / textures;
    const float start = -1.0f - e - 1.0f / static_cast<float>(binCount);
    for (int set = 0; set < 2; ++set) {
        const auto inSet = [&](const Strip& s) { return (s.row < wfTextureSize ? 0 : 1) == set; };
        if (std::none_of(strips, strips + count, inSet))
            continue;
        for (int i = 0; i < textures; ++i) {
            const float x0 = start + i * width;
            const float x1 = x0 + width;
            gl->glBindTexture(GL_TEXTURE_2D, wfTextureIds[std::size_t(set)][std::size_t(i)]);
            gl->glBegin(GL_QUADS);
            for (int k = 0; k < count; ++k) {
                const Strip& s = strips[k];
                if (!inSet(s))
                    continue;
                const float t = (static_cast<float>(s.row % wfTextureSize) + 0.5f) / wfTextureSize;
                gl->glTexCoord2f(0.0f, t);
                gl->glVertex3f(x0, lineY(s.y0), -45.0f);
                gl->glTexCoord2f(1.0f, t);
                gl->glVertex3f(x1, lineY(s.y0), -45.0f);
                gl->glTexCoord2f(1.0f, t);
                gl->glVertex3f(x1, lineY(s.y1), -45.0f);
                gl->glTexCoord2f(0.0f, t);
                gl->glVertex3f(x0, lineY(s.y1), -45.0f);
            }
            gl->glEnd();
        }
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
