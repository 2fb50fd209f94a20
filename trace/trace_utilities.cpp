// Small text utilities of the trace.
#include "trace/trace_utilities.h"

#include <cstring>

#include "trace/wide_format.h"

namespace bvdsp {
namespace {

// A text built piece by piece in 1024 characters; what does not fit is left off.
struct ValueTextBuffer {
  char16_t text[1024] = {};
  uint32_t length = 0;

  void Put(char16_t c) {
    if (length + 1 < 1024) text[length++] = c;
  }
  template <typename... Args>
  void Append(const char16_t *format, Args... args) {
    length += FormatWide(text + length, 1024 - length, format, args...);
  }
};

// Appends the zero-terminated strings of the data as REG_SZ (one) or REG_MULTI_SZ (up to
// the empty string that ends the list). Reads unit by unit: registry data need not be
// aligned for char16_t, and it is never read past its size.
void AppendStrings(ValueTextBuffer &out, const uint8_t *bytes, uint32_t units, bool list) {
  auto unitAt = [bytes](uint32_t i) {
    char16_t unit;
    std::memcpy(&unit, bytes + 2 * i, 2);
    return unit;
  };
  uint32_t i = 0;
  while (i < units) {
    const uint32_t start = i;
    while (i < units && unitAt(i)) ++i;
    if (i == start && list) break;
    for (uint32_t k = start; k < i; ++k) out.Put(unitAt(k));
    if (!list) break;
    ++i;
  }
}

uint64_t ReadLittleEndian(const uint8_t *bytes, int32_t size, int32_t width) {
  uint64_t value = 0;
  for (int32_t i = 0; i < width && i < size; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// UTF-8 bytes of the code point that starts at text[i], and the code units it takes.
int32_t Utf8Bytes(const char16_t *text, int32_t *units) {
  const char16_t unit = text[0];
  *units = 1;
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (unit >= 0xD800 && unit <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
    *units = 2;
    return 4;
  }
  return 3;  // other units, and unpaired surrogates as U+FFFD
}

template <typename Text>
Text TokenAfter(const Text &text, const Text &key) {
  const size_t found = text.find(key);
  if (found == Text::npos) return Text();
  const size_t start = found + key.size();
  const size_t blank = text.find(static_cast<typename Text::value_type>(' '), start);
  return text.substr(start, blank == Text::npos ? Text::npos : blank - start);
}

}  // namespace

std::u16string FormatRegistryValueText(const void *data, uint32_t type, int32_t size) {
  ValueTextBuffer out;
  const auto *bytes = static_cast<const uint8_t *>(data);
  const int32_t available = bytes && size > 0 ? size : 0;
  switch (type) {
    case kRegSz:
    case kRegMultiSz:
      AppendStrings(out, bytes, static_cast<uint32_t>(available) / 2, type == kRegMultiSz);
      break;
    case kRegBinary:
      out.Append(u"[ ");
      for (int32_t i = 0; i < available; ++i) out.Append(u"0x%02X ", static_cast<unsigned>(bytes[i]));
      out.Append(u"]\n");
      break;
    case kRegDword:
      out.Append(u"0x%04X\n", static_cast<unsigned>(ReadLittleEndian(bytes, available, 4)));
      break;
    case kRegQword:
      out.Append(u"0x%08llX\n", static_cast<unsigned long long>(ReadLittleEndian(bytes, available, 8)));
      break;
    default:
      out.Append(u"<unsupported data type>\n");
      break;
  }
  return std::u16string(out.text, out.length);
}

std::u16string FormatSystemErrorText(uint32_t errorCode) {
  if (errorCode == 0) return std::u16string();
  char16_t message[4096];
  uint32_t length = PlatformSystemMessage(errorCode, message, 4096);
  while (length > 0 && (message[length - 1] == u'\n' || message[length - 1] == u'\r')) --length;
  return std::u16string(message, length);
}

int32_t WideToUtf8(const char16_t *text, char *out) {
  if (!out) return 0;
  out[0] = 0;
  if (!text) return 0;
  const int32_t needed = PlatformWideToUtf8(text, -1, nullptr, 0);
  if (needed <= 0) return 0;
  if (needed <= kWideToUtf8BufferSize) {
    PlatformWideToUtf8(text, -1, out, kWideToUtf8BufferSize);
    return needed;
  }
  // Too long: the longest prefix of whole characters that leaves room for the zero.
  int32_t units = 0;
  int32_t bytes = 0;
  for (;;) {
    int32_t step = 0;
    const int32_t n = Utf8Bytes(text + units, &step);
    if (bytes + n > kWideToUtf8BufferSize - 1) break;
    bytes += n;
    units += step;
  }
  const int32_t written = units > 0 ? PlatformWideToUtf8(text, units, out, kWideToUtf8BufferSize - 1) : 0;
  out[written > 0 ? written : 0] = 0;
  return kWideToUtf8BufferSize;
}

std::string TokenAfterKey(const std::string &text, const std::string &key) { return TokenAfter(text, key); }
std::string TokenAfterKey(const char *text, const std::string &key) {
  return TokenAfter(std::string(text ? text : ""), key);
}
std::u16string TokenAfterKey(const std::u16string &text, const std::u16string &key) { return TokenAfter(text, key); }
std::u16string TokenAfterKey(const char16_t *text, const std::u16string &key) {
  return TokenAfter(std::u16string(text ? text : u""), key);
}

int32_t IsRestrictedProductType(int32_t productType) {
  return productType == 0xBD || productType == static_cast<int32_t>(0xABCDABCDu) ? 1 : 0;
}

ClsidText &ClsidToString(ClsidText &holder, const PlatformGuid &clsid) {
  FreeClsidString(holder);
  PlatformStringFromClsid(clsid, &holder.Text);
  return holder;
}

void FreeClsidString(ClsidText &holder) {
  PlatformTaskMemFree(holder.Text);
  holder.Text = nullptr;
}

}  // namespace bvdsp
