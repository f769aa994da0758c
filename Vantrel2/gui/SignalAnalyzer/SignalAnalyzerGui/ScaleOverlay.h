#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGui/qopengl.h>

class QOpenGLFunctions_1_5;

// A plot's scale (axes, grid, labels) painted once into an image and drawn over every frame as one
// textured quad, until what it shows changes: frames draw no text and stroke no lines.
class ScaleOverlay
{
public:
    // Whether the picture painted for 'key' is not the one held.
    bool stale(const QByteArray& key) const { return !m_valid || key != m_key; }
    // A transparent image of the widget's size in device pixels to paint the scale into.
    static QImage canvas(const QSize& size, qreal ratio);
    // Takes the painted image as the picture for 'key'. The widget's context is current.
    void upload(QOpenGLFunctions_1_5* gl, const QByteArray& key, const QImage& image);
    // Blends the picture over the whole viewport (identity matrices, -1..1 either way).
    void draw(QOpenGLFunctions_1_5* gl) const;
    // Deletes the texture; the widget's context is current.
    void release(QOpenGLFunctions_1_5* gl);

private:
    GLuint m_texture = 0;
    QByteArray m_key;
    bool m_valid = false;
};
