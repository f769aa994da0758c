/*
 * Resamples a complex stream by L/M in the plainest way, keeping the last 65536 inputs in two
 * float rings and stepping through one long filter in strides of L. Ring position and phase carry
 * over between calls, so a stream may be split into chunks.
 */
#include "ScalarBaseline.h"

// Built with the ordinary optimisation (vectorisation allowed): the layout is what is measured.
namespace baseline {

LiteralResampler::LiteralResampler(const std::vector<float>& h, int L, int M)
    : m_h(h), m_L(L), m_M(M), m_i(65536, 0.0f), m_q(65536, 0.0f)
{
}

int LiteralResampler::process(const Korvane::complex<double>* in, int n, Korvane::complex<double>* out)
{
    const int mask = 65535;
    const int N = int(m_h.size());
    int count = 0;
    for (int k = 0; k < n; ++k) {
        m_i[m_w] = float(in[k].re);
        m_q[m_w] = float(in[k].im);
        const int p = m_w;
        m_w = (m_w + 1) & mask;
        // With L 768 and M 625, phase 0 yields one output and 625 a second; 1250 - 768 then leaves
        // 482 for the next input.
        while (m_phase < m_L) {
            float yi = 0, yq = 0;
            for (int i = m_phase, q = p; i < N; i += m_L, q = (q - 1) & mask) {
                yi += m_h[i] * m_i[q];
                yq += m_h[i] * m_q[q];
            }
            out[count++] = {double(m_L * yi), double(m_L * yq)};
            m_phase += m_M;
        }
        m_phase -= m_L;
    }
    return count;
}

} // namespace baseline
