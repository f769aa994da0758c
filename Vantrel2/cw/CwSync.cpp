/*
 * Keeps one shared CW record and announces it only when changed.
 */
#include "CwSync.h"

CwSync* CwSync::instance()
{
    static CwSync sync;
    return &sync;
}

void CwSync::setCwParam(SDR::CwParam param)
{
    if (param == m_param)
        return;
    m_param = param;
    emit cwParamChanged(m_param);
}
