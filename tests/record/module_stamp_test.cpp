// Modules of another build where the program looks for its own (built by
// this test's CMake into a folder of their own, beside the test): the
// record's stamped with another version, the sound's from before modules
// had stamps. Each is refused with the words of a missing module, and
// nothing of it is called.
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Module.h"
#include "platform/SoundModule.h"
#include "platform/SoundPlayer.h"
#include "record/RecordModule.h"

using namespace kestamo;

namespace {

// What the loader says of a module that is not there at all, for `file`.
QString missingMessage(const char* file, const char* stampName, const ModuleStamp& stamp, const char* symbol)
{
    QString why;
    if (moduleSymbol("kestamo-none.so", stampName, stamp, symbol, &why))
        return QStringLiteral("kestamo-none.so was found");
    return why.replace(QLatin1String("kestamo-none.so"), QLatin1String(file));
}

QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

}  // namespace

class ModuleStampTest : public QObject {
    Q_OBJECT
private slots:
    void aRecordModuleOfAnotherVersionIsRefusedAsMissing()
    {
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/kestamo-record.so")));
        const QString missing = missingMessage(record::kRecordModuleFile, record::kRecordStampName,
                                               record::kRecordStamp, record::kRecordEntryName);
        QString why;
        QVERIFY(!record::recordEntry(&why));
        QCOMPARE(why, missing);

        QTemporaryDir tmp;
        QStringList reports;
        record::MatchRecorder recorder(tmp.path() + QStringLiteral("/matches.sqlite"),
                                       [&reports](const QString& m) { reports << m; });
        record::MatchRow row;
        row.shots1 = 1;
        row.ends = {{1, 0}};
        QVERIFY(!recorder.record(row));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(missing), qPrintable(reports[0]));
    }

    void anUnstampedSoundModuleIsRefusedAsMissing()
    {
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/kestamo-sound.so")));
        const QString missing = missingMessage(soundmodule::kFileName, soundmodule::kStampName, soundmodule::kStamp,
                                               soundmodule::kOutputPresent);
        warnings.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
        SoundPlayer player(false);
        const bool played = player.play(101);
        qInstallMessageHandler(before);
        QVERIFY(!played);
        QVERIFY2(warnings.contains(QStringLiteral("Kestamo plays no sound: ") + missing),
                 qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ModuleStampTest)
#include "module_stamp_test.moc"
