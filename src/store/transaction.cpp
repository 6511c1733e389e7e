#include "store/transaction.h"

#include "store/error.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vx::store {

QString busyMessage()
{
    return QStringLiteral("Файл занят другой копией программы, которая сейчас записывает в него изменения. "
                          "Подождите немного и повторите действие.");
}

bool isBusyError(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

WriteTransaction::WriteTransaction(SQLite::Database& db) : m_db(db)
{
    m_outermost = sqlite3_get_autocommit(m_db.getHandle()) != 0;
    try {
        m_db.exec(m_outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT vx_write");
    } catch (const SQLite::Exception& e) {
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        if (m_outermost) {
            // SQLite may already have rolled back on its own (a full disk, an I/O error).
            if (sqlite3_get_autocommit(m_db.getHandle()) == 0)
                m_db.exec("ROLLBACK");
        } else {
            m_db.exec("ROLLBACK TO vx_write");
            m_db.exec("RELEASE vx_write");
        }
    } catch (...) {
        // Nothing more can be done from a destructor; the connection rolls back on close.
    }
}

void WriteTransaction::commit()
{
    try {
        m_db.exec(m_outermost ? "COMMIT" : "RELEASE vx_write");
    } catch (const SQLite::Exception& e) {
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw;
    }
    m_done = true;
}

} // namespace vx::store
