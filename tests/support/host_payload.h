// What a host hands the exports besides buffers: the slot order of the speakers, stream
// formats with their slot maps and little-endian parameter payloads. No test framework here, so the stress workout and the
// soak program in bench/ use it too.
#pragma once

#include <cstdint>
#include <vector>

#include "bvdsp.h"

namespace bvdsp::test {

// The speaker bit of each slot buffer, slot 0 to 7.
inline constexpr uint32_t kSlotSpeakerBits[BVDSP_MAX_CHANNELS] = {
    BVDSP_SPEAKER_FRONT_LEFT, BVDSP_SPEAKER_FRONT_RIGHT, BVDSP_SPEAKER_FRONT_CENTER, BVDSP_SPEAKER_LOW_FREQUENCY,
    BVDSP_SPEAKER_BACK_LEFT,  BVDSP_SPEAKER_BACK_RIGHT,  BVDSP_SPEAKER_SIDE_LEFT,    BVDSP_SPEAKER_SIDE_RIGHT};

// A format with the slot maps of its mask.
StreamFormat MakeFormat(int32_t channelCount, uint32_t channelMask, int32_t frames, uint32_t sampleRate = 48000);

// Little-endian payload bytes, built field by field.
class PayloadBuilder {
 public:
  PayloadBuilder &U8(uint8_t value);
  PayloadBuilder &U16(uint16_t value);
  PayloadBuilder &U32(uint32_t value);
  PayloadBuilder &F32(float value);
  // Drops the last count bytes: a payload shorter than its fields.
  PayloadBuilder &Cut(uint32_t count);
  const std::vector<uint8_t> &Bytes() const { return bytes_; }
  // Never null, also for an empty payload, so that a size of 0 is what the engine meets.
  const uint8_t *Data() const { return bytes_.empty() ? &empty_ : bytes_.data(); }
  uint32_t Size() const { return uint32_t(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t empty_ = 0;
};

}  // namespace bvdsp::test
