// A libFuzzer target that drives one engine instance through the exports with calls,
// arguments and payloads taken from the fuzzer's bytes: whatever a host hands over, the
// engine must neither crash nor touch memory it does not own (run it with the address
// and undefined-behaviour sanitizers; see scripts/fuzz.sh).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bvdsp.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  int8_t I8() { return int8_t(U8()); }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
  // Up to max bytes of payload, copied so that a read past it is caught.
  std::vector<uint8_t> Payload(size_t max) {
    const size_t n = std::min<size_t>(U8() % (max + 1), size_ - std::min(at_, size_));
    std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int32_t kBufferFrames = 1536;

StreamFormat Format(Bytes &in) {
  StreamFormat f{};
  f.ChannelCount = in.I8() % 12;
  f.ChannelMask = in.U8() & 1 ? in.U32() : (in.U8() & 1 ? 0x63Fu : 0x3u);
  f.Frames = int16_t(in.U16()) % (kBufferFrames + 1);
  f.SampleRate = in.U8() & 1 ? 48000 : in.U32();
  return f;
}

int32_t Id(Bytes &in) { return in.I8() % 104; }  // mostly valid slots, some outside

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in(data, size);
  DspInstance *engine = BVDSPAPI_Initialize(in.U8(), "fuzz", nullptr, 0, 0, 0);
  if (!engine) return 0;
  std::vector<std::vector<float>> storage(8, std::vector<float>(kBufferFrames, 0.0f));
  float *channels[8];
  for (int k = 0; k < 8; ++k) channels[k] = storage[k].data();
  int creations = 0;
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    switch (in.U8() % 10) {
      case 0: {  // creation; the virtualizer designs 13 filters, so keep their number small
        const int32_t type = in.I8() % 3, id = Id(in);
        const int32_t rates[] = {48000, 44100, 8000, 2, 1, 0, -44100};
        const int32_t rate = rates[in.U8() % 7];
        if (creations++ < 4) BVDSPAPI_CreateComponent(engine, type, id, rate, rate);
        break;
      }
      case 1: BVDSPAPI_DisposeComponent(engine, in.I8() % 3, Id(in)); break;
      case 2: {
        const int32_t id = Id(in), parameter = in.I8() % 40;
        const std::vector<uint8_t> payload = in.Payload(48);
        BVDSPAPI_SetParameter(engine, id, parameter, 0, payload.data(), uint32_t(payload.size()));
        break;
      }
      case 3: {
        const int32_t id = Id(in), dataId = in.I8() % 8;
        std::vector<uint8_t> request = in.Payload(16);
        // Keep analysis sizes small enough to run quickly (the engine itself takes any).
        if (request.size() >= 7) request[6] &= 0x00, request[5] &= 0x01;
        uint8_t reply[64];
        BVDSPAPI_ReadWriteData(engine, id, dataId, request.data(), uint32_t(request.size()), reply);
        break;
      }
      case 4: {
        const StreamFormat input = Format(in), output = Format(in);
        for (auto &buffer : storage) {
          for (float &sample : buffer) sample = float(int8_t(in.U8())) / 64.0f;
        }
        const AudioBlock block{channels, 0, in.U8() % 2u, 0};
        BVDSPAPI_Process(engine, &block, &input, &output);
        break;
      }
      case 5: BVDSPAPI_SetInputGain(engine, float(in.I8()) / 16.0f); break;
      case 6: BVDSPAPI_Clear(engine, Id(in)); break;
      case 7: BVDSPAPI_OnIdle(engine); break;
      case 8: BVDSPAPI_Record(engine, in.U32(), in.U32()); break;
      case 9: {
        StreamFormat input = Format(in), output = Format(in);
        BVDSPAPI_IsInputFormatSupported(engine, &input, &output);
        BVDSPAPI_IsOutputFormatSupported(engine, &output, &input);
        BVDSPAPI_SetIOFormat(engine, &input, &output);
        break;
      }
    }
  }
  for (int32_t id = 0; id < 100; ++id) BVDSPAPI_DisposeComponent(engine, 0, id);
  BVDSPAPI_Free(engine);
  return 0;
}
