// The player's choices on the Scene menu, kept in the configuration folder.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "green/Green.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"
#include "startup/Form1.h"
#include "startup/Windows.h"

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

// A separate process of this test, so that nothing held in memory answers.
QString choicesAtTheNextStart(const QString& what = QStringLiteral("--report-choices"))
{
    QProcess child;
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
        QVERIFY(items.size() >= 10);
        QCOMPARE(items[n - 3], f.mnuShowWhoseTurn);
        QCOMPARE(items[n - 2], f.mnuShowShotBowls);
        QCOMPARE(items[n - 1], f.mnuLargeWindow);
        QVERIFY(items[n - 4]->isSeparator());
        QCOMPARE(items[n - 5], f.mnuScene[5]);
        for (QAction* a : {f.mnuShowWhoseTurn, f.mnuShowShotBowls, f.mnuLargeWindow})
            QVERIFY(a->isCheckable());
        // Large Window has a shortcut of its own.
        QVERIFY(!f.mnuLargeWindow->shortcut().isEmpty());
        for (QAction* a : f.findChildren<QAction*>())
            if (a != f.mnuLargeWindow)
                QVERIFY(a->shortcut() != f.mnuLargeWindow->shortcut());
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
};

int main(int argc, char** argv)
{
    // Every run, and the child it starts, keeps its choices in a folder of its own.
    std::unique_ptr<QTemporaryDir> config;
    if (!qEnvironmentVariableIsSet("KESTAMO_TEST_CHILD")) {
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
        qputenv("KESTAMO_TEST_CHILD", "1");
    }
    // As the program does at its start.
    preferences::applyLargeWindowBeforeStart();
    QApplication app(argc, argv);
    if (argc > 1 && (qstrcmp(argv[1], "--report-choices") == 0 || qstrcmp(argv[1], "--report-drawing") == 0)) {
        Form1 f;
        const bool drawing = qstrcmp(argv[1], "--report-drawing") == 0;
        std::printf("%s\n", qPrintable(drawing ? drawingOf(f) : choicesOf(f)));
        windows() = Windows{};
        return 0;
    }
    PreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preferences_window_test.moc"
