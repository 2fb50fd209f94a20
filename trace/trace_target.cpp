// The reference-counted trace target and the process-wide instance numbering.
#include <atomic>

#include "trace/trace_record.h"

namespace bvdsp {
namespace {

// Holds 1 while the library is loaded, so the first instance of a process is number 2.
// Constant-initialised: no static constructor runs for it.
std::atomic<uint32_t> TraceInstanceCounter{1};

}  // namespace

CTraceFuncCallTarget::CTraceFuncCallTarget() : DBG_TRACE{}, RefCount(1) {}

// Frees only the object: the log pipe is closed by TraceClosePipe before the last Release.
CTraceFuncCallTarget::~CTraceFuncCallTarget() = default;

uint32_t CTraceFuncCallTarget::AddRef() { return std::atomic_ref<uint32_t>(RefCount).fetch_add(1) + 1; }

uint32_t CTraceFuncCallTarget::Release() {
  const uint32_t count = std::atomic_ref<uint32_t>(RefCount).fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

DBG_TRACE *CTraceFuncCallTarget::GetTrace() { return this; }

uint32_t NextTraceInstanceNumber() { return TraceInstanceCounter.fetch_add(1) + 1; }

void TraceSetModule(DBG_TRACE *trace, const char16_t *tag) {
  if (!trace) return;
  if (trace->InstanceNumber == 0) trace->InstanceNumber = NextTraceInstanceNumber();
  // A longer tag is cut at 255 characters, so the header always fits its line.
  size_t i = 0;
  for (; tag && tag[i] && i < 255; ++i) trace->ModuleTag[i] = tag[i];
  trace->ModuleTag[i] = 0;
}

void TraceClosePipe(DBG_TRACE *trace) {
  if (!trace || !trace->LogPipe) return;
  PlatformPipeClose(trace->LogPipe);
  trace->LogPipe = nullptr;
}

}  // namespace bvdsp
