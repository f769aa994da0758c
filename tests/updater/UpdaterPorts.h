#pragma once

#include <QHostAddress>

// Loopback address and command ports of the firmware and calibration tests; no other test
// executable uses them.
namespace updatertest {

inline const QHostAddress kRadio{QStringLiteral("127.0.0.47")};

enum Port : quint16 {
    kPortFullUpdate = 27800,
    kPortBlockRetry = 27802,
    kPortFailures = 27804,
    kPortUpToDate = 27806,
    kPortDestroy = 27808,
    kPortMissingPieces = 27810,
    kPortCalibration = 27820,
    kPortNoReply = 27822,
    kPortAdcMode = 27824,
    kPortInformation = 27826,
    kPortAddress = 27828,
    kPortSaveFile = 27830,
    kPortFactory = 27832,
    kPortFactoryTool = 27834,
};

} // namespace updatertest
