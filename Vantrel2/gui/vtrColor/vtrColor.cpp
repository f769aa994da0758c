/*
 * Holds one colour, paints it and reports changes; an equal value passed to setColor ends there,
 * so two linked swatches do not echo each other.
 */
#include "vtrColor.h"

#include "PromptService.h"

#include <QPainter>

vtrColor::vtrColor(QWidget* parent) : QWidget(parent), painter(new QPainter) {}

vtrColor::~vtrColor()
{
    delete painter;
}

void vtrColor::setColor(const QColor& value)
{
    if (value == color)
        return;
    color = value;
    emit ColorChanged(color);
    update();
}

void vtrColor::mouseReleaseEvent(QMouseEvent*)
{
    const QColor chosen = vtr::prompts().getColor(color, nullptr, QString(), {});
    // An invalid result keeps the current colour.
    if (!chosen.isValid())
        return;
    // A choice is announced even when it equals the colour shown.
    color = chosen;
    emit ColorChanged(color);
    update();
}

void vtrColor::paintEvent(QPaintEvent*)
{
    painter->begin(this);
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    // One less each way: the 1-pixel outline extends past the rectangle's size.
    painter->drawRect(0, 0, width() - 1, height() - 1);
    painter->end();
}

void vtrColor::resizeEvent(QResizeEvent*)
{
    update();
}
