// The engine's few operating-system calls, behind one small layer.
// win32/: the real Win32 calls. posix/: the same roles on Linux; where Linux has no such
// thing (registry, configuration manager, security descriptors, system message table)
// the POSIX side answers as Windows does when the key, device or message is absent.
// Control threads only; nothing here is called on the audio path.
//
// Error codes are Win32 codes (0 = success) on both platforms.
#pragma once

#include <cstdint>

namespace bvdsp {

// ---------------------------------------------------------------------------------------
// Debugger output

// Debugger output of one trace line (UTF-16, zero-terminated).
// Win32: OutputDebugStringW. POSIX: the process-wide sink below, if one is set.
void PlatformDebugOutput(const char16_t *line);

// POSIX only (a no-op on Win32): observes debugger output, for tests. The sink is called
// on the thread that writes the line; null removes it.
using PlatformDebugSink = void (*)(const char16_t *line, void *context);
void PlatformSetDebugOutputSink(PlatformDebugSink sink, void *context);

// ---------------------------------------------------------------------------------------
// The log pipe's client end

// Opaque handle of the log pipe's client end; null = none.
using PlatformPipeHandle = void *;

// Win32 flag values of the client open (CreateFileW dwFlagsAndAttributes): the security
// quality of service restricts the server to identifying the engine's token; a client
// opened with flags 0 would let the pipe server impersonate it.
constexpr uint32_t kPipeSecuritySqosPresent = 0x00100000;  // SECURITY_SQOS_PRESENT
constexpr uint32_t kPipeSecurityIdentification = 0x00010000;  // SECURITY_IDENTIFICATION
constexpr uint32_t kPipeOpenFlags = kPipeSecuritySqosPresent | kPipeSecurityIdentification;

// Opens the client end of a named log pipe ("\\.\pipe\<name>") for reading and writing,
// without sharing and without waiting for a busy pipe, and makes its writes non-blocking.
// Returns null when nothing serves that name, all its instances are busy, or the end cannot
// be made non-blocking (a listener that stopped reading would then hold the caller up).
// Win32: CreateFileW(GENERIC_READ | GENERIC_WRITE, share 0, OPEN_EXISTING, kPipeOpenFlags),
// then SetNamedPipeHandleState with PIPE_NOWAIT (the read mode is kept).
// POSIX: a Unix-domain stream socket connected without waiting to the path that
// PlatformPipeSocketPath gives, left non-blocking; a listener whose backlog is full counts
// as busy.
PlatformPipeHandle PlatformPipeOpen(const char16_t *pipeName);
// Sends one line of at most PipeLineSender::kCapacity bytes without ever waiting: the pipe
// takes it whole, or it is lost; a line that a byte stream took only in part is finished
// before any later line goes out (platform/pipe_line_sender.h), so the listener never sees
// half a line followed by another. False when the line was lost; the callers ignore it.
// POSIX: never raises SIGPIPE for a reader that has gone away.
bool PlatformPipeWrite(PlatformPipeHandle pipe, const void *bytes, uint32_t size);
// Sends what it can, without waiting, of a line that went out in part, then closes the end.
void PlatformPipeClose(PlatformPipeHandle pipe);

// The flags and attributes that the last PlatformPipeOpen passed to the system (the same
// value on POSIX, where the socket has no such flags), and how many opens were tried in
// this process. For tests.
uint32_t PlatformLastPipeOpenFlags();
uint32_t PlatformPipeOpenAttempts();

// POSIX only: the socket path of a pipe name, zero-terminated, in path[0..size). The
// mapping: the part of the name after its last backslash (the whole name when it has
// none), in UTF-8, under the directory $XDG_RUNTIME_DIR when that is set and not empty,
// else under /tmp. "\\.\pipe\{G}.Quorvell_Log_0" -> "$XDG_RUNTIME_DIR/{G}.Quorvell_Log_0".
// Returns false (and an empty path) when the path does not fit in a Unix socket address
// or in size bytes. Win32: returns false.
bool PlatformPipeSocketPath(const char16_t *pipeName, char *path, uint32_t size);

// ---------------------------------------------------------------------------------------
// Threads and errors

// Identifier of the calling thread (Win32: GetCurrentThreadId; POSIX: the kernel's
// thread id, gettid).
uint32_t PlatformCurrentThreadId();

// ---------------------------------------------------------------------------------------
// Registry (Win32: the real calls; POSIX: no key exists)

using PlatformRegistryKey = void *;  // HKEY

// HKEY_LOCAL_MACHINE: the predefined handle value ((HKEY)(LONG)0x80000002).
inline PlatformRegistryKey PlatformRegistryLocalMachine() {
  return reinterpret_cast<PlatformRegistryKey>(static_cast<intptr_t>(static_cast<int32_t>(0x80000002u)));
}

constexpr uint32_t kRegistryKeyRead = 0x20019;        // KEY_READ
constexpr uint32_t kRegistryKeyAllAccess = 0xF003F;   // KEY_ALL_ACCESS
constexpr uint32_t kRegistryWow64Key64 = 0x0100;      // KEY_WOW64_64KEY
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;            // ERROR_FILE_NOT_FOUND
constexpr uint32_t kErrorAccessDenied = 5;            // ERROR_ACCESS_DENIED
constexpr uint32_t kErrorModNotFound = 126;           // ERROR_MOD_NOT_FOUND
constexpr uint32_t kErrorMoreData = 234;              // ERROR_MORE_DATA

// RegOpenKeyExW(root, path, options 0, access). Returns the error code; POSIX: 2.
uint32_t PlatformRegOpenKey(PlatformRegistryKey root, const char16_t *path, uint32_t access,
                            PlatformRegistryKey *key);
// RegQueryValueExW(key, name, type, data, size). Returns the error code; POSIX: 2.
uint32_t PlatformRegQueryValue(PlatformRegistryKey key, const char16_t *valueName, uint32_t *type,
                               void *data, uint32_t *size);
// RegCreateKeyExW(root, subkey, no class, options 0, access, securityAttributes, key,
// disposition ignored). securityAttributes points to a PlatformSecurityAttributes or is
// null. Returns the error code; POSIX: 5 (a key cannot be made where there is no registry).
uint32_t PlatformRegCreateKey(PlatformRegistryKey root, const char16_t *subkey, uint32_t access,
                              const void *securityAttributes, PlatformRegistryKey *key);
void PlatformRegCloseKey(PlatformRegistryKey key);
// Calls into the registry (open, query, create) made in this process, for tests.
uint32_t PlatformRegistryCalls();

// ---------------------------------------------------------------------------------------
// Configuration manager (Win32: cfgmgr32; POSIX: no device exists)

constexpr uint32_t kConfigRetSuccess = 0;          // CR_SUCCESS
constexpr uint32_t kConfigRetNoSuchDevNode = 0x0D; // CR_NO_SUCH_DEVNODE

// CM_Locate_DevNodeW(devInst, id, CM_LOCATE_DEVNODE_NORMAL). Returns a CONFIGRET.
uint32_t PlatformLocateDevNode(const char16_t *deviceInstanceId, uint32_t *devInst);
// CM_Open_DevNode_Key(devInst, access, profile 0, RegDisposition_OpenExisting,
// key, CM_REGISTRY_SOFTWARE). Returns a CONFIGRET.
uint32_t PlatformOpenDevNodeSoftwareKey(uint32_t devInst, uint32_t access, PlatformRegistryKey *key);

// ---------------------------------------------------------------------------------------
// Operating-system version

// The layout of RTL_OSVERSIONINFOEXW (284 bytes).
struct PlatformOsVersionInfo {
  uint32_t OSVersionInfoSize;
  uint32_t MajorVersion;
  uint32_t MinorVersion;
  uint32_t BuildNumber;
  uint32_t PlatformId;
  char16_t CSDVersion[128];
  uint16_t ServicePackMajor;
  uint16_t ServicePackMinor;
  uint16_t SuiteMask;
  uint8_t ProductType;
  uint8_t Reserved;
};
static_assert(sizeof(PlatformOsVersionInfo) == 284, "RTL_OSVERSIONINFOEXW layout");

enum class PlatformVersionStatus : int32_t {
  Ok = 0,
  NoNtdll = 1,          // GetModuleHandleA("ntdll") failed
  NoRtlGetVersion = 2,  // GetProcAddress(ntdll, "RtlGetVersion") failed
};

// Win32: looks up RtlGetVersion in ntdll and calls it on info (its status is not examined);
// on failure *error is GetLastError. POSIX: there is no Windows version to report; Ok with
// the version numbers left as the caller set them.
PlatformVersionStatus PlatformGetVersion(PlatformOsVersionInfo *info, uint32_t *error);
// Win32: GetProductInfo; on failure *error is GetLastError. POSIX: success with product
// type 0 (PRODUCT_UNDEFINED). The test override below replaces the answer on both.
bool PlatformGetProductInfo(uint32_t major, uint32_t minor, uint32_t servicePackMajor,
                            uint32_t servicePackMinor, uint32_t *productType, uint32_t *error);
// Test seam: while set, PlatformGetProductInfo succeeds with this product type.
void PlatformSetProductTypeOverride(bool active, uint32_t productType);

// ---------------------------------------------------------------------------------------
// Text and identifiers

// FormatMessageW(FROM_SYSTEM | ALLOCATE_BUFFER | IGNORE_INSERTS, code, language 0x400) into
// text[0..size), zero-terminated and cut to fit; the system's buffer is released with
// LocalFree. Returns the number of characters written; 0 when there is no message.
// POSIX: there is no system message table: always 0.
uint32_t PlatformSystemMessage(uint32_t code, char16_t *text, uint32_t size);

// WideCharToMultiByte(CP_UTF8 65001, flags 0, text, count, out, outSize): count -1 converts
// up to and including the terminating zero; outSize 0 asks for the size. Returns the number
// of bytes written (or needed), 0 when outSize is too small. Unpaired surrogates become
// U+FFFD, as on Windows.
int32_t PlatformWideToUtf8(const char16_t *text, int32_t count, char *out, int32_t outSize);

// The layout of GUID / CLSID.
struct PlatformGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

// StringFromCLSID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal, in
// memory of the task allocator (null when that fails). Returns the error code (an HRESULT
// on Win32, 0 = S_OK).
int32_t PlatformStringFromClsid(const PlatformGuid &clsid, char16_t **text);
// CoTaskMemFree; null does nothing.
void PlatformTaskMemFree(void *memory);

// ---------------------------------------------------------------------------------------
// Security descriptors (Win32: advapi32; POSIX: none exist, every build step fails)

// The layout of SECURITY_ATTRIBUTES (24 bytes on 64-bit Windows).
struct PlatformSecurityAttributes {
  uint32_t Length;
  void *SecurityDescriptor;
  int32_t InheritHandle;
};
static_assert(sizeof(PlatformSecurityAttributes) == 24, "SECURITY_ATTRIBUTES layout");

enum class PlatformSidKind : int32_t {
  Administrators = 0,  // S-1-5-32-544
  LocalSystem = 1,     // S-1-5-18
  Everyone = 2,        // S-1-1-0
};
// AllocateAndInitializeSid for one of the three identifiers; null on failure.
void *PlatformAllocateSid(PlatformSidKind kind);
void PlatformFreeSid(void *sid);

constexpr int32_t kTrusteeIsGroup = 2;              // TRUSTEE_IS_GROUP
constexpr int32_t kTrusteeIsWellKnownGroup = 5;     // TRUSTEE_IS_WELL_KNOWN_GROUP

struct PlatformAclEntry {
  void *Sid;
  int32_t TrusteeType;
  uint32_t AccessMask;
};
// SetEntriesInAclW with SET_ACCESS, no inheritance, trustees named by identifier, no
// previous list. Returns the list (free with PlatformLocalFree) or null on failure.
void *PlatformBuildAcl(const PlatformAclEntry *entries, uint32_t count);

// LocalAlloc(LPTR, size); null on failure. POSIX: null.
void *PlatformLocalAllocZeroed(uint32_t size);
// LocalFree; null does nothing.
void PlatformLocalFree(void *memory);
// InitializeSecurityDescriptor(descriptor, revision 1).
bool PlatformInitializeSecurityDescriptor(void *descriptor);
// SetSecurityDescriptorDacl(descriptor, present, acl, not defaulted).
bool PlatformSetSecurityDescriptorDacl(void *descriptor, void *acl);

}  // namespace bvdsp
