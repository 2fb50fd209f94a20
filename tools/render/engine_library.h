// The engine as a host sees it: the shared library loaded at run time and its fourteen
// exports looked up by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bvdsp.h"

namespace render {

struct EngineApi {
  decltype(&BVDSPAPI_Initialize) Initialize = nullptr;
  decltype(&BVDSPAPI_Free) Free = nullptr;
  decltype(&BVDSPAPI_IsInputFormatSupported) IsInputFormatSupported = nullptr;
  decltype(&BVDSPAPI_IsOutputFormatSupported) IsOutputFormatSupported = nullptr;
  decltype(&BVDSPAPI_SetIOFormat) SetIOFormat = nullptr;
  decltype(&BVDSPAPI_SetInputGain) SetInputGain = nullptr;
  decltype(&BVDSPAPI_CreateComponent) CreateComponent = nullptr;
  decltype(&BVDSPAPI_DisposeComponent) DisposeComponent = nullptr;
  decltype(&BVDSPAPI_Clear) Clear = nullptr;
  decltype(&BVDSPAPI_OnIdle) OnIdle = nullptr;
  decltype(&BVDSPAPI_Process) Process = nullptr;
  decltype(&BVDSPAPI_ReadWriteData) ReadWriteData = nullptr;
  decltype(&BVDSPAPI_Record) Record = nullptr;
  decltype(&BVDSPAPI_SetParameter) SetParameter = nullptr;
};

class EngineLibrary {
 public:
  // Loads the library and every export; on failure ok() is false and error() says why.
  explicit EngineLibrary(const std::string &path);
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary &) = delete;
  EngineLibrary &operator=(const EngineLibrary &) = delete;

  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  const EngineApi &api() const { return api_; }

 private:
  void *handle_ = nullptr;
  EngineApi api_;
  std::string error_;
};

// Where the engine library is looked for, in order, when no path is given: beside the
// program, in the lib folder of the prefix the program is installed in (with its
// multiarch folder), and last on the system's library search path (bare names).
std::vector<std::string> LibraryCandidates(const char *argv0);

// Loads the library at `path` (from --library or $BVDSP_LIBRARY) or, when it is empty,
// the first candidate that loads. On failure returns nullptr and says why.
std::unique_ptr<EngineLibrary> LoadEngineLibrary(const std::string &path, const char *argv0, std::string *error);

}  // namespace render
