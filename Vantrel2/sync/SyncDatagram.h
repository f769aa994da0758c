#pragma once

#include <QMetaType>
#include <QtEndian>

#include <cstdint>

// One receiver's state as instance sync carries it: 41 packed bytes, multi-byte fields
// little-endian. The copies the sync control keeps for sending use 'header' as their pending mark
// (0 nothing to send); on the wire it is always syncHeader.
#pragma pack(push, 1)
struct eSyncDatagram
{
    std::uint8_t header = 0;
    std::uint8_t kind = 0;        // SyncKind
    std::uint8_t receiver = 0;    // transceiver index, 0-based
    double vfoA = 0.0;            // Hz
    double vfoB = 0.0;            // Hz
    std::uint8_t mode = 0;        // sync mode code (vtr::modes)
    std::uint8_t trxState = 0;    // 1 transmitting
    std::uint8_t ritEnable = 0;
    std::int32_t ritOffset = 0;   // Hz
    std::int32_t filterLow = 0;   // Hz, relative to the carrier
    std::int32_t filterHigh = 0;  // Hz
    std::uint8_t reserved[7] = {};
};
#pragma pack(pop)

static_assert(sizeof(eSyncDatagram) == 41, "the sync datagram is 41 bytes on the wire");
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the sync datagram is sent in host order");

namespace vtr::sync {

constexpr std::uint8_t syncHeader = 0xE2;
constexpr int datagramSize = int(sizeof(eSyncDatagram));

enum SyncKind : std::uint8_t {
    StateKind = 0,
    ResendRequestKind = 1,
    StateRequestKind = 2,
};

// Registers "eSyncDatagram" for queued and string-form connections; safe to call again.
void registerSyncDatagram();

} // namespace vtr::sync

Q_DECLARE_METATYPE(eSyncDatagram)
