// The two celebrations: a bell chime after a title, a brass fanfare with
// drums and cymbal after the World title. Mono, 11025 samples a second.
#include "Makers.h"

#include <algorithm>
#include <cmath>

namespace kestamo::assetgen {

namespace {

constexpr int kRate = 11025;
constexpr double kNyquistGuard = 5000.0;  // keep partials clear of aliasing

using Buffer = std::vector<double>;

double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// Semitones from A4 of a few notes used below.
constexpr int G3 = -14, C4 = -9, E4 = -5, G4 = -2, C5 = 3, D5 = 5, E5 = 7, G5 = 10, C6 = 15, C3 = -21;

// A struck bell: slightly inharmonic partials, the high ones dying first.
void bell(Buffer& b, double freq, double start, double gain, double decay) {
    struct Partial {
        double ratio, amp, decayScale;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 0.6}, {2.76, 0.3, 0.45},
                                {4.07, 0.14, 0.3}, {5.4, 0.08, 0.22}};
    const int s0 = static_cast<int>(start * kRate);
    for (const Partial& p : partials) {
        const double f = freq * p.ratio;
        if (f > kNyquistGuard) continue;
        const double tau = decay * p.decayScale;
        for (int i = s0; i < static_cast<int>(b.size()); ++i) {
            const double t = static_cast<double>(i - s0) / kRate;
            const double attack = std::min(1.0, t / 0.004);
            const double env = attack * std::exp(-t / tau);
            if (env < 1e-5 && t > 0.01) break;
            b[i] += gain * p.amp * env * std::sin(2 * M_PI * f * t);
        }
    }
}

// A brass note: a bright harmonic series with a soft attack and a little
// vibrato once the note has settled.
void brass(Buffer& b, double freq, double start, double length, double gain) {
    const int s0 = static_cast<int>(start * kRate);
    const int n = static_cast<int>((length + 0.12) * kRate);
    double phase = 0;
    for (int i = 0; i < n && s0 + i < static_cast<int>(b.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / 0.035);
        if (t < 0.12) env *= 1.0 + 0.25 * std::sin(M_PI * std::min(1.0, t / 0.12));
        if (t > length) env *= std::max(0.0, 1.0 - (t - length) / 0.12);
        const double vib = t > 0.2 ? 1.0 + 0.004 * std::sin(2 * M_PI * 5.2 * t) : 1.0;
        phase += 2 * M_PI * freq * vib / kRate;
        // Brighter while loud, as a real horn is.
        const double bright = 0.55 + 0.45 * std::min(1.0, env);
        double v = 0;
        for (int h = 1; h <= 12; ++h) {
            if (freq * h > kNyquistGuard) break;
            v += std::pow(bright, h - 1) / h * std::sin(h * phase);
        }
        b[s0 + i] += gain * env * v;
    }
}

void timpani(Buffer& b, double freq, double start, double gain) {
    const int s0 = static_cast<int>(start * kRate);
    for (int i = s0; i < static_cast<int>(b.size()); ++i) {
        const double t = static_cast<double>(i - s0) / kRate;
        if (t > 1.6) break;
        const double f = freq * (1.0 + 0.06 * std::exp(-t / 0.05));
        const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.45);
        b[i] += gain * env * (std::sin(2 * M_PI * f * t) + 0.35 * std::sin(2 * M_PI * f * 1.5 * t));
    }
}

void cymbal(Buffer& b, double start, double gain, std::uint64_t seed) {
    Rng rng(seed);
    const int s0 = static_cast<int>(start * kRate);
    double prev = 0;
    for (int i = s0; i < static_cast<int>(b.size()); ++i) {
        const double t = static_cast<double>(i - s0) / kRate;
        const double white = rng.uniform() * 2 - 1;
        const double hiss = white - prev;  // first difference: the highs only
        prev = white;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.9);
        b[i] += gain * env * hiss;
    }
}

// Peak at 85% of full scale; a quick fade in and a gentle fade out, so the
// ringing tails end softly instead of being cut.
void finish(Buffer& b) {
    const int fadeIn = kRate / 200;
    const int fadeOut = kRate * 3 / 10;
    const int n = static_cast<int>(b.size());
    for (int i = 0; i < fadeIn && i < n; ++i) b[i] *= static_cast<double>(i) / fadeIn;
    for (int i = 0; i < fadeOut && i < n; ++i)
        b[n - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / fadeOut);
    double peak = 1e-9;
    for (double v : b) peak = std::max(peak, std::abs(v));
    for (double& v : b) v *= 0.85 / peak;
}

QByteArray wav(const Buffer& samples, int bits) {
    const int bytesPerSample = bits / 8;
    const quint32 dataSize = static_cast<quint32>(samples.size()) * bytesPerSample;
    QByteArray out;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    };
    out.append("RIFF");
    u32(36 + dataSize);
    out.append("WAVE");
    out.append("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * bytesPerSample);
    u16(static_cast<quint16>(bytesPerSample));
    u16(static_cast<quint16>(bits));
    out.append("data");
    u32(dataSize);
    Rng dither(0xD17u);
    for (double v : samples) {
        // Triangular dither keeps quiet tails smooth instead of gritty.
        const double d = (dither.uniform() - dither.uniform()) * 0.5;
        if (bits == 8) {
            const int s = std::clamp(static_cast<int>(std::lround(128 + v * 127 + d)), 1, 254);
            out.append(static_cast<char>(s));
        } else {
            const int s = std::clamp(static_cast<int>(std::lround(v * 32767 + d)), -32766, 32766);
            u16(static_cast<quint16>(static_cast<qint16>(s)));
        }
    }
    return out;
}

// 8-bit, 32136 bytes in all: 32092 samples after the 44-byte header.
QByteArray chime() {
    Buffer b(32092, 0.0);
    const int arpeggio[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) bell(b, note(arpeggio[i]), 0.02 + i * 0.13, 0.8, 0.5);
    // The chord rings on, with a lower octave underneath for warmth.
    for (int n : {C5, E5, G5, C6}) bell(b, note(n), 0.62, 0.55, 0.9);
    bell(b, note(C4), 0.62, 0.5, 1.1);
    bell(b, note(G5), 1.05, 0.25, 0.5);
    bell(b, note(C6), 1.18, 0.25, 0.6);
    finish(b);
    return wav(b, 8);
}

// 16-bit, 77272 bytes in all: 38614 samples after the 44-byte header.
QByteArray fanfare() {
    Buffer b(38614, 0.0);
    // Three pick-up notes, the tonic, a turn, then the full chord held.
    brass(b, note(G4), 0.02, 0.11, 0.75);
    brass(b, note(G4), 0.18, 0.11, 0.75);
    brass(b, note(G4), 0.34, 0.11, 0.75);
    brass(b, note(C5), 0.50, 0.42, 0.6);
    brass(b, note(E4), 0.50, 0.42, 0.35);
    brass(b, note(C4), 0.50, 0.42, 0.35);
    brass(b, note(E5), 0.98, 0.16, 0.55);
    brass(b, note(D5), 1.16, 0.16, 0.55);
    brass(b, note(E5), 1.34, 0.16, 0.55);
    brass(b, note(G4), 1.34, 0.16, 0.3);
    for (int n : {C5, E5, G5}) brass(b, note(n), 1.55, 1.8, 0.45);
    brass(b, note(C6), 1.55, 1.8, 0.3);
    brass(b, note(G3), 1.55, 1.8, 0.35);
    brass(b, note(C3), 1.55, 1.8, 0.4);
    timpani(b, note(C3) / 2, 0.50, 0.7);
    timpani(b, note(G3) / 2, 1.34, 0.5);
    timpani(b, note(C3) / 2, 1.55, 0.9);
    cymbal(b, 1.55, 0.16, 0xC1A5u);
    // Bells sparkle over the held chord.
    bell(b, note(G5), 1.9, 0.2, 0.6);
    bell(b, note(C6), 2.1, 0.2, 0.7);
    bell(b, note(E5 + 12), 2.3, 0.15, 0.6);
    finish(b);
    return wav(b, 16);
}

}  // namespace

void addSounds(Assets& out) {
    out.sounds.push_back({"101", chime()});
    out.sounds.push_back({"102", fanfare()});
}

}  // namespace kestamo::assetgen
