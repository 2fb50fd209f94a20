// The render's mixing loops, every instruction set's table, against the stated formulas
// written here one sample at a time: exact bits, every count up to 40 (vector bodies and
// tails), and front left and right handed over as one buffer, where the order of one
// sample's steps must hold (left written first, right last).
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

#include "virtualizer/fir_kernel.h"
#include "virtualizer/render_mix.h"
#include "tests/virtualizer/virtualizer_fixture.h"

namespace bvdsp::testing {
namespace {

std::vector<const RenderMixLoops *> Tables() {
  std::vector<const RenderMixLoops *> tables = {&kRenderMixLoopsBaseline};
  if (FirKernelSupported(FirKernelId::Avx2)) tables.push_back(&kRenderMixLoopsAvx2);
  return tables;
}

// Eight buffers of noise: fl, fr, then six more inputs.
struct Buffers {
  explicit Buffers(int32_t n, uint64_t seed) : data(10, std::vector<float>(size_t(n) + 1, 0.0f)) {
    Noise noise{seed};
    for (auto &b : data) noise.Fill(b.data(), n + 1);
  }
  float *operator[](int i) { return data[size_t(i)].data(); }
  std::vector<std::vector<float>> data;
};

void ExpectSame(const std::vector<float> &expected, const float *actual, int32_t n, const char *what) {
  for (int32_t i = 0; i <= n; ++i) {  // one past the end: untouched
    ASSERT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[size_t(i)])) << what << " " << i;
  }
}

TEST(RenderMixLoops, EveryTableGivesTheStatedFormulasBitForBit) {
  const double gain = double(0.7f), gainB = 1.3;
  const float level = 0.7083f, dry = 0.25f, wet = 0.75f;
  for (const RenderMixLoops *mix : Tables()) {
    SCOPED_TRACE(mix->Name);
    for (int32_t n = 0; n <= 40; ++n) {
      SCOPED_TRACE(n);
      for (const bool shared : {false, true}) {  // front left and right one buffer
        Buffers in(n, 1000u + uint64_t(n));
        Buffers out = in;
        float *fl = out[0];
        float *fr = shared ? out[0] : out[1];
        std::vector<float> el = in.data[0], er = shared ? in.data[0] : in.data[1];
        auto both = [&](const std::function<void(float &, float &, int32_t)> &step) {
          for (int32_t i = 0; i < n; ++i) {
            float &l = el[size_t(i)];
            float &r = shared ? el[size_t(i)] : er[size_t(i)];
            step(l, r, i);
          }
        };
        // Front pair, then a pair added, then the centre, then the LFE scaled and added.
        mix->PairIntoFront(fl, fr, in[2], in[3], gain, n);
        both([&](float &l, float &r, int32_t i) {  // both sums from the samples as they came
          const float sumL = l + in[3][i], sumR = r + in[2][i];
          l = float(gain * double(sumL));
          r = float(gain * double(sumR));
        });
        mix->PairAddIntoFront(fl, fr, in[4], in[5], in[6], in[7], gainB, n);
        both([&](float &l, float &r, int32_t i) {
          l = float(double(l) + gainB * double(in[4][i] + in[7][i]));
          r = float(double(r) + gainB * double(in[5][i] + in[6][i]));
        });
        mix->AddIntoFront(fl, fr, in[8], gain, n);
        both([&](float &l, float &r, int32_t i) {
          l = float(double(l) + gain * double(in[8][i]));
          r = float(double(r) + gain * double(in[8][i]));
        });
        std::vector<float> lfe = in.data[9];
        mix->ScaleAndAddIntoFront(fl, fr, out[9], 0.5f, gainB, n);
        for (int32_t i = 0; i < n; ++i) lfe[size_t(i)] = 0.5f * lfe[size_t(i)];
        both([&](float &l, float &r, int32_t i) {
          l = float(double(l) + gainB * double(lfe[size_t(i)]));
          r = float(double(r) + gainB * double(lfe[size_t(i)]));
        });
        ExpectSame(lfe, out[9], n, "lfe");
        ExpectSame(el, fl, n, "front left");
        if (!shared) ExpectSame(er, fr, n, "front right");
      }
      // The downmix with and without sides, then the dry/wet mix.
      for (const bool sides : {false, true}) {
        Buffers in(n, 2000u + uint64_t(n));
        std::vector<float> dl(size_t(n) + 1, -7.0f), dr(size_t(n) + 1, -7.0f);
        std::vector<float> el = dl, er = dr;
        mix->DryDownmix(dl.data(), dr.data(), in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], level, sides,
                        n);
        for (int32_t i = 0; i < n; ++i) {
          float l = in[0][i], r = in[1][i];
          l = l + level * in[2][i];
          r = r + level * in[2][i];
          l = l + level * in[3][i];
          r = r + level * in[3][i];
          l = l + level * in[4][i];
          r = r + level * in[5][i];
          if (sides) {
            l = l + level * in[6][i];
            r = r + level * in[7][i];
          }
          el[size_t(i)] = l;
          er[size_t(i)] = r;
        }
        ExpectSame(el, dl.data(), n, "downmix left");
        ExpectSame(er, dr.data(), n, "downmix right");
        std::vector<float> fl = in.data[8], fr = in.data[9];
        std::vector<float> wl = fl, wr = fr;
        mix->DryWetMix(fl.data(), fr.data(), dl.data(), dr.data(), dry, wet, n);
        for (int32_t i = 0; i < n; ++i) {
          wl[size_t(i)] = dry * dl[size_t(i)] + wet * wl[size_t(i)];
          wr[size_t(i)] = dry * dr[size_t(i)] + wet * wr[size_t(i)];
        }
        ExpectSame(wl, fl.data(), n, "dry/wet left");
        ExpectSame(wr, fr.data(), n, "dry/wet right");
      }
    }
  }
}

}  // namespace
}  // namespace bvdsp::testing
