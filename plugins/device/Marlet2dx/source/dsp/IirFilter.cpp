/*
 * Designs one set of taps and loads it into two filter states, one for the real and one for the
 * imaginary parts. process() splits each piece into two work arrays, filters them separately and
 * joins them back into the caller's block. Both states are either loaded or empty after init(),
 * which lets process() test only the real one.
 */
#include "IirFilter.h"

#include "DspVector.h"

#include <QDebug>

#include <algorithm>

namespace dsp = vtr::dsp;

IirFilter::IirFilter()
    : m_workRe(dsp::makeAligned<double>(kCapacity))
    , m_workIm(dsp::makeAligned<double>(kCapacity))
{
}

bool IirFilter::init(int family, int highpass, double cutoffHz, double sampleRate, int order, double ripple)
{
    m_family = family;
    m_highpass = highpass;
    m_order = order;
    m_sampleRate = sampleRate;
    m_re = dsp::IirState();
    m_im = dsp::IirState();
    const dsp::IirFamily fam = family == 0 ? dsp::IirFamily::Butterworth : dsp::IirFamily::ChebyshevI;
    const dsp::IirPass pass = highpass == 0 ? dsp::IirPass::LowPass : dsp::IirPass::HighPass;
    dsp::IirTaps taps;
    // The design takes the cutoff as a fraction of the rate, e.g. 3000 / 48000 = 0.0625. A rate of
    // zero or less, or NaN, skips the division and fails as a bad argument.
    int status = sampleRate > 0.0 ? dsp::iirDesign(fam, pass, cutoffHz / sampleRate, order,
                                                    fam == dsp::IirFamily::ChebyshevI ? ripple : 0.0, &taps)
                                  : dsp::StsBadArgErr;
    if (status == dsp::StsOk)
        status = m_re.init(taps);
    if (status == dsp::StsOk)
        status = m_im.init(taps);
    if (status != dsp::StsOk) {
        // The real state may already hold the taps when the imaginary one fails, so both are
        // emptied.
        m_re = dsp::IirState();
        m_im = dsp::IirState();
        qWarning().noquote() << "bool IirFilter::init(" << sampleRate << "): Can't genLowpass()"
                             << dsp::statusText(status);
        return false;
    }
    return true;
}

bool IirFilter::process(COMPLEX* data, unsigned n)
{
    if (!m_enabled || !data || !m_re.valid())
        return true;
    while (n > 0) {
        // The work arrays hold kCapacity samples: 10000 samples run as 4096, 4096 and 1808.
        const int piece = static_cast<int>(std::min<unsigned>(n, kCapacity));
        dsp::split(data, m_workRe.get(), m_workIm.get(), piece);
        m_re.process(m_workRe.get(), piece);
        m_im.process(m_workIm.get(), piece);
        dsp::join(m_workRe.get(), m_workIm.get(), data, piece);
        data += piece;
        n -= static_cast<unsigned>(piece);
    }
    return true;
}

void IirFilter::clear()
{
    m_re.reset();
    m_im.reset();
}
