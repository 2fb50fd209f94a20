#!/usr/bin/env bash
# Checks that each library exports exactly the fourteen BVDSPAPI_ functions.
set -euo pipefail
expected="BVDSPAPI_Clear BVDSPAPI_CreateComponent BVDSPAPI_DisposeComponent BVDSPAPI_Free BVDSPAPI_Initialize BVDSPAPI_IsInputFormatSupported BVDSPAPI_IsOutputFormatSupported BVDSPAPI_OnIdle BVDSPAPI_Process BVDSPAPI_ReadWriteData BVDSPAPI_Record BVDSPAPI_SetIOFormat BVDSPAPI_SetInputGain BVDSPAPI_SetParameter"
so="$1"; dll="$2"
linux="$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')"
windows="$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s*\[ *[0-9]+\] ' | awk '{print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')"
status=0
[ "$linux" = "$expected" ] || { echo "libbvdsp.so exports: $linux" >&2; status=1; }
[ "$windows" = "$expected" ] || { echo "bvdsp.dll exports: $windows" >&2; status=1; }
[ $status -eq 0 ] && echo "both libraries export exactly the fourteen BVDSPAPI_ functions"
exit $status
