/*
 * Keeps one colour in an atomic, paints it as a framed rectangle, and changes it by setColor or by
 * a click.
 */
#include "ColorPicker.h"

#include "PromptService.h"

#include <QPainter>

ColorPicker::ColorPicker(QWidget* parent)
    : QWidget(parent)
{
}

void ColorPicker::setColor(const QColor& color)
{
    if (QColor(m_color.load()) == color)
        return;
    m_color.store(color.rgb());
    emit ColorChanged(QColor(m_color.load()));
    update();
}

QColor ColorPicker::color() const
{
    return QColor(m_color.load());
}

void ColorPicker::mouseReleaseEvent(QMouseEvent*)
{
    const QColor picked = vtr::prompts().getColor(color(), nullptr, QString());
    // An invalid result keeps the old colour and emits nothing.
    if (!picked.isValid())
        return;
    m_color.store(picked.rgb());
    emit ColorChanged(QColor(m_color.load()));
    // A click also sends the signal without argument; setColor does not.
    emit ColorChanged();
    update();
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(color());
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void ColorPicker::resizeEvent(QResizeEvent*)
{
    update();
}
