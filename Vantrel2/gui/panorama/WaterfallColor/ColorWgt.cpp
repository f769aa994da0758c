/*
 * Holds one colour and repaints when it changes. A change through setColor sends
 * ColorChanged(QColor) alone, while a pick by mouse also sends ColorChanged() without an argument,
 * so listeners can tell the user's choice apart.
 */
#include "ColorWgt.h"

#include "PromptService.h"

#include <QPainter>

ColorWgt::ColorWgt(QWidget* parent) : QWidget(parent) {}

void ColorWgt::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit ColorChanged(m_color);
    update();
}

void ColorWgt::mouseReleaseEvent(QMouseEvent*)
{
    const QColor picked = vtr::prompts().getColor(m_color, nullptr, QString(), {});
    // An invalid colour changes nothing. Unlike in setColor, picking the same colour again is
    // still announced.
    if (!picked.isValid())
        return;
    m_color = picked;
    emit ColorChanged(m_color);
    emit ColorChanged();
    update();
}

void ColorWgt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame(0, 0, width() - 1, height() - 1);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    painter.drawRect(frame);
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}

void ColorWgt::resizeEvent(QResizeEvent*)
{
    update();
}
