#!/usr/bin/env bash
# Configures and builds one variant of the engine into build/<variant>.
#   native   Linux shared library, tests, benchmarks and tools (RelWithDebInfo)
#   asan     tests with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     tests with ThreadSanitizer
#   windows  bvdsp.dll and the tests, cross-compiled with mingw-w64, run under wine
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
variant="${1:?usage: build.sh native|asan|tsan|windows}"
jobs="${BVDSP_JOBS:-$(nproc)}"
dir="$root/build/$variant"
case "$variant" in
  native)  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBVDSP_BUILD_BENCH=ON) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DBVDSP_SANITIZE=address,undefined) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBVDSP_SANITIZE=thread) ;;
  windows) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
  *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
