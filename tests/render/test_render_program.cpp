// The render program, run as a user runs it: its output must equal the same blocks
// processed through the exports, and every error must exit non-zero with a message and
// leave no output file behind.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bvdsp.h"
#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

// Little-endian payload builder of the test's own.
struct Bytes {
  // Fields are appended in call order without padding. Each method returns the object, so a
  // payload can be written as one chain.
  std::vector<uint8_t> b;
  Bytes &u8(uint8_t v) { return b.push_back(v), *this; }
  Bytes &f32(float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);  // the machine is little-endian, as the payloads are
    b.insert(b.end(), raw, raw + 4);
    return *this;
  }
};

// Hands over the payload with its length in bytes. The checked calls below expect that same length
// back, for example 22 for five floats and two single bytes.
uint32_t Set(DspInstance *engine, int slot, int id, const Bytes &p) {
  return BVDSPAPI_SetParameter(engine, slot, id, 0, p.b.data(), uint32_t(p.b.size()));
}

// Renders one input twice, through the program and by direct calls to the exports, and compares
// the results bit by bit. The options on the command line and the payloads below must stay in
// step; a change to one needs the same change to the other.
TEST_F(RenderProgram, RendersTheSameSamplesAsTheExports) {
  // 1500 frames are five blocks of 256 and a last one of 220, so a short final block is covered
  // too.
  constexpr int kFrames = 1500, kBlock = 256;
  const std::vector<float> input = Noise(size_t(kFrames) * 8, 7);
  WriteWav(Path("in.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 8, input, &kMap71);
  ASSERT_EQ(ChannelMaskOfWav(Path("in.wav")), 0x63Fu);

  // The block size equals kBlock, so that both renders cut the input at the same frames.
  const RunResult run = Run("--block-size 256 --wet 0.75 --front 0.9,0.8,0.3,0.6,1 --centre 0.7,0.9,1 "
                            "--back 0.8,0.7,0.5,0.5,1 --side 0.6,0.9,0.6,0.4,0.5 --lfe 0.5,100,0.7 "
                            "--eq 2000,1,3 " + Path("in.wav") + " " + Path("out.wav"));
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  SF_INFO info{};
  SNDFILE *file = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  // The buffer below has room for two channels, and sf_readf_float writes one value per channel
  // for every frame, so a wider file must end the test here.
  ASSERT_EQ(info.channels, 2);
  ASSERT_EQ(info.frames, kFrames);
  EXPECT_EQ(ChannelMaskOfWav(Path("out.wav")), 0x3u);
  std::vector<float> rendered(size_t(kFrames) * 2);
  sf_readf_float(file, rendered.data(), kFrames);
  sf_close(file);

  // The same render, driven through the exports directly.
  DspInstance *engine = BVDSPAPI_Initialize(0, "test", "test", 0, 0, 0);
  ASSERT_NE(engine, nullptr);
  StreamFormat in{8, 0x63F, kBlock, 48000, {}, {}};
  StreamFormat out{2, 0x3, kBlock, 48000, {}, {}};
  BVDSPAPI_SetIOFormat(engine, &in, &out);
  BVDSPAPI_SetInputGain(engine, 1.0f);
  Set(engine, 0, -4, Bytes().f32(1.0f));
  Set(engine, 0, -2, Bytes().u8(1));
  Set(engine, 0, -18, Bytes().u8(0));
  Set(engine, 0, -1, Bytes().u8(0));
  // Paired with the dispose call at the end, which names the same 1 and 0 and has to come before
  // the engine is freed.
  BVDSPAPI_CreateComponent(engine, 1, 0, 48000, 48000);
  Set(engine, 0, -11, Bytes().f32(1.0f));
  // The five floats are those of --front, in the same order, followed by two single bytes: 5 * 4 +
  // 2 = 22. The --back and --side payloads are built alike.
  EXPECT_EQ(Set(engine, 0, 6, Bytes().f32(0.9f).f32(0.8f).f32(0.3f).f32(0.6f).f32(1).u8(1).u8(0)), 22u);
  // Three floats and two bytes make 14, here from --centre and further down from --lfe.
  EXPECT_EQ(Set(engine, 0, 8, Bytes().f32(0.7f).f32(0.9f).f32(1).u8(1).u8(0)), 14u);
  EXPECT_EQ(Set(engine, 0, 12, Bytes().f32(0.8f).f32(0.7f).f32(0.5f).f32(0.5f).f32(1).u8(1).u8(0)), 22u);
  EXPECT_EQ(Set(engine, 0, 14, Bytes().f32(0.6f).f32(0.9f).f32(0.6f).f32(0.4f).f32(0.5f).u8(1).u8(0)), 22u);
  EXPECT_EQ(Set(engine, 0, 10, Bytes().f32(0.5f).f32(100).f32(0.7f).u8(1).u8(0)), 14u);
  // The --eq values go over as three floats with no bytes after them, hence 12.
  EXPECT_EQ(Set(engine, 0, 4, Bytes().f32(2000).f32(1).f32(3)), 12u);
  Set(engine, 0, 3, Bytes().u8(1));
  Set(engine, 0, -12, Bytes().f32(0.75f));
  Set(engine, 0, 2, Bytes().u8(1));

  std::vector<float> storage(8 * kBlock);
  // One contiguous run per channel, unlike the interleaved file: slot 3 starts at sample 3 * 256 =
  // 768.
  float *slots[8];
  for (int s = 0; s < 8; ++s) slots[s] = storage.data() + s * kBlock;
  for (int start = 0; start < kFrames; start += kBlock) {
    const int frames = std::min(kBlock, kFrames - start);
    // The loop below refills only the first `frames` samples of each slot. In the last block,
    // samples 220 to 255 would otherwise still hold data from the block before.
    std::fill(storage.begin(), storage.end(), 0.0f);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < 8; ++c) slots[c][i] = input[size_t(start + i) * 8 + size_t(c)];
    }
    // Both formats carry the block's length, so both must follow when the last block shrinks to
    // 220 frames.
    in.Frames = out.Frames = frames;
    AudioBlock block{slots, 0, 0, 0};
    // Works in place: the slots hold the input before the call, and the stereo result is read from
    // slots 0 and 1 after it.
    BVDSPAPI_Process(engine, &block, &in, &out);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < 2; ++c) {
        const float expected = slots[c][i], got = rendered[size_t(start + i) * 2 + size_t(c)];
        // Compares bit patterns, so even 0.0 against -0.0 counts as a difference. The assertion
        // ends the test at the first mismatch instead of printing thousands.
        ASSERT_EQ(std::memcmp(&expected, &got, 4), 0) << "frame " << start + i << " channel " << c << ": " << expected << " vs " << got;
      }
    }
  }
  BVDSPAPI_DisposeComponent(engine, 1, 0);
  BVDSPAPI_Free(engine);
}

// Builds its own command line, with an output name but no input file, and sends stdout and stderr
// into one report so that both can be searched together.
TEST_F(RenderProgram, DemoWritesStereoAndSpectrumPlot) {
  const std::string command = std::string(BVDSP_RENDER_PROGRAM) + " --library " + BVDSP_SHARED_LIBRARY +
                              " --quiet --demo --spectrum " + Path("plot.svg") + " " + Path("demo.wav") + " > " +
                              Path("report.txt") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream report(Path("report.txt"));
  const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  for (const char *speaker : {"FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR"}) {
    // Matches a whole row such as "  FL  -> FL -3.0 dBFS  FR -12.5 dBFS". A level printed as
    // "-inf" does not match, so each speaker must reach both output channels.
    const std::regex line(std::string("\n  ") + speaker + " +-> FL +-?[0-9.]+ dBFS +FR +-?[0-9.]+ dBFS\n");
    EXPECT_TRUE(std::regex_search(text, line)) << speaker << " missing in:\n" << text;
  }
  EXPECT_NE(text.find("surround virtualizer: peak"), std::string::npos) << text;
  SF_INFO info{};
  SNDFILE *file = sf_open(Path("demo.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.channels, 2);
  sf_close(file);
  EXPECT_EQ(ChannelMaskOfWav(Path("demo.wav")), 0x3u);
  std::ifstream svg(Path("plot.svg"));
  const std::string plot((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  // rfind with position 0 can match only at the very start, so nothing may come before the tag.
  EXPECT_EQ(plot.rfind("<svg", 0), 0u);
  EXPECT_NE(plot.find("Frequency (Hz)"), std::string::npos);
  EXPECT_NE(plot.find("Band power (dB re full scale"), std::string::npos);
  EXPECT_NE(plot.find("</svg>"), std::string::npos);
  // The analysers were switched on and read: the input curve has real band levels, not a
  // flat floor.
  const size_t points = plot.find("points=\"");
  // Needed before the substring below: adding 8 to npos would wrap round to a position near the
  // start of the text.
  ASSERT_NE(points, std::string::npos);
  // The 8 skips `points="` itself; the text then runs up to the closing quote.
  std::istringstream curve(plot.substr(points + 8, plot.find('"', points + 8) - points - 8));
  std::set<std::string> heights;
  // Of each "x,y" pair only the text after the comma is kept, and the set drops repeats. A flat
  // curve would leave a single entry, well short of the more than 10 required.
  for (std::string point; curve >> point;) heights.insert(point.substr(point.find(',') + 1));
  EXPECT_GT(heights.size(), 10u) << plot;
}

struct ErrorCase {
  const char *name;
  const char *arguments;  // {dir} is replaced by the test directory
  const char *message;
  bool commandLine;  // a mistake in the arguments themselves
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class RenderErrors : public RenderProgram, public ::testing::WithParamInterface<ErrorCase> {};

// Every case sees the same four input files, and these are the only files allowed to remain
// afterwards. A partial output, a temporary file or a plot left behind fails the test.
TEST_P(RenderErrors, ExitNonZeroWithMessageAndNoOutput) {
  // Inputs the cases refer to.
  WriteWav(Path("ulaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ULAW, 2, Noise(2000, 1));
  WriteWav(Path("nine.wav"), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 9, Noise(9 * 100, 2));
  WriteWav(Path("stereo.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Noise(2 * 100, 3));
  std::ofstream(Path("text.wav")) << "this is not audio\n";
  const std::vector<std::string> inputs = {"ulaw.wav", "nine.wav", "stereo.wav", "text.wav"};

  std::string args = GetParam().arguments;
  for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", dir_.string()}}) {
    // Replaces every occurrence, searching from the start each time, so the loop ends only because
    // the directory's path does not contain the key.
    for (size_t at; (at = args.find(key)) != std::string::npos;) args.replace(at, key.size(), value);
  }
  const RunResult run = Run(args);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.stderrText.find(GetParam().message), std::string::npos) << run.stderrText;
  // One line, and a pointer to the help for a mistake on the command line; nothing rendered.
  EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
  // Checked both ways: a command-line mistake must point to the help, and any other error must
  // not.
  EXPECT_EQ(run.stderrText.find("see --help") != std::string::npos, GetParam().commandLine) << run.stderrText;
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_EQ(Leftovers(inputs), std::vector<std::string>{});
}

// The two gain cases are too large as linear factors: 1000 dB is 10^50 and 800 dB is 10^40, while
// a float ends near 3.4 * 10^38. In OptionsEndedTooEarly, "--quiet" follows "--" and so counts as
// a third file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    ::testing::Values(
        ErrorCase{"MissingFile", "{dir}/absent.wav {dir}/out.wav", "no such file", false},
        ErrorCase{"Unreadable", "{dir}/text.wav {dir}/out.wav", "cannot read", false},
        ErrorCase{"UnsupportedSampleFormat", "{dir}/ulaw.wav {dir}/out.wav", "unsupported sample format", false},
        ErrorCase{"MoreThanEightChannels", "{dir}/nine.wav {dir}/out.wav", "at most 8", false},
        ErrorCase{"UnknownOption", "--loudness 3 {dir}/stereo.wav {dir}/out.wav", "unknown option --loudness", true},
        ErrorCase{"UnknownShortOption", "-x {dir}/stereo.wav {dir}/out.wav", "unknown option -x", true},
        ErrorCase{"BadValue", "--block-size 1024 {dir}/stereo.wav {dir}/out.wav", "bad value", true},
        ErrorCase{"MissingOutputName", "{dir}/stereo.wav", "expected INPUT.wav and OUTPUT.wav", true},
        ErrorCase{"InputGainNotFinite", "--input-gain 1000 {dir}/stereo.wav {dir}/out.wav", "not a finite number", true},
        ErrorCase{"OutputGainNotFinite", "--output-gain 800 {dir}/stereo.wav {dir}/out.wav", "not a finite number", true},
        ErrorCase{"OptionsEndedTooEarly", "-- --quiet {dir}/stereo.wav {dir}/out.wav", "expected INPUT.wav and OUTPUT.wav", true},
        ErrorCase{"OutputIsADirectory", "{dir}/stereo.wav {dir}", "is a directory", false},
        ErrorCase{"OutputDirectoryMissing", "{dir}/stereo.wav {dir}/no/such/dir/out.wav", "cannot create a temporary file", false},
        ErrorCase{"UnwritableSpectrum", "--spectrum {dir}/no/such/dir/plot.svg {dir}/stereo.wav {dir}/out.wav",
                  "cannot write the spectrum plot", false},
        ErrorCase{"SpectrumOverTheOutput", "--spectrum {dir}/out.wav {dir}/stereo.wav {dir}/out.wav",
                  "is the output file", false},
        ErrorCase{"SpectrumOverTheInput", "--spectrum {dir}/stereo.wav {dir}/stereo.wav {dir}/out.wav",
                  "is the input file", false}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

}  // namespace
