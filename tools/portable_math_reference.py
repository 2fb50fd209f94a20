#!/usr/bin/env python3
"""High-precision reference for engine/portable_math.cpp and its test.

Everything here is computed from first principles with Python integers and the
`decimal` module at 400 significant digits (pi by Machin's formula, exp/log/sin/cos/
atan by their power series after exact argument reduction); no floating-point
library function sets any digit (a double logarithm only seeds a Newton iteration).  Doubles are converted to Decimal exactly,
and results are rounded to the nearest double by float(Decimal), which CPython
rounds correctly.

  python3 tools/portable_math_reference.py constants   # tables for portable_math.cpp
  python3 tools/portable_math_reference.py expected    # bit table for the test
  python3 tools/portable_math_reference.py fast-tables # tables of portable_math_fast.cpp
  python3 tools/portable_math_reference.py hard-cases  # near-midpoint rows for its test
"""
import sys
from decimal import Decimal, getcontext

getcontext().prec = 400
D = Decimal


def machin_pi(bits):
    """pi * 2**bits, floored, by Machin's formula in integer arithmetic."""
    guard = bits + 64
    one = 1 << guard

    def arctan_inv(n):
        total, term, k, sign = 0, one // n, 1, 1
        while term:
            total += sign * (term // k)
            term //= n * n
            k += 2
            sign = -sign
        return total

    pi = 16 * arctan_inv(5) - 4 * arctan_inv(239)
    return pi >> 64


PI = D(machin_pi(1300)) / D(2) ** 1300


def exp(x):
    x = D(x)
    # exp(x) = exp(x / 2**s) ** (2**s)
    s = 0
    while abs(x) > D("0.001"):
        x /= 2
        s += 1
    total, term, n = D(1), D(1), 1
    while True:
        term = term * x / n
        if abs(term) < D(10) ** -390:
            break
        total += term
        n += 1
    for _ in range(s):
        total *= total
    return total


def log(x):
    x = D(x)
    assert x > 0
    # Newton on exp: y <- y + 2 (x - e^y) / (x + e^y)
    import math  # a 53-bit starting guess only; the iteration sets every digit
    y = D(math.log(float(x)))
    for _ in range(12):
        e = exp(y)
        y = y + 2 * (x - e) / (x + e)
    return y


def sin_cos_reduced(r):
    """sin and cos by series; |r| small."""
    s, c = D(0), D(0)
    term, n = D(1), 0  # r**n / n!
    while True:
        if n % 4 == 0:
            c += term
        elif n % 4 == 1:
            s += term
        elif n % 4 == 2:
            c -= term
        else:
            s -= term
        n += 1
        term = term * r / n
        if abs(term) < D(10) ** -390:
            break
    return s, c


def sin_cos(x):
    x = D(x)
    half_pi = PI / 2
    k = int((x / half_pi).to_integral_value())
    r = x - k * half_pi
    s, c = sin_cos_reduced(r)
    q = k % 4
    return [(s, c), (c, -s), (-s, -c), (-c, s)][q]


def atan(x):
    x = D(x)
    if x < 0:
        return -atan(-x)
    if x > 1:
        return PI / 2 - atan(1 / x)
    # halve the angle until small: atan(x) = 2 atan(x / (1 + sqrt(1 + x^2)))
    s = 0
    while x > D("0.001"):
        x = x / (1 + (1 + x * x).sqrt())
        s += 1
    total, power, n, z = D(0), x, 0, x * x
    while abs(power) > D(10) ** -395:
        total += power / (2 * n + 1) * (-1 if n % 2 else 1)
        power *= z
        n += 1
    return total * (2 ** s)


def atan2(y, x):
    y, x = D(y), D(x)
    if x > 0:
        return atan(y / x)
    if y >= 0:
        return atan(y / x) + PI if x < 0 else PI / 2
    return atan(y / x) - PI if x < 0 else -PI / 2


def nearest(v):
    return float(v)


def dd(v):
    hi = float(v)
    lo = float(v - D(hi))
    return hi, lo


def hexf(v):
    return float(v).hex()


def constants():
    out = []
    # 2/pi as 64-bit words, most significant first (bit 1 = weight 1/2).
    nbits = 1280
    two_over_pi = (D(2) / PI) * (D(2) ** nbits)
    two_over_pi = int(two_over_pi.to_integral_value(rounding="ROUND_FLOOR"))
    words = [(two_over_pi >> (nbits - 64 * (i + 1))) & ((1 << 64) - 1) for i in range(nbits // 64)]
    out.append("// 2/pi, bits 1..%d after the binary point" % nbits)
    for i in range(0, len(words), 3):
        out.append("    " + ", ".join("0x%016XULL" % w for w in words[i:i + 3]) + ",")

    # pi/2 in five 33-bit pieces (pi/2 in [1,2): top piece has weight 2^0).
    m = int((PI / 2 * D(2) ** 164).to_integral_value(rounding="ROUND_FLOOR"))
    out.append("// pi/2 in 33-bit pieces")
    for i in range(5):
        c = (m >> (132 - 33 * i)) & ((1 << 33) - 1)
        val = D(c) * D(2) ** (132 - 33 * i - 164)
        out.append("    " + hexf(val) + ",")
    # ln 2 in three 42-bit pieces.
    ln2 = log(2)
    m = int((ln2 * D(2) ** 126).to_integral_value(rounding="ROUND_FLOOR"))
    out.append("// ln2 in 42-bit pieces")
    for i in range(3):
        c = (m >> (84 - 42 * i)) & ((1 << 42) - 1)
        val = D(c) * D(2) ** (84 - 42 * i - 126)
        out.append("    " + hexf(val) + ",")

    def dd_line(name, v):
        hi, lo = dd(v)
        out.append("  %s {%s, %s}" % (name, hi.hex(), lo.hex()))

    dd_line("pi/2", PI / 2)
    dd_line("pi", PI)
    dd_line("pi/4", PI / 4)
    dd_line("ln2", ln2)
    dd_line("1/ln2", 1 / ln2)
    dd_line("1/ln10", 1 / log(10))
    dd_line("2/pi", 2 / PI)

    fact = [D(1)]
    for n in range(1, 40):
        fact.append(fact[-1] * n)

    def table(title, values):
        out.append("// " + title)
        for v in values:
            hi, lo = dd(v)
            out.append("    {%s, %s}," % (hi.hex(), lo.hex()))

    table("sin: (-1)^n/(2n+1)!", [D((-1) ** n) / fact[2 * n + 1] for n in range(16)])
    table("cos: (-1)^n/(2n)!", [D((-1) ** n) / fact[2 * n] for n in range(16)])
    table("exp: 1/n!", [1 / fact[n] for n in range(24)])
    table("1/(2n+1)", [D(1) / (2 * n + 1) for n in range(22)])
    table("atan(j/16)", [atan(D(j) / 16) for j in range(17)])
    print("\n".join(out))


def bits(v):
    import struct
    return "0x%016X" % struct.unpack("<Q", struct.pack("<d", v))[0]


def expected():
    rows = []

    def row(fn, args, v):
        a = ", ".join(repr(x) for x in args)
        rows.append('    {"%s", %s, %s},  // %r' % (fn, ", ".join(float(x).hex() for x in args) +
                                                   (", 0x0p+0" if len(args) == 1 else ""),
                                                   bits(nearest(v)), nearest(v)))

    for k in range(65):
        x = float(D(k) * PI / 32)  # the double nearest k*pi/32
        s, c = sin_cos(x)
        row("cos", [x], c)
        row("sin", [x], s)
    # the double nearest 29 pi/2 is the closest of all doubles below 2^20 to a multiple of pi/2
    for x in [float(3 * PI / 2), float(2 * PI), float(29 * PI / 2), float(100 * PI), 1e6, 1e22, 1.0e300, 2.0 ** 1023 * 1.5,
              6381956970095103.0 * 2.0 ** 797]:
        s, c = sin_cos(x)
        row("cos", [x], c)
        row("sin", [x], s)
    for n in [1, 3, 6, 12, 24, 48]:
        for y in [1.0 / n, 0.5 / n]:
            row("pow", [2.0, y], exp(D(y) * log(2)))
    for x, y in [(10.0, 0.15), (10.0, 0.05), (10.0, -0.3), (10.0, 1.7), (2.0, 1.0 / 3.0 * 2),
                 (0.5, 7.25), (1e4, -20.0), (1.0001, 20000.0), (3.0, 0.5)]:
        row("pow", [x, y], exp(D(y) * log(x)))
    for x in [1.0, -1.0, 0.5, 1e-3, 100.0, -700.0, 700.0, 709.0, -740.0,
              float.fromhex("0x1.62e42fefa39efp+9"), float.fromhex("-0x1.74385446d71c3p+9")]:
        row("exp", [x], exp(x))
    for x in [2.0, 10.0, 0.1, 1.0 + 2.0 ** -30, 1e-300, 1e300, 0.7071067811865476, 5e-324]:
        row("log", [x], log(x))
    for x in [2.0, 3.0, 0.5, 20.0, 1e-5, 44100.0, 48000.0 / 2]:
        row("log10", [x], log(x) / log(10))
    for y, x in [(1.0, 1.0), (1.0, -1.0), (-1.0, -1.0), (0.5, 1.0), (1.0, 3.0), (-2.0, 0.1),
                 (3.0, -1e3), (1e-3, 1e3)]:
        row("atan2", [y, x], atan2(y, x))
    for x, y in [(3.0, 4.0), (1.0, 1.0), (1e300, 1e300), (1e-310, 3e-310), (1.0, 1e-9),
                 (1e308, 1e308), (3e-320, 4e-320)]:
        row("hypot", [x, y], (D(x) * D(x) + D(y) * D(y)).sqrt())
    seen = set()
    print("\n".join(r for r in rows if not (r in seen or seen.add(r))))


def fast_tables():
    out = []

    def table(title, values):
        out.append("// " + title)
        for v in values:
            hi, lo = dd(v)
            out.append("    {%s, %s}," % (hi.hex(), lo.hex()))

    table("2^(j/128), j = 0..127", [exp(D(j) / 128 * log(2)) for j in range(128)])
    table("log(1 + (2i+1)/256), i = 0..127", [log(1 + D(2 * i + 1) / 256) for i in range(128)])
    sc = [sin_cos(D(j) / 64) for j in range(52)]
    table("sin(j/64), j = 0..51", [s for s, c in sc])
    table("cos(j/64), j = 0..51", [c for s, c in sc])
    ln2 = log(2)
    l1 = float(ln2 / 128)
    # ln2/128 with its last 18 bits cleared, then the rest
    import struct
    b = struct.unpack("<Q", struct.pack("<d", l1))[0] & ~((1 << 18) - 1)
    l1 = struct.unpack("<d", struct.pack("<Q", b))[0]
    l2 = float(ln2 / 128 - D(l1))
    out.append("ln2/128 in two pieces: %s, %s" % (l1.hex(), l2.hex()))
    out.append("128/ln2: %s" % float(128 / ln2).hex())
    lh = float(ln2)
    b = struct.unpack("<Q", struct.pack("<d", lh))[0] & ~((1 << 11) - 1)
    lh = struct.unpack("<d", struct.pack("<Q", b))[0]
    out.append("ln2 in two pieces: %s, %s" % (lh.hex(), float(ln2 - D(lh)).hex()))
    print("\n".join(out))


def hard_cases():
    """Arguments whose results lie within about 2^-29 ulp of a rounding midpoint.

    For a small argument on a grid of 2^-p, sin x - x (and x - atan x, 1 - cos x,
    exp x - 1) moves along the result's grid far more slowly than x itself, so a
    Newton solve for the integer m = x 2^p that puts the offset at K + 1/2 result ulps
    lands within a tiny fraction of an ulp of the midpoint. Near 1, log(1 + f) for some
    f on the grid of 1 is a midpoint but for its cubic term.
    """
    rows = []

    def sin_f(x):
        return sin_cos(x)[0]

    def cos_f(x):
        return sin_cos(x)[1]

    # (name, function, grid exponent p of x, result ulp, offset(f, x), K values)
    specs = [
        ("sin", sin_f, 70, D(2) ** -70, lambda v, x: (x - v), [11000, 30001, 87000]),
        ("cos", cos_f, 72, D(2) ** -53, lambda v, x: (1 - v), [4100, 9000, 16000]),
        ("atan2", atan, 70, D(2) ** -70, lambda v, x: (x - v), [22000, 100001, 174000]),
        ("exp", exp, 82, D(2) ** -52, lambda v, x: (v - 1), [2 ** 22 + 5, 3 * 2 ** 21 + 7, 2 ** 23 - 9]),
        ("exp", exp, -82, D(2) ** -53, lambda v, x: (1 - v), [2 ** 23 + 3, 3 * 2 ** 22 + 1, 2 ** 24 - 5]),
        ("exp", exp, 83, D(2) ** -52, lambda v, x: (v - 1), [2 ** 21 + 3, 2 ** 22 - 3]),
        ("exp", exp, -83, D(2) ** -53, lambda v, x: (1 - v), [2 ** 22 + 1, 2 ** 23 - 7]),
    ]
    for name, f, p, ulp, offset, ks in specs:
        sign = 1 if p > 0 else -1
        scale = D(2) ** -abs(p)
        for k in ks:
            target = D(k) + D(1) / 2

            def h(m):
                x = sign * m * scale
                return offset(f(x), x) / ulp

            # secant iteration on the real m, starting from the leading-order guess
            m0 = D(2) ** 52
            m1 = D(2) ** 53 - 1
            for _ in range(60):
                h0, h1 = h(m0) - target, h(m1) - target
                if h1 == h0:
                    break
                m0, m1 = m1, m1 - h1 * (m1 - m0) / (h1 - h0)
                if abs(m1 - m0) < D(10) ** -30:
                    break
            m = int(m1.to_integral_value())
            x = sign * D(m) * scale
            dist = abs(h(D(m)) - target)
            args = [float(x)] if name != "atan2" else [float(x), 1.0]
            v = f(x)
            rows.append('    {"%s", %s, %s},  // %.3g ulp from a midpoint' % (
                name, ", ".join(a.hex() for a in args) + (", 0x0p+0" if len(args) == 1 else ""),
                bits(nearest(v)), float(dist)))
    # log(1 + f) for f = 64 j 2^-52, j odd, f in [2^-40, 2^-39): f - f^2/2 is a midpoint
    # of the 2^-92 grid exactly, and f^3/3 moves the result only about 2^-30 ulp off it.
    for j in [65, 97, 127]:
        x = 1 + D(64 * j) * D(2) ** -52
        v = log(x)
        frac = (v / D(2) ** -92) % 1
        rows.append('    {"log", %s, 0x0p+0, %s},  // %.3g ulp from a midpoint' % (
            float(x).hex(), bits(nearest(v)), float(abs(frac - D(1) / 2))))
    print("\n".join(rows))


if __name__ == "__main__":
    {"constants": constants, "expected": expected, "fast-tables": fast_tables,
     "hard-cases": hard_cases}[sys.argv[1]]()
