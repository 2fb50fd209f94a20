// The logging switch and the operating-system query.
#include "trace/logging_switch.h"

#include "trace/trace_log.h"
#include "trace/trace_utilities.h"
#include "trace/wide_format.h"

namespace bvdsp {
namespace {

constexpr uint32_t kLoggingKeyAccess = kRegistryKeyRead | kRegistryWow64Key64;  // 0x20119

bool Logging(const DBG_TRACE *trace) { return trace && trace->LoggingEnabled; }

// Opens the first of the ten log pipes that accepts a client; a busy pipe is not waited for.
bool OpenLogPipe(DBG_TRACE *trace) {
  for (int32_t index = 0; index < kLogPipeIndexCount; ++index) {
    char16_t name[128];
    FormatWide(name, 128, kLogPipeNameFormat, index);
    PlatformPipeHandle pipe = PlatformPipeOpen(name);
    if (pipe) {
      trace->LogPipe = pipe;
      return true;
    }
  }
  return false;
}

// The value's type is not examined: any value of at most four bytes that is not all zero
// switches logging on; a longer one does not fit the word and the read refuses it.
bool RegistrySwitchOn(const char16_t *category, const char16_t *valueName) {
  char16_t path[512];
  FormatWide(path, 512, kLoggingKeyFormat, category ? category : u"");
  PlatformRegistryKey key = nullptr;
  if (PlatformRegOpenKey(PlatformRegistryLocalMachine(), path, kLoggingKeyAccess, &key) != kErrorSuccess) return false;
  uint32_t word = 0;
  uint32_t size = sizeof(word);
  uint32_t type = 0;
  const bool on = PlatformRegQueryValue(key, valueName, &type, &word, &size) == kErrorSuccess && word != 0;
  PlatformRegCloseKey(key);
  return on;
}

}  // namespace

int32_t TraceQueryEnabled(DBG_TRACE *trace, const char16_t *category, const char16_t *valueName) {
  int32_t result = 0;
  if (trace && !trace->LogPipe && OpenLogPipe(trace)) result = 1;

  PlatformOsVersionInfo version{};
  uint32_t productType = 0;
  DBG_TRACE_GetSystemInfo(nullptr, &version, &productType);
  if (IsRestrictedProductType(static_cast<int32_t>(productType))) return result;

  if (RegistrySwitchOn(category, valueName)) result = 1;
  return result;
}

int32_t DBG_TRACE_GetSystemInfo(DBG_TRACE *trace, PlatformOsVersionInfo *version, uint32_t *productType) {
  TraceScope scope(trace, u"DBG_TRACE_GetSystemInfo");
  if (!version || !productType) return 0;
  version->OSVersionInfoSize = sizeof(PlatformOsVersionInfo);
  version->CSDVersion[0] = 0;

  uint32_t error = 0;
  switch (PlatformGetVersion(version, &error)) {
    case PlatformVersionStatus::NoNtdll:
      if (Logging(trace)) TraceLog(trace, u"Failed to receive ntdll handle with error code: %i\n", 1, static_cast<int>(error));
      return 0;
    case PlatformVersionStatus::NoRtlGetVersion:
      if (Logging(trace)) TraceLog(trace, u"Failed to retrieve Windows version with error code: %i\n", 1, static_cast<int>(error));
      return 0;
    case PlatformVersionStatus::Ok:
      break;
  }
  if (Logging(trace)) {
    TraceLog(trace, u"Windows verson: %i.%i.%i\n", 3, static_cast<int>(version->MajorVersion),
             static_cast<int>(version->MinorVersion), static_cast<int>(version->BuildNumber));
  }
  if (PlatformGetProductInfo(version->MajorVersion, version->MinorVersion, version->ServicePackMajor,
                             version->ServicePackMinor, productType, &error)) {
    if (Logging(trace)) TraceLog(trace, u"Windows product type: 0x%X\n", 1, *productType);
    return 1;
  }
  if (Logging(trace)) TraceLog(trace, u"Failed to retrieve Windows product type with error code: %i\n", 1, static_cast<int>(error));
  return 0;
}

}  // namespace bvdsp
