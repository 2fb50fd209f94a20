// The trace line writer and the scoped function tracer.
#pragma once

#include <cstdint>
#include <string>

#include "trace/trace_record.h"

namespace bvdsp {

// Writes one line: "<tag>[<instance>:<thread>]: <indent>" then the message, at most 4095
// UTF-16 characters (a cut line ends in " ..."), to the debugger output and the log
// pipe. With argCount 0 the format is the message as it stands. Conversions: %i %d %u
// %x %f %s (%s takes a zero-terminated char16_t string). The caller checks
// LoggingEnabled. trace must not be null.
void TraceLog(DBG_TRACE *trace, const char16_t *format, uint32_t argCount, ...);

int32_t TraceIndent(DBG_TRACE *trace);
int32_t TraceUnindent(DBG_TRACE *trace);

// "{ name()" on entry and "} name(arguments)" on exit, indenting what lies between.
class TraceScope {
 public:
  TraceScope(DBG_TRACE *trace, const char16_t *name);
  ~TraceScope();
  TraceScope(const TraceScope &) = delete;
  TraceScope &operator=(const TraceScope &) = delete;

 private:
  DBG_TRACE *trace_;
  const char16_t *name_;
  std::u16string arguments_;
};

}  // namespace bvdsp
