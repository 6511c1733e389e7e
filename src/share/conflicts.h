#pragma once

#include "share/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace SQLite { class Database; }
namespace vx::store { class Database; }

namespace vx::share {

// A version of a row a later change overwrote or deleted ("Конфликты синхронизации"): what it was,
// when and on which computer it was written. Every computer keeps the versions it saw lose.
struct Conflict {
    qint64 id = 0;
    QDateTime when;
    qint64 device = 0;
    QString table;
    qint64 rowId = 0;
    QString what;  // the version, in words
    bool taken = false; // taken back since
};

void recordConflict(SQLite::Database& db, const Stamp& loser, const QString& table, qint64 rowId,
                    const QStringList& columns, const QVariantList& values);
// Newest first.
std::vector<Conflict> listConflicts(SQLite::Database& db);
// Writes the lost version back as it was (the row made anew when it is gone), as an action of
// this computer that the others take in. The caller runs it in a transaction. Throws StoreError
// when the conflict is unknown or already taken back.
void takeBack(store::Database& db, qint64 conflictId);
// A row in words, for the list: the kind of row and its values.
QString describeRow(const QString& table, const QStringList& columns, const QVariantList& values);

} // namespace vx::share
