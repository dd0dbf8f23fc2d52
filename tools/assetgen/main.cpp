// kestamo-assetgen: draws every picture and animation of the game and
// synthesizes its two sounds, all from code.
//
// Regenerate the committed resources (from the repository root):
//   cmake -S . -B build-assets -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-assets --target kestamo-assetgen
//   build-assets/tools/assetgen/kestamo-assetgen --out resources
// Review sheet, every picture at 4x with its name:
//   build-assets/tools/assetgen/kestamo-assetgen --contact-sheet /tmp/sheet.png
//
// The output depends on nothing but this code and the installed DejaVu and
// Liberation fonts: a second run writes byte-identical files.
#include "Makers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace kestamo::assetgen;

namespace {

// QSaveFile writes to a temporary file and replaces the target only on commit. commit also returns
// false if an earlier write failed.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}

// Saves as 24-bit RGB when every pixel is fully opaque, otherwise as ARGB. The scan stops at the
// first pixel with alpha below 255. Level 9 asks for the strongest compression.
bool writePng(const QString& path, QImage img) {
    bool opaque = true;
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && opaque; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    const QImage out = opaque ? argb.convertToFormat(QImage::Format_RGB888) : argb;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (!out.save(&f, "PNG", 9)) return false;
    return f.commit();
}

// Writes pictures, animations with their index, sounds and icons, then the resource list last. It
// stops at the first failure and leaves earlier files in place. Icons are not added to the list.
bool writeAll(const Assets& a, const QString& root) {
    QDir dir(root);
    for (const char* sub : {"pictures", "animations", "sounds"}) {
        if (!dir.mkpath(sub)) {
            std::fprintf(stderr, "cannot create %s/%s\n", qPrintable(root), sub);
            return false;
        }
    }
    QStringList qrcFiles;
    for (const Picture& p : a.pictures) {
        const QString rel = "pictures/" + p.name + ".png";
        if (!writePng(dir.filePath(rel), p.image)) return false;
        qrcFiles << rel;
    }
    QByteArray index;
    for (const Animation& an : a.animations) {
        const QString rel = "animations/" + an.name + ".png";
        if (!writePng(dir.filePath(rel), an.strip)) return false;
        qrcFiles << rel;
        // Each index line is "name frames frameMs", one per animation, in vector order.
        index += QString("%1 %2 %3\n").arg(an.name).arg(an.frames).arg(an.frameMs).toLatin1();
    }
    if (!writeFile(dir.filePath("animations/index.txt"), index)) return false;
    qrcFiles << "animations/index.txt";
    for (const Sound& s : a.sounds) {
        const QString rel = "sounds/" + s.name + ".wav";
        if (!writeFile(dir.filePath(rel), s.wav)) return false;
        qrcFiles << rel;
    }
    // The desktop icons are installed, not compiled in.
    for (const Icon& i : a.icons) {
        const QString sub = QString("icons/hicolor/%1x%1/apps").arg(i.size);
        if (!dir.mkpath(sub) || !writePng(dir.filePath(sub + "/org.kestamo.Kestamo.png"), i.image))
            return false;
    }
    // Paths are relative to root under the "/" prefix, so pictures/1.png becomes :/pictures/1.png.
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& f : qrcFiles) qrc += "  <file>" + f.toLatin1() + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    return writeFile(dir.filePath("kestamo.qrc"), qrc);
}

struct Tile {
    QString label;
    QImage image;
};

// Every picture at 4x with its name, flowed into rows; animations follow
// frame by frame.
QImage contactSheet(const Assets& a) {
    // Pictures are scaled 4× and icons kept at their own size. Each animation strip is cut into
    // frames of width strip width / frames.
    std::vector<Tile> tiles;
    for (const Picture& p : a.pictures) tiles.push_back({p.name, scaledUp(p.image, 4)});
    // Desktop icons at their own size, the way a menu shows them.
    for (const Icon& i : a.icons) tiles.push_back({QString("icon %1").arg(i.size), i.image});
    for (const Animation& an : a.animations) {
        const int fw = an.strip.width() / an.frames;
        for (int i = 0; i < an.frames; ++i) {
            // For animations of more than 12 frames, only every tenth frame and the last are
            // shown. For example, 25 frames give 0, 10, 20 and 24.
            if (an.frames > 12 && i % 10 != 0 && i != an.frames - 1) continue;
            const QImage frame = an.strip.copy(i * fw, 0, fw, an.strip.height());
            tiles.push_back({QString("%1[%2]").arg(an.name).arg(i), scaledUp(frame, 4)});
        }
    }
    const int maxWidth = 2600;
    const int gap = 12;
    const int labelH = 22;
    struct Placed {
        int x, y;
    };
    std::vector<Placed> at;
    int x = gap, y = gap, rowH = 0, width = 0;
    for (const Tile& t : tiles) {
        // Wraps to a new row when the tile would pass 2600. The first tile of a row is always
        // placed, so an oversize tile cannot loop forever.
        if (x + t.image.width() + gap > maxWidth && x > gap) {
            x = gap;
            y += rowH + labelH + gap;
            rowH = 0;
        }
        at.push_back({x, y});
        // Advances at least 90, so short labels under small tiles do not overlap.
        x += std::max(t.image.width(), 90) + gap;
        width = std::max(width, x);
        rowH = std::max(rowH, t.image.height());
    }
    const int height = y + rowH + labelH + gap;
    QImage sheet = blank(width, height, QColor(96, 96, 104));
    QPainter p(&sheet);
    p.setFont(font("DejaVu Sans", 14, true));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        p.drawImage(at[i].x, at[i].y, tiles[i].image);
        p.setPen(Qt::white);
        // The label baseline sits 16 below the tile's bottom, inside the 22-pixel label strip.
        p.drawText(at[i].x, at[i].y + tiles[i].image.height() + 16, tiles[i].label);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString out, sheet;
    // Each option needs a following value. Anything else, or a missing value, exits with status 2.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--contact-sheet" && i + 1 < args.size()) {
            sheet = args[++i];
        } else {
            std::fprintf(stderr, "usage: kestamo-assetgen [--out DIR] [--contact-sheet FILE.png]\n");
            return 2;
        }
    }
    if (out.isEmpty() && sheet.isEmpty()) {
        std::fprintf(stderr, "usage: kestamo-assetgen [--out DIR] [--contact-sheet FILE.png]\n");
        return 2;
    }

    // Makers run in this order, which fixes the order of entries in the resource list and on the
    // contact sheet.
    Assets assets;
    addScenery(assets);
    addBanners(assets);
    addPieces(assets);
    addTokens(assets);
    addScreens(assets);
    addAnimations(assets);
    addSounds(assets);
    addIcons(assets);

    // Either output can be asked for alone. Any failure exits with status 1 before the summary is
    // printed.
    if (!out.isEmpty() && !writeAll(assets, out)) {
        std::fprintf(stderr, "writing into %s failed\n", qPrintable(out));
        return 1;
    }
    if (!sheet.isEmpty() && !writePng(sheet, contactSheet(assets))) {
        std::fprintf(stderr, "writing %s failed\n", qPrintable(sheet));
        return 1;
    }
    std::printf("%zu pictures, %zu animations, %zu sounds, %zu icons\n", assets.pictures.size(),
                assets.animations.size(), assets.sounds.size(), assets.icons.size());
    return 0;
}
