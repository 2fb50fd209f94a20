#include "engine_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>

namespace render {
namespace {

void *OpenLibrary(const std::string &path, std::string *error) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void *>(module);
#else
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) *error = std::string("cannot load ") + path + ": " + dlerror();
  return handle;
#endif
}

void *FindSymbol(void *handle, const char *name) {
#if defined(_WIN32)
  return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

void CloseLibrary(void *handle) {
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
  dlclose(handle);
#endif
}

template <class Fn>
void Bind(void *handle, const char *name, Fn *slot, std::string *error) {
  *slot = reinterpret_cast<Fn>(FindSymbol(handle, name));
  if (!*slot && error->empty()) *error = std::string("the engine library lacks ") + name;
}

}  // namespace

EngineLibrary::EngineLibrary(const std::string &path) {
  handle_ = OpenLibrary(path, &error_);
  if (!handle_) return;
  Bind(handle_, "BVDSPAPI_Initialize", &api_.Initialize, &error_);
  Bind(handle_, "BVDSPAPI_Free", &api_.Free, &error_);
  Bind(handle_, "BVDSPAPI_IsInputFormatSupported", &api_.IsInputFormatSupported, &error_);
  Bind(handle_, "BVDSPAPI_IsOutputFormatSupported", &api_.IsOutputFormatSupported, &error_);
  Bind(handle_, "BVDSPAPI_SetIOFormat", &api_.SetIOFormat, &error_);
  Bind(handle_, "BVDSPAPI_SetInputGain", &api_.SetInputGain, &error_);
  Bind(handle_, "BVDSPAPI_CreateComponent", &api_.CreateComponent, &error_);
  Bind(handle_, "BVDSPAPI_DisposeComponent", &api_.DisposeComponent, &error_);
  Bind(handle_, "BVDSPAPI_Clear", &api_.Clear, &error_);
  Bind(handle_, "BVDSPAPI_OnIdle", &api_.OnIdle, &error_);
  Bind(handle_, "BVDSPAPI_Process", &api_.Process, &error_);
  Bind(handle_, "BVDSPAPI_ReadWriteData", &api_.ReadWriteData, &error_);
  Bind(handle_, "BVDSPAPI_Record", &api_.Record, &error_);
  Bind(handle_, "BVDSPAPI_SetParameter", &api_.SetParameter, &error_);
}

EngineLibrary::~EngineLibrary() {
  if (handle_) CloseLibrary(handle_);
}

std::string DefaultLibraryPath(const char *argv0) {
  if (const char *env = std::getenv("BVDSP_LIBRARY"); env && *env) return env;
#if defined(_WIN32)
  const char *name = "bvdsp.dll";
#else
  const char *name = "libbvdsp.so";
#endif
  std::string self = argv0 ? argv0 : "";
  const auto slash = self.find_last_of("/\\");
  return slash == std::string::npos ? std::string("./") + name : self.substr(0, slash + 1) + name;
}

}  // namespace render
