#pragma once

#include "DcBlocker.h"
#include "DspComplex.h"
#include "ToneMixer.h"

#include <cstddef>
#include <memory>
#include <vector>

// Bank of narrow notches on a receiver's IQ stream, placed at absolute frequencies. Each notch
// shifts its frequency to 0 Hz, removes the DC with a one-pole blocker whose corner follows the
// notch width, and shifts back. The owner serialises every call (the bank takes no lock).
class IQNotchFilter {
public:
    struct Notch {
        double rate = 39062.5;
        double halfWidth = 100.0;
        double offset = 0.0;
        ToneMixer downShifter;
        ToneMixer upShifter;
        DcBlockFilter dcBlocker;
        float timeConstant = 0.0f; // ms
        bool enabled = false;
        bool inBand = false;

        // Band test, blocker cleared and re-tuned to the width, shifters set to the offset.
        void initialise();
    };

    explicit IQNotchFilter(int count);

    // Ignored when equal within qFuzzyCompare; std::out_of_range for a bad index.
    void setNotchFrequency(std::size_t index, double hz);
    // Half width := hz / 2 limited to 10..10000 Hz; std::out_of_range for a bad index.
    void setNotchWidth(std::size_t index, double hz);
    void setNotchEnabled(std::size_t index, bool on) { m_notches.at(index)->enabled = on; }
    // Offsets from the centre for every notch, each re-initialised.
    void updateOffsets();
    // A new centre (ignored when equal within qFuzzyCompare) moves every offset.
    void setCentre(double hz);
    // A new rate (ignored when equal within qFuzzyCompare) re-initialises every notch.
    void setRate(double hz);
    void setEnabled(bool on) { m_enabled = on; }
    // In place; nothing while the bank is off.
    void process(COMPLEX* block, int n);

    bool enabled() const { return m_enabled; }
    double centre() const { return m_centre; }
    double rate() const { return m_rate; }
    std::size_t count() const { return m_notches.size(); }
    const Notch& notch(std::size_t index) const { return *m_notches.at(index); }
    double frequency(std::size_t index) const { return m_frequencies.at(index); }

private:
    double m_centre = 1900000.0;
    double m_rate = 39062.5;
    std::vector<double> m_frequencies;
    std::vector<std::unique_ptr<Notch>> m_notches;
    bool m_enabled = false;
};
