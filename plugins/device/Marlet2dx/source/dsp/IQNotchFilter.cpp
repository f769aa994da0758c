/*
 * Removes narrow bands from an IQ block by running it through the notches one after another, in
 * place. Setters store a frequency, width, centre or rate and re-initialise the notches concerned,
 * which derives the shifter frequencies and the blocker pole from the new values. Re-initialising
 * also clears the blocker's history, so unchanged frequencies, centres and rates return early.
 */
#include "IQNotchFilter.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

void IQNotchFilter::Notch::initialise()
{
    // Both limits are exclusive: at 39062.5 Hz an offset of exactly 19531.25 Hz is out of band,
    // and process() skips the notch.
    inBand = offset > -rate / 2.0 && offset < rate / 2.0;
    dcBlocker.clear();
    // A half width of 100 Hz gives about 1.59 ms, and at 39062.5 Hz a pole of exp(-0.0161), about
    // 0.984. A wider notch moves the pole further from 1.
    timeConstant = static_cast<float>(1000.0 / (halfWidth * 2.0 * M_PI));
    dcBlocker.setPole(std::exp(-1000.0 / (static_cast<double>(timeConstant) * rate)));
    downShifter.setFrequency(offset / rate);
    upShifter.setFrequency(-offset / rate);
}

IQNotchFilter::IQNotchFilter(int count)
    : m_frequencies(static_cast<std::size_t>(std::max(count, 0)), 0.0)
{
    m_notches.reserve(m_frequencies.size());
    for (std::size_t i = 0; i < m_frequencies.size(); ++i) {
        auto notch = std::make_unique<Notch>();
        notch->initialise();
        notch->rate = m_rate;
        notch->initialise();
        m_notches.push_back(std::move(notch));
    }
    updateOffsets();
}

void IQNotchFilter::updateOffsets()
{
    for (std::size_t i = 0; i < m_frequencies.size(); ++i) {
        Notch& notch = *m_notches.at(i);
        notch.offset = m_frequencies[i] - m_centre;
        notch.initialise();
    }
}

void IQNotchFilter::setNotchFrequency(std::size_t index, double hz)
{
    double& stored = m_frequencies.at(index);
    if (qFuzzyCompare(hz, stored))
        return;
    stored = hz;
    Notch& notch = *m_notches.at(index);
    notch.offset = hz - m_centre;
    notch.initialise();
}

void IQNotchFilter::setNotchWidth(std::size_t index, double hz)
{
    Notch& notch = *m_notches.at(index);
    notch.halfWidth = std::clamp(hz / 2.0, 10.0, 10000.0);
    notch.initialise();
}

void IQNotchFilter::setCentre(double hz)
{
    if (qFuzzyCompare(hz, m_centre))
        return;
    m_centre = hz;
    updateOffsets();
}

void IQNotchFilter::setRate(double hz)
{
    if (qFuzzyCompare(hz, m_rate))
        return;
    m_rate = hz;
    for (auto& notch : m_notches) {
        notch->rate = hz;
        notch->initialise();
    }
}

void IQNotchFilter::process(COMPLEX* block, int n)
{
    if (!m_enabled || !block || n <= 0)
        return;
    for (auto& notch : m_notches) {
        if (!notch->enabled || !notch->inBand)
            continue;
        notch->downShifter.process(block, n);
        notch->dcBlocker.process(block, static_cast<unsigned>(n));
        // Undoes the first shift, so the next notch finds the signal at its original frequencies.
        notch->upShifter.process(block, n);
    }
}
