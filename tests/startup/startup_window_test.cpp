/*
 * Qt Test cases check Form8's start-up. They cover the data folder choice, the first-run settings
 * upgrade, the screen advice, the messages for failed reads and saves, and the kest.lock file that
 * keeps two copies of the game off one folder. main also serves as the game: given --run-copy or
 * --run-copy-and-stay it runs runCopy instead of the tests, so startCopy can start real second
 * processes of this binary on a chosen home. init installs an answerer that keeps titles and texts
 * in separate lists. Most tests work on the one global data folder set by chooseFolder or
 * setDataFolder and read through dataStore().
 */
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/MessageBox.h"
#include "store/AppData.h"
#include "startup/Form8.h"
#include "platform/Windows.h"
#include "store/DataStore.h"
#include "store/Settings.h"

using namespace kestamo;
using Lines = std::vector<std::string>;

namespace {
// These are the six scene flags that open the settings, with the second scene set.
const Lines kScenes = {"False", "True", "False", "False", "False", "False"};
// a is taken by value and returned with b's lines added after its own.
Lines concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every file under the folder with its bytes, to see whether a run wrote anything.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and System entries are listed too, so the lock file and dot files take part in the
    // comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be read still appears, with a marker in place of its bytes.
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// This test program started again as a copy of the game on `home`'s data
// folder: its boxes and its end come back on its output.
void startCopy(QProcess& copy, const QString& home, bool stayRunning)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME both point at home, so the copy uses home/kestamo, the same folder
    // the parent test prepares.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    copy.setProcessEnvironment(env);
    // The copy is this test program itself, which main sends to runCopy because of the argument.
    copy.start(QCoreApplication::applicationFilePath(),
               {stayRunning ? QStringLiteral("--run-copy-and-stay") : QStringLiteral("--run-copy")});
}
}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        boxes.clear();
        texts.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            return BoxAnswer::Ok;
        });
    }
    void cleanup() { MessageBox::setAnswerer({}); }

    void firstRunUpgradesTheSettingsOnce()
    {
        struct Case {
            const char* what;
            bool markerThere;
            Lines before;
            Lines after;
        };
        const Lines twelve = concat(kScenes, {"Red", "Aqua", "0", "0", "1", "7"});
        // Without the marker, settings of 14 lines or more are cut to their first 12 and get "1",
        // "0" added. Exactly 12 lines also get "1", "0". Shorter settings are filled out: kScenes
        // plus "Red" keeps "Red" and gains "Brown", "0", "1", "0", "1-25" before the "1", "0".
        // With the marker already there, nothing changes.
        const Case cases[] = {
            {"marker present, 12 lines untouched", true, twelve, twelve},
            {"14 lines", false, concat(twelve, {"0", "1"}), concat(twelve, {"1", "0"})},
            {"more than 14 lines", false, concat(twelve, {"0", "1", "x", "y"}), concat(twelve, {"1", "0"})},
            {"exactly 12 lines", false, twelve, concat(twelve, {"1", "0"})},
            {"fewer than 12 lines", false, concat(kScenes, {"Red"}),
             concat(kScenes, {"Red", "Brown", "0", "1", "0", "1-25", "1", "0"})},
        };
        for (const Case& c : cases) {
            QTemporaryDir tmp;
            Form8 form8;
            const QByteArray dir = tmp.path().toLocal8Bit();
            // With both arguments set to the temp folder, the data folder chosen lies inside it.
            // MyFile2 holds that folder's path with a trailing slash.
            form8.chooseFolder(dir.constData(), dir.constData());
            QVERIFY2(!form8.dataFolderBroken(), c.what);
            QVERIFY(form8.MyFile2.endsWith('/'));
            store::DataStore& ds = dataStore();
            ds.createFolder();
            ds.rewrite(store::kSettings, c.before);
            if (c.markerThere)
                ds.rewrite(store::kMarker, {});
            // markFirstRun writes the marker, so the second call below finds it and leaves the
            // settings alone.
            form8.markFirstRun();
            QVERIFY2(ds.exists(store::kMarker), c.what);
            QVERIFY2(ds.read(store::kSettings) == c.after, c.what);
            // A second start never touches the file again.
            ds.rewrite(store::kSettings, c.before);
            form8.markFirstRun();
            QVERIFY2(ds.read(store::kSettings) == c.before, c.what);
        }
    }

    void firstRunWithoutDataFolderCreatesOnlyTheMarker()
    {
        QTemporaryDir tmp;
        Form8 form8;
        const QByteArray dir = tmp.path().toLocal8Bit();
        form8.chooseFolder(dir.constData(), dir.constData());
        // With no data folder yet, only the marker is written; the data folder itself is not
        // created.
        form8.markFirstRun();
        QVERIFY(dataStore().exists(store::kMarker));
        QVERIFY(!dataStore().exists(store::kDataFolder));
    }

    void screenAdviceOnlyWhileThereIsNoDataFolder()
    {
        QTemporaryDir tmp;
        Form8 form8;
        const QByteArray dir = tmp.path().toLocal8Bit();
        form8.chooseFolder(dir.constData(), dir.constData());
        // The title depends on the screen this test runs on, so either form is accepted. Once the
        // data folder exists, no further advice is shown.
        form8.screenAdviceIfNoData();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0] == "  Important!!" || boxes[0].startsWith("  Your current settings ("));
        dataStore().createFolder();
        form8.screenAdviceIfNoData();
        QCOMPARE(boxes.size(), 1);
    }

    void unusableFolderIsReportedOnceAndTheGameGoesOn()
    {
        QTemporaryDir tmp;
        const QString blocker = tmp.path() + "/file";
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        Form8 form8;
        const QByteArray b = blocker.toLocal8Bit();
        // A plain file given as both the XDG and home folder leaves no usable folder. The one box
        // is titled "Kestamo data folder".
        form8.chooseFolder(b.constData(), b.constData());
        QVERIFY(form8.dataFolderBroken());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0], QStringLiteral("Kestamo data folder"));
        form8.markFirstRun();
        QCOMPARE(boxes.size(), 1);
        // Later saves fail quietly: the player already knows nothing is kept.
        QVERIFY(!withData(nullptr, [] { dataStore().rewrite(store::kSettings, {"True"}); }));
        QCOMPARE(boxes.size(), 1);
    }

    void movingToAnotherFolderIsReportedOnce()
    {
        QTemporaryDir tmp;
        const QString blocker = tmp.path() + "/xdg";
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Form8 form8;
        const QByteArray x = blocker.toLocal8Bit();
        const QByteArray home = tmp.path().toLocal8Bit();
        // Only the XDG folder is a plain file here, so the folder falls back to home/.kestamo/.
        // The one box names both the failed folder and the one used.
        form8.chooseFolder(x.constData(), home.constData());
        QVERIFY(!form8.dataFolderBroken());
        QCOMPARE(form8.MyFile2, tmp.path() + "/.kestamo/");
        QCOMPARE(boxes, QStringList{QStringLiteral("Kestamo data folder")});
        QVERIFY2(texts[0].contains(blocker + "/kestamo") && texts[0].contains(tmp.path() + "/.kestamo"),
                 qPrintable(texts[0]));
    }

    void withoutDataFolderNothingIsWrittenAndTheSaveFails()
    {
#ifndef NDEBUG
        // A debug build stops at once, so the fault is found where it is made.
        const pid_t pid = ::fork();
        // The child resets SIGABRT to its default, so the test framework's crash handler does not
        // catch it. Getting the data store without a folder must then abort the child. _exit keeps
        // the forked copy from running the parent's exit handlers.
        if (pid == 0) {
            ::signal(SIGABRT, SIG_DFL);
            forgetDataFolder();
            dataStore();
            ::_exit(0);
        }
        int status = 0;
        QVERIFY(::waitpid(pid, &status, 0) == pid);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
#else
        struct Case {
            const char* what;
            std::function<void()> step;
        };
        const Case cases[] = {
            {"first-run marker", [] { store::markFirstRun(dataStore()); }},
            {"data folder and hint list",
             [] {
                 dataStore().createFolder();
                 store::writeDefaultHints(dataStore());
             }},
            {"settings", [] { dataStore().rewrite(store::kSettings, {"True"}); }},
        };
        const QString started = QDir::currentPath();
        for (const Case& c : cases) {
            QTemporaryDir cwd;
            // Each step runs from an empty working folder, so anything written there by mistake
            // would be seen.
            QVERIFY(QDir::setCurrent(cwd.path()));
            forgetDataFolder();
            boxes.clear();
            texts.clear();
            const bool saved = withData(nullptr, c.step);
            // The working folder is restored before any check, because a failing QVERIFY returns
            // at once.
            QDir::setCurrent(started);
            QVERIFY2(!saved, c.what);
            QVERIFY2(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                     c.what);
            QCOMPARE(boxes.size(), 1);
            // Each step gives exactly one box, saying there is no data folder and nothing was
            // saved.
            QVERIFY2(texts[0].contains("no data folder") && texts[0].contains("not saved"), qPrintable(texts[0]));
        }
#endif
    }

    void messagesSayWhatFailedAndWhatWasLost()
    {
        QTemporaryDir tmp;
        setDataFolder(tmp.path().toStdString());
        // "Data" as a plain file blocks every write inside it, even for root.
        QFile f(tmp.path() + "/Data");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!withData(nullptr, [] { dataStore().read(store::kHints); }));
        QVERIFY(!withData(nullptr, [] { dataStore().rewrite(store::kFlag, {"No"}); }));
        QCOMPARE(texts.size(), 2);
        // A failed read names the file it could not read and does not say anything was lost. A
        // failed write names the file and says it was not saved.
        QVERIFY2(texts[0].contains("could not read") && texts[0].contains("data005") &&
                     !texts[0].contains("not saved"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].contains("Cannot create") && texts[1].contains("data000") &&
                     texts[1].contains("not saved"),
                 qPrintable(texts[1]));
    }

    void secondCopyOnTheSameFolderEndsWithoutWriting()
    {
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/kestamo");
        {
            // A season in play when the last run was killed: the first copy to
            // start cancels it, and only that one.
            store::DataStore ds(folder.toStdString());
            // The folder is set up as a run that was killed mid-season: flag "No" and a season
            // record present.
            ds.createFolder();
            ds.rewrite(store::kMarker, {});
            ds.rewrite(store::kFlag, {"No"});
            ds.rewrite(store::kSeason, {"2031", "Runner-Up", "A3", "Champion", "Me", "F"});
            ds.rewrite(store::kSettings, store::defaultSettingsLines(1));
            ds.rewrite(store::kHints, {"End"});
        }

        QProcess first;
        startCopy(first, home.path(), true);
        QByteArray firstOut;
        // The output is read until "running" appears, or until 60 s pass with no new output.
        while (!firstOut.contains("running\n") && first.waitForReadyRead(60000))
            firstOut += first.readAllStandardOutput();
        QVERIFY2(firstOut.contains("running\n"), firstOut.constData());
        QVERIFY2(firstOut.contains("box: Season Lost|"), firstOut.constData());

        // The folder's files are snapshotted so the test can prove the second copy wrote nothing.
        const auto before = contentsOf(home.path());
        QProcess second;
        startCopy(second, home.path(), false);
        QVERIFY(second.waitForFinished(60000));
        const QString secondOut = QString::fromLocal8Bit(second.readAllStandardOutput());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // The second copy finds the lock held, shows one box saying the folder is in use, and ends
        // with code 1 before "running". Every file stays byte for byte the same.
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(secondOut.count(QStringLiteral("box: ")), 1);
        QVERIFY2(secondOut.contains(QStringLiteral("box: Kestamo data folder|")) &&
                     secondOut.contains(QStringLiteral("in use by another Kestamo")),
                 qPrintable(secondOut));
        QVERIFY2(!secondOut.contains(QStringLiteral("running")), qPrintable(secondOut));
        QVERIFY(contentsOf(home.path()) == before);

        // A copy that crashed leaves its lock behind; the next start takes it over.
        first.kill();
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(QFile::exists(folder + QStringLiteral("/kest.lock")));
        QProcess third;
        startCopy(third, home.path(), false);
        QVERIFY(third.waitForFinished(60000));
        const QString thirdOut = QString::fromLocal8Bit(third.readAllStandardOutput());
        QCOMPARE(third.exitCode(), 0);
        QVERIFY2(thirdOut.contains(QStringLiteral("running")) && !thirdOut.contains(QStringLiteral("in use")),
                 qPrintable(thirdOut));
        // The season was lost once, by the first copy.
        store::DataStore ds(folder.toStdString());
        // The history shows a single "Season Cancel", so only the first copy cancelled the season.
        QVERIFY(ds.read(store::kHistory) ==
                (Lines{"2031", "Runner-Up", "A3", "Champion", "Me", "Season Cancel", "F", "End"}));
    }
    // A lock no running copy holds never keeps the player out: one cut short
    // by a kill, one holding garbage, one naming a process that has ended or
    // this very process (a number reused after a restart). One written on
    // another computer is the player's to judge.
    void leftOverLocksAreTakenOverAndAnotherComputersIsAsked()
    {
        const QByteArray here = QSysInfo::machineHostName().toUtf8();
        // The child exits at once and is reaped, so its number names a process that has ended.
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray selfName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        // A lock holds three lines: process number, program name and host name. Here the host is
        // not this machine.
        const QByteArray elsewhere = "4242\nkestamo\nclubhouse-pc\n";
        struct Case {
            const char* what;
            QByteArray lock;
            bool old;
            BoxAnswer answer;
            bool held;
            int boxes;
        };
        const Case cases[] = {
            {"empty, left by a kill", "", true, BoxAnswer::Ok, true, 0},
            {"empty and fresh, waited out", "", false, BoxAnswer::Ok, true, 0},
            {"garbage", "\x01\x02 not a lock at all", true, BoxAnswer::Ok, true, 0},
            {"a process that has ended", QByteArray::number(ended) + "\nkestamo\n" + here + "\n", false,
             BoxAnswer::Ok, true, 0},
            {"this process's own number", self + "\n" + selfName + "\n" + here + "\n", false, BoxAnswer::Ok, true, 0},
            {"another computer, player keeps it", elsewhere, false, BoxAnswer::Cancel, false, 1},
            {"another computer, player takes it over", elsewhere, false, BoxAnswer::Ok, true, 1},
        };
        for (const Case& c : cases) {
            QTemporaryDir home;
            const QString folder = home.path() + QStringLiteral("/kestamo");
            QVERIFY(QDir().mkpath(folder));
            const QString lockPath = folder + QStringLiteral("/kest.lock");
            {
                QFile lock(lockPath);
                QVERIFY(lock.open(QIODevice::WriteOnly));
                lock.write(c.lock);
            }
            // Old locks get a write time five minutes back. The fresh empty lock is waited out and
            // taken over anyway.
            if (c.old)
                std::filesystem::last_write_time(lockPath.toStdString(),
                                                 std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
            QStringList asked;
            // This answerer replaces init's, so in this test only these boxes are recorded. Its
            // answer comes from the case.
            MessageBox::setAnswerer([&](const QString&, const QString& text, BoxButtons) {
                asked << text;
                return c.answer;
            });
            Form8 form8;
            const QByteArray h = home.path().toLocal8Bit();
            form8.chooseFolder(h.constData(), h.constData());
            // When the folder is held, the lock starts with this process's number. When it is not,
            // the lock is left exactly as it was. releaseDataFolder removes the lock only in the
            // held case.
            const bool held = form8.holdFolder();
            QVERIFY2(held == c.held, c.what);
            QVERIFY2(asked.size() == c.boxes, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), asked.join(QStringLiteral(" | ")))));
            if (c.boxes > 0)
                QVERIFY2(asked[0].contains(lockPath) && asked[0].contains(QStringLiteral("clubhouse-pc")) &&
                             asked[0].contains(QStringLiteral("4242")),
                         qPrintable(asked[0]));
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::ReadOnly));
            const QByteArray now = lock.readAll();
            if (c.held)
                QVERIFY2(now.startsWith(self + "\n"), c.what);
            else
                QVERIFY2(now == c.lock, c.what);
            releaseDataFolder();
            QVERIFY2(c.held != QFile::exists(lockPath), c.what);
        }
    }

    // Something else where the lock goes is moved aside with what it holds.
    void aFolderInTheLocksPlaceIsMovedAside()
    {
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/kestamo");
        // A folder named kest.lock, holding a file, stands where the lock goes.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/kest.lock")));
        QFile inside(folder + QStringLiteral("/kest.lock/notes.txt"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("mine");
        inside.close();
        Form8 form8;
        const QByteArray h = home.path().toLocal8Bit();
        form8.chooseFolder(h.constData(), h.constData());
        // The folder is renamed to kest.lock.moved-1 with its file, and a plain lock file takes
        // its place. No box is shown.
        QVERIFY(form8.holdFolder());
        QVERIFY(boxes.isEmpty());
        QVERIFY(QFileInfo(folder + QStringLiteral("/kest.lock")).isFile());
        QFile moved(folder + QStringLiteral("/kest.lock.moved-1/notes.txt"));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("mine"));
        releaseDataFolder();
    }


private:
    QStringList boxes;
    QStringList texts;
};

// A copy of the game for the test above: the whole start-up, every box
// answered and printed. "Stay" keeps it running, holding the data folder.
int runCopy(bool stay)
{
    // Every box is printed as "box: title|text" and flushed at once. _exit below skips stdio's own
    // flushing, so without this the parent would not see the line.
    MessageBox::setAnswerer([](const QString& title, const QString& text, BoxButtons) {
        std::printf("box: %s|%s\n", qPrintable(title), qPrintable(text));
        std::fflush(stdout);
        return BoxAnswer::Ok;
    });
    Form8 form8;
    // A load that fails, as when another copy holds the folder, ends the copy with code 1.
    if (!form8.load()) {
        std::fflush(stdout);
        ::_exit(1);
    }
    std::printf("running\n");
    std::fflush(stdout);
    // pause waits for a signal. The parent's kill ends the copy while it still holds the folder.
    while (stay)
        ::pause();
    ::_exit(0);
}

int main(int argc, char** argv)
{
    // The QApplication exists before either branch, because both the copy and the tests build
    // widgets.
    QApplication app(argc, argv);
    // A hand-written main, rather than a test macro, lets this binary also serve as the game copy.
    if (argc > 1 && (qstrcmp(argv[1], "--run-copy") == 0 || qstrcmp(argv[1], "--run-copy-and-stay") == 0))
        return runCopy(qstrcmp(argv[1], "--run-copy-and-stay") == 0);
    StartupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "startup_window_test.moc"
