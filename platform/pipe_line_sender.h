// Whole trace lines over a log pipe that must never make the writer wait.
//
// The pipe end is non-blocking, so a write takes all of a line, none of it, or (on a byte
// stream: a byte-type named pipe on Windows, a stream socket) only its first part. A line
// that finds no room is lost. A line that went out in part keeps its tail here, and the
// next line first finishes it; while the tail does not fit, new lines are lost. So the
// listener only ever sees whole lines, one after another, and no write ever waits.
//
// Control threads only, one thread at a time per pipe (the trace record's contract).
// No allocation, no lock.
#pragma once

#include <cstdint>
#include <cstring>

namespace bvdsp {

class PipeLineSender {
 public:
  // The longest line: 4095 UTF-16 characters and the terminating zero.
  static constexpr uint32_t kCapacity = 8192;

  // trySend(bytes, size) writes at most size bytes without waiting and returns how many the
  // pipe took (0 when it is full), or a negative value when the pipe has failed. Returns true
  // when the line went out or will go out whole, false when it was lost.
  template <typename TrySend>
  bool Send(const void *bytes, uint32_t size, TrySend &&trySend) {
    if (!FinishTail(trySend)) return false;
    if (size > kCapacity) return false;
    const int64_t taken = trySend(bytes, size);
    if (taken <= 0) return false;
    if (static_cast<uint64_t>(taken) < size) {
      tailSize_ = size - static_cast<uint32_t>(taken);
      tailStart_ = 0;
      std::memcpy(tail_, static_cast<const uint8_t *>(bytes) + taken, tailSize_);
    }
    return true;
  }

  // Sends what it can of the tail of a line that went out in part; true when none is left.
  template <typename TrySend>
  bool FinishTail(TrySend &&trySend) {
    if (tailSize_ == 0) return true;
    const int64_t taken = trySend(tail_ + tailStart_, tailSize_);
    if (taken <= 0) return false;
    const uint32_t sent = static_cast<uint64_t>(taken) < tailSize_ ? static_cast<uint32_t>(taken) : tailSize_;
    tailStart_ += sent;
    tailSize_ -= sent;
    return tailSize_ == 0;
  }

  uint32_t PendingBytes() const { return tailSize_; }

 private:
  uint8_t tail_[kCapacity];
  uint32_t tailStart_ = 0;
  uint32_t tailSize_ = 0;
};

}  // namespace bvdsp
