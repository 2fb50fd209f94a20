// What the program tells the user about a finished render: how the input reached the
// engine, the levels of what was written, advice when samples went beyond full scale, and
// the engine's own component meters, labelled as such.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_levels.h"
#include "render_options.h"
#include "render_session.h"

namespace render {

// "-3.2 dBFS", "-inf dBFS".
std::string Dbfs(double linear);

// Why the virtualizer only folds the input, or an empty text when it renders it.
std::string WhyOnlyFolded(const RenderOptions &options, uint32_t inputMask, uint32_t outputMask);

// "output peak:" and "output RMS:" lines, one entry per written channel (outputSlots:
// the slot of each written channel, in file order).
void PrintOutputLevels(const OutputLevels &levels, const std::vector<int> &outputSlots);

// A warning about samples beyond full scale with the gain that avoids them, or an empty
// text when there are none.
std::string ClippingAdvice(const OutputLevels &levels, const RenderOptions &options);

void PrintComponentMeters(const std::vector<ComponentMeters> &all, const std::vector<int> &outputSlots);

}  // namespace render
