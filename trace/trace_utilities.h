// Small text utilities of the trace. None keeps state; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace bvdsp {

// Registry value types that FormatRegistryValueText renders.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kRegQword = 11;

// Renders registry value data as text by type: REG_SZ the text; REG_BINARY "[ 0x01 0xFF ]\n";
// REG_DWORD "0x%04X\n"; REG_MULTI_SZ the strings one after another; REG_QWORD "0x%08llX\n";
// any other type "<unsupported data type>\n". At most 1023 characters. Only the first
// size bytes of data are read (texts that lack their terminating zero within them end
// there; a number shorter than its type reads as if zero-padded).
std::u16string FormatRegistryValueText(const void *data, uint32_t type, int32_t size);

// The system's message text for a Win32 error code without its trailing line feeds and
// carriage returns; empty for 0 and for a code without a message.
std::u16string FormatSystemErrorText(uint32_t errorCode);

// The size of WideToUtf8's output buffer.
constexpr int32_t kWideToUtf8BufferSize = 8192;
// Converts the zero-terminated text, its zero included, to UTF-8 in out[0..8192). Returns
// the bytes the whole conversion needs, terminating zero included, but at most 8192. A text
// that needs more leaves in out its longest prefix of whole characters that fits, with a
// terminating zero. A null text gives an empty out and 0.
int32_t WideToUtf8(const char16_t *text, char *out);

// The part of text after the first occurrence of key, up to the next blank (U+0020) or the
// end; empty when key does not occur. An empty key gives the text up to its first blank.
std::string TokenAfterKey(const std::string &text, const std::string &key);
std::string TokenAfterKey(const char *text, const std::string &key);
std::u16string TokenAfterKey(const std::u16string &text, const std::u16string &key);
std::u16string TokenAfterKey(const char16_t *text, const std::u16string &key);

// 1 for the operating-system product types 0xBD and 0xABCDABCD, on which the trace keeps
// away from the registry; 0 otherwise.
int32_t IsRestrictedProductType(int32_t productType);

// Holds the text of a class identifier, allocated by the task allocator.
struct ClsidText {
  char16_t *Text = nullptr;  // ClsidToString releases what it holds, so it must start empty
  const char16_t *Get() const { return Text; }
};

// Fills the holder with "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (a text it already held is
// released first). The holder's text stays null when the conversion fails.
ClsidText &ClsidToString(ClsidText &holder, const PlatformGuid &clsid);
// Releases the holder's text; the holder is empty afterwards.
void FreeClsidString(ClsidText &holder);

}  // namespace bvdsp
