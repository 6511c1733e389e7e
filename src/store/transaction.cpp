#include "store/transaction.h"

#include <SQLiteCpp/Database.h>

namespace vx::store {

WriteTransaction::WriteTransaction(SQLite::Database& db) : m_db(db)
{
    m_db.exec("SAVEPOINT vx_write");
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        m_db.exec("ROLLBACK TO vx_write");
        m_db.exec("RELEASE vx_write");
    } catch (...) {
        // Nothing more can be done from a destructor; the connection rolls back on close.
    }
}

void WriteTransaction::commit()
{
    m_db.exec("RELEASE vx_write");
    m_done = true;
}

} // namespace vx::store
