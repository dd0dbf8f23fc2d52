#pragma once
// The one random source of the game. Seeded once from the clock; tests seed it.
#include <cmath>
#include <cstdint>
#include <random>

namespace kestamo {

class Random {
public:
    Random();
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    void seed(std::uint64_t s) { engine_.seed(s); }

    // Uniform in [0, 1).
    double rnd() { return dist_(engine_); }

    // Int(n x Rnd + a): a whole number from a to a + n - 1.
    int draw(int n, int a) { return static_cast<int>(std::floor(n * rnd() + a)); }

    // A whole number from a to b inclusive, i.e. Int((b - a + 1) Rnd + a).
    int between(int a, int b) { return draw(b - a + 1, a); }

private:
    std::mt19937_64 engine_;
    std::uniform_real_distribution<double> dist_{0.0, 1.0};
};

// CInt: nearest whole number, halves to the even neighbour (12.5 -> 12).
inline int cint(double v) { return static_cast<int>(std::nearbyint(v)); }

// Int: the whole part towards minus infinity.
inline int intPart(double v) { return static_cast<int>(std::floor(v)); }

}  // namespace kestamo
