#!/usr/bin/env bash
# Runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the stress and conformance suites under ThreadSanitizer,
# the Windows suite under wine64, the export checks of both libraries, the public
# header's compile checks, the installed trees with the example host built against
# them, and the fuzz targets for BVDSP_FUZZ_SECONDS each (default 60; they run side by
# side).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

for variant in native asan tsan windows; do
  "$root/scripts/build.sh" "$variant"
done

echo "== exports"
"$root/scripts/check-exports.sh" "$root/build/native/libbvdsp.so" "$root/build/windows/bvdsp.dll"

echo "== public header"
"$root/scripts/check-header.sh"

echo "== install and the example host"
"$root/scripts/check-install.sh" "$root/build/native" "$root/build/windows"

echo "== native"
ctest --test-dir "$root/build/native" -j "$jobs" --output-on-failure

echo "== address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure

echo "== thread sanitizer (stress and conformance)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build/tsan" -j "$jobs" --output-on-failure -R '^(stress|conformance)\.'

echo "== windows under wine64"
export WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
# One suite at a time: the suites share one wine prefix, its registry and its pipes.
ctest --test-dir "$root/build/windows" --output-on-failure

echo "== fuzz targets"
"$root/scripts/fuzz.sh" "${BVDSP_FUZZ_SECONDS:-60}"
