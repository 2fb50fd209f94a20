// Component slots: creation defaults, the two scan bounds through sequences of creations
// and disposals, refused calls, the lockout handshakes, and the calls that visit every
// component (Clear, OnIdle, Record).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/atomic_fields.h"
#include "engine/channel_mapper.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

using namespace bvdsp;
using bvdsp::test::TestHost;

namespace {

// Called after creations and disposals, refused ones included: a path that returned early with a
// lockout still raised would fail here. A record lockout left up, for instance, makes later
// BVDSPAPI_Record calls skip their callbacks.
void ExpectLockoutsDown(const DspInstance *instance) {
  EXPECT_EQ(instance->RecordLockout, 0);
  EXPECT_EQ(instance->ProcessLockout, 0);
}

TEST(ComponentSlots, CreationSetsTheHeaderDefaults) {
  TestHost host;
  host.Create(0, 7, 44100);
  const ComponentHeader *state = host.Instance()->ComponentSlots[7];
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->ComponentType, 0);
  EXPECT_EQ(state->SampleRate, 44100);
  EXPECT_EQ(state->RecordSampleRate, 44100);
  EXPECT_EQ(state->InPlace, 1u);
  EXPECT_EQ(state->Parallel, 0u);
  EXPECT_EQ(state->NoPostGain, 0u);
  EXPECT_EQ(state->ActiveWhenEffectsOff, 0u);
  // The input gain starts at 0, so a new component silences the block until parameter -11 is set.
  // Tests that look at the output or the meters set it to 1 first.
  EXPECT_EQ(state->ComponentInputGain, 0.0f);
  EXPECT_EQ(state->ComponentPostGain, 1.0f);
  EXPECT_EQ(state->Active, 1);
  EXPECT_EQ(state->MeterCount, 2);
  // The loop runs over the whole PeakMeters array, not only the first MeterCount entries, and
  // expects a small non-zero floor instead of 0.
  for (float peak : state->PeakMeters) EXPECT_EQ(peak, 0.000001f);
  EXPECT_EQ(state->ProcessCallback, &ChannelMapperProcess);
  EXPECT_EQ(state->SetParameterHandler, &ChannelMapperSetParameter);
  EXPECT_EQ(state->ReadWriteDataHandler, &ChannelMapperReadWriteData);
  EXPECT_EQ(state->RecordCallback, nullptr);
  EXPECT_EQ(state->IdleCallback, nullptr);
  EXPECT_EQ(state->Analysers[0].SampleRate, 44100);
  EXPECT_EQ(state->Analysers[1].SampleRate, 44100);
  ExpectLockoutsDown(host.Instance());
}

// One step of a scan-bound sequence: create (type >= 0) or dispose (type < 0) an id,
// then the two bounds.
struct SlotStep {
  bool create;
  int32_t id;
  // Expected DSPComponentMaxId after the step. It is an upper limit for scans, not the highest
  // occupied id: disposing the highest component lowers it by one only.
  int32_t dspMaxId;
  // Expected RtComponentMaxId after the step. It equals dspMaxId in the listed sequences, but the
  // two differ on a fresh instance, where they are 0 and -1.
  int32_t rtMaxId;
};

struct SlotSequence {
  const char *name;
  std::vector<SlotStep> steps;
};

void PrintTo(const SlotSequence &c, std::ostream *os) { *os << c.name; }

class ScanBoundTest : public ::testing::TestWithParam<SlotSequence> {};

// One host lives through the whole sequence, so each step's bounds depend on the steps before it.
// The lockouts are checked after each step too, which covers the refused calls.
TEST_P(ScanBoundTest, FollowsCreationsAndDisposals) {
  TestHost host;
  int step = 0;
  for (const SlotStep &s : GetParam().steps) {
    if (s.create) {
      host.Create(1, s.id);
    } else {
      host.Dispose(s.id, 1);
    }
    EXPECT_EQ(host.Instance()->DSPComponentMaxId, s.dspMaxId) << "step " << step;
    EXPECT_EQ(host.Instance()->RtComponentMaxId, s.rtMaxId) << "step " << step;
    ExpectLockoutsDown(host.Instance());
    ++step;
  }
}

// In DisposeTheHighestOfTwo, slots 0 and 5 are filled and 5 is disposed: the bounds go to 4, not
// to 0, and creating id 2 then leaves them at 4. Disposing the only component, id 0, brings both
// to -1. Id 99 is the last one accepted; 100 and -1 leave the bounds as they were.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ScanBoundTest,
    ::testing::Values(
        SlotSequence{"CreateThenDisposeThree", {{true, 3, 3, 3}, {false, 3, 2, 2}}},
        SlotSequence{"DisposeTheHighestOfTwo", {{true, 0, 0, 0}, {true, 5, 5, 5}, {false, 5, 4, 4}, {true, 2, 4, 4}}},
        SlotSequence{"DisposeBelowTheHighest", {{true, 2, 2, 2}, {true, 5, 5, 5}, {false, 2, 5, 5}}},
        SlotSequence{"EmptyAgainAndRefill", {{true, 0, 0, 0}, {false, 0, -1, -1}, {true, 0, 0, 0}}},
        SlotSequence{"RefusedCallsKeepTheBounds",
                     {{true, 4, 4, 4}, {true, 100, 4, 4}, {true, -1, 4, 4}, {false, 9, 4, 4}, {false, 100, 4, 4}}},
        SlotSequence{"HighestSlot", {{true, 99, 99, 99}, {false, 99, 98, 98}}}),
    [](const auto &info) { return std::string(info.param.name); });

// After id 5 goes, the bound is 4 while only slot 0 is occupied. The scan must still reach slot 0
// across the empty slots between; the meter proves that it ran.
TEST(ComponentSlots, ProcessKeepsRunningALowerSlotAfterTheHighestGoes) {
  TestHost host;
  host.Create(0, 0);
  host.Create(0, 5);
  host.Dispose(5);
  ASSERT_EQ(host.SetF32(0, -11, 1.0f), 4u);
  host.Buffers().Fill(0, [](int32_t) { return -0.25f; });
  const StreamFormat stereo = test::MakeFormat(2, 0x3, 64);
  host.Process(stereo, stereo);
  const test::MeterReply reply = host.ReadMeters(0);
  ASSERT_EQ(reply.peaks.size(), 2u);
  // The input is -0.25 and the peak 0.25: the meter holds the magnitude, not the signed sample.
  EXPECT_EQ(reply.peaks[0], 0.25f);
}

TEST(ComponentSlots, RefusesBadIdsAndTypes) {
  TestHost host;
  struct {
    // Each pair breaks one rule: ids must lie in 0 to 99, and types 2 and -1 are not accepted. The
    // host is shared by the pairs, so a refusal that left something behind would also show in the
    // next round.
    int32_t type, id;
  } const refused[] = {{0, 100}, {0, -1}, {2, 0}, {-1, 0}, {1, 1000}};
  for (const auto &r : refused) {
    host.Create(r.type, r.id);
    for (auto *slot : host.Instance()->ComponentSlots) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(host.Instance()->DSPComponentMaxId, -1);
    EXPECT_EQ(host.Instance()->RtComponentMaxId, 0);
    ExpectLockoutsDown(host.Instance());
  }
}

TEST(ComponentSlots, RefusesAnOccupiedSlotAndKeepsItsComponent) {
  TestHost host;
  host.Create(0, 4);
  ComponentHeader *first = host.Instance()->ComponentSlots[4];
  // 0.5 differs from the creation default of 0, so a refused call that initialised the existing
  // state again would be noticed.
  ASSERT_EQ(host.SetF32(4, -11, 0.5f), 4u);
  host.Create(1, 4);  // refused: the old state must neither be replaced nor lost
  EXPECT_EQ(host.Instance()->ComponentSlots[4], first);
  EXPECT_EQ(first->ComponentType, 0);
  EXPECT_EQ(first->ComponentInputGain, 0.5f);
  ExpectLockoutsDown(host.Instance());
}

TEST(ComponentSlots, RefusedDisposalsChangeNothing) {
  TestHost host;
  host.Create(0, 2);
  ComponentHeader *state = host.Instance()->ComponentSlots[2];
  // The host's Dispose takes the id first and the type second, the reverse of its Create.
  host.Dispose(2, -1);  // a negative type is refused
  host.Dispose(3, 0);   // empty slot
  host.Dispose(-5, 0);
  EXPECT_EQ(host.Instance()->ComponentSlots[2], state);
  EXPECT_EQ(host.Instance()->DSPComponentMaxId, 2);
  ExpectLockoutsDown(host.Instance());
  host.Dispose(2, 1);  // a different non-negative type: the recorded type's Dispose runs
  EXPECT_EQ(host.Instance()->ComponentSlots[2], nullptr);
  ExpectLockoutsDown(host.Instance());
}

// SoloComponent is a plain pointer to a component's state. If disposal did not clear it, it would
// go on pointing at a component that no slot holds.
TEST(ComponentSlots, DisposingTheSoloComponentClearsTheSelection) {
  TestHost host;
  host.Create(0, 1);
  host.Create(0, 2);
  ASSERT_EQ(host.SetU8(1, -10, 1), 1u);
  ASSERT_EQ(host.Instance()->SoloComponent, host.Instance()->ComponentSlots[1]);
  host.Dispose(1);
  EXPECT_EQ(host.Instance()->SoloComponent, nullptr);
  // The next block is not doubled: slot 2 (input gain 1) runs, output unchanged.
  ASSERT_EQ(host.SetF32(2, -11, 1.0f), 4u);
  // A constant input makes a doubled block easy to see: slot 2 passes 0.125 through at gain 1, and
  // doubling would give 0.25.
  host.Buffers().Fill(0, [](int32_t) { return 0.125f; });
  const StreamFormat stereo = test::MakeFormat(2, 0x3, 8);
  host.Process(stereo, stereo);
  EXPECT_EQ(host.Buffers().samples[0][0], 0.125f);
}

// The control side waits while the audio side is busy, and holds its lockout meanwhile.
TEST(ComponentSlots, CreationWaitsForTheBusyFlags) {
  // Creation has to wait for the record callback and the process callback alike, so the handshake
  // is tried with one busy flag at a time.
  for (const bool recordSide : {true, false}) {
    TestHost host;
    DspInstance *instance = host.Instance();
    uint8_t &busy = recordSide ? instance->RecordBusy : instance->ProcessBusy;
    uint8_t &lockout = recordSide ? instance->RecordLockout : instance->ProcessLockout;
    // Raising the flag by hand plays an audio call in progress. Creation blocks on it, which is
    // why it runs on its own thread while this one watches.
    RaiseFlag(busy);
    std::thread control([&] { BVDSPAPI_CreateComponent(instance, 0, 6, 48000, 48000); });
    while (!IsRaised(lockout)) std::this_thread::yield();
    // The pause gives a creation that ignores the busy flag time to fill the slot. A correct one
    // stays blocked however long it lasts, so the timing can't cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The load is atomic because the control thread may write this slot at the same time. After
    // the join below, plain reads are enough.
    EXPECT_EQ(LoadRelaxed(instance->ComponentSlots[6]), nullptr) << "slot changed while busy";
    LowerFlag(busy);
    control.join();
    EXPECT_NE(instance->ComponentSlots[6], nullptr);
    ExpectLockoutsDown(instance);
  }
}

// The callbacks are plain function pointers without a context argument, so they report through
// these globals.
int recordCalls = 0;
int idleCalls = 0;
uint64_t recordValues[2];
// Starts at -1, a value apart from the 0 and 1 of the effects-off flag, so a callback that never
// ran can't pass for one that did.
int32_t recordEffectsOff = -1;
void CountRecord(ComponentHeader *, uint64_t a, uint64_t b, int32_t effectsOff) {
  ++recordCalls;
  recordValues[0] = a;
  recordValues[1] = b;
  recordEffectsOff = effectsOff;
}
void CountIdle(ComponentHeader *) { ++idleCalls; }

TEST(ComponentSlots, RecordAndIdleCallTheComponentsThatAskForIt) {
  TestHost host;
  host.Create(0, 0);
  host.Create(0, 3);
  ComponentHeader *asking = host.Instance()->ComponentSlots[3];
  asking->RecordCallback = CountRecord;
  asking->IdleCallback = CountIdle;
  host.Instance()->ComponentSlots[0]->RecordCallback = CountRecord;  // RecordEnabled off: not called
  recordCalls = idleCalls = 0;

  BVDSPAPI_Record(host.Instance(), 11, 22);
  EXPECT_EQ(recordCalls, 0) << "RecordEnabled is off";
  asking->RecordEnabled = 1;
  ASSERT_EQ(host.SetU8(0, -2, 0), 1u);  // effects off
  BVDSPAPI_Record(host.Instance(), 11, 22);
  // One call, not two: slot 0 has the callback but not RecordEnabled, and slot 3 has both. With
  // effects off the callback still runs and is told so through its last argument.
  EXPECT_EQ(recordCalls, 1);
  EXPECT_EQ(recordValues[0], 11u);
  EXPECT_EQ(recordValues[1], 22u);
  EXPECT_EQ(recordEffectsOff, 1);

  // The audio side does not wait for a lockout. It gives up the call and must lower its busy flag
  // again, or a control call waiting on that flag would never go on.
  RaiseFlag(host.Instance()->RecordLockout);
  BVDSPAPI_Record(host.Instance(), 1, 2);
  EXPECT_EQ(recordCalls, 1) << "a record call that meets the lockout calls nothing";
  EXPECT_EQ(host.Instance()->RecordBusy, 0);
  LowerFlag(host.Instance()->RecordLockout);

  BVDSPAPI_OnIdle(host.Instance());
  EXPECT_EQ(idleCalls, 1);
  asking->RecordCallback = nullptr;
  asking->IdleCallback = nullptr;
}

TEST(ComponentSlots, ClearRaisesResetRequests) {
  TestHost host;
  BVDSPAPI_Clear(host.Instance(), -1);  // no components: nothing to do
  host.Create(0, 0);
  host.Create(0, 4);
  DspInstance *instance = host.Instance();
  // An id clears one slot and -1 clears them all; other ids outside 0 to 99 are ignored. No block
  // is processed in this test, so the requests can be read while still pending.
  BVDSPAPI_Clear(instance, 4);
  EXPECT_EQ(instance->ComponentSlots[0]->ClearRequest, 0);
  EXPECT_EQ(instance->ComponentSlots[4]->ClearRequest, 1);
  BVDSPAPI_Clear(instance, 100);
  BVDSPAPI_Clear(instance, -2);
  // Slot 0 still being 0 shows that -2 is not taken for "all components" the way -1 is.
  EXPECT_EQ(instance->ComponentSlots[0]->ClearRequest, 0);
  BVDSPAPI_Clear(instance, -1);
  EXPECT_EQ(instance->ComponentSlots[0]->ClearRequest, 1);
}

}  // namespace
