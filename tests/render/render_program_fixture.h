// Runs the render program as a user runs it, in a fresh directory per test, and makes
// and reads the small WAV files the tests need.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace render_test {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode;  // -1 when the program did not exit normally
  std::string stdoutText;
  std::string stderrText;
};

inline std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RenderProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised tests have '/' in their names: keep the directory one level deep.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("bvdsp-render-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string &name) const { return (dir_ / name).string(); }

  // A shell command run in the test directory, its output captured.
  RunResult RunShell(const std::string &command) const {
    const std::string out = Path(".stdout"), err = Path(".stderr");
    const std::string full = "cd '" + dir_.string() + "' && { " + command + " ; } > " + out + " 2> " + err;
    const int status = std::system(full.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // The program with the library under test and no progress bar.
  RunResult Run(const std::string &args) const {
    return RunShell(std::string(BVDSP_RENDER_PROGRAM) + " --library " + BVDSP_SHARED_LIBRARY + " --quiet " + args);
  }

  // Everything in the directory other than the files named.
  std::vector<std::string> Leftovers(const std::vector<std::string> &keep) const {
    std::vector<std::string> extra;
    for (const auto &entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) extra.push_back(name);
    }
    std::sort(extra.begin(), extra.end());
    return extra;
  }

  fs::path dir_;
};

inline void WriteWav(const std::string &path, int format, int channels, const std::vector<float> &interleaved,
                     const std::vector<int> *channelMap = nullptr, int sampleRate = 48000) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  if (channelMap) {
    ASSERT_EQ(sf_command(file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int *>(channelMap->data()),
                         int(channelMap->size() * sizeof(int))),
              SF_TRUE);
  }
  sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
  sf_close(file);
}

// Byte offset of the dwChannelMask of a WAVE_FORMAT_EXTENSIBLE file; 0 if it has none.
inline size_t ChannelMaskOffset(const std::vector<uint8_t> &bytes) {
  auto u16 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((u32(at + 4) + 1) & ~1u)) {
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && u32(at + 4) >= 24 && u16(at + 8) == 0xFFFE) return at + 28;
  }
  return 0;
}

inline std::vector<uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline uint32_t ChannelMaskOfWav(const std::string &path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const size_t at = ChannelMaskOffset(bytes);
  return at ? uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                  uint32_t(bytes[at + 3]) << 24
            : 0;
}

// A float WAVE_FORMAT_EXTENSIBLE file whose header names exactly `mask`, whether or not
// that mask fits the channel count (libsndfile writes only masks that fit).
inline void WriteWavWithMask(const std::string &path, int channels, const std::vector<float> &interleaved,
                             uint32_t mask) {
  WriteWav(path, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, channels, interleaved);
  std::vector<uint8_t> bytes = ReadBytes(path);
  const size_t at = ChannelMaskOffset(bytes);
  ASSERT_NE(at, 0u);
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(mask >> (8 * i));
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                                std::streamsize(bytes.size()));
}

struct WavContents {
  int channels = 0;
  int64_t frames = 0;
  std::vector<float> samples;  // interleaved
};

inline WavContents ReadWav(const std::string &path) {
  SF_INFO info{};
  WavContents contents;
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return contents;
  contents.channels = info.channels;
  contents.frames = info.frames;
  contents.samples.resize(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(file, contents.samples.data(), info.frames);
  sf_close(file);
  return contents;
}

inline std::vector<float> Noise(size_t count, uint32_t seed, float amplitude = 0.5f) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
  std::vector<float> values(count);
  for (float &v : values) v = uniform(random);
  return values;
}

// libsndfile's names of the 7.1 speakers in a channel mask (0x63F).
inline const std::vector<int> kMap71 = {SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
                                        SF_CHANNEL_MAP_LFE,       SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT,
                                        SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT};

// A 7.1 float file of noise, the input most tests render.
inline void WriteNoise71(const std::string &path, int frames, uint32_t seed = 5, float amplitude = 0.5f) {
  WriteWav(path, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 8, Noise(size_t(frames) * 8, seed, amplitude), &kMap71);
}

}  // namespace render_test
