#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A look at a household file for damage, reading only: SQLite's own integrity check and the kept
// account totals against the entries they stand for.
namespace vx::store {

class Database;

// What money holds for one account name.
struct EntrySums {
    qint64 income = 0;
    qint64 expense = 0;
    qint64 entries = 0;
    bool exact = true; // false: not whole numbers (a damaged amount, or past the 64-bit counter)
    bool operator==(const EntrySums&) const = default;
};

struct TotalsDifference {
    QString account;
    EntrySums kept;   // the totals row (zeros when there is none)
    EntrySums summed; // the entries summed in full
};

struct FileCheck {
    QStringList integrity; // what integrity_check found; empty when it answered "ok"
    bool totalsKept = true; // false for a file of an older version: its totals are built on opening
    std::vector<TotalsDifference> totals;
    QString totalsUnreadable; // the engine's words when a damaged file did not let the totals be compared
    // Lines for the figures the pages refuse to show, their sums being past the 64-bit counter
    // ("Счет «X»: остаток выходит за пределы..."); a rebuild of the totals cannot mend them.
    QStringList pastCounter;
    bool damaged() const { return !integrity.isEmpty() || !totalsUnreadable.isEmpty(); }
    bool healthy() const { return !damaged() && totalsKept && totals.empty() && pastCounter.isEmpty(); }
};

// Runs integrity_check, compares every account's kept totals with the full sums and looks for
// balances past the counter. Writes nothing. A damaged file whose entries cannot be read says so in
// totalsUnreadable; an integrity check that cannot run at all throws SQLite's exception.
FileCheck checkFile(const Database& db);
// The comparison alone (the file keeps totals).
std::vector<TotalsDifference> compareTotals(const Database& db);

// Builds the kept totals again from the entries, in one transaction. Refuses (StoreError) a file
// that integrity_check finds damaged: writing into it could spread the damage; a backup is the
// way back.
void repairTotals(Database& db);
// Why a difference is left after repairTotals: sums that are not whole kopecks, or an account name
// stored in forms that read alike (the totals are keyed by the name as text).
QString whyNotRebuilt(const TotalsDifference& d);

// Said when a damaged file is not repaired.
QString damagedFileMessage();

// The lines `vexalor check` prints for a difference.
QString differenceText(const TotalsDifference& d);

} // namespace vx::store
