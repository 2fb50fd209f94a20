// Placeholder line writer: writes nothing until the writer lands.
#include "trace/trace_log.h"

namespace bvdsp {
void TraceLog(DBG_TRACE *, const char16_t *, uint32_t, ...) {}
int32_t TraceIndent(DBG_TRACE *) { return 0; }
int32_t TraceUnindent(DBG_TRACE *) { return 0; }
TraceScope::TraceScope(DBG_TRACE *trace, const char16_t *name) : trace_(trace), name_(name) {}
TraceScope::~TraceScope() = default;
}  // namespace bvdsp
