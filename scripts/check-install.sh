#!/usr/bin/env bash
# Installs the Linux build into a temporary prefix, builds the example host against
# the installed tree twice (pkg-config, then CMake's find_package), renders a generated
# 7.1 WAV file with each and checks that the stereo output carries sound. Also installs
# the Windows build and links the example against its import library.
#   check-install.sh <native build dir> [<windows build dir>]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:?usage: check-install.sh <native build dir> [<windows build dir>]}"
windows="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$native" --prefix "$prefix" >"$work/install.log"
# Exactly the shipped files: no tests, benchmarks, fuzzers, static core or googletest.
(cd "$prefix" && find . \( -type f -o -type l \) | sed -e 's|^\./||' -e 's|bvdspTargets-.*\.cmake$|bvdspTargets-CONFIG.cmake|' | sort) >"$work/installed"
libdir="$(sed -n 's|^\(.*\)/libbvdsp\.so$|\1|p' "$work/installed")"
render=""
[ -x "$native/bvdsp-render" ] && render="bin/bvdsp-render"
expected="$render
include/bvdsp.h
$libdir/cmake/bvdsp/bvdspConfig.cmake
$libdir/cmake/bvdsp/bvdspConfigVersion.cmake
$libdir/cmake/bvdsp/bvdspTargets-CONFIG.cmake
$libdir/cmake/bvdsp/bvdspTargets.cmake
$libdir/libbvdsp.so
$libdir/libbvdsp.so.1
$libdir/libbvdsp.so.1.0.0
$libdir/pkgconfig/bvdsp.pc"
if [ "$(cat "$work/installed")" != "$(echo "$expected" | sed '/^$/d' | sort)" ]; then
  echo "unexpected installed files:" >&2; diff <(echo "$expected" | sed '/^$/d' | sort) "$work/installed" >&2 || true; exit 1
fi
soname="$(objdump -p "$prefix/$libdir/libbvdsp.so" | awk '/SONAME/ {print $2}')"
[ "$soname" = "libbvdsp.so.1" ] || { echo "SONAME is '$soname', not libbvdsp.so.1" >&2; exit 1; }

# The input: one second of 7.1 at 48 kHz, 16-bit PCM in the extensible format (mask
# 0x63F), a different tone on each speaker.
python3 - "$work/in.wav" <<'PY'
import math, struct, sys
rate, frames, channels = 48000, 48000, 8
samples = bytearray()
for i in range(frames):
    for c in range(channels):
        samples += struct.pack('<h', int(8000 * math.sin(2 * math.pi * 110 * (c + 1) * i / rate)))
fmt = struct.pack('<HHIIHHHHIH14s', 0xFFFE, channels, rate, rate * channels * 2, channels * 2, 16,
                  22, 16, 0x63F, 1, b'\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71')
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(samples)) + samples
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY

# Sound in both output channels: finite, every frame there, RMS well above silence.
check_output() {
  python3 - "$1" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:16] == b'WAVEfmt ', 'not a WAV file'
tag, channels, rate = struct.unpack_from('<HHI', data, 20)
bits = struct.unpack_from('<H', data, 34)[0]
assert (tag, channels, rate, bits) == (3, 2, 48000, 32), (tag, channels, rate, bits)
assert data[36:40] == b'data'
size = struct.unpack_from('<I', data, 40)[0]
samples = struct.unpack_from('<%df' % (size // 4), data, 44)
assert len(samples) == 2 * 48000, len(samples)
for c, name in enumerate(('left', 'right')):
    channel = samples[c::2]
    assert all(math.isfinite(x) for x in channel), name + ' is not finite'
    rms = math.sqrt(sum(x * x for x in channel) / len(channel))
    assert rms > 0.01, '%s is silent (RMS %g)' % (name, rms)
PY
}

# 1. pkg-config, against the installed .pc file only.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cc -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/virtualize_wav.c" -o "$work/virtualize_wav_pc" \
  $(pkg-config --cflags --libs bvdsp) -Wl,-rpath,"$(pkg-config --variable=libdir bvdsp)"
"$work/virtualize_wav_pc" "$work/in.wav" "$work/out_pc.wav"
check_output "$work/out_pc.wav"

# 2. CMake, find_package(bvdsp CONFIG) through CMAKE_PREFIX_PATH.
cmake -S "$root/examples" -B "$work/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror" >"$work/configure.log"
cmake --build "$work/examples" >"$work/build.log"
"$work/examples/virtualize_wav" "$work/in.wav" "$work/out_cmake.wav"
check_output "$work/out_cmake.wav"
cmp -s "$work/out_pc.wav" "$work/out_cmake.wav" || { echo "the two builds of the example render differently" >&2; exit 1; }
echo "installed tree: the example renders sound, built with pkg-config and with find_package"

# 3. Windows: the DLL, its import library and the header; the example links against them.
if [ -n "$windows" ]; then
  cmake --install "$windows" --prefix "$work/windows" >"$work/install-windows.log"
  for f in bin/bvdsp.dll lib/libbvdsp.dll.a include/bvdsp.h; do
    [ -f "$work/windows/$f" ] || { echo "the Windows install lacks $f" >&2; exit 1; }
  done
  x86_64-w64-mingw32-gcc -std=c99 -Wall -Wextra -pedantic -Werror -I"$work/windows/include" \
    "$root/examples/virtualize_wav.c" -L"$work/windows/lib" -lbvdsp -o "$work/virtualize_wav.exe"
  echo "installed Windows tree: bvdsp.dll, libbvdsp.dll.a and the header; the example links"
fi
