// What a WAV file's header promises, read from its chunks directly: libsndfile fits the
// frame count to the bytes that are really there, and keeps the channel mask to itself.
#pragma once

#include <cstdint>
#include <string>

namespace render {

struct WavHeaderFacts {
  int64_t promisedFrames = -1;  // frames the data chunk's size names; -1 when unknown
  bool hasChannelMask = false;  // WAVE_FORMAT_EXTENSIBLE
  uint32_t channelMask = 0;
};

// Reads RIFF, RF64 and BW64 headers; facts it cannot find stay unknown.
WavHeaderFacts ReadWavHeaderFacts(const std::string &path);

}  // namespace render
