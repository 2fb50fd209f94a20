#include "band_analysis.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// In-place iterative radix-2 transform; x.size() is a power of two and twiddles holds
// e^(-2πik/N) for k < N/2.
void Fft(std::vector<std::complex<double>> &x, const std::vector<std::complex<double>> &twiddles) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const size_t stride = n / length, half = length / 2;
    for (size_t start = 0; start < n; start += length) {
      for (size_t k = 0; k < half; ++k) {
        const std::complex<double> t = twiddles[k * stride] * x[start + k + half];
        x[start + k + half] = x[start + k] - t;
        x[start + k] += t;
      }
    }
  }
}

}  // namespace

BandAnalysis::BandAnalysis(int sampleRate) {
  // About 170 ms per analysis, whatever the rate: bins of about 6 Hz.
  window_ = 1024;
  while (window_ < 65536 && window_ * 48000.0 < 8192.0 * sampleRate) window_ *= 2;
  binHz_ = double(sampleRate) / window_;
  hann_.resize(size_t(window_));
  double sumSquares = 0.0;
  for (int i = 0; i < window_; ++i) {
    hann_[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / window_);
    sumSquares += hann_[size_t(i)] * hann_[size_t(i)];
  }
  // Parseval: the mean square of the windowed frame is the sum of |X|^2 / (N · Σw²),
  // counting each positive frequency twice.
  powerScale_ = 1.0 / (double(window_) * sumSquares);
  for (int j = 0; j < 34; ++j) {
    const double centre = 7.8125 * std::pow(2.0, (j + 1) / 3.0);
    if (centre > sampleRate / 2.0) break;
    centres_.push_back(centre);
    lowEdges_.push_back(centre * std::pow(2.0, -1.0 / 6.0));
    highEdges_.push_back(std::min(centre * std::pow(2.0, 1.0 / 6.0), sampleRate / 2.0));
  }
  bandPower_.assign(centres_.size(), 0.0);
  fft_.resize(size_t(window_));
  for (int k = 0; k < window_ / 2; ++k) twiddles_.push_back(std::polar(1.0, -2.0 * M_PI * k / window_));
}

void BandAnalysis::Add(const float *const *channels, int count, int frames) {
  if (history_.size() != size_t(count)) {
    history_.assign(size_t(count), std::vector<float>(size_t(window_), 0.0f));
    filled_ = 0;
  }
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < count; ++c) history_[size_t(c)][size_t(filled_)] = channels[c][i];
    if (++filled_ < window_) continue;
    // Analyses overlap by half a window.
    Analyse();
    for (auto &h : history_) std::copy(h.begin() + window_ / 2, h.end(), h.begin());
    filled_ = window_ / 2;
  }
}

void BandAnalysis::Analyse() {
  std::vector<double> binPower(size_t(window_ / 2 + 1), 0.0);
  // Two channels per transform, one as the real and one as the imaginary part: with X the
  // transform of a + ib, |A[k]|² + |B[k]|² = (|X[k]|² + |X[N-k]|²) / 2, and only the sum
  // of the channels' powers is wanted.
  for (size_t c = 0; c < history_.size(); c += 2) {
    const std::vector<float> &a = history_[c];
    const std::vector<float> *b = c + 1 < history_.size() ? &history_[c + 1] : nullptr;
    for (int i = 0; i < window_; ++i) {
      fft_[size_t(i)] = {hann_[size_t(i)] * double(a[size_t(i)]), b ? hann_[size_t(i)] * double((*b)[size_t(i)]) : 0.0};
    }
    Fft(fft_, twiddles_);
    for (int k = 0; k <= window_ / 2; ++k) {
      const double twice = (k == 0 || k == window_ / 2) ? 1.0 : 2.0;
      const double pair = 0.5 * (std::norm(fft_[size_t(k)]) + std::norm(fft_[size_t((window_ - k) % window_)]));
      binPower[size_t(k)] += twice * pair * powerScale_;
    }
  }
  // Each bin covers [k - 1/2, k + 1/2] bin widths; a band gets the part of it that it overlaps.
  for (size_t b = 0; b < centres_.size(); ++b) {
    const double lo = lowEdges_[b] / binHz_, hi = highEdges_[b] / binHz_;
    double sum = 0.0;
    for (int k = std::max(0, int(std::floor(lo + 0.5))); k <= std::min(window_ / 2, int(std::ceil(hi + 0.5))); ++k) {
      const double overlap = std::min(hi, k + 0.5) - std::max(lo, k - 0.5);
      if (overlap > 0.0) sum += binPower[size_t(k)] * overlap;
    }
    bandPower_[b] += sum;
  }
  ++analyses_;
}

std::vector<double> BandAnalysis::LevelsDb() const {
  std::vector<double> levels;
  if (analyses_ == 0) return levels;
  for (double power : bandPower_) levels.push_back(10.0 * std::log10(power / analyses_ / 0.5));
  return levels;
}

}  // namespace render
