// The command line of bvdsp-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace render {

// One speaker pair of the virtualizer (or the centre, which has no cross path).
struct GroupOptions {
  float gain = 1.0f;         // the group's rendered signal into front left and right
  float level = 1.0f;        // linear level of the ipsilateral ear model
  float crossDelayMs = 0.0f; // interaural delay of the cross paths
  float crossLevel = 1.0f;   // linear factor of the cross paths
  float phaseScale = 1.0f;
  bool firEnable = true;
};

struct LfeOptions {
  bool enable = true;
  float gain = 1.0f;
  float cutoffHz = 120.0f;
  float q = 0.7071f;
};

struct EqOptions {
  float frequencyHz = 1000.0f;
  float q = 1.0f;
  float gainDb = 0.0f;
};

struct ToneOptions {
  int channel = 0;  // speaker slot 0-7
  float gain = 0.25f;
  float frequencyHz = 440.0f;
  float skew = 0.5f;
};

enum class OutputLayout { Stereo, Surround51, Surround71, SameAsInput };

struct RenderOptions {
  std::string inputPath;
  std::string outputPath;
  std::string libraryPath;  // empty: $BVDSP_LIBRARY or the usual places
  std::string spectrumSvgPath;
  bool demo = false;
  bool quiet = false;
  OutputLayout outputLayout = OutputLayout::Stereo;
  bool virtualizer = true;
  bool storedResponses = false;
  GroupOptions front{1.0f, 1.0f, 0.26f};
  GroupOptions centre{1.0f, 1.0f, 0.0f};
  GroupOptions back{1.0f, 1.0f, 0.50f};
  GroupOptions side{1.0f, 1.0f, 0.65f};
  LfeOptions lfe;
  std::optional<EqOptions> eq;
  float wet = 1.0f;
  bool channelMapper = false;
  bool effectsOff = false;
  bool channelMapOnly = false;
  bool mute = false;
  bool keepFileLayout = false;
  int soloSlot = -1;
  float inputGainDb = 0.0f;
  float outputGainDb = 0.0f;
  int blockSize = 512;
  std::optional<ToneOptions> tone;
};

// Parses the arguments (without the program name). On error returns false and sets
// *error to one line; --help sets *helpRequested, --version *versionRequested.
bool ParseRenderOptions(const std::vector<std::string> &args, RenderOptions *options, std::string *error,
                        bool *helpRequested, bool *versionRequested);
const char *RenderUsage();

}  // namespace render
