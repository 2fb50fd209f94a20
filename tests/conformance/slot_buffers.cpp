#include "conformance/slot_buffers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bvdsp::test {

namespace {

constexpr int32_t kCapacity = SlotBuffers::kLongestBlock + SlotBuffers::kGuardFrames;

// Multiples of 1/16 in [-0.875, 0.875], different in every slot; 0 is +0.0, never -0.0
// (adding a silent buffer to -0.0 would change its bits legitimately).
float Signal(int32_t slot, int32_t frame) { return float((frame * 7 + slot * 13) % 29 - 14) / 16.0f; }

// Even frames: a quiet NaN whose payload names slot and frame (a stray read shows as a
// non-finite output). Odd frames: a large finite value, which any stray gain or addition
// changes (a product with a NaN keeps the NaN's bits).
float Sentinel(int32_t slot, int32_t frame) {
  const uint32_t sign = (frame & 2) ? 0x80000000u : 0u;
  const uint32_t payload = (uint32_t(slot) << 16) | (uint32_t(frame) & 0xFFFFu);
  if (frame % 2 == 0) return std::bit_cast<float>(sign | 0x7FC00000u | payload);
  return std::bit_cast<float>(sign | 0x71000000u | payload);  // about 6e29
}

struct Patterns {
  float signal[BVDSP_MAX_CHANNELS][kCapacity];
  float sentinel[BVDSP_MAX_CHANNELS][kCapacity];
  Patterns() {
    for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      for (int32_t i = 0; i < kCapacity; ++i) {
        signal[k][i] = Signal(k, i);
        sentinel[k][i] = Sentinel(k, i);
      }
    }
  }
};

const Patterns &ThePatterns() {
  static const Patterns patterns;
  return patterns;
}

}  // namespace

SlotBuffers::SlotBuffers() : block_{channels_, 0x0123456789ABCDEFull, 0, 0} {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    storage_[k].assign(size_t(kCapacity + 4), 0.0f);
    initial_[k].assign(size_t(kCapacity), 0.0f);
    channels_[k] = storage_[k].data() + (k % 4);  // four different alignments
  }
}

float SlotBuffers::Prepare(const BlockCase &block, uint32_t blockMode) {
  const Patterns &patterns = ThePatterns();
  block_.Mode = blockMode;
  const int32_t blockFrames = std::max({block.inFrames, block.outFrames, 0});
  length_ = std::max(blockFrames, int32_t(BVDSP_MAX_FRAMES)) + kGuardFrames;
  float largest = 0.0f;
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    float *initial = initial_[k].data();
    const bool present = (block.inMask & kSlotSpeakerBits[k]) != 0;
    const int32_t signalEnd = present ? blockFrames : 0;
    std::copy(patterns.signal[k], patterns.signal[k] + signalEnd, initial);
    std::fill(initial + signalEnd, initial + blockFrames, 0.0f);
    std::copy(patterns.sentinel[k] + blockFrames, patterns.sentinel[k] + length_, initial + blockFrames);
    for (int32_t i = 0; i < signalEnd; ++i) largest = std::max(largest, std::fabs(initial[i]));
    std::copy(initial, initial + length_, channels_[k]);
  }
  return largest;
}

}  // namespace bvdsp::test
