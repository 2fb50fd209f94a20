// What the fuzz targets share: a reader that turns the fuzzer's bytes into calls and
// arguments, and the eight slot buffers of a block, each exactly as long as the host
// declares, so that any access past what the host promised is caught by the sanitizer.
//
// The reader never fails: past the end of the input every read gives 0, so every input
// is a whole, reproducible script.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "bvdsp.h"

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  size_t Remaining() const { return size_ - std::min(at_, size_); }

  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  int8_t I8() { return int8_t(U8()); }
  bool Bit() { return (U8() & 1) != 0; }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
  int32_t I32() { return int32_t(U32()); }
  uint64_t U64() { return uint64_t(U32()) | uint64_t(U32()) << 32; }
  float F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

  // One of the listed values, or (for the last choice) any 32-bit value.
  template <typename T, size_t N>
  T PickOrAny(const T (&values)[N]) {
    const uint8_t choice = U8();
    if (choice < N) return values[choice];
    if (choice == 0xFF) return T(U32());
    return values[choice % N];
  }

  // Up to max bytes of payload, copied into a block of exactly that size so that a
  // read past its end is caught.
  std::vector<uint8_t> Payload(size_t max) {
    const size_t n = std::min<size_t>(U8() % (max + 1), Remaining());
    std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t at_ = 0;
};

// Component ids: mostly slots that exist in the targets, the last slot, the first ids
// outside the range, the instance-level -1, and now and then any value.
inline int32_t ComponentId(FuzzInput &in) {
  static constexpr int32_t kIds[] = {0, 1, 2, 3, 99, 100, -1, -2, 4, 50, INT32_MIN, INT32_MAX};
  return in.PickOrAny(kIds);
}

// Channel counts and masks that a host would offer, and some it should not.
inline int32_t ChannelCount(FuzzInput &in) {
  static constexpr int32_t kCounts[] = {2, 8, 6, 1, 0, -1, 9, 7, 3, 4, 5, INT32_MIN, INT32_MAX, 16};
  return in.PickOrAny(kCounts);
}

inline uint32_t ChannelMask(FuzzInput &in) {
  static constexpr uint32_t kMasks[] = {0x3, 0x63F, 0x3F, 0x60F, 0x0, 0x4, 0x7, 0xB, 0x33, 0x603,
                                        0x8,  0xFFFFFFFF, 0x3FFFF, 0x1C0, 0x40000, 0x63B};
  return in.PickOrAny(kMasks);
}

// Frame counts: the usual block sizes, the edges of the 512-frame limit, empty and
// negative counts, and longer blocks (up to kMaxFrames, whose buffers the target
// provides in full).
constexpr int32_t kMaxFrames = 4096;

inline int32_t Frames(FuzzInput &in) {
  static constexpr int32_t kFrames[] = {512, 480, 441, 1, 0, -1, 511, 513, 1024, 1025, 4096, 64, 2, INT32_MIN, 3};
  const uint8_t choice = in.U8();
  if (choice < 0xF0) return kFrames[choice % std::size(kFrames)];
  const int32_t any = int32_t(in.U16()) - 1024;
  return std::min(any, kMaxFrames);
}

inline uint32_t SampleRate(FuzzInput &in) {
  static constexpr uint32_t kRates[] = {48000, 44100, 96000, 8000, 192000, 0, 1, 2, 0xFFFFFFFF, 0x80000000};
  return in.PickOrAny(kRates);
}

// A format as a host fills it, with the slot maps sometimes rebuilt from the mask and
// sometimes left as arbitrary bytes (the engine must not trust them).
inline StreamFormat Format(FuzzInput &in) {
  StreamFormat f{};
  f.ChannelCount = ChannelCount(in);
  f.ChannelMask = ChannelMask(in);
  f.Frames = Frames(in);
  f.SampleRate = SampleRate(in);
  if (in.Bit()) {
    for (uint8_t &slot : f.ChannelToSlot) slot = in.U8();
    for (uint8_t &speaker : f.SlotToSpeaker) speaker = in.U8();
  }
  return f;
}

// One sample: mostly ordinary audio, with NaN, infinities, denormals, the largest
// values and signed zeros mixed in.
inline float Sample(FuzzInput &in) {
  const uint8_t kind = in.U8();
  switch (kind % 16) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -std::numeric_limits<float>::infinity();
    case 3: return std::numeric_limits<float>::denorm_min();
    case 4: return -std::numeric_limits<float>::denorm_min() * 3.0f;
    case 5: return std::numeric_limits<float>::max();
    case 6: return -std::numeric_limits<float>::max();
    case 7: return -0.0f;
    case 8: return in.F32();
    default: return float(int8_t(kind)) / 128.0f;
  }
}

// The eight slot buffers of one block, each exactly `frames` samples long (at least one
// sample, so that every pointer is valid), plus the AudioBlock that points at them.
class BlockBuffers {
 public:
  explicit BlockBuffers(int32_t frames) {
    const size_t length = size_t(std::max(frames, 1));
    for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      storage_[k].assign(length, 0.0f);
      pointers_[k] = storage_[k].data();
    }
  }

  size_t Length() const { return storage_[0].size(); }
  float *Channel(int k) { return storage_[k].data(); }
  float **Pointers() { return pointers_; }

  // Fills the buffers from the input: a few samples from the bytes, repeated over the
  // block (so that long blocks do not need long inputs), the rest a quiet ramp.
  void Fill(FuzzInput &in) {
    float pattern[16];
    const int count = 1 + in.U8() % 16;
    for (int i = 0; i < count; ++i) pattern[i] = Sample(in);
    for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      const int shift = k * 3;
      for (size_t i = 0; i < storage_[k].size(); ++i) storage_[k][i] = pattern[(i + size_t(shift)) % size_t(count)];
    }
  }

  AudioBlock Block(uint32_t mode) { return AudioBlock{pointers_, 0x0123456789ABCDEFull, mode, 0}; }

 private:
  std::vector<float> storage_[BVDSP_MAX_CHANNELS];
  float *pointers_[BVDSP_MAX_CHANNELS];
};

// The buffer length a block needs: the larger frame count of its two formats.
inline int32_t DeclaredFrames(const StreamFormat &input, const StreamFormat &output) {
  return std::max(input.Frames, output.Frames);
}

// Room for the reply of one data id, exactly as large as its largest reply (eight peak
// meters, the analysis reply, the rate) and empty for ids without a reply; an empty
// room is still a valid address, and a byte written past any room is caught.
class ReplyRoom {
 public:
  explicit ReplyRoom(int32_t dataId) : size_(RoomFor(dataId)), bytes_(new uint8_t[size_]) {}
  uint8_t *Address() { return bytes_.get(); }

 private:
  static size_t RoomFor(int32_t dataId) {
    switch (dataId) {
      case -6: return 4 + 4 * BVDSP_MAX_CHANNELS;
      case 2: return 9;
      case 3: return 4;
      default: return 0;
    }
  }
  size_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
};

// Parameter ids: the whole instance table (-31 to -1), the virtualizer's 0 to 16 and
// the first ids past both, or any value.
inline int32_t ParameterId(FuzzInput &in) {
  const uint8_t choice = in.U8();
  if (choice < 32) return -int32_t(choice) - 1;  // -1 .. -32
  if (choice < 250) return int32_t(choice % 18);  // 0 .. 17
  return in.I32();
}

inline int32_t DataId(FuzzInput &in) {
  static constexpr int32_t kIds[] = {2, 0, 1, 3, -6, 4, -5, -7, -1, INT32_MIN, INT32_MAX};
  return in.PickOrAny(kIds);
}

// Floats a parameter may meet: ordinary settings, the edges of the rates and delay
// capacities, and values that no designer should trust.
inline float InterestingFloat(FuzzInput &in) {
  static constexpr float kValues[] = {
      0.0f,  1.0f,     -1.0f,   0.7071f, 100.0f,  1000.0f, 20000.0f, 24000.0f, 22050.0f, 48000.0f,
      5.0f,  40.0f,    1e-30f,  1e30f,   -6.0f,   -200.0f, 200.0f,   3.0e38f,  0.5f,     4000.0f,
      1e-45f, 96000.0f, -0.0f,  10.0f,   2.0e9f,  -2.0e9f,
  };
  const uint8_t choice = in.U8();
  if (choice < std::size(kValues)) return kValues[choice];
  switch (choice) {
    case 0xFC: return std::numeric_limits<float>::quiet_NaN();
    case 0xFD: return std::numeric_limits<float>::infinity();
    case 0xFE: return -std::numeric_limits<float>::infinity();
    default: return in.F32();
  }
}

// A payload either as raw bytes or as a run of typed fields (floats, bytes, 16-bit
// channel numbers), which reaches the deeper branches of the designers sooner.
inline std::vector<uint8_t> ParameterPayload(FuzzInput &in) {
  if (in.Bit()) return in.Payload(40);
  std::vector<uint8_t> out;
  const int fields = in.U8() % 8;
  for (int f = 0; f < fields; ++f) {
    switch (in.U8() % 3) {
      case 0: {
        const float value = InterestingFloat(in);
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
        break;
      }
      case 1: out.push_back(in.U8()); break;
      case 2: {
        const uint16_t channel = in.U8() % 4 == 0 ? in.U16() : uint16_t(int16_t(in.U8() % 10) - 1);
        out.push_back(uint8_t(channel));
        out.push_back(uint8_t(channel >> 8));
        break;
      }
    }
  }
  // Sometimes one byte short of the fields, to reach the short-payload paths.
  if (!out.empty() && in.U8() % 4 == 0) out.pop_back();
  return out;
}

// FFT sizes: powers of two across the whole range the engine accepts (those above the
// allocator's limit must be refused cleanly), their neighbours, and any value.
inline uint32_t FftSize(FuzzInput &in) {
  const uint8_t choice = in.U8();
  if (choice < 64) return 1u << (choice % 32);
  if (choice < 96) return (1u << (choice % 32)) + 1u;
  if (choice < 128) return (1u << (choice % 32)) - 1u;
  if (choice < 240) return 1u << (1 + choice % 12);  // 2 .. 4096: cheap and common
  return in.U32();
}

// An analysis request of data id 2: analyser index, a byte without meaning, the
// integrate flag, the FFT size and the band selector; sometimes cut short.
inline std::vector<uint8_t> AnalysisRequest(FuzzInput &in) {
  static constexpr int32_t kSelectors[] = {3, 6, 12, 24, 48, -24, 1, 0, -1, 2, 96};
  std::vector<uint8_t> out;
  out.push_back(in.U8() % 4 == 3 ? in.U8() : in.U8() % 2);
  out.push_back(in.U8());
  out.push_back(in.U8() % 2);
  const uint32_t n = FftSize(in);
  const uint32_t selector = uint32_t(in.PickOrAny(kSelectors));
  for (int b = 0; b < 4; ++b) out.push_back(uint8_t(n >> (8 * b)));
  for (int b = 0; b < 4; ++b) out.push_back(uint8_t(selector >> (8 * b)));
  if (in.U8() % 8 == 0) out.resize(in.U8() % out.size());
  return out;
}

// Analyses cost time in proportion to their FFT size: one of 2^21 points (the largest
// whose buffers the allocator grants, see target_setup.cpp) takes seconds under the
// sanitizers. An input may run one analysis above 2^16 points; the targets skip the
// others, so that no input of many such requests runs into the time limit. Larger sizes
// are cheap: their allocation is refused and the request answers nothing.
class AnalysisBudget {
 public:
  // Whether the data call may run; counts it when it is a costly analysis.
  bool Allow(int32_t dataId, const std::vector<uint8_t> &request) {
    if (dataId != 2 || request.size() < 11) return true;
    const uint32_t n = uint32_t(request[3]) | uint32_t(request[4]) << 8 | uint32_t(request[5]) << 16 |
                       uint32_t(request[6]) << 24;
    const bool costly = n > (1u << 16) && n <= (1u << 21) && (n & (n - 1)) == 0;
    if (!costly) return true;
    if (costlyDone_) return false;
    costlyDone_ = true;
    return true;
  }

 private:
  bool costlyDone_ = false;
};

}  // namespace fuzz
