// One engine instance set up from the command line: formats negotiated, components
// placed and parameterised; then processes blocks of eight slot buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine_library.h"
#include "render_options.h"

namespace render {

// Component slots the program uses.
constexpr int kVirtualizerSlot = 0;
constexpr int kChannelMapperSlot = 1;

struct ComponentMeters {
  int slot = 0;
  std::string name;
  std::vector<float> peaks;  // linear, one per output channel
};

class RenderSession {
 public:
  RenderSession(const EngineApi &api, const RenderOptions &options);
  ~RenderSession();
  RenderSession(const RenderSession &) = delete;
  RenderSession &operator=(const RenderSession &) = delete;

  // inputMask names only slot speakers. False with *error when the engine refuses.
  bool Start(int sampleRate, uint32_t inputMask, std::string *error);
  uint32_t outputMask() const { return output_.ChannelMask; }
  // frames at most the block size; the eight buffers hold the input on entry and the
  // output (in the slots of the output layout's speakers) on return.
  void Process(float *const slots[8], int frames);
  // The peak meters of each component: what it put out, before the instance's output
  // gain and solo boost.
  std::vector<ComponentMeters> ReadMeters();

 private:
  uint32_t SetParameter(int slot, int id, const class Payload &payload);

  const EngineApi &api_;
  const RenderOptions &options_;
  DspInstance *instance_ = nullptr;
  StreamFormat input_{};
  StreamFormat output_{};
  std::vector<int> slots_;
};

}  // namespace render
