// Fast paths of the elementary functions (see portable_math_fast.h).
//
// Notation: u = 2^-53, the unit roundoff. Every error below is relative, of the value
// before the final rounding against the true value of the function at the given
// argument. Each bound passed to the rounding test covers that error with room plus the
// exact evaluation's error (taken as 2^-90 relative, ten bits of margin over its
// 2^-100) and the test's own roundings, so a passing test proves that the exact
// evaluation rounds to the same double.
//
// The tables (double-double pairs) were computed at 400 significant digits by
// tools/portable_math_reference.py ("fast-tables").
#include "engine/portable_math_fast.h"

#include <bit>
#include <cstdint>

#include "engine/double_double.h"
#include "engine/double_double_constants.h"

namespace bvdsp {
namespace {

using namespace dd;

double Abs(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~0x8000000000000000ULL); }

// a * b = p.hi + p.lo exactly for an a of at most 26 significant bits (Dekker with a's
// split known: a itself and zero).
DD TwoProdShort(double a, double b) {
  const double p = a * b;
  const DD bs = Split(b);
  return {p, (a * bs.hi - p) + a * bs.lo};
}

// Round to the nearest integer, ties to even, for |x| < 2^51.
double RoundToInteger(double x) {
  const double shifter = 0x1.8p52;
  return (x + shifter) - shifter;
}

// The rounding test. v = hi + lo with |lo| <= 2^-14 |hi| approximates f with
// |v - f| <= E, and the caller passes bound >= E + 2^-89 |hi|, bound <= 2^-40 |hi|.
// v is first normalised exactly (FastTwoSum), |lo| <= u |hi|. The two sums below round
// lo +- bound with an error below u (|lo| + bound) <= 2^-92 |hi|, so they bracket
// every value within E + 2^-89.9 |hi| of v, among them the exact evaluation's value
// before its rounding (within 2^-90 |f| of f); rounding is monotone, so when both
// brackets round to the same double, so does everything between them, and the exact
// evaluation returns that double too.
bool RoundsAlike(double hi, double lo, double bound, double *result) {
  const DD v = FastTwoSum(hi, lo);
  const double up = v.hi + (v.lo + bound);
  const double down = v.hi + (v.lo - bound);
  if (up != down) return false;
  *result = up;
  return true;
}

// ---- Exponential: x = (128 n + j) ln2/128 + r, exp x = 2^n 2^(j/128) exp r.

constexpr DD kExp2Table[128] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
    {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57},
};

constexpr double k128OverLn2 = 0x1.71547652b82fep+7;
// ln2/128 in two pieces; the first has 35 bits, so k * piece is exact for |k| < 2^18.
constexpr double kLn2Over128Hi = 0x1.62e42fef80000p-8;
constexpr double kLn2Over128Lo = 0x1.1cf79abc9e3b4p-43;

// ---- Logarithm: x = 2^e m, m = F (1 + t) with F = 1 + (2i+1)/256 for the top seven
// bits i of m, log x = e ln2 + log F + log(1 + t).

constexpr DD kLogTable[128] = {
    {0x1.ff00aa2b10bc0p-9, 0x1.2821ad5a6d353p-63},
    {0x1.7dc475f810a77p-7, -0x1.16d7687d3df21p-62},
    {0x1.3cea44346a575p-6, -0x1.0cb5a902b3a1cp-62},
    {0x1.b9fc027af9198p-6, -0x1.0ae69229dc868p-64},
    {0x1.1b0d98923d980p-5, -0x1.e9ae889bac481p-60},
    {0x1.58a5bafc8e4d5p-5, -0x1.ce55c2b4e2b72p-59},
    {0x1.95c830ec8e3ebp-5, 0x1.f5a0e80520bf2p-59},
    {0x1.d276b8adb0b52p-5, 0x1.1e3c53257fd47p-61},
    {0x1.075983598e471p-4, 0x1.80da5333c45b8p-59},
    {0x1.253f62f0a1417p-4, -0x1.c125963fc4cfdp-62},
    {0x1.42edcbea646f0p-4, 0x1.ddd4f935996c9p-59},
    {0x1.60658a93750c4p-4, -0x1.388458ec21b6ap-58},
    {0x1.7da766d7b12cdp-4, -0x1.eeedfcdd94131p-58},
    {0x1.9ab42462033adp-4, -0x1.2099e1c184e8ep-59},
    {0x1.b78c82bb0eda1p-4, 0x1.0878cf0327e21p-61},
    {0x1.d4313d66cb35dp-4, 0x1.790dd951d90fap-58},
    {0x1.f0a30c01162a6p-4, 0x1.85f325c5bbacdp-58},
    {0x1.0671512ca596ep-3, 0x1.50c647eb86499p-58},
    {0x1.14785846742acp-3, 0x1.a28813e3a7f07p-57},
    {0x1.2266f190a5acbp-3, 0x1.f547bf1809e88p-57},
    {0x1.303d718e47fd3p-3, -0x1.6b9c7d96091fap-63},
    {0x1.3dfc2b0ecc62ap-3, -0x1.ab3a8e7d81017p-58},
    {0x1.4ba36f39a55e5p-3, 0x1.68981bcc36756p-57},
    {0x1.59338d9982086p-3, -0x1.65d22aa8ad7cfp-58},
    {0x1.66acd4272ad51p-3, -0x1.0900e4e1ea8b2p-58},
    {0x1.740f8f54037a5p-3, -0x1.b264062a84cdbp-58},
    {0x1.815c0a14357ebp-3, -0x1.4be48073a0564p-58},
    {0x1.8e928de886d41p-3, -0x1.569d851a56770p-57},
    {0x1.9bb362e7dfb83p-3, 0x1.575e31f003e0cp-57},
    {0x1.a8becfc882f19p-3, -0x1.e8c37918c39ebp-58},
    {0x1.b5b519e8fb5a4p-3, 0x1.ba27fdc19e1a0p-57},
    {0x1.c2968558c18c1p-3, -0x1.73dee38a3fb6bp-57},
    {0x1.cf6354e09c5dcp-3, 0x1.239a07d55b695p-57},
    {0x1.dc1bca0abec7dp-3, 0x1.834c51998b6fcp-57},
    {0x1.e8c0252aa5a60p-3, -0x1.6e03a39bfc89bp-59},
    {0x1.f550a564b7b37p-3, 0x1.c5f6dfd018c37p-61},
    {0x1.00e6c45ad501dp-2, -0x1.cb9568ff6feadp-57},
    {0x1.071b85fcd590dp-2, 0x1.d1707f97bde80p-58},
    {0x1.0d46b579ab74bp-2, 0x1.03ec81c3cbd92p-57},
    {0x1.136870293a8b0p-2, 0x1.7b66298edd24ap-56},
    {0x1.1980d2dd4236fp-2, 0x1.9d3d1b0e4d147p-56},
    {0x1.1f8ff9e48a2f3p-2, -0x1.c9fdf9a0c4b07p-56},
    {0x1.2596010df763ap-2, -0x1.0f76c57075e9ep-58},
    {0x1.2b9303ab89d25p-2, -0x1.896b5fd852ad4p-56},
    {0x1.31871c9544185p-2, -0x1.51acc4c09b379p-60},
    {0x1.3772662bfd85bp-2, -0x1.b5629d8117de7p-59},
    {0x1.3d54fa5c1f710p-2, -0x1.e3265c6a1c98dp-56},
    {0x1.432ef2a04e814p-2, -0x1.29931715ac903p-56},
    {0x1.49006804009d1p-2, -0x1.9ffc341f177dcp-57},
    {0x1.4ec973260026ap-2, -0x1.42a87d977dc5ep-56},
    {0x1.548a2c3add263p-2, -0x1.819cf7e308ddbp-57},
    {0x1.5a42ab0f4cfe2p-2, -0x1.8ebcb7dee9a3dp-56},
    {0x1.5ff3070a793d4p-2, -0x1.bc60efafc6f6ep-57},
    {0x1.659b57303e1f3p-2, -0x1.f893d41c411f1p-56},
    {0x1.6b3bb2235943ep-2, -0x1.da856ccd987b3p-56},
    {0x1.70d42e2789236p-2, -0x1.52cc811d78d59p-57},
    {0x1.7664e1239dbcfp-2, -0x1.f6d5d64f5daf8p-57},
    {0x1.7bede0a37afc0p-2, -0x1.8783cb9801a5cp-56},
    {0x1.816f41da0d496p-2, -0x1.2923ca04b701cp-56},
    {0x1.86e919a330ba0p-2, 0x1.3f9b16feb7dd8p-59},
    {0x1.8c5b7c858b48bp-2, -0x1.e0ab4fdfa0595p-56},
    {0x1.91c67eb45a83ep-2, -0x1.e0e0ae234ae11p-56},
    {0x1.972a341135158p-2, 0x1.a5c09d24b70d9p-56},
    {0x1.9c86b02dc0863p-2, -0x1.917eeb69dd421p-56},
    {0x1.a1dc064d5b995p-2, 0x1.90128698ba0b8p-56},
    {0x1.a72a4966bd9eap-2, 0x1.6a76b1a7d87c3p-58},
    {0x1.ac718c258b0e4p-2, 0x1.8163d6f46f714p-59},
    {0x1.b1b1e0ebdfc5bp-2, 0x1.a4479608a2c55p-56},
    {0x1.b6eb59d3cf35ep-2, -0x1.8adbccd326a3cp-56},
    {0x1.bc1e08b0dad0ap-2, 0x1.09e8707055996p-56},
    {0x1.c149ff115f027p-2, -0x1.4cbcb90c06305p-56},
    {0x1.c66f4e3ff6ff8p-2, -0x1.82947258b688bp-58},
    {0x1.cb8e0744d7acap-2, -0x1.48879a214a2afp-61},
    {0x1.d0a63ae721e64p-2, 0x1.2acce112c40f2p-57},
    {0x1.d5b7f9ae2c684p-2, -0x1.a7be7f84ac06ap-57},
    {0x1.dac353e2c5954p-2, 0x1.18734b81a1bf8p-57},
    {0x1.dfc859906d5b5p-2, 0x1.01e1399f96398p-56},
    {0x1.e4c71a8687704p-2, 0x1.667923e1f5a8ep-57},
    {0x1.e9bfa659861f5p-2, 0x1.91bafc7dbe130p-56},
    {0x1.eeb20c640ddf4p-2, 0x1.ac371d7c8f7f5p-57},
    {0x1.f39e5bc811e5cp-2, -0x1.97fc777bb19e5p-57},
    {0x1.f884a36fe9ec2p-2, 0x1.6315c9e010800p-57},
    {0x1.fd64f20f61572p-2, -0x1.adb0ac2cead1bp-57},
    {0x1.011fab125ff8ap-1, 0x1.810dd40845ddep-57},
    {0x1.0389eefce633bp-1, 0x1.e155c53483748p-56},
    {0x1.05f14bd26459cp-1, 0x1.535b8ee4f9efep-58},
    {0x1.0855c884b450ep-1, 0x1.705826e49f318p-55},
    {0x1.0ab76bece14d2p-1, -0x1.fd6c935453f66p-56},
    {0x1.0d163ccb9d6b8p-1, -0x1.f7b9a9a8bc30fp-57},
    {0x1.0f7241c9b497dp-1, 0x1.3a8443b9db19dp-55},
    {0x1.11cb81787ccf8p-1, 0x1.02387ab1fcc90p-55},
    {0x1.1422025243d45p-1, -0x1.ad0e24adb489ep-58},
    {0x1.1675cababa60ep-1, 0x1.ce63eab883717p-60},
    {0x1.18c6e0ff5cf06p-1, 0x1.765142c2c671fp-58},
    {0x1.1b154b57da29fp-1, -0x1.011eb47db6a99p-57},
    {0x1.1d610fe677003p-1, 0x1.09d58d91e58f2p-58},
    {0x1.1faa34b87094cp-1, 0x1.817b8f7a193b0p-58},
    {0x1.21f0bfc65beecp-1, -0x1.e24f0c9187c92p-57},
    {0x1.2434b6f483934p-1, -0x1.debb8cf0f6d11p-57},
    {0x1.26762013430e0p-1, -0x1.96a95781c6727p-56},
    {0x1.28b500df60783p-1, -0x1.43f60605aaab3p-55},
    {0x1.2af15f02640adp-1, 0x1.cb064524aceb0p-57},
    {0x1.2d2b4012edc9ep-1, -0x1.51162c99b1cabp-55},
    {0x1.2f62a99509546p-1, 0x1.6c686739ffd99p-56},
    {0x1.3197a0fa7fe6ap-1, 0x1.d6348fb97128fp-57},
    {0x1.33ca2ba328995p-1, -0x1.bf28b3205ede1p-56},
    {0x1.35fa4edd36ea0p-1, 0x1.27d4680964362p-60},
    {0x1.38280fe58797fp-1, -0x1.015bd362a6e5dp-55},
    {0x1.3a5373e7ebdfap-1, -0x1.cd8f775b8f76ep-55},
    {0x1.3c7c7fff73206p-1, -0x1.be80db7025bedp-56},
    {0x1.3ea33936b2f5cp-1, -0x1.f099168a1360bp-55},
    {0x1.40c7a4880dce9p-1, 0x1.14f22de7fc9e1p-56},
    {0x1.42e9c6ddf80bfp-1, 0x1.657dc7a65061dp-56},
    {0x1.4509a5133bb0ap-1, 0x1.40fe2852d7b5ap-55},
    {0x1.472743f33aaadp-1, 0x1.8d6cf012a2948p-56},
    {0x1.4942a83a2fc07p-1, 0x1.ed0c544652b5ap-55},
    {0x1.4b5bd6956e274p-1, -0x1.c87a06beea773p-55},
    {0x1.4d72d3a39fd00p-1, 0x1.1cd4d414e008dp-55},
    {0x1.4f87a3f5026e9p-1, -0x1.e8ca8b1bcea9dp-55},
    {0x1.519a4c0ba3446p-1, 0x1.9b32128e4a77fp-55},
    {0x1.53aad05b99b7dp-1, -0x1.55c8b052e2539p-55},
    {0x1.55b9354b40bcdp-1, 0x1.e4197a357cb37p-56},
    {0x1.57c57f336f191p-1, -0x1.e953a3bc88192p-55},
    {0x1.59cfb25fae87ep-1, -0x1.172904559c6b6p-58},
    {0x1.5bd7d30e71c73p-1, 0x1.bf8da6db2b45cp-57},
    {0x1.5ddde57149923p-1, 0x1.dcfa37d75ef28p-55},
    {0x1.5fe1edad18919p-1, -0x1.ca8b610e18dbfp-55},
    {0x1.61e3efda46467p-1, -0x1.a1b727edefae3p-55},
};

// ln2 in two pieces; the first has 42 bits, so e * piece is exact for |e| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

// ---- Sine and cosine: r = j/64 + d, |d| <= 1/128.

constexpr DD kSinTable[52] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63},
    {0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60},
    {0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59},
    {0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59},
    {0x1.3facb12d1755bp-4, -0x1.921915299468bp-58},
    {0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60},
    {0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58},
    {0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59},
    {0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57},
    {0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57},
    {0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57},
    {0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59},
    {0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58},
    {0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57},
    {0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57},
    {0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57},
    {0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56},
    {0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56},
    {0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57},
    {0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63},
    {0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56},
    {0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57},
    {0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56},
    {0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57},
    {0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56},
    {0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56},
    {0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58},
    {0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56},
    {0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57},
    {0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57},
    {0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56},
    {0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58},
    {0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58},
    {0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55},
    {0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55},
    {0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55},
    {0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57},
    {0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56},
    {0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56},
    {0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55},
    {0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55},
    {0x1.386597456282bp-1, -0x1.10fada93b07a8p-56},
    {0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58},
    {0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55},
    {0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61},
    {0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55},
    {0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58},
    {0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55},
    {0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55},
    {0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55},
    {0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56},
};

constexpr DD kCosTable[52] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55},
    {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55},
    {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56},
    {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55},
    {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57},
    {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55},
    {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57},
    {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55},
    {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58},
    {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55},
    {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55},
    {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55},
    {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57},
    {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57},
    {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56},
    {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55},
    {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59},
    {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55},
    {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55},
    {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55},
    {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55},
    {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58},
    {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55},
    {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58},
    {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55},
    {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55},
    {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56},
    {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55},
    {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57},
    {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56},
    {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57},
    {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55},
    {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56},
    {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58},
    {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58},
    {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56},
    {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55},
    {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57},
    {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55},
    {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55},
    {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55},
    {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55},
    {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56},
    {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55},
    {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56},
    {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57},
    {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57},
    {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57},
    {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55},
    {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56},
    {0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58},
};

// sin(a + d) or cos(a + d) for a = j/64 from the tables and d = dh + dl, |d| <= 2^-7,
// as hi + lo before rounding, and the relative bound of the evaluation.
//   sin(a + d) = S + C dh + [C dl + S (cos d - 1) + C (sin d - d) - S dl dh]
//   cos(a + d) = C - S dh + [-S dl + C (cos d - 1) - S (sin d - d) - C dl dh]
// S dh and C dh are exact (TwoProd); the brackets are below 2^-14 of the result. The
// series of cos d - 1 (to d^8) and sin d - d (to d^7) are truncated below 2^-74 of the
// result (which is at least 2^-7, or about d when j = 0); each is
// evaluated with a relative error below 4u; with S <= 2 sin(a + d) (a >= 1/64, or S = 0)
// and C <= 1.5 cos(a + d), and the five sums of the bracket each rounding below u of a
// partial sum under 1.2 z |result| (z = dh^2), the bracket's errors stay below
// 2^-49.6 z; the dropped d^2 dl terms, the tables' 2^-106 and the last sums add below
// 2^-100. So the bound 2^-48 z + 2^-68 holds with room.
template <bool cosine>
bool SinCosReduced(double hi, double lo, double *result) {
  const bool negative = hi < 0.0;
  if (negative) {
    hi = -hi;
    lo = -lo;
  }
  const int j = int(RoundToInteger(hi * 64.0));  // hi * 64 is exact; j <= 51
  if (j > 51) return false;
  const double dh = hi - j * 0.015625;  // exact (Sterbenz for j >= 1)
  const double dl = lo;
  const double z = dh * dh;
  // cos d - 1 and sin d - d: 1/24, -1/720, 1/40320 and -1/6, 1/120, -1/5040.
  const double cosm1 =
      z * (-0.5 + z * (0x1.5555555555555p-5 + z * (-0x1.6c16c16c16c17p-10 + z * 0x1.a01a01a01a01ap-16)));
  const double sinmd =
      dh * z * (-0x1.5555555555555p-3 + z * (0x1.1111111111111p-7 + z * -0x1.a01a01a01a01ap-13));
  const DD s = kSinTable[j], c = kCosTable[j];
  double rh, rl;
  if constexpr (!cosine) {
    const DD p = TwoProd(c.hi, dh);
    const DD t = TwoSum(s.hi, p.hi);
    rh = t.hi;
    rl = t.lo +
         (p.lo + (s.lo + (c.lo * dh + (c.hi * dl + (s.hi * cosm1 + (c.hi * sinmd - s.hi * dl * dh))))));
  } else {
    const DD p = TwoProd(s.hi, dh);
    const DD t = TwoSum(c.hi, -p.hi);
    rh = t.hi;
    rl = t.lo +
         (-p.lo + (c.lo + (-(s.lo * dh) + (-(s.hi * dl) + (c.hi * cosm1 - (s.hi * sinmd + c.hi * dl * dh))))));
  }
  if (rh == 0.0) return false;
  const double bound = (0x1p-48 * z + 0x1p-68) * Abs(rh);
  if (!RoundsAlike(rh, rl, bound, result)) return false;
  if (negative && !cosine) *result = -*result;
  return true;
}

}  // namespace

bool FastSinReduced(double hi, double lo, double *result) { return SinCosReduced<false>(hi, lo, result); }
bool FastCosReduced(double hi, double lo, double *result) { return SinCosReduced<true>(hi, lo, result); }

// Reduction: k = round(x 128/ln2), |k| <= 131073 < 2^18. x - k hi is exact (k hi has
// 53 bits; Sterbenz for k != 0); k lo rounds below 2^-79, the two pieces miss ln2/128 by
// below 2^-97 per unit of k, so r = rh + rl is within 2^-78 of x - k ln2/128 and
// |r| <= 0.0027076 < 2^-8.52.
// exp r = 1 + r + q(r), q(r) = r^2 (1/2 + r/6 + ... + r^4/720) truncated below 2^-71.9,
// evaluated at rh (2^-70 for the missing rl) with an error below 3.1u q <= 2^-69.4.
// T exp r = Th + Th rh + [Tl (1 + rh) + Th (rl + q)], Th rh exact (TwoProd) and summed
// exactly with Th (TwoSum); the bracket (below 2^-17) rounds below 2^-68.4.
// All together below 2^-67 of the result (which is at least 0.997): the bound 2^-65
// holds with room. 2^n scales exactly, the results being normal.
//
// Tiny x (|x| <= 2^-30, as the designs pass near 0): exp x = (1 + x) + x^2/2 with 1 + x
// an exact pair (TwoSum); the dropped x^3/6 is below 2^-92.5, x^2/2 rounds below
// 2^-114: the bound 2^-70 holds with room.
bool FastExp(double x, double *result) {
  if (Abs(x) <= 0x1p-30) {
    const DD s = TwoSum(1.0, x);
    return RoundsAlike(s.hi, s.lo + 0.5 * (x * x), 0x1p-70, result);
  }
  if (!(x >= -707.0 && x <= 709.78)) return false;
  const double kd = RoundToInteger(x * k128OverLn2);
  const int k = int(kd);
  const double a = x - kd * kLn2Over128Hi;
  const DD r = TwoSum(a, -(kd * kLn2Over128Lo));
  const double rh = r.hi, rl = r.lo;
  // 1/6, 1/24, 1/120, 1/720
  const double q =
      rh * rh *
      (0.5 + rh * (0x1.5555555555555p-3 +
                   rh * (0x1.5555555555555p-5 + rh * (0x1.1111111111111p-7 + rh * 0x1.6c16c16c16c17p-10))));
  const DD t = kExp2Table[k & 127];
  const DD p = TwoProd(t.hi, rh);
  const DD s = TwoSum(t.hi, p.hi);
  const double lo = s.lo + (p.lo + (t.lo + (t.lo * rh + t.hi * (rl + q))));
  double y;
  if (!RoundsAlike(s.hi, lo, 0x1p-65 * s.hi, &y)) return false;
  int n = k >> 7;  // floor(k / 128): -1021 <= n <= 1024
  if (n > 1023) {
    y *= 2.0;
    --n;
  }
  *result = y * std::bit_cast<double>(uint64_t(n + 1023) << 52);
  return true;
}

// Near 1 (|x - 1| < 2^-6): f = x - 1 exactly (Sterbenz), log x = f - f^2/2 + f^3 P(f)
// with P to f^8 (the terms to f^11, truncated below 2^-69.6 |f|). f^2 is exact (TwoProd)
// and f - f^2/2 summed exactly; f^3 P(f) <= |f|^3/2.9 is evaluated within 3.5u and summed
// within 1u more: below 2^-51 f^2 |f|. The bound (2^-68 + 2^-49 f^2) |result| holds
// (the result is at least 0.99 |f|).
// Elsewhere: t = f/F with f = m - F exact (both multiples of 2^-52, |f| <= 2^-8), as
// th + tl to about 2^-104 (one correction step of the division, TwoProd);
// log(1 + t) = t - t^2/2 + t^3 R(t) with R to t^8 (truncated below 2^-75). t^2 is exact
// (TwoProd); t^3 R(t) (below 2^-25.6) is evaluated below 2^-76.6, the dropped tl th^2
// is below 2^-77 and the six sums of the small terms round below 2^-75.5 in all: below
// 2^-73.5 absolute, against |log x| >= 2^-6.1 here (m >= 1 + 2^-6 when e = 0,
// m <= 2 - 2^-5 when e = -1, and |log x| > 0.34 otherwise): below 2^-67.4 relative, and
// e ln2 adds below 2^-87: the bound 2^-66.
bool FastLog(double x, double *result) {
  if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp1023)) return false;
  if (x > 1.0 - 0x1p-6 && x < 1.0 + 0x1p-6) {
    const double f = x - 1.0;
    if (f == 0.0) {
      *result = 0.0;
      return true;
    }
    const DD h = TwoProd(f, f);
    // (-1)^k / (k + 3), k = 0..8
    const double f3p =
        h.hi * f *
        (0x1.5555555555555p-2 +
         f * (-0.25 + f * (0x1.999999999999ap-3 +
                           f * (-0x1.5555555555555p-3 +
                                f * (0x1.2492492492492p-3 +
                                     f * (-0.125 + f * (0x1.c71c71c71c71cp-4 +
                                                        f * (-0x1.999999999999ap-4 + f * 0x1.745d1745d1746p-4))))))));
    const DD s = FastTwoSum(f, -0.5 * h.hi);
    const double lo = s.lo + (-0.5 * h.lo + f3p);
    return RoundsAlike(s.hi, lo, (0x1p-68 + 0x1p-49 * (f * f)) * Abs(s.hi), result);
  }
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int e = int(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
  const int i = int((bits >> 45) & 127);
  const double F = 1.0 + (2 * i + 1) * 0x1p-8;
  const double f = m - F;
  const double th = f / F;
  const DD pf = TwoProd(th, F);
  const double tl = ((f - pf.hi) - pf.lo) / F;
  const DD t2 = TwoProd(th, th);
  // (-1)^k / (k + 3), k = 0..5
  const double t3r =
      t2.hi * th *
      (0x1.5555555555555p-2 +
       th * (-0.25 + th * (0x1.999999999999ap-3 +
                           th * (-0x1.5555555555555p-3 + th * (0x1.2492492492492p-3 + th * -0.125)))));
  const DD v = FastTwoSum(th, -0.5 * t2.hi);  // |th| >= th^2 / 2
  const DD a = TwoSum(e * kLn2Hi, kLogTable[i].hi);
  const DD b = TwoSum(a.hi, v.hi);
  const double lo =
      b.lo + (a.lo + (v.lo + (e * kLn2Lo + (kLogTable[i].lo + ((tl - th * tl) - 0.5 * t2.lo + t3r)))));
  return RoundsAlike(b.hi, lo, 0x1p-66 * Abs(b.hi), result);
}

// a = min(|x|, |y|), b = max, q = a/b; c = j/16 nearest q (from the rounded quotient),
// u = (q - c)/(1 + q c) = (a - c b)/(b + c a), |u| <= 1/32 (1 + 2^-50), as uh + ul to
// about 2^-100: c has at most 4 bits, so c b and c a are exact pairs (TwoProdShort);
// a - c b is exact in its high part (Sterbenz: a / fl(c b) lies in [1/2, 2], c b being
// exact when j = 1 and q >= 3c/4 when j >= 2), b + c a is an exact pair, and one
// correction step of the division follows. For j = 0, u = q with one correction step.
// Every error here is below 2^-100 of atan q >= atan(1/32) when j >= 1, and relative to
// u when j = 0.
// atan q = atan c + uh + ul (1 - uh^2) + uh^3 P(uh^2), P to u^10 (the terms to u^13,
// truncated below 2^-73 of the result). The tail, below u^3/3, is evaluated within 4.5u
// and summed within 2u more, and |tail| <= (uh^2/3) atan q in every case: below
// 2^-51.2 uh^2 of the result; the
// dropped ul uh^4 and the tables' 2^-106 stay below 2^-100. The reflections pi/2 - A and
// pi - A are summed exactly in pairs and do not shrink the result (they give at least
// pi/4), so the bound (2^-50 uh^2 + 2^-68) |result| holds.
bool FastAtan2(double y, double x, double *result) {
  const double ay = Abs(y), ax = Abs(x);
  if (!(ax >= 0x1p-400 && ax <= 0x1p400 && ay >= 0x1p-400 && ay <= 0x1p400)) return false;
  const bool swap = ay > ax;
  const double a = swap ? ax : ay, b = swap ? ay : ax;
  const int j = int(RoundToInteger(a / b * 16.0));
  double uh, ul;
  if (j == 0) {
    uh = a / b;
    const DD p = TwoProd(uh, b);
    ul = ((a - p.hi) - p.lo) / b;
  } else {
    const double c = j * 0.0625;
    const DD cb = TwoProdShort(c, b);
    const double nh = a - cb.hi;  // exact
    const DD ca = TwoProdShort(c, a);
    const DD d = FastTwoSum(b, ca.hi);  // b >= c a
    const double dl = d.lo + ca.lo;
    uh = nh / d.hi;
    const DD pu = TwoProd(uh, d.hi);
    ul = ((((nh - pu.hi) - pu.lo) - cb.lo) - uh * dl) / d.hi;
  }
  const double z = uh * uh;
  // (-1)^(k+1) / (2k + 3), k = 0..5
  const double tail =
      uh * z *
      (-0x1.5555555555555p-2 +
       z * (0x1.999999999999ap-3 +
            z * (-0x1.2492492492492p-3 +
                 z * (0x1.c71c71c71c71cp-4 + z * (-0x1.745d1745d1746p-4 + z * 0x1.3b13b13b13b14p-4)))));
  const DD table = kAtanTable[j];
  DD angle = FastTwoSum(table.hi, uh);  // table.hi >= |uh| or table.hi = 0
  double lo = angle.lo + (table.lo + (ul - ul * z + tail));
  if (swap) {
    const DD s = TwoSum(kPiOver2.hi, -angle.hi);
    lo = s.lo + (kPiOver2.lo - lo);
    angle = {s.hi, 0.0};
  }
  if (x < 0.0) {
    const DD s = TwoSum(kPi.hi, -angle.hi);
    lo = s.lo + (kPi.lo - lo);
    angle = {s.hi, 0.0};
  }
  if (!RoundsAlike(angle.hi, lo, (0x1p-50 * z + 0x1p-68) * angle.hi, result)) return false;
  if (y < 0.0) *result = -*result;
  return true;
}

}  // namespace bvdsp
