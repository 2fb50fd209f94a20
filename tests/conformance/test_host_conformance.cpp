// The host-conformance matrix: the checks a plugin validator runs, over block sizes,
// sample rates, every pair of a table of input and output layouts (real and odd masks,
// matching and mismatched channel counts) and a set of engine configurations. Each engine
// is built once per sample rate and configuration and then processes every block of the
// matrix. For every block:
// - the output is finite where the stages may write it, for a finite input;
// - nothing outside the region the stage rules let the block write changes, bit for bit,
//   over the whole length of all eight buffers (block_model.h derives the region);
// - each component's meter count follows the output channel count of its last processed
//   block, and every peak is finite, non-negative and within the largest |sample| at the
//   meter point: exactly that maximum where the meter point is the output, a bound from
//   the layout gains where it is hidden inside the chain;
// - BVDSPAPI_Process allocates nothing (allocation_counter.h says what is counted).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "alloc/allocation_counter.h"
#include "conformance/block_model.h"
#include "conformance/engine_plan.h"
#include "conformance/slot_buffers.h"
#include "analyser/sample_ring.h"
#include "analyser/spectrum_analyser.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

namespace bvdsp::test {
namespace {

struct NamedMask {
  const char *name;
  uint32_t mask;
};

constexpr NamedMask kLayouts[] = {
    {"mono", 0x4},          {"stereo", 0x3},          {"2.1", 0xB},           {"quad", 0x33},
    {"5.1back", 0x3F},      {"5.1side", 0x60F},       {"7.1", 0x63F},
    // Odd masks: no speaker, a lone LFE, a named position outside the eight slots alone,
    // only the bits past the speaker table, all 32 bits, 7.1 with one further bit.
    {"none", 0x0},          {"lfe", 0x8},             {"backCentre", 0x100},  {"bits18to31", 0xFFFC0000},
    {"all32", 0xFFFFFFFF},  {"7.1+bit18", 0x4063F},
};

constexpr int32_t kBlockSizes[] = {0, 1, 7, 64, 511, 512, 513, 1500};
static_assert(SlotBuffers::kLongestBlock >= 1500);

// Channel counts that disagree with the masks: none, negative (down to the smallest i32),
// above eight.
struct CountVariant {
  int32_t in, out;  // kAsMask: the mask's bit count
};
constexpr int32_t kAsMask = 1000;
constexpr int32_t kSwapped = 1001;  // each side takes the other mask's bit count
constexpr int32_t kSmallest = std::numeric_limits<int32_t>::min();
constexpr CountVariant kCountVariants[] = {{0, kAsMask},         {-1, kAsMask},     {12, kAsMask},
                                           {kSmallest, kAsMask}, {kAsMask, 0},      {kAsMask, -3},
                                           {kAsMask, 12},        {kAsMask, kSmallest}, {kSwapped, kSwapped}};

// Input and output frame counts that differ, or one of them negative.
constexpr int32_t kFramePairs[][2] = {{512, 64}, {64, 512},        {1500, 7},        {7, 1500},
                                      {-1, 64},  {64, -1},         {kSmallest, 513}, {1500, kSmallest}};
constexpr size_t kFramePairsPerLayoutPair = 3;

// 0 and 1 Hz: no component can be made; 2 Hz is the lowest rate one can.
#if defined(__SANITIZE_THREAD__)
// The matrix runs on one thread, so ThreadSanitizer has no race to find in it and only
// makes it slower; its build runs one ordinary rate and the two sides of the refusal.
constexpr int32_t kSampleRates[] = {48000, 1, 2};
#else
// The common rates, and odd ones: where a design's peak lands on half the rate or on the
// rate itself (750, 1200, 10500, 16040, 21000 Hz), one past a common rate, and the highest.
constexpr int32_t kSampleRates[] = {8000,  11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000,
                                    750,   1200,  10500, 16040, 21000, 44101, 384000, 0,    1,     2};
#endif

// A meter hidden inside the chain is bounded by the largest input sample times what the
// layout steps before it can add: a filled speaker takes at most two contributions of gain
// at most 1.4118311 (below 3), a folded-into speaker its own sample plus at most seven
// other speakers, two lookups each, at that gain (below 21); the chains here fill and
// fold at most once each before a hidden meter.
constexpr float kHiddenMeterAmplification = 64.0f;

int32_t BitCount(uint32_t mask) { return std::popcount(mask); }

std::vector<BlockCase> MakeCases() {
  std::vector<BlockCase> cases;
  size_t pairIndex = 0;
  for (const NamedMask &in : kLayouts) {
    for (const NamedMask &out : kLayouts) {
      const int32_t inBits = BitCount(in.mask), outBits = BitCount(out.mask);
      for (const int32_t frames : kBlockSizes) {
        cases.push_back({inBits, outBits, in.mask, out.mask, frames, frames});
      }
      size_t variantIndex = 0;
      for (const CountVariant &v : kCountVariants) {
        const int32_t frames = kBlockSizes[(pairIndex + variantIndex++) % std::size(kBlockSizes)];
        const int32_t inCount = v.in == kSwapped ? outBits : v.in == kAsMask ? inBits : v.in;
        const int32_t outCount = v.out == kSwapped ? inBits : v.out == kAsMask ? outBits : v.out;
        cases.push_back({inCount, outCount, in.mask, out.mask, frames, frames});
      }
      // Three of the frame pairs per layout pair, in turn: each frame pair still meets some
      // sixty layout pairs.
      for (size_t k = 0; k < kFramePairsPerLayoutPair; ++k) {
        const auto &frames = kFramePairs[(kFramePairsPerLayoutPair * pairIndex + k) % std::size(kFramePairs)];
        cases.push_back({inBits, outBits, in.mask, out.mask, frames[0], frames[1]});
      }
      ++pairIndex;
    }
  }
  return cases;
}

const std::vector<BlockCase> &MatrixCases() {
  static const std::vector<BlockCase> cases = MakeCases();
  return cases;
}

std::string MaskName(uint32_t mask) {
  std::ostringstream text;
  for (const NamedMask &layout : kLayouts) {
    if (layout.mask == mask) text << layout.name << " ";
  }
  text << "(0x" << std::hex << mask << ")";
  return text.str();
}

std::string Describe(const BlockCase &b) {
  return "input " + std::to_string(b.inCount) + " ch " + MaskName(b.inMask) + " " + std::to_string(b.inFrames) +
         " frames, output " + std::to_string(b.outCount) + " ch " + MaskName(b.outMask) + " " +
         std::to_string(b.outFrames) + " frames";
}

std::string Hex(float value) {
  std::ostringstream text;
  text << value << " (0x" << std::hex << std::bit_cast<uint32_t>(value) << ")";
  return text.str();
}

// Collects the faults of the matrix; the first few are reported in full.
class Faults {
 public:
  static constexpr int kReportedInFull = 12;
  void Add(const BlockCase &block, const std::string &what) {
    if (++count_ <= kReportedInFull) ADD_FAILURE() << Describe(block) << ": " << what;
  }
  ~Faults() {
    if (count_ > kReportedInFull) ADD_FAILURE() << "and " << count_ - kReportedInFull << " further faults";
  }

 private:
  int count_ = 0;
};

// The counter must see an allocation in this program, or a count of zero proves nothing.
bool AllocationCounterIsLive() {
  AllocationScope scope;
  int *volatile object = new int(1);
  delete object;
  if (scope.Count() == 0) return false;
  if (!AllocationCounterCoversMalloc()) return true;
  const uint64_t before = scope.Count();
  void *volatile block = std::malloc(24);
  std::free(block);
  return scope.Count() > before;
}

TEST(MatrixAllocationCounter, SeesAllocationsInThisProgram) { EXPECT_TRUE(AllocationCounterIsLive()); }

struct MatrixParam {
  int32_t sampleRate;
  const EnginePlan *plan;
};

// How ctest and failure messages show a parameter.
void PrintTo(const MatrixParam &param, std::ostream *out) {
  *out << param.plan->name << " at " << param.sampleRate << " Hz";
}

class HostConformance : public ::testing::TestWithParam<MatrixParam> {};

// The first sample outside the writable region that changed, or inside it that is not finite.
void CheckBuffers(const SlotBuffers &buffers, const WritableRegion &region, const BlockCase &block, Faults &faults) {
  const int32_t length = buffers.Length();
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    const float *now = buffers.Samples(k);
    const float *before = buffers.Initial(k);
    const int32_t writable = std::min(region.frames[k], length);
    for (int32_t i = 0; i < writable; ++i) {
      if (!std::isfinite(now[i])) {
        faults.Add(block, "slot " + std::to_string(k) + " frame " + std::to_string(i) + " is " + Hex(now[i]));
        return;
      }
    }
    if (std::memcmp(now + writable, before + writable, sizeof(float) * size_t(length - writable)) == 0) continue;
    for (int32_t i = writable; i < length; ++i) {
      if (std::bit_cast<uint32_t>(now[i]) != std::bit_cast<uint32_t>(before[i])) {
        faults.Add(block, "slot " + std::to_string(k) + " frame " + std::to_string(i) + " outside the writable " +
                              std::to_string(writable) + " frames changed from " + Hex(before[i]) + " to " +
                              Hex(now[i]));
        return;
      }
    }
  }
}

// What a component's meters must read back after a block.
struct MeterState {
  uint32_t count = 2;  // MeterCount after creation
  // What each peak starts from: the creation value until a read covers the channel, then 0.
  float start[BVDSP_MAX_CHANNELS];
  MeterState() { std::fill(std::begin(start), std::end(start), 0.000001f); }
};

// Checks what each block pushed into the two analyser rings of a plan's only component:
// analyser 0 takes the input after the component input gain (the average of the input
// channels, a single-precision sum in slot order divided by their count), analyser 1
// output channel 0 at the meter point. One sample per frame, until a ring is full; the
// watch reads after every block, so a ring always has its capacity less one free.
class AnalyserFeedWatch {
 public:
  explicit AnalyserFeedWatch(ComponentHeader *component) : component_(component) {
    for (SpectrumAnalyser &analyser : component_->Analysers) SampleRingReadLatest(&analyser.Ring, nullptr, 0);
  }

  template <class ToOutput>
  void Check(const SlotBuffers &buffers, const BlockCase &block, bool ran, const ToOutput &toOutput,
             Faults &faults) {
    const int32_t c = std::min(block.outCount, 8), ci = std::min(block.inCount, 8);
    for (int32_t a = 0; a < 2; ++a) {
      SampleRing &ring = component_->Analysers[a].Ring;
      const uint32_t w = ring.WriteIndex->load(std::memory_order_acquire);
      const uint32_t r = ring.ReadIndex->load(std::memory_order_acquire);
      const int32_t pushed = int32_t((int64_t(w) - int64_t(r) + ring.Capacity) % ring.Capacity);
      const int32_t frames = a == 0 ? block.inFrames : block.outFrames;
      const int32_t channels = a == 0 ? ci : c;
      const int32_t expected = ran && frames > 0 && channels >= 1 ? std::min(frames, ring.Capacity - 1) : 0;
      copy_.assign(size_t(2 * std::max(pushed, 1)), 0.0f);
      SampleRingReadLatest(&ring, copy_.data(), pushed);
      const std::string which = "analyser " + std::to_string(a) + ": ";
      if (pushed != expected) {
        faults.Add(block, which + std::to_string(pushed) + " samples fed, expected " + std::to_string(expected));
        continue;
      }
      for (int32_t i = 0; i < pushed; ++i) {
        const float fed = copy_[size_t(2 * i)];
        if (a == 0) {
          const float mono = channels == 1 ? EntrySample(buffers, block, 0, i) : InputAverage(buffers, block, ci, i);
          if (std::bit_cast<uint32_t>(fed) != std::bit_cast<uint32_t>(mono)) {
            faults.Add(block, which + "frame " + std::to_string(i) + " fed " + Hex(fed) + ", the input was " + Hex(mono));
            break;
          }
        } else if (toOutput(fed) != buffers.Samples(0)[i]) {
          faults.Add(block, which + "frame " + std::to_string(i) + " fed " + Hex(fed) + ", the output is " +
                                Hex(buffers.Samples(0)[i]));
          break;
        }
      }
    }
  }

 private:
  // The sample as the component saw it: the instance input gain over (C, N), then the
  // component input gain over (Ci, Ni), each a single-precision product.
  static float EntrySample(const SlotBuffers &buffers, const BlockCase &block, int32_t k, int32_t i) {
    float x = buffers.Initial(k)[i];
    if (k < block.outCount && i < block.outFrames) x = x * kInstanceInputGain;
    return x * kComponentInputGain;
  }
  static float InputAverage(const SlotBuffers &buffers, const BlockCase &block, int32_t channels, int32_t i) {
    float sum = 0.0f;
    for (int32_t k = 0; k < channels; ++k) sum += EntrySample(buffers, block, k, i);
    return sum / float(channels);
  }

  ComponentHeader *component_;
  std::vector<float> copy_;
};

TEST_P(HostConformance, EveryBlockKeepsTheHostContract) {
  const int32_t rate = GetParam().sampleRate;
  const EnginePlan &plan = *GetParam().plan;
  ASSERT_TRUE(AllocationCounterIsLive());
  TestHost host(plan.hardware ? 1u : 0u);
  ASSERT_NE(host.Instance(), nullptr);
  ApplyPlan(host, plan, rate);

  // Components need a rate of at least 2 Hz (their analysers' band tables); below that
  // the creation is refused and the matrix runs on the bare frame.
  const bool present = rate >= 2;
  std::vector<MeterState> meters(plan.components.size());
  for (const ComponentPlan &c : plan.components) {
    const bool created = host.Instance()->ComponentSlots[c.id] != nullptr;
    ASSERT_EQ(created, present) << "component type " << c.type << " in slot " << c.id << " at " << rate << " Hz";
    EXPECT_EQ(host.ReadMeters(c.id).bytesWritten, present ? 12u : 0u);  // count 2 and two peaks
  }
  for (MeterState &state : meters) std::fill(state.start, state.start + 2, 0.0f);  // zeroed by that read

  SlotBuffers buffers;
  Faults faults;
  // The feed check knows the signal at the component's input only when it is the only
  // one, and the output analyser's from the output only while effects are on.
  std::optional<AnalyserFeedWatch> feeds;
  if (present && plan.effectsOn && plan.components.size() == 1 && plan.components[0].analysers) {
    feeds.emplace(host.Instance()->ComponentSlots[plan.components[0].id]);
  }
  int cases = 0;
  for (const BlockCase &block : MatrixCases()) {
    ++cases;
    const StreamFormat input = MakeFormat(block.inCount, block.inMask, block.inFrames, uint32_t(rate));
    const StreamFormat output = MakeFormat(block.outCount, block.outMask, block.outFrames, uint32_t(rate));
    const float largestInput = buffers.Prepare(block, plan.blockMode);
    uint64_t allocations;
    {
      AllocationScope scope;
      BVDSPAPI_Process(host.Instance(), &buffers.Block(), &input, &output);
      allocations = scope.Count();
    }
    if (allocations != 0) faults.Add(block, std::to_string(allocations) + " heap allocations in the block");

    const BlockOutcome outcome = PredictBlock(plan, present, block);
    CheckBuffers(buffers, outcome.region, block, faults);
    if (!present) continue;

    // The last meter point through the post gain, the output gain and the solo boost.
    const auto toOutput = [&](float v) { return ((v * kPostGain) * kOutputGain) * (outcome.soloBoost ? 2.0f : 1.0f); };
    if (feeds) feeds->Check(buffers, block, !outcome.ran.empty(), toOutput, faults);
    const int32_t meteredChannels = std::min(block.outCount, int32_t(BVDSP_MAX_CHANNELS));
    for (size_t index = 0; index < plan.components.size(); ++index) {
      const MeterReply reply = host.ReadMeters(plan.components[index].id);
      const bool ran = std::find(outcome.ran.begin(), outcome.ran.end(), int32_t(index)) != outcome.ran.end();
      MeterState &state = meters[index];
      if (ran) state.count = uint32_t(meteredChannels);
      const uint32_t count = state.count;
      const uint32_t bytes = int32_t(count) > 0 ? 4 + 4 * count : 4;
      const std::string meter = "meters of slot " + std::to_string(plan.components[index].id);
      if (reply.count != count || reply.bytesWritten != bytes) {
        faults.Add(block, meter + ": count " + std::to_string(int32_t(reply.count)) + " in " +
                              std::to_string(reply.bytesWritten) + " bytes, expected " +
                              std::to_string(int32_t(count)) + " in " + std::to_string(bytes));
        continue;
      }
      const bool atOutput = ran && outcome.lastMeterReachesOutput && int32_t(index) == outcome.ran.back();
      for (size_t c = 0; c < reply.peaks.size(); ++c) {
        const float peak = reply.peaks[c];
        const float start = state.start[c];
        state.start[c] = 0.0f;  // the read zeroes the peak
        const std::string which = meter + " channel " + std::to_string(c) + ": " + Hex(peak);
        if (!std::isfinite(peak) || peak < 0.0f) {
          faults.Add(block, which + " is not a finite magnitude");
        } else if (!ran) {
          if (peak != start) faults.Add(block, which + " changed although the component did not run");
        } else if (atOutput) {
          // The output is the meter point through the post gain, the output gain and the
          // solo boost, each a rounded product: rounding is monotonic, so the output's
          // largest |sample| is the meter's maximum through the same products.
          const float *samples = buffers.Samples(int32_t(c));
          float largest = 0.0f;
          for (int32_t i = 0; i < block.outFrames; ++i) largest = std::max(largest, std::fabs(samples[i]));
          if (toOutput(peak) != std::max(toOutput(start), largest)) {
            faults.Add(block, which + ", the output's largest |sample| is " + Hex(largest) + ", the meter started at " +
                                  Hex(start));
          }
        } else if (peak > std::max(start, largestInput * kHiddenMeterAmplification)) {
          faults.Add(block, which + " above the bound for input peak " + Hex(largestInput));
        }
      }
    }
  }
  ReleasePlan(host, plan);
  RecordProperty("cases", cases);
  std::printf("[ matrix   ] %d blocks at %d Hz, %s\n", cases, int(rate), plan.name);
}

std::vector<MatrixParam> MatrixParams() {
  std::vector<MatrixParam> params;
  for (const int32_t rate : kSampleRates) {
    for (const EnginePlan &plan : EnginePlans()) params.push_back({rate, &plan});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostConformance, ::testing::ValuesIn(MatrixParams()),
                         [](const ::testing::TestParamInfo<MatrixParam> &info) {
                           return std::string(info.param.plan->name) + "_" +
                                  std::to_string(info.param.sampleRate) + "Hz";
                         });

}  // namespace
}  // namespace bvdsp::test
