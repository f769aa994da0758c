/*
 * Turns the stored inputs into one monitor decision, taken afresh in updateMonitor(). The tone
 * bypasses the mode rules; otherwise the mode gates the operator's switch and voice playback,
 * while VAC monitoring passes in every mode. The setters share input(), so repeating a value emits
 * nothing.
 */
#include "MonControl.h"

#include "DspMarlet2DX.h"
#include "Modulation.h"

MonControl::MonControl(DspMarlet2DX* dsp, QObject* parent) : QObject(parent), m_dsp(dsp) {}

void MonControl::updateMonitor()
{
    if (m_tone) {
        m_dsp->setMonitorEnable(m_monitorEnabled);
        emit monChanged(m_monitorEnabled);
        return;
    }
    const bool allowed = m_mode != Modulation::NFM && m_mode != Modulation::WFM && m_mode != Modulation::DRM;
    const bool vacMonitor = m_monitorInSsbForVac && m_vacActive;
    const bool voiceMonitor = allowed && m_voicePlaying && m_monitorInSsbForVoiceRecorder;
    m_monitorOn = voiceMonitor || (allowed && m_monitorEnabled) || vacMonitor;
    // NFM blocks the switch in m_monitorOn but not here: with only the switch on, the DSP gets
    // true while monChanged carries false.
    m_dsp->setMonitorEnable(m_mode == Modulation::NFM ? (m_monitorEnabled || vacMonitor) : m_monitorOn);
    emit monChanged(m_monitorOn);
}

void MonControl::setMonitorEnabled(bool state)
{
    input(m_monitorEnabled, state);
}

void MonControl::setMonitorInSsbForVac(bool state)
{
    input(m_monitorInSsbForVac, state);
}

void MonControl::setMonitorInSsbForVoiceRecorder(bool state)
{
    input(m_monitorInSsbForVoiceRecorder, state);
}

void MonControl::setMode(int mode)
{
    input(m_mode, mode);
}

void MonControl::setTone(bool state)
{
    input(m_tone, state);
}

void MonControl::setVacActive(bool state)
{
    input(m_vacActive, state);
}

void MonControl::setDoVoicePlay(bool state)
{
    input(m_voicePlaying, state);
}
