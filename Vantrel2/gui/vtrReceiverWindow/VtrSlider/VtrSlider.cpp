/*
 * Turns pointer movement and value changes into entered() and leaved(). A value change while the
 * pointer is elsewhere starts a repeating timer, and its timeouts emit leaved() for as long as the
 * pointer stays outside. The slider filters its own events to catch a right-button release.
 */
#include "VtrSlider.h"

#include "CheckedConnect.h"

#include <QMouseEvent>

VtrSlider::VtrSlider(QWidget* parent)
    : QSlider(parent)
{
    connect(&m_leaveTimer, &QTimer::timeout, this, &VtrSlider::leaveTimeout);
    CHECKED_CONNECT(this, SIGNAL(valueChanged(int)), this, SLOT(changedCurrentValue(int)));
    installEventFilter(this);
}

bool VtrSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_resetOnRightClick || watched != this)
        return QSlider::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        setValue(0);
    // Handled here, so an accepted event is not delivered a second time.
    return QSlider::event(event);
}

void VtrSlider::changedCurrentValue(int value)
{
    // Each change restarts the running timer, so a quick series of changes puts the leave off
    // until one interval after the last.
    Q_UNUSED(value)
    if (!m_hovered)
        m_leaveTimer.start(m_leaveInterval);
}

void VtrSlider::enterEvent(QEvent* event)
{
    m_hovered = true;
    QSlider::enterEvent(event);
    emit entered();
}

void VtrSlider::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QSlider::leaveEvent(event);
    emit leaved();
}

void VtrSlider::leaveTimeout()
{
    if (!m_hovered)
        emit leaved();
}
