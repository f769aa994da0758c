/*
 * Holds one mixer mode for the whole process and signals only real changes.
 */
#include "MixerControl.h"

MixerControl* MixerControl::instance()
{
    static MixerControl control;
    return &control;
}

void MixerControl::setMode(MixerControl::MixerMode value)
{
    if (value == m_mode)
        return;
    m_mode = value;
    emit modeChanged(m_mode);
}
