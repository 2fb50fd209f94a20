#include "analyser/spectrum_analyser.h"
#include "engine/portable_math.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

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

void BitReverse(float *x, int32_t N) {
  for (int32_t i = 0, j = 0; i < N; ++i) {
    if (i < j) {
      std::swap(x[2 * i], x[2 * j]);
      std::swap(x[2 * i + 1], x[2 * j + 1]);
    }
    int32_t bit = N >> 1;
    while (bit > 0 && (j & bit) != 0) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

// Radix-2 butterflies; the twiddle of each stage advances by the single-precision
// recurrence w += w * (alpha + i beta), alpha = -2 sin^2(theta/2), beta = sin(theta).
void Butterflies(float *x, int32_t N) {
  for (int32_t L = 2; L <= N; L <<= 1) {
    const int32_t H = L / 2;
    const float theta = float(kTwoPi / L);
    const float s = SinF(theta * 0.5f);
    const float beta = SinF(theta);
    const float alpha = s * -2.0f * s;
    float wr = 1.0f;
    float wi = 0.0f;
    for (int32_t j = 0; j < H; ++j) {
      for (int32_t g = 0; g < N; g += L) {
        float *a = x + 2 * size_t(g + j);
        float *b = a + 2 * size_t(H);
        const float tr = wr * b[0] - wi * b[1];
        const float ti = wr * b[1] + wi * b[0];
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] = a[0] + tr;
        a[1] = a[1] + ti;
      }
      const float oldWr = wr;
      wr = wr + (wr * alpha - wi * beta);
      wi = wi + (wi * alpha + oldWr * beta);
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
  delete[] analyser->ComplexBuffer;
  delete[] analyser->Window;
  analyser->ComplexBuffer = nullptr;
  analyser->Window = nullptr;
  analyser->FftSize = 0;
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
    delete[] analyser->ComplexBuffer;
    delete[] analyser->Window;
    analyser->ComplexBuffer = nullptr;
    analyser->Window = nullptr;
    analyser->FftSize = 0;
    const size_t half = N / 2;
    float *buffer = new (std::nothrow) float[2 * size_t(N)]();
    float *window = new (std::nothrow) float[half];
    if (buffer != nullptr && window != nullptr) {
      // A periodic Hamming window of N/2 points: the divisor is N/2, not N/2 - 1.
      for (size_t i = 0; i < half; ++i) window[i] = float(0.54 - 0.46 * Cos(kTwoPi * double(i) / double(half)));
      analyser->ComplexBuffer = buffer;
      analyser->Window = window;
      analyser->FftSize = int32_t(N);
      ready = true;
    } else {
      delete[] buffer;
      delete[] window;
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
  const float limit = OctaveBandTables.ClampLimit;
  for (int32_t i = 0; i < half; ++i) {
    // fmax/fmin return the other operand for a NaN, so a NaN sample becomes -limit.
    const float clamped = std::fmin(limit, std::fmax(-limit, x[2 * i]));
    x[2 * i] = clamped * analyser->Window[i];
    x[2 * i + 1] = 0.0f;
  }
  std::memset(x + 2 * size_t(half), 0, sizeof(float) * 2 * size_t(N - half));
  BitReverse(x, N);
  Butterflies(x, N);
}

int32_t SpectrumAnalyserPowerSpectrum(SpectrumAnalyser *analyser) {
  if (analyser->ComplexBuffer == nullptr) return 0;
  SpectrumAnalyserWindowedFft(analyser);
  const int32_t N = analyser->FftSize;
  const int32_t half = N / 2;
  float *x = analyser->ComplexBuffer;
  const float inverse = 1.0f / float(N);
  const float s = inverse * inverse;
  // In place, ascending: float k is written after point k/2, which it overlaps, was read.
  for (int32_t k = 0; k <= half; ++k) {
    const float re = x[2 * size_t(k)];
    const float im = x[2 * size_t(k) + 1];
    const float magnitude = re * re + im * im;
    x[k] = (k == 0 || k == half ? magnitude : 2.0f * magnitude) * s;
  }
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
