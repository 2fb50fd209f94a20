// The registry root of the audio processing object's settings.
#pragma once

#include "platform/platform.h"
#include "trace/trace_record.h"

namespace bvdsp {

// HKEY_LOCAL_MACHINE, or on the restricted product types (0xBD, 0xABCDABCD) the software
// key of the device (with full access when it opens so, creating its "Quorvell" subkey
// with the shared security attributes; else with read access). Never fails: every failing
// step falls back to HKEY_LOCAL_MACHINE or to the key already opened. A device key that it
// returns belongs to the caller, who closes it. Traces its scope and lines when the record
// is non-null and logging is on. Control threads only.
PlatformRegistryKey DBG_TRACE_GetAPORootRegKeyHandle(DBG_TRACE *trace, const char16_t *deviceInstanceId);

}  // namespace bvdsp
