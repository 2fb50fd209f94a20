// A small host: loads the engine library at run time, negotiates formats, creates a
// channel mapper, processes a sequence of stereo tone blocks into a 5.1 output and
// prints the peak meters it reads back.
//   bvdsp-demo-host <path of libbvdsp.so or bvdsp.dll>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "bvdsp.h"

#if defined(_WIN32)
#include <windows.h>
using LibraryHandle = HMODULE;
static LibraryHandle OpenLibrary(const char *path) { return LoadLibraryA(path); }
static void *Symbol(LibraryHandle library, const char *name) {
  // The cast gives both platforms the same void pointer result, so Load needs no platform branch
  // of its own.
  return reinterpret_cast<void *>(GetProcAddress(library, name));
}
static void CloseLibrary(LibraryHandle library) { FreeLibrary(library); }
#else
#include <dlfcn.h>
using LibraryHandle = void *;
// RTLD_NOW resolves the library's function references during the load, so an unresolved one fails
// here and not at some later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries
// loaded afterwards.
static LibraryHandle OpenLibrary(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void *Symbol(LibraryHandle library, const char *name) { return dlsym(library, name); }
static void CloseLibrary(LibraryHandle library) { dlclose(library); }
#endif

namespace {

// decltype takes each signature from the header without referring to the function itself, so the
// host needs no link-time dependency on the engine. The pointers are valid only until
// CloseLibrary.
struct Engine {
  decltype(&BVDSPAPI_Initialize) Initialize;
  decltype(&BVDSPAPI_Free) Free;
  decltype(&BVDSPAPI_IsInputFormatSupported) IsInputFormatSupported;
  decltype(&BVDSPAPI_IsOutputFormatSupported) IsOutputFormatSupported;
  decltype(&BVDSPAPI_SetIOFormat) SetIOFormat;
  decltype(&BVDSPAPI_SetInputGain) SetInputGain;
  decltype(&BVDSPAPI_CreateComponent) CreateComponent;
  decltype(&BVDSPAPI_DisposeComponent) DisposeComponent;
  decltype(&BVDSPAPI_SetParameter) SetParameter;
  decltype(&BVDSPAPI_ReadWriteData) ReadWriteData;
  decltype(&BVDSPAPI_Process) Process;
};

// F is deduced from the field passed in, so the cast always matches the declared signature. A
// failed lookup leaves null in the field and returns false.
template <class F>
bool Load(LibraryHandle library, const char *name, F *function) {
  *function = reinterpret_cast<F>(Symbol(library, name));
  if (!*function) std::fprintf(stderr, "missing export %s\n", name);
  return *function != nullptr;
}

// The single & evaluates every operand, so one run reports all missing exports; && would stop at
// the first.
bool LoadEngine(LibraryHandle library, Engine *e) {
  return Load(library, "BVDSPAPI_Initialize", &e->Initialize) & Load(library, "BVDSPAPI_Free", &e->Free) &
         Load(library, "BVDSPAPI_IsInputFormatSupported", &e->IsInputFormatSupported) &
         Load(library, "BVDSPAPI_IsOutputFormatSupported", &e->IsOutputFormatSupported) &
         Load(library, "BVDSPAPI_SetIOFormat", &e->SetIOFormat) &
         Load(library, "BVDSPAPI_SetInputGain", &e->SetInputGain) &
         Load(library, "BVDSPAPI_CreateComponent", &e->CreateComponent) &
         Load(library, "BVDSPAPI_DisposeComponent", &e->DisposeComponent) &
         Load(library, "BVDSPAPI_SetParameter", &e->SetParameter) &
         Load(library, "BVDSPAPI_ReadWriteData", &e->ReadWriteData) & Load(library, "BVDSPAPI_Process", &e->Process);
}

// Value initialisation zeroes the fields not set here, among them the slot maps.
StreamFormat Format(int32_t channels, uint32_t mask, int32_t frames, uint32_t rate) {
  StreamFormat f{};
  f.ChannelCount = channels;
  f.ChannelMask = mask;
  f.Frames = frames;
  f.SampleRate = rate;
  return f;
}

// The top byte is widened before its shift because 0x80 or more, moved up 24 bits, does not fit a
// signed int. Bytes 06 00 00 00 give 6.
uint32_t LittleEndianU32(const uint8_t *p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

int Run(const Engine &e) {
  constexpr int32_t kFrames = 480;
  constexpr int kBlocks = 200;  // two seconds at 48 kHz
  DspInstance *instance = e.Initialize(0, "demo", "bvdsp-demo-host", 0, 0, 0);
  if (!instance) {
    std::fprintf(stderr, "no engine instance\n");
    return 1;
  }

  // The host offers stereo at 44.1 kHz into a 5.1 device at 48 kHz; the engine does not
  // resample, so it proposes the device's rate for the input.
  StreamFormat input = Format(2, BVDSP_SPEAKER_FRONT_LEFT | BVDSP_SPEAKER_FRONT_RIGHT, kFrames, 44100);
  // 0x3F has six bits set, matching the channel count of 6.
  StreamFormat output = Format(6, 0x3F, kFrames, 48000);
  const uint32_t inputAnswer = e.IsInputFormatSupported(instance, &input, &output);
  std::printf("input query: %u, input rate now %u Hz\n", inputAnswer, input.SampleRate);
  // This query sees the input format as the previous query left it, so the order of the two
  // matters.
  const uint32_t outputAnswer = e.IsOutputFormatSupported(instance, &output, &input);
  std::printf("output query: %u, output rate %u Hz\n", outputAnswer, output.SampleRate);
  e.SetIOFormat(instance, &input, &output);

  e.CreateComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0, int32_t(output.SampleRate), 0);
  const float componentGain = 1.0f;
  uint8_t payload[4];
  std::memcpy(payload, &componentGain, 4);
  e.SetParameter(instance, 0, -11, 0, payload, 4);  // the mapper passes signal from now on
  e.SetInputGain(instance, 0.5f);

  // Static storage keeps these large arrays off the stack. kFrames must not exceed
  // BVDSP_MAX_FRAMES.
  static float buffers[BVDSP_MAX_CHANNELS][BVDSP_MAX_FRAMES];
  float *channels[BVDSP_MAX_CHANNELS];
  for (int k = 0; k < BVDSP_MAX_CHANNELS; ++k) channels[k] = buffers[k];
  const AudioBlock block{channels, 0, 0, 0};
  const double rate = double(output.SampleRate);
  for (int b = 0; b < kBlocks; ++b) {
    std::memset(buffers, 0, sizeof(buffers));  // silence where the input has no speaker
    for (int32_t i = 0; i < kFrames; ++i) {
      // Time counts from the first block, not from the current one, so the tones keep their phase
      // across block edges. At 48 kHz, block 1 starts at 480 / 48000 = 0.01 s.
      const double t = double(b * kFrames + i) / rate;
      buffers[0][i] = float(0.8 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
      buffers[1][i] = float(0.8 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
    }
    e.Process(instance, &block, &input, &output);
  }

  // Room for a 4-byte count and eight 4-byte floats: 4 + 4 * 8 = 36.
  uint8_t reply[36] = {};
  const uint32_t written = e.ReadWriteData(instance, 0, -6, nullptr, 0, reply);
  const uint32_t count = written >= 4 ? LittleEndianU32(reply) : 0;
  static const char *const names[] = {"front left", "front right", "centre", "LFE",
                                      "back left",  "back right",  "side left", "side right"};
  std::printf("peak meters of the channel mapper over %d blocks:\n", kBlocks);
  // Stops at the reported count or at the last float that was completely written. With 28 bytes
  // written, c = 5 still fits (4 + 24 = 28), while c = 6 would need 32.
  for (uint32_t c = 0; c < count && 4 + 4 * (c + 1) <= written; ++c) {
    float peak;
    std::memcpy(&peak, reply + 4 + 4 * c, 4);
    // A zero peak has no finite logarithm, so it prints as minus infinity; a peak of 0.5 prints as
    // -6.02.
    std::printf("  %-11s %7.2f dBFS\n", names[c], peak > 0.0f ? 20.0 * std::log10(double(peak)) : -INFINITY);
  }

  // The component goes first, since disposing of it needs a live instance.
  e.DisposeComponent(instance, BVDSP_COMPONENT_CHANNEL_MAPPER, 0);
  e.Free(instance);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <engine library>\n", argv[0]);
    return 2;
  }
  LibraryHandle library = OpenLibrary(argv[1]);
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  Engine engine{};
  // Run is skipped unless every export was found. It frees its instance before returning, so no
  // engine call follows the unload below.
  const int status = LoadEngine(library, &engine) ? Run(engine) : 1;
  CloseLibrary(library);
  return status;
}
