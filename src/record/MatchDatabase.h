#pragma once
// The match record on disk: an SQLite database of our own beside the game's
// data files, which it never touches. Each finished match is one transaction.
// A file that cannot be used is reported once and then left alone for the
// rest of the run; it is never deleted or made anew.
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "record/MatchRecord.h"

class QSqlQuery;

namespace kestamo::record {

inline constexpr int kSchemaVersion = 5;

class MatchDatabase {
public:
    explicit MatchDatabase(QString path);
    ~MatchDatabase();
    MatchDatabase(const MatchDatabase&) = delete;
    MatchDatabase& operator=(const MatchDatabase&) = delete;

    const QString& path() const { return path_; }

    // Writes the match, its ends and its log (when it has one) in one
    // transaction, bringing an older schema up to date first. On failure nothing is written and `error`
    // says why.
    bool write(const MatchRow& row, QString* error);
    // Every kept match, oldest first; nothing when any of the file cannot be
    // read, and `error` then names the file and SQLite's reason. A missing
    // file is an empty record. No log is read: each row says whether it has one.
    std::optional<std::vector<MatchRow>> readAll(QString* error);
    // The log of the match kept with this id; false, with a message naming
    // the file, when the file cannot be read or holds no log of that match.
    bool readLog(long long id, std::string* text, QString* error);

    // Keeps one challenge's try in its own transaction, bringing an older
    // schema up to date first: the most stars, the best measure, one more
    // try. On failure nothing is written and `error` says why.
    bool writeChallenge(const ChallengeTry& t, QString* error);
    // Every challenge tried, by id; a missing file is an empty record.
    std::optional<std::vector<ChallengeRow>> readChallenges(QString* error);

private:
    // One write: `work` inside a transaction that holds the write lock and
    // brings the schema up to date first; all of it or, failing, nothing.
    bool writeInTransaction(QString* error, const std::function<bool(QSqlQuery&, QString*)>& work);
    bool readRows(std::vector<MatchRow>* rows, QString* error);
    bool readRows(QSqlQuery& q, std::vector<MatchRow>* rows, QString* error);
    bool readLogText(long long id, std::string* text, QString* error);

    QString path_;
    QString connection_;
};

}  // namespace kestamo::record
