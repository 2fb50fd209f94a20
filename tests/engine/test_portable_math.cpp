// Portable elementary functions: exact bits against an independent high-precision
// computation on every build, special values as C99 Annex F, and (on Linux) agreement
// with glibc within 1 ulp over random arguments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>

#include "engine/portable_math.h"

using namespace bvdsp;

namespace {

// Checks the engine's elementary functions in three ways: against fixed tables of bit patterns and
// special values, against identities whose results are exact, and, outside Windows, against the C
// library at random arguments. Table rows name their function by string and Call turns the name
// into a call, so a single loop can serve eight functions. BitsOf compares results as integers
// where the last bit or the sign of a zero matters, while UlpDistance measures how far two results
// lie apart. The tests share no mutable state, and the random ones start their own generator from
// a constant seed.
uint64_t BitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// Maps a table's function name to the function under test. The second argument is ignored for sin,
// cos, exp, log and log10. A function added to a table needs a line here too.
double Call(std::string_view fn, double a, double b) {
  if (fn == "cos") return Cos(a);
  if (fn == "sin") return Sin(a);
  if (fn == "pow") return Pow(a, b);
  if (fn == "exp") return Exp(a);
  if (fn == "log") return Log(a);
  if (fn == "log10") return Log10(a);
  if (fn == "atan2") return Atan2(a, b);
  if (fn == "hypot") return Hypot(a, b);
  // A misspelt name in a table is recorded as a failure instead of passing unnoticed. ADD_FAILURE
  // is used because the fatal googletest macros return without a value and so cannot stand in a
  // function that returns double.
  ADD_FAILURE() << "unknown function " << fn;
  return 0.0;
}

struct ExactCase {
  // Has to be one of the eight names that Call knows.
  const char *fn;
  // The table writes these as hexadecimal floats, so an argument is the exact double intended and
  // no decimal conversion can shift its last bit.
  double a, b;        // arguments (b unused for one-argument functions)
  // Kept as bits because the neighbouring double is already wrong here. At the double nearest pi/4
  // the cosine ends in 3BCD and the sine in 3BCC: that double lies slightly below the true pi/4,
  // so the two results really differ.
  uint64_t expected;  // bits of the correctly rounded result
};

// Correctly rounded results, computed by tools/portable_math_reference.py ("expected"):
// Python decimal at 400 digits, pi by Machin's formula, exp/log/sin/cos/atan by their
// series, each rounded to the nearest double. The cos/sin rows come first: the doubles
// nearest k*pi/32 for k = 0..64 (the multiples of pi/2 among them give the tiny
// results), then large arguments that need the long reduction; then pow(2, 1/n) and
// pow(2, 0.5/n) for n = 1, 3, 6, 12, 24, 48 that the band tables rely on.
const ExactCase kExactCases[] = {
    {"cos", 0x0.0p+0, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"sin", 0x0.0p+0, 0x0p+0, 0x0000000000000000},  // 0.0
    {"cos", 0x1.921fb54442d18p-4, 0x0p+0, 0x3FEFD88DA3D12526},  // 0.9951847266721969
    {"sin", 0x1.921fb54442d18p-4, 0x0p+0, 0x3FB917A6BC29B42C},  // 0.0980171403295606
    {"cos", 0x1.921fb54442d18p-3, 0x0p+0, 0x3FEF6297CFF75CB0},  // 0.9807852804032304
    {"sin", 0x1.921fb54442d18p-3, 0x0p+0, 0x3FC8F8B83C69A60A},  // 0.19509032201612825
    {"cos", 0x1.2d97c7f3321d2p-2, 0x0p+0, 0x3FEE9F4156C62DDA},  // 0.9569403357322088
    {"sin", 0x1.2d97c7f3321d2p-2, 0x0p+0, 0x3FD294062ED59F05},  // 0.29028467725446233
    {"cos", 0x1.921fb54442d18p-2, 0x0p+0, 0x3FED906BCF328D46},  // 0.9238795325112867
    {"sin", 0x1.921fb54442d18p-2, 0x0p+0, 0x3FD87DE2A6AEA963},  // 0.3826834323650898
    {"cos", 0x1.f6a7a2955385ep-2, 0x0p+0, 0x3FEC38B2F180BDB1},  // 0.881921264348355
    {"sin", 0x1.f6a7a2955385ep-2, 0x0p+0, 0x3FDE2B5D3806F63B},  // 0.47139673682599764
    {"cos", 0x1.2d97c7f3321d2p-1, 0x0p+0, 0x3FEA9B66290EA1A3},  // 0.8314696123025452
    {"sin", 0x1.2d97c7f3321d2p-1, 0x0p+0, 0x3FE1C73B39AE68C8},  // 0.5555702330196022
    {"cos", 0x1.5fdbbe9bba775p-1, 0x0p+0, 0x3FE8BC806B151741},  // 0.773010453362737
    {"sin", 0x1.5fdbbe9bba775p-1, 0x0p+0, 0x3FE44CF325091DD6},  // 0.6343932841636455
    {"cos", 0x1.921fb54442d18p-1, 0x0p+0, 0x3FE6A09E667F3BCD},  // 0.7071067811865476
    {"sin", 0x1.921fb54442d18p-1, 0x0p+0, 0x3FE6A09E667F3BCC},  // 0.7071067811865475
    {"cos", 0x1.c463abeccb2bbp-1, 0x0p+0, 0x3FE44CF325091DD6},  // 0.6343932841636455
    {"sin", 0x1.c463abeccb2bbp-1, 0x0p+0, 0x3FE8BC806B151741},  // 0.773010453362737
    {"cos", 0x1.f6a7a2955385ep-1, 0x0p+0, 0x3FE1C73B39AE68C9},  // 0.5555702330196023
    {"sin", 0x1.f6a7a2955385ep-1, 0x0p+0, 0x3FEA9B66290EA1A3},  // 0.8314696123025452
    {"cos", 0x1.1475cc9eedf01p+0, 0x0p+0, 0x3FDE2B5D3806F63A},  // 0.4713967368259976
    {"sin", 0x1.1475cc9eedf01p+0, 0x0p+0, 0x3FEC38B2F180BDB1},  // 0.881921264348355
    {"cos", 0x1.2d97c7f3321d2p+0, 0x0p+0, 0x3FD87DE2A6AEA964},  // 0.38268343236508984
    {"sin", 0x1.2d97c7f3321d2p+0, 0x0p+0, 0x3FED906BCF328D46},  // 0.9238795325112867
    {"cos", 0x1.46b9c347764a4p+0, 0x0p+0, 0x3FD294062ED59F05},  // 0.29028467725446233
    {"sin", 0x1.46b9c347764a4p+0, 0x0p+0, 0x3FEE9F4156C62DDB},  // 0.9569403357322089
    {"cos", 0x1.5fdbbe9bba775p+0, 0x0p+0, 0x3FC8F8B83C69A60D},  // 0.19509032201612833
    {"sin", 0x1.5fdbbe9bba775p+0, 0x0p+0, 0x3FEF6297CFF75CB0},  // 0.9807852804032304
    {"cos", 0x1.78fdb9effea47p+0, 0x0p+0, 0x3FB917A6BC29B428},  // 0.09801714032956055
    {"sin", 0x1.78fdb9effea47p+0, 0x0p+0, 0x3FEFD88DA3D12526},  // 0.9951847266721969
    {"cos", 0x1.921fb54442d18p+0, 0x0p+0, 0x3C91A62633145C07},  // 6.123233995736766e-17
    {"sin", 0x1.921fb54442d18p+0, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"cos", 0x1.ab41b09886feap+0, 0x0p+0, 0xBFB917A6BC29B42F},  // -0.09801714032956065
    {"sin", 0x1.ab41b09886feap+0, 0x0p+0, 0x3FEFD88DA3D12526},  // 0.9951847266721969
    {"cos", 0x1.c463abeccb2bbp+0, 0x0p+0, 0xBFC8F8B83C69A608},  // -0.1950903220161282
    {"sin", 0x1.c463abeccb2bbp+0, 0x0p+0, 0x3FEF6297CFF75CB0},  // 0.9807852804032304
    {"cos", 0x1.dd85a7410f58dp+0, 0x0p+0, 0xBFD294062ED59F06},  // -0.2902846772544624
    {"sin", 0x1.dd85a7410f58dp+0, 0x0p+0, 0x3FEE9F4156C62DDA},  // 0.9569403357322088
    {"cos", 0x1.f6a7a2955385ep+0, 0x0p+0, 0xBFD87DE2A6AEA962},  // -0.3826834323650897
    {"sin", 0x1.f6a7a2955385ep+0, 0x0p+0, 0x3FED906BCF328D46},  // 0.9238795325112867
    {"cos", 0x1.07e4cef4cbd98p+1, 0x0p+0, 0xBFDE2B5D3806F63C},  // -0.4713967368259977
    {"sin", 0x1.07e4cef4cbd98p+1, 0x0p+0, 0x3FEC38B2F180BDB1},  // 0.881921264348355
    {"cos", 0x1.1475cc9eedf01p+1, 0x0p+0, 0xBFE1C73B39AE68C9},  // -0.5555702330196023
    {"sin", 0x1.1475cc9eedf01p+1, 0x0p+0, 0x3FEA9B66290EA1A2},  // 0.8314696123025451
    {"cos", 0x1.2106ca4910069p+1, 0x0p+0, 0xBFE44CF325091DD5},  // -0.6343932841636454
    {"sin", 0x1.2106ca4910069p+1, 0x0p+0, 0x3FE8BC806B151742},  // 0.7730104533627371
    {"cos", 0x1.2d97c7f3321d2p+1, 0x0p+0, 0xBFE6A09E667F3BCC},  // -0.7071067811865475
    {"sin", 0x1.2d97c7f3321d2p+1, 0x0p+0, 0x3FE6A09E667F3BCD},  // 0.7071067811865476
    {"cos", 0x1.3a28c59d5433bp+1, 0x0p+0, 0xBFE8BC806B151741},  // -0.773010453362737
    {"sin", 0x1.3a28c59d5433bp+1, 0x0p+0, 0x3FE44CF325091DD6},  // 0.6343932841636455
    {"cos", 0x1.46b9c347764a4p+1, 0x0p+0, 0xBFEA9B66290EA1A4},  // -0.8314696123025453
    {"sin", 0x1.46b9c347764a4p+1, 0x0p+0, 0x3FE1C73B39AE68C8},  // 0.5555702330196022
    {"cos", 0x1.534ac0f19860cp+1, 0x0p+0, 0xBFEC38B2F180BDB0},  // -0.8819212643483549
    {"sin", 0x1.534ac0f19860cp+1, 0x0p+0, 0x3FDE2B5D3806F63F},  // 0.47139673682599786
    {"cos", 0x1.5fdbbe9bba775p+1, 0x0p+0, 0xBFED906BCF328D46},  // -0.9238795325112867
    {"sin", 0x1.5fdbbe9bba775p+1, 0x0p+0, 0x3FD87DE2A6AEA965},  // 0.3826834323650899
    {"cos", 0x1.6c6cbc45dc8dep+1, 0x0p+0, 0xBFEE9F4156C62DDA},  // -0.9569403357322088
    {"sin", 0x1.6c6cbc45dc8dep+1, 0x0p+0, 0x3FD294062ED59F06},  // 0.2902846772544624
    {"cos", 0x1.78fdb9effea47p+1, 0x0p+0, 0xBFEF6297CFF75CB0},  // -0.9807852804032304
    {"sin", 0x1.78fdb9effea47p+1, 0x0p+0, 0x3FC8F8B83C69A607},  // 0.19509032201612816
    {"cos", 0x1.858eb79a20bb0p+1, 0x0p+0, 0xBFEFD88DA3D12526},  // -0.9951847266721969
    {"sin", 0x1.858eb79a20bb0p+1, 0x0p+0, 0x3FB917A6BC29B41D},  // 0.0980171403295604
    {"cos", 0x1.921fb54442d18p+1, 0x0p+0, 0xBFF0000000000000},  // -1.0
    {"sin", 0x1.921fb54442d18p+1, 0x0p+0, 0x3CA1A62633145C07},  // 1.2246467991473532e-16
    {"cos", 0x1.9eb0b2ee64e81p+1, 0x0p+0, 0xBFEFD88DA3D12526},  // -0.9951847266721969
    {"sin", 0x1.9eb0b2ee64e81p+1, 0x0p+0, 0xBFB917A6BC29B42B},  // -0.09801714032956059
    {"cos", 0x1.ab41b09886feap+1, 0x0p+0, 0xBFEF6297CFF75CB0},  // -0.9807852804032304
    {"sin", 0x1.ab41b09886feap+1, 0x0p+0, 0xBFC8F8B83C69A60E},  // -0.19509032201612836
    {"cos", 0x1.b7d2ae42a9153p+1, 0x0p+0, 0xBFEE9F4156C62DDA},  // -0.9569403357322088
    {"sin", 0x1.b7d2ae42a9153p+1, 0x0p+0, 0xBFD294062ED59F09},  // -0.29028467725446255
    {"cos", 0x1.c463abeccb2bbp+1, 0x0p+0, 0xBFED906BCF328D47},  // -0.9238795325112868
    {"sin", 0x1.c463abeccb2bbp+1, 0x0p+0, 0xBFD87DE2A6AEA961},  // -0.38268343236508967
    {"cos", 0x1.d0f4a996ed424p+1, 0x0p+0, 0xBFEC38B2F180BDB1},  // -0.881921264348355
    {"sin", 0x1.d0f4a996ed424p+1, 0x0p+0, 0xBFDE2B5D3806F63B},  // -0.47139673682599764
    {"cos", 0x1.dd85a7410f58dp+1, 0x0p+0, 0xBFEA9B66290EA1A3},  // -0.8314696123025452
    {"sin", 0x1.dd85a7410f58dp+1, 0x0p+0, 0xBFE1C73B39AE68C9},  // -0.5555702330196023
    {"cos", 0x1.ea16a4eb316f6p+1, 0x0p+0, 0xBFE8BC806B151740},  // -0.7730104533627369
    {"sin", 0x1.ea16a4eb316f6p+1, 0x0p+0, 0xBFE44CF325091DD7},  // -0.6343932841636456
    {"cos", 0x1.f6a7a2955385ep+1, 0x0p+0, 0xBFE6A09E667F3BCE},  // -0.7071067811865477
    {"sin", 0x1.f6a7a2955385ep+1, 0x0p+0, 0xBFE6A09E667F3BCC},  // -0.7071067811865475
    {"cos", 0x1.019c501fbace4p+2, 0x0p+0, 0xBFE44CF325091DD3},  // -0.6343932841636452
    {"sin", 0x1.019c501fbace4p+2, 0x0p+0, 0xBFE8BC806B151743},  // -0.7730104533627372
    {"cos", 0x1.07e4cef4cbd98p+2, 0x0p+0, 0xBFE1C73B39AE68C8},  // -0.5555702330196022
    {"sin", 0x1.07e4cef4cbd98p+2, 0x0p+0, 0xBFEA9B66290EA1A3},  // -0.8314696123025452
    {"cos", 0x1.0e2d4dc9dce4cp+2, 0x0p+0, 0xBFDE2B5D3806F63F},  // -0.47139673682599786
    {"sin", 0x1.0e2d4dc9dce4cp+2, 0x0p+0, 0xBFEC38B2F180BDB0},  // -0.8819212643483549
    {"cos", 0x1.1475cc9eedf01p+2, 0x0p+0, 0xBFD87DE2A6AEA95E},  // -0.3826834323650895
    {"sin", 0x1.1475cc9eedf01p+2, 0x0p+0, 0xBFED906BCF328D47},  // -0.9238795325112868
    {"cos", 0x1.1abe4b73fefb5p+2, 0x0p+0, 0xBFD294062ED59F07},  // -0.29028467725446244
    {"sin", 0x1.1abe4b73fefb5p+2, 0x0p+0, 0xBFEE9F4156C62DDA},  // -0.9569403357322088
    {"cos", 0x1.2106ca4910069p+2, 0x0p+0, 0xBFC8F8B83C69A619},  // -0.19509032201612866
    {"sin", 0x1.2106ca4910069p+2, 0x0p+0, 0xBFEF6297CFF75CAF},  // -0.9807852804032303
    {"cos", 0x1.274f491e2111ep+2, 0x0p+0, 0xBFB917A6BC29B421},  // -0.09801714032956045
    {"sin", 0x1.274f491e2111ep+2, 0x0p+0, 0xBFEFD88DA3D12526},  // -0.9951847266721969
    {"cos", 0x1.2d97c7f3321d2p+2, 0x0p+0, 0xBCAA79394C9E8A0A},  // -1.8369701987210297e-16
    {"sin", 0x1.2d97c7f3321d2p+2, 0x0p+0, 0xBFF0000000000000},  // -1.0
    {"cos", 0x1.33e046c843287p+2, 0x0p+0, 0x3FB917A6BC29B446},  // 0.09801714032956096
    {"sin", 0x1.33e046c843287p+2, 0x0p+0, 0xBFEFD88DA3D12525},  // -0.9951847266721968
    {"cos", 0x1.3a28c59d5433bp+2, 0x0p+0, 0x3FC8F8B83C69A60C},  // 0.1950903220161283
    {"sin", 0x1.3a28c59d5433bp+2, 0x0p+0, 0xBFEF6297CFF75CB0},  // -0.9807852804032304
    {"cos", 0x1.40714472653efp+2, 0x0p+0, 0x3FD294062ED59F00},  // 0.29028467725446205
    {"sin", 0x1.40714472653efp+2, 0x0p+0, 0xBFEE9F4156C62DDB},  // -0.9569403357322089
    {"cos", 0x1.46b9c347764a4p+2, 0x0p+0, 0x3FD87DE2A6AEA967},  // 0.38268343236509
    {"sin", 0x1.46b9c347764a4p+2, 0x0p+0, 0xBFED906BCF328D45},  // -0.9238795325112866
    {"cos", 0x1.4d02421c87558p+2, 0x0p+0, 0x3FDE2B5D3806F63A},  // 0.4713967368259976
    {"sin", 0x1.4d02421c87558p+2, 0x0p+0, 0xBFEC38B2F180BDB1},  // -0.881921264348355
    {"cos", 0x1.534ac0f19860cp+2, 0x0p+0, 0x3FE1C73B39AE68C5},  // 0.5555702330196018
    {"sin", 0x1.534ac0f19860cp+2, 0x0p+0, 0xBFEA9B66290EA1A5},  // -0.8314696123025455
    {"cos", 0x1.59933fc6a96c1p+2, 0x0p+0, 0x3FE44CF325091DD7},  // 0.6343932841636456
    {"sin", 0x1.59933fc6a96c1p+2, 0x0p+0, 0xBFE8BC806B151740},  // -0.7730104533627369
    {"cos", 0x1.5fdbbe9bba775p+2, 0x0p+0, 0x3FE6A09E667F3BCB},  // 0.7071067811865474
    {"sin", 0x1.5fdbbe9bba775p+2, 0x0p+0, 0xBFE6A09E667F3BCE},  // -0.7071067811865477
    {"cos", 0x1.66243d70cb82ap+2, 0x0p+0, 0x3FE8BC806B151743},  // 0.7730104533627372
    {"sin", 0x1.66243d70cb82ap+2, 0x0p+0, 0xBFE44CF325091DD4},  // -0.6343932841636453
    {"cos", 0x1.6c6cbc45dc8dep+2, 0x0p+0, 0x3FEA9B66290EA1A3},  // 0.8314696123025452
    {"sin", 0x1.6c6cbc45dc8dep+2, 0x0p+0, 0xBFE1C73B39AE68C8},  // -0.5555702330196022
    {"cos", 0x1.72b53b1aed992p+2, 0x0p+0, 0x3FEC38B2F180BDAF},  // 0.8819212643483548
    {"sin", 0x1.72b53b1aed992p+2, 0x0p+0, 0xBFDE2B5D3806F640},  // -0.4713967368259979
    {"cos", 0x1.78fdb9effea47p+2, 0x0p+0, 0x3FED906BCF328D47},  // 0.9238795325112868
    {"sin", 0x1.78fdb9effea47p+2, 0x0p+0, 0xBFD87DE2A6AEA95F},  // -0.38268343236508956
    {"cos", 0x1.7f4638c50fafbp+2, 0x0p+0, 0x3FEE9F4156C62DDA},  // 0.9569403357322088
    {"sin", 0x1.7f4638c50fafbp+2, 0x0p+0, 0xBFD294062ED59F08},  // -0.2902846772544625
    {"cos", 0x1.858eb79a20bb0p+2, 0x0p+0, 0x3FEF6297CFF75CB1},  // 0.9807852804032305
    {"sin", 0x1.858eb79a20bb0p+2, 0x0p+0, 0xBFC8F8B83C69A5FC},  // -0.19509032201612786
    {"cos", 0x1.8bd7366f31c64p+2, 0x0p+0, 0x3FEFD88DA3D12526},  // 0.9951847266721969
    {"sin", 0x1.8bd7366f31c64p+2, 0x0p+0, 0xBFB917A6BC29B425},  // -0.0980171403295605
    {"cos", 0x1.921fb54442d18p+2, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"sin", 0x1.921fb54442d18p+2, 0x0p+0, 0xBCB1A62633145C07},  // -2.4492935982947064e-16
    {"cos", 0x1.6c6cbc45dc8dep+5, 0x0p+0, 0xBC26D61B58C99C43},  // -6.189806365883577e-19
    {"sin", 0x1.6c6cbc45dc8dep+5, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"cos", 0x1.3a28c59d5433bp+8, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"sin", 0x1.3a28c59d5433bp+8, 0x0p+0, 0x3CE1B19140C0C0D5},  // 1.964386723728472e-15
    {"cos", 0x1.e848000000000p+19, 0x0p+0, 0x3FEDF9DF9906D32C},  // 0.9367521275331447
    {"sin", 0x1.e848000000000p+19, 0x0p+0, 0xBFD6664B2568D867},  // -0.34999350217129294
    {"cos", 0x1.0f0cf064dd592p+73, 0x0p+0, 0x3FE0BE2CEF01C8F4},  // 0.523214785395139
    {"sin", 0x1.0f0cf064dd592p+73, 0x0p+0, 0xBFEB453AB76BF397},  // -0.8522008497671888
    {"cos", 0x1.7e43c8800759cp+996, 0x0p+0, 0xBFE2699022ADC4C1},  // -0.5753861119575491
    {"sin", 0x1.7e43c8800759cp+996, 0x0p+0, 0xBFEA2C16B010E385},  // -0.8178819121159085
    {"cos", 0x1.8000000000000p+1023, 0x0p+0, 0x3FE902FAF66A7398},  // 0.7816138088997944
    {"sin", 0x1.8000000000000p+1023, 0x0p+0, 0x3FE3F5DD1B2AE20C},  // 0.6237626581778968
    {"cos", 0x1.6ac5b262ca1ffp+849, 0x0p+0, 0xBC214AE72E6BA22F},  // -4.687165924254628e-19
    {"sin", 0x1.6ac5b262ca1ffp+849, 0x0p+0, 0x3FF0000000000000},  // 1.0
    {"pow", 0x1.0000000000000p+1, 0x1.0000000000000p+0, 0x4000000000000000},  // 2.0
    {"pow", 0x1.0000000000000p+1, 0x1.0000000000000p-1, 0x3FF6A09E667F3BCD},  // 1.4142135623730951
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-2, 0x3FF428A2F98D728B},  // 1.2599210498948732
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-3, 0x3FF1F59AC3C7D6C0},  // 1.122462048309373
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-4, 0x3FF0F38F92D97963},  // 1.0594630943592953
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-5, 0x3FF078059F4155D1},  // 1.029302236643492
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-6, 0x3FF03B93E39DDB43},  // 1.0145453349375237
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-7, 0x3FF01DAE69F839EE},  // 1.007246412223704
    {"pow", 0x1.4000000000000p+3, 0x1.3333333333333p-3, 0x3FF699C0F7E86E10},  // 1.4125375446227544
    {"pow", 0x1.4000000000000p+3, 0x1.999999999999ap-5, 0x3FF1F3C99F6BC436},  // 1.1220184543019633
    {"pow", 0x1.4000000000000p+3, -0x1.3333333333333p-2, 0x3FE009B9CF334252},  // 0.5011872336272722
    {"pow", 0x1.4000000000000p+3, 0x1.b333333333333p+0, 0x40490F3253C017A0},  // 50.11872336272722
    {"pow", 0x1.0000000000000p+1, 0x1.5555555555555p-1, 0x3FF965FEA53D6E3C},  // 1.5874010519681994
    {"pow", 0x1.0000000000000p-1, 0x1.d000000000000p+2, 0x3F7AE89F995AD3AD},  // 0.0065695032441696445
    {"pow", 0x1.3880000000000p+13, -0x1.4000000000000p+4, 0x2F52F8AC174D6123},  // 1e-80
    {"pow", 0x1.00068db8bac71p+0, 0x1.3880000000000p+14, 0x401D8DA30B7FF40D},  // 7.388317279514934
    {"pow", 0x1.8000000000000p+1, 0x1.0000000000000p-1, 0x3FFBB67AE8584CAA},  // 1.7320508075688772
    {"exp", 0x1.0000000000000p+0, 0x0p+0, 0x4005BF0A8B145769},  // 2.718281828459045
    {"exp", -0x1.0000000000000p+0, 0x0p+0, 0x3FD78B56362CEF38},  // 0.36787944117144233
    {"exp", 0x1.0000000000000p-1, 0x0p+0, 0x3FFA61298E1E069C},  // 1.6487212707001282
    {"exp", 0x1.0624dd2f1a9fcp-10, 0x0p+0, 0x3FF0041919B7EE34},  // 1.0010005001667084
    {"exp", 0x1.9000000000000p+6, 0x0p+0, 0x48F3494A9B171BF5},  // 2.6881171418161356e+43
    {"exp", -0x1.5e00000000000p+9, 0x0p+0, 0x00D14F2B0FB9307F},  // 9.85967654375977e-305
    {"exp", 0x1.5e00000000000p+9, 0x0p+0, 0x7F0D945DF4F8EC8E},  // 1.0142320547350045e+304
    {"exp", 0x1.6280000000000p+9, 0x0p+0, 0x7FDD422D2BE5DC9B},  // 8.218407461554972e+307
    {"exp", -0x1.7200000000000p+9, 0x0p+0, 0x0000000000000055},  // 4.2e-322
    {"exp", 0x1.62e42fefa39efp+9, 0x0p+0, 0x7FEFFFFFFFFFFF2A},  // 1.7976931348622732e+308
    {"exp", -0x1.74385446d71c3p+9, 0x0p+0, 0x0000000000000001},  // 5e-324
    {"log", 0x1.0000000000000p+1, 0x0p+0, 0x3FE62E42FEFA39EF},  // 0.6931471805599453
    {"log", 0x1.4000000000000p+3, 0x0p+0, 0x40026BB1BBB55516},  // 2.302585092994046
    {"log", 0x1.999999999999ap-4, 0x0p+0, 0xC0026BB1BBB55515},  // -2.3025850929940455
    {"log", 0x1.0000000400000p+0, 0x0p+0, 0x3E0FFFFFFFC00000},  // 9.313225741817976e-10
    {"log", 0x1.56e1fc2f8f359p-997, 0x0p+0, 0xC085963447F87FB5},  // -690.7755278982137
    {"log", 0x1.7e43c8800759cp+996, 0x0p+0, 0x4085963447F87FB5},  // 690.7755278982137
    {"log", 0x1.6a09e667f3bcdp-1, 0x0p+0, 0xBFD62E42FEFA39EE},  // -0.3465735902799726
    {"log", 0x0.0000000000001p-1022, 0x0p+0, 0xC0874385446D71C3},  // -744.4400719213812
    {"log10", 0x1.0000000000000p+1, 0x0p+0, 0x3FD34413509F79FF},  // 0.3010299956639812
    {"log10", 0x1.8000000000000p+1, 0x0p+0, 0x3FDE8927964FD5FD},  // 0.47712125471966244
    {"log10", 0x1.0000000000000p-1, 0x0p+0, 0xBFD34413509F79FF},  // -0.3010299956639812
    {"log10", 0x1.4000000000000p+4, 0x0p+0, 0x3FF4D104D427DE80},  // 1.3010299956639813
    {"log10", 0x1.4f8b588e368f1p-17, 0x0p+0, 0xC014000000000000},  // -5.0
    {"log10", 0x1.5888000000000p+15, 0x0p+0, 0x401293E7B5A82DCF},  // 4.644438589467838
    {"log10", 0x1.7700000000000p+14, 0x0p+0, 0x401185561882E440},  // 4.380211241711606
    {"atan2", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x3FE921FB54442D18},  // 0.7853981633974483
    {"atan2", 0x1.0000000000000p+0, -0x1.0000000000000p+0, 0x4002D97C7F3321D2},  // 2.356194490192345
    {"atan2", -0x1.0000000000000p+0, -0x1.0000000000000p+0, 0xC002D97C7F3321D2},  // -2.356194490192345
    {"atan2", 0x1.0000000000000p-1, 0x1.0000000000000p+0, 0x3FDDAC670561BB4F},  // 0.4636476090008061
    {"atan2", 0x1.0000000000000p+0, 0x1.8000000000000p+1, 0x3FD4978FA3269EE1},  // 0.3217505543966422
    {"atan2", -0x1.0000000000000p+1, 0x1.999999999999ap-4, 0xBFF8555A2787981F},  // -1.5208379310729538
    {"atan2", 0x1.8000000000000p+1, -0x1.f400000000000p+9, 0x40091BD6784A4EE1},  // 3.1385926625897445
    {"atan2", 0x1.0624dd2f1a9fcp-10, 0x1.f400000000000p+9, 0x3EB0C6F7A0B5E767},  // 9.999999999996666e-07
    {"hypot", 0x1.8000000000000p+1, 0x1.0000000000000p+2, 0x4014000000000000},  // 5.0
    {"hypot", 0x1.0000000000000p+0, 0x1.0000000000000p+0, 0x3FF6A09E667F3BCD},  // 1.4142135623730951
    {"hypot", 0x1.7e43c8800759cp+996, 0x1.7e43c8800759cp+996, 0x7E40E4D50F99B211},  // 1.4142135623730952e+300
    {"hypot", 0x0.012688b70e62bp-1022, 0x0.03739a252b281p-1022, 0x00003A365FF2EA11},  // 3.1622776601684e-310
    {"hypot", 0x1.0000000000000p+0, 0x1.12e0be826d695p-30, 0x3FF0000000000000},  // 1.0
    {"hypot", 0x1.1ccf385ebc8a0p+1023, 0x1.1ccf385ebc8a0p+1023, 0x7FE92C80954C51F5},  // 1.4142135623730951e+308
    {"hypot", 0x0.00000000017b8p-1022, 0x0.0000000001fa0p-1022, 0x0000000000002788},  // 5e-320
};

// There is no tolerance, so any change to a polynomial, a table or the order of operations that
// moves one result by a single unit in the last place fails here. The small results are meant: the
// double nearest pi/2 is not pi/2 itself, so its cosine is about 6.12e-17, and zero would be
// wrong.
TEST(PortableMath, MatchesHighPrecisionReferenceBitForBit) {
  for (const ExactCase &c : kExactCases) {
    // Rows for one-argument functions carry 0 as the second argument, which Call does not use.
    const double got = Call(c.fn, c.a, c.b);
    // EXPECT, not ASSERT, so one run lists all the rows that differ. The message prints arguments
    // in hexadecimal so that a failing call can be repeated exactly.
    EXPECT_EQ(BitsOf(got), c.expected)
        << c.fn << "(" << std::hexfloat << c.a << ", " << c.b << ") = " << got << ", expected "
        << std::bit_cast<double>(c.expected) << std::defaultfloat;
  }
}

// These inputs have results that a double can hold, or that are fixed by definition, so plain
// equality is the right test and an error of one ulp is a failure.
TEST(PortableMath, ExactResultsAreExact) {
  // -1074 is the exponent of the smallest subnormal and 1023 that of the largest power of two, so
  // the loop covers every power of two that a double can hold, including results below the normal
  // range.
  for (int n = -1074; n <= 1023; ++n) {
    // ldexp only scales the exponent and is exact for these results, which makes it a reference
    // with no rounding of its own.
    ASSERT_EQ(Pow(2.0, n), std::ldexp(1.0, n)) << n;
    // Reaches the same value from a base below 1 with the opposite exponent: for n = -1074 this is
    // 0.5 to the power 1074, which must still give the smallest subnormal and not zero.
    ASSERT_EQ(Pow(0.5, -n), std::ldexp(1.0, n)) << n;
  }
  // The list stops at 1e22 because that is the last power of ten a double holds exactly: 5^22 is
  // below 2^53 and 5^23 is above it. Past that point the literals would be rounded and the
  // equality would test something else.
  const double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  for (int n = 0; n <= 22; ++n) {
    EXPECT_EQ(Pow(10.0, n), powers_of_ten[n]) << n;
    EXPECT_EQ(Log10(powers_of_ten[n]), double(n)) << n;
    // A float holds powers of ten exactly up to 1e10. Beyond that the argument is rounded, but by
    // a relative error of at most 2^-24, which moves the logarithm by about 2.6e-8. Half a float
    // step near 11 is about 4.8e-7, so the nearest float is still n.
    EXPECT_EQ(Log10F(float(powers_of_ten[n])), float(n)) << n;
  }
  // A negative base is allowed when the exponent is an integer, and the result is negative for an
  // odd exponent: (-2)^3 is -8 while (-3)^2 is 9.
  EXPECT_EQ(Pow(-2.0, 3.0), -8.0);
  EXPECT_EQ(Pow(-2.0, -3.0), -0.125);
  EXPECT_EQ(Pow(-3.0, 2.0), 9.0);
  EXPECT_EQ(Pow(3.0, 2.0), 9.0);
  EXPECT_EQ(Pow(7.0, 3.0), 343.0);
  EXPECT_EQ(Exp(0.0), 1.0);
  EXPECT_EQ(Log(1.0), 0.0);
  EXPECT_EQ(Hypot(3.0, 4.0), 5.0);
  // The sign of a leg must not matter, and 25 + 144 = 169 has an exact root.
  EXPECT_EQ(Hypot(-5.0, 12.0), 13.0);
  EXPECT_EQ(PowF(10.0f, 2.0f), 100.0f);
  EXPECT_EQ(PowF(2.0f, -3.0f), 0.125f);

  // The constant seed makes a failure come back on the next run with the same standard library.
  std::mt19937_64 random(7);
  // The default range covers all 64-bit values, so the doubles made from them include both signs,
  // subnormals and huge magnitudes, not just a band around 1.
  std::uniform_int_distribution<uint64_t> any_bits;
  for (int i = 0; i < 10000; ++i) {
    const double x = std::bit_cast<double>(any_bits(random));
    // Pow(x, 1) of a NaN is a NaN, but its payload bits need not be preserved, so the bit
    // comparison would not be meaningful. The NaN cases have their own rows in the special-value
    // table.
    if (std::isnan(x)) continue;
    // Compared by bits so that the sign of the result counts as well. A detour through logarithms
    // that loses even the last bit of x would fail here.
    ASSERT_EQ(BitsOf(Pow(x, 1.0)), BitsOf(x)) << std::hexfloat << x;
    ASSERT_EQ(Pow(x, 0.0), 1.0) << std::hexfloat << x;
    // The exponent is a negative zero; it has to be recognised as zero whatever its sign bit, for
    // any base.
    ASSERT_EQ(Pow(x, -0.0), 1.0) << std::hexfloat << x;
  }
}

// C99 Annex F special values, compared bit for bit (signed zeros matter) or as NaN.
TEST(PortableMath, SpecialValuesFollowC) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double pi = 0x1.921fb54442d18p+1, half_pi = 0x1.921fb54442d18p+0;
  // The doubles nearest pi, pi/2, pi/4 and 3pi/4 (reference script, PI at 400 digits).
  const double quarter_pi = 0x1.921fb54442d18p-1, three_quarter_pi = 0x1.2d97c7f3321d2p+1;
  // The last column is the expected result, and a NaN there stands for any NaN. One-argument
  // functions have 0 in the column for b.
  struct Case {
    const char *fn;
    double a, b, expected;
  };
  // Some rows sit on a limit. 2^-1075 lies halfway between zero and the smallest subnormal and
  // rounds to even, giving 0. 2^52 + 1 is odd and still exact, so -1 to that power is -1, while
  // 2^60 is even and gives 1. The literal 4e-324 is the smallest subnormal; hypot of two of them
  // is 1.41 units and rounds back to one. exp(710) is past the overflow point near 709.78, and
  // exp(-746) is below the last value that rounds to a subnormal.
  const Case cases[] = {
      {"sin", inf, 0, nan},        {"sin", -inf, 0, nan},        {"sin", nan, 0, nan},
      {"cos", inf, 0, nan},        {"cos", nan, 0, nan},         {"sin", -0.0, 0, -0.0},
      {"sin", 0.0, 0, 0.0},        {"cos", -0.0, 0, 1.0},        {"sin", 1e-300, 0, 1e-300},
      {"sin", -4e-324, 0, -4e-324}, {"cos", 1e-9, 0, 1.0},

      {"exp", inf, 0, inf},        {"exp", -inf, 0, 0.0},        {"exp", nan, 0, nan},
      {"exp", 710.0, 0, inf},      {"exp", -746.0, 0, 0.0},      {"exp", -0.0, 0, 1.0},

      {"log", 0.0, 0, -inf},       {"log", -0.0, 0, -inf},       {"log", -1.0, 0, nan},
      {"log", inf, 0, inf},        {"log", -inf, 0, nan},        {"log", nan, 0, nan},
      {"log10", 0.0, 0, -inf},     {"log10", -2.0, 0, nan},      {"log10", inf, 0, inf},

      {"pow", nan, 0.0, 1.0},      {"pow", 1.0, nan, 1.0},       {"pow", nan, 1.0, nan},
      {"pow", 2.0, nan, nan},      {"pow", -1.0, inf, 1.0},      {"pow", -1.0, -inf, 1.0},
      {"pow", 0.5, -inf, inf},     {"pow", 2.0, -inf, 0.0},      {"pow", 0.5, inf, 0.0},
      {"pow", -2.0, inf, inf},     {"pow", 0.0, -3.0, inf},      {"pow", -0.0, -3.0, -inf},
      {"pow", -0.0, -2.0, inf},    {"pow", -0.0, -0.5, inf},     {"pow", -0.0, 3.0, -0.0},
      {"pow", -0.0, 2.0, 0.0},     {"pow", 0.0, 3.0, 0.0},       {"pow", -inf, -3.0, -0.0},
      {"pow", -inf, -2.0, 0.0},    {"pow", -inf, 3.0, -inf},     {"pow", -inf, 2.5, inf},
      {"pow", inf, -1.0, 0.0},     {"pow", inf, 0.5, inf},       {"pow", -8.0, 1.0 / 3.0, nan},
      {"pow", -1.0, 0x1p60, 1.0},  {"pow", -1.0, 0x1p52 + 1, -1.0}, {"pow", -2.0, 0x1p52 + 1, -inf},
      {"pow", 1.0000001, 1e300, inf}, {"pow", 0.9999999, 1e300, 0.0}, {"pow", 10.0, 400.0, inf},
      {"pow", 10.0, -400.0, 0.0},  {"pow", 2.0, -1075.0, 0.0},   {"pow", -2.0, -1074.0, 0x1p-1074},

      {"atan2", 0.0, 0.0, 0.0},    {"atan2", -0.0, 0.0, -0.0},   {"atan2", 0.0, -0.0, pi},
      {"atan2", -0.0, -0.0, -pi},  {"atan2", 0.0, -1.0, pi},     {"atan2", -0.0, -1.0, -pi},
      {"atan2", 0.0, 1.0, 0.0},    {"atan2", -0.0, 1.0, -0.0},   {"atan2", 1.0, 0.0, half_pi},
      {"atan2", -1.0, -0.0, -half_pi}, {"atan2", 1.0, -inf, pi}, {"atan2", -1.0, -inf, -pi},
      {"atan2", 1.0, inf, 0.0},    {"atan2", -1.0, inf, -0.0},   {"atan2", inf, 5.0, half_pi},
      {"atan2", -inf, -5.0, -half_pi}, {"atan2", inf, inf, quarter_pi},
      {"atan2", -inf, inf, -quarter_pi}, {"atan2", inf, -inf, three_quarter_pi},
      {"atan2", -inf, -inf, -three_quarter_pi}, {"atan2", nan, 1.0, nan}, {"atan2", 1.0, nan, nan},
      {"atan2", 1e-300, 1e300, 0.0}, {"atan2", 1e300, 1e-300, half_pi},
      {"atan2", 4e-324, 1.0, 4e-324}, {"atan2", -1e-320, -1.0, -pi},
      {"atan2", 1e308, 1e308, quarter_pi}, {"atan2", 4e-324, 4e-324, quarter_pi},

      {"hypot", inf, nan, inf},    {"hypot", nan, -inf, inf},    {"hypot", nan, 1.0, nan},
      {"hypot", -0.0, 0.0, 0.0},   {"hypot", -3.0, 0.0, 3.0},    
      {"hypot", 1.7e308, 1.7e308, inf}, {"hypot", 4e-324, 4e-324, 4e-324},
      {"hypot", 1.0, 1e-300, 1.0},
  };
  for (const Case &c : cases) {
    const double got = Call(c.fn, c.a, c.b);
    // A NaN is tested by kind, because its sign and payload bits are not fixed. A plain comparison
    // would fail even for the right answer, since NaN is unequal to itself.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.fn << "(" << c.a << ", " << c.b << ") = " << got;
    } else {
      // With == the two zeros would pass for each other. That sign carries meaning: atan2(0.0,
      // -1.0) is pi while atan2(-0.0, -1.0) is -pi.
      EXPECT_EQ(BitsOf(got), BitsOf(c.expected))
          << c.fn << "(" << c.a << ", " << c.b << ") = " << std::hexfloat << got << ", expected "
          << c.expected << std::defaultfloat;
    }
  }
  // Atan and the single-precision functions have no name in Call, so they are checked directly
  // here.
  EXPECT_EQ(BitsOf(Atan(-0.0)), BitsOf(-0.0));
  EXPECT_EQ(Atan(inf), half_pi);
  EXPECT_EQ(Atan(-inf), -half_pi);
  // A negative base with a fractional exponent has no real result, so the float version must give
  // NaN as well.
  EXPECT_TRUE(std::isnan(PowF(-8.0f, 0.5f)));
  EXPECT_EQ(Log10F(0.0f), -std::numeric_limits<float>::infinity());
}

#if !defined(_WIN32)
// Distance in units in the last place between two finite doubles.
uint64_t UlpDistance(double a, double b) {
  // Turns the sign-and-magnitude bits of a double into integers that rise with its value, so that
  // neighbouring doubles differ by 1. Without this the bit patterns of negative numbers would
  // count in the wrong direction.
  auto ordered = [](double x) {
    const int64_t i = std::bit_cast<int64_t>(x);
    // Negative zero has the bits of the smallest int64 and maps to 0, the same as positive zero;
    // the smallest negative subnormal maps to -1. The distance between the smallest subnormals of
    // either sign is therefore 2.
    return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
  };
  // The two zeros are at distance 0, so tests built on this do not see a wrong sign on a zero; the
  // bit comparisons of the special values do.
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? uint64_t(-d) : uint64_t(d);
}

// glibc's functions are within 1 ulp (most of them correctly rounded nearly always), so
// ours, which aim at correct rounding, must stay within 1 ulp of them. The fraction of
// bit-identical results is reported, not asserted: where the two differ, the test above
// and the reference script show which one is right.
TEST(PortableMath, AgreesWithGlibcWithinOneUlp) {
  struct Range {
    const char *fn;
    // Bounds for both arguments; one-argument functions use 0 to 0 for b.
    double lo_a, hi_a, lo_b, hi_b;
    bool log_uniform_a;  // draw |a| log-uniformly between lo_a and hi_a
  };
  // The ranges are chosen to keep results finite, which UlpDistance needs. exp stops at 709, short
  // of overflow near 709.78, but goes down to -745, where results are subnormal. In the
  // log-uniform pow range the extremes are 1e4^20 = 1e80 and (1e-6)^20 = 1e-120.
  const Range ranges[] = {
      {"sin", -100.0, 100.0, 0, 0, false},     {"cos", -100.0, 100.0, 0, 0, false},
      {"sin", 1e-10, 1e300, 0, 0, true},        {"cos", 1e-10, 1e300, 0, 0, true},
      {"exp", -700.0, 700.0, 0, 0, false},      {"exp", -745.0, 709.0, 0, 0, false},
      {"log", 1e-300, 1e300, 0, 0, true},       {"log", 0.5, 2.0, 0, 0, false},
      {"log10", 1e-300, 1e300, 0, 0, true},     {"atan2", -1e3, 1e3, -1e3, 1e3, false},
      {"pow", 1e-6, 1e4, -20.0, 20.0, true},    {"pow", 0.0, 1e4, -20.0, 20.0, false},
      {"hypot", -1e3, 1e3, -1e3, 1e3, false},
  };
  const uint64_t seed = 20261226;
  // One generator runs through all the ranges, so adding, removing or reordering a range changes
  // the arguments drawn for those after it.
  std::mt19937_64 random(seed);
  for (const Range &r : ranges) {
    // For log-uniform ranges the bounds are those of the logarithm, so 1e-300 to 1e300 is drawn as
    // about -690.8 to 690.8. A uniform draw up to 1e300 would put about nine values in ten above
    // 1e299 and hardly test small arguments.
    std::uniform_real_distribution<double> a_dist(r.log_uniform_a ? std::log(r.lo_a) : r.lo_a,
                                                  r.log_uniform_a ? std::log(r.hi_a) : r.hi_a);
    std::uniform_real_distribution<double> b_dist(r.lo_b, r.hi_b);
    const std::string_view fn = r.fn;
    const int count = 200000;
    int equal = 0;
    uint64_t worst = 0;
    for (int i = 0; i < count; ++i) {
      double a = a_dist(random);
      // Undoes the logarithm and gives the value a random sign, so sin and cos see large arguments
      // of both signs. This takes an extra draw from the generator, which uniform ranges do not.
      if (r.log_uniform_a) a = (random() & 1 ? 1.0 : -1.0) * std::exp(a);
      // Takes back the random sign where a negative argument would give NaN, for which a distance
      // in ulps means nothing.
      if (fn == "log" || fn == "log10" || fn == "pow") a = std::fabs(a);
      // Drawn for one-argument functions too, where it is 0 and goes unused.
      const double b = b_dist(random);
      const double ours = Call(fn, a, b);
      // A function that appears in the ranges but has no line below would be compared with 0.0 and
      // fail at its first non-zero result, so a new function has to be added both here and in
      // Call.
      double glibc = 0.0;
      if (fn == "sin") glibc = std::sin(a);
      if (fn == "cos") glibc = std::cos(a);
      if (fn == "exp") glibc = std::exp(a);
      if (fn == "log") glibc = std::log(a);
      if (fn == "log10") glibc = std::log10(a);
      if (fn == "atan2") glibc = std::atan2(a, b);
      if (fn == "pow") glibc = std::pow(a, b);
      if (fn == "hypot") glibc = std::hypot(a, b);
      const uint64_t d = UlpDistance(ours, glibc);
      // Adds 1 for a match. The count goes into the printed percentage and does not decide the
      // outcome.
      equal += d == 0;
      if (d > worst) worst = d;
      // Stops the test at the first bad argument, so a broken function does not flood the log with
      // up to 200000 messages. The hexadecimal arguments and the seed are enough to repeat the
      // case.
      ASSERT_LE(d, 1u) << fn << "(" << std::hexfloat << a << ", " << b << "): ours " << ours
                       << ", glibc " << glibc << std::defaultfloat << " (seed " << seed << ")";
    }
    // Reached after all the draws of a range passed, so the worst distance shown is 0 or 1. For
    // log-uniform ranges the bounds printed are magnitudes, although sin and cos were also given
    // negative arguments.
    std::printf("  %-6s a in [%g, %g]: max %llu ulp from glibc, %.4f%% bit-identical\n", r.fn,
                r.lo_a, r.hi_a, (unsigned long long)worst, 100.0 * equal / count);
  }
}

// Arguments within a few ulps of k * pi/2 for k up to 2^22 (both reductions): the tiny
// results must keep their relative accuracy, which a reduction with too few bits of
// pi/2 loses first.
TEST(PortableMath, NearMultiplesOfHalfPiAgreeWithGlibc) {
  const uint64_t seed = 314159;
  std::mt19937_64 random(seed);
  // Starts at 1 because the step to neighbouring doubles below works on bits: around zero,
  // subtracting from the bit pattern would wrap to an unrelated value.
  std::uniform_int_distribution<int> k_dist(1, 1 << 22);
  std::uniform_int_distribution<int> nudge_dist(-8, 8);
  for (int i = 0; i < 100000; ++i) {
    // The constant is the double nearest pi/2, and the product is rounded once more. Both errors
    // are relative and small, so the base lies within about one ulp of the true multiple even for
    // large k.
    const double base = k_dist(random) * 0x1.921fb54442d18p+0;
    // Moves up to 8 representable doubles up or down. A negative nudge is converted to unsigned
    // and wraps modulo 2^64, so adding -3 subtracts 3 from the bits. The base is positive and at
    // least about 1.57, so the sign bit is not touched.
    const double x = std::bit_cast<double>(std::bit_cast<uint64_t>(base) + nudge_dist(random));
    // Near an even multiple of pi/2 the sine is tiny and the cosine close to 1 or -1; near an odd
    // multiple it is the other way round. Checking both covers the hard result whichever k was
    // drawn.
    const double sin_x = Sin(x), cos_x = Cos(x);
    // One ulp is very little for a tiny result. At the double nearest pi/2 the cosine is about
    // 6.1e-17 and its ulp about 1.2e-32, so a reduced argument that is off by just 1e-25 would
    // already miss by millions of ulps, while the other function, close to 1, would not show it.
    ASSERT_LE(UlpDistance(sin_x, std::sin(x)), 1u) << std::hexfloat << x << " seed " << seed;
    ASSERT_LE(UlpDistance(cos_x, std::cos(x)), 1u) << std::hexfloat << x << " seed " << seed;
  }
}
#endif

}  // namespace
