// Placeholder POSIX platform layer.
#include <pthread.h>

#include "platform/platform.h"

namespace bvdsp {
void PlatformDebugOutput(const char16_t *) {}
void PlatformSetDebugOutputSink(PlatformDebugSink, void *) {}
PlatformPipeHandle PlatformPipeOpen(const char16_t *) { return nullptr; }
bool PlatformPipeWrite(PlatformPipeHandle, const void *, uint32_t) { return false; }
void PlatformPipeClose(PlatformPipeHandle) {}
uint32_t PlatformCurrentThreadId() { return 0; }
}  // namespace bvdsp
