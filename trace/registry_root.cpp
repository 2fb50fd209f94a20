// The registry root of the audio processing object's settings.
#include "trace/registry_root.h"

#include "trace/logging_switch.h"
#include "trace/shared_security_attributes.h"
#include "trace/trace_log.h"
#include "trace/trace_utilities.h"

namespace bvdsp {
namespace {

// KEY_READ without READ_CONTROL: 0x1 | 0x8 | 0x10.
constexpr uint32_t kDeviceKeyReadAccess = 0x19;  // KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY

bool Logging(const DBG_TRACE *trace) { return trace && trace->LoggingEnabled; }

}  // namespace

// Tries the device key with full access, then with read access, and settles for HKEY_LOCAL_MACHINE
// when the product type is not restricted, the device is not found or both opens fail.
PlatformRegistryKey DBG_TRACE_GetAPORootRegKeyHandle(DBG_TRACE *trace, const char16_t *deviceInstanceId) {
  TraceScope scope(trace, u"DBG_TRACE_GetAPORootRegKeyHandle");
  const PlatformRegistryKey localMachine = PlatformRegistryLocalMachine();

  PlatformOsVersionInfo version{};
  uint32_t productType = 0;
  // The result is not checked: if the version query fails, productType is still 0, which is not a
  // restricted type, and the next line returns HKEY_LOCAL_MACHINE.
  DBG_TRACE_GetSystemInfo(trace, &version, &productType);
  if (!IsRestrictedProductType(static_cast<int32_t>(productType))) return localMachine;

  uint32_t devInst = 0;
  const uint32_t located = PlatformLocateDevNode(deviceInstanceId, &devInst);
  if (located != kConfigRetSuccess) {
    if (Logging(trace)) {
      TraceLog(trace, u"Failed to access endpoint's device node with error code: %i\n", 1, static_cast<int>(located));
    }
    return localMachine;
  }
  if (Logging(trace)) TraceLog(trace, u"Located device instance ID: '%i'\n", 1, static_cast<int>(devInst));

  PlatformRegistryKey deviceKey = nullptr;
  // Full access comes first, because creating the subkey needs more than the read rights of the
  // second attempt.
  if (PlatformOpenDevNodeSoftwareKey(devInst, kRegistryKeyAllAccess, &deviceKey) == kConfigRetSuccess) {
    if (Logging(trace)) TraceLog(trace, u"Was able to access device's software key with KEY_ALL_ACCESS permissions.\n", 0);
    PlatformRegistryKey subkey = nullptr;
    const uint32_t created = PlatformRegCreateKey(deviceKey, u"Quorvell", kRegistryKeyAllAccess | kRegistryWow64Key64,
                                                  &SharedSecurityAttributes, &subkey);
    if (created == kErrorSuccess) {
      if (Logging(trace)) TraceLog(trace, u"Created 'Quorvell' subkey.\n", 0);
      // The caller gets the parent key, not this one, so the subkey handle would leak if it were
      // left open here.
      PlatformRegCloseKey(subkey);
    } else if (Logging(trace)) {
      TraceLog(trace, u"Failed to create 'Quorvell' subkey with error code: %i\n", 1, static_cast<int>(created));
    }
    // Reached even when the subkey could not be created.
    return deviceKey;
  }

  // deviceKey is reused: the first attempt failed and left no key to close.
  const uint32_t opened = PlatformOpenDevNodeSoftwareKey(devInst, kDeviceKeyReadAccess, &deviceKey);
  if (opened == kConfigRetSuccess) {
    if (Logging(trace)) {
      TraceLog(trace,
               u"Was able to access device's software key with KEY_QUERY_VALUE | KEY_NOTIFY | "
               u"KEY_ENUMERATE_SUB_KEYS permissions.\n",
               0);
    }
    return deviceKey;
  }
  if (Logging(trace)) {
    TraceLog(trace, u"Failed to access CM_REGISTRY_SOFTWARE with error code: %i\n", 1, static_cast<int>(opened));
  }
  return localMachine;
}

}  // namespace bvdsp
