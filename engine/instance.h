// The engine instance: one zero-filled heap record per BVDSPAPI_Initialize.
//
// Threads: the handshake bytes at the head are sequentially consistent atomic bytes
// (atomic_fields.h); the single settings that control calls write and the audio thread
// reads are relaxed atomics; the slots, scan bounds and solo selection change only while
// the matching handshake holds the audio thread off; the high-pass set crosses through a
// triple buffer (high_pass_handover.h).
#pragma once

#include <bit>
#include <cstdint>

#include "bvdsp.h"
#include "engine/biquad_filter.h"
#include "engine/component.h"
#include "engine/high_pass_handover.h"
#include "trace/trace_record.h"

struct DspInstance {
  uint8_t RecordBusy;       // BVDSPAPI_Record raises for its whole scan
  uint8_t RecordLockout;    // creation and disposal raise while they change slots
  uint8_t ProcessBusy;      // BVDSPAPI_Process raises for its whole block
  uint8_t ProcessLockout;   // creation and disposal raise while they change slots
  uint8_t MeterUpdateBusy;  // RunComponent raises while it updates peak meters
  uint8_t MeterReadBusy;    // the meter read raises while it reads and zeroes
  bvdsp::ComponentHeader *ComponentSlots[BVDSP_MAX_COMPONENTS];
  int32_t DSPComponentMaxId;  // inclusive bound of OnIdle and Record; -1 at first
  StreamFormat InputFormatCopy;
  StreamFormat OutputFormatCopy;
  float ScratchChannels[BVDSP_MAX_CHANNELS][BVDSP_MAX_FRAMES];  // parallel mode's copy
  float *ScratchChannelPointers[BVDSP_MAX_CHANNELS];
  uint8_t Mute;
  uint8_t EffectsEnabled;
  uint8_t ChannelMapOnly;
  uint8_t SkipEffectsOffGain;
  uint8_t SoloBoost;
  uint8_t PendingInitialClear;  // audio thread only after creation
  float InputGain;
  float OutputGain;
  float EffectsOffGain;
  float PostGain;
  bvdsp::HighPassHandover HighPass;  // enable and coefficient set, handed over whole
  bvdsp::BiquadSection HighPassSections[BVDSP_MAX_CHANNELS];  // audio thread only
  int32_t RtComponentMaxId;  // inclusive bound of the audio thread's scan and of Clear
  uint8_t SoloChangeBusy;    // the solo selection raises while it changes SoloComponent
  bvdsp::ComponentHeader *SoloComponent;
  uint8_t Hardware;
  char *PlatformName;
  char *CommandLine;
  bvdsp::ITraceFuncCallTarget *TraceTarget;
  uint8_t SkipInputGain;
  uint8_t SkipOutputGains;  // skips PostGain and OutputGain
};

namespace bvdsp {

// 10^(-4.8/20) rounded to single precision (0.5754399, bits 0x3F135008): the effects-off
// attenuation of a new instance. The decimal literal 0.5754399f would round one below.
inline constexpr float kDefaultEffectsOffGain = std::bit_cast<float>(0x3F135008u);
// The sample rate of the high-pass design while slot 0 is empty.
constexpr int32_t kDefaultHighPassRate = 44100;

// The trace record of the instance, or null when it has no trace target.
DBG_TRACE *InstanceTrace(DspInstance *instance);
// True when the instance's traced exports write lines.
bool InstanceLogging(DspInstance *instance);

// Rebuilds the speaker-slot maps of a format from a channel mask.
void SetFormatChannelMask(StreamFormat *format, uint32_t mask);

}  // namespace bvdsp
