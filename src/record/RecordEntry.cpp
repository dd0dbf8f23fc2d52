// The module's side of RecordModule.h.
#include "record/MatchDatabase.h"
#include "record/MatchRecordWindow.h"
#include "record/RecordModule.h"
#include "record/StatisticsWindow.h"

namespace {

using namespace kestamo;
using namespace kestamo::record;

bool write(const QString& path, const MatchRow& row, QString* error)
{
    // Each call opens its own MatchDatabase on the path, so no state is kept between calls.
    return MatchDatabase(path).write(row, error);
}

bool readAll(const QString& path, std::vector<MatchRow>* rows, QString* error)
{
    // On failure `rows` is left untouched and `error` holds what readAll put there.
    auto read = MatchDatabase(path).readAll(error);
    if (!read)
        return false;
    *rows = std::move(*read);
    return true;
}

bool readLog(const QString& path, long long id, std::string* text, QString* error)
{
    return MatchDatabase(path).readLog(id, text, error);
}

QDialog* newMatchRecord(std::vector<MatchRow> rows, const QString& problem, RecordActions actions, QWidget* parent)
{
    return new MatchRecordWindow(std::move(rows), problem, std::move(actions), parent);
}

QDialog* newStatistics(std::vector<MatchRow> rows, const std::vector<std::string>& history, const QString& problem,
                       int challengeStars, QWidget* parent)
{
    return new StatisticsWindow(std::move(rows), history, problem, challengeStars, parent);
}

bool writeChallenge(const QString& path, const ChallengeTry& t, QString* error)
{
    return MatchDatabase(path).writeChallenge(t, error);
}

bool readChallenges(const QString& path, std::vector<ChallengeRow>* rows, QString* error)
{
    auto read = MatchDatabase(path).readChallenges(error);
    if (!read)
        return false;
    *rows = std::move(*read);
    return true;
}

// Aggregate initialisation by position: the order must follow RecordEntry's fields, from write to
// readChallenges.
const RecordEntry kEntry{&write,          &readAll,        &readLog, &newStatistics, &newMatchRecord,
                         &writeChallenge, &readChallenges};

}  // namespace

// extern "C" keeps the name unmangled, so the loader can find it by kRecordStampName and compare
// the stamp this module was built with.
extern "C" Q_DECL_EXPORT const kestamo::ModuleStamp* kestamoRecordStamp()
{
    return &kRecordStamp;
}

// The pointer is to a static table, valid for as long as the module stays loaded.
extern "C" Q_DECL_EXPORT const RecordEntry* kestamoRecordEntry()
{
    return &kEntry;
}
