// The trace's text utilities and the shared security attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "platform/static_init.h"
#include "trace/shared_security_attributes.h"
#include "trace/trace_utilities.h"
#include "trace_fixture.h"

namespace bvdsp {
namespace {

// Checks the trace's text helpers against fixed expected strings: registry values by type, system
// error text, the token after a key, UTF-8 conversion and CLSID text. Where one function has many
// input shapes, a table of cases runs through one loop, and a failed row is reported by its name
// or its input text. The tests share no state of their own, so their order does not matter. The
// last one expects the library's static initialisation to have run already.
struct ValueCase {
  const char *name;
  uint32_t type;
  std::vector<uint8_t> data;
  std::u16string expected;
};

// Splits each UTF-16 unit low byte first, the order in which the registry data is laid out: u"ab"
// becomes 61 00 62 00. Zeros inside the text are kept, which is why the callers pass an explicit
// length for strings with embedded zeros.
std::vector<uint8_t> Utf16Bytes(const std::u16string &text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// Numbers are padded to at least four digits for a dword and eight for a qword, and grow when the
// value needs more. Strings lose their terminating zeros and get no newline, and the parts of a
// multi-string are joined without a separator, so "ab" and "cd" read "abcd".
TEST(FormatRegistryValueText, RendersEachTypeAsText) {
  const ValueCase cases[] = {
      {"binary 1 255", kRegBinary, {0x01, 0xFF}, u"[ 0x01 0xFF ]\n"},
      {"binary empty", kRegBinary, {}, u"[ ]\n"},
      {"dword 5", kRegDword, {5, 0, 0, 0}, u"0x0005\n"},
      {"dword wide", kRegDword, {0x45, 0x23, 0x01, 0x00}, u"0x12345\n"},
      {"qword", kRegQword, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}, u"0x1122334455667788\n"},
      {"qword small", kRegQword, {5, 0, 0, 0, 0, 0, 0, 0}, u"0x00000005\n"},
      {"expand sz", kRegExpandSz, Utf16Bytes(std::u16string(u"%PATH%\0", 7)), u"<unsupported data type>\n"},
      {"none", 0, {}, u"<unsupported data type>\n"},
      {"sz", kRegSz, Utf16Bytes(std::u16string(u"Nombrix\0", 8)), u"Nombrix"},
      {"sz without its zero", kRegSz, Utf16Bytes(u"abc"), u"abc"},
      {"multi sz empty", kRegMultiSz, {0, 0}, u""},
      {"multi sz two", kRegMultiSz, Utf16Bytes(std::u16string(u"ab\0cd\0\0", 7)), u"abcd"},
      {"multi sz unterminated", kRegMultiSz, Utf16Bytes(std::u16string(u"ab\0cd", 5)), u"abcd"},
  };
  for (const ValueCase &c : cases) {
    // The size goes in as bytes, not characters: u"abc" without its zero is passed as 6.
    EXPECT_EQ(FormatRegistryValueText(c.data.data(), c.type, static_cast<int32_t>(c.data.size())), c.expected)
        << c.name;
  }
}

// Uncut, the text would take 2 + 300 * 5 + 2 = 1504 characters, so the limit falls inside a piece
// and the closing bracket and newline are lost.
TEST(FormatRegistryValueText, StopsAt1023Characters) {
  const std::vector<uint8_t> data(300, 0xAB);
  const std::u16string text = FormatRegistryValueText(data.data(), kRegBinary, 300);
  ASSERT_EQ(text.size(), 1023u);
  // "[ " then 204 whole pieces of "0xAB " fill 1022 characters; one more character fits.
  std::u16string expected = u"[ ";
  for (int i = 0; i < 204; ++i) expected += u"0xAB ";
  expected += u"0";
  EXPECT_EQ(text, expected);
}

TEST(FormatSystemErrorText, ZeroIsEmpty) { EXPECT_EQ(FormatSystemErrorText(0), u""); }

#if !defined(_WIN32)
// A nonzero code also gives empty text here, so on this platform an empty result does not mean
// success.
TEST(FormatSystemErrorText, LinuxHasNoMessageTable) { EXPECT_EQ(FormatSystemErrorText(2), u""); }
#endif

// The key holds its own trailing blank where one is expected, because the token starts directly
// after the match.
struct TokenCase {
  const char *text;
  const char *key;
  const char *expected;
};

TEST(TokenAfterKey, AllFourOverloadsAgree) {
  const TokenCase cases[] = {
      {"-device abc -x", "-device ", "abc"},  // word then blank
      {"-x -device abc", "-device ", "abc"},  // word at the end
      {"-x -device ", "-device ", ""},        // key ends the text
      {"-x", "-device ", ""},                 // no key
      {"first second", "", "first"},          // empty key
      {"a=1 a=2", "a=", "1"},                 // first occurrence
      {"", "", ""},
  };
  for (const TokenCase &c : cases) {
    const std::string text = c.text, key = c.key;
    EXPECT_EQ(TokenAfterKey(text, key), c.expected) << c.text;
    EXPECT_EQ(TokenAfterKey(text.c_str(), key), c.expected) << c.text;
    // The wide overloads get the same rows, widened, so a difference between the narrow and wide
    // searches shows up on the same input.
    const std::u16string wideText = test::Widen(text), wideKey = test::Widen(key);
    EXPECT_EQ(TokenAfterKey(wideText, wideKey), test::Widen(c.expected)) << c.text;
    EXPECT_EQ(TokenAfterKey(wideText.c_str(), wideKey), test::Widen(c.expected)) << c.text;
  }
}

TEST(IsRestrictedProductType, OnlyTheTwoTypes) {
  EXPECT_EQ(IsRestrictedProductType(189), 1);
  // The constant is above INT32_MAX, so it arrives as the negative int32_t with the same bits.
  EXPECT_EQ(IsRestrictedProductType(static_cast<int32_t>(0xABCDABCDu)), 1);
  EXPECT_EQ(IsRestrictedProductType(188), 0);
  EXPECT_EQ(IsRestrictedProductType(190), 0);
  EXPECT_EQ(IsRestrictedProductType(0), 0);
}

// The result counts bytes including the zero, so empty text gives 1 and the three-character string
// gives 2 + 3 + 4 + 1 = 10. Its last character is a surrogate pair, which must be joined into one
// 4-byte sequence.
TEST(WideToUtf8, ConvertsWithTheTerminatingZero) {
  static char out[kWideToUtf8BufferSize];
  EXPECT_EQ(WideToUtf8(u"A", out), 2);
  EXPECT_STREQ(out, "A");
  // U+00E9, U+20AC, U+1F3B5: 2, 3 and 4 bytes.
  EXPECT_EQ(WideToUtf8(u"\u00e9\u20ac\U0001F3B5", out), 10);
  EXPECT_STREQ(out, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  EXPECT_EQ(WideToUtf8(u"", out), 1);
  EXPECT_STREQ(out, "");
}

// A return of 8192 does not tell a full fit from a cut: 8191 letters and the zero fill it exactly,
// and 8192 letters return the same number with the last letter dropped.
TEST(WideToUtf8, OverlongTextReturns8192AndStaysInsideTheBuffer) {
  static char out[kWideToUtf8BufferSize];
  const std::u16string fits(8191, u'a');
  EXPECT_EQ(WideToUtf8(fits.c_str(), out), 8192);
  EXPECT_EQ(std::string(out), std::string(8191, 'a'));

  const std::u16string ascii(8192, u'a');
  EXPECT_EQ(WideToUtf8(ascii.c_str(), out), 8192);
  EXPECT_EQ(std::string(out), std::string(8191, 'a'));

  // Two bytes a character: 4095 whole characters (8190 bytes) and the zero.
  const std::u16string accents(5000, u'\u00e9');
  // The text and its zero take only 8191 bytes here, yet the result is still 8192. The spare byte
  // stays unused because half a character must not be written.
  EXPECT_EQ(WideToUtf8(accents.c_str(), out), 8192);
  std::string expected;
  for (int i = 0; i < 4095; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(std::string(out), expected);
}

TEST(ClsidToString, FillsAndFreesTheHolder) {
  const PlatformGuid clsid{0x68327F92, 0x4C65, 0x4484, {0x86, 0x0D, 0xDA, 0x80, 0xB6, 0x1F, 0xCD, 0xBA}};
  ClsidText holder{};
  ClsidToString(holder, clsid);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(std::u16string(holder.Get()), u"{68327F92-4C65-4484-860D-DA80B61FCDBA}");
  // The first three fields print as padded hex numbers and the eight bytes in array order, so 4
  // and 5 form the group 0405.
  ClsidToString(holder, PlatformGuid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});  // the first text is released
  EXPECT_EQ(std::u16string(holder.Get()), u"{00000001-0002-0003-0405-060708090A0B}");
  FreeClsidString(holder);
  EXPECT_EQ(holder.Get(), nullptr);
}

TEST(ClsidToString, DefaultInitialisedHolderStartsEmpty) {
  // A holder made without braces over stale memory: ClsidToString releases its old text
  // first, so the holder must not pick up whatever the memory held.
  alignas(ClsidText) unsigned char memory[sizeof(ClsidText)];
  std::memset(memory, 0xAB, sizeof(memory));
  // Without parentheses or braces, a member lacking an initialiser of its own would keep the 0xAB
  // bytes and look like a text to release.
  ClsidText *holder = new (memory) ClsidText;
  ASSERT_EQ(holder->Get(), nullptr);
  ClsidToString(*holder, PlatformGuid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  EXPECT_EQ(std::u16string(holder->Get()), u"{00000001-0002-0003-0405-060708090A0B}");
  // The holder was built in place and its destructor is not run, so its text has to be released by
  // hand.
  FreeClsidString(*holder);
}

#if !defined(_WIN32)
TEST(SharedSecurityAttributes, LinuxHasNoneSoTheRecordStaysEmpty) {
  EXPECT_TRUE(LibraryStaticInitDone());
  EXPECT_EQ(SharedSecurityAttributes.Attributes.Length, 0u);
  EXPECT_EQ(SharedSecurityAttributes.Attributes.SecurityDescriptor, nullptr);
  // Calling the initialiser again returns the same global record, and the remaining fields are
  // still null afterwards.
  EXPECT_EQ(InitSharedSecurityAttributes(), &SharedSecurityAttributes);
  EXPECT_EQ(SharedSecurityAttributes.Descriptor, nullptr);
  EXPECT_EQ(SharedSecurityAttributes.AdministratorsSid, nullptr);
}
#endif

}  // namespace
}  // namespace bvdsp
