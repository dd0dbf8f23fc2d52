// Ten thousand kept matches, each with its log: reading the list and opening
// the Match Record window on it, as History > Match Record... does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdlib>
#include <vector>

#include "record/MatchDatabase.h"
#include "record/MatchRecordWindow.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"

namespace {

using namespace kestamo;

// readAll aborts unless exactly this many rows come back, so the one match written through
// MatchDatabase and the kMatches - 1 matches of the fill loop must add up to it.
constexpr int kMatches = 10000;

// A record of kMatches matches of 21 shots, every format in turn, each with
// the match file of a real computer game of its format.
class Record {
public:
    // The logs come from computer games seeded with 2026 plus the format's number, so every run
    // builds the same record; the first match goes through MatchDatabase before the raw INSERTs,
    // which need the tables that write leaves in the new file.
    Record()
    {
        path_ = dir_.path() + QStringLiteral("/matches.sqlite");
        std::vector<std::string> logs;
        std::vector<std::vector<green::EndShots>> ends;
        for (const green::FormatRules& f : green::kFormats) {
            Random rng(2026 + static_cast<int>(f.format));
            replay::MatchLog log;
            opponent::GameOptions o;
            o.format = f.format;
            o.shots = 21;
            replay::playLoggedComputerGame(o, rng, log);
            logs.push_back(replay::writeMatchText(log));
            // One EndShots of {1, 1} for each end of the log, so a match's ends rows agree in
            // number with the log stored beside it.
            ends.emplace_back(log.ends.size(), green::EndShots{1, 1});
        }
        record::MatchRow first;
        first.finishedAt = "2020-01-01T00:00:00Z";
        first.mode = record::Mode::Friendly;
        first.name1 = "Me";
        first.name2 = "NT";
        first.format = green::Format::singles;
        first.log = logs[0];
        first.ends = ends[0];
        QString error;
        if (!record::MatchDatabase(path_).write(first, &error))
            std::abort();
        // The rest in one transaction: one write a match would take minutes.
        {
            // A connection of its own name, kept inside this block so that every query on it is
            // finished and the database closed before removeDatabase drops the name; Qt warns when
            // a connection is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(path_);
            // Each step runs only while ok holds, so after the first failure nothing more is
            // written, the commit is skipped and the constructor aborts.
            bool ok = db.open() && db.transaction();
            QSqlQuery match(db);
            QSqlQuery end(db);
            QSqlQuery log(db);
            // Placeholders bind in order: finished_at, mode, name2, code2, shots2, ends, format;
            // the rest are fixed, with side 1 always on 21 shots.
            ok = ok && match.prepare(QStringLiteral(
                           "INSERT INTO matches (finished_at, mode, level, name1, name2, code1, code2, rink,"
                           " shots_to_win, interact, shots1, shots2, ends, format)"
                           " VALUES (?, ?, NULL, 'Me', ?, 8, ?, 2, 21, 1, 21, ?, ?, ?)"));
            ok = ok && end.prepare(QStringLiteral("INSERT INTO ends VALUES (?, ?, 1, 1)"));
            ok = ok && log.prepare(QStringLiteral("INSERT INTO logs VALUES (?, ?)"));
            static const char* const kModes[] = {"friendly", "career", "watched", "two-person"};
            static const char* const kNames[] = {"AS", "NT", "GP", "B2", "ST", "DS"};
            for (int i = 1; ok && i < kMatches; ++i) {
                // Match i takes the log and end count of format i modulo the number of formats, so
                // the formats come round in turn.
                const std::size_t f = static_cast<std::size_t>(i) % logs.size();
                // For example i = 13 gives month 1 + 13 % 12 = 2 and day 1 + 13 % 28 = 14,
                // "2024-02-14T10:00:00Z"; days stop at 28, so every date exists.
                match.addBindValue(QStringLiteral("2024-%1-%2T10:00:00Z")
                                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                match.addBindValue(QLatin1String(kModes[i % 4]));
                match.addBindValue(QLatin1String(kNames[i % 6]));
                match.addBindValue(1 + i % 12);
                // shots2 runs from 0 to 20, below side 1's fixed 21.
                match.addBindValue(i % 21);
                match.addBindValue(static_cast<int>(ends[f].size()));
                match.addBindValue(QString::fromStdString(record::formatName(green::kFormats[f].format)));
                ok = match.exec();
                // The new match's id keys its ends and logs rows.
                const QVariant id = match.lastInsertId();
                for (std::size_t e = 0; ok && e < ends[f].size(); ++e) {
                    end.addBindValue(id);
                    end.addBindValue(static_cast<int>(e + 1));
                    ok = end.exec();
                }
                // One match in ten from before logs were kept.
                if (ok && i % 10 != 0) {
                    log.addBindValue(id);
                    log.addBindValue(QString::fromStdString(logs[f]));
                    ok = log.exec();
                }
            }
            ok = ok && db.commit();
            match.finish();
            end.finish();
            log.finish();
            db.close();
            if (!ok)
                std::abort();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        // The length of the fourth format's log text, reported by the read benchmark as a counter.
        logBytes_ = logs[3].size();
    }
    const QString& path() const { return path_; }
    std::size_t foursLogBytes() const { return logBytes_; }

private:
    QTemporaryDir dir_;
    QString path_;
    std::size_t logBytes_ = 0;
};

// Built once, on the first call, which comes after main has made the QApplication; every benchmark
// then reads the same file.
Record& record()
{
    static Record r;
    return r;
}

std::vector<record::MatchRow> readAll()
{
    QString error;
    auto rows = record::MatchDatabase(record().path()).readAll(&error);
    if (!rows || rows->size() != kMatches)
        std::abort();
    return std::move(*rows);
}

// Takes its rows by value, so in the open-only benchmark each timed iteration includes copying the
// vector; processEvents lets the events queued by show run before the window is destroyed at the
// end of the call.
void openWindow(std::vector<record::MatchRow> rows)
{
    MatchRecordWindow w(std::move(rows), QString(), {});
    w.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.model->rowCount());
}

void BM_MatchRecordRead10000(benchmark::State& state)
{
    // The ends are counted once before timing, so only the repeated readAll is measured.
    std::size_t ends = 0;
    for (const record::MatchRow& r : readAll())
        ends += r.ends.size();
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll());
    state.counters["ends"] = static_cast<double>(ends);
    state.counters["fours_log_bytes"] = static_cast<double>(record().foursLogBytes());
}
BENCHMARK(BM_MatchRecordRead10000)->Unit(benchmark::kMillisecond);

void BM_MatchRecordWindowOpen10000(benchmark::State& state)
{
    const std::vector<record::MatchRow> rows = readAll();
    for (auto _ : state)
        openWindow(rows);
}
BENCHMARK(BM_MatchRecordWindowOpen10000)->Unit(benchmark::kMillisecond);

// What the player waits for: the list read and the window shown.
void BM_MatchRecordReadAndOpen10000(benchmark::State& state)
{
    // Builds the record before the loop, so its cost does not land in the first timed iteration.
    record();
    for (auto _ : state)
        openWindow(readAll());
}
BENCHMARK(BM_MatchRecordReadAndOpen10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when no platform was chosen, so the windows open
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication exists before any benchmark runs, since the widgets and the record need it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
