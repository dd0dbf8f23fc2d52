// Every picture, animation and sound the windows ask for by name must be in
// the compiled resources with the size, frame count and format they rely on.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// Checks that the compiled resource bundle and two text documents match what the windows rely on:
// picture sizes and colours, confetti frames, the animation index with its frame strips, the power
// meter, and the headers and levels of two WAV sounds. initTestCase registers the bundle through
// loadResources before any ':/' path is opened, so an unregistered bundle shows up as null images
// and unopenable files. Each *_data slot fills a table that QtTest runs its namesake once per row.
// The bowl colour list and the figure list are shared by several tests, so one entry added there
// is checked by all of them.
static void loadResources() { Q_INIT_RESOURCE(kestamo); }

// resources/, from the build (tests/CMakeLists.txt, kestamo_test_path).
extern const char* const kResourcesDir;

namespace {

// Order matters: index k is colour code k+1, so swatch C(k+1) must look nearest to the bowls at
// index k, and the pairwise failure messages name bowls by this index.
const char* const kBowlPrefixes[] = {"BLACK", "BLUE", "LBLUE", "RED", "BROWN", "AQUA", "ORANGE", "GREEN"};

// A name not in the bundle gives a null QImage rather than an error; only pictureSizes reports
// that as missing, the other tests simply see no pixels.
QImage picture(const QString& name) { return QImage(":/pictures/" + name + ".png"); }

// Mean colour of the opaque pixels.
QColor meanColour(const QImage& img, const QRect& area) {
    // Only pixels with alpha of at least 200 are summed, so a bowl's see-through surround doesn't
    // drag its mean towards the colour hidden in its clear pixels.
    double r = 0, g = 0, b = 0, n = 0;
    // The bounds include right() and bottom(): QRect(5, 5, 5, 5) covers x and y from 5 to 9, 25
    // pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    // An area with no opaque pixel returns a default, invalid QColor instead of dividing by zero.
    return n > 0 ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

double distance(const QColor& a, const QColor& b) {
    // Plain Euclidean distance in RGB: black to white is about 441.7, so the thresholds of 60 and
    // 45 used below are small fractions of the full range.
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// One index line's frame count and milliseconds per frame; a field that doesn't parse as a number
// becomes 0, because toInt returns 0 on failure.
struct IndexEntry {
    int frames = 0;
    int frameMs = 0;
};

// Keeps only lines that split into exactly three space-separated fields, name, frame count and
// frame time; any other line, including one with a double space, is skipped silently, and a later
// line with the same name replaces an earlier one. An index that can't be opened gives an empty
// map, so every animationIndex row then fails on contains.
QMap<QString, IndexEntry> readIndex() {
    QMap<QString, IndexEntry> index;
    QFile f(":/animations/index.txt");
    if (!f.open(QIODevice::ReadOnly)) return index;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // trimmed strips a trailing carriage return and surrounding spaces before splitting.
        const QList<QByteArray> parts = raw.trimmed().split(' ');
        if (parts.size() != 3) continue;
        index.insert(QString::fromLatin1(parts[0]), {parts[1].toInt(), parts[2].toInt()});
    }
    return index;
}

// Fourteen numbered figures plus eleven named ones, 25 in all; the same list feeds the animation
// rows and the palette comparison, so a figure added here is checked by both.
QStringList figureNames() {
    QStringList names;
    for (int i = 1; i <= 14; ++i) names << QString("AniGIF%1").arg(i);
    names << "AniGIF98" << "AniGIFMe" << "AniGIFv" << "AniGIFAus" << "AniGIFChn" << "AniGIFEng" << "AniGIFIre"
          << "AniGIFJpn" << "AniGIFScd" << "AniGIFUsa" << "AniGIFWls";
    return names;
}

}  // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the bundle is registered before any ':/' path is read.
    void initTestCase() { loadResources(); }

    void pictureSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Each row is labelled with the picture's own name, so a failure names the file at fault.
        auto row = [](const QString& name, int w, int h) { QTest::newRow(qPrintable(name)) << name << QSize(w, h); };
        row("GREEN", 631, 467);
        for (int i = 1; i <= 6; ++i) row(QString("HEAD%1").arg(i), 631, 60);
        row("MAT", 9, 13);
        row("JACK", 3, 3);
        // Every prefix, both sides and three stages give 8 × 2 × 3 = 48 pictures of 5×6, from
        // BLACKL1 to GREENR3.
        for (const char* prefix : kBowlPrefixes)
            for (const char* side : {"L", "R"})
                for (int stage = 1; stage <= 3; ++stage) row(QString("%1%2%3").arg(prefix, side).arg(stage), 5, 6);
        for (int i = 1; i <= 8; ++i) row(QString("C%1").arg(i), 15, 15);
        row("SELECT", 226, 210);
        row("TOURNEY", 226, 210);
        for (const char* b : {"NEW", "LOAD"}) row(b, 80, 21);
        for (const char* b : {"SKIP", "WATCH", "PLAY", "QUIT", "NEXT"}) row(b, 52, 16);
        for (const char* b : {"BACK", "FORWARD"}) row(b, 101, 21);
        for (const char* b : {"CLOSE", "CLOSE1"}) row(b, 103, 21);
        // Token pictures are named by bare numbers in runs: 1–10, 19–24, 31 and 41–48, 25 pictures
        // of 15×15.
        QList<int> tokens;
        for (int t = 1; t <= 10; ++t) tokens << t;
        for (int t = 19; t <= 24; ++t) tokens << t;
        tokens << 31;
        for (int t = 41; t <= 48; ++t) tokens << t;
        for (int t : tokens) row(QString::number(t), 15, 15);
        for (const char* b : {"AS", "A3", "A2", "AL", "BS", "B3", "B2", "BL", "ME", "DS", "GP", "ST", "NT"})
            row(b, 23, 11);
        for (int i = 1; i <= 5; ++i) row(QString("CONF%1").arg(i), 226, 210);
        row("BOARD", 617, 391);
        row("TIP", 452, 210);
        row("ICON", 32, 32);
    }

    void pictureSizes() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage img = picture(name);
        // QVERIFY2 ends the row on a null image, so the size comparison runs only for pictures
        // that loaded.
        QVERIFY2(!img.isNull(), qPrintable(name + " is missing"));
        QCOMPARE(img.size(), size);
    }

    // The banner hides the top of the green; the turf must be olive and
    // every bowl colour must stand out from it and from each other.
    void bowlColoursAreDistinct() {
        const QImage green = picture("GREEN");
        // Nine samples at the left edge, middle and right edge of rows 0, 30 and 59 must all be
        // exact black, covering the 60-row band.
        for (int y : {0, 30, 59})
            for (int x : {0, 315, 630}) QCOMPARE(green.pixelColor(x, y), QColor(Qt::black));
        // The turf sample spans x 20–599 and y 120–399, below the black band; olive here means
        // green exceeds blue by more than 40.
        const QColor turf = meanColour(green, QRect(20, 120, 580, 280));
        QVERIFY(turf.green() > turf.blue() + 40);

        QList<QColor> means;
        for (const char* prefix : kBowlPrefixes) {
            // Left side, stage 2 stands for each colour; the other five pictures of a colour are
            // only checked to differ from each other, not for colour.
            const QImage bowl = picture(QString("%1L2").arg(prefix));
            const QColor mean = meanColour(bowl, bowl.rect());
            QVERIFY2(distance(mean, turf) > 60, prefix);
            means << mean;
        }
        // Every pair i < j is compared once: 8 colours give 28 comparisons.
        for (int i = 0; i < means.size(); ++i)
            for (int j = i + 1; j < means.size(); ++j)
                QVERIFY2(distance(means[i], means[j]) > 45,
                         qPrintable(QString("%1 and %2 look alike").arg(kBowlPrefixes[i], kBowlPrefixes[j])));
    }

    // Swatch k is what a player picks for colour code k: its colour must be
    // nearest to the bowls of code k.
    void swatchesMatchBowlsInCodeOrder() {
        QList<QColor> bowls;
        for (const char* prefix : kBowlPrefixes) {
            const QImage bowl = picture(QString("%1L2").arg(prefix));
            bowls << meanColour(bowl, bowl.rect());
        }
        for (int k = 0; k < 8; ++k) {
            // Only the 5×5 centre of each 15×15 swatch is sampled, x and y 5 to 9, so its border
            // or edge doesn't count.
            const QColor swatch = meanColour(picture(QString("C%1").arg(k + 1)), QRect(5, 5, 5, 5));
            int nearest = 0;
            // Starting from index 0 and moving only on a strictly smaller distance, a tie keeps
            // the lower index.
            for (int j = 1; j < 8; ++j)
                if (distance(swatch, bowls[j]) < distance(swatch, bowls[nearest])) nearest = j;
            QVERIFY2(nearest == k, qPrintable(QString("C%1 looks like %2").arg(k + 1).arg(kBowlPrefixes[nearest])));
        }
    }

    void bowlSidesAndStagesDiffer() {
        for (const char* prefix : kBowlPrefixes) {
            QList<QImage> seen;
            for (const char* side : {"L", "R"})
                for (int stage = 1; stage <= 3; ++stage) {
                    // Converting every picture to one format lets != compare pixel content, so two
                    // files stored differently but looking alike still count as a repeat.
                    const QImage img = picture(QString("%1%2%3").arg(prefix, side).arg(stage)).convertToFormat(
                        QImage::Format_ARGB32);
                    // Each picture is compared with the ones before it of the same colour: 15
                    // pairs per colour; different colours are never compared here.
                    for (const QImage& other : seen)
                        QVERIFY2(img != other, qPrintable(QString("%1%2%3 repeats another picture").arg(prefix, side).arg(stage)));
                    seen << img;
                }
        }
    }

    void jackIsWhite() {
        const QImage jack = picture("JACK");
        // Only pixel (1, 1), the centre of the 3×3 jack, is checked, each channel above 230.
        const QColor c = jack.pixelColor(1, 1);
        QVERIFY(c.red() > 230 && c.green() > 230 && c.blue() > 230);
    }

    // White is see-through over the tournament window: the background must be
    // pure white, the pieces never white, and each frame must move them on.
    void confettiFrames() {
        // Starts null so the first frame has nothing to differ from.
        QImage previous;
        for (int i = 1; i <= 5; ++i) {
            // RGB32 drops alpha, so pixel() compares colour alone.
            const QImage frame = picture(QString("CONF%1").arg(i)).convertToFormat(QImage::Format_RGB32);
            int white = 0, nearWhite = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb c = frame.pixel(x, y);
                    // Exact white counts as background; a pixel with every channel above 235 that
                    // isn't exact white counts as near-white, and there must be none.
                    if (c == qRgb(255, 255, 255)) ++white;
                    else if (qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235) ++nearWhite;
                }
            // More than three quarters white but not all: a 226×210 frame has 47460 pixels, so
            // white must exceed 35595 and stay below 47460.
            QVERIFY(white > frame.width() * frame.height() * 3 / 4);
            QVERIFY(white < frame.width() * frame.height());
            QCOMPARE(nearWhite, 0);
            if (!previous.isNull()) QVERIFY(frame != previous);
            previous = frame;
        }
    }

    void animationIndex_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("frameSize");
        QTest::addColumn<int>("frames");  // 0: a few, any number from 2
        QTest::addColumn<int>("frameMs");  // 0: any sensible time
        // POWER's count is fixed at 51, frames 0 to 50, which powerMeterSegments walks one by one.
        QTest::newRow("POWER") << QString("POWER") << QSize(102, 10) << 51 << 100;
        for (const QString& n : figureNames()) QTest::newRow(qPrintable(n)) << n << QSize(15, 16) << 0 << 0;
    }

    void animationIndex() {
        QFETCH(QString, name);
        QFETCH(QSize, frameSize);
        QFETCH(int, frames);
        QFETCH(int, frameMs);
        // The index is reread for each row, so a row's result doesn't depend on any other.
        const auto index = readIndex();
        QVERIFY2(index.contains(name), qPrintable(name + " is not in the animation index"));
        const IndexEntry e = index.value(name);
        if (frames > 0) QCOMPARE(e.frames, frames);
        else QVERIFY(e.frames >= 2 && e.frames <= 12);
        if (frameMs > 0) QCOMPARE(e.frameMs, frameMs);
        else QVERIFY(e.frameMs >= 50 && e.frameMs <= 1000);

        const QImage strip(":/animations/" + name + ".png");
        QVERIFY2(!strip.isNull(), qPrintable(name + " strip is missing"));
        // Frames lie side by side in one strip: POWER's must be 102 × 51 = 5202 pixels wide and 10
        // high.
        QCOMPARE(strip.size(), QSize(frameSize.width() * e.frames, frameSize.height()));
        // A figure must move: not every frame the same.
        const QImage first = strip.copy(0, 0, frameSize.width(), frameSize.height());
        bool moves = false;
        // The loop stops at the first frame that differs from frame 0; if none differs, moves
        // stays false.
        for (int f = 1; f < e.frames && !moves; ++f)
            moves = strip.copy(f * frameSize.width(), 0, frameSize.width(), frameSize.height()) != first;
        QVERIFY(moves);
    }

    // Every player is dressed differently: no two figures share their colours.
    void figuresDifferFromEachOther() {
        const QStringList names = figureNames();
        QList<QSet<QRgb>> palettes;
        for (const QString& n : names) {
            // Converting to ARGB32 makes qAlpha meaningful for every source format, so only fully
            // opaque pixels go into a figure's colour set.
            const QImage strip = QImage(":/animations/" + n + ".png").convertToFormat(QImage::Format_ARGB32);
            QSet<QRgb> colours;
            for (int y = 0; y < strip.height(); ++y)
                for (int x = 0; x < strip.width(); ++x)
                    if (qAlpha(strip.pixel(x, y)) == 255) colours.insert(strip.pixel(x, y));
            palettes << colours;
        }
        // The check fails only when two sets are exactly equal; figures may still share some of
        // their colours.
        for (int i = 0; i < palettes.size(); ++i)
            for (int j = i + 1; j < palettes.size(); ++j)
                QVERIFY2(palettes[i] != palettes[j], qPrintable(names[i] + " and " + names[j] + " are dressed alike"));
    }

    // The frame number is the weight: frame n must show exactly n segments of
    // two columns, counted from the left inside the frame.
    void powerMeterSegments() {
        // Frame 0 is the empty bar and is the reference for every frame, itself included.
        const QImage strip = QImage(":/animations/POWER.png").convertToFormat(QImage::Format_ARGB32);
        const QImage empty = strip.copy(0, 0, 102, 10);
        for (int n = 0; n <= 50; ++n) {
            // For frame n the changed columns must be exactly 1 to 2n: frame 3 changes columns
            // 1–6, and frame 50 changes 1–100, leaving columns 0 and 101 as in frame 0.
            const QImage frame = strip.copy(n * 102, 0, 102, 10);
            for (int x = 0; x < 102; ++x) {
                bool columnChanged = false;
                // A column counts as changed if any of rows 1 to 8 differs; rows 0 and 9 are
                // checked apart below.
                for (int y = 1; y <= 8; ++y) columnChanged |= frame.pixel(x, y) != empty.pixel(x, y);
                const bool filled = x >= 1 && x <= 2 * n;
                QVERIFY2(columnChanged == filled, qPrintable(QString("frame %1, column %2").arg(n).arg(x)));
                // The frame round the bar never changes.
                QCOMPARE(frame.pixel(x, 0), empty.pixel(x, 0));
                QCOMPARE(frame.pixel(x, 9), empty.pixel(x, 9));
            }
        }
    }

    void sounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("bytes");
        // 32136 bytes is the 44-byte header plus 32092 one-byte samples; 102 has 77228 data bytes,
        // 38614 two-byte samples.
        QTest::newRow("101") << QString("101") << 8 << 32136;
        QTest::newRow("102") << QString("102") << 16 << 77272;
    }

    void sounds() {
        QFETCH(QString, name);
        QFETCH(int, bits);
        QFETCH(int, bytes);
        QFile f(":/sounds/" + name + ".wav");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray w = f.readAll();
        QCOMPARE(w.size(), bytes);
        // The size comparison above must come first: QCOMPARE returns from the test on failure, so
        // these readers touch offsets up to 43 only in a file of the expected length.
        auto u16 = [&](int at) { return qFromLittleEndian<quint16>(w.constData() + at); };
        auto u32 = [&](int at) { return qFromLittleEndian<quint32>(w.constData() + at); };
        // A fixed 44-byte header: the RIFF size at 4 counts everything after the first 8 bytes,
        // and the data size at 40 everything after the header.
        QCOMPARE(w.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(int(u32(4)), bytes - 8);
        QCOMPARE(w.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32(16), 16u);
        QCOMPARE(u16(20), quint16(1));  // PCM
        QCOMPARE(u16(22), quint16(1));  // mono
        QCOMPARE(u32(24), 11025u);
        // Byte rate and block size follow from mono at 11025 samples a second: 16-bit gives 22050
        // bytes a second and 2 bytes a block.
        QCOMPARE(u32(28), quint32(11025 * bits / 8));
        QCOMPARE(u16(32), quint16(bits / 8));
        QCOMPARE(u16(34), quint16(bits));
        QCOMPARE(w.mid(36, 4), QByteArray("data"));
        QCOMPARE(int(u32(40)), bytes - 44);

        // Audible but never clipped.
        double peak = 0;
        for (int at = 44; at < w.size(); at += bits / 8) {
            // 8-bit samples are unsigned around 128 and 16-bit ones signed; both are scaled to
            // roughly −1..1, so the peak must lie between half and just under full scale.
            const double v = bits == 8 ? (static_cast<unsigned char>(w[at]) - 128) / 128.0
                                       : qFromLittleEndian<qint16>(w.constData() + at) / 32768.0;
            peak = std::max(peak, std::abs(v));
        }
        QVERIFY(peak > 0.5);
        QVERIFY(peak < 0.99);
    }

    // The help view and the trouble-shooting advice stand beside the program
    // and must point players at the folder the program really uses.
    void documents_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("help") << QString("HelpReadMe.txt");
        QTest::newRow("errors") << QString("ErrorSolutions.txt");
    }

    void documents() {
        QFETCH(QString, file);
        // Read from the resources folder on disk, not from the bundle.
        QFile f(QString::fromUtf8(kResourcesDir) + "/" + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.size() > 2000);
        // Only newline and printable ASCII pass, so carriage returns and tabs fail as well.
        for (char c : text) QVERIFY2(c == '\n' || (c >= 32 && c < 127), "plain ASCII only");
        QVERIFY(text.contains("~/.local/share/kestamo/Data"));
        QVERIFY(text.contains("XDG_DATA_HOME"));
    }
};

QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
