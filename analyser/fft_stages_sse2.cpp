// The analysis FFT's butterfly stage in SSE2: four butterflies per instruction, each lane
// with the reference kernel's arithmetic (see fft_stages.h).
#include "analyser/fft_stages.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace bvdsp {
namespace {

// Four butterflies: a = (ar, ai), b = (br, bi), twiddles (wr, wi), lane by lane.
inline void Butterflies(__m128 &ar, __m128 &ai, __m128 &br, __m128 &bi, __m128 wr, __m128 wi) {
  const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, br), _mm_mul_ps(wi, bi));
  const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, bi), _mm_mul_ps(wi, br));
  br = _mm_sub_ps(ar, tr);
  bi = _mm_sub_ps(ai, ti);
  ar = _mm_add_ps(ar, tr);
  ai = _mm_add_ps(ai, ti);
}

// One butterfly per group: eight points hold four groups (a, b, a, b, ...).
void StageOfOne(float *re, float *im, int64_t N, __m128 wr, __m128 wi) {
  for (int64_t q = 0; q < N; q += 8) {
    const __m128 r0 = _mm_loadu_ps(re + q), r1 = _mm_loadu_ps(re + q + 4);
    const __m128 i0 = _mm_loadu_ps(im + q), i1 = _mm_loadu_ps(im + q + 4);
    __m128 ar = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0));
    __m128 br = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1));
    __m128 ai = _mm_shuffle_ps(i0, i1, _MM_SHUFFLE(2, 0, 2, 0));
    __m128 bi = _mm_shuffle_ps(i0, i1, _MM_SHUFFLE(3, 1, 3, 1));
    Butterflies(ar, ai, br, bi, wr, wi);
    _mm_storeu_ps(re + q, _mm_unpacklo_ps(ar, br));
    _mm_storeu_ps(re + q + 4, _mm_unpackhi_ps(ar, br));
    _mm_storeu_ps(im + q, _mm_unpacklo_ps(ai, bi));
    _mm_storeu_ps(im + q + 4, _mm_unpackhi_ps(ai, bi));
  }
}

// Two butterflies per group: eight points hold two groups (a0 a1 b0 b1, a0 a1 b0 b1).
void StageOfTwo(float *re, float *im, int64_t N, __m128 wr, __m128 wi) {
  for (int64_t q = 0; q < N; q += 8) {
    const __m128 r0 = _mm_loadu_ps(re + q), r1 = _mm_loadu_ps(re + q + 4);
    const __m128 i0 = _mm_loadu_ps(im + q), i1 = _mm_loadu_ps(im + q + 4);
    __m128 ar = _mm_movelh_ps(r0, r1);
    __m128 br = _mm_movehl_ps(r1, r0);
    __m128 ai = _mm_movelh_ps(i0, i1);
    __m128 bi = _mm_movehl_ps(i1, i0);
    Butterflies(ar, ai, br, bi, wr, wi);
    _mm_storeu_ps(re + q, _mm_movelh_ps(ar, br));
    _mm_storeu_ps(re + q + 4, _mm_movehl_ps(br, ar));
    _mm_storeu_ps(im + q, _mm_movelh_ps(ai, bi));
    _mm_storeu_ps(im + q + 4, _mm_movehl_ps(bi, ai));
  }
}

inline __m128 Gather(const float *w, size_t j, size_t stride) {
  return _mm_set_ps(w[(j + 3) * stride], w[(j + 2) * stride], w[(j + 1) * stride], w[j * stride]);
}

}  // namespace

void FftStageSse2(float *re, float *im, int64_t N, int64_t H, const float *wr, const float *wi, size_t stride) {
  if (N < 8) {
    FftStageReference(re, im, N, H, wr, wi, stride);
    return;
  }
  if (H == 1) {
    StageOfOne(re, im, N, _mm_set1_ps(wr[0]), _mm_set1_ps(wi[0]));
    return;
  }
  if (H == 2) {
    const __m128 twr = _mm_setr_ps(wr[0], wr[stride], wr[0], wr[stride]);
    const __m128 twi = _mm_setr_ps(wi[0], wi[stride], wi[0], wi[stride]);
    StageOfTwo(re, im, N, twr, twi);
    return;
  }
  const int64_t L = 2 * H;
  for (int64_t g = 0; g < N; g += L) {
    float *ra = re + g, *ia = im + g;
    float *rb = ra + H, *ib = ia + H;
    for (int64_t j = 0; j < H; j += 4) {
      const __m128 twr = stride == 1 ? _mm_loadu_ps(wr + j) : Gather(wr, size_t(j), stride);
      const __m128 twi = stride == 1 ? _mm_loadu_ps(wi + j) : Gather(wi, size_t(j), stride);
      __m128 ar = _mm_loadu_ps(ra + j), ai = _mm_loadu_ps(ia + j);
      __m128 br = _mm_loadu_ps(rb + j), bi = _mm_loadu_ps(ib + j);
      Butterflies(ar, ai, br, bi, twr, twi);
      _mm_storeu_ps(ra + j, ar);
      _mm_storeu_ps(ia + j, ai);
      _mm_storeu_ps(rb + j, br);
      _mm_storeu_ps(ib + j, bi);
    }
  }
}

}  // namespace bvdsp
#endif
