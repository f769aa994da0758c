#pragma once

#include "DspComplex.h"
#include "DspMemory.h"
#include "FastFir.h"
#include "IirFilter.h"

#include <array>

// CTCSS tone squelch of a narrow-band FM channel. The audio loses its sub-audible tone through a
// 350 Hz high-pass; a copy goes through a +-2 Hz band-pass around the selected tone, whose
// downward zero crossings give a smoothed frequency estimate. The tone counts as present once
// matching estimates have covered more than a tenth of a second, and as gone after a sixth of a
// second of other estimates. Without the tone (or below the level threshold) the audio is muted.
class CtcssDetector {
public:
    static constexpr int kTones = 42;
    static constexpr int kCapacity = 4096;
    static const std::array<double, kTones>& tones();

    CtcssDetector();
    CtcssDetector(const CtcssDetector&) = delete;
    CtcssDetector& operator=(const CtcssDetector&) = delete;

    // Negative indexes become 0; an index above 41 is kept but matches no tone.
    void setTone(int index);
    // Always true.
    bool process(COMPLEX* audio, unsigned n, double levelDb);
    // Clears the filters' histories; the detector state is kept.
    void reset();

    void setCtcssEnabled(bool on) { m_ctcssEnabled = on; }
    void setSquelchEnabled(bool on) { m_squelchEnabled = on; }
    void setThreshold(double db) { m_threshold = db; }
    bool ctcssEnabled() const { return m_ctcssEnabled; }
    bool squelchEnabled() const { return m_squelchEnabled; }
    double threshold() const { return m_threshold; }
    int toneIndex() const { return m_toneIndex; }
    double sampleRate() const { return m_sampleRate; }
    bool tonePresent() const { return m_tonePresent; }
    int hits() const { return m_hits; }
    int misses() const { return m_misses; }
    float frequency() const { return m_frequency; }

private:
    void design();
    void processPiece(COMPLEX* audio, int n, double levelDb);
    // Tone indexes of the estimates made in this block (-1: none matched); returns their count.
    int measure(const COMPLEX* work, int n, int* found);
    bool detect(const int* found, int count, int n);

    bool m_ctcssEnabled = false;
    bool m_squelchEnabled = false;
    int m_toneIndex = 0;
    double m_threshold;
    double m_sampleRate = 39062.5;
    vtr::dsp::AlignedPtr<COMPLEX> m_work;
    FastFir m_bandPass;
    IirFilter m_highPass;
    bool m_tonePresent = false;
    int m_misses = 0;
    int m_hits = 0;
    float m_frequency = 0.0f;
    int m_crossingCount = 0;
    // The last band-pass sample of the previous block, so a crossing across the boundary counts.
    double m_previous = 0.0;
};
