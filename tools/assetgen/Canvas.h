#pragma once
// Shared drawing helpers of the asset generator. Every random choice comes
// from a seeded Rng or a hash of the pixel position, so a second run gives
// byte-identical files.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <vector>

namespace kestamo::assetgen {

struct Picture {
    QString name;
    QImage image;
};

struct Animation {
    QString name;
    QImage strip;  // frames side by side, all the same width
    int frames = 1;
    int frameMs = 100;
};

struct Sound {
    QString name;
    QByteArray wav;
};

// The desktop icon at one size, for the hicolor theme.
struct Icon {
    int size = 0;
    QImage image;
};

struct Assets {
    std::vector<Picture> pictures;
    std::vector<Icon> icons;
    std::vector<Animation> animations;
    std::vector<Sound> sounds;
};

// The eight bowl colours in colour-code order (1 Black .. 8 Green).
struct BowlColour {
    const char* prefix;
    QColor colour;
};
const std::vector<BowlColour>& bowlColours();

// The olive of the playing surface and of the picture boxes.
inline QColor olive() { return QColor(146, 154, 65); }

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }
    int between(int a, int b);  // a..b inclusive
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t state_;
};

double hash01(int x, int y, std::uint32_t seed);
double valueNoise(double x, double y, std::uint32_t seed);
double fbm(double x, double y, std::uint32_t seed, int octaves);

QColor mix(const QColor& a, const QColor& b, double t);
QColor scaled(const QColor& c, double factor);
QColor withAlpha(QColor c, int alpha);

QImage blank(int w, int h, const QColor& fill = Qt::transparent);
QImage scaledUp(const QImage& img, int factor);

void put(QImage& img, int x, int y, const QColor& c);
void blend(QImage& img, int x, int y, const QColor& c, double alpha);

// Multiplies each pixel in the rectangle by a noise factor: fine grain plus
// a slow mottle, the look of mown turf or felt.
void grain(QImage& img, const QRect& r, double fine, double coarse, double coarseScale,
           std::uint32_t seed);

QFont font(const QString& family, int pixelSize, bool bold, bool antialias = true);

// A word centred in a rectangle, with an optional one-pixel shadow.
void centredText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour,
                 const QColor& shadow = Qt::transparent);

// Flat olive push button with a bevel and its word.
QImage button(int w, int h, const QString& word, const QColor& face, int pixelSize);

}  // namespace kestamo::assetgen
