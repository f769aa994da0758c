#pragma once

#include <QObject>

class DspMarlet2DX;

// Decides whether the operator hears the transmit monitor. Each input has one owner; a change of
// any input recomputes the decision, hands it to the DSP host and reports it with monChanged.
class MonControl : public QObject
{
    Q_OBJECT
public:
    explicit MonControl(DspMarlet2DX* dsp, QObject* parent = nullptr);

    // Recomputes the decision and applies it.
    void updateMonitor();

    // Inputs: each one updates the monitor only when its value changes.
    void setMonitorEnabled(bool state);
    void setMonitorInSsbForVac(bool state);
    void setMonitorInSsbForVoiceRecorder(bool state);
    void setMode(int mode);
    void setTone(bool state);
    void setVacActive(bool state);
    // Stored only: the device control's MOX operation calls updateMonitor itself.
    void setMox(bool state) { m_mox = state; }

    bool monitorOn() const { return m_monitorOn; }
    bool monitorEnabled() const { return m_monitorEnabled; }
    bool monitorInSsbForVac() const { return m_monitorInSsbForVac; }
    bool monitorInSsbForVoiceRecorder() const { return m_monitorInSsbForVoiceRecorder; }
    bool vacActive() const { return m_vacActive; }
    bool tone() const { return m_tone; }
    bool mox() const { return m_mox; }
    bool voicePlaying() const { return m_voicePlaying; }
    int mode() const { return m_mode; }

signals:
    void monChanged(bool state);

private slots:
    void setDoVoicePlay(bool state);

private:
    // Stores 'value' in 'field' and updates the monitor when it differs.
    template <typename T>
    void input(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        updateMonitor();
    }

    bool m_monitorOn = false;
    bool m_monitorEnabled = false;
    bool m_monitorInSsbForVac = false;
    bool m_monitorInSsbForVoiceRecorder = false;
    bool m_vacActive = false;
    bool m_tone = false;
    bool m_mox = false;
    bool m_voicePlaying = false;
    int m_mode = 0;
    DspMarlet2DX* m_dsp;
};
