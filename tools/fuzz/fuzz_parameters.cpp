// Parameters and data: BVDSPAPI_SetParameter and BVDSPAPI_ReadWriteData with arbitrary
// component ids, parameter and data ids and payloads, on channel mappers, a surround
// virtualizer, empty slots and the instance itself, including analysis requests with
// any FFT size and band selector. Now and then a short block runs, so that what the
// parameters designed (filters, delay lengths, the test tone, analyser feeds) is used.
//
// State between inputs. Creating a virtualizer designs all its FIR filters (milliseconds
// under the sanitizers), so the engines are kept from one input to the next. Each
// input must still start from the same state, or a crash found after many inputs
// would not replay from its input alone. So the components live in two rigs, and a
// rig that an input may have changed (a parameter that consumed bytes, a data call on
// an occupied slot, a block) is rebuilt from scratch before the input returns:
//   - the mapper rig: channel mappers in slots 0 (44100 Hz), 3 (2 Hz: the smallest
//     analyser ring) and 99 (8000 Hz, the last slot); every other slot empty;
//   - the virtualizer rig: a surround virtualizer in slot 1 (48000 Hz), slot 0 empty
//     (so the effects-off high-pass falls back to its default rate).
// An input that only reads, or whose calls all answer 0, leaves its rig as it was, and
// the cost of a rebuild falls only on inputs that changed something. Each input picks
// one rig with its first byte. Before its rig is rebuilt, an input that changed it sets
// finite values again and checks that the output recovers (fuzz_recovery.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_recovery.h"

namespace {

using fuzz::FuzzInput;

struct Rig {
  DspInstance *instance = nullptr;
  bool dirty = true;
  void (*populate)(DspInstance *) = nullptr;

  // Rebuilds the rig when it may have changed. Called at the end of each input that used
  // it: the input then frees as much as it allocated, so leak detection checks it only
  // when the engine really kept something.
  DspInstance *Refresh() {
    if (dirty) {
      if (instance) {
        for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) BVDSPAPI_DisposeComponent(instance, 0, id);
        BVDSPAPI_Free(instance);
      }
      instance = BVDSPAPI_Initialize(0, "fuzz", nullptr, 0, 0, 0);
      if (instance) populate(instance);
      dirty = false;
    }
    return instance;
  }
};

void PopulateMappers(DspInstance *instance) {
  BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, 44100, 44100);
  BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 3, 2, 2);
  BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 99, 8000, 8000);
}

void PopulateVirtualizer(DspInstance *instance) {
  BVDSPAPI_CreateComponent(instance, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 1, 48000, 48000);
}

Rig gMappers{nullptr, true, PopulateMappers};
Rig gVirtualizer{nullptr, true, PopulateVirtualizer};

struct BlockShape {
  uint32_t inputMask;
  int32_t inputCount;
  uint32_t outputMask;
  int32_t outputCount;
};

constexpr BlockShape kShapes[] = {
    {0x63F, 8, 0x3, 2}, {0x3F, 6, 0x3, 2}, {0x60F, 6, 0x3, 2}, {0x3, 2, 0x3, 2},
    {0x3, 2, 0x63F, 8}, {0x4, 1, 0x3, 2},  {0x63F, 8, 0x63F, 8},
};

// A short block through the rig, so that the settings made so far take effect.
void RunBlock(DspInstance *instance, FuzzInput &in) {
  const BlockShape &shape = kShapes[in.U8() % std::size(kShapes)];
  constexpr int32_t kFrames = 64;
  StreamFormat input{shape.inputCount, shape.inputMask, kFrames, 48000, {}, {}};
  StreamFormat output{shape.outputCount, shape.outputMask, kFrames, 48000, {}, {}};
  fuzz::BlockBuffers buffers(kFrames);
  buffers.Fill(in);
  const AudioBlock block = buffers.Block(in.U8() % 2);
  BVDSPAPI_Process(instance, &block, &input, &output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  fuzz::AnalysisBudget budget;
  // One rig per input: an input that explores the mappers, empty slots and instance rows
  // does not pay for rebuilding the virtualizer.
  Rig &rig = in.Bit() ? gVirtualizer : gMappers;
  DspInstance *instance = rig.Refresh();
  if (!instance) return 0;
  for (int step = 0; step < 32 && !in.Empty(); ++step) {
    switch (in.U8() % 6) {
      case 0: {
        const int32_t id = fuzz::ComponentId(in), parameter = fuzz::ParameterId(in);
        const uint32_t reserved = in.U8() == 0 ? in.U32() : 0;
        const std::vector<uint8_t> payload = fuzz::ParameterPayload(in);
        if (BVDSPAPI_SetParameter(instance, id, parameter, reserved, payload.data(), uint32_t(payload.size())) != 0) {
          rig.dirty = true;
        }
        break;
      }
      case 1: {
        const int32_t id = fuzz::ComponentId(in), dataId = fuzz::DataId(in);
        const std::vector<uint8_t> request = in.Payload(24);
        if (!budget.Allow(dataId, request)) break;
        fuzz::ReplyRoom reply(dataId);
        BVDSPAPI_ReadWriteData(instance, id, dataId, request.data(), uint32_t(request.size()), reply.Address());
        if (dataId != 3) rig.dirty = true;
        break;
      }
      case 2: {
        const int32_t id = fuzz::ComponentId(in);
        const std::vector<uint8_t> request = fuzz::AnalysisRequest(in);
        if (!budget.Allow(2, request)) break;
        fuzz::ReplyRoom reply(2);
        BVDSPAPI_ReadWriteData(instance, id, 2, request.data(), uint32_t(request.size()), reply.Address());
        rig.dirty = true;
        break;
      }
      case 3: {  // an analyser on or off, or the channel the output analyser watches
        const int32_t id = fuzz::ComponentId(in);
        const uint8_t request[2] = {uint8_t(in.U8() % 3), in.U8()};
        const int32_t dataId = in.Bit() ? 0 : 1;
        fuzz::ReplyRoom reply(dataId);
        BVDSPAPI_ReadWriteData(instance, id, dataId, request, 2, reply.Address());
        rig.dirty = true;
        break;
      }
      case 4: {  // the peak meters
        fuzz::ReplyRoom reply(-6);
        BVDSPAPI_ReadWriteData(instance, fuzz::ComponentId(in), -6, nullptr, 0, reply.Address());
        rig.dirty = true;
        break;
      }
      case 5:
        RunBlock(instance, in);
        rig.dirty = true;
        break;
    }
  }
  // Whatever the input set: with finite values again (the groups redesigned) the output
  // is finite within a few blocks.
  if (rig.dirty) {
    fuzz::RestoreFiniteSettings(instance, true, in.Bit());
    const BlockShape &shape = kShapes[in.U8() % std::size(kShapes)];
    fuzz::CheckRecovers(instance, StreamFormat{shape.inputCount, shape.inputMask, 512, 48000, {}, {}},
                        StreamFormat{shape.outputCount, shape.outputMask, 512, 48000, {}, {}});
  }
  rig.Refresh();
  return 0;
}
