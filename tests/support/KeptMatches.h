#pragma once
// The match record read back as the tests check it: every kept match that
// has a log is replayed on the rules and must come to its kept score, ends
// and digests.
#include <QString>

#include <set>
#include <string>

#include "record/MatchDatabase.h"
#include "replay/MatchFile.h"
#include "replay/Replay.h"

namespace kestamo::testing {

struct KeptLogs {
    std::set<std::string> modes;  // the modes of the matches kept with a log
    int withLog = 0;
    int without = 0;
    QString fault;                // the first thing that did not hold
};

inline KeptLogs replayKeptMatches(const QString& path)
{
    KeptLogs out;
    record::MatchDatabase db(path);
    QString error;
    const auto rows = db.readAll(&error);
    if (!rows) {
        out.fault = error;
        return out;
    }
    for (const record::MatchRow& row : *rows) {
        if (!row.hasLog) {
            ++out.without;
            continue;
        }
        ++out.withLog;
        std::string text;
        if (!db.readLog(row.id, &text, &error)) {
            out.fault = error;
            return out;
        }
        const replay::MatchFileRead read = replay::readMatchText(text);
        if (!read.log) {
            out.fault = QString::fromStdString(read.error);
            return out;
        }
        green::MatchState s;
        const replay::ReplayResult r = replay::replayMatch(*read.log, s);
        const QString which = QString::fromStdString(std::string(record::modeName(row.mode))) + QLatin1Char(' ') +
                              QString::number(row.id) + QStringLiteral(": ");
        if (r.fault) {
            out.fault = which + QString::fromStdString(r.fault->text());
            return out;
        }
        if (!r.completed || r.total1 != row.shots1 || r.total2 != row.shots2 || r.ends != row.ends ||
            read.log->settings.side1.name != row.name1 || read.log->settings.side2.name != row.name2 ||
            read.log->settings.format != row.format) {
            out.fault = which + QStringLiteral("the replay does not come to the kept match");
            return out;
        }
        out.modes.insert(std::string(record::modeName(row.mode)));
    }
    return out;
}

}  // namespace kestamo::testing
