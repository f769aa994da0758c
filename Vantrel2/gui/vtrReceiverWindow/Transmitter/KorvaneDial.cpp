/*
 * Turns a QDial by relative vertical mouse travel: a press stores the start in widget and screen
 * coordinates, and a move adds the travel and warps the pointer back to that start.
 */
#include "KorvaneDial.h"

#include <QCursor>
#include <QMouseEvent>

KorvaneDial::KorvaneDial(QWidget* parent) : QDial(parent) {}

KorvaneDial::~KorvaneDial() = default;

void KorvaneDial::mousePressEvent(QMouseEvent* event)
{
    m_globalPressPoint = event->globalPos();
    setCursor(Qt::BlankCursor);
    m_pressPoint = event->pos();
    update();
}

void KorvaneDial::mouseReleaseEvent(QMouseEvent* event)
{
    m_globalPressPoint = event->globalPos();
    setCursor(Qt::ArrowCursor);
    m_pressPoint = event->pos();
    update();
}

void KorvaneDial::mouseMoveEvent(QMouseEvent* event)
{
    // Up is positive: pressed at y 50, now at 47, gives 3 steps.
    const int travel = m_pressPoint.y() - event->pos().y();
    if (!warpPointer(m_globalPressPoint))
        m_pressPoint = event->pos();
    // Limited to the range also when the dial wraps: a drag stops at either end.
    setValue(int(qBound<qint64>(minimum(), qint64(value()) + travel, maximum())));
    update();
}

bool KorvaneDial::warpPointer(const QPoint& global)
{
    QCursor::setPos(global);
    // setPos reports no failure, so the position is read back.
    return QCursor::pos() == global;
}
