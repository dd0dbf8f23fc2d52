#pragma once
// A match record damaged in its middle, as a disk fault leaves one: many
// matches written, then one page of the file overwritten with garbage.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "record/MatchDatabase.h"
#include "SampleMatch.h"

namespace kestamo::testing {

// `count` matches of three ends each; false, with the reason, when the file
// could not be made.
inline bool writeDamagedRecord(const QString& path, int count, QString* error)
{
    record::MatchRow row = kestamo::testing::friendlyAgainstNT();
    row.shotsToWin = 4;
    row.interact = false;
    row.shots1 = 4;
    row.shots2 = 2;
    row.ends = {{1, 0}, {0, 2}, {3, 0}};
    // The schema as the game makes it, then the rest in one go: a match and
    // its ends by turns, as one write a match lays them out.
    if (!record::MatchDatabase(path).write(row, error))
        return false;
    int pageSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        bool ok = db.open() && db.transaction();
        QSqlQuery match(db);
        QSqlQuery end(db);
        ok = ok && match.prepare(QStringLiteral(
                       "INSERT INTO matches (finished_at, mode, level, name1, name2, code1, code2, rink, shots_to_win,"
                       " interact, shots1, shots2, ends) SELECT finished_at, mode, level, name1, name2, code1, code2,"
                       " rink, shots_to_win, interact, shots1, shots2, ends FROM matches WHERE id = 1"));
        ok = ok && end.prepare(QStringLiteral(
                       "INSERT INTO ends (match_id, end_no, shots1, shots2) SELECT ?, end_no, shots1, shots2"
                       " FROM ends WHERE match_id = 1"));
        for (int i = 1; ok && i < count; ++i) {
            ok = match.exec();
            end.addBindValue(match.lastInsertId());
            ok = ok && end.exec();
        }
        ok = ok && db.commit();
        QSqlQuery size(db);
        ok = ok && size.exec(QStringLiteral("PRAGMA page_size")) && size.next();
        if (ok)
            pageSize = size.value(0).toInt();
        else if (error)
            *error = db.lastError().text() + match.lastError().text() + end.lastError().text();
        size.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    if (pageSize <= 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // A few pages together, so that whatever index lies among them a read
    // of the matches and their ends meets the damage.
    const qint64 pages = file.size() / pageSize;
    constexpr int kDamaged = 4;
    return file.seek(pages / 2 * pageSize) && file.write(QByteArray(kDamaged * pageSize, '\xA5')) == kDamaged * pageSize;
}

}  // namespace kestamo::testing
