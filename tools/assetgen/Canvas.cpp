/*
 * Procedural pixel helpers for asset generation: a seeded random source and hash-based value
 * noise, colour arithmetic on QColor, bounds-checked pixel writes, grain shading and text drawing.
 * The noise functions hash integer lattice points, so the same coordinates and seed always give
 * the same value. grain combines per-pixel hash noise with fbm to vary brightness. button builds
 * on all of these: gradient, grain, bevel, then centred text.
 */
#include "Canvas.h"

#include "green/Colours.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace kestamo::assetgen {

// From the game's own table, so that the bowls and what the green draws in
// a side's colour agree.
const std::vector<BowlColour>& bowlColours() {
    // Built once on first call and returned by reference afterwards.
    static const std::vector<BowlColour> colours = [] {
        std::vector<BowlColour> out;
        for (const green::BowlColour& c : green::kBowlColours)
            out.push_back({c.prefix.data(), QColor::fromRgb(c.rgb)});
        return out;
    }();
    return colours;
}

std::uint64_t Rng::next() {
    // splitmix64: tiny, well mixed and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and scales by 2^-53, so the result lies in [0, 1).
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::between(int a, int b) {
    // Inclusive at both ends: between(1, 6) multiplies by 6, giving 0..5 after truncation, then
    // adds 1.
    return a + static_cast<int>(uniform() * static_cast<double>(b - a + 1));
}

double hash01(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only the low 24 bits are used, divided by 2^24, so the value lies in [0, 1).
    return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

double valueNoise(double x, double y, std::uint32_t seed) {
    // floor rather than truncation, so -0.5 maps to cell -1 and noise stays continuous across
    // zero.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    double fx = x - x0;
    double fy = y - y0;
    // Smoothstep weights give a smooth curve at cell edges. For example, x = 2.5 gives fx = 0.5,
    // which stays 0.5 after the curve.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const double a = hash01(x0, y0, seed);
    const double b = hash01(x0 + 1, y0, seed);
    const double c = hash01(x0, y0 + 1, seed);
    const double d = hash01(x0 + 1, y0 + 1, seed);
    // Bilinear blend of the four corner hashes, first along x, then along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0;
    double amp = 0.5;
    double norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so the layers are not copies of one another.
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    // Dividing by the summed amplitudes keeps the result within the [0, 1) range of the single
    // octaves. At least one octave is needed, since norm is the divisor.
    return sum / norm;
}

// Rounds first, then clamps, so scaling results above 255 saturate instead of wrapping.
static int clampByte(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

QColor mix(const QColor& a, const QColor& b, double t) {
    // Alpha is interpolated too. t outside 0..1 extrapolates, and the clamp limits the result to
    // valid bytes.
    return QColor(clampByte(a.red() + (b.red() - a.red()) * t),
                  clampByte(a.green() + (b.green() - a.green()) * t),
                  clampByte(a.blue() + (b.blue() - a.blue()) * t),
                  clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QColor scaled(const QColor& c, double factor) {
    // Brightens or darkens RGB only. A factor of 1.18 on 200 gives 236, and on 230 it clamps to
    // 255.
    return QColor(clampByte(c.red() * factor), clampByte(c.green() * factor),
                  clampByte(c.blue() * factor), c.alpha());
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QImage blank(int w, int h, const QColor& fill) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

QImage scaledUp(const QImage& img, int factor) {
    return img.scaled(img.width() * factor, img.height() * factor, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

void put(QImage& img, int x, int y, const QColor& c) {
    // Writes outside the image are silently dropped, so callers can draw near edges without
    // checks.
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) img.setPixelColor(x, y, c);
}

void blend(QImage& img, int x, int y, const QColor& c, double alpha) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    const QColor under = img.pixelColor(x, y);
    QColor out = mix(under, c, alpha);
    // Keeps the destination's alpha, so blending tints a pixel without changing its coverage.
    out.setAlpha(under.alpha());
    img.setPixelColor(x, y, out);
}

void grain(QImage& img, const QRect& r, double fine, double coarse, double coarseScale,
           std::uint32_t seed) {
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Brightness factor offset within about ±(fine + coarse): per-pixel hash speckle plus
            // smoother fbm patches of roughly coarseScale pixels.
            const double f = (hash01(x, y, seed) - 0.5) * 2 * fine +
                             (fbm(x / coarseScale, y / coarseScale, seed + 7, 3) - 0.5) * 2 * coarse;
            const QColor c = img.pixelColor(x, y);
            QColor out = scaled(c, 1.0 + f);
            out.setAlpha(c.alpha());
            img.setPixelColor(x, y, out);
        }
    }
}

QFont font(const QString& family, int pixelSize, bool bold, bool antialias) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

void centredText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour,
                 const QColor& shadow) {
    // A fully transparent shadow skips the offset pass.
    if (shadow.alpha() > 0) {
        p.setPen(shadow);
        p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
    }
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

QImage button(int w, int h, const QString& word, const QColor& face, int pixelSize) {
    QImage img = blank(w, h, face);
    for (int y = 0; y < h; ++y) {
        // Requires h of at least 2, since h - 1 is the divisor. The top row gets t = 0 and the
        // bottom row t = 1.
        const double t = static_cast<double>(y) / (h - 1);
        const QColor row = mix(scaled(face, 1.18), scaled(face, 0.82), t);
        for (int x = 0; x < w; ++x) img.setPixelColor(x, y, row);
    }
    // The seed depends only on the size, so buttons of equal size share the same grain pattern.
    grain(img, img.rect(), 0.025, 0.0, 8, 0xB077u + static_cast<std::uint32_t>(w * 131 + h));
    const QColor light = scaled(face, 1.45);
    const QColor dark = scaled(face, 0.55);
    const QColor outline = scaled(face, 0.3);
    // Outer outline, then a light inner line along the top and left and a dark one along the
    // bottom and right, giving a raised bevel.
    for (int x = 0; x < w; ++x) {
        put(img, x, 0, outline);
        put(img, x, h - 1, outline);
        put(img, x, 1, light);
        put(img, x, h - 2, dark);
    }
    for (int y = 0; y < h; ++y) {
        put(img, 0, y, outline);
        put(img, w - 1, y, outline);
        if (y > 0 && y < h - 1) {
            put(img, 1, y, light);
            put(img, w - 2, y, dark);
        }
    }
    QPainter p(&img);
    p.setFont(font("DejaVu Sans", pixelSize, true));
    // The text rectangle leaves out the bottom row, so the word is centred slightly higher.
    centredText(p, QRectF(0, 0, w, h - 1), word, QColor(255, 250, 225), scaled(face, 0.35));
    return img;
}

}  // namespace kestamo::assetgen
