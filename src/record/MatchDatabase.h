#pragma once
// The match record on disk: an SQLite database of our own beside the game's
// data files, which it never touches. Each finished match is one transaction.
// A file that cannot be used is reported once and then left alone for the
// rest of the run; it is never deleted or made anew.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "record/MatchRecord.h"

namespace kestamo::record {

inline constexpr int kSchemaVersion = 2;

class MatchDatabase {
public:
    explicit MatchDatabase(QString path);
    ~MatchDatabase();
    MatchDatabase(const MatchDatabase&) = delete;
    MatchDatabase& operator=(const MatchDatabase&) = delete;

    // $XDG_DATA_HOME/kestamo/matches.sqlite
    static QString defaultPath();
    const QString& path() const { return path_; }

    // Writes the match and its ends in one transaction, bringing an older
    // schema up to date first. On failure nothing is written and `error`
    // says why.
    bool write(const MatchRow& row, QString* error);
    // Every kept match, oldest first; nothing (and `error`) when the file
    // cannot be read. A missing file is an empty record.
    std::optional<std::vector<MatchRow>> readAll(QString* error);

private:
    QString path_;
    QString connection_;
};

// Writes finished matches for the running game: the first failure is
// reported through `report` (the file and the reason) and stops every later
// write of this run.
class MatchRecorder {
public:
    using Reporter = std::function<void(const QString& message)>;
    MatchRecorder(QString path, Reporter report);

    // False when nothing was written (a failure now or earlier).
    bool record(const MatchRow& row);
    bool failed() const { return failed_; }
    const QString& path() const { return db_.path(); }

private:
    MatchDatabase db_;
    Reporter report_;
    bool failed_ = false;
};

}  // namespace kestamo::record
