// Parameter and data routing: each negative parameter row with short, exact and long
// payloads, the high-pass design row, the solo selection, and the peak-meter reply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "analyser/octave_band_tables.h"
#include "engine/instance.h"
#include "support/host_fixture.h"

using namespace bvdsp;
using bvdsp::test::PayloadBuilder;
using bvdsp::test::TestHost;

namespace {

// Drives the SetParameter and ReadWriteData exports through a test host and checks two things per
// request: the byte count returned and the state left in the instance. Two tables feed
// parameterised tests that build a new host for a case, so no setting leaks from one row to the
// next; the plain tests cover sequences in which earlier calls matter, such as solo changes and
// repeated meter reads. Expected state is read straight from the instance and its slots, so a
// component must exist in a slot before its header is probed.
struct RowCase {
  const char *name;
  int32_t parameter;
  PayloadBuilder payload;
  uint32_t bytes;
  // Widened to double so that byte flags and float gains share one comparison. It runs on an
  // instance that already has a component in slot 0.
  std::function<double(DspInstance *)> field;  // the field the row writes (slot 0 for header rows)
  // Not necessarily the value sent: SkipOutputGains sends 7 and Mute sends 255, and both must read
  // back as 1, while ActiveWhenEffectsOff keeps its 2.
  double after;
};

// Dereferences slot 0 without a check, so the caller creates a component there first. The accessor
// is a plain function pointer, which means the lambdas passed in cannot capture anything.
double Slot0(DspInstance *i, double (*get)(const ComponentHeader *)) { return get(i->ComponentSlots[0]); }

// Row -24 takes decibels and stores a linear gain: -6 becomes 10^(-0.3), about 0.5012. Rows -21
// and -20 report 4 consumed bytes yet leave PostGain and OutputGain at 1; their payload of 9 would
// show if either gain were written.
std::vector<RowCase> RowCases() {
  return {
      {"SkipOutputGains", -30, PayloadBuilder().U8(7), 1, [](DspInstance *i) { return double(i->SkipOutputGains); }, 1},
      {"SkipInputGain", -29, PayloadBuilder().U8(1), 1, [](DspInstance *i) { return double(i->SkipInputGain); }, 1},
      {"EffectsOffGainInDb", -24, PayloadBuilder().F32(-6.0f), 4,
       [](DspInstance *i) { return double(i->EffectsOffGain); }, std::pow(10.0, -6.0 / 20.0)},
      {"InputGain", -22, PayloadBuilder().F32(0.5f), 4, [](DspInstance *i) { return double(i->InputGain); }, 0.5},
      {"ConsumedWithoutEffect21", -21, PayloadBuilder().F32(9.0f), 4, [](DspInstance *i) { return double(i->PostGain); }, 1},
      {"ConsumedWithoutEffect20", -20, PayloadBuilder().F32(9.0f), 4, [](DspInstance *i) { return double(i->OutputGain); }, 1},
      {"SkipEffectsOffGain", -19, PayloadBuilder().U8(1), 1, [](DspInstance *i) { return double(i->SkipEffectsOffGain); }, 1},
      {"ChannelMapOnly", -18, PayloadBuilder().U8(1), 1, [](DspInstance *i) { return double(i->ChannelMapOnly); }, 1},
      {"ComponentPostGain", -12, PayloadBuilder().F32(0.75f), 4,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->ComponentPostGain); }); }, 0.75},
      {"ComponentInputGain", -11, PayloadBuilder().F32(-2.0f), 4,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->ComponentInputGain); }); }, -2},
      {"ActiveWhenEffectsOff", -9, PayloadBuilder().U8(2), 1,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->ActiveWhenEffectsOff); }); }, 2},
      {"InPlace", -8, PayloadBuilder().U8(0), 1,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->InPlace); }); }, 0},
      {"Parallel", -7, PayloadBuilder().U8(1), 1,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->Parallel); }); }, 1},
      {"Active", -6, PayloadBuilder().U8(0), 1,
       [](DspInstance *i) { return Slot0(i, [](const ComponentHeader *h) { return double(h->Active); }); }, 0},
      {"PostGain", -5, PayloadBuilder().F32(3.0f), 4, [](DspInstance *i) { return double(i->PostGain); }, 3},
      {"OutputGain", -4, PayloadBuilder().F32(0.25f), 4, [](DspInstance *i) { return double(i->OutputGain); }, 0.25},
      {"SoloBoost", -3, PayloadBuilder().U8(0), 1, [](DspInstance *i) { return double(i->SoloBoost); }, 0},
      {"EffectsEnabled", -2, PayloadBuilder().U8(0), 1, [](DspInstance *i) { return double(i->EffectsEnabled); }, 0},
      {"Mute", -1, PayloadBuilder().U8(255), 1, [](DspInstance *i) { return double(i->Mute); }, 1},
  };
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class ParameterRowTest : public ::testing::TestWithParam<RowCase> {};

// Compares the field before and after a short call, then against the expected value after full
// ones. The tolerance is 1e-6 up to magnitude 1 and relative above it, so PostGain at 3 may differ
// by 3e-6.
TEST_P(ParameterRowTest, ShortExactAndLongPayloads) {
  const RowCase &c = GetParam();
  const std::vector<uint8_t> &bytes = c.payload.Bytes();
  // Guards the table itself: if the declared size and the built payload disagreed, the call below
  // would no longer be exactly one byte short.
  ASSERT_EQ(bytes.size(), c.bytes);
  {  // one byte short: nothing changes
    TestHost host;
    host.Create(0, 0);
    const double before = c.field(host.Instance());
    // A float row is sent with 3 bytes here and a flag row with 0, so the flag rows also cover a
    // valid pointer with size zero.
    EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, c.parameter, 0, bytes.data(), c.bytes - 1), 0u);
    EXPECT_EQ(c.field(host.Instance()), before);
  }
  // A float row is sent as 4 and then 7 bytes, and both calls must return 4: the result is what
  // the row used, not what the host passed.
  for (const uint32_t extra : {0u, 3u}) {  // exact, then with trailing bytes that are not consumed
    TestHost host;
    host.Create(0, 0);
    std::vector<uint8_t> payload = bytes;
    // The filler is non-zero so that reading too wide is visible: a flag of 1 read as four
    // little-endian bytes would come out as 0xEEEEEE01.
    payload.resize(bytes.size() + extra, 0xEE);
    EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, c.parameter, 0, payload.data(), uint32_t(payload.size())),
              c.bytes);
    // -24 goes through a single-precision power: within a few ulps of the double value.
    EXPECT_NEAR(c.field(host.Instance()), c.after, 1e-6 * std::max(1.0, std::fabs(c.after)));
  }
}

// The names become part of the test names, which googletest requires to be unique and made of
// letters and digits. ValuesIn copies the rows, so the temporary vector may go away.
INSTANTIATE_TEST_SUITE_P(Rows, ParameterRowTest, ::testing::ValuesIn(RowCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ParameterRouting, RowsWithoutMeaningConsumeNothing) {
  TestHost host;
  // Sixteen bytes is more than the longest negative row tested here, the 9-byte high-pass, so a
  // result of 0 cannot come from a short payload.
  const uint8_t payload[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // These are the gaps between -30 and -1 once the table, the high-pass row -23 and the solo row
  // -10 are taken out, plus two ids below the range.
  for (const int32_t parameter : {-28, -27, -26, -25, -17, -16, -15, -14, -13, -31, -1000}) {
    EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, parameter, 0, payload, sizeof(payload)), 0u) << parameter;
  }
  // The size would be right for the mute row, so the null pointer alone has to cause the refusal.
  EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, -1, 0, nullptr, 1), 0u) << "null payload";
  EXPECT_EQ(host.Instance()->Mute, 0);
}

TEST(ParameterRouting, HeaderRowsOnAnEmptySlotConsumeAndChangeNothing) {
  TestHost host;
  host.Create(0, 0);
  // Slot 0 is the one occupied slot, so a bad id that fell back to it would change these bytes
  // before the comparison at the end.
  const ComponentHeader before = *host.Instance()->ComponentSlots[0];
  // Slot 5 is merely empty, while -1 and 100 are no slots at all; the three must behave alike.
  // Header rows still return their payload size, so the result says that the row was recognised,
  // not that something was written.
  for (const int32_t id : {5, -1, 100}) {
    EXPECT_EQ(host.SetF32(id, -12, 0.5f), 4u);
    EXPECT_EQ(host.SetF32(id, -11, 0.5f), 4u);
    for (const int32_t parameter : {-9, -8, -7, -6}) EXPECT_EQ(host.SetU8(id, parameter, 0), 1u);
    EXPECT_EQ(host.SetU8(id, 0, 1), 0u) << "handler id on an empty slot";
  }
  EXPECT_EQ(0, std::memcmp(&before, host.Instance()->ComponentSlots[0], sizeof(before)));
  EXPECT_EQ(host.SetU8(0, 0, 1), 0u) << "the channel mapper has no parameter of its own";
}

// The cookbook high-pass in double precision, rounded to single precision at the end.
BiquadCoefficients ReferenceHighPass(double fc, double q, double fs) {
  // For 100 Hz at 44100 Hz and Q 0.7071, w0 is about 0.014248 and alpha about 0.010074, which
  // gives b0 near 0.98998, a1 near -1.97985 and a2 near 0.98005.
  const double w0 = 2.0 * std::numbers::pi * fc / fs;
  const double alpha = std::sin(w0) / (2.0 * q);
  const double cosw = std::cos(w0);
  const double a0 = 1.0 + alpha;
  // Dividing by a0 makes the leading feedback coefficient 1, so five values are enough. The three
  // b terms sum to zero, which is what blocks a constant input. The initialiser order has to match
  // the members of BiquadCoefficients.
  return {float((1.0 + cosw) / 2.0 / a0), float(-(1.0 + cosw) / a0), float((1.0 + cosw) / 2.0 / a0),
          float(-2.0 * cosw / a0), float((1.0 - alpha) / a0)};
}

void ExpectCoefficientsNear(const BiquadCoefficients &got, const BiquadCoefficients &want) {
  // The design order of the operations may differ from ours by a rounding or two.
  const float g[] = {got.b0, got.b1, got.b2, got.a1, got.a2};
  const float w[] = {want.b0, want.b1, want.b2, want.a1, want.a2};
  // The tolerance is absolute up to magnitude 1 and relative above it: an a1 near -1.98 may be off
  // by about 7.9e-7.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(g[k], w[k], 4e-7 * std::max(1.0f, std::fabs(w[k]))) << "coefficient " << k;
}

TEST(ParameterRouting, HighPassIsDesignedAtTheRateOfSlotZero) {
  TestHost host;
  const PayloadBuilder on = PayloadBuilder().U8(1).F32(100.0f).F32(0.7071f);
  // Nine bytes are one flag and two floats. No component exists yet, and the design then uses
  // 44100 Hz, as the reference below confirms.
  EXPECT_EQ(host.Set(0, -23, on), 9u);
  const HighPassSet *set = HighPassHandoverLatest(&host.Instance()->HighPass);
  EXPECT_EQ(set->HighPassEnable, 1);
  ExpectCoefficientsNear(set->HighPassCoefficients, ReferenceHighPass(100.0, double(0.7071f), 44100.0));

  host.Create(0, 0, 48000);
  EXPECT_EQ(host.Set(0, -23, PayloadBuilder().U8(0).F32(200.0f).F32(0.5f)), 9u);
  // Looked up again instead of reusing the earlier pointer, because the latest set may now be
  // another object.
  set = HighPassHandoverLatest(&host.Instance()->HighPass);
  EXPECT_EQ(set->HighPassEnable, 0) << "designed, but off";
  ExpectCoefficientsNear(set->HighPassCoefficients, ReferenceHighPass(200.0, 0.5, 48000.0));

  // One byte short of the row, but with a complete flag byte of 1. Enable is 0 at this point, so
  // applying the flag before checking the length would show.
  const uint8_t shortPayload[8] = {1, 0, 0, 0x7A, 0x43, 0, 0, 0};
  EXPECT_EQ(BVDSPAPI_SetParameter(host.Instance(), 0, -23, 0, shortPayload, 8), 0u);
  EXPECT_EQ(HighPassHandoverLatest(&host.Instance()->HighPass)->HighPassEnable, 0);
}

TEST(ParameterRouting, SoloSelection) {
  TestHost host;
  host.Create(0, 3);
  host.Create(0, 4);
  DspInstance *instance = host.Instance();
  ComponentHeader *three = instance->ComponentSlots[3];
  // The steps run in order on one instance, so an expected pointer depends on the steps before it;
  // moving a step can change the results of those after it.
  struct Step {
    int32_t id;
    uint8_t select;
    ComponentHeader *soloAfter;
  } const steps[] = {
      {3, 1, three},     // select slot 3
      {4, 0, three},     // deselecting another slot changes nothing
      {-1, 1, three},    // bad ids change nothing
      {100, 0, three},
      {3, 0, nullptr},   // deselect slot 3
      {3, 1, three},
      {7, 1, nullptr},   // selecting an empty slot clears the solo
  };
  for (const Step &s : steps) {
    EXPECT_EQ(host.SetU8(s.id, -10, s.select), 1u);
    EXPECT_EQ(instance->SoloComponent, s.soloAfter) << "id " << s.id << " select " << int(s.select);
    // The busy mark has to be down again after rejected and ignored requests too, not just after a
    // real change.
    EXPECT_EQ(instance->SoloChangeBusy, 0);
  }
}

// A reply is a 4-byte channel count followed by one float per channel: 4 + 2 * 4 = 12 bytes for
// stereo, 4 + 6 * 4 = 28 for six channels.
TEST(DataRouting, PeakMeterRepliesByteForByte) {
  TestHost host;
  host.Create(0, 2);
  uint8_t reply[40];
  std::memset(reply, 0xCC, sizeof(reply));
  ASSERT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 2, -6, nullptr, 0, reply), 12u);
  const uint8_t first[12] = {2, 0, 0, 0, 0xBD, 0x37, 0x86, 0x35, 0xBD, 0x37, 0x86, 0x35};  // 2, 1e-6f, 1e-6f
  EXPECT_EQ(0, std::memcmp(reply, first, 12));
  EXPECT_EQ(reply[12], 0xCC) << "nothing past the reply";
  // Nothing was processed since the first read, so the zeros show that reading a meter also resets
  // it.
  ASSERT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 2, -6, nullptr, 0, reply), 12u);
  const uint8_t second[12] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(reply, second, 12));

  // A block with a 2-channel output whose largest magnitude on channel 1 is -0.5.
  ASSERT_EQ(host.SetF32(2, -11, 1.0f), 4u);
  host.Buffers().Fill(0, [](int32_t i) { return i == 3 ? 0.25f : 0.0f; });
  // The rest of this channel is 0.125, so a meter that took the largest signed value would report
  // 0.125 instead of the expected magnitude 0.5.
  host.Buffers().Fill(1, [](int32_t i) { return i == 9 ? -0.5f : 0.125f; });
  const StreamFormat stereo = test::MakeFormat(2, 0x3, 16);
  host.Process(stereo, stereo);
  ASSERT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 2, -6, nullptr, 0, reply), 12u);
  const uint8_t third[12] = {2, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0x3F};  // 2, 0.25f, 0.5f
  EXPECT_EQ(0, std::memcmp(reply, third, 12));

  // Six output channels: the count follows the last processed block.
  const StreamFormat six = test::MakeFormat(6, 0x3F, 16);
  host.Process(stereo, six);
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 2, -6, nullptr, 0, reply), 28u);
  EXPECT_EQ(reply[0], 6);
}

TEST(DataRouting, OtherIdsAnswerNothing) {
  TestHost host;
  host.Create(0, 0);
  uint8_t reply[8];
  std::memset(reply, 0xCC, sizeof(reply));
  const uint8_t input[4] = {1, 2, 3, 4};
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, -5, input, 4, reply), 0u);
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 1, -6, nullptr, 0, reply), 0u) << "empty slot";
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 100, -6, nullptr, 0, reply), 0u);
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, 0, input, 4, reply), 0u) << "the mapper has no data";
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, 3, input, 4, reply), 0u);
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, -6, nullptr, 0, nullptr), 0u) << "no output area";
  // One sweep after all the calls is enough, since a stray write by an earlier call would still be
  // there.
  for (uint8_t b : reply) EXPECT_EQ(b, 0xCC);
}

// A pointer the data id neither reads nor writes may be null; one it would use is refused
// (result 0, no effect). A virtualizer in slot 0 that has processed one block.
struct PointerCase {
  const char *name;
  int32_t dataId;
  std::optional<std::vector<uint8_t>> input;  // none: a null input
  // Passed to the export as it stands, independent of the vector's length, so a null input can be
  // combined with a non-zero size.
  uint32_t inputSize;
  bool output;  // false: a null output area
  // Zero is ambiguous: a successful switch has no reply and returns 0 just like a refusal, so the
  // effect has to be checked as well.
  uint32_t result;
  // Rows that expect a refusal negate their probe, so for them true means that the state stayed as
  // it was.
  std::function<bool(TestHost &)> effect;  // true when the request took effect
};

bool AnalyserOn(TestHost &h, int a) { return h.Instance()->ComponentSlots[0]->Analysers[a].AnalyserEnabled != 0; }
bool Watching(TestHost &h, uint32_t channel) { return h.Instance()->ComponentSlots[0]->OutputAnalyserChannel == channel; }
bool Configured(TestHost &h) { return h.Instance()->ComponentSlots[0]->Analysers[0].FftSize == 1024; }
// Works as a sign of a read only because the test body first processes a block with 0.25 on
// channel 0, which leaves that meter above zero.
bool MetersRead(TestHost &h) { return h.Instance()->ComponentSlots[0]->PeakMeters[0] == 0.0f; }

// Analyser 0, one skipped byte, no integration, FFT size 1024, band selector 0.
const std::vector<uint8_t> kAnalysis = {0, 0, 0, 0x00, 0x04, 0x00, 0x00, 0, 0, 0, 0};

std::vector<PointerCase> PointerCases() {
  return {
      {"SwitchWithoutOutput", 0, std::vector<uint8_t>{1, 1}, 2, false, 0, [](TestHost &h) { return AnalyserOn(h, 1); }},
      {"SwitchWithOutput", 0, std::vector<uint8_t>{1, 1}, 2, true, 0, [](TestHost &h) { return AnalyserOn(h, 1); }},
      {"SwitchWithoutInput", 0, std::nullopt, 2, true, 0, [](TestHost &h) { return !AnalyserOn(h, 0) && !AnalyserOn(h, 1); }},
      {"WatchWithoutOutput", 1, std::vector<uint8_t>{5}, 1, false, 0, [](TestHost &h) { return Watching(h, 5); }},
      {"WatchWithoutInput", 1, std::nullopt, 1, true, 0, [](TestHost &h) { return Watching(h, 0); }},
      {"AnalysisWithoutOutput", 2, kAnalysis, 11, false, 0, [](TestHost &h) { return !Configured(h); }},
      {"AnalysisWithoutInput", 2, std::nullopt, 11, true, 0, [](TestHost &h) { return !Configured(h); }},
      {"AnalysisWithBoth", 2, kAnalysis, 11, true, 9, Configured},
      {"RateWithoutInputButASize", 3, std::nullopt, 4, true, 4, [](TestHost &) { return true; }},
      {"RateWithoutOutput", 3, std::vector<uint8_t>{}, 0, false, 0, [](TestHost &) { return true; }},
      {"MetersWithoutInputButASize", -6, std::nullopt, 8, true, 12, MetersRead},
      {"MetersWithoutOutput", -6, std::vector<uint8_t>{1, 2}, 2, false, 0, [](TestHost &h) { return !MetersRead(h); }},
  };
}

class DataPointerTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(DataPointerTest, RefusedOnlyWhereTheIdUsesIt) {
  const PointerCase &c = GetParam();
  BandTablesStaticInit();  // the analysis needs the band tables (a second build is a no-op)
  TestHost host;
  host.Create(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  ASSERT_EQ(host.SetF32(0, -11, 1.0f), 4u);
  // Gives meter 0 a non-zero value before the request; with silence the refused and the served
  // meter cases would look the same.
  host.Buffers().Fill(0, [](int32_t) { return 0.25f; });
  host.Process(test::MakeFormat(2, 0x3, 64), test::MakeFormat(2, 0x3, 64));
  uint8_t reply[64];
  std::memset(reply, 0xCC, sizeof(reply));
  const uint8_t *input = c.input ? c.input->data() : nullptr;
  EXPECT_EQ(BVDSPAPI_ReadWriteData(host.Instance(), 0, c.dataId, input, c.inputSize, c.output ? reply : nullptr),
            c.result);
  EXPECT_TRUE(c.effect(host));
  if (c.dataId == 3 && c.result == 4) {
    float rate;
    std::memcpy(&rate, reply, 4);
    EXPECT_EQ(rate, 48000.0f);
  }
  // The 0xCC fill must survive a request with no reply, including the rows where an output area
  // was offered but not needed.
  if (c.result == 0 && c.output) {
    for (uint8_t b : reply) ASSERT_EQ(b, 0xCC);
  }
}

INSTANTIATE_TEST_SUITE_P(DataRouting, DataPointerTest, ::testing::ValuesIn(PointerCases()),
                         [](const ::testing::TestParamInfo<PointerCase> &info) { return std::string(info.param.name); });

void PrintTo(const PointerCase &c, std::ostream *os) { *os << c.name; }

}  // namespace
