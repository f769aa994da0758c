#pragma once

#include <QHostAddress>

// Loopback addresses and stream ports of this test executable; no other executable uses them.
namespace streamtest {

inline const QHostAddress kRadio{QStringLiteral("127.0.0.41")};
inline const QHostAddress kForeign{QStringLiteral("127.0.0.42")};
inline const QHostAddress kListener{QStringLiteral("127.0.0.43")};

// One stream port per test (each the command port + 1 of an even command port).
enum Port : quint16 {
    kPortCadence = 27701,
    kPortCadenceFast = 27703,
    kPortCadenceTwo = 27705,
    kPortAnswers = 27707,
    kPortDuplicate = 27709,
    kPortResync = 27711,
    kPortIgnored = 27713,
    kPortWatchdogSilent = 27715,
    kPortWatchdogLater = 27717,
    kPortTransmit = 27719,
    kPortTransmitFails = 27721,
    kPortMute = 27723,
    kPortSensors = 27725,
    kPortButtons = 27727,
    kPortBandScope = 27729,
    kPortRecording = 27731,
    kPortBindFails = 27733,
    kPortAfterTransmit = 27735,
    kPortQueueBurst = 27737,
    kPortPoolStall = 27739,
    kPortSignalTone = 27741,
    kPortSignalFm = 27743,
    kPortSignalAm = 27745,
    kPortSignalNoise = 27747,
    kPortBandScopePast = 27749,
    kPortCarrierNear = 27751,
    kPortCarrierMoved = 27753,
    kPortCarrierOtherRx = 27755,
    kPortCarrierOutside = 27757,
    kPortCarrierWide = 27759,
    kPortCarrierNoise = 27761,
    kPortScheduleRestarts = 27763,
    // A radio's command port and the two programs' command ports (each stream port one above).
    kPortStartSourceRadio = 27764,
    kPortStartSourceFirst = 27766,
    kPortStartSourceSecond = 27768,
    kPortBandScopeRadio = 27770,
    kPortBandScopeProgram = 27772,
    kPortUnknownFlood = 27775,
    kPortRepeatBurst = 27778,
};

} // namespace streamtest
