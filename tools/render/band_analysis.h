// 1/3-octave band levels of a multichannel signal, measured by the host on the samples it
// hands to the engine and the samples it writes, so that input and output are measured
// the same way: the power of all channels is summed, and 0 dB is the power of one
// full-scale sine (peak 1.0, mean square 1/2).
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace render {

class BandAnalysis {
 public:
  explicit BandAnalysis(int sampleRate);

  // Adds frames of `count` planar channels.
  void Add(const float *const *channels, int count, int frames);

  // Frames one analysis needs; a signal shorter than that is too short to analyse.
  int windowFrames() const { return window_; }
  int analyses() const { return analyses_; }
  const std::vector<double> &centresHz() const { return centres_; }
  // Mean band power in dB re one full-scale sine; -inf for a silent band. Empty while
  // nothing was analysed.
  std::vector<double> LevelsDb() const;

 private:
  void Analyse();

  int window_;
  double binHz_;
  std::vector<double> hann_;
  double powerScale_;                   // bin power to mean square, window corrected
  std::vector<std::vector<float>> history_;  // the newest frames of each channel
  int filled_ = 0;                           // frames held in history_
  std::vector<double> centres_, lowEdges_, highEdges_;
  std::vector<double> bandPower_;
  std::vector<std::complex<double>> fft_;
  std::vector<std::complex<double>> twiddles_;
  int analyses_ = 0;
};

}  // namespace render
