/*
 * Finds the engine's shared library, opens it and resolves its exports into a table of function
 * pointers. LoadEngineLibrary settles which path to try, and the EngineLibrary constructor opens
 * it and binds the exports one after another. A single error string doubles as the state: while it
 * is empty, the library is open and every export was found. The pointers in the table lead into
 * the loaded module, so the EngineLibrary object must outlive whatever calls through them.
 */
#include "engine_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

namespace render {
namespace {

void *OpenLibrary(const std::string &path, std::string *error) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void *>(module);
#else
  // RTLD_NOW makes a library with unresolved functions fail here, where it can be reported, and
  // not at some later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
  // afterwards.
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
  // Only the first missing name is reported, since a later one no longer finds the error empty.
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
  // A library that opened but lacks an export still holds its handle, so it is closed here too.
  if (handle_) CloseLibrary(handle_);
}

namespace {

std::string ProgramDirectory(const char *argv0) {
  std::string self;
#if !defined(_WIN32)
  // The program's own file, also when it was started through the search path.
  char buffer[4096];
  // readlink writes no terminator, so the length comes from n. Where /proc is not available it
  // returns -1, and argv0 decides.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) self.assign(buffer, size_t(n));
#endif
  if (self.empty() && argv0) self = argv0;
  const auto slash = self.find_last_of("/\\");
  // "/opt/demo/bin/tool" gives "/opt/demo/bin", and a name without a separator gives the current
  // directory.
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

bool IsFile(const std::string &path) {
  // The error_code overload turns a missing or unreadable path into false; the other overload
  // would throw.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::vector<std::string> LibraryCandidates(const char *argv0) {
  const std::string dir = ProgramDirectory(argv0);
#if defined(_WIN32)
  return {dir + "\\bvdsp.dll", "bvdsp.dll"};
#else
  std::vector<std::string> candidates = {dir + "/libbvdsp.so", dir + "/../lib/libbvdsp.so.1", dir + "/../lib/libbvdsp.so"};
#if defined(__x86_64__)
  const char *multiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
  const char *multiarch = "aarch64-linux-gnu";
#elif defined(__i386__)
  const char *multiarch = "i386-linux-gnu";
#else
  const char *multiarch = nullptr;
#endif
  if (multiarch) {
    candidates.push_back(dir + "/../lib/" + multiarch + "/libbvdsp.so.1");
    candidates.push_back(dir + "/../lib/" + multiarch + "/libbvdsp.so");
  }
  candidates.push_back("libbvdsp.so.1");
  candidates.push_back("libbvdsp.so");
  return candidates;
#endif
}

std::unique_ptr<EngineLibrary> LoadEngineLibrary(const std::string &path, const char *argv0, std::string *error) {
  std::string chosen = path;
  if (chosen.empty()) {
    if (const char *env = std::getenv("BVDSP_LIBRARY"); env && *env) chosen = env;
  }
  // A library named by the caller or the environment is final: if it fails, its own error is
  // returned and no candidate is tried, so a mistyped path does not silently select another
  // library.
  if (!chosen.empty()) {
    auto library = std::make_unique<EngineLibrary>(chosen);
    if (library->ok()) return library;
    *error = library->error();
    return nullptr;
  }
  std::string firstError;
  for (const std::string &candidate : LibraryCandidates(argv0)) {
    // A candidate with a separator is tested for existence first, so an absent one is skipped
    // without an error. A bare name goes straight to the system loader, which does its own search.
    const bool bare = candidate.find_first_of("/\\") == std::string::npos;
    if (!bare && !IsFile(candidate)) continue;
    auto library = std::make_unique<EngineLibrary>(candidate);
    if (library->ok()) return library;
    // A bare name that is not installed is no error of its own.
    if (firstError.empty() && !bare) firstError = library->error();
  }
  *error = !firstError.empty() ? firstError
                               : "cannot find the engine library (libbvdsp.so) beside the program, in " +
                                     ProgramDirectory(argv0) +
                                     "/../lib or on the system's library search path; give it with --library PATH";
  return nullptr;
}

}  // namespace render
