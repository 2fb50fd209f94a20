/*
 * Fills stream formats and packs payload fields, splitting wider values down to single bytes so
 * the order doesn't depend on the machine.
 */
#include "support/host_payload.h"

#include <bit>

#include "engine/instance.h"

namespace bvdsp::test {

StreamFormat MakeFormat(int32_t channelCount, uint32_t channelMask, int32_t frames, uint32_t sampleRate) {
  StreamFormat format{};
  format.ChannelCount = channelCount;
  format.Frames = frames;
  format.SampleRate = sampleRate;
  SetFormatChannelMask(&format, channelMask);
  return format;
}

PayloadBuilder &PayloadBuilder::U8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

PayloadBuilder &PayloadBuilder::U16(uint16_t value) { return U8(uint8_t(value)).U8(uint8_t(value >> 8)); }

// Low half first: 0x11223344 is appended as 44 33 22 11.
PayloadBuilder &PayloadBuilder::U32(uint32_t value) { return U16(uint16_t(value)).U16(uint16_t(value >> 16)); }

PayloadBuilder &PayloadBuilder::F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }

PayloadBuilder &PayloadBuilder::Cut(uint32_t count) {
  // Cutting more than there is empties the payload; a plain unsigned subtraction would wrap to a
  // huge size.
  bytes_.resize(bytes_.size() > count ? bytes_.size() - count : 0);
  return *this;
}

}  // namespace bvdsp::test
