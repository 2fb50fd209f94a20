// The log pipe on the real named pipes: each line is one message of UTF-16LE text with its
// terminating zero; the first free index of the ten takes the lines; the client end lets
// the server identify the engine but not impersonate it.
#include "windows_fixture.h"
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
