// The shared security attributes of the engine's registry keys.
#include "trace/shared_security_attributes.h"

namespace bvdsp {
namespace {

constexpr uint32_t kSecurityDescriptorMinLength = 40;  // SECURITY_DESCRIPTOR_MIN_LENGTH on 64-bit

}  // namespace

// Constant-initialised, so it is a valid blank record before any dynamic initialiser in the
// program runs.
constinit SharedSecurityAttributesRecord SharedSecurityAttributes{};

// Also clears up half-built records, so the free calls may be given null. The blank record stored
// at the end means that a second release finds no old pointers.
void ReleaseSharedSecurityAttributes(SharedSecurityAttributesRecord *record) {
  if (!record) return;
  PlatformFreeSid(record->AdministratorsSid);
  PlatformFreeSid(record->LocalSystemSid);
  PlatformFreeSid(record->EveryoneSid);
  PlatformLocalFree(record->Acl);
  PlatformLocalFree(record->Descriptor);
  *record = SharedSecurityAttributesRecord{};
}

// Rebuilds the record from nothing and returns its address in every case; after a failure the
// record is blank, so success shows in Descriptor being set.
SharedSecurityAttributesRecord *InitSharedSecurityAttributes() {
  SharedSecurityAttributesRecord &record = SharedSecurityAttributes;
  ReleaseSharedSecurityAttributes(&record);
  record.AdministratorsSid = PlatformAllocateSid(PlatformSidKind::Administrators);
  record.LocalSystemSid = PlatformAllocateSid(PlatformSidKind::LocalSystem);
  record.EveryoneSid = PlatformAllocateSid(PlatformSidKind::Everyone);
  if (!record.AdministratorsSid || !record.LocalSystemSid || !record.EveryoneSid) {
    ReleaseSharedSecurityAttributes(&record);
    return &record;
  }
  // Administrators and the local system get full access, the Everyone group may read.
  const PlatformAclEntry entries[3] = {
      {record.AdministratorsSid, kTrusteeIsGroup, kRegistryKeyAllAccess},
      {record.LocalSystemSid, kTrusteeIsWellKnownGroup, kRegistryKeyAllAccess},
      {record.EveryoneSid, kTrusteeIsWellKnownGroup, kRegistryKeyRead},
  };
  record.Acl = PlatformBuildAcl(entries, 3);
  if (!record.Acl) {
    ReleaseSharedSecurityAttributes(&record);
    return &record;
  }
  record.Descriptor = PlatformLocalAllocZeroed(kSecurityDescriptorMinLength);
  // On Windows a descriptor points to its DACL rather than copying it, so Acl has to live as long
  // as Descriptor.
  if (!record.Descriptor || !PlatformInitializeSecurityDescriptor(record.Descriptor) ||
      !PlatformSetSecurityDescriptorDacl(record.Descriptor, record.Acl)) {
    ReleaseSharedSecurityAttributes(&record);
    return &record;
  }
  // Filled last, once no step can fail any more.
  record.Attributes.Length = sizeof(PlatformSecurityAttributes);
  record.Attributes.SecurityDescriptor = record.Descriptor;
  record.Attributes.InheritHandle = 0;
  return &record;
}

void SecurityAttributesStaticInit() { InitSharedSecurityAttributes(); }
void SecurityAttributesStaticRelease() { ReleaseSharedSecurityAttributes(&SharedSecurityAttributes); }

}  // namespace bvdsp
