// The player's choices on the Scene menu, kept in the configuration folder.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "green/Green.h"
#include "green/HeadView.h"
#include "green/Match.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"
#include "startup/Form1.h"
#include "platform/Windows.h"

using namespace kestamo;

namespace {

QString configFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestamo/kestamo.conf");
}

// What a fresh start of the main window shows, as "turn=1 shots=0 large=0".
QString choicesOf(const Form1& f)
{
    return QStringLiteral("turn=%1 shots=%2 large=%3")
        .arg(int(f.mnuShowWhoseTurn->isChecked() && f.green()->showWhoseTurn()))
        .arg(int(f.mnuShowShotBowls->isChecked() && f.green()->showShotBowls()))
        .arg(int(f.mnuLargeWindow->isChecked()));
}

// How the green is drawn: device pixels to a point, and whether every bowl
// and the jack show their pictures pixel for pixel, each picture pixel a
// square of that many device pixels (no blur), as "scale=2 crisp=1".
QString drawingOf(Form1& f)
{
    Green& g = *f.green();
    g.setSettings(2, 1, 7, 4, 6);
    g.prepareMatch(3, green::jackHome(3), 1, 2600, 1, 2);
    g.activateMatch();
    const QImage shown = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int n = qRound(shown.devicePixelRatio());
    bool crisp = shown.width() == g.width() * n;
    std::vector<std::pair<const QLabel*, QString>> pieces{{g.Jack[2], QStringLiteral("JACK")}};
    for (int b = 0; b < green::kBowls; ++b)
        pieces.emplace_back(g.bowls[b], QString::fromStdString(g.state().bowls[b].sprite));
    for (const auto& [label, name] : pieces) {
        QImage art(QStringLiteral(":/pictures/%1.png").arg(name));
        art = art.convertToFormat(QImage::Format_ARGB32);
        crisp = crisp && !art.isNull() && art.size() == label->size();
        for (int y = 0; crisp && y < art.height(); ++y)
            for (int x = 0; crisp && x < art.width(); ++x) {
                if (qAlpha(art.pixel(x, y)) != 255)
                    continue;  // see-through corners show the turf
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx) {
                        const QPoint at = (label->pos() + QPoint(x, y)) * n + QPoint(dx, dy);
                        crisp = crisp && (shown.pixel(at) & 0xFFFFFF) == (art.pixel(x, y) & 0xFFFFFF);
                    }
            }
    }
    return QStringLiteral("scale=%1 crisp=%2").arg(n).arg(int(crisp));
}

// Screens of the offscreen platform, by their size.
QString screenOption(QSize size)
{
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") +
                         QStringLiteral("/screen-%1x%2.json").arg(size.width()).arg(size.height());
    QFile f(file);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(size.width())
                    .arg(size.height())
                    .toUtf8());
    return QStringLiteral("offscreen:configfile=") + file;
}

const QSize kSmallScreen(1024, 768);
const QSize kLargeScreen(2560, 1600);

// Where the main window stands once shown: "scale=2 inside=1" when it is
// drawn at twice its size wholly within the screen's free area.
QString windowOf(Form1& f)
{
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return QStringLiteral("never exposed");
    const bool inside = f.screen()->availableGeometry().contains(f.frameGeometry());
    return QStringLiteral("scale=%1 inside=%2").arg(qRound(f.devicePixelRatio())).arg(int(inside));
}

// What the player is told on turning Large Window on, as "title|text".
QString toldOnTurningLargeOn(Form1& f)
{
    QStringList told;
    MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
        told << title.trimmed() + QLatin1Char('|') + text;
        return BoxAnswer::Ok;
    });
    f.mnuLargeWindow->trigger();
    MessageBox::setAnswerer({});
    return told.join(QLatin1Char('\n'));
}

// The main window's size at scale 1, as this process draws it.
QSize usualSize()
{
    const QSize size = Form1().size();
    windows() = Windows{};
    return size;
}

// A separate process of this test, so that nothing held in memory answers.
QString choicesAtTheNextStart(const QString& what = QStringLiteral("--report-choices"), QSize screen = kLargeScreen)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), screenOption(screen));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {what});
    if (!child.waitForFinished(60000))
        return QStringLiteral("no answer");
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { windows() = Windows{}; }

    void choicesSitAtTheEndOfTheSceneMenu()
    {
        Form1 f;
        QMenu* scene = nullptr;
        for (QAction* a : f.menuBar()->actions())
            if (a->text() == QStringLiteral("Scene"))
                scene = a->menu();
        QVERIFY(scene);
        const QList<QAction*> items = scene->actions();
        QVERIFY(items.size() >= 9);
        const qsizetype n = items.size();
        QVERIFY(items.size() >= 11);
        QCOMPARE(items[n - 5], f.mnuShowWhoseTurn);
        QCOMPARE(items[n - 4], f.mnuShowShotBowls);
        QCOMPARE(items[n - 3], f.mnuShowPaths);
        QCOMPARE(items[n - 2], f.mnuShowHead);
        QCOMPARE(f.mnuShowHead->text(), QStringLiteral("Show the Head Up Close"));
        QCOMPARE(items[n - 1], f.mnuLargeWindow);
        QVERIFY(items[n - 6]->isSeparator());
        QCOMPARE(items[n - 7], f.mnuScene[5]);
        for (QAction* a : {f.mnuShowWhoseTurn, f.mnuShowShotBowls, f.mnuShowPaths, f.mnuShowHead, f.mnuLargeWindow})
            QVERIFY(a->isCheckable());
        // Large Window and the head have shortcuts of their own.
        QCOMPARE(f.mnuShowHead->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        for (QAction* own : {f.mnuLargeWindow, f.mnuShowHead}) {
            QVERIFY(!own->shortcut().isEmpty());
            for (QAction* a : f.findChildren<QAction*>())
                if (a != own)
                    QVERIFY(a->shortcut() != own->shortcut());
        }
    }

    // The head up close is kept apart for singles (off at first), the team
    // games and practice (on at first), as each was last chosen, and from
    // one start to the next; the menu and the green always agree.
    void headUpCloseIsKeptApartForSinglesTeamsAndPractice()
    {
        QFile::remove(configFile());
        const auto headOf = [](Form1& f) { return f.mnuShowHead; };
        const auto lay = [](Form1& f, const char* kind) {
            Green& g = *f.green();
            g.setSettings(2, 1, 7, 4, 6);
            if (qstrcmp(kind, "practice") == 0) {
                g.layOutEnd([](green::MatchState& s) {
                    green::prepareMatch(s, 2, green::jackHome(2), 1, 2600, 1, 1);
                    s.soloEnd = true;
                    green::layOutMatch(s);
                });
                return;
            }
            const auto format = qstrcmp(kind, "singles") == 0 ? green::Format::singles
                                : qstrcmp(kind, "pairs") == 0 ? green::Format::pairs
                                                              : green::Format::fours;
            g.prepareMatch(3, green::jackHome(3), 1, 2600, 1, 2, format);
            g.activateMatch();
        };
        // What the menu and the green show for each kind of play, in turn.
        const auto shown = [&](Form1& f) {
            QString out;
            for (const char* kind : {"singles", "pairs", "practice", "fours", "singles"}) {
                lay(f, kind);
                const bool ticked = headOf(f)->isChecked();
                const bool drawn = f.green()->headView()->isVisible();
                out += QStringLiteral("%1=%2 ").arg(QLatin1String(kind)).arg(ticked == drawn ? int(ticked) : -1);
            }
            return out.trimmed();
        };
        {
            Form1 f;
            f.show();
            QVERIFY(headOf(f));
            QCOMPARE(shown(f), QStringLiteral("singles=0 pairs=1 practice=1 fours=1 singles=0"));
            // Turned on in singles, off in a team game: each kind keeps its own.
            headOf(f)->trigger();
            QVERIFY(f.green()->headView()->isVisible());
            lay(f, "fours");
            headOf(f)->trigger();
            QVERIFY(!f.green()->headView()->isVisible());
            QCOMPARE(shown(f), QStringLiteral("singles=1 pairs=0 practice=1 fours=0 singles=1"));
        }
        windows() = Windows{};
        {
            Form1 f;
            f.show();
            QCOMPARE(shown(f), QStringLiteral("singles=1 pairs=0 practice=1 fours=0 singles=1"));
            lay(f, "practice");
            headOf(f)->trigger();
        }
        windows() = Windows{};
        Form1 f;
        f.show();
        QCOMPARE(shown(f), QStringLiteral("singles=1 pairs=0 practice=0 fours=0 singles=1"));
    }

    void choicesAreOnByDefaultAndReadBackAtTheNextStart()
    {
        QFile::remove(configFile());
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=1 shots=1 large=0"));
        {
            Form1 f;
            QCOMPARE(choicesOf(f), QStringLiteral("turn=1 shots=1 large=0"));
            f.mnuShowWhoseTurn->trigger();
            QCOMPARE(choicesOf(f), QStringLiteral("turn=0 shots=1 large=0"));
            QVERIFY(!f.green()->showWhoseTurn());
        }
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=0 shots=1 large=0"));
        {
            Form1 f;
            QCOMPARE(choicesOf(f), QStringLiteral("turn=0 shots=1 large=0"));
            f.mnuShowShotBowls->trigger();
            f.mnuShowWhoseTurn->trigger();
        }
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=1 shots=0 large=0"));

        // Kept in the configuration folder as plain keys.
        QFile conf(configFile());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(conf.readAll());
        QVERIFY(text.contains(QStringLiteral("showWhoseTurn=true")));
        QVERIFY(text.contains(QStringLiteral("showShotBowls=false")));
    }

    void largeWindowDoublesEveryPixelFromTheNextStart()
    {
        QFile::remove(configFile());
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-drawing")), QStringLiteral("scale=1 crisp=1"));
        std::vector<QString> told;
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
            told.push_back(title + QLatin1Char('|') + text);
            return BoxAnswer::Ok;
        });
        {
            Form1 f;
            f.mnuLargeWindow->trigger();
            QVERIFY(f.mnuLargeWindow->isChecked());
            // This run keeps its size; the player is told when it changes.
            QCOMPARE(f.devicePixelRatio(), 1.0);
        }
        MessageBox::setAnswerer({});
        QCOMPARE(told, std::vector<QString>{QStringLiteral(
                           " Large Window|Kestamo opens its windows at twice their size from the next start.")});
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=1 shots=1 large=1"));
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-drawing")), QStringLiteral("scale=2 crisp=1"));
        {
            MessageBox::setAnswerer([](const QString&, const QString&, BoxButtons) { return BoxAnswer::Ok; });
            Form1 f;
            f.mnuLargeWindow->trigger();
            MessageBox::setAnswerer({});
        }
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-drawing")), QStringLiteral("scale=1 crisp=1"));
    }

    // Twice the size only where the doubled main window fits the screen's
    // free area; on a smaller screen the player is told once, when choosing,
    // what it needs, and the game keeps opening whole at its usual size.
    void largeWindowOnlyWhereItFits()
    {
        QFile::remove(configFile());
        const QSize needed = usualSize() * 2;
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--turn-large-on"), kSmallScreen),
                 QStringLiteral("Large Window|At twice its size the main window needs %1 x %2 pixels, but this "
                                "screen has 1024 x 768 free. Kestamo keeps opening at its usual size until it "
                                "starts on a screen large enough.")
                     .arg(needed.width())
                     .arg(needed.height()));
        // The choice is kept for a larger screen, with the size it needs.
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-choices"), kSmallScreen),
                 QStringLiteral("turn=1 shots=1 large=1"));
        QCOMPARE(preferences::usualWindowSize() * 2, needed);

        const struct {
            QSize screen;
            QString window;
            QString drawing;
        } cases[] = {
            {kSmallScreen, QStringLiteral("scale=1 inside=1"), QStringLiteral("scale=1 crisp=1")},
            {needed - QSize(0, 1), QStringLiteral("scale=1 inside=1"), QStringLiteral("scale=1 crisp=1")},
            {needed - QSize(1, 0), QStringLiteral("scale=1 inside=1"), QStringLiteral("scale=1 crisp=1")},
            // Room for the window's frame too.
            {needed + QSize(8, 8), QStringLiteral("scale=2 inside=1"), QStringLiteral("scale=2 crisp=1")},
            {kLargeScreen, QStringLiteral("scale=2 inside=1"), QStringLiteral("scale=2 crisp=1")},
        };
        for (const auto& c : cases) {
            const QByteArray at = QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height()).toUtf8();
            QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-window"), c.screen) + QLatin1Char(' ') + at,
                     c.window + QLatin1Char(' ') + at);
            QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-drawing"), c.screen) + QLatin1Char(' ') + at,
                     c.drawing + QLatin1Char(' ') + at);
        }

        // Large Window on in a file that knows no size: this start keeps the
        // usual size and notes it, the next is twice the size.
        {
            QSettings conf(configFile(), QSettings::IniFormat);
            conf.remove(QStringLiteral("window/usualSize"));
            QCOMPARE(conf.value(QStringLiteral("window/large")).toBool(), true);
        }
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-window"), kLargeScreen),
                 QStringLiteral("scale=1 inside=1"));
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--report-window"), kLargeScreen),
                 QStringLiteral("scale=2 inside=1"));

        // Where it fits, turning it on says so as before, and nothing more.
        QFile::remove(configFile());
        QCOMPARE(choicesAtTheNextStart(QStringLiteral("--turn-large-on"), kLargeScreen),
                 QStringLiteral("Large Window|Kestamo opens its windows at twice their size from the next start."));
    }
};

int main(int argc, char** argv)
{
    // Every run, and the child it starts, keeps its choices in a folder of its own.
    std::unique_ptr<QTemporaryDir> config;
    if (!qEnvironmentVariableIsSet("KESTAMO_TEST_CHILD")) {
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
        qputenv("KESTAMO_TEST_CHILD", "1");
        // A screen on which the main window fits at twice its size.
        qputenv("QT_QPA_PLATFORM", screenOption(kLargeScreen).toUtf8());
    }
    // As the program does at its start.
    preferences::applyLargeWindowBeforeStart(argc, argv);
    QApplication app(argc, argv);
    const std::vector<std::pair<const char*, QString (*)(Form1&)>> reports{
        {"--report-choices", [](Form1& f) { return choicesOf(f); }},
        {"--report-drawing", drawingOf},
        {"--report-window", windowOf},
        {"--turn-large-on", toldOnTurningLargeOn},
    };
    for (const auto& [option, report] : reports)
        if (argc > 1 && qstrcmp(argv[1], option) == 0) {
            Form1 f;
            std::printf("%s\n", qPrintable(report(f)));
            windows() = Windows{};
            return 0;
        }
    PreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preferences_window_test.moc"
