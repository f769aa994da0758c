#!/usr/bin/env python3
"""Checks the window's biquad designs: coefficients from the design table computed here, the
magnitude in dB from scipy.signal.freqz on them. Usage: biquad_check.py <BiQuadDump binary>"""
import math
import subprocess
import sys

import numpy as np
from scipy.signal import freqz


def design(kind, fc, q, gain):
    Q = max(0.1, q)
    V = 10 ** (abs(gain) / 20)
    K = math.tan(math.pi * fc)
    r = math.sqrt(2)
    rV = math.sqrt(2 * V)
    N = 1 / (1 + K / Q + K * K)
    if kind == 0:
        b0 = K * K * N
        return b0, 2 * b0, b0, 2 * (K * K - 1) * N, (1 - K / Q + K * K) * N
    if kind == 1:
        return N, -2 * N, N, 2 * (K * K - 1) * N, (1 - K / Q + K * K) * N
    if kind == 2:
        b0 = K / Q * N
        return b0, 0.0, -b0, 2 * (K * K - 1) * N, (1 - K / Q + K * K) * N
    if kind == 3:
        b1 = 2 * (K * K - 1) * N
        return (1 + K * K) * N, b1, (1 + K * K) * N, b1, (1 - K / Q + K * K) * N
    if kind == 4:
        if gain >= 0:
            b1 = 2 * (K * K - 1) * N
            return ((1 + V * K / Q + K * K) * N, b1, (1 - V * K / Q + K * K) * N, b1,
                    (1 - K / Q + K * K) * N)
        M = 1 / (1 + V * K / Q + K * K)
        b1 = 2 * (K * K - 1) * M
        return ((1 + K / Q + K * K) * M, b1, (1 - K / Q + K * K) * M, b1,
                (1 - V * K / Q + K * K) * M)
    if kind == 5:
        if gain >= 0:
            S = 1 / (1 + r * K + K * K)
            return ((1 + rV * K + V * K * K) * S, 2 * (V * K * K - 1) * S,
                    (1 - rV * K + V * K * K) * S, 2 * (K * K - 1) * S, (1 - r * K + K * K) * S)
        S = 1 / (1 + rV * K + V * K * K)
        return ((1 + r * K + K * K) * S, 2 * (K * K - 1) * S, (1 - r * K + K * K) * S,
                2 * (V * K * K - 1) * S, (1 - rV * K + V * K * K) * S)
    if kind == 6:
        if gain >= 0:
            S = 1 / (1 + r * K + K * K)
            return ((V + rV * K + K * K) * S, 2 * (K * K - V) * S, (V - rV * K + K * K) * S,
                    2 * (K * K - 1) * S, (1 - r * K + K * K) * S)
        S = 1 / (V + rV * K + K * K)
        return ((1 + r * K + K * K) * S, 2 * (K * K - 1) * S, (1 - r * K + K * K) * S,
                2 * (K * K - V) * S, (V - rV * K + K * K) * S)
    raise ValueError(kind)


FREQS = [20 / 48000, 100 / 48000, 440 / 48000, 1000 / 48000, 2500 / 48000, 7000 / 48000,
         15000 / 48000, 19500 / 48000]
CASES = [(kind, fc / 48000, q, gain)
         for kind in range(7)
         for fc, q in ((100, 0.7), (1000, 3.0), (5000, 0.05))
         for gain in (9.0, -9.0)]


def main():
    lines = ["%d %.17g %.17g %.17g %s" % (k, fc, q, g, " ".join("%.17g" % f for f in FREQS))
             for k, fc, q, g in CASES]
    out = subprocess.run([sys.argv[1]], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout.split("\n")
    failures = 0
    for (kind, fc, q, gain), row in zip(CASES, out):
        got = [float(v) for v in row.split()]
        coeffs = design(kind, fc, q, gain)
        b = coeffs[:3]
        a = (1.0,) + coeffs[3:]
        for name, want, have in zip(("b0", "b1", "b2", "a1", "a2"), coeffs, got[:5]):
            if not math.isclose(want, have, rel_tol=1e-12, abs_tol=1e-15):
                print("type %d fc %g gain %g: %s %r, wanted %r" % (kind, fc, gain, name, have, want))
                failures += 1
        _, h = freqz(b, a, worN=2 * np.pi * np.array(FREQS))
        want_db = 10 * np.log10(np.maximum(1e-11, np.abs(h) ** 2))
        for f, want, have in zip(FREQS, want_db, got[5:]):
            # The cosine form of the magnitude loses digits where numerator terms cancel (a
            # highpass far below its corner, a notch at its centre): 1e-3 dB, and below -100 dB
            # only "below -100".
            if not ((want < -100 and have < -100) or abs(want - have) <= 1e-3):
                print("type %d fc %g gain %g at %g Hz: %.9f dB, wanted %.9f" %
                      (kind, fc, gain, f * 48000, have, want))
                failures += 1
    if len(out) < len(CASES):
        print("too few lines")
        failures += 1
    print("%d cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
