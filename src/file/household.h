#pragma once

#include <QString>

namespace SQLite { class Database; }

namespace vx::store {

class Database;

enum class FileKind {
    Missing, // no file there
    Ours,    // a complete SQLite file marked with our application id
    Foreign, // anything else: another program's database, random bytes, empty, truncated
};

// Decides from the file's header alone, without opening it as a database, so a file that is
// not ours is never written to. Anything but a regular file (a folder, a device, a FIFO) is
// Foreign without being read.
FileKind inspectFile(const QString& path);

// A household file of an earlier version, one this version cannot open: a SQLite file holding
// the household's tables (money, accounts, valutes) but not our mark. Read without a lock and
// without writing.
bool isOlderHousehold(const QString& path);

// Gives a fresh copy of a household (Save As, a backup, a restored copy) a stamp of its own
// (see journal.h), so that no journal of the file it was copied from fits it.
void stampCopy(SQLite::Database& copy);

// A new household file at path, replacing any file there only once the new one is complete.
// Holds the schema, the base currency and a few kinds of income and expense.
void createHousehold(const QString& path);

// Writes a consistent copy of the open file to target (replacing any file there once the copy
// is complete). A target that is the open file itself is left alone. A write-protected target
// is refused (StoreError), as is one for createHousehold.
void saveCopy(Database& db, const QString& target);

// Removes the temporary file (and its journal) that a Save As or New onto path cut short left
// beside it. Database::open calls it once the file is accepted.
void removeStaleTemporary(const QString& path);

bool isSameFile(const QString& a, const QString& b);

} // namespace vx::store
