// The biquad block filter of the audio path: direct form I, feed-forward sum in single
// precision, feedback state in double precision, flush-to-zero and
// denormals-are-zero for the duration of a block.
#pragma once

#include <cstdint>

#include "engine/biquad_design.h"
#include "engine/realtime.h"

namespace bvdsp {

struct BiquadSection {
  const BiquadCoefficients *coefficients;  // shared, set once by the owner
  float x1, x2;                            // previous inputs
  double y1, y2;                           // previous outputs, unrounded
};

// Saves MXCSR and sets flush-to-zero, the underflow mask and denormals-are-zero
// (| 0x8840); restores the saved value when it goes out of scope.
class DenormalGuard {
 public:
  DenormalGuard();
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard &) = delete;
  DenormalGuard &operator=(const DenormalGuard &) = delete;

 private:
  uint32_t saved_;
};

// Filters frames samples of in into out (in == out allowed; otherwise they must not
// overlap); frames <= 0 changes nothing. Audio thread. Reads the shared record once at
// the start of the block, so a designer may rewrite it between blocks (the owner hands it
// over under its handshake). Leaves MXCSR as it found it. A state that is not finite at the
// end of the block (a NaN or infinite sample, or non-finite coefficients) restarts from
// zero, so the filter recovers by itself once its input and coefficients are finite.
BVDSP_REALTIME void BiquadSectionProcess(BiquadSection *section, const float *in, float *out, int32_t frames);
// Zeroes the state and keeps the coefficient pointer. Not concurrently with a process call.
void BiquadSectionClear(BiquadSection *section);

// A self-contained biquad carrying its own coefficients (called by nothing in the engine).
// ProcessSample keeps the output rounded to single precision as its y1 and leaves MXCSR
// alone; ProcessBlock runs entirely in double precision under a DenormalGuard and, like
// the section filter, restarts a state that is not finite at the end of the block.
struct BiquadF32 {
  float b0, b1, b2, a1, a2;
  float x1, x2;
  double y1, y2;
};
BiquadF32 *BiquadF32Construct(BiquadF32 *filter);
void BiquadF32SetCoefficients(BiquadF32 *filter, double b0, double b1, double b2, double a1, double a2, double gain);
void BiquadF32Reset(BiquadF32 *filter);
void BiquadF32Clear(BiquadF32 *filter);
float BiquadF32ProcessSample(BiquadF32 *filter, float x);
void BiquadF32ProcessBlock(BiquadF32 *filter, const float *in, float *out, int32_t frames);

}  // namespace bvdsp
