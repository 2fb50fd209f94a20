// The host's eight planar buffers for one block of the matrix, as long as the block
// declares (and never shorter than 512 frames) plus a guard, each starting at a different
// alignment. Before a block every sample is set from the case alone:
// - the first max(Ni, N) frames hold the block: a finite test signal in the buffers of
//   the input's speakers (past Ni too, where a host's longer buffer holds whatever it
//   held), silence in the others (the host hands over silence in the buffers of speakers
//   the input lacks);
// - every frame after that holds a sentinel (NaNs and large finite values, each naming its
//   slot and frame), so a stray write shows as a changed bit pattern and a stray read as
//   a non-finite or outsized output.
#pragma once

#include <cstdint>
#include <vector>

#include "bvdsp.h"
#include "conformance/block_model.h"

namespace bvdsp::test {

class SlotBuffers {
 public:
  static constexpr int32_t kGuardFrames = 64;
  static constexpr int32_t kLongestBlock = 1500;

  SlotBuffers();
  SlotBuffers(const SlotBuffers &) = delete;
  SlotBuffers &operator=(const SlotBuffers &) = delete;

  // Sets every sample for the case and returns the largest |sample| of the input.
  float Prepare(const BlockCase &block, uint32_t blockMode);

  const AudioBlock &Block() const { return block_; }
  // The whole length of each buffer for the current case.
  int32_t Length() const { return length_; }
  const float *Samples(int32_t slot) const { return channels_[slot]; }
  // What the buffer held before the block.
  const float *Initial(int32_t slot) const { return initial_[slot].data(); }

 private:
  std::vector<float> storage_[BVDSP_MAX_CHANNELS];
  std::vector<float> initial_[BVDSP_MAX_CHANNELS];
  float *channels_[BVDSP_MAX_CHANNELS];
  AudioBlock block_;
  int32_t length_ = 0;
};

}  // namespace bvdsp::test
