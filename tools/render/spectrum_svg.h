// The spectrum report: band levels of the input and the output as an SVG plot.
#pragma once

#include <string>

#include "render_session.h"

namespace render {

// Writes the plot (logarithmic frequency axis, levels in dB); false on a write error.
bool WriteSpectrumSvg(const std::string &path, const BandSpectrum &spectrum, int sampleRate, std::string *error);

}  // namespace render
