/*
 * Draws the meter by painting the full-scale picture and blacking out the part above the current
 * level. setLevel() animates the "level" property, whose steps arrive through writeLevel().
 */
#include "RenderArea.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

// The picture lives in a static library: registered before first use.
static void initLevelMeterResources()
{
    Q_INIT_RESOURCE(levelmeter);
}

RenderArea::RenderArea(QWidget* parent) : QWidget(parent), m_animation(new QPropertyAnimation(this, "level", this))
{
    initLevelMeterResources();
    m_background.load(QStringLiteral("://resource/SoundCard/level_background.png"));
    m_animation->setDuration(200);
    setFixedHeight(12);
}

void RenderArea::writeLevel(double level)
{
    m_level = level;
    update();
}

void RenderArea::setLevel(double dB)
{
    const double target = std::clamp(dB, -60.0, 0.0);
    // Set before the state check, so that a running glide is redirected; only a stopped one takes
    // the shown level as its new start.
    m_animation->setEndValue(target);
    if (m_animation->state() == QAbstractAnimation::Running)
        return;
    m_animation->setStartValue(m_level);
    m_animation->start();
}

void RenderArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawRect(area);
    painter.drawPixmap(area.adjusted(1, 1, -1, -1), m_background);
    // First blacked-out column: for a repaint 200 pixels wide, -30 dB gives 100. At 0 dB the
    // rectangle is empty.
    const int edge = static_cast<int>(event->rect().width() * (1.0 + m_level / 60.0));
    painter.fillRect(QRect(QPoint(edge, area.top()), QPoint(area.right(), area.bottom())), Qt::black);
}
