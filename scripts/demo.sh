#!/usr/bin/env bash
# The main job: installs what is needed, builds the Linux library and the Windows DLL,
# and renders the demo: a 7.1 noise burst on each speaker in turn, through the surround
# virtualizer to a stereo WAV (build/demo/bvdsp-demo.wav), with its meter report and a
# spectrum plot (build/demo/bvdsp-demo-spectrum.svg).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native
"$root/scripts/build.sh" windows
mkdir -p "$root/build/demo"
"$root/build/native/bvdsp-render" --library "$root/build/native/libbvdsp.so" --demo \
  --spectrum "$root/build/demo/bvdsp-demo-spectrum.svg" "$root/build/demo/bvdsp-demo.wav"
