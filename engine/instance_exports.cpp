// Creating, freeing and configuring an instance outside of its components:
// BVDSPAPI_Initialize, BVDSPAPI_Free, the two format queries, BVDSPAPI_SetIOFormat and
// BVDSPAPI_SetInputGain. Control threads only.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/atomic_fields.h"
#include "engine/instance.h"
#include "engine/speaker_layout.h"
#include "engine/utf8_to_utf16.h"
#include "trace/logging_switch.h"
#include "trace/trace_log.h"

namespace bvdsp {

// Tests the instance before its target, so a null at either step gives a null trace instead of a
// call through it.
DBG_TRACE *InstanceTrace(DspInstance *instance) {
  return instance && instance->TraceTarget ? instance->TraceTarget->GetTrace() : nullptr;
}

// Asked before a line is formatted, which spares the work while logging is off; an instance
// without a trace record counts as off.
bool InstanceLogging(DspInstance *instance) {
  DBG_TRACE *trace = InstanceTrace(instance);
  return trace && trace->LoggingEnabled;
}

namespace {

// The speaker slot of each mask bit 0..17; bits above name no slot speaker (slot 0).
constexpr uint8_t kSlotOfMaskBit[18] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 6, 7, 2, 0, 2, 1, 4, 2, 5};

// The copy includes the terminating zero, hence the + 1, and belongs to the caller, who gives it
// back with std::free. Null means the allocation failed; text itself must not be null, as strlen
// reads it.
char *CopyText(const char *text) {
  const size_t size = std::strlen(text) + 1;
  char *copy = static_cast<char *>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

// format must hold three %i fields, for count, mask and rate in that order; the 3 is the number of
// values that follow it.
void LogFormatLine(DspInstance *instance, const char16_t *format, const StreamFormat *f) {
  if (!InstanceLogging(instance)) return;
  TraceLog(InstanceTrace(instance), format, 3, int32_t(f->ChannelCount), int32_t(f->ChannelMask),
           int32_t(f->SampleRate));
}

void LogInputAndOutput(DspInstance *instance, const StreamFormat *input, const StreamFormat *output) {
  LogFormatLine(instance, u"InChannelCount = %i, InChannelMask = %i, InSampleRate = %i", input);
  LogFormatLine(instance, u"OutChannelCount = %i, OutChannelMask = %i, OutSampleRate = %i", output);
}

// Also serves an instance whose set-up failed halfway, since std::free ignores the null name
// pointers left by calloc. The pipe is closed before Release because its trace record is reached
// through the target, and the instance goes last because the other pointers are read from it.
void FreeInstanceBlock(DspInstance *instance) {
  std::free(instance->PlatformName);
  std::free(instance->CommandLine);
  if (instance->TraceTarget) {
    TraceClosePipe(instance->TraceTarget->GetTrace());
    instance->TraceTarget->Release();
  }
  std::free(instance);
}

}  // namespace

// Walks the mask from bit 0 upwards and gives its k-th set bit to channel k. Mask 0x3F puts
// channels 0 to 5 in slots 0 to 5 with speakers 1 to 6. ChannelCount is left alone, so a caller
// that changes the number of channels sets it as well.
void SetFormatChannelMask(StreamFormat *format, uint32_t mask) {
  format->ChannelMask = mask;
  std::memset(format->SlotToSpeaker, 0, sizeof(format->SlotToSpeaker));
  int32_t bit = 0;
  for (int32_t k = 0; k < 8; ++k) {
    while (bit < 32 && !(mask & (1u << bit))) ++bit;
    // With the mask used up, the remaining channels get slot 0 but leave SlotToSpeaker untouched,
    // so slot 0 keeps the speaker already found for it.
    if (bit >= 32) {
      format->ChannelToSlot[k] = 0;
      continue;
    }
    const uint8_t slot = bit < 18 ? kSlotOfMaskBit[bit] : 0;
    format->ChannelToSlot[k] = slot;
    // The speaker is stored as bit + 1 so that 0 can mean none. Where two bits share a slot the
    // higher one stays: mask 0x41 puts channels 0 and 1 both in slot 0, which ends with speaker 7.
    format->SlotToSpeaker[slot] = uint8_t(bit + 1);
    ++bit;
  }
}

}  // namespace bvdsp

using namespace bvdsp;

extern "C" {

DspInstance *BVDSPAPI_Initialize(uint32_t Flags, const char *PlatformName, const char *CommandLine,
                                 uint64_t /*HostValue1*/, uint64_t /*HostValue2*/, int32_t HostType) {
  // Fields not set below, such as Mute, SoloComponent and the component slots, rely on this zero
  // fill.
  auto *instance = static_cast<DspInstance *>(std::calloc(1, sizeof(DspInstance)));
  if (!instance) return nullptr;
  CTraceFuncCallTarget *target = new (std::nothrow) CTraceFuncCallTarget();
  if (!target) {
    std::free(instance);
    return nullptr;
  }
  instance->TraceTarget = target;
  DBG_TRACE *trace = target->GetTrace();
  // The switch is asked while the record still has no number and no tag.
  trace->LoggingEnabled = HostType == BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT &&
                          TraceQueryEnabled(trace, u"APO", u"Nombrix") != 0;
  TraceSetModule(trace, u"Nombrix");
  bool failed = false;
  {
    // This scope closes before the failure check, because freeing the instance releases the target
    // whose trace record the scope was given.
    TraceScope scope(trace, u"BVDSPAPI_Initialize");
    instance->Hardware = uint8_t(Flags & 1u);
    if (trace->LoggingEnabled) {
      // Each name may fill a whole message: the line writer, not this conversion, cuts
      // the line at its limit of 4095 characters.
      char16_t platformText[4096];
      char16_t commandText[4096];
      Utf8ToUtf16(PlatformName ? PlatformName : "(null)", platformText, std::size(platformText));
      Utf8ToUtf16(CommandLine ? CommandLine : "(null)", commandText, std::size(commandText));
      TraceLog(trace, u"Hardware = %i, PlatformName = %s, CommandLine = %s, HostType = %i.\n", 4,
               int32_t(instance->Hardware), platformText, commandText, HostType);
    }
    instance->DSPComponentMaxId = -1;
    // A null name is accepted and stays null; only a failed copy of a given name makes the call
    // fail.
    if (PlatformName && !(instance->PlatformName = CopyText(PlatformName))) failed = true;
    if (!failed && CommandLine && !(instance->CommandLine = CopyText(CommandLine))) failed = true;
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      instance->ScratchChannelPointers[k] = instance->ScratchChannels[k];
    }
    // Has to come before the sections take their pointers: it numbers the three sets, and as none
    // is fresh yet the acquire returns set 0.
    HighPassHandoverInit(&instance->HighPass);
    for (BiquadSection &section : instance->HighPassSections) {
      section.coefficients = &HighPassHandoverAcquire(&instance->HighPass)->HighPassCoefficients;
    }
    instance->EffectsEnabled = 1;
    instance->SoloBoost = 1;
    instance->PendingInitialClear = 1;
    instance->InputGain = 1.0f;
    instance->OutputGain = 1.0f;
    instance->EffectsOffGain = kDefaultEffectsOffGain;
    instance->PostGain = 1.0f;
  }
  if (failed) {
    FreeInstanceBlock(instance);
    return nullptr;
  }
  return instance;
}

void BVDSPAPI_Free(DspInstance *Instance) {
  if (!Instance) return;
  {
    TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_Free");
    std::free(Instance->PlatformName);
    std::free(Instance->CommandLine);
    // Cleared because FreeInstanceBlock frees the same two pointers again.
    Instance->PlatformName = nullptr;
    Instance->CommandLine = nullptr;
  }
  FreeInstanceBlock(Instance);
}

// Answers by editing Input into the proposed format: 1 means it was changed, 0 that it was not or
// that an argument was null. An input at 48000 Hz against an output at 44100 Hz comes back at
// 44100.
uint32_t BVDSPAPI_IsInputFormatSupported(DspInstance *Instance, StreamFormat *Input, const StreamFormat *Output) {
  if (!Instance || !Input || !Output) return 0;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_IsInputFormatSupported");
  LogInputAndOutput(Instance, Input, Output);
  uint32_t result = 0;
  if (Input->SampleRate != Output->SampleRate) {
    Input->SampleRate = Output->SampleRate;
    if (InstanceLogging(Instance)) {
      TraceLog(InstanceTrace(Instance), u"Proposing %i Hz input sample rate.", 1, int32_t(Input->SampleRate));
    }
    result = 1;
  }
  if (Input->ChannelCount > BVDSP_MAX_CHANNELS) {
    if (InstanceLogging(Instance)) TraceLog(InstanceTrace(Instance), u"Proposing 8 input channels.", 0);
    Input->ChannelCount = BVDSP_MAX_CHANNELS;
    // The mask and both slot maps have to match the reduced count, so they are rebuilt with it.
    SetFormatChannelMask(Input, kMask71);
    result = 1;
  }
  return result;
}

// Here Output follows Input, the reverse of the input query. Only the rate is compared, channel
// counts are not, and a proposal is reported as 2.
uint32_t BVDSPAPI_IsOutputFormatSupported(DspInstance *Instance, StreamFormat *Output, const StreamFormat *Input) {
  if (!Instance || !Input || !Output) return 0;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_IsOutputFormatSupported");
  LogInputAndOutput(Instance, Input, Output);
  if (Input->SampleRate == Output->SampleRate) return 0;
  Output->SampleRate = Input->SampleRate;
  if (InstanceLogging(Instance)) {
    TraceLog(InstanceTrace(Instance), u"Proposing %i Hz output sample rate.", 1, int32_t(Output->SampleRate));
  }
  return 2;
}

// Both formats are copied whole, so the caller's records need not outlive the call. The result is
// 0 after a store and for a null argument alike.
uint32_t BVDSPAPI_SetIOFormat(DspInstance *Instance, const StreamFormat *Input, const StreamFormat *Output) {
  if (!Instance || !Input || !Output) return 0;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_SetIOFormat");
  LogInputAndOutput(Instance, Input, Output);
  Instance->InputFormatCopy = *Input;
  Instance->OutputFormatCopy = *Output;
  return 0;
}

void BVDSPAPI_SetInputGain(DspInstance *Instance, float Gain) {
  if (!Instance) return;
  TraceScope scope(InstanceTrace(Instance), u"BVDSPAPI_SetInputGain");
  if (InstanceLogging(Instance)) TraceLog(InstanceTrace(Instance), u"Gain = %f.\n", 1, double(Gain));
  // Stored as given, without a clamp, in the field that parameter -22 also writes.
  StoreRelaxed(Instance->InputGain, Gain);
}

}  // extern "C"
