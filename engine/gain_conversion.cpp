#include "engine/gain_conversion.h"
#include "engine/portable_math.h"

#include <cmath>

namespace bvdsp {

float DbToLinear(float db) { return PowF(10.0f, db / 20.0f); }

float LinearToDb(float x) {
  // The logarithm is taken in double and rounded once: the C libraries' single-precision
  // log10 differ by an ulp between Linux and Windows, which would make the virtualizer's
  // level-dependent FIR designs differ between the two builds.
  const float product = Log10F(x) * 20.0f;
  const double level = double(product);
  // A NaN product fails the comparison and gives the floor as well.
  return float(level > -130.0 ? level : -130.0);
}

}  // namespace bvdsp
