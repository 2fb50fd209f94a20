// Atomic access to plain record fields.
//
// The engine's records stay plain (zero-filled heap blocks, no constructors), so the
// fields that cross threads are accessed through std::atomic_ref:
// - handshake bytes: sequentially consistent (each side raises its own flag before it
//   looks at the other's, so at least one of two sides that meet sees the other);
// - single settings written by control calls and read by the audio thread: relaxed.
#pragma once

#include <atomic>
#include <cstdint>

namespace bvdsp {

static_assert(std::atomic_ref<uint8_t>::is_always_lock_free);
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<int32_t>::is_always_lock_free);
static_assert(std::atomic_ref<float>::is_always_lock_free);
static_assert(std::atomic_ref<void *>::is_always_lock_free);

template <class T>
inline T LoadRelaxed(const T &field) {
  return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_relaxed);
}

template <class T>
inline void StoreRelaxed(T &field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Handshake bytes (sequentially consistent).
inline void RaiseFlag(uint8_t &flag) { std::atomic_ref<uint8_t>(flag).store(1, std::memory_order_seq_cst); }
inline void LowerFlag(uint8_t &flag) { std::atomic_ref<uint8_t>(flag).store(0, std::memory_order_seq_cst); }
inline bool IsRaised(const uint8_t &flag) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t &>(flag)).load(std::memory_order_seq_cst) != 0;
}

// Control side only: a plain busy loop, no lock. The audio side never waits.
inline void WaitWhileRaised(const uint8_t &flag) {
  while (IsRaised(flag)) {
  }
}

}  // namespace bvdsp
