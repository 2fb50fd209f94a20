// Placeholder switch: logging stays off until the switch lands.
#include "trace/logging_switch.h"

namespace bvdsp {
int32_t TraceQueryEnabled(DBG_TRACE *, const char16_t *, const char16_t *) { return 0; }
}  // namespace bvdsp
