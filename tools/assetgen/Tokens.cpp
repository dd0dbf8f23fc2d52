// The 15 x 15 tokens of the draw: players' portraits, the human player's
// face, a state badge and the national flags.
#include "Makers.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace kestamo::assetgen {

namespace {

// Selects which branch of the hair switch in portrait paints the top and sides of the head. Hat
// paints its own fixed colours for the crown and brim. Cap uses the Look's hair colour as the
// cap's colour.
enum class Hair { Bald, Short, Long, Curly, Hat, Cap, Bun };

// Built by positional aggregate initialisation in addTokens, so field order matters. Initialisers
// that stop early leave the remaining flags false. For example, `{clubA, fair, grey, Hair::Bald,
// shirt, trim}` gives no blazer, glasses, beard, moustache or smile.
struct Look {
    QColor background;
    QColor skin;
    QColor hair;
    Hair style;
    QColor shirt;
    QColor trim;  // collar or blazer lapels
    bool blazer = false;
    bool glasses = false;
    bool beard = false;
    bool moustache = false;
    bool smile = false;
};

// Ellipse centred at (7, 5.6) with half-width 3.45 and half-height 4.1, which covers columns 4 to
// 10 and rows 2 to 9. For example, (7, 9) gives 0.83² ≈ 0.69, which is inside, while (7, 10) gives
// 1.07² ≈ 1.15, which is outside.
bool inHead(int x, int y) {
    const double dx = (x - 7.0) / 3.45;
    const double dy = (y - 5.6) / 4.1;
    return dx * dx + dy * dy <= 1.0;
}

// Paints in layers, each overwriting the last: background, shoulders, neck and collar, head, hair,
// then face details, with the beard last. Moving a layer earlier lets later ones hide it.
QImage portrait(const Look& l) {
    QImage img = blank(15, 15, l.background);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            // Distance from (7, 5), scaled by 1/10, dims the ground away from the head. The centre
            // gets factor 1.12. The corner (0, 14) has distance about 11.4, so d ≈ 1.14 and the
            // factor is about 0.78.
            const double d = std::hypot(x - 7.0, y - 5.0) / 10.0;
            img.setPixelColor(x, y, scaled(l.background, 1.12 - 0.3 * d));
        }
    // Shoulders and shirt.
    for (int y = 10; y < 15; ++y) {
        // The half-width grows by 2 per row from 3 and is capped at 7. Rows 10 to 14 get 3, 5, 7,
        // 7, 7, so from row 12 down the shirt fills all 15 columns.
        const int half = std::min(7, 3 + (y - 10) * 2);
        for (int x = 7 - half; x <= 7 + half; ++x) {
            QColor c = l.shirt;
            // Darkens the leftmost shirt column of each row and the whole bottom row to 0.8.
            if (x < 7 - half + 1 || (y == 14)) c = scaled(c, 0.8);
            put(img, x, y, c);
        }
    }
    // Neck and collar or lapels.
    put(img, 6, 10, scaled(l.skin, 0.85));
    // The neck overwrites the middle three shirt pixels of row 10, which spans columns 4 to 10
    // there.
    put(img, 7, 10, scaled(l.skin, 0.85));
    put(img, 8, 10, scaled(l.skin, 0.85));
    // With a blazer, a white front runs down column 7, and the trim colour forms lapels at columns
    // 5 and 9 on rows 12 and 13. Without one, the trim draws a collar V on rows 10 and 11.
    if (l.blazer) {
        for (int y = 11; y < 15; ++y) put(img, 7, y, Qt::white);
        put(img, 6, 11, Qt::white);
        put(img, 8, 11, Qt::white);
        put(img, 5, 12, l.trim);
        put(img, 9, 12, l.trim);
        put(img, 5, 13, l.trim);
        put(img, 9, 13, l.trim);
    } else {
        put(img, 5, 10, l.trim);
        put(img, 9, 10, l.trim);
        put(img, 6, 11, l.trim);
        put(img, 8, 11, l.trim);
    }
    // Head.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x)
            if (inHead(x, y)) put(img, x, y, x >= 9 ? scaled(l.skin, 0.9) : l.skin);
    // The ears sit one column outside the ellipse on each side. The right ear is darker, matching
    // the 0.9 shading of head columns 9 and up.
    put(img, 3, 6, scaled(l.skin, 0.85));  // ears
    put(img, 11, 6, scaled(l.skin, 0.8));

    // Hair and hats.
    auto hairAt = [&](int x, int y) { put(img, x, y, l.hair); };
    // Runs after the head, so hair overwrites the top of the ellipse. Bald paints only side tufts
    // on rows 4 to 6 plus a pale crown highlight.
    switch (l.style) {
    case Hair::Bald:
        for (int y = 4; y <= 6; ++y) {
            hairAt(3, y);
            hairAt(11, y);
        }
        put(img, 6, 2, mix(l.skin, Qt::white, 0.4));
        break;
    case Hair::Short:
        for (int x = 4; x <= 10; ++x) hairAt(x, 2);
        for (int x = 5; x <= 9; ++x) hairAt(x, 1);
        hairAt(4, 3);
        hairAt(10, 3);
        hairAt(3, 4);
        hairAt(11, 4);
        break;
    case Hair::Curly:
        // Odd columns also get a pixel on row 1, giving a bumpy top edge.
        for (int x = 3; x <= 11; ++x) {
            hairAt(x, 2);
            if ((x % 2) == 1) hairAt(x, 1);
        }
        for (int y = 3; y <= 6; ++y) {
            hairAt(3, y);
            hairAt(11, y);
        }
        hairAt(4, 3);
        hairAt(10, 3);
        break;
    case Hair::Long:
        for (int x = 4; x <= 10; ++x) hairAt(x, 1);
        for (int x = 3; x <= 11; ++x) hairAt(x, 2);
        // Long hair runs down both sides to row 10. From row 6 it widens to columns 2 and 12,
        // beyond the head.
        for (int y = 3; y <= 10; ++y) {
            hairAt(3, y);
            hairAt(11, y);
            if (y >= 6) {
                hairAt(2, y);
                hairAt(12, y);
            }
        }
        hairAt(4, 3);
        hairAt(10, 3);
        break;
    case Hair::Bun:
        for (int x = 4; x <= 10; ++x) hairAt(x, 2);
        // The knot is three pixels on row 0, above the row 1 and 2 hairline.
        for (int x = 6; x <= 8; ++x) hairAt(x, 0);
        for (int x = 5; x <= 9; ++x) hairAt(x, 1);
        for (int y = 3; y <= 5; ++y) {
            hairAt(3, y);
            hairAt(11, y);
        }
        break;
    case Hair::Hat: {
        // The white wide-brimmed bowls hat.
        const QColor band(40, 90, 50);
        // Crown and band use fixed colours and ignore l.hair. Only the two side pixels on row 4
        // take the hair colour.
        for (int x = 5; x <= 9; ++x) {
            put(img, x, 0, QColor(250, 250, 246));
            put(img, x, 1, QColor(238, 238, 232));
            put(img, x, 2, band);
        }
        // The brim spans columns 2 to 12 and is shaded right of column 9, like the face.
        for (int x = 2; x <= 12; ++x) put(img, x, 3, x > 9 ? QColor(214, 214, 206) : QColor(244, 244, 238));
        hairAt(3, 4);
        hairAt(11, 4);
        break;
    }
    case Hair::Cap:
        for (int x = 4; x <= 10; ++x) {
            put(img, x, 1, l.hair);
            put(img, x, 2, l.hair);
        }
        for (int x = 3; x <= 11; ++x) put(img, x, 3, scaled(l.hair, 0.75));
        // The peak juts right to column 13 on row 4, in a darker shade of the cap colour.
        for (int x = 9; x <= 13; ++x) put(img, x, 4, scaled(l.hair, 0.6));
        break;
    }

    // Face.
    const QColor eye(28, 24, 30);
    // Eyes sit on row 5 at columns 5 and 9, symmetric about the centre column 7.
    put(img, 5, 5, eye);
    put(img, 9, 5, eye);
    if (l.glasses) {
        const QColor rim(64, 60, 70);
        const QColor lens = mix(l.skin, QColor(200, 220, 240), 0.6);
        // Lenses go either side of each eye and leave the eye pixels untouched. The rims take row
        // 4 and the bridge column 7.
        for (int x : {4, 6, 8, 10}) put(img, x, 5, lens);
        for (int x : {4, 5, 6, 8, 9, 10}) put(img, x, 4, rim);
        put(img, 7, 5, rim);
    }
    put(img, 7, 6, scaled(l.skin, 0.85));  // nose
    // The lip colour is 55% of the way from skin to a dark red.
    const QColor lips = mix(l.skin, QColor(140, 40, 40), 0.55);
    // A smile adds corners one row up, at columns 5 and 9 on row 7.
    if (l.smile) {
        put(img, 5, 7, lips);
        put(img, 9, 7, lips);
        put(img, 6, 8, lips);
        put(img, 7, 8, lips);
        put(img, 8, 8, lips);
    } else {
        put(img, 6, 8, lips);
        put(img, 7, 8, lips);
        put(img, 8, 8, lips);
    }
    if (l.moustache) {
        put(img, 5, 7, l.hair);
        for (int x = 6; x <= 8; ++x) put(img, x, 7, l.hair);
        put(img, 9, 7, l.hair);
    }
    // Fills head pixels on rows 7 to 10 between columns 4 and 10. It skips columns 6 to 8 of row 8
    // so the mouth stays visible.
    if (l.beard) {
        for (int x = 4; x <= 10; ++x)
            for (int y = 7; y <= 10; ++y)
                if (inHead(x, y) && !(y == 8 && x >= 6 && x <= 8)) put(img, x, y, l.hair);
    }
    return img;
}

// Draws a shape large and brings it down smoothly: tiny flags keep their
// proportions and still read.
template <typename Draw>
QImage smallFromLarge(int w, int h, int factor, const QColor& fill, Draw draw) {
    // The canvas is factor times larger. The painter's scale below lets draw work in output-pixel
    // units.
    QImage big = blank(w * factor, h * factor, fill);
    {
        // The painter must be destroyed before big is scaled, so the inner block ends it first.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(factor, factor);
        draw(p);
    }
    // Smooth filtering blends edge pixels into in-between colours instead of leaving jagged steps.
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Produces 2 × points vertices, alternating outer radius r and inner radius 0.42 r, π/points
// apart. With 5 points there are 10 vertices 36° apart. The default rotation puts the first point
// straight up, since y grows downward.
QPolygonF star(double cx, double cy, double r, int points = 5, double rotation = -M_PI / 2) {
    QPolygonF poly;
    for (int i = 0; i < points * 2; ++i) {
        const double rr = (i % 2 == 0) ? r : r * 0.42;
        const double a = rotation + i * M_PI / points;
        poly << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return poly;
}

void unionJack(QPainter& p, const QRectF& r) {
    p.save();
    p.setClipRect(r);
    p.fillRect(r, QColor(1, 33, 105));
    const double t = r.height() / 5;
    p.setPen(QPen(Qt::white, t * 1.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(QColor(200, 16, 46), t * 0.45));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.fillRect(QRectF(r.center().x() - t, r.top(), 2 * t, r.height()), Qt::white);
    p.fillRect(QRectF(r.left(), r.center().y() - t, r.width(), 2 * t), Qt::white);
    p.fillRect(QRectF(r.center().x() - t * 0.6, r.top(), 1.2 * t, r.height()), QColor(200, 16, 46));
    p.fillRect(QRectF(r.left(), r.center().y() - t * 0.6, r.width(), 1.2 * t), QColor(200, 16, 46));
    p.restore();
}

// A flag of 15 x 11 on the olive of the bracket, with a slight wave.
template <typename Draw>
QImage flagToken(Draw draw) {
    // Flags are drawn at 8×, on a 120 × 88 canvas.
    const int f = 8;
    QImage flag = smallFromLarge(15, 11, f, Qt::white, [&](QPainter& p) { draw(p, QRectF(0, 0, 15, 11)); });
    // The 11-row flag goes into rows 2 to 12, leaving two rows of ground above and below.
    QImage img = blank(15, 15, olive());
    grain(img, img.rect(), 0.03, 0, 4, 61);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 15; ++x) {
            // Brightness varies by ±7% with a period of about 8.4 columns (2π / 0.75).
            const double wave = 1.0 + 0.07 * std::sin(x * 0.75);
            img.setPixelColor(x, y + 2, scaled(flag.pixelColor(x, y), wave));
        }
    const QColor edge(60, 60, 40);
    // The bottom and right edges are shaded more strongly (0.5) than the top and left (0.35).
    for (int x = 0; x < 15; ++x) {
        blend(img, x, 2, edge, 0.35);
        blend(img, x, 12, edge, 0.5);
    }
    for (int y = 2; y <= 12; ++y) {
        blend(img, 0, y, edge, 0.35);
        blend(img, 14, y, edge, 0.5);
    }
    return img;
}

// The drawing fills the full 15 × 11 rectangle. The Union Jack fills its top-left quarter, with
// seven-pointed stars elsewhere.
QImage australia() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, QColor(1, 33, 105));
        unionJack(p, QRectF(0, 0, 7.5, 5.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(star(3.75, 8.3, 1.6, 7));
        p.drawPolygon(star(11.2, 2.2, 0.9, 7));
        p.drawPolygon(star(9.3, 5.3, 0.9, 7));
        p.drawPolygon(star(13.0, 4.8, 0.9, 7));
        p.drawPolygon(star(11.2, 9.0, 1.0, 7));
        (void)r;
    });
}

QImage stateBadge() {
    // Drawn straight at 15 × 15 without flagToken, so the shield uses the whole token with no wave
    // or border.
    return smallFromLarge(15, 15, 8, olive(), [](QPainter& p) {
        QPainterPath shield;
        shield.moveTo(1.5, 1.2);
        shield.lineTo(13.5, 1.2);
        shield.lineTo(13.5, 7.5);
        shield.cubicTo(13.5, 11.0, 10.0, 13.2, 7.5, 14.2);
        shield.cubicTo(5.0, 13.2, 1.5, 11.0, 1.5, 7.5);
        shield.closeSubpath();
        // A pen width of 1.0 covers eight pixels of the 8× canvas before scaling down.
        p.setPen(QPen(QColor(214, 176, 60), 1.0));
        p.setBrush(QColor(14, 30, 96));
        p.drawPath(shield);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The Southern Cross under a crown.
        p.drawPolygon(star(7.5, 4.3, 1.6));
        p.drawPolygon(star(4.6, 7.4, 1.4));
        p.drawPolygon(star(10.4, 7.0, 1.4));
        p.drawPolygon(star(7.5, 10.9, 1.6));
        p.drawPolygon(star(8.9, 8.4, 0.9));
    });
}

QImage china() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, QColor(222, 41, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 222, 0));
        // One large five-pointed star, then four small ones at radius 0.75 to its right.
        p.drawPolygon(star(3.0, 3.0, 2.2));
        p.drawPolygon(star(6.2, 1.2, 0.75));
        p.drawPolygon(star(7.3, 2.6, 0.75));
        p.drawPolygon(star(7.3, 4.3, 0.75));
        p.drawPolygon(star(6.2, 5.6, 0.75));
    });
}

QImage england() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, Qt::white);
        p.fillRect(QRectF(6, 0, 3, 11), QColor(206, 17, 36));
        p.fillRect(QRectF(0, 4, 15, 3), QColor(206, 17, 36));
        (void)r;
    });
}

QImage ireland() {
    return flagToken([](QPainter& p, const QRectF&) {
        p.fillRect(QRectF(0, 0, 5, 11), QColor(22, 155, 98));
        p.fillRect(QRectF(5, 0, 5, 11), Qt::white);
        p.fillRect(QRectF(10, 0, 5, 11), QColor(255, 136, 62));
    });
}

QImage japan() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(188, 0, 45));
        p.drawEllipse(QPointF(7.5, 5.5), 3.3, 3.3);
    });
}

QImage scotland() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, QColor(0, 94, 184));
        p.setPen(QPen(Qt::white, 2.0));
        p.drawLine(QPointF(0, 0), QPointF(15, 11));
        p.drawLine(QPointF(0, 11), QPointF(15, 0));
    });
}

QImage usa() {
    return flagToken([](QPainter& p, const QRectF& r) {
        p.fillRect(r, Qt::white);
        const double stripe = 11.0 / 7;
        // Stripe height is 11/7, and i = 0, 2, 4, 6 gives four red stripes. Each is drawn at 98%
        // height.
        for (int i = 0; i < 7; i += 2) p.fillRect(QRectF(0, i * stripe, 15, stripe * 0.98), QColor(178, 34, 52));
        // The canton is four stripes tall and 7 wide, holding a 3 × 3 grid of dots spaced 2.2
        // across and 2.0 down.
        p.fillRect(QRectF(0, 0, 7, stripe * 4), QColor(60, 59, 110));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) p.drawEllipse(QPointF(1.3 + x * 2.2, 1.2 + y * 2.0), 0.45, 0.45);
        (void)r;
    });
}

QImage wales() {
    return flagToken([](QPainter& p, const QRectF&) {
        // Two horizontal halves meet at y = 5.5. The path below is filled with no outline.
        p.fillRect(QRectF(0, 0, 15, 5.5), Qt::white);
        p.fillRect(QRectF(0, 5.5, 15, 5.5), QColor(0, 154, 68));
        // The red dragon, passant.
        QPainterPath d;
        d.moveTo(2.5, 7.8);
        d.cubicTo(3.5, 5.0, 6.0, 4.4, 8.0, 5.3);
        d.lineTo(9.0, 2.2);  // wing
        d.lineTo(10.2, 4.7);
        d.lineTo(11.0, 3.0);  // neck
        d.lineTo(12.8, 2.6);  // head
        d.lineTo(12.2, 3.9);
        d.lineTo(11.4, 4.3);
        d.cubicTo(11.6, 6.0, 10.8, 7.4, 9.5, 7.8);
        d.lineTo(10.2, 9.6);  // fore leg
        d.lineTo(9.0, 9.6);
        d.lineTo(8.3, 8.1);
        d.lineTo(5.4, 8.2);
        d.lineTo(5.6, 9.6);  // hind leg
        d.lineTo(4.4, 9.6);
        d.lineTo(4.1, 8.4);
        d.cubicTo(3.0, 8.8, 1.6, 8.6, 1.2, 6.6);  // tail
        d.lineTo(2.5, 7.8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(212, 16, 38));
        p.drawPath(d);
    });
}

}  // namespace

// Picture names are the strings pushed here. main turns each name into a file name under
// pictures/.
void addTokens(Assets& out) {
    const QColor fair(238, 196, 160), tan(210, 160, 120), olive_skin(190, 140, 96),
        dark(128, 84, 56);
    const QColor clubA(214, 196, 118), clubB(160, 188, 206), district(196, 150, 150),
        group(170, 160, 212);
    const QColor grey(178, 178, 182), white_hair(236, 236, 236), brown(96, 60, 30),
        black(30, 26, 24), ginger(196, 96, 30), blonde(228, 196, 110);

    // Order follows the Look fields. Entries that end early leave the later flags false.
    const Look looks[] = {
        // 1 AS: the skipper under his white hat.
        {clubA, fair, white_hair, Hair::Hat, QColor(250, 250, 250), QColor(20, 100, 50), false, false,
         false, true},
        // 2 A3
        {clubA, tan, grey, Hair::Short, QColor(120, 170, 230), QColor(250, 250, 250), false, true},
        // 3 A2
        {clubA, fair, grey, Hair::Bald, QColor(240, 220, 110), QColor(160, 120, 20)},
        // 4 AL
        {clubA, fair, brown, Hair::Long, QColor(210, 40, 50), QColor(250, 250, 250)},
        // 5 BS
        {clubB, tan, QColor(24, 40, 100), Hair::Cap, QColor(40, 140, 70), QColor(250, 250, 250), false,
         false, true},
        // 6 B3
        {clubB, fair, white_hair, Hair::Bun, QColor(140, 70, 160), QColor(250, 250, 250), false, true},
        // 7 B2
        {clubB, olive_skin, black, Hair::Short, QColor(250, 140, 30), QColor(250, 250, 250)},
        // 8 BL
        {clubB, fair, ginger, Hair::Curly, QColor(30, 150, 150), QColor(250, 250, 250)},
    };
    // These are named "1" to "8", in array order.
    for (int i = 0; i < 8; ++i) out.pictures.push_back({QString::number(i + 1), portrait(looks[i])});

    // 9: the club's A-grade skipper, now in the district blazer.
    Look skipper = looks[0];
    skipper.background = district;
    skipper.shirt = QColor(120, 22, 40);
    skipper.trim = QColor(230, 190, 70);
    skipper.blazer = true;
    out.pictures.push_back({"9", portrait(skipper)});

    // 10: the human player, smiling, on a gold ground.
    out.pictures.push_back({"10", portrait({QColor(255, 214, 60), fair, brown, Hair::Short,
                                            QColor(250, 250, 250), QColor(30, 110, 60), false, false,
                                            false, false, true})});

    const QColor maroon(120, 22, 40), navy(26, 40, 110), gold(230, 190, 70);
    // Every entry sets blazer true, the seventh field.
    const Look reps[] = {
        // 19 DS, 20 GP, 21 DS, 22 GP, 23 GP, 24 GP
        {district, tan, black, Hair::Short, maroon, gold, true, false, false, true},
        {group, fair, blonde, Hair::Long, navy, gold, true},
        {district, dark, black, Hair::Curly, maroon, gold, true},
        {group, fair, grey, Hair::Hat, navy, gold, true, true},
        {group, olive_skin, brown, Hair::Short, navy, gold, true, false, true},
        {group, fair, white_hair, Hair::Bun, navy, gold, true, true},
    };
    // These are named "19" to "24", in array order.
    for (int i = 0; i < 6; ++i) out.pictures.push_back({QString::number(19 + i), portrait(reps[i])});

    out.pictures.push_back({"31", stateBadge()});
    out.pictures.push_back({"41", australia()});
    out.pictures.push_back({"42", china()});
    out.pictures.push_back({"43", england()});
    out.pictures.push_back({"44", ireland()});
    out.pictures.push_back({"45", japan()});
    out.pictures.push_back({"46", scotland()});
    out.pictures.push_back({"47", usa()});
    out.pictures.push_back({"48", wales()});
}

}  // namespace kestamo::assetgen
