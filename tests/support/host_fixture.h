// A small host for tests: one engine instance, eight planar 512-sample slot buffers,
// and the common export calls with their byte payloads (built as host_payload.h says).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bvdsp.h"
#include "support/host_payload.h"

struct DspInstance;

namespace bvdsp::test {

// The 4 + 4n bytes of a peak-meter reply, decoded.
struct MeterReply {
  uint32_t bytesWritten = 0;
  uint32_t count = 0;
  std::vector<float> peaks;
};

// Eight planar slot buffers of 512 samples and the block that points at them.
struct HostBuffers {
  alignas(64) float samples[BVDSP_MAX_CHANNELS][BVDSP_MAX_FRAMES];
  float *channels[BVDSP_MAX_CHANNELS];
  AudioBlock block;

  HostBuffers();
  void Clear();
  // Slot k sample i = base(k) + i·step(k): distinct, exactly representable values.
  void FillRamp(uint32_t slotMask, float scale = 1.0f / 1024.0f);
  // Fills slot k with value(k, i).
  template <class F>
  void Fill(int32_t slot, F value) {
    for (int32_t i = 0; i < BVDSP_MAX_FRAMES; ++i) samples[slot][i] = value(i);
  }
};

// Eight planar slot buffers longer than a block's 512-frame limit, and their block.
struct LongBuffers {
  std::vector<std::vector<float>> storage;
  float *channels[BVDSP_MAX_CHANNELS];
  AudioBlock block;

  LongBuffers(int32_t frames, float value);
  LongBuffers(const LongBuffers &) = delete;
  LongBuffers &operator=(const LongBuffers &) = delete;
};

// One engine instance for a test, freed (components first) when it goes away.
class TestHost {
 public:
  explicit TestHost(uint32_t flags = 0, int32_t hostType = 0);
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  DspInstance *Instance() const { return instance_; }
  HostBuffers &Buffers() { return *buffers_; }

  void Create(int32_t type, int32_t id, int32_t sampleRate = 48000);
  void Dispose(int32_t id, int32_t type = 0);
  uint32_t SetU8(int32_t id, int32_t parameter, uint8_t value);
  uint32_t SetF32(int32_t id, int32_t parameter, float value);
  uint32_t Set(int32_t id, int32_t parameter, const PayloadBuilder &payload);
  MeterReply ReadMeters(int32_t id);
  void Process(const StreamFormat &input, const StreamFormat &output);

 private:
  DspInstance *instance_;
  std::vector<HostBuffers> storage_;
  HostBuffers *buffers_;
};

}  // namespace bvdsp::test
