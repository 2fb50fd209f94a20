#include "stress/engine_workout.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "bvdsp.h"
#include "engine/instance.h"
#include "support/host_payload.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp::workout {

namespace {

using Clock = std::chrono::steady_clock;
using test::MakeFormat;
using test::PayloadBuilder;

// The slots the workout uses: a dense low range, one in the middle and the top two, so
// that the scan bounds move over a wide range. Virtualizers go only into a few of them
// (at most kMaxVirtualizers at once), because each one costs a 13-filter design to make
// and the most time per block.
constexpr int32_t kSlotPool[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 47, 98, 99};
constexpr int32_t kVirtualizerSlots[] = {1, 5, 10, 98};
constexpr int32_t kMaxVirtualizers = 3;
// Ids no export may act on.
constexpr int32_t kBadIds[] = {-1, -2, 100, 1000, INT32_MIN, INT32_MAX};

// Long host buffers: blocks of up to kLongestBlock frames, then a guard region that no
// block may write.
constexpr int32_t kLongestBlock = 2048;
constexpr int32_t kBufferFrames = kLongestBlock + 64;
constexpr float kGuardValue = 1234.5f;
// Inputs stay below 0.25 in magnitude and every gain the workout sets is small, so a
// larger meter or sample means garbage, not a loud mix.
constexpr float kPeakLimit = 1.0e9f;
constexpr size_t kViolationsKept = 20;

using Random = std::mt19937;

uint32_t Below(Random &random, uint32_t n) { return uint32_t(random() % n); }
bool Chance(Random &random, double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; }
float Uniform(Random &random, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
template <class T, size_t N>
T Pick(Random &random, const T (&values)[N]) {
  return values[Below(random, uint32_t(N))];
}

struct Layout {
  int32_t count;
  uint32_t mask;
};
// Input layouts of the audio thread; the renderable ones (5.1 with back speakers, 7.1)
// come more than once. Counts above 8 and below 1 are legal and taken as 8 and none.
constexpr Layout kInputLayouts[] = {{8, 0x63F}, {8, 0x63F}, {6, 0x3F}, {6, 0x3F}, {6, 0x60F}, {2, 0x3},
                                    {1, 0x4},   {3, 0x7},   {0, 0x0},  {10, 0x63F}, {-1, 0x3}, {8, 0x1FF}};
constexpr Layout kOutputLayouts[] = {{2, 0x3},  {2, 0x3}, {2, 0x3}, {2, 0x0}, {1, 0x4},
                                     {6, 0x3F}, {8, 0x63F}, {0, 0x0}, {12, 0x63F}, {-2, 0x3}};
constexpr int32_t kBlockFrames[] = {512, 480, 256, 128, 64, 1};
constexpr int32_t kLongFrames[] = {513, 1000, 1536, kLongestBlock};
constexpr uint32_t kRates[] = {48000, 44100, 96000};

// The peak-meter reply of data id -6: nothing for an empty slot, else a count and that
// many finite, non-negative peaks (4 bytes alone while the count is 0 or below).
bool MeterReplySound(uint32_t written, const uint8_t *reply, bool occupied, std::string *why) {
  std::ostringstream text;
  if (!occupied) {
    if (written == 0) return true;
    text << "an empty slot answered " << written << " meter bytes";
    *why = text.str();
    return false;
  }
  int32_t count = 0;
  if (written >= 4) std::memcpy(&count, reply, 4);
  const uint32_t expected = count <= 0 ? 4u : 4u + 4u * uint32_t(count);
  if (written < 4 || count > BVDSP_MAX_CHANNELS || written != expected) {
    text << "meter reply of " << written << " bytes with count " << count;
    *why = text.str();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    float peak;
    std::memcpy(&peak, reply + 4 + 4 * i, 4);
    if (!(std::isfinite(peak) && peak >= 0.0f && peak <= kPeakLimit)) {
      text << "meter " << i << " reads " << peak;
      *why = text.str();
      return false;
    }
  }
  return true;
}

struct SlotModel {
  bool occupied = false;
  int32_t type = 0;
  int32_t sampleRate = 0;
};

// What the control calls did, as the host sees it; guarded by the control lock.
struct Model {
  SlotModel slots[BVDSP_MAX_COMPONENTS];
  int32_t dspMaxId = -1;
  int32_t rtMaxId = 0;
  int32_t solo = -1;  // slot of the solo component, -1 for none
  bool ioFormatSet = false;
  StreamFormat ioInput{}, ioOutput{};
  int32_t virtualizers = 0;
  Clock::time_point nextVirtualizer{};
};

struct Shared {
  explicit Shared(const WorkoutOptions &o) : options(o) {}
  const WorkoutOptions &options;
  DspInstance *instance = nullptr;
  std::atomic<bool> stop{false};
  std::mutex controlLock;  // the host's serialisation of control calls
  Model model;
  WorkoutResult counts;  // control-side counts, under controlLock
  std::mutex violationLock;
  uint64_t violationCount = 0;
  std::vector<std::string> violations;

  void Violation(const std::string &what) {
    std::lock_guard<std::mutex> hold(violationLock);
    ++violationCount;
    if (violations.size() < kViolationsKept) violations.push_back(what);
  }
};

bool ValidId(int32_t id) { return id >= 0 && id < BVDSP_MAX_COMPONENTS; }

// ---------------------------------------------------------------------------------------
// The audio thread: one block after another, each with its own formats, frame counts and
// mode, in long buffers whose guard region must stay untouched.

class AudioThread {
 public:
  AudioThread(Shared &shared, uint32_t seed) : shared_(shared), random_(seed), storage_(BVDSP_MAX_CHANNELS) {
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      storage_[size_t(k)].assign(size_t(kBufferFrames), 0.0f);
      channels_[k] = storage_[size_t(k)].data();
    }
  }

  void Run() {
    while (!shared_.stop.load(std::memory_order_relaxed)) {
      OneBlock();
      std::this_thread::yield();  // a real audio thread leaves gaps between blocks
    }
  }

  uint64_t blocks = 0;
  double worstBlockSeconds = 0.0;

 private:
  // A small, exactly repeatable input, different per channel and per block.
  float Source(int32_t k, int32_t i) const {
    return float(int32_t((uint32_t(k) * 7919u + uint32_t(i) * 31u + uint32_t(blocks) * 13u) % 255u) - 127) / 512.0f;
  }

  void ChooseFrames(int32_t *inFrames, int32_t *outFrames) {
    const uint32_t roll = Below(random_, 100);
    if (roll < 55) {
      *inFrames = *outFrames = Pick(random_, kBlockFrames);
    } else if (roll < 65) {
      *inFrames = *outFrames = 0;
    } else if (roll < 70) {
      *inFrames = *outFrames = -int32_t(1 + Below(random_, 600));
    } else if (roll < 85) {
      *inFrames = *outFrames = Pick(random_, kLongFrames);
    } else {
      // Input and output differ: the longer one sets how far the buffers count.
      const int32_t all[] = {0, 1, 64, 256, 512, 700, kLongestBlock};
      *inFrames = Pick(random_, all);
      *outFrames = Pick(random_, all);
    }
  }

  void OneBlock() {
    const Layout in = Pick(random_, kInputLayouts);
    const Layout out = Pick(random_, kOutputLayouts);
    int32_t inFrames = 0, outFrames = 0;
    ChooseFrames(&inFrames, &outFrames);
    const uint32_t rate = Chance(random_, 0.9) ? 48000u : Pick(random_, kRates);
    const StreamFormat input = MakeFormat(in.count, in.mask, inFrames, rate);
    const StreamFormat output = MakeFormat(out.count, out.mask, outFrames, rate);
    const int32_t span = std::max({inFrames, outFrames, 0});
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      float *samples = channels_[k];
      for (int32_t i = 0; i < span; ++i) samples[i] = Source(k, i);
      std::fill(samples + span, samples + kBufferFrames, kGuardValue);
    }
    const uint32_t modeRoll = Below(random_, 20);
    const uint64_t hostValue = 0xC0FFEE00ull + blocks;
    AudioBlock block{channels_, hostValue, modeRoll < 16 ? 0u : (modeRoll < 19 ? 1u : 0x80000000u), 0};

    const Clock::time_point start = Clock::now();
    BVDSPAPI_Process(shared_.instance, &block, &input, &output);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    worstBlockSeconds = std::max(worstBlockSeconds, seconds);

    Check(block, span, hostValue);
    ++blocks;
  }

  void Check(const AudioBlock &block, int32_t span, uint64_t hostValue) {
    if (block.Channels != channels_ || block.HostValue != hostValue) {
      shared_.Violation("the block record was changed");
    }
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      const float *samples = channels_[k];
      for (int32_t i = span; i < kBufferFrames; ++i) {
        if (samples[i] != kGuardValue) {
          std::ostringstream text;
          text << "block " << blocks << " wrote buffer " << k << " at frame " << i << " past its " << span
               << " frames";
          shared_.Violation(text.str());
          return;
        }
      }
      for (int32_t i = 0; i < span; ++i) {
        const bool bad = shared_.options.hardware ? samples[i] != Source(k, i)
                                                  : !(std::isfinite(samples[i]) && std::fabs(samples[i]) <= kPeakLimit);
        if (bad) {
          std::ostringstream text;
          text << "block " << blocks << " left " << samples[i] << " in buffer " << k << " at frame " << i
               << (shared_.options.hardware ? " (a hardware instance must not touch the block)" : "");
          shared_.Violation(text.str());
          return;
        }
      }
    }
  }

  Shared &shared_;
  Random random_;
  std::vector<std::vector<float>> storage_;
  float *channels_[BVDSP_MAX_CHANNELS];
};

// ---------------------------------------------------------------------------------------
// A control thread: one control call (or a short sequence of them) per turn, under the
// control lock, with the model updated in the same turn.

class ControlThread {
 public:
  ControlThread(Shared &shared, uint32_t seed) : shared_(shared), model_(shared.model), random_(seed) {}

  void Run() {
    // A virtualizer from the start, however slowly the turns come.
    int32_t action = kCreateVirtualizer;
    while (!shared_.stop.load(std::memory_order_relaxed)) {
      {
        std::lock_guard<std::mutex> hold(shared_.controlLock);
        Turn(action);
      }
      action = PickAction();
      std::this_thread::yield();
    }
  }

 private:
  DspInstance *Instance() const { return shared_.instance; }
  void Called(uint64_t calls = 1) { shared_.counts.controlCalls += calls; }

  int32_t AnySlot() { return Chance(random_, 0.05) ? Pick(random_, kBadIds) : Pick(random_, kSlotPool); }
  // An occupied slot of the pool most of the time, when there is one.
  int32_t SomeComponent() {
    if (Chance(random_, 0.85)) {
      int32_t candidates[std::size(kSlotPool)];
      int32_t n = 0;
      for (const int32_t id : kSlotPool) {
        if (model_.slots[id].occupied) candidates[n++] = id;
      }
      if (n > 0) return candidates[Below(random_, uint32_t(n))];
    }
    return AnySlot();
  }
  int32_t SomeVirtualizer() {
    if (Chance(random_, 0.85)) {
      for (int32_t tries = 0; tries < 4; ++tries) {
        const int32_t id = Pick(random_, kVirtualizerSlots);
        if (model_.slots[id].occupied && model_.slots[id].type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER) return id;
      }
    }
    return SomeComponent();
  }
  bool IsVirtualizer(int32_t id) const {
    return ValidId(id) && model_.slots[id].occupied && model_.slots[id].type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER;
  }

  static constexpr int32_t kCreateVirtualizer = 1;  // the index of its weight

  int32_t PickAction() {
    // Weights of the actions; creation and disposal are the most frequent, so that slots
    // come and go all the time.
    static constexpr uint32_t kWeights[] = {
        12,  // create a channel mapper
        1,   // create a virtualizer (time-limited)
        10,  // dispose
        1,   // dispose (and maybe recreate) the solo component
        1,   // refused creations and disposals
        5,   // solo selection
        10,  // instance parameters
        8,   // header parameters
        10,  // virtualizer parameters
        4,   // analyser switch and watched channel
        5,   // analysis
        6,   // peak meters
        3,   // other data ids
        3,   // format calls
        2,   // input gain
        2,   // clear
        2,   // idle
    };
    uint32_t total = 0;
    for (const uint32_t w : kWeights) total += w;
    uint32_t roll = Below(random_, total);
    int32_t action = 0;
    while (roll >= kWeights[action]) roll -= kWeights[action++];
    return action;
  }

  // Never inlined and never left by a tail call: Helgrind's suppressions
  // (bench/helgrind.supp) recognise a control call by this frame, because the exports
  // tail-call into the handlers.
  [[gnu::noinline]] void Turn(int32_t action) {
    switch (action) {
      case 0: CreateMapper(); break;
      case 1: CreateVirtualizer(); break;
      case 2: {
        // Virtualizers are made at a few per second: they go more seldom, so that the
        // analyses and redesigns have one to work on.
        const int32_t id = SomeComponent();
        if (!IsVirtualizer(id) || Chance(random_, 0.3)) Dispose(id);
        break;
      }
      case 3: DisposeSolo(); break;
      case 4: RefusedSlotCalls(); break;
      case 5: Solo(SomeComponent(), Chance(random_, 0.6)); break;
      case 6: InstanceParameter(); break;
      case 7: HeaderParameter(); break;
      case 8: VirtualizerParameter(); break;
      case 9: AnalyserSwitch(); break;
      case 10: Analysis(); break;
      case 11: Meters(Chance(random_, 0.5) ? SomeComponent() : AnySlot()); break;
      case 12: OtherData(); break;
      case 13: FormatCalls(); break;
      case 14: InputGain(); break;
      case 15: Clear(); break;
      default: Idle(); break;
    }
    // Keeps this frame on the stack: without code after it the last call becomes a jump.
    asm volatile("" ::: "memory");
  }

  // --- slots ----------------------------------------------------------------------------

  void Create(int32_t type, int32_t id, int32_t rate) {
    BVDSPAPI_CreateComponent(Instance(), type, id, rate, rate);
    Called();
    // The engine refuses an occupied slot (the host never asks for one) and a rate below
    // the two samples a one-second analyser ring needs.
    const bool made = ValidId(id) && (type == 0 || type == 1) && !model_.slots[id].occupied && rate >= 2;
    if (!made) return;
    model_.slots[id] = SlotModel{true, type, rate};
    model_.dspMaxId = std::max(model_.dspMaxId, id);
    model_.rtMaxId = std::max(model_.rtMaxId, id);
    ++shared_.counts.creations;
    if (type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER) {
      ++model_.virtualizers;
      ++shared_.counts.virtualizerCreations;
    }
  }

  void CreateMapper() {
    int32_t id = Pick(random_, kSlotPool);
    if (Chance(random_, 0.9)) {
      for (int32_t tries = 0; tries < 8 && model_.slots[id].occupied; ++tries) id = Pick(random_, kSlotPool);
    }
    // The rate sizes the two analyser rings (one second each), which a channel mapper
    // never feeds: mostly small rates keep creations cheap under a sanitizer.
    static constexpr int32_t kMapperRates[] = {48000, 8000, 8000, 8000, 2000, 2000, 2};
    Create(BVDSP_COMPONENT_CHANNEL_MAPPER, id, Pick(random_, kMapperRates));
  }

  void CreateVirtualizer() {
    if (!shared_.options.virtualizers || model_.virtualizers >= kMaxVirtualizers) return;
    if (Clock::now() < model_.nextVirtualizer) return;
    const int32_t id = Pick(random_, kVirtualizerSlots);
    if (model_.slots[id].occupied) return;
    Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, id, Chance(random_, 0.8) ? 48000 : 44100);
    // Each creation designs 13 filters: a few per second keep the control thread from
    // doing nothing else.
    model_.nextVirtualizer = Clock::now() + std::chrono::milliseconds(60);
  }

  void Dispose(int32_t id) {
    const bool occupied = ValidId(id) && model_.slots[id].occupied;
    int32_t typeArgument = occupied ? model_.slots[id].type : 0;
    const uint32_t roll = Below(random_, 20);
    if (roll == 0) typeArgument = -1 - int32_t(Below(random_, 3));  // refused
    else if (roll < 4) typeArgument = int32_t(Below(random_, 3));   // only traced when it differs
    BVDSPAPI_DisposeComponent(Instance(), typeArgument, id);
    Called();
    if (!occupied || typeArgument < 0) return;
    if (model_.slots[id].type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER) --model_.virtualizers;
    model_.slots[id] = SlotModel{};
    if (model_.solo == id) model_.solo = -1;
    if (id >= model_.dspMaxId) model_.dspMaxId = id - 1;
    if (id == model_.rtMaxId) model_.rtMaxId = id - 1;
    ++shared_.counts.disposals;
  }

  // The solo component goes away while it is solo; often a new one takes its slot and
  // is made solo again.
  void DisposeSolo() {
    const int32_t id = model_.solo;
    if (id < 0) return;
    const SlotModel old = model_.slots[id];
    Dispose(id);
    if (model_.slots[id].occupied || !Chance(random_, 0.5)) return;
    if (old.type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER && !shared_.options.virtualizers) return;
    Create(old.type, id, old.sampleRate);
    Solo(id, true);
  }

  void RefusedSlotCalls() {
    switch (Below(random_, 5)) {
      case 0: Create(int32_t(Below(random_, 2)), Pick(random_, kBadIds), 48000); break;
      case 1: Create(Chance(random_, 0.5) ? 2 : -1, Pick(random_, kSlotPool), 48000); break;
      case 2: Create(BVDSP_COMPONENT_CHANNEL_MAPPER, Pick(random_, kSlotPool), Chance(random_, 0.5) ? 1 : 0); break;
      case 3: {
        BVDSPAPI_DisposeComponent(Instance(), int32_t(Below(random_, 2)), Pick(random_, kBadIds));
        Called();
        break;
      }
      default: {
        // A negative type argument refuses the disposal of a component that exists.
        BVDSPAPI_DisposeComponent(Instance(), -1, SomeComponent());
        Called();
        break;
      }
    }
  }

  void Solo(int32_t id, bool select) {
    const uint8_t payload = select ? uint8_t(1 + Below(random_, 255)) : 0;
    const uint32_t consumed = BVDSPAPI_SetParameter(Instance(), id, -10, 0, &payload, 1);
    Called();
    if (consumed != 1) Violation("solo selection consumed", consumed);
    if (!ValidId(id)) return;
    const bool occupied = model_.slots[id].occupied;
    if (select) {
      model_.solo = occupied ? id : -1;
    } else if (occupied && model_.solo == id) {
      model_.solo = -1;
    }
  }

  // --- parameters -----------------------------------------------------------------------

  // Instance gains may boost a little; component gains never do, so a chain of fifteen
  // components stays far below kPeakLimit.
  float Gain() {
    static constexpr float kGains[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.5f};
    return Pick(random_, kGains);
  }
  float ComponentGain() {
    static constexpr float kGains[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    return Pick(random_, kGains);
  }
  // Mostly off: a switch that mutes or bypasses would otherwise keep the chain idle.
  uint32_t RareFlag(double p) { return Chance(random_, p) ? 1u + Below(random_, 255) : 0u; }

  void Set(int32_t id, int32_t parameter, PayloadBuilder payload) {
    if (Chance(random_, 0.05)) payload.Cut(1 + Below(random_, 3));  // short: consumes nothing
    const uint32_t consumed = BVDSPAPI_SetParameter(Instance(), id, parameter, random_(), payload.Data(), payload.Size());
    Called();
    if (consumed > payload.Size()) Violation("parameter consumed more than its payload", consumed);
  }

  void InstanceParameter() {
    const int32_t id = AnySlot();
    PayloadBuilder p;
    const int32_t parameter = -1 - int32_t(Below(random_, 32));  // -1 .. -32, below -30 means nothing
    switch (parameter) {
      case -30: case -29: case -19: p.U8(RareFlag(0.15)); break;
      case -24: p.F32(Uniform(random_, -20.0f, 6.0f)); break;
      case -23: {
        static constexpr float kCutoffs[] = {20.0f, 80.0f, 120.0f, 1000.0f, 5000.0f, 30000.0f};
        static constexpr float kQs[] = {0.5f, 0.7071f, 2.0f};
        p.U8(RareFlag(0.6)).F32(Pick(random_, kCutoffs)).F32(Pick(random_, kQs));
        break;
      }
      case -22: case -5: case -4: case -21: case -20: p.F32(Gain()); break;
      case -18: p.U8(RareFlag(0.08)); break;
      case -12: case -11: p.F32(ComponentGain()); break;
      case -10: Solo(SomeComponent(), Chance(random_, 0.6)); return;
      case -9: case -8: case -7: case -6: HeaderParameter(); return;
      case -3: p.U8(RareFlag(0.6)); break;
      case -2: p.U8(RareFlag(0.75)); break;
      case -1: p.U8(RareFlag(0.08)); break;
      default: p.U8(random_()).F32(Gain()); break;  // ids without an effect
    }
    Set(id, parameter, p);
  }

  void HeaderParameter() {
    const int32_t id = SomeComponent();
    PayloadBuilder p;
    int32_t parameter = 0;
    switch (Below(random_, 7)) {
      case 0: parameter = -12, p.F32(ComponentGain()); break;
      case 1: parameter = -11, p.F32(Chance(random_, 0.8) ? 1.0f : ComponentGain()); break;
      case 2: parameter = -9, p.U8(RareFlag(0.2)); break;
      case 3: parameter = -8, p.U8(RareFlag(0.7)); break;
      case 4: parameter = -7, p.U8(RareFlag(0.5)); break;
      case 5: parameter = -6, p.U8(RareFlag(0.85)); break;
      default: Solo(id, Chance(random_, 0.6)); return;
    }
    Set(id, parameter, p);
  }

  // The parameters that redesign the FIR filters (6, 8, 12, 14), the equaliser (3, 4),
  // the LFE filter (10), the tone (16), the switch (2), the ids without effect, and ids
  // the virtualizer does not know.
  void VirtualizerParameter() {
    const int32_t id = SomeVirtualizer();
    const auto unit = [this] { return Uniform(random_, 0.0f, 1.0f); };
    PayloadBuilder p;
    int32_t parameter = 0;
    switch (Below(random_, 12)) {
      case 0: parameter = 2, p.U8(RareFlag(0.8)); break;
      case 1: parameter = 3, p.U8(RareFlag(0.4)); break;
      case 2:
        parameter = 4;
        p.F32(Chance(random_, 0.9) ? Uniform(random_, 200.0f, 8200.0f) : 30000.0f)
            .F32(Uniform(random_, 0.5f, 1.5f))
            .F32(Uniform(random_, -6.0f, 6.0f));
        break;
      case 3: case 4: case 5: {
        static constexpr int32_t kPairs[] = {6, 12, 14};
        parameter = Pick(random_, kPairs);
        static constexpr float kDelays[] = {0.0f, 0.1f, 0.3f, 0.8f, -1.0f, 100.0f};
        p.F32(unit()).F32(unit()).F32(Pick(random_, kDelays));
        if (Chance(random_, 0.6)) p.F32(unit()).F32(unit()).U8(RareFlag(0.85)).U8(RareFlag(0.3));
        break;
      }
      case 6:
        parameter = 8;
        p.F32(unit()).F32(unit());
        if (Chance(random_, 0.6)) p.F32(unit()).U8(RareFlag(0.85)).U8(RareFlag(0.3));
        break;
      case 7:
        parameter = 10;
        p.F32(unit()).F32(Uniform(random_, 60.0f, 260.0f)).F32(0.7071f).U8(RareFlag(0.8)).U8(random_());
        break;
      case 8: {
        parameter = 16;
        static constexpr int32_t kChannels[] = {-1, -1, -1, 8, 9, 0x7FFF, 0, 1, 2, 3, 4, 5, 6, 7};
        p.U16(uint32_t(Pick(random_, kChannels)));
        if (Chance(random_, 0.7)) p.F32(unit());
        if (p.Size() == 6 && Chance(random_, 0.7)) p.F32(Uniform(random_, 100.0f, 2100.0f)).F32(unit());
        break;
      }
      case 9: {
        static constexpr int32_t kWithoutEffect[] = {0, 1, 5, 7, 9, 11, 13, 15};
        parameter = Pick(random_, kWithoutEffect);
        for (uint32_t n = Below(random_, 11); n > 0; --n) p.F32(unit());
        break;
      }
      case 10: parameter = Chance(random_, 0.5) ? 17 : int32_t(random_() >> 1), p.U8(1).F32(1.0f); break;
      default: parameter = 6, p.Cut(0); break;  // size 0: nothing
    }
    Set(id, parameter, p);
  }

  // --- data -----------------------------------------------------------------------------

  uint32_t Data(int32_t id, int32_t dataId, const PayloadBuilder &input, uint8_t *output) {
    const uint32_t written = BVDSPAPI_ReadWriteData(Instance(), id, dataId, input.Data(), input.Size(), output);
    Called();
    return written;
  }

  void AnalyserSwitch() {
    const int32_t id = SomeVirtualizer();
    uint8_t reply[16] = {};
    uint32_t written = 0;
    if (Chance(random_, 0.75)) {
      PayloadBuilder p;
      p.U8(Chance(random_, 0.95) ? Below(random_, 2) : 2).U8(RareFlag(0.7));
      if (Chance(random_, 0.05)) p.Cut(1);
      written = Data(id, 0, p, reply);
    } else {
      written = Data(id, 1, PayloadBuilder().U8(Below(random_, 10)), reply);
    }
    if (written != 0) Violation("an analyser switch answered bytes", written);
  }

  void Analysis() {
    const int32_t id = SomeVirtualizer();
    const uint32_t analyser = Chance(random_, 0.95) ? Below(random_, 2) : 2;
    static constexpr uint32_t kSizes[] = {256, 1024, 1024, 4096, 4096, 8, 2, 16384, 65536, 0, 3, 1000, 1u << 30};
    static constexpr int32_t kSelectors[] = {1, 3, 6, 12, 24, 48, -24, 7, 0, -3};
    const uint32_t size = Pick(random_, kSizes);
    const int32_t selector = Pick(random_, kSelectors);
    PayloadBuilder p;
    p.U8(analyser).U8(random_()).U8(RareFlag(0.5)).U32(size).U32(uint32_t(selector));
    const bool shortRequest = Chance(random_, 0.05);
    if (shortRequest) p.Cut(1 + Below(random_, 10));
    uint8_t reply[16];
    std::memset(reply, 0xEE, sizeof(reply));
    const uint32_t written = Data(id, 2, p, reply);

    const bool usableSize = size >= 2 && size <= (1u << 29) && std::has_single_bit(size);
    const bool answers = IsVirtualizer(id) && analyser <= 1 && !shortRequest && usableSize;
    if (written != (answers ? 9u : 0u)) {
      Violation("analysis request answered", written);
      return;
    }
    if (!answers) return;
    ++shared_.counts.analyses;
    const ComponentHeader *header = Instance()->ComponentSlots[id];
    const float *levels = header->Analysers[analyser].BandLevels;
    uint64_t address = 0;
    std::memcpy(&address, reply, 8);
    if (address != uint64_t(reinterpret_cast<uintptr_t>(levels)) || reply[8] != 0) {
      Violation("analysis reply does not point at the analyser's band levels", written);
      return;
    }
    // The host reads the bands through the address, after the call.
    const int32_t bands = BandTableForSelector(selector)->Edges.Count - 1;
    for (int32_t b = 0; b < bands; ++b) {
      if (!(std::isfinite(levels[b]) && levels[b] >= 0.0f)) {
        std::ostringstream text;
        text << "band " << b << " of " << bands << " holds " << levels[b];
        shared_.Violation(text.str());
        return;
      }
    }
  }

  void Meters(int32_t id) {
    uint8_t reply[64] = {};
    const uint32_t written = Data(id, -6, PayloadBuilder(), reply);
    std::string why;
    if (!MeterReplySound(written, reply, ValidId(id) && model_.slots[id].occupied, &why)) {
      shared_.Violation("slot " + std::to_string(id) + ": " + why);
    }
  }

  // Data id 3 (the virtualizer's rate) and every id that answers nothing.
  void OtherData() {
    const int32_t id = SomeComponent();
    uint8_t reply[64] = {};
    if (Chance(random_, 0.4)) {
      const uint32_t written = Data(id, 3, PayloadBuilder(), reply);
      if (!IsVirtualizer(id)) {
        if (written != 0) Violation("sample rate of a slot without a virtualizer answered", written);
        return;
      }
      float rate;
      std::memcpy(&rate, reply, 4);
      // 0 until the component's first block, its own rate afterwards.
      if (written != 4 || (rate != 0.0f && rate != float(model_.slots[id].sampleRate))) {
        Violation("virtualizer sample rate reply", written);
      }
      return;
    }
    static constexpr int32_t kSilentIds[] = {4, 5, 17, 1000, -1, -2, -5, -7, -30, INT32_MIN};
    const int32_t dataId = Pick(random_, kSilentIds);
    PayloadBuilder p;
    for (uint32_t n = Below(random_, 12); n > 0; --n) p.U8(random_());
    const uint32_t written = Data(id, dataId, p, reply);
    if (written != 0) Violation("data id " + std::to_string(dataId) + " answered", written);
    // Ids 0 and above of a channel mapper answer nothing either.
    if (ValidId(id) && model_.slots[id].occupied && !IsVirtualizer(id)) {
      const uint32_t mapper = Data(id, int32_t(Below(random_, 4)), p, reply);
      if (mapper != 0) Violation("channel mapper data answered", mapper);
    }
  }

  // --- formats, gain, clear, idle --------------------------------------------------------

  StreamFormat AnyFormat() {
    static constexpr int32_t kCounts[] = {-1, 0, 1, 2, 6, 8, 8, 10, 12};
    static constexpr uint32_t kMasks[] = {0x3, 0x3F, 0x60F, 0x63F, 0x0, 0x4, 0x1FF, 0xFFFC0000u};
    return MakeFormat(Pick(random_, kCounts), Pick(random_, kMasks), Pick(random_, kBlockFrames), Pick(random_, kRates));
  }

  void FormatCalls() {
    StreamFormat input = AnyFormat(), output = AnyFormat();
    const StreamFormat inputBefore = input, outputBefore = output;
    const auto same = [](const StreamFormat &a, const StreamFormat &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    switch (Below(random_, 3)) {
      case 0: {
        const uint32_t result = BVDSPAPI_IsInputFormatSupported(Instance(), &input, &output);
        Called();
        const bool sound = same(output, outputBefore) && input.SampleRate == output.SampleRate &&
                           input.ChannelCount <= 8 &&
                           (result == 1 || (result == 0 && same(input, inputBefore)));
        if (!sound) Violation("input format query", result);
        break;
      }
      case 1: {
        const uint32_t result = BVDSPAPI_IsOutputFormatSupported(Instance(), &output, &input);
        Called();
        const bool sound = same(input, inputBefore) && input.SampleRate == output.SampleRate &&
                           (result == 2 || (result == 0 && same(output, outputBefore)));
        if (!sound) Violation("output format query", result);
        break;
      }
      default: {
        const uint32_t result = BVDSPAPI_SetIOFormat(Instance(), &input, &output);
        Called();
        if (result != 0) Violation("SetIOFormat", result);
        model_.ioFormatSet = true;
        model_.ioInput = input;
        model_.ioOutput = output;
        break;
      }
    }
  }

  void InputGain() {
    BVDSPAPI_SetInputGain(Instance(), Gain());
    Called();
  }

  void Clear() {
    const int32_t id = Chance(random_, 0.4) ? -1 : AnySlot();
    BVDSPAPI_Clear(Instance(), id);
    Called();
  }

  void Idle() {
    BVDSPAPI_OnIdle(Instance());
    Called();
  }

  void Violation(const std::string &what, uint32_t value) {
    shared_.Violation(what + " (" + std::to_string(value) + ")");
  }

  Shared &shared_;
  Model &model_;
  Random random_;
};

// ---------------------------------------------------------------------------------------
// Afterwards: the instance against the model.

void CheckVirtualizerFilters(Shared &shared, int32_t id, SurroundVirtualizer *state) {
  for (int32_t slot = 0; slot < kFirSlotCount; ++slot) {
    const FirSlot &fir = state->FirSlots[slot];
    const bool runs = slot < 5 || slot > 7;
    // Every filter the process runs holds 64 taps, two distinct histories and the shared
    // work buffer; slots 5-7 hold nothing.
    const bool sound = runs ? fir.FirSpec && fir.DelaySource && fir.DelayDestination &&
                                  fir.DelaySource != fir.DelayDestination &&
                                  fir.WorkBuffer == state->FirWorkBuffer &&
                                  state->FirTapCounts[slot] == uint32_t(kVirtualizerTaps)
                            : !fir.FirSpec && state->FirTapCounts[slot] == 0;
    if (!sound) {
      shared.Violation("slot " + std::to_string(id) + ": FIR slot " + std::to_string(slot) + " is inconsistent");
    }
  }
}

void CheckInstance(Shared &shared) {
  DspInstance *instance = shared.instance;
  const Model &model = shared.model;
  const auto fail = [&](const std::string &what) { shared.Violation(what); };

  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
    ComponentHeader *header = instance->ComponentSlots[id];
    const SlotModel &slot = model.slots[id];
    if ((header != nullptr) != slot.occupied) {
      fail("slot " + std::to_string(id) + (slot.occupied ? " is empty but was created" : " holds a component"));
      continue;
    }
    if (!header) continue;
    if (header->ComponentType != slot.type || header->SampleRate != slot.sampleRate) {
      fail("slot " + std::to_string(id) + " holds another component than was created");
    }
    if (id > instance->RtComponentMaxId || id > instance->DSPComponentMaxId) {
      fail("slot " + std::to_string(id) + " lies above a scan bound");
    }
    if (header->ComponentBusy | header->ComponentLockout | header->AnalyserBusy[0] | header->AnalyserBusy[1]) {
      fail("slot " + std::to_string(id) + " has a handshake byte raised");
    }
    for (const SpectrumAnalyser &analyser : header->Analysers) {
      const SampleRing &ring = analyser.Ring;
      if (ring.Capacity != slot.sampleRate || ring.WriteIndex->load() >= uint32_t(ring.Capacity) ||
          ring.ReadIndex->load() >= uint32_t(ring.Capacity)) {
        fail("slot " + std::to_string(id) + " has an analyser ring index out of range");
      }
    }
    if (header->ComponentType == BVDSP_COMPONENT_SURROUND_VIRTUALIZER) {
      CheckVirtualizerFilters(shared, id, AsVirtualizer(header));
    }
  }
  if (instance->DSPComponentMaxId != model.dspMaxId || instance->RtComponentMaxId != model.rtMaxId) {
    std::ostringstream text;
    text << "scan bounds " << instance->DSPComponentMaxId << "/" << instance->RtComponentMaxId << ", expected "
         << model.dspMaxId << "/" << model.rtMaxId;
    fail(text.str());
  }
  const uint8_t raised = instance->RecordBusy | instance->RecordLockout | instance->ProcessBusy |
                         instance->ProcessLockout | instance->MeterUpdateBusy | instance->MeterReadBusy |
                         instance->SoloChangeBusy;
  if (raised) fail("an instance handshake byte is raised");
  ComponentHeader *expectedSolo = model.solo >= 0 ? instance->ComponentSlots[model.solo] : nullptr;
  if (instance->SoloComponent != expectedSolo) fail("the solo component is not the one selected");
  if (instance->SoloComponent) {
    ComponentHeader **end = std::end(instance->ComponentSlots);
    if (std::find(std::begin(instance->ComponentSlots), end, instance->SoloComponent) == end) {
      fail("the solo component is in no slot");
    }
  }
  if (model.ioFormatSet && (std::memcmp(&instance->InputFormatCopy, &model.ioInput, sizeof(StreamFormat)) != 0 ||
                            std::memcmp(&instance->OutputFormatCopy, &model.ioOutput, sizeof(StreamFormat)) != 0)) {
    fail("the format copies are not the last SetIOFormat's");
  }
  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
    uint8_t reply[64] = {};
    const uint32_t written = BVDSPAPI_ReadWriteData(instance, id, -6, nullptr, 0, reply);
    std::string why;
    if (!MeterReplySound(written, reply, model.slots[id].occupied, &why)) fail("slot " + std::to_string(id) + ": " + why);
  }
}

}  // namespace

void WorkoutResult::Accumulate(const WorkoutResult &other) {
  blocks += other.blocks;
  records += other.records;
  controlCalls += other.controlCalls;
  creations += other.creations;
  virtualizerCreations += other.virtualizerCreations;
  disposals += other.disposals;
  analyses += other.analyses;
  worstBlockSeconds = std::max(worstBlockSeconds, other.worstBlockSeconds);
  violationCount += other.violationCount;
  for (const std::string &v : other.violations) {
    if (violations.size() < kViolationsKept) violations.push_back(v);
  }
}

WorkoutResult RunWorkout(const WorkoutOptions &options) {
  // What the library's load does; the analyses need the band tables.
  R80TablesStaticInit();
  BandTablesStaticInit();

  Shared shared(options);
  shared.instance = BVDSPAPI_Initialize(options.hardware ? 1u : 0u, "workout", "bvdsp-workout", 0, 0, 0);
  WorkoutResult result;
  if (!shared.instance) {
    result.violationCount = 1;
    result.violations.push_back("BVDSPAPI_Initialize failed");
    return result;
  }

  AudioThread audio(shared, options.seed ^ 0xA5A5A5A5u);
  std::vector<ControlThread> controls;
  for (int32_t t = 0; t < std::max(options.controlThreads, 1); ++t) {
    controls.emplace_back(shared, options.seed + 0x9E3779B9u * uint32_t(t));
  }
  std::atomic<uint64_t> records{0};

  std::vector<std::thread> threads;
  threads.emplace_back([&] { audio.Run(); });
  if (options.recordThread) {
    threads.emplace_back([&] {
      uint64_t n = 0;
      while (!shared.stop.load(std::memory_order_relaxed)) {
        BVDSPAPI_Record(shared.instance, n, ~n);
        ++n;
        std::this_thread::yield();
      }
      records.store(n);
    });
  }
  for (ControlThread &control : controls) threads.emplace_back([&control] { control.Run(); });

  std::this_thread::sleep_for(options.duration);
  shared.stop.store(true);
  for (std::thread &thread : threads) thread.join();

  if (audio.blocks == 0) shared.Violation("the audio thread processed no block");
  CheckInstance(shared);

  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
    if (shared.instance->ComponentSlots[id]) BVDSPAPI_DisposeComponent(shared.instance, 0, id);
  }
  BVDSPAPI_Free(shared.instance);

  result = shared.counts;
  result.blocks = audio.blocks;
  result.worstBlockSeconds = audio.worstBlockSeconds;
  result.records = records.load();
  result.violationCount = shared.violationCount;
  result.violations = shared.violations;
  return result;
}

std::string Describe(const WorkoutResult &result) {
  std::ostringstream text;
  text << result.blocks << " blocks, " << result.controlCalls << " control calls (" << result.creations
       << " creations, " << result.virtualizerCreations << " of them virtualizers, " << result.disposals
       << " disposals, " << result.analyses << " analyses), " << result.records << " record calls, worst block "
       << result.worstBlockSeconds * 1e3 << " ms, " << result.violationCount << " violations";
  for (const std::string &v : result.violations) text << "\n  " << v;
  if (result.violationCount > result.violations.size()) {
    text << "\n  ... and " << result.violationCount - result.violations.size() << " more";
  }
  return text.str();
}

}  // namespace bvdsp::workout
