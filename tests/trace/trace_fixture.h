// Shared helpers of the trace tests: the debugger output captured line by line, a Unix
// socket listener in the log pipe's place, and a private socket directory per process.
#pragma once

#if !defined(_WIN32)
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "trace/logging_switch.h"
#include "trace/trace_log.h"
#include "trace/trace_record.h"
#include "trace/wide_format.h"

namespace bvdsp::test {

#if !defined(_WIN32)
// Every test process serves its pipes in a directory of its own, so parallel test
// processes never answer each other's engines.
inline void UsePrivateSocketDirectory() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/bvdsp-trace-XXXXXX";
    const char *made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

inline std::u16string LogPipeName(int index) {
  char16_t name[128];
  FormatWide(name, 128, kLogPipeNameFormat, index);
  return name;
}

inline std::string SocketPath(int index) {
  char path[sizeof(sockaddr_un::sun_path)];
  const std::u16string name = LogPipeName(index);
  EXPECT_TRUE(PlatformPipeSocketPath(name.c_str(), path, sizeof(path)));
  return path;
}

// Collects the debugger output while alive.
class DebugCapture {
 public:
  DebugCapture() { PlatformSetDebugOutputSink(&DebugCapture::Sink, this); }
  ~DebugCapture() { PlatformSetDebugOutputSink(nullptr, nullptr); }
  std::vector<std::u16string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  static void Sink(const char16_t *line, void *context) {
    auto *self = static_cast<DebugCapture *>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.emplace_back(line);
  }
  std::mutex mutex_;
  std::vector<std::u16string> lines_;
};

// Serves one log pipe index as a Unix socket: accepts one client and reads everything
// it writes until it closes. Mode::Stalled accepts the client but reads nothing until
// StartReading.
class SocketListener {
 public:
  enum class Mode { Read, CloseAtOnce, NeverAccept, Stalled };
  explicit SocketListener(int index, Mode mode = Mode::Read)
      : path_(SocketPath(index)), closeAtOnce_(mode == Mode::CloseAtOnce), reading_(mode != Mode::Stalled) {
    unlink(path_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(0, bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)));
    EXPECT_EQ(0, listen(listenFd_, 4));
    if (mode != Mode::NeverAccept) reader_ = std::thread([this] { Serve(); });
  }
  ~SocketListener() {
    StartReading();
    shutdown(listenFd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    close(listenFd_);
    unlink(path_.c_str());
  }
  void StartReading() {
    std::lock_guard<std::mutex> lock(gate_);
    reading_ = true;
    gateOpened_.notify_all();
  }
  // Waits until the client has closed its end (at most 10 s of silence); the bytes it wrote.
  std::string Received() {
    StartReading();
    if (reader_.joinable()) reader_.join();
    EXPECT_FALSE(timedOut_) << "the client end was not closed";
    return bytes_;
  }
  // Whether a client has connected and waits to be accepted (Mode::NeverAccept).
  bool HasPendingClient() {
    pollfd wait{listenFd_, POLLIN, 0};
    return poll(&wait, 1, 0) > 0;
  }
  // Waits until a client has connected and been let go again (Mode::CloseAtOnce).
  void WaitForHangUp() {
    if (reader_.joinable()) reader_.join();
  }
  // The received bytes as UTF-16 lines, each with the terminating zero it came with.
  std::vector<std::u16string> Lines() {
    const std::string bytes = Received();
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
      if (unit == 0) {
        lines.push_back(line);
        line.clear();
      } else {
        line += unit;
      }
    }
    EXPECT_TRUE(line.empty()) << "bytes after the last terminating zero";
    return lines;
  }

 private:
  void Serve() {
    const int client = accept(listenFd_, nullptr, nullptr);
    if (client < 0) return;
    if (closeAtOnce_) {
      close(client);
      return;
    }
    {
      std::unique_lock<std::mutex> lock(gate_);
      gateOpened_.wait(lock, [this] { return reading_; });
    }
    char chunk[4096];
    for (;;) {
      pollfd wait{client, POLLIN, 0};
      if (poll(&wait, 1, 10000) <= 0) {
        timedOut_ = true;  // the client never closed its end
        break;
      }
      const ssize_t n = read(client, chunk, sizeof(chunk));
      if (n <= 0) break;
      bytes_.append(chunk, static_cast<size_t>(n));
    }
    close(client);
  }
  std::string path_;
  int listenFd_ = -1;
  std::thread reader_;
  std::string bytes_;
  bool closeAtOnce_ = false;
  bool timedOut_ = false;
  std::mutex gate_;
  std::condition_variable gateOpened_;
  bool reading_ = true;
};

#endif  // !_WIN32

// ASCII or Latin-1 text widened to UTF-16, for expected values.
inline std::u16string Widen(const std::string &text) {
  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}

// "Tag[instance:thread]: " for the calling thread, built with the C library.
inline std::u16string Header(const char *tag, uint32_t instance) {
  char header[128];
  std::snprintf(header, sizeof(header), "%s[%u:%u]: ", tag, instance, PlatformCurrentThreadId());
  return Widen(header);
}

// A fresh record as the engine makes it: zero, then tagged and numbered.
struct TracedRecord {
  DBG_TRACE record{};
  explicit TracedRecord(bool logging = true, const char16_t *tag = u"Nombrix") {
    TraceSetModule(&record, tag);
    record.LoggingEnabled = logging ? 1 : 0;
  }
};

}  // namespace bvdsp::test
