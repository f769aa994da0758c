/*
 * Follows the button's checked state: checking starts a timer whose ticks swap the icon,
 * unchecking stops it and puts the idle icon back.
 */
#include "recIndicator.h"

#include "CheckedConnect.h"

#include <QPushButton>

recIndicator::recIndicator(QPushButton* button, const QIcon& icon, const QIcon& icon2)
    : m_button(button),
      m_idleIcon(icon),
      m_blinkIcon(icon2)
{
    if (!button)
        qt_assert_x(Q_FUNC_INFO, "the record button is null", __FILE__, __LINE__);
    CHECKED_CONNECT(button, SIGNAL(toggled(bool)), this, SLOT(setChacked(bool)));
    CHECKED_CONNECT(&m_blinkTimer, SIGNAL(timeout()), this, SLOT(update()));
}

void recIndicator::setChacked(bool state)
{
    if (state) {
        m_blinkTimer.start(m_blinkInterval);
        return;
    }
    m_blinkTimer.stop();
    if (m_button)
        m_button->setIcon(m_idleIcon);
}

void recIndicator::update()
{
    // The phase before the flip picks the icon: from the initial true, the first tick shows the
    // blink icon and the second the idle one.
    const bool was = m_phase;
    m_phase = !m_phase;
    if (m_button)
        m_button->setIcon(was ? m_blinkIcon : m_idleIcon);
}
