// Frame strips: the power meter and the players' bowling figures.
#include "Makers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Timings.h"

namespace kestamo::assetgen {

namespace {

// Frame n holds n segments of 2 x 8 pixels inside a one-pixel frame, so the
// frame number is the weight the meter reads.
Animation powerMeter() {
    // Each frame is 102 pixels wide: one border pixel on each side around 50 segments of 2 pixels.
    // The 51 frames cover weights 0 to 50. The 10 rows are a border row at the top and bottom with
    // 8 rows inside.
    constexpr int kW = 102, kH = 10, kFrames = 51;
    QImage strip = blank(kW * kFrames, kH);
    for (int f = 0; f < kFrames; ++f) {
        // ox is the frame's left edge in the strip; frame 3 starts at x 306.
        const int ox = f * kW;
        for (int x = 0; x < kW; ++x) {
            put(strip, ox + x, 0, QColor(20, 20, 18));
            put(strip, ox + x, kH - 1, QColor(20, 20, 18));
        }
        for (int y = 0; y < kH; ++y) {
            put(strip, ox, y, QColor(20, 20, 18));
            put(strip, ox + kW - 1, y, QColor(20, 20, 18));
        }
        // The well is filled before the segments so they are painted over it; its top inside row
        // is darker than the rest.
        for (int y = 1; y < kH - 1; ++y)
            for (int x = 1; x < kW - 1; ++x) put(strip, ox + x, y, y == 1 ? QColor(24, 30, 22) : QColor(44, 52, 38));
        // Frame f draws segments 0 to f - 1, so frame 0 shows an empty well and frame 50 a full
        // one.
        for (int s = 0; s < f; ++s) {
            // Green through yellow to red as the weight grows.
            const double t = s / 49.0;
            const QColor c = t < 0.5 ? mix(QColor(40, 200, 50), QColor(250, 220, 30), t * 2)
                                     : mix(QColor(250, 220, 30), QColor(230, 40, 30), (t - 0.5) * 2);
            for (int y = 1; y < kH - 1; ++y) {
                // Row 1 is lit at 1.35 and rows 7 and 8 (from kH - 3) are darkened to 0.8, so the
                // bar is brighter along its top and darker at its foot.
                const double shade = y == 1 ? 1.35 : (y >= kH - 3 ? 0.8 : 1.0);
                // Segment s fills x 1 + 2s and 2 + 2s, and its second column at 0.82 of the shade
                // marks the gap between segments. Segment 49 ends at x 100, just inside the right
                // border at 101.
                put(strip, ox + 1 + 2 * s, y, scaled(c, shade));
                put(strip, ox + 2 + 2 * s, y, scaled(c, shade * 0.82));
            }
        }
    }
    // Named POWER, with its frame delay taken from timings::kMeterFrameMs.
    return {"POWER", strip, kFrames, timings::kMeterFrameMs};
}

// A bowler seen side on, facing up the rink: ready, back swing, delivery,
// release, watching, urging the bowl on.
// h hat crown, H hat brim, s skin, b shirt, a shirt accent, t trousers,
// f shoes, o bowl.
const char* const kPoses[6][16] = {
    {"......hhh......", ".....HHHHH.....", "......sss......", "......sss......",
     ".......s.......", ".....bbbbb.....", ".....babbbss...", ".....babbb.oo..",
     ".....babbb.oo..", ".....bbbbb.....", "......ttt......", "......t.t......",
     "......t.t......", "......t.t......", "......t.t......", ".....ff.ff....."},
    {"......hhh......", ".....HHHHH.....", "......sss......", "......sss......",
     ".......s.......", ".....bbbbb.....", "....sbabbb.....", "...s.babbb.....",
     "..oo.babbb.....", "..oo.bbbbb.....", "......ttt......", ".....t...t.....",
     ".....t....t....", "....t.....t....", "....t......t...", "...ff......ff.."},
    {"...............", "...............", "........hhh....", ".......HHHHH...",
     "........sss....", "........sss....", "......bbbbs....", ".....babbbs....",
     "....babbbb.s...", "....bbbbb...s..", "....ttttt....s.", "...t....t....oo",
     "..t.....t....oo", ".t.......t.....", ".tt......t.....", "ff.......ff...."},
    {"...............", "...............", "........hhh....", ".......HHHHH...",
     "........sss....", "........sss....", "......bbbbs....", ".....babbbs....",
     "....babbbbss...", "....bbbbb...s..", "....ttttt......", "...t....t......",
     "..t.....t......", ".t.......t.....", ".tt......t...oo", "ff.......ff..oo"},
    {"...............", ".......hhh.....", "......HHHHH....", ".......sss.....",
     ".......sss.....", "......bbbbb....", ".....babbbbs...", ".....babbbb.s..",
     ".....babbbb....", ".....bbbbbb....", "......tttt.....", ".....t....t....",
     "....t.....t....", "....t.....t....", "....t.....t....", "...ff.....ff..."},
    {"......hhh...s..", ".....HHHHH.s...", "......sss.s....", "......sss.s....",
     ".......s.s.....", ".....bbbbb.....", ".....babbb.....", ".....babbb.....",
     ".....babbb.....", ".....bbbbb.....", "......ttt......", "......t.t......",
     "......t.t......", "......t.t......", "......t.t......", ".....ff.ff....."},
};

// Chooses how a kit paints the pose's 'h' crown cells and 'H' brim cells.
enum class Head { Hat, Cap, Hair, LongHair, Bald };

// One figure's name, head style, colours and starting pose.
struct Kit {
    const char* name;
    Head head;
    QColor headColour;  // hat, cap or hair
    QColor skin;
    QColor shirt;
    QColor accent;
    QColor trousers;
    QColor bowl;
    int phase;  // first pose, so two figures side by side move apart
};

// Paints pose n (0 to 5) of kPoses at 15 x 16 in the kit's colours. A '.' or any letter not listed
// leaves its pixel as blank made it.
QImage pose(const Kit& k, int n) {
    QImage img = blank(15, 16);
    const QColor shoes(40, 30, 24);
    // Each row takes two passes: one to find the brim's ends, one to paint its cells.
    for (int y = 0; y < 16; ++y) {
        const char* row = kPoses[n][y];
        // first and last are the row's outermost 'H' cells. Rows with no 'H' keep -1 for both, and
        // long hair then adds nothing below them.
        int first = -1, last = -1;
        for (int x = 0; x < 15; ++x)
            if (row[x] == 'H') {
                if (first < 0) first = x;
                last = x;
            }
        for (int x = 0; x < 15; ++x) {
            QColor c;
            bool set = true;
            switch (row[x]) {
            case 's': c = k.skin; break;
            case 'b': c = k.shirt; break;
            case 'a': c = k.accent; break;
            case 't': c = k.trousers; break;
            case 'f': c = shoes; break;
            case 'o': c = k.bowl; break;
            // A bald kit leaves its crown cells bare, so its head colour goes unused.
            case 'h':
                if (k.head == Head::Bald) set = false;
                else c = k.headColour;
                break;
            case 'H': {
                // Hat keeps the whole brim, cap drops only the first cell, and hair and bald drop
                // both ends, making that row two cells narrower than a brim.
                const bool brimEnd = x == first || x == last;
                switch (k.head) {
                case Head::Hat: c = scaled(k.headColour, 0.9); break;
                case Head::Cap:
                    // The peak points forward, up the rink.
                    if (x == first) set = false;
                    else c = scaled(k.headColour, 0.8);
                    break;
                case Head::Hair:
                case Head::LongHair:
                    if (brimEnd) set = false;
                    else c = k.headColour;
                    break;
                case Head::Bald:
                    if (brimEnd) set = false;
                    else c = k.skin;
                    break;
                }
                break;
            }
            default: set = false;
            }
            if (set) put(img, x, y, c);
        }
        // Long hair falls behind the head.
        if (k.head == Head::LongHair && first >= 0)
            for (int dy = 1; dy <= 3 && y + dy < 16; ++dy) put(img, first + 1, y + dy, k.headColour);
    }
    // A little shading on the back of the shirt and the trousers.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 15; ++x) {
            // The shading reads the pose table, not the image, to find the left edge of each run
            // of shirt or trouser cells (column 0 or just after a '.'). It then darkens that pixel
            // to 0.78 of the colour the first pass gave it.
            const char ch = kPoses[n][y][x];
            if ((ch == 'b' || ch == 't') && (x == 0 || kPoses[n][y][x - 1] == '.'))
                put(img, x, y, scaled(img.pixelColor(x, y), 0.78));
        }
    return img;
}

// Lays the six poses side by side in a 90 x 16 strip, starting at the kit's phase. Frame i shows
// pose (i + phase) % 6, so phase 4 gives poses 4, 5, 0, 1, 2, 3.
Animation figure(const Kit& k) {
    QImage strip = blank(15 * 6, 16);
    QPainter p(&strip);
    for (int i = 0; i < 6; ++i) p.drawImage(i * 15, 0, pose(k, (i + k.phase) % 6));
    // The painter is ended before the strip goes into the Animation it returns.
    p.end();
    return {k.name, strip, 6, timings::kFigureFrameMs};
}

// pose reads 15 characters of each row with no bound check. A row of any other length therefore
// stops generation here, with the row printed, before any figure is drawn.
void checkPoses() {
    for (const auto& frame : kPoses)
        for (const char* row : frame)
            if (std::strlen(row) != 15) {
                std::fprintf(stderr, "pose row of wrong width: %s\n", row);
                std::abort();
            }
}

}  // namespace

// checkPoses runs before anything is appended. Then comes the meter, then one figure per kit in
// table order: 25 figures, so 26 animations are added in all.
void addAnimations(Assets& out) {
    checkPoses();
    out.animations.push_back(powerMeter());

    // Skin, clothing and hair colours shared by the kits below.
    const QColor fair(238, 196, 160), tan(210, 160, 120), oliveSkin(190, 140, 96), dark(128, 84, 56);
    const QColor whites(248, 248, 244), cream(232, 226, 204), grey(150, 150, 156), navy(26, 40, 110),
        maroon(120, 22, 40), gold(236, 192, 50), black(30, 26, 24), brown(96, 60, 30),
        greyHair(178, 178, 182), whiteHair(236, 236, 236), ginger(196, 96, 30), blonde(228, 196, 110);
    const QColor bowlDark(40, 40, 50);
    // Fields follow Kit's order: name, head, head colour, skin, shirt, accent, trousers, bowl,
    // phase. Only AniGIFMe has a bowl colour other than bowlDark. AniGIF3 is bald, so its head
    // colour is never drawn.
    const Kit kits[] = {
        // Club players, dressed as their portraits.
        {"AniGIF1", Head::Hat, whites, fair, whites, QColor(20, 110, 55), cream, bowlDark, 0},
        {"AniGIF2", Head::Hair, greyHair, tan, QColor(120, 170, 230), whites, grey, bowlDark, 1},
        {"AniGIF3", Head::Bald, fair, fair, QColor(240, 220, 110), QColor(160, 120, 20), cream, bowlDark, 2},
        {"AniGIF4", Head::LongHair, brown, fair, QColor(210, 40, 50), whites, whites, bowlDark, 3},
        {"AniGIF5", Head::Cap, navy, tan, QColor(40, 140, 70), whites, grey, bowlDark, 4},
        {"AniGIF6", Head::Hair, whiteHair, fair, QColor(140, 70, 160), whites, whites, bowlDark, 5},
        {"AniGIF7", Head::Hair, black, oliveSkin, QColor(250, 140, 30), whites, navy, bowlDark, 1},
        {"AniGIF8", Head::Hair, ginger, fair, QColor(30, 150, 150), whites, cream, bowlDark, 3},
        // District and group representatives in their blazers.
        {"AniGIF9", Head::Hair, black, tan, maroon, gold, grey, bowlDark, 2},
        {"AniGIF10", Head::LongHair, blonde, fair, navy, gold, whites, bowlDark, 4},
        {"AniGIF11", Head::Hair, black, dark, maroon, gold, grey, bowlDark, 0},
        {"AniGIF12", Head::Hat, whites, fair, navy, gold, grey, bowlDark, 5},
        {"AniGIF13", Head::Hair, brown, oliveSkin, navy, gold, cream, bowlDark, 3},
        {"AniGIF14", Head::Hair, whiteHair, fair, navy, gold, whites, bowlDark, 1},
        // The club's skipper at the district draw.
        {"AniGIF98", Head::Hat, whites, fair, maroon, gold, cream, bowlDark, 2},
        // The player: white shirt with a gold sash.
        {"AniGIFMe", Head::Hair, brown, fair, whites, gold, cream, QColor(28, 52, 178), 0},
        // State representative in navy with a white V.
        {"AniGIFv", Head::Cap, navy, tan, navy, whites, whites, bowlDark, 4},
        // National players in their country's colours.
        {"AniGIFAus", Head::Hat, QColor(0, 120, 64), fair, QColor(0, 120, 64), gold, whites, bowlDark, 1},
        {"AniGIFChn", Head::Hair, black, QColor(226, 186, 140), QColor(222, 41, 16), QColor(255, 222, 0),
         whites, bowlDark, 3},
        {"AniGIFEng", Head::Hat, whites, fair, whites, QColor(206, 17, 36), navy, bowlDark, 5},
        {"AniGIFIre", Head::Hair, ginger, fair, QColor(22, 155, 98), QColor(255, 136, 62), whites, bowlDark, 2},
        {"AniGIFJpn", Head::Cap, whites, QColor(226, 186, 140), whites, QColor(188, 0, 45), navy, bowlDark, 0},
        {"AniGIFScd", Head::Cap, QColor(0, 94, 184), fair, QColor(0, 94, 184), whites, grey, bowlDark, 4},
        {"AniGIFUsa", Head::Cap, QColor(178, 34, 52), tan, QColor(60, 59, 110), QColor(178, 34, 52), whites,
         bowlDark, 1},
        {"AniGIFWls", Head::Hair, black, fair, QColor(212, 16, 38), whites, QColor(0, 154, 68), bowlDark, 3},
    };
    // Each figure is appended after the meter, in the order the kits are listed.
    for (const Kit& k : kits) out.animations.push_back(figure(k));
}

}  // namespace kestamo::assetgen
