// A surround virtualizer made the way component creation makes it (zero-filled record,
// Init, the header defaults), driven directly through its callbacks, plus the
// independent computations the virtualizer tests compare with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bvdsp.h"
#include "engine/speaker_layout.h"
#include "virtualizer/surround_virtualizer.h"

namespace bvdsp::testing {

constexpr int32_t kTestRate = 48000;

struct VirtualizerDeleter {
  void operator()(SurroundVirtualizer *state) const {
    if (state != nullptr) {
      VirtualizerDispose(&state->Header);
      std::free(state);
    }
  }
};

// Creation as the frame does it, without the analysers.
inline SurroundVirtualizer *MakeVirtualizer(int32_t sampleRate = kTestRate) {
  auto *state = static_cast<SurroundVirtualizer *>(std::calloc(1, sizeof(SurroundVirtualizer)));
  state->Header.ComponentType = 1;
  state->Header.SampleRate = sampleRate;
  state->Header.RecordSampleRate = sampleRate;
  VirtualizerInit(&state->Header);
  for (float &meter : state->Header.PeakMeters) meter = 1e-6f;
  state->Header.MeterCount = 2;
  state->Header.ComponentPostGain = 1.0f;
  state->Header.Active = 1;
  return state;
}

// Eight planar slot buffers of one block.
struct Block {
  explicit Block(int32_t frames) : frames(frames), data(8, std::vector<float>(size_t(frames > 0 ? frames : 1))) {
    for (int32_t c = 0; c < 8; ++c) pointers[c] = data[c].data();
    block.Channels = pointers;
  }
  float *operator[](int32_t c) { return data[c].data(); }
  int32_t frames;
  std::vector<std::vector<float>> data;
  float *pointers[8];
  AudioBlock block{};
};

inline StreamFormat Format(uint32_t mask, int32_t frames, int32_t rate = kTestRate) {
  StreamFormat f{};
  f.ChannelMask = mask;
  f.ChannelCount = __builtin_popcount(mask);
  f.Frames = frames;
  f.SampleRate = uint32_t(rate);
  return f;
}

inline void ProcessFrames(SurroundVirtualizer *state, Block &block, uint32_t inputMask, uint32_t outputMask,
                          int32_t frames, int32_t effectsOff = 0) {
  StreamFormat in = Format(inputMask, frames);
  StreamFormat out = Format(outputMask, frames);
  VirtualizerProcess(&state->Header, &block.block, &in, &out, effectsOff);
}
inline void Process(SurroundVirtualizer *state, Block &block, uint32_t inputMask, uint32_t outputMask,
                    int32_t effectsOff = 0) {
  ProcessFrames(state, block, inputMask, outputMask, block.frames, effectsOff);
}

// A seeded generator of exactly representable floats in [-1, 1).
struct Noise {
  uint64_t seed;
  float Next() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return float(int32_t(seed >> 40) - (1 << 23)) / float(1 << 23);
  }
  void Fill(float *x, int32_t n) {
    for (int32_t i = 0; i < n; ++i) x[i] = Next();
  }
};

// The impulse response of a slot's filter, taken with a private silent history so that
// the slot's own history is untouched.
inline std::vector<float> SlotTaps(SurroundVirtualizer *state, int32_t slot) {
  const FirSlot &fir = state->FirSlots[slot];
  const int32_t n = int32_t(state->FirTapCounts[slot]);
  std::vector<float> response(size_t(n), 0.0f);
  if (fir.FirSpec == nullptr || n < 1) return {};
  std::vector<float> source(size_t(n), 0.0f), destination(size_t(n), 0.0f);
  response[0] = 1.0f;
  FirSrFilterFloat(response.data(), response.data(), n, fir.FirSpec, source.data(), destination.data(),
                   state->FirWorkBuffer);
  return response;
}

// y[n] = sum taps[k]·x[n-k] in double precision, over a history that precedes x.
inline std::vector<double> Convolve(const std::vector<float> &taps, const std::vector<float> &history,
                                    const float *x, int32_t frames) {
  std::vector<float> all(history);
  all.insert(all.end(), x, x + frames);
  const size_t offset = history.size();
  std::vector<double> y(size_t(frames), 0.0);
  for (int32_t i = 0; i < frames; ++i) {
    for (size_t k = 0; k < taps.size(); ++k) {
      const long j = long(offset) + i - long(k);
      if (j >= 0) y[size_t(i)] += double(taps[k]) * double(all[size_t(j)]);
    }
  }
  return y;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline std::vector<uint8_t> F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}
inline std::vector<uint8_t> U8(uint8_t v) { return {v}; }
inline std::vector<uint8_t> I16(int16_t v) { return {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)}; }

inline uint32_t SetParameter(SurroundVirtualizer *state, int32_t id, const std::vector<uint8_t> &payload) {
  return VirtualizerSetParameter(&state->Header, id, 0, payload.data(), uint32_t(payload.size()),
                                 state->Header.SampleRate);
}

}  // namespace bvdsp::testing
