/*
 * Keeps one in-place complex transform whose m_size acts as the gate: it is nonzero only after a
 * successful init(), and both directions leave the data untouched until then.
 */
#include "Fft64f.h"

#include <spdlog/spdlog.h>

namespace {

unsigned int roundUpToPowerOfTwo(unsigned int n)
{
    if (n < 2)
        return 2;
    unsigned int p = 1;
    // The bound matters for n above 2^31: p would otherwise shift to 0 and the loop would never
    // end.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

int orderOf(unsigned int n)
{
    int order = 0;
    while ((1u << (order + 1)) <= n && order < 31)
        ++order;
    return order;
}

} // namespace

void Fft64f::init(unsigned int n)
{
    if (n == static_cast<unsigned int>(m_size))
        return;
    m_fft = vtr::dsp::Fft64fc();
    m_size = 0;
    const unsigned int points = roundUpToPowerOfTwo(n);
    const int order = orderOf(points);
    // The transform takes the exponent, not the size: n = 1000 gives 1024 points and order 10.
    const vtr::dsp::Status status = m_fft.init(order);
    m_status = status;
    if (status != vtr::dsp::StsOk) {
        spdlog::debug("{}, line: {}, args: {}", "void Fft64f::init(unsigned int)", 173, n);
        return;
    }
    m_size = static_cast<int>(points);
}

void Fft64f::forward(Complex* data)
{
    if (m_size != 0)
        m_fft.forward(data, data);
}

void Fft64f::inverse(Complex* data)
{
    if (m_size != 0)
        m_fft.inverse(data, data);
}
