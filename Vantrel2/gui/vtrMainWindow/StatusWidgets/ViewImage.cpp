/*
 * Holds one picture and fits it into the widget at each repaint. setImage() replaces the picture
 * and asks for a repaint, which the event loop delivers later.
 */
#include "ViewImage.h"

#include <QPainter>

ViewImage::ViewImage(QWidget* parent) : QWidget(parent) {}

void ViewImage::setImage(QPixmap pixmap)
{
    // A picture with a zero side is stored as a null one, which keeps the divisions by its sides
    // in paintEvent() from meeting zero.
    m_pixmap = (pixmap.width() != 0 && pixmap.height() != 0) ? pixmap : QPixmap();
    update();
}

void ViewImage::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    const float pw = static_cast<float>(m_pixmap.width());
    const float ph = static_cast<float>(m_pixmap.height());
    const QColor frame(200, 200, 200);

    QPainter painter(this);
    // Picture 100 x 50 in a widget 200 x 200: 1 >= 0.5, the margin is (200 - 2 * 50) / 2 = 50, and
    // the picture covers 200 x 100. In a widget 200 x 100, a picture 100 x 100 takes the other
    // branch, with 50 at each side.
    if (h / w >= ph / pw) {
        // Relatively taller: full width, margins above and below.
        const float m = (h - (w / pw) * ph) / 2;
        painter.translate(0, m);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPixmap(1, 1, static_cast<int>(w), static_cast<int>(h - 2 * m), m_pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, w - 1, h - 2 * m));
    } else {
        const float m = (w - (h / ph) * pw) / 2;
        painter.translate(m, 0);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPixmap(1, 1, static_cast<int>(w - 2 * m), static_cast<int>(h), m_pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, w - 2 * m, h - 1));
    }
}
