#include "render_report.h"

#include <cmath>
#include <cstdio>

#include "speaker_layout.h"

namespace render {
namespace {

// A component's peak meters start here and never fall below it while it runs.
constexpr float kMeterStart = 0.000001f;

}  // namespace

std::string Dbfs(double linear) {
  if (!(linear > 0.0)) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(linear));
  return text;
}

std::string WhyOnlyFolded(const RenderOptions &options, uint32_t inputMask, uint32_t outputMask) {
  if (options.mute) return "--mute";
  if (options.channelMapOnly) return "--channel-map-only";
  if (options.effectsOff) return "--effects-off";
  if (!options.virtualizer) return "--virtualizer off";
  if (options.soloSlot == kChannelMapperSlot) return "--solo 1 runs the channel mapper alone";
  if (outputMask != kMaskStereo) return "the virtualizer renders into stereo only";
  if (options.tone) return "";  // the test tone is rendered as 7.1, whatever the input
  if (inputMask != kMask51 && inputMask != kMask71) {
    return "the virtualizer renders 5.1 (FL FR FC LFE BL BR) and 7.1 (FL FR FC LFE BL BR SL SR) only";
  }
  return "";
}

void PrintOutputLevels(const OutputLevels &levels, const std::vector<int> &outputSlots) {
  std::printf("output peak:");
  for (size_t c = 0; c < outputSlots.size(); ++c) {
    std::printf("  %s %s", SlotName(outputSlots[c]), Dbfs(levels.peak(int(c))).c_str());
  }
  std::printf("\noutput RMS: ");
  for (size_t c = 0; c < outputSlots.size(); ++c) {
    std::printf("  %s %s", SlotName(outputSlots[c]), Dbfs(levels.rms(int(c))).c_str());
  }
  std::printf("\n");
}

std::string ClippingAdvice(const OutputLevels &levels, const RenderOptions &options) {
  if (levels.samplesAboveFullScale() == 0) return "";
  // Everything after the gains is linear, so the level scales with them. In
  // channel-map-only mode the engine applies no output gain; the host's input gain
  // reaches every mode. Rounded down to 0.1 dB, so the advice keeps the peak below 1.0.
  const bool viaInput = options.channelMapOnly;
  const double current = viaInput ? options.inputGainDb : options.outputGainDb;
  const double safe = std::floor((current - 20.0 * std::log10(levels.largestPeak()) - 1e-9) * 10.0) / 10.0;
  char advice[192];
  std::snprintf(advice, sizeof advice, "%lld samples exceed full scale (peak %s); %s %.1f or lower avoids it",
                static_cast<long long>(levels.samplesAboveFullScale()), Dbfs(levels.largestPeak()).c_str(),
                viaInput ? "--input-gain" : "--output-gain", safe);
  return advice;
}

void PrintComponentMeters(const std::vector<ComponentMeters> &all, const std::vector<int> &outputSlots) {
  for (const ComponentMeters &meters : all) {
    std::printf("component meter, slot %d, %s: peak", meters.slot, meters.name.c_str());
    bool sawSignal = false;
    for (size_t c = 0; c < meters.peaks.size(); ++c) {
      const char *name = c < outputSlots.size() ? SlotName(outputSlots[c]) : "?";
      std::printf("  %s %s", name, Dbfs(meters.peaks[c]).c_str());
      sawSignal = sawSignal || meters.peaks[c] > kMeterStart;
    }
    std::printf(sawSignal ? "  (inside the engine, before its output gain)\n"
                          : "  (its starting value: the component did not run or saw silence)\n");
  }
}

}  // namespace render
