/*
 * Draws one digit and turns mouse and wheel input into step signals. A step changes the item's own
 * digit at once, but the signal carries only the direction; the table works out the new frequency
 * and sets the digits again. Hovering only picks the direction of a fade timer, which moves the
 * alpha that paintEvent() uses for the digit's brush.
 */
#include "ScaleFreqItem.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

ScaleFreqItem::ScaleFreqItem(const QFont& font, bool separator, QWidget* parent)
    : QWidget(parent),
      m_separator(separator),
      m_topColor(255, 255, 255, RestAlpha),
      m_bottomColor(255, 255, 255, RestAlpha),
      m_font(font)
{
    m_fade.setInterval(20);
    connect(&m_fade, &QTimer::timeout, this, &ScaleFreqItem::colorUpdate);
}

void ScaleFreqItem::stepUp()
{
    // Wraps from 9 to 0 without touching the neighbours: the carry comes from the table, which
    // adds the step to the whole number.
    m_digit = m_digit + 1 == 10 ? 0 : m_digit + 1;
    emit changedNumber(1);
}

void ScaleFreqItem::stepDown()
{
    m_digit = m_digit - 1 == -1 ? 9 : m_digit - 1;
    emit changedNumber(-1);
}

void ScaleFreqItem::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        stepUp();
    else if (event->buttons() & Qt::RightButton)
        stepDown();
    else if (event->buttons() & Qt::MiddleButton)
        emit emptyLowNumber();
    QWidget::mousePressEvent(event);
}

void ScaleFreqItem::wheelEvent(QWheelEvent* event)
{
    if (!m_separator) {
        if (event->angleDelta().y() > 0)
            stepUp();
        else
            stepDown();
        update();
    }
    QWidget::wheelEvent(event);
}

void ScaleFreqItem::enterEvent(QEvent* event)
{
    if (!m_separator) {
        m_hovered = true;
        // A fade that is already running is not restarted; it turns round at its current alpha.
        if (!m_fade.isActive())
            m_fade.start();
        update();
    }
    QWidget::enterEvent(event);
}

void ScaleFreqItem::leaveEvent(QEvent* event)
{
    if (!m_separator) {
        m_hovered = false;
        if (!m_fade.isActive())
            m_fade.start();
        update();
    }
    QWidget::leaveEvent(event);
}

void ScaleFreqItem::colorUpdate()
{
    // Full brightness takes eight ticks: 180 rises by tens to 250, and the eighth step, 260, is
    // cut to 255 and stops the timer. The way back also takes eight, from 255 down to 185 and then
    // to the resting 180.
    if (m_hovered) {
        m_alpha += 10;
        if (m_alpha > 255) {
            m_alpha = 255;
            m_fade.stop();
        }
    } else {
        m_alpha -= 10;
        if (m_alpha < RestAlpha) {
            m_alpha = RestAlpha;
            m_fade.stop();
        }
    }
    m_topColor.setAlpha(m_alpha);
    m_bottomColor.setAlpha(m_alpha);
    update();
}

void ScaleFreqItem::paintEvent(QPaintEvent*)
{
    m_font.setStyleStrategy(QFont::PreferQuality);
    QPainterPath path;
    if (m_separator)
        path.addText(QPointF(0, height() - 1), m_font, QStringLiteral("."));
    else
        path.addText(QPointF(0, height() - 4), m_font, QString::number(m_digit));

    const QFontMetrics metrics(m_font);
    QImage image(metrics.horizontalAdvance(QLatin1Char('0')), metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    // An image without an area is null and cannot be painted on.
    if (image.isNull())
        return;
    // A new QImage holds uninitialised pixels, so it must be cleared before the antialiased path
    // is blended onto it.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // Leading zeros get a fixed faint grey, so the hover fade shows only on significant
        // digits.
        if (m_significant) {
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, m_topColor);
            gradient.setColorAt(1, m_bottomColor);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(QColor(200, 200, 200, 50));
        }
        painter.drawPath(path);
    }
    QPainter painter(this);
    painter.drawImage(rect(), image);
}

void ScaleFreqItem::resizeEvent(QResizeEvent*)
{
    update();
}
