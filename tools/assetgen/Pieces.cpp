// Bowls, colour swatches, buttons and grade badges.
#include "Makers.h"

#include <QRadialGradient>

namespace kestamo::assetgen {

namespace {

// Weighted luma (0.3 R, 0.59 G, 0.11 B) below 110 counts as dark, so pure blue (about 28) is dark
// and pure yellow (about 227) is light; the bowl highlight, the bias-mark colour and the swatch
// highlight all switch on it.
bool isDark(const QColor& c) { return 0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue() < 110; }

// A 5 x 6 bowl seen from above. The bias mark sits on the side it was aimed
// to and shows more of itself as the bowl leans over in its run: one pixel
// at stage 1, two at stage 2, a two by two patch at stage 3.
QImage bowl(const QColor& base, bool left, int stage) {
    // The four corners are cut off so the 5 x 6 block reads as round; pixels marked '.' stay
    // transparent.
    static const char* const mask[6] = {".###.", "#####", "#####", "#####", "#####", ".###."};
    QImage img = blank(5, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (mask[y][x] != '#') continue;
            // Shading falls off diagonally from the top-left: pixel (1,1) gets 1.14, (2,2) exactly
            // 1.0, and (3,5) gets 0.72 before the rim factor below takes it to about 0.58.
            double f = 1.0 - 0.07 * (x + y - 4);
            if (y == 5 || x == 4) f *= 0.8;
            put(img, x, y, scaled(base, f));
        }
    }
    // Highlight towards the light.
    const QColor hl = isDark(base) ? mix(base, QColor(200, 200, 215), 0.45) : mix(base, Qt::white, 0.55);
    // Written after the shading loop so it replaces the shaded colour at (1,1); (2,1) gets a half
    // step between base and highlight.
    put(img, 1, 1, hl);
    put(img, 2, 1, mix(base, hl, 0.5));

    // The mark takes the opposite tone to the bowl, gold on dark bowls and near-black on light
    // ones, so it shows on every colour.
    const QColor mark = isDark(base) ? QColor(250, 214, 76) : QColor(16, 20, 44);
    // edge is the outermost column on the aimed side and inner the one next to it; stage 3 adds
    // (inner,2) and (inner,3) to the edge pixels at rows 2 and 3.
    const int edge = left ? 0 : 4;
    const int inner = left ? 1 : 3;
    put(img, edge, 3, mark);
    if (stage >= 2) put(img, edge, 2, mark);
    if (stage >= 3) {
        put(img, inner, 2, mark);
        put(img, inner, 3, mark);
    }
    return img;
}

QImage swatch(const QColor& base) {
    QImage img = blank(15, 15, olive());
    // The coarse amount is zero, so only the fine grain is applied to the olive ground.
    grain(img, img.rect(), 0.03, 0.0, 4, 53);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow sits below the ball's centre and is drawn first so the ball covers its upper
    // part.
    p.drawEllipse(QPointF(8, 12.5), 5.5, 2);
    // The gradient focus is offset up and left of the ball's centre (7.5, 7.5), matching the light
    // direction used for the bowls.
    QRadialGradient g(QPointF(5.6, 5.2), 9);
    g.setColorAt(0, mix(base, Qt::white, isDark(base) ? 0.45 : 0.6));
    g.setColorAt(0.35, base);
    g.setColorAt(1, scaled(base, 0.45));
    p.setBrush(g);
    p.setPen(QPen(scaled(base, 0.35), 0.8));
    p.drawEllipse(QPointF(7.5, 7.5), 6.1, 6.1);
    p.end();
    // Bevelled frame so the swatch reads as something to press.
    for (int i = 0; i < 15; ++i) {
        put(img, i, 0, QColor(206, 212, 150));
        put(img, 0, i, QColor(206, 212, 150));
        put(img, i, 14, QColor(70, 74, 28));
        put(img, 14, i, QColor(70, 74, 28));
    }
    return img;
}

struct BadgeStyle {
    const char* name;
    const char* text;
    QColor face;
    QColor ink;
};

QImage badge(const BadgeStyle& s) {
    // The fill is fully repainted by the loop below; rows run from 1.15 times the face at the top
    // to 0.85 at the bottom.
    QImage img = blank(23, 11, s.face);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x)
            img.setPixelColor(x, y, scaled(s.face, 1.15 - 0.3 * y / 10.0));
    for (int x = 0; x < 23; ++x) {
        put(img, x, 0, scaled(s.face, 0.45));
        put(img, x, 10, scaled(s.face, 0.45));
    }
    for (int y = 0; y < 11; ++y) {
        put(img, 0, y, scaled(s.face, 0.45));
        put(img, 22, y, scaled(s.face, 0.45));
    }
    QPainter p(&img);
    // Antialiasing is off so the 9 px letters keep hard pixel edges on the small badge.
    p.setFont(font("DejaVu Sans", 9, true, false));
    p.setPen(s.ink);
    p.drawText(QRectF(0, 0, 23, 11), Qt::AlignCenter, s.text);
    return img;
}

}  // namespace

void addPieces(Assets& out) {
    const auto& colours = bowlColours();
    // Names join prefix, side letter and stage, so each colour gives six pictures in the order L1,
    // L2, L3, R1, R2, R3; side 'L' puts the bias mark in column 0.
    for (const BowlColour& c : colours)
        for (const char side : {'L', 'R'})
            for (int stage = 1; stage <= 3; ++stage)
                out.pictures.push_back({QString("%1%2%3").arg(c.prefix).arg(side).arg(stage),
                                        bowl(c.colour, side == 'L', stage)});
    // Swatch numbers start at 1, so C1 is the first entry of bowlColours, in colour-code order.
    for (std::size_t i = 0; i < colours.size(); ++i)
        out.pictures.push_back({QString("C%1").arg(i + 1), swatch(colours[i].colour)});

    const QColor face(124, 134, 50);
    out.pictures.push_back({"NEW", button(80, 21, "New", face, 12)});
    out.pictures.push_back({"LOAD", button(80, 21, "Load", face, 12)});
    out.pictures.push_back({"SKIP", button(52, 16, "Skip", face, 10)});
    out.pictures.push_back({"WATCH", button(52, 16, "Watch", face, 10)});
    out.pictures.push_back({"PLAY", button(52, 16, "Play", face, 10)});
    out.pictures.push_back({"QUIT", button(52, 16, "Quit", face, 10)});
    // NEXT alone uses an amber face; CLOSE1 is the same Close button with a greener face.
    out.pictures.push_back({"NEXT", button(52, 16, "Next", QColor(170, 120, 30), 10)});
    out.pictures.push_back({"BACK", button(101, 21, "Back", face, 12)});
    out.pictures.push_back({"FORWARD", button(101, 21, "Forward", face, 12)});
    out.pictures.push_back({"CLOSE", button(103, 21, "Close", face, 12)});
    out.pictures.push_back({"CLOSE1", button(103, 21, "Close", QColor(96, 130, 56), 12)});

    const QColor white(255, 255, 255);
    const BadgeStyle badges[] = {
        {"AS", "AS", QColor(168, 24, 32), white},  {"A3", "A3", QColor(168, 24, 32), white},
        {"A2", "A2", QColor(168, 24, 32), white},  {"AL", "AL", QColor(168, 24, 32), white},
        {"BS", "BS", QColor(28, 62, 150), white},  {"B3", "B3", QColor(28, 62, 150), white},
        {"B2", "B2", QColor(28, 62, 150), white},  {"BL", "BL", QColor(28, 62, 150), white},
        {"ME", "ME", QColor(250, 200, 40), QColor(40, 24, 0)},
        {"DS", "DS", QColor(22, 112, 52), white},  {"GP", "GP", QColor(104, 40, 136), white},
        {"ST", "ST", QColor(16, 30, 92), white},   {"NT", "NT", QColor(0, 110, 64), QColor(255, 214, 0)},
    };
    // Each entry's name is also its printed text, so the picture name and the word on the badge
    // match.
    for (const BadgeStyle& b : badges) out.pictures.push_back({b.name, badge(b)});
}

}  // namespace kestamo::assetgen
