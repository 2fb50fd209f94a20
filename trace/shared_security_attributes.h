// The security attributes that registry keys of the engine are created with: full access
// for Administrators and the local system account, read access for Everyone.
// Built once when the library loads, before any export can run, released when it
// unloads; unchanged in between, so any thread may read it.
#pragma once

#include "platform/platform.h"

namespace bvdsp {

struct SharedSecurityAttributesRecord {
  PlatformSecurityAttributes Attributes;  // first: its address is the SECURITY_ATTRIBUTES
  void *AdministratorsSid;                // S-1-5-32-544
  void *LocalSystemSid;                   // S-1-5-18
  void *EveryoneSid;                      // S-1-1-0
  void *Acl;                              // the three entries
  void *Descriptor;                       // 40 bytes of local memory, revision 1
};

// Empty (length 0, no descriptor) before loading, after a failed build and after release.
// Constant-initialised: zero before any static initialiser runs.
extern SharedSecurityAttributesRecord SharedSecurityAttributes;

// Builds the record; a failed step frees what was made and leaves it empty.
SharedSecurityAttributesRecord *InitSharedSecurityAttributes();
// Frees each identifier, the list and the descriptor that are set, and empties the record.
void ReleaseSharedSecurityAttributes(SharedSecurityAttributesRecord *record);

// The load- and unload-time steps, run in order by platform/static_init.cpp.
void SecurityAttributesStaticInit();
void SecurityAttributesStaticRelease();

}  // namespace bvdsp
