// A small printf-style formatter for UTF-16 text, the same on every platform.
// The C libraries disagree about what "%s" takes in a wide format (a wide string on
// Windows, a narrow one in C99), so the trace formats its lines itself: "%s" always takes
// a zero-terminated char16_t string (null prints "(null)"), "%c" one UTF-16 code unit
// (passed as int).
//
// Conversions: %d %i %u %x %X %o %f %F %e %E %g %G %s %c %%, with the flags - + blank # 0,
// a width and a precision (numbers or *), and the length modifiers hh h l ll z j t for the
// integer conversions. Numbers are converted with the C library's snprintf and widened,
// so they read exactly as printf would print them. An unknown conversion is copied as it
// stands.
//
// No heap allocation. Any thread.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace bvdsp {

// Formats into out[0..capacity) and zero-terminates; what does not fit in capacity - 1
// characters is left off. Returns the number of characters written (without the zero).
// capacity 0 writes nothing and returns 0.
uint32_t FormatWideV(char16_t *out, uint32_t capacity, const char16_t *format, va_list args);
uint32_t FormatWide(char16_t *out, uint32_t capacity, const char16_t *format, ...);

}  // namespace bvdsp
