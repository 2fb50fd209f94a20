#!/usr/bin/env bash
# Builds the libFuzzer targets (tools/fuzz/fuzz_*.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz, and runs each of them for SECONDS (default
# 60), all at the same time, over a fresh working copy of its seed corpus in
# build/fuzz/corpus/<target> (the committed corpus stays as it is). Leak detection is on.
# Prints one summary line per target and exits non-zero on any crash, leak, timeout,
# out-of-memory or sanitizer report; the input that caused it is kept in
# build/fuzz/artifacts/ and the target's output in build/fuzz/logs/.
#
# To replay an input: build/fuzz/<target> <input file>.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build/fuzz"
jobs="${BVDSP_JOBS:-$(nproc)}"

targets=()
for src in "$root"/tools/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  targets+=("$name")
done

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBVDSP_BUILD_FUZZERS=ON -DBVDSP_BUILD_TESTS=OFF -DBVDSP_SANITIZE=address,undefined >/dev/null
cmake --build "$dir" --target "${targets[@]}" -j "$jobs"

rm -rf "$dir/logs" "$dir/artifacts"
mkdir -p "$dir/logs" "$dir/artifacts"
# The settings built into the targets (tools/fuzz/target_setup.cpp) apply; these add to
# them. Every single allocation above 24 MB is refused by the allocator, so the malloc
# limit (which would report such an allocation as a crash) is never reached by the
# engine's own refused requests, while the whole process stays below the RSS limit.
export ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=24:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
pids=()
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$root/tools/fuzz/corpus/$target/"* "$corpus/"
  "$dir/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -malloc_limit_mb=64 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" "$corpus" \
    >"$dir/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
  target="${targets[$k]}"
  log="$dir/logs/$target.log"
  status=0
  wait "${pids[$k]}" || status=$?
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  files="$(find "$dir/corpus/$target" -type f | wc -l)"
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    failed=1
    echo "FAIL $target (exit $status); log: $log"
    grep -E 'ERROR:|runtime error:|SUMMARY:|Test unit written to' "$log" | head -n 10 | sed 's/^/    /'
  else
    echo "ok   $target: ${runs:-?} executions, corpus $files files; ${done_line:-no final line}"
  fi
done
exit "$failed"
