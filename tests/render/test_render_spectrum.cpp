// The spectrum plot measures input and output alike, against a stated full-scale
// reference, and says when a file is too short to measure.
#include <cmath>
#include <map>
#include <sstream>

#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

// Band centre (Hz, as printed) -> level in dB, of one curve of the plot.
std::map<std::string, double> CurveLevels(const std::string &svg, const std::string &series) {
  std::map<std::string, double> levels;
  const std::string key = "data-series=\"" + series + "\" data-levels-db=\"";
  const size_t at = svg.find(key);
  if (at == std::string::npos) return levels;
  std::istringstream points(svg.substr(at + key.size(), svg.find('"', at + key.size()) - at - key.size()));
  for (std::string point; points >> point;) {
    const size_t colon = point.find(':');
    levels[point.substr(0, colon)] = std::stod(point.substr(colon + 1));
  }
  return levels;
}

TEST_F(RenderProgram, SpectrumOfAnUnchangedFileDrawsInputAndOutputAlike) {
  struct {
    const char *name;
    int channels;
    const char *options;
  } cases[] = {{"stereo", 2, "--virtualizer off"}, {"7.1", 8, "--output-layout input --virtualizer off"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> samples = Noise(48000 * size_t(c.channels), 4, 0.3f);
    WriteWav(Path("in.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, c.channels, samples, c.channels == 8 ? &kMap71 : nullptr);
    const RunResult run = Run(std::string(c.options) + " --spectrum plot.svg in.wav out.wav");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(ReadWav(Path("out.wav")).samples, samples);  // the file really passed through unchanged
    const std::string svg = ReadText(Path("plot.svg"));
    const auto input = CurveLevels(svg, "input"), output = CurveLevels(svg, "output");
    EXPECT_GT(input.size(), 25u) << svg;
    EXPECT_EQ(input, output);
  }
}

TEST_F(RenderProgram, SpectrumLevelsAreRelativeToOneFullScaleSine) {
  // 0 dB is one sine of peak 1.0; the power of all channels adds up.
  struct {
    const char *name;
    float left, right;  // peaks of a 1 kHz sine in each channel
  } cases[] = {{"half scale left", 0.5f, 0.0f}, {"full scale both", 1.0f, 1.0f}, {"quarter scale both", 0.25f, 0.25f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples(2 * 48000);
    for (size_t i = 0; i < 48000; ++i) {
      const double s = std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0);
      samples[2 * i] = float(c.left * s);
      samples[2 * i + 1] = float(c.right * s);
    }
    WriteWav(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, samples);
    const RunResult run = Run("--virtualizer off --spectrum plot.svg in.wav out.wav");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string svg = ReadText(Path("plot.svg"));
    EXPECT_NE(svg.find("dB re full scale: 0 dB = one sine of peak 1.0"), std::string::npos);
    const double expected = 10.0 * std::log10(double(c.left) * c.left + double(c.right) * c.right);
    // The window's main lobe stays inside the 1 kHz band; 0.1 dB covers the estimate.
    EXPECT_NEAR(CurveLevels(svg, "input").at("1000.00"), expected, 0.1) << svg;
    EXPECT_NEAR(CurveLevels(svg, "output").at("1000.00"), expected, 0.1);
    // One third of an octave away the sine is far down.
    EXPECT_LT(CurveLevels(svg, "input").at("1259.92"), expected - 40.0);
  }
}

TEST_F(RenderProgram, SpectrumOfAShortFileSaysItIsTooShort) {
  WriteWav(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, Noise(2 * 1000, 8));
  const RunResult run = Run("--spectrum plot.svg in.wav out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string svg = ReadText(Path("plot.svg"));
  EXPECT_NE(svg.find("too short to analyse"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<polyline"), std::string::npos) << svg;
  EXPECT_NE(run.stdoutText.find("too short to analyse"), std::string::npos) << run.stdoutText;
  EXPECT_EQ(ReadWav(Path("out.wav")).frames, 1000);
}

}  // namespace
