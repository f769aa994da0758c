/*
 * Hands QPushButton a left-button copy of each press and release, since the base class reacts to
 * that button alone; rightClicked and leftClicked follow the real button, on release.
 */
#include "AllClickButton.h"

#include <QMouseEvent>

namespace {

// 'event' as the same event of the left button.
QMouseEvent asLeft(const QMouseEvent* event)
{
    return QMouseEvent(event->type(), event->localPos(), event->windowPos(), event->screenPos(),
                       Qt::LeftButton, Qt::LeftButton, event->modifiers());
}

} // namespace

void AllClickButton::mousePressEvent(QMouseEvent* event)
{
    update();
    QMouseEvent left = asLeft(event);
    QPushButton::mousePressEvent(&left);
    // Qt looks at the original event for propagation, so the copy's answer is carried back.
    event->setAccepted(left.isAccepted());
}

void AllClickButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit rightClicked();
    else if (event->button() == Qt::LeftButton)
        emit leftClicked();
    update();
    QMouseEvent left = asLeft(event);
    QPushButton::mouseReleaseEvent(&left);
    event->setAccepted(left.isAccepted());
}
