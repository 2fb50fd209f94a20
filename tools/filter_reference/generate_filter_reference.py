#!/usr/bin/env python3
"""Writes the expected magnitude responses of the multi-stage designers.

The references are computed here, independently of the engine's C++:
  - Butterworth and elliptic low-pass, high-pass and band-pass with scipy.signal
    (butter / ellip, second-order sections, sosfreqz); the elliptic designs use the
    engine's stop-band attenuation of 60 dB (ellip(N, rp, 60, ...));
  - the shelves from the analytic magnitude of their analog prototypes at the
    pre-warped frequency W = tan(pi f / fs) / tan(pi fc / fs) (the bilinear transform
    with pre-warping maps the analog corner 1 onto fc):
      Butterworth low shelf   |H|^2 = (g^2 + W^(2N)) / (1 + W^(2N))
      ChebyshevI low shelf    |H|^2 = (g^2 + e^2 T_N(W)^2) / (1 + e^2 T_N(W)^2)
    with the high shelves at 1/W, and e^2 from the ripple convention (the ripple lies
    on the plateau's side facing 0 dB and is at most half of |gain|).

Run with Debian's python3 (python3-numpy, python3-scipy):
  python3 tools/filter_reference/generate_filter_reference.py \
      > tests/data/filter_reference/filter_reference_data.h
"""
import math
import sys

import numpy as np
import scipy
from scipy import signal

STOP_BAND_DB = 60.0

# call: 0 DesignFilterStages, 1 DesignEllipticLowPassStages,
#       2 DesignButterworthHighPassStages, 3 DesignEllipticBandPassStages.
# (name, call, type, order, frequency, width, gainDb, rippleDb, sampleRate)
CASES = [
    # Butterworth low-pass and high-pass (prototype order 2*order).
    ("butterworth_lowpass_o2_1k", 0, 3, 2, 1000.0, 0.0, 0.0, 0.0, 48000.0),
    ("butterworth_lowpass_o3_100", 0, 3, 3, 100.0, 0.0, 0.0, 0.5, 48000.0),
    ("butterworth_lowpass_o2_15k", 0, 3, 2, 15000.0, 0.0, 0.0, 0.0, 44100.0),
    ("butterworth_lowpass_o3_8k", 0, 3, 3, 8000.0, 0.0, 0.0, 0.0, 44100.0),
    ("butterworth_highpass_o2_200", 0, 4, 2, 200.0, 0.0, 0.0, 0.0, 48000.0),
    ("butterworth_highpass_o3_5k", 0, 4, 3, 5000.0, 0.0, 0.0, 0.0, 48000.0),
    ("butterworth_highpass_o2_18k", 0, 4, 2, 18000.0, 0.0, 0.0, 0.9, 44100.0),
    # Elliptic low-pass and high-pass.
    ("elliptic_lowpass_o2_1k", 0, 3, 2, 1000.0, 0.0, 0.0, 1.0, 48000.0),
    ("elliptic_lowpass_o3_4k", 0, 3, 3, 4000.0, 0.0, 0.0, 1.0, 48000.0),
    ("elliptic_lowpass_o3_12k", 0, 3, 3, 12000.0, 0.0, 0.0, 3.0, 44100.0),
    ("elliptic_lowpass_o2_300", 0, 3, 2, 300.0, 0.0, 0.0, 1.5, 44100.0),
    ("elliptic_highpass_o2_500", 0, 4, 2, 500.0, 0.0, 0.0, 1.0, 48000.0),
    ("elliptic_highpass_o3_8k", 0, 4, 3, 8000.0, 0.0, 0.0, 2.0, 48000.0),
    # Butterworth band-pass from the lower edge `frequency` over `width` (type 5, and
    # type 0 which takes the band-pass at these orders).
    ("butterworth_bandpass_o2_500", 0, 5, 2, 500.0, 500.0, 0.0, 0.0, 48000.0),
    ("butterworth_bandpass_o3_1k", 0, 5, 3, 1000.0, 2000.0, 0.0, 0.0, 48000.0),
    ("butterworth_bandpass_o6_200", 0, 5, 6, 200.0, 100.0, 0.0, 0.0, 48000.0),
    ("peaking_as_bandpass_o4_3k", 0, 0, 4, 3000.0, 3000.0, 6.0, 0.0, 44100.0),
    # Elliptic band-pass.
    ("elliptic_bandpass_o2_1k", 0, 5, 2, 1000.0, 1000.0, 0.0, 1.0, 48000.0),
    ("elliptic_bandpass_o3_5k", 0, 5, 3, 5000.0, 2000.0, 0.0, 1.0, 48000.0),
    ("elliptic_bandpass_o5_300", 0, 5, 5, 300.0, 300.0, 0.0, 2.0, 44100.0),
    ("elliptic_bandpass_o6_2k", 0, 5, 6, 2000.0, 4000.0, 0.0, 1.0, 48000.0),
    # Butterworth shelves (ripple below 1 dB, or a gain of 0 dB).
    ("butterworth_lowshelf_o2_1k_p6", 0, 1, 2, 1000.0, 0.0, 6.0, 0.0, 48000.0),
    ("butterworth_lowshelf_o3_200_m12", 0, 1, 3, 200.0, 0.0, -12.0, 0.5, 48000.0),
    ("butterworth_highshelf_o2_5k_p9", 0, 2, 2, 5000.0, 0.0, 9.0, 0.0, 48000.0),
    ("butterworth_highshelf_o3_10k_m6", 0, 2, 3, 10000.0, 0.0, -6.0, 0.0, 44100.0),
    # ChebyshevI shelves.
    ("chebyshev_lowshelf_o2_1k_p6", 0, 1, 2, 1000.0, 0.0, 6.0, 1.0, 48000.0),
    ("chebyshev_lowshelf_o3_300_m12", 0, 1, 3, 300.0, 0.0, -12.0, 2.0, 48000.0),
    ("chebyshev_lowshelf_o2_2k_small_gain", 0, 1, 2, 2000.0, 0.0, 1.5, 1.0, 48000.0),
    ("chebyshev_highshelf_o2_4k_p10", 0, 2, 2, 4000.0, 0.0, 10.0, 1.0, 48000.0),
    ("chebyshev_highshelf_o3_12k_m8", 0, 2, 3, 12000.0, 0.0, -8.0, 1.5, 44100.0),
    # Fixed designers.
    ("fixed_elliptic_lowpass_o1", 1, 0, 1, 1000.0, 0.0, 0.0, 1.0, 48000.0),
    ("fixed_elliptic_lowpass_o2", 1, 0, 2, 2000.0, 0.0, 0.0, 1.0, 48000.0),
    ("fixed_elliptic_lowpass_o3", 1, 0, 3, 300.0, 0.0, 0.0, 0.5, 48000.0),
    ("fixed_elliptic_lowpass_o4", 1, 0, 4, 5000.0, 0.0, 0.0, 1.0, 48000.0),
    ("fixed_elliptic_lowpass_o5", 1, 0, 5, 10000.0, 0.0, 0.0, 2.0, 44100.0),
    ("fixed_elliptic_lowpass_o6", 1, 0, 6, 1000.0, 0.0, 0.0, 1.0, 48000.0),
    ("fixed_butterworth_highpass_o1", 2, 0, 1, 100.0, 0.0, 0.0, 0.0, 48000.0),
    ("fixed_butterworth_highpass_o2", 2, 0, 2, 1000.0, 0.0, 0.0, 0.0, 48000.0),
    ("fixed_butterworth_highpass_o3", 2, 0, 3, 50.0, 0.0, 0.0, 0.0, 44100.0),
    ("fixed_butterworth_highpass_o4", 2, 0, 4, 3000.0, 0.0, 0.0, 0.0, 48000.0),
    ("fixed_elliptic_bandpass_1k", 3, 0, 2, 1000.0, 400.0, 0.0, 1.0, 48000.0),
    ("fixed_elliptic_bandpass_6k", 3, 0, 2, 6000.0, 3000.0, 0.0, 0.5, 44100.0),
]


def grid(fs):
    """Log-spaced from 10 Hz and linear-spaced up to just below fs/2, merged."""
    top = 0.4995 * fs
    f = np.concatenate([np.geomspace(10.0, top, 240), np.linspace(50.0, top, 160)])
    return np.unique(np.round(f, 6))


def chebyshev_t(n, w):
    w = np.asarray(w, dtype=float)
    inside = np.abs(w) <= 1.0
    out = np.empty_like(w)
    out[inside] = np.cos(n * np.arccos(w[inside]))
    out[~inside] = np.cosh(n * np.arccosh(np.abs(w[~inside]))) * np.where(w[~inside] < 0, (-1.0) ** n, 1.0)
    return out


def shelf_db(freqs, fs, n, fc, gain_db, ripple_db, high, chebyshev):
    w = np.tan(np.pi * freqs / fs) / math.tan(math.pi * fc / fs)
    if high:
        w = 1.0 / w
    g2 = 10.0 ** (gain_db / 10.0)
    ripple = min(ripple_db, 0.5 * abs(gain_db)) if chebyshev else 0.0
    if ripple > 0.0:
        r = 10.0 ** (ripple / 10.0)
        e2 = g2 * (r - 1.0) / (g2 - r) if g2 > 1.0 else g2 * (r - 1.0) / (1.0 - g2 * r)
        d = e2 * chebyshev_t(n, w) ** 2
    else:
        d = w ** (2 * n)
    return 10.0 * np.log10((g2 + d) / (1.0 + d))


def sos_db(sos, freqs, fs):
    _, h = signal.sosfreqz(sos, worN=freqs, fs=fs)
    return 20.0 * np.log10(np.maximum(np.abs(h), 1e-300))


def reference_db(case, freqs):
    _, call, ftype, order, f, width, gain_db, ripple_db, fs = case
    if call == 1:
        return sos_db(signal.ellip(order, ripple_db, STOP_BAND_DB, f, "lowpass", fs=fs, output="sos"), freqs, fs)
    if call == 2:
        return sos_db(signal.butter(order, f, "highpass", fs=fs, output="sos"), freqs, fs)
    if call == 3:
        edges = [f - width / 2.0, f + width / 2.0]
        return sos_db(signal.ellip(2, ripple_db, STOP_BAND_DB, edges, "bandpass", fs=fs, output="sos"), freqs, fs)
    ripple = ripple_db >= 1.0
    if ftype in (1, 2):
        return shelf_db(freqs, fs, 2 * order, f, gain_db, ripple_db, ftype == 2, ripple and gain_db != 0.0)
    if ftype in (3, 4):
        btype = "lowpass" if ftype == 3 else "highpass"
        if ripple:
            sos = signal.ellip(2 * order, ripple_db, STOP_BAND_DB, f, btype, fs=fs, output="sos")
        else:
            sos = signal.butter(2 * order, f, btype, fs=fs, output="sos")
        return sos_db(sos, freqs, fs)
    edges = [f, f + width]
    if ripple:
        sos = signal.ellip(order, ripple_db, STOP_BAND_DB, edges, "bandpass", fs=fs, output="sos")
    else:
        sos = signal.butter(order, edges, "bandpass", fs=fs, output="sos")
    return sos_db(sos, freqs, fs)


def c_array(values, fmt):
    items = [fmt % v for v in values]
    lines = []
    for i in range(0, len(items), 8):
        lines.append("    " + ", ".join(items[i:i + 8]) + ",")
    return "\n".join(lines)


def main():
    out = sys.stdout
    out.write("// Generated by tools/filter_reference/generate_filter_reference.py with scipy %s.\n" % scipy.__version__)
    out.write("// Expected magnitude responses (dB) of the multi-stage designers; do not edit.\n")
    out.write("#pragma once\n\n#include <cstdint>\n\nnamespace filter_reference {\n\n")
    grids = {}
    for fs in sorted({c[8] for c in CASES}):
        freqs = grid(fs)
        grids[fs] = freqs
        out.write("inline constexpr double kGrid%d[] = {\n%s\n};\n\n" % (int(fs), c_array(freqs, "%.6f")))
    for case in CASES:
        db = reference_db(case, grids[case[8]])
        out.write("inline constexpr double k_%s[] = {\n%s\n};\n\n" % (case[0], c_array(db, "%.10g")))
    out.write("struct Case {\n  const char *name;\n  int32_t call;  // 0 DesignFilterStages, 1 elliptic low-pass, "
              "2 Butterworth high-pass, 3 elliptic band-pass\n  int32_t type;\n  int32_t order;\n"
              "  double frequency, widthHz, gainDb, rippleDb, sampleRate;\n"
              "  const double *grid;\n  const double *db;\n  int32_t points;\n};\n\n")
    out.write("inline constexpr Case kCases[] = {\n")
    for case in CASES:
        name, call, ftype, order, f, width, gain_db, ripple_db, fs = case
        out.write('    {"%s", %d, %d, %d, %r, %r, %r, %r, %r, kGrid%d, k_%s, %d},\n'
                  % (name, call, ftype, order, f, width, gain_db, ripple_db, fs, int(fs), name, len(grids[fs])))
    out.write("};\n\n}  // namespace filter_reference\n")


if __name__ == "__main__":
    main()
