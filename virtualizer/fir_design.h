// The virtualizer's FIR design: one speaker group at a time, parametric or stored.
// Control thread only.
#pragma once

#include <cstdint>

#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {

// slot names the group: 0 front, 4 centre, 8 back, 12 side; other numbers do nothing.
void VirtualizerDesignGroup(SurroundVirtualizer *state, int32_t slot, bool useStoredIR, float crossDelayMs);
void DesignFirSlot(SurroundVirtualizer *state, int32_t slot, const double *magnitude, const double *phase,
                   bool enable, double stretchDelayMs, int32_t tapCount, int32_t sampleRate);

}  // namespace bvdsp
