#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tools/fuzz/corpus/<target>/.

Each seed is a short script in the byte language its target reads (see the readers in
fuzz_input.h and the target sources): a few meaningful host sessions from which the
fuzzer starts. Run it again after changing how a target reads its input.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
COMPONENT_IDS = [0, 1, 2, 3, 99, 100, -1, -2, 4, 50, INT32_MIN, INT32_MAX]
CHANNEL_COUNTS = [2, 8, 6, 1, 0, -1, 9, 7, 3, 4, 5, INT32_MIN, INT32_MAX, 16]
CHANNEL_MASKS = [0x3, 0x63F, 0x3F, 0x60F, 0x0, 0x4, 0x7, 0xB, 0x33, 0x603, 0x8, 0xFFFFFFFF, 0x3FFFF, 0x1C0,
                 0x40000, 0x63B]
FRAMES = [512, 480, 441, 1, 0, -1, 511, 513, 1024, 1025, 4096, 64, 2, INT32_MIN, 3]
RATES = [48000, 44100, 96000, 8000, 192000, 0, 1, 2, 0xFFFFFFFF, 0x80000000]
DATA_IDS = [2, 0, 1, 3, -6, 4, -5, -7, -1, INT32_MIN, INT32_MAX]
SELECTORS = [3, 6, 12, 24, 48, -24, 1, 0, -1, 2, 96]
FLOATS = [0.0, 1.0, -1.0, 0.7071, 100.0, 1000.0, 20000.0, 24000.0, 22050.0, 48000.0, 5.0, 40.0, 1e-30, 1e30,
          -6.0, -200.0, 200.0, 3.0e38, 0.5, 4000.0, 1e-45, 96000.0, -0.0, 10.0, 2.0e9, -2.0e9]
GAINS = [1.0, 1.0, 1.0, 0.5, 0.0, 2.0, -1.0, 1e30, 1e-40]
CREATION_RATES = [48000, 44100, 8000, 2, 1, 0, -44100, 192000, INT32_MAX, 1 << 24]
COMPONENT_TYPES = [0, 1, 2, -1]
MAPPER, VIRTUALIZER = 0, 1


def pick(values, value):
    """The byte that picks value from a PickOrAny table."""
    return bytes([values.index(value)])


def frames(n):
    return bytes([FRAMES.index(n)])


def fmt(count, mask, n, rate=48000):
    """A format with the slot maps left to the engine."""
    return pick(CHANNEL_COUNTS, count) + pick(CHANNEL_MASKS, mask) + frames(n) + pick(RATES, rate) + b"\x00"


def samples(*values):
    """A fill pattern of ordinary samples (v in [-1, 1)) or the named special values."""
    special = {"nan": 0, "inf": 1, "-inf": 2, "denormal": 3, "max": 5, "-0": 7}
    out = bytes([len(values) - 1])
    for v in values:
        if isinstance(v, str):
            out += bytes([special[v]])
        else:
            # kind % 16 >= 9 gives int8(kind) / 128: find a byte with that value.
            kind = next(k for k in range(256) if k % 16 >= 9 and abs(((k ^ 0x80) - 0x80) / 128 - v) < 0.07)
            out += bytes([kind])
    return out


def typed_payload(*fields, short=False):
    """A ParameterPayload of typed fields: ('f', float from FLOATS), ('b', byte), ('c', channel)."""
    out = b"\x00" + bytes([len(fields)])
    for kind, value in fields:
        if kind == "f":
            out += b"\x00" + bytes([FLOATS.index(value)])
        elif kind == "b":
            out += b"\x01" + bytes([value])
        else:
            out += b"\x02\x01" + bytes([value + 1])  # not a 16-bit value: channel = (byte % 10) - 1
    return out + (b"\x00" if short else b"\x01")


def raw_payload(data):
    return b"\x01" + bytes([len(data)]) + data


def parameter_id(pid):
    if pid < 0:
        return bytes([-pid - 1])
    return bytes([32 + (pid - 32 % 18) % 18])


def fft_size(n):
    k = n.bit_length() - 1
    assert n == 1 << k
    return bytes([k])


def analysis_request(index, n, selector, integrate=1):
    return b"\x00" + bytes([index]) + b"\x00" + bytes([integrate]) + fft_size(n) + pick(SELECTORS, selector) + b"\x01"


# ---- fuzz_parameters: [rig bit: 1 virtualizer, 0 mappers], then [operation][arguments] ----

def p_set(cid, pid, payload):
    return b"\x00" + pick(COMPONENT_IDS, cid) + parameter_id(pid) + b"\x01" + payload


def p_analysis(cid, index, n, selector, integrate=1):
    return b"\x02" + pick(COMPONENT_IDS, cid) + analysis_request(index, n, selector, integrate)


def p_analyser_on(cid, index):
    return b"\x03" + pick(COMPONENT_IDS, cid) + bytes([index, 1, 1])


def p_meters(cid):
    return b"\x04" + pick(COMPONENT_IDS, cid)


def p_block(shape, pattern):
    return b"\x05" + bytes([shape]) + pattern + b"\x00"


def virtualizer_rig(*steps):
    return b"\x01" + b"".join(steps)


def mapper_rig(*steps):
    return b"\x00" + b"".join(steps)


PARAMETERS = {
    # Both analysers of the virtualizer on, a 7.1 block, then analyses of each.
    "virtualizer_analysis": virtualizer_rig(
        p_analyser_on(1, 0), p_analyser_on(1, 1), p_block(0, samples(0.5, -0.25, 0.1, 0.9)),
        p_analysis(1, 0, 1024, 3), p_analysis(1, 1, 4096, 24, integrate=0)),
    # FFT sizes the allocator refuses (2^29 and 2^24 points), then a small one again.
    "analysis_huge_fft": virtualizer_rig(
        p_analyser_on(1, 0), p_block(0, samples(0.3)), p_analysis(1, 0, 1 << 29, 12),
        p_analysis(1, 0, 1 << 24, 48), p_analysis(1, 0, 256, -24)),
    # The front pair redesigned with every optional field, then a block through it.
    "virtualizer_front_group": virtualizer_rig(
        p_set(1, 6, typed_payload(("f", 1.0), ("f", 0.5), ("f", 5.0), ("f", 0.5), ("f", 1.0), ("b", 1), ("b", 0))),
        p_block(0, samples(0.5, -0.5))),
    # The centre with stored responses, the LFE path, the equaliser and the test tone.
    "virtualizer_centre_lfe_tone": virtualizer_rig(
        p_set(1, 8, typed_payload(("f", 1.0), ("f", 0.5), ("f", 1.0), ("b", 1), ("b", 1))),
        p_set(1, 10, typed_payload(("f", 1.0), ("f", 100.0), ("f", 0.7071), ("b", 1), ("b", 0))),
        p_set(1, 4, typed_payload(("f", 1000.0), ("f", 1.0), ("f", -6.0))),
        p_set(1, 16, typed_payload(("c", 2), ("f", 0.5), ("f", 1000.0), ("f", 0.5))),
        p_block(0, samples(0.1))),
    # Header rows of a channel mapper, its meters after a 5.1 block.
    "mapper_header_rows": mapper_rig(
        p_set(0, -12, raw_payload(struct.pack("<f", 0.5))), p_set(0, -11, raw_payload(struct.pack("<f", 1.0))),
        p_set(0, -7, raw_payload(b"\x01")), p_set(0, -8, raw_payload(b"\x00")),
        p_block(1, samples(0.75, -0.5)), p_meters(0)),
    # The instance's effects-off chain: a 100 Hz high-pass, effects off, a solo, a block.
    "instance_effects_off": mapper_rig(
        p_set(-1, -23, typed_payload(("b", 1), ("f", 100.0), ("f", 0.7071))), p_set(-1, -2, raw_payload(b"\x00")),
        p_set(3, -10, raw_payload(b"\x01")), p_block(0, samples(0.5, "denormal", -0.5))),
}


# ---- fuzz_process: one setup, its settings, a negotiation and blocks ----

def process_input(setup, *, effects=True, mute=False, map_only=False, solo=None, parallel_slot=None,
                  analysers=0, tone_slot=None, input_format, output_format, negotiate=True, blocks):
    # Effects on while switches % 4 != 0, mute when switches % 16 == 5, channel-map-only
    # when (switches >> 4) % 4 == 0.
    switches = (5 if mute else (1 if effects else 0)) | (0x00 if map_only else 0x10)
    out = bytes([setup, switches, 0x00]) + b"\x00\x00\x00" + b"\x00"  # rows, skips, three gains, -4.8 dB
    out += b"\x00\x00\x00"                                            # high-pass off, 80 Hz, Q 0.7071
    out += b"\x00" + bytes([solo]) if solo is not None else b"\x01"
    for slot in range(4):
        sw = 0x01 | (0x30 if slot == parallel_slot else 0)
        out += bytes([sw]) + b"\x00\x00" + bytes([analysers])
    for slot in range(4):
        sw = 0x31 | (0xC0 if slot == tone_slot else 0)  # on, LFE low-pass at 120 Hz
        out += bytes([sw, 0, 0])
        if slot == tone_slot:
            out += b"\x02"  # channel 2
        out += b"\x00\x00"
    out += b"\x01"  # no input gain call
    out += input_format + output_format + (b"\x01" if negotiate else b"\x00")
    out += bytes([len(blocks) - 1])
    for k, (new_frames, pattern) in enumerate(blocks):
        if k > 0:
            out += (b"\x01" + frames(new_frames) + b"\x01") if new_frames is not None else b"\x00"
        out += pattern + b"\x01"
    return out


S71, S51, STEREO = (8, 0x63F), (6, 0x3F), (2, 0x3)
PROCESS = {
    # A surround virtualizer rendering 7.1 to stereo, analysers on, two blocks.
    "virtualizer_71_to_stereo": process_input(2, analysers=3, input_format=fmt(8, 0x63F, 512),
                                              output_format=fmt(2, 0x3, 512),
                                              blocks=[(None, samples(0.5, -0.5, 0.25)), (480, samples(0.1))]),
    # Mapper, virtualizer and mapper in a chain, a block longer than 512 frames.
    "chain_long_block": process_input(3, parallel_slot=3, input_format=fmt(6, 0x3F, 1025),
                                      output_format=fmt(2, 0x3, 1025), blocks=[(None, samples(0.9, -0.9))]),
    # Effects off: 5.1 folded to stereo by the effects-off chain.
    "effects_off_fold": process_input(1, effects=False, input_format=fmt(6, 0x60F, 441),
                                      output_format=fmt(2, 0x3, 441), blocks=[(None, samples(0.5, "denormal"))]),
    # Channel-map-only: stereo spread to 7.1.
    "channel_map_only": process_input(0, map_only=True, input_format=fmt(2, 0x3, 64),
                                      output_format=fmt(8, 0x63F, 64), blocks=[(None, samples(0.5))]),
    # Hardware mode leaves the block alone.
    "hardware": process_input(4, input_format=fmt(8, 0x63F, 512), output_format=fmt(2, 0x3, 512),
                              blocks=[(None, samples(0.5))]),
    # A soloed virtualizer with a test tone, fed NaN and infinities.
    "solo_tone_nan": process_input(2, solo=0, tone_slot=0, input_format=fmt(8, 0x63F, 512),
                                   output_format=fmt(2, 0x3, 512), blocks=[(None, samples("nan", "inf", 0.5))]),
    # Counts a host should not send: nine channels, negative frames, an empty mask.
    "bad_counts": process_input(3, input_format=fmt(9, 0x0, -1), output_format=fmt(-1, 0xFFFFFFFF, 513),
                                negotiate=False, blocks=[(None, samples(0.5)), (0, samples(0.5))]),
}


# ---- fuzz_sequence: a script of export calls on one instance ----

def s_create(ctype, cid, rate):
    return b"\x00" + pick(COMPONENT_TYPES, ctype) + pick(COMPONENT_IDS, cid) + pick(CREATION_RATES, rate) + b"\x01"


def s_dispose(ctype, cid):
    return b"\x01" + pick(COMPONENT_TYPES, ctype) + pick(COMPONENT_IDS, cid)


def s_set(cid, pid, payload):
    return b"\x02" + pick(COMPONENT_IDS, cid) + parameter_id(pid) + payload + b"\x00"


def s_data(cid, did, data):
    return b"\x03" + pick(COMPONENT_IDS, cid) + pick(DATA_IDS, did) + bytes([len(data)]) + data


def s_analysis(cid, index, n, selector):
    return b"\x04" + pick(COMPONENT_IDS, cid) + analysis_request(index, n, selector)


def s_block(input_format=None, output_format=None, pattern=None):
    out = b"\x05"
    out += (b"\x01" + input_format + output_format) if input_format else b"\x00"
    return out + pattern + b"\x00"


def s_formats(input_format, output_format, use=True):
    return b"\x0a" + input_format + output_format + (b"\x01" if use else b"\x00")


SEQUENCE = {
    # A host's whole session: virtualizer in slot 0, 7.1 to stereo, analysis, meters.
    "virtualizer_session": b"\x00\x00" + s_create(VIRTUALIZER, 0, 48000)
    + s_formats(fmt(8, 0x63F, 512), fmt(2, 0x3, 512)) + s_set(0, -11, raw_payload(struct.pack("<f", 1.0)))
    + s_data(0, 0, b"\x00\x01") + s_block(pattern=samples(0.5, -0.5)) + s_block(pattern=samples(0.25))
    + s_analysis(0, 0, 2048, 6) + b"\x0b" + pick(COMPONENT_IDS, 0) + s_dispose(VIRTUALIZER, 0),
    # Mapper and virtualizer, solo, record, on-idle, clear, a re-initialised instance.
    "mapper_virtualizer_lifecycle": b"\x00\x00" + s_create(MAPPER, 0, 44100) + s_create(VIRTUALIZER, 1, 44100)
    + s_set(1, -10, raw_payload(b"\x01")) + s_block(fmt(6, 0x3F, 512), fmt(2, 0x3, 512),
                                                     samples(0.5))
    + b"\x09" + b"\x00" * 16 + b"\x08" + b"\x07" + pick(COMPONENT_IDS, -1) + s_block(pattern=samples(0.1))
    + s_dispose(MAPPER, 0) + b"\x0d\x00\x00" + s_create(MAPPER, 99, 8000) + s_block(pattern=samples(0.3)),
    # Creations the engine must refuse or survive: bad types, bad slots, rates too high.
    "refused_creations": b"\x00\x00" + s_create(2, 0, 48000) + s_create(MAPPER, 100, 48000)
    + s_create(MAPPER, 0, INT32_MAX) + s_create(MAPPER, 0, 1) + s_create(MAPPER, 0, 2) + s_create(MAPPER, 0, 2)
    + s_dispose(-1, 0) + s_dispose(VIRTUALIZER, 0) + s_block(fmt(2, 0x3, 64), fmt(2, 0x3, 64), samples(0.5)),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("seed_"):
            os.remove(os.path.join(folder, name))
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(data)


def main():
    write("fuzz_parameters", PARAMETERS)
    write("fuzz_process", PROCESS)
    write("fuzz_sequence", SEQUENCE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
