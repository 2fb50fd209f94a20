// The spectrum report: 1/3-octave band levels of the input and the output as an SVG plot.
#pragma once

#include <string>

#include "band_analysis.h"

namespace render {

// The plot (logarithmic frequency axis, levels in dB re one full-scale sine). When the
// signal was too short for one analysis the plot says so instead of drawing curves.
std::string SpectrumSvg(const BandAnalysis &input, const BandAnalysis &output, int sampleRate);

}  // namespace render
