// The spectrum analyser: a sample ring fed on the audio thread, and on request a
// Hamming-windowed FFT, a one-sided power spectrum and fractional-octave bands.
// Everything but the feed runs on control threads under the analyser's mutex.
#pragma once

#include <cstdint>
#include <mutex>

#include "analyser/sample_ring.h"
#include "engine/byte_cursor.h"
#include "engine/realtime.h"

namespace bvdsp {

constexpr int32_t kMaxBandLevels = 556;

struct SpectrumAnalyser {
  SampleRing Ring;
  uint32_t AnalyserEnabled;  // relaxed atomic; non-zero: RunComponent feeds the ring
  float *Window;             // FftSize/2 floats
  int32_t FftSize;           // 0 while unconfigured
  int32_t SampleRate;
  float BandLevels[kMaxBandLevels];
  float *ComplexBuffer;      // 2·FftSize floats, interleaved complex
  std::mutex *Mutex;         // control side only
};

// False when an allocation fails or the rate is unusable; nothing is left allocated.
bool SpectrumAnalyserCreate(SpectrumAnalyser *analyser, int32_t sampleRate);
void SpectrumAnalyserDispose(SpectrumAnalyser *analyser);

// Pushes one mono sample per frame: buffer `channel` when below channelCount (buffer 0
// when channelCount is 1), else the average of the first channelCount buffers.
BVDSP_REALTIME void FeedSpectrumAnalyser(SpectrumAnalyser *analyser, int32_t channel, float *const *buffers,
                                         int32_t channelCount, int32_t frames);

// One analysis request (the bytes after the analyser index); writes the 9-byte reply.
void SpectrumAnalyserRequest(SpectrumAnalyser *analyser, ByteReadCursor input, uint32_t remaining,
                             ByteCursor output);

}  // namespace bvdsp
