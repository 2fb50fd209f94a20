/*
 * Sets up one engine instance with planar sample buffers and drives it through the exported calls.
 * The constructors point each block at channel pointers inside the same object, so a block is
 * usable only while that object stays in place. Parameter setters end in BVDSPAPI_SetParameter,
 * and ReadMeters turns reply bytes back into numbers.
 */
#include "support/host_fixture.h"

#include <cstring>

#include "engine/instance.h"

namespace bvdsp::test {

LongBuffers::LongBuffers(int32_t frames, float value)
    : storage(BVDSP_MAX_CHANNELS, std::vector<float>(size_t(frames), value)), block{channels, 0, 0, 0} {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) channels[k] = storage[size_t(k)].data();
}

HostBuffers::HostBuffers() {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) channels[k] = samples[k];
  block = AudioBlock{channels, 0x1122334455667788ull, 0, 0};
  Clear();
}

void HostBuffers::Clear() { std::memset(samples, 0, sizeof(samples)); }

void HostBuffers::FillRamp(uint32_t slotMask, float scale) {
  for (int32_t k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    if (!(slotMask & (1u << k))) continue;
    // The ramp repeats after 97 samples: slot 0 starts at 37 + 0 - 48 = -11 times scale, and
    // sample 97 has that value again.
    for (int32_t i = 0; i < BVDSP_MAX_FRAMES; ++i) {
      // Small integers times a power of two: every value is exact in single precision.
      samples[k][i] = float((k + 1) * 37 + (i % 97) - 48) * scale;
    }
  }
}

// The vector builds its single element in place on the heap, so the channel pointers set in its
// constructor stay right. buffers_ takes its address and must be initialized after storage_.
TestHost::TestHost(uint32_t flags, int32_t hostType)
    : instance_(BVDSPAPI_Initialize(flags, "test", "bvdsp-tests", 0, 0, hostType)), storage_(1),
      buffers_(&storage_[0]) {}

TestHost::~TestHost() {
  if (!instance_) return;
  // Components go before the instance, since disposing them needs it.
  for (int32_t id = 0; id < BVDSP_MAX_COMPONENTS; ++id) {
    if (instance_->ComponentSlots[id]) BVDSPAPI_DisposeComponent(instance_, 0, id);
  }
  BVDSPAPI_Free(instance_);
}

void TestHost::Create(int32_t type, int32_t id, int32_t sampleRate) {
  BVDSPAPI_CreateComponent(instance_, type, id, sampleRate, sampleRate);
}

void TestHost::Dispose(int32_t id, int32_t type) { BVDSPAPI_DisposeComponent(instance_, type, id); }

uint32_t TestHost::SetU8(int32_t id, int32_t parameter, uint8_t value) {
  return BVDSPAPI_SetParameter(instance_, id, parameter, 0, &value, 1);
}

uint32_t TestHost::SetF32(int32_t id, int32_t parameter, float value) {
  return Set(id, parameter, PayloadBuilder().F32(value));
}

uint32_t TestHost::Set(int32_t id, int32_t parameter, const PayloadBuilder &payload) {
  return BVDSPAPI_SetParameter(instance_, id, parameter, 0, payload.Data(), payload.Size());
}

MeterReply TestHost::ReadMeters(int32_t id) {
  uint8_t reply[64] = {};
  MeterReply result;
  result.bytesWritten = BVDSPAPI_ReadWriteData(instance_, id, -6, nullptr, 0, reply);
  // A reply too short for the count leaves count 0 and peaks empty.
  if (result.bytesWritten < 4) return result;
  std::memcpy(&result.count, reply, 4);
  // The number of peaks follows from the bytes written, not from count: 12 bytes give the peaks at
  // offsets 4 and 8.
  for (uint32_t offset = 4; offset + 4 <= result.bytesWritten; offset += 4) {
    float peak;
    std::memcpy(&peak, reply + offset, 4);
    result.peaks.push_back(peak);
  }
  return result;
}

void TestHost::Process(const StreamFormat &input, const StreamFormat &output) {
  BVDSPAPI_Process(instance_, &buffers_->block, &input, &output);
}

}  // namespace bvdsp::test
