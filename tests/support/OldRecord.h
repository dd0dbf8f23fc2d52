#pragma once
// Match records as older versions of the game left them, made with their own
// CREATE statements, for a test to see migrated.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace kestamo::testing {

// The tables of the second version (no format, no logs).
inline QStringList versionTwoTables()
{
    return {
        QStringLiteral("CREATE TABLE matches (id INTEGER PRIMARY KEY, finished_at TEXT NOT NULL, mode TEXT NOT NULL,"
                       " level TEXT, name1 TEXT NOT NULL, name2 TEXT NOT NULL, code1 INTEGER NOT NULL,"
                       " code2 INTEGER NOT NULL, rink INTEGER NOT NULL, shots_to_win INTEGER NOT NULL,"
                       " interact INTEGER NOT NULL, shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL,"
                       " ends INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE ends (match_id INTEGER NOT NULL REFERENCES matches(id), end_no INTEGER NOT NULL,"
                       " shots1 INTEGER NOT NULL, shots2 INTEGER NOT NULL, PRIMARY KEY (match_id, end_no))"),
        QStringLiteral("PRAGMA user_version = 2"),
    };
}

// An SQLite file made by `statements`; false when one of them fails.
inline bool sqlFile(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ok = ok && q.exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return ok;
}

}  // namespace kestamo::testing
