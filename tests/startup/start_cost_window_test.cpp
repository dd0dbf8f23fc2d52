// What the program has loaded by the time its first screen is drawn: the
// start must not pay for libraries and plugins that screen never uses.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "store/DataStore.h"
#include "store/Settings.h"

using namespace kestamo;

// The game, from the build (tests/CMakeLists.txt, kestamo_test_path).
extern const char* const kGameProgram;

namespace {

// A returning player's folder: no screen advice, no hint due.
void returningPlayer(const QString& home)
{
    store::DataStore ds((home + QStringLiteral("/kestamo")).toStdString());
    ds.createFolder();
    ds.rewrite(store::kMarker, {});
    ds.rewrite(store::kFlag, {"Yes"});
    ds.rewrite(store::kSettings, store::defaultSettingsLines(1));
    ds.rewrite(store::kHints, {"End"});
}

}  // namespace

class StartCostTest : public QObject {
    Q_OBJECT
private slots:
    void theFirstScreenLoadsNothingItDoesNotShow()
    {
        QTemporaryDir home;
        returningPlayer(home.path());
        QProcess game;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("KESTAMO_START_TRACE"), QStringLiteral("1"));
        game.setProcessEnvironment(env);
        game.setProcessChannelMode(QProcess::MergedChannels);
        game.start(QString::fromUtf8(kGameProgram), {});
        QVERIFY2(game.waitForStarted(60000), qPrintable(game.errorString()));

        QByteArray trace;
        while (!trace.contains("first frame of the main window") && game.state() == QProcess::Running &&
               game.waitForReadyRead(60000))
            trace += game.readAll();
        QVERIFY2(trace.contains("first frame of the main window"), trace.constData());

        QFile maps(QStringLiteral("/proc/%1/maps").arg(game.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        game.kill();
        game.waitForFinished(60000);

        struct Unused {
            const char* what;
            const char* path;
        };
        const Unused unused[] = {
            // Asked of any image read whose format is guessed, as Qt's own
            // icon for an overflowing menu bar is.
            {"an image-format plugin", "/imageformats/"},
            {"Qt Multimedia, for sound", "libQt6Multimedia"},
            {"Qt SQL, for the match record", "libQt6Sql"},
            {"Qt Charts, for the statistics", "libQt6Charts"},
        };
        for (const Unused& u : unused)
            QVERIFY2(!loaded.contains(u.path), u.what);
        // The test sees the libraries at all.
        QVERIFY(loaded.contains("libQt6Widgets"));
    }
};

QTEST_GUILESS_MAIN(StartCostTest)
#include "start_cost_window_test.moc"
