/*
 * Turns the speaker bits of a file's channels into one slot per channel and two speaker masks, and
 * collects the texts that tell the user what was dropped, merged or moved. A first pass places
 * each channel as the file names it. The side-to-back step has to come after it, because it
 * depends on the complete mask of the file.
 */
#include "input_layout.h"

#include "speaker_layout.h"

namespace render {
namespace {

constexpr uint32_t kSidePair = 0x600, kBackPair = 0x30;
constexpr int kSideLeftSlot = 6, kSideRightSlot = 7, kBackLeftSlot = 4, kBackRightSlot = 5;

std::string ChannelList(const std::vector<int> &channels) {
  std::string text;
  for (int c : channels) text += (text.empty() ? "" : ", ") + std::to_string(c + 1);
  return text;
}

}  // namespace

InputLayout PlanInputLayout(const std::vector<int> &speakerBits, bool keepFileLayout) {
  InputLayout layout;
  std::vector<int> unnamed;
  std::string folded;
  for (size_t c = 0; c < speakerBits.size(); ++c) {
    const int bit = speakerBits[c];
    const int slot = SlotOfSpeakerBit(bit);
    layout.channelSlot.push_back(slot);
    // The slot, even a negative one, is already stored, so channelSlot keeps one entry per file
    // channel and can be indexed by channel number.
    if (slot < 0) {
      unnamed.push_back(int(c));
      continue;
    }
    layout.fileMask |= SlotSpeakerMask(slot);
    if (SlotSpeakerMask(slot) != (1u << bit)) {
      folded += std::string(folded.empty() ? "" : ", ") + SpeakerBitName(bit) + " into " + SlotName(slot);
    }
  }
  if (!unnamed.empty()) {
    layout.warnings.push_back(std::string(unnamed.size() == 1 ? "channel " : "channels ") + ChannelList(unnamed) +
                              " of " + std::to_string(speakerBits.size()) +
                              (unnamed.size() == 1 ? " names" : " name") +
                              " no speaker position the engine knows; left out");
  }
  if (!folded.empty()) {
    layout.warnings.push_back("speakers the engine has no slot for are added into another speaker: " + folded);
  }

  layout.engineMask = layout.fileMask;
  // Both side speakers and neither back speaker must be present: with a back speaker in use, the
  // move would mix two different speakers into one slot.
  const bool sideOnly = (layout.fileMask & kSidePair) == kSidePair && (layout.fileMask & kBackPair) == 0;
  if (sideOnly && !keepFileLayout) {
    for (int &slot : layout.channelSlot) {
      if (slot == kSideLeftSlot) slot = kBackLeftSlot;
      if (slot == kSideRightSlot) slot = kBackRightSlot;
    }
    // For 5.1 with side speakers, 0x60F loses 0x600 and gains 0x30, which gives 0x3F.
    layout.engineMask = (layout.fileMask & ~kSidePair) | kBackPair;
    layout.notes.push_back("the side speakers SL SR are handed over as the back speakers BL BR (" +
                           DescribeMask(layout.fileMask) + " as " + DescribeMask(layout.engineMask) +
                           "); --keep-layout keeps the file's own layout");
  }
  return layout;
}

}  // namespace render
