// The trace line writer and the scoped function tracer.
#include "trace/trace_log.h"

#include <bit>
#include <cstdarg>

#include "platform/pipe_line_sender.h"
#include "platform/platform.h"
#include "trace/wide_format.h"

namespace bvdsp {
namespace {

// The pipe carries the line's bytes as they lie in memory: UTF-16LE.
static_assert(std::endian::native == std::endian::little, "trace lines go to the pipe as UTF-16LE");

constexpr uint32_t kLineCapacity = 4096;
constexpr int32_t kMaxIndentDepth = 1023;
// The longest line, with its terminating zero, must fit the pipe's unfinished-line store.
static_assert(2 * kLineCapacity <= PipeLineSender::kCapacity, "a whole line fits the pipe's line store");

}  // namespace

void TraceLogV(DBG_TRACE *trace, const char16_t *format, uint32_t argCount, va_list args) {
  if (!trace) return;
  char16_t line[kLineCapacity];
  uint32_t length = FormatWide(line, kLineCapacity, u"%s[%i:%i]: %s", trace->ModuleTag,
                               static_cast<int>(trace->InstanceNumber), static_cast<int>(PlatformCurrentThreadId()),
                               trace->IndentText);

  // With no arguments the format is the message as it stands: a "%" in it stays a "%".
  char16_t message[kLineCapacity];
  const char16_t *text = format ? format : u"";
  if (argCount != 0) {
    FormatWideV(message, kLineCapacity, text, args);
    text = message;
  }

  for (const char16_t *c = text; *c; ++c) {
    line[length++] = *c;
    if (length == kLineCapacity) {
      // Overlong: the first 4091 characters, then " ...", 4095 in all.
      line[4091] = u' ';
      line[4092] = u'.';
      line[4093] = u'.';
      line[4094] = u'.';
      length = 4095;
      break;
    }
  }
  line[length] = 0;

  PlatformDebugOutput(line);
  // The text and its terminating zero, whole, without waiting: a full or broken pipe loses
  // the line, so a listener that stops reading never holds a traced call up.
  if (trace->LogPipe) PlatformPipeWrite(trace->LogPipe, line, 2 * (length + 1));
}

void TraceLog(DBG_TRACE *trace, const char16_t *format, uint32_t argCount, ...) {
  va_list args;
  va_start(args, argCount);
  TraceLogV(trace, format, argCount, args);
  va_end(args);
}

int32_t TraceIndent(DBG_TRACE *trace) {
  if (!trace) return 0;
  const int32_t depth = trace->IndentDepth;
  int32_t next = depth + 2;
  if (next > kMaxIndentDepth) next = kMaxIndentDepth;
  for (int32_t i = depth < 0 ? 0 : depth; i < next; ++i) trace->IndentText[i] = u' ';
  trace->IndentText[next] = 0;
  trace->IndentDepth = next;
  return next;
}

int32_t TraceUnindent(DBG_TRACE *trace) {
  if (!trace) return 0;
  const int32_t depth = trace->IndentDepth > kMaxIndentDepth ? kMaxIndentDepth : trace->IndentDepth;
  int32_t next = depth - 2;
  if (next < 0) next = 0;
  for (int32_t i = next; i <= depth; ++i) trace->IndentText[i] = 0;
  trace->IndentDepth = next;
  return next;
}

namespace {

bool Logging(const DBG_TRACE *trace) { return trace && trace->LoggingEnabled; }

// Writes "<brace> name(arguments)\n". The text grows on the heap; when it cannot, the line
// is left out rather than letting an allocation failure escape a traced export.
void WriteScopeLine(DBG_TRACE *trace, const char16_t *brace, const char16_t *name, const std::u16string &arguments) {
  try {
    std::u16string text(brace);
    text += name ? name : u"";
    text += u'(';
    text += arguments;
    text += u")\n";
    TraceLog(trace, text.c_str(), 0);
  } catch (...) {
  }
}

}  // namespace

TraceScope::TraceScope(DBG_TRACE *trace, const char16_t *name) : trace_(trace), name_(name) {
  if (!Logging(trace_)) return;
  WriteScopeLine(trace_, u"{ ", name_, arguments_);
  TraceIndent(trace_);
}

TraceScope::TraceScope(DBG_TRACE *trace, const char16_t *name, const char16_t *arguments)
    : trace_(trace), name_(name) {
  if (!Logging(trace_)) return;
  try {
    arguments_ = arguments ? arguments : u"";
  } catch (...) {
  }
  WriteScopeLine(trace_, u"{ ", name_, arguments_);
  TraceIndent(trace_);
}

TraceScope::~TraceScope() {
  if (!Logging(trace_)) return;
  TraceUnindent(trace_);
  WriteScopeLine(trace_, u"} ", name_, arguments_);
}

}  // namespace bvdsp
