#pragma once

#include <QtGlobal>

#include <mutex>

// What a control panel keyed, so that each release goes where its press went, whatever the
// page shows by then (another receiver, another PTT transfer). Safe from any thread.
class PanelKeying
{
public:
    // Where a PTT edge goes: the transfer mode, the receiver, and the port lines it drives.
    struct PttRoute
    {
        int mode = 0;
        uint receiver = 0;
        bool dtr = false;
        bool rts = false;
    };

    // A press takes 'now' and keeps it; a release gives the kept route and forgets it (a
    // release with nothing pressed goes by 'now').
    PttRoute ptt(bool state, const PttRoute& now);
    // The receiver of a paddle state: the first paddle down fixes it until both are up.
    uint paddles(bool dash, bool dot, uint now);

private:
    std::mutex m_lock;
    bool m_pttHeld = false;
    PttRoute m_ptt;
    bool m_paddleHeld = false;
    uint m_paddleReceiver = 0;
};
