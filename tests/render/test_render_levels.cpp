// The levels the program reports are those of the file it wrote; it warns about samples
// beyond full scale with a gain that avoids them; its input gain reaches every input
// channel in every mode; and it writes no file that holds a NaN or an infinity.
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>

#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

constexpr int kFrames = 9600;

// "output peak:  FL +1.2 dBFS  FR -inf dBFS" -> {{"FL", 1.2}, {"FR", -inf}}.
std::vector<std::pair<std::string, double>> ReportedLevels(const std::string &report, const std::string &label) {
  // Each channel takes three words in the report (name, value, unit), so this reads only the
  // single line that starts with the label.
  std::vector<std::pair<std::string, double>> levels;
  const size_t at = report.find(label);
  // An empty list stands for a missing label. The callers assert the size before they index, so it
  // shows up as a test failure.
  if (at == std::string::npos) return levels;
  // The count leaves out the label and the newline: with the 12-character "output peak:" at
  // position 100 and the newline at 140, the text starts at 112 and is 28 characters long.
  std::istringstream line(report.substr(at + label.size(), report.find('\n', at) - at - label.size()));
  std::string name, value, unit;
  while (line >> name >> value >> unit) {
    // std::stod accepts the leading plus sign of "+1.2". The unit is read only to move on to the
    // next channel.
    levels.emplace_back(name, value == "-inf" ? -std::numeric_limits<double>::infinity() : std::stod(value));
  }
  return levels;
}

// Takes an amplitude, not a power: 1.0 gives 0 dB, 0.5 about -6.02 dB and 0 minus infinity. An RMS
// value therefore needs its square root taken first.
double Db(double linear) { return 20.0 * std::log10(linear); }

struct MeterCase {
  const char *name;
  const char *options;
  std::vector<std::string> speakers;  // the output's channels, in file order
};

void PrintTo(const MeterCase &c, std::ostream *os) { *os << c.name; }

class RenderMeters : public RenderProgram, public ::testing::WithParamInterface<MeterCase> {};

// Peak and RMS are worked out again from the samples read back from out.wav, then compared with
// the printed figures, so the report is held to the file and not to some earlier stage of the
// render.
TEST_P(RenderMeters, PeakAndRmsAreThoseOfTheWrittenFile) {
  WriteNoise71(Path("in.wav"), kFrames, 11, 0.7f);
  const RunResult run = Run(std::string(GetParam().options) + " in.wav out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const WavContents out = ReadWav(Path("out.wav"));
  // Must stop the test on a mismatch, because the loop below indexes the speaker names by the
  // file's channel number.
  ASSERT_EQ(out.channels, int(GetParam().speakers.size()));

  const auto peaks = ReportedLevels(run.stdoutText, "output peak:");
  const auto rms = ReportedLevels(run.stdoutText, "output RMS:");
  ASSERT_EQ(peaks.size(), size_t(out.channels)) << run.stdoutText;
  ASSERT_EQ(rms.size(), size_t(out.channels)) << run.stdoutText;
  for (int c = 0; c < out.channels; ++c) {
    double peak = 0.0, sum = 0.0;
    for (int64_t i = 0; i < out.frames; ++i) {
      // Samples are interleaved: in a six-channel file, channel 1 of frame 10 is at 10 * 6 + 1 =
      // 61.
      const double x = out.samples[size_t(i) * size_t(out.channels) + size_t(c)];
      peak = std::max(peak, std::fabs(x));
      sum += x * x;
    }
    EXPECT_EQ(peaks[size_t(c)].first, GetParam().speakers[size_t(c)]);
    EXPECT_EQ(rms[size_t(c)].first, GetParam().speakers[size_t(c)]);
    // Printed to 0.1 dB.
    EXPECT_NEAR(peaks[size_t(c)].second, Db(peak), 0.051) << "channel " << c << "\n" << run.stdoutText;
    // Rounding to one decimal moves a value by at most 0.05 dB; the extra 0.001 leaves room for
    // floating-point differences.
    EXPECT_NEAR(rms[size_t(c)].second, Db(std::sqrt(sum / double(out.frames))), 0.051) << "channel " << c;
  }
  // The engine's own meters may stay, but say what they are.
  EXPECT_NE(run.stdoutText.find("component meter, slot 0"), std::string::npos) << run.stdoutText;
}

// Four cases write a stereo pair. The 5.1 case writes six channels, so the order of the reported
// names is checked beyond left and right.
INSTANTIATE_TEST_SUITE_P(
    Modes, RenderMeters,
    ::testing::Values(MeterCase{"OutputGain", "--output-gain 12", {"FL", "FR"}},
                      MeterCase{"SoloBoost", "--solo 0", {"FL", "FR"}},
                      MeterCase{"ChannelMapOnly", "--channel-map-only", {"FL", "FR"}},
                      MeterCase{"EffectsOff", "--effects-off", {"FL", "FR"}},
                      MeterCase{"FoldTo51", "--output-layout 5.1 --virtualizer off", {"FL", "FR", "FC", "LFE", "BL", "BR"}}),
    [](const ::testing::TestParamInfo<MeterCase> &info) { return std::string(info.param.name); });

// Counts single samples, not frames: a stereo frame with both channels too loud counts twice. A
// sample at exactly 1.0 is not counted.
int64_t SamplesAboveFullScale(const WavContents &contents) {
  return std::count_if(contents.samples.begin(), contents.samples.end(), [](float x) { return std::fabs(x) > 1.0f; });
}

// Each case renders twice: once to provoke the warning and read the advised gain out of it, and
// once with that gain added to the same options.
TEST_F(RenderProgram, WarnsAboutClippingWithTheCountAndAGainThatAvoidsIt) {
  // A full-scale 1 kHz sine on all eight speakers of a 7.1 file.
  std::vector<float> sine(size_t(kFrames) * 8);
  for (int i = 0; i < kFrames; ++i) {
    // The channels are identical and in phase, so they add up when folded to fewer outputs. One
    // period is 48 frames, and frame 12 falls on the peak.
    for (int c = 0; c < 8; ++c) sine[size_t(i) * 8 + size_t(c)] = float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
  }
  WriteWav(Path("in.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 8, sine, &kMap71);
  struct {
    const char *options;
    const char *gainOption;  // the gain the advice names
  } cases[] = {{"", "--output-gain"}, {"--effects-off --output-gain 6", "--output-gain"}, {"--channel-map-only", "--input-gain"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.options);
    const RunResult loud = Run(std::string(c.options) + " in.wav out.wav");
    ASSERT_EQ(loud.exitCode, 0) << loud.stderrText;
    const int64_t above = SamplesAboveFullScale(ReadWav(Path("out.wav")));
    // Without a sample above full scale there would be no warning to test.
    ASSERT_GT(above, 0);
    // Group 1 is the sample count and group 2 the gain, with exactly one decimal. The ".*" does
    // not cross a newline, so both come from the same line.
    const std::regex warning(std::string("warning: ([0-9]+) samples exceed full scale .*") + c.gainOption +
                             " (-?[0-9]+\\.[0-9]) or lower avoids it");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(loud.stderrText, match, warning)) << loud.stderrText;
    EXPECT_EQ(std::stoll(match[1]), above);

    // The advice holds: with the gain it names, nothing is beyond full scale and nothing is said.
    const RunResult advised = Run(std::string(c.options) + " " + c.gainOption + " " + match[2].str() + " in.wav out.wav");
    ASSERT_EQ(advised.exitCode, 0) << advised.stderrText;
    EXPECT_EQ(SamplesAboveFullScale(ReadWav(Path("out.wav"))), 0);
    EXPECT_EQ(advised.stderrText.find("exceed full scale"), std::string::npos) << advised.stderrText;
  }
}

TEST_F(RenderProgram, InputGainScalesEveryInputChannelInEveryMode) {
  const float db = -7.5f;
  // -7.5 dB is a factor of about 0.4217. It is worked out in double and rounded to float once; the
  // comparison below is exact, so even a last-bit difference in the program's factor could show.
  const float factor = float(std::pow(10.0, double(db) / 20.0));
  const std::vector<float> samples = Noise(size_t(kFrames) * 8, 21);
  std::vector<float> scaled = samples;
  for (float &x : scaled) x *= factor;
  WriteWav(Path("in.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 8, samples, &kMap71);
  WriteWav(Path("prescaled.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 8, scaled, &kMap71);
  for (const char *mode : {"", "--effects-off", "--channel-map-only", "--output-layout input --virtualizer off",
                           "--output-layout 5.1"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(Run(std::string(mode) + " --input-gain -7.5 in.wav gained.wav").exitCode, 0);
    ASSERT_EQ(Run(std::string(mode) + " prescaled.wav reference.wav").exitCode, 0);
    const WavContents gained = ReadWav(Path("gained.wav")), reference = ReadWav(Path("reference.wav"));
    // Two empty renders would compare equal and prove nothing.
    ASSERT_GT(gained.frames, 0);
    EXPECT_EQ(gained.samples, reference.samples);
  }
}

TEST_F(RenderProgram, RefusesAnOutputThatIsNotFinite) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    std::vector<float> samples = Noise(size_t(kFrames) * 2, 3);
    // The second channel of frame 5000 out of 9600, so a long run of finite samples comes before
    // the bad one. The input is a float WAV because 16-bit PCM can hold neither value.
    samples[2 * 5000 + 1] = bad;
    WriteWav(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, samples);
    // The old contents must outlast the failed render, which shows that the output is not touched
    // before the whole render has proved good.
    std::ofstream(Path("out.wav")) << "the previous render";
    const RunResult run = Run("in.wav out.wav");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find("not a finite number"), std::string::npos) << run.stderrText;
    EXPECT_EQ(ReadText(Path("out.wav")), "the previous render");
    EXPECT_EQ(Leftovers({"in.wav", "out.wav"}), std::vector<std::string>{});
  }
}

}  // namespace
