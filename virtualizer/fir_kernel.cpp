// The portable FIR kernel and the processor dispatch between the kernels.
#include "virtualizer/fir_kernel.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define BVDSP_X86 1
#endif

namespace bvdsp {

// The reference every vector kernel must match bit for bit (see fir_kernel.h).
void FirKernelReference(const float *taps, int32_t tapCount, const float *window, float *out, int32_t count) {
  const float *newest = window + (tapCount - 1);
  for (int32_t n = 0; n < count; ++n) {
    float acc = 0.0f;
    for (int32_t k = 0; k < tapCount; ++k) {
      const float product = taps[k] * newest[n - k];
      acc = acc + product;
    }
    out[n] = acc;
  }
}

void FirTwoFilterKernelReference(const float *tapsA, const float *tapsB, int32_t tapCount, const float *window,
                                 float *outA, float *outB, int32_t count) {
  FirKernelReference(tapsA, tapCount, window, outA, count);
  FirKernelReference(tapsB, tapCount, window, outB, count);
}

namespace {

#if defined(BVDSP_X86)
struct VectorSupport {
  bool Avx2;
  bool Avx512;
};

VectorSupport DetectVectorSupport() {
  VectorSupport support{false, false};
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return support;
  const bool osxsave = (ecx & (1u << 27)) != 0;
  const bool avx = (ecx & (1u << 28)) != 0;
  if (!osxsave || !avx) return support;
  // The operating system must save the SSE and AVX register state (XCR0 bits 1 and 2),
  // and for AVX-512 also the opmask and both halves of the ZMM state (bits 5 to 7).
  uint32_t xcr0Low = 0, xcr0High = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & 0x6u) != 0x6u) return support;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return support;
  support.Avx2 = (ebx & (1u << 5)) != 0;
  support.Avx512 = support.Avx2 && (ebx & (1u << 16)) != 0 && (xcr0Low & 0xE0u) == 0xE0u;
  return support;
}
#endif

// Detected while the library loads, so the audio thread never runs cpuid or waits on
// a guarded static. Read before that (zero-initialised) it says no, and the SSE2
// kernel, which gives the same bits, serves.
#if defined(BVDSP_X86)
const VectorSupport gVectorSupport = DetectVectorSupport();
#endif

const FirKernel kKernels[kFirKernelCount] = {
    {FirKernelId::Reference, "reference", FirKernelReference, FirTwoFilterKernelReference},
    {FirKernelId::Sse2, "sse2", FirKernelSse2, FirTwoFilterKernelSse2},
    {FirKernelId::Avx2, "avx2", FirKernelAvx2, FirTwoFilterKernelAvx2},
    {FirKernelId::Avx512, "avx512", FirKernelAvx512, FirTwoFilterKernelAvx512},
};

const FirKernel *BestKernel() {
  if (FirKernelSupported(FirKernelId::Avx512)) return &kKernels[3];
  if (FirKernelSupported(FirKernelId::Avx2)) return &kKernels[2];
  if (FirKernelSupported(FirKernelId::Sse2)) return &kKernels[1];
  return &kKernels[0];
}

// Null until the first filtering call or selection; a race between two first calls
// only stores the same pointer twice.
std::atomic<const FirKernel *> gActiveKernel{nullptr};

}  // namespace

bool FirKernelSupported(FirKernelId id) {
  switch (id) {
    case FirKernelId::Reference:
      return true;
#if defined(BVDSP_X86)
    case FirKernelId::Sse2:
      return true;  // part of every x86-64 processor
    case FirKernelId::Avx2:
      return gVectorSupport.Avx2;
    case FirKernelId::Avx512:
      return gVectorSupport.Avx512;
#endif
    default:
      return false;
  }
}

const FirKernel *FirKernelFor(FirKernelId id) {
  const int32_t index = static_cast<int32_t>(id);
  if (index < 0 || index >= kFirKernelCount || !FirKernelSupported(id)) return nullptr;
  return &kKernels[index];
}

const FirKernel *ActiveFirKernel() {
  const FirKernel *kernel = gActiveKernel.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    kernel = BestKernel();
    gActiveKernel.store(kernel, std::memory_order_relaxed);
  }
  return kernel;
}

bool SelectFirKernel(FirKernelId id) {
  const FirKernel *kernel = FirKernelFor(id);
  if (kernel == nullptr) return false;
  gActiveKernel.store(kernel, std::memory_order_relaxed);
  return true;
}

void SelectBestFirKernel() { gActiveKernel.store(BestKernel(), std::memory_order_relaxed); }

}  // namespace bvdsp
