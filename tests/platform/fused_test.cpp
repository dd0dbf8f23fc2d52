// Code built against the rules keeps a multiply and an add as two roundings,
// even where the processor could fuse them into one: two machines in a
// network match must draw alike. This file is built for a processor with a
// fused multiply-add, as aarch64 always has.
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The shape of every draw: n x u + a.
double drawShape(double n, double u, double a)
{
    return n * u + a;
}

}  // namespace

TEST(FloatingPoint, AMultiplyAndAnAddAreNeverFused)
{
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "this processor has no fused multiply-add";
#endif
    const double e = std::ldexp(1.0, -30);
    volatile double n = 1 + e, u = 1 + e, a = -(1 + 2 * e);
    // Rounded apart, the product loses its last 2^-60 and the sum is 0;
    // fused, the 2^-60 is kept.
    EXPECT_EQ(drawShape(n, u, a), 0.0);
}
