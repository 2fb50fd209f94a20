// Speaker masks and the engine's eight speaker slots, as a host sees them.
#pragma once

#include <cstdint>
#include <string>

namespace render {

constexpr uint32_t kMaskMono = 0x4;
constexpr uint32_t kMaskStereo = 0x3;
constexpr uint32_t kMask51 = 0x3F;
constexpr uint32_t kMask71 = 0x63F;

// The engine's slot for a speaker-position bit (bits 0-17; others have none: -1).
int SlotOfSpeakerBit(int bit);
// The slot-speaker bit (0x1 ... 0x400) of slot 0-7.
uint32_t SlotSpeakerMask(int slot);
// The usual mask for a channel count when a file names none.
uint32_t StandardMaskForChannels(int channels);
int CountBits(uint32_t mask);
// "FL", "FR", ... for slots 0-7.
const char *SlotName(int slot);
std::string DescribeMask(uint32_t mask);
// Short name of a speaker-position bit 0-17 ("FL", ..., "TFL", "TBR"); "?" for others.
const char *SpeakerBitName(int bit);

}  // namespace render
