#!/usr/bin/env bash
# Builds the exports fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz and runs it for SECONDS (default 60),
# keeping its corpus in build/fuzz/corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBVDSP_BUILD_FUZZERS=ON -DBVDSP_BUILD_TESTS=OFF -DBVDSP_SANITIZE=address,undefined >/dev/null
cmake --build "$dir" --target fuzz_exports -j "${BVDSP_JOBS:-$(nproc)}"
mkdir -p "$dir/corpus"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$dir/fuzz_exports" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 "$dir/corpus"
