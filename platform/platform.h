// The engine's few operating-system calls, behind one small layer.
// win32/: the real Win32 calls. posix/: the same roles on Linux (see each function).
// Control threads only; nothing here is called on the audio path.
#pragma once

#include <cstdint>

namespace bvdsp {

// Opaque handle of the log pipe's client end; null = none.
using PlatformPipeHandle = void *;

// Debugger output of one trace line (UTF-16, zero-terminated).
// Win32: OutputDebugStringW. POSIX: the process-wide sink below, if one is set.
void PlatformDebugOutput(const char16_t *line);

// POSIX only (a no-op on Win32): observes debugger output, for tests.
using PlatformDebugSink = void (*)(const char16_t *line, void *context);
void PlatformSetDebugOutputSink(PlatformDebugSink sink, void *context);

// Opens the client end of a named log pipe for synchronous reading and writing.
// Returns null when nothing serves that name.
PlatformPipeHandle PlatformPipeOpen(const char16_t *pipeName);
// One synchronous write; the result is ignored by the callers.
bool PlatformPipeWrite(PlatformPipeHandle pipe, const void *bytes, uint32_t size);
void PlatformPipeClose(PlatformPipeHandle pipe);

// Identifier of the calling thread.
uint32_t PlatformCurrentThreadId();

}  // namespace bvdsp
