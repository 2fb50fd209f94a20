/*
 * Turns the argument list into a RenderOptions. One pass over the arguments sorts them into
 * positional names, plain flags and options with a value; two tables map each option name to the
 * bool it sets or to a handler that parses its text and stores the result. The small parsers above
 * the tables report failure only by returning false, and the loop builds the one-line message from
 * the option's name and value. File names are assigned after the loop, because their number and
 * meaning depend on --demo, which may stand anywhere among the options.
 */
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace render {
namespace {

bool ParseFloat(const std::string &text, float *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  // strtod() sets errno on a range error but never clears it, so a value left by an earlier call
  // would make a good number fail.
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  // The end pointer must have reached the terminator, so "1.5x" is refused, as is text with no
  // number at all, where it stays at the start. The finite test is needed for "inf" and "nan",
  // which strtod() accepts without an error.
  if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
  *value = float(parsed);
  return true;
}

bool ParseInt(const std::string &text, int *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The limits keep the value well inside int before it is narrowed from long. Callers apply their
  // own tighter ranges afterwards.
  if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
  *value = int(parsed);
  return true;
}

// "a,b,c" into at least min and at most max floats.
bool ParseFloatList(const std::string &text, size_t min, size_t max, std::vector<float> *values) {
  values->clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    float v;
    // Without a further comma the piece runs to the end of the text. An empty piece fails in
    // ParseFloat(), so "1,,2" and "1,2," are both refused.
    if (!ParseFloat(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &v))
      return false;
    values->push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The count is checked only here, after the whole text has been parsed; on failure *values may
  // hold a partial list or one of the wrong length.
  return values->size() >= min && values->size() <= max;
}

bool ParseOnOff(const std::string &text, bool *value) {
  // The comma operator stores the result and then yields true as the return value; *value stays
  // untouched when the word is not recognised.
  if (text == "on" || text == "1" || text == "yes") return *value = true, true;
  if (text == "off" || text == "0" || text == "no") return *value = false, true;
  return false;
}

// A gain in dB whose linear factor, as the engine's 32-bit floats hold it, is finite.
bool ParseGainDb(const std::string &text, float *db) {
  // 20 dB gives a factor of 10 and passes; 800 dB would be 10^40, beyond the largest float of
  // about 3.4 * 10^38. The dB value is already stored when this second test fails.
  return ParseFloat(text, db) && std::isfinite(float(std::pow(10.0, double(*db) / 20.0)));
}

// Accepts a name, matched with exact case, or the slot number: the index in the table is the slot,
// so "LFE" and "3" both give 3. A number outside 0..7 is written to *slot before the function
// returns false, so use the result only on success.
bool ParseSpeaker(const std::string &text, int *slot) {
  static const char *kNames[8] = {"FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR"};
  for (int i = 0; i < 8; ++i) {
    if (text == kNames[i]) return *slot = i, true;
  }
  return ParseInt(text, slot) && *slot >= 0 && *slot <= 7;
}

// The list is parsed into a local vector first, so a bad one leaves the group unchanged. Optional
// trailing fields that are absent keep their present value: "1,0.8,0.3" for a pair sets gain,
// level and cross delay only. Without a cross path the phase scale is the third field instead of
// the fifth.
bool ParseGroup(const std::string &text, bool hasCross, GroupOptions *group) {
  std::vector<float> v;
  if (hasCross) {
    if (!ParseFloatList(text, 3, 5, &v)) return false;
    group->gain = v[0];
    group->level = v[1];
    group->crossDelayMs = v[2];
    if (v.size() > 3) group->crossLevel = v[3];
    if (v.size() > 4) group->phaseScale = v[4];
  } else {
    if (!ParseFloatList(text, 2, 3, &v)) return false;
    group->gain = v[0];
    group->level = v[1];
    if (v.size() > 2) group->phaseScale = v[2];
  }
  return true;
}

}  // namespace

// The defaults and limits quoted in this text repeat the initialisers of RenderOptions and the
// checks in ParseRenderOptions(), so a change there has to be made here as well.
const char *RenderUsage() {
  return "usage: bvdsp-render [options] [--] INPUT.wav OUTPUT.wav\n"
         "       bvdsp-render --demo [options] [--] [OUTPUT.wav]\n"
         "\n"
         "Renders a multichannel WAV file through the bvdsp engine, block by block.\n"
         "OUTPUT.wav may be a new or existing file (replaced only when the render succeeded,\n"
         "keeping its permissions; a symbolic link is followed), a character device or a FIFO.\n"
         "\n"
         "  --library PATH          engine library (default: $BVDSP_LIBRARY, else libbvdsp.so beside\n"
         "                          this program, in ../lib, or on the system's library search path)\n"
         "  --output-layout L       stereo (default), 5.1, 7.1 or input\n"
         "  --keep-layout           hand the file's layout over as it is (by default 5.1 and quad with\n"
         "                          side speakers go over as their back-speaker layouts, except\n"
         "                          with --output-layout input)\n"
         "  --virtualizer on|off    surround virtualizer (default on; off only folds into the output layout)\n"
         "  --mode parametric|stored  FIR design from the ear model (default) or the stored responses\n"
         "  --front G,L,D[,X,P]     front pair: gain, level, cross delay ms, cross level, phase scale\n"
         "  --back G,L,D[,X,P]      back pair (same fields)\n"
         "  --side G,L,D[,X,P]      side pair (same fields)\n"
         "  --centre G,L[,P]        centre: gain, level, phase scale\n"
         "  --lfe G,F,Q | off       LFE path: gain, low-pass cutoff Hz, Q; or switched off\n"
         "  --eq F,Q,DB             output peaking equaliser: frequency Hz, Q, gain dB\n"
         "  --wet W                 dry/wet amount of the virtualizer, 0..1 (default 1)\n"
         "  --channel-mapper        add a channel mapper after the virtualizer\n"
         "  --effects-off           run the effects-off chain instead of the components\n"
         "  --channel-map-only      only fold the input into the output layout\n"
         "  --mute                  write silence\n"
         "  --solo SLOT             run component SLOT alone (0 virtualizer, 1 channel mapper)\n"
         "  --input-gain DB         gain in dB on every input channel, before the engine (default 0)\n"
         "  --output-gain DB        output gain in dB (default 0)\n"
         "  --block-size N          frames per block, 1..512 (default 512)\n"
         "  --tone SPK,G,F,S        test tone on speaker SPK (FL..SR or 0-7): gain, frequency Hz, skew\n"
         "  --spectrum FILE.svg     plot the 1/3-octave band levels of input and output (the power\n"
         "                          of all channels, in dB re one full-scale sine)\n"
         "  --quiet                 no progress bar\n"
         "  --version               the program's version\n"
         "  --help                  this text\n"
         "  --                      ends the options (for file names that begin with -)\n";
}

bool ParseRenderOptions(const std::vector<std::string> &args, RenderOptions *options, std::string *error,
                        bool *helpRequested, bool *versionRequested) {
  *helpRequested = false;
  *versionRequested = false;
  std::vector<std::string> positional;
  using Handler = std::function<bool(const std::string &)>;
  // The handlers capture by reference and write straight into *options, so they are usable only
  // during this call. Some store a value before checking its range, which means *options must not
  // be used after a failure. When an option is repeated, the later one overwrites the fields it
  // sets.
  const std::map<std::string, Handler> valued = {
      {"--library", [&](const std::string &v) { options->libraryPath = v; return !v.empty(); }},
      {"--output-layout",
       [&](const std::string &v) {
         if (v == "stereo") options->outputLayout = OutputLayout::Stereo;
         else if (v == "5.1") options->outputLayout = OutputLayout::Surround51;
         else if (v == "7.1") options->outputLayout = OutputLayout::Surround71;
         else if (v == "input") options->outputLayout = OutputLayout::SameAsInput;
         else return false;
         return true;
       }},
      {"--virtualizer", [&](const std::string &v) { return ParseOnOff(v, &options->virtualizer); }},
      {"--mode",
       [&](const std::string &v) {
         if (v != "parametric" && v != "stored") return false;
         options->storedResponses = v == "stored";
         return true;
       }},
      {"--front", [&](const std::string &v) { return ParseGroup(v, true, &options->front); }},
      {"--back", [&](const std::string &v) { return ParseGroup(v, true, &options->back); }},
      {"--side", [&](const std::string &v) { return ParseGroup(v, true, &options->side); }},
      {"--centre", [&](const std::string &v) { return ParseGroup(v, false, &options->centre); }},
      {"--lfe",
       [&](const std::string &v) {
         // Clears only the switch. A later "--lfe G,F,Q" replaces the whole struct, including
         // enable = true, and so turns the path on again.
         if (v == "off") return options->lfe.enable = false, true;
         std::vector<float> f;
         if (!ParseFloatList(v, 3, 3, &f)) return false;
         options->lfe = {true, f[0], f[1], f[2]};
         return true;
       }},
      {"--eq",
       [&](const std::string &v) {
         std::vector<float> f;
         if (!ParseFloatList(v, 3, 3, &f)) return false;
         // Having a value is what marks the equaliser as requested, even with a gain of 0 dB.
         options->eq = EqOptions{f[0], f[1], f[2]};
         return true;
       }},
      {"--wet", [&](const std::string &v) { return ParseFloat(v, &options->wet) && options->wet >= 0 && options->wet <= 1; }},
      {"--solo", [&](const std::string &v) { return ParseInt(v, &options->soloSlot) && options->soloSlot >= 0 && options->soloSlot <= 1; }},
      {"--input-gain", [&](const std::string &v) { return ParseGainDb(v, &options->inputGainDb); }},
      {"--output-gain", [&](const std::string &v) { return ParseGainDb(v, &options->outputGainDb); }},
      {"--block-size",
       [&](const std::string &v) { return ParseInt(v, &options->blockSize) && options->blockSize >= 1 && options->blockSize <= 512; }},
      {"--tone",
       [&](const std::string &v) {
         const size_t comma = v.find(',');
         ToneOptions tone;
         // Only the first comma separates the speaker from the numbers: "FR,0.25,440,0.5" gives
         // slot 1 and the list "0.25,440,0.5". The result is built in a local, so options->tone is
         // set only when all four fields are good.
         if (comma == std::string::npos || !ParseSpeaker(v.substr(0, comma), &tone.channel)) return false;
         std::vector<float> f;
         if (!ParseFloatList(v.substr(comma + 1), 3, 3, &f)) return false;
         tone.gain = f[0];
         tone.frequencyHz = f[1];
         tone.skew = f[2];
         options->tone = tone;
         return true;
       }},
      {"--spectrum", [&](const std::string &v) { options->spectrumSvgPath = v; return !v.empty(); }},
  };
  const std::map<std::string, bool *> flags = {
      {"--demo", &options->demo},
      {"--quiet", &options->quiet},
      {"--channel-mapper", &options->channelMapper},
      {"--effects-off", &options->effectsOff},
      {"--channel-map-only", &options->channelMapOnly},
      {"--mute", &options->mute},
      {"--keep-layout", &options->keepFileLayout},
  };

  bool optionsEnded = false;
  float unusedGain = 0.0f;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    // A lone "-" and an empty argument count as file names, and after "--" everything does, a
    // second "--" included.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      *helpRequested = true;
      // Ends parsing at once: later arguments are not examined and no paths are stored. An error
      // in an earlier argument is still reported first.
      return true;
    }
    if (arg == "--version") {
      *versionRequested = true;
      return true;
    }
    // Looks for "--" at position 0 only, which makes this a prefix test. Apart from -h, no option
    // has a single dash.
    if (arg.rfind("--", 0) != 0) return *error = "unknown option " + arg, false;
    std::string name = arg, value;
    bool hasValue = false;
    // Splits at the first '=', so the value may contain more of them: "--spectrum=a=b.svg" gives
    // "a=b.svg". "--library=" has a value, an empty one, and does not take the next argument.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (auto flag = flags.find(name); flag != flags.end()) {
      if (hasValue) return *error = "option " + name + " takes no value", false;
      *flag->second = true;
      continue;
    }
    auto handler = valued.find(name);
    if (handler == valued.end()) return *error = "unknown option " + name, false;
    if (!hasValue) {
      if (i + 1 >= args.size()) return *error = "option " + name + " needs a value", false;
      // The next argument is taken whatever it begins with, which lets "--output-gain -6" work.
      // Advancing i keeps it from being read again as an option or file name.
      value = args[++i];
    }
    if (!handler->second(value)) {
      *error = "bad value for " + name + ": '" + value + "'";
      // ParseGainDb() fails both for text that is no number and for a factor out of range; parsing
      // the text again tells the two apart, and the number itself is discarded.
      if ((name == "--input-gain" || name == "--output-gain") && ParseFloat(value, &unusedGain)) {
        *error += " (its linear factor is not a finite number)";
      }
      return false;
    }
  }

  // With --demo a single name is the output, not the input, and inputPath stays as it was.
  if (options->demo) {
    if (positional.size() > 1) return *error = "--demo takes at most one file name (the output)", false;
    options->outputPath = positional.empty() ? "bvdsp-demo.wav" : positional[0];
  } else {
    if (positional.size() != 2) return *error = "expected INPUT.wav and OUTPUT.wav", false;
    options->inputPath = positional[0];
    options->outputPath = positional[1];
  }
  return true;
}

}  // namespace render
