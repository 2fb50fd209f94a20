// The recovery check of the fuzz targets: once the non-finite samples and settings an
// input fed the engine are gone, its output must be finite again within a few blocks.
//
// RestoreFiniteSettings sets every value the engine can hold that a host could have made
// non-finite (the instance gains and the high-pass design, each component's gains, the
// virtualizer's equaliser, LFE path, test tone and, when asked, its four groups) to
// ordinary values; the switches (effects, mute, solo, modes, parallel, enables) stay as
// the input left them. CheckRecovers then runs blocks of a quiet finite signal through
// the formats given, 512 frames each, and aborts when the last block leaves a sample that
// is not finite in any of the eight buffers. Its blocks carry 3072 samples, more than the
// longest history that may still hold a fault: a 128-tap FIR filter followed by a cross
// delay of at most 1920 samples. The recursive filters and the tone's phase restart from
// zero at the end of the block in which they went non-finite.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "bvdsp.h"
#include "fuzz_input.h"

namespace fuzz {

namespace recovery_detail {

inline void Set(DspInstance *engine, int32_t id, int32_t parameter, const std::vector<uint8_t> &payload) {
  BVDSPAPI_SetParameter(engine, id, parameter, 0, payload.data(), uint32_t(payload.size()));
}

// Little-endian fields: floats, then bytes.
inline std::vector<uint8_t> Fields(std::initializer_list<float> floats, std::initializer_list<uint8_t> bytes = {}) {
  std::vector<uint8_t> out;
  for (const float value : floats) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    out.insert(out.end(), raw, raw + 4);
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// Whether slot id holds a component: only an occupied slot answers a meter read.
inline bool Occupied(DspInstance *engine, int32_t id) {
  ReplyRoom reply(-6);
  return BVDSPAPI_ReadWriteData(engine, id, -6, nullptr, 0, reply.Address()) != 0;
}

// A payload of bytes followed by floats (the high-pass row, the test tone).
inline std::vector<uint8_t> Prefixed(std::initializer_list<uint8_t> bytes, std::initializer_list<float> floats) {
  std::vector<uint8_t> out(bytes);
  const std::vector<uint8_t> tail = Fields(floats);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace recovery_detail

// tone: the virtualizer's test tone on in the centre (so that its phase must have
// recovered), or off.
inline void RestoreFiniteSettings(DspInstance *engine, bool redesignGroups, bool tone) {
  using recovery_detail::Prefixed;
  using recovery_detail::Fields;
  using recovery_detail::Set;
  if (!engine) return;
  BVDSPAPI_SetInputGain(engine, 1.0f);
  Set(engine, -1, -5, Fields({1.0f}));
  Set(engine, -1, -4, Fields({0.5f}));
  Set(engine, -1, -24, Fields({-4.8f}));
  Set(engine, -1, -23, Prefixed({1}, {80.0f, 0.7071f}));
  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
    if (!recovery_detail::Occupied(engine, id)) continue;
    Set(engine, id, -11, Fields({1.0f}));
    Set(engine, id, -12, Fields({0.75f}));
    // The virtualizer's own values (a channel mapper consumes none of them).
    Set(engine, id, 4, Fields({1000.0f, 1.0f, 3.0f}));
    Set(engine, id, 10, Fields({1.0f, 120.0f, 0.7071f}, {1, 0}));
    Set(engine, id, 16, Prefixed({uint8_t(tone ? 2 : 0xFF), uint8_t(tone ? 0 : 0xFF)}, {0.25f, 440.0f, 0.5f}));
    if (redesignGroups) {
      for (const int32_t group : {6, 12, 14}) Set(engine, id, group, Fields({1.0f, 1.0f, 0.5f, 1.0f, 1.0f}, {1, 0}));
      Set(engine, id, 8, Fields({1.0f, 1.0f, 1.0f}, {1, 0}));
    }
  }
}

inline void CheckRecovers(DspInstance *engine, StreamFormat input, StreamFormat output) {
  if (!engine) return;
  constexpr int32_t kFrames = 512;
  constexpr int kBlocks = 6;
  input.Frames = output.Frames = kFrames;
  BlockBuffers buffers(kFrames);
  for (int b = 0; b < kBlocks; ++b) {
    for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      float *samples = buffers.Channel(k);
      for (int32_t i = 0; i < kFrames; ++i) samples[i] = float((i * (k + 3)) % 61 - 30) / 128.0f;
    }
    const AudioBlock block = buffers.Block(0);
    BVDSPAPI_Process(engine, &block, &input, &output);
  }
  for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    const float *samples = buffers.Channel(k);
    for (int32_t i = 0; i < kFrames; ++i) {
      if (std::isfinite(samples[i])) continue;
      std::fprintf(stderr, "output not finite %d blocks after the last non-finite value: slot %d frame %d is %g\n",
                   kBlocks, k, int(i), double(samples[i]));
      std::abort();
    }
  }
}

}  // namespace fuzz
