#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vtr {

// One datagram for the crash handler to send before it writes its back-trace: a process that dies
// while the radio transmits tells the radio to receive. The owner of a link prepares it while the
// link is open and withdraws it when the link closes; one per process.
//
// Prepares 'datagram' (at most kLastWordsMax bytes) for the IPv4 address and UDP port; false when
// it is too long or no socket can be had.
constexpr int kLastWordsMax = 256;
bool prepareLastWords(const QByteArray& datagram, quint32 ipv4, quint16 port);
void withdrawLastWords();
// Sends the prepared datagram, if any; async-signal-safe.
void sendLastWords();

} // namespace vtr
