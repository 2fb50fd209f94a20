/*
 * Supplies interleaved float samples to a render through one interface, either from a WAV file or
 * from a generated eight-channel noise signal. The two factory functions at the end are the way
 * in: one returns null and an error text when the file is refused, the other also reports where
 * each burst lies. Both sources are read forward, block by block.
 */
#include "signal_source.h"

#include <algorithm>

#include "wav_io.h"

namespace render {
namespace {

class WavSource final : public SignalSource {
 public:
  explicit WavSource(const std::string &path) : reader_(path) {}
  const WavReader &reader() const { return reader_; }
  int sampleRate() const override { return reader_.sampleRate(); }
  int channels() const override { return reader_.channels(); }
  int64_t frames() const override { return reader_.frames(); }
  const std::vector<int> &channelSpeakerBits() const override { return reader_.channelSpeakerBits(); }
  int64_t Read(float *interleaved, int64_t count) override { return reader_.Read(interleaved, count); }
  std::vector<std::string> damage() const override { return reader_.damage(); }

 private:
  WavReader reader_;
};

// Speaker slots in the order of a 7.1 file (mask 0x63F): FL FR FC LFE BL BR SL SR.
class DemoSource final : public SignalSource {
 public:
  DemoSource(int sampleRate, std::vector<DemoBurst> *bursts) : rate_(sampleRate) {
    // Whole frames: at 48000 Hz a burst is 14400 and a gap 9600, so slot 0 starts at 9600, slot 1
    // at 33600, and the total is 201600 with silence at both ends.
    const int64_t burst = rate_ * 3 / 10, gap = rate_ / 5;
    for (int slot = 0; slot < 8; ++slot) bursts->push_back({slot, slot * (burst + gap) + gap, burst});
    bursts_ = *bursts;
    total_ = 8 * (burst + gap) + gap;
  }
  int sampleRate() const override { return rate_; }
  int channels() const override { return 8; }
  int64_t frames() const override { return total_; }
  const std::vector<int> &channelSpeakerBits() const override { return bits_; }
  int64_t Read(float *interleaved, int64_t count) override {
    const int64_t n = std::min(count, total_ - position_);
    std::fill(interleaved, interleaved + n * 8, 0.0f);
    for (int64_t i = 0; i < n; ++i, ++position_) {
      for (const DemoBurst &b : bursts_) {
        // Noise() runs only inside a burst, so the samples do not depend on the block size.
        if (position_ >= b.startFrame && position_ < b.startFrame + b.frames) interleaved[i * 8 + b.slot] = Noise();
      }
    }
    return n;
  }

 private:
  // A fixed linear congruential generator, so every demo renders the same samples.
  float Noise() {
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly; the result lies in [-0.25, 0.25).
    return 0.25f * (float(state_ >> 8) / float(1u << 24) * 2.0f - 1.0f);
  }
  int rate_;
  int64_t total_ = 0;
  int64_t position_ = 0;
  uint32_t state_ = 12345u;
  std::vector<DemoBurst> bursts_;
  std::vector<int> bits_ = {0, 1, 2, 3, 4, 5, 9, 10};
};

}  // namespace

std::unique_ptr<SignalSource> OpenWavSource(const std::string &path, std::string *error) {
  auto source = std::make_unique<WavSource>(path);
  if (!source->reader().ok()) {
    *error = source->reader().error();
    return nullptr;
  }
  return source;
}

std::unique_ptr<SignalSource> MakeDemoSource(int sampleRate, std::vector<DemoBurst> *bursts) {
  return std::make_unique<DemoSource>(sampleRate, bursts);
}

}  // namespace render
