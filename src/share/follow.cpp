/*
 * Carries account and kind renames across computers. keepRename stores each rename taken in, and
 * followRename moves the rows already here. renameUnseen later rewrites the rows a change wrote
 * without having seen a stored rename, running renameRow's guarded updates on each of them.
 */
#include "share/follow.h"

#include "file/change_listener.h"
#include "file/database.h"
#include "store/accounts.h"
#include "store/kinds.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::share {

namespace {

struct Kept {
    qint64 device = 0;
    qint64 seq = 0;
    Rename rename;
};

// One row's name columns that a rename of this sort rewrites: the column and, for a transfer's
// text or a kind's side, what the row must also be.
void renameRow(SQLite::Database& db, const QString& table, qint64 id, const Rename& r)
{
    // Binds the new name, the row ID and the old name, in the order every statement below uses.
    const auto run = [&](const std::string& sql, const QString& to, const QString& from) {
        SQLite::Statement q(db, sql);
        q.bind(1, to.toStdString());
        q.bind(2, static_cast<int64_t>(id));
        q.bind(3, from.toStdString());
        q.exec();
    };
    if (r.what == store::kRenamedAccount) {
        if (table == QLatin1String("money")) {
            // Each update matches only while the column still holds the old name, so a row that is
            // already renamed is left as it is.
            run(R"(UPDATE money SET "Счет" = ? WHERE ID = ? AND "Счет" = ?)", r.to, r.from);
            run(R"(UPDATE money SET "Описание" = ? WHERE ID = ? AND "Описание" = ?)", store::transferToText(r.to),
                store::transferToText(r.from));
            run(R"(UPDATE money SET "Описание" = ? WHERE ID = ? AND "Описание" = ?)", store::transferFromText(r.to),
                store::transferFromText(r.from));
        } else if (table == QLatin1String("loans") || table == QLatin1String("plan")) {
            run("UPDATE " + table.toStdString() + R"( SET "Счет" = ? WHERE ID = ? AND "Счет" = ?)", r.to, r.from);
        }
        return;
    }
    // Kind renames touch only money and plan. Any sort other than an income kind is taken as an
    // expense kind, and only rows whose side column is nonzero change.
    if (table != QLatin1String("money") && table != QLatin1String("plan"))
        return;
    const char* side = r.what == store::kRenamedIncomeKind ? "\"Приход\"" : "\"Расход\"";
    run("UPDATE " + table.toStdString() + R"( SET "Описание" = ? WHERE ID = ? AND "Описание" = ? AND )" + side + " <> 0",
        r.to, r.from);
}

} // namespace

void keepRename(SQLite::Database& db, const Change& c, const Rename& r)
{
    // OR IGNORE drops a row that breaks one of share_renames' constraints instead of failing the
    // transaction.
    SQLite::Statement q(db, "INSERT OR IGNORE INTO share_renames (device, seq, what, old, new, hlc) VALUES (?, ?, ?, ?, ?, ?)");
    q.bind(1, static_cast<int64_t>(c.device));
    q.bind(2, static_cast<int64_t>(c.seq));
    q.bind(3, r.what.toStdString());
    q.bind(4, r.from.toStdString());
    q.bind(5, r.to.toStdString());
    q.bind(6, static_cast<int64_t>(c.hlc));
    q.exec();
}

void followRename(store::Database& db, const Rename& r)
{
    if (r.from == r.to)
        return;
    if (r.what == store::kRenamedAccount)
        store::moveAccountRows(db, r.from, r.to);
    else if (r.what == store::kRenamedIncomeKind)
        store::moveKindRows(db, store::KindBook::Income, r.from, r.to);
    else if (r.what == store::kRenamedExpenseKind)
        store::moveKindRows(db, store::KindBook::Expense, r.from, r.to);
}

void renameUnseen(store::Database& db, const Change& change, const std::vector<std::pair<QString, qint64>>& written)
{
    if (written.empty())
        return;
    std::vector<Kept> unseen;
    {
        // Oldest first by stamp, so chained renames apply in turn: a row named A meets A to B,
        // then B to C, and ends as C.
        SQLite::Statement q(db.sql(), "SELECT device, seq, what, old, new FROM share_renames ORDER BY hlc, device, seq");
        while (q.executeStep()) {
            Kept k{q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                   {QString::fromStdString(q.getColumn(2).getString()), QString::fromStdString(q.getColumn(3).getString()),
                    QString::fromStdString(q.getColumn(4).getString())}};
            // A rename counts as unseen when it came from another computer beyond what the change
            // had seen of it. With seen {3: 5}, seq 7 from computer 3 applies and seq 4 does not,
            // and a computer missing from seen counts as 0.
            if (k.device != change.device && change.seen.value(k.device) < k.seq)
                unseen.push_back(k);
        }
    }
    for (const Kept& k : unseen)
        for (const auto& [table, id] : written)
            renameRow(db.sql(), table, id, k.rename);
}

} // namespace vx::share
