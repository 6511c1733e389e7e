#pragma once

#include <QString>

namespace SQLite { class Database; }

namespace vx::store {

// "Файл занят другой копией программы..." for a write lock that outlasted the busy timeout.
QString busyMessage();

// Everything written between construction and commit() lands together or not at all: the
// destructor rolls back unless committed. The outermost one takes the write lock at once
// (BEGIN IMMEDIATE), so a second copy of the program waits for it instead of failing half-way;
// inner ones are savepoints, so a store routine that writes several rows can be called from
// inside a user action that is itself one transaction. A lock held by another copy beyond the
// busy timeout throws StoreError with busyMessage().
class WriteTransaction {
public:
    explicit WriteTransaction(SQLite::Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    SQLite::Database& m_db;
    bool m_outermost = false;
    bool m_done = false;
};

// Whether a SQLite error means another connection holds the lock (busy or locked).
bool isBusyError(int sqliteErrorCode);

} // namespace vx::store
