#pragma once

#include <QHostAddress>

// Loopback addresses and command ports of this test executable; no other executable uses them.
// 127.0.0.1 is never a radio: the channel sends from it and would hear its own commands.
namespace linktest {

inline const QHostAddress kRadioA{QStringLiteral("127.0.0.7")};
inline const QHostAddress kRadioB{QStringLiteral("127.0.0.9")};
inline const QHostAddress kNobody{QStringLiteral("127.0.0.8")};
inline const QHostAddress kForeign{QStringLiteral("127.0.0.11")};
inline const QHostAddress kTool{QStringLiteral("127.0.0.13")};

// One command port per test (the port above each stays free for a stream).
enum Port : quint16 {
    kPortOpenTwice = 27400,
    kPortUnwaited = 27402,
    kPortWaitTimeout = 27404,
    kPortReply = 27406,
    kPortSharedCode = 27408,
    kPortForeign = 27410,
    kPortShort = 27412,
    kPortReadInfo = 27414,
    kPortBootSequence = 27416,
    kPortBootFailures = 27418,
    kPortNotBound = 27420,
    kPortBindFails = 27422,
    kPortOpenFails = 27424,
    kPortOpenAbandoned = 27426,
    kPortDiscoverOne = 27430,
    kPortDiscoverTwo = 27432,
    kPortDiscoverMalformed = 27434,
    kPortDiscoverNested = 27436,
    kPortTool = 27440,
    kPortRecord = 27442,
    kPortDiscoverBusy = 27446, // and 27445 below it, where a search goes while a channel holds it
    kPortHeld = 27448,
    kPortHeldStream = 27450,
    kPortIdleResend = 27452,
};

} // namespace linktest
