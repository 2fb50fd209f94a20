/*
 * Translates between speaker-position bits, the eight engine slots and channel masks by fixed
 * tables; input outside a table gives -1, 0 or "?" rather than an error.
 */
#include "speaker_layout.h"

#include <bit>

namespace render {

int SlotOfSpeakerBit(int bit) {
  // Several bits share a slot, so this cannot be inverted: bits 8, 11, 13 and 16 all land in slot
  // 2.
  static const int kSlots[18] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 6, 7, 2, 0, 2, 1, 4, 2, 5};
  return bit >= 0 && bit < 18 ? kSlots[bit] : -1;
}

uint32_t SlotSpeakerMask(int slot) {
  static const uint32_t kMasks[8] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400};
  return slot >= 0 && slot < 8 ? kMasks[slot] : 0;
}

uint32_t StandardMaskForChannels(int channels) {
  switch (channels) {
    case 1: return kMaskMono;
    case 2: return kMaskStereo;
    case 3: return 0x7;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return kMask51;
    // Has bit 8, which is no slot's own speaker, so DescribeMask(0x13F) lists six names, "FL FR FC
    // LFE BL BR", for seven channels.
    case 7: return 0x13F;
    case 8: return kMask71;
    default: return 0;
  }
}

int CountBits(uint32_t mask) { return std::popcount(mask); }

const char *SlotName(int slot) {
  static const char *kNames[8] = {"FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR"};
  return slot >= 0 && slot < 8 ? kNames[slot] : "?";
}

std::string DescribeMask(uint32_t mask) {
  std::string text;
  for (int slot = 0; slot < 8; ++slot) {
    if (mask & SlotSpeakerMask(slot)) text += std::string(text.empty() ? "" : " ") + SlotName(slot);
  }
  return text.empty() ? "none" : text;
}

const char *SpeakerBitName(int bit) {
  static const char *kNames[18] = {"FL", "FR",  "FC", "LFE", "BL",  "BR",  "FLC", "FRC", "BC",
                                   "SL", "SR", "TC", "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};
  return bit >= 0 && bit < 18 ? kNames[bit] : "?";
}

}  // namespace render
