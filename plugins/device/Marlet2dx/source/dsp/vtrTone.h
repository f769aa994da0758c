#pragma once

#include "DspComplex.h"

namespace kv::Marlet2 {

// The transmit test-tone generator: one tone, or two at half amplitude each. The phases run on
// without wrapping; the rate stays at the transmit rate whatever the receive rate is.
class vtrTone
{
public:
    vtrTone();

    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    void setTone2Enabled(bool on) { m_tone2Enabled = on; }
    bool tone2Enabled() const { return m_tone2Enabled; }
    void setFrequency1(double hz);
    void setFrequency2(double hz);
    double increment1() const { return m_increment1; }
    double increment2() const { return m_increment2; }
    double sampleRate() const { return m_sampleRate; }

    // Fills 'n' samples; 'swap' exchanges real and imaginary parts (lower sideband).
    void fill(COMPLEX* block, int n, bool swap);

private:
    bool m_enabled = false;
    bool m_tone2Enabled = true;
    double m_phase1 = 0.0;
    double m_phase2 = 0.0;
    double m_increment1;
    double m_increment2;
    double m_sampleRate = 39062.5;
};

} // namespace kv::Marlet2
