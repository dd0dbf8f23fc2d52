#pragma once
// The one random source of the game. Seeded once from the clock; tests seed it.
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <random>
#include <vector>

namespace kestamo {

// Draws kept from one run of the engine and handed back in the same order,
// so that a bowl's run or a jack can be repeated without repeating what the
// computer thought before it (which drew from the same engine).
struct DrawScript {
    std::vector<int> values;
    std::size_t next = 0;
    // A draw found nothing kept, or a kept value outside the draw's range, or
    // a bare rnd() (only whole draws are kept): the repeat is not the original.
    bool broken = false;

    int take(int n, int a)
    {
        if (next >= values.size()) {
            broken = true;
            return a;
        }
        const int v = values[next++];
        if (v < a || v > a + n - 1) {
            broken = true;
            return a;
        }
        return v;
    }
    bool usedUp() const { return next == values.size(); }
};

class Random {
public:
    Random();
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    void seed(std::uint64_t s) { engine_.seed(s); }

    // Uniform in [0, 1).
    double rnd()
    {
        if (script_) {
            script_->broken = true;
            return 0.0;
        }
        return dist_(engine_);
    }

    // Int(n x Rnd + a): a whole number from a to a + n - 1.
    int draw(int n, int a)
    {
        if (script_)
            return script_->take(n, a);
        const int v = static_cast<int>(std::floor(n * dist_(engine_) + a));
        if (tap_)
            tap_->push_back(v);
        return v;
    }

    // While a tap is attached every whole draw is also appended to it; the
    // engine runs exactly as without it. nullptr detaches it.
    void tap(std::vector<int>* into) { tap_ = into; }
    // While a script is attached it answers every draw in place of the engine,
    // which stays where it was.
    void play(DrawScript* script) { script_ = script; }

    // A whole number from a to b inclusive, i.e. Int((b - a + 1) Rnd + a).
    int between(int a, int b) { return draw(b - a + 1, a); }

private:
    std::mt19937_64 engine_;
    std::uniform_real_distribution<double> dist_{0.0, 1.0};
    std::vector<int>* tap_ = nullptr;
    DrawScript* script_ = nullptr;
};

// CInt: nearest whole number, halves to the even neighbour (12.5 -> 12).
inline int cint(double v) { return static_cast<int>(std::nearbyint(v)); }

// Int: the whole part towards minus infinity.
inline int intPart(double v) { return static_cast<int>(std::floor(v)); }

}  // namespace kestamo
