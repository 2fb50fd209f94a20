// The logging switch (a listening log pipe, or the registry value) and the system query.
// Control threads only; no locks.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "trace/trace_record.h"

namespace bvdsp {

// The log pipe's name; %i is the index 0..9 tried in turn.
inline constexpr const char16_t *kLogPipeNameFormat =
    u"\\\\.\\pipe\\{68327F92-4C65-4484-860D-DA80B61FCDBA}.Quorvell_Log_%i";
inline constexpr int32_t kLogPipeIndexCount = 10;
// The registry key under HKEY_LOCAL_MACHINE (64-bit view); %s is the category.
inline constexpr const char16_t *kLoggingKeyFormat = u"Software\\Quorvell\\Logging\\%s";

// Non-zero when logging is switched on for the category (registry subkey) and value name.
// Opens the record's log pipe when one of the ten listens (the pipe is then kept as the
// record's second sink); otherwise reads the registry value unless the product type is
// restricted. Writes no trace line. A null record skips the pipe step.
int32_t TraceQueryEnabled(DBG_TRACE *trace, const char16_t *category, const char16_t *valueName);

// Fills the version record (its size is set to 284) and the product type; 1 when the
// product type was obtained. With a record whose logging is on it traces its scope and
// lines; trace may be null.
int32_t DBG_TRACE_GetSystemInfo(DBG_TRACE *trace, PlatformOsVersionInfo *version, uint32_t *productType);

}  // namespace bvdsp
