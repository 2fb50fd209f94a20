#include "engine/gain_conversion.h"

#include <cmath>

namespace bvdsp {

float DbToLinear(float db) { return std::pow(10.0f, db / 20.0f); }

float LinearToDb(float x) {
  const float product = std::log10(x) * 20.0f;
  const double level = double(product);
  // A NaN product fails the comparison and gives the floor as well.
  return float(level > -130.0 ? level : -130.0);
}

}  // namespace bvdsp
