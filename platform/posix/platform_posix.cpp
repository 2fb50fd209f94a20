// The POSIX platform layer: debugger output to a process-wide sink, the log pipe as a
// Unix-domain stream socket, and Windows' answers where Linux has no such thing.
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/pipe_line_sender.h"
#include "platform/platform.h"

namespace bvdsp {
namespace {

// With no sink set, PlatformDebugOutput drops its lines. Sink and context are two separate
// atomics, so the order in which PlatformSetDebugOutputSink stores them matters.
std::atomic<PlatformDebugSink> DebugSink{nullptr};
std::atomic<void *> DebugSinkContext{nullptr};
std::atomic<uint32_t> LastPipeOpenFlags{0};
std::atomic<uint32_t> PipeOpenAttempts{0};
std::atomic<uint32_t> RegistryCallCount{0};
std::atomic<bool> ProductTypeOverrideActive{false};
std::atomic<uint32_t> ProductTypeOverride{0};

// The client end of a log pipe: the socket and the tail of a line it took only in part.
struct PipeEnd {
  // Owned by this struct from PlatformPipeOpen on and closed by PlatformPipeClose; the struct has
  // no destructor that would do it.
  int fd;
  PipeLineSender sender;
};

// One send that does not wait: how many bytes the socket took, 0 when its buffer is full.
int64_t TrySend(int fd, const void *bytes, uint32_t size) {
  for (;;) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error; without it SIGPIPE would by
    // default end the whole process.
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return sent;
    if (errno == EINTR) continue;
    // A full buffer gives 0 and any other error -1, so a slow listener can be told from a broken
    // connection.
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

// Decodes one UTF-16 code point at text[i] (unpaired surrogates become U+FFFD) and returns
// how many code units it took.
int DecodeUtf16(const char16_t *text, int32_t remaining, uint32_t *codePoint) {
  // Needs remaining to be at least 1. The test for remaining >= 2 keeps a high surrogate at the
  // end of a counted text from reading past it. Example: D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600 and returns 2.
  const uint32_t unit = text[0];
  if (unit >= 0xD800 && unit <= 0xDBFF && remaining >= 2 && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
    *codePoint = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(text[1]) - 0xDC00);
    return 2;
  }
  *codePoint = (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit;
  return 1;
}

// Writes one to four bytes without a terminating zero and returns how many, so out needs room for
// four. Example: U+20AC falls in the three-byte range and becomes E2 82 AC.
int EncodeUtf8(uint32_t codePoint, char *out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

}  // namespace

void PlatformDebugOutput(const char16_t *line) {
  // Loaded once, so the null test and the call use the same pointer.
  const PlatformDebugSink sink = DebugSink.load();
  if (sink) sink(line, DebugSinkContext.load());
}

void PlatformSetDebugOutputSink(PlatformDebugSink sink, void *context) {
  // Lines sent between this store and the last one are dropped. The new sink is published only
  // after its context is in place.
  DebugSink.store(nullptr);
  DebugSinkContext.store(context);
  DebugSink.store(sink);
}

// Maps a pipe name to a socket path by keeping what follows the last backslash: \\.\pipe\trace
// becomes /tmp/trace when XDG_RUNTIME_DIR is unset or empty. On failure it returns false, with
// path left empty if size allows.
bool PlatformPipeSocketPath(const char16_t *pipeName, char *path, uint32_t size) {
  if (size == 0) return false;
  path[0] = 0;
  if (!pipeName) return false;
  const char16_t *last = pipeName;
  for (const char16_t *c = pipeName; *c; ++c) {
    if (*c == u'\\') last = c + 1;
  }
  const char *runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const char *dir = (runtimeDir && runtimeDir[0]) ? runtimeDir : "/tmp";
  // As large as the address field itself, since a longer name could not be connected to; the
  // conversion then returns 0.
  char component[sizeof(sockaddr_un::sun_path)];
  const int32_t bytes = PlatformWideToUtf8(last, -1, component, sizeof(component));
  // The count includes the terminating zero, so 1 means an empty name, such as one ending in a
  // backslash, and 0 a failed conversion.
  if (bytes <= 1) return false;
  // snprintf returns the length it needed, so a value of size or more means the path was cut. The
  // last test also refuses a path that fits a large caller buffer but not a socket address with
  // its zero.
  const int written = std::snprintf(path, size, "%s/%s", dir, component);
  if (written < 0 || static_cast<uint32_t>(written) >= size ||
      static_cast<size_t>(written) >= sizeof(sockaddr_un::sun_path)) {
    path[0] = 0;
    return false;
  }
  return true;
}

PlatformPipeHandle PlatformPipeOpen(const char16_t *pipeName) {
  // Counted before anything can fail, so failed opens are included. The flags are only recorded;
  // the socket has no use for them.
  PipeOpenAttempts.fetch_add(1);
  LastPipeOpenFlags.store(kPipeOpenFlags);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!PlatformPipeSocketPath(pipeName, address.sun_path, sizeof(address.sun_path))) return nullptr;
  // SOCK_CLOEXEC keeps the descriptor from leaking into programs the process executes.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  // A non-blocking connect: a listener whose backlog is full is busy and not waited for.
  if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The socket stays non-blocking: a listener that stops reading must not hold the caller up.
  PipeEnd *end = new (std::nothrow) PipeEnd{fd, {}};
  // Until a PipeEnd exists nothing else owns the descriptor, so it is closed here.
  if (!end) ::close(fd);
  return end;
}

bool PlatformPipeWrite(PlatformPipeHandle pipe, const void *bytes, uint32_t size) {
  if (!pipe) return false;
  PipeEnd *end = static_cast<PipeEnd *>(pipe);
  // The sender does the line keeping and gets the socket only through this callback, which may
  // take fewer bytes than offered.
  return end->sender.Send(bytes, size, [end](const void *b, uint32_t n) { return TrySend(end->fd, b, n); });
}

void PlatformPipeClose(PlatformPipeHandle pipe) {
  if (!pipe) return;
  PipeEnd *end = static_cast<PipeEnd *>(pipe);
  // Must run before the close, because the callback still sends through the descriptor.
  end->sender.FinishTail([end](const void *b, uint32_t n) { return TrySend(end->fd, b, n); });
  ::close(end->fd);
  delete end;
}

uint32_t PlatformLastPipeOpenFlags() { return LastPipeOpenFlags.load(); }
uint32_t PlatformPipeOpenAttempts() { return PipeOpenAttempts.load(); }

// Asks the kernel directly, which needs no gettid wrapper in the C library.
uint32_t PlatformCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// There is no registry here, so opening and querying report "not found". The calls are still
// counted, and the key is nulled so that the caller holds no stale handle.
uint32_t PlatformRegOpenKey(PlatformRegistryKey, const char16_t *, uint32_t, PlatformRegistryKey *key) {
  RegistryCallCount.fetch_add(1);
  if (key) *key = nullptr;
  return kErrorFileNotFound;
}

uint32_t PlatformRegQueryValue(PlatformRegistryKey, const char16_t *, uint32_t *, void *, uint32_t *) {
  RegistryCallCount.fetch_add(1);
  return kErrorFileNotFound;
}

uint32_t PlatformRegCreateKey(PlatformRegistryKey, const char16_t *, uint32_t, const void *, PlatformRegistryKey *key) {
  RegistryCallCount.fetch_add(1);
  if (key) *key = nullptr;
  return kErrorAccessDenied;
}

void PlatformRegCloseKey(PlatformRegistryKey) {}
uint32_t PlatformRegistryCalls() { return RegistryCallCount.load(); }

uint32_t PlatformLocateDevNode(const char16_t *, uint32_t *devInst) {
  if (devInst) *devInst = 0;
  return kConfigRetNoSuchDevNode;
}

uint32_t PlatformOpenDevNodeSoftwareKey(uint32_t, uint32_t, PlatformRegistryKey *key) {
  if (key) *key = nullptr;
  return kConfigRetNoSuchDevNode;
}

// Reports success without touching the version structure, which keeps whatever the caller put in
// it.
PlatformVersionStatus PlatformGetVersion(PlatformOsVersionInfo *, uint32_t *error) {
  if (error) *error = 0;
  return PlatformVersionStatus::Ok;
}

// Without an override the type is 0. error may be null, productType may not.
bool PlatformGetProductInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t *productType, uint32_t *error) {
  if (error) *error = 0;
  *productType = ProductTypeOverrideActive.load() ? ProductTypeOverride.load() : 0;
  return true;
}

void PlatformSetProductTypeOverride(bool active, uint32_t productType) {
  // The value goes in before the flag, so a reader that sees the override active does not find the
  // value from before this call.
  ProductTypeOverride.store(productType);
  ProductTypeOverrideActive.store(active);
}

uint32_t PlatformSystemMessage(uint32_t, char16_t *text, uint32_t size) {
  if (text && size > 0) text[0] = 0;
  return 0;
}

// Follows WideCharToMultiByte: a negative count means zero-terminated text, and an outSize of 0
// only measures, leaving out unused. Example: "é" with count -1 gives 2 bytes plus the zero, so 3.
// With an explicit count no zero is added.
int32_t PlatformWideToUtf8(const char16_t *text, int32_t count, char *out, int32_t outSize) {
  if (!text || outSize < 0) return 0;
  int32_t length = count;
  if (count < 0) {
    length = 0;
    while (text[length]) ++length;
    ++length;  // the terminating zero is converted too
  }
  int32_t written = 0;
  for (int32_t i = 0; i < length;) {
    uint32_t codePoint = 0;
    i += DecodeUtf16(text + i, length - i, &codePoint);
    char bytes[4];
    const int n = EncodeUtf8(codePoint, bytes);
    if (outSize > 0) {
      // Checked per code point, so no sequence is split; out may already hold the earlier ones
      // when 0 is returned.
      if (written + n > outSize) return 0;  // ERROR_INSUFFICIENT_BUFFER
      std::memcpy(out + written, bytes, n);
    }
    written += n;
  }
  return written;
}

int32_t PlatformStringFromClsid(const PlatformGuid &clsid, char16_t **text) {
  *text = nullptr;
  char narrow[40];
  std::snprintf(narrow, sizeof(narrow), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", clsid.Data1,
                clsid.Data2, clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3],
                clsid.Data4[4], clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
  // 2 braces, 32 hex digits, 4 dashes and the zero make 39. The caller releases the text with
  // PlatformTaskMemFree, which matches this malloc.
  auto *wide = static_cast<char16_t *>(std::malloc(39 * sizeof(char16_t)));
  if (!wide) return static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY
  for (int i = 0; i < 39; ++i) wide[i] = static_cast<unsigned char>(narrow[i]);
  *text = wide;
  return 0;
}

void PlatformTaskMemFree(void *memory) { std::free(memory); }

// No security objects exist here: the allocators return null and the setters false, so the
// matching free functions have nothing to release.
void *PlatformAllocateSid(PlatformSidKind) { return nullptr; }
void PlatformFreeSid(void *) {}
void *PlatformBuildAcl(const PlatformAclEntry *, uint32_t) { return nullptr; }
void *PlatformLocalAllocZeroed(uint32_t) { return nullptr; }
void PlatformLocalFree(void *) {}
bool PlatformInitializeSecurityDescriptor(void *) { return false; }
bool PlatformSetSecurityDescriptorDacl(void *, void *) { return false; }

}  // namespace bvdsp
