// The green itself, the hint-screen felt, the icon, the mat and the jack,
// and the desktop icon at every size the menus ask for.
#include "Makers.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace kestamo::assetgen {

namespace {

constexpr int kGreenW = 631;
constexpr int kGreenH = 467;
constexpr int kBanner = 60;      // covered by the scene banner
constexpr int kSurfaceTop = 68;  // first row of turf
constexpr int kSurfaceBottom = 459;
constexpr int kSurfaceLeft = 8;
constexpr int kSurfaceRight = 623;
constexpr int kEndBand = 22;
constexpr int kDividers[] = {162, 316, 470};
constexpr int kRinkCentres[] = {84, 238, 392, 546};

// 3 x 5 digits for the rink number plates.
const char* const kDigits[] = {"111101101101111", "010110010010111", "111001111100111",
                               "111001111001111", "101101111001001"};

void digit(QImage& img, int x, int y, int d, const QColor& c) {
    for (int i = 0; i < 15; ++i)
        if (kDigits[d][i] == '1') put(img, x + i % 3, y + i / 3, c);
}

QImage green() {
    QImage img = blank(kGreenW, kGreenH, Qt::black);
    const QColor bank(214, 204, 168);
    const QColor turf = olive();

    // The bank all round, pale sand and stone.
    for (int y = kBanner; y < kGreenH; ++y)
        for (int x = 0; x < kGreenW; ++x) img.setPixelColor(x, y, bank);
    grain(img, QRect(0, kBanner, kGreenW, kGreenH - kBanner), 0.06, 0.05, 5, 11);

    // Turf: mown stripes along the rinks, fine grain and a slow mottle.
    for (int y = kSurfaceTop; y <= kSurfaceBottom; ++y) {
        for (int x = kSurfaceLeft; x <= kSurfaceRight; ++x) {
            const int stripe = ((x - kSurfaceLeft) / 19) % 2;
            double f = stripe ? 1.03 : 0.975;
            // Ends are trodden and shaded by the ditch: darker towards the edge.
            const int fromEnd = std::min(y - kSurfaceTop, kSurfaceBottom - y);
            if (fromEnd < kEndBand) f *= 0.86 + 0.05 * fromEnd / kEndBand;
            img.setPixelColor(x, y, scaled(turf, f));
        }
    }
    grain(img, QRect(kSurfaceLeft, kSurfaceTop, kSurfaceRight - kSurfaceLeft + 1,
                     kSurfaceBottom - kSurfaceTop + 1),
          0.045, 0.035, 14, 23);
    // A fine diagonal cross-cut, the way a green is finished.
    for (int y = kSurfaceTop; y <= kSurfaceBottom; ++y)
        for (int x = kSurfaceLeft; x <= kSurfaceRight; ++x)
            if (((x + y) % 7) == 0 || ((x - y + 700) % 9) == 0)
                img.setPixelColor(x, y, scaled(img.pixelColor(x, y), 0.975));

    // The lip of the end bands.
    for (int x = kSurfaceLeft; x <= kSurfaceRight; ++x) {
        blend(img, x, kSurfaceTop + kEndBand, QColor(235, 235, 200), 0.18);
        blend(img, x, kSurfaceBottom - kEndBand, QColor(235, 235, 200), 0.18);
    }
    // Edge of the turf against the bank: a thin shadow and a board.
    for (int x = kSurfaceLeft - 1; x <= kSurfaceRight + 1; ++x) {
        blend(img, x, kSurfaceTop, Qt::black, 0.35);
        blend(img, x, kSurfaceTop - 1, QColor(250, 248, 236), 0.7);
        blend(img, x, kSurfaceBottom, Qt::black, 0.3);
        blend(img, x, kSurfaceBottom + 1, QColor(250, 248, 236), 0.7);
    }
    for (int y = kSurfaceTop - 1; y <= kSurfaceBottom + 1; ++y) {
        blend(img, kSurfaceLeft, y, Qt::black, 0.3);
        blend(img, kSurfaceLeft - 1, y, QColor(250, 248, 236), 0.7);
        blend(img, kSurfaceRight, y, Qt::black, 0.3);
        blend(img, kSurfaceRight + 1, y, QColor(250, 248, 236), 0.7);
    }

    // Rink dividers: brown string lines, and their pegs on the banks.
    const QColor string(112, 74, 36);
    for (int dx : kDividers) {
        for (int y = kSurfaceTop + 1; y < kSurfaceBottom; ++y) {
            img.setPixelColor(dx, y, string);
            blend(img, dx + 1, y, Qt::black, 0.12);
        }
        for (int y = kSurfaceTop - 5; y <= kSurfaceTop - 3; ++y)
            for (int x = dx - 1; x <= dx + 1; ++x) put(img, x, y, Qt::white);
        for (int y = kSurfaceBottom + 3; y <= kSurfaceBottom + 5; ++y)
            for (int x = dx - 1; x <= dx + 1; ++x) put(img, x, y, Qt::white);
    }

    // Centre marks near both ends of every rink, and the rink numbers.
    for (int r = 0; r < 4; ++r) {
        const int cx = kRinkCentres[r];
        for (int y = kSurfaceTop + 2; y <= kSurfaceTop + 7; ++y) blend(img, cx, y, Qt::white, 0.85);
        for (int x = cx - 2; x <= cx + 2; ++x) blend(img, x, kSurfaceTop + 2, Qt::white, 0.85);
        for (int y = kSurfaceBottom - 7; y <= kSurfaceBottom - 2; ++y)
            blend(img, cx, y, Qt::white, 0.85);
        for (int x = cx - 2; x <= cx + 2; ++x) blend(img, x, kSurfaceBottom - 2, Qt::white, 0.85);
        // White number plate on the near bank.
        for (int y = kSurfaceBottom + 1; y <= kSurfaceBottom + 7; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) put(img, x, y, QColor(246, 246, 240));
        digit(img, cx - 1, kSurfaceBottom + 2, r + 1, QColor(30, 60, 30));
    }
    return img;
}

QImage tipFelt() {
    QImage img = blank(452, 210, QColor(58, 104, 44));
    grain(img, img.rect(), 0.05, 0.07, 18, 31);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double dx = (x - 226.0) / 226.0;
            const double dy = (y - 105.0) / 105.0;
            const double v = 1.0 - 0.16 * (dx * dx + dy * dy) / 2;
            img.setPixelColor(x, y, scaled(img.pixelColor(x, y), v));
        }
    }
    return img;
}

void sphere(QPainter& p, const QPointF& c, double r, const QColor& base) {
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.35);
    g.setColorAt(0.0, scaled(base, 2.4).lighter(140));
    g.setColorAt(0.25, scaled(base, 1.4));
    g.setColorAt(0.7, base);
    g.setColorAt(1.0, scaled(base, 0.45));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
}

// The same design at every size, drawn at that size: the 32 px picture is the
// window icon; below it details that would only smear are left out, above it
// the turf stripes and a second ring show.
QImage icon(int size) {
    const double k = size / 32.0;
    const bool tiny = size < 24;
    const bool large = size >= 48;
    QImage img = blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole-pixel border, so the tile's edge stays sharp at every size.
    const double border = std::max(1.0, std::round(k));
    const double inset = border / 2;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(inset, inset, size - border, size - border), tiny ? 3 : 5 * k,
                        tiny ? 3 : 5 * k);
    QLinearGradient bg(0, 0, 0, size);
    bg.setColorAt(0, QColor(120, 168, 70));
    bg.setColorAt(1, QColor(64, 112, 40));
    p.fillPath(tile, bg);
    if (large) {
        // Mown stripes, as on the green.
        p.save();
        p.setClipPath(tile);
        const int band = size / 8;
        for (int x = band; x < size; x += 2 * band)
            p.fillRect(QRect(x, 0, band, size), QColor(255, 255, 255, 16));
        p.restore();
    }
    p.setPen(QPen(QColor(36, 70, 26), border));
    p.drawPath(tile);

    // Shadow, bowl with its bias ring, and the jack.
    p.setBrush(QColor(0, 0, 0, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(14 * k, 23 * k), 10 * k, 4 * k);
    sphere(p, QPointF(13 * k, 17 * k), 9.5 * k, QColor(28, 30, 48));
    p.setBrush(Qt::NoBrush);
    if (!tiny) {
        p.setPen(QPen(QColor(210, 190, 90), 1.2 * k));
        p.drawEllipse(QPointF(9.5 * k, 17 * k), 2.6 * k, 4.2 * k);
    }
    if (large) {
        p.setPen(QPen(QColor(210, 190, 90, 150), 0.6 * k));
        p.drawEllipse(QPointF(9.5 * k, 17 * k), 1.3 * k, 2.4 * k);
    }
    if (!tiny) {
        p.setBrush(QColor(0, 0, 0, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(26 * k, 12.5 * k), 4 * k, 1.6 * k);
    }
    // A jack under two pixels across would vanish at the smallest size.
    sphere(p, QPointF(25 * k, 9.5 * k), std::max(3.6 * k, 2.2), QColor(235, 235, 228));
    p.end();
    return img;
}

QImage mat() {
    QImage img = blank(9, 13, QColor(38, 38, 40));
    grain(img, img.rect(), 0.12, 0.0, 4, 41);
    for (int x = 0; x < 9; ++x) {
        put(img, x, 0, QColor(92, 92, 92));
        put(img, x, 12, QColor(20, 20, 20));
    }
    for (int y = 0; y < 13; ++y) {
        put(img, 0, y, QColor(84, 84, 84));
        put(img, 8, y, QColor(22, 22, 22));
    }
    // White centre line at the front edge.
    for (int y = 1; y <= 3; ++y) put(img, 4, y, QColor(240, 240, 240));
    return img;
}

QImage jack() {
    QImage img = blank(3, 3, Qt::white);
    const QColor edge(255, 255, 255, 150);
    put(img, 0, 0, edge);
    put(img, 2, 0, edge);
    put(img, 0, 2, edge);
    put(img, 2, 2, QColor(228, 228, 222, 150));
    put(img, 2, 1, QColor(236, 236, 230));
    put(img, 1, 2, QColor(236, 236, 230));
    return img;
}

}  // namespace

void addIcons(Assets& out) {
    for (int size : {16, 32, 48, 64, 128, 256}) out.icons.push_back({size, icon(size)});
}

void addScenery(Assets& out) {
    out.pictures.push_back({"GREEN", green()});
    out.pictures.push_back({"TIP", tipFelt()});
    out.pictures.push_back({"ICON", icon(32)});
    out.pictures.push_back({"MAT", mat()});
    out.pictures.push_back({"JACK", jack()});
}

}  // namespace kestamo::assetgen
