// Adding roots to a conjugate-pair root set.
#include "engine/filter_design/pole_zero_set.h"

#include <cmath>

namespace bvdsp::filter_design {

// Appends roots to fixed-capacity lists, flipping a pair given by its lower-half member to the
// conjugate; a full list returns false and stays unchanged.
bool AddPair(RootSet *set, Complex upper) {
  if (set->pairCount >= kMaxRoots) return false;
  set->pairs[set->pairCount++] = upper.imag() < 0.0 ? std::conj(upper) : upper;
  return true;
}

bool AddReal(RootSet *set, double root) {
  if (set->realCount >= kMaxRoots) return false;
  set->reals[set->realCount++] = root;
  return true;
}

}  // namespace bvdsp::filter_design
