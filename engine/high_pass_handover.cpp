/*
 * Three set numbers circulate through Back, Middle and Front by exchanges on Middle alone, so
 * after the init they stay a permutation of 0, 1 and 2 and no set has two owners.
 */
#include "engine/high_pass_handover.h"

namespace bvdsp {
namespace {

uint8_t Exchange(uint8_t &field, uint8_t value) {
  return std::atomic_ref<uint8_t>(field).exchange(value, std::memory_order_acq_rel);
}

}  // namespace

void HighPassHandoverInit(HighPassHandover *handover) {
  *handover = HighPassHandover{};
  handover->Front = 0;
  handover->Middle = 1;
  handover->Back = 2;
}

void HighPassHandoverPublish(HighPassHandover *handover, const HighPassSet &set) {
  handover->Sets[handover->Back] = set;
  // The first publish swaps in 2 | 4 = 6 and gets 1 back; the mask drops the fresh bit of a set
  // never taken.
  handover->Back = Exchange(handover->Middle, uint8_t(handover->Back | kHighPassFresh)) & 0x3;
}

const HighPassSet *HighPassHandoverAcquire(HighPassHandover *handover) {
  if (std::atomic_ref<uint8_t>(handover->Middle).load(std::memory_order_relaxed) & kHighPassFresh) {
    handover->Front = Exchange(handover->Middle, handover->Front) & 0x3;
  }
  return &handover->Sets[handover->Front];
}

const HighPassSet *HighPassHandoverLatest(const HighPassHandover *handover) {
  const uint8_t middle = std::atomic_ref<uint8_t>(const_cast<uint8_t &>(handover->Middle)).load(std::memory_order_acquire);
  return &handover->Sets[(middle & kHighPassFresh) ? (middle & 0x3) : handover->Front];
}

}  // namespace bvdsp
