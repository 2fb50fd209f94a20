// bvdsp-render: renders a multichannel WAV file through the engine, the way a host does:
// it loads the library at run time, negotiates the formats, places and parameterises the
// components, and processes the file block by block.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_library.h"
#include "render_options.h"
#include "render_session.h"
#include "signal_source.h"
#include "speaker_layout.h"
#include "spectrum_svg.h"
#include "wav_io.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace render {
namespace {

int Fail(const std::string &message, int code = 1) {
  std::fprintf(stderr, "bvdsp-render: error: %s\n", message.c_str());
  return code;
}

double ToDbfs(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY; }

class ProgressBar {
 public:
  ProgressBar(int64_t total, bool enabled) : total_(total), enabled_(enabled && total > 0) {}
  void Update(int64_t done) {
    if (!enabled_) return;
    const int percent = int(done * 100 / total_);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(40 - filled), ' ').c_str(), percent);
    if (percent == 100) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  int64_t total_;
  bool enabled_;
  int last_ = -1;
};

// Each channel goes to the engine slot of its speaker; positions that name no slot
// speaker of their own (front left/right of centre, back centre, the top speakers) are
// added into the slot the engine assigns them.
struct InputMapping {
  std::vector<int> channelSlot;  // -1: the channel is dropped (it names no position)
  uint32_t engineMask = 0;
};

InputMapping MapInput(const std::vector<int> &speakerBits) {
  InputMapping mapping;
  for (int bit : speakerBits) {
    const int slot = SlotOfSpeakerBit(bit);
    mapping.channelSlot.push_back(slot);
    if (slot >= 0) mapping.engineMask |= SlotSpeakerMask(slot);
  }
  return mapping;
}

int Run(const RenderOptions &options, const char *argv0) {
  EngineLibrary library(options.libraryPath.empty() ? DefaultLibraryPath(argv0) : options.libraryPath);
  if (!library.ok()) return Fail(library.error());

  std::string error;
  std::vector<DemoBurst> bursts;
  std::unique_ptr<SignalSource> source =
      options.demo ? MakeDemoSource(48000, &bursts) : OpenWavSource(options.inputPath, &error);
  if (!source) return Fail(error);
  const InputMapping mapping = MapInput(source->channelSpeakerBits());
  if (mapping.engineMask == 0) return Fail("the input names no speaker position the engine knows");

  RenderSession session(library.api(), options);
  if (!session.Start(source->sampleRate(), mapping.engineMask, &error)) return Fail(error);
  std::vector<int> outputSlots;
  for (int slot = 0; slot < 8; ++slot) {
    if (session.outputMask() & SlotSpeakerMask(slot)) outputSlots.push_back(slot);
  }
  WavWriter writer(options.outputPath, source->sampleRate(), session.outputMask());
  if (!writer.ok()) return Fail(writer.error());

  const int block = options.blockSize;
  const int inChannels = source->channels();
  std::vector<float> interleavedIn(size_t(block) * size_t(inChannels));
  std::vector<float> interleavedOut(size_t(block) * outputSlots.size());
  std::vector<float> storage(8 * size_t(block));
  float *slots[8];
  for (int s = 0; s < 8; ++s) slots[s] = storage.data() + size_t(s) * size_t(block);

  // Per-burst energy of front left and right, for the demo's report.
  std::vector<double> burstEnergy(bursts.size() * 2, 0.0);
  ProgressBar progress(source->frames(), !options.quiet && isatty(fileno(stderr)) &&
                                             source->frames() > 10 * int64_t(source->sampleRate()));
  int64_t done = 0;
  while (true) {
    const int64_t got = source->Read(interleavedIn.data(), block);
    if (got <= 0) break;
    const int frames = int(got);
    std::fill(storage.begin(), storage.end(), 0.0f);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < inChannels; ++c) {
        const int slot = mapping.channelSlot[size_t(c)];
        if (slot >= 0) slots[slot][i] += interleavedIn[size_t(i) * size_t(inChannels) + size_t(c)];
      }
    }
    session.Process(slots, frames);
    for (int i = 0; i < frames; ++i) {
      for (size_t k = 0; k < outputSlots.size(); ++k) interleavedOut[size_t(i) * outputSlots.size() + k] = slots[outputSlots[k]][i];
    }
    for (size_t b = 0; b < bursts.size(); ++b) {
      // The burst and a tail of 50 ms that catches the filters' ring-out.
      const int64_t from = bursts[b].startFrame, to = from + bursts[b].frames + source->sampleRate() / 20;
      for (int i = 0; i < frames; ++i) {
        const int64_t t = done + i;
        if (t < from || t >= to) continue;
        burstEnergy[2 * b] += double(slots[0][i]) * slots[0][i];
        burstEnergy[2 * b + 1] += double(slots[1][i]) * slots[1][i];
      }
    }
    if (!writer.Write(interleavedOut.data(), frames)) return Fail(writer.error());
    done += frames;
    progress.Update(done);
  }
  if (!options.spectrumSvgPath.empty() &&
      !WriteSpectrumSvg(options.spectrumSvgPath, session.spectrum(), source->sampleRate(), &error)) {
    return Fail(error);
  }
  if (!writer.Commit()) return Fail(writer.error());

  std::printf("rendered %lld frames at %d Hz: %s -> %s (%s)\n", static_cast<long long>(done), source->sampleRate(),
              DescribeMask(mapping.engineMask).c_str(), DescribeMask(session.outputMask()).c_str(),
              options.outputPath.c_str());
  for (const ComponentMeters &meters : session.ReadMeters()) {
    std::printf("slot %d, %s: peak", meters.slot, meters.name.c_str());
    for (size_t c = 0; c < meters.peaks.size(); ++c) {
      const char *name = c < outputSlots.size() ? SlotName(outputSlots[c]) : "?";
      std::printf("  %s %.1f dBFS", name, ToDbfs(meters.peaks[c]));
    }
    std::printf("\n");
  }
  if (!options.spectrumSvgPath.empty()) std::printf("spectrum plot: %s\n", options.spectrumSvgPath.c_str());
  if (options.demo) {
    std::printf("where each speaker's burst landed (RMS over the burst):\n");
    for (size_t b = 0; b < bursts.size(); ++b) {
      const double n = double(bursts[b].frames);
      std::printf("  %-3s -> FL %6.1f dBFS   FR %6.1f dBFS\n", SlotName(bursts[b].slot),
                  ToDbfs(std::sqrt(burstEnergy[2 * b] / n)), ToDbfs(std::sqrt(burstEnergy[2 * b + 1] / n)));
    }
  }
  return 0;
}

}  // namespace
}  // namespace render

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  render::RenderOptions options;
  std::string error;
  bool help = false;
  if (!render::ParseRenderOptions(args, &options, &error, &help)) {
    std::fprintf(stderr, "bvdsp-render: error: %s\n\n%s", error.c_str(), render::RenderUsage());
    return 2;
  }
  if (help) {
    std::fputs(render::RenderUsage(), stdout);
    return 0;
  }
  return render::Run(options, argv[0]);
}
