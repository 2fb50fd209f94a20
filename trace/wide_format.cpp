// The trace's own UTF-16 formatter (see wide_format.h).
#include "trace/wide_format.h"

#include <cstddef>
#include <cstdio>

namespace bvdsp {
namespace {

// Widths and precisions beyond this are taken as this: no trace line needs more, and it
// bounds the narrow buffer of one number.
constexpr int kMaxFieldWidth = 500;

// The bounded output that all formatting goes through. Put keeps length at capacity - 1 or less
// and silently drops the rest, so there is always room for the terminating zero: a capacity of 4
// takes three characters. This relies on a capacity of at least 1, which FormatWideV checks first.
struct WideWriter {
  char16_t *out;
  uint32_t capacity;
  uint32_t length;

  void Put(char16_t c) {
    if (length + 1 < capacity) out[length++] = c;
  }
  // A zero or negative count writes nothing, so callers pass width minus text length without
  // comparing the two.
  void Repeat(char16_t c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits and leaves p on the first other character; no digits give 0. Once the value
// reaches 100000, further digits are skipped but still consumed, which prevents overflow and keeps
// them out of the output: "1234567" reads as 123456.
int ReadNumber(const char16_t *&p) {
  int value = 0;
  while (IsDigit(*p)) {
    if (value < 100000) value = value * 10 + (*p - u'0');
    ++p;
  }
  return value;
}

enum class Length { None, Hh, H, L, Ll, Z, J, T };

// The narrow conversion text for snprintf: "%" flags [width] [.precision] modifier conversion.
void BuildNarrowConversion(char *narrowFormat, const char *flags, int width, int precision, const char *modifier, char conversion) {
  // 48 bytes hold the longest result: "%", six flags, a width and a precision of up to 500, "ll"
  // and the letter. Nothing is cut, so the counts snprintf returns can be added to n.
  std::snprintf(narrowFormat, 48, "%%%s", flags);
  size_t n = 0;
  while (narrowFormat[n]) ++n;
  if (width > 0) n += std::snprintf(narrowFormat + n, 48 - n, "%d", width);
  // Precision 0 is passed on, unlike width 0, because "%.0f" differs from "%f"; only -1 means none
  // was given.
  if (precision >= 0) n += std::snprintf(narrowFormat + n, 48 - n, ".%d", precision);
  std::snprintf(narrowFormat + n, 48 - n, "%s%c", modifier, conversion);
}

void PutNarrow(WideWriter &writer, const char *text) {
  for (const char *c = text; *c; ++c) writer.Put(static_cast<unsigned char>(*c));
}

}  // namespace

uint32_t FormatWideV(char16_t *out, uint32_t capacity, const char16_t *format, va_list args) {
  if (!out || capacity == 0) return 0;
  WideWriter writer{out, capacity, 0};
  const char16_t *p = format ? format : u"";
  while (*p) {
    if (*p != u'%') {
      writer.Put(*p++);
      continue;
    }
    // Kept so that an unfinished or unknown conversion can be copied from its "%".
    const char16_t *start = p++;
    // Flags.
    char flags[8] = {};
    int flagCount = 0;
    bool leftAlign = false;
    for (;; ++p) {
      const char16_t c = *p;
      if (c != u'-' && c != u'+' && c != u' ' && c != u'#' && c != u'0') break;
      if (c == u'-') leftAlign = true;
      // Flags past the sixth are dropped, which leaves the array zero-terminated; leftAlign is set
      // before this limit applies.
      if (flagCount < 6) flags[flagCount++] = static_cast<char>(c);
    }
    // Width.
    int width = 0;
    if (*p == u'*') {
      width = va_arg(args, int);
      // As in printf, a negative width argument means left alignment: -8 pads on the right to 8
      // characters.
      if (width < 0) {
        leftAlign = true;
        if (flagCount < 6) flags[flagCount++] = '-';
        width = -width;
      }
      ++p;
    } else {
      width = ReadNumber(p);
    }
    if (width > kMaxFieldWidth) width = kMaxFieldWidth;
    // Precision.
    int precision = -1;
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        precision = va_arg(args, int);
        if (precision < 0) precision = -1;
        ++p;
      } else {
        precision = ReadNumber(p);
      }
    }
    // With both limits at 500, narrow holds any number: the longest "%f" is a sign, 309 digits,
    // the point and 500 decimals, 811 characters in its 1564 bytes.
    if (precision > kMaxFieldWidth) precision = kMaxFieldWidth;
    // Length modifier.
    Length length = Length::None;
    // The doubled letters are tested first; otherwise "%hhd" would be taken as "h" followed by an
    // unknown conversion "h".
    if (p[0] == u'h' && p[1] == u'h') {
      length = Length::Hh;
      p += 2;
    } else if (p[0] == u'l' && p[1] == u'l') {
      length = Length::Ll;
      p += 2;
    } else if (*p == u'h') {
      length = Length::H;
      ++p;
    } else if (*p == u'l') {
      length = Length::L;
      ++p;
    } else if (*p == u'z') {
      length = Length::Z;
      ++p;
    } else if (*p == u'j') {
      length = Length::J;
      ++p;
    } else if (*p == u't') {
      length = Length::T;
      ++p;
    }

    const char16_t conversion = *p;
    // Must be handled before p advances, or the loop would step over the format's terminating
    // zero. "50%" comes out unchanged.
    if (conversion == 0) {
      // A format that ends inside a conversion: copy what is left as it stands.
      for (const char16_t *c = start; c < p; ++c) writer.Put(*c);
      break;
    }
    ++p;
    char narrow[kMaxFieldWidth * 3 + 64];
    char narrowFormat[48];
    switch (conversion) {
      case u'%':
        writer.Put(u'%');
        break;
      case u'd':
      case u'i': {
        long long value = 0;
        switch (length) {
          // Variable arguments narrower than int arrive promoted, so they are fetched as int and
          // cut here: 300 with "%hhd" prints 44.
          case Length::Hh: value = static_cast<signed char>(va_arg(args, int)); break;
          case Length::H: value = static_cast<short>(va_arg(args, int)); break;
          case Length::L: value = va_arg(args, long); break;
          case Length::Ll: value = va_arg(args, long long); break;
          case Length::Z:
          case Length::T: value = va_arg(args, ptrdiff_t); break;
          case Length::J: value = va_arg(args, long long); break;
          case Length::None: value = va_arg(args, int); break;
        }
        BuildNarrowConversion(narrowFormat, flags, width, precision, "ll", 'd');
        std::snprintf(narrow, sizeof(narrow), narrowFormat, value);
        PutNarrow(writer, narrow);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        // Widened without a sign, so a 32-bit -1 under "%x" prints ffffffff, not sixteen digits.
        unsigned long long value = 0;
        switch (length) {
          case Length::Hh: value = static_cast<unsigned char>(va_arg(args, unsigned int)); break;
          case Length::H: value = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
          case Length::L: value = va_arg(args, unsigned long); break;
          case Length::Ll: value = va_arg(args, unsigned long long); break;
          case Length::Z:
          case Length::T: value = va_arg(args, size_t); break;
          case Length::J: value = va_arg(args, unsigned long long); break;
          case Length::None: value = va_arg(args, unsigned int); break;
        }
        BuildNarrowConversion(narrowFormat, flags, width, precision, "ll", static_cast<char>(conversion));
        std::snprintf(narrow, sizeof(narrow), narrowFormat, value);
        PutNarrow(writer, narrow);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        const double value = va_arg(args, double);
        BuildNarrowConversion(narrowFormat, flags, width, precision, "", static_cast<char>(conversion));
        std::snprintf(narrow, sizeof(narrow), narrowFormat, value);
        PutNarrow(writer, narrow);
        break;
      }
      case u'c': {
        const char16_t value = static_cast<char16_t>(va_arg(args, int));
        if (!leftAlign) writer.Repeat(u' ', width - 1);
        writer.Put(value);
        if (leftAlign) writer.Repeat(u' ', width - 1);
        break;
      }
      case u's': {
        // Length modifiers play no part here: "%ls" and "%hs" take the same char16_t string.
        const char16_t *text = va_arg(args, const char16_t *);
        if (!text) text = u"(null)";
        int count = 0;
        while (text[count] && (precision < 0 || count < precision)) ++count;
        if (!leftAlign) writer.Repeat(u' ', width - count);
        for (int i = 0; i < count; ++i) writer.Put(text[i]);
        if (leftAlign) writer.Repeat(u' ', width - count);
        break;
      }
      default:
        // Not a conversion of ours: copied as it stands, nothing is taken from the arguments.
        for (const char16_t *c = start; c < p; ++c) writer.Put(*c);
        break;
    }
  }
  writer.out[writer.length] = 0;
  // Unlike snprintf, this counts what was stored, not what was needed, so ValueTextBuffer::Append
  // can add it to its length and stay within its buffer.
  return writer.length;
}

uint32_t FormatWide(char16_t *out, uint32_t capacity, const char16_t *format, ...) {
  va_list args;
  va_start(args, format);
  const uint32_t length = FormatWideV(out, capacity, format, args);
  va_end(args);
  return length;
}

}  // namespace bvdsp
