// Full-window backgrounds: Game Setup, the tournament bracket, the honour
// board and the confetti frames of a title.
#include "Makers.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace kestamo::assetgen {

namespace {

// Positions are given in twips at 15 per pixel and truncated, so px(500) is 33, px(740) is 49 and
// px(1220) is 81.
constexpr int px(int twips) { return twips / 15; }

void feltBackground(QImage& img, const QColor& base, std::uint32_t seed) {
    img.fill(base);
    // The base fill is replaced first, so grain always works on a flat colour and the seed alone
    // fixes the pattern.
    grain(img, img.rect(), 0.045, 0.05, 16, seed);
}

// A sunken frame: dark above and left, light below and right.
void well(QImage& img, const QRect& r, double depth = 1.0) {
    for (int x = r.left(); x <= r.right(); ++x) {
        blend(img, x, r.top(), Qt::black, 0.45 * depth);
        blend(img, x, r.bottom(), Qt::white, 0.35 * depth);
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        blend(img, r.left(), y, Qt::black, 0.45 * depth);
        blend(img, r.right(), y, Qt::white, 0.35 * depth);
    }
}

// A raised border round the whole window.
void raisedBorder(QImage& img, int width, const QColor& base) {
    // Ring i lies i pixels in from each edge; t runs from 0 towards 1, so the light side fades
    // from 1.35 down and the dark side rises from 0.55 as the rings move inwards.
    for (int i = 0; i < width; ++i) {
        const double t = static_cast<double>(i) / width;
        const QColor light = scaled(base, 1.35 - 0.2 * t);
        const QColor dark = scaled(base, 0.55 + 0.2 * t);
        for (int x = i; x < img.width() - i; ++x) {
            // Because the vertical pass follows, the top-right corner of each ring ends dark and
            // the bottom-left ends light.
            put(img, x, i, light);
            put(img, x, img.height() - 1 - i, dark);
        }
        for (int y = i; y < img.height() - i; ++y) {
            put(img, i, y, light);
            put(img, img.width() - 1 - i, y, dark);
        }
    }
}

// Two rows, dark at y and light at y + 1, so the line looks cut into the felt.
void engravedLine(QImage& img, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
        blend(img, x, y, Qt::black, 0.4);
        blend(img, x, y + 1, Qt::white, 0.35);
    }
}

QImage setupBackground() {
    QImage img = blank(226, 210);
    feltBackground(img, olive(), 71);
    raisedBorder(img, 3, olive());
    // Two colour panels, one per player, with a well for every swatch.
    for (const QRect& r : {QRect(26, 3, 79, 78), QRect(122, 3, 79, 78)}) {
        // Each panel is darkened to 0.9 before its well is drawn, so the well's edges blend over
        // the darker felt.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) img.setPixelColor(x, y, scaled(img.pixelColor(x, y), 0.9));
        well(img, r, 0.8);
    }
    // Swatch columns fall every 16 px (33, 49, 65, 81 and 128, 145, 160, 177), rows at 28 and 44;
    // each 17 x 17 well starts one pixel before the 15 px swatch, leaving a one-pixel ring on
    // every side.
    const int p1[] = {px(500), px(740), px(980), px(1220)};
    const int p2[] = {px(1930), px(2175), px(2410), px(2660)};
    for (int row : {px(420), px(660)}) {
        for (int x : p1) well(img, QRect(x - 1, row - 1, 17, 17));
        for (int x : p2) well(img, QRect(x - 1, row - 1, 17, 17));
    }
    // Colour-name plates under the swatches.
    for (int x : {px(495), px(1935)}) {
        // The plates start 35 px and 130 px in, at y 63, and are lightened to 1.12 so they stand
        // out from the panels.
        const QRect r(x + 2, px(940) + 1, 59, 17);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int xx = r.left(); xx <= r.right(); ++xx)
                img.setPixelColor(xx, y, scaled(img.pixelColor(xx, y), 1.12));
        well(img, r, 0.6);
    }
    // Separators between the groups of choices.
    for (int y : {px(1270), px(1770), px(2240)}) engravedLine(img, px(480), px(2875), y);
    // Wells round the choice boxes and the shots box, and a tray for the buttons.
    well(img, QRect(px(2085) - 2, px(1420) - 1, 52, 21), 0.7);
    well(img, QRect(px(2085) - 2, px(1860) - 2, 49, 24), 0.7);
    well(img, QRect(px(2325) - 2, px(2380) - 1, 36, 21), 0.7);
    // The tray spans x 30 to 194 and y 180 to 206 and is darkened to 0.85 before its well is
    // drawn.
    const QRect tray(px(500) - 3, px(2750) - 3, 165, 27);
    for (int y = tray.top(); y <= tray.bottom(); ++y)
        for (int x = tray.left(); x <= tray.right(); ++x) img.setPixelColor(x, y, scaled(img.pixelColor(x, y), 0.85));
    well(img, tray);
    return img;
}

// Every cup, handle and plinth measure scales with the width of r, and the plinth stretches down
// to r.bottom(); with the 31 x 50 rectangle used here, the plinth starts 34.1 px down and is about
// 15.9 px tall.
void trophy(QPainter& p, const QRectF& r) {
    const QColor gold(232, 186, 52);
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0.0, QColor(150, 100, 20));
    g.setColorAt(0.35, QColor(255, 236, 150));
    g.setColorAt(0.6, gold);
    g.setColorAt(1.0, QColor(120, 80, 14));
    const double cx = r.center().x();
    const double w = r.width();
    const double top = r.top();
    p.setPen(QPen(QColor(90, 60, 10), 0.8));
    // Handles.
    p.setBrush(Qt::NoBrush);
    QPen handle(QColor(200, 150, 40), 2.2);
    p.setPen(handle);
    // Qt arc angles are in sixteenths of a degree, so 60 * 16 with a 200 * 16 span draws a 200
    // degree arc starting at 60 degrees.
    p.drawArc(QRectF(cx - w * 0.5, top + 3, w * 0.32, w * 0.36), 60 * 16, 200 * 16);
    p.drawArc(QRectF(cx + w * 0.18, top + 3, w * 0.32, w * 0.36), -80 * 16, 200 * 16);
    // Cup.
    QPainterPath cup;
    cup.moveTo(cx - w * 0.34, top + 1);
    cup.lineTo(cx + w * 0.34, top + 1);
    cup.cubicTo(cx + w * 0.34, top + w * 0.55, cx + w * 0.12, top + w * 0.72, cx + w * 0.06, top + w * 0.78);
    cup.lineTo(cx + w * 0.06, top + w * 0.98);
    cup.lineTo(cx + w * 0.22, top + w * 1.1);
    cup.lineTo(cx - w * 0.22, top + w * 1.1);
    cup.lineTo(cx - w * 0.06, top + w * 0.98);
    cup.lineTo(cx - w * 0.06, top + w * 0.78);
    cup.cubicTo(cx - w * 0.12, top + w * 0.72, cx - w * 0.34, top + w * 0.55, cx - w * 0.34, top + 1);
    p.setPen(QPen(QColor(110, 72, 10), 0.8));
    p.setBrush(g);
    p.drawPath(cup);
    p.setBrush(QColor(255, 240, 170));
    p.setPen(Qt::NoPen);
    // A pale ellipse over the top edge of the cup forms the open rim.
    p.drawEllipse(QRectF(cx - w * 0.34, top - 0.5, w * 0.68, 3));
    // Plinth.
    QLinearGradient wood(0, top + w * 1.1, 0, r.bottom());
    wood.setColorAt(0, QColor(110, 60, 30));
    wood.setColorAt(1, QColor(60, 30, 14));
    p.setBrush(wood);
    p.setPen(QPen(QColor(40, 20, 8), 0.8));
    p.drawRect(QRectF(cx - w * 0.32, top + w * 1.1, w * 0.64, r.bottom() - top - w * 1.1));
    p.setBrush(QColor(235, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(cx - w * 0.18, top + w * 1.18, w * 0.36, 3));
}

QImage tourneyBackground() {
    QImage img = blank(226, 210);
    feltBackground(img, olive(), 83);
    raisedBorder(img, 3, olive());

    // Slot tops in twips: eight for round one, four for round two, two for round three and one
    // winner slot, so each later slot is fed by a pair in the round before it.
    const int r1Top[] = {470, 750, 1030, 1320, 1610, 1890, 2170, 2460};
    const int r2Top[] = {600, 1190, 1740, 2320};
    const int r3Top[] = {900, 2030};
    const int r1Left = 520, r2Left = 1230, r3Left = 1940, winLeft = 2490, winTop = 1470;

    // Slots for the tokens.
    auto slot = [&](int left, int top) { well(img, QRect(px(left) - 1, px(top) - 1, 17, 17)); };
    for (int t : r1Top) slot(r1Left, t);
    for (int t : r2Top) slot(r2Left, t);
    for (int t : r3Top) slot(r3Left, t);
    slot(winLeft, winTop);
    // Button tray along the bottom.
    const QRect tray(px(140) - 2, px(2800) - 2, px(3250) - px(140) + 4, 20);
    for (int y = tray.top(); y <= tray.bottom(); ++y)
        for (int x = tray.left(); x <= tray.right(); ++x) img.setPixelColor(x, y, scaled(img.pixelColor(x, y), 0.85));
    well(img, tray);

    QPainter p(&img);
    // Bracket lines: from each pair's right edges to the box they feed.
    const QColor line(250, 246, 214);
    const QColor shadow(60, 64, 20, 150);
    // Each bracket is drawn as a ']' from the two source slots' right edges to a middle x, then a
    // stub at the target's height into its left edge. The shadow pass, offset by (1,1), goes first
    // so the pale line sits on top. For round one, fromRight is 50, toLeft is 80 and mid is 65.
    auto join = [&](QPointF a, QPointF b, QPointF to, double fromRight, double toLeft) {
        const double mid = std::round((fromRight + toLeft) / 2);
        const QPolygonF upper{QPointF(fromRight, a.y()), QPointF(mid, a.y()), QPointF(mid, b.y()),
                              QPointF(fromRight, b.y())};
        for (int pass = 0; pass < 2; ++pass) {
            const QPointF off = pass == 0 ? QPointF(1, 1) : QPointF(0, 0);
            p.setPen(QPen(pass == 0 ? shadow : line, 1));
            p.drawPolyline(upper.translated(off));
            p.drawLine(QPointF(mid, to.y()) + off, QPointF(toLeft, to.y()) + off);
        }
    };
    // Slots are 15 px wide and start at px(left), so +7 is the middle pixel.
    auto centre = [](int left, int top) { return QPointF(px(left) + 7, px(top) + 7); };
    const double r1Right = px(r1Left) + 16, r2Right = px(r2Left) + 16, r3Right = px(r3Left) + 16;
    for (int i = 0; i < 4; ++i)
        join(centre(r1Left, r1Top[2 * i]), centre(r1Left, r1Top[2 * i + 1]), centre(r2Left, r2Top[i]),
             r1Right, px(r2Left) - 2);
    for (int i = 0; i < 2; ++i)
        join(centre(r2Left, r2Top[2 * i]), centre(r2Left, r2Top[2 * i + 1]), centre(r3Left, r3Top[i]),
             r2Right, px(r3Left) - 2);
    join(centre(r3Left, r3Top[0]), centre(r3Left, r3Top[1]), centre(winLeft, winTop), r3Right, px(winLeft) - 2);

    // Column headings.
    p.setFont(font("DejaVu Sans Condensed", 8, true));
    const QColor ink(24, 56, 40);
    const QColor lift(214, 220, 150);
    auto heading = [&](double cx, const QString& s) {
        // The heading box spans y 11 to 25; the light copy offset by (1,1) is drawn first so the
        // dark ink stays on top.
        const QRectF r(cx - 30, 11, 60, 14);
        p.setPen(lift);
        p.drawText(r.translated(1, 1), Qt::AlignCenter, s);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, s);
    };
    heading(px(r1Left) + 7.5, "Round1");
    heading(px(r2Left) + 7.5, "Round2");
    heading(px(r3Left) + 7.5, "Round3");
    heading(px(winLeft) + 7.5, "Winner");
    // The dark row 26 over the light row 27 makes an engraved rule just under the headings.
    for (int x = 8; x < 218; ++x) {
        img.setPixelColor(x, 26, scaled(img.pixelColor(x, 26), 0.7));
        img.setPixelColor(x, 27, scaled(img.pixelColor(x, 27), 1.2));
    }

    // The trophy over the winner's box.
    p.setRenderHint(QPainter::Antialiasing);
    // x 158 plus half of 31 centres the trophy at 173.5, over the winner slot's centre at 173; it
    // spans y 42 to 92, above the slot at y 98.
    trophy(p, QRectF(px(winLeft) - 8, 42, 31, 50));
    p.end();
    return img;
}

QImage honourBoard() {
    QImage img = blank(617, 391);
    // Dark stained wood with long grain.
    const QColor wood(70, 38, 20);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // x is divided by 90 and y by only 2.6, so the noise changes slowly along a row and
            // quickly down the board, which gives long horizontal grain.
            const double g = fbm(x / 90.0, y / 2.6, 97, 4);
            const double streak = 0.86 + 0.28 * g + 0.04 * std::sin(y * 0.9 + g * 6);
            img.setPixelColor(x, y, scaled(wood, streak));
        }
    grain(img, img.rect(), 0.03, 0.0, 8, 101);
    // The year is printed three pixels from the left edge: the frame stays thin.
    raisedBorder(img, 2, QColor(110, 64, 34));
    const QColor goldLine(214, 176, 96);
    auto hline = [&](int x0, int x1, int y, const QColor& c, double a) {
        for (int x = x0; x <= x1; ++x) blend(img, x, y, c, a);
    };
    auto vline = [&](int x, int y0, int y1, const QColor& c, double a) {
        for (int y = y0; y <= y1; ++y) blend(img, x, y, c, a);
    };
    // Gilt inner frame.
    hline(2, 614, 2, goldLine, 0.8);
    hline(2, 614, 388, goldLine, 0.8);
    vline(2, 2, 388, goldLine, 0.5);
    vline(614, 2, 388, goldLine, 0.8);

    // Column places in twips: year, then Club .. World; the right half is
    // the same board 4600 twips further right.
    const int cols[] = {50, 510, 1200, 1890, 2580, 3270, 3990};
    const char* const heads[] = {"Year", "Club", "District", "Group", "State", "Nation", "World"};
    const int halfShift = 4600;
    const QColor rule(226, 200, 140);
    const int top = 34;
    for (int half = 0; half < 2; ++half) {
        const int shift = half * halfShift;
        // x0 is 2 for the left half and 309 for the right; the left half ends at 306, just short
        // of the centre divider, and the right half ends at 608.
        const int x0 = px(cols[0] + shift) - 1;
        const int x1 = half == 0 ? px(4650) - 4 : 608;
        // The right half stops at 360 so its columns clear the button tray that starts at y 364.
        const int bottom = half == 0 ? 387 : 360;
        // Rule under the heads and faint lines between the rows.
        hline(x0, x1, top, rule, 0.9);
        hline(x0, x1, top + 1, Qt::black, 0.4);
        // Row lines fall every 200 twips from 800, at y px(row) - 1 (52, 65, and so on); the right
        // half stops at 5200 (y 345) to stay above the tray.
        for (int row = 600; row <= (half == 0 ? 5600 : 5200); row += 200)
            if (row > 600) hline(x0 + 1, x1 - 1, px(row) - 1, rule, 0.1);
        for (int c = 1; c < 7; ++c) {
            const int x = px(cols[c] + shift) - 2;
            vline(x, 7, bottom, rule, 0.75);
            vline(x + 1, 7, bottom, Qt::black, 0.3);
            // Runner-up and champion share the column; champions start 345 twips in.
            const int sub = px(cols[c] + shift + 345) - 2;
            for (int y = 22; y <= bottom; y += 2) blend(img, sub, y, rule, 0.25);
        }
        if (half == 0) {
            // Two gilt lines at 307 and 305, with a dark line at 308, make the divider between the
            // halves.
            vline(px(4650) - 3, 6, 384, goldLine, 0.9);
            vline(px(4650) - 2, 6, 384, Qt::black, 0.4);
            vline(px(4650) - 5, 6, 384, goldLine, 0.9);
        }
    }
    // Tray for the three buttons under the right half.
    const QRect tray(px(4650) - 1, 364, 306, 24);
    for (int y = tray.top(); y <= tray.bottom(); ++y)
        for (int x = tray.left(); x <= tray.right(); ++x) img.setPixelColor(x, y, scaled(img.pixelColor(x, y), 0.75));
    well(img, tray);

    QPainter p(&img);
    const QColor gilt(238, 206, 120);
    const QColor deep(30, 14, 6);
    for (int half = 0; half < 2; ++half) {
        const int shift = half * halfShift;
        for (int c = 0; c < 7; ++c) {
            // Each heading box spans from its column's separator to the next one; the last column
            // ends at the centre divider (305) on the left half and at 611 on the right.
            const double left = c == 0 ? px(cols[c] + shift) : px(cols[c] + shift) - 2;
            const double right = c < 6 ? px(cols[c + 1] + shift) - 2 : (half == 0 ? px(4650) - 5 : 611);
            // The font is set again on every pass because the sub-heading below switches it to the
            // smaller face.
            p.setFont(font("Liberation Serif", 12, true));
            const QRectF headRect(left, 6, right - left, 15);
            p.setPen(deep);
            p.drawText(headRect.translated(1, 1), Qt::AlignCenter, heads[c]);
            p.setPen(gilt);
            p.drawText(headRect, Qt::AlignCenter, heads[c]);
            if (c > 0) {
                p.setFont(font("DejaVu Sans", 8, false));
                p.setPen(QColor(220, 196, 150));
                // Every column except Year gets this sub-heading, over the runner-up and champion
                // halves marked by the dotted line.
                p.drawText(QRectF(left, 21, right - left, 12), Qt::AlignCenter, "Rup-Chp");
            }
        }
    }
    p.end();
    return img;
}

// Confetti on pure white, the colour that is see-through over the window.
// The pattern repeats every 105 rows and each piece falls 21 or 42 rows a
// frame, so frame 6 would equal frame 1 and the loop of five runs on
// without a jump.
std::vector<QImage> confetti() {
    const QColor colours[] = {QColor(230, 30, 40),  QColor(250, 200, 0),  QColor(30, 90, 220),
                              QColor(20, 170, 70),  QColor(220, 40, 170), QColor(255, 120, 0),
                              QColor(0, 170, 200),  QColor(140, 60, 200)};
    struct Piece {
        double x, y, fall, sway, phase;
        QColor colour;
        int kind;
    };
    constexpr double kRepeat = 105;
    // A fixed seed makes the 64 pieces, and so all five frames, the same on every run.
    Rng rng(0xC0FE77u);
    std::vector<Piece> pieces;
    for (int i = 0; i < 64; ++i)
        pieces.push_back({rng.range(0, 226), rng.range(0, kRepeat), rng.chance(0.6) ? 21.0 : 42.0,
                          rng.range(1, 4), rng.range(0, 2 * M_PI), colours[rng.between(0, 7)],
                          rng.between(0, 3)});
    std::vector<QImage> frames;
    for (int f = 0; f < 5; ++f) {
        QImage img = blank(226, 210, Qt::white);
        for (const Piece& pc : pieces) {
            // 210 rows is exactly two repeats of 105, so each piece is drawn once in each half to
            // fill the full height.
            for (int copy = 0; copy < 2; ++copy) {
                // After five frames a 21-row piece has moved 105 rows (one repeat) and a 42-row
                // piece 210 rows (the full height); fmod wraps the position back into the picture.
                const double y = std::fmod(pc.y + copy * kRepeat + pc.fall * f, 210.0);
                // The sway term can reach -4, so adding 226 keeps fmod's argument positive; the
                // sine's phase step of 2π/5 brings it back to the same value after five frames.
                const double x = std::fmod(pc.x + pc.sway * std::sin(pc.phase + f * 2 * M_PI / 5) + 226, 226.0);
                // Pieces turn over as they fall: flat, tilted, edge-on.
                const int turn = (pc.kind + f) % 4;
                int w = 3, h = 3;
                if (turn == 1) w = 4, h = 2;
                if (turn == 2) w = 1, h = 4;
                if (turn == 3) w = 2, h = 4;
                const QColor c = turn == 2 ? scaled(pc.colour, 0.7) : pc.colour;
                for (int dy = 0; dy < h; ++dy)
                    for (int dx = 0; dx < w; ++dx)
                        put(img, (static_cast<int>(x) + dx) % 226, (static_cast<int>(y) + dy) % 210, c);
            }
        }
        frames.push_back(img);
    }
    return frames;
}

}  // namespace

void addScreens(Assets& out) {
    out.pictures.push_back({"SELECT", setupBackground()});
    out.pictures.push_back({"TOURNEY", tourneyBackground()});
    out.pictures.push_back({"BOARD", honourBoard()});
    // The frames are stored in order as CONF1 to CONF5.
    const std::vector<QImage> conf = confetti();
    for (std::size_t i = 0; i < conf.size(); ++i)
        out.pictures.push_back({QString("CONF%1").arg(i + 1), conf[i]});
}

}  // namespace kestamo::assetgen
