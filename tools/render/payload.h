// Little-endian parameter payloads, built field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace render {

// Each setter returns the payload itself, so calls chain and their order is the byte order; no
// padding goes between fields.
class Payload {
 public:
  Payload &U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  Payload &I16(int16_t v) {
    // Unsigned, so the shift brings in zeros: -2 becomes 0xFFFE, stored as FE FF.
    const uint16_t u = uint16_t(v);
    bytes_.push_back(uint8_t(u));
    bytes_.push_back(uint8_t(u >> 8));
    return *this;
  }
  Payload &U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Payload &I32(int32_t v) { return U32(uint32_t(v)); }
  Payload &F32(float v) {
    uint32_t u;
    // Takes the bit pattern, not a converted number: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    return U32(u);
  }
  const uint8_t *data() const { return bytes_.data(); }
  uint32_t size() const { return uint32_t(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace render
