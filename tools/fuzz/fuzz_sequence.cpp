// Call sequences: the input is a script of export calls on one engine instance -
// creation and disposal (of either type, in any slot, at any rate), parameters, data
// and analysis requests, blocks, clear requests, on-idle and record calls, the input
// gain, the format calls, and freeing the instance and making a new one - so that the
// order of calls, not only their arguments, is explored. Whatever a host calls in
// whatever order, the engine must neither crash, nor touch memory it does not own, nor
// leak what it allocated.
//
// Every input starts from a new instance and frees it at the end, so each input replays
// alone. The number of virtualizer creations per input is limited (each designs all
// its FIR filters) to keep the run fast. The script ends with the recovery check of
// fuzz_recovery.h: finite values again, then finite output within a few blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_recovery.h"

namespace {

using fuzz::FuzzInput;

constexpr int kMaxSteps = 64;
constexpr int kMaxVirtualizerCreations = 3;

// Creation rates: the usual ones, the smallest ring an analyser accepts and those it
// refuses, and rates so high that the analyser ring cannot be allocated.
int32_t CreationRate(FuzzInput &in) {
  static constexpr int32_t kRates[] = {48000, 44100, 8000, 2, 1, 0, -44100, 192000, INT32_MAX, 1 << 24};
  return in.PickOrAny(kRates);
}

int32_t ComponentType(FuzzInput &in) {
  static constexpr int32_t kTypes[] = {BVDSP_COMPONENT_CHANNEL_MAPPER, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 2, -1};
  return in.PickOrAny(kTypes);
}

// Never host type 3: that one asks the logging switch and may connect to the log pipe
// of whatever listens on this machine (another test's, for one).
int32_t HostType(FuzzInput &in) {
  static constexpr int32_t kTypes[] = {0, 1, 2, 4, -1, INT32_MIN};
  return kTypes[in.U8() % std::size(kTypes)];
}

void FreeEngine(DspInstance *engine) {
  if (!engine) return;
  // A host disposes its components before it frees the instance.
  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) BVDSPAPI_DisposeComponent(engine, 0, id);
  BVDSPAPI_Free(engine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  DspInstance *engine = BVDSPAPI_Initialize(in.U8(), "fuzz", in.Bit() ? "sequence" : nullptr, 0, 0, 0);
  int virtualizers = 0;
  fuzz::AnalysisBudget budget;
  StreamFormat input{2, 0x3, 512, 48000, {}, {}}, output = input;
  for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
    const uint8_t call = in.U8() % 14;
    if (!engine && call != 13) continue;
    switch (call) {
      case 0: {
        const int32_t type = ComponentType(in), id = fuzz::ComponentId(in);
        const int32_t rate = CreationRate(in), recordRate = in.Bit() ? rate : CreationRate(in);
        if (type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER && ++virtualizers > kMaxVirtualizerCreations) break;
        BVDSPAPI_CreateComponent(engine, type, id, rate, recordRate);
        break;
      }
      case 1: {
        const int32_t type = ComponentType(in);
        BVDSPAPI_DisposeComponent(engine, type, fuzz::ComponentId(in));
        break;
      }
      case 2: {
        const int32_t id = fuzz::ComponentId(in), parameter = fuzz::ParameterId(in);
        const std::vector<uint8_t> payload = fuzz::ParameterPayload(in);
        BVDSPAPI_SetParameter(engine, id, parameter, in.U8(), payload.data(), uint32_t(payload.size()));
        break;
      }
      case 3: {
        const int32_t id = fuzz::ComponentId(in), dataId = fuzz::DataId(in);
        const std::vector<uint8_t> request = in.Payload(16);
        if (!budget.Allow(dataId, request)) break;
        fuzz::ReplyRoom reply(dataId);
        BVDSPAPI_ReadWriteData(engine, id, dataId, request.data(), uint32_t(request.size()), reply.Address());
        break;
      }
      case 4: {
        const int32_t id = fuzz::ComponentId(in);
        const std::vector<uint8_t> request = fuzz::AnalysisRequest(in);
        if (!budget.Allow(2, request)) break;
        fuzz::ReplyRoom reply(2);
        BVDSPAPI_ReadWriteData(engine, id, 2, request.data(), uint32_t(request.size()), reply.Address());
        break;
      }
      case 5: {  // a block with the formats set so far, or new ones
        if (in.Bit()) input = fuzz::Format(in), output = fuzz::Format(in);
        fuzz::BlockBuffers buffers(fuzz::DeclaredFrames(input, output));
        buffers.Fill(in);
        const AudioBlock block = buffers.Block(in.U8() % 2);
        BVDSPAPI_Process(engine, &block, &input, &output);
        break;
      }
      case 6: BVDSPAPI_SetInputGain(engine, in.Bit() ? float(in.I8()) / 16.0f : in.F32()); break;
      case 7: BVDSPAPI_Clear(engine, fuzz::ComponentId(in)); break;
      case 8: BVDSPAPI_OnIdle(engine); break;
      case 9: BVDSPAPI_Record(engine, in.U64(), in.U64()); break;
      case 10: {
        StreamFormat proposedInput = fuzz::Format(in), proposedOutput = fuzz::Format(in);
        BVDSPAPI_IsInputFormatSupported(engine, &proposedInput, &proposedOutput);
        BVDSPAPI_IsOutputFormatSupported(engine, &proposedOutput, &proposedInput);
        BVDSPAPI_SetIOFormat(engine, &proposedInput, &proposedOutput);
        if (in.Bit()) input = proposedInput, output = proposedOutput;
        break;
      }
      case 11: {  // the meters of a component, read as the host does after blocks
        fuzz::ReplyRoom reply(-6);
        BVDSPAPI_ReadWriteData(engine, fuzz::ComponentId(in), -6, nullptr, 0, reply.Address());
        break;
      }
      case 12:  // the host frees the instance; the calls that follow have none until a new one
        if (in.U8() % 8 == 0) {
          FreeEngine(engine);
          engine = nullptr;
        }
        break;
      case 13:  // a new instance (the old one freed first)
        FreeEngine(engine);
        engine = BVDSPAPI_Initialize(in.U8(), "fuzz", nullptr, 0, 0, HostType(in));
        break;
    }
  }
  // Whatever the script left in the engine: with finite values again (the groups
  // redesigned) the output of the last formats is finite within a few blocks.
  fuzz::RestoreFiniteSettings(engine, true, in.Bit());
  fuzz::CheckRecovers(engine, input, output);
  FreeEngine(engine);
  return 0;
}
