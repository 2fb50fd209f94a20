// The UTF-16 formatter: numbers read as the C library prints them, %s takes UTF-16 text,
// and the output is cut to the buffer.
#include <cstdio>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace bvdsp {
namespace {

using test::Widen;

// Checks the UTF-16 formatter by running the same format and arguments through it and through
// snprintf, then comparing the two as UTF-16. Text conversions differ from the narrow library, so
// those are compared with literal strings instead. Both helpers use 512-unit buffers, so a longer
// result would be cut.
template <typename... Args>
std::u16string Wide(const char16_t *format, Args... args) {
  char16_t out[512];
  FormatWide(out, 512, format, args...);
  return out;
}

// The same format through the narrow C library, widened: the reference for numbers.
template <typename... Args>
std::u16string Narrow(const char *format, Args... args) {
  char out[512];
  std::snprintf(out, sizeof(out), format, args...);
  return Widen(out);
}

TEST(WideFormat, IntegerConversionsMatchTheCLibrary) {
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
  const int values[] = {0, 7, -7, 48000, 2147483647, -2147483647 - 1};
  for (int v : values) {
    EXPECT_EQ(Wide(u"%i|%d|%5d|%-5d|%05d|%+d|% d|%.3d", v, v, v, v, v, v, v, v),
              Narrow("%i|%d|%5d|%-5d|%05d|%+d|% d|%.3d", v, v, v, v, v, v, v, v)) << v;
    // The unsigned conversions need an unsigned argument; -7 becomes 4294967289.
    const unsigned u = static_cast<unsigned>(v);
    EXPECT_EQ(Wide(u"%u|%x|%X|%#x|%08X|%o", u, u, u, u, u, u), Narrow("%u|%x|%X|%#x|%08X|%o", u, u, u, u, u, u)) << v;
  }
  EXPECT_EQ(Wide(u"%lld %llX %llu", -5ll, 0x1122334455667788ull, 18446744073709551615ull),
            Narrow("%lld %llX %llu", -5ll, 0x1122334455667788ull, 18446744073709551615ull));
  // The length modifiers narrow the value before printing: 300 reads as 44 and 70000 as 4464.
  EXPECT_EQ(Wide(u"%hhd %hu %zu", 300, 70000, size_t{12}), Narrow("%hhd %hu %zu", 300, 70000, size_t{12}));
  // Each star takes an int argument ahead of the value, so the last group prints 42 with four
  // digits, 0042.
  EXPECT_EQ(Wide(u"%*d|%-*d|%.*d", 6, 42, 6, 42, 4, 42), Narrow("%*d|%-*d|%.*d", 6, 42, 6, 42, 4, 42));
}

TEST(WideFormat, FloatingConversionsMatchTheCLibrary) {
  const double values[] = {0.0, 0.5, -1.25, 1.0 / 3.0, 48000.0, 1e-7, 123456789.125};
  for (double v : values) {
    EXPECT_EQ(Wide(u"%f|%.2f|%10.3f|%-10.1f|%e|%g|%G", v, v, v, v, v, v, v),
              Narrow("%f|%.2f|%10.3f|%-10.1f|%e|%g|%G", v, v, v, v, v, v, v)) << v;
  }
}

TEST(WideFormat, StringsAndCharactersAreUtf16) {
  EXPECT_EQ(Wide(u"%s", u"Nombrix"), u"Nombrix");
  EXPECT_EQ(Wide(u"[%8s][%-8s][%.3s]", u"abc", u"abc", u"abcdef"), u"[     abc][abc     ][abc]");
  // The cast keeps the argument a character pointer; a bare nullptr would be deduced as its own
  // type.
  EXPECT_EQ(Wide(u"%s", static_cast<const char16_t *>(nullptr)), u"(null)");
  EXPECT_EQ(Wide(u"%s", u"\u00e9\u20ac\U0001F600"), u"\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Wide(u"%c%c|%3c|%-3c|", u'A', 0x20AC, u'b', u'c'), u"A\u20ac|  b|c  |");
  // An unknown conversion and a lone percent sign at the end are copied as they stand.
  EXPECT_EQ(Wide(u"100%% %q %", 1), u"100% %q %");
}

TEST(WideFormat, OutputIsCutToTheBufferAndTerminated) {
  char16_t out[8];
  // The filler makes a missing terminator visible.
  for (char16_t &c : out) c = u'#';
  // The full text has 12 characters; 7 fit beside the zero, and the result counts those 7.
  EXPECT_EQ(FormatWide(out, 8, u"%s-%i", u"abcdef", 12345), 7u);
  EXPECT_EQ(std::u16string(out), u"abcdef-");
  EXPECT_EQ(FormatWide(out, 1, u"abc"), 0u);
  EXPECT_EQ(out[0], 0);
  // With size 0 there is no room even for the zero.
  EXPECT_EQ(FormatWide(out, 0, u"abc"), 0u);
}

}  // namespace
}  // namespace bvdsp
