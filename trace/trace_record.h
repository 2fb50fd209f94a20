// The per-instance trace record and its reference-counted trace target.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace bvdsp {

// One per engine instance; plain, all zero when new. UTF-16 text throughout.
struct DBG_TRACE {
  uint32_t InstanceNumber;     // 0 until TraceSetModule assigns one
  int32_t IndentDepth;         // 0..1023
  char16_t IndentText[1024];   // IndentDepth blanks, then zeros
  char16_t ModuleTag[256];     // at most 255 characters
  PlatformPipeHandle LogPipe;  // null while no pipe is open
  uint8_t LoggingEnabled;      // non-zero: traced operations write lines
};

class IAddReleaseRef {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IAddReleaseRef() = default;
};

class ITraceFuncCallTarget : public virtual IAddReleaseRef {
 public:
  virtual ~ITraceFuncCallTarget() = default;
  virtual DBG_TRACE *GetTrace() = 0;
};

// The record is the first base; GetTrace returns it. (With a virtual base the object
// begins with its table pointers, so the record lies a few bytes into it.)
class CTraceFuncCallTarget : public DBG_TRACE, public virtual ITraceFuncCallTarget {
 public:
  CTraceFuncCallTarget();
  ~CTraceFuncCallTarget() override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  DBG_TRACE *GetTrace() override;

 private:
  uint32_t RefCount;  // changed only by sequentially consistent read-modify-writes
};

// Gives the record its instance number (once) and its module tag (at most 255 characters).
void TraceSetModule(DBG_TRACE *trace, const char16_t *tag);
// The atomic pre-increment of the process-wide counter, which starts at 1.
uint32_t NextTraceInstanceNumber();
// Closes the log pipe, if any, and forgets it.
void TraceClosePipe(DBG_TRACE *trace);

}  // namespace bvdsp
