/*
 * Remembers the PTT route and the paddle receiver between calls, with one mutex guarding both.
 */
#include "PanelKeying.h"

PanelKeying::PttRoute PanelKeying::ptt(bool state, const PttRoute& now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const PttRoute route = state || !m_pttHeld ? now : m_ptt;
    m_pttHeld = state;
    m_ptt = route;
    return route;
}

uint PanelKeying::paddles(bool dash, bool dot, uint now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The call that reports both paddles up still returns the old receiver; the next call takes
    // 'now'.
    if (!m_paddleHeld)
        m_paddleReceiver = now;
    m_paddleHeld = dash || dot;
    return m_paddleReceiver;
}
