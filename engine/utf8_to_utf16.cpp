/*
 * Turns a zero-terminated UTF-8 string into UTF-16, one code point per pass. The decoder advances
 * the shared read index on every call, so the loop moves on past malformed input, and the writer
 * keeps one unit free for its own zero.
 */
#include "engine/utf8_to_utf16.h"

#include <cstdint>

namespace bvdsp {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[*i], advancing *i past it (or past one bad byte).
char32_t DecodeOne(const unsigned char *text, size_t *i) {
  const unsigned char lead = text[*i];
  int length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    ++*i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++*i;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = text[*i + size_t(k)];  // the terminating zero stops here too
    // Only the bytes accepted so far are skipped, so the offending byte is decoded afresh: E2 82
    // 41 gives U+FFFD, then 'A'.
    if ((next & 0xC0) != 0x80) {
      *i += size_t(k);
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  *i += size_t(length);
  // Catches overlong forms the lead byte lets through: E0 80 80 yields 0, below 0x800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  return value;
}

}  // namespace

void Utf8ToUtf16(const char *text, char16_t *destination, size_t capacity) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t out = 0;
  size_t i = 0;
  while (bytes[i] != 0) {
    const char32_t c = DecodeOne(bytes, &i);
    if (c >= 0x10000) {
      // A surrogate pair is written whole or not at all: with capacity 3 it fits at out 0, not at
      // 1.
      if (out + 2 >= capacity) break;
      destination[out++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      destination[out++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (out + 1 >= capacity) break;
      destination[out++] = char16_t(c);
    }
  }
  destination[out] = 0;
}

}  // namespace bvdsp
