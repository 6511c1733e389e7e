#pragma once

#include "file/database.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "share/sharing.h"
#include "store/undo_check.h"

#include <QDir>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

namespace vx::test {

// One computer of a shared household: its own local file, opened with its sharing attached, and
// every action run as the window runs it (one transaction, kept for undo).
struct Computer {
    QString path;
    std::unique_ptr<store::Database> db;
    std::unique_ptr<share::Sharing> sharing;

    void open()
    {
        db = store::Database::open(path);
        sharing = share::Sharing::attach(*db);
    }
    void close()
    {
        sharing.reset(); // before the connection it listens to
        db.reset();
    }
    template <typename F>
    void act(F&& action)
    {
        store::UndoHistory::Recording recording(*db);
        store::WriteTransaction tx(db->sql());
        action();
        tx.commit();
        recording.keep(QStringLiteral("действие"));
    }
    void undo() { db->undoHistory().undo(*db, store::undoRules()); }
    share::SyncResult sync() { return sharing->synchronize(); }
};

// Every shared table's rows in ID order, one line a row: two households hold the same rows
// when their dumps are equal.
inline QString dumpRows(store::Database& db)
{
    QString out;
    for (const QString& table : share::sharedTables()) {
        SQLite::Statement q(db.sql(), "SELECT * FROM \"" + table.toStdString() + "\" ORDER BY ID");
        while (q.executeStep()) {
            out += table;
            for (int c = 0; c < q.getColumnCount(); ++c)
                out += QLatin1Char('|') + (q.getColumn(c).isNull() ? QStringLiteral("NULL")
                                                                   : QString::fromStdString(q.getColumn(c).getString()));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace vx::test
