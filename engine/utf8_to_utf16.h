// UTF-8 to UTF-16 for trace lines: never fails; each malformed sequence becomes U+FFFD.
#pragma once

#include <cstddef>

namespace bvdsp {

// Converts the zero-terminated text into destination (capacity code units, at least 1),
// always zero-terminated; text that does not fit is cut at a whole character.
void Utf8ToUtf16(const char *text, char16_t *destination, size_t capacity);

}  // namespace bvdsp
