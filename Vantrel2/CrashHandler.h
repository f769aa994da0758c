#pragma once

#include <QString>

// Writes a back-trace when the process crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), then
// lets the signal's default action end the process. Before the trace it sends the datagram a link
// prepared for that moment (vtr::prepareLastWords: the radio's receive command). Each line is "0x<address> <module>+0x<offset>"
// with the offset as 'addr2line -e <module>' takes it. Other signals keep their default action.
namespace crash {

// Installs the handlers on an alternate signal stack and warms up the stack walker. Until
// setDumpPath() the trace goes to the standard error stream only.
void install();

// The file that each crash rewrites ("backtrace.dump" in the configuration directory).
void setDumpPath(const QString& path);

} // namespace crash

// The handler itself; async-signal-safe apart from backtrace(), which install() has warmed up.
void crashSignalHandler(int signal);
