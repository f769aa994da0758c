// The waterfall's pass: the row textures drawn over the area, or the pixel lines kept from them
// and copied into the frame.

#include "Panorama.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_1_5>

#include <algorithm>
#include <array>
#include <vector>

// Gives the height in pixels of the area below the divider if the pixel lines can be used, else 0.
// It also gives 0 once updateWaterfallLines has dropped glx because the lines could not be made.
int Panorama::waterfallLinesHeight() const
{
    const int height = static_cast<int>(heightPx - rulePos);
    return glx && waterfallTextures() > 0 && sampleRate > 0 && widthPx > 0 && height > 0 ? height : 0;
}

// Takes one of two ways. If updateWaterfallLines left wfLinesShown set, the kept lines are copied
// into the frame and nothing is cleared here; otherwise the area is blackened where needed and the
// textures are drawn as quads.
void Panorama::drawWaterfall()
{
    const int n = waterfallTextures();
    const bool shown = n > 0 && sampleRate > 0;
    const int height = static_cast<int>(heightPx - rulePos);
    if (shown && wfLinesShown) {
        if (widthPx <= 0 || height <= 0)
            return;
        GLint readFbo = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        // A copy the scissor test cuts is no plain copy of rows to a software rasteriser: an area
        // as wide as the frame is cut by the rows copied.
        const bool rowsOnly = drawnArea.isNull() || drawnArea.width() >= widthPx;
        if (rowsOnly) {
            // drawnArea counts y from the top, while these rows count from the bottom. With
            // heightPx 600 and an area at y 200 of height 100, from is 600 - 200 - 100 = 300 and
            // to is 400.
            const int from = drawnArea.isNull() ? 0 : heightPx - drawnArea.y() - drawnArea.height();
            const int to = drawnArea.isNull() ? height : heightPx - drawnArea.y();
            // The row range already limits the copy, so the scissor test is off meanwhile. It is
            // switched back on only if there is a drawn area.
            glDisable(GL_SCISSOR_TEST);
            wfLines.present(*glx, height - 1, GLuint(readFbo), from, to);
            if (!drawnArea.isNull())
                glEnable(GL_SCISSOR_TEST);
        } else {
            wfLines.present(*glx, height - 1, GLuint(readFbo));
        }
        return;
    }
    // Black where no row reaches: the frame was cleared with the background's colour, or (lines
    // that could not be made) not cleared here at all.
    if (backgroundType == 0 || !wfAreaCleared) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // A divider at or below the bottom edge gives a height of zero or less, which is cleared
        // as no rows.
        clearRows(GL_COLOR_BUFFER_BIT, 0, std::max(height, 0));
    }
    if (shown)
        drawWaterfallTextures(n);
}

void Panorama::drawWaterfallTextures(int n)
{
    // The offset zoomPos on a scale where the whole sampleRate spans 2. A point p of the unzoomed
    // picture lands at e + zoomScale * (p - e), so p = e stays in place at any zoom. With
    // sampleRate 192000 and zoomPos 48000, e is 0.5.
    const float e = 2.0f * static_cast<float>(zoomPos) / static_cast<float>(sampleRate);
    gl->glPushMatrix();
    // Puts y = 0 at the divider; the next scale makes one unit a pixel downwards, and the one by
    // wfRowHeight turns it into a row. The call made last acts on the vertices first, so the order
    // matters. With heightPx 600 and rulePos 150 the divider lies at 1 - 0.5 = 0.5.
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
    // Subtracting e here cancels the translation above when zoomScale is 1. The last term shifts
    // the picture left by half of 2 / binCount, the width of one bin if binCount bins fill the
    // span.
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
                // A texture must not be bound between glBegin and glEnd, so the bind comes just
                // before the batch opens. A set without quads opens no batch.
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

// Brings the kept lines up to date with the row textures, drawing just the rows added since the
// last call where it can. It sets the wfLinesShown by which drawWaterfall chooses its way, so it
// has to run first.
void Panorama::updateWaterfallLines()
{
    const int textures = waterfallTextures();
    wfLinesShown = glx && textures > 0 && sampleRate > 0;
    if (!wfLinesShown)
        return;
    const int width = widthPx;
    const int height = static_cast<int>(heightPx - rulePos);
    if (width <= 0 || height <= 0)
        return;
    const WaterfallLines::Ring ring = wfLines.ensure(*glx, width, height);
    if (ring == WaterfallLines::Ring::Failed) {
        // While glx stays null, later calls leave wfLinesShown false, so drawWaterfall goes on
        // with the textures instead of trying the lines again.
        glx = nullptr;
        wfLinesShown = false;
        return;
    }

    const int rows = wfRowLimit + 1;
    // The values that place and scale the rows. Lines drawn with other values no longer fit, so a
    // change in one of them has the whole area drawn anew.
    const std::array<double, 6> view{double(zoomPos), double(zoomScale), double(sampleRate),
                                     double(textures), double(binCount),  double(wfRowHeight)};
    const bool same = ring == WaterfallLines::Ring::Kept && wfLinesRow >= 0 && view == wfLinesView;
    // Row numbers wrap at rows, and adding rows before the second remainder removes a negative
    // result. With rows 1000, wfLinesRow 998 and wfRow 2, -996 becomes 4 new rows. Here -1 asks
    // for a full redraw and 0 means the lines are current.
    const int advanced = same ? ((wfRow - wfLinesRow) % rows + rows) % rows : -1;
    if (advanced != 0) {
        const bool anew = advanced < 0 || advanced > wfPendingCapacity;
        wfStrips.clear();
        wfLines.layOut(anew ? -1 : advanced, wfRow, rows, wfRowHeight, 0.0f, wfStrips);
        drawWaterfallStrips(textures, wfStrips, anew);
        wfLinesRow = wfRow;
        wfLinesView = view;
    }
}

// Draws the strips into the framebuffer of wfLines, bound for drawing only so that the read
// binding stays. The viewport and the draw binding are put back at the end; blending and the depth
// test are left enabled whatever they were on entry.
void Panorama::drawWaterfallStrips(int textures, const std::vector<WaterfallLines::Strip>& strips, bool anew)
{
    GLint drawFbo = 0;
    GLint viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, wfLines.framebuffer());
    glViewport(0, 0, wfLines.width(), wfLines.height());
    // The black quads and the row quads share one depth, so with the usual GL_LESS a depth test
    // would reject the rows drawn second. Without blending, each strip replaces what its lines
    // held before.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (anew) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT); // black where no row reaches
    }
    gl->glPushMatrix();
    gl->glLoadIdentity();
    // Maps the lower edge of pixel line y to the range -1 to 1: with a height of 400, y = 100
    // gives -0.5.
    const auto lineY = [&](int y) {
        return -1.0f + 2.0f * static_cast<float>(y) / static_cast<float>(wfLines.height());
    };

    // Black under every row, where the textures do not reach.
    glDisable(GL_TEXTURE_2D);
    gl->glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glBegin(GL_QUADS);
    for (const WaterfallLines::Strip& s : strips) {
        gl->glVertex3f(-1.0f, lineY(s.y0), -45.0f);
        gl->glVertex3f(1.0f, lineY(s.y0), -45.0f);
        gl->glVertex3f(1.0f, lineY(s.y1), -45.0f);
        gl->glVertex3f(-1.0f, lineY(s.y1), -45.0f);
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
        const auto inSet = [&](const WaterfallLines::Strip& s) { return (s.row < wfTextureSize ? 0 : 1) == set; };
        if (std::none_of(strips.begin(), strips.end(), inSet))
            continue;
        for (int i = 0; i < textures; ++i) {
            const float x0 = start + i * width;
            const float x1 = x0 + width;
            gl->glBindTexture(GL_TEXTURE_2D, wfTextureIds[std::size_t(set)][std::size_t(i)]);
            gl->glBegin(GL_QUADS);
            for (const WaterfallLines::Strip& s : strips) {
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
    glx->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
}
