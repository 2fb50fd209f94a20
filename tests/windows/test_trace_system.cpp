// The trace on the real system: debugger output, the system query, the system's error
// texts, the shared security attributes and the registry root.
#include <aclapi.h>
#include <cfgmgr32.h>
#include <sddl.h>

#include "windows_fixture.h"
#include "platform/static_init.h"
#include "trace/logging_switch.h"
#include "trace/registry_root.h"
#include "trace/shared_security_attributes.h"
#include "trace/trace_log.h"
#include "trace/trace_record.h"
#include "trace/trace_utilities.h"

namespace bvdsp {
namespace {

DBG_TRACE LoggingRecord() {
  DBG_TRACE record{};
  TraceSetModule(&record, u"Nombrix");
  record.LoggingEnabled = 1;
  return record;
}

TEST(TraceDebugOutput, EveryLineReachesTheDebugger) {
  wintest::DebugOutputCapture debug;
  DBG_TRACE record = LoggingRecord();
  {
    TraceScope scope(&record, u"BVDSPAPI_Clear");
    TraceLog(&record, u"100%% %s\n", 1, u"done");
  }
  const std::u16string h = wintest::Header(record.InstanceNumber);
  const std::vector<std::u16string> expected = {h + u"{ BVDSPAPI_Clear()\n", h + u"  100% done\n",
                                                h + u"} BVDSPAPI_Clear()\n"};
  EXPECT_EQ(debug.Lines(), expected);
}

TEST(TraceSystemInfo, ReportsTheVersionAndProductTypeOfTheSystem) {
  RTL_OSVERSIONINFOEXW own{};
  own.dwOSVersionInfoSize = sizeof(own);
  using RtlGetVersionFunction = LONG(WINAPI *)(PRTL_OSVERSIONINFOEXW);
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll"), "RtlGetVersion")));
  ASSERT_NE(rtlGetVersion, nullptr);
  rtlGetVersion(&own);
  DWORD ownType = 0;
  ASSERT_TRUE(GetProductInfo(own.dwMajorVersion, own.dwMinorVersion, own.wServicePackMajor, own.wServicePackMinor,
                             &ownType));

  wintest::DebugOutputCapture debug;
  DBG_TRACE record = LoggingRecord();
  PlatformOsVersionInfo version{};
  uint32_t productType = 0;
  EXPECT_EQ(DBG_TRACE_GetSystemInfo(&record, &version, &productType), 1);
  EXPECT_EQ(version.OSVersionInfoSize, 284u);
  EXPECT_EQ(version.MajorVersion, own.dwMajorVersion);
  EXPECT_EQ(version.BuildNumber, own.dwBuildNumber);
  EXPECT_EQ(productType, ownType);

  char versionLine[96], typeLine[96];
  std::snprintf(versionLine, sizeof(versionLine), "  Windows verson: %lu.%lu.%lu\n", own.dwMajorVersion,
                own.dwMinorVersion, own.dwBuildNumber);
  std::snprintf(typeLine, sizeof(typeLine), "  Windows product type: 0x%lX\n", ownType);
  const std::u16string h = wintest::Header(record.InstanceNumber);
  const std::vector<std::u16string> expected = {h + u"{ DBG_TRACE_GetSystemInfo()\n", h + wintest::Widen(versionLine),
                                                h + wintest::Widen(typeLine), h + u"} DBG_TRACE_GetSystemInfo()\n"};
  EXPECT_EQ(debug.Lines(), expected);
}

TEST(FormatSystemErrorText, SystemMessageWithoutItsLineEnd) {
  wchar_t *message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      ERROR_FILE_NOT_FOUND, 0x400, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
  ASSERT_GT(length, 0u);
  std::u16string own(reinterpret_cast<const char16_t *>(message), length);
  LocalFree(message);
  ASSERT_TRUE(own.back() == u'\n' || own.back() == u'\r');  // the system's text ends in a line end
  while (!own.empty() && (own.back() == u'\n' || own.back() == u'\r')) own.pop_back();

  EXPECT_EQ(FormatSystemErrorText(ERROR_FILE_NOT_FOUND), own);
  EXPECT_EQ(FormatSystemErrorText(0), u"");
  EXPECT_EQ(FormatSystemErrorText(0x2BADBEEF), u"");  // no such message
}

TEST(SharedSecurityAttributes, BuiltAtLoadWithTheThreeEntries) {
  ASSERT_TRUE(LibraryStaticInitDone());
  const SharedSecurityAttributesRecord &record = SharedSecurityAttributes;
  EXPECT_EQ(record.Attributes.Length, 24u);
  EXPECT_EQ(record.Attributes.InheritHandle, 0);
  ASSERT_NE(record.Attributes.SecurityDescriptor, nullptr);
  EXPECT_TRUE(IsValidSecurityDescriptor(record.Attributes.SecurityDescriptor));

  BOOL present = FALSE, defaulted = TRUE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(record.Attributes.SecurityDescriptor, &present, &acl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  ASSERT_NE(acl, nullptr);
  ASSERT_EQ(acl->AceCount, 3);

  struct Expected {
    const wchar_t *sid;
    DWORD mask;
  };
  const Expected expected[3] = {{L"S-1-5-32-544", KEY_ALL_ACCESS}, {L"S-1-5-18", KEY_ALL_ACCESS}, {L"S-1-1-0", KEY_READ}};
  for (const Expected &e : expected) {
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(e.sid, &sid));
    bool found = false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      ACCESS_ALLOWED_ACE *ace = nullptr;
      ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void **>(&ace)));
      if (!EqualSid(&ace->SidStart, sid)) continue;
      found = true;
      EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
      EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE), 0);
      EXPECT_EQ(ace->Mask, e.mask);
    }
    EXPECT_TRUE(found);
    LocalFree(sid);
  }
}

TEST(SharedSecurityAttributes, ReleaseEmptiesAndABuildRestoresIt) {
  ReleaseSharedSecurityAttributes(&SharedSecurityAttributes);
  EXPECT_EQ(SharedSecurityAttributes.Attributes.Length, 0u);
  EXPECT_EQ(SharedSecurityAttributes.Attributes.SecurityDescriptor, nullptr);
  EXPECT_EQ(SharedSecurityAttributes.Acl, nullptr);
  EXPECT_EQ(InitSharedSecurityAttributes(), &SharedSecurityAttributes);
  EXPECT_EQ(SharedSecurityAttributes.Attributes.Length, 24u);
  EXPECT_TRUE(IsValidSecurityDescriptor(SharedSecurityAttributes.Attributes.SecurityDescriptor));
}

class RegistryRoot : public ::testing::Test {
 protected:
  void TearDown() override { PlatformSetProductTypeOverride(false, 0); }
};

TEST_F(RegistryRoot, LocalMachineOnOrdinaryProductTypes) {
  PlatformSetProductTypeOverride(true, 0x30);
  EXPECT_EQ(DBG_TRACE_GetAPORootRegKeyHandle(nullptr, u"ROOT\\NONEXISTENT\\0000"), HKEY_LOCAL_MACHINE);
}

TEST_F(RegistryRoot, UnknownDeviceFallsBackToLocalMachineAfterItsLine) {
  PlatformSetProductTypeOverride(true, 0xBD);
  DEVINST node = 0;
  const CONFIGRET own = CM_Locate_DevNodeW(&node, const_cast<wchar_t *>(L"ROOT\\NONEXISTENT\\0000"), CM_LOCATE_DEVNODE_NORMAL);
  ASSERT_NE(own, static_cast<CONFIGRET>(CR_SUCCESS));
  wintest::DebugOutputCapture debug;
  DBG_TRACE record = LoggingRecord();
  EXPECT_EQ(DBG_TRACE_GetAPORootRegKeyHandle(&record, u"ROOT\\NONEXISTENT\\0000"), HKEY_LOCAL_MACHINE);
  char line[128];
  std::snprintf(line, sizeof(line), "  Failed to access endpoint's device node with error code: %lu\n", own);
  const std::vector<std::u16string> lines = debug.Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], wintest::Header(record.InstanceNumber) + u"{ DBG_TRACE_GetAPORootRegKeyHandle()\n");
  EXPECT_EQ(lines[5], wintest::Header(record.InstanceNumber) + wintest::Widen(line));
  EXPECT_EQ(lines[6], wintest::Header(record.InstanceNumber) + u"} DBG_TRACE_GetAPORootRegKeyHandle()\n");
}

}  // namespace
}  // namespace bvdsp
