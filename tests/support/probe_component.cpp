/*
 * Swaps a component's process callback for one that finds its probe by the component's address,
 * records the call, then optionally overwrites the buffers and runs a hook.
 */
#include "support/probe_component.h"

#include <map>

namespace bvdsp::test {
namespace {

std::map<ComponentHeader *, Probe *> &Probes() {
  static std::map<ComponentHeader *, Probe *> probes;
  return probes;
}

void ProbeProcess(ComponentHeader *state, const AudioBlock *block, const StreamFormat *input,
                  const StreamFormat *output, int32_t effectsOff) {
  Probe *probe = Probes()[state];
  ProbeCall call{effectsOff, block->Channels, block->HostValue, block->Mode, input->Frames, output->Frames, {}, {}};
  // Copied before any write below, so the record shows the input. The last index ignores Frames,
  // so every buffer must have full length.
  for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
    call.firstSamples[k] = block->Channels[k][0];
    call.lastSamples[k] = block->Channels[k][BVDSP_MAX_FRAMES - 1];
  }
  probe->calls.push_back(call);
  if (probe->writes) {
    for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) {
      for (int32_t i = 0; i < output->Frames; ++i) block->Channels[k][i] = probe->value;
    }
  }
  if (probe->onCall) probe->onCall();
}

}  // namespace

void InstallProbe(ComponentHeader *component, Probe *probe) {
  // The map doesn't own the probe, which must outlive the component's processing.
  Probes()[component] = probe;
  component->ProcessCallback = ProbeProcess;
}

}  // namespace bvdsp::test
