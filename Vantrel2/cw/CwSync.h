#pragma once

#include "CwParam.h"

#include <QObject>

// The CW keyer parameters shared by every window: one record, announced on every real change.
// GUI thread only.
class CwSync : public QObject
{
    Q_OBJECT
public:
    // Created on the first call with the default record; lives until the program ends.
    static CwSync* instance();

    // The stored record; users may read it directly.
    const SDR::CwParam& cwParam() const { return m_param; }

public slots:
    // Stores 'param' and announces it unless it equals the stored record.
    void setCwParam(SDR::CwParam param);

signals:
    void cwParamChanged(SDR::CwParam param);

private:
    CwSync() = default;

    SDR::CwParam m_param;
};
