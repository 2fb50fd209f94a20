#include "analyser/spectrum_analyser.h"
#include "engine/portable_math.h"

#include <cmath>
#include <cstring>
#include <new>

#include "analyser/analysis_kernels.h"
#include "analyser/fft_stages.h"
#include "analyser/fft_twiddles.h"
#include "analyser/octave_band_tables.h"

namespace bvdsp {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// std::mutex::lock may report a system error; the analysis then answers nothing.
bool Lock(std::mutex *mutex) {
  try {
    mutex->lock();
    return true;
  } catch (...) {
    return false;
  }
}

bool UsableFftSize(uint32_t N) { return N >= 2 && N <= kMaxFftSize && (N & (N - 1)) == 0; }

void ReleaseConfiguration(SpectrumAnalyser *analyser) {
  delete[] analyser->ComplexBuffer;
  delete[] analyser->Window;
  delete[] analyser->Twiddles;
  delete[] analyser->TwiddleAngles;
  analyser->ComplexBuffer = nullptr;
  analyser->Window = nullptr;
  analyser->Twiddles = nullptr;
  analyser->TwiddleAngles = nullptr;
  analyser->FftSize = 0;
}

// Reverses the low `bits` bits of v.
uint32_t ReverseBits(uint32_t v, int32_t bits) {
  uint32_t r = 0;
  for (int32_t b = 0; b < bits; ++b) r |= ((v >> b) & 1u) << (bits - 1 - b);
  return r;
}

// The bit-reversal permutation of N points of which the first N/2 are the samples and
// the rest zero padding: sample i goes to point rev(i), which is even, and every odd
// point is a padding 0. Read straight through, the points of rev(i) lie a power of two
// apart and share cache sets; so from 512 points on the indices are split into high,
// middle and low bits, i = (A, B, C) with 4-bit A and C, and each 16 x 16 tile of one
// middle value B is read in rows of 16 samples and written in rows of 32 points.
void BitReversedZeroPadded(const float *samples, float *points, int32_t N) {
  int32_t bits = 0;  // of a sample index
  while ((int32_t(1) << (bits + 1)) < N) ++bits;
  if (bits < 8) {
    for (int32_t i = 0; i < N / 2; ++i) {
      const uint32_t j = 2 * ReverseBits(uint32_t(i), bits);
      points[j] = samples[i];
      points[j + 1] = 0.0f;
    }
    return;
  }
  constexpr int32_t kTile = 16;
  const int32_t middleBits = bits - 8;
  const int32_t rowShift = bits - 4;
  uint32_t reversed4[kTile];
  for (uint32_t v = 0; v < kTile; ++v) reversed4[v] = ReverseBits(v, 4);
  float tile[kTile][kTile];
  for (uint32_t B = 0; B < (1u << middleBits); ++B) {
    const uint32_t reversedB = ReverseBits(B, middleBits);
    for (uint32_t A = 0; A < kTile; ++A) {
      const float *row = samples + ((A << rowShift) | (B << 4));
      for (uint32_t C = 0; C < kTile; ++C) tile[C][A] = row[C];
    }
    for (uint32_t C = 0; C < kTile; ++C) {
      float *row = points + 2 * size_t((reversed4[C] << rowShift) | (reversedB << 4));
      for (uint32_t k = 0; k < kTile; ++k) {
        row[2 * k] = tile[C][reversed4[k]];
        row[2 * k + 1] = 0.0f;
      }
    }
  }
}

}  // namespace

bool SpectrumAnalyserCreate(SpectrumAnalyser *analyser, int32_t sampleRate) {
  std::memset(static_cast<void *>(analyser), 0, sizeof(*analyser));
  if (sampleRate < 2) return false;
  analyser->Mutex = new (std::nothrow) std::mutex;
  if (analyser->Mutex == nullptr) return false;
  if (!SampleRingCreate(&analyser->Ring, sampleRate)) {
    delete analyser->Mutex;
    analyser->Mutex = nullptr;
    return false;
  }
  analyser->SampleRate = sampleRate;
  return true;
}

void SpectrumAnalyserDispose(SpectrumAnalyser *analyser) {
  std::mutex *mutex = analyser->Mutex;
  const bool locked = mutex != nullptr && Lock(mutex);
  SampleRingDestroy(&analyser->Ring);
  ReleaseConfiguration(analyser);
  if (locked) mutex->unlock();
  delete mutex;
  analyser->Mutex = nullptr;
}

bool SpectrumAnalyserConfigure(SpectrumAnalyser *analyser, uint32_t N) {
  if (!UsableFftSize(N) || analyser->Mutex == nullptr || !Lock(analyser->Mutex)) return false;
  bool ready = uint32_t(analyser->FftSize) == N;
  if (!ready) {
    // The old buffers go first; when the new ones cannot be had the analyser is left
    // unconfigured, and the next request configures afresh.
    ReleaseConfiguration(analyser);
    const size_t half = N / 2;
    analyser->ComplexBuffer = new (std::nothrow) float[2 * size_t(N)]();
    analyser->Window = new (std::nothrow) float[half];
    analyser->Twiddles = new (std::nothrow) float[2 * FftRecurrenceTwiddleCount(N)];
    const size_t angleCount = FftTwiddleAngleCount(N);
    if (angleCount > 0) analyser->TwiddleAngles = new (std::nothrow) double[angleCount];
    if (analyser->ComplexBuffer != nullptr && analyser->Window != nullptr && analyser->Twiddles != nullptr &&
        (angleCount == 0 || analyser->TwiddleAngles != nullptr)) {
      FillFftRecurrenceTwiddles(analyser->Twiddles, N);
      FillFftTwiddleAngles(analyser->TwiddleAngles, N);
      // A periodic Hamming window of N/2 points: the divisor is N/2, not N/2 - 1.
      float *window = analyser->Window;
      for (size_t i = 0; i < half; ++i) window[i] = float(0.54 - 0.46 * Cos(kTwoPi * double(i) / double(half)));
      analyser->FftSize = int32_t(N);
      ready = true;
    } else {
      ReleaseConfiguration(analyser);
    }
  }
  analyser->Mutex->unlock();
  return ready;
}

int32_t SpectrumAnalyserReadSamples(SpectrumAnalyser *analyser) {
  if (analyser->ComplexBuffer == nullptr) return 0;
  const int32_t half = analyser->FftSize / 2;
  const int32_t copied = SampleRingReadLatest(&analyser->Ring, analyser->ComplexBuffer, half);
  // When the ring holds fewer samples than half the FFT size, the points it did not
  // reach would still hold the previous analysis' power spectrum: they count as silence.
  for (int32_t i = copied; i < half; ++i) analyser->ComplexBuffer[2 * size_t(i)] = 0.0f;
  return copied;
}

void SpectrumAnalyserWindowedFft(SpectrumAnalyser *analyser) {
  if (analyser->ComplexBuffer == nullptr) return;
  const int32_t N = analyser->FftSize;
  const int32_t half = N / 2;
  float *x = analyser->ComplexBuffer;
  float *re = x;
  float *im = x + N;
  // The windowed samples go to the imaginary half first, which the samples (the even
  // floats of the real half) do not occupy.
  BestClampAndWindow()(x, analyser->Window, im, half, OctaveBandTables.ClampLimit);
  BitReversedZeroPadded(im, re, N);
  std::memset(im, 0, sizeof(float) * size_t(N));
  BestFftStages()(re, im, N, analyser->Twiddles, analyser->TwiddleAngles);
}

int32_t SpectrumAnalyserPowerSpectrum(SpectrumAnalyser *analyser) {
  if (analyser->ComplexBuffer == nullptr) return 0;
  SpectrumAnalyserWindowedFft(analyser);
  const int32_t N = analyser->FftSize;
  const int32_t half = N / 2;
  float *x = analyser->ComplexBuffer;
  const float inverse = 1.0f / float(N);
  // In place: float k is written after the real part it holds was read.
  BestOneSidedPower()(x, x + N, x, half, inverse * inverse);
  return half;
}

void SpectrumAnalyserRequest(SpectrumAnalyser *analyser, ByteReadCursor input, uint32_t remaining,
                             ByteCursor output) {
  if (remaining < kAnalysisRequestBytes) return;
  ReadU8(input);  // ignored
  const bool integrate = ReadU8(input) != 0;
  const uint32_t N = ReadU32(input);
  const int32_t selector = int32_t(ReadU32(input));
  if (!OctaveBandTables.Ready) return;
  if (!SpectrumAnalyserConfigure(analyser, N)) return;
  if (!Lock(analyser->Mutex)) return;
  // Another control thread may have configured a different size in between.
  if (uint32_t(analyser->FftSize) == N) {
    SpectrumAnalyserReadSamples(analyser);
    const int32_t binCount = SpectrumAnalyserPowerSpectrum(analyser);
    const BandTable *table = BandTableForSelector(selector);
    AggregateBands(analyser->ComplexBuffer, binCount, table->Edges.Data, table->Centres.Data, table->Edges.Count,
                   analyser->BandLevels, analyser->SampleRate, integrate);
    WriteU64(uint64_t(reinterpret_cast<uintptr_t>(analyser->BandLevels)), output);
    WriteZeroByte(output);
  }
  analyser->Mutex->unlock();
}

}  // namespace bvdsp
