/*
 * Turns SIGTERM and SIGINT into a Qt signal by way of a socket pair: the handler writes the signal
 * number as one byte, and a socket notifier wakes readSignal() in the event loop. The descriptors
 * are process-wide, so catchEarly() can open them and a later instance takes them over.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vtr {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
int g_fds[2] = {-1, -1}; // [0] written by the handler, [1] read by the notifier
bool g_owned = false;    // an instance reports them

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

void setAction(void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

bool startCatching()
{
    // Already open after catchEarly(); bytes queued since then stay readable.
    if (g_fds[0] >= 0)
        return true;
    // Non-blocking on both ends: a full socket cannot stall the handler, and the read loop ends
    // when the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return false;
    }
    setAction(onSignal);
    return true;
}

} // namespace

void TerminationSignals::catchEarly()
{
    startCatching();
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_owned || !startCatching())
        return; // another instance reports them, or nothing can be caught
    g_owned = true;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    m_active = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_active)
        return;
    // Default actions come back before the descriptors close, so the handler cannot write to a
    // closed one.
    setAction(SIG_DFL);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
    g_owned = false;
}

void TerminationSignals::deliverPending()
{
    if (m_active)
        readSignal();
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    bool got = false;
    int last = 0;
    while (::read(g_fds[1], &byte, 1) == 1) {
        got = true;
        // Several queued signals give one report with the newest number: 15 followed by 2 reports
        // 2.
        last = static_cast<unsigned char>(byte);
    }
    // The notifier can still fire after deliverPending() has emptied the socket.
    if (!got)
        return;
    // Asked once: a second request should not wait for a close that may hang.
    setAction(SIG_DFL);
    emit terminationRequested(last);
}

} // namespace vtr
