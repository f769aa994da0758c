/*
 * Registers the datagram type once; the static local makes later calls no-ops.
 */
#include "SyncDatagram.h"

void vtr::sync::registerSyncDatagram()
{
    static const int id = qRegisterMetaType<eSyncDatagram>("eSyncDatagram");
    Q_UNUSED(id)
}
