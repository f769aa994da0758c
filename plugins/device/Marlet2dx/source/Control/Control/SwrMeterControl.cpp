/*
 * Chooses the SWR coefficient of the band group that holds the current frequency and emits it when
 * it changes. The coefficient and frequency setters both end in update(), which asks groupOf() for
 * the group and compares the result with the last announced value. The band edges are read from
 * the AmateurRegion plan at each lookup, so after a plan change update() has to run again.
 */
#include "SwrMeterControl.h"

#include "AmateurRegion.h"

#include <QtMath>

#include <algorithm>

namespace {

// The band identifiers of each group, first and last.
struct Group {
    // Identifiers from first to last are all looked up, so a group must be a consecutive run of
    // them.
    int first;
    int last;
};
constexpr Group kGroupBands[SwrMeterControl::kGroups] = {
    {AmateurRegion::Band160M, AmateurRegion::Band60M}, {AmateurRegion::Band40M, AmateurRegion::Band30M},
    {AmateurRegion::Band20M, AmateurRegion::Band20M},  {AmateurRegion::Band17M, AmateurRegion::Band15M},
    {AmateurRegion::Band12M, AmateurRegion::Band10M},  {AmateurRegion::Band6M, AmateurRegion::Band6M},
    {AmateurRegion::Band2M, AmateurRegion::Band2M},
};

} // namespace

SwrMeterControl::SwrMeterControl(QObject* parent) : QObject(parent), m_coefficients(10, 0.0f) {}

void SwrMeterControl::setCoeff(int index, float value)
{
    const int entry = index - kFirstIndex;
    if (entry < 0 || entry >= kGroups)
        return;
    m_coefficients[entry] = value;
    update();
}

void SwrMeterControl::setFrequency(double hz)
{
    if (hz == m_frequency)
        return;
    m_frequency = hz;
    update();
}

int SwrMeterControl::groupOf(double hz)
{
    const AmateurRegion* plan = AmateurRegion::instance();
    for (int g = 0; g < kGroups; ++g) {
        // A band the plan does not allocate here (60 m without an allocation or opt-in) has no
        // edges and does not narrow its group.
        bool any = false;
        double lower = 0.0;
        double upper = 0.0;
        for (int id = kGroupBands[g].first; id <= kGroupBands[g].last; ++id) {
            const AmateurRegion::BandInfo band = plan->band(id);
            if (band.upper == 0)
                continue;
            lower = any ? std::min(lower, double(band.lower)) : double(band.lower);
            upper = any ? std::max(upper, double(band.upper)) : double(band.upper);
            any = true;
        }
        // One range spans the group, so a frequency between 40 m and 30 m still gets group 1.
        if (any && lower <= hz && hz <= upper)
            return g;
    }
    return -1;
}

void SwrMeterControl::update()
{
    const int group = groupOf(m_frequency);
    const float e = group < 0 ? 0.0f : m_coefficients[group];
    // The comparison is relative, so 0 matches only 0: leaving a group with a nonzero coefficient
    // is announced.
    if (qFuzzyCompare(e, m_coefficient))
        return;
    m_coefficient = e;
    emit coeffChanged(e);
}
