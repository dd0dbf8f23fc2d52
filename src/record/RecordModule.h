#pragma once
// The match record's database and the statistics window need Qt SQL and Qt
// Charts, so they are a module of their own (kestamo-record.so), loaded when
// a match is first kept or the statistics first open. A program that links
// them in instead (RecordLinked.cpp) offers them directly.
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Module.h"
#include "record/MatchRecord.h"

class QDialog;
class QWidget;

namespace kestamo::record {

// What the Match Record window asks of the one who opened it, for the row
// chosen; it is only asked for a row with a log.
struct RecordActions {
    std::function<void(const MatchRow&)> watch;
    std::function<void(const MatchRow&)> exportMatch;
};

// What the module offers, through one function of its by this name.
struct RecordEntry {
    // Writes one finished match; false with the reason in `error`.
    bool (*write)(const QString& path, const MatchRow& row, QString* error);
    // Every kept match, oldest first; false, with a message naming the file
    // and the reason, when any of it cannot be read.
    bool (*readAll)(const QString& path, std::vector<MatchRow>* rows, QString* error);
    // The log text of the match kept with this id (MatchRow::id); false, with
    // a message naming the file, when it cannot be read or there is none.
    bool (*readLog)(const QString& path, long long id, std::string* text, QString* error);
    // The statistics window over `rows`; `history` is the honour board's file;
    // `problem`, when not empty, says why no rows are shown; `challengeStars`
    // the stars earned in the challenges.
    QDialog* (*newStatistics)(std::vector<MatchRow> rows, const std::vector<std::string>& history,
                              const QString& problem, int challengeStars, QWidget* parent);
    // The Match Record window over `rows` as readAll gives them; `problem`,
    // when not empty, says why no rows are shown.
    QDialog* (*newMatchRecord)(std::vector<MatchRow> rows, const QString& problem, RecordActions actions,
                               QWidget* parent);
    // Keeps one challenge's try; false with the reason in `error`.
    bool (*writeChallenge)(const QString& path, const ChallengeTry& t, QString* error);
    // Every challenge tried; false, with a message naming the file, when it cannot be read.
    bool (*readChallenges)(const QString& path, std::vector<ChallengeRow>* rows, QString* error);
};
inline constexpr const char* kRecordModuleFile = "kestamo-record.so";
inline constexpr const char* kRecordEntryName = "kestamoRecordEntry";
using RecordEntryFn = const RecordEntry* (*)();
// The module's stamp, by this name; raise the version with any change to
// RecordEntry or to what its functions take.
inline constexpr const char* kRecordStampName = "kestamoRecordStamp";
inline constexpr ModuleStamp kRecordStamp{4, QT_VERSION, {sizeof(RecordEntry), sizeof(MatchRow)}};

// The linked-in entry if offered, else the module's, loaded once. Null, with
// the reason in `whyNot`, when neither can be had.
const RecordEntry* recordEntry(QString* whyNot);
void offerLinkedRecordEntry(const RecordEntry* entry);

// The record's file in the game's data folder; empty when no folder is known.
QString matchRecordPath(const std::filesystem::path& dataFolder);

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
    const QString& path() const { return path_; }

private:
    QString path_;
    Reporter report_;
    bool failed_ = false;
};

}  // namespace kestamo::record
