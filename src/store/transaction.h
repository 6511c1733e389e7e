#pragma once

namespace SQLite { class Database; }

namespace vx::store {

// Everything written between construction and commit() lands together or not at all: the
// destructor rolls back unless committed. Nests (savepoints), so a store routine that writes
// several rows can be called from inside a user action that is itself one transaction.
class WriteTransaction {
public:
    explicit WriteTransaction(SQLite::Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    SQLite::Database& m_db;
    bool m_done = false;
};

} // namespace vx::store
