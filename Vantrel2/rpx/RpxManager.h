#pragma once

#include "RpxTrxState.h"

#include <QThread>

// The RPX server thread object; one per process. It owns the shared transceiver-state mirror.
class RpxManager : public QThread
{
    Q_OBJECT

public:
    static RpxManager* instance();

    Korvane::RpxTrxState* trxState() { return &m_state; }

    ~RpxManager() override;

private:
    RpxManager();

    Korvane::RpxTrxState m_state;
};
