// The six scene banners across the top of the green: views of the club's
// surroundings, painted from shapes, foliage clusters and grain.
#include "Makers.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace kestamo::assetgen {

namespace {

// Every scene is 631 x 60. skyImage, lawn and the scenes' full-width pixel loops all use these
// bounds.
constexpr int kW = 631;
constexpr int kH = 60;

// Fills the sky with a gradient where t = y / horizonY is capped at 1 and raised to 1.4, so the
// colour stays near the top colour longer. With horizonY 44, row 22 gives t 0.5, and 0.5^1.4 is
// about 0.38. Rows at or below horizonY take the horizon colour.
QImage skyImage(const QColor& top, const QColor& horizon, int horizonY, std::uint32_t seed, double cloudiness) {
    QImage img = blank(kW, kH);
    for (int y = 0; y < kH; ++y) {
        const double t = std::min(1.0, static_cast<double>(y) / horizonY);
        const QColor c = mix(top, horizon, std::pow(t, 1.4));
        for (int x = 0; x < kW; ++x) img.setPixelColor(x, y, c);
    }
    // A cloudiness of zero or less skips the noise pass entirely.
    if (cloudiness > 0) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Flattened noise makes long fair-weather clouds.
                const double n = fbm(x / 46.0, y / 13.0, seed, 5);
                // The threshold is 0.62 - 0.2 * cloudiness, so more cloudiness means more cloud.
                // At 0.5 it is 0.52, and noise of 0.6 gives cover (0.08 * 4) = 0.32. The factor 4
                // spreads the edge over a quarter of the noise range.
                const double c = std::clamp((n - (0.62 - cloudiness * 0.2)) * 4.0, 0.0, 1.0);
                if (c > 0) {
                    // Darkens cloud by up to about 17% within each band of 30 rows: row 0 is at
                    // 1.0, row 29 at about 0.83, and row 30 starts again at 1.0.
                    const double shade = 1.0 - 0.18 * std::clamp((y % 30) / 30.0, 0.0, 1.0);
                    // Blended at 0.85 of the cover at most, so the sky shows through even the
                    // thickest cloud.
                    blend(img, x, y, scaled(QColor(250, 250, 252), shade), c * 0.85);
                }
            }
    }
    return img;
}

// Leaves as many small blobs, lit from the upper left.
void foliage(QPainter& p, const QRectF& area, const QColor& base, Rng& rng, int count, double blob = 2.2) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Taking the square root of the radius draw spreads the blobs evenly over the ellipse's
        // area instead of crowding them at its centre.
        const double a = rng.uniform() * 2 * M_PI;
        const double r = std::sqrt(rng.uniform());
        const double x = area.center().x() + std::cos(a) * r * area.width() / 2;
        const double y = area.center().y() + std::sin(a) * r * area.height() / 2;
        // light is positive above and left of the centre. A blob at the left edge on the centre
        // line gets 0.5, so f is about 0.995 before the jitter; at the right edge it is about
        // 0.645.
        const double light = ((area.center().x() - x) / area.width() + (area.center().y() - y) / area.height());
        const double f = 0.82 + 0.35 * light + rng.range(-0.12, 0.12);
        p.setBrush(scaled(base, f));
        // Blob size is 0.6 to 1.2 of blob, with the vertical radius at 0.85 of that.
        const double s = blob * rng.range(0.6, 1.2);
        p.drawEllipse(QPointF(x, y), s, s * 0.85);
    }
}

// The trunk is 3 wide and rises 45% of the height. The crown ellipse is 0.6 to 0.85 of the height
// wide and 70% of it tall, starting at the very top, so it covers the trunk's upper part. A dark
// fill goes under the blobs so gaps between them read as shadow.
void roundTree(QPainter& p, double x, double base, double height, const QColor& leaf, Rng& rng) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(84, 60, 40));
    p.drawRect(QRectF(x - 1.5, base - height * 0.45, 3, height * 0.45));
    const double w = height * rng.range(0.6, 0.85);
    p.setBrush(scaled(leaf, 0.7));
    p.drawEllipse(QRectF(x - w / 2, base - height, w, height * 0.7));
    // One blob per 6 square pixels of width times height: a tree 50 high and 35 wide gets 291
    // blobs.
    foliage(p, QRectF(x - w / 2, base - height, w, height * 0.7), leaf, rng, static_cast<int>(w * height / 6));
}

// Four stacked triangles, each starting 20% of the height lower than the last and 38% tall. They
// widen with half-width 0.13 * height * (i + 1.4): for height 40 that is about 7.3, 12.5, 17.7 and
// 22.9. Later layers are drawn over earlier ones.
void conifer(QPainter& p, double x, double base, double height, const QColor& leaf, Rng& rng) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 50, 34));
    p.drawRect(QRectF(x - 1, base - 4, 2, 4));
    const int layers = 4;
    for (int i = 0; i < layers; ++i) {
        const double top = base - height + i * height * 0.2;
        const double bottom = top + height * 0.38;
        const double half = height * 0.13 * (i + 1.4);
        QPolygonF tri{QPointF(x, top), QPointF(x + half, bottom), QPointF(x - half, bottom)};
        p.setBrush(scaled(leaf, 0.9 + rng.range(-0.05, 0.05)));
        p.drawPolygon(tri);
        // A sliver along each layer's left side, at 1.15 brightness, lights it from the left like
        // foliage.
        QPolygonF lit{QPointF(x, top), QPointF(x - half, bottom), QPointF(x - half * 0.2, bottom)};
        p.setBrush(scaled(leaf, 1.15));
        p.drawPolygon(lit);
    }
}

// A narrow ellipse 0.26 of the height wide and 0.95 tall, filled with 3 small blobs per pixel of
// height.
void poplar(QPainter& p, double x, double base, double height, const QColor& leaf, Rng& rng) {
    p.setPen(Qt::NoPen);
    p.setBrush(scaled(leaf, 0.7));
    const QRectF body(x - height * 0.13, base - height, height * 0.26, height * 0.95);
    p.drawEllipse(body);
    foliage(p, body, leaf, rng, static_cast<int>(height * 3), 1.6);
}

// A eucalypt: pale, patchy trunk that forks, and sparse grey-green clumps.
void gumTree(QPainter& p, double x, double base, double height, Rng& rng) {
    const QColor bark(222, 214, 196);
    QPen trunk(bark, 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(trunk);
    // The fork sits 45% of the height above the base, and the trunk leans up to 3 pixels either
    // way by the time it reaches it.
    const double forkY = base - height * 0.45;
    const double lean = rng.range(-3, 3);
    p.drawLine(QPointF(x, base), QPointF(x + lean, forkY));
    std::vector<QPointF> tips;
    // Three branches spread at -0.22, 0 and +0.22 of the height, with pens thinning from 2.0 to
    // 1.4, and rise a further 0.3 to 0.5 of the height. Their tips are kept for the leaf clumps.
    for (int i = 0; i < 3; ++i) {
        const double dx = (i - 1) * height * 0.22 + rng.range(-3, 3);
        const double ty = forkY - height * rng.range(0.3, 0.5);
        p.setPen(QPen(bark, 2.0 - i * 0.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x + lean, forkY), QPointF(x + lean + dx, ty));
        tips.push_back(QPointF(x + lean + dx, ty));
    }
    // Bark patches.
    p.setPen(Qt::NoPen);
    // t places each patch along the leaning trunk, from the base at 0 to the fork at 1.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(rng.chance(0.5) ? QColor(170, 150, 120) : QColor(196, 200, 196));
        const double t = rng.uniform();
        p.drawEllipse(QPointF(x + lean * t + rng.range(-0.8, 0.8), base - (base - forkY) * t), 0.9, 1.6);
    }
    const QColor leaf(104, 128, 92);
    // Four clumps of 28 blobs at each of the three tips: 336 blobs per gum.
    for (const QPointF& t : tips) {
        for (int c = 0; c < 4; ++c) {
            const QRectF clump(t.x() - 9 + rng.range(-5, 5), t.y() - 6 + rng.range(-3, 4), rng.range(11, 18),
                               rng.range(6, 10));
            foliage(p, clump, leaf, rng, 28, 1.7);
        }
    }
}

// A dark rounded body at 0.6, then one blob per 3 square pixels. f falls from 1.25 at the top to
// 0.65 at the bottom, so the hedge is lit from above. hedge(-4, 292, 30, 55) draws 296 * 25 / 3 =
// 2466 blobs.
void hedge(QPainter& p, double x0, double x1, double top, double bottom, Rng& rng) {
    const QColor leaf(44, 96, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(scaled(leaf, 0.6));
    p.drawRoundedRect(QRectF(x0, top, x1 - x0, bottom - top), 3, 3);
    const int count = static_cast<int>((x1 - x0) * (bottom - top) / 3);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(x0 + 1, x1 - 1);
        const double y = rng.range(top + 1, bottom - 1);
        const double f = 1.25 - 0.6 * (y - top) / (bottom - top) + rng.range(-0.12, 0.12);
        p.setBrush(scaled(leaf, f));
        p.drawEllipse(QPointF(x, y), 1.4, 1.1);
    }
}

// Writes pixels straight into rows top to kH - 1 across the full width, brightening from 0.92 to
// just under 1.02, then lays grain over the same rectangle. Anything painted there before is
// overwritten, so callers end their painter first and draw foreground items after.
void lawn(QImage& img, int top, const QColor& grass, std::uint32_t seed) {
    for (int y = top; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.setPixelColor(x, y, scaled(grass, 0.92 + 0.1 * (y - top) / (kH - top)));
    grain(img, QRect(0, top, kW, kH - top), 0.08, 0.05, 8, seed);
}

// A person of 3 x 7 pixels or so: head, body, legs.
void person(QPainter& p, double x, double base, const QColor& shirt, const QColor& skin, const QColor& legs,
            bool hat = false) {
    // Legs run from base - 3 to the base and the shirt from base - 6.5 to base - 2.9, overlapping
    // the legs. The head is centred at base - 8. A hat adds a brim at base - 9.6 and a crown at
    // base - 10.4.
    p.setPen(Qt::NoPen);
    p.setBrush(legs);
    p.drawRect(QRectF(x - 1, base - 3, 2.2, 3));
    p.setBrush(shirt);
    p.drawRect(QRectF(x - 1.5, base - 6.5, 3.2, 3.6));
    p.setBrush(skin);
    p.drawEllipse(QPointF(x + 0.1, base - 8), 1.2, 1.3);
    if (hat) {
        p.setBrush(QColor(250, 250, 246));
        p.drawRect(QRectF(x - 1.8, base - 9.6, 3.8, 0.9));
        p.drawRect(QRectF(x - 0.9, base - 10.4, 2.0, 1.0));
    }
}

// Light grain over the whole image is the last step of each of the six scenes, each with its own
// seed.
void finishBanner(QImage& img, std::uint32_t seed) { grain(img, img.rect(), 0.025, 0.02, 12, seed); }

// 1: the clubhouse with its veranda.
QImage clubhouse() {
    // Each scene seeds its own Rng. Any draw added or removed changes every later draw in that
    // scene, so the rest of its layout moves too.
    QImage img = skyImage(QColor(96, 156, 220), QColor(206, 226, 240), 44, 501, 0.5);
    Rng rng(1001);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Distant trees along the horizon.
    for (int i = 0; i < 40; ++i) {
        // Forty distant trees with bases on row 50 and heights of 14 to 26, drawn first so
        // everything later covers them.
        const double x = rng.range(0, kW);
        const double h = rng.range(14, 26);
        roundTree(p, x, 50, h, QColor(70, 110, 60), rng);
    }
    // Big shade tree to the left, gums to the right.
    roundTree(p, 80, 54, 50, QColor(64, 120, 50), rng);
    roundTree(p, 130, 54, 38, QColor(80, 130, 56), rng);
    gumTree(p, 540, 54, 56, rng);
    gumTree(p, 600, 54, 46, rng);

    // The building spans x 170 to 468, with the eave at row 21 and the floor at row 53. The roof's
    // ridge is inset 14 at each end and the eave overhangs by 4.
    const double left = 170, right = 468, eave = 21, floor = 53;
    // Roof: terracotta hip roof, then the green veranda roof below it.
    QPolygonF roof{QPointF(left + 14, 5), QPointF(right - 14, 5), QPointF(right + 4, eave),
                   QPointF(left - 4, eave)};
    QLinearGradient rg(0, 5, 0, eave);
    rg.setColorAt(0, QColor(186, 84, 60));
    rg.setColorAt(1, QColor(140, 56, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(rg);
    p.drawPolygon(roof);
    p.setBrush(QColor(120, 110, 104));
    p.drawRect(QRectF(right - 70, 1, 6, 8));  // chimney
    p.setBrush(QColor(90, 80, 76));
    p.drawRect(QRectF(right - 71, 0.5, 8, 1.5));
    // Walls of weatherboard.
    p.setBrush(QColor(236, 226, 196));
    p.drawRect(QRectF(left, eave, right - left, floor - eave));
    // The painter is ended before the pixel loops below write into img, and begun again after
    // them.
    p.end();
    // Every third row from 22 to 52 across the wall is blended 35% towards brown to draw the
    // boards.
    for (int y = static_cast<int>(eave) + 1; y < floor; y += 3)
        for (int x = static_cast<int>(left); x < right; ++x) blend(img, x, y, QColor(150, 130, 100), 0.35);
    // Darkens every second row of the roof by 12%, but only pixels with red above 120 and green
    // below 100. The terracotta gradient qualifies; the chimney (red exactly 120) and the sky do
    // not.
    for (int y = 6; y < eave; y += 2)
        for (int x = static_cast<int>(left); x < right; ++x)
            if (img.pixelColor(x, y).red() > 120 && img.pixelColor(x, y).green() < 100)
                blend(img, x, y, Qt::black, 0.12);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Club sign on the roof.
    const QRectF sign(268, 7, 104, 11);
    p.setPen(QPen(QColor(30, 70, 40), 1));
    p.setBrush(QColor(250, 248, 236));
    p.drawRect(sign);
    p.setFont(font("DejaVu Sans Condensed", 8, true));
    p.setPen(QColor(24, 80, 40));
    p.drawText(sign, Qt::AlignCenter, "KESTAMO BOWLS CLUB");
    // Veranda: shade, windows and door behind the posts.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(left, eave + 6, right - left, floor - eave - 6));
    // Window slots start at 182 and step 34 while below 448. The slot at 318 falls within 12 of
    // the middle and is skipped, leaving room for the door; the other seven each get a frame and
    // two panes.
    for (double wx = left + 12; wx < right - 20; wx += 34) {
        if (std::abs(wx + 8 - (left + right) / 2) < 12) continue;
        p.setBrush(QColor(250, 250, 246));
        p.drawRect(QRectF(wx - 1, 30, 18, 13));
        QLinearGradient glass(0, 31, 0, 42);
        glass.setColorAt(0, QColor(120, 160, 200));
        glass.setColorAt(1, QColor(40, 60, 90));
        p.setBrush(glass);
        p.drawRect(QRectF(wx, 31, 7.5, 11));
        p.drawRect(QRectF(wx + 8.5, 31, 7.5, 11));
    }
    p.setBrush(QColor(110, 62, 36));
    // The door spans x 314 to 324, from row 29 down to the floor.
    p.drawRect(QRectF((left + right) / 2 - 5, 29, 10, floor - 29));
    p.setBrush(QColor(230, 200, 90));
    p.drawEllipse(QPointF((left + right) / 2 + 3, 42), 0.8, 0.8);
    // Veranda roof and trim.
    QLinearGradient vg(0, eave, 0, eave + 6);
    vg.setColorAt(0, QColor(80, 130, 86));
    vg.setColorAt(1, QColor(50, 96, 60));
    p.setBrush(vg);
    p.drawPolygon(QPolygonF{QPointF(left - 4, eave), QPointF(right + 4, eave), QPointF(right + 10, eave + 6),
                            QPointF(left - 10, eave + 6)});
    p.setBrush(QColor(250, 250, 244));
    p.drawRect(QRectF(left - 10, eave + 6, right - left + 20, 1.4));
    // People on the veranda.
    const QColor shirts[] = {QColor(250, 250, 250), QColor(240, 240, 236), QColor(200, 40, 40), QColor(40, 80, 160)};
    // Seven people, about 41 apart from x 190. Shirts cycle through the four colours, and those
    // with even i wear hats.
    for (int i = 0; i < 7; ++i) {
        const double x = left + 20 + i * 41 + rng.range(-4, 4);
        person(p, x, floor - 1, shirts[i % 4], QColor(230, 190, 150), QColor(230, 230, 226), i % 2 == 0);
    }
    // Posts and balustrade.
    for (double x = left - 8; x <= right + 9; x += 24.5) {
        p.setBrush(QColor(252, 252, 248));
        p.drawRect(QRectF(x, eave + 7, 2, floor - eave - 7));
    }
    p.setBrush(QColor(252, 252, 248));
    p.drawRect(QRectF(left - 8, 45, right - left + 17, 1.3));
    for (double x = left - 6; x < right + 8; x += 3) p.drawRect(QRectF(x, 46, 0.8, floor - 46));
    p.end();
    // The lawn from row 54 is laid after the building, and the garden bed after the lawn so its
    // flowers sit on the grass.
    lawn(img, 54, QColor(92, 150, 64), 1101);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Garden bed with flowers along the front.
    for (int i = 0; i < 160; ++i) {
        const double x = rng.range(left - 10, right + 10);
        const double y = rng.range(54, 58);
        const QColor flowers[] = {QColor(230, 40, 60), QColor(250, 210, 40), QColor(250, 250, 250), QColor(200, 80, 180)};
        p.setPen(Qt::NoPen);
        // Half the dots are leaf green and the rest one of four flower colours. The choice of
        // colour is a further draw from rng.
        p.setBrush(rng.chance(0.5) ? QColor(50, 110, 40) : flowers[rng.between(0, 3)]);
        p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    }
    p.end();
    finishBanner(img, 1201);
    return img;
}

// 2: trees and the long hedge, with a gate and benches.
QImage treesAndHedge() {
    QImage img = skyImage(QColor(110, 170, 228), QColor(214, 232, 244), 40, 502, 0.35);
    Rng rng(2002);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor leaves[] = {QColor(60, 120, 50), QColor(88, 140, 56), QColor(50, 100, 56), QColor(110, 150, 60),
                             QColor(140, 120, 50)};
    // The row of trees starts left of the image and runs past its right edge, so crowns reach both
    // borders. Each step moves on 22 to 40 pixels.
    double x = -10;
    int k = 0;
    while (x < kW + 20) {
        const int kind = (k * 7 + rng.between(0, 3)) % 4;
        // A leaf colour is drawn for every tree, even for conifers and poplars, which use fixed
        // entries instead. That keeps the order of draws the same whichever kind comes up.
        const QColor leaf = leaves[rng.between(0, 4)];
        if (kind == 0) roundTree(p, x, 46, rng.range(36, 52), leaf, rng);
        if (kind == 1) conifer(p, x, 46, rng.range(34, 50), scaled(leaves[2], 0.9), rng);
        if (kind == 2) poplar(p, x, 46, rng.range(40, 56), leaves[1], rng);
        if (kind == 3) roundTree(p, x, 46, rng.range(28, 40), leaf, rng);
        x += rng.range(22, 40);
        ++k;
    }
    p.end();
    lawn(img, 50, QColor(96, 152, 66), 2101);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The two hedges leave a gap from x 292 to 338, where the gate and its posts go.
    hedge(p, -4, 292, 30, 55, rng);
    hedge(p, 338, kW + 4, 30, 55, rng);
    // A white picket gate in the gap, and the path through it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 186, 150));
    // The path widens from x 296–334 at row 50 to x 286–344 at row 60.
    p.drawPolygon(QPolygonF{QPointF(296, 50), QPointF(334, 50), QPointF(344, 60), QPointF(286, 60)});
    p.setBrush(QColor(250, 250, 246));
    // Ten pickets from x 297 to 333, each with a pointed top.
    for (double gx = 297; gx < 334; gx += 4) {
        p.drawRect(QRectF(gx, 39, 2, 13));
        p.drawPolygon(QPolygonF{QPointF(gx, 39), QPointF(gx + 1, 37.5), QPointF(gx + 2, 39)});
    }
    p.drawRect(QRectF(296, 42, 38, 1.5));
    p.drawRect(QRectF(296, 48, 38, 1.5));
    p.setBrush(QColor(230, 230, 226));
    p.drawRect(QRectF(292, 34, 4, 20));
    p.drawRect(QRectF(334, 34, 4, 20));
    // Benches in front of the hedge.
    for (double bx : {60.0, 190.0, 420.0, 540.0}) {
        p.setBrush(QColor(120, 76, 40));
        p.drawRect(QRectF(bx, 46, 26, 2));
        p.drawRect(QRectF(bx, 42, 26, 1.6));
        p.setBrush(QColor(50, 40, 30));
        p.drawRect(QRectF(bx + 2, 48, 1.5, 5));
        p.drawRect(QRectF(bx + 22, 48, 1.5, 5));
    }
    // A lone figure in whites and a hat, by the bench at x 190.
    person(p, 200, 52, QColor(250, 250, 250), QColor(232, 192, 154), QColor(236, 236, 232), true);
    p.end();
    finishBanner(img, 2201);
    return img;
}

// Draws the flag flat on white at four times its size, then draws each one-pixel column as a strip
// into place. The strip is shifted by sin(phase + 5u) * 1.3 * u, which is zero at the pole and up
// to 1.3 at the fly, and its brightness changes by up to 12%.
void wavingFlag(QPainter& p, double poleX, double top, double w, double h, double phase,
                const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage flat = blank(static_cast<int>(w * 4), static_cast<int>(h * 4), Qt::white);
    {
        QPainter fp(&flat);
        fp.setRenderHint(QPainter::Antialiasing);
        fp.scale(4, 4);
        draw(fp, QRectF(0, 0, w, h));
    }
    // Slice the flag into columns and let each ride a wave.
    for (int col = 0; col < flat.width(); ++col) {
        const double u = static_cast<double>(col) / flat.width();
        const double dy = std::sin(phase + u * 5.0) * 1.3 * u;
        const double light = 1.0 + 0.12 * std::cos(phase + u * 5.0);
        QImage strip = flat.copy(col, 0, 1, flat.height());
        for (int y = 0; y < strip.height(); ++y) strip.setPixelColor(0, y, scaled(strip.pixelColor(0, y), light));
        // For a flag 22 wide the flat copy is 88 columns, each mapped to 0.25 pixel plus a 0.05
        // overlap that hides the seams between strips.
        p.drawImage(QRectF(poleX + 1 + u * w, top + dy, w / flat.width() + 0.05, h), strip);
    }
}

void flagpole(QPainter& p, double x, double top, double base) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 236, 236));
    p.drawRect(QRectF(x - 0.7, top, 1.4, base - top));
    p.setBrush(QColor(230, 190, 60));
    p.drawEllipse(QPointF(x, top), 1.2, 1.2);
}

// The diagonals are 0.22 of the height wide and clipped to the canton. save and restore keep the
// clip from lasting past this call. The red cross, 0.3 of the height wide, is painted over them.
void unionCanton(QPainter& p, const QRectF& r) {
    p.fillRect(r, QColor(1, 33, 105));
    p.save();
    p.setClipRect(r);
    p.setPen(QPen(Qt::white, r.height() * 0.22));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.restore();
    p.fillRect(QRectF(r.center().x() - r.height() * 0.15, r.top(), r.height() * 0.3, r.height()), QColor(200, 16, 46));
    p.fillRect(QRectF(r.left(), r.center().y() - r.height() * 0.15, r.width(), r.height() * 0.3), QColor(200, 16, 46));
}

// 3: flags over the scoreboard.
QImage flagsAndScoreboard() {
    QImage img = skyImage(QColor(80, 146, 222), QColor(196, 222, 242), 46, 503, 0.55);
    Rng rng(3003);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Thirty distant trees, then the lawn from row 52 and a hedge across the full width from row
    // 46 to 54.
    for (int i = 0; i < 30; ++i) roundTree(p, rng.range(0, kW), 52, rng.range(16, 28), QColor(66, 108, 58), rng);
    p.end();
    lawn(img, 52, QColor(92, 148, 62), 3101);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    hedge(p, -4, kW + 4, 46, 54, rng);

    // The scoreboard: a green board on legs with rink numbers and scores.
    const QRectF board(228, 5, 176, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 40));
    p.drawRect(QRectF(board.left() + 18, board.bottom(), 4, 12));
    p.drawRect(QRectF(board.right() - 22, board.bottom(), 4, 12));
    p.setBrush(QColor(250, 250, 246));
    p.drawRect(board.adjusted(-2, -2, 2, 2));
    p.setBrush(QColor(24, 84, 48));
    p.drawRect(board);
    p.setFont(font("DejaVu Sans Condensed", 8, true));
    p.setPen(QColor(250, 250, 240));
    p.drawText(QRectF(board.left() + 4, board.top() + 1, 32, 9), Qt::AlignVCenter | Qt::AlignLeft, "RINK");
    // The rink columns start at 268, 301.5, 335 and 368.5, each 17 wide. The score tiles below use
    // the same positions.
    for (int r = 0; r < 4; ++r)
        p.drawText(QRectF(board.left() + 40 + r * 33.5, board.top() + 1, 17, 9), Qt::AlignCenter, QString::number(r + 1));
    const int scores[2][4] = {{12, 7, 15, 9}, {8, 14, 11, 16}};
    p.setFont(font("DejaVu Sans Mono", 8, true));
    for (int row = 0; row < 2; ++row) {
        for (int r = 0; r < 4; ++r) {
            const QRectF tile(board.left() + 40 + r * 33.5, board.top() + 12 + row * 13, 17, 11);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(16, 16, 16));
            p.drawRect(tile);
            p.setPen(QColor(255, 226, 80));
            p.drawText(tile, Qt::AlignCenter, QString::number(scores[row][r]));
        }
        p.setPen(QColor(250, 250, 240));
        p.setFont(font("DejaVu Sans Condensed", 7, true));
        p.drawText(QRectF(board.left() + 4, board.top() + 12 + row * 13, 32, 11), Qt::AlignVCenter | Qt::AlignLeft,
                   row == 0 ? "HOME" : "AWAY");
        // The label font replaced the mono font set for the tiles, so the mono font is set again
        // before the next row's tiles.
        p.setFont(font("DejaVu Sans Mono", 8, true));
    }

    // Flags either side.
    struct Flag {
        double x;
        int kind;
    };
    // Ten flags, five on each side of the board, on poles from row 4 to 54.
    const Flag flags[] = {{30, 0}, {72, 1}, {114, 2}, {156, 3}, {198, 4},
                          {436, 4}, {478, 3}, {520, 0}, {562, 1}, {604, 2}};
    for (const Flag& f : flags) {
        flagpole(p, f.x, 4, 54);
        // The phase comes from the pole's x, so neighbouring flags are at different points of the
        // wave.
        const double phase = f.x * 0.05;
        wavingFlag(p, f.x, 5, 22, 13, phase, [&](QPainter& fp, const QRectF& r) {
            switch (f.kind) {
            case 0:  // national flag
                fp.fillRect(r, QColor(1, 33, 105));
                // The canton fills the top-left quarter of the flag.
                unionCanton(fp, QRectF(0, 0, r.width() / 2, r.height() / 2));
                fp.setPen(Qt::NoPen);
                fp.setBrush(Qt::white);
                fp.drawEllipse(QPointF(r.width() * 0.25, r.height() * 0.75), 1.6, 1.6);
                for (QPointF s : {QPointF(0.75, 0.2), QPointF(0.62, 0.45), QPointF(0.87, 0.42), QPointF(0.75, 0.8)})
                    fp.drawEllipse(QPointF(s.x() * r.width(), s.y() * r.height()), 0.9, 0.9);
                break;
            case 1:  // club colours, green and gold halves
                fp.fillRect(QRectF(0, 0, r.width(), r.height() / 2), QColor(0, 120, 64));
                fp.fillRect(QRectF(0, r.height() / 2, r.width(), r.height() / 2), QColor(250, 200, 30));
                break;
            case 2:  // state flag
                fp.fillRect(r, QColor(14, 30, 96));
                fp.setPen(Qt::NoPen);
                fp.setBrush(Qt::white);
                for (QPointF s : {QPointF(0.6, 0.25), QPointF(0.45, 0.5), QPointF(0.75, 0.5), QPointF(0.6, 0.8)})
                    fp.drawEllipse(QPointF(s.x() * r.width(), s.y() * r.height()), 1.2, 1.2);
                break;
            case 3:  // club pennant: maroon with a white bowl
                fp.fillRect(r, QColor(128, 24, 44));
                fp.setPen(Qt::NoPen);
                fp.setBrush(Qt::white);
                fp.drawEllipse(QPointF(r.width() * 0.45, r.height() / 2), 3.5, 3.5);
                fp.setBrush(QColor(128, 24, 44));
                fp.drawEllipse(QPointF(r.width() * 0.45 - 1.2, r.height() / 2), 1.2, 1.8);
                break;
            default:  // association flag: white with a green cross
                fp.fillRect(r, QColor(250, 250, 250));
                fp.fillRect(QRectF(r.width() * 0.35, 0, 3, r.height()), QColor(20, 120, 60));
                fp.fillRect(QRectF(0, r.height() / 2 - 1.5, r.width(), 3), QColor(20, 120, 60));
                break;
            }
        });
    }
    p.end();
    finishBanner(img, 3201);
    return img;
}

// The body outline is 34 long and 14 tall. Facing right moves the cabin 3 pixels further back from
// the front and puts the headlamp at the right end. The gradient is lighter at the roof and darker
// at the sills.
void car(QPainter& p, double x, double base, const QColor& body, bool facingRight) {
    QPainterPath shape;
    const double l = 34;
    shape.moveTo(x, base - 3);
    shape.lineTo(x, base - 8);
    shape.lineTo(x + (facingRight ? 8 : 6), base - 9);
    shape.lineTo(x + (facingRight ? 12 : 9), base - 14);
    shape.lineTo(x + (facingRight ? 25 : 22), base - 14);
    shape.lineTo(x + (facingRight ? 28 : 26), base - 9);
    shape.lineTo(x + l, base - 8);
    shape.lineTo(x + l, base - 3);
    shape.closeSubpath();
    QLinearGradient g(0, base - 14, 0, base - 2);
    g.setColorAt(0, scaled(body, 1.25));
    g.setColorAt(0.5, body);
    g.setColorAt(1, scaled(body, 0.6));
    p.setPen(QPen(scaled(body, 0.45), 0.6));
    p.setBrush(g);
    p.drawPath(shape);
    // Windows.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 190, 220));
    // a and b are the cabin's window ends. The two panes meet at its middle with a 1.2 gap and
    // slope out at their outer edges to follow the pillars.
    const double a = x + (facingRight ? 12.5 : 9.5), b = x + (facingRight ? 24.5 : 21.5);
    p.drawPolygon(QPolygonF{QPointF(a, base - 13.3), QPointF((a + b) / 2 - 0.6, base - 13.3),
                            QPointF((a + b) / 2 - 0.6, base - 9.4), QPointF(a - 2.8, base - 9.4)});
    p.drawPolygon(QPolygonF{QPointF((a + b) / 2 + 0.6, base - 13.3), QPointF(b, base - 13.3),
                            QPointF(b + 2.6, base - 9.4), QPointF((a + b) / 2 + 0.6, base - 9.4)});
    // Wheels.
    for (double wx : {x + 7.5, x + l - 7.5}) {
        p.setBrush(QColor(24, 24, 24));
        p.drawEllipse(QPointF(wx, base - 3), 3.2, 3.2);
        p.setBrush(QColor(170, 170, 176));
        p.drawEllipse(QPointF(wx, base - 3), 1.4, 1.4);
    }
    p.setBrush(QColor(255, 240, 190));
    p.drawRect(QRectF(facingRight ? x + l - 1.5 : x, base - 7.5, 1.5, 1.5));
}

// 4: the car park under the gums.
QImage carPark() {
    QImage img = skyImage(QColor(100, 160, 226), QColor(220, 232, 240), 40, 504, 0.25);
    Rng rng(4004);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scrub on the horizon.
    for (int i = 0; i < 50; ++i) {
        const QRectF r(rng.range(-10, kW), rng.range(28, 36), rng.range(14, 30), rng.range(8, 14));
        foliage(p, r, QColor(110, 130, 96), rng, 30, 1.8);
    }
    // The painter is ended before the asphalt rows 40 to 59 are written pixel by pixel,
    // brightening from 0.95 to about 1.045.
    p.end();
    // Asphalt with parking lines.
    for (int y = 40; y < kH; ++y)
        for (int x = 0; x < kW; ++x) img.setPixelColor(x, y, scaled(QColor(92, 92, 96), 0.95 + 0.1 * (y - 40) / 20.0));
    grain(img, QRect(0, 40, kW, 20), 0.09, 0.04, 6, 4101);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 220));
    // Bay lines every 44 from x 4. Each is a thin parallelogram that leans left, from x to x + 1.4
    // at row 44 down to x - 3 to x - 1.6 at row 60.
    for (double x = 4; x < kW; x += 44) p.drawPolygon(QPolygonF{QPointF(x, 44), QPointF(x + 1.4, 44), QPointF(x - 1.6, 60), QPointF(x - 3, 60)});
    // Kerb and a low timber fence.
    p.setBrush(QColor(190, 186, 176));
    p.drawRect(QRectF(0, 40, kW, 2));
    p.setBrush(QColor(130, 100, 70));
    for (double x = 0; x < kW; x += 14) p.drawRect(QRectF(x, 35, 2, 6));
    p.drawRect(QRectF(0, 36, kW, 1.3));
    // Gums along the fence line, some in front of the cars.
    for (double x : {24.0, 118.0, 236.0, 330.0, 452.0, 560.0}) gumTree(p, x + rng.range(-6, 6), 42, rng.range(36, 44), rng);
    const QColor bodies[] = {QColor(196, 30, 36), QColor(238, 238, 236), QColor(30, 70, 150), QColor(170, 172, 178),
                             QColor(40, 110, 70), QColor(220, 180, 40), QColor(40, 40, 44)};
    int i = 0;
    // Bays start at x 14, 44 apart, giving 14 bays. Each bay is left empty with chance 0.2. i
    // counts only the filled bays, and (i * 3) % 7 runs 0, 3, 6, 2, 5, 1, 4, so all seven colours
    // come up before one repeats.
    for (double x = 10; x < kW - 30; x += 44) {
        if (rng.chance(0.2)) continue;
        car(p, x + 4, 58, bodies[(i++ * 3) % 7], rng.chance(0.5));
    }
    // A "P" sign.
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(404, 22, 1.5, 20));
    p.setBrush(QColor(30, 80, 170));
    p.drawRect(QRectF(399, 16, 11, 10));
    p.setPen(Qt::white);
    p.setFont(font("DejaVu Sans", 9, true));
    p.drawText(QRectF(399, 16, 11, 10), Qt::AlignCenter, "P");
    p.end();
    finishBanner(img, 4201);
    return img;
}

// 5: evening light over the club.
QImage evening() {
    // The sky has two parts, with t = y / 46. Rows 0 to 22 go from blue to mauve, and from row 23
    // (t 0.5) it goes from mauve to orange. The cap at 1 keeps rows 46 and below orange.
    QImage img = blank(kW, kH);
    for (int y = 0; y < kH; ++y) {
        const double t = static_cast<double>(y) / 46.0;
        QColor c;
        if (t < 0.5) c = mix(QColor(52, 54, 120), QColor(170, 86, 120), t / 0.5);
        else c = mix(QColor(170, 86, 120), QColor(252, 178, 84), std::min(1.0, (t - 0.5) / 0.5));
        for (int x = 0; x < kW; ++x) img.setPixelColor(x, y, c);
    }
    // Sun glow and thin lit clouds.
    const QPointF sun(438, 44);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The vertical distance is scaled by 1.6, so the glow is wider than it is tall. Its
            // strength falls from 0.55 at the sun to 0 at distance 150.
            const double d = std::hypot(x - sun.x(), (y - sun.y()) * 1.6);
            blend(img, x, y, QColor(255, 236, 170), std::clamp(1.0 - d / 150.0, 0.0, 1.0) * 0.55);
            const double n = fbm(x / 60.0, y / 6.0, 505, 4);
            // Lit clouds appear only above row 36, where the noise passes 0.58; they reach full
            // strength (0.6) at noise 0.78.
            if (y < 36 && n > 0.58) blend(img, x, y, QColor(255, 160, 120), std::min(1.0, (n - 0.58) * 5) * 0.6);
        }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The sun disc fades to a transparent edge at radius 12.
    QRadialGradient sg(sun, 12);
    sg.setColorAt(0, QColor(255, 250, 220));
    sg.setColorAt(0.7, QColor(255, 220, 140));
    sg.setColorAt(1, QColor(255, 200, 120, 0));
    p.setBrush(sg);
    p.drawEllipse(sun, 12, 12);
    Rng rng(5005);
    const QColor dusk(34, 24, 40);
    // Tree line and the clubhouse in silhouette.
    for (int i = 0; i < 45; ++i) {
        const double x = rng.range(-10, kW + 10);
        const double h = rng.range(12, 30);
        p.setBrush(dusk);
        p.drawEllipse(QRectF(x - h * 0.4, 50 - h, h * 0.8, h * 0.75));
        p.drawRect(QRectF(x - 1, 50 - h * 0.4, 2, h * 0.4));
    }
    p.setBrush(QColor(26, 18, 32));
    // The clubhouse silhouette: a roof from x 94 to 306, walls from x 100 to 300 down to row 54,
    // and a chimney at x 240.
    p.drawPolygon(QPolygonF{QPointF(110, 26), QPointF(290, 26), QPointF(306, 36), QPointF(94, 36)});
    p.drawRect(QRectF(100, 36, 200, 18));
    p.drawRect(QRectF(240, 20, 5, 8));
    // Warm windows.
    for (double wx = 112; wx < 290; wx += 22) {
        QRadialGradient glow(QPointF(wx + 5, 42), 9);
        glow.setColorAt(0, QColor(255, 210, 110, 120));
        glow.setColorAt(1, QColor(255, 210, 110, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(wx + 5, 42), 9, 7);
        p.setBrush(QColor(255, 214, 120));
        p.drawRect(QRectF(wx, 39, 10, 7));
        p.setBrush(QColor(26, 18, 32));
        p.drawRect(QRectF(wx + 4.6, 39, 0.8, 7));
    }
    // Light towers switched on for twilight bowls.
    for (double lx : {40.0, 340.0, 590.0}) {
        p.setBrush(QColor(30, 22, 36));
        p.drawRect(QRectF(lx - 0.8, 8, 1.6, 46));
        p.drawRect(QRectF(lx - 5, 7, 10, 3));
        QRadialGradient lg(QPointF(lx, 9), 14);
        lg.setColorAt(0, QColor(255, 255, 230, 230));
        lg.setColorAt(0.25, QColor(255, 240, 200, 120));
        lg.setColorAt(1, QColor(255, 240, 200, 0));
        p.setBrush(lg);
        p.drawEllipse(QPointF(lx, 9), 14, 10);
    }
    // Birds heading home.
    p.setPen(QPen(QColor(40, 30, 50), 0.9));
    p.setBrush(Qt::NoBrush);
    // Each bird is two quadratic curves meeting at its point, making a shallow V 6 pixels wide.
    for (QPointF b : {QPointF(500, 14), QPointF(512, 10), QPointF(522, 16), QPointF(180, 8)}) {
        QPainterPath v;
        v.moveTo(b + QPointF(-3, -1.5));
        v.quadTo(b + QPointF(-1, -1.5), b);
        v.quadTo(b + QPointF(1, -1.5), b + QPointF(3, -1.5));
        p.drawPath(v);
    }
    p.end();
    // Grass in the last light.
    for (int y = 52; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The grass warms towards x 438, under the sun, fading to plain dark green 260 pixels
            // either side.
            const double glow = std::clamp(1.0 - std::abs(x - sun.x()) / 260.0, 0.0, 1.0);
            img.setPixelColor(x, y, mix(QColor(40, 56, 30), QColor(120, 110, 50), glow * 0.7));
        }
    grain(img, QRect(0, 52, kW, 8), 0.1, 0.05, 6, 5101);
    finishBanner(img, 5201);
    return img;
}

// 6: the spectators' stand.
QImage stand() {
    QImage img = skyImage(QColor(104, 162, 226), QColor(210, 228, 242), 30, 506, 0.4);
    Rng rng(6006);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Ten trees on each side with bases on row 40, drawn before the stand so it covers their inner
    // edges.
    for (int i = 0; i < 10; ++i) roundTree(p, rng.range(0, 60), 40, rng.range(26, 36), QColor(64, 116, 54), rng);
    for (int i = 0; i < 10; ++i) roundTree(p, rng.range(570, kW), 40, rng.range(26, 36), QColor(64, 116, 54), rng);
    const double left = 48, right = 584;
    // Back wall and tiers.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 146, 140));
    // The back wall spans x 48 to 584 and rows 8 to 52.
    p.drawRect(QRectF(left, 8, right - left, 44));
    const int tiers = 5;
    const double tierH = 8;
    // Five tiers at rows 12, 20, 28, 36 and 44, each 8 tall, alternating in shade, with a 2-pixel
    // green bench near the foot of each.
    for (int t = 0; t < tiers; ++t) {
        const double y = 12 + t * tierH;
        p.setBrush(t % 2 ? QColor(128, 124, 118) : QColor(118, 114, 108));
        p.drawRect(QRectF(left, y, right - left, tierH));
        p.setBrush(QColor(30, 90, 60));
        p.drawRect(QRectF(left, y + tierH - 2.5, right - left, 2));  // green bench
    }
    // The crowd, row by row from the back.
    // Bowls crowds come in whites and soft summer colours.
    const QColor shirts[] = {QColor(250, 250, 250), QColor(246, 246, 240), QColor(240, 238, 226), QColor(250, 250, 250),
                             QColor(196, 70, 64),   QColor(60, 90, 160),   QColor(236, 210, 120), QColor(90, 150, 100),
                             QColor(150, 190, 224)};
    const QColor skins[] = {QColor(240, 200, 164), QColor(214, 166, 124), QColor(170, 120, 84), QColor(232, 190, 150)};
    for (int t = 0; t < tiers; ++t) {
        // baseY is the tier's top plus 6, just above its bench. Shirts start 4.5 above it and
        // heads are centred 5.8 above it.
        const double baseY = 12 + t * tierH + tierH - 2;
        // The starting x moves 2 pixels on alternate tiers so the rows stagger; spacing is 4 to
        // 6.5 pixels. Each seat is empty with chance 0.12; a spectator wears a hat with chance
        // 0.3, mostly white, and raises an arm with chance 0.08.
        for (double x = left + 3 + (t % 2) * 2; x < right - 3; x += rng.range(4.0, 6.5)) {
            if (rng.chance(0.12)) continue;
            const QColor shirt = shirts[rng.between(0, 8)];
            const QColor skin = skins[rng.between(0, 3)];
            p.setBrush(shirt);
            p.drawRect(QRectF(x - 1.6, baseY - 4.5, 3.2, 3.2));
            p.setBrush(skin);
            p.drawEllipse(QPointF(x, baseY - 5.8), 1.25, 1.3);
            if (rng.chance(0.3)) {
                p.setBrush(rng.chance(0.7) ? QColor(252, 252, 248) : shirt);
                p.drawRect(QRectF(x - 1.9, baseY - 7.4, 3.8, 0.9));
                p.drawRect(QRectF(x - 1.0, baseY - 8.0, 2.0, 0.9));
            }
            if (rng.chance(0.08)) {  // a wave or a raised arm
                p.setBrush(skin);
                p.drawRect(QRectF(x + 1.4, baseY - 9, 0.9, 4));
            }
        }
    }
    // Roof on columns.
    QLinearGradient roof(0, 0, 0, 9);
    roof.setColorAt(0, QColor(236, 236, 230));
    roof.setColorAt(1, QColor(170, 170, 164));
    p.setBrush(roof);
    // The roof is drawn after the crowd and overhangs the wall by 8 on each side.
    p.drawPolygon(QPolygonF{QPointF(left - 8, 9), QPointF(left + 6, 0), QPointF(right - 6, 0), QPointF(right + 8, 9)});
    p.setBrush(QColor(30, 90, 60));
    p.drawRect(QRectF(left - 8, 8, right - left + 16, 2));
    p.setBrush(QColor(230, 230, 226));
    // Columns every 67 from x 48 to 584, nine in all.
    for (double x = left; x <= right; x += 67) p.drawRect(QRectF(x - 1, 10, 2, 42));
    // Name on the fascia.
    p.setFont(font("DejaVu Sans Condensed", 7, true));
    p.setPen(QColor(30, 80, 50));
    // The name sits in the roof's top band, rows 0.5 to 8.5.
    p.drawText(QRectF(left, 0.5, right - left, 8), Qt::AlignCenter, "MEMBERS STAND");
    p.end();
    // The lawn from row 53 is laid before the front rail is drawn over it.
    lawn(img, 53, QColor(90, 148, 62), 6101);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Front rail.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawRect(QRectF(left - 4, 49, right - left + 8, 1.5));
    // Rail posts every 8 pixels, 5 tall, hanging from the rail.
    for (double x = left - 4; x <= right + 4; x += 8) p.drawRect(QRectF(x, 49, 1, 5));
    p.end();
    finishBanner(img, 6201);
    return img;
}

}  // namespace

// Appends the six scenes as HEAD1 to HEAD6 in this order. Each builds its own image from its own
// fixed seeds.
void addBanners(Assets& out) {
    out.pictures.push_back({"HEAD1", clubhouse()});
    out.pictures.push_back({"HEAD2", treesAndHedge()});
    out.pictures.push_back({"HEAD3", flagsAndScoreboard()});
    out.pictures.push_back({"HEAD4", carPark()});
    out.pictures.push_back({"HEAD5", evening()});
    out.pictures.push_back({"HEAD6", stand()});
}

}  // namespace kestamo::assetgen
