#include "QRightClickButton.h"

#include <QMouseEvent>

QRightClickButton::QRightClickButton(QWidget* parent)
    : QPushButton(parent)
{
}

void QRightClickButton::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (isCheckable()) {
        if (button == Qt::RightButton) {
            setChecked(!isChecked());
            emit rightToggled(isChecked());
        } else if (button == Qt::LeftButton) {
            QPushButton::mouseReleaseEvent(event);
            emit leftToggled(isChecked());
        }
    } else if (button == Qt::RightButton) {
        emit rightClicked();
    } else if (button == Qt::LeftButton) {
        // The press put the button down: let it up without a click of its own.
        setDown(false);
        emit leftClicked();
    }
    repaint();
}
