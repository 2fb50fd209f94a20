// Frequency transforms of an analog low-pass prototype and the bilinear transform.
//
// The analog frequencies are pre-warped: a digital frequency f at sample rate fs maps to
// w = tan(pi·f/fs), and the bilinear transform z = (1 + s)/(1 - s) then puts each warped
// corner exactly on its digital frequency. Control threads only.
#pragma once

#include "engine/filter_design/pole_zero_set.h"

namespace bvdsp::filter_design {

// w = tan(pi·f/fs): the analog frequency the bilinear transform maps onto f.
double PrewarpedFrequency(double frequency, double sampleRate);

// s -> s/w: moves the prototype's corner from 1 to w.
void ScaleToCorner(PoleZeroSet *set, double w);

// s -> w/s: the high-pass (or high shelf) with its corner at w. Zeros at infinity become
// zeros at the origin.
void LowPassToHighPass(PoleZeroSet *set, double w);

// s -> (s² + w0²)/(bw·s): the band-pass of centre w0 (geometric) and width bw. Each
// prototype root becomes two; each zero at infinity becomes one at the origin and one at
// infinity. Returns false if the result would not fit.
bool LowPassToBandPass(PoleZeroSet *set, double w0, double bw);

// z = (1 + s)/(1 - s). Zeros at the origin go to z = 1, zeros at infinity to z = -1; the
// digital set holds only finite roots (both counts end at 0). Returns false if a root
// falls on s = 1 or the result would not fit.
bool BilinearTransform(PoleZeroSet *set);

}  // namespace bvdsp::filter_design
