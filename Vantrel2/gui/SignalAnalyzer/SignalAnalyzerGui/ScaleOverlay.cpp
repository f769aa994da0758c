/*
 * Keeps a plot's painted scale as a GL texture and lays it over the frames. When stale() reports a
 * new key, the widget paints into an image from canvas() and hands it to upload(); after that
 * draw() needs nothing but the texture. release() drops the texture and the valid mark together,
 * so the next frame has to paint and upload again.
 */
#include "ScaleOverlay.h"

#include <QOpenGLFunctions_1_5>

// A 400 by 200 widget at ratio 1.5 gets 600 by 300 pixels, while the painter still works in widget
// coordinates.
QImage ScaleOverlay::canvas(const QSize& size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

void ScaleOverlay::upload(QOpenGLFunctions_1_5* gl, const QByteArray& key, const QImage& image)
{
    if (!gl)
        return;
    // Bytes in R, G, B, A order match the GL_RGBA upload whatever the machine's byte order, and
    // four-byte pixels leave no padding between rows.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (!m_texture)
        gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter expects mipmaps; with none uploaded the texture would be
    // incomplete.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.constBits());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_key = key;
    m_valid = true;
}

void ScaleOverlay::draw(QOpenGLFunctions_1_5* gl) const
{
    if (!gl || !m_valid)
        return;
    gl->glEnable(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl->glEnable(GL_BLEND);
    // The image is premultiplied.
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Image row 0 is the top.
    gl->glBegin(GL_QUADS);
    gl->glTexCoord2f(0.0f, 0.0f);
    gl->glVertex2f(-1.0f, 1.0f);
    gl->glTexCoord2f(1.0f, 0.0f);
    gl->glVertex2f(1.0f, 1.0f);
    gl->glTexCoord2f(1.0f, 1.0f);
    gl->glVertex2f(1.0f, -1.0f);
    gl->glTexCoord2f(0.0f, 1.0f);
    gl->glVertex2f(-1.0f, -1.0f);
    gl->glEnd();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_TEXTURE_2D);
    gl->glDisable(GL_BLEND);
}

void ScaleOverlay::release(QOpenGLFunctions_1_5* gl)
{
    if (gl && m_texture)
        gl->glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_valid = false;
}
