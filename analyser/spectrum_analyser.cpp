// Placeholder analyser: created and disposed, fed and asked for nothing.
#include "analyser/spectrum_analyser.h"

#include <cstring>

namespace bvdsp {
bool SpectrumAnalyserCreate(SpectrumAnalyser *analyser, int32_t sampleRate) {
  std::memset(static_cast<void *>(analyser), 0, sizeof(*analyser));
  analyser->SampleRate = sampleRate;
  return SampleRingCreate(&analyser->Ring, sampleRate);
}
void SpectrumAnalyserDispose(SpectrumAnalyser *analyser) { SampleRingDestroy(&analyser->Ring); }
void FeedSpectrumAnalyser(SpectrumAnalyser *, int32_t, float *const *, int32_t, int32_t) {}
void SpectrumAnalyserRequest(SpectrumAnalyser *, ByteReadCursor, uint32_t, ByteCursor) {}
}  // namespace bvdsp
