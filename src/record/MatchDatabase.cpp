#include "record/MatchDatabase.h"

#include <functional>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

namespace kestamo::record {

namespace {

std::atomic<int> connections{0};

// Another program writing the record is waited for this long: long enough to
// see its write through, short enough that play does not stall for good.
constexpr int kBusyTimeoutMs = 5000;

QString reasonOf(const QSqlError& e)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = reasonOf(q.lastError());
    return false;
}

bool prepare(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.prepare(sql))
        return true;
    if (error)
        *error = reasonOf(q.lastError());
    return false;
}

// After a loop of next(): false with the reason when it stopped on an error
// rather than at the end of the rows.
// Runs a prepared query; false with the reason when it fails.
bool run(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    *error = reasonOf(q.lastError());
    return false;
}

bool finished(QSqlQuery& q, QString* error)
{
    if (!q.lastError().isValid())
        return true;
    if (error)
        *error = reasonOf(q.lastError());
    return false;
}

const char* const kCreateMatches =
    "CREATE TABLE matches ("
    " id INTEGER PRIMARY KEY,"
    " finished_at TEXT NOT NULL,"
    " mode TEXT NOT NULL,"
    " level TEXT,"
    " name1 TEXT NOT NULL, name2 TEXT NOT NULL,"
    " code1 INTEGER NOT NULL, code2 INTEGER NOT NULL,"
    " rink INTEGER NOT NULL, shots_to_win INTEGER NOT NULL, interact INTEGER NOT NULL,"
    " shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL, ends INTEGER NOT NULL,"
    " format TEXT, agreement TEXT, peer_address TEXT)";
const char* const kCreateEnds =
    "CREATE TABLE ends ("
    " match_id INTEGER NOT NULL REFERENCES matches(id),"
    " end_no INTEGER NOT NULL,"
    " shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL,"
    " PRIMARY KEY (match_id, end_no))";

// A match's log, apart from its row so that listing the matches reads none.
const char* const kCreateLogs =
    "CREATE TABLE logs ("
    " match_id INTEGER PRIMARY KEY REFERENCES matches(id),"
    " match_file BLOB NOT NULL)";

// Each challenge tried: its stars, its best measure, its tries, its last try.
const char* const kCreateChallenges =
    "CREATE TABLE challenges ("
    " id TEXT PRIMARY KEY,"
    " stars INTEGER NOT NULL,"
    " best REAL,"
    " tries INTEGER NOT NULL,"
    " tried_at TEXT NOT NULL)";

// From each version to the next, by the version it starts from. Version 1
// had no level and no interact; its matches were all played with bowls
// knocking each other. Version 2 kept no format and no log, version 3 no
// challenges, version 4 no address of an internet match's other side.
const std::vector<const char*> kMigrations[] = {
    {},
    {"ALTER TABLE matches ADD COLUMN level TEXT", "ALTER TABLE matches ADD COLUMN interact INTEGER NOT NULL DEFAULT 1"},
    {"ALTER TABLE matches ADD COLUMN format TEXT", "ALTER TABLE matches ADD COLUMN agreement TEXT", kCreateLogs},
    {kCreateChallenges},
    {"ALTER TABLE matches ADD COLUMN peer_address TEXT"},
};
static_assert(std::size(kMigrations) == kSchemaVersion, "a new schema version needs its migration");

// Brings the schema to kSchemaVersion inside the caller's transaction.
bool upgrade(QSqlQuery& q, const QString& file, QString* error)
{
    if (!exec(q, QStringLiteral("PRAGMA user_version"), error) || !q.next()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("its version cannot be read");
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version > kSchemaVersion) {
        if (error)
            *error = QStringLiteral("it was written by a newer Kestamo (schema %1, this one knows %2) and is left as it is")
                         .arg(version)
                         .arg(kSchemaVersion);
        return false;
    }
    if (version == kSchemaVersion)
        return true;
    if (version == 0) {
        // A file of someone else's that happens to sit here is not ours to change.
        if (!exec(q, QStringLiteral("SELECT count(*) FROM sqlite_master"), error) || !q.next())
            return false;
        if (q.value(0).toInt() != 0) {
            if (error)
                *error = QStringLiteral("%1 holds tables that are not a match record").arg(file);
            return false;
        }
        q.finish();
        for (const char* sql : {kCreateMatches, kCreateEnds, kCreateLogs, kCreateChallenges})
            if (!exec(q, QLatin1String(sql), error))
                return false;
    } else {
        for (int v = version; v < kSchemaVersion; ++v)
            for (const char* sql : kMigrations[v])
                if (!exec(q, QLatin1String(sql), error))
                    return false;
    }
    return exec(q, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error);
}

}  // namespace

MatchDatabase::MatchDatabase(QString path)
    : path_(std::move(path)), connection_(QStringLiteral("kestamo-record-%1").arg(connections++))
{
}

MatchDatabase::~MatchDatabase()
{
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

namespace {
// Opens the connection for one piece of work and closes it after, so no
// lock outlives a write and another program may use the file meanwhile.
class Session {
public:
    Session(const QString& connection, const QString& path)
        : connection_(connection), db_(QSqlDatabase::contains(connection)
                                           ? QSqlDatabase::database(connection, false)
                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection))
    {
        db_.setDatabaseName(path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    ~Session() { db_.close(); }
    bool open(QString* error)
    {
        if (!db_.isValid()) {
            *error = QStringLiteral("the SQLite driver of Qt is missing");
            return false;
        }
        if (db_.open())
            return true;
        *error = reasonOf(db_.lastError());
        return false;
    }
    QSqlDatabase& db() { return db_; }

private:
    QString connection_;
    QSqlDatabase db_;
};
}  // namespace

bool MatchDatabase::writeInTransaction(QString* error, const std::function<bool(QSqlQuery&, QString*)>& work)
{
    QString reason;
    QString* err = error ? error : &reason;
    err->clear();
    // The folder is the game's data folder, which the game made; the record
    // makes none of its own.
    Session session(connection_, path_);
    if (!session.open(err))
        return false;
    QSqlQuery q(session.db());
    // Outside the transaction, where SQLite takes it.
    if (!exec(q, QStringLiteral("PRAGMA foreign_keys = ON"), err))
        return false;
    // The write lock from the start, so that another writer is waited for
    // here rather than met halfway through.
    if (!exec(q, QStringLiteral("BEGIN IMMEDIATE"), err))
        return false;
    // The schema is brought up to date in the same transaction as the write.
    if (upgrade(q, path_, err) && work(q, err)) {
        q.finish();
        if (exec(q, QStringLiteral("COMMIT"), err))
            return true;
    }
    QSqlQuery(session.db()).exec(QStringLiteral("ROLLBACK"));
    if (err->isEmpty())
        *err = QStringLiteral("unknown error");
    return false;
}

namespace {
// The match's row, its ends and its log.
bool insertMatch(QSqlQuery& q, const MatchRow& row, QString* err);
}  // namespace

bool MatchDatabase::write(const MatchRow& row, QString* error)
{
    return writeInTransaction(error, [&row](QSqlQuery& q, QString* err) { return insertMatch(q, row, err); });
}

namespace {
bool insertMatch(QSqlQuery& q, const MatchRow& row, QString* err)
{
    if (!prepare(q,
                 QStringLiteral("INSERT INTO matches (finished_at, mode, level, name1, name2, code1, code2, rink,"
                                " shots_to_win, interact, shots1, shots2, ends, format, agreement, peer_address)"
                                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 err))
        return false;
    q.addBindValue(QString::fromStdString(row.finishedAt));
    q.addBindValue(QString::fromLatin1(modeName(row.mode).data(), static_cast<int>(modeName(row.mode).size())));
    q.addBindValue(row.level ? QVariant(QString::fromStdString(*row.level)) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(QString::fromStdString(row.name1));
    q.addBindValue(QString::fromStdString(row.name2));
    q.addBindValue(row.code1);
    q.addBindValue(row.code2);
    q.addBindValue(row.rink);
    q.addBindValue(row.shotsToWin);
    q.addBindValue(row.interact ? 1 : 0);
    q.addBindValue(row.shots1);
    q.addBindValue(row.shots2);
    q.addBindValue(row.endCount());
    q.addBindValue(row.format ? QVariant(QString::fromStdString(formatName(row.format)))
                              : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(row.agreement.empty() ? QVariant(QMetaType(QMetaType::QString))
                                         : QVariant(QString::fromStdString(row.agreement)));
    q.addBindValue(row.peerAddress.empty() ? QVariant(QMetaType(QMetaType::QString))
                                           : QVariant(QString::fromStdString(row.peerAddress)));
    if (!run(q, err))
        return false;
    const QVariant id = q.lastInsertId();
    if (!prepare(q, QStringLiteral("INSERT INTO ends (match_id, end_no, shots1, shots2) VALUES (?,?,?,?)"), err))
        return false;
    for (int i = 0; i < row.endCount(); ++i) {
        q.addBindValue(id);
        q.addBindValue(i + 1);
        q.addBindValue(row.ends[static_cast<std::size_t>(i)].shots1);
        q.addBindValue(row.ends[static_cast<std::size_t>(i)].shots2);
        if (!run(q, err))
            return false;
    }
    if (!row.log.empty()) {
        if (!prepare(q, QStringLiteral("INSERT INTO logs (match_id, match_file) VALUES (?,?)"), err))
            return false;
        q.addBindValue(id);
        // Its bytes as given, whatever their encoding: a replay checks them.
        q.addBindValue(QByteArray::fromStdString(row.log));
        if (!run(q, err))
            return false;
    }
    return true;
}
}  // namespace

std::optional<std::vector<MatchRow>> MatchDatabase::readAll(QString* error)
{
    QString reason;
    std::vector<MatchRow> rows;
    if (!QFileInfo::exists(path_))
        return rows;
    if (readRows(&rows, &reason))
        return rows;
    // Part of a record would pass for all of it, so nothing is returned.
    if (error)
        *error = QStringLiteral("The match record %1 cannot be read: %2.").arg(path_, reason);
    return std::nullopt;
}

bool MatchDatabase::readRows(std::vector<MatchRow>* rows, QString* error)
{
    Session session(connection_, path_);
    if (!session.open(error))
        return false;
    QSqlQuery q(session.db());
    // One snapshot: a match written meanwhile comes with all its ends or not at all.
    if (!exec(q, QStringLiteral("BEGIN"), error))
        return false;
    const bool read = readRows(q, rows, error);
    q.finish();
    QSqlQuery(session.db()).exec(QStringLiteral("ROLLBACK"));
    return read;
}

bool MatchDatabase::readRows(QSqlQuery& q, std::vector<MatchRow>* rows, QString* error)
{
    if (!exec(q, QStringLiteral("PRAGMA user_version"), error))
        return false;
    if (!q.next()) {
        if (finished(q, error) && error)
            *error = QStringLiteral("its version cannot be read");
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version == 0)
        return true;
    const QString level = version >= 2 ? QStringLiteral("level") : QStringLiteral("NULL");
    const QString interact = version >= 2 ? QStringLiteral("interact") : QStringLiteral("1");
    const QString format = version >= 3 ? QStringLiteral("format") : QStringLiteral("NULL");
    const QString hasLog =
        version >= 3 ? QStringLiteral("id IN (SELECT match_id FROM logs)") : QStringLiteral("0");
    const QString agreement = version >= 3 ? QStringLiteral("agreement") : QStringLiteral("NULL");
    const QString peerAddress = version >= 5 ? QStringLiteral("peer_address") : QStringLiteral("NULL");
    q.setForwardOnly(true);
    if (!exec(q,
              QStringLiteral("SELECT id, finished_at, mode, %1, name1, name2, code1, code2, rink, shots_to_win, %2,"
                             " shots1, shots2, %3, %4, %5, %6 FROM matches ORDER BY id")
                  .arg(level, interact, format, hasLog, agreement, peerAddress),
              error))
        return false;
    std::vector<qlonglong> ids;
    while (q.next()) {
        MatchRow r;
        r.id = q.value(0).toLongLong();
        ids.push_back(r.id);
        r.finishedAt = q.value(1).toString().toStdString();
        r.mode = modeFromName(q.value(2).toString().toStdString()).value_or(Mode::Watched);
        if (!q.value(3).isNull())
            r.level = q.value(3).toString().toStdString();
        r.name1 = q.value(4).toString().toStdString();
        r.name2 = q.value(5).toString().toStdString();
        r.code1 = q.value(6).toInt();
        r.code2 = q.value(7).toInt();
        r.rink = q.value(8).toInt();
        r.shotsToWin = q.value(9).toInt();
        r.interact = q.value(10).toInt() != 0;
        r.shots1 = q.value(11).toInt();
        r.shots2 = q.value(12).toInt();
        // A format this version does not know reads as unknown.
        if (!q.value(13).isNull())
            r.format = formatFromName(q.value(13).toString().toStdString());
        r.hasLog = q.value(14).toInt() != 0;
        if (!q.value(15).isNull())
            r.agreement = q.value(15).toString().toStdString();
        if (!q.value(16).isNull())
            r.peerAddress = q.value(16).toString().toStdString();
        rows->push_back(std::move(r));
    }
    if (!finished(q, error))
        return false;
    q.finish();
    // In the order they were written, which is each match's ends in turn:
    // cheaper than the key's order, and put right below where it is not.
    if (!exec(q, QStringLiteral("SELECT match_id, end_no, shots1, shots2 FROM ends"), error))
        return false;
    std::vector<std::vector<int>> numbers(ids.size());
    std::size_t at = 0;
    while (q.next()) {
        const qlonglong id = q.value(0).toLongLong();
        if (at >= ids.size() || ids[at] != id) {
            const auto it = std::lower_bound(ids.begin(), ids.end(), id);
            if (it == ids.end() || *it != id)
                continue;  // an end of no kept match
            at = static_cast<std::size_t>(it - ids.begin());
        }
        numbers[at].push_back(q.value(1).toInt());
        (*rows)[at].ends.push_back({q.value(2).toInt(), q.value(3).toInt()});
    }
    if (!finished(q, error))
        return false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::vector<int>& no = numbers[i];
        if (std::is_sorted(no.begin(), no.end()))
            continue;
        std::vector<std::size_t> order(no.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&no](std::size_t a, std::size_t b) { return no[a] < no[b]; });
        std::vector<green::EndShots> sorted;
        sorted.reserve(order.size());
        for (std::size_t k : order)
            sorted.push_back((*rows)[i].ends[k]);
        (*rows)[i].ends = std::move(sorted);
    }
    return true;
}

bool MatchDatabase::readLog(long long id, std::string* text, QString* error)
{
    QString reason;
    text->clear();
    if (!QFileInfo::exists(path_))
        reason = QStringLiteral("the file is missing");
    else if (readLogText(id, text, &reason))
        return true;
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("The match record %1 holds no replay of that match.").arg(path_)
                                  : QStringLiteral("The match record %1 cannot be read: %2.").arg(path_, reason);
    return false;
}

// False with an empty reason when the file is sound but has no such log.
bool MatchDatabase::readLogText(long long id, std::string* text, QString* error)
{
    Session session(connection_, path_);
    if (!session.open(error))
        return false;
    QSqlQuery q(session.db());
    if (!exec(q, QStringLiteral("PRAGMA user_version"), error))
        return false;
    if (!q.next()) {
        if (finished(q, error) && error)
            *error = QStringLiteral("its version cannot be read");
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version < 3)
        return false;
    q.setForwardOnly(true);
    if (!prepare(q, QStringLiteral("SELECT match_file FROM logs WHERE match_id = ?"), error))
        return false;
    q.addBindValue(static_cast<qlonglong>(id));
    if (!q.exec()) {
        *error = reasonOf(q.lastError());
        return false;
    }
    if (!q.next()) {
        finished(q, error);
        return false;
    }
    *text = q.value(0).toByteArray().toStdString();
    return true;
}

}  // namespace kestamo::record

namespace kestamo::record {

namespace {

ChallengeRow challengeOf(QSqlQuery& q)
{
    ChallengeRow row;
    row.id = q.value(0).toString().toStdString();
    row.stars = q.value(1).toInt();
    if (!q.value(2).isNull())
        row.best = q.value(2).toDouble();
    row.tries = q.value(3).toInt();
    row.date = q.value(4).toString().toStdString();
    return row;
}

}  // namespace

bool MatchDatabase::writeChallenge(const ChallengeTry& t, QString* error)
{
    return writeInTransaction(error, [&t](QSqlQuery& q, QString* err) {
        if (!prepare(q, QStringLiteral("SELECT id, stars, best, tries, tried_at FROM challenges WHERE id = ?"), err))
            return false;
        q.addBindValue(QString::fromStdString(t.id));
        if (!run(q, err))
            return false;
        std::optional<ChallengeRow> before;
        if (q.next())
            before = challengeOf(q);
        if (!finished(q, err))
            return false;
        q.finish();
        const ChallengeRow row = withTry(before, t);
        if (!prepare(q,
                     QStringLiteral("INSERT OR REPLACE INTO challenges (id, stars, best, tries, tried_at)"
                                    " VALUES (?,?,?,?,?)"),
                     err))
            return false;
        q.addBindValue(QString::fromStdString(row.id));
        q.addBindValue(row.stars);
        q.addBindValue(row.best ? QVariant(*row.best) : QVariant(QMetaType(QMetaType::Double)));
        q.addBindValue(row.tries);
        q.addBindValue(QString::fromStdString(row.date));
        return run(q, err);
    });
}

std::optional<std::vector<ChallengeRow>> MatchDatabase::readChallenges(QString* error)
{
    QString reason;
    QString* err = error ? error : &reason;
    std::vector<ChallengeRow> rows;
    if (!QFileInfo::exists(path_))
        return rows;
    Session session(connection_, path_);
    const auto failed = [&](const QString& why) {
        *err = QStringLiteral("The match record %1 cannot be read: %2.").arg(path_, why);
        return std::nullopt;
    };
    QString why;
    if (!session.open(&why))
        return failed(why);
    QSqlQuery q(session.db());
    if (!exec(q, QStringLiteral("PRAGMA user_version"), &why) || !q.next())
        return failed(why.isEmpty() ? QStringLiteral("its version cannot be read") : why);
    const int version = q.value(0).toInt();
    q.finish();
    // Older files have kept no challenge yet.
    if (version < 4)
        return rows;
    if (!exec(q, QStringLiteral("SELECT id, stars, best, tries, tried_at FROM challenges ORDER BY id"), &why))
        return failed(why);
    while (q.next())
        rows.push_back(challengeOf(q));
    if (!finished(q, &why))
        return failed(why);
    return rows;
}

}  // namespace kestamo::record
