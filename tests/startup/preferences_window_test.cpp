// The player's choices on the Scene menu, kept in the configuration folder.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "green/Green.h"
#include "startup/Form1.h"
#include "startup/Windows.h"

using namespace kestamo;

namespace {

QString configFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestamo/kestamo.conf");
}

// What a fresh start of the main window shows, as "turn=1 shots=0".
QString choicesOf(const Form1& f)
{
    return QStringLiteral("turn=%1 shots=%2")
        .arg(int(f.mnuShowWhoseTurn->isChecked() && f.green()->showWhoseTurn()))
        .arg(int(f.mnuShowShotBowls->isChecked() && f.green()->showShotBowls()));
}

// A separate process of this test, so that nothing held in memory answers.
QString choicesAtTheNextStart()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-choices")});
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
        QCOMPARE(items[n - 2], f.mnuShowWhoseTurn);
        QCOMPARE(items[n - 1], f.mnuShowShotBowls);
        QVERIFY(items[n - 3]->isSeparator());
        QCOMPARE(items[n - 4], f.mnuScene[5]);
        QVERIFY(f.mnuShowWhoseTurn->isCheckable());
        QVERIFY(f.mnuShowShotBowls->isCheckable());
    }

    void choicesAreOnByDefaultAndReadBackAtTheNextStart()
    {
        QFile::remove(configFile());
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=1 shots=1"));
        {
            Form1 f;
            QCOMPARE(choicesOf(f), QStringLiteral("turn=1 shots=1"));
            f.mnuShowWhoseTurn->trigger();
            QCOMPARE(choicesOf(f), QStringLiteral("turn=0 shots=1"));
            QVERIFY(!f.green()->showWhoseTurn());
        }
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=0 shots=1"));
        {
            Form1 f;
            QCOMPARE(choicesOf(f), QStringLiteral("turn=0 shots=1"));
            f.mnuShowShotBowls->trigger();
            f.mnuShowWhoseTurn->trigger();
        }
        QCOMPARE(choicesAtTheNextStart(), QStringLiteral("turn=1 shots=0"));

        // Kept in the configuration folder as plain keys.
        QFile conf(configFile());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(conf.readAll());
        QVERIFY(text.contains(QStringLiteral("showWhoseTurn=true")));
        QVERIFY(text.contains(QStringLiteral("showShotBowls=false")));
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
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--report-choices") == 0) {
        Form1 f;
        std::printf("%s\n", qPrintable(choicesOf(f)));
        windows() = Windows{};
        return 0;
    }
    PreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preferences_window_test.moc"
