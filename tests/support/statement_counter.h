/*
 * Counts each statement run on a connection through an SQLite trace callback on its raw handle.
 * The destructor clears that trace, so the connection must outlive the counter.
 */
#pragma once

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vx::test {

// Counts the statements run on a connection while it lives.
class StatementCounter {
public:
    explicit StatementCounter(SQLite::Database& sql) : m_handle(sql.getHandle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementCounter::count, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;
    int statements() const { return m_statements; }

private:
    // Ignores the event details and returns 0, as the trace interface expects.
    static int count(unsigned, void* self, void*, void*)
    {
        ++static_cast<StatementCounter*>(self)->m_statements;
        return 0;
    }
    sqlite3* m_handle;
    int m_statements = 0;
};

} // namespace vx::test
