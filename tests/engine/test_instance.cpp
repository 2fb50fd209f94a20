// The instance and format negotiation: defaults, the two format queries and their
// corrections, SetIOFormat, SetInputGain, the slot maps of SetFormatChannelMask, and
// bad pointers that must change nothing.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <cstring>

#include "engine/instance.h"
#include "support/host_fixture.h"

using namespace bvdsp;
using bvdsp::test::MakeFormat;

namespace {

// One row for SetFormatChannelMask. The n-th set bit of mask, counted from the lowest, is channel
// n, and the maps have room for the first eight. The two maps are not simply inverses: several
// channels may share a slot, and then the highest of those bits names the slot's speaker.
struct MaskCase {
  uint32_t mask;
  // Slot for each channel. Unused channels hold 0, which is also a real slot, so an entry of 0
  // alone doesn't show that a channel exists.
  std::array<uint8_t, 8> channelToSlot;
  // Speaker number for each slot, which is the bit index plus 1, so 0 is free to mean an empty
  // slot. Mask 0x63F has bits 9 and 10 set, which gives speakers 10 and 11 in slots 6 and 7.
  std::array<uint8_t, 8> slotToSpeaker;
};

// googletest finds this overload by argument-dependent lookup and prints the mask in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MaskCase &c, std::ostream *os) { *os << std::hex << c.mask; }

class SetFormatChannelMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SetFormatChannelMaskTest, BuildsSlotMaps) {
  const MaskCase &c = GetParam();
  StreamFormat format{};
  std::memset(&format, 0xAB, sizeof(format));  // stale maps must all be rewritten
  // No mask in the table has exactly five bits set, so a count derived from the mask would show up
  // in the check below.
  format.ChannelCount = 5;
  format.Frames = 77;
  format.SampleRate = 44100;
  SetFormatChannelMask(&format, c.mask);
  EXPECT_EQ(format.ChannelMask, c.mask);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(format.ChannelToSlot[k], c.channelToSlot[k]) << "channel " << k;
    EXPECT_EQ(format.SlotToSpeaker[k], c.slotToSpeaker[k]) << "slot " << k;
  }
  EXPECT_EQ(format.ChannelCount, 5);
  EXPECT_EQ(format.Frames, 77);
  EXPECT_EQ(format.SampleRate, 44100u);
}

// In the 0x3F800 row, bits 11, 13 and 16 all map to slot 2. They would write speakers 12, 14 and
// 17 in turn, so 17 remains, and slot 3 stays 0 because no bit maps to it.
INSTANTIATE_TEST_SUITE_P(
    Masks, SetFormatChannelMaskTest,
    ::testing::Values(MaskCase{0x63F, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 10, 11}},
                      MaskCase{0x3, {0, 1, 0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0}},
                      // Left and right of centre overwrite front left and right; back centre
                      // is the ninth set bit and gets no entry.
                      MaskCase{0x1FF, {0, 1, 2, 3, 4, 5, 0, 1}, {7, 8, 3, 4, 5, 6, 0, 0}},
                      MaskCase{0x0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
                      // Bits 18..31 name no slot speaker: each maps to slot 0, the last of the
                      // first eight wins SlotToSpeaker[0] (bit 25 -> 26).
                      MaskCase{0xFFFC0000u, {0, 0, 0, 0, 0, 0, 0, 0}, {26, 0, 0, 0, 0, 0, 0, 0}},
                      // Top speakers go to the slots of their floor positions.
                      MaskCase{0x3F800, {2, 0, 2, 1, 4, 2, 5, 0}, {13, 15, 17, 0, 16, 18, 0, 0}}));

TEST(Instance, NewInstanceHoldsTheDefaults) {
  DspInstance *instance = BVDSPAPI_Initialize(0x2, nullptr, nullptr, 1, 2, 0);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->DSPComponentMaxId, -1);
  EXPECT_EQ(instance->RtComponentMaxId, 0);
  EXPECT_EQ(instance->Hardware, 0);  // only bit 0 of the flags counts
  EXPECT_EQ(instance->EffectsEnabled, 1);
  EXPECT_EQ(instance->SoloBoost, 1);
  EXPECT_EQ(instance->PendingInitialClear, 1);
  EXPECT_EQ(instance->InputGain, 1.0f);
  EXPECT_EQ(instance->PostGain, 1.0f);
  EXPECT_EQ(instance->OutputGain, 1.0f);
  EXPECT_EQ(instance->EffectsOffGain, float(std::pow(10.0, -4.8 / 20.0)));
  // The bit pattern pins the value without relying on pow, which the line above uses: 10^(-0.24)
  // is about 0.57544.
  EXPECT_EQ(std::bit_cast<uint32_t>(instance->EffectsOffGain), 0x3F135008u);
  // The OR is 0 only when all five switches are 0, so one check covers them.
  EXPECT_EQ(instance->Mute | instance->ChannelMapOnly | instance->SkipEffectsOffGain | instance->SkipInputGain |
                instance->SkipOutputGains,
            0);
  EXPECT_EQ(instance->SoloComponent, nullptr);
  EXPECT_EQ(instance->PlatformName, nullptr);
  EXPECT_EQ(instance->CommandLine, nullptr);
  // Must be an ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(instance->TraceTarget, nullptr);
  EXPECT_EQ(instance->TraceTarget->GetTrace()->LoggingEnabled, 0);  // host type 0: switch not asked
  const HighPassSet *highPass = HighPassHandoverLatest(&instance->HighPass);
  EXPECT_EQ(highPass->HighPassEnable, 0);
  EXPECT_EQ(highPass->HighPassCoefficients.b0, 0.0f);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(instance->ScratchChannelPointers[k], instance->ScratchChannels[k]);
    EXPECT_NE(instance->HighPassSections[k].coefficients, nullptr);
  }
  for (auto *slot : instance->ComponentSlots) EXPECT_EQ(slot, nullptr);
  BVDSPAPI_Free(instance);
}

TEST(Instance, KeepsCopiesOfTheNamesAndTheHardwareFlag) {
  char platform[] = "platform-\xff\xfe";  // not UTF-8: the call still succeeds
  char command[] = "--run";
  DspInstance *instance = BVDSPAPI_Initialize(0x3, platform, command, 0, 0, 3);
  ASSERT_NE(instance, nullptr);
  // Overwriting the caller's buffers after the call exposes an instance that kept the pointers:
  // its names would now start with X.
  platform[0] = 'X';
  command[0] = 'X';
  EXPECT_STREQ(instance->PlatformName, "platform-\xff\xfe");
  EXPECT_STREQ(instance->CommandLine, "--run");
  EXPECT_NE(instance->PlatformName, platform);
  EXPECT_EQ(instance->Hardware, 1);
  BVDSPAPI_Free(instance);
}

TEST(Instance, TraceRecordsAreNumberedAndTagged) {
  DspInstance *a = BVDSPAPI_Initialize(0, nullptr, nullptr, 0, 0, 0);
  DspInstance *b = BVDSPAPI_Initialize(0, nullptr, nullptr, 0, 0, 0);
  DBG_TRACE *ta = a->TraceTarget->GetTrace();
  DBG_TRACE *tb = b->TraceTarget->GetTrace();
  // Only a lower bound, because the numbering runs on across instances and earlier tests in the
  // same process may have used up numbers.
  EXPECT_GE(ta->InstanceNumber, 2u);
  EXPECT_EQ(tb->InstanceNumber, ta->InstanceNumber + 1);
  EXPECT_EQ(std::u16string(ta->ModuleTag), u"Nombrix");
  BVDSPAPI_Free(a);
  BVDSPAPI_Free(b);
}

// One format pair put through both queries, each starting from the original records. Result 0
// means accepted as it is, 1 that the input was rewritten, and 2 that the output's rate was
// rewritten.
struct QueryCase {
  const char *name;
  StreamFormat input;
  StreamFormat output;
  uint32_t inputResult;
  StreamFormat inputAfter;  // the input after the input query
  uint32_t outputResult;
  uint32_t outputRateAfter;  // the output rate after the output query
};

// Changes the count in a by-value copy and leaves the mask alone, so the two can disagree, such as
// 12 channels with mask 0x3.
StreamFormat WithCount(StreamFormat f, int32_t count) {
  f.ChannelCount = count;
  return f;
}

// With input at 44100 and output at 48000, the input query moves the input to 48000, while the
// output query moves the output to 44100. Ten input channels are answered with eight and mask
// 0x63F, and that proposal already carries the output's rate, so one correction settles both.
// Counts of 0 and -3 pass, and the output's count is not checked at all.
std::vector<QueryCase> QueryCases() {
  const StreamFormat stereo48 = MakeFormat(2, 0x3, 480, 48000);
  const StreamFormat stereo44 = MakeFormat(2, 0x3, 480, 44100);
  const StreamFormat ten48 = WithCount(MakeFormat(10, 0x3, 480, 48000), 10);
  const StreamFormat ten44 = WithCount(MakeFormat(10, 0x3, 480, 44100), 10);
  const StreamFormat proposed71 = MakeFormat(8, 0x63F, 480, 48000);
  return {
      {"RatesDiffer", stereo44, stereo48, 1, stereo48, 2, 44100},
      {"TenChannels", ten48, stereo48, 1, proposed71, 0, 48000},
      {"TenChannelsAndRate", ten44, stereo48, 1, proposed71, 2, 44100},
      {"NoChannels", WithCount(stereo48, 0), stereo48, 0, WithCount(stereo48, 0), 0, 48000},
      {"NegativeCount", WithCount(stereo48, -3), stereo48, 0, WithCount(stereo48, -3), 0, 48000},
      {"AnyMaskEightChannels", MakeFormat(8, 0x12345, 480, 48000), stereo48, 0, MakeFormat(8, 0x12345, 480, 48000), 0,
       48000},
      {"TwelveOutputChannels", stereo48, WithCount(stereo48, 12), 0, stereo48, 0, 48000},
  };
}

void PrintTo(const QueryCase &c, std::ostream *os) { *os << c.name; }

class FormatQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(FormatQueryTest, CorrectsWhatFails) {
  const QueryCase &c = GetParam();
  test::TestHost host;
  StreamFormat input = c.input;
  const StreamFormat output = c.output;
  EXPECT_EQ(BVDSPAPI_IsInputFormatSupported(host.Instance(), &input, &output), c.inputResult);
  // Compares the whole record, so slot maps left over from the old mask fail too.
  EXPECT_EQ(0, std::memcmp(&input, &c.inputAfter, sizeof(input)));

  // Starts again from the case's own records. The input corrected above already has the output's
  // rate, so reusing it would hide the mismatch and RatesDiffer would return 0 instead of 2.
  StreamFormat outputCopy = c.output;
  const StreamFormat inputOriginal = c.input;
  EXPECT_EQ(BVDSPAPI_IsOutputFormatSupported(host.Instance(), &outputCopy, &inputOriginal), c.outputResult);
  EXPECT_EQ(outputCopy.SampleRate, c.outputRateAfter);
  // Puts the rate back so that the byte comparison covers everything else.
  outputCopy.SampleRate = c.output.SampleRate;
  EXPECT_EQ(0, std::memcmp(&outputCopy, &c.output, sizeof(outputCopy))) << "only the rate may change";
}

// googletest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Formats, FormatQueryTest, ::testing::ValuesIn(QueryCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Instance, SetIOFormatCopiesBothRecordsAndSetInputGainStores) {
  test::TestHost host;
  // Input and output differ in count and mask, so storing them the wrong way round would fail.
  const StreamFormat input = MakeFormat(8, 0x63F, 256, 44100);
  const StreamFormat output = MakeFormat(2, 0x3, 256, 44100);
  EXPECT_EQ(BVDSPAPI_SetIOFormat(host.Instance(), &input, &output), 0u);
  EXPECT_EQ(0, std::memcmp(&host.Instance()->InputFormatCopy, &input, sizeof(input)));
  EXPECT_EQ(0, std::memcmp(&host.Instance()->OutputFormatCopy, &output, sizeof(output)));
  BVDSPAPI_SetInputGain(host.Instance(), 0.25f);
  EXPECT_EQ(host.Instance()->InputGain, 0.25f);
}

TEST(Instance, NullPointersChangeNothing) {
  test::TestHost host;
  // Both the ten channels and the 44100 rate would be corrected against the other format if a
  // query got that far. The return value 0 also means accepted, so the byte comparison below is
  // what proves that nothing was written.
  StreamFormat format = MakeFormat(10, 0x3, 64, 44100);
  const StreamFormat before = format;
  const StreamFormat other = MakeFormat(2, 0x3, 64, 48000);
  EXPECT_EQ(BVDSPAPI_IsInputFormatSupported(nullptr, &format, &other), 0u);
  EXPECT_EQ(BVDSPAPI_IsInputFormatSupported(host.Instance(), &format, nullptr), 0u);
  EXPECT_EQ(BVDSPAPI_IsInputFormatSupported(host.Instance(), nullptr, &other), 0u);
  EXPECT_EQ(BVDSPAPI_IsOutputFormatSupported(nullptr, &format, &other), 0u);
  EXPECT_EQ(BVDSPAPI_IsOutputFormatSupported(host.Instance(), &format, nullptr), 0u);
  EXPECT_EQ(0, std::memcmp(&format, &before, sizeof(format)));
  EXPECT_EQ(BVDSPAPI_SetIOFormat(host.Instance(), nullptr, &other), 0u);
  // The output pointer was valid, yet its 48000 must not be stored: one null format rejects the
  // pair. SetIOFormat returns 0 on success as well, so only the stored copy tells the difference.
  EXPECT_EQ(host.Instance()->OutputFormatCopy.SampleRate, 0u);
  // The calls from here to Process have no result checked; they pass by returning without a crash.
  BVDSPAPI_SetInputGain(nullptr, 3.0f);
  BVDSPAPI_Free(nullptr);
  BVDSPAPI_CreateComponent(nullptr, 0, 0, 48000, 48000);
  BVDSPAPI_DisposeComponent(nullptr, 0, 0);
  BVDSPAPI_Clear(nullptr, -1);
  BVDSPAPI_OnIdle(nullptr);
  BVDSPAPI_Record(nullptr, 1, 2);
  // Block and formats are valid here, which leaves the null instance as the only reason to do
  // nothing.
  BVDSPAPI_Process(nullptr, &host.Buffers().block, &other, &other);
  uint8_t out[8];
  const uint8_t one = 1;
  EXPECT_EQ(BVDSPAPI_ReadWriteData(nullptr, 0, -6, nullptr, 0, out), 0u);
  EXPECT_EQ(BVDSPAPI_SetParameter(nullptr, 0, -1, 0, &one, 1), 0u);
}

}  // namespace
