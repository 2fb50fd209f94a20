/*
 * Accumulates a peak and a sum of squares per channel over successive interleaved blocks; RMS and
 * largest peak are derived from them on request. Add() scans the whole block for non-finite
 * samples before touching a total, so a refused block leaves the levels unchanged.
 */
#include "output_levels.h"

#include <algorithm>
#include <cmath>

namespace render {

OutputLevels::OutputLevels(int channels) : peak_(size_t(channels), 0.0), sumSquares_(size_t(channels), 0.0) {}

bool OutputLevels::Add(const float *interleaved, int frames) {
  const size_t count = peak_.size();
  for (int i = 0; i < frames; ++i) {
    for (size_t c = 0; c < count; ++c) {
      if (!std::isfinite(interleaved[size_t(i) * count + c])) {
        // Counted from the first block: with 512 frames accepted earlier, i = 3 gives 515.
        badFrame_ = frames_ + i;
        badChannel_ = int(c);
        return false;
      }
    }
  }
  for (int i = 0; i < frames; ++i) {
    for (size_t c = 0; c < count; ++c) {
      const double x = interleaved[size_t(i) * count + c];
      peak_[c] = std::max(peak_[c], std::fabs(x));
      sumSquares_[c] += x * x;
      if (std::fabs(x) > 1.0) ++above_;
    }
  }
  frames_ += frames;
  return true;
}

double OutputLevels::rms(int channel) const {
  return frames_ > 0 ? std::sqrt(sumSquares_[size_t(channel)] / double(frames_)) : 0.0;
}

double OutputLevels::largestPeak() const {
  return peak_.empty() ? 0.0 : *std::max_element(peak_.begin(), peak_.end());
}

}  // namespace render
