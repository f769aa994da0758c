#pragma once

#include <QByteArray>
#include <QtGlobal>

// The tuner's and the amplifier's firmware travel through the running radio's command channel,
// 8 image bytes per command. What the two procedures differ in, and their requests.
namespace marlet2::firmware {

struct AccessoryProcedure
{
    int imageLength;
    quint16 info;         // information query
    quint16 toBootLoader;
    quint16 erase;
    quint16 write;
    quint16 reset;
    quint32 resultWord;      // result word of the requests
    quint32 eraseResultWord; // of the erase request
};

const AccessoryProcedure& atuProcedure();
const AccessoryProcedure& paProcedure();

inline constexpr int kAccessoryChunk = 8;
// Periods: to boot loader, erase, write, reset.
inline constexpr int kToBootLoaderPeriodMs = 100;
inline constexpr int kErasePeriodMs = 1000;
inline constexpr int kWritePeriodMs = 500;
inline constexpr int kResetPeriodMs = 100;

// An 18-byte request of the procedure (to boot loader, erase or reset).
QByteArray accessoryRequest(const AccessoryProcedure& procedure, quint16 code);
// The 30-byte write of image bytes offset .. offset + 7.
QByteArray accessoryWriteRequest(const AccessoryProcedure& procedure, const QByteArray& image,
                                 int offset);
// A reply to erase, write or reset succeeds only with result word 1.
bool accessoryAccepted(const QByteArray& reply);
// The progress bar's value after the write at 'offset' succeeded.
int accessoryProgress(const AccessoryProcedure& procedure, int offset);

} // namespace marlet2::firmware
