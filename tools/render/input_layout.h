// How the channels of an input file reach the engine's eight speaker slots, and what the
// user should hear about it: channels that name no speaker are left out, positions with
// no slot of their own are added into the slot the engine gives them, and a layout with
// side speakers but no back speakers is handed over as its back-speaker twin (5.1 with
// side speakers as 5.1, quad with side speakers as quad), since the side and back pairs
// of such a layout are the same loudspeakers in practice and the virtualizer renders the
// back-speaker 5.1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct InputLayout {
  std::vector<int> channelSlot;  // slot each file channel is added into; -1: left out
  uint32_t fileMask = 0;         // the slot speakers as the file names them
  uint32_t engineMask = 0;       // the layout handed to the engine
  std::vector<std::string> notes;     // what was changed, for the report
  std::vector<std::string> warnings;  // what the file gets wrong or the engine cannot place
};

// speakerBits: the position bit of each channel, -1 where none. keepFileLayout: no
// side-to-back hand-over.
InputLayout PlanInputLayout(const std::vector<int> &speakerBits, bool keepFileLayout);

}  // namespace render
