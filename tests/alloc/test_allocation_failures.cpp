// Running out of memory in BVDSPAPI_Initialize and BVDSPAPI_CreateComponent: every
// allocation in turn fails; the call reports nothing, throws nothing and keeps nothing.
#include <gtest/gtest.h>

#include "alloc/allocation_counter.h"
#include "engine/instance.h"

using namespace bvdsp::test;

namespace {

// The loop needs no fixed count of allocations: nth rises until it exceeds the number the call
// makes, so the armed failure stays pending and the loop ends. If the call made four, rounds 1 to
// 4 would each lose one and round 5 would run whole and break out.
TEST(AllocationFailures, InitializeReleasesWhatItMadeWhenAnAllocationFails) {
  if (!AllocationFailuresAvailable()) GTEST_SKIP() << "allocation failures need interposed malloc";
  int failures = 0;
  for (int nth = 1;; ++nth) {
    const int64_t live = LiveAllocations();
    FailNthAllocation(nth);
    DspInstance *instance = BVDSPAPI_Initialize(1, "platform", "command line", 0, 0, 0);
    // Read this before disarming, which discards the pending state. Disarming in turn comes before
    // the expectations, whose own allocations could otherwise use up the failure.
    const bool failed = !AllocationFailurePending();
    FailNthAllocation(0);
    if (instance) {
      EXPECT_STREQ(instance->PlatformName, "platform");
      EXPECT_STREQ(instance->CommandLine, "command line");
      BVDSPAPI_Free(instance);
    } else {
      EXPECT_TRUE(failed);
      ++failures;
    }
    EXPECT_EQ(LiveAllocations(), live) << "allocation " << nth << " failing";
    if (!failed) break;  // every allocation of the call has had its turn
  }
  EXPECT_GE(failures, 4) << "the instance, the trace target and the two names";
}

TEST(AllocationFailures, CreationLeavesTheSlotAndTheBoundsAsTheyWere) {
  if (!AllocationFailuresAvailable()) GTEST_SKIP() << "allocation failures need interposed malloc";
  // Created before the first baseline, so the instance is part of each live count and may stay
  // alive until the end.
  DspInstance *instance = BVDSPAPI_Initialize(0, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(instance, nullptr);
  int failures = 0;
  for (int nth = 1;; ++nth) {
    const int64_t live = LiveAllocations();
    FailNthAllocation(nth);
    BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 5, 48000, 48000);
    const bool failed = !AllocationFailurePending();
    FailNthAllocation(0);
    EXPECT_EQ(instance->RecordLockout | instance->ProcessLockout, 0);
    // The slot is the sign of success here, as the call's result is not looked at. After a failure
    // both maxima must still hold their starting values, -1 and 0.
    if (instance->ComponentSlots[5]) {
      EXPECT_EQ(instance->DSPComponentMaxId, 5);
      EXPECT_EQ(instance->RtComponentMaxId, 5);
      BVDSPAPI_DisposeComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 5);
    } else {
      EXPECT_TRUE(failed);
      ++failures;
      EXPECT_EQ(instance->DSPComponentMaxId, -1);
      EXPECT_EQ(instance->RtComponentMaxId, 0);
    }
    EXPECT_EQ(LiveAllocations(), live) << "allocation " << nth << " failing";
    if (!failed) break;
  }
  EXPECT_GE(failures, 3) << "the state block and its two analysers";
  BVDSPAPI_Free(instance);
}

}  // namespace
