#!/usr/bin/env bash
# Compiles include/bvdsp.h on its own, warning-free, as C99/C11 and C++11..20 with gcc,
# clang and the mingw-w64 cross compilers: the header is all a host needs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A host translation unit: the header, its records and one call through each export.
cat > "$work/host.c" <<'SRC'
#include <bvdsp.h>
#if BVDSP_VERSION_MAJOR < 1
#error "version macros missing"
#endif
int main(void) {
  StreamFormat format = {8, BVDSP_LAYOUT_7_1, BVDSP_MAX_FRAMES, 48000, {0}, {0}};
  AudioBlock block = {0, 0, 0, 0};
  uint8_t reply[BVDSP_DATA_REPLY_MAX];
  DspInstance *dsp = BVDSPAPI_Initialize(BVDSP_FLAG_HARDWARE, "check", 0, 0, 0, 0);
  (void)BVDSPAPI_IsInputFormatSupported(dsp, &format, &format);
  (void)BVDSPAPI_IsOutputFormatSupported(dsp, &format, &format);
  (void)BVDSPAPI_SetIOFormat(dsp, &format, &format);
  BVDSPAPI_SetInputGain(dsp, 1.0f);
  BVDSPAPI_CreateComponent(dsp, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, 48000, 48000);
  (void)BVDSPAPI_SetParameter(dsp, 0, BVDSP_PARAMETER_MUTE, 0, reply, 1);
  (void)BVDSPAPI_ReadWriteData(dsp, 0, BVDSP_DATA_PEAK_METERS, 0, 0, reply);
  BVDSPAPI_Process(dsp, &block, &format, &format);
  BVDSPAPI_Record(dsp, 0, 0);
  BVDSPAPI_OnIdle(dsp);
  BVDSPAPI_Clear(dsp, -1);
  BVDSPAPI_DisposeComponent(dsp, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  BVDSPAPI_Free(dsp);
  return 0;
}
SRC
cp "$work/host.c" "$work/host.cpp"

strict=(-Wall -Wextra -pedantic -Werror -I"$root/include" -c)
checks=(
  "gcc -std=c99 host.c"
  "gcc -std=c11 host.c"
  "clang -std=c99 host.c"
  "clang -std=c17 host.c"
  "x86_64-w64-mingw32-gcc -std=c99 host.c"
  "x86_64-w64-mingw32-gcc -std=c11 host.c"
  "x86_64-w64-mingw32-g++ -std=c++11 host.cpp"
)
for standard in c++11 c++14 c++17 c++20; do
  checks+=("g++ -std=$standard host.cpp" "clang++ -std=$standard host.cpp")
done
status=0
for check in "${checks[@]}"; do
  read -r compiler standard source <<<"$check"
  if ! (cd "$work" && $compiler "$standard" "${strict[@]}" "$source" -o host.o); then
    echo "bvdsp.h does not compile cleanly with: $compiler $standard" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "bvdsp.h compiles warning-free in ${#checks[@]} compiler modes"
exit $status
