#!/usr/bin/env bash
# The main job: installs what is needed, builds the Linux library and the Windows DLL,
# and runs the demonstration host on the Linux build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native
"$root/scripts/build.sh" windows
"$root/build/native/bvdsp-demo-host" "$root/build/native/libbvdsp.so"
