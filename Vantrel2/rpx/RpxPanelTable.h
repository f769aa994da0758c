#pragma once

#include "RpxTrxState.h"

#include <QList>
#include <QObject>

namespace Korvane {

// Keeps the state's panel table and the device manager's in step, both ways. A client's set
// reaches the manager queued, when the state may have moved on: a value the state no longer
// holds is dropped there, so the manager's echo of a value always equals the state and ends
// there, and two quick sets make two texts, not a flip back and forth.
template <class Manager>
QList<QMetaObject::Connection> connectPanelTable(RpxTrxState* state, Manager* manager)
{
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(state, &RpxTrxState::velkorSwitchRxChanged, manager,
                                    [state, manager](uint id, uint trx) {
                                        if (state->velkorSwitchRx(id) == trx)
                                            manager->setVelkorSwitchRx(id, trx);
                                    })
                << QObject::connect(state, &RpxTrxState::velkorSwitchChannelChanged, manager,
                                    [state, manager](uint id, uint channel) {
                                        if (state->velkorSwitchChannel(id) == channel)
                                            manager->setVelkorSwitchChannel(id, channel);
                                    })
                << QObject::connect(manager, &Manager::velkorSwitchRxChanged, state, &RpxTrxState::setVelkorSwitchRx)
                << QObject::connect(manager, &Manager::velkorSwitchChannelChanged, state,
                                    &RpxTrxState::setVelkorSwitchChannel);
    return connections;
}

} // namespace Korvane
