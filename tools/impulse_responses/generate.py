#!/usr/bin/python3
"""Generates the virtualizer's stored impulse responses (virtualizer/stored_impulse_responses.cpp).

Sixteen responses of 4096 samples at 48 kHz from a small physical model: a rigid
spherical head (ray-path interaural delay, one-pole/one-zero diffraction shadow per ear),
one torso/shoulder reflection per ear, a common propagation delay per speaker pair and a
band limit. See README.md in this folder for the model, its constants and the layout.

Usage:
  generate.py              write the C++ data file
  generate.py --check      exit 1 unless the committed file equals a fresh generation
"""

import argparse
import math
import pathlib
import sys

import numpy as np

FS = 48000.0
LENGTH = 4096
RESPONSES = 16

# Head and sound.
HEAD_RADIUS_M = 0.0875
SPEED_OF_SOUND_M_S = 343.0
EAR_AZIMUTH_DEG = 90.0          # ears on the interaural axis
SHADOW_ALPHA_MIN = 0.1          # high-frequency gain of the shadow at its deepest (-20 dB)
SHADOW_THETA_MIN_DEG = 150.0    # incidence angle of the deepest shadow

# Torso/shoulder reflection: a later, softer, duller copy of each ear's arrival.
SHOULDER_DELAY_S = 0.6e-3
SHOULDER_LOWPASS_HZ = 3000.0

# Band limit: raised-cosine roll-off of the whole response.
ROLLOFF_START_HZ = 16000.0
ROLLOFF_END_HZ = 22000.0

# Time window: fade in just before the first arrival, fade out the decaying tail.
FADE_IN_LEAD = 8        # samples before the first arrival where the fade-in starts
FADE_IN_LENGTH = 6
FADE_OUT_START = 256
FADE_OUT_END = 384

OVERALL_GAIN = 0.45

# Speaker pairs: azimuth of the left speaker (degrees, positive to the left), bulk
# propagation delay in samples (places the arrivals inside the windows the engine
# reads), gain of the shoulder reflection.
PAIRS = {
    "front": (30.0, 34.0, 0.25),
    "side": (90.0, 40.0, 0.20),
    "back": (135.0, 57.0, 0.12),
}
CENTRE = (0.0, 28.0, 0.25)
REAR_CENTRE = (180.0, 40.0, 0.10)


def incidence_deg(source_az, ear_az):
    """Angle between the source direction and the ear's outward axis, 0..180."""
    d = abs((source_az - ear_az + 180.0) % 360.0 - 180.0)
    return d


def ear_delay_s(theta_deg):
    """Ray path to a point on a rigid sphere: straight when the ear sees the source,
    around the surface when it does not (relative to the head's centre)."""
    a_c = HEAD_RADIUS_M / SPEED_OF_SOUND_M_S
    theta = math.radians(theta_deg)
    if theta < math.pi / 2:
        return -a_c * math.cos(theta)
    return a_c * (theta - math.pi / 2)


def shadow(freqs, theta_deg):
    """One-pole/one-zero approximation of the sphere's diffraction at one ear."""
    w0 = SPEED_OF_SOUND_M_S / HEAD_RADIUS_M
    alpha = (1 + SHADOW_ALPHA_MIN / 2) + (1 - SHADOW_ALPHA_MIN / 2) * math.cos(
        math.radians(theta_deg) / math.radians(SHADOW_THETA_MIN_DEG) * math.pi)
    jw = 1j * 2 * math.pi * freqs
    return (1 + alpha * jw / (2 * w0)) / (1 + jw / (2 * w0))


def band_limit(freqs):
    g = np.ones_like(freqs)
    mid = (freqs > ROLLOFF_START_HZ) & (freqs < ROLLOFF_END_HZ)
    x = (freqs[mid] - ROLLOFF_START_HZ) / (ROLLOFF_END_HZ - ROLLOFF_START_HZ)
    g[mid] = 0.5 * (1 + np.cos(math.pi * x))
    g[freqs >= ROLLOFF_END_HZ] = 0.0
    return g


def ear_response(source_az, ear_az, bulk, shoulder_gain):
    """Impulse response (float64, LENGTH samples) from one source to one ear."""
    freqs = np.fft.rfftfreq(LENGTH, 1.0 / FS)
    theta = incidence_deg(source_az, ear_az)
    arrival = bulk + ear_delay_s(theta) * FS
    h = shadow(freqs, theta)
    direct = np.exp(-2j * math.pi * freqs * arrival / FS)
    shoulder_lp = 1.0 / (1 + 1j * freqs / SHOULDER_LOWPASS_HZ)
    reflection = shoulder_gain * shoulder_lp * np.exp(
        -2j * math.pi * freqs * (arrival + SHOULDER_DELAY_S * FS) / FS)
    spectrum = OVERALL_GAIN * h * (direct + reflection) * band_limit(freqs)
    ir = np.fft.irfft(spectrum, LENGTH)

    n = np.arange(LENGTH, dtype=np.float64)
    window = np.ones(LENGTH)
    start = math.floor(arrival) - FADE_IN_LEAD
    rise = (n - start) / FADE_IN_LENGTH
    window[n < start] = 0.0
    ramp = (n >= start) & (n < start + FADE_IN_LENGTH)
    window[ramp] = 0.5 * (1 - np.cos(math.pi * rise[ramp]))
    fall = (n - FADE_OUT_START) / (FADE_OUT_END - FADE_OUT_START)
    tail = (n >= FADE_OUT_START) & (n < FADE_OUT_END)
    window[tail] = 0.5 * (1 + np.cos(math.pi * fall[tail]))
    window[n >= FADE_OUT_END] = 0.0
    return ir * window, arrival


def responses():
    """The 16 rows in the engine's order, with a description of each."""
    left_ear, right_ear = EAR_AZIMUTH_DEG, -EAR_AZIMUTH_DEG
    rows = [None] * RESPONSES

    def pair(base, name):
        az, bulk, sg = PAIRS[name]
        rows[base + 0] = (ear_response(az, left_ear, bulk, sg), f"{name} left to left ear")
        rows[base + 1] = (ear_response(az, right_ear, bulk, sg), f"{name} left to right ear")
        rows[base + 2] = (ear_response(-az, left_ear, bulk, sg), f"{name} right to left ear")
        rows[base + 3] = (ear_response(-az, right_ear, bulk, sg), f"{name} right to right ear")

    pair(0, "front")
    az, bulk, sg = CENTRE
    rows[4] = (ear_response(az, left_ear, bulk, sg), "centre to left ear")
    rows[5] = (ear_response(az, right_ear, bulk, sg), "centre to right ear")
    az, bulk, sg = REAR_CENTRE
    rows[6] = (ear_response(az, left_ear, bulk, sg), "rear centre to left ear")
    rows[7] = (ear_response(az, right_ear, bulk, sg), "rear centre to right ear")
    pair(8, "back")
    pair(12, "side")
    return rows


# Adding +0 turns the windowed-out -0 samples into +0, which the file writes as 0.
def stored_data():
    """The 16 rows as float32, exactly the values the data file holds."""
    return [(ir.astype(np.float32) + np.float32(0.0), arrival, what) for (ir, arrival), what in responses()]


def render():
    rows = stored_data()
    out = []
    out.append("// Generated by tools/impulse_responses/generate.py; do not edit by hand.\n")
    out.append("// Spherical-head model responses at 48 kHz, see tools/impulse_responses/README.md.\n")
    out.append('#include "virtualizer/stored_impulse_responses.h"\n\n')
    out.append("namespace bvdsp {\n\n")
    out.append("const float StoredImpulseResponseData[kStoredResponseCount * kStoredResponseLength] = {\n")
    for r, (values, arrival, what) in enumerate(rows):
        out.append(f"    // response {r}: {what}, first arrival at sample {arrival:.2f}\n")
        # Every row is written in full so that response r begins at index 4096*r;
        # the faded-out tail is exact zeros, written short.
        last = int(np.max(np.nonzero(values)[0])) + 1 if np.any(values) else 0
        items = [("%.9g" % float(v)) + "f" if v != 0 else "0" for v in values[:last]]
        items += ["0"] * (LENGTH - last)
        for i in range(0, LENGTH, 16):
            out.append("    " + ", ".join(items[i:i + 16]) + ",\n")
    out.append("};\n\n}  // namespace bvdsp\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--output", default=str(pathlib.Path(__file__).resolve().parents[2] /
                                                "virtualizer" / "stored_impulse_responses.cpp"))
    args = parser.parse_args()
    text = render()
    path = pathlib.Path(args.output)
    if args.check:
        if path.read_text() != text:
            print(f"{path} differs from a fresh generation", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
