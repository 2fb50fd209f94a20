// Placeholder Win32 platform layer.
#include <windows.h>

#include "platform/platform.h"

namespace bvdsp {
void PlatformDebugOutput(const char16_t *line) { OutputDebugStringW(reinterpret_cast<const wchar_t *>(line)); }
void PlatformSetDebugOutputSink(PlatformDebugSink, void *) {}
PlatformPipeHandle PlatformPipeOpen(const char16_t *) { return nullptr; }
bool PlatformPipeWrite(PlatformPipeHandle, const void *, uint32_t) { return false; }
void PlatformPipeClose(PlatformPipeHandle pipe) { CloseHandle(pipe); }
uint32_t PlatformCurrentThreadId() { return GetCurrentThreadId(); }
}  // namespace bvdsp
