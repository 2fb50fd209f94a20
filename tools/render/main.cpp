// bvdsp-render: renders a multichannel WAV file through the engine, the way a host does:
// it loads the library at run time, negotiates the formats, places and parameterises the
// components, and processes the file block by block.
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "band_analysis.h"
#include "engine_library.h"
#include "input_layout.h"
#include "output_file.h"
#include "output_levels.h"
#include "render_options.h"
#include "render_report.h"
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

#ifndef BVDSP_RENDER_VERSION
#define BVDSP_RENDER_VERSION "1.0.0"
#endif

namespace render {
namespace {

// Returns the exit code, so that a caller can report and leave in one return statement.
int Fail(const std::string &message, int code = 1) {
  std::fprintf(stderr, "bvdsp-render: error: %s\n", message.c_str());
  return code;
}

void Warn(const std::string &message) { std::fprintf(stderr, "bvdsp-render: warning: %s\n", message.c_str()); }

// An amplitude ratio: 20 dB gives 10. For 0 dB the result is exactly 1, which lets the render loop
// skip the multiplication.
float DbToGain(float db) { return float(std::pow(10.0, double(db) / 20.0)); }

// The reference is a linear value of 1.0, so the RMS of a full-scale sine (0.7071) reads -3.0 dB
// here, while BandAnalysis calls the same sine 0 dB. Zero gives -inf.
double ToDbfs(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -INFINITY; }

class ProgressBar {
 public:
  // An empty total disables the bar, which also keeps Update from dividing by zero.
  ProgressBar(int64_t total, bool enabled) : total_(total), enabled_(enabled && total > 0) {}
  void Update(int64_t done) {
    if (!enabled_) return;
    const int percent = int(done * 100 / total_);
    // Redraws only when the whole percentage changes, not for every block; last_ starts at -1 so
    // that 0% is drawn too.
    if (percent == last_) return;
    last_ = percent;
    // At 37% this is 37 * 40 / 100 = 14 marks, followed by 26 blanks.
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

// Local objects are destroyed in reverse order, and that order matters: the session goes before
// the library whose functions it was given, and the writer before the file whose descriptor it
// uses. An early return after the files are opened drops their temporaries through the OutputFile
// destructors.
int Run(const RenderOptions &options, const char *argv0) {
  // Must come before the first OutputFile, or a signal could end the program and leave a temporary
  // file behind.
  InstallInterruptCleanup();
  std::string error;
  const std::unique_ptr<EngineLibrary> library = LoadEngineLibrary(options.libraryPath, argv0, &error);
  if (!library) return Fail(error);

  std::vector<DemoBurst> bursts;
  std::unique_ptr<SignalSource> source =
      options.demo ? MakeDemoSource(48000, &bursts) : OpenWavSource(options.inputPath, &error);
  if (!source) return Fail(error);
  const FileIdentity inputFile = options.demo ? FileIdentity{} : IdentityOf(options.inputPath);
  for (const std::string &line : source->damage()) Warn(line);
  // An output in the input's own layout keeps the file's speakers as they are named.
  const InputLayout layout = PlanInputLayout(source->channelSpeakerBits(),
                                             options.keepFileLayout || options.outputLayout == OutputLayout::SameAsInput);
  for (const std::string &line : layout.warnings) Warn((options.demo ? "" : options.inputPath + ": ") + line);
  // An empty mask means that every channel was left out, so there is nothing to hand to the
  // engine.
  if (layout.engineMask == 0) return Fail("the input names no speaker position the engine knows");

  RenderSession session(library->api(), options);
  if (!session.Start(source->sampleRate(), layout.engineMask, &error)) return Fail(error);
  std::vector<int> outputSlots;
  // Ascending slot order fixes the channel order of the interleaved output, and the level meters
  // and reports index their channels by the same list.
  for (int slot = 0; slot < 8; ++slot) {
    if (session.outputMask() & SlotSpeakerMask(slot)) outputSlots.push_back(slot);
  }

  // Every destination is checked, and its temporary file made, before anything renders.
  OutputFile output(options.outputPath, inputFile);
  if (!output.ok()) return Fail(output.error());
  std::optional<OutputFile> plot;
  if (!options.spectrumSvgPath.empty()) {
    plot.emplace(options.spectrumSvgPath, inputFile);
    if (!plot->ok()) return Fail(plot->error() + "; cannot write the spectrum plot");
    // The paths catch two names for one new file, which has no inode to compare yet; the
    // identities catch hard links to one existing file.
    if (plot->destination() == output.destination() || IdentityOf(plot->destination()) == IdentityOf(output.destination())) {
      return Fail(options.spectrumSvgPath + ": is the output file; give the spectrum plot another name");
    }
  }
  WavWriter writer(output.fd(), options.outputPath, source->sampleRate(), session.outputMask());
  if (!writer.ok()) return Fail(writer.error());

  const int block = options.blockSize;
  const int inChannels = source->channels();
  const float inputGain = DbToGain(options.inputGainDb);
  std::vector<float> interleavedIn(size_t(block) * size_t(inChannels));
  std::vector<float> interleavedOut(size_t(block) * outputSlots.size());
  // Eight planar slots in one buffer, slot s starting at s * block: with blocks of 512 frames,
  // slot 2 starts at sample 1024. The vector must not be resized later, since slots and the
  // speaker lists point into it.
  std::vector<float> storage(8 * size_t(block));
  float *slots[8];
  for (int s = 0; s < 8; ++s) slots[s] = storage.data() + size_t(s) * size_t(block);
  // Both lists point into the same slots, so the moment of each Add call decides whether input or
  // output is measured.
  std::vector<const float *> inputSpeakers, outputSpeakers;
  for (int s = 0; s < 8; ++s) {
    if (layout.engineMask & SlotSpeakerMask(s)) inputSpeakers.push_back(slots[s]);
  }
  for (int s : outputSlots) outputSpeakers.push_back(slots[s]);
  std::optional<BandAnalysis> inputBands, outputBands;
  if (plot) {
    inputBands.emplace(source->sampleRate());
    outputBands.emplace(source->sampleRate());
  }
  OutputLevels levels(int(outputSlots.size()));

  // Per-burst energy of front left and right, for the demo's report.
  std::vector<double> burstEnergy(bursts.size() * 2, 0.0);
  // The bar appears only on a terminal and for more than ten seconds of audio, which is over
  // 480000 frames at 48 kHz.
  ProgressBar progress(source->frames(), !options.quiet && isatty(fileno(stderr)) &&
                                             source->frames() > 10 * int64_t(source->sampleRate()));
  int64_t done = 0;
  while (true) {
    const int64_t got = source->Read(interleavedIn.data(), block);
    if (got <= 0) break;
    const int frames = int(got);
    if (inputGain != 1.0f) {
      for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i) interleavedIn[i] *= inputGain;
    }
    // Needed for every block: the slots still hold the previous output, and the loop below adds to
    // them. Slots that no channel feeds stay silent.
    std::fill(storage.begin(), storage.end(), 0.0f);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < inChannels; ++c) {
        const int slot = layout.channelSlot[size_t(c)];
        // Added, not assigned, because several file channels can share one slot.
        if (slot >= 0) slots[slot][i] += interleavedIn[size_t(i) * size_t(inChannels) + size_t(c)];
      }
    }
    // Has to precede Process, which renders in place and overwrites the input. The levels measured
    // include the input gain and any folding.
    if (inputBands) inputBands->Add(inputSpeakers.data(), int(inputSpeakers.size()), frames);
    session.Process(slots, frames);
    for (int i = 0; i < frames; ++i) {
      for (size_t k = 0; k < outputSlots.size(); ++k) interleavedOut[size_t(i) * outputSlots.size() + k] = slots[outputSlots[k]][i];
    }
    if (!levels.Add(interleavedOut.data(), frames)) {
      return Fail("the render produced a sample that is not a finite number (frame " +
                  std::to_string(levels.nonFiniteFrame()) + ", " + SlotName(outputSlots[size_t(levels.nonFiniteChannel())]) +
                  "); nothing was written. Check the input and the gains");
    }
    if (outputBands) outputBands->Add(outputSpeakers.data(), int(outputSpeakers.size()), frames);
    for (size_t b = 0; b < bursts.size(); ++b) {
      // The burst and a tail of 50 ms that catches the filters' ring-out.
      const int64_t from = bursts[b].startFrame, to = from + bursts[b].frames + source->sampleRate() / 20;
      for (int i = 0; i < frames; ++i) {
        // The position in the whole signal, so done may advance only after this loop. At 48 kHz
        // the tail is 2400 frames, and a burst can span several blocks.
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
  // A short read is only a warning; the frames that were read are still written and committed.
  if (done < source->frames()) {
    Warn(options.inputPath + ": could read only " + std::to_string(done) + " of its " +
         std::to_string(source->frames()) + " frames");
  }
  if (!writer.Finish()) return Fail(writer.error());
  // The plot is written in full before the output is committed, so a failure here leaves both
  // destinations as they were.
  if (plot && !plot->Write(SpectrumSvg(*inputBands, *outputBands, source->sampleRate()))) {
    return Fail(plot->error() + "; cannot write the spectrum plot");
  }
  if (!output.Commit()) return Fail(output.error());
  if (plot && !plot->Commit()) return Fail(plot->error() + "; cannot write the spectrum plot");

  std::printf("rendered %lld frames at %d Hz: %s -> %s (%s)\n", static_cast<long long>(done), source->sampleRate(),
              DescribeMask(layout.engineMask).c_str(), DescribeMask(session.outputMask()).c_str(),
              options.outputPath.c_str());
  for (const std::string &note : layout.notes) std::printf("input layout: %s\n", note.c_str());
  const std::string folded = WhyOnlyFolded(options, layout.engineMask, session.outputMask());
  if (!folded.empty()) {
    std::printf("not virtualized (%s): the input is only %s %s\n", folded.c_str(),
                layout.engineMask == session.outputMask() ? "passed on to" : "folded into",
                DescribeMask(session.outputMask()).c_str());
  }
  PrintOutputLevels(levels, outputSlots);
  if (const std::string advice = ClippingAdvice(levels, options); !advice.empty()) Warn(advice);
  PrintComponentMeters(session.ReadMeters(), outputSlots);
  if (plot) {
    std::printf("spectrum plot: %s%s\n", options.spectrumSvgPath.c_str(),
                inputBands->analyses() == 0 ? " (the input is too short to analyse)" : "");
  }
  if (options.demo) {
    std::printf("where each speaker's burst landed (RMS over the burst):\n");
    for (size_t b = 0; b < bursts.size(); ++b) {
      // The energy includes the tail, but the divisor is the burst's length alone, so the tail
      // adds its ring-out without diluting the average.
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
  bool help = false, version = false;
  if (!render::ParseRenderOptions(args, &options, &error, &help, &version)) {
    std::fprintf(stderr, "bvdsp-render: error: %s (see --help)\n", error.c_str());
    // Wrong usage exits with 2, while a failed render exits with 1.
    return 2;
  }
  // Help wins when both flags are set, and neither flag loads the engine.
  if (help) {
    std::fputs(render::RenderUsage(), stdout);
    return 0;
  }
  if (version) {
    std::printf("bvdsp-render %s\n", BVDSP_RENDER_VERSION);
    return 0;
  }
  return render::Run(options, argv[0]);
}
