// The library's load- and unload-time work, in one place so that the order across files
// is explicit: the decade band tables, the fractional-octave band tables, then the shared
// security attributes; at unload the releases run in the reverse order.
#include "platform/static_init.h"

#include "trace/shared_security_attributes.h"

namespace bvdsp {

void R80TablesStaticInit();
void R80TablesStaticRelease();
void BandTablesStaticInit();
void BandTablesStaticRelease();

namespace {

bool StaticInitDone = false;

struct LibraryStaticInit {
  LibraryStaticInit() {
    R80TablesStaticInit();
    BandTablesStaticInit();
    SecurityAttributesStaticInit();
    StaticInitDone = true;
  }
  ~LibraryStaticInit() {
    SecurityAttributesStaticRelease();
    BandTablesStaticRelease();
    R80TablesStaticRelease();
    StaticInitDone = false;
  }
};

LibraryStaticInit TheLibraryStaticInit;

}  // namespace

bool LibraryStaticInitDone() { return StaticInitDone; }

}  // namespace bvdsp
