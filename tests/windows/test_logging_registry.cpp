// The registry switch HKEY_LOCAL_MACHINE\Software\Quorvell\Logging\APO : Nombrix on the
// real registry (64-bit view), the product-type guard, and the engine switched on by it.
// Every test puts the registry back as it found it.
#include "windows_fixture.h"
#include "trace/logging_switch.h"
#include "trace/trace_record.h"

namespace bvdsp {
namespace {

struct SwitchCase {
  const char *name;
  int setup;  // 0: set the value below, 1: no value in the key, 2: no key
  DWORD type;
  std::vector<uint8_t> data;
  int32_t expected;
};


TEST(RegistrySwitch, ValuesOfAtMostFourNonZeroBytesSwitchLoggingOn) {
  const SwitchCase cases[] = {
      {"dword 1", 0, REG_DWORD, {1, 0, 0, 0}, 1},
      {"dword 0", 0, REG_DWORD, {0, 0, 0, 0}, 0},
      {"dword high byte", 0, REG_DWORD, {0, 0, 0, 0x80}, 1},
      {"no value", 1, REG_NONE, {}, 0},
      {"no key", 2, REG_NONE, {}, 0},
      {"one-character string", 0, REG_SZ, {'A', 0, 0, 0}, 1},
      {"empty string", 0, REG_SZ, {0, 0}, 0},
      {"one binary byte", 0, REG_BINARY, {7}, 1},
      {"eight binary bytes", 0, REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"qword 1", 0, REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const SwitchCase &c : cases) {
    wintest::RegistrySwitchGuard registry;
    if (c.setup == 0) registry.Set(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    if (c.setup == 1) registry.RemoveValue();
    if (c.setup == 2) registry.RemoveKey();
    DBG_TRACE record{};
    EXPECT_EQ(TraceQueryEnabled(&record, u"APO", u"Nombrix"), c.expected) << c.name;
    EXPECT_EQ(record.LogPipe, nullptr) << c.name;  // no listener: only the registry answered
  }
}

TEST(RegistrySwitch, OpenPipeKeepsLoggingOnWhateverTheRegistrySays) {
  wintest::RegistrySwitchGuard registry;
  registry.SetDword(0);
  wintest::PipeServer server(0);
  DBG_TRACE record{};
  EXPECT_EQ(TraceQueryEnabled(&record, u"APO", u"Nombrix"), 1);
  EXPECT_NE(record.LogPipe, nullptr);
  TraceClosePipe(&record);
}

class ProductTypeGuard : public ::testing::TestWithParam<uint32_t> {
 protected:
  void TearDown() override { PlatformSetProductTypeOverride(false, 0); }
};

TEST_P(ProductTypeGuard, RestrictedTypesNeverReadTheRegistry) {
  wintest::RegistrySwitchGuard registry;
  registry.SetDword(1);
  PlatformSetProductTypeOverride(true, GetParam());
  const bool restricted = GetParam() == 0xBD || GetParam() == 0xABCDABCD;
  const uint32_t calls = PlatformRegistryCalls();
  DBG_TRACE record{};
  EXPECT_EQ(TraceQueryEnabled(&record, u"APO", u"Nombrix"), restricted ? 0 : 1);
  EXPECT_EQ(PlatformRegistryCalls() == calls, restricted);
}

INSTANTIATE_TEST_SUITE_P(Types, ProductTypeGuard, ::testing::Values(0xBDu, 0xABCDABCDu, 0u, 0xBCu, 0x30u));

TEST(RegistrySwitch, EngineLogsToTheDebuggerWhenTheValueIsSet) {
  wintest::EngineLibrary library;
  ASSERT_TRUE(library.Loaded());
  wintest::RegistrySwitchGuard registry;
  registry.SetDword(1);
  wintest::DebugOutputCapture debug;
  DspInstance *instance = library.Initialize(1, nullptr, nullptr, 0, 0, BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
  ASSERT_NE(instance, nullptr);
  library.Free(instance);
  const std::u16string h = wintest::Header(2);
  const std::vector<std::u16string> expected = {
      h + u"{ BVDSPAPI_Initialize()\n",
      h + u"  Hardware = 1, PlatformName = (null), CommandLine = (null), HostType = 3.\n",
      h + u"} BVDSPAPI_Initialize()\n",
      h + u"{ BVDSPAPI_Free()\n",
      h + u"} BVDSPAPI_Free()\n",
  };
  EXPECT_EQ(debug.Lines(), expected);
}

}  // namespace
}  // namespace bvdsp
