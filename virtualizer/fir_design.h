// The virtualizer's FIR design: one speaker group at a time, parametric or stored.
// Control thread only.
#pragma once

#include <cstdint>

#include "virtualizer/surround_virtualizer.h"

namespace bvdsp {

// slot names the group: 0 front, 4 centre, 8 back, 12 side; other numbers do nothing.
// The group's taps are designed first; when a setting leaves any of them non-finite the
// group keeps its previous filters and cross-path delays.
void VirtualizerDesignGroup(SurroundVirtualizer *state, int32_t slot, bool useStoredIR, float crossDelayMs);

}  // namespace bvdsp
