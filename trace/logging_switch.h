// The logging switch: a listening log pipe, or the registry value.
#pragma once

#include <cstdint>

#include "trace/trace_record.h"

namespace bvdsp {

// Non-zero when logging is switched on for the category and value name; may open the
// record's log pipe.
int32_t TraceQueryEnabled(DBG_TRACE *trace, const char16_t *category, const char16_t *valueName);

}  // namespace bvdsp
