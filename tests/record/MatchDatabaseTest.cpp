// The match record on a real SQLite file in a temporary folder: what a
// match writes, schema versions, and files that cannot be used.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <chrono>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "record/MatchDatabase.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"
#include "record/RecordModule.h"
#include "../support/DamagedRecord.h"
#include "../support/OldRecord.h"

using namespace kestamo;
using record::MatchRow;
using record::Mode;
using kestamo::testing::sqlFile;

namespace {

// A fixed match row whose names, second code and interact flag depend on the mode. Its three ends
// add up to 4 and 2, agreeing with shots1 and shots2, so tests can compare read-back ends with the
// totals.
MatchRow sampleRow(Mode mode)
{
    MatchRow r;
    r.finishedAt = "2026-03-04T05:06:07Z";
    r.mode = mode;
    r.name1 = mode == Mode::TwoPerson ? "Player 1" : "Me";
    r.name2 = mode == Mode::TwoPerson ? "Player 2" : "NT";
    r.code1 = 8;
    r.code2 = mode == Mode::TwoPerson ? 8 : 12;
    r.rink = 3;
    r.shotsToWin = 4;
    r.interact = mode == Mode::TwoPerson;
    r.shots1 = 4;
    r.shots2 = 2;
    r.ends = {{1, 0}, {0, 2}, {3, 0}};
    r.format = green::Format::singles;
    return r;
}

// A match file's text, as the caller hands it over with the row.
std::string sampleLog()
{
    // The fixed seed makes the logged computer game, and so its text, the same on every run.
    Random rng(29);
    replay::MatchLog log;
    opponent::GameOptions o;
    o.format = green::Format::triples;
    o.shots = 4;
    replay::playLoggedComputerGame(o, rng, log);
    return replay::writeMatchText(log);
}

// Runs `sql` on the file through a connection of the test's own; the rows
// as text, fields joined with '|'.
QStringList query(const QString& path, const QString& sql)
{
    QStringList out;
    {
        // A named connection keeps these reads apart from the connections the code under test
        // opens. It is closed by leaving the block before removeDatabase runs, because removing a
        // connection still in use only draws a warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << fields.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

// The matches table as the first version of the record made it.
const QString kVersionOneMatches = QStringLiteral(
    "CREATE TABLE matches (id INTEGER PRIMARY KEY, finished_at TEXT NOT NULL, mode TEXT NOT NULL,"
    " name1 TEXT NOT NULL, name2 TEXT NOT NULL, code1 INTEGER NOT NULL, code2 INTEGER NOT NULL,"
    " rink INTEGER NOT NULL, shots_to_win INTEGER NOT NULL, shots1 INTEGER NOT NULL,"
    " shots2 INTEGER NOT NULL, ends INTEGER NOT NULL)");

// Reads the whole file, or gives an empty array when it cannot be opened, so before-and-after
// comparisons also hold for a file that stays absent.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pairs a recorder with the messages it reports. messages is declared first, so it is built before
// the recorder whose callback appends to it.
struct Recorded {
    QStringList messages;
    record::MatchRecorder recorder;
    explicit Recorded(const QString& path)
        : recorder(path, [this](const QString& m) { messages << m; }) {}
};

}  // namespace


TEST(MatchDatabase, EachFinishedMatchIsOneRowWithItsEndsFormatAndLog)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    Recorded r(path);
    MatchRow logged = sampleRow(Mode::Friendly);
    logged.format = green::Format::triples;
    logged.log = sampleLog();
    // Two matches through the recorder; an empty message list below means neither write reported
    // anything.
    ASSERT_TRUE(r.recorder.record(sampleRow(Mode::TwoPerson)));
    ASSERT_TRUE(r.recorder.record(logged));
    EXPECT_TRUE(r.messages.isEmpty());

    // Ids run from 1 in write order, and level is NULL for both. interact is 1 only for the
    // two-person row, and the ends column holds the number of ends, 3.
    EXPECT_EQ(query(path, QStringLiteral("SELECT id, finished_at, mode, level, name1, name2, code1, code2, rink,"
                                         " shots_to_win, interact, shots1, shots2, ends, format FROM matches"
                                         " ORDER BY id")),
              (QStringList{"1|2026-03-04T05:06:07Z|two-person|NULL|Player 1|Player 2|8|8|3|4|1|4|2|3|singles",
                           "2|2026-03-04T05:06:07Z|friendly|NULL|Me|NT|8|12|3|4|0|4|2|3|triples"}));
    // Each match's three ends come back as written, keyed by match id and end number.
    EXPECT_EQ(query(path, QStringLiteral("SELECT match_id, end_no, shots1, shots2 FROM ends ORDER BY 1, 2")),
              (QStringList{"1|1|1|0", "1|2|0|2", "1|3|3|0", "2|1|1|0", "2|2|0|2", "2|3|3|0"}));
    // Only the second match carries a log, so logs has one row, keyed by that match's id, holding
    // the text's full byte length.
    EXPECT_EQ(query(path, QStringLiteral("SELECT match_id, length(match_file) FROM logs")),
              QStringList{QStringLiteral("2|%1").arg(logged.log.size())});
    EXPECT_EQ(query(path, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(record::kSchemaVersion)});

    // The list carries no log, only whether there is one.
    QString error;
    // readAll returns every row with its ends but an empty log; hasLog says whether readLog would
    // find one.
    const auto rows = record::MatchDatabase(path).readAll(&error);
    ASSERT_TRUE(rows) << error.toStdString();
    MatchRow first = sampleRow(Mode::TwoPerson);
    first.id = 1;
    MatchRow second = logged;
    second.log.clear();
    second.id = 2;
    second.hasLog = true;
    EXPECT_EQ(*rows, (std::vector<MatchRow>{first, second}));

    std::string text;
    // The log comes back by match id byte for byte and parses again as a match file with its
    // format.
    ASSERT_TRUE(record::MatchDatabase(path).readLog(2, &text, &error)) << error.toStdString();
    EXPECT_EQ(text, logged.log);
    const replay::MatchFileRead back = replay::readMatchText(text);
    ASSERT_TRUE(back.log) << back.error;
    EXPECT_EQ(back.log->settings.format, green::Format::triples);

    // Bytes that are no UTF-8 come back as they went in.
    MatchRow odd = sampleRow(Mode::Friendly);
    // The text mixes valid UTF-8 with bytes that are not UTF-8, so any conversion through text
    // would change it.
    odd.log = "kestamo-match 1\nname Zo\xc3\xab \xff\xfe\n";
    ASSERT_TRUE(record::MatchDatabase(path).write(odd, &error)) << error.toStdString();
    // This is the third match written, so its id is 3.
    ASSERT_TRUE(record::MatchDatabase(path).readLog(3, &text, &error)) << error.toStdString();
    EXPECT_EQ(text, odd.log);

    // A network match keeps how the two machines ended.
    MatchRow network = sampleRow(Mode::Network);
    network.agreement = "abandoned";
    ASSERT_TRUE(record::MatchDatabase(path).write(network, &error)) << error.toStdString();
    // Only the network row has an agreement; the three before it keep NULL.
    EXPECT_EQ(query(path, QStringLiteral("SELECT mode, agreement IS NULL FROM matches ORDER BY id")),
              (QStringList{"two-person|1", "friendly|1", "friendly|1", "network|0"}));
    const auto again = record::MatchDatabase(path).readAll(&error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(again->back().agreement, "abandoned");

    // An internet match keeps, besides, whom it was played with.
    MatchRow internet = sampleRow(Mode::Internet);
    internet.agreement = "agreed";
    internet.peerAddress = "bob@b.test";
    ASSERT_TRUE(record::MatchDatabase(path).write(internet, &error)) << error.toStdString();
    const auto withInternet = record::MatchDatabase(path).readAll(&error);
    ASSERT_TRUE(withInternet) << error.toStdString();
    EXPECT_EQ(withInternet->back().mode, Mode::Internet);
    EXPECT_EQ(withInternet->back().peerAddress, "bob@b.test");
    // Index 3 is the network match, which has no peer address and reads back as empty.
    EXPECT_EQ((*withInternet)[3].peerAddress, "");
}

// Ends are read in the order they were written, as the game writes them;
// any other program's order is put right, and an end of no match is passed over.
TEST(MatchDatabase, EndsWrittenInAnotherOrderAreReadInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    // The sample is written first and becomes match 1, with its ends in order.
    ASSERT_TRUE(record::MatchDatabase(path).write(sampleRow(Mode::Friendly), nullptr));
    // Match 2 is added by hand with its ends out of order, plus an end for match 9, which has no
    // row.
    ASSERT_TRUE(sqlFile(path, {"INSERT INTO matches (finished_at, mode, name1, name2, code1, code2, rink,"
                               " shots_to_win, interact, shots1, shots2, ends) VALUES"
                               " ('2026-03-05T00:00:00Z', 'friendly', 'Me', 'AS', 8, 1, 1, 3, 1, 3, 2, 3)",
                               "INSERT INTO ends VALUES (2, 3, 2, 0), (9, 1, 5, 5), (2, 1, 1, 0), (2, 2, 0, 2)"}));
    QString error;
    const auto rows = record::MatchDatabase(path).readAll(&error);
    ASSERT_TRUE(rows) << error.toStdString();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].ends, sampleRow(Mode::Friendly).ends);
    // Match 2's ends come back sorted by end number, and the end of match 9 appears in neither
    // row.
    EXPECT_EQ((*rows)[1].ends, (std::vector<green::EndShots>{{1, 0}, {0, 2}, {2, 0}}));
}

// Asked for a log that is not there: one message naming the file, no text,
// and no file made where there was none.
TEST(MatchDatabase, ALogThatIsNotThereIsReportedWithTheFile)
{
    QTemporaryDir dir;
    const QString kept = dir.path() + QStringLiteral("/kept.sqlite");
    const QString old = dir.path() + QStringLiteral("/old.sqlite");
    const QString missing = dir.path() + QStringLiteral("/missing.sqlite");
    // kept holds one match, id 1, written without a log.
    ASSERT_TRUE(record::MatchDatabase(kept).write(sampleRow(Mode::Friendly), nullptr));
    // old has only the version-two tables, which include no logs table.
    ASSERT_TRUE(sqlFile(old, kestamo::testing::versionTwoTables()));
    struct Case {
        const char* name;
        QString path;
        long long id;
        const char* says;
    };
    const Case cases[] = {
        {"a match without a log", kept, 1, "no replay"},
        {"no such match", kept, 7, "no replay"},
        {"a record from before logs", old, 1, "no replay"},
        {"no record", missing, 1, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text starts non-empty so the test sees readLog clear it on failure.
        std::string text = "left over";
        QString error;
        EXPECT_FALSE(record::MatchDatabase(c.path).readLog(c.id, &text, &error));
        EXPECT_TRUE(text.empty());
        // Each failure names the file it was asked about, and says which of the two cases it met.
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
    // Asking the missing record for a log must not create the file.
    EXPECT_FALSE(QFile::exists(missing));
}

// The store fails at the log, the last of a match's writes: the match and
// its ends go with it, and the next match is kept whole once it can be.
TEST(MatchDatabase, AMatchWhoseLogCannotBeWrittenLeavesNothingHalfWritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    MatchRow logged = sampleRow(Mode::Career);
    logged.log = sampleLog();
    ASSERT_TRUE(record::MatchDatabase(path).write(logged, nullptr));
    // From here every insert into logs aborts as a full disk would, and the log row is the last of
    // a match's writes.
    ASSERT_TRUE(sqlFile(path, {"CREATE TRIGGER full BEFORE INSERT ON logs BEGIN"
                               " SELECT RAISE(ABORT, 'database or disk is full'); END"}));
    // The file's bytes before the failing write, for the check that it left nothing behind.
    const QByteArray before = bytesOf(path);

    QString error;
    EXPECT_FALSE(record::MatchDatabase(path).write(logged, &error));
    EXPECT_TRUE(error.contains(QLatin1String("disk is full"))) << error.toStdString();
    // The counts are still those of the first match: the failed write's match and ends rows were
    // undone with it.
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM matches")), QStringList{"1"});
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM ends")), QStringList{"3"});
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM logs")), QStringList{"1"});
    // The file is byte for byte as before the failed write.
    EXPECT_EQ(bytesOf(path), before);

    ASSERT_TRUE(sqlFile(path, {"DROP TRIGGER full"}));
    // With the trigger gone, the same row goes in whole as match 2, with its three ends and its
    // log.
    ASSERT_TRUE(record::MatchDatabase(path).write(logged, &error)) << error.toStdString();
    EXPECT_EQ(query(path, QStringLiteral("SELECT m.id, count(e.end_no), length(l.match_file) > 0 FROM matches m"
                                         " JOIN ends e ON e.match_id = m.id JOIN logs l ON l.match_id = m.id"
                                         " GROUP BY m.id")),
              (QStringList{"1|3|1", "2|3|1"}));
}

TEST(MatchDatabase, VersionOneIsMigratedAndKeepsItsMatches)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    // A version-one file with one match and one end, lacking level, interact, format and logs.
    ASSERT_TRUE(sqlFile(
        path, {kVersionOneMatches,
               "CREATE TABLE ends (match_id INTEGER NOT NULL REFERENCES matches(id), end_no INTEGER NOT NULL,"
               " shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL, PRIMARY KEY (match_id, end_no))",
               "INSERT INTO matches VALUES (1, '2025-01-01T00:00:00Z', 'friendly', 'Me', 'AS', 8, 1, 2, 1, 1, 0, 1)",
               "INSERT INTO ends VALUES (1, 1, 1, 0)", "PRAGMA user_version = 1"}));

    Recorded r(path);
    // Recording the next match first brings the file to the current schema version.
    ASSERT_TRUE(r.recorder.record(sampleRow(Mode::Friendly)));
    EXPECT_EQ(query(path, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(record::kSchemaVersion)});
    // The old row keeps its values with level NULL and interact 1; the new match is id 2.
    EXPECT_EQ(query(path, QStringLiteral("SELECT id, mode, level, name2, interact, shots1 FROM matches ORDER BY id")),
              (QStringList{"1|friendly|NULL|AS|1|1", "2|friendly|NULL|NT|0|4"}));
    // Four ends: the old match's one plus the new match's three.
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM ends")), QStringList{"4"});
}

// Both older versions come to the current one in the write of the next
// match: the old rows keep everything and have no format and no log.
TEST(MatchDatabase, OlderVersionsAreMigratedAndTheirRowsHaveNoFormatOrLog)
{
    struct Case {
        const char* name;
        QStringList sql;
    };
    // Three starting points: version 1, version 2, and version 4, which already has format,
    // agreement, logs and challenges.
    const Case cases[] = {
        {"version 1",
         {kVersionOneMatches,
          "CREATE TABLE ends (match_id INTEGER NOT NULL REFERENCES matches(id), end_no INTEGER NOT NULL,"
          " shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL, PRIMARY KEY (match_id, end_no))",
          "INSERT INTO matches VALUES (1, '2025-06-01T10:00:00Z', 'career', 'Me', 'A2', 8, 3, 1, 3, 3, 1, 2)",
          "INSERT INTO ends VALUES (1, 1, 2, 0), (1, 2, 1, 1)", "PRAGMA user_version = 1"}},
        {"version 2",
         kestamo::testing::versionTwoTables()
             << "INSERT INTO matches VALUES (1, '2025-06-01T10:00:00Z', 'career', 'Club', 'Me', 'A2', 8, 3, 1, 3,"
                " 0, 3, 1, 2)"
             << "INSERT INTO ends VALUES (1, 1, 2, 0), (1, 2, 1, 1)"},
        {"version 4",
         kestamo::testing::versionTwoTables()
             << "ALTER TABLE matches ADD COLUMN format TEXT" << "ALTER TABLE matches ADD COLUMN agreement TEXT"
             << "CREATE TABLE logs (match_id INTEGER PRIMARY KEY REFERENCES matches(id), match_file BLOB NOT NULL)"
             << "CREATE TABLE challenges (id TEXT PRIMARY KEY, stars INTEGER NOT NULL, best REAL,"
                " tries INTEGER NOT NULL, tried_at TEXT NOT NULL)"
             << "INSERT INTO matches VALUES (1, '2025-06-01T10:00:00Z', 'career', 'Club', 'Me', 'A2', 8, 3, 1, 3,"
                " 0, 3, 1, 2, NULL, NULL)"
             << "INSERT INTO ends VALUES (1, 1, 2, 0), (1, 2, 1, 1)" << "PRAGMA user_version = 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/matches.sqlite");
        ASSERT_TRUE(sqlFile(path, c.sql));
        Recorded r(path);
        // On failure the recorder's messages are printed to show why the write failed.
        ASSERT_TRUE(r.recorder.record(sampleRow(Mode::Friendly))) << r.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(query(path, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(record::kSchemaVersion)});
        // The old match's format stays NULL, while the new one is written as singles.
        EXPECT_EQ(query(path, QStringLiteral("SELECT id, mode, name2, shots1, shots2, format FROM matches ORDER BY id")),
                  (QStringList{"1|career|A2|3|1|NULL", "2|friendly|NT|4|2|singles"}));
        EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM logs")), QStringList{"0"});
        // Migration keeps both ends of the old match.
        EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM ends WHERE match_id = 1")), QStringList{"2"});
        QString error;
        const auto rows = record::MatchDatabase(path).readAll(&error);
        ASSERT_TRUE(rows) << error.toStdString();
        ASSERT_EQ(rows->size(), 2u);
        // A NULL format reads back as no format at all, not as a default format.
        EXPECT_EQ((*rows)[0].format, std::nullopt);
        EXPECT_FALSE((*rows)[0].hasLog);
        // The old match's ends read back in order as (2, 0) and (1, 1).
        EXPECT_EQ((*rows)[0].ends, (std::vector<green::EndShots>{{2, 0}, {1, 1}}));
    }
}

// Each file the record cannot use gives one message naming it, writes
// nothing, and is left byte for byte as it was.
TEST(MatchDatabase, AnUnusableFileIsReportedOnceAndLeftAlone)
{
    struct Case {
        const char* name;
        QByteArray contents;  // when no statements make it
        QStringList sql;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged", QByteArray("this is no database, but it is somebody's file\n").repeated(100), {}, "not a database"},
        {"newer", {}, {"CREATE TABLE matches (id INTEGER)", "PRAGMA user_version = 9"}, "newer Kestamo"},
        {"foreign", {}, {"CREATE TABLE notes (text TEXT)"}, "not a match record"},
        {"foreign at our version", {}, {"CREATE TABLE notes (text TEXT)",
                                        QStringLiteral("PRAGMA user_version = %1").arg(record::kSchemaVersion)},
         "no such table: matches"},
        {"version 1 without its ends", {}, {kVersionOneMatches, "PRAGMA user_version = 1"}, "no such table: ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/matches.sqlite");
        // A case gives either statements to build the file or raw bytes to write as it.
        if (!c.sql.isEmpty()) {
            ASSERT_TRUE(sqlFile(path, c.sql));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
        }
        const QByteArray before = bytesOf(path);
        Recorded r(path);
        EXPECT_FALSE(r.recorder.record(sampleRow(Mode::Friendly)));
        // A second record on the same recorder fails too but adds no message, so each file is
        // reported once per recorder.
        EXPECT_FALSE(r.recorder.record(sampleRow(Mode::Career)));
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages[0].contains(path));
        EXPECT_TRUE(r.messages[0].contains(QLatin1String(c.reason))) << r.messages[0].toStdString();
        // Neither attempt changed a byte of the file.
        EXPECT_EQ(bytesOf(path), before);
    }
}

// One page overwritten in the middle of a long record: nothing of it is
// returned, and the reason names the file and what SQLite found.
TEST(MatchDatabase, ARecordDamagedInTheMiddleIsReadAsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    QString error;
    ASSERT_TRUE(kestamo::testing::writeDamagedRecord(path, 3001, &error)) << error.toStdString();
    const QByteArray before = bytesOf(path);
    error.clear();
    const auto rows = record::MatchDatabase(path).readAll(&error);
    // readAll gives no rows at all, not the part before the damage.
    EXPECT_FALSE(rows) << rows->size() << " rows";
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("malformed"))) << error.toStdString();
    // Reading the damaged file does not change it.
    EXPECT_EQ(bytesOf(path), before);
}

// Another program writing the record holds it for a while; the match is
// written once it lets go, and the record stays on.
TEST(MatchDatabase, AWriteWaitsForAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    Recorded r(path);
    ASSERT_TRUE(r.recorder.record(sampleRow(Mode::Friendly)));
    std::promise<bool> holding;
    // Another thread on its own connection takes the write lock with BEGIN IMMEDIATE and keeps it
    // for 1.5 s before committing.
    std::thread other([&path, &holding] {
        bool held = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            QSqlQuery q(db);
            held = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // The promise is set before the sleep, so the write below starts while the lock is
            // held.
            holding.set_value(held);
            if (held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                q.exec(QStringLiteral("COMMIT"));
            }
            q.finish();
            db.close();
        }
        // The connection is removed only after its block has closed the database.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    const bool held = holding.get_future().get();
    // This write meets the lock and must succeed, so the recorder waits at least 1.5 s for the
    // lock instead of failing at once.
    const bool wrote = r.recorder.record(sampleRow(Mode::Career));
    other.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(wrote) << r.messages.join(QLatin1Char('\n')).toStdString();
    // A write that had to wait leaves the recorder able to write again.
    EXPECT_TRUE(r.recorder.record(sampleRow(Mode::Friendly)));
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM matches")), QStringList{"3"});
}

TEST(MatchDatabase, ALockedFileIsReportedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    Recorded first(path);
    ASSERT_TRUE(first.recorder.record(sampleRow(Mode::Friendly)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The exclusive lock lasts until after the attempt below, so waiting cannot help and the
        // write must fail.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        Recorded r(path);
        // A new recorder on the locked file fails, giving one message that says locked.
        EXPECT_FALSE(r.recorder.record(sampleRow(Mode::Friendly)));
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages[0].contains(QLatin1String("locked"))) << r.messages[0].toStdString();
        q.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    // Only the first match is in the file; the locked attempt added nothing.
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM matches")), QStringList{"1"});
}

// A folder the player may not write in. Root may write anywhere, so then
// the write is made by a child that has given root up.
TEST(MatchDatabase, AReadOnlyFolderIsReportedOnce)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/kestamo");
    // Created 0555 and set again with chmod, so the folder's mode is exact whatever the umask; the
    // parent gets 0755 so it can be entered.
    ASSERT_EQ(::mkdir(folder.toLocal8Bit().constData(), 0555), 0);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    ::chmod(folder.toLocal8Bit().constData(), 0555);
    const QString path = folder + QStringLiteral("/matches.sqlite");
    // The write runs in a child process, so dropping root there leaves the test process as it was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, because once the user id is no longer root, setgid is
        // no longer permitted.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        Recorded r(path);
        // Two tries on one recorder, so a second report would show up as two messages.
        const bool wrote = r.recorder.record(sampleRow(Mode::Friendly)) || r.recorder.record(sampleRow(Mode::Friendly));
        const bool named = r.messages.size() == 1 && r.messages[0].contains(path);
        ::_exit(wrote ? 1 : named ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: not one message naming the file, 3: could not drop root";
    // No file was made in the read-only folder.
    EXPECT_FALSE(QFile::exists(path));
}

// A challenge's tries: the most stars, the best measure either way round, the
// tries counted, the last date; an older file gains the table in the write.
TEST(MatchDatabase, ChallengeTriesKeepTheMostStarsAndTheBestMeasure)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    // A version-two file with one match and no challenges table.
    ASSERT_TRUE(sqlFile(path, kestamo::testing::versionTwoTables()
                                  << "INSERT INTO matches VALUES (1, '2025-06-01T10:00:00Z', 'career', 'Club', 'Me',"
                                     " 'A2', 8, 3, 1, 3, 0, 3, 1, 2)"));
    record::MatchDatabase db(path);
    QString error;
    const auto rows = db.readChallenges(&error);
    ASSERT_TRUE(rows) << error.toStdString();
    EXPECT_TRUE(rows->empty()) << "an older file has kept no challenge";
    // For draw-jack the fourth field is true and the lower measure is kept, 0.35 out of 0.8 and
    // 0.35; a try with no measure leaves it alone. For three it is false and the higher, 2.0, is
    // kept. The best stars are 3 and 2, the tries 3 and 2, and the last try's date is kept.
    const record::ChallengeTry tries[] = {
        {"draw-jack", 1, 0.8, true, "2026-01-01T00:00:00Z"},
        {"draw-jack", 3, 0.35, true, "2026-01-02T00:00:00Z"},
        {"draw-jack", 0, std::nullopt, true, "2026-01-03T00:00:00Z"},
        {"three", 2, 2.0, false, "2026-01-04T00:00:00Z"},
        {"three", 1, 1.0, false, "2026-01-05T00:00:00Z"},
    };
    for (const auto& t : tries)
        ASSERT_TRUE(db.writeChallenge(t, &error)) << error.toStdString();
    // Writing a challenge moves the older file to the current version and keeps its one match.
    EXPECT_EQ(query(path, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(record::kSchemaVersion)});
    EXPECT_EQ(query(path, QStringLiteral("SELECT count(*) FROM matches")), QStringList{"1"});
    const auto kept = db.readChallenges(&error);
    ASSERT_TRUE(kept) << error.toStdString();
    EXPECT_EQ(*kept, (std::vector<record::ChallengeRow>{{"draw-jack", 3, 0.35, 3, "2026-01-03T00:00:00Z"},
                                                         {"three", 2, 2.0, 2, "2026-01-05T00:00:00Z"}}));
    // challengeStars adds the best stars of each challenge: 3 + 2 = 5.
    EXPECT_EQ(record::challengeStars(*kept), 5);
}

// The store fails at a challenge's write: nothing of it is kept, the file is
// as it was, the reason is told; and a migration that fails takes nothing
// with it either.
TEST(MatchDatabase, AChallengeThatCannotBeWrittenLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/matches.sqlite");
    record::MatchDatabase db(path);
    QString error;
    ASSERT_TRUE(db.writeChallenge({"drive", 2, 2.0, false, "2026-01-01T00:00:00Z"}, &error)) << error.toStdString();
    // Both update and insert abort, so the second try fails whichever statement it runs.
    ASSERT_TRUE(sqlFile(path, {"CREATE TRIGGER full BEFORE UPDATE ON challenges BEGIN"
                               " SELECT RAISE(ABORT, 'database or disk is full'); END",
                               "CREATE TRIGGER full2 BEFORE INSERT ON challenges BEGIN"
                               " SELECT RAISE(ABORT, 'database or disk is full'); END"}));
    const QByteArray before = bytesOf(path);
    EXPECT_FALSE(db.writeChallenge({"drive", 3, 3.0, false, "2026-01-02T00:00:00Z"}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("disk is full"))) << error.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    // The first try's row is intact, with 2 stars and one try.
    EXPECT_EQ(query(path, QStringLiteral("SELECT id, stars, tries FROM challenges")), QStringList{"drive|2|1"});

    // A version 3 file that already has a table of that name cannot take the
    // new one: the version stays and nothing is added.
    const QString old = dir.path() + QStringLiteral("/old.sqlite");
    // A version-three file already holding a table named challenges, with other columns.
    ASSERT_TRUE(sqlFile(old, kestamo::testing::versionTwoTables()
                                 << "ALTER TABLE matches ADD COLUMN format TEXT"
                                 << "ALTER TABLE matches ADD COLUMN agreement TEXT"
                                 << "CREATE TABLE logs (match_id INTEGER PRIMARY KEY, match_file BLOB NOT NULL)"
                                 << "CREATE TABLE challenges (x INTEGER)" << "PRAGMA user_version = 3"));
    const QByteArray oldBytes = bytesOf(old);
    error.clear();
    EXPECT_FALSE(record::MatchDatabase(old).writeChallenge({"drive", 3, 3.0, false, "2026-01-02T00:00:00Z"}, &error));
    // Creating the challenges table fails because the name is taken, and the whole migration is
    // undone, so the version stays 3 and the bytes are unchanged.
    EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
    EXPECT_EQ(bytesOf(old), oldBytes);
    EXPECT_EQ(query(old, QStringLiteral("PRAGMA user_version")), QStringList{"3"});
}

int main(int argc, char** argv)
{
    // The core application object exists before any test, since QSqlDatabase needs one to load its
    // drivers.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
