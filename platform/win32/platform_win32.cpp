// The Win32 platform layer: the real system calls behind platform.h.
#include <windows.h>
#include <aclapi.h>
#include <cfgmgr32.h>
#include <objbase.h>

#include <atomic>
#include <new>

#include "platform/pipe_line_sender.h"
#include "platform/platform.h"

namespace bvdsp {
namespace {

std::atomic<uint32_t> LastPipeOpenFlags{0};
std::atomic<uint32_t> PipeOpenAttempts{0};
std::atomic<uint32_t> RegistryCallCount{0};
std::atomic<bool> ProductTypeOverrideActive{false};
std::atomic<uint32_t> ProductTypeOverride{0};

// Wide() reinterprets pointers without copying, which works only while both character types have
// the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide text");
// PlatformGetVersion lets the system write straight into the platform structure, so the sizes must
// agree.
static_assert(sizeof(PlatformOsVersionInfo) == sizeof(RTL_OSVERSIONINFOEXW), "RTL_OSVERSIONINFOEXW layout");
// PlatformRegCreateKey casts its untyped argument to SECURITY_ATTRIBUTES, so a platform structure
// passed there is read with the system's layout.
static_assert(sizeof(PlatformSecurityAttributes) == sizeof(SECURITY_ATTRIBUTES), "SECURITY_ATTRIBUTES layout");
static_assert(offsetof(PlatformSecurityAttributes, SecurityDescriptor) == offsetof(SECURITY_ATTRIBUTES, lpSecurityDescriptor),
              "SECURITY_ATTRIBUTES layout");
static_assert(sizeof(PlatformGuid) == sizeof(GUID), "GUID layout");
// Identification level lets the pipe's server learn who the client is but not act in its name. The
// level counts only when SECURITY_SQOS_PRESENT is set as well.
static_assert(kPipeOpenFlags == (SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION), "pipe security flags");
// Access masks are handed to the registry calls untranslated, so the platform constants must equal
// the system's.
static_assert(kRegistryKeyRead == KEY_READ && kRegistryKeyAllAccess == KEY_ALL_ACCESS &&
                  kRegistryWow64Key64 == KEY_WOW64_64KEY, "registry access masks");
static_assert(kTrusteeIsGroup == TRUSTEE_IS_GROUP && kTrusteeIsWellKnownGroup == TRUSTEE_IS_WELL_KNOWN_GROUP,
              "trustee kinds");

const wchar_t *Wide(const char16_t *text) { return reinterpret_cast<const wchar_t *>(text); }
HKEY Key(PlatformRegistryKey key) { return static_cast<HKEY>(key); }

using RtlGetVersionFunction = LONG(WINAPI *)(PRTL_OSVERSIONINFOEXW);

// The client end of a log pipe: the handle and the tail of a line it took only in part.
struct PipeEnd {
  // Owned from PlatformPipeOpen on and closed by PlatformPipeClose; the struct has no destructor
  // that would do it.
  HANDLE handle;
  PipeLineSender sender;
};

// One write on a PIPE_NOWAIT handle: it returns at once with what the pipe took. A message
// pipe takes a message whole or not at all; a byte pipe may take only the part that fits.
int64_t TryWrite(HANDLE pipe, const void *bytes, uint32_t size) {
  DWORD written = 0;
  // A failed write becomes -1, whereas a full pipe shows as a successful write of fewer bytes,
  // possibly 0.
  if (!WriteFile(pipe, bytes, size, &written, nullptr)) return -1;
  return written;
}

// Switches the handle to non-blocking writes, keeping its read mode.
bool MakeNonBlocking(HANDLE pipe) {
  DWORD state = 0;
  // SetNamedPipeHandleState sets read mode and wait mode in one value, so the present read mode is
  // fetched and passed back; otherwise a message-reading handle would fall back to byte reading.
  // If the query fails, byte mode is assumed.
  if (!GetNamedPipeHandleState(pipe, &state, nullptr, nullptr, nullptr, nullptr, 0)) state = 0;
  DWORD mode = (state & PIPE_READMODE_MESSAGE) | PIPE_NOWAIT;
  return SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) != FALSE;
}

}  // namespace

void PlatformDebugOutput(const char16_t *line) { OutputDebugStringW(Wide(line)); }
// The system's debugger channel takes the lines, so a sink is ignored here.
void PlatformSetDebugOutputSink(PlatformDebugSink, void *) {}

PlatformPipeHandle PlatformPipeOpen(const char16_t *pipeName) {
  // Counted before the open is tried, so failed attempts are included.
  PipeOpenAttempts.fetch_add(1);
  LastPipeOpenFlags.store(kPipeOpenFlags);
  // OPEN_EXISTING fails at once when no pipe of that name exists or all its instances are busy;
  // nothing here waits for one. The null security attributes keep child processes from inheriting
  // the handle.
  HANDLE pipe = CreateFileW(Wide(pipeName), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            kPipeOpenFlags, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null, while callers of this
  // layer test for null.
  if (pipe == INVALID_HANDLE_VALUE) return nullptr;
  // A blocking handle would hold every traced call up once a listener stops reading.
  PipeEnd *end = MakeNonBlocking(pipe) ? new (std::nothrow) PipeEnd{pipe, {}} : nullptr;
  // Covers both a failed mode change and a failed allocation; in either case nothing else owns the
  // handle.
  if (!end) CloseHandle(pipe);
  return end;
}

bool PlatformPipeWrite(PlatformPipeHandle pipe, const void *bytes, uint32_t size) {
  if (!pipe) return false;
  PipeEnd *end = static_cast<PipeEnd *>(pipe);
  // The sender sees the pipe only through this callback, which may report fewer bytes taken than
  // offered.
  return end->sender.Send(bytes, size, [end](const void *b, uint32_t n) { return TryWrite(end->handle, b, n); });
}

void PlatformPipeClose(PlatformPipeHandle pipe) {
  if (!pipe) return;
  PipeEnd *end = static_cast<PipeEnd *>(pipe);
  // Must come before CloseHandle, because the callback still writes to the handle.
  end->sender.FinishTail([end](const void *b, uint32_t n) { return TryWrite(end->handle, b, n); });
  CloseHandle(end->handle);
  delete end;
}

uint32_t PlatformLastPipeOpenFlags() { return LastPipeOpenFlags.load(); }
uint32_t PlatformPipeOpenAttempts() { return PipeOpenAttempts.load(); }
// Pipes have no socket path on Windows, so the answer is an empty path and false.
bool PlatformPipeSocketPath(const char16_t *, char *path, uint32_t size) {
  if (path && size > 0) path[0] = 0;
  return false;
}

uint32_t PlatformCurrentThreadId() { return GetCurrentThreadId(); }

// Returns the Win32 status itself, with ERROR_SUCCESS as 0. On failure the key is null, which
// PlatformRegCloseKey accepts.
uint32_t PlatformRegOpenKey(PlatformRegistryKey root, const char16_t *path, uint32_t access, PlatformRegistryKey *key) {
  RegistryCallCount.fetch_add(1);
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExW(Key(root), Wide(path), 0, access, &opened);
  *key = status == ERROR_SUCCESS ? opened : nullptr;
  return static_cast<uint32_t>(status);
}

uint32_t PlatformRegQueryValue(PlatformRegistryKey key, const char16_t *valueName, uint32_t *type, void *data,
                               uint32_t *size) {
  RegistryCallCount.fetch_add(1);
  DWORD valueType = 0;
  // The size is in bytes and goes both ways: buffer size in, data size out. Null data with a size
  // asks for the needed size, and a buffer that is too small gives ERROR_MORE_DATA with that size.
  // Stored text may lack its terminating zero.
  DWORD valueSize = size ? *size : 0;
  const LONG status = RegQueryValueExW(Key(key), Wide(valueName), nullptr, &valueType, static_cast<BYTE *>(data),
                                       size ? &valueSize : nullptr);
  if (type) *type = valueType;
  if (size) *size = valueSize;
  return static_cast<uint32_t>(status);
}

uint32_t PlatformRegCreateKey(PlatformRegistryKey root, const char16_t *subkey, uint32_t access,
                              const void *securityAttributes, PlatformRegistryKey *key) {
  RegistryCallCount.fetch_add(1);
  HKEY created = nullptr;
  // Opens the key if it already exists; the security attributes take effect only when it is newly
  // created. Which of the two happened is not reported, as the last argument is null.
  const LONG status = RegCreateKeyExW(Key(root), Wide(subkey), 0, nullptr, 0, access,
                                      static_cast<SECURITY_ATTRIBUTES *>(const_cast<void *>(securityAttributes)),
                                      &created, nullptr);
  *key = status == ERROR_SUCCESS ? created : nullptr;
  return static_cast<uint32_t>(status);
}

void PlatformRegCloseKey(PlatformRegistryKey key) {
  if (key) RegCloseKey(Key(key));
}

uint32_t PlatformRegistryCalls() { return RegistryCallCount.load(); }

uint32_t PlatformLocateDevNode(const char16_t *deviceInstanceId, uint32_t *devInst) {
  DEVINST node = 0;
  // Returns a CONFIGRET code, not a Win32 error. The normal flag finds only devices that are
  // currently in the device tree.
  const CONFIGRET status = CM_Locate_DevNodeW(&node, const_cast<DEVINSTID_W>(Wide(deviceInstanceId)),
                                              CM_LOCATE_DEVNODE_NORMAL);
  *devInst = node;
  return status;
}

uint32_t PlatformOpenDevNodeSoftwareKey(uint32_t devInst, uint32_t access, PlatformRegistryKey *key) {
  HKEY opened = nullptr;
  const CONFIGRET status =
      CM_Open_DevNode_Key(devInst, access, 0, RegDisposition_OpenExisting, &opened, CM_REGISTRY_SOFTWARE);
  *key = status == CR_SUCCESS ? opened : nullptr;
  return status;
}

// RtlGetVersion reports the real system version, whereas GetVersionEx depends on the program's
// manifest. The caller must set the structure's size field first, since it decides whether the
// extended fields are filled in.
PlatformVersionStatus PlatformGetVersion(PlatformOsVersionInfo *info, uint32_t *error) {
  // Takes no reference on the module, so there is nothing to release.
  HMODULE ntdll = GetModuleHandleA("ntdll");
  if (!ntdll) {
    *error = GetLastError();
    return PlatformVersionStatus::NoNtdll;
  }
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (!rtlGetVersion) {
    *error = GetLastError();
    return PlatformVersionStatus::NoRtlGetVersion;
  }
  rtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOEXW>(info));
  *error = 0;
  return PlatformVersionStatus::Ok;
}

bool PlatformGetProductInfo(uint32_t major, uint32_t minor, uint32_t servicePackMajor, uint32_t servicePackMinor,
                            uint32_t *productType, uint32_t *error) {
  *error = 0;
  // An active override answers without asking the system and ignores the version arguments.
  if (ProductTypeOverrideActive.load()) {
    *productType = ProductTypeOverride.load();
    return true;
  }
  // The caller's value is read here, so productType must point to an initialised number.
  DWORD type = *productType;
  const BOOL ok = GetProductInfo(major, minor, servicePackMajor, servicePackMinor, &type);
  *productType = type;
  if (!ok) *error = GetLastError();
  return ok != FALSE;
}

void PlatformSetProductTypeOverride(bool active, uint32_t productType) {
  // Stored before the flag, so a reader that sees the override active does not find the value from
  // before this call.
  ProductTypeOverride.store(productType);
  ProductTypeOverrideActive.store(active);
}

uint32_t PlatformSystemMessage(uint32_t code, char16_t *text, uint32_t size) {
  if (!text || size == 0) return 0;
  text[0] = 0;
  wchar_t *message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in message, hence
  // the cast; 0x400 is then a minimum size. IGNORE_INSERTS is needed because no arguments are
  // supplied for placeholders such as %1.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0x400, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
  uint32_t copied = 0;
  if (length > 0 && message) {
    // Keeps one place for the zero: with size 8 and a 20-character message, 7 characters are
    // copied and text[7] becomes 0. The return value excludes the zero.
    for (; copied < length && copied + 1 < size; ++copied) text[copied] = static_cast<char16_t>(message[copied]);
    text[copied] = 0;
  }
  if (message) LocalFree(message);
  return copied;
}

int32_t PlatformWideToUtf8(const char16_t *text, int32_t count, char *out, int32_t outSize) {
  // A count of -1 converts up to and including the zero, and outSize 0 only measures. CP_UTF8
  // requires the last two arguments to be null.
  return WideCharToMultiByte(CP_UTF8, 0, Wide(text), count, out, outSize, nullptr, nullptr);
}

// COM allocates the text, so it must be released with PlatformTaskMemFree.
int32_t PlatformStringFromClsid(const PlatformGuid &clsid, char16_t **text) {
  LPOLESTR result = nullptr;
  const HRESULT status = StringFromCLSID(reinterpret_cast<const CLSID &>(clsid), &result);
  *text = reinterpret_cast<char16_t *>(result);
  return status;
}

void PlatformTaskMemFree(void *memory) { CoTaskMemFree(memory); }

// The number after the authority says how many of the eight following values count; the rest are
// padding. The results are S-1-5-32-544 for Administrators, S-1-5-18 for LocalSystem and S-1-1-0
// for Everyone. An unlisted kind gives null. Release with PlatformFreeSid.
void *PlatformAllocateSid(PlatformSidKind kind) {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
  PSID sid = nullptr;
  BOOL ok = FALSE;
  switch (kind) {
    case PlatformSidKind::Administrators:
      ok = AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &sid);
      break;
    case PlatformSidKind::LocalSystem:
      ok = AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &sid);
      break;
    case PlatformSidKind::Everyone:
      ok = AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid);
      break;
  }
  return ok ? sid : nullptr;
}

void PlatformFreeSid(void *sid) {
  if (sid) FreeSid(sid);
}

void *PlatformBuildAcl(const PlatformAclEntry *entries, uint32_t count) {
  EXPLICIT_ACCESSW access[3] = {};
  // The fixed array holds three entries, so a larger count is refused before anything is written.
  if (count > 3) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    access[i].grfAccessPermissions = entries[i].AccessMask;
    access[i].grfAccessMode = SET_ACCESS;
    access[i].grfInheritance = NO_INHERITANCE;
    access[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access[i].Trustee.TrusteeType = static_cast<TRUSTEE_TYPE>(entries[i].TrusteeType);
    // For TRUSTEE_IS_SID this field carries a SID pointer, not a name. The SIDs must stay
    // allocated until SetEntriesInAclW has built the list.
    access[i].Trustee.ptstrName = static_cast<LPWSTR>(entries[i].Sid);
  }
  PACL acl = nullptr;
  // With no old list given, the result holds only these entries. The system allocates it, so the
  // caller releases it with PlatformLocalFree.
  const DWORD status = SetEntriesInAclW(count, access, nullptr, &acl);
  if (status != ERROR_SUCCESS) {
    if (acl) LocalFree(acl);
    return nullptr;
  }
  return acl;
}

void *PlatformLocalAllocZeroed(uint32_t size) { return LocalAlloc(LPTR, size); }

void PlatformLocalFree(void *memory) {
  if (memory) LocalFree(memory);
}

bool PlatformInitializeSecurityDescriptor(void *descriptor) {
  return InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) != FALSE;
}

bool PlatformSetSecurityDescriptorDacl(void *descriptor, void *acl) {
  // TRUE marks the DACL as present, so a null acl would mean unrestricted access, not a missing
  // list. The descriptor keeps only the pointer, so the ACL must outlive it.
  return SetSecurityDescriptorDacl(descriptor, TRUE, static_cast<PACL>(acl), FALSE) != FALSE;
}

}  // namespace bvdsp
