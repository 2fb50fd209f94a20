// The log pipe on the real named pipes: each line is one message of UTF-16LE text with its
// terminating zero; the first free index of the ten takes the lines; the client end lets
// the server identify the engine but not impersonate it.
#include "windows_fixture.h"

#include <atomic>
#include <cstdio>

#include "trace/logging_switch.h"
#include "trace/trace_log.h"
#include "trace/trace_record.h"

namespace bvdsp {
namespace {

using wintest::Header;
using wintest::MessageBytes;
using wintest::PipeServer;

std::vector<std::string> Messages(const std::vector<std::u16string> &lines) {
  std::vector<std::string> messages;
  for (const std::u16string &line : lines) messages.push_back(MessageBytes(line));
  return messages;
}

StreamFormat Format(int32_t count, uint32_t mask, uint32_t rate) {
  StreamFormat format{};
  format.ChannelCount = count;
  format.ChannelMask = mask;
  format.Frames = 512;
  format.SampleRate = rate;
  return format;
}

TEST(TracePipe, RecordLinesArriveOneMessageEachWithTheirZero) {
  PipeServer server(0);
  auto *target = new CTraceFuncCallTarget();
  DBG_TRACE *record = target->GetTrace();
  ASSERT_EQ(TraceQueryEnabled(record, u"APO", u"Nombrix"), 1);
  ASSERT_NE(record->LogPipe, nullptr);
  EXPECT_EQ(PlatformLastPipeOpenFlags(), static_cast<uint32_t>(SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION));
  record->LoggingEnabled = 1;
  TraceSetModule(record, u"Nombrix");
  {
    TraceScope scope(record, u"BVDSPAPI_SetInputGain");
    TraceLog(record, u"Gain = %f.\n", 1, 0.5);
  }
  TraceClosePipe(record);
  const uint32_t n = record->InstanceNumber;
  static_cast<ITraceFuncCallTarget *>(target)->Release();

  const std::u16string h = Header(n);
  EXPECT_EQ(server.Messages(), Messages({h + u"{ BVDSPAPI_SetInputGain()\n", h + u"  Gain = 0.500000.\n",
                                         h + u"} BVDSPAPI_SetInputGain()\n"}));
}

// The impersonation level a server gets from a client of ours opened with these flags.
int LevelGrantedBy(DWORD flags) {
  PipeServer server(0);
  HANDLE client = CreateFileW(wintest::PipeName(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              flags, nullptr);
  if (client == INVALID_HANDLE_VALUE) return -1;
  DWORD written = 0;
  WriteFile(client, "x", 1, &written, nullptr);
  CloseHandle(client);
  return server.ClientImpersonationLevel();
}

TEST(TracePipe, ServerCanOnlyIdentifyTheEngine) {
  // Wine 8 grants impersonation whatever the client asks for; only where the system honours
  // the security quality of service can the effect itself be seen.
  if (LevelGrantedBy(SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION) != static_cast<int>(SecurityIdentification)) {
    GTEST_SKIP() << "this system ignores the client's security quality of service";
  }
  EXPECT_EQ(LevelGrantedBy(0), static_cast<int>(SecurityImpersonation));  // the unsafe default
  PipeServer server(0);
  DBG_TRACE record{};
  ASSERT_EQ(TraceQueryEnabled(&record, u"APO", u"Nombrix"), 1);
  record.LoggingEnabled = 1;
  TraceLog(&record, u"x\n", 0);
  TraceClosePipe(&record);
  EXPECT_EQ(server.Messages().size(), 1u);
  EXPECT_EQ(server.ClientImpersonationLevel(), static_cast<int>(SecurityIdentification));
}

TEST(TracePipe, BusyFirstIndexSendsTheLinesToTheSecond) {
  PipeServer first(0);
  // Take the only instance of index 0 with a client of our own.
  HANDLE taken = CreateFileW(wintest::PipeName(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE) << GetLastError();
  PipeServer second(1);
  DBG_TRACE record{};
  ASSERT_EQ(TraceQueryEnabled(&record, u"APO", u"Nombrix"), 1);
  record.LoggingEnabled = 1;
  TraceSetModule(&record, u"Nombrix");
  TraceLog(&record, u"to index %i\n", 1, 1);
  TraceClosePipe(&record);
  CloseHandle(taken);
  EXPECT_EQ(second.Messages(), Messages({Header(record.InstanceNumber) + u"to index 1\n"}));
  EXPECT_TRUE(first.Messages().empty());
}

TEST(TracePipe, ExportsWriteTheirLinesFromInitializeToFree) {
  wintest::EngineLibrary library;
  ASSERT_TRUE(library.Loaded());
  const StreamFormat input = Format(6, 0x3F, 48000);
  const StreamFormat output = Format(2, 0x3, 44100);
  // Fresh load: the first instance is number 2, the next 3.
  for (uint32_t number : {2u, 3u}) {
    PipeServer server(0);
    wintest::DebugOutputCapture debug;
    DspInstance *instance = library.Initialize(0, "Plat", "host.exe -x", 0, 0, BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
    ASSERT_NE(instance, nullptr);
    library.SetInputGain(instance, 0.5f);
    library.SetIOFormat(instance, &input, &output);
    library.Free(instance);

    const std::u16string h = Header(number);
    const std::vector<std::u16string> expected = {
        h + u"{ BVDSPAPI_Initialize()\n",
        h + u"  Hardware = 0, PlatformName = Plat, CommandLine = host.exe -x, HostType = 3.\n",
        h + u"} BVDSPAPI_Initialize()\n",
        h + u"{ BVDSPAPI_SetInputGain()\n",
        h + u"  Gain = 0.500000.\n",
        h + u"} BVDSPAPI_SetInputGain()\n",
        h + u"{ BVDSPAPI_SetIOFormat()\n",
        h + u"  InChannelCount = 6, InChannelMask = 63, InSampleRate = 48000",
        h + u"  OutChannelCount = 2, OutChannelMask = 3, OutSampleRate = 44100",
        h + u"} BVDSPAPI_SetIOFormat()\n",
        h + u"{ BVDSPAPI_Free()\n",
        h + u"} BVDSPAPI_Free()\n",
    };
    EXPECT_EQ(server.Messages(), Messages(expected)) << "instance " << number;
    // The debugger gets the same lines.
    EXPECT_EQ(debug.Lines(), expected) << "instance " << number;
  }
}

// "Gain = <gain as %f>." and a line feed, formatted by the C library (gains in 1/64 steps
// have six decimals at most, so no rounding is involved).
std::u16string GainLine(float gain) {
  char text[64];
  std::snprintf(text, sizeof(text), "Gain = %f.\n", static_cast<double>(gain));
  return wintest::Widen(text);
}

// Whether every message is one whole line of `lines`, and the messages keep their order.
::testing::AssertionResult WholeLinesInOrder(const std::vector<std::string> &messages,
                                             const std::vector<std::u16string> &lines) {
  size_t next = 0;
  for (size_t m = 0; m < messages.size(); ++m) {
    while (next < lines.size() && MessageBytes(lines[next]) != messages[m]) ++next;
    if (next == lines.size()) {
      return ::testing::AssertionFailure() << "message " << m << " of " << messages.size() << " (" << messages[m].size()
                                           << " bytes) is no whole line, or is out of order";
    }
    ++next;
  }
  return ::testing::AssertionSuccess();
}

// A listener that connects with a small buffer and then reads nothing: once the buffer is
// full, the lines are lost on the pipe, and neither the traced calls nor a creation (which
// writes while it holds the audio thread's lockouts) waits for the listener. When it starts
// reading again, it gets whole lines, and the lines written after it has caught up.
TEST(TracePipe, ListenerThatStopsReadingHoldsNoCallUp) {
  wintest::EngineLibrary library;
  ASSERT_TRUE(library.Loaded());
  constexpr int kGainCalls = 300;
  PipeServer server(0, false, 4096);
  wintest::DebugOutputCapture debug;
  DspInstance *instance = library.Initialize(0, "Plat", "host.exe", 0, 0, BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
  ASSERT_NE(instance, nullptr);
  ASSERT_GT(server.Unread(), 0u) << "the engine did not take the stalled pipe";

  const std::u16string h = Header(2);
  std::vector<std::u16string> expected = {
      h + u"{ BVDSPAPI_Initialize()\n",
      h + u"  Hardware = 0, PlatformName = Plat, CommandLine = host.exe, HostType = 3.\n",
      h + u"} BVDSPAPI_Initialize()\n",
  };
  std::atomic<bool> finished{false};
  std::u16string workerHeader;
  std::thread caller([&] {
    workerHeader = Header(2);
    for (int i = 1; i <= kGainCalls; ++i) library.SetInputGain(instance, static_cast<float>(i) / 64.0f);
    library.CreateComponent(instance, 0, 7, 48000, 48000);
    library.DisposeComponent(instance, 0, 7);
    finished = true;
  });
  // A watchdog of many seconds: the calls take milliseconds when nothing waits.
  for (int waited = 0; !finished && waited < 20000; waited += 10) Sleep(10);
  const bool finishedUnread = finished;
  server.StartReading();  // lets a call that waits in the pipe go on, so the test can end
  caller.join();
  EXPECT_TRUE(finishedUnread) << "a traced call waited for a listener that does not read";

  const std::u16string &w = workerHeader;
  for (int i = 1; i <= kGainCalls; ++i) {
    expected.push_back(w + u"{ BVDSPAPI_SetInputGain()\n");
    expected.push_back(w + u"  " + GainLine(static_cast<float>(i) / 64.0f));
    expected.push_back(w + u"} BVDSPAPI_SetInputGain()\n");
  }
  for (const char16_t *line :
       {u"{ BVDSPAPI_CreateComponent()\n",
        u"  ComponentType = 0, ComponentId = 7, SampleRate = 48000, RecordSampleRate = 48000, DSPComponentMaxId = -1.\n",
        u"  Resulting DSPComponentMaxId = 7.\n", u"} BVDSPAPI_CreateComponent()\n", u"{ BVDSPAPI_DisposeComponent()\n",
        u"  ComponentType = 0, ComponentId = 7, DSPComponentMaxId = 7.\n", u"  Resulting DSPComponentMaxId = 6.\n",
        u"} BVDSPAPI_DisposeComponent()\n"}) {
    expected.push_back(w + line);
  }

  // Once the listener has caught up, the next lines reach it again.
  for (int waited = 0; server.Unread() > 0 && waited < 10000; waited += 10) Sleep(10);
  library.SetInputGain(instance, 0.25f);
  library.Free(instance);
  const std::vector<std::u16string> tail = {h + u"{ BVDSPAPI_SetInputGain()\n", h + u"  " + GainLine(0.25f),
                                            h + u"} BVDSPAPI_SetInputGain()\n", h + u"{ BVDSPAPI_Free()\n",
                                            h + u"} BVDSPAPI_Free()\n"};
  expected.insert(expected.end(), tail.begin(), tail.end());

  const std::vector<std::string> messages = server.Messages();
  EXPECT_TRUE(WholeLinesInOrder(messages, expected));
  ASSERT_GT(messages.size(), tail.size());
  EXPECT_LT(messages.size(), expected.size()) << "a 4 KB buffer cannot have held every line";
  EXPECT_EQ(messages.front(), MessageBytes(expected.front()));
  EXPECT_EQ(std::vector<std::string>(messages.end() - tail.size(), messages.end()), Messages(tail));
  // The debugger got every line, those the pipe lost included.
  EXPECT_EQ(debug.Lines(), expected);
}

TEST(TracePipe, OtherHostTypesTouchNeitherPipeNorRegistry) {
  wintest::EngineLibrary library;
  ASSERT_TRUE(library.Loaded());
  wintest::RegistrySwitchGuard registry;
  registry.SetDword(1);  // would switch logging on, were it read
  PipeServer server(0, false);
  wintest::DebugOutputCapture debug;
  for (int32_t hostType : {0, 1, 2, 4, -3}) {
    DspInstance *instance = library.Initialize(0, nullptr, nullptr, 0, 0, hostType);
    ASSERT_NE(instance, nullptr);
    library.SetInputGain(instance, 1.0f);
    library.Free(instance);
  }
  EXPECT_TRUE(debug.Lines().empty());
  // The pipe's only instance is still free.
  HANDLE client = CreateFileW(wintest::PipeName(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
  EXPECT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
  if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
}

}  // namespace
}  // namespace bvdsp
