// The trace target: reference count, record layout, instance numbers, module tag, pipe close.
#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace bvdsp {
namespace {

TEST(TraceTarget, NewTargetHasCountOneAndAZeroRecord) {
  auto *target = new CTraceFuncCallTarget();
  ITraceFuncCallTarget *iface = target;
  DBG_TRACE *record = iface->GetTrace();
  EXPECT_EQ(record, static_cast<DBG_TRACE *>(target));
  EXPECT_EQ(record->InstanceNumber, 0u);
  EXPECT_EQ(record->IndentDepth, 0);
  EXPECT_EQ(record->IndentText[0], 0);
  EXPECT_EQ(record->ModuleTag[0], 0);
  EXPECT_EQ(record->LogPipe, nullptr);
  EXPECT_EQ(record->LoggingEnabled, 0);
  // The creator's reference is the only one: releasing it destroys the object (the
  // address sanitizer build sees a leak or a double free if it does not).
  IAddReleaseRef *ref = iface;
  EXPECT_EQ(ref->Release(), 0u);
}

TEST(TraceTarget, AddRefAndReleaseReturnTheNewCount) {
  auto *target = new CTraceFuncCallTarget();
  IAddReleaseRef *ref = static_cast<ITraceFuncCallTarget *>(target);
  EXPECT_EQ(ref->AddRef(), 2u);
  EXPECT_EQ(ref->Release(), 1u);
  EXPECT_EQ(target->GetTrace()->InstanceNumber, 0u);  // still alive
  EXPECT_EQ(ref->Release(), 0u);
}

TEST(TraceTarget, DestroyingThroughTheInterfaceFreesTheWholeObject) {
  ITraceFuncCallTarget *iface = new CTraceFuncCallTarget();
  delete iface;
}

TEST(TraceTarget, InstanceNumbersAreFreshAndNeverReused) {
  const uint32_t before = NextTraceInstanceNumber();
  auto *first = new CTraceFuncCallTarget();
  auto *second = new CTraceFuncCallTarget();
  TraceSetModule(first, u"Nombrix");
  TraceSetModule(second, u"Nombrix");
  EXPECT_EQ(first->InstanceNumber, before + 1);
  EXPECT_EQ(second->InstanceNumber, before + 2);
  static_cast<ITraceFuncCallTarget *>(first)->Release();
  auto *third = new CTraceFuncCallTarget();
  TraceSetModule(third, u"Nombrix");
  EXPECT_EQ(third->InstanceNumber, before + 3);
  static_cast<ITraceFuncCallTarget *>(second)->Release();
  static_cast<ITraceFuncCallTarget *>(third)->Release();
}

TEST(TraceTarget, SetModuleKeepsAnExistingNumberAndReplacesTheTag) {
  DBG_TRACE record{};
  TraceSetModule(&record, u"First");
  const uint32_t number = record.InstanceNumber;
  ASSERT_NE(number, 0u);
  TraceSetModule(&record, u"Nombrix");
  EXPECT_EQ(record.InstanceNumber, number);
  EXPECT_EQ(std::u16string(record.ModuleTag), u"Nombrix");
  TraceSetModule(nullptr, u"Nombrix");  // does nothing
}

TEST(TraceTarget, OverlongTagIsCutAt255Characters) {
  DBG_TRACE record{};
  const std::u16string tag(300, u't');
  TraceSetModule(&record, tag.c_str());
  EXPECT_EQ(std::u16string(record.ModuleTag), tag.substr(0, 255));
}

TEST(TraceClosePipe, NullRecordAndRecordWithoutPipeDoNothing) {
  TraceClosePipe(nullptr);
  DBG_TRACE record{};
  TraceClosePipe(&record);
  EXPECT_EQ(record.LogPipe, nullptr);
}

#if !defined(_WIN32)
TEST(TraceClosePipe, ClosesTheClientEndOnceAndForgetsIt) {
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0);
  DBG_TRACE record{};
  record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  ASSERT_NE(record.LogPipe, nullptr);
  TraceClosePipe(&record);
  EXPECT_EQ(record.LogPipe, nullptr);
  // The listener sees the end of the stream only if the client end was really closed.
  EXPECT_EQ(listener.Received(), "");
  TraceClosePipe(&record);  // a second close does nothing
  EXPECT_EQ(record.LogPipe, nullptr);
}
#endif

}  // namespace
}  // namespace bvdsp
