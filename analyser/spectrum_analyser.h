// The spectrum analyser: a sample ring fed on the audio thread, and on request a
// Hamming-windowed FFT, a one-sided power spectrum and fractional-octave bands.
//
// Threads: FeedSpectrumAnalyser runs on the audio thread and touches only the ring.
// Everything else runs on control threads; the analyser's mutex guards Window, FftSize,
// ComplexBuffer, Twiddles, TwiddleAngles and BandLevels and is never taken on the audio
// thread. Create and Dispose run while no feed can reach the analyser.
#pragma once

#include <cstdint>
#include <mutex>

#include "analyser/sample_ring.h"
#include "engine/byte_cursor.h"
#include "engine/realtime.h"

namespace bvdsp {

constexpr int32_t kMaxBandLevels = 556;
// The complex buffer of 2N floats stays below 2^32 bytes. Every size is analysed with
// accurate twiddles: above 2^20 points the largest stages compute theirs directly
// (fft_twiddles.h).
constexpr uint32_t kMaxFftSize = 1u << 29;
constexpr uint32_t kAnalysisRequestBytes = 10;
constexpr uint32_t kAnalysisReplyBytes = 9;

struct SpectrumAnalyser {
  SampleRing Ring;
  uint32_t AnalyserEnabled;  // relaxed atomic; non-zero: RunComponent feeds the ring
  float *Window;             // FftSize/2 floats
  int32_t FftSize;           // 0 while unconfigured
  int32_t SampleRate;
  float BandLevels[kMaxBandLevels];
  float *ComplexBuffer;      // 2·FftSize floats: the samples in the even floats, during the
                             // transform all real parts then all imaginary parts, at the end
                             // the power spectrum in the first FftSize/2 + 1 floats
  std::mutex *Mutex;         // control side only
  float *Twiddles;           // the FFT's recurrence twiddles for FftSize (fft_twiddles.h)
  double *TwiddleAngles;     // above 2^20 points the angle table of the direct stages, else null
};

// False when an allocation fails or the rate is below 2 (a ring of one second needs
// two slots); nothing is left allocated and the record is zeroed.
bool SpectrumAnalyserCreate(SpectrumAnalyser *analyser, int32_t sampleRate);
// Releases everything; safe on a zeroed record.
void SpectrumAnalyserDispose(SpectrumAnalyser *analyser);

// Pushes one mono sample per frame: buffer `channel` when below channelCount (buffer 0
// when channelCount is 1), else the average of the first channelCount buffers. A
// negative channel also selects the average; channelCount below 1 pushes nothing.
BVDSP_REALTIME void FeedSpectrumAnalyser(SpectrumAnalyser *analyser, int32_t channel, float *const *buffers,
                                         int32_t channelCount, int32_t frames);

// Under the mutex: makes the analyser ready for an FFT of N points (a power of two from
// 2 to kMaxFftSize). False, with the analyser left exactly as it was, for any other N;
// false, with the analyser unconfigured (FftSize 0, no buffers), when the new buffers
// cannot be allocated. The same N again changes nothing.
bool SpectrumAnalyserConfigure(SpectrumAnalyser *analyser, uint32_t N);

// The steps of one analysis; the caller holds the mutex. On an unconfigured analyser
// they do nothing and return 0.
// The newest FftSize/2 samples into the real parts of the first FftSize/2 points; real
// parts the ring cannot fill (half the FFT size not below its capacity) become 0.
// Returns the number of samples copied.
int32_t SpectrumAnalyserReadSamples(SpectrumAnalyser *analyser);
// Clamps to +/-ClampLimit (NaN becomes -ClampLimit), windows, zero-pads, transforms;
// point k ends up with its real part in float k and its imaginary part in float N + k.
void SpectrumAnalyserWindowedFft(SpectrumAnalyser *analyser);
// The windowed FFT, then P[0 .. FftSize/2] into the first floats of ComplexBuffer;
// returns FftSize/2.
int32_t SpectrumAnalyserPowerSpectrum(SpectrumAnalyser *analyser);

// One analysis request (the bytes after the analyser index); writes the 9-byte reply
// (the address of BandLevels, u64 little-endian, then 0) or, when the request is short,
// its FFT size is unusable, memory runs out or the band tables are missing, nothing.
void SpectrumAnalyserRequest(SpectrumAnalyser *analyser, ByteReadCursor input, uint32_t remaining,
                             ByteCursor output);

}  // namespace bvdsp
