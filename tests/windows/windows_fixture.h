// Helpers of the Windows trace tests, on the real Win32 calls: a named-pipe server that
// reads each line as one message, debugger output observed through a vectored exception
// handler, a guard that restores the logging switch in the registry, and the engine DLL
// loaded afresh.
#pragma once

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bvdsp.h"
#include "platform/platform.h"

namespace bvdsp::wintest {

inline std::wstring PipeName(int index) {
  wchar_t name[128];
  swprintf(name, 128, L"\\\\.\\pipe\\{68327F92-4C65-4484-860D-DA80B61FCDBA}.Quorvell_Log_%d", index);
  return name;
}

inline std::u16string Widen(const std::string &text) {
  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}

// "Nombrix[<instance>:<thread>]: " for the calling thread.
inline std::u16string Header(uint32_t instance, const char *tag = "Nombrix") {
  char header[128];
  std::snprintf(header, sizeof(header), "%s[%u:%lu]: ", tag, instance, GetCurrentThreadId());
  return Widen(header);
}

// The UTF-16LE bytes of a line with its terminating zero: what one pipe message holds.
inline std::string MessageBytes(const std::u16string &line) {
  std::string bytes;
  for (char16_t c : line) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  bytes += std::string(2, '\0');
  return bytes;
}

// One instance of a duplex message pipe on one index, with buffers of bufferSize bytes. A
// reader thread accepts one client of this process (clients of other processes are let go
// again) and keeps each message it writes, until the client closes its end or 10 s pass
// without a message. Without read, the pipe only listens: a client can connect, but
// nothing is read until StartReading.
class PipeServer {
 public:
  explicit PipeServer(int index, bool read = true, DWORD bufferSize = 1 << 16) : name_(PipeName(index)) {
    pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, bufferSize, bufferSize, 0,
                             nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE) << GetLastError();
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    StartConnect();
    if (read) StartReading();
  }
  void StartReading() {
    if (started_) return;
    started_ = true;
    reader_ = std::thread([this] { Serve(); });
  }
  // Bytes written by the client and not yet read (PeekNamedPipe).
  DWORD Unread() const {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) return 0;
    return available;
  }
  ~PipeServer() {
    Join();
    CloseHandle(event_);
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  // Waits until the client has gone; every message it wrote, in order.
  std::vector<std::string> Messages() {
    Join();
    EXPECT_FALSE(timedOut_) << "the client did not close its end";
    return messages_;
  }
  bool Connected() const { return connected_; }
  // The impersonation level the client granted, read while it was connected (-1: none).
  int ClientImpersonationLevel() {
    Join();
    return impersonationLevel_;
  }
  HANDLE Handle() const { return pipe_; }

 private:
  void Join() {
    if (reader_.joinable()) reader_.join();
  }
  // Waits for an overlapped operation; false on timeout or failure (error in *error).
  bool Wait(BOOL started, DWORD *bytes, DWORD *error) {
    *error = started ? ERROR_SUCCESS : GetLastError();
    if (!started && *error != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(event_, 10000) != WAIT_OBJECT_0) {
      CancelIo(pipe_);
      timedOut_ = true;
      return false;
    }
    if (!GetOverlappedResult(pipe_, &overlapped_, bytes, FALSE)) {
      *error = GetLastError();
      return *error == ERROR_MORE_DATA;
    }
    *error = ERROR_SUCCESS;
    return true;
  }
  // Starts listening for a client at once, so that a client that connects, writes and
  // closes before the reader thread runs is still accepted with its messages.
  void StartConnect() {
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_;
    ResetEvent(event_);
    connectStarted_ = ConnectNamedPipe(pipe_, &overlapped_);
    connectError_ = connectStarted_ ? ERROR_SUCCESS : GetLastError();
  }
  bool Accept() {
    for (;;) {
      // Already connected, or connected and gone again with its messages still queued.
      if (connectError_ != ERROR_PIPE_CONNECTED && connectError_ != ERROR_NO_DATA) {
        DWORD bytes = 0, error = 0;
        SetLastError(connectError_);
        if (!Wait(connectStarted_, &bytes, &error)) return false;
      }
      ULONG client = 0;
      if (!GetNamedPipeClientProcessId(pipe_, &client) || client == GetCurrentProcessId()) return true;
      DisconnectNamedPipe(pipe_);  // another test process's engine: not ours
      StartConnect();
    }
  }
  void Serve() {
    if (!Accept()) return;
    connected_ = true;
    std::string message;
    char chunk[8192];
    bool impersonationRead = false;
    for (;;) {
      overlapped_ = OVERLAPPED{};
      overlapped_.hEvent = event_;
      ResetEvent(event_);
      DWORD bytes = 0, error = 0;
      const BOOL started = ReadFile(pipe_, chunk, sizeof(chunk), nullptr, &overlapped_);
      if (!Wait(started, &bytes, &error)) break;
      message.append(chunk, bytes);
      if (error == ERROR_MORE_DATA) continue;
      messages_.push_back(message);
      message.clear();
      if (!impersonationRead) {
        impersonationRead = true;
        ReadImpersonationLevel();
      }
    }
  }
  // Impersonating a client that allows only identification gives an identification token.
  void ReadImpersonationLevel() {
    if (!ImpersonateNamedPipeClient(pipe_)) return;
    HANDLE token = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
      SECURITY_IMPERSONATION_LEVEL level{};
      DWORD size = 0;
      if (GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof(level), &size)) {
        impersonationLevel_ = static_cast<int>(level);
      }
      CloseHandle(token);
    }
    RevertToSelf();
  }

  std::wstring name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
  BOOL connectStarted_ = FALSE;
  DWORD connectError_ = ERROR_SUCCESS;
  std::thread reader_;
  bool started_ = false;
  std::vector<std::string> messages_;
  bool connected_ = false;
  bool timedOut_ = false;
  int impersonationLevel_ = -1;
};

// Debugger output, observed as the exceptions that OutputDebugStringW raises: Windows raises
// the wide DBG_PRINTEXCEPTION_WIDE_C (0x4001000A) first, Wine 8 only the narrow
// DBG_PRINTEXCEPTION_C (0x40010006). Both are taken and the program goes on.
class DebugOutputCapture {
 public:
  DebugOutputCapture() {
    Current() = this;
    handler_ = AddVectoredExceptionHandler(1, &DebugOutputCapture::Handler);
  }
  ~DebugOutputCapture() {
    RemoveVectoredExceptionHandler(handler_);
    Current() = nullptr;
  }
  std::vector<std::u16string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  static DebugOutputCapture *&Current() {
    static DebugOutputCapture *current = nullptr;
    return current;
  }
  static LONG CALLBACK Handler(EXCEPTION_POINTERS *pointers) {
    const EXCEPTION_RECORD *record = pointers->ExceptionRecord;
    DebugOutputCapture *self = Current();
    if (!self) return EXCEPTION_CONTINUE_SEARCH;
    if (record->ExceptionCode == 0x4001000A && record->NumberParameters >= 2) {
      const auto *text = reinterpret_cast<const char16_t *>(record->ExceptionInformation[1]);
      self->Keep(text ? std::u16string(text) : std::u16string());
      return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == 0x40010006 && record->NumberParameters >= 2) {
      const auto *text = reinterpret_cast<const char *>(record->ExceptionInformation[1]);
      self->Keep(Widen(text ? text : ""));
      return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // Only the engine's lines: the test framework reports its failures to the debugger too.
  void Keep(std::u16string line) {
    if (line.rfind(u"Nombrix[", 0) != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
  }
  PVOID handler_ = nullptr;
  std::mutex mutex_;
  std::vector<std::u16string> lines_;
};

// Sets the logging switch HKEY_LOCAL_MACHINE\Software\Quorvell\Logging\APO : Nombrix as a
// test needs it, and puts back on destruction whatever was there before (the value, or its
// absence, and the keys that did not exist).
class RegistrySwitchGuard {
 public:
  RegistrySwitchGuard() {
    const wchar_t *paths[3] = {L"Software\\Quorvell", L"Software\\Quorvell\\Logging",
                               L"Software\\Quorvell\\Logging\\APO"};
    for (int i = 0; i < 3; ++i) {
      HKEY key = nullptr;
      existed_[i] = RegOpenKeyExW(HKEY_LOCAL_MACHINE, paths[i], 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS;
      if (key) RegCloseKey(key);
    }
    if (existed_[2]) {
      DWORD size = sizeof(oldData_);
      hadValue_ = RegGetValueW(HKEY_LOCAL_MACHINE, paths[2], L"Nombrix", RRF_RT_ANY | RRF_NOEXPAND | RRF_SUBKEY_WOW6464KEY,
                               &oldType_, oldData_, &size) == ERROR_SUCCESS;
      oldSize_ = size;
    }
  }
  ~RegistrySwitchGuard() {
    if (existed_[2]) {
      HKEY key = OpenApo();
      if (key) {
        if (hadValue_) {
          RegSetValueExW(key, L"Nombrix", 0, oldType_, oldData_, oldSize_);
        } else {
          RegDeleteValueW(key, L"Nombrix");
        }
        RegCloseKey(key);
      }
    }
    if (!existed_[2]) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell\\Logging\\APO", KEY_WOW64_64KEY, 0);
    if (!existed_[1]) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell\\Logging", KEY_WOW64_64KEY, 0);
    if (!existed_[0]) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell", KEY_WOW64_64KEY, 0);
  }
  void Set(DWORD type, const void *data, DWORD size) {
    HKEY key = CreateApo();
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegSetValueExW(key, L"Nombrix", 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetDword(DWORD value) { Set(REG_DWORD, &value, sizeof(value)); }
  void RemoveValue() {
    HKEY key = CreateApo();
    ASSERT_NE(key, nullptr);
    RegDeleteValueW(key, L"Nombrix");
    RegCloseKey(key);
  }
  void RemoveKey() {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell\\Logging\\APO", KEY_WOW64_64KEY, 0);
  }

 private:
  static HKEY OpenApo() {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell\\Logging\\APO", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key);
    return key;
  }
  static HKEY CreateApo() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quorvell\\Logging\\APO", 0, nullptr, 0,
                    KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    return key;
  }
  bool existed_[3] = {};
  bool hadValue_ = false;
  DWORD oldType_ = 0;
  BYTE oldData_[4096] = {};
  DWORD oldSize_ = 0;
};

// bvdsp.dll from beside the test executable, loaded for one test and unloaded after it, so
// its instance counter starts afresh: the first instance of a load prints number 2.
class EngineLibrary {
 public:
  EngineLibrary() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path, length);
    dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"bvdsp.dll";
    module_ = LoadLibraryW(dll.c_str());
    EXPECT_NE(module_, nullptr) << GetLastError();
    if (!module_) return;
    Initialize = Get<decltype(BVDSPAPI_Initialize)>("BVDSPAPI_Initialize");
    Free = Get<decltype(BVDSPAPI_Free)>("BVDSPAPI_Free");
    SetInputGain = Get<decltype(BVDSPAPI_SetInputGain)>("BVDSPAPI_SetInputGain");
    SetIOFormat = Get<decltype(BVDSPAPI_SetIOFormat)>("BVDSPAPI_SetIOFormat");
    CreateComponent = Get<decltype(BVDSPAPI_CreateComponent)>("BVDSPAPI_CreateComponent");
    DisposeComponent = Get<decltype(BVDSPAPI_DisposeComponent)>("BVDSPAPI_DisposeComponent");
  }
  ~EngineLibrary() {
    if (module_) FreeLibrary(module_);
  }
  bool Loaded() const { return module_ && Initialize && Free && SetInputGain && SetIOFormat && CreateComponent && DisposeComponent; }

  decltype(BVDSPAPI_Initialize) *Initialize = nullptr;
  decltype(BVDSPAPI_Free) *Free = nullptr;
  decltype(BVDSPAPI_SetInputGain) *SetInputGain = nullptr;
  decltype(BVDSPAPI_SetIOFormat) *SetIOFormat = nullptr;
  decltype(BVDSPAPI_CreateComponent) *CreateComponent = nullptr;
  decltype(BVDSPAPI_DisposeComponent) *DisposeComponent = nullptr;

 private:
  template <typename F>
  F *Get(const char *name) {
    return reinterpret_cast<F *>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
};

}  // namespace bvdsp::wintest
