// Where the samples of a render come from: a WAV file, or the generated demo signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {

class SignalSource {
 public:
  virtual ~SignalSource() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  virtual int64_t frames() const = 0;
  // Speaker-position bit of each channel, -1 where none.
  virtual const std::vector<int> &channelSpeakerBits() const = 0;
  virtual int64_t Read(float *interleaved, int64_t count) = 0;
  // Damage found in the source before reading it, one line each.
  virtual std::vector<std::string> damage() const { return {}; }
};

std::unique_ptr<SignalSource> OpenWavSource(const std::string &path, std::string *error);

// The demo's 7.1 signal: a short noise burst on each speaker in turn.
struct DemoBurst {
  int slot;
  int64_t startFrame;
  int64_t frames;
};
std::unique_ptr<SignalSource> MakeDemoSource(int sampleRate, std::vector<DemoBurst> *bursts);

}  // namespace render
