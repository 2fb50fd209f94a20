// What the program makes of its input file: damage and positions the engine cannot place
// are reported, and layouts with side speakers but no back speakers go over as their
// back-speaker twins.
#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

struct InputCase {
  const char *name;
  int channels;
  uint32_t mask;          // written into the header as it is; 0: a plain 16-bit WAV without one
  int framesWritten;
  int framesKept;         // the file is cut after this many frames of data
  std::vector<const char *> warnings;  // each must appear; none at all when empty
};

void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

class RenderInput : public RenderProgram, public ::testing::WithParamInterface<InputCase> {};

TEST_P(RenderInput, ReportsWhatTheFileGetsWrong) {
  const InputCase &c = GetParam();
  const std::vector<float> samples = Noise(size_t(c.framesWritten) * size_t(c.channels), 9, 0.1f);
  if (c.mask) {
    WriteWavWithMask(Path("in.wav"), c.channels, samples, c.mask);
  } else {
    WriteWav(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels, samples);
  }
  if (c.framesKept < c.framesWritten) {
    const size_t bytesPerFrame = c.mask ? 4 * size_t(c.channels) : 2 * size_t(c.channels);
    const size_t missing = size_t(c.framesWritten - c.framesKept) * bytesPerFrame;
    // Everything after the data chunk (libsndfile writes nothing there for these files).
    fs::resize_file(Path("in.wav"), fs::file_size(Path("in.wav")) - missing);
  }
  const RunResult run = Run("in.wav out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(ReadWav(Path("out.wav")).frames, c.framesKept);
  if (c.warnings.empty()) EXPECT_EQ(run.stderrText, "");
  for (const char *warning : c.warnings) {
    EXPECT_NE(run.stderrText.find(warning), std::string::npos) << "missing: " << warning << "\nin:\n" << run.stderrText;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderInput,
    ::testing::Values(
        InputCase{"Truncated", 2, 0, 33600, 16800, {"the header promises 33600 frames but the file holds 16800"}},
        InputCase{"TruncatedExtensible", 8, 0x63F, 4000, 1500, {"the header promises 4000 frames but the file holds 1500"}},
        InputCase{"ChannelsWithoutSpeaker", 6, 0x7, 2000, 2000,
                  {"channels 4, 5, 6 of 6 name no speaker position", "names only 3 speakers for 6 channels"}},
        InputCase{"PositionBeyondTheKnownOnes", 3, 0x40003, 2000, 2000, {"channel 3 of 3 names no speaker position"}},
        InputCase{"TopSpeakers", 4, 0x5003, 2000, 2000, {"no slot for", "TFL into FL", "TFR into FR"}},
        InputCase{"Clean71", 8, 0x63F, 2000, 2000, {}}, InputCase{"CleanStereoWithoutMask", 2, 0, 2000, 2000, {}}),
    [](const ::testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

struct TwinCase {
  const char *name;
  std::vector<int> sideMap;  // the layout with side speakers
  uint32_t sideMask;
  std::vector<int> backMap;  // the same speakers with back speakers
  bool virtualized;
};

void PrintTo(const TwinCase &c, std::ostream *os) { *os << c.name; }

class RenderSideLayouts : public RenderProgram, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(RenderSideLayouts, RenderAsTheirBackSpeakerTwin) {
  const TwinCase &c = GetParam();
  const int channels = int(c.sideMap.size());
  const std::vector<float> samples = Noise(4800 * size_t(channels), 17);
  WriteWav(Path("side.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, channels, samples, &c.sideMap);
  WriteWav(Path("back.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, channels, samples, &c.backMap);
  ASSERT_EQ(ChannelMaskOfWav(Path("side.wav")), c.sideMask);

  const RunResult side = Run("side.wav side-out.wav");
  const RunResult back = Run("back.wav back-out.wav");
  ASSERT_EQ(side.exitCode, 0) << side.stderrText;
  ASSERT_EQ(back.exitCode, 0) << back.stderrText;
  EXPECT_EQ(ReadWav(Path("side-out.wav")).samples, ReadWav(Path("back-out.wav")).samples);
  EXPECT_NE(side.stdoutText.find("handed over as the back speakers"), std::string::npos) << side.stdoutText;
  // The report says what is still only folded.
  EXPECT_EQ(side.stdoutText.find("not virtualized") == std::string::npos, c.virtualized) << side.stdoutText;

  // The file's own layout, on request.
  const RunResult kept = Run("--keep-layout side.wav kept-out.wav");
  ASSERT_EQ(kept.exitCode, 0) << kept.stderrText;
  EXPECT_EQ(kept.stdoutText.find("handed over"), std::string::npos) << kept.stdoutText;
  EXPECT_NE(kept.stdoutText.find("not virtualized"), std::string::npos) << kept.stdoutText;
  if (c.virtualized) EXPECT_NE(ReadWav(Path("kept-out.wav")).samples, ReadWav(Path("back-out.wav")).samples);

  // An output in the input's own layout keeps the file's speakers, named as they were.
  const RunResult same = Run("--output-layout input side.wav same-out.wav");
  ASSERT_EQ(same.exitCode, 0) << same.stderrText;
  EXPECT_EQ(ChannelMaskOfWav(Path("same-out.wav")), c.sideMask);
  EXPECT_EQ(ReadWav(Path("same-out.wav")).samples, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RenderSideLayouts,
    ::testing::Values(
        TwinCase{"Surround51",
                 {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
                  SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT},
                 0x60F,
                 {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
                  SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
                 true},
        TwinCase{"Quad",
                 {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT},
                 0x603,
                 {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
                 false}),
    [](const ::testing::TestParamInfo<TwinCase> &info) { return std::string(info.param.name); });

}  // namespace
