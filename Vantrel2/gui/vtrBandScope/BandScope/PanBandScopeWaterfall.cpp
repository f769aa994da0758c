// The band scope's waterfall pass: the tiles drawn over the area, or the pixel lines kept from
// them and copied into the frame.
#include "PanBandScope.h"
#include "SaturatingCast.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_1_5>

#include <algorithm>
#include <array>
#include <cmath>

using vtr::toInt64;

namespace {

// Pixels of a waterfall row, and the rows of the two banks.
constexpr double RowHeight = 1.27;
constexpr int Rows = 256;

} // namespace

void PanBandScope::drawWaterfall()
{
    const int columns = std::clamp(binCount, 0, MaxBins) / TileSize;
    if (columns == 0)
        return;
    if (!drawWaterfallLines(columns))
        drawWaterfallTextures(columns);
}

std::pair<GLfloat, GLfloat> PanBandScope::tileEdges(int column) const
{
    const int n = std::clamp(binCount, 1, MaxBins);
    const double s = static_cast<double>(std::max<qint64>(span, 1));
    const double fc = static_cast<double>(centerFreq()) - s / 2 - s / (2.0 * n) + TileSize * column * s / n;
    return {static_cast<GLfloat>(freqToPixel(toInt64(fc))),
            static_cast<GLfloat>(freqToPixel(toInt64(fc + TileSize * s / n)))};
}

void PanBandScope::drawWaterfallTextures(int columns)
{
    // Whole rows: the newest completed row right under the ruler.
    const double top = static_cast<double>(rulerPos.value);
    const int q = waterfallRow & (Rows - 1);
    const int k = q % TileSize;
    const auto& current = m_banks[q >= TileSize ? 1 : 0];
    const auto& other = m_banks[q >= TileSize ? 0 : 1];
    auto rowY = [&](double local) { return static_cast<GLfloat>(top + RowHeight * local); };

    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl->glColor4f(1, 1, 1, 1);
    for (int col = 0; col < columns; ++col) {
        const auto [x0, x1] = tileEdges(col);
        auto quad = [&, x0 = x0, x1 = x1](unsigned int texture, double y0, double y1, double t0, double t1) {
            if (y1 <= y0)
                return;
            gl->glBindTexture(GL_TEXTURE_2D, texture);
            gl->glBegin(GL_QUADS);
            gl->glTexCoord2d(0, t0);
            gl->glVertex3f(x0, rowY(y0), -45);
            gl->glTexCoord2d(1, t0);
            gl->glVertex3f(x1, rowY(y0), -45);
            gl->glTexCoord2d(1, t1);
            gl->glVertex3f(x1, rowY(y1), -45);
            gl->glTexCoord2d(0, t1);
            gl->glVertex3f(x0, rowY(y1), -45);
            gl->glEnd();
        };
        const auto ci = static_cast<std::size_t>(col);
        quad(current[ci], 0, k, k / 128.0, 0);
        quad(other[ci], k, k + 128, 1, 0);
        quad(current[ci], k + 128, 256, 1, k / 128.0);
    }
    gl->glDisable(GL_TEXTURE_2D);
}

void PanBandScope::releaseWaterfallLines()
{
    if (glx && m_lines.fbo != 0)
        glx->glDeleteFramebuffers(1, &m_lines.fbo);
    if (gl && m_lines.texture != 0)
        gl->glDeleteTextures(1, &m_lines.texture);
    m_lines = WaterfallLines{};
}

bool PanBandScope::drawWaterfallLines(int columns)
{
    if (!glx)
        return false;
    WaterfallLines& w = m_lines;
    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int frameHeight = viewport[3];
    // Frame lines per pixel of the mappings.
    const double ratio = static_cast<double>(frameHeight) / widgetHeight;
    const int areaTop = static_cast<int>(std::lround(static_cast<double>(rulerPos.value) * ratio));
    const int historyLines = static_cast<int>(Rows * RowHeight * ratio);
    const int height = std::min(frameHeight - areaTop, historyLines);
    if (width <= 0 || height <= 0)
        return true;

    GLint drawFbo = 0;
    GLint readFbo = 0;
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    if (w.width != width || w.height != height) {
        if (w.texture == 0) {
            gl->glGenTextures(1, &w.texture);
            glx->glGenFramebuffers(1, &w.fbo);
        }
        gl->glBindTexture(GL_TEXTURE_2D, w.texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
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

    const int n = std::clamp(binCount, 0, MaxBins);
    const std::array<double, 9> view{double(width),
                                     double(frameHeight),
                                     double(widgetWidth),
                                     double(areaTop),
                                     double(span),
                                     double(centerFreq()),
                                     double(zoomPos.value),
                                     double(residualZoom),
                                     double(n)};
    const int q = waterfallRow & (Rows - 1);
    const int advanced = w.row >= 0 && w.view == view ? (q - w.row + Rows) % Rows : -1;
    // The row being built is the history's lowest, where the area is tall enough to show it.
    const bool live = height == historyLines;
    if (advanced != 0 || live) {
        glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, w.fbo);
        fillWaterfallLines(columns, advanced <= PendingCapacity ? advanced : -1, live);
        glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
        w.row = q;
        w.view = view;
    }

    // Ring lines 0 .. top hold the area's lines top .. 0 (the frame counts its lines upwards), the
    // lines above top the rest down to the area's bottom.
    const int t = w.top;
    const int areaLine0 = frameHeight - 1 - areaTop; // the frame line of the area's top line
    const int bottom = areaLine0 + 1 - height;
    glx->glBindFramebuffer(GL_READ_FRAMEBUFFER, w.fbo);
    glx->glBlitFramebuffer(0, 0, width, t + 1, 0, areaLine0 - t, width, areaLine0 + 1, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    if (t + 1 < height)
        glx->glBlitFramebuffer(0, t + 1, width, height, 0, bottom, width, areaLine0 - t, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
    glx->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    return true;
}

void PanBandScope::fillWaterfallLines(int columns, int newRows, bool live)
{
    WaterfallLines& w = m_lines;
    const int q = waterfallRow & (Rows - 1);
    const auto slotOfAge = [&](int age) { return (q - 1 - age + 2 * Rows) % Rows; };
    // The lines a row takes: its height in frame lines with the part of a line left over by the
    // rows before.
    const float rowLines = static_cast<float>(RowHeight * static_cast<double>(w.width) / widgetWidth);
    const auto linesOfRow = [&] {
        const float p = w.carry + rowLines;
        const int lines = static_cast<int>(p);
        w.carry = p - static_cast<float>(lines);
        return lines;
    };
    // A row on the ring lines top - lines + 1 .. top, in one or two pieces.
    struct Strip
    {
        int slot;
        int y0;
        int y1;
    };
    std::array<Strip, Rows + 2 * PendingCapacity + 2> strips;
    int count = 0;
    const auto place = [&](int slot, int top, int lines) {
        const int y1 = top + 1;
        const int y0 = y1 - lines;
        if (y0 >= 0) {
            strips[std::size_t(count++)] = {slot, y0, y1};
        } else {
            strips[std::size_t(count++)] = {slot, 0, y1};
            strips[std::size_t(count++)] = {slot, y0 + w.height, w.height};
        }
    };
    // A line goes to the row its middle lies in, as where the tiles are drawn over the area: the
    // rows' phase starts at half a line.
    constexpr float phase = 0.5f;
    if (newRows < 0) {
        // All of it: the newest completed row at the top, older rows below until the area is full.
        w.carry = phase;
        w.top = w.height - 1;
        for (int age = 0, s = 0; s < w.height && age < Rows; ++age) {
            const int lines = std::min(linesOfRow(), w.height - s);
            if (lines > 0)
                place(slotOfAge(age), w.top - s, lines);
            s += lines;
        }
        w.carry = phase;
    } else {
        for (int age = newRows - 1; age >= 0; --age) {
            const int lines = std::min(linesOfRow(), w.height);
            if (lines <= 0)
                continue;
            w.top = (w.top + lines) % w.height;
            place(slotOfAge(age), w.top, lines);
        }
    }
    if (live) {
        const int lines = std::max(1, static_cast<int>(rowLines));
        place(q, (w.top + lines) % w.height, lines);
    }
    if (count == 0)
        return;

    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    gl->glViewport(0, 0, w.width, w.height);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    if (newRows < 0)
        gl->glClear(GL_COLOR_BUFFER_BIT);
    // x in pixels of the mappings, y in ring lines.
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glTranslatef(-1, -1, 0);
    gl->glScalef(2.0f / static_cast<float>(widgetWidth), 2.0f / static_cast<float>(w.height), 1);
    const auto quad = [&](GLfloat x0, GLfloat x1, const Strip& s, GLfloat t) {
        gl->glTexCoord2f(0, t);
        gl->glVertex3f(x0, static_cast<GLfloat>(s.y0), -45);
        gl->glTexCoord2f(1, t);
        gl->glVertex3f(x1, static_cast<GLfloat>(s.y0), -45);
        gl->glTexCoord2f(1, t);
        gl->glVertex3f(x1, static_cast<GLfloat>(s.y1), -45);
        gl->glTexCoord2f(0, t);
        gl->glVertex3f(x0, static_cast<GLfloat>(s.y1), -45);
    };

    // Black under every row, where the tiles do not reach.
    gl->glDisable(GL_TEXTURE_2D);
    gl->glColor4f(0, 0, 0, 1);
    gl->glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i)
        quad(0, static_cast<GLfloat>(widgetWidth), strips[std::size_t(i)], 0);
    gl->glEnd();

    // Each row from the middle of its tile line, across as the tiles are drawn.
    gl->glColor4f(1, 1, 1, 1);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (int bank = 0; bank < 2; ++bank) {
        const auto inBank = [&](const Strip& s) { return (s.slot < TileSize ? 0 : 1) == bank; };
        if (std::none_of(strips.begin(), strips.begin() + count, inBank))
            continue;
        for (int col = 0; col < columns; ++col) {
            const auto [x0, x1] = tileEdges(col);
            gl->glBindTexture(GL_TEXTURE_2D, m_banks[std::size_t(bank)][std::size_t(col)]);
            gl->glBegin(GL_QUADS);
            for (int i = 0; i < count; ++i) {
                const Strip& s = strips[std::size_t(i)];
                if (inBank(s))
                    quad(x0, x1, s, (static_cast<GLfloat>(s.slot % TileSize) + 0.5f) / TileSize);
            }
            gl->glEnd();
        }
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_TEXTURE_2D);
    gl->glPopMatrix();
    gl->glEnable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
