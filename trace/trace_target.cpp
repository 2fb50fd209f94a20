// Placeholder trace target: counts references, numbers instances.
#include <atomic>
#include <cstring>

#include "trace/trace_record.h"

namespace bvdsp {
namespace {
std::atomic<uint32_t> TraceInstanceCounter{1};
}
CTraceFuncCallTarget::CTraceFuncCallTarget() : DBG_TRACE{}, RefCount(1) {}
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
  size_t i = 0;
  for (; tag[i] && i < 255; ++i) trace->ModuleTag[i] = tag[i];
  trace->ModuleTag[i] = 0;
}
void TraceClosePipe(DBG_TRACE *trace) {
  if (!trace || !trace->LogPipe) return;
  PlatformPipeClose(trace->LogPipe);
  trace->LogPipe = nullptr;
}
}  // namespace bvdsp
