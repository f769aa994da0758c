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
    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    // Frame lines per pixel of the mappings, and the frame line the area under the ruler starts on.
    const double ratio = static_cast<double>(viewport[3]) / widgetHeight;
    const WaterfallFrame area{viewport[2], viewport[3], ratio,
                              static_cast<int>(std::lround(static_cast<double>(rulerPos.value) * ratio))};
    const bool lines = columns > 0 && drawWaterfallLines(columns, area);
    // Below the ruler, what the lines do not cover is black (the frame was cleared with the
    // spectrum's background).
    const int uncovered = area.height - area.top - (lines ? m_lines.height() : 0);
    if (uncovered > 0) {
        gl->glClearColor(0, 0, 0, 1);
        gl->glScissor(viewport[0], viewport[1], viewport[2], uncovered);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
    }
    if (columns > 0 && !lines)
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

bool PanBandScope::drawWaterfallLines(int columns, const WaterfallFrame& area)
{
    if (!glx)
        return false;
    const int width = area.width;
    const int frameHeight = area.height;
    const double ratio = area.ratio;
    const int areaTop = area.top;
    const int historyLines = static_cast<int>(Rows * RowHeight * ratio);
    const int height = std::min(frameHeight - areaTop, historyLines);
    if (width <= 0 || height <= 0)
        return true;
    const WaterfallLines::Ring ring = m_lines.ensure(*glx, width, height);
    if (ring == WaterfallLines::Ring::Failed) {
        glx = nullptr;
        return false;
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
    const bool same = ring == WaterfallLines::Ring::Kept && m_linesRow >= 0 && m_linesView == view;
    const int advanced = same ? (q - m_linesRow + Rows) % Rows : -1;
    // The row being built is the history's lowest, where the area is tall enough to show it.
    const bool live = height == historyLines;
    if (advanced != 0 || live) {
        const bool anew = advanced < 0 || advanced > PendingCapacity;
        // A row's height in frame lines; a line goes to the row its middle lies in, as where the
        // tiles are drawn over the area: the rows' phase starts at half a line.
        const float rowLines = static_cast<float>(RowHeight * static_cast<double>(width) / widgetWidth);
        m_strips.clear();
        m_lines.layOut(anew ? -1 : advanced, q, Rows, rowLines, 0.5f, m_strips);
        if (live)
            m_lines.placeAbove(q, std::max(1, static_cast<int>(rowLines)), m_strips);
        drawWaterfallStrips(columns, anew);
        m_linesRow = q;
        m_linesView = view;
    }

    GLint readFbo = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    m_lines.present(*glx, frameHeight - 1 - areaTop, GLuint(readFbo));
    return true;
}

void PanBandScope::drawWaterfallStrips(int columns, bool anew)
{
    if (m_strips.empty())
        return;
    GLint drawFbo = 0;
    GLint viewport[4];
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_lines.framebuffer());
    gl->glViewport(0, 0, m_lines.width(), m_lines.height());
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    if (anew)
        gl->glClear(GL_COLOR_BUFFER_BIT);
    // x in pixels of the mappings, y in ring lines.
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glTranslatef(-1, -1, 0);
    gl->glScalef(2.0f / static_cast<float>(widgetWidth), 2.0f / static_cast<float>(m_lines.height()), 1);
    const auto quad = [&](GLfloat x0, GLfloat x1, const WaterfallLines::Strip& s, GLfloat t) {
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
    for (const WaterfallLines::Strip& s : m_strips)
        quad(0, static_cast<GLfloat>(widgetWidth), s, 0);
    gl->glEnd();

    // Each row from the middle of its tile line, across as the tiles are drawn.
    gl->glColor4f(1, 1, 1, 1);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (int bank = 0; bank < 2; ++bank) {
        const auto inBank = [&](const WaterfallLines::Strip& s) { return (s.row < TileSize ? 0 : 1) == bank; };
        if (std::none_of(m_strips.begin(), m_strips.end(), inBank))
            continue;
        for (int col = 0; col < columns; ++col) {
            const auto [x0, x1] = tileEdges(col);
            gl->glBindTexture(GL_TEXTURE_2D, m_banks[std::size_t(bank)][std::size_t(col)]);
            gl->glBegin(GL_QUADS);
            for (const WaterfallLines::Strip& s : m_strips) {
                if (inBank(s))
                    quad(x0, x1, s, (static_cast<GLfloat>(s.row % TileSize) + 0.5f) / TileSize);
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
    glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
}
