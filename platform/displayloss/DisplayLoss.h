#pragma once

#include <functional>

class QString;

namespace vtr {

// When the connection to the X display breaks (a remote desktop or "ssh -X" session closed, the X
// server restarted), Qt's X11 platform says so in one warning and then ends the process with
// exit(1), whose static destructors race the threads still running. DisplayLoss hears that
// warning and, on the GUI thread, runs the end it was given in place of Qt's, then ends the
// process with code 0 without running any destructor. From the warning on no event loop runs (one
// would reach the broken connection again): the end must neither wait in an event loop nor draw;
// an end that reaches the display all the same ends the process with code 1, still without a
// destructor. A warning on another thread (a library's own use of the display) parks that thread;
// the GUI thread meets the broken connection next. One instance per process, made after the
// application object; it chains to the message handler in force.
class DisplayLoss
{
public:
    DisplayLoss();
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // The program's end; none: the process ends at once (nothing to keep yet).
    void setEnd(std::function<void()> end);

    // Whether a message is Qt's report of the broken connection.
    static bool reportsLoss(const QString& message);

private:
    bool m_installed = false;
};

} // namespace vtr
