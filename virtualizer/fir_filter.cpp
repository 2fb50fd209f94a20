// The single-rate FIR filter: set-up layout, history handling and the block
// loop around the kernels of fir_kernel.h.
//
// The set-up block holds a small header followed by the taps in their natural
// order. A filtering call lays out [tapCount-1 history samples | block] contiguously
// in the shared work buffer, runs the active kernel from there into dst (so src may
// equal dst), and copies the last tapCount-1 inputs to delayDestination.
#include <cstring>

#include "virtualizer/dsp_primitives.h"
#include "virtualizer/fir_kernel.h"

namespace bvdsp {

struct FirSrSpec {
  uint32_t Magic;     // kFirSpecMagic once initialised; 0 in a fresh zero-filled block
  int32_t TapCount;
  uint8_t Reserved[56];
  // TapCount floats follow the 64-byte header.
};

namespace {

constexpr uint32_t kFirSpecMagic = 0x46495231u;  // "FIR1"
constexpr size_t kFirSpecHeaderBytes = 64;
constexpr int32_t kAlignFloats = 16;  // 64 bytes

static_assert(sizeof(FirSrSpec) == kFirSpecHeaderBytes);

float *TapsOf(FirSrSpec *spec) { return reinterpret_cast<float *>(reinterpret_cast<uint8_t *>(spec) + kFirSpecHeaderBytes); }
const float *TapsOf(const FirSrSpec *spec) {
  return reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(spec) + kFirSpecHeaderBytes);
}

int32_t RoundUp(int32_t value, int32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The history occupies the floats just before the 64-byte aligned block start.
int32_t HistoryRoom(int32_t tapCount) { return RoundUp(tapCount - 1, kAlignFloats); }

float *AlignedFloats(uint8_t *work) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(work);
  return reinterpret_cast<float *>((address + 63) & ~uintptr_t(63));
}

}  // namespace

void FirSrGetSize(int32_t taps, int32_t *specBytes, int32_t *workBytes) {
  const bool valid = taps >= 1 && taps <= kFirSrMaxTaps;
  if (specBytes != nullptr) {
    *specBytes = valid ? static_cast<int32_t>(kFirSpecHeaderBytes) + RoundUp(taps, kAlignFloats) * 4 : 0;
  }
  if (workBytes != nullptr) {
    *workBytes = valid ? 64 + (HistoryRoom(taps) + kFirSrWorkFrames) * 4 : 0;
  }
}

void FirSrInitFloat(const float *taps, int32_t tapCount, FirSrSpec *spec) {
  if (spec == nullptr) return;
  if (tapCount < 1 || tapCount > kFirSrMaxTaps) {
    spec->Magic = 0;
    spec->TapCount = 0;
    return;
  }
  if (taps != nullptr) {
    std::memcpy(TapsOf(spec), taps, static_cast<size_t>(tapCount) * sizeof(float));
  } else {
    std::memset(TapsOf(spec), 0, static_cast<size_t>(tapCount) * sizeof(float));
  }
  spec->TapCount = tapCount;
  spec->Magic = kFirSpecMagic;
}

namespace {

// The block loop of both filtering calls: lays out window[0 .. history-1] = the inputs
// before the block (delaySource, or silence when null) followed by one piece of the
// block at a time, and calls runPiece(window, done, piece) for each piece. Returns the
// window, whose first tapCount-1 floats then hold the newest inputs: the history for
// the next call.
template <typename RunPiece>
BVDSP_REALTIME const float *RunWindowed(const float *src, int32_t frames, int32_t tapCount, const float *delaySource,
                                        uint8_t *work, RunPiece runPiece) {
  const int32_t history = tapCount - 1;
  const size_t historyBytes = static_cast<size_t>(history) * sizeof(float);
  float *window = AlignedFloats(work) + (HistoryRoom(tapCount) - history);
  if (history > 0) {
    if (delaySource != nullptr) {
      std::memmove(window, delaySource, historyBytes);
    } else {
      std::memset(window, 0, historyBytes);
    }
  }
  for (int32_t done = 0; done < frames;) {
    const int32_t piece = frames - done < kFirSrWorkFrames ? frames - done : kFirSrWorkFrames;
    // The piece's inputs are copied before any output lands, so an output may be src.
    std::memmove(window + history, src + done, static_cast<size_t>(piece) * sizeof(float));
    runPiece(static_cast<const float *>(window), done, piece);
    // The newest history inputs become the history of the next piece.
    if (history > 0) std::memmove(window, window + piece, historyBytes);
    done += piece;
  }
  return window;
}

}  // namespace

void FirSrFilterFloat(const float *src, float *dst, int32_t frames, const FirSrSpec *spec, const float *delaySource,
                      float *delayDestination, uint8_t *work) {
  if (frames < 1 || src == nullptr || dst == nullptr || spec == nullptr || work == nullptr) return;
  if (spec->Magic != kFirSpecMagic) return;
  const int32_t tapCount = spec->TapCount;
  const size_t historyBytes = static_cast<size_t>(tapCount - 1) * sizeof(float);
  const FirKernelFunction filter = ActiveFirKernel()->Filter;
  const float *taps = TapsOf(spec);
  const float *window = RunWindowed(src, frames, tapCount, delaySource, work,
                                    [&](const float *w, int32_t done, int32_t piece) {
                                      filter(taps, tapCount, w, dst + done, piece);
                                    });
  if (historyBytes > 0 && delayDestination != nullptr) std::memcpy(delayDestination, window, historyBytes);
}

bool FirSrFilterFloatShared(const float *src, int32_t frames, const FirSrFilterTarget &a, const FirSrFilterTarget &b,
                            uint8_t *work) {
  if (frames < 1) return true;
  if (src == nullptr || work == nullptr || a.Output == nullptr || b.Output == nullptr) return false;
  if (a.Spec == nullptr || b.Spec == nullptr || a.Spec->Magic != kFirSpecMagic || b.Spec->Magic != kFirSpecMagic) {
    return false;
  }
  const int32_t tapCount = a.Spec->TapCount;
  if (b.Spec->TapCount != tapCount) return false;
  const size_t historyBytes = static_cast<size_t>(tapCount - 1) * sizeof(float);
  // Both filters read one window, so both must have seen the same inputs.
  if (historyBytes > 0) {
    if ((a.DelaySource == nullptr) != (b.DelaySource == nullptr)) return false;
    if (a.DelaySource != nullptr && std::memcmp(a.DelaySource, b.DelaySource, historyBytes) != 0) return false;
  }
  const FirTwoFilterKernelFunction filter = ActiveFirKernel()->FilterTwo;
  const float *tapsA = TapsOf(a.Spec);
  const float *tapsB = TapsOf(b.Spec);
  const float *window = RunWindowed(src, frames, tapCount, a.DelaySource, work,
                                    [&](const float *w, int32_t done, int32_t piece) {
                                      filter(tapsA, tapsB, tapCount, w, a.Output + done, b.Output + done, piece);
                                    });
  if (historyBytes > 0) {
    if (a.DelayDestination != nullptr) std::memcpy(a.DelayDestination, window, historyBytes);
    if (b.DelayDestination != nullptr) std::memcpy(b.DelayDestination, window, historyBytes);
  }
  return true;
}

}  // namespace bvdsp
