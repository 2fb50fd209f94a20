// The lines the traced exports write while logging is on (seen on the debugger output),
// and the UTF-8 conversion of the names in the first line of an instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/instance.h"
#include "engine/utf8_to_utf16.h"
#include "platform/platform.h"
#include "support/host_fixture.h"
#include "tests/trace/trace_fixture.h"

using namespace bvdsp;
using bvdsp::test::MakeFormat;
using bvdsp::test::TestHost;

namespace {

// The message of each line, with the "<tag>[<instance>:<thread>]: " header cut off.
class MessageCapture {
 public:
  // The sink keeps a raw pointer to this object, so the destructor must unregister it; otherwise
  // the next line written would reach a destroyed capture.
  MessageCapture() { PlatformSetDebugOutputSink(&MessageCapture::Sink, this); }
  ~MessageCapture() { PlatformSetDebugOutputSink(nullptr, nullptr); }
  const std::vector<std::u16string> &Messages() const { return messages_; }

 private:
  // Static because the platform takes a plain function and hands the object back as context.
  static void Sink(const char16_t *line, void *context) {
    std::u16string text(line);
    // Cuts at the first "]: ", so a later one inside the message survives; the 3 is the length of
    // that mark. A line without a header is kept whole.
    const size_t header = text.find(u"]: ");
    static_cast<MessageCapture *>(context)->messages_.push_back(
        header == std::u16string::npos ? text : text.substr(header + 3));
  }
  std::vector<std::u16string> messages_;
};

#if !defined(_WIN32)  // the debugger output is observable on POSIX only
// The calls form one chain: the support queries write their proposals back into the formats, and
// the later calls log the changed values. Reordering them changes the expected lines.
TEST(ExportTraceLines, ConfigurationCallsLogTheirArgumentsAndResults) {
  TestHost host;
  host.Instance()->TraceTarget->GetTrace()->LoggingEnabled = 1;
  // Created after the host, so the lines of the instance's own creation are not among the expected
  // ones.
  MessageCapture capture;
  // Ten channels at 44100 Hz against an output at 48000 Hz: both get a proposal. The next call
  // therefore logs 8 channels, mask 1599 (0x63F) and 48000 Hz for this same variable.
  StreamFormat input = MakeFormat(10, 0x3, 64, 44100);
  const StreamFormat output = MakeFormat(2, 0x3, 64, 48000);
  BVDSPAPI_IsInputFormatSupported(host.Instance(), &input, &output);
  // 32000 Hz is replaced by the input's 48000 Hz, which is the rate SetIOFormat then logs.
  StreamFormat out = MakeFormat(2, 0x3, 64, 32000);
  BVDSPAPI_IsOutputFormatSupported(host.Instance(), &out, &input);
  BVDSPAPI_SetIOFormat(host.Instance(), &input, &out);
  BVDSPAPI_CreateComponent(host.Instance(), 0, 4, 48000, 96000);
  // A refused id still logs its arguments and the closing line, but no resulting bound.
  BVDSPAPI_CreateComponent(host.Instance(), 0, 100, 48000, 48000);
  // Type 1 does not match the mapper in slot 4, yet the disposal succeeds and the bound drops from
  // 4 to 3. The second disposal then finds the slot empty and logs the failure.
  BVDSPAPI_DisposeComponent(host.Instance(), 1, 4);
  BVDSPAPI_DisposeComponent(host.Instance(), 0, 4);
  BVDSPAPI_Clear(host.Instance(), -1);
  const std::vector<std::u16string> expected = {
      u"{ BVDSPAPI_IsInputFormatSupported()\n",
      u"  InChannelCount = 10, InChannelMask = 3, InSampleRate = 44100",
      u"  OutChannelCount = 2, OutChannelMask = 3, OutSampleRate = 48000",
      u"  Proposing 48000 Hz input sample rate.",
      u"  Proposing 8 input channels.",
      u"} BVDSPAPI_IsInputFormatSupported()\n",
      u"{ BVDSPAPI_IsOutputFormatSupported()\n",
      u"  InChannelCount = 8, InChannelMask = 1599, InSampleRate = 48000",
      u"  OutChannelCount = 2, OutChannelMask = 3, OutSampleRate = 32000",
      u"  Proposing 48000 Hz output sample rate.",
      u"} BVDSPAPI_IsOutputFormatSupported()\n",
      u"{ BVDSPAPI_SetIOFormat()\n",
      u"  InChannelCount = 8, InChannelMask = 1599, InSampleRate = 48000",
      u"  OutChannelCount = 2, OutChannelMask = 3, OutSampleRate = 48000",
      u"} BVDSPAPI_SetIOFormat()\n",
      u"{ BVDSPAPI_CreateComponent()\n",
      u"  ComponentType = 0, ComponentId = 4, SampleRate = 48000, RecordSampleRate = 96000, DSPComponentMaxId = -1.\n",
      u"  Resulting DSPComponentMaxId = 4.\n",
      u"} BVDSPAPI_CreateComponent()\n",
      u"{ BVDSPAPI_CreateComponent()\n",
      u"  ComponentType = 0, ComponentId = 100, SampleRate = 48000, RecordSampleRate = 48000, DSPComponentMaxId = 4.\n",
      u"} BVDSPAPI_CreateComponent()\n",
      u"{ BVDSPAPI_DisposeComponent()\n",
      u"  ComponentType = 1, ComponentId = 4, DSPComponentMaxId = 4.\n",
      u"  Resulting DSPComponentMaxId = 3.\n",
      u"} BVDSPAPI_DisposeComponent()\n",
      u"{ BVDSPAPI_DisposeComponent()\n",
      u"  ComponentType = 0, ComponentId = 4, DSPComponentMaxId = 3.\n",
      u"  Failed to dispose component!\n",
      u"} BVDSPAPI_DisposeComponent()\n",
      u"{ BVDSPAPI_Clear()\n",
      u"} BVDSPAPI_Clear()\n",
  };
  // Compares the full list, so an extra line, a changed order or a missing line end fails as well.
  EXPECT_EQ(capture.Messages(), expected);
}

// Long names reach the first line whole: only the line's own limit of 4095 characters cuts
// them, not a shorter conversion buffer of the export.
TEST(ExportTraceLines, InitializeLineCarriesLongNamesWhole) {
  // The directory has to be set before the listener opens its socket, and the listener has to
  // exist before Initialize, which writes the line under test.
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0);  // a listening log pipe switches logging on
  // 1500 + 2300 characters plus 63 of fixed text make 3863, long enough to expose a short buffer
  // and still below the line limit.
  const std::string platform(1500, 'p'), command(2300, 'c');
  MessageCapture capture;
  DspInstance *instance = BVDSPAPI_Initialize(0, platform.c_str(), command.c_str(), 0, 0,
                                              BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
  ASSERT_NE(instance, nullptr);
  // A copy, taken before Free so that lines logged while freeing don't count. Freeing ahead of the
  // assertions also releases the instance when one of them fails.
  const std::vector<std::u16string> messages = capture.Messages();
  BVDSPAPI_Free(instance);
  const std::u16string expected = u"  Hardware = 0, PlatformName = " + std::u16string(1500, u'p') +
                                  u", CommandLine = " + std::u16string(2300, u'c') + u", HostType = 3.\n";
  // Must be an assertion that stops the test, since the next line indexes the list.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1], expected);
}
#endif

struct Utf8Case {
  const char *name;
  const char *text;
  std::u16string expected;
};

void PrintTo(const Utf8Case &c, std::ostream *os) { *os << c.name; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsOrReplaces) {
  char16_t out[64];
  Utf8ToUtf16(GetParam().text, out, 64);
  EXPECT_EQ(std::u16string(out), GetParam().expected);
}

// The number of replacements matters. A cut sequence, an encoded surrogate (U+D800) and a value
// past the end (U+110000) each become one U+FFFD for the whole sequence, while the overlong pair
// C0 AF gives one per byte. The valid four-byte case, U+1F3B5, comes out as the two units D83C
// DFB5.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Test,
    ::testing::Values(Utf8Case{"Ascii", "Plat 1", u"Plat 1"},
                      Utf8Case{"TwoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
                      Utf8Case{"FourBytesAsSurrogates", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
                      Utf8Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"CutSequenceAtTheEnd", "a\xE2\x82", u"a\uFFFD"},
                      Utf8Case{"Overlong", "\xC0\xAF!", u"\uFFFD\uFFFD!"},
                      Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD"},
                      Utf8Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD"}),
    [](const auto &info) { return std::string(info.param.name); });

// The capacity counts 16-bit units including the terminator: "ab", a surrogate pair and the
// terminator need 5, and there are 4. Half a pair would fit, but it must be left out.
TEST(Utf8ToUtf16, CutsAtAWholeCharacter) {
  char16_t out[4];
  Utf8ToUtf16("ab\xF0\x9F\x8E\xB5", out, 4);  // the pair does not fit after "ab"
  EXPECT_EQ(std::u16string(out), u"ab");
}

}  // namespace
