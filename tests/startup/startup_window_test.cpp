#include <QTemporaryDir>
#include <QtTest>

#include "platform/MessageBox.h"
#include "startup/AppData.h"
#include "startup/Form8.h"
#include "store/DataStore.h"

using namespace kestamo;
using Lines = std::vector<std::string>;

namespace {
const Lines kScenes = {"False", "True", "False", "False", "False", "False"};
Lines concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        boxes.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            boxes << title;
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
            form8.chooseFolder(dir.constData(), dir.constData());
            QVERIFY2(!form8.dataFolderBroken(), c.what);
            QVERIFY(form8.MyFile2.endsWith('/'));
            store::DataStore& ds = dataStore();
            ds.createFolder();
            ds.rewrite(store::kSettings, c.before);
            if (c.markerThere)
                ds.rewrite(store::kMarker, {});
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

private:
    QStringList boxes;
};

QTEST_MAIN(StartupTest)
#include "startup_window_test.moc"
