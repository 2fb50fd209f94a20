// The trace line writer and the scoped function tracer.
// Control threads only; one record is written by one thread at a time (the host calls the
// exports of one instance one at a time). Nothing here takes a lock.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "trace/trace_record.h"

namespace bvdsp {

// Writes one line: "<tag>[<instance>:<thread>]: <indent>" then the message, at most 4095
// UTF-16 characters (a cut line keeps its first 4091 and ends in " ..."), to the debugger
// output and, when the record has one, to the log pipe (UTF-16LE with its terminating
// zero, whole; it never waits: a pipe that cannot take the line at once loses it, and
// failures are ignored). With argCount 0 the format is the message as
// it stands; otherwise it is formatted by FormatWide (trace/wide_format.h: %i %d %u %x %X
// %f %s %c %% with flags, width and precision; %s takes a zero-terminated char16_t
// string). The caller checks LoggingEnabled. A null trace writes nothing. No allocation.
void TraceLog(DBG_TRACE *trace, const char16_t *format, uint32_t argCount, ...);
void TraceLogV(DBG_TRACE *trace, const char16_t *format, uint32_t argCount, va_list args);

// Raise or lower the indentation by two characters, within 0..1023; return the new depth,
// or 0 for a null record.
int32_t TraceIndent(DBG_TRACE *trace);
int32_t TraceUnindent(DBG_TRACE *trace);

// "{ name()" on entry and "} name(arguments)" on exit, indenting what lies between. With a
// null record or logging off it writes nothing and leaves the indentation alone.
class TraceScope {
 public:
  TraceScope(DBG_TRACE *trace, const char16_t *name);
  // Shows the argument text between the parentheses of both the entry and the exit line.
  TraceScope(DBG_TRACE *trace, const char16_t *name, const char16_t *arguments);
  ~TraceScope();
  TraceScope(const TraceScope &) = delete;
  TraceScope &operator=(const TraceScope &) = delete;

 private:
  DBG_TRACE *trace_;
  const char16_t *name_;
  std::u16string arguments_;
};

}  // namespace bvdsp
