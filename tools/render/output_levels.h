// Levels of what the program writes, channel by channel: peak, RMS, the samples beyond
// full scale, and the first sample that is not a finite number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

class OutputLevels {
 public:
  explicit OutputLevels(int channels);

  // Measures interleaved frames; false (and nothing measured) when the block holds a NaN
  // or an infinity, whose place nonFiniteFrame() and nonFiniteChannel() then tell.
  bool Add(const float *interleaved, int frames);

  int channels() const { return int(peak_.size()); }
  double peak(int channel) const { return peak_[size_t(channel)]; }
  double rms(int channel) const;
  double largestPeak() const;
  // Samples whose magnitude is above 1.0, over all channels.
  int64_t samplesAboveFullScale() const { return above_; }
  int64_t nonFiniteFrame() const { return badFrame_; }
  int nonFiniteChannel() const { return badChannel_; }

 private:
  std::vector<double> peak_;
  std::vector<double> sumSquares_;
  int64_t frames_ = 0;
  int64_t above_ = 0;
  int64_t badFrame_ = -1;
  int badChannel_ = -1;
};

}  // namespace render
